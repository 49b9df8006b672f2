// A whole-page constraint run on the sample series' larger model, as a page
// makes when it is shown: a page of the window manager with the finishing
// controls, the run through its page context, every rule of the model
// evaluated, applied and marked (runs a second is the figure to watch).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "constraint/cst_records.h"
#include "constraint/cst_run.h"
#include "constraint_data/constraint_data.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/ptr_list.h"
#include "heapapi.h"
#include "temp_sysroot.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace {

// Builds a model with its rules and a live window, then times constraint runs on that window. The
// run is handed the window but no settings: the window's DWLP_USER slot holds the address of pc,
// whose sheet points to the settings, options and work area in the same object. A SamplePage must
// therefore stay at one address while its window exists. The model must be loaded before the
// settings are copied from its defaults.
struct SamplePage {
  SamplePage() {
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
    // Resolving is tried only if the model gave capabilities and an item table; any failure leaves
    // ok false, which the benchmark tests before its first run.
    ok = ctx->devCap && ctx->constraintItemTable &&
         Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount,
                            ctx->constraintItemTable, ctx->devCap);
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
    // Changes the copies only; the defaults held in the context stay as loaded.
    options.anOptionValue[0] = 1;
    dm.bStaple = 1;  // the collate and output-tray rules hold
    pc.sheet = {nullptr, &dm, &options, &work, 0, nullptr};
    window = CreateWindowExW(0, u"#32770", u"Finishing", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    // Must be set before the first run, as this is the link from the window to the settings.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&pc));
    // For a child window the menu argument carries the control id, hence the cast from int to
    // HMENU.
    for (int id : {1026, 1014})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 50, 20, window,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  ~SamplePage() {
    // The window goes first, while the page binding it points to and the model are still there.
    DestroyWindow(window);
    // Empties the list of marked options while the context that holds it is still alive.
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
  PageWorkArea work{};
  CstPageBinding pc{};
  HWND window = nullptr;
  bool ok = false;
};

void BM_WholePageConstraintRun(benchmark::State& state) {
  SamplePage s;
  if (!s.ok) {
    state.SkipWithError("the sample model or its rules did not load");
    return;
  }
  int result = 0;
  for (auto _ : state) {
    // The run can change the settings through the page, so collate is put back each time.
    // Otherwise later passes could start from settings already settled by the first.
    s.dm.bCollate = 0;
    result = Cst_DoConstraints(0, s.window, nullptr, 0, -1, nullptr);
    benchmark::DoNotOptimize(result);
  }
  if (result != CST_RESULT_DONE) state.SkipWithError("the run did not complete");
  // A rate counter is divided by the elapsed time: 2000 runs in half a second show as 4000. The
  // rule count below is a plain number.
  state.counters["runs"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rules"] = static_cast<double>(s.ctx->constraintData.header.recordCount);
}

}  // namespace

BENCHMARK(BM_WholePageConstraintRun)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
