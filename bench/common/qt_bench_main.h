#pragma once
// main() of the benchmarks that open windows: an application on the
// offscreen platform unless another is asked for, then the benchmarks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

namespace wb::bench {

inline int runQtBenchmarks(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace wb::bench
