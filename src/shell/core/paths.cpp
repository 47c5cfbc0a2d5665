#include "paths.h"

#include <algorithm>
#include <filesystem>

#include "shell/core/settings.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// `name` as it exists in `dir` (exactly, else the first match without
// regard to case), or `name` itself when there is none.
std::string matchCase(const std::string& dir, const std::string& name) {
  std::error_code ec;
  // An exact match is kept without listing the folder. "." and ".." are returned as they are.
  if (name == "." || name == ".." || fs::exists(fs::path(dir.empty() ? "." : dir) / name, ec)) {
    return name;
  }
  std::string found;
  // A folder that cannot be opened or read simply ends the scan. Among "Data" and "DATA", the
  // byte-wise smaller "DATA" wins, so the choice does not depend on listing order.
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (equalsNoCase(entry, name) && (found.empty() || entry < found)) found = entry;
  }
  return found.empty() ? name : found;
}

// Replaces a drive-letter default by its folder beside the settings file.
std::string mapDriveDefaults(const std::string& s) {
  // A prefix matches only a whole component: "C:/WBSYS2" is not mapped, because the character
  // after the prefix must be '/' or the end.
  auto under = [&](std::string_view drive, std::size_t n) {
    return beginsWithNoCase(s, drive) && (s.size() == n || s[n] == '/');
  };
  // With the settings in /opt/wb/, "C:/WBSYS/" becomes /opt/wb/WBSYS/.
  if (under("C:/WBSYS", 8)) return settingsFolder() + "WBSYS" + s.substr(8);
  if (under("A:", 2)) return settingsFolder() + "BACKUP" + s.substr(2);
  return s;
}

}  // namespace

bool isSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    // Backslash and ':' are refused as well as '/', so Windows separators and drive letters inside
    // data names are rejected too.
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::string settingsFolder() {
  std::string file = vars().text("VARFILE");
  std::error_code ec;
  // A relative VARFILE such as "truck.ini" has an empty parent, and a failed current_path gives an
  // empty path; both become ".".
  fs::path dir = file.empty() ? fs::current_path(ec) : fs::path(file).parent_path();
  std::string s = dir.string();
  if (s.empty()) s = ".";
  if (s.back() != '/') s += '/';
  return s;
}

std::string localFolder(std::string_view folderSetting) {
  // Conversion to UTF-8 comes first, so the drive mapping and the case matching work on the
  // system's file-name encoding.
  std::string s = toUtf8(trim(folderSetting));
  std::replace(s.begin(), s.end(), '\\', '/');
  s = mapDriveDefaults(s);
  if (s.empty()) return "./";

  // Walk the components, fixing the letter case of those that do not exist
  // as written.
  std::string out = s.front() == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Empty components from doubled separators are skipped, so "a//b" gives "a/b/".
    std::size_t end = s.find('/', pos);
    if (end == std::string::npos) end = s.size();
    if (end > pos) out += matchCase(out, s.substr(pos, end - pos)) + "/";
    pos = end + 1;
  }
  return out.empty() ? "./" : out;
}

std::optional<std::string> joinPath(std::string_view folderSetting, std::string_view name) {
  if (!isSafeFileName(name)) return std::nullopt;
  std::string dir = localFolder(folderSetting);
  // The name is checked before conversion and then case-matched inside the resolved folder. A
  // refused name yields no path at all.
  return dir + matchCase(dir, toUtf8(name));
}

std::optional<std::string> joinPath(std::string_view folderSetting, std::string_view subFolder, std::string_view name) {
  if (!isSafeFileName(subFolder) || !isSafeFileName(name)) return std::nullopt;
  std::string dir = localFolder(folderSetting);
  dir += matchCase(dir, toUtf8(subFolder)) + "/";
  return dir + matchCase(dir, toUtf8(name));
}

std::string libraryFile(std::string_view name) {
  // A refused name becomes "" through value_or.
  return joinPath(settingText("CDRV1"), "library", name).value_or(std::string());
}

}  // namespace wb
