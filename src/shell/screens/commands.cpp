#include "commands.h"

#include "codes/screens/code_commands.h"
#include "main_window.h"
#include "programs.h"
#include "settings_dialogs.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "users/rights.h"
#include "weighing/screens/weigh_screen.h"

namespace wb {

namespace {

void later(int) { notAvailable(); }

// Each row: the command, its rights position, its action. Screens that are
// not built yet run `later`.
std::vector<Command> build() {
  return {
      // Weighings.
      {"TRPROC1", 1, TRPROC1},
      {"TRPROC2", 2, later},
      {"TRPROC3", 3, later},
      {"TRPROC4", 4, later},
      {"TRPROC5", 5, later},
      // Money and production.
      {"MNPROC1", 6, later},
      {"MNPROC2", 7, later},
      {"MNPROC3", 8, later},
      {"MNPROC4", 9, later},
      {"SKPROC1", 10, later},
      // Balances and orders.
      {"EDITPROC1", 11, later},
      {"EDITPROC2", 12, later},
      {"EDITPROC3", 13, later},
      {"EDITPROC4", 14, later},
      // Reports and the audit log.
      {"REPORT", 15, later},
      {"AUDITLIST", 16, later},
      // Code tables 1-12: POPCODE(1, n, "") with the level found.
      {"POPCODE1", 17, [](int level) { runCodeTable(1, level); }},
      {"POPCODE2", 18, [](int level) { runCodeTable(2, level); }},
      {"POPCODE3", 19, [](int level) { runCodeTable(3, level); }},
      {"POPCODE4", 20, [](int level) { runCodeTable(4, level); }},
      {"POPCODE5", 21, [](int level) { runCodeTable(5, level); }},
      {"POPCODE6", 22, [](int level) { runCodeTable(6, level); }},
      {"POPCODE7", 23, [](int level) { runCodeTable(7, level); }},
      {"POPCODE8", 24, [](int level) { runCodeTable(8, level); }},
      {"POPCODE9", 25, [](int level) { runCodeTable(9, level); }},
      {"POPCODE10", 26, [](int level) { runCodeTable(10, level); }},
      {"POPCODE11", 27, [](int level) { runCodeTable(11, level); }},
      {"POPCODE12", 28, [](int level) { runCodeTable(12, level); }},
      // File maintenance.
      {"FGINDEX", 29, later},
      {"FGBACKUP1", 30, later},
      {"FGBACKUP2", 30, later},
      {"FGDELETE", 31, later},
      {"FGRESTORE1", 32, later},
      {"FGRESTORE2", 32, later},
      // System settings.
      {"DTSET", 33, [](int) { DTSET(); }},
      {"VARSET", 33, [](int) { VARSET(); }},
      {"FONTSEL1", 33, [](int) { FONTSEL(1); }},
      {"FONTSEL2", 33, [](int) { FONTSEL(2); }},
      {"FONTSEL3", 33, [](int) { FONTSEL(3); }},
      {"FONTSEL4", 33, [](int) { FONTSEL(4); }},
      {"FONTSEL5", 33, [](int) { FONTSEL(5); }},
      {"FONTSEL6", 33, [](int) { FONTSEL(6); }},
      {"PRINTSETUP", 0, [](int) { PRINTSETUP(); }},
      // Desktop programs and the exit.
      {"CALCULATOR", 0, [](int) { startCalculator(); }},
      {"EDITOR", 0, [](int) { startEditor(); }},
      {"EXIT", 0, [](int) { closeMainWindow(); }},
  };
}

std::vector<Command>& table() {
  static std::vector<Command> t = build();
  return t;
}

Command* lookup(std::string_view name) {
  for (Command& c : table())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

const std::vector<Command>& commandTable() { return table(); }

const Command* findCommand(std::string_view name) { return lookup(name); }

bool runCommand(std::string_view name) {
  const Command* c = lookup(name);
  if (!c) return false;
  if (c->rights > 0 && !AUTHCHK(c->rights, 1)) return false;
  const int level = c->rights > 0 ? userLevel(c->rights) : 6;
  // The command may replace itself (tests); run a copy.
  CommandFn fn = c->run;
  if (fn) fn(level);
  return true;
}

void notAvailable() { prompter().info(th(kMsgNotAvailable), th(kTitleNotAvailable)); }

CommandFn replaceCommand(std::string_view name, CommandFn fn) {
  Command* c = lookup(name);
  if (!c) return {};
  CommandFn old = std::move(c->run);
  c->run = std::move(fn);
  return old;
}

}  // namespace wb
