#pragma once
// Scoped swaps of process-wide state: each installs its value for the life
// of the object and puts back what was there before (or the default).

#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/expr/expr.h"

namespace wb::test {

class ScopedPrompter {
 public:
  explicit ScopedPrompter(Prompter* p) : old_(setPrompter(p)) {}
  ~ScopedPrompter() { setPrompter(old_); }
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

 private:
  Prompter* old_;
};

class ScopedErrorHandler {
 public:
  explicit ScopedErrorHandler(ErrorHandler* h) : old_(setErrorHandler(h)) {}
  ~ScopedErrorHandler() { setErrorHandler(old_); }
  ScopedErrorHandler(const ScopedErrorHandler&) = delete;
  ScopedErrorHandler& operator=(const ScopedErrorHandler&) = delete;

 private:
  ErrorHandler* old_;
};

// The instant of a local date and time (month 1-12), as a station's clock
// would show it.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second);

// The evaluator's clock fixed (or faked) for the scope; the system clock
// afterwards.
class ScopedClock {
 public:
  explicit ScopedClock(EvalClock clock) { setEvalClock(std::move(clock)); }
  // DATE(), TIME() and SECONDS() read this instant.
  explicit ScopedClock(std::chrono::system_clock::time_point at);
  ~ScopedClock() { setEvalClock({}); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// An empty variable store and no open work area, at the start of the scope
// and at its end, so that no test sees what another left.
class ScopedProcessState {
 public:
  ScopedProcessState() { reset(); }
  ~ScopedProcessState() { reset(); }
  ScopedProcessState(const ScopedProcessState&) = delete;
  ScopedProcessState& operator=(const ScopedProcessState&) = delete;

  static void reset();
};

}  // namespace wb::test
