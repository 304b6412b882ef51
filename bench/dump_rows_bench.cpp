// Counting a dump's rows from its text, as the deflate's thread does beside
// the compressor: the generated SQL corpus (a dump of many tables, Czech
// texts) fed in the 64 KiB pieces the compressor reads. Bytes per second.
//
// Run: build with -DBUILD_BENCH=ON, then build/bench/dump_rows_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "app/run/dump_rows.h"

namespace {

void BM_CountDumpRows(benchmark::State& state) {
  std::ifstream in(VX_CORPUS_DIR "/sql.bin", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) {
    state.SkipWithError("no corpus: build the bench_corpus target");
    return;
  }
  constexpr std::size_t kPiece = 64 << 10;
  for (auto _ : state) {
    TDumpRowCounter counter;
    for (std::size_t at = 0; at < text.size(); at += kPiece)
      counter.Feed(text.data() + at, std::min(kPiece, text.size() - at));
    benchmark::DoNotOptimize(counter.Rows());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_CountDumpRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
