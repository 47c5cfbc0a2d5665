#pragma once
// The weighings against the weight log: every weighing's stored weigh-in
// (and, once finished, weigh-out) must equal the weight of the log entry
// its kept number names (weight_numbers.h), and that entry must be of the
// same kind, ticket and direction. A weighing edited to another weight, one
// whose entry is missing from the log (or beyond its intact part), and one
// without a kept number all show. Weighings marked deleted are checked
// too: an undelete brings them back.
//
// Use: construct (reads WLOGNO of the transaction folder, CDRV2), hand
// every entry of the log's intact chain to see() (checkWeightLog's
// visitor), then mismatches() reads WDATA1 ... WDATA5. Only the entries a
// weighing names are kept, a few dozen bytes each.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "weight_numbers.h"
#include "weightlog/weight_entry.h"

namespace wb {

struct WeighingMismatch {
  enum class Kind {
    NoNumber,       // no entry number kept with the weighing
    NotInLog,       // the number names no entry of the log's intact part
    OtherWeighing,  // the entry is of another kind, ticket or direction
    WeightDiffers,  // the stored weight is not the entry's
  };
  Kind kind = Kind::NoNumber;
  std::string kindCode;   // "TRK01"
  std::string ticket;     // "000123"
  std::string direction;  // "IN" or "OUT"
  double stored = 0;      // the weighing's weight
  std::uint64_t entry = 0;
  std::string logged;  // the entry's weight (WeightDiffers)
  // One line for the inspector (English), naming the weighing and the entry.
  std::string text() const;
};

class WeighingLogCheck {
 public:
  // Reads the kept numbers; a missing WLOGNO keeps none (every weighing
  // then shows as without a number). Throws RuntimeError when a table
  // cannot be read.
  WeighingLogCheck();
  void see(const WeightEntry& e);
  std::vector<WeighingMismatch> mismatches();
  // How many weighings mismatches() compared.
  std::uint64_t weighings() const { return weighings_; }

 private:
  struct Logged {
    std::string kindCode, ticket;
    bool in = true;
    std::string weight;
  };
  std::unordered_map<std::string, WeighingEntries> kept_;  // kind + ticket
  std::unordered_set<std::uint64_t> wanted_;
  std::unordered_map<std::uint64_t, Logged> logged_;
  std::uint64_t weighings_ = 0;
};

}  // namespace wb
