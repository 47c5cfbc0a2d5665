// Index-level figures on the weighing table's three orders, in shared mode
// with the lock convention (every call under its index lock): inserting the
// keys of 200,000 appended records with an fdatasync per 1,000, random
// full-key seeks on order 2, a full walk by next(), the bulk build, and
// random inserts and removes, single inserts each made durable as a
// screen's save does.
// WB_BENCH_RECORDS overrides the 200,000.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "storage/core/date.h"
#include "storage/index/ntx_order.h"

namespace {

using namespace wb;

std::uint32_t records() {
  const char* e = std::getenv("WB_BENCH_RECORDS");
  return e ? static_cast<std::uint32_t>(std::strtoul(e, nullptr, 10)) : 200000;
}

std::string folder() {
  static std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/wbbench-ntx-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/wbbench-ntx-" +
                                  std::to_string(::getpid()));
    });
    return d;
  }();
  return dir;
}

struct OrderDef {
  const char* file;
  const char* keyText;
  int keySize;
};
// Order numbers 1, 2, 3 of the weighing tables.
const OrderDef kOrders[] = {
    {"WDATA1.NTX", "STAT+TRUCK", 21},
    {"WDATA12.NTX", "DTOS(DAYIN)+TMIN+TICKET", 19},
    {"WDATA13.NTX", "COMPANY+ACCOUNT", 11},
};

// Record i of a weighing table as appended day after day: about 200
// weighings a day, times rising through the day, tickets in order, plates
// and parties repeating.
std::string keyOf(int order, std::uint32_t i) {
  char buf[64];
  switch (order) {
    case 0:
      std::snprintf(buf, sizeof buf, "2%-20s", ("82-" + std::to_string(1000 + (i * 7919u) % 5000)).c_str());
      break;
    case 1: {
      std::uint32_t minute = (i % 200) * 7 % 1440;
      std::snprintf(buf, sizeof buf, "%s%02u:%02u%06u", DTOS(makeDate(2020, 1, 1) + i / 200).c_str(), minute / 60,
                    minute % 60, i % 1000000);
      break;
    }
    default: std::snprintf(buf, sizeof buf, "C%04u     %c", (i * 104729u) % 700, i % 3 ? '1' : ' '); break;
  }
  return buf;
}

std::string built(int order, std::uint32_t n) {
  std::string path = folder() + "/B" + kOrders[order].file;
  NtxBuilder b({kOrders[order].keyText, kOrders[order].keySize, 0, false, false, ""});
  b.reserve(n);
  for (std::uint32_t i = 1; i <= n; ++i) b.add(keyOf(order, i), i);
  b.write(path);
  return path;
}

// Bulk build of one order over 200,000 records (sort + write + fsync).
void BM_BulkBuild(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const std::uint32_t n = records();
  std::vector<std::pair<std::string, std::uint32_t>> keys;
  for (std::uint32_t i = 1; i <= n; ++i) keys.emplace_back(keyOf(order, i), i);
  for (auto _ : state) {
    NtxBuilder b({kOrders[order].keyText, kOrders[order].keySize, 0, false, false, ""});
    b.reserve(n);
    for (auto& [k, r] : keys) b.add(k, r);
    b.write(folder() + "/build.ntx");
  }
  state.SetLabel(kOrders[order].keyText);
}
BENCHMARK(BM_BulkBuild)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The index side of appending 200,000 records with all three orders open:
// each record's three keys inserted under the update lock, an fdatasync of
// every order per 1,000 records (a commit).
void BM_AppendThreeOrders(benchmark::State& state) {
  const std::uint32_t n = records();
  for (auto _ : state) {
    std::vector<std::unique_ptr<NtxOrder>> orders;
    for (const OrderDef& d : kOrders) {
      std::string path = folder() + "/A" + d.file;
      createNtx(path, {d.keyText, d.keySize, 0, false, false, ""}, {});
      orders.push_back(NtxOrder::open(path));
    }
    for (std::uint32_t i = 1; i <= n; ++i) {
      for (int o = 0; o < 3; ++o) orders[o]->insert({keyOf(o, i), i});
      if (i % 1000 == 0)
        for (auto& o : orders) o->sync();
    }
    state.counters["pages"] = static_cast<double>(orders[1]->verify().treePages);
  }
}
BENCHMARK(BM_AppendThreeOrders)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with each commit's 1,000 keys handed to an order in one
// update() call: one update lock and one write of the changed pages and
// the header per order and commit.
void BM_AppendThreeOrdersBatched(benchmark::State& state) {
  const std::uint32_t n = records();
  for (auto _ : state) {
    std::vector<std::unique_ptr<NtxOrder>> orders;
    for (const OrderDef& d : kOrders) {
      std::string path = folder() + "/C" + d.file;
      createNtx(path, {d.keyText, d.keySize, 0, false, false, ""}, {});
      orders.push_back(NtxOrder::open(path));
    }
    std::vector<OrderKey> pending[3];
    for (std::uint32_t i = 1; i <= n; ++i) {
      for (int o = 0; o < 3; ++o) pending[o].push_back({keyOf(o, i), i});
      if (i % 1000 == 0 || i == n) {
        for (int o = 0; o < 3; ++o) {
          orders[o]->update({}, pending[o]);
          pending[o].clear();
          orders[o]->sync();
        }
      }
    }
  }
}
BENCHMARK(BM_AppendThreeOrdersBatched)->Unit(benchmark::kMillisecond)->Iterations(1);

// 50,000 inserts at random places of a built order 1, then their removal.
void BM_RandomInsertRemove(benchmark::State& state) {
  const std::uint32_t n = records();
  auto order = NtxOrder::open(built(0, n));
  std::mt19937 rng(7);
  std::vector<OrderKey> keys;
  for (std::uint32_t i = 0; i < 50000; ++i) keys.push_back({keyOf(0, rng()), n + 1 + i});
  for (auto _ : state) {
    for (const OrderKey& k : keys) order->insert(k);
    for (const OrderKey& k : keys) order->remove(k);
  }
  if (order->count() != n) state.SkipWithError("count changed");
}
BENCHMARK(BM_RandomInsertRemove)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 random full-key seeks on order 2.
void BM_RandomSeeks(benchmark::State& state) {
  const std::uint32_t n = records();
  auto order = NtxOrder::open(built(1, n));
  std::mt19937 rng(42);
  std::vector<std::string> keys;
  for (int i = 0; i < 100000; ++i) keys.push_back(keyOf(1, 1 + rng() % n));
  for (auto _ : state) {
    std::uint32_t found = 0;
    for (const std::string& k : keys) found += order->seek(k, false).found;
    if (found != keys.size()) state.SkipWithError("a key was not found");
  }
}
BENCHMARK(BM_RandomSeeks)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full walk of one order as a work area skips: first(), then next() from
// the current entry, each call under the read lock.
void BM_FullWalk(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const std::uint32_t n = records();
  auto o = NtxOrder::open(built(order, n));
  for (auto _ : state) {
    std::uint32_t count = 0;
    for (auto e = o->first(); e; e = o->next(*e)) ++count;
    if (count != n) state.SkipWithError("walk lost entries");
  }
  state.SetLabel(kOrders[order].keyText);
}
BENCHMARK(BM_FullWalk)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// One insert into each order made durable at once, as a screen's save.
void BM_InsertWithSync(benchmark::State& state) {
  const std::uint32_t n = records();
  std::vector<std::unique_ptr<NtxOrder>> orders;
  for (int o = 0; o < 3; ++o) orders.push_back(NtxOrder::open(built(o, n)));
  std::uint32_t i = n;
  for (auto _ : state) {
    ++i;
    for (int o = 0; o < 3; ++o) {
      orders[o]->insert({keyOf(o, i), i});
      orders[o]->sync();
    }
  }
}
BENCHMARK(BM_InsertWithSync)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
