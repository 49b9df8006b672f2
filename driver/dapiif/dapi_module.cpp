#include "dapi_module.h"

#include <cstring>
#include <mutex>

#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_records.h"
#include "constraint_data/constraint_data.h"
#include "context/instances.h"
#include "file_damage/file_damage.h"
#include "dapi_context.h"
#include "locale_defaults/locale_defaults.h"
#include "model_data/model_data.h"
#include "text_blocks/text_block.h"

namespace {

// The device-dependent module is loaded from this module's folder with the
// first model and kept until the module goes.
std::mutex g_deviceLock;
HMODULE g_device = nullptr;

// False when the module is there but cannot be loaded: it is damaged (and
// noted so), and no model loads without it.
bool HoldDeviceModule() {
  std::lock_guard<std::mutex> g(g_deviceLock);
  if (g_device) return true;
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.DLL", path, MAX_PATH)) return true;
  g_device = Damage_LoadModule(path);
  return g_device || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES;
}

void ReleaseDeviceModule() {
  std::lock_guard<std::mutex> g(g_deviceLock);
  if (g_device) FreeLibrary(g_device);
  g_device = nullptr;
}

}  // namespace

void Dapi_Attach(HINSTANCE instance) {
  Ctx_SetVariant(ContextVariant::NoDialogs);
  Inst_SetModelLoader({Dapi_LoadModel, Dapi_UnloadModel});
  Module_OnAttachDetach(instance, DLL_PROCESS_ATTACH, nullptr);
}

void Dapi_Detach() {
  Dapi_CloseAllContexts();
  Module_OnAttachDetach(Module_GetInstance(), DLL_PROCESS_DETACH, nullptr);
  ReleaseDeviceModule();
}

int32_t Dapi_LoadModel(ModelContext* ctx) {
  if (!ctx || Ctx_IsStatic(ctx)) return 1;
  if (!HoldDeviceModule()) return 0;
  TextBlock_Alloc(&ctx->messageStrBlock);
  Ctx_AllocChgMessageText(&ctx->chgMessageStrBlock);
  Ctx_AllocCstMessageText(&ctx->cstMessageStrBlock);
  Ctx_ResetItemPositions(ctx);
  // The font module is loaded and freed by the loader, from this folder too.
  Qmd_LoadModelData(Module_GetInstance());
  // What was made so far is given back by the teardown of the released slot.
  if (!ctx->devCap || !ctx->deviceOptionTable || !ctx->mediaWork) return 0;

  memset(&ctx->constraintData, 0, sizeof ctx->constraintData);
  Cst_LoadConstraintData(Module_GetInstance(), ctx->instanceName, &ctx->constraintData);
  ctx->constraintItemTable =
      Cst_BuildItemTable(Ctx_ConstraintItemSources(ctx), static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  if (!ctx->constraintItemTable) return 0;
  Cst_SelectBindingEdgeList(ctx->devCap, &ctx->defaultOEMDEV);
  Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount, ctx->constraintItemTable,
                     ctx->devCap);
  ctx->modelLoaded = 1;
  return 1;
}

int32_t Dapi_UnloadModel() {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || Ctx_IsStatic(ctx)) return 1;
  TextBlock_Free(&ctx->messageStrBlock);
  Ctx_FreeChgMessageText(&ctx->chgMessageStrBlock);
  Ctx_FreeCstMessageText(&ctx->cstMessageStrBlock);
  Cst_FreeConstraintData(&ctx->constraintData);
  Cst_FreeResolvedRecords();
  Qmd_FreeModelData();
  if (ctx->constraintItemTable) GlobalFree(ctx->constraintItemTable);
  ctx->constraintItemTable = nullptr;
  ctx->constraintItemCount = 0;
  return 1;
}

char16_t* Dapi_CopyDriverName(char16_t* buffer, size_t count) {
  if (!buffer || count == 0) return buffer;
  const size_t n = count < 64 ? count : 64;
  Ctx_CopyDriverName(buffer, n);
  buffer[n - 1] = u'\0';
  return buffer;
}
