#pragma once
// The steps of a weighing screen. CSTEP holds the step: 0 browse, 1 first
// weighing, 2 second weighing, 3 edit. A step starts from browse, fills
// the edit buffer and ends by its save (save.h) or by PCANCEL; while it is
// open the screen cannot be closed. No lock is held while a step is open:
// what the step saw of its record is remembered and checked again when
// the save locks it (record_guard.h).

#include "ledger/record_guard.h"
#include "truck_search.h"

namespace wb {

enum WeighStep { kStepBrowse = 0, kStepFirst = 1, kStepSecond = 2, kStepEdit = 3 };

// CSTEP as a number (0 when unset).
int currentStep();
// CSTEP := 0; the remembered record is forgotten.
void endStep();

// TREDIT's common part, on "wdata": the weigh button (`weigh` true) asks
// for the plate (GETTRUCK) and starts a first or a second weighing; the
// edit button starts an edit of the current record, unless it carries the
// deletion mark ("ข้อมูลนี้ถูกสั่งลบ") or has a settled part on account
// (CLEAR not 0: "รายการนี้มีบันทึกการชำระแล้ว"). Sets CPOS, loads
// the buffer and, for a first weighing, moves to the new-record position
// with the ticket preview (CONSEC "R"), the plate, today's date and time
// and rate 1; for a second weighing the date and time out. Returns the
// step started, 0 when none (the screen then stays where it was).
int startStep(int kind, bool weigh, const PlateAsker& askPlate);

// A reading accepted in the scale dialog: CWIN (which 1) or CWOUT (2)
// := kg, then the recalculation chain of that field. A weight of 0, or a
// weigh-out that breaks the kind's weight rule against CWIN, is refused
// with the message the save gives: false, nothing taken (the caller puts
// back what the scale dialog wrote).
bool takeWeight(int kind, int which, double kg);
// The message (UTF-8) of the kind's weight rule broken by these weights;
// nullptr when it holds.
const char* weightRuleBroken(int kind, double in, double out);
// Whether the step's weight was taken (steps 1 and 2 save only then).
bool weightTaken();

// What the step's record was when the step began.
const RecordState& stepRecord();

// Ends the open step without writing anything: sound 11, back to the
// record remembered when the step began, CSTEP := 0. A previewed ticket
// number is not consumed.
void PCANCEL();

// The screen may close only in browse.
bool screenMayClose();

// Messages (UTF-8).
inline constexpr const char* kMsgMarkedDeleted = "ข้อมูลนี้ถูกสั่งลบ";
inline constexpr const char* kMsgNoWeight = "ยังไม่ได้รับน้ำหนักจากเครื่องชั่ง";

}  // namespace wb
