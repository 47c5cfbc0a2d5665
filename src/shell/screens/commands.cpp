#include "commands.h"

#include "main_window.h"
#include "programs.h"
#include "settings_dialogs.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "users/rights.h"

namespace wb {

namespace {

void notAttached(int) { notAvailable(); }

// Each row: the command, its rights position, its action. The screens of
// the feature folders are attached by the program (setCommandAction); until
// then a command says it is not available.
std::vector<Command> build() {
  return {
      // Weighings.
      {"TRPROC1", 1, notAttached},
      {"TRPROC2", 2, notAttached},
      {"TRPROC3", 3, notAttached},
      {"TRPROC4", 4, notAttached},
      {"TRPROC5", 5, notAttached},
      // Money and production.
      {"MNPROC1", 6, notAttached},
      {"MNPROC2", 7, notAttached},
      {"MNPROC3", 8, notAttached},
      {"MNPROC4", 9, notAttached},
      {"SKPROC1", 10, notAttached},
      // Balances and orders.
      {"EDITPROC1", 11, notAttached},
      {"EDITPROC2", 12, notAttached},
      {"EDITPROC3", 13, notAttached},
      {"EDITPROC4", 14, notAttached},
      // Reports and the audit log.
      {"REPORT", 15, notAttached},
      {"AUDITLIST", 16, notAttached},
      // Code tables 1-12: POPCODE(1, n, "") with the level found.
      {"POPCODE1", 17, notAttached},
      {"POPCODE2", 18, notAttached},
      {"POPCODE3", 19, notAttached},
      {"POPCODE4", 20, notAttached},
      {"POPCODE5", 21, notAttached},
      {"POPCODE6", 22, notAttached},
      {"POPCODE7", 23, notAttached},
      {"POPCODE8", 24, notAttached},
      {"POPCODE9", 25, notAttached},
      {"POPCODE10", 26, notAttached},
      {"POPCODE11", 27, notAttached},
      {"POPCODE12", 28, notAttached},
      // File maintenance.
      {"FGINDEX", 29, notAttached},
      {"FGBACKUP1", 30, notAttached},
      {"FGBACKUP2", 30, notAttached},
      {"FGDELETE", 31, notAttached},
      {"FGRESTORE1", 32, notAttached},
      {"FGRESTORE2", 32, notAttached},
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

CommandFn setCommandAction(std::string_view name, CommandFn fn) {
  Command* c = lookup(name);
  if (!c) return {};
  CommandFn old = std::move(c->run);
  c->run = std::move(fn);
  return old;
}

}  // namespace wb
