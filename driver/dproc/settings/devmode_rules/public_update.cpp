/*
 * Fills the public DEVMODEW fields from the private OEMDEV part, and gives private parts and
 * installed options their starting values. Page fields are plain copies, while colour and duplex
 * are decided from the capability record together with the private part. The monochrome defaults
 * combine a test of the spooler's driver name with the capability record of the current context.
 * That context is shared state: the duplex and monochrome functions use whichever one is current,
 * and the option reset selects by printer handle before it reads it.
 */
#include "devmode_rules/public_update.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "context/instances.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devmode_rules/binding_rules.h"
#include "devmode_rules/host_rules.h"
#include "host/host.h"
#include "devcap/devcap.h"
#include "model_load/model_load.h"
#include "records/devmode.h"
#include "winspool.h"

namespace {

std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

}  // namespace

// Neither pointer is checked here, unlike in the two functions below, so the caller must pass
// valid ones.
void DevMode_CopyPageFields(DEVMODEW* dm, const OEMDEV* priv) {
  dm->dmOrientation = priv->nOrientation;
  dm->dmPaperSize = priv->nPaperSize;
  dm->dmPaperLength = priv->sizPaper.cy;
  dm->dmPaperWidth = priv->sizPaper.cx;
  dm->dmCopies = static_cast<short>(priv->nCopies);
  dm->dmDefaultSource = priv->nDefaultSource;
  dm->dmPrintQuality = priv->nResoH;
}

void DevMode_SetPublicColor(const CmnDevCap* cap, DEVMODEW* dm, const OEMDEV* priv) {
  if (!dm) return;
  // Colour is the fallback, also without a capability record. With byDevInfo_dmColor 3 and
  // nCapSelectColorUI 1, nColorMode 1 gives monochrome and 2 stays colour, provided neither UI
  // type is enabled.
  short colour = DMCOLOR_COLOR;
  if (cap && cap->byDevInfo_dmColor == 2) {
    colour = DMCOLOR_MONOCHROME;
  } else if (cap && cap->byDevInfo_dmColor == 3 && !IsUITypeEnabled("_PRP_QUALTY_MFP_M") &&
             !IsUITypeEnabled("_PRP_QUALTY_PRN_M") && cap->nCapSelectColorUI != 0 && priv && priv->nColorMode == 1) {
    colour = DMCOLOR_MONOCHROME;
  }
  dm->dmColor = colour;
}

int DevMode_SetPublicDuplex(DEVMODEW* dm, const OEMDEV* priv, int excelRule, const OEMDEV* modelDefault) {
  if (!dm || !priv) return 0;
  const short before = dm->dmDuplex;
  // Without the model default the spreadsheet flag has no effect and the ordinary binding path
  // below decides.
  if (excelRule && modelDefault) {
    // Newer spreadsheet hosts send their own duplex request per sheet.
    if (priv->dwHostMajorVersion >= 14) dm->dmDuplex = DMDUP_SIMPLEX;
  } else {
    const CmnDevCap* cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
    dm->dmDuplex = DMode_PublicDuplex(priv, cap && cap->bCapBindingEdge, dm->dmDuplex);
  }
  return dm->dmDuplex != before ? 1 : 0;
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
  // The first call only asks for the size; if it reports none, the answer stays false.
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (need) {
    std::vector<BYTE> buf(need);
    if (GetPrinterW(printer, 2, buf.data(), need, &need)) {
      const std::u16string_view driver = View(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDriverName);
      // The length test comes first because size() - 4 is unsigned and would wrap for a shorter
      // name.
      mono = driver.size() >= 4 && driver.substr(driver.size() - 4) == u"Mono";
    }
  }
  // Only a handle opened here is closed; the caller's stays open.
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
  // The spare byte lets a value one byte too long be read and then rejected by its size.
  std::vector<BYTE> preset(sizeof(OEMDEV) + 1);
  DWORD type = 0, got = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), &type, preset.data(),
                      static_cast<DWORD>(preset.size()), &got) != ERROR_SUCCESS ||
      got != sizeof(OEMDEV))
    return 0;
  memcpy(priv, preset.data(), sizeof *priv);
  return 1;
}

void Prc_ResetDevOption_Impl(void* devOption, HANDLE printer) {
  Inst_SelectByPrinterHandle(printer);
  ModelContext* ctx = Ctx_Current();
  if (devOption && ctx) memcpy(devOption, &ctx->defaultDevOption, sizeof(DevOption));
}
