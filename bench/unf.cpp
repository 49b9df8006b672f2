// Reading a driver-information file that lists 10,000 driver names, as
// deleting a driver or comparing one with the installed one does: the key
// list, then every name's value.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "temp_sysroot.h"
#include "unf/unf_info.h"
#include "vx/sysroot.h"

namespace {

struct Fixture {
  vx::test::TempSysRoot root;
  std::string path = "C:\\names.unf";
  Fixture() {
    std::ofstream out(vx::SysRootDriveC() + "/names.unf", std::ios::binary);
    out << "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\nDriverVer=07/01/2026,3.1.0.0\r\n"
        << "[DriverInfo]\r\nDriverCode=0409\r\nUpdateType=1\r\n";
    for (int i = 0; i < 10000; ++i) out << "DriverName" << i << "=VX-C Model " << i << "\r\n";
  }
};

void BM_LoadUnfOf10000Names(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    inst::UnfInfo info;
    if (!inst::JXloadUnf("VX-C Model 9999", f.path, info, 0x800100)) state.SkipWithError("name not found");
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(BM_LoadUnfOf10000Names)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
