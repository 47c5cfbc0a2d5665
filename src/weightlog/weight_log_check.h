#pragma once
// Walking the weight log's chain. The walk stops at the first line that
// breaks it: a line that is not an entry, a last line cut short, a number
// after a gap (entries removed), a number not above the one before
// (inserted or out of order), or an entry whose hash does not follow from
// the previous hash and its own fields (altered). Entries removed from the
// end leave an intact chain; the weighings that lose their entries show them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "weightlog/weight_entry.h"

namespace wb {

enum class LogBreakKind { NotALog, Damaged, DamagedTail, Missing, OutOfOrder, Altered };

struct LogBreak {
  LogBreakKind kind = LogBreakKind::Damaged;
  std::uint64_t line = 0;      // the file's line, the header being line 1
  std::uint64_t entry = 0;     // the number the line holds (0 when it cannot be read)
  std::uint64_t expected = 0;  // the number the line should hold
  // One line for the operator (English), naming the entry.
  std::string text() const;
};

struct LogCheck {
  std::uint64_t entries = 0;  // how many entries come before the first break
  std::optional<LogBreak> firstBreak;
};

// Checks the whole content of a log file (an empty one holds no entries),
// handing each entry before the first break to `each` when given.
LogCheck checkWeightLog(std::string_view content, const std::function<void(const WeightEntry&)>& each = {});

// Hands `each` the entries of the lines from line `from` on (the header
// being line 1) that read as entries, chained or not: what lies past a
// break, for telling the weighings found only there.
void entriesFromLine(std::string_view content, std::uint64_t from, const std::function<void(const WeightEntry&)>& each);

}  // namespace wb
