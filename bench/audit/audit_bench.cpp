// The audit list on a log of 200,000 entries, 20,000 a month from January
// to October 2024.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>

#include "common/qt_bench_main.h"
#include "documents/audit_trail.h"
#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/print_job.h"
#include "storage/core/prompter.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/screens/audit_list.h"

namespace {

using namespace wb;

constexpr int kEntries = 200000;
// The copy and print benchmarks work on this one month, which the fill below gives perMonth =
// 20,000 entries.
const AuditRange kMarch{makeDate(2024, 3, 1), makeDate(2024, 3, 31)};

// Made once per process in a folder under the system's temporary folder.
const std::string& folder() {
  // The lambda runs only on the first call and later calls return the path it built, so the
  // 200,000 entries are written once per process and every benchmark shares them.
  static const std::string dir = [] {
    const std::string d = (std::filesystem::temp_directory_path() / "wbsys-audit-bench").string() + "/";
    // Wiping first keeps entries from an earlier run out of the new log.
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    initShellStorage();
    vars().set("CDRV2", d);
    vars().set("CDRV3", d);
    vars().set("CUSER", std::string("CLERK"));
    createCatalogTable(*findTable("AUDIT"), d);
    areas().select(0);
    areas().open(catalogTablePath(*findTable("AUDIT")), "Audit", OpenMode::Exclusive);
    WorkArea& a = areas().cur();
    // 20,000 a month: ten months of about 650 a day.
    const int months = 10, perMonth = kEntries / months;
    for (int i = 0; i < kEntries; ++i) {
      const int m = i / perMonth, inMonth = i % perMonth;
      const int days = daysInMonth(2024, m + 1);
      // Days spread evenly over the month: inMonth 5,000 in a 31-day month gives 1 + 155,000 /
      // 20,000 = 8, and the last entry, 19,999, gives 31, never past the month's end.
      const int day = 1 + inMonth * days / perMonth;
      char time[16];
      // The time is inMonth read as seconds, so 5,000 gives 01:23:20; since inMonth stays under
      // 20,000 the hour never passes 05.
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", (inMonth / 3600) % 24, (inMonth / 60) % 60, inMonth % 60);
      a.appendBlank();
      a.setField("DATE", Value::date(makeDate(2024, m + 1, day)));
      a.setField("TIME", Value(std::string(time)));
      a.setField("TICKET", Value("TRK01-" + std::to_string(100000 + i)));
      a.setField("STAFF", Value(std::string("CLERK")));
      a.setField("DESCRIP", Value(std::string("price")));
      a.setField("OLDDATA", Value(std::string("     8.500")));
      a.setField("NEWDATA", Value(std::string("     9.000")));
    }
    a.commit();
    areas().closeAll();
    // The entries went in without the index: the exclusive open builds it.
    openAuditLog(true);
    // Closed again so each benchmark opens the log itself, in the mode it needs.
    areas().closeAll();
    return d;
  }();
  return dir;
}

void openLog() {
  folder();
  // Closes whatever an earlier benchmark left open before the shared open, then moves to the first
  // entry so each run starts from the same place.
  areas().closeAll();
  openAuditLog(false);
  areas().cur().goTop();
}

void BM_OpenAuditList(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    // The dialog closes itself once it has shown and painted.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        benchmark::DoNotOptimize(d->grab());
        d->done(0);
      }
    });
    // AUDITLIST runs the dialog modally; the queued callback fires inside that loop, and done(0)
    // ending it is what lets the call return for the next iteration.
    AUDITLIST(6);
  }
}
BENCHMARK(BM_OpenAuditList)->Unit(benchmark::kMillisecond);

void BM_FindRunningToTheEnd(benchmark::State& state) {
  openLog();
  // The recording prompter stands in for the installed one while the search runs, and the old one
  // is put back after the loop.
  RecordingPrompter quiet;
  Prompter* old = setPrompter(&quiet);
  for (auto _ : state) benchmark::DoNotOptimize(auditFind("NOT THERE"));
  setPrompter(old);
  areas().closeAll();
}
BENCHMARK(BM_FindRunningToTheEnd)->Unit(benchmark::kMillisecond);

void BM_CopyAMonth(benchmark::State& state) {
  openLog();
  for (auto _ : state) benchmark::DoNotOptimize(auditExport(kMarch, folder() + "march.txt"));
  areas().closeAll();
}
BENCHMARK(BM_CopyAMonth)->Unit(benchmark::kMillisecond);

void BM_PrintAMonth(benchmark::State& state) {
  openLog();
  for (auto _ : state) {
    // A fresh job each iteration keeps pages from piling up across runs.
    RecordingPrintJob job;
    benchmark::DoNotOptimize(layAuditTrail(job, kMarch));
  }
  areas().closeAll();
}
BENCHMARK(BM_PrintAMonth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return wb::bench::runQtBenchmarks(argc, argv); }
