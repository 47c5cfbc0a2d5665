// The money screens' logic on 200,000 documents: opening a screen's tables
// on the last document shown (target under 300 ms), the next or previous
// document (under 20 ms), and the payment's selection list of a seller
// with 2,000 open purchases among 200,000 (under 500 ms).

#include <benchmark/benchmark.h>

#include "money/line_selection.h"
#include "money/loan_document.h"
#include "money/money_document.h"
#include "money/money_tables.h"
#include "money_installation.h"
#include "weighing/core/navigation.h"

namespace {

using namespace wb;
using wb::bench::installation;

void BM_OpenPaymentScreen(benchmark::State& state) {
  installation().payments();
  for (auto _ : state) {
    openMoneyScreen(1, 6);
    MNDISP(1);
    benchmark::DoNotOptimize(vars().text("CPOSITION"));
    closeMoneyScreen(1);
  }
}
BENCHMARK(BM_OpenPaymentScreen)->Unit(benchmark::kMillisecond);

void BM_NextPayment(benchmark::State& state) {
  installation().payments();
  openMoneyScreen(1, 6);
  PROCMOVE(4);
  for (auto _ : state) {
    PROCMOVE(1);
    MNDISP(1);
    benchmark::DoNotOptimize(vars().text("CTICKET"));
  }
  closeMoneyScreen(1);
}
BENCHMARK(BM_NextPayment)->Unit(benchmark::kMillisecond);

void BM_SelectionOf2000OpenPurchases(benchmark::State& state) {
  installation().payments();
  openMoneyScreen(1, 6);
  PROCMOVE(4);  // the seller's payment
  std::uint32_t rows = 0;
  for (auto _ : state) {
    openSelection(1);
    if (WorkArea* s = areas().find("DataSel")) rows = s->recordCount();
    closeSelection();
  }
  closeMoneyScreen(1);
  if (rows != wb::bench::kOpenItems) state.SkipWithError("the list does not hold the seller's open purchases");
}
BENCHMARK(BM_SelectionOf2000OpenPurchases)->Unit(benchmark::kMillisecond);

void BM_OpenLoanScreen(benchmark::State& state) {
  installation().loans();
  for (auto _ : state) {
    openLoanScreen(3, 6);
    showLoan(3);
    benchmark::DoNotOptimize(vars().text("CPOSITION"));
    closeLoanScreen(3);
  }
}
BENCHMARK(BM_OpenLoanScreen)->Unit(benchmark::kMillisecond);

void BM_PreviousLoan(benchmark::State& state) {
  installation().loans();
  openLoanScreen(3, 6);
  for (auto _ : state) {
    PROCMOVE(2);
    if (areas().cur().bof()) PROCMOVE(3);
    showLoan(3);
    benchmark::DoNotOptimize(vars().text("CTICKET"));
  }
  closeLoanScreen(3);
}
BENCHMARK(BM_PreviousLoan)->Unit(benchmark::kMillisecond);

}  // namespace
