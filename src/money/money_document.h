#pragma once
// A money document of kind 1 (payments) or 2 (receipts) on the open screen
// (money_tables.h): showing it, its edit, the save, the leave guard,
// delete and undelete. The document is the current record of "wdata", its
// lines those of "Detail" with its INDENT.
//
// No lock is held while the operator edits. Every change locks the
// document and reads it again first, and refuses ("ข้อมูลถูกแก้ไขจากเครื่อง
// อื่นแล้ว ...") when it was marked deleted since it was shown or, for a
// save, when its stored total changed since the edit began. Locks are
// taken in one order: document, line, weighing, balance rows.

#include <string>
#include <vector>

#include "ledger/record_guard.h"

namespace wb {

class WorkArea;

// MNDISP1/MNDISP2: loads the document's values into the screen variables,
// rewrites the copies of number, date and party its lines keep, counts the
// live lines (NITEM), stores their sum as the total when it differs,
// sets CSTATUS ("ปกติ"/"สั่งลบ") and CPOSITION ("Rec.:n/m"). The line
// table ends on the line current before when `keepLine` and it is one of
// the document's, else on its first line. Redraws the screen.
void MNDISP(int kind, bool keepLine = false);

// MNEDIT1/MNEDIT2: starts the edit of a new document (`append`) or of the
// current one (refused for a document marked deleted: "ข้อมูลนี้ถูกสั่งลบ").
// A new document shows the number preview and today's date. CSTEP := 1.
bool MNEDIT(int kind, bool append);

// MNSAVE1/MNSAVE2: checks and saves the edit; true when saved (CSTEP := 0
// and the document shown). Refusals write nothing and keep the edit:
// party, number or date empty; cash + loan deduction + cheque not the
// total (2 decimals); number "000000"; a number another live document of
// the kind has; a new party while live weighing lines exist; the document
// changed elsewhere. A refusal of the number names "CTICKET" in `focus`.
bool MNSAVE(int kind, std::string* focus = nullptr);

// Ends the edit without writing: sound 11, back to the saved position.
void cancelEdit(int kind);

// The leave guard: false (after its message) when the current document is
// live and its stored total is not the sum of its stored settlement.
bool PAYCHECK();

// Delete or undelete of the current document after the confirmation. A
// delete takes the document's and its live lines' effects out and marks
// them; an undelete brings back the lines the delete marked (not those
// marked one by one), all or none: each must still settle a finished,
// unmarked weighing of the party without taking CLEAR above DRCR.
// True when something changed.
bool deleteDocument(int kind);

// The sum of the live lines of the document with link key `indent` and
// their number, walked in the line table.
struct LineTotal {
  double amount = 0;
  int count = 0;
};
LineTotal liveLineTotal(const std::string& indent);

// Stores `total` as the current document's AMOUNT when it differs. The
// caller holds the document's lock or it is taken here.
void storeTotal(double total);

// Locks the current document and reads it again; false (after the
// message, under `title`) when it is gone or marked deleted. The lock stays
// with the caller.
bool lockLiveDocument(const char* title = kTitleNotAllowed);

// The line table of the open screen ("Detail").
WorkArea& lineArea();

// Messages and titles (UTF-8).
inline constexpr const char* kMsgIncompleteDoc = "การระบุข้อมูลยังไม่ครบถ้วน";
inline constexpr const char* kMsgSettlementWrong = "บันทึกการจ่ายเงินยังไม่ถูกต้อง";
inline constexpr const char* kMsgNumberTaken = "เลขที่เอกสารนี้มีอยู่แล้ว";
inline constexpr const char* kMsgPartyLocked = "เปลี่ยนรหัสไม่ได้ เอกสารนี้มีรายการชำระใบชั่งแล้ว";
inline constexpr const char* kMsgGuard = "กรุณาแก้ไขวิธีการจ่ายเงิน";
inline constexpr const char* kTitleGuard = "  บันทึกยอดเงินไม่ถูกต้อง";
inline constexpr const char* kMsgUndeleteRefused = "ยกเลิกการลบไม่ได้ ใบชั่งถูกลบหรือถูกชำระไปแล้ว: ";
inline constexpr const char* kStatusLive = "ปกติ";
inline constexpr const char* kStatusDeleted = "สั่งลบ";

}  // namespace wb
