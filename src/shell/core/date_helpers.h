#pragma once
// Thai month names, Buddhist-era dates, month boundaries, waiting.

#include <string>

#include "storage/core/date.h"

namespace wb {

// Thai name of month 1-12 (Windows-874); "" for any other number.
std::string MONTHNAME(int month);
// "วันที่  05  มีนาคม  พ.ศ.2567" for 5 March 2024; "" for the empty date.
std::string BCYEAR(Date d);
// First and last day of the date's month; the empty date stays empty.
Date FIRSTDAY(Date d);
Date LASTDAY(Date d);

// Waits until `seconds` of clock time have passed (nothing for 0 or less).
void TDELAY(double seconds);

}  // namespace wb
