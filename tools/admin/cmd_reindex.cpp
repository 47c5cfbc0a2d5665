// wbsys-admin reindex: builds every index file of an installation anew.

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "admin_files.h"
#include "maintenance/reindex.h"
#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/file_problem.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/file_util.h"
#include "storage/table/journal.h"

namespace wbadmin {
namespace {

// As the file-maintenance screen: each table is held exclusively while its
// index files are written, waiting at most this long for other stations.
constexpr int kWaitSeconds = 5;

// As FGINDEX: the ticked groups packed and reindexed, one line per table.
int pack(const std::vector<std::string>& groupArgs) {
  // All four groups start unticked.
  wb::ReindexGroups groups{};
  // With no --group given, all four groups are ticked.
  if (groupArgs.empty()) groups.fill(true);
  for (const std::string& g : groupArgs) {
    // Each value must be a single digit from '1' to '4'. Anything else, such as "12" or "0", is
    // refused.
    if (g.size() != 1 || g[0] < '1' || g[0] > '4') fail("--group takes 1, 2, 3 or 4");
    // The digit maps to a zero-based slot, so "3" ticks groups[2]. A repeated --group 3 just sets
    // the same slot again.
    groups[static_cast<std::size_t>(g[0] - '1')] = true;
  }
  // The alerts of the run are the lines below.
  wb::RecordingPrompter quiet;
  // Alerts raised by the run go to the recording prompter instead of the screen. The previous
  // prompter is put back after the loop.
  wb::Prompter* old = wb::setPrompter(&quiet);
  int skipped = 0;
  for (const wb::ReindexOutcome& o : wb::runReindex(groups)) {
    // The table's catalog path is resolved with the ".DBF" extension before it is printed.
    const std::string table = shown(wb::resolvePath(wb::catalogTablePath(*o.table), ".DBF"));
    switch (o.result) {
      case wb::FindexResult::Done:
        std::printf("%-8s %s  (%s removed, %s)\n", "PACKED", table.c_str(),
                    counted(o.removed, "record", "records").c_str(),
                    counted(o.table->indexes.size(), "index file", "index files").c_str());
        break;
      // An Absent table prints nothing and is not counted as skipped, unlike Missing.
      case wb::FindexResult::Absent: break;
      case wb::FindexResult::Missing:
        std::printf("%-8s %s\n", "MISSING", table.c_str());
        ++skipped;
        break;
      case wb::FindexResult::InUse:
        std::printf("%-8s %s  (open on a workstation; unchanged)\n", "IN USE", table.c_str());
        ++skipped;
        break;
      case wb::FindexResult::Failed:
        std::printf("%-8s %s  (old or new content kept; see the error log)\n", "FAILED", table.c_str());
        ++skipped;
        break;
    }
  }
  wb::setPrompter(old);
  if (skipped)
    std::printf("%s skipped\n", skipped == 1 ? "1 table was" : (std::to_string(skipped) + " tables were").c_str());
  // Any Missing, InUse or Failed table makes the exit status 1.
  return skipped ? 1 : 0;
}

int run(const Args& argsIn) {
  Args args = argsIn;
  std::string settings = takeOption(args, "--settings");
  const bool packing = takeFlag(args, "--pack");
  const std::vector<std::string> groups = takeRepeated(args, "--group");
  // Every option is taken out of args before this check, so anything left over is an unknown
  // argument.
  if (!args.empty()) fail("reindex takes no arguments besides --settings FILE, --pack and --group N");
  // --group only makes sense together with --pack.
  if (!groups.empty() && !packing) fail("--group needs --pack");
  // A missing or empty --settings value falls back to TRUCK.INI.
  if (settings.empty()) settings = "TRUCK.INI";
  if (!wb::readInstallationSettings(settings)) fail("cannot read the settings file " + wb::vars().text("VARFILE"));
  wb::initShellStorage();
  // Unfinished saves in the CDRV2 folder are undone before either mode runs. The RECOVER line is
  // printed only when n is above zero.
  if (int n = wb::recoverJournals(wb::resolveFolder(wb::vars().text("CDRV2"))))
    std::printf("%-8s %d unfinished save%s undone\n", "RECOVER", n, n == 1 ? "" : "s");
  // Packing returns its own status and skips the plain rebuild loop below.
  if (packing) return pack(groups);

  int failed = 0;
  for (const wb::TableDef& t : wb::catalogTables()) {
    const std::string folder = wb::resolveFolder(wb::vars().text(t.folderVar));
    const std::string table = shown(wb::resolvePath(folder + t.file, ".DBF"));
    wb::RebuildReport report;
    try {
      // Each table is waited on for at most kWaitSeconds. The report collects problems and notes
      // whatever the result.
      switch (wb::rebuildCatalogIndexes(t, folder, kWaitSeconds, &report)) {
        case wb::RebuildResult::Rebuilt:
          std::printf("%-8s %s  (%s)\n", "REBUILT", table.c_str(),
                      counted(t.indexes.size(), "index file", "index files").c_str());
          break;
        case wb::RebuildResult::Missing:
          // A missing table that the catalog marks optional is neither printed nor counted.
          if (t.optional) break;
          std::printf("%-8s %s\n", "MISSING", table.c_str());
          ++failed;
          break;
        case wb::RebuildResult::InUse:
          std::printf("%-8s %s  (open on a workstation; its index files are unchanged)\n", "IN USE", table.c_str());
          ++failed;
          break;
        case wb::RebuildResult::Refused:
          std::printf("%-8s %s  (its index files are unchanged)\n", "REFUSED", table.c_str());
          // Each reason for the refusal is printed on its own indented line under the table.
          for (const std::string& p : report.problems) std::printf("         - %s\n", p.c_str());
          ++failed;
          break;
      }
    } catch (const wb::RuntimeError& e) {
      std::printf("%-8s %s: %s\n", "FAILED", table.c_str(), wb::toUtf8(wb::fileProblem(e)).c_str());
      ++failed;
    }
    // Notes are printed after every outcome, including a caught error, because report outlives the
    // try block.
    for (const std::string& n : report.notes) std::printf("         note: %s\n", n.c_str());
  }
  if (failed)
    std::printf("%s not reindexed\n", failed == 1 ? "1 table was" : (std::to_string(failed) + " tables were").c_str());
  // Any missing, in-use, refused or failed table makes the exit status 1.
  return failed ? 1 : 0;
}

AdminCommand reg("reindex", "reindex [--settings FILE] [--pack [--group N]...]",
                 "Builds every index file of the installation anew from the keys of the\n"
                 "catalog, one table at a time, each held exclusively meanwhile (a table that a\n"
                 "workstation keeps open for more than 5 seconds is skipped and reported).\n"
                 "A table whose records cannot be trusted is refused with the reason, its index\n"
                 "files left as they are: a header length that does not match the fields, a\n"
                 "record count beyond the file, records that no value of their fields' types\n"
                 "fits. A header count below the records in the file is accepted (the file size\n"
                 "counts). Temporary files left by an index build that was killed are removed.\n"
                 "Records marked deleted are kept; packing is left to the program's file\n"
                 "maintenance, or to --pack.\n"
                 "\n"
                 "--pack does what the program's file maintenance does: each table of the\n"
                 "chosen groups (--group 1 weighings, 2 payments, receipts and production,\n"
                 "3 balances and the audit log, 4 code tables; all when none is given) is\n"
                 "held exclusively, its records marked deleted are removed for good and its\n"
                 "index files built anew; a line per table, and an audit entry \"FGINDEX\".\n"
                 "The settings file (default ./TRUCK.INI) is only read.\n"
                 "\n"
                 "Exit status: 0 all rebuilt, 1 some table missing, in use, refused or failed.",
                 run);

}  // namespace
}  // namespace wbadmin
