#pragma once
// INDENT: the 15-character key that links a document's header to its lines
// (a header's INDENT, a line's RECORD): today's date as yyyymmdd, the
// seconds of the day in 5 digits and the hundredths in 2. A key that the
// area "detail" already holds (seek in its controlling order, INDENT+RECORD)
// is not free: INDENT waits a hundredth of a second and tries again. Two
// calls of one process never return the same key. At the end the area
// "wdata" is made current when it is open.
//
// Two workstations asking within the same hundredth of a second can still
// receive the same key; the key's layout leaves no room for a station mark.

#include <chrono>
#include <functional>
#include <string>

namespace wb {

std::string INDENT();

// The key of this moment by INDENT's clock, unchecked: for callers that
// check and take keys under their own lock.
std::string indentKeyNow();

// The clock INDENT reads (local time); an empty function restores the
// system clock. For tests.
using IndentClock = std::function<std::chrono::system_clock::time_point()>;
void setIndentClock(IndentClock clock);

}  // namespace wb
