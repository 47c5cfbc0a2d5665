/*
 * Finds the command line of a desktop application by the XDG folder rules. desktopFolders lists
 * the user's config and data folders before the system ones. desktopProgram first tries, in folder
 * order, the default applications that each mimeapps.list names for a MIME type, and then scans
 * every .desktop entry for the category. Entry files are parsed by readGroup, and splitDesktopExec
 * splits their Exec line into words.
 */
#include "desktop_apps.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace wb {

namespace fs = std::filesystem;

namespace {

using Group = std::map<std::string, std::string>;

// The keys of one [group] of an ini-style desktop file.
Group readGroup(const fs::path& file, std::string_view group) {
  Group keys;
  std::ifstream in(file);
  std::string line;
  bool inside = false;
  // A missing or unreadable file yields no lines, so the group comes back empty.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Each header switches reading on or off, so a second group with the same name is read too.
      inside = line == "[" + std::string(group) + "]";
      continue;
    }
    if (!inside) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    // emplace keeps the first value of a key that appears twice.
    keys.emplace(key, value);
  }
  return keys;
}

std::vector<std::string> listOf(const std::string& value) {
  std::vector<std::string> items;
  std::string item;
  std::istringstream s(value);
  while (std::getline(s, item, ';'))
    if (!item.empty()) items.push_back(item);
  return items;
}

bool contains(const std::string& list, std::string_view item) {
  const auto items = listOf(list);
  return std::find(items.begin(), items.end(), item) != items.end();
}

std::vector<std::string> folderList(const char* variable, const std::string& fallback) {
  const char* v = std::getenv(variable);
  // An unset or empty variable falls back to the default list, and empty items from doubled colons
  // are dropped.
  std::string text = v && *v ? v : fallback;
  std::vector<std::string> out;
  std::string item;
  std::istringstream s(text);
  while (std::getline(s, item, ':'))
    if (!item.empty()) out.push_back(item);
  return out;
}

std::string homeFolder(const char* variable, const char* underHome) {
  if (const char* v = std::getenv(variable); v && *v) return v;
  const char* home = std::getenv("HOME");
  // With neither the variable nor HOME set, this folder is left out of the lists.
  return home && *home ? std::string(home) + underHome : std::string();
}

// A usable application entry's program, empty otherwise.
std::vector<std::string> programOf(const Group& entry) {
  auto get = [&entry](const char* k) {
    auto it = entry.find(k);
    return it == entry.end() ? std::string() : it->second;
  };
  if (get("Type") != "Application" || get("Hidden") == "true" || get("NoDisplay") == "true") return {};
  return splitDesktopExec(get("Exec"));
}

// Entries by file name (the first folder holding a name wins), in name order.
std::map<std::string, fs::path> entries(const DesktopFolders& folders) {
  std::map<std::string, fs::path> found;
  for (const std::string& d : folders.data) {
    std::error_code ec;
    // A folder without an applications subfolder sets the error code, which ends its loop without
    // throwing.
    for (fs::directory_iterator it(fs::path(d) / "applications", ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path p = it->path();
      // Since emplace does not replace an entry, the user's data folder, listed first, overrides
      // system entries of the same name.
      if (p.extension() == ".desktop") found.emplace(p.filename().string(), p);
    }
  }
  return found;
}

}  // namespace

DesktopFolders desktopFolders() {
  DesktopFolders f;
  if (std::string h = homeFolder("XDG_CONFIG_HOME", "/.config"); !h.empty()) f.config.push_back(h);
  for (auto& d : folderList("XDG_CONFIG_DIRS", "/etc/xdg")) f.config.push_back(d);
  if (std::string h = homeFolder("XDG_DATA_HOME", "/.local/share"); !h.empty()) f.data.push_back(h);
  for (auto& d : folderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) f.data.push_back(d);
  return f;
}

std::vector<std::string> desktopProgram(const DesktopFolders& folders, std::string_view category,
                                        std::string_view mimeType) {
  const auto all = entries(folders);
  if (!mimeType.empty()) {
    std::vector<fs::path> lists;
    for (const auto& c : folders.config) lists.push_back(fs::path(c) / "mimeapps.list");
    for (const auto& d : folders.data) lists.push_back(fs::path(d) / "applications" / "mimeapps.list");
    for (const fs::path& list : lists) {
      const Group defaults = readGroup(list, "Default Applications");
      auto it = defaults.find(std::string(mimeType));
      if (it == defaults.end()) continue;
      for (const std::string& name : listOf(it->second)) {
        auto e = all.find(name);
        if (e == all.end()) continue;
        // A default that names a missing or unusable entry is passed over for the next name, and
        // then for the next list.
        if (auto p = programOf(readGroup(e->second, "Desktop Entry")); !p.empty()) return p;
      }
    }
  }
  std::vector<std::string> firstOfCategory;
  for (const auto& [name, path] : all) {
    const Group entry = readGroup(path, "Desktop Entry");
    auto cats = entry.find("Categories");
    if (cats == entry.end() || !contains(cats->second, category)) continue;
    std::vector<std::string> p = programOf(entry);
    if (p.empty()) continue;
    auto mimes = entry.find("MimeType");
    // When no MIME type is asked for, the first usable entry of the category in file-name order is
    // returned.
    if (mimeType.empty() || (mimes != entry.end() && contains(mimes->second, mimeType))) return p;
    // Otherwise the first usable entry of the category that lacks the MIME type is kept as the
    // fallback.
    if (firstOfCategory.empty()) firstOfCategory = std::move(p);
  }
  return firstOfCategory;
}

std::vector<std::string> splitDesktopExec(std::string_view exec) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        word += exec[++i];
      } else {
        word += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      // A quoted empty string adds no word, because an empty word is never pushed.
      if (inWord && !word.empty()) words.push_back(std::exchange(word, {}));
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      // Field codes such as %U are dropped with their letter, and %% leaves one %; for app --x "a
      // b" %U the words are app, --x and a b.
      if (exec[i + 1] == '%') word += '%';
      ++i;  // a field code stands for files or URLs the caller does not give
    } else {
      word += c;
    }
  }
  if (inWord && !word.empty()) words.push_back(word);
  return words;
}

}  // namespace wb
