#pragma once
// The selection list of a document's party's open weighings (MNDTFILL,
// MNFILLCHK) in the user's work table "T_" + user, open as "DataSel".
// Rows: finished, unmarked weighings of the party with something
// outstanding (DRCR - CLEAR above 0), of Data1 (type "REC"/"INV") and
// Data2 ("CAN"/"RET"), in date and number order.
//
// The list is a snapshot; what it settles is read again when it is
// accepted. Each selected row is re-read under its weighing's lock and
// skipped when the weighing is missing, marked, of another party or has
// nothing outstanding any more; otherwise a line of the fresh outstanding
// amount is made and settled through UPSTATUS, so no weighing is settled
// twice by two lists.

#include <string>
#include <vector>

namespace wb {

// Makes the work table anew (replacing an older one) and fills it for the
// current document. False after the opening's message when the table
// cannot be made or opened.
bool openSelection(int kind);

// Marks: 1 switch the current row, 2 select it, 3 unselect it, 4 select
// every row, 5 unselect every row, 6 switch every row. The current row
// stays current.
void MNFILLCHK(int mode);

// Makes the lines of the selected rows for the current document and
// returns the tickets skipped, after telling them in one message
// ("ใบชั่งต่อไปนี้ถูกชำระหรือถูกลบไปแล้ว: ..."). Nothing is made when the
// document is gone or marked.
std::vector<std::string> applySelection(int kind);

// Closes the work table.
void closeSelection();

inline constexpr const char* kSelectionAlias = "DataSel";
inline constexpr const char* kMsgSkippedTickets = "ใบชั่งต่อไปนี้ถูกชำระหรือถูกลบไปแล้ว: ";
inline constexpr const char* kTitleSkipped = "  การคำนวณยอดคงเหลือ";

}  // namespace wb
