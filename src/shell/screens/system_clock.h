#pragma once
// Setting the computer's date, behind one seam so that tests never touch
// the real clock. The real one asks the kernel directly (clock_settime),
// which succeeds only where the program has the right to set the time; it
// never runs another program.

#include <string>

namespace wb {

class SystemClock {
 public:
  virtual ~SystemClock() = default;
  // Sets the date, keeping the time of day. Returns 0 or the errno of the
  // refusal (EPERM: no right to set the clock).
  virtual int setDate(int year, int month, int day) = 0;
};

SystemClock& systemClock();
SystemClock* setSystemClock(SystemClock* c);  // not owned; nullptr: the real clock

}  // namespace wb
