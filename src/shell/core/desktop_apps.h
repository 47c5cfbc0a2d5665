#pragma once
// The desktop's own programs, found the way the desktop finds them: its
// application entries ("applications/*.desktop" under the XDG data
// folders, the user's first) and, for a type of file, the default chosen
// in "mimeapps.list" (the user's configuration first). Entries that are
// hidden, not shown or not of type Application are passed over. The
// program comes back as its command line split into words, the entry's
// field codes (%f, %U ...) left out; nothing here starts it.

#include <string>
#include <string_view>
#include <vector>

namespace wb {

struct DesktopFolders {
  std::vector<std::string> config;  // folders holding mimeapps.list, first wins
  std::vector<std::string> data;    // folders holding applications/, first wins
};

// From XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME and XDG_DATA_DIRS,
// with their standard defaults.
DesktopFolders desktopFolders();

// The default program of `mimeType`, else the first entry of `category`
// that handles that type, else the first entry of `category`. Empty when
// none is installed.
std::vector<std::string> desktopProgram(const DesktopFolders& folders, std::string_view category,
                                        std::string_view mimeType = {});

// An entry's Exec value split into words (double quotes and backslash
// escapes as the desktop entry format has them), field codes dropped.
std::vector<std::string> splitDesktopExec(std::string_view exec);

}  // namespace wb
