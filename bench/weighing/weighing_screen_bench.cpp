// The weighing screens themselves (kinds 1-5) on tables of 200,000
// weighings: from the command to the dialog shown and painted on the last
// record (target under 300 ms), and a press of "previous" on the open
// dialog until the record is shown again (under 20 ms).

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "common/qt_bench_main.h"
#include "installation.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"
#include "weighing/screens/weigh_screen.h"

namespace {

using namespace wb;
using wb::bench::installation;

QAbstractButton* tool(QWidget* dialog, const char* tooltip) {
  const QString want = QString::fromUtf8(tooltip);
  for (auto* b : dialog->findChildren<QAbstractButton*>())
    if (b->toolTip() == want) return b;
  return nullptr;
}

void leave(QWidget* dialog) {
  if (QAbstractButton* door = tool(dialog, "ออกจากส่วนนี้")) door->click();
}

void BM_OpenWeighingScreenDialog(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  installation().weighings(kind);
  for (auto _ : state) {
    // The dialog closes itself once it has shown and painted.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        benchmark::DoNotOptimize(d->grab());
        leave(d);
      }
    });
    runWeighingScreen(kind, 6);
  }
}
BENCHMARK(BM_OpenWeighingScreenDialog)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_PressPreviousOnTheScreen(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  installation().weighings(kind);
  QTimer::singleShot(0, [&state] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) {
      state.SkipWithError("the screen did not open");
      return;
    }
    QAbstractButton* previous = tool(d, "ใบชั่งก่อนหน้า");
    for (auto _ : state) {
      previous->click();
      QApplication::processEvents();  // painted with the record shown
    }
    leave(d);
  });
  runWeighingScreen(kind, 6);
}
BENCHMARK(BM_PressPreviousOnTheScreen)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
