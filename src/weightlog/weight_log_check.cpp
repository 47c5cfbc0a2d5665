/*
 * Walks a log's content line by line after the header, checking that each line parses, carries the
 * next number and hashes from its fields and the previous hash. It stops at the first break,
 * recording its kind, line, entry and expected number. Every entry that passed is handed to `each`
 * in order. entriesFromLine reads entries from a given line on with no checks.
 */
#include "weightlog/weight_log_check.h"

#include "weightlog/weight_log.h"

namespace wb {

std::string LogBreak::text() const {
  const std::string at = "line " + std::to_string(line);
  const std::string name = "entry " + std::to_string(entry);
  switch (kind) {
    case LogBreakKind::NotALog: return "not a weight log (no header)";
    case LogBreakKind::Damaged:
      return at + ": not a weight log entry (expected entry " + std::to_string(expected) + ")";
    case LogBreakKind::DamagedTail:
      return at + ": the last entry is cut short, an append that did not finish (expected entry " +
             std::to_string(expected) + ")";
    case LogBreakKind::Missing:
      // With expected 5, entry 8 gives "entries 5 to 7 are missing" and entry 6 gives "entry 5 is
      // missing".
      return name + " (" + at + "): " +
             (entry - expected == 1
                  ? "entry " + std::to_string(expected) + " is missing"
                  : "entries " + std::to_string(expected) + " to " + std::to_string(entry - 1) + " are missing");
    case LogBreakKind::OutOfOrder:
      return name + " (" + at + "): inserted or out of order (expected entry " + std::to_string(expected) + ")";
    case LogBreakKind::Altered:
      return name + " (" + at + "): altered, its hash does not follow from its fields and the entry before";
  }
  return at;
}

LogCheck checkWeightLog(std::string_view content, const std::function<void(const WeightEntry&)>& each) {
  LogCheck check;
  // Empty content, such as a log created empty before its first append, returns the default result
  // with no break.
  if (content.empty()) return check;
  if (content.substr(0, kWeightLogHeader.size()) != kWeightLogHeader) {
    check.firstBreak = LogBreak{LogBreakKind::NotALog, 1, 0, 1};
    return check;
  }
  std::string previous{kChainStart};
  std::uint64_t expected = 1, line = 1;
  std::size_t at = kWeightLogHeader.size();
  while (at < content.size()) {
    ++line;
    const std::size_t end = content.find('\n', at);
    const std::string_view text = content.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    std::string_view body;
    auto e = parseEntryLine(text, &body);
    // A last line without a line feed counts as a cut-short append even if it parses. In the gap
    // test, expected 5 with this line at 7 and "\n5\t" further on is OutOfOrder; with no 5 later
    // it is Missing.
    std::optional<LogBreakKind> broken;
    if (end == std::string_view::npos)
      broken = LogBreakKind::DamagedTail;
    else if (!e)
      broken = LogBreakKind::Damaged;
    else if (e->number > expected)
      // A gap whose missing number comes later is an order changed, not an entry removed.
      broken = content.find("\n" + std::to_string(expected) + "\t", at) == std::string_view::npos
                   ? LogBreakKind::Missing
                   : LogBreakKind::OutOfOrder;
    else if (e->number < expected)
      broken = LogBreakKind::OutOfOrder;
    else if (chainHash(previous, body) != e->hash)
      broken = LogBreakKind::Altered;
    if (broken) {
      check.firstBreak = LogBreak{*broken, line, e ? e->number : 0, expected};
      break;
    }
    previous = e->hash;
    ++expected;
    ++check.entries;
    if (each) each(*e);
    at = end + 1;
  }
  return check;
}

void entriesFromLine(std::string_view content, std::uint64_t from,
                     const std::function<void(const WeightEntry&)>& each) {
  std::uint64_t line = 1;
  for (std::size_t at = 0, end; (end = content.find('\n', at)) != std::string_view::npos; at = end + 1, ++line)
    if (line >= from)
      if (auto e = parseEntryLine(content.substr(at, end - at))) each(*e);
}

}  // namespace wb
