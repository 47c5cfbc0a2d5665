#pragma once
// What one step of a backup, purge or restore did, for the summary box and
// the admin tool's lines.

#include <cstdint>
#include <string>

namespace wb {

enum class StepResult {
  Done,        // count: records copied, removed or added; kept: kept or skipped
  Declined,    // the operator answered No (overwrite, purge of this table)
  Missing,     // a file was not there
  CannotOpen,  // held elsewhere (or not readable) for the time allowed
  Refused,     // why says it (a field that does not fit, a restore not allowed)
  Failed,      // a run-time error, reported to the error handler
};

struct StepOutcome {
  std::string table;  // the live table ("WDATA1") or the file copied
  StepResult result = StepResult::Failed;
  std::uint64_t count = 0;
  std::uint64_t kept = 0;
  std::string why;  // Windows-874, for Refused (and the messages shown)
  bool skipped() const { return result != StepResult::Done; }
};

}  // namespace wb
