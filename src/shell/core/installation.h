#pragma once
// Start-up wiring between the storage layer and the shell, and the
// settings of an installation read by the tools.

#include <string>
#include <string_view>

namespace wb {

// initStorage() plus the shell's folder rules for OPEN and NET_USE
// (drive-letter defaults, letter case of copied folders: see paths.h).
// Every program calls it once at start.
void initShellStorage();

// Reads an installation's settings file into the globals as start-up does
// (VARFILE, every key of settingKeys() with its default when absent), but
// writes nothing back: for tools that only look at an installation. False
// when the file does not exist or cannot be read; the globals then hold
// the defaults.
bool readInstallationSettings(std::string_view path);

}  // namespace wb
