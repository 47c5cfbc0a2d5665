#pragma once
// The platform pickers the screens use: the calendar date picker, the font
// chooser, the printer-setup dialog and the file chooser. Texts are
// Windows-874; paths are file-system paths.

#include <optional>
#include <string>

#include "storage/core/date.h"
#include "storage/core/font_desc.h"

namespace ui {

// Fonts are described as the settings name them.
using wb::FontDesc;

// A calendar starting at `start` (today when empty). Empty when cancelled.
std::optional<wb::Date> pickDate(wb::Date start = wb::kEmptyDate, const std::string& title = {});

// The font dialog, preset with the initial font's face (through the substitution
// table) and with |height| as the size shown. The choice comes back with
// the chosen family as face, the size chosen as a negative (character)
// height in the same units, and the width of `initial`. Empty when
// cancelled.
std::optional<FontDesc> chooseFont(const FontDesc& initial, const std::string& title = {});

// The printer dialog on the process's printer (sharedPrinter()). Stores
// nothing of its own; true when the operator confirmed.
bool printerSetup();

// A file chooser. Empty when cancelled. `proposedName` is the file name
// the dialog starts with. Without `confirmOverwrite` a save chooser asks
// nothing about an existing file (the caller asks its own).
std::optional<std::string> chooseFile(const std::string& title, const std::string& folder, const std::string& filter,
                                      bool save, const std::string& proposedName = {}, bool confirmOverwrite = true);
// For tests: the next chooseFile() returns `answer` without showing a dialog.
void setNextFileAnswer(std::optional<std::string> answer);
// For tests: the name the last chooseFile() proposed.
std::string lastProposedFileName();

}  // namespace ui
