#pragma once
// The step of the open transaction screen, kept in the variable CSTEP so
// that formulas and templates see it: 0 while the screen browses, another
// number while a record is being entered or edited. Work on the current
// record as a whole (marking it deleted) happens only in browse.

namespace wb {

inline constexpr const char* kStepVar = "CSTEP";

// CSTEP as a number (0 when unset).
int screenStep();

}  // namespace wb
