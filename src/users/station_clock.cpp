/*
 * Gives the station's local date, "hh:mm:ss" time and "hh:mm" time from the evaluator's clock.
 * Each call reads that clock afresh and converts it through the file system's local-time
 * conversion.
 */
#include "station_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "storage/core/file_system.h"
#include "storage/expr/functions.h"

namespace wb {

namespace {

std::tm localNow() {
  std::time_t t = std::chrono::system_clock::to_time_t(expr::evalNow());
  std::tm r{};
  fileSystem().localTime(static_cast<std::int64_t>(t), r);
  return r;
}

}  // namespace

Date stationToday() {
  std::tm t = localNow();
  // struct tm counts years from 1900 and months from 0, so both are shifted to calendar values.
  return makeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string stationTime() {
  std::tm t = localNow();
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return b;
}

// The first five characters of "hh:mm:ss" are "hh:mm".
std::string stationHourMinute() { return stationTime().substr(0, 5); }

}  // namespace wb
