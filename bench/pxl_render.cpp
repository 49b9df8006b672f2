// Rendering a 20-page job (vector shapes, a pattern brush, images in every
// compression, text in a downloaded bitmap font), and listing it; reading
// back one path of many subpaths, as the driver writes for busy drawings.
#include <benchmark/benchmark.h>

#include <string>

#include "builder.h"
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

// One page whose one path holds `subpaths` small triangles (a cursor move and
// two lines each) spread over the page, filled at once (no outline).
std::vector<uint8_t> SubpathJob(int64_t subpaths) {
  pxl::Builder b;
  b.JobStart().Session(600).Page();
  b.Attr(pxl::attr::ColorSpace, pxl::UB(2)).Op(pxl::op::SetColorSpace);
  b.Attr(pxl::attr::RGBColor, pxl::Array(pxl::Type::UByte, {0, 0, 0})).Op(pxl::op::SetBrushSource);
  b.Attr(pxl::attr::NullPen, pxl::UB(0)).Op(pxl::op::SetPenSource);
  b.Op(pxl::op::NewPath);
  for (int64_t i = 0; i < subpaths; ++i) {
    const double x = 100 + static_cast<double>(i % 4800), y = 100 + static_cast<double>((i / 4800) % 6300);
    b.Attr(pxl::attr::Point, pxl::XY(pxl::Type::SInt16, x, y)).Op(pxl::op::SetCursor);
    b.Attr(pxl::attr::EndPoint, pxl::XY(pxl::Type::SInt16, x + 12, y)).Op(pxl::op::LinePath);
    b.Attr(pxl::attr::EndPoint, pxl::XY(pxl::Type::SInt16, x, y + 12)).Op(pxl::op::LinePath);
  }
  b.Op(pxl::op::PaintPath);
  b.EndPage().JobEnd();
  return b.bytes;
}

// Reading back grows with the subpaths, not with their square: compare the
// time per subpath of the two sizes.
void BM_ReadBackSubpaths(benchmark::State& state) {
  const std::vector<uint8_t> job = SubpathJob(state.range(0));
  // A low resolution, so that the page itself costs next to nothing.
  pxl::RenderOptions opt;
  opt.dpi = 10;
  for (auto _ : state) {
    pxl::Renderer r(opt);
    pxl::Error err;
    if (!r.Render(job, [](const pxl::Image& page, int) {
          benchmark::DoNotOptimize(page.pixels.data());
          return true;
        }, err))
      state.SkipWithError(err.reason.c_str());
  }
  state.counters["per subpath"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadBackSubpaths)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
