// A full first load of the sample model in the UI module: a new instance
// table, the selection that builds the context's defaults and loads the model
// database, constraint data and texts, then (untimed) the teardown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "heapapi.h"
#include "model_load/model_load.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"

namespace {

void BM_FirstLoadOfTheSampleModel(benchmark::State& state) {
  vx::test::TempSysRoot root;
  // The module "lies" in the module folder, beside the sample's files; the
  // resource, client, device and font modules are left out so only the
  // model's own data is measured.
  vx::SetExecutableWindowsPath(vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_U.DLL"));
  for (const char16_t* m : {u"VORDEX_R.DLL", u"VORDEX_S.DLL", u"VORDEX_O.DLL", u"VORDEX_D.DLL", u"VORDEX_F.DLL"})
    vx::MarkModuleAbsent(m);
  Module_SetInstance(nullptr);
  ModelLoad_Install();

  int64_t peakCtxBytes = 0, peakGlobalBytes = 0, peakBlocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int64_t ctxBefore = CtxHeap_Stats().liveBytes;
    const vx::HeapStats globalBefore = vx::GetHeapStats();
    state.ResumeTiming();

    Inst_CreateTable();
    if (Inst_SelectByDriverName(1, u"VX-C4030") != 1) {
      state.SkipWithError("the sample model did not load");
      break;
    }

    state.PauseTiming();
    // The load only adds to what it holds (scratch lists are small and given
    // back at once), so what is live right after it is its peak.
    peakCtxBytes = std::max(peakCtxBytes, CtxHeap_Stats().liveBytes - ctxBefore);
    const vx::HeapStats after = vx::GetHeapStats();
    peakGlobalBytes = std::max(peakGlobalBytes, after.live_bytes - globalBefore.live_bytes);
    peakBlocks = std::max(peakBlocks, after.live_blocks - globalBefore.live_blocks);
    Inst_DestroyTable();
    state.ResumeTiming();
  }
  state.counters["context_heap_bytes"] = static_cast<double>(peakCtxBytes);
  state.counters["global_heap_bytes"] = static_cast<double>(peakGlobalBytes);
  state.counters["global_heap_blocks"] = static_cast<double>(peakBlocks);

  Inst_SetModelLoader({});
  for (const char16_t* m : {u"VORDEX_R.DLL", u"VORDEX_S.DLL", u"VORDEX_O.DLL", u"VORDEX_D.DLL", u"VORDEX_F.DLL"})
    vx::MarkModuleAbsent(m, false);
  vx::SetExecutableWindowsPath(u"");
}
BENCHMARK(BM_FirstLoadOfTheSampleModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
