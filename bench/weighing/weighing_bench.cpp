// Opening a weighing screen's tables and moving through a weighing table
// of 200,000 records, as the operator waits for them: the tables opened
// with their relations and the display of the last record, then one record
// back (PROCMOVE and the display of TRDISP); each for kinds 1-5. And the
// purchase-order list of a sale's remark 4 over 200,000 orders.

#include <benchmark/benchmark.h>

#include "installation.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/navigation.h"
#include "weighing/core/orders.h"
#include "weighing/core/screen_tables.h"

namespace {

using namespace wb;
using wb::bench::installation;

void BM_OpenWeighingScreen(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  installation().weighings(kind);
  for (auto _ : state) {
    openWeighingScreen(kind, 6);
    benchmark::DoNotOptimize(vars().text("CRECP"));
    closeWeighingScreen(kind);
  }
}
BENCHMARK(BM_OpenWeighingScreen)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_MoveToThePreviousRecord(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  installation().weighings(kind);
  openWeighingScreen(kind, 6);
  for (auto _ : state) {
    PROCMOVE(2);
    if (areas().cur().bof()) PROCMOVE(3);
    loadBuffer(kind);
    benchmark::DoNotOptimize(vars().text("CRECP"));
  }
  closeWeighingScreen(kind);
}
BENCHMARK(BM_MoveToThePreviousRecord)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// A partial order number: the list of the customer's 2,000 orders for the
// product, positioned on the nearest one.
void BM_OrderList(benchmark::State& state) {
  installation().weighings(3);
  installation().orders();
  vars().set("CORCTRL", std::string("1"));
  openWeighingScreen(3, 6);
  vars().set("CCOMPANY", std::string("C0042"));
  vars().set("CPRODUCT", std::string("P001"));
  vars().set("CREMARK4", std::string("PO-0012"));
  std::size_t rows = 0;
  for (auto _ : state) {
    const OrderLookup found = findOrder();
    rows = found.rows.size();
    benchmark::DoNotOptimize(found.start);
  }
  closeWeighingScreen(3);
  if (rows != wb::bench::kOrdersPerCustomer) state.SkipWithError("the list does not hold the customer's orders");
}
BENCHMARK(BM_OrderList)->Unit(benchmark::kMillisecond);

void BM_JumpToFirstAndLast(benchmark::State& state) {
  installation().weighings(1);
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
