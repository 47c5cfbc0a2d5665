// File maintenance on WDATA1 holding 200,000 weighings, 20,000 a month
// from January to October 2024, one in fifty marked deleted.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "ledger/transaction.h"
#include "maintenance/backup.h"
#include "maintenance/purge.h"
#include "maintenance/reindex.h"
#include "maintenance/restore.h"
#include "shell/core/installation.h"
#include "shell/core/settings.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/prompter.h"
#include "storage/core/var_store.h"
#include "storage/table/journal.h"
#include "storage/table/work_areas.h"

namespace {

using namespace wb;
namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 200000;
// Ten months of kPerMonth records make up kRecords.
constexpr std::uint32_t kPerMonth = 20000;
// The month backed up, purged and restored; it holds kPerMonth records.
const DateRange kMarch{makeDate(2024, 3, 1), makeDate(2024, 3, 31)};

// Says Yes to every question (the backup's overwrite) and nothing else.
class Yes : public RecordingPrompter {
 public:
  // Both question forms return true, so any confirmation the maintenance steps ask for is
  // accepted.
  bool noYes(const std::string&, const std::string&) override { return true; }
  bool yesNo(const std::string&, const std::string&) override { return true; }
};

// Builds one temporary installation with every non-optional catalog table, fills WDATA1 once and
// copies the data folder to saved, so reset() can bring back the filled state before each timed
// step.
class Installation {
 public:
  Installation() {
    std::string tmpl = (fs::temp_directory_path() / "wbmaintbench.XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    for (const char* sub : {"tables", "data", "backup", "work"}) fs::create_directories(root_ + "/" + sub);
    initShellStorage();
    // yes_ is a member, so the prompter stays valid for the object's lifetime.
    setPrompter(&yes_);
    LoadSettings(root_ + "/TRUCK.INI");
    vars().set("CDRV1", root_ + "/tables/");
    vars().set("CDRV2", root_ + "/data/");
    vars().set("CDRV3", root_ + "/backup/");
    vars().set("CDRV4", root_ + "/work/");
    vars().set("CUSER", std::string("BENCH"));
    for (const TableDef& t : catalogTables())
      if (!t.optional) createCatalogTable(t, resolveFolder(vars().text(t.folderVar)));
    fill();
    // The snapshot is taken after fill(), rebuilt indexes included.
    fs::copy(root_ + "/data", root_ + "/saved");
  }
  ~Installation() {
    areas().closeAll();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The transaction folder as it was filled.
  void reset() {
    // Areas are closed before the files are replaced beneath them.
    areas().closeAll();
    fs::remove_all(root_ + "/data");
    fs::copy(root_ + "/saved", root_ + "/data");
  }

 private:
  void fill() {
    const TableDef& t = *findTable("WDATA1");
    WorkAreas& w = areas();
    w.select(0);
    w.open(catalogTablePath(t), "FILL", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    char buf[32];
    for (std::uint32_t i = 0; i < kRecords; ++i) {
      const int month = 1 + static_cast<int>(i / kPerMonth);
      // Day runs 1 to 28 so it is valid in every month, February included: i = 45,000 falls in
      // month 3 with offset 5,000, giving day 1 + 140,000 / 20,000 = 8.
      const int day = 1 + static_cast<int>((i % kPerMonth) * 28 / kPerMonth);
      a.appendBlank();
      std::snprintf(buf, sizeof buf, "%06u", i + 1);
      a.setField("TICKET", Value(std::string(buf)));
      a.setField("STAT", Value("2"));
      // i * 7919 stays under 2^32 for i below kRecords; plates run 82-1000 to 82-9999.
      a.setField("TRUCK", Value("82-" + std::to_string(1000 + (i * 7919u) % 9000)));
      a.setField("COMPANY", Value("F" + std::to_string(i % 700)));
      a.setField("PRODUCT", Value("P001"));
      a.setField("DAYIN", Value::date(makeDate(2024, month, day)));
      // Minutes run from 360 to 959, so times span 06:00 to 15:59 and the hour never wraps.
      const unsigned minute = 6 * 60 + (i % 600);
      std::snprintf(buf, sizeof buf, "%02u:%02u", minute / 60 % 24, minute % 60);
      a.setField("TMIN", Value(std::string(buf)));
      a.setField("WIN", Value(20000.0 + i % 5000));
      a.setField("WOUT", Value(8000.0 + i % 3000));
      a.setField("AMOUNT", Value(113100.0));
      a.setField("CASH", Value(113100.0));
      a.setField("ACCOUNT", Value("1"));
      // Every fiftieth record (i = 49, 99, ...) is marked deleted, 4,000 in all.
      if (i % 50 == 49) a.markDeleted();
    }
    w.commitAll();
    w.close("FILL");
    rebuildCatalogIndexes(t, resolveFolder(vars().text(t.folderVar)), 10);
  }

  std::string root_;
  Yes yes_;
};

Installation& installation() {
  static Installation i;
  return i;
}

// Purge and restore act on the first entry of transactionTables().
const TransactionTable& wdata1() { return transactionTables()[0]; }

void BM_ReindexWdata1(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    // The copy back is kept out of the timing; each reindex starts from the same files.
    state.PauseTiming();
    inst.reset();
    state.ResumeTiming();
    FINDEX(*findTable("WDATA1"));
  }
}
BENCHMARK(BM_ReindexWdata1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupMonth(benchmark::State& state) {
  installation();
  for (auto _ : state)
    BACKLOOP(resolvePath(vars().text("CDRV2") + "WDATA1", ".DBF"), backupFile("BENCH", '1'), TableMode::Weighing,
             kMarch);
}
BENCHMARK(BM_BackupMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PurgeMonth(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    state.PauseTiming();
    inst.reset();
    state.ResumeTiming();
    DELLOOP(wdata1(), kMarch, false);
  }
}
BENCHMARK(BM_PurgeMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreMonth(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    state.PauseTiming();
    inst.reset();
    // Untimed setup: back up the month and purge it, so the restore has those records to put back.
    BACKLOOP(resolvePath(vars().text("CDRV2") + "WDATA1", ".DBF"), backupFile("BENCH", '1'), TableMode::Weighing,
             kMarch);
    DELLOOP(wdata1(), kMarch, false);
    // Counts 0 when no journal is open.
    const auto syncs = [] { return transactionJournal() ? transactionJournal()->syncs() : 0; };
    const std::uint64_t before = syncs();
    state.ResumeTiming();
    const StepOutcome o = RESTLOOP(wdata1(), "BENCH");
    // The counters report the records the restore added and the journal syncs it alone made.
    state.counters["added"] = static_cast<double>(o.count);
    state.counters["journal syncs"] = static_cast<double>(syncs() - before);
  }
}
BENCHMARK(BM_RestoreMonth)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
