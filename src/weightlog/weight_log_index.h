#pragma once
// Each weighing's weights in the log, found by kind and ticket. The log's
// entries carry both, so the log is its own index: nothing beside it has to
// be written (or made durable) with a save. Entries are taken in log
// order: a weigh-in starts the weighing afresh (its ticket's earlier
// weigh-out no longer counts), a weigh-out replaces an earlier one (a
// weigh-out whose save was undone, weighed again).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "weightlog/weight_entry.h"

namespace wb {

// One weight of a weighing in the log: its entry number (0 for none),
// whether it was typed by hand and the weight as logged.
struct LoggedWeight {
  std::uint64_t number = 0;
  bool manual = false;
  std::string weight;
};

struct WeighingWeights {
  LoggedWeight in, out;
};

class WeightLogIndex {
 public:
  // Takes the next entry of the log.
  void see(const WeightEntry& e);
  // Takes the next line of the log, reading only the fields the index
  // needs (the chain is the check's business); false when the line does
  // not have them.
  bool seeLine(std::string_view line);
  // The weights of the ticket of kind `kindCode` (blanks around the ticket
  // do not count); none seen gives zeros.
  WeighingWeights find(std::string_view kindCode, std::string_view ticket) const;
  std::size_t size() const { return weighings_.size(); }

 private:
  void take(std::string key, std::string_view direction, LoggedWeight logged);

  std::unordered_map<std::string, WeighingWeights> weighings_;  // kind, tab, ticket
};

// The weights of one weighing in the log at `path`, through an index the
// process keeps: each look reads only what was appended since the one
// before (the whole log again when the file is not the one it read: shorter,
// or changed where it had read). A line cut short at the end (an append
// under way) waits for the next look. Zeros when the log cannot be read.
WeighingWeights loggedWeights(const std::string& path, std::string_view kindCode, std::string_view ticket);

}  // namespace wb
