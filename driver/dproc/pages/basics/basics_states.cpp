// The enabled and shown states of the Basics page's controls, with the steps
// every part of the page shares: the constraint run, the hints, the change
// report and the combo selections.
#include <cstring>
#include <iterator>

#include "basics/basics_states.h"
#include "basics/basics_shared.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/engine/cst_items.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "hint_panel/hint_panel.h"
#include "model_defaults/model_defaults.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_kit/page_kit.h"
#include "paper_sizes/paper_sizes.h"
#include "user_helpers/user_helpers.h"

namespace basics {

extern const int kReadOnlyIds[34] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1001, 1000, 1036, 1040,
                                     1063, 1020, 1023, 1005, 1003, 1008, 1006, 1064, 1011, 1012, 1126,
                                     1014, 1018, 1178, 1227, 1228, 1033, 1206, 1067, 1136, 1138, 1032, 0};
static_assert(std::size(kReadOnlyIds) == 34, "33 read-only controls and the end mark");

namespace {

// Inside My Tab the report goes to the sheet for the My Tab page.
void NotifyChangedDefault(HWND page) { Page_NotifyChanged(page); }
void (*g_notifyChanged)(HWND) = NotifyChangedDefault;

}  // namespace

CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

PageServiceArea *Area(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  return work ? &work->services : nullptr;
}

void Changed(HWND page, OEMDEV *oem) {
  g_notifyChanged(page);
  EasySet_MarkModified(page, oem);
}

// The page's tooltip window for the constraint engine; its tools are set up
// once, when the page opens.
HWND Tooltip(HWND page) { return Page_ConstraintToolWnd(page); }

unsigned Constraints(HWND page, WORD control) {
  return Page_DoConstraints(0, page, Tooltip(page), control, -1, nullptr);
}
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }

// The page's model is selected when its message arrives, so the hint panel
// is filled without selecting it again by the printer.
void Hints(HWND page, const PageContext *context) { Hint_ShowPageHint(page, context, kPageId, 1); }

SHORT AutoTray() {
  CmnDevCap *cap = Cap();
  if (cap && cap->pInTray && cap->pInTray->h.szKeyword[0]) return static_cast<SHORT>(cap->pInTray->h.nValue);
  return kAutoTrayBuiltin;
}

// Selects the combo item whose option value is `value` (none when absent).
void SelectByValue(HWND page, int id, LONG value) {
  const int n = static_cast<int>(Dlg_GetComboCount(page, id));
  int found = -1;
  for (int i = 0; i < n && found < 0; ++i) {
    const auto *e = reinterpret_cast<const DevCapHeader *>(Dlg_GetComboItemData(page, id, i));
    if (e && e != reinterpret_cast<const DevCapHeader *>(CB_ERR) && e->nValue == value) found = i;
  }
  Dlg_SetComboCurSel(page, id, found);
}

// The option value of the selected item; false when nothing is selected.
bool SelectedValue(HWND page, int id, LONG *value) {
  const int sel = static_cast<int>(Dlg_GetComboCurSel(page, id));
  if (sel < 0) return false;
  const auto *e = reinterpret_cast<const DevCapHeader *>(Dlg_GetComboItemData(page, id, sel));
  if (!e || e == reinterpret_cast<const DevCapHeader *>(CB_ERR)) return false;
  *value = e->nValue;
  return true;
}

const DevCapHeader *ItemOption(HWND page, int id, int index) {
  if (index < 0) return nullptr;
  const auto *e = reinterpret_cast<const DevCapHeader *>(Dlg_GetComboItemData(page, id, index));
  return e == reinterpret_cast<const DevCapHeader *>(CB_ERR) ? nullptr : e;
}

void ShowFitZoom(HWND page, const PageContext *context, bool onlyWhenDiffers) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem || !oem->bScaleAuto) return;
  const int fit = Paper_GetFitZoomCtx(nullptr, oem);
  if (fit <= 0) return;
  if (onlyWhenDiffers && static_cast<int>(GetDlgItemInt(page, kZoom, nullptr, FALSE)) == fit) return;
  SetDlgItemInt(page, kZoom, static_cast<UINT>(fit), FALSE);
}

bool SecondEnter(PageServiceArea *area, LONG PageServiceArea::*toggle) {
  if (!area || !Cmn_IsEnterKeyDown()) return false;
  // The service area is packed: the toggle is read and written by copy.
  LONG value;
  std::memcpy(&value, &(area->*toggle), sizeof value);
  value = value ? 0 : 1;
  std::memcpy(&(area->*toggle), &value, sizeof value);
  return value == 0;
}

int WithStatus(const PageContext *context, int (*open)(HWND, LPARAM), HWND page, LPARAM parameter) {
  Sheet_SetStatusValue(context, 1);
  const int answer = open(page, parameter);
  Sheet_SetStatusValue(context, 0);
  return answer;
}

bool Selected(const DevOption *device, const char *feature, const char *option) {
  return IsDeviceOptionValue(device, feature, option) != 0;
}

namespace {

bool ItemDisabledByEngine(int control) {
  ModelContext *ctx = Ctx_Current();
  const ConstraintItem *items = ctx ? ctx->constraintItemTable : nullptr;
  const int at = Cst_FindItemByControlId(items, static_cast<uint16_t>(control));
  return at >= 0 && items[at].bDisabled;
}

}  // namespace

void UpdateOutputMethodStates(HWND page, const PageContext *context) {
  const CmnDevCap *cap = Cap();
  const DevOption *device = Sheet_GetDeviceOptions(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  bool authOff = false;
  if (Sheet_IsUICoreSheet(context) && !Cmn_IsVistaOrLater() && Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(context)) &&
      cap && cap->bCapEMFSpool && device && device->EMFSpool) {
    static const char *const kSigningIn[] = {"DevUserAuthentic_Engin", "DevUserAuthentic_GeneralSV",
                                             "DevUserAuthentic_EngineandGSV", "DevUserAuthentic_InterSV",
                                             "DevUserAuthentic_EngineandISV"};
    for (const char *option : kSigningIn) authOff = authOff || Selected(device, "DevUserAuthentication", option);
    authOff = authOff || Selected(device, "DevAccountTrack", "DevAccountTrack_Ena");
  }
  Dlg_EnableItem(page, kAuthentication, !authOff && !ItemDisabledByEngine(kAuthentication));
  if (cap && cap->bCapJobRetention == 1) {
    ModelContext *ctx = Ctx_Current();
    const auto *table = ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
    const bool fixed = IsUITypeEnabled("_PRP_CONFIG_TYPE2") &&
                       Opt_IsFixSecurePrintOutput(cap, device, table, work ? &work->fixSetting : nullptr) == 1;
    Dlg_EnableItem(page, kOutputMethod, !ItemDisabledByEngine(kOutputMethod) && !fixed);
  }
}

}  // namespace basics

using namespace basics;

void Basics_SetNotifyChangedHook(void (*hook)(HWND page)) { g_notifyChanged = hook ? hook : NotifyChangedDefault; }

void Basics_UpdateControlStates(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  Dlg_EnableItem(page, kZoom, !oem->bScaleAuto);
  Dlg_EnableItem(page, kZoomSpin, !oem->bScaleAuto);
  // The two zoom modes go together: while the rules hold the zoom at Auto
  // (pages per sheet, booklet), Manual cannot be chosen either.
  if (HWND zoomAuto = GetDlgItem(page, kZoomAuto); zoomAuto && GetDlgItem(page, kZoomManual))
    Dlg_EnableItem(page, kZoomManual, !oem->bScaleAuto || IsWindowEnabled(zoomAuto));
  CmnDevCap *cap = Cap();
  if (cap && cap->bCapPaperSourceTraySetting) {
    const bool autoTray = oem->nDefaultSource == AutoTray();
    Dlg_ShowItem(page, kTrayPaperIcon, !autoTray);
    Dlg_EnableItem(page, cap->bCapMediaTypeDetail ? kAutoPaperSetting : kMediaType, autoTray);
  }
  Page_UpdatePrinterInfoButton(page, context);
  UpdateOutputMethodStates(page, context);
  if (!Sheet_CanChange(context))
    for (const int *id = kReadOnlyIds; *id > 0; ++id) Dlg_EnableItem(page, *id, 0);
}

