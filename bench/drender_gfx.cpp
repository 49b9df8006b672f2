// The graphics module's drawing writers: images in every compression the
// job can ask for (bytes an image, megapixels a second) and filled paths
// (paths a second), all written into memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "ddi_entries.h"
#include "gfx/gfx_image.h"
#include "gfx/state/gfx_state.h"
#include "pdev.h"
#include "vx/ddi.h"

namespace {

using namespace vx::render;

// Measures the drawing writers without any output cost: the sink adds up lengths and drops the
// data. A hand-built PDEV stands behind both benchmarks, one passing it straight to the image
// writer, the other reaching it through a surface handle. The byte totals are divided by the
// number of images or paths to give the size of each.
class CountingSink : public XlSink {
 public:
  size_t bytes = 0;
  void Write(const void*, size_t n) override { bytes += n; }
};

struct BenchPdev {
  std::unique_ptr<PDEV> pdev = std::make_unique<PDEV>();
  CountingSink sink;
  SURFOBJ so{};
  BenchPdev() {
    // Must come before the fields below are set, since it clears the whole block.
    std::memset(pdev.get(), 0, sizeof(PDEV));
    pdev->signature = pdev->signature2 = kPdevSignature;
    pdev->size = kPdevSize;
    pdev->devInfo.resoH = pdev->devInfo.resoV = 600;
    pdev->settings.docDMode.oemDev.bScaleAuto = 1;
    pdev->gfx.sink = &sink;
    // DrvFillPath is given only the surface, so this handle is its way to the PDEV and the sink.
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
    so.iType = STYPE_DEVICE;
  }
  ~BenchPdev() {
    // Runs before the members are destroyed, so the PDEV is still valid for both calls.
    Gfx_FreeState(pdev.get());
    Gfx_ReleaseJpegModule(pdev.get());
  }
};

// A photo-like 24-bit picture: smooth gradients with a little noise.
const vx::ddi::Surface& Photo() {
  // Built once on first use and shared by every compression mode, outside the timed loop.
  static auto bm = [] {
    auto b = vx::ddi::NewBitmap(1024, 768, BMF_24BPP, false);
    uint32_t seed = 1;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        // The fixed seed gives the same picture on every run. The first step yields 1103527590,
        // whose bits 16 to 18 make n = 6; pixel (0,0) then has red 6, green 6 and blue 128, stored
        // as 0x800606.
        seed = seed * 1103515245 + 12345;
        const uint32_t n = (seed >> 16) & 7;
        const uint32_t r = (x / 4 + n) & 0xFF, g = (y / 3 + n) & 0xFF,
                       bl = static_cast<uint32_t>(128 + 100 * std::sin((x + y) / 50.0)) & 0xFF;
        b->Set(x, y, r | g << 8 | bl << 16);
      }
    return b;
  }();
  return *bm;
}

// Argument: nCompressMode (0 none, 2 RLE, 3 delta row, 4 JPEG).
void BM_WritePhoto(benchmark::State& state) {
  BenchPdev p;
  p.pdev->settings.docDMode.oemDev.nCompressMode = static_cast<uint8_t>(state.range(0));
  p.pdev->settings.docDMode.oemDev.nJpegCompressRatio = 85;
  auto& src = const_cast<vx::ddi::Surface&>(Photo());
  size_t images = 0;
  for (auto _ : state) {
    // The target is twice the source in each direction, while the megapixel rate below counts
    // source pixels, 786432 an image.
    if (!Gfx_WriteImage(p.pdev.get(), nullptr, &src.so, 1024, 768, POINTL{0, 0}, RECTL{0, 0, 2048, 1536}, nullptr,
                        false, false))
      state.SkipWithError("image not written");
    ++images;
  }
  state.counters["bytes/image"] = static_cast<double>(p.sink.bytes) / static_cast<double>(images ? images : 1);
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(images) * 1024 * 768 / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WritePhoto)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// A 200-point star polygon filled over and over with alternating colours.
void BM_FillPath(benchmark::State& state) {
  BenchPdev p;
  PATHOBJ* po = EngCreatePath();
  PATHOBJ_bMoveTo(po, POINTFIX{1000 << 4, 1000 << 4});
  // Coordinates are 28.4 fixed point, hence the factor 16. Odd points lie 800 from the centre and
  // even ones 300: i = 100 gives x = 700, stored as 11200. The start point is the centre itself,
  // which makes 200 points with these 199.
  for (int i = 1; i < 200; ++i) {
    const double a = i * 3.14159265 * 2 / 200, r = (i % 2) ? 800 : 300;
    POINTFIX pt{static_cast<FIX>((1000 + r * std::cos(a)) * 16), static_cast<FIX>((1000 + r * std::sin(a)) * 16)};
    PATHOBJ_bPolyLineTo(po, &pt, 1);
  }
  PATHOBJ_bCloseFigure(po);
  BRUSHOBJ bo{};
  size_t paths = 0;
  for (auto _ : state) {
    bo.iSolidColor = (paths % 2) ? 0x0000FF : 0x00FF00;
    DrvFillPath(&p.so, po, nullptr, &bo, nullptr, 0x0D0D, FP_ALTERNATEMODE);
    ++paths;
  }
  EngDeletePath(po);
  state.counters["paths/s"] = benchmark::Counter(static_cast<double>(paths), benchmark::Counter::kIsRate);
  state.counters["bytes/path"] = static_cast<double>(p.sink.bytes) / static_cast<double>(paths ? paths : 1);
}
BENCHMARK(BM_FillPath);

}  // namespace

BENCHMARK_MAIN();
