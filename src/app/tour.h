#pragma once
// The scripted tour (wbsys --tour DIR): a fresh demo installation in
// DIR/install made by wbsys-admin ("init --demo", the password on its
// standard input), then the real screens driven by the robot on it (login,
// notice, main window, every menu, the settings dialogs, the error dialog,
// the exit), with a PNG of each step in DIR/screens ("01-login.png", ...).
// The installation stays for inspection.

#include <string>

namespace wb {

struct TourOptions {
  std::string dir;        // DIR
  std::string adminTool;  // wbsys-admin; empty: found beside the program or on PATH
};

// Returns the process exit code (0 when every step ran). Progress and the
// places of the results go to standard output, failures to standard error.
int runTour(const TourOptions& options);

// The demo administrator the tour creates and logs in with.
inline constexpr const char* kTourAdmin = "ADMIN";
inline constexpr const char* kTourPassword = "DEMO";

}  // namespace wb
