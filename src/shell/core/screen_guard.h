#pragma once
// Runs a screen action under the error handler: a run-time error of the
// engine or the evaluator goes to the one handler, whose Default answer
// abandons the action, so no exception reaches the Qt event loop. Retry is
// not offered: an action may have written before it failed.

#include "storage/core/error.h"

namespace wb {

template <class F>
void guardedAction(F&& fn) {
  runGuarded(
      [&] {
        fn();
        return true;
      },
      false, false, true);
}

template <class F>
bool guardedCheck(F&& fn, bool onError) {
  return runGuarded([&] { return static_cast<bool>(fn()); }, onError, false, true);
}

}  // namespace wb
