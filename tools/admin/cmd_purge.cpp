// wbsys-admin purge: the purge of a date range of the program's file
// maintenance.

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "maintenance/purge.h"
#include "maintenance_lines.h"

namespace wbadmin {
namespace {

// The range is checked before --yes, so a reversed range is reported even when --yes is missing.
// Both checks come before startMaintenance, so a refused command starts no maintenance.
int run(const Args& argsIn) {
  Args args = argsIn;
  const bool yes = takeFlag(args, "--yes");
  const wb::DateRange range{dateOption(args, "--from"), dateOption(args, "--to")};
  if (range.from > range.to) fail("--from is after --to");
  if (!yes) fail("purge removes the records of the range for good: add --yes");
  startMaintenance(args);
  // Leftover arguments are checked only after startMaintenance has been given args.
  if (!args.empty()) fail("unknown argument " + args[0]);
  // Any question raised during the purge is answered yes. The object is a named local, so it stays
  // alive until run returns, which covers the purgeTransactions call.
  MaintenanceAnswers answers([](const std::string&) { return true; });
  // printSteps returning true gives exit status 1, and false gives 0.
  return printSteps(wb::purgeTransactions(range, false), StepVerb::Purge) ? 1 : 0;
}

AdminCommand reg("purge", "purge --from DD/MM/YYYY --to DD/MM/YYYY --yes [--settings FILE]",
                 "As the program's purge: from each of the thirteen transaction tables, held\n"
                 "exclusively, the records dated within the range are removed for good, except\n"
                 "waiting weighings and open items not marked deleted. Records outside the\n"
                 "range stay, marks included. Each table is written beside, renamed and its\n"
                 "index files built before it is let go. A line per table: removed and kept.\n"
                 "\n"
                 "Exit status: 0 every table purged, 1 some table skipped (missing, in use),\n"
                 "2 bad arguments.",
                 run);

}  // namespace
}  // namespace wbadmin
