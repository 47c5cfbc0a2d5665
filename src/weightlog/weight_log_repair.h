#pragma once
// Mending a log whose end was cut short. A workstation that dies in the
// middle of an append (or a power cut before the data reached the disk)
// leaves a last line that is not a whole entry, and every later append
// refuses to extend it. The repair keeps every whole entry, moves the torn
// end into a file of its own beside the log (WEIGHT.LOG.torn-1, -2, ...)
// and cuts the log back to its last whole entry, all under the log's
// append lock. It mends nothing else: a break before the last line
// (altered, missing, inserted entries) stays for the check to report.

#include <cstdint>
#include <optional>
#include <string>

#include "weightlog/weight_log_check.h"

namespace wb {

enum class TailRepairResult {
  NoLog,        // there is no log
  Intact,       // nothing to mend
  Repaired,     // the torn end is set aside, the log ends with its last whole entry
  NotAtTheEnd,  // the chain breaks before the last line: nothing changed
  Failed,       // the log could not be read, locked or written: nothing changed
};

struct TailRepair {
  TailRepairResult result = TailRepairResult::Failed;
  std::uint64_t entries = 0;           // whole entries the log holds afterwards
  std::uint64_t line = 0;              // the torn line (the header is line 1)
  std::uint64_t asideBytes = 0;        // the bytes set aside
  std::string aside;                   // the file that holds them
  std::optional<LogBreak> otherBreak;  // NotAtTheEnd: the break left alone
  std::string failure;                 // Failed: what could not be done (English)
};

TailRepair repairWeightLogTail(const std::string& path);

}  // namespace wb
