#pragma once
// What the backup, purge and restore commands share: the answers to the
// maintenance questions, the messages passed on to standard error, and a
// line per table like the summary box.

#include <functional>
#include <string>
#include <vector>

#include "maintenance/step_outcome.h"
#include "storage/core/date.h"
#include "storage/core/prompter.h"

namespace wbadmin {

// Answers each question with `yes(text)`; alerts and notices go to
// standard error as "wbsys-admin: TEXT" (UTF-8). Installed for its life.
class MaintenanceAnswers : public wb::Prompter {
 public:
  explicit MaintenanceAnswers(std::function<bool(const std::string& text)> yes);
  ~MaintenanceAnswers() override;
  void info(const std::string& text, const std::string& title) override;
  void alert(const std::string& text, const std::string& title) override;
  void stop(const std::string& text, const std::string& title) override;
  bool yesNo(const std::string& text, const std::string& title) override;
  bool noYes(const std::string& text, const std::string& title) override;
  void beep() override {}

 private:
  std::function<bool(const std::string&)> yes_;
  wb::Prompter* old_;
};

enum class StepVerb { Backup, Purge, Restore, RestoreCodes };
// One line per table: "BACKED UP WDATA1  12 records", "PURGED WDATA1  12
// removed, 3 kept", "RESTORED WDATA1  12 added, 3 skipped" (a code table:
// "RESTORED FARMER  6 records"), or why it was
// skipped ("DECLINED", "MISSING", "IN USE", "REFUSED reason", "FAILED").
// Returns the tables skipped.
int printSteps(const std::vector<wb::StepOutcome>& steps, StepVerb verb);

// "--from DD/MM/YYYY" (required).
wb::Date dateOption(std::vector<std::string>& args, const char* opt);
// Reads the settings (--settings FILE, default ./TRUCK.INI), starts the
// storage and names the user "ADMIN" for the audit entries.
void startMaintenance(std::vector<std::string>& args);

}  // namespace wbadmin
