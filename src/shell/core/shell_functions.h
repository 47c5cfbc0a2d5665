#pragma once
// The shell's helpers callable by name from expression texts (report
// definitions, document templates, the settings file's formulas).
//
// Not registered, on purpose: ENCRYPT/DECRYPT (a formula must not be a way
// to read stored passwords), TSOUND/NSOUND/TDELAY (an expression must not
// touch files or stall the screen), SELCOLOR (a colour is no value).

namespace wb {

// Registers ZERO, XROUND, STANG, DISC, EQCHECK, MONTHNAME, BCYEAR,
// FIRSTDAY, LASTDAY, SPLIT, BIN2DEC, DEC2BIN and BAHT. Call once at start.
void registerShellFunctions();

}  // namespace wb
