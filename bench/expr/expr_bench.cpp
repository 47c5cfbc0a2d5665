// The evaluator's speed on the texts the system evaluates most: index keys
// (every append, every key-field write, every reindexed record), relation
// keys (every movement of a parent) and report columns.

#include <benchmark/benchmark.h>

#include "fake_scope.h"
#include "storage/expr/expr.h"

namespace {

using wb::Value;
using wb::testing::FakeScope;

// The key texts of the catalog's indexes.
const char* const kKeyTexts[] = {
    "code",
    "code+whouse",
    "company+product+code",
    "dtos(date)+ticket",
    "dtos(date)+time",
    "DTOS(DAYIN)+TMIN+TICKET",
    "STAT+TRUCK",
    "COMPANY+ACCOUNT",
    "Indent+Record",
    "indent",
};

struct Station {
  FakeScope scope;
  wb::VarStore vars;
  wb::EvalContext ctx;
  Station() {
    using F = FakeScope::FieldDef;
    scope.addArea("wdata", {F{"TICKET", 'C', 8}, F{"DAYIN", 'D', 8}, F{"TMIN", 'C', 5}, F{"COMPANY", 'C', 6},
                            F{"PRODUCT", 'C', 6}, F{"CODE", 'C', 6}, F{"WIN", 'N', 8}, F{"WOUT", 'N', 8},
                            F{"REMARK1", 'C', 40}, F{"TRUCK", 'C', 10}});
    scope.append({Value("00012345"), Value::date(wb::makeDate(2024, 3, 5)), Value("08:30"), Value("C001"), Value("P01"),
                  Value("K1"), Value(32150), Value(11020), Value(wb::th("ข้าวเปลือกเจ้า ความชื้น 15%")), Value("70-1234")});
    ctx.data = &scope;
    ctx.vars = &vars;
  }
};

void BM_CompileKeyTexts(benchmark::State& state) {
  for (auto _ : state)
    for (const char* t : kKeyTexts) benchmark::DoNotOptimize(wb::compileUncached(t));
  state.SetItemsProcessed(state.iterations() * std::size(kKeyTexts));
}
BENCHMARK(BM_CompileKeyTexts);

void BM_CompileCached(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wb::compile("DTOS(DAYIN)+TMIN+TICKET"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileCached);

void evalOnRecord(benchmark::State& state, const char* text) {
  Station s;
  auto e = wb::compile(text);
  for (auto _ : state) benchmark::DoNotOptimize(e->eval(s.ctx));
  state.SetItemsProcessed(state.iterations());
}

void BM_EvalDateTimeTicketKey(benchmark::State& state) { evalOnRecord(state, "DTOS(DAYIN)+TMIN+TICKET"); }
BENCHMARK(BM_EvalDateTimeTicketKey);

void BM_EvalCompanyProductCodeKey(benchmark::State& state) { evalOnRecord(state, "company+product+code"); }
BENCHMARK(BM_EvalCompanyProductCodeKey);

void BM_EvalRelationKey(benchmark::State& state) { evalOnRecord(state, "wdata->company"); }
BENCHMARK(BM_EvalRelationKey);

// A report column: the net weight formatted, a cut of the remark, joined.
void BM_EvalReportColumn(benchmark::State& state) {
  evalOnRecord(state,
               "TRANSFORM(ABS(WIN-WOUT),\"999,999\")+\" \"+SUBSTR(REMARK1,1,20)+\" \"+TRANSFORM(WIN,\"99,999.99\")");
}
BENCHMARK(BM_EvalReportColumn);

// The same key through the cache by text, as a caller without a compiled
// handle does.
void BM_EvaluateByText(benchmark::State& state) {
  Station s;
  for (auto _ : state) benchmark::DoNotOptimize(wb::evaluate("DTOS(DAYIN)+TMIN+TICKET", s.ctx));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateByText);

}  // namespace
