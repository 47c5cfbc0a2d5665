// The weight log at 400,000 entries (WB_BENCH_RECORDS overrides): reading
// and checking the whole chain, and one append at its end, made durable
// as a weighing's save makes it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "weightlog/weight_log.h"
#include "weightlog/weight_log_check.h"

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
    const LogCheck check = checkWeightLog(content);
    if (check.firstBreak || check.entries < entries()) state.SkipWithError("the chain breaks");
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

}  // namespace
