// The account report (demo definition ACC01) from the first day of a year
// of 200,000 weighings, 20,000 payments and 5,000 production lines: its
// lines built and their openings rolled back, then printed into pages
// kept in memory (target under 30 s); and the summary (GLR) of a month
// (under 2 s).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>

#include "common/qt_bench_main.h"
#include "documents/printer_choice.h"
#include "reports/report_run.h"
#include "shell/core/shell_functions.h"
#include "weighing/installation.h"

namespace {

using namespace wb;

// Payment rows are numbered 1 to 20,000, so their tickets run from 000001 to 020000.
constexpr int kPayments = 20000;
// DOC_NO is i / 5, so up to five lines share a document: rows 1 to 4 give 000000 and rows 5 to 9
// give 000001.
constexpr int kProductionLines = 5000;

// Keeps the printed pages in memory: begin hands out a recording job at A4 size, and finished
// stores that job's page count in `pages`.
class KeepPages : public DocumentOutput {
 public:
  std::unique_ptr<PrintJob> begin(const std::string&, const DocumentInfo&) override {
    return std::make_unique<RecordingPrintJob>(kDocumentDpi, 992, 1403);  // A4 at 120 dpi
  }
  void finished(PrintJob& job, const DocumentInfo&, bool) override {
    // The cast holds only for jobs made by begin above; each run overwrites `pages`, so it keeps
    // the last run's count.
    pages = static_cast<RecordingPrintJob&>(job).pages().size();
  }
  std::size_t pages = 0;
};

// ru_maxrss is the process's peak resident size, which Linux reports in kilobytes, hence the
// division by 1024.
double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Opens the catalog table exclusively in area 0, appends rows numbered from 1 and lets `row` fill
// each one, commits once, closes, and then rebuilds the table's indexes.
void fill(const char* file, int n, const std::function<void(WorkArea&, int)>& row) {
  const TableDef& t = *findTable(file);
  WorkAreas& w = areas();
  w.select(0);
  w.open(catalogTablePath(t), "FILL", OpenMode::Exclusive);
  for (int i = 1; i <= n; ++i) {
    w.cur().appendBlank();
    row(w.cur(), i);
  }
  w.commitAll();
  w.close("FILL");
  rebuildCatalogIndexes(t, resolveFolder(vars().text(t.folderVar)), 10);
}

// The weighings of the shared installation, then the year's payments,
// production lines and balances, once.
void prepare() {
  bench::installation().weighings(1);
  // The static runs the setup once per process; later calls only make sure the weighings are
  // installed.
  static bool ready = [] {
    registerShellFunctions();
    vars().set("CUSER", std::string("BENCH"));
    for (const char* code : {"ACC01", "GLR"})
      std::filesystem::copy_file(std::string(WB_SOURCE_DIR) + "/demo/reports/" + code + ".txt",
                                 resolveFolder(vars().text("CDRV1")) + code + ".txt",
                                 std::filesystem::copy_options::overwrite_existing);
    const Date first = makeDate(2022, 1, 1);
    char buf[16];
    fill("MONEY1", kPayments, [&](WorkArea& a, int i) {
      std::snprintf(buf, sizeof buf, "%06d", i);
      a.setField("TICKET", Value(std::string(buf)));
      // i % 365 spreads the rows over 2022: row 1 falls on 2 January and row 365 on 1 January. The
      // companies run from F0 to F699.
      a.setField("DATE", Value::date(first + static_cast<Date>(i % 365)));
      a.setField("COMPANY", Value("F" + std::to_string(i % 700)));
      a.setField("AMOUNT", Value(1500.0));
      a.setField("CASH", Value(1000.0));
      a.setField("DRCR", Value(500.0));
    });
    fill("DETAIL3", kProductionLines, [&](WorkArea& a, int i) {
      std::snprintf(buf, sizeof buf, "%06d", i / 5);
      a.setField("DOC_NO", Value(std::string(buf)));
      a.setField("DOC_DATE", Value::date(first + static_cast<Date>(i % 365)));
      a.setField("CODE", Value("P00" + std::to_string(1 + i % 3)));
      a.setField("WHOUSE", Value("W01"));
      a.setField("UNIT", Value("KG"));
      a.setField("QTY", Value(100.0));
    });
    fill("APACC", 700, [](WorkArea& a, int i) {
      // i runs from 1 to 700, so the balance codes F0 to F699 match every payment's COMPANY.
      a.setField("CODE", Value("F" + std::to_string(i - 1)));
      a.setField("BALANCE", Value(10000.0));
      a.setField("BORROW", Value(5000.0));
    });
    // Stock for P001 to P003, the three product codes the production lines use.
    fill("STOCK", 3, [](WorkArea& a, int i) {
      a.setField("CODE", Value("P00" + std::to_string(i)));
      a.setField("WHOUSE", Value("W01"));
      a.setField("BALANCE", Value(1000000.0));
    });
    return true;
  }();
  (void)ready;
}

// Returns an empty result if the definition cannot be prepared or its tables cannot be opened.
ReportResult print(const char* code, Date from, Date to, KeepPages& out) {
  prepare();
  ReportResult res;
  auto r = prepareReport(code, code);
  if (!r || !openReportTables(*r)) return res;
  setDefaultRanges(r->tables, to);
  for (const char* v : {"CCODBEG", "CCOD2BEG", "CPROBEG"}) vars().set(v, std::string());
  // Empty starts and ZZZZZZZZZZ ends leave every code inside the ranges.
  for (const char* v : {"CCODEND", "CCOD2END", "CPROEND"}) vars().set(v, std::string("ZZZZZZZZZZ"));
  vars().set("CDAYBEG", Value::date(from));
  res = REPCREA(*r, out);
  // All areas are closed after each run, so the next call reopens every table afresh.
  areas().closeAll();
  return res;
}

void BM_AccountYear(benchmark::State& state) {
  KeepPages out;
  ReportResult r;
  // With a single iteration, `r` and `out.pages` describe that one run.
  for (auto _ : state) r = print("ACC01", makeDate(2022, 1, 1), makeDate(2022, 12, 31), out);
  state.counters["pages"] = static_cast<double>(out.pages);
  state.counters["lines"] = static_cast<double>(r.records);
  state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_AccountYear)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SummaryMonth(benchmark::State& state) {
  KeepPages out;
  ReportResult r;
  // Three runs; the counters report only the last one.
  for (auto _ : state) r = print("GLR", makeDate(2022, 6, 1), makeDate(2022, 6, 30), out);
  state.counters["pages"] = static_cast<double>(out.pages);
  state.counters["rows"] = static_cast<double>(r.records);
}
BENCHMARK(BM_SummaryMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
