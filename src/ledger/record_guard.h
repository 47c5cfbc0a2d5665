#pragma once
// The record a step or a delete works on, as it was seen when the
// work began, and the check that it is still so once locked. No lock is
// held while the operator works, so another workstation may have finished,
// deleted or settled the record meanwhile; writing over that would apply
// its balances twice or lose the settlement.

#include <cstdint>
#include <functional>
#include <string>

#include "shell/core/screen_guard.h"

namespace wb {

class WorkArea;

// A record, or the new-record position after the last one.
struct RecordPlace {
  std::uint32_t recno = 0;
  bool atEnd = true;
};
RecordPlace placeOf(const WorkArea& a);
// Back to the place: the record, or the new-record position.
void returnTo(WorkArea& a, const RecordPlace& p);

struct RecordState {
  RecordPlace place;
  std::string stat;  // trimmed STAT; "" for tables without one
  bool deleted = false;
  double clear = 0;  // CLEAR; 0 for tables without one
};
// The current record as the area holds it (not read again).
RecordState recordState(const WorkArea& a);
// Same record, same state and deletion mark, same settled amount (2 decimals).
bool sameState(const RecordState& a, const RecordState& b);

// The area of "wdata", made current. RuntimeError(UnknownName) when no
// transaction table is open under that alias.
WorkArea& wdataArea();

// Goes to the record `seen` and locks it (waiting without limit), which
// reads it again. When its state, deletion mark or settled amount differ
// from `seen`, releases the lock, tells the operator and returns false.
bool lockUnchanged(WorkArea& a, const RecordState& seen);

// Runs `change` on the current record of `a` under its lock and makes it
// durable. A lock this area already holds is kept (the caller releases
// it); otherwise the record is locked (waiting without limit) and unlocked
// again after the commit.
void withRecordLock(WorkArea& a, const std::function<void()>& change);

// The refusals (UTF-8): a record changed by another workstation and a
// weighing with a settled part, which is neither edited nor deleted. The
// record kept too long by another workstation (kMsgInUseElsewhere) and
// the save title come with the screen guard.
inline constexpr const char* kMsgSettled = "รายการนี้มีบันทึกการชำระแล้ว";
inline constexpr const char* kTitleNotAllowed = "  ไม่อนุญาตให้แก้ไขข้อมูล";
inline constexpr const char* kMsgChangedElsewhere = "ข้อมูลถูกแก้ไขจากเครื่องอื่นแล้ว กรุณาตรวจสอบอีกครั้ง";

}  // namespace wb
