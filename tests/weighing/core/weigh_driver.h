#pragma once
// What a weighing screen does for its operator, without the dialog: the
// truck dialog answered, fields typed and left (their recalculation run),
// weights taken from the scale, the save pressed.

#include <gtest/gtest.h>

#include <string>

#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "weighing/core/payment.h"
#include "weighing/core/save.h"
#include "weighing/core/step.h"
#include "weighing/core/weigh_calc.h"
#include "weighing/core/weighing_kinds.h"

namespace wb::weighing_test {

// A field typed and left: the buffer takes the value, then the field's
// recalculation runs.
inline void type(int kind, const char* buffer, const Value& v, int position) {
  vars().set(buffer, v);
  TRPROCSAY(kind, position);
}

struct Header {
  std::string party = "F001";
  std::string product = "P001";
  std::string whouse = "W01";
  std::string unit = "KG";
};

// Fills the header fields of a step, as the operator tabs through them.
inline void typeHeader(int kind, const Header& h) {
  const WeighingKind& k = weighingKind(kind);
  type(kind, k.partyBuffer, Value(h.party), kPosHeader);
  if (!k.goods) return;
  type(kind, "CPRODUCT", Value(h.product), kPosHeader);
  type(kind, "CWHOUSE", Value(h.whouse), kPosHeader);
  type(kind, "CUNIT", Value(h.unit), kPosHeader);
}

// A first weighing from start to save; the step started is checked.
inline SaveOutcome weighIn(int kind, const std::string& plate, const Header& h, double kg) {
  int step = startStep(kind, true, [plate] { return std::optional<std::string>(plate); });
  EXPECT_EQ(step, kStepFirst) << plate;
  if (step != kStepFirst) return {};
  typeHeader(kind, h);
  takeWeight(kind, 1, kg);
  return saveStep(kind);
}

// A second weighing up to (not including) the save.
inline bool startWeighOut(int kind, const std::string& plate, double kg) {
  int step = startStep(kind, true, [plate] { return std::optional<std::string>(plate); });
  EXPECT_EQ(step, kStepSecond) << plate;
  if (step != kStepSecond) return false;
  takeWeight(kind, 2, kg);
  return true;
}

}  // namespace wb::weighing_test
