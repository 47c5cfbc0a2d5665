#pragma once
// Starting the desktop programs of the settings ([Misc] "Calculator",
// "Editor"): the setting is split into a program and its arguments the way
// a command line is quoted, and the program is started directly, detached,
// never through a shell.

#include <string>
#include <vector>

namespace wb {

// `setting` is the Windows-874 text of the setting; `extraArgs` are local
// paths added after the setting's own arguments. True when it started.
bool startProgram(const std::string& setting, const std::vector<std::string>& extraArgs = {});

// The calculator ("Calculator", CCALCULATOR) and the text editor ("Editor",
// CEDITOR), optionally on a file. When the setting's program does not
// start, the desktop's own (desktop_apps.h: category Calculator; the
// default of text/plain, else category TextEditor); when there is none
// either, a message says that none is installed.
bool startCalculator();
bool startEditor(const std::string& file = {});

// Messages (UTF-8).
inline constexpr const char* kMsgNoCalculator = "ไม่พบโปรแกรมเครื่องคิดเลขในเครื่องนี้";
inline constexpr const char* kMsgNoEditor = "ไม่พบโปรแกรมแก้ไขข้อความ (Text editor) ในเครื่องนี้";
inline constexpr const char* kTitlePrograms = "  ส่วนแจ้งข่าวสาร";

}  // namespace wb
