#pragma once
// The summary box that ends a purge or a restore: one line per table with
// what was removed and kept, or added and skipped, or why the table was
// skipped. Windows-874 text.

#include <string>
#include <vector>

#include "step_outcome.h"

namespace wb {

enum class SummaryKind { Purge, Restore };
std::string summaryText(const std::vector<StepOutcome>& steps, SummaryKind kind);

}  // namespace wb
