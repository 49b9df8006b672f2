// Arbitrary bytes as a constraint data file: load the rule set of a model,
// resolve it against the items of the sample series' model, and evaluate every
// rule against the model's default settings and against settings taken from
// the input, whole and for each changed control.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_eval.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_records.h"
#include "constraint_data/constraint_data.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "heapapi.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"

#ifndef VX_SAMPLE_MODEL_SOURCE
#error "VX_SAMPLE_MODEL_SOURCE names the sample series' model database source"
#endif

namespace {

// The sample model, loaded once into a context that stays current.
ModelContext* SampleContext() {
  static ModelContext* ctx = [] {
    std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static qmdc::Bytes bytes = qmdc::CompileText(source, "VORDEX_D.qmds");
    static ModelInstanceSlot slot{};
    slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Inst_InitSlotW(&slot, u"VX-C4030");
    Ctx_SetCurrent(slot.context);
    QmdFile* f = Qmd_OpenImage(bytes.data(), bytes.size(), u"VX-C4030");
    Qmd_LoadModelDataFrom(f, nullptr);
    Qmd_Close(f);
    ModelContext* c = slot.context;
    c->constraintItemTable =
        Cst_BuildItemTable(c->constraintItemSources, static_cast<const DeviceOptionEntry*>(c->deviceOptionTable));
    Cst_SelectBindingEdgeList(c->devCap, &c->defaultOEMDEV);
    return c;
  }();
  Ctx_SetCurrent(ctx);
  return ctx;
}

void EvaluateAll(ModelContext* ctx, const ConstraintData& rules, CstPage& page, uint16_t control) {
  Cst_BindItems(nullptr, control, ctx->constraintItemTable, page.dm, page.options, nullptr,
                static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  volatile int32_t sink = 0;
  for (LONG i = 0; i < rules.header.recordCount; ++i) {
    int32_t result = 0, first = -1;
    sink = sink + Cst_EvaluateRecord(&page, control, i, 255, control != 0, &first, &result) + result;
    sink = sink + Cst_EvaluateRecord(&page, control, i, i % 3, 0, nullptr, &result);
    sink = sink + Cst_GetTargetItem(ctx->constraintItemTable, i & 1, i) + Cst_GetUserPaperFlag(i);
    const int32_t target = Cst_GetTargetItem(ctx->constraintItemTable, 0, i);
    if (target >= 0) sink = sink + Cst_OptionValueOf(target, Cst_OptionIndexOf(rules.records[i].alternative.option, target));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char16_t* const kKeys[] = {u"", u"VX-C3020", u"VX-C4030", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020", u"Other"};
  ModelContext* ctx = SampleContext();
  ConstraintData& rules = ctx->constraintData;
  Cst_LoadConstraintDataFromFile(Qmd_OpenImage(data, size, kKeys[size % std::size(kKeys)]), &rules);
  Cst_ResolveRecords(rules.records, rules.header.recordCount, ctx->constraintItemTable, ctx->devCap);
  ctx->cstRun.records = rules.records;
  ctx->cstRun.recordCount = rules.header.recordCount;
  Cst_BeginOptionCache();

  OEMDEV dm = ctx->defaultOEMDEV;
  DevOption options = ctx->defaultDevOption;
  CstPage page{};
  page.dm = &dm;
  page.options = &options;
  EvaluateAll(ctx, rules, page, 0);
  // The same rules against settings made of the input's bytes, with the run's
  // per-page column and list index as a page would set them.
  for (size_t i = 0; i < size; ++i) {
    reinterpret_cast<uint8_t*>(&dm)[(i * 131) % sizeof dm] ^= data[i];
    reinterpret_cast<uint8_t*>(&options)[(i * 257) % sizeof options] ^= data[i];
  }
  ctx->cstRun.customLists = size & 1;
  ctx->cstListIndex = size % 5 == 0 ? static_cast<int32_t>(size % 7) : -1;
  ctx->cstPerPageColumn = size % 3 == 0 ? static_cast<int32_t>(size % 10) : -2;
  EvaluateAll(ctx, rules, page, size ? static_cast<uint16_t>(1000 + data[0] * 10) : 1047);
  ctx->cstListIndex = -1;
  ctx->cstPerPageColumn = -2;
  ctx->cstRun.customLists = 0;

  Cst_EndOptionCache();
  ctx->cstRun.records = nullptr;
  ctx->cstRun.recordCount = 0;
  Cst_FreeResolvedRecords();
  Cst_FreeConstraintData(&rules);
  return 0;
}
