// The cached device query through the bidirectional library: a query that
// finds no stored answers (cold) against one answered from the per-user
// cache (warm), with a device that takes 5 ms to answer each call.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sample_printer.h"
#include "windows.h"
#include "winreg.h"

namespace {

// Each pass makes one call through the same lambda, so the cold and warm figures differ only in
// what is stored beforehand. The device is described by a text file written below the sample root
// before the first call, and the entry point is looked up by name in the loaded driver module. The
// cold case deletes the stored stamps ahead of each call; the warm case leaves the stored state
// alone.
struct OptionItem {
  char name[32];
  char value[32];
};
// GetProcAddress returns an untyped pointer, so the compiler cannot check this parameter list
// against the export; change both together.
typedef BOOL(WINAPI* QueryFn)(int, int, const char*, int*, int, OptionItem*, int, void*, const char*, int*, HANDLE,
                              int*, int, int, void*, void*, void*, void*, unsigned*);

constexpr const char* kAddress = "192.0.2.20";
// The bits add up to 0x34F77; 0x8, 0x80, 0x1000, 0x2000 and 0x8000 are left clear.
constexpr int kBits = 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x800 | 0x4000 | 0x10000 |
                      0x20000;

// Opens the user key by the fixed name "Net", which must stay the name the benchmark adds its
// printer under. If either key is absent there is nothing to delete and it returns quietly.
void ForgetStamps(HANDLE) {
  HKEY key = vx::test::OpenPrinterUserKey(u"Net", KEY_ALL_ACCESS);
  if (!key) return;
  HKEY info = nullptr;
  if (RegOpenKeyExW(key, u"DeviceInfo", 0, KEY_ALL_ACCESS, &info) == ERROR_SUCCESS) {
    RegDeleteValueW(info, u"RenewalInfo");
    RegCloseKey(info);
  }
  RegCloseKey(key);
}

void BM_VariantBQuery(benchmark::State& state) {
  const bool warm = state.range(0) != 0;
  vx::test::SamplePrinters env;
  HANDLE printer = env.Add(u"Net");
  HMODULE dd = LoadLibraryW((env.DriverDir() + u"\\VORDEX_D.DLL").c_str());
  if (!printer || !dd) return state.SkipWithError("no sample printer");
  const std::string devices = env.root().path() + "/devices";
  std::filesystem::create_directories(devices);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the first query can read it.
  std::ofstream(devices + "/" + kAddress + ".bdc")
      << "delay-ms 5\ncommunication 1\noid .1.3.6.1.4.1.52709.1.1.1.2.1.1.4.1\n"
         "memory 100 3\noption 6 PK-519\nfinisher 0x50\nmedia-path 1\ninput-tray 1 260 1 0 2 -1 0 -1 0\n"
         "net 00005E0053B0 2 0 2\noptional-function 1\nsimple-login 1\nauth AUTHCAP\n"
         "renewal Option 202601010000001\nrenewal Equipment 202601010000002\n"
         "renewal InputTray 202601010000003\nrenewal AuthSetting 202601010000004\n";
  auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(dd, "DDProc_GetPrinterInfo_MIB2")));
  OptionItem items[3] = {{"OpHDD", ""}, {"OpPunchKit", ""}, {"OpMachine", ""}};
  int groups[6];
  int status = 0;
  auto once = [&] {
    return query(kBits, 0, kAddress, &status, 3, items, 0, nullptr, "public", nullptr, printer, groups, 0, 2,
                 nullptr, nullptr, nullptr, nullptr, nullptr);
  };
  // Two queries store the stamps and then the answers.
  once();
  once();
  for (auto _ : state) {
    if (!warm) {
      // Keeps the registry work out of the cold figure.
      state.PauseTiming();
      ForgetStamps(printer);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(once());
  }
  FreeLibrary(dd);
}
BENCHMARK(BM_VariantBQuery)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
