// Table engine figures on the weighing layout: appending in shared mode
// with a lock and a commit per 1,000 records, a full sequential read, and
// random goto + field reads. WB_BENCH_RECORDS overrides the 200,000
// records (the table is built in a temporary folder).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "storage/core/text.h"
#include "storage/table/work_areas.h"
#include "weighing.h"

namespace {

using namespace wb;
using wb::bench::fillRecord;
using wb::bench::weighingLayout;

std::uint32_t records() {
  const char* e = std::getenv("WB_BENCH_RECORDS");
  return e ? static_cast<std::uint32_t>(std::strtoul(e, nullptr, 10)) : 200000;
}

std::string folder() {
  static std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/wbbench-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/wbbench-" +
                                  std::to_string(::getpid()));
    });
    return d;
  }();
  return dir;
}

// Appends `n` records in shared mode, 1,000 per file lock and commit.
void appendTable(const std::string& path, std::uint32_t n) {
  createTable(path, weighingLayout());
  WorkAreas w;
  w.open(path, "wdata", OpenMode::Shared);
  WorkArea& a = w.cur();
  for (std::uint32_t i = 0; i < n;) {
    a.lockFile();
    for (std::uint32_t k = 0; k < 1000 && i < n; ++k, ++i) {
      a.appendBlank();
      fillRecord(a, i);
    }
    w.commitAll();
    w.unlockAll();
  }
}

const std::string& readTable() {
  static std::string path = [] {
    std::string p = folder() + "/READ.DBF";
    appendTable(p, records());
    return p;
  }();
  return path;
}

void BM_AppendShared(benchmark::State& state) {
  std::uint32_t n = records();
  for (auto _ : state) appendTable(folder() + "/APPEND.DBF", n);
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendShared)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SequentialRead(benchmark::State& state) {
  WorkAreas w;
  w.open(readTable(), "wdata", OpenMode::Shared);
  WorkArea& a = w.cur();
  int ticket = a.fieldIndex("TICKET"), qty = a.fieldIndex("QTY"), day = a.fieldIndex("DAYIN");
  std::uint64_t seen = 0;
  for (auto _ : state) {
    double sum = 0;
    for (a.goTop(); !a.eof(); a.skip()) {
      benchmark::DoNotOptimize(a.fieldBytes(ticket));
      sum += a.field(qty).number();
      benchmark::DoNotOptimize(a.field(day));
      ++seen;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RandomGoto(benchmark::State& state) {
  WorkAreas w;
  w.open(readTable(), "wdata", OpenMode::Shared);
  WorkArea& a = w.cur();
  std::uint32_t n = a.recordCount();
  int qty = a.fieldIndex("QTY"), truck = a.fieldIndex("TRUCK");
  std::mt19937 rng(42);
  std::uniform_int_distribution<std::uint32_t> pick(1, n);
  for (auto _ : state) {
    a.goTo(pick(rng));
    benchmark::DoNotOptimize(a.field(qty));
    benchmark::DoNotOptimize(a.field(truck));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomGoto)->UseRealTime();

}  // namespace
