// A full network device query: every option group and every consumable of
// the sample device, asked of a real SNMP agent on the loopback through the
// device-dependent module's exports.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>

#include "sample_printer.h"
#include "snmp_agent.h"
#include "windows.h"

namespace {

// Times one option request followed by one supply request, both sent to an agent started for the
// benchmark. The caller names the items it wants in fixed-size records and passes the arrays to
// exports looked up by name. The record layouts and the function types must therefore match the
// module's own, which the compiler cannot check.
struct OptionItem {
  char name[32];
  char value[32];
};
struct SupplyItem {
  char name[32];
  uint32_t kind;
  int32_t value;
  uint32_t colour;
};
typedef BOOL(WINAPI* OptionFn)(const char*, UINT, OptionItem*, const char*);
typedef BOOL(WINAPI* SupplyFn)(const char*, UINT, SupplyItem*, const char*);

void BM_FullDeviceQuery(benchmark::State& state) {
  vx::test::SnmpAgent agent(VX_SAMPLE_DEVICE_CONF);
  // Checked before the printer environment is built, so a missing agent ends the benchmark early.
  if (!agent.ready()) return state.SkipWithError("snmpd did not start");
  vx::test::SamplePrinters env;
  HMODULE dd = LoadLibraryW((env.DriverDir() + u"\\VORDEX_D.DLL").c_str());
  if (!dd) return state.SkipWithError("no VORDEX_D");
  auto options = reinterpret_cast<OptionFn>(reinterpret_cast<void*>(GetProcAddress(dd, "MIB_OptionRequest")));
  auto supplies = reinterpret_cast<SupplyFn>(reinterpret_cast<void*>(GetProcAddress(dd, "MIB_MrkSupRequest")));
  const char* names[] = {"OpMachine", "OpMemory",  "OpMemoryCard1", "OpHDD",      "OpInTray2",
                         "OpInTray3", "OpInTray4", "OpInTray5",     "OpDuplex",   "OpOutTray1",
                         "OpOutTray2", "OpOutTray3", "OpOutTray4"};
  // Zeroed, so each value starts empty; the longest name, "OpMemoryCard1", takes 14 of the 32
  // bytes with its terminator.
  OptionItem items[std::size(names)] = {};
  for (size_t i = 0; i < std::size(names); ++i) std::strcpy(items[i].name, names[i]);
  SupplyItem sup[12] = {};
  // Names count from 1, so index 0 asks for "Consumable1" and index 11 for "Consumable12".
  for (int i = 0; i < 12; ++i) std::snprintf(sup[i].name, sizeof sup[i].name, "Consumable%d", i + 1);
  std::string address = agent.Address();
  for (auto _ : state) {
    benchmark::DoNotOptimize(options(address.c_str(), UINT(std::size(items)), items, "public"));
    benchmark::DoNotOptimize(supplies(address.c_str(), 12, sup, "public"));
  }
  FreeLibrary(dd);
}
BENCHMARK(BM_FullDeviceQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
