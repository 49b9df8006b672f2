// Rendering a 20-page job (vector shapes, a pattern brush, images in every
// compression, text in a downloaded bitmap font), and listing it.
#include <benchmark/benchmark.h>

#include <string>

#include "pxl.h"
#include "render.h"
#include "samples.h"

namespace {

const std::vector<uint8_t>& Job() {
  static const std::vector<uint8_t> job = pxl::MixedJob(20);
  return job;
}

// Pages a second at the resolution given as the argument.
void BM_RenderTwentyPages(benchmark::State& state) {
  pxl::RenderOptions opt;
  opt.dpi = static_cast<int>(state.range(0));
  int64_t pages = 0;
  for (auto _ : state) {
    pxl::Renderer r(opt);
    pxl::Error err;
    bool ok = r.Render(Job(), [&](const pxl::Image& page, int) {
      benchmark::DoNotOptimize(page.pixels.data());
      ++pages;
      return true;
    }, err);
    if (!ok) state.SkipWithError(err.reason.c_str());
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTwentyPages)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_DumpTwentyPages(benchmark::State& state) {
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(pxl::Dump(Job(), out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Job().size()));
}
BENCHMARK(BM_DumpTwentyPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
