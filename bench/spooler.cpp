// Spooler speed: reading printer data as drivers do at every call, and job
// throughput from WritePrinter to a file port (bytes per second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "windows.h"

namespace {

// One system root with a driver and a printer printing to a file.
struct World {
  vx::test::TempSysRoot root;
  vx::ScopedStandInModule ui{u"BENCHUI.DLL", {}};
  HANDLE printer = nullptr;
  std::string out;

  World() {
    std::string src = root.path() + "/src";
    std::filesystem::create_directories(src);
    // Each file holds just its own name, enough for the driver installation to have something to
    // copy.
    for (const char* f : {"BENCHDRV.DLL", "BENCHUI.DLL", "BENCH.QMD"}) std::ofstream(src + "/" + f) << f;
    std::u16string drv = vx::WindowsPath(src + "/BENCHDRV.DLL");
    std::u16string ui_path = vx::WindowsPath(src + "/BENCHUI.DLL");
    std::u16string data = vx::WindowsPath(src + "/BENCH.QMD");
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(u"Bench Driver");
    // The structure only points at these local strings, so they must live until
    // AddPrinterDriverExW returns.
    di.pDriverPath = drv.data();
    di.pDataFile = data.data();
    di.pConfigFile = ui_path.data();
    AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_NEW_FILES);
    out = root.path() + "/out.prn";
    // The port name is a file path, so jobs end up in out, the file BM_JobToFilePort empties
    // between passes.
    std::u16string port = vx::WindowsPath(out);
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(u"Bench");
    pi.pPortName = port.data();
    pi.pDriverName = const_cast<LPWSTR>(u"Bench Driver");
    printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    // BM_GetPrinterData reads this value back with a buffer of the same 452 bytes.
    std::vector<BYTE> fix(452, 0x5A);
    SetPrinterDataW(printer, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY, fix.data(), 452);
  }
  ~World() { ClosePrinter(printer); }

  void WaitEmpty() {
    for (;;) {
      DWORD need = 0, count = 0;
      // With no buffer, the call only reports the bytes needed to list one job; zero means the
      // queue is empty.
      EnumJobsW(printer, 0, 1, 1, nullptr, 0, &need, &count);
      if (need == 0) return;
      // The queue is polled, so a job's measured time can include about 200 microseconds or more
      // of waiting.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
};

World& TheWorld() {
  static auto* w = new World;  // lives for the program; its root goes with the process
  return *w;
}

void BM_GetPrinterData(benchmark::State& state) {
  World& w = TheWorld();
  std::vector<BYTE> buf(452);
  DWORD type = 0, need = 0;
  for (auto _ : state) {
    DWORD rc = GetPrinterDataW(w.printer, const_cast<LPWSTR>(u"DD-FixSetting"), &type, buf.data(), 452, &need);
    benchmark::DoNotOptimize(rc);
  }
}
BENCHMARK(BM_GetPrinterData);

void BM_GetPrinterDataSizeQuery(benchmark::State& state) {
  World& w = TheWorld();
  DWORD type = 0, need = 0;
  for (auto _ : state) {
    // A null buffer of size 0 asks only for type and size. World does not store a value under this
    // name itself.
    DWORD rc = GetPrinterDataW(w.printer, const_cast<LPWSTR>(u"DefaultEasySet"), &type, nullptr, 0, &need);
    benchmark::DoNotOptimize(rc);
  }
}
BENCHMARK(BM_GetPrinterDataSizeQuery);

// One job of state.range(0) bytes written in 4 KB pieces, until it has left
// the queue and sits in the output file.
void BM_JobToFilePort(benchmark::State& state) {
  World& w = TheWorld();
  size_t size = static_cast<size_t>(state.range(0));
  std::vector<char> chunk(4096, 'x');
  for (auto _ : state) {
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
    StartDocPrinterW(w.printer, 1, reinterpret_cast<LPBYTE>(&doc));
    StartPagePrinter(w.printer);
    for (size_t off = 0; off < size; off += chunk.size()) {
      // The last piece may be shorter: 10000 bytes would go as 4096, 4096 and 1808.
      DWORD written = 0;
      WritePrinter(w.printer, chunk.data(), static_cast<DWORD>(std::min(chunk.size(), size - off)), &written);
    }
    EndPagePrinter(w.printer);
    EndDocPrinter(w.printer);
    // Waiting is part of the timed work, since EndDocPrinter may return before the job has left
    // the queue.
    w.WaitEmpty();
    state.PauseTiming();
    // The output is emptied with the clock stopped, so files don't pile up over the passes and the
    // cleanup isn't measured.
    std::filesystem::resize_file(w.out, 0);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
// The sizes are 64 KB, 4 MB and 32 MB, or 16, 1024 and 8192 pieces, which shows fixed cost per job
// against cost per byte.
BENCHMARK(BM_JobToFilePort)->Arg(64 << 10)->Arg(4 << 20)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
