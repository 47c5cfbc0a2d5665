// wbsys-admin audit: the audit list's copy and purge of a date range, for
// the administrator without the program.

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "shell/core/installation.h"
#include "storage/core/date.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/audit_log.h"

namespace wbadmin {
namespace {

// What the purge's own entry names as the user.
constexpr const char* kAdminUser = "ADMIN";

// Reads a required DD/MM/YYYY option and fails with status 2 when it is absent or not a real
// calendar date.
wb::Date dateOption(Args& args, const char* opt) {
  const std::string text = takeOption(args, opt);
  if (text.empty()) fail(std::string("missing ") + opt + " DD/MM/YYYY");
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // sscanf returning 3 means the trailing %c matched nothing, so any character after the year is
  // refused; %2d also accepts one-digit days and months, and isValidYmd rejects, for example, a
  // day 31 in a 30-day month.
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) != 3 || !wb::isValidYmd(y, m, d))
    fail(std::string(opt) + ": not a date DD/MM/YYYY: " + text);
  return wb::makeDate(y, m, d);
}

wb::AuditRange rangeOptions(Args& args) {
  // Both options are removed from args before the positional arguments are checked, so they may
  // appear anywhere; equal ends are allowed because both ends are included.
  wb::AuditRange r{dateOption(args, "--from"), dateOption(args, "--to")};
  if (r.from > r.to) fail("--from is after --to");
  return r;
}

// Sets CUSER only after the settings and storage are set up, so entries written by the command,
// such as the purge's own, name kAdminUser.
void start(Args& args) {
  std::string settings = takeOption(args, "--settings");
  if (settings.empty()) settings = "TRUCK.INI";
  if (!wb::readInstallationSettings(settings)) fail("cannot read the settings file " + wb::vars().text("VARFILE"));
  wb::initShellStorage();
  wb::vars().set("CUSER", std::string(kAdminUser));
}

int runExport(Args& args) {
  const bool replace = takeFlag(args, "--yes");
  const wb::AuditRange range = rangeOptions(args);
  if (args.size() != 1) fail("audit export takes one FILE");
  // The existence check and the export use this resolved name, not the argument as typed.
  const std::string file = wb::auditCopyFile(args[0]);
  args.clear();
  start(args);
  struct stat st {};
  // An existing file is refused before the audit log is opened; a failing stat, for any reason,
  // counts as the file being absent.
  if (::stat(file.c_str(), &st) == 0 && !replace) fail(file + " exists; add --yes to replace it");
  // A log that cannot be opened gives exit status 1, the help's cannot-be-opened case.
  if (!wb::openAuditLog(false)) return 1;
  try {
    const std::uint32_t n = wb::auditExport(range, file);
    std::printf("%u entries of %s written to %s\n", n, range.text().c_str(), file.c_str());
  } catch (const wb::RuntimeError& e) {
    std::fprintf(stderr, "wbsys-admin: %s\n", wb::toUtf8(e.what()).c_str());
    // Work areas are closed on the error path as well as after success.
    wb::areas().closeAll();
    return 1;
  }
  wb::areas().closeAll();
  return 0;
}

int runPurge(Args& args) {
  const bool yes = takeFlag(args, "--yes");
  const wb::AuditRange range = rangeOptions(args);
  if (!args.empty()) fail("audit purge takes no FILE");
  // Checked after the range, so a wrong date is reported before the missing --yes.
  if (!yes) fail("the purge removes the entries for good; add --yes");
  start(args);
  std::uint32_t removed = 0;
  const wb::AuditPurge r = wb::auditPurge(range, &removed);
  // Closed before the result is examined, so every outcome leaves the tables closed.
  wb::areas().closeAll();
  if (r == wb::AuditPurge::InUse) {
    std::printf("the audit table is in use on a workstation; nothing removed\n");
    return 1;
  }
  // Any result other than InUse still prints how many were removed, but only Done exits 0.
  std::printf("%u entries of %s removed\n", removed, range.text().c_str());
  return r == wb::AuditPurge::Done ? 0 : 1;
}

// Copies the arguments, because the helpers remove what they take.
int run(const Args& argsIn) {
  Args args = argsIn;
  if (args.empty()) fail("audit needs export or purge");
  const std::string what = args.front();
  args.erase(args.begin());
  if (what == "export") return runExport(args);
  if (what == "purge") return runPurge(args);
  // fail never returns, so an unknown action needs no return value.
  fail("audit: unknown action " + what);
}

AdminCommand reg("audit",
                 "audit export FILE --from DD/MM/YYYY --to DD/MM/YYYY [--yes] [--settings FILE]\n"
                 "       audit purge --from DD/MM/YYYY --to DD/MM/YYYY --yes [--settings FILE]",
                 "The audit list's copy and purge, both ends of the range included.\n"
                 "export writes the entries of the range as delimited text (\".TXT\" added to a\n"
                 "name without extension); an existing FILE is only replaced with --yes.\n"
                 "purge removes the entries of the range for good and logs the purge as an\n"
                 "entry of its own; it needs the audit table to itself.\n"
                 "\n"
                 "Exit status: 0 done, 1 the table is in use or cannot be opened or written,\n"
                 "2 wrong arguments.",
                 run);

}  // namespace
}  // namespace wbadmin
