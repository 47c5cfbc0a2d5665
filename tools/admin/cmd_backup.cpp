// wbsys-admin backup: the backups of the program's file maintenance.

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "maintenance/backup.h"
#include "maintenance_lines.h"
#include "storage/core/text.h"

namespace wbadmin {
namespace {

// Two forms: --codes copies the code tables whole; otherwise a NAME and a date range select the
// transaction backup.
int run(const Args& argsIn) {
  Args args = argsIn;
  const bool overwrite = takeFlag(args, "--overwrite");
  const bool codes = takeFlag(args, "--codes");
  if (codes) {
    // With --codes, a first argument not starting with "--" is taken as a stray NAME;
    // startMaintenance then takes its options, and anything left over is refused.
    if (!args.empty() && args[0].rfind("--", 0) != 0) fail("backup --codes takes no NAME");
    startMaintenance(args);
    if (!args.empty()) fail("unknown argument " + args[0]);
    // answers lives until the function returns and answers every overwrite question with the
    // --overwrite flag, whatever file is named.
    MaintenanceAnswers answers([overwrite](const std::string&) { return overwrite; });
    // printSteps returning true means some table was skipped, which becomes exit status 1.
    return printSteps(wb::backupCodeTables(), StepVerb::Backup) ? 1 : 0;
  }
  // The range options are removed before NAME is looked for, so they may come before or after it.
  const wb::DateRange range{dateOption(args, "--from"), dateOption(args, "--to")};
  if (range.from > range.to) fail("--from is after --to");
  // NAME must be the first argument left once the flags and dates are removed.
  if (args.empty() || args[0].rfind("--", 0) == 0) fail("backup takes a NAME (or --codes)");
  const std::string name = args[0];
  args.erase(args.begin());
  // An empty problem string means the name is acceptable.
  if (!wb::backupNameProblem(name).empty())
    fail("a backup NAME is 1-7 letters and digits naming no balance or code-table copy: " + name);
  startMaintenance(args);
  if (!args.empty()) fail("unknown argument " + args[0]);
  MaintenanceAnswers answers([overwrite](const std::string&) { return overwrite; });
  return printSteps(wb::backupTransactions(name, range), StepVerb::Backup) ? 1 : 0;
}

AdminCommand reg("backup",
                 "backup NAME --from DD/MM/YYYY --to DD/MM/YYYY [--overwrite] [--settings FILE]\n"
                 "       backup --codes [--overwrite] [--settings FILE]",
                 "As the program's backups. With NAME: the records of the date range that are\n"
                 "not marked deleted, of each of the thirteen transaction tables, to the backup\n"
                 "folder (CDRV3) as NAME1 ... NAME9, NAMEA ... NAMED, and the balance tables\n"
                 "STOCK, APACC, ARACC and ORACC copied whole beside them. With --codes: the\n"
                 "twelve code tables copied whole. A file that exists is replaced only with\n"
                 "--overwrite. Whole files are copied under the table's file lock; every file\n"
                 "is written beside and renamed when complete. A line per table.\n"
                 "\n"
                 "Exit status: 0 every table copied, 1 some table skipped (missing, in use,\n"
                 "not overwritten), 2 bad arguments.",
                 run);

}  // namespace
}  // namespace wbadmin
