#pragma once
// Starting the desktop programs of the settings ([Misc] "Calculator",
// "Editor"): the setting is split into a program and its arguments the way
// a command line is quoted, and the program is started directly, detached,
// never through a shell. A program that cannot be started is ignored.

#include <string>
#include <vector>

namespace wb {

// `setting` is the Windows-874 text of the setting; `extraArgs` are local
// paths added after the setting's own arguments. True when it started.
bool startProgram(const std::string& setting, const std::vector<std::string>& extraArgs = {});

// The calculator ("Calculator", CCALCULATOR) and the text editor ("Editor",
// CEDITOR), optionally on a file.
bool startCalculator();
bool startEditor(const std::string& file = {});

}  // namespace wb
