#pragma once
// Runs a screen action under the error handler: a run-time error of the
// engine or the evaluator goes to the one handler, whose Default answer
// abandons the action, so no exception reaches the Qt event loop. Retry is
// not offered: an action may have written before it failed.
//
// A change that gave up waiting for a record another workstation kept
// (LockWaitGivenUp) was undone whole before the throw reached here; the
// operator is told to save again instead of seeing a run-time error.

#include "storage/catalog/opening.h"
#include "storage/core/error.h"

namespace wb {

// Messages (UTF-8).
inline constexpr const char* kMsgInUseElsewhere = "ข้อมูลนี้กำลังถูกใช้งานจากเครื่องอื่น กรุณาบันทึกอีกครั้ง";
inline constexpr const char* kTitleSave = "  ส่วนบันทึกข้อมูล";

// Shows kMsgInUseElsewhere under kTitleSave.
void tellInUseElsewhere();

template <class F>
void guardedAction(F&& fn) {
  runGuarded(
      [&] {
        try {
          fn();
        } catch (const LockWaitGivenUp&) {
          tellInUseElsewhere();
        }
        return true;
      },
      false, false, true);
}

template <class F>
bool guardedCheck(F&& fn, bool onError) {
  return runGuarded(
      [&] {
        try {
          return static_cast<bool>(fn());
        } catch (const LockWaitGivenUp&) {
          tellInUseElsewhere();
          return onError;
        }
      },
      onError, false, true);
}

}  // namespace wb
