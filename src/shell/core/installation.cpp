/*
 * Wires storage start-up to the shell's folder rules, and reads an installation's settings file
 * into the globals without writing it back. readInstallationSettings follows the read path of
 * LoadSettings but never saves.
 */
#include "installation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "shell/core/ini_file.h"
#include "shell/core/paths.h"
#include "shell/core/settings.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/storage_init.h"
#include "storage/core/var_store.h"

namespace wb {

void initShellStorage() {
  initStorage();
  setFolderResolver([](std::string_view folder) { return localFolder(folder); });
}

bool readInstallationSettings(std::string_view path) {
  const std::string file = resolveSettingsPath(path);
  vars().set("VARFILE", file);
  std::error_code ec;
  IniFile ini;
  // A folder or missing path reports false. The loop still runs, because get on an empty document
  // finds nothing, so every global receives its default.
  const bool ok = std::filesystem::is_regular_file(file, ec) && ini.load(file);
  for (const SettingKey& k : settingKeys()) {
    std::optional<std::string> v = ini.get(k.section, k.key);
    vars().set(k.global, v ? *v : settingDefault(k));
  }
  // The loop stores every value as text; these two are then replaced by numbers, with NFONTRATIO
  // forced to at least 1.
  vars().set("CPRNFAC", textToNumber(vars().text("CPRNFAC")));
  vars().set("NFONTRATIO", std::max(1.0, std::fabs(textToNumber(vars().text("NFONTRATIO")))));
  return ok;
}

}  // namespace wb
