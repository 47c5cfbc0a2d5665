#pragma once
// UPSTATUS: the one function that moves running balances. Called with -1
// to take a record's effect out (before an edit overwrites it, or when it
// is marked deleted) and +1 to put it in (after it is saved, or when the
// mark is removed). The effect is always computed from the record as
// stored at that moment, so taking out and putting back are mirrors.
//
// Balance tables are those the calling screen opened: "Stock", "Account"
// (APAcc or ARAcc), "Order", the weighing tables "Data1"/"Data2" of the
// payment screens, "unit". The current record is that of "wdata" for kind
// codes and that of "detail" for detail codes.
//
//   TRK01 purchase          stock +d  account +d
//   TRK02 returned out      stock -d  account -d
//   TRK03 sale              stock -d  account +d  order +d
//   TRK04 returned in       stock +d  account -d  order -d
//   TRK05 hire              account +d
//   MON01, MON02            BALANCE -= (CASH+CHEQUE+DRCR)·d, BORROW -= DRCR·d
//   MON03, MON04            BORROW += (CASH+CHEQUE)·d
//   MON_1, MON_2 lines      CLEAR of the settled weighing += AMOUNT·d, never below 0
//   STK_1 lines             stock += XROUND(QTY · the unit's rate, 2) · d (rate 0 or no unit: 1)
//
// The account moves by the open part DRCR - CLEAR only; stock by QTY
// (the unit rate does not apply to weighings); orders only under order
// control ([Misc] Order "1") and when the record names one in REMARK4.
// After the weighing's balances its open-item flag ACCOUNT is set: "1"
// when DRCR - CLEAR is 0, " " otherwise. A lock the caller holds on the
// record is kept; every balance row is locked only while it changes.
//
// With direction -1, quiet false and [Misc] Audit "Y" (either case), the
// field changes between the stored record and the screen's buffer are
// written to the audit (change_audit.h).

#include <string_view>

#include "balance_rows.h"

namespace wb {

void UPSTATUS(std::string_view kind, int direction, bool quiet = false);

// The stock a production line of `qty` in `unit` moves: qty times the
// unit's RATE in the open unit table (0 or no such unit: 1), rounded to
// BALANCE's 2 decimals so that taking a line out and putting it back are
// exact mirrors.
double stockEffect(std::string_view unit, double qty);

// The Stock row (product and warehouse) of `line`, a production line.
KeyFields stockRowOf(const WorkArea& line);

// Messages (UTF-8).
inline constexpr const char* kMsgOrderMissing = "ไม่พบข้อมูลใบสั่งซื้อ เลขที่:";
inline constexpr const char* kMsgOrderCustomer = " ลูกค้า:";
inline constexpr const char* kMsgOrderProduct = " สินค้า:";
inline constexpr const char* kTitleOrderMissing = "  ส่วนตรวจสอบข้อมูลใบสั่งซื้อ";
inline constexpr const char* kMsgWeighingMissing = "ไม่พบข้อมูลการชั่งเดิม";
inline constexpr const char* kTitleUpdateStatus = "  Update status ";
inline constexpr const char* kMsgNoRule = "ไม่พบเงื่อนไข : ";
inline constexpr const char* kTitleNoRule = "  การคำนวณยอดคงเหลือ";

}  // namespace wb
