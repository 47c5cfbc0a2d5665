#pragma once
// Saving the open step of a weighing screen (TRSAVE1 ... TRSAVE5 call it
// with their kind):
//
//  1. checks: required fields ("การระบุข้อมูลยังไม่ครบถ้วน"), the step's
//     weight read (not 0), in the second weighing the kind's weight rule,
//     no negative weight, weight deductions not above the net weight of a
//     finished weighing, the payment split adds up to the amount, every
//     number fits its field; a failed check leaves the step open and
//     writes nothing; kinds 3 and 4 under order control with remark 4
//     given: the order must exist (orders.h), and a sale is checked
//     against it (a warning only);
//  2. a first weighing takes its ticket number (CONSEC "W"; when none can
//     be taken the save stops after that message) and appends the record;
//     a second weighing or an edit locks its record, reads it again and
//     refuses when another workstation changed its state, deletion mark or
//     settled amount since the step began; the step's weight (the weigh-in
//     of a first weighing, the weigh-out of a second) then goes to the
//     weight log (weight_logging.h), and when the log cannot be written
//     the save stops after that message (the entry names the kind and the
//     ticket, which is how the ticket finds it: weight_numbers.h);
//  3. an edit of a finished record takes its balances out (UPSTATUS -1,
//     with the field-change audit);
//  4. WEIGHCALC, then the state ("1" first weighing, "2" second, the
//     stored one for an edit), the kind's fields and STAFF are written and
//     committed;
//  5. a finished record's balances are put in (UPSTATUS +1);
//  6. the lock, held from step 2 on, is released; the record is shown
//     again in browse; after a second weighing the operator is asked
//     whether to print the ticket; CSTEP := 0.

#include <string>

namespace wb {

struct SaveOutcome {
  bool saved = false;
  // The document the operator asked to print ("Ticket12"); "" for none.
  std::string printDocument;
  // A refused save: the field the operator must correct ("CREMARK4" for an
  // order that does not exist); "" for the others.
  std::string refusedField;
};

SaveOutcome saveStep(int kind);

// Messages (UTF-8); the title is kTitleSave of record_guard.h.
inline constexpr const char* kMsgIncomplete = "การระบุข้อมูลยังไม่ครบถ้วน";
inline constexpr const char* kMsgInBelowOut = "น้ำหนักรถเข้าน้อยกว่าน้ำหนักรถออก";
inline constexpr const char* kMsgInAboveOut = "น้ำหนักรถเข้ามากกว่าน้ำหนักรถออก";
inline constexpr const char* kMsgNegativeWeight = "ไม่รับน้ำหนักชั่งที่ติดลบ";
inline constexpr const char* kMsgDeductionsAboveNet = "หักน้ำหนักมากกว่าน้ำหนักสุทธิ";
inline constexpr const char* kMsgPaymentWrong = "บันทึกการจ่ายเงินยังไม่ถูกต้อง";
inline constexpr const char* kAskPrintTicket = "พิมพ์ใบชั่งน้ำหนัก";
inline constexpr const char* kTitlePrintTicket = "  ส่วนการพิมพ์ใบชั่ง";

}  // namespace wb
