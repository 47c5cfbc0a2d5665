/*
 * Makes the 15-character keys that link headers to lines, from a clock tests can replace, and
 * keeps INDENT's keys unique within the process by remembering the last one and probing the detail
 * table.
 */
#include "indent.h"

#include <ctime>

#include "shell/core/date_helpers.h"
#include "shell/core/number_helpers.h"
#include "storage/core/file_system.h"
#include "storage/core/value.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

IndentClock& clock() {
  static IndentClock c;
  return c;
}

std::chrono::system_clock::time_point now() { return clock() ? clock()() : std::chrono::system_clock::now(); }

// The hundredths come from the part below the whole second, clamped to 0..99; at 13:05:07.456 the
// parts are seconds of the day 47107 and hundredths 45.
std::string keyAt(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  fileSystem().localTime(static_cast<std::int64_t>(secs), tm);
  auto sinceSecond = t - std::chrono::system_clock::from_time_t(secs);
  long hundredths = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10);
  if (hundredths < 0) hundredths = 0;
  if (hundredths > 99) hundredths = 99;
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &tm);
  double ofDay = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec;
  return std::string(date) + ZERO(ofDay, 5) + ZERO(static_cast<double>(hundredths), 2);
}

}  // namespace

std::string indentKeyNow() { return keyAt(now()); }

void setIndentClock(IndentClock c) { clock() = std::move(c); }

std::string INDENT() {
  // The last key of this process: it may not be in "detail" yet (a header
  // takes a key before its first line is written).
  static std::string last;
  WorkAreas& w = areas();
  std::string key;
  // Loops until the key differs from the last one returned and, when detail has a controlling
  // order, is not found by seek there; each retry calls TDELAY(0.01).
  for (;;) {
    key = keyAt(now());
    bool taken = key == last;
    if (!taken) {
      WorkArea* detail = w.find("detail");
      if (detail && detail->orderCount() > 0 && detail->order() > 0) taken = detail->seek(Value(key));
    }
    if (!taken) break;
    TDELAY(0.01);
  }
  last = key;
  if (w.areaNumber("wdata") != 0) w.select("wdata");
  return key;
}

}  // namespace wb
