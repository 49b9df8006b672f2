// Enabling a device: the model of the printer, the job's settings, the
// device information, page geometry, palette and font module, and what GDI
// is told about the device.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "context/instances.h"
#include "cipher/cipher.h"
#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_records.h"
#include "constraint_data/constraint_data.h"
#include "context/model_context.h"
#include "ddi_entries.h"
#include "gfx/gfx_image.h"
#include "cipher/cipher_keys.h"
#include "file_damage/file_damage.h"
#include "job.h"
#include "model_data/model_data.h"
#include "jobinfo/geometry.h"
#include "pdev_internal.h"
#include "pdev_settings.h"
#include "qmd/qmd_file.h"
#include "text/device_fonts.h"
#include "text_blocks/text_block.h"
#include "windows.h"
#include "winerror.h"
#include "winspool.h"

namespace vx::render {

namespace {

void CopyText(char16_t* dst, size_t capacity, const char16_t* src) {
  size_t n = 0;
  for (; src && n + 1 < capacity && src[n]; ++n) dst[n] = src[n];
  for (; n < capacity; ++n) dst[n] = u'\0';
}

// The folder of the driver's files (DRIVER_INFO_2's driver path up to its
// last backslash), with `file` after it.
bool DriverFolderFile(HANDLE printer, const char16_t* file, char16_t* out, size_t capacity) {
  DWORD need = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &need);
  if (!need) return false;
  std::vector<uint8_t> buf(need);
  if (!GetPrinterDriverW(printer, nullptr, 2, buf.data(), need, &need)) return false;
  const char16_t* path = reinterpret_cast<DRIVER_INFO_2W*>(buf.data())->pDriverPath;
  if (!path) return false;
  size_t cut = 0, n = 0;
  for (; path[n]; ++n)
    if (path[n] == u'\\' || path[n] == u'/') cut = n + 1;
  size_t f = 0;
  while (file[f]) ++f;
  if (cut + f + 1 > capacity) return false;
  std::memcpy(out, path, cut * sizeof(char16_t));
  std::memcpy(out + cut, file, (f + 1) * sizeof(char16_t));
  return true;
}

// The device part of the enable.
int32_t SetupDevice(PDEV* pdev, const char16_t* printerName, const char16_t* logicalAddress, HANDLE printer) {
  std::memset(reinterpret_cast<uint8_t*>(pdev) + offsetof(PDEV, printerName), 0, 14288);
  CopyText(pdev->printerName, 260, printerName);
  CopyText(pdev->logicalAddress, 260, logicalAddress);
  pdev->formFile = INVALID_HANDLE_VALUE;

  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  Job_GetPageGeometryRecord(&pdev->geometry, &pdev->clearedRect, &s, pdev->devInfo.orientationCode == 1 ? 1 : 2);
  pdev->gdiGeometry = pdev->geometry;
  pdev->bandGeometry = pdev->geometry;

  Pdev_SetupDevice(pdev);
  pdev->printer = printer;
  pdev->hdev = nullptr;
  pdev->palette = nullptr;
  pdev->surface = nullptr;
  pdev->fontModule = nullptr;

  if (pdev->devInfo.capWord1 & 8) {
    char16_t path[MAX_PATH];
    if (!DriverFolderFile(printer, u"VORDEX_F.DLL", path, MAX_PATH)) return 0;
    pdev->fontModule = EngLoadModule(path);
    if (!pdev->fontModule) {
      // A font module that is there but cannot be loaded is damaged; one
      // that is not there is missing.
      Damage_Note(path, GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? DamageKind::kModule : DamageKind::kMissing);
      return 0;
    }
  }
  pdev->ownAllocation = pdev;
  pdev->palette = EngCreatePalette(pdev->devInfo.paletteMode == 2 ? PAL_RGB : PAL_BGR, 0, nullptr, 0, 0, 0);
  if (!pdev->palette) {
    EngFreeModule(pdev->fontModule);
    pdev->fontModule = nullptr;
    return 0;
  }
  pdev->pagesInJob = pdev->pagesSinceEnable = pdev->secondPageCounter = 0;
  pdev->jobFlags = 0;
  return 1;
}

// The renderer's part of a model's first load: the model data of
// VORDEX_D.QMD beside this module.
int32_t LoadModel(ModelContext* ctx) {
  if (ctx) Ctx_SetCurrent(ctx);
  ctx = Ctx_Current();
  if (Ctx_IsStatic(ctx) || ctx->modelLoaded || !ctx->instanceName[0]) return 1;
  QmdFile* file = Qmd_OpenModelFileWhole(Module_GetInstance(), ctx);
  if (!file) return 0;
  if (ctx->devCap || ctx->deviceOptionTable || ctx->mediaWork) Qmd_FreeModelData();
  Qmd_LoadModelDataFrom(file, Module_GetInstance(), kRendererLoad);
  // The model's cipher, so that the settings' passwords decipher here as the
  // settings module enciphered them.
  Cipher_LoadEncryptionSetting(file);
  Qmd_Close(file);
  if (!ctx->devCap || !ctx->deviceOptionTable) return 0;
  // The model's rules, so that a job meets the printer's options as they
  // are now, as the sheet does.
  std::memset(&ctx->constraintData, 0, sizeof ctx->constraintData);
  Cst_LoadConstraintData(Module_GetInstance(), ctx->instanceName, &ctx->constraintData);
  ctx->constraintItemTable = Cst_BuildItemTable(Ctx_ConstraintItemSources(ctx),
                                                static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount, ctx->constraintItemTable,
                     ctx->devCap);
  ctx->modelLoaded = 1;
  return 1;
}

// The renderer's own fields of a model context.
struct RenderInstance {
  int32_t useCount;           // enabled PDEVs on the model
  int32_t defaultPaperAsked;  // the device module named the default paper for this load
};
static_assert(sizeof(RenderInstance) <= sizeof(ModelContext::moduleInstanceArea));

RenderInstance ReadInstance(const ModelContext* ctx) {
  RenderInstance r;
  std::memcpy(&r, ctx->moduleInstanceArea, sizeof r);
  return r;
}

// The model data stay while a PDEV still uses them.
int32_t UnloadModel() {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || Ctx_IsStatic(ctx)) return 1;
  JobSemaphoreLock lock;
  RenderInstance r = ReadInstance(ctx);
  if (r.useCount != 0) return 0;
  Cst_FreeConstraintData(&ctx->constraintData);
  Cst_FreeResolvedRecords();
  if (ctx->constraintItemTable) GlobalFree(ctx->constraintItemTable);
  ctx->constraintItemTable = nullptr;
  ctx->constraintItemCount = 0;
  Qmd_FreeModelData();
  r.defaultPaperAsked = 0;
  std::memcpy(ctx->moduleInstanceArea, &r, sizeof r);
  return 1;
}

}  // namespace

int32_t Pdev_ModelUseCount(const ModelContext* ctx) { return ctx ? ReadInstance(ctx).useCount : 0; }

void Pdev_AddModelUse(ModelContext* ctx, int32_t delta) {
  if (!ctx || Ctx_IsStatic(ctx)) return;
  JobSemaphoreLock lock;
  RenderInstance r = ReadInstance(ctx);
  r.useCount += delta;
  if (r.useCount < 0) r.useCount = 0;
  std::memcpy(ctx->moduleInstanceArea, &r, sizeof r);
}

void Pdev_InstallModelLoader() { Inst_SetModelLoader({LoadModel, UnloadModel}); }

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR logicalAddress, ULONG cPat, HSURF* patterns, ULONG cjCaps,
                              ULONG* caps, ULONG cjDevInfo, DEVINFO* devInfo, HDEV, LPWSTR, HANDLE printer) {
  // A file of the driver found damaged on the way stops the enable, and
  // the user is told which; damaged rules are told, and the job goes on
  // without them.
  Damage_Clear();
  // The keys a job's credentials are enciphered with: a key file that is
  // there but cannot be read whole stops the job before its header.
  CipherKeys_FileDamaged();
  const auto refused = [](DWORD error) -> DHPDEV {
    if (Damage_Stops()) error = ERROR_FILE_CORRUPT;
    Damage_Tell(nullptr);
    SetLastError(error);
    return nullptr;
  };
  // The printer's model, loaded on its first use.
  if (!Inst_SelectByPrinterHandle(printer) || !Ctx_Current() || !Ctx_Current()->devCap)
    return refused(ERROR_INVALID_PARAMETER);
  ModelContext* ctx = Ctx_Current();

  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (!need) return nullptr;
  std::vector<uint8_t> info(need);
  if (!GetPrinterW(printer, 2, info.data(), need, &need)) return nullptr;
  char16_t printerName[260];
  CopyText(printerName, 260, reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName);

  // The printer's default-tray paper, asked once for every load of the
  // model: the job's output-paper fallback and fit scale depend on it.
  {
    JobSemaphoreLock lock;
    RenderInstance r = ReadInstance(ctx);
    if (!r.defaultPaperAsked) {
      r.defaultPaperAsked = 1;
      std::memcpy(ctx->moduleInstanceArea, &r, sizeof r);
      Pdev_AskDefaultTrayPaper(printer);
    }
  }

  // DrvDisablePDEV gives the record back with std::free.
  auto* pdev = static_cast<PDEV*>(std::calloc(1, sizeof(PDEV)));
  if (!pdev) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!Pdev_BuildSettings(&pdev->settings, pdm, printer, printerName)) {
    std::free(pdev);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pdev->signature = pdev->signature2 = kPdevSignature;
  pdev->size = kPdevSize;
  pdev->settingsPtr = &pdev->settings;
  pdev->modelContext = ctx;
  bool made = Pdev_Create(pdev, &pdev->settings) && SetupDevice(pdev, printerName, logicalAddress, printer) &&
              Job_Event(pdev, kEventEnablePdev);
  // A JPEG job's encoder is loaded now, so that one that is damaged stops
  // the job before it starts.
  if (made && pdev->job.compression == 2) Gfx_LoadJpegModule(pdev);
  if (!made || Damage_Stops()) {
    Pdev_ReleaseParts(pdev);
    std::free(pdev);
    return refused(ERROR_NOT_ENOUGH_MEMORY);
  }
  Damage_Tell(nullptr);
  Pdev_LoadDeviceFonts(pdev);
  Pdev_AddModelUse(ctx, 1);
  if (caps) Pdev_FillGdiInfo(pdev, caps, cjCaps);
  if (devInfo) Pdev_FillDevInfo(pdev, devInfo, cjDevInfo);
  if (patterns && cPat) std::memset(patterns, 0, static_cast<size_t>(cPat) * sizeof(HSURF));
  return reinterpret_cast<DHPDEV>(pdev);
}

}  // namespace vx::render
