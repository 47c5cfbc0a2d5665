#pragma once
// Opening and leaving a weighing screen, apart from its dialog (TRPROC1 ...
// TRPROC5): the labels and formulas of the settings file, the screen
// values, the tables with their relations, and the start on the most
// recent first weighing.

#include <string>
#include <vector>

namespace wb {

struct ScreenTable {
  std::string file;   // catalog table
  std::string alias;  // alias it is opened under
};

// The tables kind 1-5 opens, in order; the weighing table comes last
// (under "wdata").
std::vector<ScreenTable> screenTables(int kind);

// Closes every open table, reads the screen's settings, sets CTRUSLEVEL
// := level, CSTEP := 0, CPOS := -1, CVAR1 ... CVAR3 := 0, opens the
// tables (a failure shows the opening's message, closes everything again
// and returns false), relates the weighing table to the code tables of its
// codes, goes to the last record in the working order and loads the
// buffer.
bool openWeighingScreen(int kind, int level);

// Leaving (only in browse): closes every table and releases the screen
// values.
void closeWeighingScreen(int kind);

}  // namespace wb
