// The purchases report over 200,000 weighings of about 300 a day, printed
// with the demo definition into pages kept in memory, and a page of them
// drawn as the preview draws it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

#include "common/qt_bench_main.h"
#include "documents/printer_choice.h"
#include "reports/report_run.h"
#include "shell/core/shell_functions.h"
#include "ui/print_qt.h"
#include "weighing/installation.h"

namespace {

using namespace wb;

// Keeps the pages of the last report.
class KeepPages : public DocumentOutput {
 public:
  std::unique_ptr<PrintJob> begin(const std::string&, const DocumentInfo&) override {
    return std::make_unique<RecordingPrintJob>(kDocumentDpi, 992, 1403);  // A4 at 120 dpi
  }
  void finished(PrintJob& job, const DocumentInfo&, bool) override {
    pages = static_cast<RecordingPrintJob&>(job).pages();
  }
  std::vector<std::vector<PrintOp>> pages;
};

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The report TRK01 over the days from `first` for `days` days.
ReportResult printPurchases(Date first, int days, KeepPages& out) {
  bench::installation().weighings(1);
  static bool ready = [] {
    registerShellFunctions();
    vars().set("CUSER", std::string("BENCH"));
    std::filesystem::copy_file(std::string(WB_SOURCE_DIR) + "/demo/reports/TRK01.txt",
                               resolveFolder(vars().text("CDRV1")) + "TRK01.txt",
                               std::filesystem::copy_options::overwrite_existing);
    return true;
  }();
  (void)ready;
  ReportResult res;
  auto r = prepareReport("TRK01", "purchases");
  if (!r || !openReportTables(*r)) return res;
  setDefaultRanges(r->tables, first);
  vars().set("CCODBEG", std::string());
  vars().set("CCODEND", std::string("ZZZZZZZZZZ"));
  vars().set("CPROBEG", std::string());
  vars().set("CPROEND", std::string("ZZZZZZZZZZ"));
  vars().set("CWHOBEG", std::string());
  vars().set("CWHOEND", std::string("ZZZZZZZZZZ"));
  vars().set("CDAYEND", Value::date(first + days - 1));
  res = REPCREA(*r, out);
  areas().closeAll();
  return res;
}

void BM_OneDay(benchmark::State& state) {
  KeepPages out;
  ReportResult r;
  for (auto _ : state) r = printPurchases(makeDate(2022, 6, 1), 1, out);
  state.counters["pages"] = r.pages;
  state.counters["records"] = static_cast<double>(r.records);
  state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_OneDay)->Unit(benchmark::kMillisecond)->Iterations(3);

KeepPages gYear;

void BM_Year(benchmark::State& state) {
  ReportResult r;
  for (auto _ : state) r = printPurchases(makeDate(2022, 1, 1), 365, gYear);
  state.counters["pages"] = r.pages;
  state.counters["records"] = static_cast<double>(r.records);
  state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_Year)->Unit(benchmark::kMillisecond)->Iterations(1);

// A page turn of the preview: one page drawn at the layout's dots.
void BM_DrawPage(benchmark::State& state) {
  if (gYear.pages.empty()) printPurchases(makeDate(2022, 1, 1), 365, gYear);
  std::size_t n = 0;
  for (auto _ : state) {
    QImage img(992, 1403, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ui::paintPage(p, gYear.pages[n++ % gYear.pages.size()], img, kDocumentDpi);
  }
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
