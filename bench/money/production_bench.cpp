// The production screen on 200,000 documents with 1,000,000 product lines:
// from the command to the dialog shown and painted on the last document
// (target under 300 ms); a press of "previous" until the document is shown
// again with its lines listed (under 20 ms); and the search list's search
// for a text no document holds (under 2 s).

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "common/qt_bench_main.h"
#include "money/production.h"
#include "money/screens/production_screen.h"
#include "money_installation.h"
#include "shell/browse/browse_helpers.h"
#include "shell/browse/work_area_browse.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "weighing/core/navigation.h"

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

void BM_OpenProductionScreen(benchmark::State& state) {
  installation().production();
  for (auto _ : state) {
    // The dialog closes itself once it has shown and painted.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        benchmark::DoNotOptimize(d->grab());
        leave(d);
      }
    });
    SKPROC1(6);
  }
}
BENCHMARK(BM_OpenProductionScreen)->Unit(benchmark::kMillisecond);

void BM_PreviousWithLines(benchmark::State& state) {
  installation().production();
  QTimer::singleShot(0, [&state] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) {
      state.SkipWithError("the screen did not open");
      return;
    }
    QAbstractButton* previous = tool(d, "ข้อมูลก่อนหน้า");
    for (auto _ : state) {
      previous->click();
      QApplication::processEvents();  // painted with the document and its lines shown
      if (vars().number("NITEM") != bench::kProductLines) state.SkipWithError("the lines were not listed");
    }
    leave(d);
  });
  SKPROC1(6);
}
BENCHMARK(BM_PreviousWithLines)->Unit(benchmark::kMillisecond);

// The search list of production (code 8): its search for a text no row
// holds walks every document from the first and ends on the message.
void BM_ProductionSearchFindsNothing(benchmark::State& state) {
  installation().production();
  openProductionScreen(6);
  const SearchList list = searchList(8);
  std::vector<ui::BrowseColumn> columns;
  for (const SearchColumn& c : list.columns) columns.push_back({c.heading, c.expression, c.width});
  WorkAreaBrowse source("wdata", columns);
  ui::Dialog dialog(" ", 400, 300);
  ui::Browse& browse = dialog.browse(5, 5, 190, 140, source, columns);
  for (auto _ : state) {
    areas().select("wdata");
    SACTION(browse, 3, "NO SUCH TEXT", list.rowText);
  }
  closeProductionScreen();
}
BENCHMARK(BM_ProductionSearchFindsNothing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
