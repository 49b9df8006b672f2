/*
 * Fills a printer's public DEVMODE from its private settings and builds the default pair of both.
 * The defaults are laid down in layers in the private part: the model's own, then monochrome, then
 * a stored preset. DevMode_UpdatePublic then derives the public part from the result. Both entry
 * points select the instance by printer name before they ask for the current model context.
 */
#include "paper_lists/public_paper.h"

#include <cstring>

#include "context/instances.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devmode_rules/host_rules.h"
#include "devmode_rules/public_update.h"
#include "host/host.h"
#include "locale_defaults/locale_defaults.h"
#include "paper_lists/paper_lists.h"
#include "winspool.h"

namespace {

// The rule that keeps spreadsheet jobs single-sided: the host is the
// spreadsheet program and the user's "ExcelJobCtrl" (the model's default
// when the printer cannot be reached) is not 0.
bool ExcelRule(const OEMDEV* priv, const char16_t* printerName) {
  if (!IsUITypeEnabled("OTHERTAB_ENABLE") || !IsHostExcel()) return false;
  // The name is handed over only when there is no printer handle.
  return Dm_GetUserExcelJobCtrl(priv->hPrinter, priv->hPrinter ? nullptr : printerName) != 0;
}

}  // namespace

void DevMode_UpdatePublic(DEVMODEW* dm, OEMDEV* priv, const DevOption* paperList, DWORD, const char16_t* printerName) {
  Inst_SelectByPrinterName(1, printerName);
  if (!dm || !priv) return;
  if (printerName) {
    // Zeroing the field and copying at most 31 characters keeps the name terminated: a
    // 40-character name keeps its first 31.
    memset(dm->dmDeviceName, 0, sizeof dm->dmDeviceName);
    size_t n = 0;
    while (n < CCHDEVICENAME - 1 && printerName[n]) ++n;
    memcpy(dm->dmDeviceName, printerName, n * sizeof(WCHAR));
  }
  const int index = Paper_GetIndexOfId(dm, priv, paperList, nullptr, priv->nPaperSize);
  DevMode_CopyPageFields(dm, priv);
  ModelContext* ctx = Ctx_Current();
  DevMode_SetPublicColor(ctx ? ctx->devCap : nullptr, dm, priv);
  DevMode_SetPublicDuplex(dm, priv, ExcelRule(priv, printerName) ? 1 : 0, ctx ? &ctx->defaultOEMDEV : nullptr);
  dm->dmYResolution = priv->nResoV;
  // Values other than 0 and 1 leave dmTTOption as it was.
  if (priv->nTTFont == 0) dm->dmTTOption = DMTT_SUBDEV;
  else if (priv->nTTFont == 1) dm->dmTTOption = DMTT_DOWNLOAD;
  dm->dmMediaType = static_cast<DWORD>(static_cast<LONG>(priv->nMediaType));
  dm->dmICMMethod = priv->ColorICM.nMethod;
  dm->dmICMIntent = priv->ColorICM.nIntent;
  dm->dmFields |= DM_COLLATE;
  if (index >= 0) {
    Paper_GetDisplayName(dm, priv, paperList, nullptr, index, dm->dmFormName, CCHFORMNAME, nullptr);
  } else {
    // Flag and text are cleared together, so the name of an earlier paper can't linger.
    dm->dmFields &= ~DWORD(DM_FORMNAME);
    memset(dm->dmFormName, 0, sizeof dm->dmFormName);
  }
}

int DevMode_BuildDefault(DEVMODEW* dm, OEMDEV* priv, DWORD paperListFlags, const char16_t* printerName) {
  Inst_SelectByPrinterName(1, printerName);
  ModelContext* ctx = Ctx_Current();
  if (priv && ctx) {
    Qmd_ReloadCapabilityDefaults();
    memcpy(priv, &ctx->defaultOEMDEV, sizeof *priv);
    Prn_ApplyMonoDefaults(priv, nullptr, printerName);
    HANDLE printer = nullptr;
    if (printerName && OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
      // The preset replaces the whole section, monochrome forcing included.
      Prn_ReadEasySetFirstOEMDev(printer, priv);
      ClosePrinter(printer);
    }
  }
  // This also runs without a model context, and then works from whatever `priv` already held.
  if (dm && priv) DevMode_UpdatePublic(dm, priv, nullptr, paperListFlags, printerName);
  return 1;
}
