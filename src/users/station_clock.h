#pragma once
// The workstation's date and time of day as the station stamps them
// (weighing dates and times, audit entries). They come from the clock that
// the evaluator's DATE() and TIME() read, so a test that fixes that clock
// (setEvalClock) fixes these too.

#include <string>

#include "storage/core/date.h"

namespace wb {

Date stationToday();
// "hh:mm:ss", local time.
std::string stationTime();
// "hh:mm", as the weighing times are stored.
std::string stationHourMinute();

}  // namespace wb
