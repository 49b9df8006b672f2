// Opening a generated 50,000-line INF against a plain read of the same file
// split into lines (files a second).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "setupapi.h"
#include "temp_sysroot.h"
#include "vx/sysroot.h"
#include "windows.h"

namespace {

// An INF of driver-like sections: 50,000 lines of keys, quoted fields,
// string references, comments and continuations.
struct Fixture {
  // Members are initialised in declaration order, so the temporary system root exists before
  // linux_path asks where drive C lies.
  vx::test::TempSysRoot root;
  std::string linux_path = vx::SysRootDriveC() + "/big.inf";
  Fixture() {
    std::ofstream out(linux_path, std::ios::binary);
    out << "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\nProvider=%Maker%\r\n";
    int lines = 4;
    // The count is of physical lines. A full section takes 52: a blank line, a header, and 40
    // entries of which ten span two lines. The inner loop stops at 49,990, ten entries into
    // Section961; five sections without entries then bring the count to 50,000, and [Strings] adds
    // two more.
    for (int s = 0; lines < 50000; ++s) {
      out << "\r\n[Section" << s << "]\r\n";
      lines += 2;
      for (int i = 0; i < 40 && lines < 49990; ++i, ++lines) {
        switch (i % 4) {
          case 0: out << "File" << i << ".DLL = 1,,12345 ; copied\r\n"; break;
          case 1: out << "\"%Maker% Model " << i << "\" = Install" << s << ", USBPRINT\\Vordex" << i << "\r\n"; break;
          case 2: out << "DriverFile = VORDEX_" << i << ".DLL, \"quoted, text\", 0x1F\r\n"; break;
          default: out << "Needs = Section" << s << ".A, \\\r\n  Section" << s << ".B\r\n"; ++lines; break;
        }
      }
    }
    out << "[Strings]\r\nMaker=\"Vordex Works\"\r\n";
  }
};

void BM_ReadAndSplit(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    // Opening at the end makes tellg() give the file size, so one buffer takes the whole file in a
    // single read.
    std::ifstream in(f.linux_path, std::ios::binary | std::ios::ate);
    std::string all(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(all.data(), static_cast<std::streamsize>(all.size()));
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < all.size()) {
      size_t end = all.find('\n', i);
      if (end == std::string::npos) end = all.size();
      // The '\n' is dropped, but the '\r' before it stays in the line.
      lines.emplace_back(all, i, end - i);
      i = end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);

void BM_OpenInf(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    // This is the file at linux_path, named through drive C; the class matches the Class=Printer
    // line in [Version].
    HINF inf = SetupOpenInfFileW(u"C:\\big.inf", u"Printer", INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_HANDLE_VALUE) state.SkipWithError("open");
    SetupCloseInfFile(inf);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenInf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
