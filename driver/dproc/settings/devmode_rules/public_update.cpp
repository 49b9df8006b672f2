#include "devmode_rules/public_update.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "locale_defaults/locale_defaults.h"
#include "model_load/model_load.h"
#include "records/devmode.h"
#include "winspool.h"

namespace {

std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }
typedef int(WINAPI* UpdateFn)(DEVMODEW*, OEMDEV*, DevDMode*, void*, const WCHAR*);
}  // namespace

bool DevMode_UpdatePublic(DEVMODEW* dm, OEMDEV* priv, const char16_t* printerName) {
  if (!dm || !priv) return false;
  const HMODULE device = ModelLoad_DeviceModule().module;
  auto update = device ? reinterpret_cast<UpdateFn>(
                             reinterpret_cast<void*>(GetProcAddress(device, "Prc_UpdateCmnDModeArea")))
                       : nullptr;
  if (!update) return false;
  update(dm, priv, nullptr, nullptr, printerName);
  dm->dmICMMethod = priv->ColorICM.nMethod;
  dm->dmICMIntent = priv->ColorICM.nIntent;
  return true;
}

bool Prn_IsMonoDriver(HANDLE printer, const char16_t* printerName) {
  HANDLE own = nullptr;
  if (printer == INVALID_HANDLE_VALUE) printer = nullptr;
  if (!printer) {
    if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &own, nullptr)) return false;
    printer = own;
  }
  bool mono = false;
  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (need) {
    std::vector<BYTE> buf(need);
    if (GetPrinterW(printer, 2, buf.data(), need, &need)) {
      const std::u16string_view driver = View(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDriverName);
      mono = driver.size() >= 4 && driver.substr(driver.size() - 4) == u"Mono";
    }
  }
  if (own) ClosePrinter(own);
  return mono;
}

void Prn_ApplyMonoDefaults(OEMDEV* priv, HANDLE printer, const char16_t* printerName) {
  if (!priv) return;
  const CmnDevCap* cap = Ctx_Current()->devCap;
  // Without the colour choice (the colour quality page is the one built).
  const bool force = Prn_IsMonoDriver(printer, printerName) || (cap && cap->nCapSelectColorUI == 0);
  if (!force) return;
  priv->nColorMode = 1;
  priv->nCPE_CP_Color = 1;
  priv->nCPE_SS_Color = 1;
  priv->DateTimePageNo.nDT_Color = 1;
  priv->DateTimePageNo.nPN_PrintNumColor = 1;
  priv->nHFE_TextColor = 1;
  priv->DevOvlInfo.DevOvlSurface.nDevOvlColor = 2;
  priv->DevOvlInfo.DevOvlBack.nDevOvlColor = 2;
}

int Prn_ReadEasySetFirstOEMDev(HANDLE printer, OEMDEV* priv) {
  if (!priv || !printer) return 0;
  std::vector<BYTE> preset(sizeof(OEMDEV) + 1);
  DWORD type = 0, got = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), &type, preset.data(),
                      static_cast<DWORD>(preset.size()), &got) != ERROR_SUCCESS ||
      got != sizeof(OEMDEV))
    return 0;
  memcpy(priv, preset.data(), sizeof *priv);
  return 1;
}

int DevMode_BuildDefault(DEVMODEW* dm, OEMDEV* priv, DWORD, const char16_t* printerName) {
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
  if (dm && priv) DevMode_UpdatePublic(dm, priv, printerName);
  return 1;
}

void Prc_ResetDevOption_Impl(void* devOption, HANDLE printer) {
  Inst_SelectByPrinterHandle(printer);
  ModelContext* ctx = Ctx_Current();
  if (devOption && ctx) memcpy(devOption, &ctx->defaultDevOption, sizeof(DevOption));
}
