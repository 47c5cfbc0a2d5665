/*
 * Backs the maintenance commands: a Prompter that answers the storage layer's questions through a
 * callback and sends notices to stderr, a printer of one outcome line per table that counts the
 * skipped ones, and the start-up steps. startMaintenance reads the settings, starts storage and
 * names the user, after which a command can run its steps, with a MaintenanceAnswers alive while
 * they may ask questions.
 */
#include "maintenance_lines.h"

#include <cstdio>

#include "admin_command.h"
#include "admin_files.h"
#include "shell/core/installation.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wbadmin {

// setPrompter returns the prompter it replaces, kept in old_ and restored by the destructor, so
// nested instances must end in reverse order of creation.
MaintenanceAnswers::MaintenanceAnswers(std::function<bool(const std::string&)> yes)
    : yes_(std::move(yes)), old_(wb::setPrompter(this)) {}

MaintenanceAnswers::~MaintenanceAnswers() { wb::setPrompter(old_); }

// The title is dropped; only the text, converted to UTF-8, is printed.
void MaintenanceAnswers::info(const std::string& text, const std::string&) {
  std::fprintf(stderr, "wbsys-admin: %s\n", wb::toUtf8(text).c_str());
}
// Alerts and stops are printed like notices; nothing more happens here.
void MaintenanceAnswers::alert(const std::string& text, const std::string& title) { info(text, title); }
void MaintenanceAnswers::stop(const std::string& text, const std::string& title) { info(text, title); }
// Both question kinds go to the same callback, so the default answer each one carries is not kept.
bool MaintenanceAnswers::yesNo(const std::string& text, const std::string&) { return yes_(text); }
bool MaintenanceAnswers::noYes(const std::string& text, const std::string&) { return yes_(text); }

// Done lines end with continue; every other result prints its reason and counts as skipped.
int printSteps(const std::vector<wb::StepOutcome>& steps, StepVerb verb) {
  int skipped = 0;
  for (const wb::StepOutcome& s : steps) {
    const char* name = s.table.c_str();
    switch (s.result) {
      case wb::StepResult::Done:
        // Backup and code restores print a record count; purge prints removed and kept; a plain
        // restore prints added, with `kept` as the skipped count.
        if (verb == StepVerb::Backup || verb == StepVerb::RestoreCodes)
          std::printf("%-10s %-8s %s\n", verb == StepVerb::Backup ? "BACKED UP" : "RESTORED", name,
                      counted(s.count, "record", "records").c_str());
        else if (verb == StepVerb::Purge)
          std::printf("%-10s %-8s %llu removed, %llu kept\n", "PURGED", name, static_cast<unsigned long long>(s.count),
                      static_cast<unsigned long long>(s.kept));
        else
          std::printf("%-10s %-8s %llu added, %llu skipped\n", "RESTORED", name,
                      static_cast<unsigned long long>(s.count), static_cast<unsigned long long>(s.kept));
        continue;
      case wb::StepResult::Declined: std::printf("%-10s %-8s (answered no)\n", "DECLINED", name); break;
      case wb::StepResult::Missing: std::printf("%-10s %-8s\n", "MISSING", name); break;
      case wb::StepResult::CannotOpen:
        std::printf("%-10s %-8s (open on a workstation; unchanged)\n", "IN USE", name);
        break;
      case wb::StepResult::Refused: std::printf("%-10s %-8s %s\n", "REFUSED", name, wb::toUtf8(s.why).c_str()); break;
      case wb::StepResult::Failed:
        std::printf("%-10s %-8s (old content kept; see the error log)\n", "FAILED", name);
        break;
    }
    ++skipped;
  }
  // E.g. 3 skipped gives "3 tables were skipped"; nothing is printed when none were.
  if (skipped)
    std::printf("%s skipped\n", skipped == 1 ? "1 table was" : (std::to_string(skipped) + " tables were").c_str());
  return skipped;
}

wb::Date dateOption(std::vector<std::string>& args, const char* opt) {
  const std::string text = takeOption(args, opt);
  if (text.empty()) fail(std::string("missing ") + opt + " DD/MM/YYYY");
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // The same parse as the weight-log date keys: exactly day, month and year, no trailing text, and
  // a real calendar date.
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) != 3 || !wb::isValidYmd(y, m, d))
    fail(std::string(opt) + ": not a date DD/MM/YYYY: " + text);
  // Unlike those keys, the result is a storage date value.
  return wb::makeDate(y, m, d);
}

void startMaintenance(std::vector<std::string>& args) {
  std::string settings = takeOption(args, "--settings");
  if (settings.empty()) settings = "TRUCK.INI";
  if (!wb::readInstallationSettings(settings)) fail("cannot read the settings file " + wb::vars().text("VARFILE"));
  // Storage is started only after the settings are read, since they name its folders.
  wb::initShellStorage();
  // Set after storage starts, so the audit entries written by later steps carry the name ADMIN.
  wb::vars().set("CUSER", std::string("ADMIN"));
}

}  // namespace wbadmin
