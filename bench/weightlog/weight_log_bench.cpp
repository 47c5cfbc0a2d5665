// The weight log at 400,000 entries (WB_BENCH_RECORDS overrides): reading
// and checking the whole chain with each weighing's entries found as verify
// finds them, one append at its end, made durable as a weighing's save
// makes it, and a ticket's look for its entries: the first of a process
// (the whole log) and one after an append (what was appended).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "weightlog/weight_log.h"
#include "weightlog/weight_log_check.h"
#include "weightlog/weight_log_index.h"

namespace {

using namespace wb;

std::uint64_t entries() {
  const char* e = std::getenv("WB_BENCH_RECORDS");
  return e ? std::strtoull(e, nullptr, 10) : 400000;
}

WeightEntry sample(std::uint64_t i) {
  WeightEntry e;
  e.date = "202612" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
  e.time = "10:15:30";
  e.station = "SCALE-" + std::to_string(i % 3 + 1);
  e.user = "CLERK";
  e.kind = "TRK0" + std::to_string(i % 5 + 1);
  e.ticket = std::to_string(100000 + i / 2);
  e.direction = i % 2 ? "OUT" : "IN";
  e.weight = std::to_string(5000 + (i * 7919) % 30000);
  e.unit = "KG";
  e.source = std::string(kSourceIndicator);
  e.port = "COM1";
  e.frameFormat = "F1";
  e.rawFrame = "\x02+0" + e.weight + "kg\r\n";
  return e;
}

// Written once per process, chained as the appends would chain it.
const std::string& logFile() {
  static const std::string path = [] {
    const std::string d =
        std::filesystem::temp_directory_path().string() + "/wbbench-wlog-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/wbbench-wlog-" +
                                  std::to_string(::getpid()));
    });
    std::string content(kWeightLogHeader), previous(kChainStart);
    for (std::uint64_t i = 1; i <= entries(); ++i) {
      WeightEntry e = sample(i);
      e.number = i;
      e.hash = chainHash(previous, entryBody(e));
      previous = e.hash;
      content += entryLine(e);
    }
    std::ofstream(d + "/WEIGHT.LOG", std::ios::binary) << content;
    return d + "/WEIGHT.LOG";
  }();
  return path;
}

void BM_VerifyWholeLog(benchmark::State& state) {
  const std::string& path = logFile();
  for (auto _ : state) {
    std::string content;
    if (!readWeightLog(path, content)) state.SkipWithError("cannot read the log");
    WeightLogIndex weighings;
    const LogCheck check = checkWeightLog(content, [&](const WeightEntry& e) { weighings.see(e); });
    if (check.firstBreak || check.entries < entries()) state.SkipWithError("the chain breaks");
    if (weighings.size() != entries()) state.SkipWithError("weighings lost");  // every entry its own
    benchmark::DoNotOptimize(check.entries);
  }
  state.counters["entries"] = static_cast<double>(entries());
}
BENCHMARK(BM_VerifyWholeLog)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AppendAtTheEnd(benchmark::State& state) {
  const std::string& path = logFile();
  std::uint64_t i = 0;
  for (auto _ : state) {
    WeightEntry e = sample(++i);
    if (!appendWeightEntry(path, e).ok()) state.SkipWithError("append failed");
  }
}
BENCHMARK(BM_AppendAtTheEnd)->Unit(benchmark::kMillisecond);

void BM_FirstLookOfAProcess(benchmark::State& state) {
  const std::string& path = logFile();
  for (auto _ : state)
    // The log's last weigh-in: no append of the other phases names its ticket.
    if (loggedWeights(path, "TRK0" + std::to_string(entries() % 5 + 1), std::to_string(100000 + entries() / 2))
            .in.number != entries())
      state.SkipWithError("entry not found");
}
BENCHMARK(BM_FirstLookOfAProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LookAfterAnAppend(benchmark::State& state) {
  const std::string& path = logFile();
  std::uint64_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WeightEntry e = sample(++i);
    e.ticket = "900000";
    e.direction = "IN";
    if (!appendWeightEntry(path, e).ok()) state.SkipWithError("append failed");
    state.ResumeTiming();
    if (loggedWeights(path, e.kind, "900000").in.number != e.number) state.SkipWithError("entry not found");
  }
}
BENCHMARK(BM_LookAfterAnAppend)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
