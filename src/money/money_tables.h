#pragma once
// Opening and leaving a money document screen apart from its dialog
// (MNPROC1, MNPROC2): the remark labels of the settings file, the tables in
// their order under their aliases and open names, the party table following
// the document, and the start on the last document.

#include <string>
#include <vector>

namespace wb {

struct MoneyTable {
  std::string file;       // catalog table
  std::string alias;      // alias it is opened under
  std::string openName;   // name in the opening's messages (Windows-874)
  std::string indexFile;  // "" for a weighing table (its three indexes)
  std::string key;
};

// The tables kind 1 or 2 opens, in order; the documents come last, under
// "wdata". The deleted-lines table is made when an installation lacks it.
std::vector<MoneyTable> moneyTables(int kind);

// Closes every open table, reads the remark labels (CREMNAME1-3), sets the
// screen state (CTRUSLEVEL := level, CSTEP := 0, CPOS := -1, LAPPEND,
// NITEM, CVAR1-3 := 0), opens the tables (a failure shows the opening's
// message, closes everything again and returns false), makes order 3 of the
// weighing tables current, relates the party table to the document and
// goes to the last document.
bool openMoneyScreen(int kind, int level);

// Closes every table and releases the screen's variables.
void closeMoneyScreen(int kind);

// The screen's variables (they are also read by formulas and templates).
std::vector<std::string> moneyScreenVariables(int kind);

}  // namespace wb
