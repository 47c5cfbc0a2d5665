// Opening the purchase screen's tables and moving through a weighing
// table of 200,000 records, as the operator waits for them: the tables
// opened with their relations and the display of the last record, then
// one record back (PROCMOVE and the display of TRDISP).

#include <benchmark/benchmark.h>

#include "installation.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/navigation.h"
#include "weighing/core/screen_tables.h"

namespace {

using namespace wb;
using wb::bench::installation;

void BM_OpenPurchaseScreen(benchmark::State& state) {
  installation();
  for (auto _ : state) {
    openWeighingScreen(1, 6);
    benchmark::DoNotOptimize(vars().text("CRECP"));
    closeWeighingScreen(1);
  }
}
BENCHMARK(BM_OpenPurchaseScreen)->Unit(benchmark::kMillisecond);

void BM_MoveToThePreviousRecord(benchmark::State& state) {
  installation();
  openWeighingScreen(1, 6);
  for (auto _ : state) {
    PROCMOVE(2);
    if (areas().cur().bof()) PROCMOVE(3);
    loadBuffer(1);
    benchmark::DoNotOptimize(vars().text("CRECP"));
  }
  closeWeighingScreen(1);
}
BENCHMARK(BM_MoveToThePreviousRecord)->Unit(benchmark::kMillisecond);

void BM_JumpToFirstAndLast(benchmark::State& state) {
  installation();
  openWeighingScreen(1, 6);
  bool top = true;
  for (auto _ : state) {
    PROCMOVE(top ? 4 : 3);
    top = !top;
    loadBuffer(1);
    benchmark::DoNotOptimize(vars().text("CRECP"));
  }
  closeWeighingScreen(1);
}
BENCHMARK(BM_JumpToFirstAndLast)->Unit(benchmark::kMillisecond);

}  // namespace
