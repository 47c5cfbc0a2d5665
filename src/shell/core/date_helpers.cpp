/*
 * Date helpers built on splitDate and makeDate: Thai month names from a table built once, a
 * Buddhist-era date line, the first and last day of a date's month, and a blocking wait on the
 * steady clock.
 */
#include "date_helpers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "storage/core/text.h"

namespace wb {

std::string MONTHNAME(int month) {
  static const std::array<std::string, 12> names = {th("มกราคม"),  th("กุมภาพันธ์"), th("มีนาคม"),    th("เมษายน"),
                                                    th("พฤษภาคม"), th("มิถุนายน"),  th("กรกฎาคม"),  th("สิงหาคม"),
                                                    th("กันยายน"),  th("ตุลาคม"),   th("พฤศจิกายน"), th("ธันวาคม")};
  return month >= 1 && month <= 12 ? names[month - 1] : std::string();
}

std::string BCYEAR(Date d) {
  if (d == kEmptyDate) return {};
  Ymd ymd = splitDate(d);
  char day[8], year[16];
  std::snprintf(day, sizeof day, "%02d", ymd.day);
  // The Buddhist-era year is the Christian year plus 543, so 2024 prints as 2567.
  std::snprintf(year, sizeof year, "%04d", ymd.year + 543);
  static const std::string prefix = th("วันที่  ");
  static const std::string era = th("  พ.ศ.");
  return prefix + day + "  " + MONTHNAME(ymd.month) + era + year;
}

Date FIRSTDAY(Date d) {
  if (d == kEmptyDate) return kEmptyDate;
  Ymd ymd = splitDate(d);
  return makeDate(ymd.year, ymd.month, 1);
}

Date LASTDAY(Date d) {
  if (d == kEmptyDate) return kEmptyDate;
  Ymd ymd = splitDate(d);
  return makeDate(ymd.year, ymd.month, daysInMonth(ymd.year, ymd.month));
}

void TDELAY(double seconds) {
  // Written as a negated comparison so that NaN returns at once, as zero and negative values do.
  if (!(seconds > 0)) return;
  seconds = std::min(seconds, 86400.0);  // a day at most: longer is a fault in the caller
  // The sleep repeats until the deadline because sleep_until may return early; the steady clock is
  // not moved by changes to the wall clock.
  auto until = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
}

}  // namespace wb
