// The purchases report over 200,000 weighings of about 300 a day, printed
// with the demo definition as the preview gets it (pages spooled to the
// work folder, the CSV rows of a level-2 user kept), and a page of it read
// back and drawn as the preview draws it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <optional>

#include "common/qt_bench_main.h"
#include "documents/printer_choice.h"
#include "reports/report_csv.h"
#include "reports/report_run.h"
#include "reports/report_spool.h"
#include "shell/core/shell_functions.h"
#include "ui/print_qt.h"
#include "weighing/installation.h"

namespace {

using namespace wb;
using Clock = std::chrono::steady_clock;

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Spools the pages to the user's file and notes when the first one ended.
class SpoolOutput : public DocumentOutput {
 public:
  // `user` names the spool file: one of each user at a time.
  explicit SpoolOutput(std::string user) : user_(std::move(user)) {}
  std::unique_ptr<PrintJob> begin(const std::string&, const DocumentInfo&) override {
    spool.reset();
    spool = std::make_unique<ReportSpool>(reportSpoolPath(resolveFolder(vars().text("CDRV4")), user_));
    return std::make_unique<SpoolPrintJob>(*spool, kDocumentDpi, 992, 1403, [this](int pages) {  // A4 at 120 dpi
      if (pages == 1) firstPage = secondsSince(started);
    });
  }
  Clock::time_point started;
  double firstPage = 0;
  std::unique_ptr<ReportSpool> spool;

 private:
  std::string user_;
};

// The report TRK01 over the days from `first` for `days` days, from the
// report's choice to its last page.
ReportResult printPurchases(Date first, int days, SpoolOutput& out) {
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
  out.started = Clock::now();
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
  std::optional<ReportCsv> csv;
  csv.emplace(*areas().find("detail"), std::vector<std::string>{"farmer", "product", "whouse"});
  ReportHooks hooks;
  hooks.detailDone = [&csv] { csv->row(); };
  res = REPCREA(*r, out, hooks);
  areas().closeAll();
  return res;
}

void counters(benchmark::State& state, const ReportResult& r, const SpoolOutput& out, double before) {
  state.counters["pages"] = r.pages;
  state.counters["records"] = static_cast<double>(r.records);
  state.counters["first page s"] = out.firstPage;
  state.counters["peak MB"] = peakMegabytes();
  state.counters["peak MB before"] = before;
}

void BM_OneDay(benchmark::State& state) {
  bench::installation().weighings(1);
  const double before = peakMegabytes();
  SpoolOutput out("DAY");
  ReportResult r;
  for (auto _ : state) r = printPurchases(makeDate(2022, 6, 1), 1, out);
  counters(state, r, out, before);
}
BENCHMARK(BM_OneDay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

SpoolOutput gYear("YEAR");

void BM_Year(benchmark::State& state) {
  bench::installation().weighings(1);
  const double before = peakMegabytes();
  ReportResult r;
  for (auto _ : state) r = printPurchases(makeDate(2022, 1, 1), 365, gYear);
  counters(state, r, gYear, before);
}
BENCHMARK(BM_Year)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A page turn of the preview: one page read from the spool and drawn at
// the layout's dots.
void BM_TurnPage(benchmark::State& state) {
  if (!gYear.spool || gYear.spool->pages() == 0) printPurchases(makeDate(2022, 1, 1), 365, gYear);
  const int pages = gYear.spool->pages();
  int n = 0;
  for (auto _ : state) {
    QImage img(992, 1403, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ui::paintPage(p, gYear.spool->page(n), img, kDocumentDpi);
    n = (n + 997) % pages;  // pages far apart, as a jump to the end does
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_TurnPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every weighing on file: about 670 days.
void BM_AllWeighings(benchmark::State& state) {
  bench::installation().weighings(1);
  const double before = peakMegabytes();
  SpoolOutput out("ALL");
  ReportResult r;
  for (auto _ : state) r = printPurchases(makeDate(2022, 1, 1), 700, out);
  counters(state, r, out, before);
}
BENCHMARK(BM_AllWeighings)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
