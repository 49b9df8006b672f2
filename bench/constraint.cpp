// The constraint engine on the sample series' larger model: evaluating every
// rule (with and without the run's option-name cache), and a whole-page run
// as a page makes when it is shown — a page of the window manager with the
// finishing controls, the run through its page context and sheet, every rule
// evaluated, applied and marked (runs a second is the figure to watch).  And
// the settings API's constraint resolution on a printer of the model that
// serves it, beside the dialog-less runs it makes: the difference is the
// working copy, its commit and the change bitmap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_eval.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_records.h"
#include "constraint/run/cst_run.h"
#include "constraint_data/constraint_data.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/ptr_list.h"
#include "dapi_constraints.h"
#include "dapi_module.h"
#include "heapapi.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "sample_printer.h"
#include "temp_sysroot.h"
#include "vx/module.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace {

// The sample model with its rules, loaded into a current context.
struct Sample {
  Sample() {
    slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Inst_InitSlotW(&slot, u"VX-C4030");
    ctx = slot.context;
    Ctx_SetCurrent(ctx);
    Ctx_AllocChgMessageText(&ctx->chgMessageStrBlock);
    Ctx_AllocCstMessageText(&ctx->cstMessageStrBlock);
    std::vector<uint8_t> d = vx::test::ReadFileBytes(vx::test::ModuleDir() + "/VORDEX_D.QMD");
    QmdFile* f = Qmd_OpenImage(d.data(), d.size(), u"VX-C4030");
    Qmd_LoadModelDataFrom(f, nullptr);
    Qmd_Close(f);
    ctx->constraintItemTable =
        Cst_BuildItemTable(ctx->constraintItemSources, static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
    std::vector<uint8_t> c = vx::test::ReadFileBytes(vx::test::ModuleDir() + "/VORDEX_C.QMD");
    Cst_LoadConstraintDataFromFile(Qmd_OpenImage(c.data(), c.size(), u"VX-C4030"), &ctx->constraintData);
    ok = ctx->devCap && ctx->constraintItemTable &&
         Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount,
                            ctx->constraintItemTable, ctx->devCap);
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
  }
  ~Sample() {
    PtrList_Clear(&ctx->markedOptions);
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
  bool ok = false;
};

void EvaluateSampleRules(benchmark::State& state, bool cache) {
  Sample s;
  if (!s.ok) {
    state.SkipWithError("the sample model or its rules did not load");
    return;
  }
  CstPage page{};
  page.dm = &s.dm;
  page.options = &s.options;
  const LONG records = s.ctx->constraintData.header.recordCount;
  for (auto _ : state) {
    if (cache) Cst_BeginOptionCache();
    Cst_BindItems(nullptr, 0, s.ctx->constraintItemTable, &s.dm, &s.options, nullptr,
                  static_cast<const DeviceOptionEntry*>(s.ctx->deviceOptionTable));
    int32_t held = 0;
    for (LONG i = 0; i < records; ++i) {
      int32_t result = 0;
      if (Cst_EvaluateRecord(&page, 0, i, 255, 0, nullptr, &result) == CST_EVAL_DONE) held += result != 0;
    }
    benchmark::DoNotOptimize(held);
    if (cache) Cst_EndOptionCache();
  }
  state.counters["rules"] = static_cast<double>(records);
}

void BM_EvaluateSampleRulesWithCache(benchmark::State& state) { EvaluateSampleRules(state, true); }
void BM_EvaluateSampleRulesWithoutCache(benchmark::State& state) { EvaluateSampleRules(state, false); }

void BM_WholePageConstraintRun(benchmark::State& state) {
  Sample s;
  if (!s.ok) {
    state.SkipWithError("the sample model or its rules did not load");
    return;
  }
  // A document sheet of the UI core: the page context points to the sheet
  // state, whose working DEVMODE holds the private section and device options.
  auto sheet = std::make_unique<SheetState>();
  auto mode = std::make_unique<WorkDevMode>();
  sheet->pWorkDevMode = mode.get();
  PROPSHEETPAGEW pc{};
  pc.dwSize = sizeof pc;
  pc.lParam = reinterpret_cast<LPARAM>(sheet.get());
  OEMDEV& dm = mode->docDMode.oemDev;
  dm = s.dm;
  mode->devDMode.devOption = s.options;
  mode->devDMode.devOption.anOptionValue[0] = 1;
  dm.bStaple = 1;  // the collate and output-tray rules hold
  HWND window = CreateWindowExW(0, u"#32770", u"Finishing", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&pc));
  for (int id : {1026, 1014})
    CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 50, 20, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  int result = 0;
  for (auto _ : state) {
    dm.bCollate = 0;
    result = Cst_DoConstraints(0, window, nullptr, 0, -1, nullptr);
    benchmark::DoNotOptimize(result);
  }
  DestroyWindow(window);
  if (result != CST_RESULT_DONE) state.SkipWithError("the run did not complete");
  state.counters["runs"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rules"] = static_cast<double>(s.ctx->constraintData.header.recordCount);
}

// A printer of the API model with an open handle context whose settings the
// rules leave as they are (stapled, collated, finisher tray), and the
// controls a resolution after writing "Staple" runs for.
struct ApiSample {
  ApiSample() : printers(u"VX-C3020") {
    if (!printers.installed() || !printers.Add(u"API Bench")) return;
    vx::SetExecutableWindowsPath(printers.DriverDir() + u"\\VORDEX_E.DLL");
    Dapi_Attach(nullptr);
    attached = true;
    context = Dapi_OpenContext(1, u"API Bench", nullptr, nullptr);
    if (!context) return;
    Dapi_DeviceOptions(context)->anOptionValue[0] = 1;
    Dapi_PrivateDevMode(context)->bStaple = 1;
    if (DAPI_Constraints(context, kWritten, 1, nullptr) != CST_RESULT_DONE) return;
    const ConstraintItem* items = context->model->constraintItemTable;
    for (size_t i = 0; i < Cst_ItemCount(items); ++i) {
      if (std::u16string_view(items[i].szKeyword) != kWritten[0]) continue;
      Control(items[i].nCtrlId);
      for (int32_t sub : items[i].anSubCtrlId)
        if (sub > 0) Control(uint32_t(sub));
    }
    ok = true;
  }
  ~ApiSample() {
    if (attached) Dapi_Detach();
    Ctx_SetVariant(ContextVariant::Full);
    vx::SetExecutableWindowsPath(u"");
  }
  void Control(uint32_t id) {
    if (id == 0 || id > 0xFFFF) return;
    for (uint16_t c : controls)
      if (c == id) return;
    controls.push_back(uint16_t(id));
  }
  static constexpr const char16_t* kWritten[1] = {u"Staple"};
  vx::test::SamplePrinters printers;
  DAPI_CONTEXT* context = nullptr;
  std::vector<uint16_t> controls;
  bool attached = false;
  bool ok = false;
};

// Whole calls: copy, the runs, the change list, commit and bitmap.
void BM_ApiConstraintResolution(benchmark::State& state) {
  ApiSample s;
  if (!s.ok) {
    state.SkipWithError("the API printer did not open");
    return;
  }
  DapiChanges changes;
  int result = 0;
  for (auto _ : state) {
    result = DAPI_Constraints(s.context, ApiSample::kWritten, 1, &changes);
    benchmark::DoNotOptimize(result);
  }
  if (result != CST_RESULT_DONE || !changes.list.empty()) state.SkipWithError("the settings did not stay settled");
  state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["runs_per_call"] = static_cast<double>(1 + s.controls.size());
}

// The same dialog-less runs on the handle's own settings, nothing around them.
void BM_ApiDialogLessRuns(benchmark::State& state) {
  ApiSample s;
  if (!s.ok || !Dapi_SelectContext(s.context)) {
    state.SkipWithError("the API printer did not open");
    return;
  }
  CstApiChangeList list{nullptr, 0, 0, 0, 1};
  CstPage page{nullptr, Dapi_PrivateDevMode(s.context), Dapi_DeviceOptions(s.context),
               &s.context->sheet.sheetArea.workArea, 0, &list, nullptr};
  bool done = true;
  for (auto _ : state) {
    done &= Cst_RunWithoutDialogs(&page, 0, -1, 0) == CST_RESULT_DONE;
    for (uint16_t c : s.controls) done &= Cst_RunWithoutDialogs(&page, c, -1, 0) == CST_RESULT_DONE;
    benchmark::DoNotOptimize(done);
  }
  free(list.entries);
  if (!done || list.count) state.SkipWithError("the settings did not stay settled");
  state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["runs_per_call"] = static_cast<double>(1 + s.controls.size());
}

}  // namespace

BENCHMARK(BM_EvaluateSampleRulesWithCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateSampleRulesWithoutCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholePageConstraintRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApiConstraintResolution)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApiDialogLessRuns)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
