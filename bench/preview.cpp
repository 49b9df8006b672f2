// Paints per second of the page preview and the function-icon panel over
// a table of settings, drawn from the image module's pictures into a memory
// bitmap as the property pages do; one repaint should stay under 5 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "preview/preview.h"
#include "records/sheet_state.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"

namespace {

// The objects point at each other: page.lParam leads to state, state to work, and the current
// context to cap, which points into papers. Setup owns them all, so it has to outlive each paint,
// and papers must not be resized.
struct Setup {
  std::unique_ptr<vx::test::TempSysRoot> root = std::make_unique<vx::test::TempSysRoot>();
  HMODULE images = LoadLibraryW(u"VORDEX_R.DLL");
  std::unique_ptr<CmnDevCap> cap = std::make_unique<CmnDevCap>();
  std::vector<DevCapPaperSize> papers = std::vector<DevCapPaperSize>(2);
  std::unique_ptr<SheetState> state = std::make_unique<SheetState>();
  std::unique_ptr<WorkDevMode> work = std::make_unique<WorkDevMode>();
  PageContext page{};
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HWND window = nullptr;
  Setup() {
    Module_SetImageResModule(images);
    std::strcpy(papers[0].h.szKeyword, "A4");
    papers[0].h.nValue = 9;
    // Six bytes are two UTF-16 characters and the terminating null.
    std::memcpy(papers[0].szDisplay2, u"A4", 6);
    // The size is in tenths of a millimetre: 210 by 297 mm. The value 9 above is the nPaperSize
    // that Apply selects.
    papers[0].nPaperWidth = 2100;
    papers[0].nPaperLength = 2970;
    cap->pPaperSize = papers.data();
    cap->bCapBookletPrint = cap->bCapJobRetention = cap->bCapFolding = cap->bCapCarbonCopy = 1;
    cap->bCapImageShift = cap->bCapChapter = cap->bCapDateTimePage = cap->bCapHeaderFooterNumber_HF = 1;
    cap->nCapOverlay_DlgType = 1;
    Ctx_Current()->devCap = cap.get();
    state->hPrinter = INVALID_HANDLE_VALUE;
    state->pWorkDevMode = work.get();
    page.lParam = reinterpret_cast<LPARAM>(state.get());
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome one, which
    // would make this monochrome too. Its 240 by 240 pixels cover both benchmarks' rectangles.
    bitmap = CreateCompatibleBitmap(screen, 240, 240);
    SelectObject(dc, bitmap);
    ReleaseDC(nullptr, screen);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"VxBenchPanel";
    // A plain window class has no DWLP_USER slot; these extra bytes make room for the page pointer
    // stored below.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"VxBenchPanel", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&page));
  }
  // The settings table of the preview tests.
  void Apply(int k) {
    OEMDEV& s = work->docDMode.oemDev;
    // Clearing first keeps one case's settings from leaking into the next, so each case lists only
    // what differs from the common values.
    std::memset(&s, 0, sizeof s);
    s.nOrientation = 1;
    s.nPaperSize = 9;
    s.nOutPaperSize = 357;
    s.bScaleAuto = 1;
    s.nCopies = 1;
    s.nDuplex = 1;
    s.nBinding = 15;
    // Callers pass a growing counter, which wraps round the eight cases: k = 11 gives case 3.
    switch (k % 8) {
      case 0: s.bNup = 1; s.nNup = 1; s.bNupBorder_ui = 1; s.bPageBorder = 1; break;
      case 1: s.nDuplex = 3; s.nBookletOrder = 1; break;
      case 2: s.bNup = 1; s.nNup = 8; break;
      case 3: s.bMusenToji = 1; s.nBinding = 14; break;
      case 4: s.bScaleAuto = 0; s.nScale = 150; break;
      case 5: s.nOrientation = 2; s.nBinding = 14; s.bPunch = 1; s.nPunchNum = 2; break;
      case 6: s.bStaple = 1; s.nStapleMode = 8; s.nBinding = 17; s.bWmk = 1; break;
      default: s.nDuplex = 3; s.nOrientation = 2; s.bNup = 1; s.nNup = 1; s.nBookletOrder = 4; s.bStaple = 1;
    }
  }
};

// Built on the first call, before the timed loop starts, and then shared by both benchmarks and
// their repeated runs.
Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_PagePreview(benchmark::State& state) {
  Setup& s = TheSetup();
  const RECT rect{0, 0, 200, 220};
  // Each run starts again at case 0, so the time per paint is an average over the cases reached,
  // with the small cost of Apply included.
  int k = 0;
  for (auto _ : state) {
    s.Apply(k++);
    Preview_DrawPage(s.dc, &rect, &s.page, FALSE);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PagePreview)->Unit(benchmark::kMillisecond);

void BM_IconPanel(benchmark::State& state) {
  Setup& s = TheSetup();
  const RECT item{0, 0, 239, 120};
  int k = 0;
  for (auto _ : state) {
    s.Apply(k++);
    // This call is handed the window instead of the page; the page pointer sits in the window's
    // DWLP_USER slot.
    Preview_DrawFunctionIcons(s.dc, &item, s.window, nullptr);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IconPanel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
