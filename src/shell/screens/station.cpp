/*
 * The program's start-up. initUserInterface installs the handlers and the evaluator functions.
 * loadStationSettings reads the settings, undoes unfinished saves and sets the screen font. MAIN
 * then runs the login and, only when it succeeds, the main window until it closes. All tables are
 * closed both before the login and on the way out.
 */
#include "station.h"

#include <sys/resource.h>

#include <QApplication>

#include <filesystem>

#include "error_dialog.h"
#include "login_dialog.h"
#include "main_window.h"
#include "resources.h"
#include "screen_helpers.h"
#include "shell/core/error_handling.h"
#include "shell/core/installation.h"
#include "shell/core/settings.h"
#include "shell/core/shell_functions.h"
#include "sound_player.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/journal.h"
#include "storage/table/work_areas.h"
#include "ui/fonts.h"
#include "ui/messages.h"
#include "ui/print_devices_qt.h"
#include "users/login.h"

namespace wb {

namespace {

constexpr rlim_t kFileHandles = 100;

void askForFileHandles() {
  rlimit r{};
  // Does nothing when the limit cannot be read or is already at least 100. Otherwise the soft
  // limit goes to 100, or to the hard limit if that is lower. Example: soft 64, hard 4096 gives
  // 100; hard 80 gives 80.
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur >= kFileHandles) return;
  r.rlim_cur = r.rlim_max == RLIM_INFINITY ? kFileHandles : std::min(kFileHandles, r.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &r);
}

}  // namespace

void initUserInterface() {
  // Static, so the prompter handed to setPrompter lives for the whole process.
  static ui::BoxPrompter boxes;
  initShellStorage();
  installErrorHandling(&errorDialog());
  setPrompter(&boxes);
  ui::installQtPrinting();
  installUiSound();
  registerShellFunctions();
  registerScreenFunctions();
}

void loadStationSettings(const std::string& settingsPath) {
  const std::string path = settingsPath.empty() ? std::string(kDefaultSettingsPath) : settingsPath;
  askForFileHandles();
  LoadSettings(path);
  // A save this or another workstation left unfinished is undone first.
  recoverJournals(resolveFolder(vars().text("CDRV2")));
  std::error_code ec;
  // When the settings file named by VARFILE does not exist, it is written from the globals just
  // loaded.
  if (!std::filesystem::exists(vars().text("VARFILE"), ec)) SAVEINI();
  areas().closeAll();
  // Emptied so that no user is set before the login.
  vars().set(kVarUser, std::string());
  ui::FontDesc screen;
  screen.face = settingText("CFONT0");
  screen.width = static_cast<int>(textToNumber(settingText("CWIDTH0")));
  screen.height = static_cast<int>(textToNumber(settingText("CHEIGHT0")));
  ui::setScreenFont(ui::makeFont(screen));
  // Guarded so the settings can load without an application object.
  if (qApp) QApplication::setWindowIcon(applicationIcon());
}

int MAIN(const std::string& settingsPath) {
  initUserInterface();
  loadStationSettings(settingsPath);
  if (PASSWC()) {
    MainWindow w;
    // installErrorHandling is called again to obtain the handler; the handler is told the main
    // loop is running only while the window's loop runs.
    SystemErrorHandler& handler = installErrorHandling(&errorDialog());
    handler.setMainLoopRunning(true);
    w.runUntilClosed();
    handler.setMainLoopRunning(false);
  }
  areas().closeAll();
  return 0;
}

}  // namespace wb
