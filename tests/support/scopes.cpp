/*
 * Builds local instants for fake clocks and resets the variable store and work areas between
 * tests.
 */
#include "support/scopes.h"

#include <ctime>

#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb::test {

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that date, so the instant matches the
  // local wall clock.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

ScopedClock::ScopedClock(std::chrono::system_clock::time_point at) {
  setEvalClock([at] { return at; });
}

void ScopedProcessState::reset() {
  areas().closeAll();
  vars().clear();
}

}  // namespace wb::test
