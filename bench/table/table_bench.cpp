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

namespace {

using namespace wb;

std::uint32_t records() {
  const char* e = std::getenv("WB_BENCH_RECORDS");
  return e ? static_cast<std::uint32_t>(std::strtoul(e, nullptr, 10)) : 200000;
}

DbfField f(const char* n, char t, int w, int d = 0) { return DbfField{n, t, w, d, 0}; }

// The weighing tables' fields, widths as installations have them.
std::vector<DbfField> weighingLayout() {
  return {f("STAT", 'C', 1), f("TICKET", 'C', 6), f("TRUCK", 'C', 20), f("COMPANY", 'C', 10),
          f("PRODUCT", 'C', 10), f("WHOUSE", 'C', 10), f("UNIT", 'C', 10), f("MOISTURE", 'C', 10),
          f("MIXTURE", 'C', 10), f("QUALITY", 'C', 10), f("REMARK1", 'C', 40), f("REMARK2", 'C', 40),
          f("REMARK3", 'C', 40), f("REMARK4", 'C', 40), f("DAYIN", 'D', 8), f("TMIN", 'C', 5),
          f("WIN", 'N', 10), f("DAYOUT", 'D', 8), f("TMOUT", 'C', 5), f("WOUT", 'N', 10),
          f("ADJ_W1", 'N', 12, 2), f("ADJ_W2", 'N', 12, 2), f("ADJ_W3", 'N', 12, 2),
          f("ADJ_M1", 'N', 12, 2), f("ADJ_M2", 'N', 12, 2), f("ADJ_M3", 'N', 12, 2),
          f("RATE", 'N', 10, 3), f("QTY", 'N', 12, 2), f("PRICE", 'N', 12, 3), f("AMOUNT", 'N', 14, 2),
          f("CASH", 'N', 14, 2), f("DRCR", 'N', 14, 2), f("CHEQUE", 'N', 14, 2), f("CHQ_NO", 'C', 15),
          f("CHQ_BANK", 'C', 30), f("CLEAR", 'N', 14, 2), f("ACCOUNT", 'C', 1), f("STAFF", 'C', 10),
          f("PRINT", 'N', 2)};
}

std::string folder() {
  static std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/wbbench-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/wbbench-" + std::to_string(::getpid())); });
    return d;
  }();
  return dir;
}

void fillRecord(WorkArea& a, std::uint32_t i) {
  char ticket[8];
  std::snprintf(ticket, sizeof ticket, "%06u", i % 1000000);
  a.setField("STAT", Value("2"));
  a.setField("TICKET", Value(ticket));
  a.setField("TRUCK", Value("82-" + std::to_string(1000 + i % 9000) + " " + th("กท")));
  a.setField("COMPANY", Value("C" + std::to_string(i % 700)));
  a.setField("PRODUCT", Value("CORN"));
  a.setField("DAYIN", Value::date(makeDate(2024, 1, 1) + static_cast<Date>(i / 300)));
  a.setField("TMIN", Value("08:15"));
  a.setField("WIN", Value(20000.0 + i % 5000));
  a.setField("WOUT", Value(8000.0 + i % 3000));
  a.setField("QTY", Value(12000.0 - (i % 700) / 4.0));
  a.setField("PRICE", Value(9.425));
  a.setField("AMOUNT", Value(113100.0 + (i % 1000) / 100.0));
  a.setField("STAFF", Value("ADMIN"));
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
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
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
