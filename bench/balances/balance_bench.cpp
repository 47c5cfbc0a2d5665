// The balance and order lists on 200,000 rows each: opening a list until it
// is painted, one row down, a save and the redraw after it, and the
// uniqueness check of an order number, which reads the whole order table.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <string>
#include <vector>

#include "common/qt_bench_main.h"
#include "money/balance_editors.h"
#include "money/screens/balance_lists.h"
#include "storage/core/var_store.h"
#include "ui/browse.h"
#include "weighing/installation.h"

namespace {

using namespace wb;
using wb::bench::installation;
using wb::bench::kRecords;

// Appends `count` codes "<letter><6 digits>" (and the `extra` codes) to a
// code table.
void fillCodes(const char* file, char letter, std::uint32_t count, const std::vector<std::string>& extra) {
  // Opens the table exclusively in area 0 under the alias FILL, appends every row, commits,
  // closes, and only then rebuilds the indexes over the finished file.
  const TableDef& t = *findTable(file);
  WorkAreas& w = areas();
  w.select(0);
  w.open(catalogTablePath(t), "FILL", OpenMode::Exclusive);
  WorkArea& a = w.cur();
  char buf[32];
  auto add = [&a](const std::string& code) {
    a.appendBlank();
    a.setField("CODE", Value(code));
    a.setField("NAME", Value("NAME " + code));
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    // Six digits from the counter: letter 'P' and i = 42 give "P000042".
    std::snprintf(buf, sizeof buf, "%c%06u", letter, i);
    add(buf);
  }
  for (const std::string& code : extra) add(code);
  w.commitAll();
  w.close("FILL");
  rebuildCatalogIndexes(t, resolveFolder(vars().text(t.folderVar)), 10);
}

// STOCK, APACC and ARACC filled with kRecords rows, once, their codes in
// the code tables; ORACC through the installation.
void fillBalances() {
  // done is set only after every table is filled, so later calls in the same process return at
  // once.
  static bool done = false;
  if (done) return;
  installation().orders();
  // PRODUCT gets a quarter as many codes because STOCK holds four rows per product, one for each
  // warehouse W00 to W03.
  fillCodes("PRODUCT", 'P', kRecords / 4, {"P001"});
  fillCodes("FARMER", 'F', kRecords, {});
  std::vector<std::string> customers;
  for (std::uint32_t c = 0; c < wb::bench::kOrderCustomers; ++c) {
    char code[16];
    // Padded to four digits: c = 7 gives "C0007".
    std::snprintf(code, sizeof code, "C%04u", c);
    customers.push_back(code);
  }
  fillCodes("COMPANY", 'C', kRecords, customers);
  for (const char* t : {"WHOUSE"}) {
    const TableDef& def = *findTable(t);
    WorkAreas& w = areas();
    w.select(0);
    w.open(catalogTablePath(def), "FILL", OpenMode::Exclusive);
    for (const char* code : {"W00", "W01", "W02", "W03"}) {
      w.cur().appendBlank();
      w.cur().setField("CODE", Value(code));
    }
    w.commitAll();
    w.close("FILL");
    rebuildCatalogIndexes(def, resolveFolder(vars().text(def.folderVar)), 10);
  }
  char buf[32];
  for (const char* file : {"STOCK", "APACC", "ARACC"}) {
    const TableDef& t = *findTable(file);
    WorkAreas& w = areas();
    w.select(0);
    w.open(catalogTablePath(t), "FILL", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    const bool stock = file[0] == 'S';
    for (std::uint32_t i = 0; i < kRecords; ++i) {
      a.appendBlank();
      // The code letter follows the table: STOCK takes P with i / 4, APACC (second letter P) takes
      // F, ARACC takes C; STOCK i = 9 gives "P000002" in W01, APACC i = 9 gives "F000009", each a
      // code filled above.
      std::snprintf(buf, sizeof buf, "%c%06u", stock ? 'P' : file[1] == 'P' ? 'F' : 'C', stock ? i / 4 : i);
      a.setField("CODE", Value(std::string(buf)));
      if (stock) {
        std::snprintf(buf, sizeof buf, "W%02u", i % 4);
        a.setField("WHOUSE", Value(std::string(buf)));
      }
      a.setField("BALANCE", Value(1000.0 + i));
    }
    w.commitAll();
    w.close("FILL");
    rebuildCatalogIndexes(t, resolveFolder(vars().text(t.folderVar)), 10);
  }
  done = true;
}

QDialog* activeDialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

// Clicks each child button whose text equals the fixed label, mnemonic ampersand included; with no
// match nothing is clicked.
void leave(QDialog* d) {
  for (auto* b : d->findChildren<QAbstractButton*>())
    if (b->text() == QString::fromUtf8("&ออก")) b->click();
}

void BM_OpenBalanceList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  fillBalances();
  for (auto _ : state) {
    // Runs inside editBalances' modal loop: grab() forces a paint, then leave() closes the dialog
    // so the call returns for the next iteration.
    QTimer::singleShot(0, [] {
      if (QDialog* d = activeDialog()) {
        benchmark::DoNotOptimize(d->grab());
        leave(d);
      }
    });
    editBalances(n, 6);
  }
}
BENCHMARK(BM_OpenBalanceList)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// Runs `each` on the open list of screen n once per iteration.
template <class F>
void onOpenList(benchmark::State& state, int n, F each) {
  fillBalances();
  // The whole timed loop runs inside this callback, within the open dialog, so the list stays open
  // across iterations; capturing state by reference holds because onOpenList does not return
  // before editBalances does.
  QTimer::singleShot(0, [&state, each] {
    QDialog* d = activeDialog();
    auto* list = d ? d->findChild<ui::Browse*>(QString::fromLatin1(kBalanceListName)) : nullptr;
    // Without the named list the benchmark is marked failed and the loop is skipped, but the
    // dialog is still left so editBalances can return.
    if (!list) {
      state.SkipWithError("the list did not open");
      if (d) leave(d);
      return;
    }
    for (auto _ : state) {
      each(*list);
      // Processing events inside the iteration puts the repaint in the measured time.
      QApplication::processEvents();  // painted
    }
    leave(d);
  });
  editBalances(n, 6);
}

void BM_RowDown(benchmark::State& state) {
  onOpenList(state, static_cast<int>(state.range(0)), [](ui::Browse& list) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&list, &down);
  });
}
BENCHMARK(BM_RowDown)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// A balance (an order's price) saved for the current row and the list
// redrawn, as the editor's save does.
void BM_SaveAndRedraw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Incremented before each save, so every save writes a new value: 2, 3, 4 and so on.
  double value = 1;
  onOpenList(state, n, [n, &value, &state](ui::Browse& list) {
    BalanceEdit e;
    // If the edit cannot begin, the iteration does nothing and is not reported.
    if (!e.begin(n, false)) return;
    vars().set(balanceBuffer(n == 4 ? "PRICE" : "BALANCE"), Value(value += 1));
    if (e.save() != BalanceEdit::Outcome::Saved) state.SkipWithError("not saved");
    list.refresh();
  });
}
BENCHMARK(BM_SaveAndRedraw)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_OrderNumberCheck(benchmark::State& state) {
  fillBalances();
  // The check needs the order screen's tables open; the benchmark is skipped when they are not.
  if (!openBalanceScreen(4)) {
    state.SkipWithError("the order table did not open");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(orderNumberTaken("PO-999999", 0));
  areas().closeAll();
}
BENCHMARK(BM_OrderNumberCheck)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
