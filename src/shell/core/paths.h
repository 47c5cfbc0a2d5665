#pragma once
// The one way to turn a folder setting and a file name into a path.
//
// Folder settings (CDRV1 ... CDRV4) are Windows-874 text ending with "\" or
// "/"; both separators are accepted anywhere. The Windows defaults map to
// folders beside the settings file: "C:\WBSYS\" to WBSYS/ and "A:\" to
// BACKUP/. A relative folder is relative to the current directory. Every
// folder component and the file name are matched without regard to ASCII
// case when the exact name does not exist, because an installation copied
// from Windows keeps its own letter case. The result is a local path in
// UTF-8, the file-name encoding of the system.
//
// Names that come from data (a document or report code, a bitmap, a backup
// name) must stay inside their folder: a name with a separator, "." or
// "..", a drive or ":" , a control byte, or an empty name is refused.

#include <optional>
#include <string>
#include <string_view>

namespace wb {

// True when `name` is one plain file name that cannot leave its folder.
bool isSafeFileName(std::string_view name);

// The local folder a folder setting names, ending with "/".
std::string localFolder(std::string_view folderSetting);

// folder + name; empty optional when the name is refused.
std::optional<std::string> joinPath(std::string_view folderSetting, std::string_view name);
// folder + sub-folder + name ("sounds", "library", "IMAGE"); both parts
// must be plain names.
std::optional<std::string> joinPath(std::string_view folderSetting, std::string_view subFolder, std::string_view name);

// The file of the table folder's (CDRV1) "library" of bitmaps; "" when the
// name is refused.
std::string libraryFile(std::string_view name);

// The folder of the settings file (of VARFILE), ending with "/"; the current
// directory while no settings file is loaded.
std::string settingsFolder();

}  // namespace wb
