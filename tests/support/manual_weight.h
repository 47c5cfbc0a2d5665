#pragma once
// A weight typed by hand, as a weighing's save would log it, for tests that
// put entries in a weight log directly.

#include <string>

#include "weightlog/weight_entry.h"

namespace wb::test {

inline WeightEntry manualWeight(const std::string& date, const std::string& ticket, const std::string& direction,
                                const std::string& weight) {
  WeightEntry e;
  e.date = date;
  e.time = "10:20:30";
  e.station = "SCALE-1";
  e.user = "CLERK";
  e.kind = "TRK01";
  e.ticket = ticket;
  e.direction = direction;
  e.weight = weight;
  e.unit = "KG";
  e.source = std::string(kSourceManual);
  return e;
}

}  // namespace wb::test
