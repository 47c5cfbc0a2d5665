// wbsys-admin verify: checks every table and index file of an installation
// and prints a verdict per file.

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "admin_files.h"
#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/journal.h"

namespace wbadmin {
namespace {

// Reads the installation settings, undoes unfinished saves, then checks the files of each catalog
// table and tallies them by verdict; the tallies pick both the closing line and the exit status.
int run(const Args& argsIn) {
  // A copy, because takeOption erases what it finds and the parameter is const.
  Args args = argsIn;
  std::string settings = takeOption(args, "--settings");
  // Once --settings is removed, any argument left is a usage error; fail prints it and exits with
  // status 2.
  if (!args.empty()) fail("verify takes no arguments besides --settings FILE");
  if (settings.empty()) settings = "TRUCK.INI";
  // The message takes the file name from the VARFILE variable, not from `settings` itself.
  if (!wb::readInstallationSettings(settings)) fail("cannot read the settings file " + wb::vars().text("VARFILE"));
  // Storage is started before journal recovery and the catalog checks, which both use it.
  wb::initShellStorage();
  // Recovery runs before any check, so the files are checked as they are after unfinished saves
  // are undone; a nonzero count prints one RECOVER line, e.g. n = 1 gives "1 unfinished save
  // undone", n = 2 gives "2 unfinished saves undone".
  if (int n = wb::recoverJournals(wb::resolveFolder(wb::vars().text("CDRV2"))))
    std::printf("%-8s %d unfinished save%s undone\n", "RECOVER", n, n == 1 ? "" : "s");

  // damaged counts DAMAGED, MISSING and REFUSED files plus each table whose check throws; busy
  // counts BUSY files; files counts every file with a verdict other than Absent, so a table that
  // throws adds to damaged only.
  int damaged = 0, busy = 0, files = 0;
  for (const wb::TableDef& t : wb::catalogTables()) {
    std::vector<wb::FileCheck> checks;
    try {
      // Each table's folder is the settings variable the table names in folderVar, resolved to a
      // path.
      checks = wb::verifyCatalogTable(t, wb::resolveFolder(wb::vars().text(t.folderVar)));
    } catch (const wb::RuntimeError& e) {
      // An error thrown while checking ends this table: one DAMAGED line with the table's file and
      // the error text, then the next table.
      std::printf("%-8s %s: %s\n", "DAMAGED", t.file.c_str(), wb::toUtf8(e.what()).c_str());
      ++damaged;
      continue;
    }
    for (const wb::FileCheck& c : checks) {
      if (c.verdict == wb::Verdict::Absent) continue;  // an optional table not installed
      ++files;
      // The verdict name is padded to eight columns so paths line up; problems and notes follow
      // indented beneath the file's line.
      std::printf("%-8s %s", wb::verdictName(c.verdict), shown(c.path).c_str());
      if (!c.summary.empty()) std::printf("  (%s)", c.summary.c_str());
      std::printf("\n");
      for (const std::string& p : c.problems) std::printf("         - %s\n", p.c_str());
      for (const std::string& n : c.notes) std::printf("         note: %s\n", n.c_str());
      // BUSY is not damage: such a file is counted apart and only changes the summary and status
      // when nothing is damaged.
      if (c.verdict == wb::Verdict::Damaged || c.verdict == wb::Verdict::Missing || c.verdict == wb::Verdict::Refused)
        ++damaged;
      if (c.verdict == wb::Verdict::Busy) ++busy;
    }
  }
  // Damage wins over busy in the summary: when both occur only the damage line is printed.
  if (damaged)
    std::printf("%d of %s damaged, missing or refused; 'wbsys-admin reindex' rebuilds index files\n", damaged,
                counted(static_cast<std::uint64_t>(files), "file", "files").c_str());
  else if (busy)
    std::printf("%d of %s in use elsewhere and not checked; the others are sound\n", busy,
                counted(static_cast<std::uint64_t>(files), "file", "files").c_str());
  else
    std::printf("all %s sound\n", files == 1 ? "1 file is" : (std::to_string(files) + " files are").c_str());
  // 1 for any damage, else 3 for any busy file, else 0; status 2 comes only from fail.
  return damaged ? 1 : busy ? 3 : 0;
}

// A namespace-scope object whose constructor enters the command into the registry that main looks
// up by name; registry() creates its map on first use, so the order in which files register does
// not matter.
AdminCommand reg("verify", "verify [--settings FILE]",
                 "Checks every table and index file of the installation that the settings\n"
                 "file (default ./TRUCK.INI) points at, and prints a verdict per file:\n"
                 "  OK, DAMAGED (with what is wrong), MISSING, REFUSED (not a regular file, or\n"
                 "  not readable), or BUSY (held exclusively by a workstation, so not checked).\n"
                 "A table is checked for its header, its record count against the file size,\n"
                 "the fields of the catalog and the contents of every record; an index file for\n"
                 "its key text, its page structure, and one right key for every record.\n"
                 "A header count below the records in the file is accepted and noted (the file\n"
                 "size counts). Temporary files left by an index build that was killed are\n"
                 "removed when nobody has their table open.\n"
                 "The settings file is only read. Run it while the stations are idle: a file\n"
                 "changed during the check may be reported wrongly.\n"
                 "\n"
                 "Exit status: 0 all sound, 1 damage found, 2 usage error, 3 files in use.",
                 run);

}  // namespace
}  // namespace wbadmin
