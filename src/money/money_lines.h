#pragma once
// The settlement lines of the current money document (MNDTEDIT's passes,
// MNDTDELE). A line that settles a weighing ("REC", "CAN"; receipts "INV",
// "RET") must name a finished, unmarked weighing of the document's party,
// checked when the line is accepted and again under the weighing's lock;
// otherwise "ไม่พบข้อมูลการชั่งเดิม" and nothing is written. Settling
// lines are positive, an "OTH" line may be negative. After every change
// the document's total is the sum of its live lines, stored under its lock.

#include <string>
#include <string_view>

#include "storage/core/date.h"

namespace wb {

class WorkArea;

struct LineValues {
  std::string type;
  std::string ticket;
  Date date = kEmptyDate;
  std::string time;  // HH:MM
  double amount = 0;
};

// What the editor starts from: a new line (today, the time now) or the
// current line of "Detail".
LineValues newLineValues();
LineValues currentLineValues();

// The values an accepted editor writes: type, number and date given, the
// amount above 0 ("OTH": not 0).
bool lineComplete(const LineValues& v);

// The weighing a settling line names, positioned in its table (Data1 or
// Data2, order 2); null when it is missing, marked, unfinished or of
// another party. With `lock` the record is locked and read again first
// (the lock is kept when it qualifies).
WorkArea* settledWeighing(const LineValues& v, const std::string& party, bool lock);

// One accepted pass of the editor adding a line to the current document.
// False (after a message) when nothing was written.
bool addLine(int kind, const LineValues& v);

// The accepted edit of the current line, which the editor showed as
// `seen`. Refused for a marked line ("ข้อมูลนี้ถูกสั่งลบ") and for one
// changed since it was shown.
bool editLine(int kind, const LineValues& seen, const LineValues& v);

// MNDTDELE after the confirmation: switches the deletion mark of the
// current line ("MON_1", "MON_2", "STK_1"). A marked line is listed in
// the deleted-lines table, an unmarked one taken off it. Bringing a
// settling line back needs its weighing as for a new line, with CLEAR +
// AMOUNT not above DRCR. `seen` is the line as shown.
bool switchLine(std::string_view detailCode, const LineValues& seen, bool seenDeleted);

// Asks for the switch of the current line and runs it (MNDTDELE).
bool MNDTDELE(std::string_view detailCode);

// Lines listed as marked one by one (the table "DelLine", when open).
bool listedDeleted(const std::string& indent, const std::string& record);

// Messages and titles (UTF-8).
inline constexpr const char* kMsgNoLines = "ไม่มีข้อมูลในตารางรหัส !";
inline constexpr const char* kTitleNoLines = "  ส่วนแก้ไขข้อมูลในตารางรหัส";
inline constexpr const char* kAskUnmarkLine = "ยกเลิกเครื่องหมายลบ";
inline constexpr const char* kAskMarkLine = "สั่งทำเครื่องหมายลบ";

}  // namespace wb
