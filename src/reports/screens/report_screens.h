#pragma once
// The report command: the report list, the parameter form of the chosen
// report (forms 1-7) and the preview. Level 1 runs reports and previews
// them; printing and saving need level 2.

#include <string>

namespace wb {

struct PreparedReport;

// The menu's "รายงานต่างๆ", the toolbar's "รายงาน" and the picture's report
// area; `level` is the user's level at its rights position.
void REPORT(int level);

// The report list over the open "RepList": true when a report was chosen,
// with RepList positioned on it.
bool REPSELECT();

// The parameter form of a prepared report whose tables are open, its
// ranges set; "&ตกลง" prints (REPCREA). True when it was confirmed.
bool reportForm(const PreparedReport& r, int level);

inline constexpr const char* kReportListTitle = "  กรุณาเลือกรายงานที่ต้องการ";
// Names the robot and the tour find the controls by.
inline constexpr const char* kReportBrowseName = "reportBrowse";
inline constexpr const char* kVarReportSearch = "cRepSearch";
inline constexpr const char* kReportProgressName = "reportProgress";
inline constexpr int kReportListCue = 4;

}  // namespace wb
