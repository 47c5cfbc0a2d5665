#pragma once
// The weight log's entries of each weighing, for its ticket and its check.
// The entries carry the weighing's kind and ticket, so they are found in
// the log itself (weightlog/weight_log_index.h) and the weighing tables
// keep their layout; a save writes nothing for them beside its entry.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/core/value.h"
#include "weightlog/weight_log_index.h"

namespace wb {

// The entries of the ticket of kind `kindCode` in the installation's log
// (zeros when none).
WeighingWeights keptEntries(std::string_view kindCode, std::string_view ticket);

// The print-time values of the current weighing of `kind`: NWLOGIN and
// NWLOGOUT the entry numbers (0 for none; no weigh-out before the weighing
// is finished), LWMANIN and LWMANOUT true for a weight typed by hand.
std::vector<std::pair<std::string, Value>> weightLogPrintValues(int kind);

}  // namespace wb
