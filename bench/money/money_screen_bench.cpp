// The payment and loan dialogs on tables of 200,000 documents: from the
// command to the dialog shown and painted on the last document (target
// under 300 ms); a press of "next" (payments) or "previous" (loans) on the
// open dialog until the document is shown again (under 20 ms); and the
// loan search list's search for a text no document holds (under 2 s).

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "common/qt_bench_main.h"
#include "money/loan_document.h"
#include "money/screens/loan_screen.h"
#include "money/screens/money_screen.h"
#include "money_installation.h"
#include "shell/browse/browse_helpers.h"
#include "shell/browse/work_area_browse.h"
#include "storage/core/text.h"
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

void runScreen(int kind) {
  if (kind <= 2)
    runMoneyScreen(kind, 6);
  else
    runLoanScreen(kind, 6);
}

void prepare(int kind) {
  if (kind == 1)
    installation().payments();
  else
    installation().loans();
}

void BM_OpenDocumentScreen(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  prepare(kind);
  for (auto _ : state) {
    // The dialog closes itself once it has shown and painted.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        benchmark::DoNotOptimize(d->grab());
        leave(d);
      }
    });
    runScreen(kind);
  }
}
BENCHMARK(BM_OpenDocumentScreen)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_PressToTheNeighbour(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  prepare(kind);
  QTimer::singleShot(0, [&state, kind] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) {
      state.SkipWithError("the screen did not open");
      return;
    }
    // Payments step forward from the first document, loans back from the last.
    if (kind == 1) tool(d, "ข้อมูลแรกสุด")->click();
    QAbstractButton* press = tool(d, kind == 1 ? "ข้อมูลถัดไป" : "ข้อมูลก่อนหน้า");
    for (auto _ : state) {
      press->click();
      QApplication::processEvents();  // painted with the document shown
    }
    leave(d);
  });
  runScreen(kind);
}
BENCHMARK(BM_PressToTheNeighbour)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The search list of the loans (code 6): its search for a text no row
// holds walks every document from the first and ends on the message.
void BM_LoanSearchFindsNothing(benchmark::State& state) {
  installation().loans();
  openLoanScreen(3, 6);
  const SearchList list = searchList(6);
  std::vector<ui::BrowseColumn> columns;
  for (const SearchColumn& c : list.columns) columns.push_back({c.heading, c.expression, c.width});
  WorkAreaBrowse source("wdata", columns);
  ui::Dialog dialog(" ", 400, 300);
  ui::Browse& browse = dialog.browse(5, 5, 190, 140, source, columns);
  for (auto _ : state) {
    areas().select("wdata");
    SACTION(browse, 3, "NO SUCH TEXT", list.rowText);
  }
  closeLoanScreen(3);
}
BENCHMARK(BM_LoanSearchFindsNothing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
