// The entry function of VORDEX_D, the binding of the calling thread to its
// model and the first-use load of a model.
#include <cstring>

#include "context/instances.h"
#include "dd_devcom.h"
#include "devcom/rlva_client.h"
#include "dd_internal.h"
#include "devcom/link/device_link.h"
#include "devquery/mib.h"
#include "devmode_rules/host_rules.h"
#include "model_data/model_data.h"
#include "qmd/qmd_whole.h"
#include "text_blocks/text_block.h"

namespace {

// Siblings that may tell which driver the calling thread works for; they are
// asked only when already loaded.
const char16_t* const kSiblings[] = {u"VORDEX_C.DLL", u"VORDEX_X.DLL", u"VORDEX_W.DLL", u"VORDEX_E.DLL"};

// An instance's first use: a hold on the Relvane client (bound when a
// device conversation first uses it), then the model.  The dialogs that need
// the resource modules load them themselves, so a model load loads neither.
int32_t LoadCurrent(ModelContext* ctx) {
  DevCom_HoldClient(ctx ? ctx : Ctx_Current());
  return DD_LoadResources(ctx);
}

}  // namespace

void DD_Attach(HINSTANCE instance) {
  Inst_SetSiblings(kSiblings, std::size(kSiblings));
  Inst_SetModelLoader({LoadCurrent, DD_ReleaseInstance});
  // This module carries the web-service client: its lock first.
  RLVA_InitClientLock();
  Module_OnAttachDetach(instance, DLL_PROCESS_ATTACH, nullptr);
  // The device conversations of this module use its own exports.
  DevCom_SetOwnDeviceModule(instance);
}

void DD_Detach() {
  DevCom_SetOwnDeviceModule(nullptr);
  Snmp_Unload();
  Module_OnAttachDetach(Module_GetInstance(), DLL_PROCESS_DETACH, nullptr);
  RLVA_DeleteClientLock();
}

int32_t DD_BindCurrentDriver(ModelContext* ctx) { return Ctx_LoadModel(ctx); }

int32_t DD_LoadResources(ModelContext* ctx) {
  if (ctx) Ctx_SetCurrent(ctx);
  ctx = Ctx_Current();
  if (Ctx_IsStatic(ctx) || ctx->modelLoaded || !ctx->instanceName[0]) return 1;
  if (!ctx->messageStrBlock) TextBlock_Alloc(&ctx->messageStrBlock);

  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", path, MAX_PATH)) return 0;
  char16_t model[64];
  memcpy(model, ctx->instanceName, sizeof model);
  model[63] = 0;
  // A damaged file is noted for the caller to name, and nothing of it loads.
  QmdFile* file = Qmd_OpenWhole(path, model, QmdShape::kNodes, nullptr);
  if (!file) return 0;
  // A load that failed half-way is given back before it is tried again.
  if (ctx->devCap || ctx->deviceOptionTable || ctx->mediaWork) Qmd_FreeModelData();
  Qmd_LoadModelDataFrom(file, Module_GetInstance(), kDeviceModuleLoad);
  Qmd_LoadJobControlDefaults(file, ctx->devCap);
  // This module's colour dialogs take their destination lists from the model
  // whatever their type (the shared load reads them for type 3 only).
  if (ctx->mediaWork && ctx->devCap && ctx->devCap->nCapDlg_ColorSetting != 3)
    for (uint16_t kind : {1, 2, 4}) Qmd_LoadDestinations(file, kind);
  Qmd_Close(file);
  if (!ctx->devCap || !ctx->deviceOptionTable || !ctx->mediaWork) return 0;
  ctx->modelLoaded = 1;
  return 1;
}

int32_t DD_ReleaseInstance() {
  ModelContext* ctx = Ctx_Current();
  DevCom_DropClient(ctx);
  if (!ctx || Ctx_IsStatic(ctx)) return 1;
  Qmd_FreeModelData();
  TextBlock_Free(&ctx->messageStrBlock);
  return 1;
}
