#pragma once
// The weighings against the weight log: every weighing's stored weigh-in
// (and, once finished, weigh-out) must equal the weight of its entry in
// the log's intact part, found by kind and ticket (weight_log_index.h). A
// weighing edited to another weight, and one whose entry is missing (cut
// from the log, or never written: a weighing written past the save), show;
// so does one whose entry lies past a break of the chain, which cannot be
// trusted. Weighings marked deleted are checked
// too: an undelete brings them back.
//
// Use: hand every entry of the log's intact chain to see()
// (checkWeightLog's visitor), then mismatches() reads WDATA1 ... WDATA5 of
// the transaction folder (CDRV2).

#include <cstdint>
#include <string>
#include <vector>

#include "weightlog/weight_entry.h"
#include "weightlog/weight_log_index.h"

namespace wb {

struct WeighingMismatch {
  enum class Kind {
    NoEntry,        // no entry of the weighing in the log's intact part
    WeightDiffers,  // the stored weight is not the entry's
    PastTheBreak,   // its entry is only past the log's first break: not checked
  };
  Kind kind = Kind::NoEntry;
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
  void see(const WeightEntry& e) { log_.see(e); }
  // The entries of the lines from the log's first break on, as far as they
  // read: a weighing found only there is not checked, and says so.
  void seePastBreak(const WeightEntry& e) { past_.see(e); }
  // Throws RuntimeError when a weighing table cannot be read.
  std::vector<WeighingMismatch> mismatches();
  // How many weighings mismatches() compared.
  std::uint64_t weighings() const { return weighings_; }

 private:
  WeightLogIndex log_, past_;
  std::uint64_t weighings_ = 0;
};

}  // namespace wb
