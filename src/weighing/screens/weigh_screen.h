#pragma once
// The weighing screens: one modal dialog showing one weighing record at a
// time over the life-cycle of weighing_core: browse, start a first or
// second weighing or an edit, take the weight from the scale, save,
// cancel, delete, search and print. TRPROC1 is the purchase screen.

namespace wb {

// Whether the screen of weighing kind 1-5 is laid out in this build.
bool hasWeighingScreen(int kind);

// Opens the screen of `kind` for a user of rights `level` and runs it until
// the operator leaves; every table is closed afterwards. Does nothing when
// a table cannot be opened (the opening told the operator why).
void runWeighingScreen(int kind, int level);

// The purchase screen (kind 1).
void TRPROC1(int level);

// The names the screen's controls answer to besides their captions,
// tooltips and bound variables.
inline constexpr const char* kStateLabel = "CSTAT";
inline constexpr const char* kCounterLabel = "CRECP";

}  // namespace wb
