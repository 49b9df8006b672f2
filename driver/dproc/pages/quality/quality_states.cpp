// The enable rules of the colour Quality page's controls.
#include "quality/quality_states.h"

#include "availability/availability.h"
#include "constraint/run/cst_apply.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_helpers.h"
#include "page_header/page_header.h"
#include "stop_icons/stop_icons.h"

namespace {

using namespace quality_page;

// Works out which colour Quality controls are visible and live from three sources: the sheet's
// private settings, the current model's capabilities and the sheet's permission to change. One
// pass of Quality_UpdateControlStates writes straight to the controls and keeps no state, so it
// has to run again after a setting it reads has changed. Later steps override earlier ones, and
// the read-only list below is applied last. kColorAdjust and kFontSetting are not in that list, so
// this pass leaves their buttons alone on a read-only sheet.
constexpr int kReadOnlyIds[] = {1236, 1123, 1130, 1131, 1132, 1133, 1134, 1292, 1060, 1061, 1832,
                                1833, 1834, 1835, 2355, 2356, 1019, 1028, 1165, 1013, 1304, 1307,
                                1298, 1310, 1009, 2256, 2258, 1299, 3156, 3157, 3158, 1300, 1032};

}  // namespace

namespace quality_page {

CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
// Walks the packed Select Color records until an empty keyword ends them; a null model or list
// gives false. The keyword match ignores case.
bool TwoColorFlag() {
  const CmnDevCap *cap = Cap();
  for (const BYTE *p = reinterpret_cast<const BYTE *>(cap ? cap->pSelectColor : nullptr); p;) {
    const auto *e = reinterpret_cast<const DevCapSelectColor *>(p);
    if (!e->h.szKeyword[0]) return false;
    if (lstrcmpiA(e->h.szKeyword, "2Color") == 0) return true;
    // Records may be longer than the struct, so the step is their own dwSize, but at least sizeof
    // *e: a dwSize of 0 would otherwise loop forever.
    p += e->h.dwSize >= sizeof *e ? e->h.dwSize : sizeof *e;
  }
  return false;
}
bool MonoDriver(const PageContext *context) {
  HANDLE printer = Sheet_GetPrinterHandle(context);
  return printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr);
}
void Hide(HWND page, int id) {
  Dlg_ShowItem(page, id, 0);
  // Hiding alone would leave the control enabled, and its keyboard mnemonic could still reach it.
  EnableWindow(GetDlgItem(page, id), FALSE);
}

}  // namespace quality_page

// Without settings or a model it returns early and leaves the controls as they were.
void Quality_UpdateControlStates(HWND page, const PageContext *context) {
  const OEMDEV *s = Sheet_GetPrivateDevMode(context);
  const CmnDevCap *cap = Cap();
  if (!s || !cap) return;
  const bool two = s->nColorMode == 2 && TwoColorFlag();
  Dlg_EnableItem(page, kTwoColorsLabel, two);
  Dlg_EnableItem(page, kTwoColors, two);
  Dlg_ShowItem(page, kColorHint, !two);
  Page_UpdatePrinterInfoButton(page, context);
  constexpr int kSelector[] = {kSelectColorLabel, kSelectColor, kSelectColorHint, kTwoColorsLabel,
                               kTwoColors,        kColor,       kGray,            kRadioGroup};
  // Must follow the two-colour step, which may just have enabled kTwoColors or shown kColorHint.
  if (IsUITypeEnabled("_PRP_QUALTY_MFP_C")) {
    if (cap->nCapSelectColorUI == 0) {
      for (int id : kSelector) Hide(page, id);
      Hide(page, kColorHint);
    } else if (MonoDriver(context)) {
      for (int id : kSelector) Dlg_EnableItem(page, id, 0);
      Hide(page, kColorHint);
    }
  }
  // With nCapImageCompression 1 on a UI core sheet, colour mode 1 turns compression off and mode 0
  // turns it back on.
  const bool grayCompress = Sheet_IsUICoreSheet(context) &&
                            (cap->nCapImageCompression == 1 || cap->nCapImageCompression == 2) && s->nColorMode == 1;
  Dlg_EnableItem(page, kCompressionLabel, !grayCompress);
  Dlg_EnableItem(page, kCompression, !grayCompress);
  // The mode list needs both colour mode 1 and a ticked box: mode 1 with bPrintBlack 0 enables
  // kPrintBlack only, and mode 3 disables both.
  if (cap->bCapPrintWithBlack == 1 && s->nColorMode == 1) {
    Dlg_EnableItem(page, kPrintBlack, 1);
    Dlg_EnableItem(page, kPrintBlackMode, s->bPrintBlack != 0);
  } else if (cap->bCapPrintWithBlack == 1) {
    Dlg_EnableItem(page, kPrintBlack, 0);
    Dlg_EnableItem(page, kPrintBlackMode, 0);
    Dlg_EnableItem(page, kPrintBlackHint, 1);
  } else {
    for (int id : {kPrintBlack, kPrintBlackMode, kPrintBlackHint}) Dlg_EnableItem(page, id, 0);
  }
  if (cap->bCapAutoTrapping == 1) {
    ModelContext *ctx = Ctx_Current();
    // An item the constraint table disables is left untouched, so that the colour mode cannot
    // re-enable it.
    const bool held = ctx && ctx->constraintItemTable && Cst_IsItemDisabled(kPageId, kAutoTrap, ctx->constraintItemTable);
    if (!held) Dlg_EnableItem(page, kAutoTrap, s->nColorMode != 1);
  }
  // Setting... goes with the colour-matching list: shown where the model
  // offers a choice with a dialog, live while such a choice is made.
  if (Dlg_HasItem(page, kMatchDetail) && Dlg_HasItem(page, kMatchList) && ColorMatch_OffersDetail()) {
    Dlg_ShowItem(page, kMatchDetail, 1);
    EnableWindow(GetDlgItem(page, kMatchDetail), TRUE);
    Dlg_EnableItem(page, kMatchDetail, s->nColorMatch == 7 || s->nColorMatch == 8);
  }
  // Stays last because the steps above may enable listed controls. It only disables: kResolution,
  // for one, is not enabled again by this function.
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

// Controls are found by id within `window`, so hosted copies need the page's own ids.
void Quality_UpdateControlStatesForMyTab(HWND window, const PageContext *context) {
  Quality_UpdateControlStates(window, context);
}
