// The model load and teardown of the UI module.
#include "model_load/model_load.h"

#include <cstring>

#include "context/instances.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "file_damage/file_damage.h"
#include "libloaderapi.h"
#include "model_data/model_data.h"
#include "model_texts/model_texts.h"
#include "model_texts/system_texts.h"
#include "paper/index_paper.h"
#include "constraint/engine/cst_records.h"
#include "heapapi.h"
#include "stop_icons/stop_icons.h"
#include "transfer/settings_transfer.h"
#include "constraint/engine/cst_items.h"
#include "text_blocks/text_block.h"

namespace {

// Fills a model context on first selection and empties it again. ModelLoad_Install registers the
// load, the teardown and the release functions, so it has to run before a model is selected. The
// load takes holds on shared modules, allocates text blocks, reads the model data and then builds
// the constraint tables from it. Calls that take no context work on the current one, so the
// context being loaded must be current. Either service pointer may be null, in which case that
// step is skipped.
ModelLoadServices g_services{};

// Builds the full path in this module's own folder, so the library is not looked up by bare name.
// Returns null when no path can be made.
HMODULE LoadBeside(const char16_t* fileName) {
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), fileName, path, MAX_PATH)) return nullptr;
  return Damage_LoadModule(path);
}

// ---- Releases run when the last model holding a binding lets go.
void ReleaseImageModule() {
  // Clearing the handle is what lets HoldResourceModule load the library again for a later model.
  // The check covers a hold taken while the library was missing.
  if (HMODULE m = Module_GetImageResModule()) FreeLibrary(m);
  Module_SetImageResModule(nullptr);
}
void ReleaseDialogModule() {
  if (HMODULE m = Module_GetDialogResModule()) FreeLibrary(m);
  Module_SetDialogResModule(nullptr);
}

// A resource module is loaded once for all models; a model whose load finds
// it missing tries again.
void HoldResourceModule(ModelContext* ctx, SharedBinding binding, const char16_t* fileName,
                        HMODULE (*get)(), HMODULE (*set)(HMODULE)) {
  // The hold is taken even if the load then fails, so the binding's release function must cope
  // with an empty handle.
  Ctx_HoldShared(ctx, binding);
  if (!get()) set(LoadBeside(fileName));
}

// Gives 0 without a capability record, which is the state a teardown can meet after a failed load.
int PerPageRows(const ModelContext* ctx) { return ctx->devCap ? ctx->devCap->nCapPPS_LVEditLines : 0; }

}  // namespace

void ModelLoad_SetServices(const ModelLoadServices& services) { g_services = services; }
const ModelLoadServices& ModelLoad_Services() { return g_services; }

void ModelLoad_Install() {
  Ctx_SetSharedRelease(Shared_ImageResModule, ReleaseImageModule);
  Ctx_SetSharedRelease(Shared_DialogResModule, ReleaseDialogModule);
  Ctx_SetSharedRelease(Shared_DeviceModule, DeviceModule_Release);
  Ctx_SetSharedRelease(Shared_VersionTexts, Qmd_ResetVersionTexts);
  Ctx_SetSharedRelease(Shared_ErrorTexts, ZUDEROV_FreeErrorMessages);
  Inst_SetModelLoader({ModelLoad_Load, Ctx_UnloadModel});
}

int32_t ModelLoad_Load(ModelContext* ctx) {
  // A null or static context has nothing to load, and that counts as success.
  if (!ctx || Ctx_IsStatic(ctx)) return 1;
  const ModelLoadServices& s = g_services;

  HoldResourceModule(ctx, Shared_ImageResModule, u"VORDEX_R.DLL", Module_GetImageResModule, Module_SetImageResModule);
  HoldResourceModule(ctx, Shared_DialogResModule, u"VORDEX_S.DLL", Module_GetDialogResModule,
                     Module_SetDialogResModule);
  if (s.holdWebClient) s.holdWebClient(ctx);

  // The text blocks come before the model data, whose texts are laid over the built-in ones.
  TextBlock_Alloc(&ctx->messageStrBlock);
  Ctx_AllocChgMessageText(&ctx->chgMessageStrBlock);
  Ctx_AllocCstMessageText(&ctx->cstMessageStrBlock);
  Ctx_AllocToolTipText(&ctx->toolTipStrBlock);
  Ctx_AllocViewTipsText(&ctx->viewTipsStrBlock);
  Ctx_AllocHintText(&ctx->hintStrBlock);
  Ctx_AllocPageHintLists(ctx->pageHintEntries);

  Ctx_ResetItemPositions(ctx);
  Qmd_LoadModelData(Module_GetInstance());
  Ctx_InitUiDefaults();
  UserBox_ResetList();
  // What was made so far is given back by the teardown of the released slot.
  if (!ctx->devCap || !ctx->deviceOptionTable || !ctx->mediaWork) return 0;

  memset(&ctx->constraintData, 0, sizeof ctx->constraintData);
  // The result is not checked: a missing constraint file leaves an empty rule set and the load
  // goes on.
  Cst_LoadConstraintData(Module_GetInstance(), ctx->instanceName, &ctx->constraintData);
  Ctx_HoldShared(ctx, Shared_DeviceModule);
  DeviceModule_Bind();
  // The per-page constraint states are made as the constraint rules and the
  // Per Page Setting dialog reach their rows: a print makes none.
  if (!IsUITypeEnabled("_PRP_COVER_TYPE1")) {
    ctx->perPageStateRows = PerPage_RowsOf(PerPageRows(ctx));
    // Needs the header read above. Each state made later holds one LONG per constraint record, so
    // 100 records would take 400 bytes.
    ctx->perPageStateRecords = ctx->constraintData.header.recordCount;
  }
  // Built from the device options and needed by Cst_ResolveRecords below, so it cannot move after
  // that call.
  ctx->constraintItemTable = Cst_BuildItemTable(Ctx_ConstraintItemSources(ctx),
                                                static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  Cst_SelectBindingEdgeList(ctx->devCap, &ctx->defaultOEMDEV);
  Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount, ctx->constraintItemTable,
                     ctx->devCap);
  Ctx_HoldShared(ctx, Shared_VersionTexts);
  Qmd_LoadDriverVersion(Module_GetInstance());
  Qmd_LoadCommandVersion(Module_GetInstance());
  Qmd_TakeCstVersion(&ctx->constraintData.header, sizeof ctx->constraintData.header);
  // Set last, so a load that returned early stays marked as not loaded.
  ctx->modelLoaded = 1;
  return 1;
}

// Also runs on a context whose load stopped halfway, so each step has to accept something that was
// never made.
int32_t Ctx_UnloadModel() {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || Ctx_IsStatic(ctx)) return 1;
  const ModelLoadServices& s = g_services;

  TextBlock_Free(&ctx->messageStrBlock);
  Ctx_FreeChgMessageText(&ctx->chgMessageStrBlock);
  Ctx_FreeCstMessageText(&ctx->cstMessageStrBlock);
  Ctx_FreeToolTipText(&ctx->toolTipStrBlock);
  Ctx_FreeViewTipsText(&ctx->viewTipsStrBlock);
  Ctx_FreeHintText(&ctx->hintStrBlock);
  Ctx_FreePageHintLists(ctx->pageHintEntries);
  StopIcon_DestroyTooltips(ctx->hintRecords);
  // The per-page states go before the capability record: their row count is
  // read from it.
  if (!IsUITypeEnabled("_PRP_COVER_TYPE1")) Ctx_FreePerPageCstStates(ctx->perPageCstStates, PerPageRows(ctx));
  ctx->perPageStateRows = 0;
  if (s.dropWebClient) s.dropWebClient(ctx);
  Ctx_DropShared(ctx, Shared_ImageResModule);
  Cst_FreeConstraintData(&ctx->constraintData);
  Cst_FreeResolvedRecords();
  Qmd_FreeModelData();
  if (ctx->constraintItemTable) GlobalFree(ctx->constraintItemTable);
  // Cleared after the free so that a repeated teardown does not free the table twice.
  ctx->constraintItemTable = nullptr;
  ctx->constraintItemCount = 0;
  Ctx_DropShared(ctx, Shared_ErrorTexts);
  // A load that failed on missing model data returned before taking this hold. Dropping it must
  // then leave the holds of other models untouched.
  Ctx_DropShared(ctx, Shared_DeviceModule);
  Ctx_DropShared(ctx, Shared_VersionTexts);
  return 1;
}
