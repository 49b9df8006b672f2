// A whole printer's settings exported to a file and imported into a second
// printer of the sample model through the exports of the UI module, which
// stays loaded as a support tool keeps it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "sample_printer.h"
#include "vx/paths.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Times the export of one printer's settings to a file and their import into another, through two
// functions looked up by name in the UI module. Printers sets up both printers, loads the module
// and picks the file; ok() tells whether that worked.
typedef int(WINAPI* TransferFn)(LPCSTR, LPCSTR);

struct Printers {
  vx::test::SamplePrinters env;
  HMODULE module = nullptr;
  TransferFn exportFn = nullptr, importFn = nullptr;
  std::string file;
  Printers() {
    // An early return leaves both function pointers null, which ok() reports.
    if (!env.Add(u"Bench A") || !env.Add(u"Bench B")) return;
    module = LoadLibraryW((env.DriverDir() + u"\\VORDEX_U.DLL").c_str());
    if (!module) return;
    exportFn = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(module, "ZUDEROV_SettingExport")));
    importFn = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(module, "ZUDEROV_SettingImport")));
    const std::u16string w = vx::WindowsPath(env.root().path() + "/bench-settings.txt");
    file.assign(w.begin(), w.end());
  }
  ~Printers() {
    // The module is unloaded here, before env is destroyed, since members go after the destructor
    // body.
    if (module) FreeLibrary(module);
  }
  bool ok() const { return exportFn && importFn; }
};

void BM_SettingExport(benchmark::State& state) {
  Printers p;
  if (!p.ok()) return state.SkipWithError("no sample printers");
  for (auto _ : state)
    if (p.exportFn("Bench A", p.file.c_str()) != 0) return state.SkipWithError("export failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingExport)->Unit(benchmark::kMillisecond);

void BM_SettingImport(benchmark::State& state) {
  Printers p;
  // The import needs a file to read, so one untimed export writes it first.
  if (!p.ok() || p.exportFn("Bench A", p.file.c_str()) != 0) return state.SkipWithError("no sample printers");
  for (auto _ : state)
    if (p.importFn("Bench B", p.file.c_str()) != 0) return state.SkipWithError("import failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
