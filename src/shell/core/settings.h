#pragma once
// The workstation's settings file and the global settings loaded from it.
//
// Every key the start-up reads is one row of settingKeys(): its section, key
// name, the named variable (in vars()) that holds it, and its default. The
// globals hold the text of the value (Windows-874 bytes), except
// NFONTRATIO and CPRNFAC, which hold numbers. File layout:
// docs/formats/settings.md.

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace wb {

struct SettingKey {
  const char* section;
  const char* key;
  const char* global;
  // Default as UTF-8 (Thai placeholders are converted); nullptr for the
  // keys whose default depends on the machine (see settingDefault).
  const char* defaultUtf8;
  // False for the keys SAVEINI leaves as the file has them.
  bool savedBySaveini;
};

// The keys in load order: [Data], [Font], [Path], [Comm], [Misc], [Calc],
// rows in order within each section.
std::span<const SettingKey> settingKeys();
// The row of a global (case-insensitive), or nullptr.
const SettingKey* findSettingKey(std::string_view global);
// Default text of a key, Windows-874 bytes. "Calculator" and "Editor" take
// the first of the usual desktop programs found on PATH.
std::string settingDefault(const SettingKey& k);

// The settings path used when none is given on the command line.
inline constexpr std::string_view kDefaultSettingsPath = ".\\TRUCK.INI";

// The file a typed settings path names: "\" taken as a separator, ".ini"
// appended when the file name has no "." (so "station" is "station.ini"),
// and a file that exists under another letter case is found. Absolute.
std::string resolveSettingsPath(std::string_view typed);

// Start-up: resolves the path (stored in VARFILE), reads every key of
// settingKeys() into its global, writes back at once every key that is
// missing or holds exactly its default, turns CPRNFAC into its number and
// NFONTRATIO into max(1, |number|). A missing, unreadable or garbled file
// gives the defaults. Returns false only when the file could not be
// written; the globals are set either way.
bool LoadSettings(std::string_view path);

// Writes the current globals of every key with savedBySaveini to VARFILE;
// everything else in the file stays as it is. A number is written as its
// decimal text with at least one decimal ("2.0"). Returns false when the
// file could not be written (the old file is then unchanged).
bool SAVEINI();
// The same for any subset of the keys (the font chooser rewrites only the
// report and document fonts).
bool saveSettingKeys(const std::function<bool(const SettingKey&)>& which);

// The direct read of the screen sections ([Name], [Variable]) from VARFILE:
// the value, or `def` when the file or key is absent. Writes nothing.
std::string ReadScreenKey(std::string_view section, std::string_view key, std::string_view def);

// Text of a setting's global; its default while the global does not exist
// (settings not loaded yet); "" for a name that is no setting.
std::string settingText(std::string_view global);

// The comparison of a setting with a text: true when `value` begins with
// `prefix` (bytes; an empty prefix always matches).
bool beginsWith(std::string_view value, std::string_view prefix);
bool beginsWithNoCase(std::string_view value, std::string_view prefix);
// settingText(global) begins with prefix.
bool settingIs(std::string_view global, std::string_view prefix);

}  // namespace wb
