#pragma once
// Money is compared after rounding to 2 decimals, by the rounding rule of
// the Decimal setting, never for exact binary equality: 0.1 + 0.2 is
// 0.30 here.

#include "shell/core/number_helpers.h"

namespace wb {

inline bool moneyEqual(double a, double b) { return XROUND(a, 2) == XROUND(b, 2); }
inline bool moneyZero(double a) { return XROUND(a, 2) == 0; }

}  // namespace wb
