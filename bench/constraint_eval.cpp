// Evaluating every rule of the sample series' larger model once, as a run
// does after a settings change: the items bound to the job's settings, then
// each record with its option lookups, with and without the run's option-name
// cache (whose allocation is timed with it, as a run makes it anew).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "constraint/cst_binding.h"
#include "constraint/cst_eval.h"
#include "constraint/cst_lookup.h"
#include "constraint/cst_records.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "heapapi.h"
#include "temp_sysroot.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"

namespace {

// The sample model with its rules, loaded into a current context.
struct Sample {
  Sample() {
    slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Inst_InitSlotW(&slot, u"VX-C4030");
    ctx = slot.context;
    // The model load below is handed no context, yet its results are read from ctx afterwards, so
    // this must come first.
    Ctx_SetCurrent(ctx);
    std::vector<uint8_t> d = vx::test::ReadFileBytes(vx::test::ModuleDir() + "/VORDEX_D.QMD");
    QmdFile* f = Qmd_OpenImage(d.data(), d.size(), u"VX-C4030");
    Qmd_LoadModelDataFrom(f, nullptr);
    Qmd_Close(f);
    // Needs the sources and option table that the model load fills in, and must itself exist
    // before the rules are resolved against it.
    ctx->constraintItemTable =
        Cst_BuildItemTable(ctx->constraintItemSources, static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
    std::vector<uint8_t> c = vx::test::ReadFileBytes(vx::test::ModuleDir() + "/VORDEX_C.QMD");
    Cst_LoadConstraintDataFromFile(Qmd_OpenImage(c.data(), c.size(), u"VX-C4030"), &ctx->constraintData);
    // The && chain stops at the first null, so records are resolved only when both the
    // capabilities and the item table are there. Otherwise ok is false and the benchmark is
    // skipped.
    ok = ctx->devCap && ctx->constraintItemTable &&
         Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount,
                            ctx->constraintItemTable, ctx->devCap);
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
    // The page points into this object, so a Sample must not be copied or moved once built.
    page.dm = &dm;
    page.options = &options;
  }
  ~Sample() {
    // Undoes the constructor from the last step back: resolved records, rules, item table, then
    // model data, all while the context is still current. The block itself is freed last because
    // ctx points to it as well.
    Cst_FreeResolvedRecords();
    Cst_FreeConstraintData(&ctx->constraintData);
    GlobalFree(ctx->constraintItemTable);
    ctx->constraintItemTable = nullptr;
    Qmd_FreeModelData();
    Ctx_Release(&slot);
    Ctx_SetCurrent(nullptr);
    CtxHeap_Free(slot.context);
  }
  ModelInstanceSlot slot{};
  ModelContext* ctx = nullptr;
  OEMDEV dm{};
  DevOption options{};
  CstPage page{};
  bool ok = false;
};

void EvaluateSampleRules(benchmark::State& state, bool cache) {
  Sample s;
  if (!s.ok) {
    state.SkipWithError("the sample model or its rules did not load");
    return;
  }
  const LONG records = s.ctx->constraintData.header.recordCount;
  for (auto _ : state) {
    // The cache opens before the items are bound and closes after the last record, so both steps
    // run within it and its setup and release are timed.
    if (cache) Cst_BeginOptionCache();
    Cst_BindItems(nullptr, 0, s.ctx->constraintItemTable, &s.dm, &s.options, nullptr,
                  static_cast<const DeviceOptionEntry*>(s.ctx->deviceOptionTable));
    int32_t held = 0;
    for (LONG i = 0; i < records; ++i) {
      int32_t result = 0;
      // Counts rules that hold, not the sum of their results: a finished record with result 5 adds
      // 1, and one that returns another code adds nothing.
      if (Cst_EvaluateRecord(&s.page, 0, i, 255, 0, nullptr, &result) == CST_EVAL_DONE) held += result != 0;
    }
    benchmark::DoNotOptimize(held);
    if (cache) Cst_EndOptionCache();
  }
  state.counters["rules"] = static_cast<double>(records);
}

void BM_EvaluateSampleRulesWithCache(benchmark::State& state) { EvaluateSampleRules(state, true); }
void BM_EvaluateSampleRulesWithoutCache(benchmark::State& state) { EvaluateSampleRules(state, false); }

}  // namespace

BENCHMARK(BM_EvaluateSampleRulesWithCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateSampleRulesWithoutCache)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
