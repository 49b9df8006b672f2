// The Watermark Setting dialog's two costly steps: repainting the preview of
// a repeated, framed watermark at 45 degrees (it should manage 60 repaints
// a second, one per frame of a slider drag), and OK's size fit of a 600-point
// text of 128 characters at each resolution of the sample models (under a
// second in all).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "records/oemdev.h"
#include "temp_sysroot.h"
#include "watermark/watermark_popup.h"
#include "watermark_draw/watermark_draw.h"

namespace {

WatermarkRecord Record(int size, const char16_t *text, bool repeat) {
  WatermarkRecord r{};
  std::memcpy(r.szWmkStr, text, std::min<size_t>(std::u16string_view(text).size(), 128) * 2);
  std::memcpy(r.szFontName, u"Arial", 12);
  r.nStyle = 3;
  r.wSize = static_cast<WORD>(size);
  r.crColor = RGB(255, 0, 0);
  r.nAngle = 45;
  r.wFrame = 3;
  r.bMultiStamp = repeat ? 1 : 0;
  r.bBkGrnd = 1;
  return r;
}

void BM_TiledFramedPreview(benchmark::State &state) {
  vx::test::TempSysRoot root;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 228, 156);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto settings = std::make_unique<OEMDEV>();
  settings->WmkInfo = Record(36, u"CONFIDENTIAL", true);
  WatermarkDrawInfo info{};
  WMark_SetPageGeometry(&info, FALSE, SIZE{2100, 2970});
  WMark_ToDrawInfo(&info, &settings->WmkInfo);
  for (auto _ : state) WMark_PaintPreview(&info, dc, RECT{0, 0, 228, 156}, settings.get());
  state.counters["repaints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_TiledFramedPreview)->Unit(benchmark::kMillisecond);

void BM_SizeFitAtEveryResolution(benchmark::State &state) {
  vx::test::TempSysRoot root;
  HDC screen = GetDC(nullptr);
  auto settings = std::make_unique<OEMDEV>();
  settings->sizPaper = {2100, 2970};
  settings->rcMargin = {42, 42, 42, 42};
  std::u16string text(128, u'W');
  for (auto _ : state) {
    for (const bool repeat : {false, true}) {
      settings->WmkInfo = Record(600, text.c_str(), repeat);
      // The sample models print at 600 and 1200 dpi; 300 stands for the
      // models of other series.
      for (int dpi : {300, 600, 1200}) {
        settings->nResoH = settings->nResoV = static_cast<SHORT>(dpi);
        benchmark::DoNotOptimize(WatermarkDlg_FitSize(screen, settings->WmkInfo, *settings, dpi));
      }
    }
  }
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_SizeFitAtEveryResolution)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
