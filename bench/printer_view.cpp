// The printer picture of the property pages: the richest picture the sample
// families compose (class 13 with every unit, a tray and an output
// highlighted), drawn by VORDEX_D's export into a memory DC, against one
// opaque blit of the same rectangle, the least a repaint can cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "features/option_records.h"
#include "records/devoption.h"
#include "records/by_feature/printer_view.h"
#include "sample_printer.h"
#include "vx/gdi_surface.h"
#include "windows.h"

namespace {

// Owns all that the draw call reads: info holds bare pointers into entries and opt, and entries
// into values, so these must outlive each draw. Because env is declared first it is destroyed
// last, after the destructor body has unloaded the module found through its DriverDir.
struct Picture {
  vx::test::SamplePrinters env;
  HMODULE module = nullptr;
  std::vector<std::vector<OptionTextRecord>> values;
  std::vector<SubFeatureRecord> entries;
  std::unique_ptr<DevOption> opt = std::make_unique<DevOption>();
  PrinterViewInfo info{};
  HBITMAP surface = vx::gdi::CreateSurface(200, 200);
  HDC dc = CreateCompatibleDC(nullptr);

  Picture() {
    module = LoadLibraryW((env.DriverDir() + u"\\VORDEX_D.DLL").c_str());
    const std::pair<const char*, const char*> picks[] = {
        {"OpMachine", "OpMachine18"},          {"OpInTrayDBUnit", "OpInTrayDBUnit2"},
        {"OpInTrayUnit", "OpInTrayUnit2"},     {"OpOutTrayUnit", "OpOutTrayUnit7"},
        {"OpSaddleKit", "SaddleKit1"},         {"OpCoverSheetUnit", "OpCoverSheetUnit1"},
        {"OpHDD", "EnaOpHDD"}};
    values.resize(std::size(picks));
    // One record more than picks; it stays blank after the filled ones, as the table is handed
    // over below as a bare pointer without a count.
    entries.resize(std::size(picks) + 1);
    for (size_t i = 0; i < std::size(picks); ++i) {
      // Record 0 is "None", record 1 the picked keyword, and record 2 keeps an empty keyword with
      // only its size set.
      values[i].resize(3);
      for (auto& v : values[i]) v = OptionTextRecord{}, v.head.size = sizeof v;
      std::strcpy(values[i][0].head.keyword, "None");
      std::strcpy(values[i][1].head.keyword, picks[i].second);
      entries[i] = SubFeatureRecord{};
      entries[i].head.size = sizeof(SubFeatureRecord);
      std::strcpy(entries[i].head.keyword, picks[i].first);
      // Points into the inner vector's storage, so values[i] must not be resized from here on.
      entries[i].list = &values[i][0].head;
      // Index 1 selects the picked keyword: for i = 0 that is OpMachine18, not "None".
      opt->nOptionChoice[i] = 1;
    }
    entries.back() = SubFeatureRecord{};
    info.bDocumentPage = 1;
    info.pDeviceOptionTable = entries.data();
    info.pDevOption = opt.get();
    std::strcpy(info.szInTray, "InTrayLCT");
    info.outBin[3] = 1;
    SelectObject(dc, surface);
  }
  ~Picture() {
    // The DC goes first, since GDI does not delete a bitmap still selected into one.
    DeleteDC(dc);
    DeleteObject(surface);
    if (module) FreeLibrary(module);
  }
};

// Must match the export's real signature, as GetProcAddress checks no types.
typedef void(WINAPI* DrawViewFn)(HDC, const RECT*, const PrinterViewInfo*);

void BM_DrawPrinterView(benchmark::State& state) {
  Picture p;
  auto draw = p.module ? reinterpret_cast<DrawViewFn>(reinterpret_cast<void*>(GetProcAddress(p.module, "DrawPrinterView")))
                       : nullptr;
  // Reached both when the module did not load and when it lacks the export.
  if (!draw) return state.SkipWithError("no device module");
  const RECT r{0, 0, 200, 200};
  // Loading and filling the records happened once above, outside the timed loop.
  for (auto _ : state) draw(p.dc, &r, &p.info);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawPrinterView)->Unit(benchmark::kMillisecond);

void BM_OpaqueBlit(benchmark::State& state) {
  // Same 200 x 200 size as the picture, so the two times compare directly.
  HBITMAP from = vx::gdi::CreateSurface(200, 200), to = vx::gdi::CreateSurface(200, 200);
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  SelectObject(src, from);
  SelectObject(dst, to);
  for (auto _ : state) BitBlt(dst, 0, 0, 200, 200, src, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations());
  DeleteDC(src);
  DeleteDC(dst);
  DeleteObject(from);
  DeleteObject(to);
}
BENCHMARK(BM_OpaqueBlit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
