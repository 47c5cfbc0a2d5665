#pragma once
// The commands the main window starts from its menu, toolbar and picture.
//
// One table (commands.cpp) names each command, the position of the rights
// string it needs (0: none) and what it runs; the menu, the toolbar and the
// picture refer to commands by name only. The shell runs its own commands
// (settings, printer, exit); the program attaches the screens of the feature
// folders with setCommandAction. A command nothing was attached to runs
// notAvailable().

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

// Runs a command's screen with the user's level for it (the digit of
// CTRUSTEE at the command's rights position; 6 for a command without one).
using CommandFn = std::function<void(int level)>;

struct Command {
  std::string name;  // "TRPROC1", "REPORT", "POPCODE4", "VARSET", "EXIT" ...
  int rights;        // position tested with AUTHCHK(rights, 1); 0: none
  CommandFn run;
};

const std::vector<Command>& commandTable();
const Command* findCommand(std::string_view name);

// AUTHCHK(rights, 1) (which shows its message when refused), then the
// command with the level. True when it ran. An unknown name does nothing.
bool runCommand(std::string_view name);

// The message of a command without a screen: "ส่วนนี้ยังไม่พร้อมใช้งาน".
void notAvailable();
inline constexpr const char* kMsgNotAvailable = "ส่วนนี้ยังไม่พร้อมใช้งาน";
inline constexpr const char* kTitleNotAvailable = "  ส่วนแจ้งข่าวสาร";

// Attaches what a command runs; returns the old action (empty when there is
// no such command).
CommandFn setCommandAction(std::string_view name, CommandFn fn);

}  // namespace wb
