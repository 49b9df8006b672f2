// DEVMODE services of the driver through the spooler, on a printer of the
// sample model: document properties merging an application's DEVMODE, and
// the paper list of DeviceCapabilitiesW.  The driver's interface module is
// kept loaded, as the spooler keeps a driver in use.
#include <benchmark/benchmark.h>

#include <memory>

#include "records/devmode.h"
#include "sample_printer.h"
#include "windows.h"
#include "winspool.h"

namespace {

struct Printer {
  vx::test::SamplePrinters env;
  HANDLE printer = nullptr;
  HMODULE held = nullptr;
  std::u16string name = u"Bench";
  Printer() {
    printer = env.Add(name);
    held = LoadLibraryW((env.DriverDir() + u"\\VORDEX_C.DLL").c_str());
  }
  ~Printer() {
    if (held) FreeLibrary(held);
  }
};

void BM_DocumentPropertiesMerge(benchmark::State& state) {
  Printer p;
  if (!p.printer || !p.held) return state.SkipWithError("no sample printer");
  DEVMODEW in{};
  in.dmSpecVersion = 0x0401;
  in.dmSize = sizeof in;
  in.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | DM_DEFAULTSOURCE;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  in.dmPaperSize = 8;
  in.dmCopies = 3;
  in.dmDuplex = DMDUP_VERTICAL;
  in.dmDefaultSource = 258;
  auto out = std::make_unique<DocDMode>();
  for (auto _ : state) {
    LONG r = DocumentPropertiesW(nullptr, p.printer, p.name.data(), &out->dmPublic, &in, DM_COPY | DM_MODIFY);
    if (r != IDOK) return state.SkipWithError("merge failed");
    benchmark::DoNotOptimize(out->oemDev.dwChecksum);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DocumentPropertiesMerge)->Unit(benchmark::kMicrosecond);

void BM_DeviceCapabilitiesPapers(benchmark::State& state) {
  Printer p;
  if (!p.printer || !p.held) return state.SkipWithError("no sample printer");
  WORD papers[64];
  for (auto _ : state) {
    int n = DeviceCapabilitiesW(p.name.c_str(), u"NUL:", DC_PAPERS, reinterpret_cast<LPWSTR>(papers), nullptr);
    if (n != 5) return state.SkipWithError("unexpected paper count");
    benchmark::DoNotOptimize(papers[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceCapabilitiesPapers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
