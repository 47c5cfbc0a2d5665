#pragma once
// The menu bar of the main window (BUILDMENU), built from one table: each
// row is a menu-bar entry (level 0), an item of its menu (level 1) or an
// item of a sub-menu (level 2), with its prompt, the text it puts in the
// message bar and the command it runs (commands.h). A row whose prompt is
// "-" is a separator; a row without a command opens the rows of the next
// level below it.

#include <vector>

class QMenuBar;
class QWidget;

namespace wb {

struct MenuRow {
  int level;
  const char* prompt;   // UTF-8
  const char* message;  // UTF-8, the message-bar text
  const char* command;  // "" for a sub-menu or a separator
};

const std::vector<MenuRow>& menuRows();

// Builds the menu bar; each action runs its command through runCommand.
QMenuBar* BUILDMENU(QWidget* parent = nullptr);

}  // namespace wb
