// The device step of opening a printer's document sheet, through the device
// module's export against the test device: the standard variant, which asks
// the device's web service for the header/footer setting every time, and
// the group-cached one, which serves it from the device-information cache
// while the device's renewal stamps are unchanged.  The same machine type
// runs either way: its first phase does not cache, its second does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_session.h"
#include "records/sheet_state.h"
#include "relvane_answers.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "test_device_facts.h"

namespace {

using SheetFn = int(WINAPI*)(HANDLE, const WCHAR*, void*, DevOption*, void*, OEMDEV*);
using CreateFn = void*(WINAPI*)();
using DeleteFn = int(WINAPI*)(void*);

void BM_SheetDeviceStep(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  vx::test::SampleModel sample;
  if (!sample.Select(u"VX-C5040", u"Office", u"192.0.2.10:9100")) return state.SkipWithError("no sample printer");
  vx::test::RelvaneDevice device;
  vx::test::DescribeTestDevice(sample.env->root().path(),
                               std::string(vx::test::kTestDeviceFacts) +
                                   "optional-function 1\n"
         "entry-paper 1 1 Plain\nsimple-login 1\nrenewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\n"
         "renewal AuthSetting 4\nrenewal Overlay 5\nrenewal Abbreviation 6\nrelvane-conf 1 443\n"
         "auth-capability 4 1 1 0\n");
  if (!vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName)) return state.SkipWithError("no community");
  vx::test::ScriptAuthCapability(device, "Device", 1);
  device.Script("GetDevicePermanentSetting", {0, "", std::string(kRlvaHeaderFooterSize, 'h'), 0});

  DevOption options = Ctx_Current()->defaultDevOption;
  options.nAutoAcquisition = 1;
  vx::test::SelectOption(options, "OpMachine", cached ? "Fast" : "Standard");
  vx::test::SelectOption(options, "OpMachinePhase", "OpMPhase1");
  auto work = std::make_unique<PageWorkArea>();
  std::vector<uint8_t> hf(kRlvaHeaderFooterSize), overlays(kRlvaOverlayListSize);
  work->pHeaderFooterBuffer = hf.data();
  work->pOverlayListBuffer = overlays.data();
  auto dev = std::make_unique<OEMDEV>();
  dev->bHeadFooter = 1;

  HMODULE dd = Get_DDProcModule();
  auto sheet = reinterpret_cast<SheetFn>(reinterpret_cast<void*>(GetProcAddress(dd, "Bidi_DocumentPropertySheets_Init")));
  auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(dd, "RLVACom_Create")));
  auto remove = reinterpret_cast<DeleteFn>(reinterpret_cast<void*>(GetProcAddress(dd, "RLVACom_Delete")));
  if (!sheet || !create || !remove) return state.SkipWithError("no device module");
  auto once = [&] {
    void* com = create();
    const int r = sheet(sample.printer, u"Office", com, &options, work.get(), dev.get());
    remove(com);
    return r;
  };
  if (once() != 0 || !work->bHeaderFooterAcquired) return state.SkipWithError("the sheet step failed");
  const size_t asked = device.Requests("GetDevicePermanentSetting").size();
  const size_t calls = device.Requests().size();
  for (auto _ : state) benchmark::DoNotOptimize(once());
  state.counters["web_requests_per_step"] =
      double(device.Requests("GetDevicePermanentSetting").size() - asked) / double(state.iterations());
  state.counters["web_calls_per_step"] = double(device.Requests().size() - calls) / double(state.iterations());
}
BENCHMARK(BM_SheetDeviceStep)->ArgName("group_cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
