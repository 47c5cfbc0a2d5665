// XROUND, picture formatting and the Windows-874 conversion run for every shown field on every
// refresh of a screen; BAHT for every printed amount.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shell/core/baht.h"
#include "shell/core/number_helpers.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/picture/picture.h"

namespace {

std::vector<double> amounts() {
  std::vector<double> v;
  for (int i = 0; i < 1024; ++i) v.push_back(i * 1234.567 / 7.0 - 5000);
  return v;
}

// With the rule read from the "Decimal" global, as formulas call it.
void BM_XroundSetting(benchmark::State& state) {
  wb::vars().set("CDECCOR", "Y");
  const auto v = amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wb::XROUND(v[i++ & 1023], 2));
  }
}
BENCHMARK(BM_XroundSetting);

void BM_XroundRuleGiven(benchmark::State& state) {
  const auto v = amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wb::XROUND(v[i++ & 1023], 2, true));
  }
}
BENCHMARK(BM_XroundRuleGiven);

// A 40-byte name field, mostly Thai.
const std::string& thaiField() {
  static const std::string s = wb::padRight(wb::th("บริษัท ข้าวหอมมะลิ จำกัด สาขา 2"), 40);
  return s;
}

void BM_Cp874ToUtf8(benchmark::State& state) {
  const std::string& s = thaiField();
  for (auto _ : state) benchmark::DoNotOptimize(wb::toUtf8(s));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_Cp874ToUtf8);

void BM_Utf8ToCp874(benchmark::State& state) {
  const std::string u = wb::toUtf8(thaiField());
  for (auto _ : state) benchmark::DoNotOptimize(wb::fromUtf8(u));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * u.size()));
}
BENCHMARK(BM_Utf8ToCp874);

void BM_Baht(benchmark::State& state) {
  const auto v = amounts();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wb::BAHT(v[i++ & 1023]));
}
BENCHMARK(BM_Baht);

// The masks of the weight and money fields, as each refresh shows them.
void BM_PictureAmount(benchmark::State& state) {
  const auto v = amounts();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wb::formatPicture(wb::Value(v[i++ & 1023]), "999,999,999.99"));
}
BENCHMARK(BM_PictureAmount);

void BM_PictureWeight(benchmark::State& state) {
  const auto v = amounts();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wb::formatPicture(wb::Value(v[i++ & 1023]), "99,999"));
}
BENCHMARK(BM_PictureWeight);

void BM_PictureUpperText(benchmark::State& state) {
  const wb::Value text(std::string("70-1234 kk         "));
  for (auto _ : state) benchmark::DoNotOptimize(wb::formatPicture(text, "@!"));
}
BENCHMARK(BM_PictureUpperText);

}  // namespace
