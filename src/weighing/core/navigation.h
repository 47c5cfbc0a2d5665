#pragma once
// Moving through the records of a transaction screen's table ("wdata") and
// the search lists (PROCMOVE).

#include <string>
#include <vector>

namespace wb {

struct SearchColumn {
  std::string heading;     // Windows-874
  std::string expression;  // the cell, evaluated on each record
  int width = 110;
  bool rightAligned = false;
};

// A search list: a modal list of the whole table (marked records in red),
// a search entry whose text is sought in `rowText` of the records after
// the current one (SACTION), and the buttons below it.
struct SearchList {
  int code = 0;
  std::string title;  // "  กรุณาเลือกข้อมูลที่ท่านต้องการ"
  std::vector<SearchColumn> columns;
  std::string rowText;  // expression of the text searched
  int searchButtonColumn = 125;
};

// Codes 5 (weighings), 6 (payments, loans), 7 (receipts, borrowings),
// 8 (production). REQUIRES: 5 <= code <= 8 (std::out_of_range).
SearchList searchList(int code);

// 1 next (the last record stays current at the end), 2 previous (nothing
// before the first), 3 last, 4 first, in the current order; 5-8 hand the
// search list to the view (weigh_view.h). Ends with "wdata" selected.
void PROCMOVE(int code);

inline constexpr const char* kTitleSearchList = "  กรุณาเลือกข้อมูลที่ท่านต้องการ";

}  // namespace wb
