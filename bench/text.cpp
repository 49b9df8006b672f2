// Drawing text into a bitmap, in characters of caption a second
// (items_per_second).
#include <benchmark/benchmark.h>

#include <string>

#include "wingdi.h"
#include "winuser.h"

namespace {

// A caption of state.range(0) characters cut with an end ellipsis to a box
// a few words wide.
void BM_DrawTextEndEllipsis(benchmark::State& state) {
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 200, 20);
  DeleteDC(screen);
  HGDIOBJ old = SelectObject(dc, bm);
  std::u16string caption;
  while (caption.size() < static_cast<size_t>(state.range(0))) caption += u"Apply ";
  caption.resize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    RECT box{0, 0, 97, 20};
    benchmark::DoNotOptimize(
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box, DT_SINGLELINE | DT_END_ELLIPSIS));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}
BENCHMARK(BM_DrawTextEndEllipsis)->Arg(100)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
