// Time from the command to a painted window: the main window (menu,
// toolbar bitmaps, the 600 x 400 picture, message bar) and the settings
// dialog (three tab pages of entries). Run with QT_QPA_PLATFORM=offscreen;
// the target is under 300 ms each.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "common/qt_bench_main.h"
#include "shell/core/settings.h"
#include "shell/screens/main_window.h"
#include "shell/screens/settings_dialogs.h"
#include "shell/screens/station.h"
#include "storage/core/var_store.h"
#include "ui/dialog.h"
#include "ui/sound.h"

namespace {

std::string gDir;

// Settings in a scratch file, pictures and sounds from the source tree.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  wb::initUserInterface();
  static ui::RecordingSound quiet;
  ui::setSound(&quiet);
  char tmpl[] = "/tmp/wbbench.XXXXXX";
  gDir = ::mkdtemp(tmpl);
  const std::string dir = gDir;
  wb::loadStationSettings(dir + "/TRUCK.INI");
  wb::vars().set("CDRV1", std::string(WBSYS_SOURCE_DIR) + "/demo/");
  wb::vars().set("CDRV4", dir + "/");
  wb::vars().set("CTRUSTEE", std::string(42, '6'));
}

void openMainWindow(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    wb::MainWindow w;
    w.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.grab());  // painted, as the operator sees it
    w.hide();
  }
}
// The first window of the process also loads the fonts and the pictures.
void BM_OpenMainWindowCold(benchmark::State& state) { openMainWindow(state); }
BENCHMARK(BM_OpenMainWindowCold)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_OpenMainWindow(benchmark::State& state) { openMainWindow(state); }
BENCHMARK(BM_OpenMainWindow)->Unit(benchmark::kMillisecond);

void BM_OpenSettingsDialog(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    // The dialog closes itself once it has shown and painted.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        benchmark::DoNotOptimize(d->grab());
        d->close();
      }
    });
    wb::VARSET();
  }
}
BENCHMARK(BM_OpenSettingsDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int status = wb::bench::runQtBenchmarks(argc, argv);
  if (!gDir.empty()) std::filesystem::remove_all(gDir);
  return status;
}
