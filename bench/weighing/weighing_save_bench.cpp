// A weighing's saves as a station makes them, weigh-in then weigh-out,
// over a purchase table of 200,000 weighings: the wall time of each save
// and its syncs, counted by file. The counters give the syncs of one
// weigh-in plus one weigh-out: in all, of the weight log and of the
// journal.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "installation.h"
#include "storage/core/file_system.h"
#include "support/sync_counter.h"
#include "weighing/core/save.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/step.h"
#include "weighing/core/weigh_calc.h"

namespace {

using namespace wb;
using wb::bench::installation;

using test::SyncCounter;

// Adds one CONSEC row for each running-number code with CSNO set to 300000, a value above every
// ticket the installation fills (at most 200000). It then rebuilds CONSEC's indexes in the folder
// named by CDRV1.
void seedRunningNumbers() {
  WorkAreas& w = areas();
  w.select(0);
  w.open(catalogTablePath(*findTable("CONSEC")), "FILL", OpenMode::Exclusive);
  for (const std::string& code : runningNumberCodes()) {
    w.cur().appendBlank();
    w.cur().setField("CODE", Value(code));
    w.cur().setField("CSNO", Value(300000.0));
  }
  w.commitAll();
  w.close("FILL");
  rebuildCatalogIndexes(*findTable("CONSEC"), resolveFolder(vars().text("CDRV1")), 10);
}

void BM_WeighInAndOut(benchmark::State& state) {
  installation().weighings(1);
  // The static initializer runs the seeding only once per process, so running the benchmark again
  // adds no duplicate rows to CONSEC.
  static const bool seeded = (seedRunningNumbers(), true);
  (void)seeded;
  vars().set("CUSER", std::string("CLERK"));
  openWeighingScreen(1, 6);
  SyncCounter counter;
  std::uint64_t saves = 0;
  int truck = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration uses a new plate (99-1000, 99-1001, and so on), so the first startStep has to
    // open a first weighing; asked returns that same plate again after the weigh-in save, and that
    // call must give the second step.
    const std::string plate = "99-" + std::to_string(1000 + truck++);
    const auto asked = [&] { return std::optional<std::string>(plate); };
    if (startStep(1, true, asked) != kStepFirst) state.SkipWithError("no first weighing");
    for (const auto& [buffer, value] :
         {std::pair{"CFARMER", "F1"}, {"CPRODUCT", "P001"}, {"CWHOUSE", "W01"}, {"CUNIT", "KG"}}) {
      vars().set(buffer, std::string(value));
      TRPROCSAY(1, kPosHeader);
    }
    takeWeight(1, 1, 21000);
    // Only the two saves are timed; the setup between them runs with the timer paused.
    state.ResumeTiming();
    {
      // While fs is in scope, the counter records the file syncs made by this save alone, so syncs
      // from the untimed setup are not counted.
      ScopedFileSystem fs(counter);
      if (!saveStep(1).saved) state.SkipWithError("weigh-in not saved");
    }
    state.PauseTiming();
    if (startStep(1, true, asked) != kStepSecond) state.SkipWithError("no second weighing");
    takeWeight(1, 2, 8000);
    state.ResumeTiming();
    {
      ScopedFileSystem fs(counter);
      if (!saveStep(1).saved) state.SkipWithError("weigh-out not saved");
    }
    ++saves;
  }
  closeWeighingScreen(1);
  std::uint64_t all = 0;
  for (const auto& [file, n] : counter.syncs) all += n;
  // The totals are divided by the number of completed weigh-in/weigh-out pairs; if none completed,
  // the divisor is 1 to avoid dividing by zero.
  const double pairs = saves ? static_cast<double>(saves) : 1;
  state.counters["syncs"] = static_cast<double>(all) / pairs;
  // counter.syncs is keyed by file name, and operator[] yields 0 for a file that was never synced.
  state.counters["log_syncs"] = static_cast<double>(counter.syncs["WEIGHT.LOG"]) / pairs;
  state.counters["journal_syncs"] = static_cast<double>(counter.syncs["journal"]) / pairs;
}
BENCHMARK(BM_WeighInAndOut)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace
