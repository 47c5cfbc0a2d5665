/*
 * Sets the computer's date through a replaceable SystemClock. The default kernel clock keeps the
 * current time of day. setSystemClock installs another clock, and passing nullptr restores the
 * kernel clock.
 */
#include "system_clock.h"

#include <cerrno>
#include <ctime>

namespace wb {

namespace {

class KernelClock : public SystemClock {
 public:
  int setDate(int year, int month, int day) override {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return errno;
    std::tm local{};
    // The current local time is broken down and only the year, month and day are replaced. Setting
    // tm_isdst to -1 lets mktime decide on daylight saving.
    if (!::localtime_r(&now.tv_sec, &local)) return EINVAL;
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return EINVAL;
    timespec set{t, now.tv_nsec};
    return ::clock_settime(CLOCK_REALTIME, &set) == 0 ? 0 : errno;
  }
};

KernelClock gKernel;
SystemClock* gClock = &gKernel;

}  // namespace

SystemClock& systemClock() { return *gClock; }

SystemClock* setSystemClock(SystemClock* c) {
  // Returns the clock it replaces, or nullptr when that was the kernel clock.
  SystemClock* old = gClock == &gKernel ? nullptr : gClock;
  gClock = c ? c : &gKernel;
  return old;
}

}  // namespace wb
