#pragma once
// Weight and amount calculation of the weighing screens: the built-in
// computation (WEIGHCALC) and the recalculation chain run after every
// accepted field (TRPROCSAY), over the edit buffer, with the formulas of
// the settings file (screen_settings.h) where they exist.

namespace wb {

// Field positions of the chain: which field was just accepted.
enum ChainPosition {
  kPosHeader = 0,  // party, product, warehouse, unit, moisture, impurity, quality, remark 4
  kPosRemark1 = 1,
  kPosRemark2 = 2,
  kPosRemark3 = 3,
  kPosWeightIn = 4,
  kPosWeightOut = 5,
  kPosAdjustW1 = 6,
  kPosAdjustW2 = 7,
  kPosAdjustW3 = 8,
  kPosPrice = 9,
  kPosAdjustM1 = 10,
  kPosAdjustM2 = 11,
  kPosAdjustM3 = 12,
};

// Whether the weighed figures (net weight, quantity, amount and its
// payment split) stand for a real weighing: in the second weighing once
// its weigh-out is taken (CWOUT not 0), else when the current record's
// stored STAT is "2". Until then they are 0 and a screen shows them blank.
bool figuresLive();

// CNET, CQTY and CAMOUNT for kinds 1-4, only CNET for kind 5. They are
// computed only in the second weighing (CSTEP 2) once its weigh-out is
// taken (CWOUT not 0), or on a record whose stored STAT is "2" outside the
// second weighing; otherwise they are 0 (kind 5 leaves its typed amount
// alone). CNET = |CWIN - CWOUT|; CQTY = the Qty formula, else CNET less
// the three weight deductions; CAMOUNT = the Amount formula, else
// XROUND(CQTY / CRATE * CPRICE - the three money deductions, 2), a rate of
// 0 making the quotient 0. With `refresh` the three fields are redrawn.
// `position` is accepted and ignored. Ends with "wdata" selected.
void WEIGHCALC(int kind, bool refresh, int position);

// The recalculation chain after the field at `position` was accepted:
// free formulas, the remark and deduction formulas of the fields after
// it, the unit rate of the buffer's own unit, the price rule, the amount
// and the default payment split. Never refuses a value: always true.
bool TRPROCSAY(int kind, int position);

}  // namespace wb
