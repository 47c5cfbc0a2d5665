// wbsys-admin restore: the restores of the program's file maintenance.

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "admin_files.h"
#include "maintenance/backup.h"
#include "maintenance/restore.h"
#include "maintenance_lines.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/file_util.h"
#include "users/rights.h"

namespace wbadmin {
namespace {

// The administrator the backup's employee table keeps (level 6 at the
// administrator's position): restoring as that user lets the table in.
// Empty when it has none.
std::string backupAdministrator() {
  // The EMPLOYEE table is read from the CDRV3 folder, read-only.
  const std::string file = wb::resolvePath(wb::resolveFolder(wb::vars().text("CDRV3")) + "EMPLOYEE", ".DBF");
  std::unique_ptr<wb::DbfTable> t = wb::DbfTable::open(file, wb::OpenMode::ReadOnly);
  // If the table cannot be opened, no administrator is returned.
  if (!t) return {};
  const int code = t->fieldIndex("CODE"), trustee = t->fieldIndex("TRUSTEE");
  // If either the CODE or the TRUSTEE field is absent, no administrator is returned.
  if (code < 0 || trustee < 0) return {};
  const wb::DbfField& fc = t->fields()[static_cast<std::size_t>(code)];
  const wb::DbfField& ft = t->fields()[static_cast<std::size_t>(trustee)];
  std::string rec;
  // Records are numbered from 1 to recordCount inclusive.
  for (std::uint32_t r = 1, n = t->recordCount(); r <= n; ++r) {
    // Records that cannot be read, and records whose first byte is '*' (marked deleted), are
    // skipped.
    if (!t->readRecord(r, rec) || rec[0] == '*') continue;
    // The rights are cut straight out of the raw record, using the TRUSTEE field's offset and
    // width.
    const std::string rights = rec.substr(static_cast<std::size_t>(ft.offset), static_cast<std::size_t>(ft.width));
    // The first record with level 6 at the administrator's position wins. Its rights replace
    // CTRUSTEE, and its trimmed CODE is returned.
    if (wb::rightsLevel(rights, wb::kAdministratorPosition) == 6) {
      wb::vars().set("CTRUSTEE", rights);
      return wb::trim(rec.substr(static_cast<std::size_t>(fc.offset), static_cast<std::size_t>(fc.width)));
    }
  }
  return {};
}

int run(const Args& argsIn) {
  Args args = argsIn;
  const bool overwrite = takeFlag(args, "--overwrite");
  const bool codes = takeFlag(args, "--codes");
  const bool employee = takeFlag(args, "--employee");
  if (codes) {
    startMaintenance(args);
    if (!args.empty()) fail("restore --codes takes no NAME");
    // Only a backup that keeps an administrator lets the employee table in.
    wb::vars().set("CTRUSTEE", std::string(42, '0'));
    if (employee) {
      const std::string admin = backupAdministrator();
      // CUSER is changed only when the backup has an administrator; otherwise the current user
      // stays.
      if (!admin.empty()) wb::vars().set("CUSER", admin);
    }
    // This is the live employee file in the CDRV1 folder. Its path is matched against the text of
    // each question below.
    const std::string employeeFile = wb::resolvePath(wb::resolveFolder(wb::vars().text("CDRV1")) + "EMPLOYEE", ".DBF");
    MaintenanceAnswers answers([&](const std::string& text) {
      // A question is answered yes only with --overwrite. Without --employee, a question whose
      // text names the live employee file is also answered no. Example: --overwrite alone
      // overwrites the code tables but declines EMPLOYEE.
      return overwrite && (employee || text.find(employeeFile) == std::string::npos);
    });
    std::string saved;
    std::vector<wb::StepOutcome> steps = wb::restoreCodeTables(&saved);
    // saved receives the folder the live files were copied into. Nothing is printed when it stays
    // empty.
    if (!saved.empty()) std::printf("%-10s %s\n", "SAVED", shown(saved).c_str());
    // An empty step list is taken to mean that the copy aside failed.
    if (steps.empty()) std::printf("the live code tables could not be copied aside; nothing was restored\n");
    if (!employee) {
      // Only the first declined EMPLOYEE step is dropped and replaced by the LEFT OUT line. The
      // loop breaks straight after erase because the iterator is no longer valid.
      for (auto it = steps.begin(); it != steps.end(); ++it)
        if (it->table == "EMPLOYEE" && it->result == wb::StepResult::Declined) {
          std::printf("%-10s %-8s (--employee restores it)\n", "LEFT OUT", "EMPLOYEE");
          steps.erase(it);
          break;
        }
    }
    // The expression parses as (printSteps(...) || steps.empty()) ? 1 : 0. A skipped table, or
    // nothing restored at all, gives exit status 1.
    return printSteps(steps, StepVerb::RestoreCodes) || steps.empty() ? 1 : 0;
  }
  // --employee is refused here because only the --codes branch uses it.
  if (employee) fail("--employee goes with --codes");
  // NAME must be the first argument left and must not start with "--".
  if (args.empty() || args[0].rfind("--", 0) == 0) fail("restore takes a NAME (or --codes)");
  const std::string name = args[0];
  args.erase(args.begin());
  // Any text returned by backupNameProblem means the name is refused.
  if (!wb::backupNameProblem(name).empty()) fail("not a backup NAME: " + name);
  startMaintenance(args);
  if (!args.empty()) fail("unknown argument " + args[0]);
  // Each question during the merge is answered with the --overwrite flag.
  MaintenanceAnswers answers([overwrite](const std::string&) { return overwrite; });
  return printSteps(wb::restoreTransactions(name), StepVerb::Restore) ? 1 : 0;
}

AdminCommand reg("restore",
                 "restore NAME [--settings FILE]\n"
                 "       restore --codes [--employee] [--overwrite] [--settings FILE]",
                 "As the program's restores. With NAME: the thirteen tables of backup NAME are\n"
                 "merged into the live tables: a record is added only when neither its key nor\n"
                 "its number is there (marked or not); nothing live is changed, no mark\n"
                 "removed; running numbers are raised above the restored ones. With --codes:\n"
                 "the code tables are copied back from the backup folder (each only with\n"
                 "--overwrite, and only while no workstation has it open), after the live files\n"
                 "were copied to PRE-RESTORE-yyyymmdd-hhmmss/ in the backup folder; running\n"
                 "numbers keep the larger value. The employee table is left out unless\n"
                 "--employee is given, and then taken only from a backup that keeps a user with\n"
                 "level 6 at the administrator's position. A line per table.\n"
                 "\n"
                 "Exit status: 0 every table restored, 1 some table skipped, 2 bad arguments.",
                 run);

}  // namespace
}  // namespace wbadmin
