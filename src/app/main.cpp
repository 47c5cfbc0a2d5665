/*
 * Reads the command line, builds the Qt application and starts the station program either normally
 * or as the scripted tour. `--help`/`-h` and `--version` print and end the run at once, wherever
 * they stand; `--tour` takes the next argument as its folder; any other argument not starting with
 * two dashes is the settings file, of which there may be one. Only after the arguments pass does
 * the application exist, Thai translation go in and the screens get attached to their commands.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screens.h"
#include "shell/screens/error_dialog.h"
#include "shell/screens/station.h"
#include "tour.h"
#include "ui/qt_translation.h"

namespace {

void printHelp() {
  std::printf(
      "wbsys %s - weighbridge station program\n"
      "\n"
      "Usage: wbsys [SETTINGS-FILE]\n"
      "       wbsys --tour DIR\n"
      "       wbsys --version | --help\n"
      "\n"
      "SETTINGS-FILE  the workstation's settings file (default ./TRUCK.INI)\n"
      "--tour DIR     make a demo installation in DIR/install, drive the screens\n"
      "               offscreen (login, main window, every menu, the settings\n"
      "               dialogs, the error dialog, the exit) and save a picture of\n"
      "               each step in DIR/screens\n",
      WBSYS_VERSION);
}

// Prints the complaint and then the help text to standard output; exit code 2 keeps usage mistakes
// apart from a tour that fails (1).
int usageError(const char* what) {
  std::fprintf(stderr, "wbsys: %s\n\n", what);
  printHelp();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string settings;
  std::string tourDir;
  bool tour = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      printHelp();
      return 0;
    }
    if (!std::strcmp(a, "--version")) {
      std::printf("wbsys %s\n", WBSYS_VERSION);
      return 0;
    }
    if (!std::strcmp(a, "--tour")) {
      if (i + 1 >= argc) return usageError("--tour needs a folder");
      tour = true;
      tourDir = argv[++i];
      continue;
    }
    // A single dash other than `-h` is not rejected here; such an argument is taken as the
    // settings file.
    if (a[0] == '-' && a[1] == '-') return usageError((std::string("unknown option ") + a).c_str());
    if (!settings.empty()) return usageError("only one settings file may be given");
    settings = a;
  }
  // Checked after the loop, so `--tour DIR FILE` and `FILE --tour DIR` are refused alike.
  if (tour && !settings.empty()) return usageError("--tour takes no settings file");

  // The tour draws offscreen unless told otherwise.
  if (tour && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  wb::GuardedApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("wbsys"));
  ui::installQtThai();
  // Attached before either path, since runTour itself ends in MAIN and needs the commands in
  // place.
  wb::attachScreens();
  if (tour) return wb::runTour(wb::TourOptions{tourDir, {}});
  // `settings` is empty when no file was given; the help text names ./TRUCK.INI as the default
  // then.
  return wb::MAIN(settings);
}
