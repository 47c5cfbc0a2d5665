#pragma once
// The program's start-up (MAIN). The QApplication (a GuardedApplication)
// exists before MAIN runs.

#include <string>

namespace wb {

// In order: the settings path (".\TRUCK.INI" when empty) and the globals;
// 100 file handles; the settings (LoadSettings, SAVEINI when the file still
// does not exist); all tables closed, CUSER empty; the icon, cursor and
// screen font; the login (PASSWC); when it succeeds, the main window
// maximised until it closes; all tables closed. Returns the exit code.
int MAIN(const std::string& settingsPath);

// What MAIN sets up before the login: the storage layer, the error handler
// with its dialog, the message boxes of the domain code, the sound player,
// the screen functions of the evaluator. Calling it again is harmless.
void initUserInterface();

// Loads the settings as start-up does (steps 1 to 4) and makes the screen
// font from Font0, Width0 and Height0.
void loadStationSettings(const std::string& settingsPath);

}  // namespace wb
