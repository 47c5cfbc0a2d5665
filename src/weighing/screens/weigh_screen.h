#pragma once
// The weighing screens: one modal dialog showing one weighing record at a
// time over the life-cycle of weighing_core: browse, start a first or
// second weighing or an edit, take the weight from the scale, save,
// cancel, delete, search and print. TRPROC1 ... TRPROC5 are the screens of
// purchases, goods returned out, sales, goods returned in and weighing for
// hire: kinds 1-4 share the goods layout, kind 5 has its own.

namespace wb {

// Whether the screen of weighing kind 1-5 is laid out in this build.
bool hasWeighingScreen(int kind);

// Opens the screen of `kind` for a user of rights `level` and runs it until
// the operator leaves; every table is closed afterwards. Does nothing when
// a table cannot be opened (the opening told the operator why).
void runWeighingScreen(int kind, int level);

void TRPROC1(int level);
void TRPROC2(int level);
void TRPROC3(int level);
void TRPROC4(int level);
void TRPROC5(int level);

// The names the screen's controls answer to besides their captions,
// tooltips and bound variables.
inline constexpr const char* kStateLabel = "CSTAT";
inline constexpr const char* kCounterLabel = "CRECP";

}  // namespace wb
