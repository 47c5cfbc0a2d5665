// Work-area figures on the weighing table with its three orders open, in
// shared mode with the lock convention (every index call under its index
// lock), as several workstations run:
//   - append 200,000 records: append blank, write the fields, commit and
//     unlock every 1,000 appends (under the file lock);
//   - 100,000 random full-key seeks on order 2;
//   - a full walk (go top, skip to EOF) of each order;
//   - a rebuild of all three orders with the table exclusive;
//   - single appends each committed (fdatasync), as a screen saves;
//   - with the table and its orders open exclusively, as reports,
//     reindexing and packing open them: the walk of each order, 100,000
//     seeks, a sequential read, 1,000,000 random gotos with a read, and a
//     report-style walk (an order, a relation to a code table, a filter and
//     three expressions per record); the sequential read and the random
//     gotos in shared mode too.
// WB_BENCH_RECORDS overrides the 200,000 records.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "storage/catalog/storage_init.h"
#include "storage/core/file_system.h"
#include "storage/table/work_areas.h"
#include "weighing.h"

namespace {

using namespace wb;
using wb::bench::fillRecord;
using wb::bench::kWeighingKeys;
using wb::bench::weighingLayout;

std::uint32_t records() {
  const char* e = std::getenv("WB_BENCH_RECORDS");
  return e ? static_cast<std::uint32_t>(std::strtoul(e, nullptr, 10)) : 200000;
}

std::string folder() {
  static std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/wbbench-wa-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/wbbench-wa-" +
                                  std::to_string(::getpid()));
    });
    return d;
  }();
  return dir;
}

const char* const kIndexFiles[3] = {"W1", "W12", "W13"};

std::string indexPath(const std::string& base, int n) { return base + kIndexFiles[n]; }

// A new table `base`.DBF with the three (empty) index files beside it.
void createIndexed(const std::string& base) {
  initStorage();
  createTable(base + "W", weighingLayout());
  WorkAreas w;
  w.open(base + "W", "wdata", OpenMode::Exclusive);
  for (int n = 0; n < 3; ++n) w.cur().createIndex(indexPath(base, n), kWeighingKeys[n]);
}

void openIndexed(WorkAreas& w, const std::string& base, OpenMode mode = OpenMode::Shared) {
  initStorage();
  if (!w.open(base + "W", "wdata", mode)) std::abort();
  for (int n = 0; n < 3; ++n) w.cur().orderListAdd(indexPath(base, n));
}

// The table of the read figures, built once: appended exclusively, the
// orders built afterwards.
const std::string& filled() {
  static std::string base = [] {
    std::string b = folder() + "/F";
    initStorage();
    createTable(b + "W", weighingLayout());
    WorkAreas w;
    w.open(b + "W", "wdata", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    for (std::uint32_t i = 0; i < records(); ++i) {
      a.appendBlank();
      fillRecord(a, i);
    }
    for (int n = 0; n < 3; ++n) a.createIndex(indexPath(b, n), kWeighingKeys[n]);
    return b;
  }();
  return base;
}

void BM_AppendIndexed(benchmark::State& state) {
  const std::uint32_t n = records();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string base = folder() + "/A" + std::to_string(run++);
    createIndexed(base);
    state.ResumeTiming();
    WorkAreas w;
    openIndexed(w, base);
    WorkArea& a = w.cur();
    for (std::uint32_t i = 0; i < n;) {
      if (!a.lockFile()) std::abort();
      for (std::uint32_t k = 0; k < 1000 && i < n; ++k, ++i) {
        if (!a.appendBlank()) std::abort();
        fillRecord(a, i);
      }
      w.commitAll();
      w.unlockAll();
    }
    state.PauseTiming();
    for (int o = 1; o <= 3; ++o)
      if (a.orderAt(o)->count() != n) state.SkipWithError("an order lost keys");
    w.closeAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendIndexed)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

OpenMode modeArg(std::int64_t a) { return a ? OpenMode::Exclusive : OpenMode::Shared; }
const char* modeName(std::int64_t a) { return a ? "exclusive" : "shared"; }

// state.range(0): 1 reads a field of each record found (the record is read
// from the file on first use after a move), 0 only positions.
// state.range(1): 1 exclusive, 0 shared.
void BM_SeekOrder2(benchmark::State& state) {
  const bool reading = state.range(0) != 0;
  WorkAreas w;
  openIndexed(w, filled(), modeArg(state.range(1)));
  WorkArea& a = w.cur();
  a.setOrder(2);
  std::mt19937 rng(42);
  std::uniform_int_distribution<std::uint32_t> pick(1, a.recordCount());
  std::vector<Value> keys;
  for (int i = 0; i < 100000; ++i) {
    a.goTo(pick(rng));
    keys.push_back(Value(DTOS(a.field("DAYIN").dateValue()) + a.field("TMIN").text() + a.field("TICKET").text()));
  }
  const int ticket = a.fieldIndex("TICKET");
  for (auto _ : state) {
    std::uint32_t found = 0;
    for (const Value& k : keys) {
      found += a.seek(k);
      if (reading) benchmark::DoNotOptimize(a.fieldBytes(ticket));
    }
    if (found != keys.size()) state.SkipWithError("a key was not found");
  }
  state.SetLabel(std::string(modeName(state.range(1))) + (reading ? ", reading a field" : ""));
}
BENCHMARK(BM_SeekOrder2)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Args: the order, 1 to read a field of every record on the way, and 1
// for exclusive use.
void BM_WalkOrder(benchmark::State& state) {
  const bool reading = state.range(1) != 0;
  WorkAreas w;
  openIndexed(w, filled(), modeArg(state.range(2)));
  WorkArea& a = w.cur();
  a.setOrder(static_cast<int>(state.range(0)));
  const int ticket = a.fieldIndex("TICKET");
  for (auto _ : state) {
    std::uint32_t count = 0;
    for (a.goTop(); !a.eof(); a.skip()) {
      ++count;
      if (reading) benchmark::DoNotOptimize(a.fieldBytes(ticket));
    }
    if (count != records()) state.SkipWithError("the walk lost records");
  }
  state.SetLabel(std::string(kWeighingKeys[state.range(0) - 1]) + ", " + modeName(state.range(2)) +
                 (reading ? ", reading a field" : ""));
}
BENCHMARK(BM_WalkOrder)
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({3, 0, 0})
    ->Args({2, 1, 0})
    ->Args({1, 0, 1})
    ->Args({2, 0, 1})
    ->Args({3, 0, 1})
    ->Args({2, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The whole table in record order, one field read per record. Arg: 1
// exclusive, 0 shared.
void BM_SequentialRead(benchmark::State& state) {
  WorkAreas w;
  openIndexed(w, filled(), modeArg(state.range(0)));
  WorkArea& a = w.cur();
  a.setOrder(0);
  const int ticket = a.fieldIndex("TICKET");
  for (auto _ : state) {
    std::uint32_t count = 0;
    for (a.goTop(); !a.eof(); a.skip()) {
      ++count;
      benchmark::DoNotOptimize(a.fieldBytes(ticket));
    }
    if (count != records()) state.SkipWithError("the read lost records");
  }
  state.SetLabel(modeName(state.range(0)));
}
BENCHMARK(BM_SequentialRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 1,000,000 gotos to random records, each reading a field. Arg: 1
// exclusive, 0 shared.
void BM_RandomGoto(benchmark::State& state) {
  WorkAreas w;
  openIndexed(w, filled(), modeArg(state.range(0)));
  WorkArea& a = w.cur();
  a.setOrder(0);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> pick(1, a.recordCount());
  std::vector<std::uint32_t> targets(1000000);
  for (auto& t : targets) t = pick(rng);
  const int ticket = a.fieldIndex("TICKET");
  for (auto _ : state) {
    for (std::uint32_t r : targets) {
      a.goTo(r);
      benchmark::DoNotOptimize(a.fieldBytes(ticket));
    }
    if (a.recno() != targets.back()) state.SkipWithError("a goto went astray");
  }
  state.SetLabel(modeName(state.range(0)));
}
BENCHMARK(BM_RandomGoto)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The code table of the parties the weighings name (C0 .. C699).
const std::string& companies() {
  static std::string base = [] {
    initStorage();
    std::string b = folder() + "/CMP";
    createTable(b, {DbfField{"CODE", 'C', 10, 0, 0}, DbfField{"NAME", 'C', 40, 0, 0}});
    WorkAreas w;
    w.open(b, "company", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    for (int i = 0; i < 700; ++i) {
      a.appendBlank();
      a.setField("CODE", Value("C" + std::to_string(i)));
      a.setField("NAME", Value("Party " + std::to_string(i) + " Co., Ltd."));
    }
    a.createIndex(b, "CODE");
    return b;
  }();
  return base;
}

// A report's walk: the weighings in date order, each related to its party
// in the code table, a filter on the record, and three expressions (a
// field, a sum over fields, the party's name through the relation) made
// per record that passes. Arg: 1 exclusive, 0 shared.
void BM_ReportWalk(benchmark::State& state) {
  const OpenMode mode = modeArg(state.range(0));
  WorkAreas w;
  w.select(0);
  if (!w.open(companies(), "company", mode)) std::abort();
  w.cur().orderListAdd(companies());
  w.select(0);
  openIndexed(w, filled(), mode);
  WorkArea& a = w.cur();
  a.setOrder(2);
  a.setRelation("company", "COMPANY");
  Condition keep = a.condition("ACCOUNT = \"S\" .AND. WIN - WOUT > 13000");
  const CompiledText cols[3] = {compileText("TRUCK"), compileText("WIN - WOUT + ADJ_W1"), compileText("company->NAME")};
  for (auto _ : state) {
    std::uint32_t printed = 0;
    double total = 0;
    for (a.goTop(); !a.eof(); a.skip()) {
      if (!keep()) continue;
      ++printed;
      benchmark::DoNotOptimize(a.evaluate(cols[0]));
      total += a.evaluate(cols[1]).number();
      if (a.evaluate(cols[2]).text().empty()) state.SkipWithError("the relation found no party");
    }
    if (printed == 0 || total <= 0) state.SkipWithError("the filter let nothing through");
    state.counters["printed"] = printed;
  }
  state.SetLabel(modeName(state.range(0)));
}
BENCHMARK(BM_ReportWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReindexExclusive(benchmark::State& state) {
  WorkAreas w;
  openIndexed(w, filled(), OpenMode::Exclusive);
  WorkArea& a = w.cur();
  for (auto _ : state) a.reindex();
  for (int o = 1; o <= 3; ++o)
    if (a.orderAt(o)->count() != records()) state.SkipWithError("an order lost keys");
}
BENCHMARK(BM_ReindexExclusive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One weighing saved as a screen saves it: append, fields, commit (the
// table and the three orders made durable), unlock.
void BM_AppendEachCommitted(benchmark::State& state) {
  std::string base = folder() + "/S";
  for (const char* f : {"W.DBF", "W1.NTX", "W12.NTX", "W13.NTX"}) copyFile(filled() + f, base + f);
  WorkAreas w;
  openIndexed(w, base);
  WorkArea& a = w.cur();
  std::uint32_t i = a.recordCount();
  for (auto _ : state) {
    if (!a.appendBlank()) std::abort();
    fillRecord(a, i++);
    a.commit();
    a.unlock();
  }
}
BENCHMARK(BM_AppendEachCommitted)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

// What BM_AppendEachCommitted is measured against: one record's bytes
// written to a file and made durable, as one fdatasync.
void BM_FdatasyncAlone(benchmark::State& state) {
  const std::string path = folder() + "/sync.bin";
  int fd = fileSystem().open(path, kOpenReadWrite | kOpenCreate);
  if (fd < 0) std::abort();
  const std::string rec(538, 'x');
  std::uint64_t at = 0;
  for (auto _ : state) {
    if (!writeFully(fd, rec.data(), rec.size(), at)) std::abort();
    at += rec.size();
    if (fileSystem().sync(fd, true) != 0) std::abort();
  }
  fileSystem().close(fd);
}
BENCHMARK(BM_FdatasyncAlone)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

}  // namespace
