/*
 * Binds each command name of the main window to the function that runs its screen, by handing
 * every row of one table to setCommandAction. The twelve code-table commands share runCodeTable,
 * and a template gives each table number its own plain function, so they sit in the table like the
 * other screens.
 */
#include "screens.h"

#include "codes/screens/code_commands.h"
#include "maintenance/screens/file_commands.h"
#include "maintenance/screens/reindex_dialog.h"
#include "money/screens/balance_lists.h"
#include "money/screens/loan_screen.h"
#include "money/screens/money_screen.h"
#include "money/screens/production_screen.h"
#include "reports/screens/report_screens.h"
#include "shell/screens/commands.h"
#include "users/screens/audit_list.h"
#include "weighing/screens/weigh_screen.h"

namespace wb {

namespace {

// Each N makes a separate function taking only the level, so the table number travels without any
// captured state and codeTable<N> can be stored as a CommandFn.
template <int N>
void codeTable(int level) {
  runCodeTable(N, level);
}

// The names are string literals, so the pointers stay valid while the rows are handed over.
struct Attachment {
  const char* command;
  CommandFn run;
};

}  // namespace

void attachScreens() {
  // POPCODE1 to POPCODE12 map to code tables 1 to 12 in step; the other commands go straight to
  // their screen functions.
  const Attachment rows[] = {
      {"TRPROC1", TRPROC1},         {"TRPROC2", TRPROC2},         {"TRPROC3", TRPROC3},
      {"TRPROC4", TRPROC4},         {"TRPROC5", TRPROC5},         {"POPCODE1", codeTable<1>},
      {"POPCODE2", codeTable<2>},   {"POPCODE3", codeTable<3>},   {"POPCODE4", codeTable<4>},
      {"POPCODE5", codeTable<5>},   {"POPCODE6", codeTable<6>},   {"POPCODE7", codeTable<7>},
      {"POPCODE8", codeTable<8>},   {"POPCODE9", codeTable<9>},   {"POPCODE10", codeTable<10>},
      {"POPCODE11", codeTable<11>}, {"POPCODE12", codeTable<12>}, {"AUDITLIST", AUDITLIST},
      {"MNPROC1", MNPROC1},         {"MNPROC2", MNPROC2},         {"MNPROC3", MNPROC3},
      {"MNPROC4", MNPROC4},         {"EDITPROC1", EDITPROC1},     {"EDITPROC2", EDITPROC2},
      {"EDITPROC3", EDITPROC3},     {"EDITPROC4", EDITPROC4},     {"FGINDEX", FGINDEX},
      {"FGBACKUP1", FGBACKUP1},     {"FGBACKUP2", FGBACKUP2},     {"FGDELETE", FGDELETE},
      {"FGRESTORE1", FGRESTORE1},   {"FGRESTORE2", FGRESTORE2},   {"REPORT", REPORT},
      {"SKPROC1", SKPROC1},
  };
  for (const Attachment& a : rows) setCommandAction(a.command, a.run);
}

}  // namespace wb
