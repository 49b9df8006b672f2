// The copy-security pattern's colour, density and contrast: a colour list,
// and density and contrast each as an edit, an up-down and a trackbar that
// follow one another.  The dialog edits the sheet's private section in place;
// Cancel puts back its own copy taken at opening.
#include <cstring>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "copy_protect/copy_protect_popups.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/option_painters.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "stamp/stamp_common.h"
#include "stop_icons/stop_icons.h"

namespace {

// Runs a modal dialog in which colour, density and contrast are written into the private section
// while the user works, so OK has only the colour to store and the typed numbers to check.
// UCopyCAdjust2Dlg_Proc sends commands to OnCommand and trackbar moves to OnScroll. Density and
// contrast share one path through Slider: a change in the edit reaches OnEdit, which stores the
// field and moves the bar. OnInitDialog must attach the state and set the ranges before ShowValues
// and EnableRules use them.
enum Control : int {
  kColourLabel = 3211, kColour = 3212, kColourHint = 3213, kDensityLabel = 3214, kDensityBar = 3215,
  kDensity = 3216, kDensitySpin = 3217, kDensityZero = 3218, kDensityMin = 3219, kDensityMax = 3220,
  kDensityHint = 3221, kContrastLabel = 3222, kContrastBar = 3223, kContrast = 3224, kContrastSpin = 3225,
  kContrastMin = 3226, kContrastZero = 3227, kContrastMax = 3228, kDefault = 1032, kHelp = 9,
};
// Handed to stamp::Refused in place of this dialog's own kColour when a colour is picked.
constexpr int kDetailColourCombo = 3200;  // the editor page's colour combo, which the constraints know
constexpr int kHelpContext = 5801;
constexpr int kContrastLow = -2, kContrastHigh = 2;
constexpr BYTE kRepeatableStamp = 4;
constexpr int kTextChars = 64;
// Pairs of control id and help context, closed by 0, 0. For example 3216 (kDensity) leads to 5811,
// and the contrast controls share 5821.
const DWORD kHelpTable[] = {3211, 4933, 3212, 4933, 3214, 5811, 3215, 5811, 3216, 5811, 3217, 5811,
                            3219, 5811, 3220, 5811, 3222, 5821, 3226, 5821, 3228, 5821, 3223, 5821,
                            3224, 5821, 3225, 5821, 1069, DWORD(-1), 1032, 9510, 0, 0};
// Everything switched off when the sheet may not be changed. The hint icons and the Help button
// are left out, so EnableRules does not touch them.
const int kLocked[] = {kColourLabel, kColour, kDensityLabel, kDensityBar, kDensity, kDensitySpin, kDensityMin,
                       kDensityZero, kDensityMax, kContrastLabel, kContrastBar, kContrast, kContrastSpin,
                       kContrastMin, kContrastZero, kContrastMax, kDefault};

// Ties the three controls of one value to the OEMDEV member behind them. The member pointer lets
// OnEdit and ShowValues serve density and contrast with the same code.
struct Slider {
  int edit, spin, bar;
  SHORT OEMDEV::*field;
};
const Slider kDensitySlider{kDensity, kDensitySpin, kDensityBar, &OEMDEV::nCPE_CP_Density};
const Slider kContrastSlider{kContrast, kContrastSpin, kContrastBar, &OEMDEV::nCPE_CP_Contrast};

// The density range: the model's input limit, else -1..+1.
void DensityRange(int &lo, int &hi) {
  // Set first, so both bounds are valid even when the model has no limit for kDensity.
  lo = -1;
  hi = 1;
  if (const TBLimitInfo *limit = TBLimit_Find(kDensity)) {
    lo = limit->range.minimum;
    hi = limit->range.maximum;
  }
}
void RangeOf(const Slider &s, int &lo, int &hi) {
  // The edit id tells the two sliders apart: density asks the model, contrast has the fixed range
  // -2..+2.
  if (s.edit == kDensity) return DensityRange(lo, hi);
  lo = kContrastLow;
  hi = kContrastHigh;
}

// A signed whole number typed into `id` (cut at the first character that
// is neither a digit nor a minus sign); false when it does not parse.
bool ParseSigned(HWND dialog, int id, int *out, bool filter) {
  // `out` is written only on success, so callers keep their value after a failure. "-12" skips the
  // sign, builds 1 and then 12, and gives -12. Empty text, a lone "-" and "+1" all fail, because a
  // digit must come first or straight after the minus.
  WCHAR text[kTextChars + 1] = {};
  GetDlgItemTextW(dialog, id, text, kTextChars + 1);
  if (filter) Dlg_FilterNumericEdit(dialog, id, text, 1, 0);
  const WCHAR *p = text;
  const bool negative = *p == u'-';
  if (negative) ++p;
  if (*p < u'0' || *p > u'9') return false;
  // The bound is tested after each digit, so a long run of digits stops early and can't overflow:
  // 100000 passes, 100001 fails, and the cast to int always fits.
  int64_t v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p)
    if ((v = v * 10 + (*p - u'0')) > 100000) return false;
  // Matters most to OnOk, which reads without the filter: "1a" is refused there rather than taken
  // as 1.
  if (*p) return false;
  *out = static_cast<int>(negative ? -v : v);
  return true;
}

// The order counts: contrast is decided first, then the sheet lock overrides it, then a mono
// driver takes the colour away. Of these controls only contrast is ever switched back on here;
// colour and density are only switched off.
void EnableRules(HWND dialog) {
  stamp::State *s = stamp::StateOf(dialog);
  const OEMDEV *oem = stamp::Settings(dialog);
  if (!s || !oem) return;
  const bool canChange = Sheet_CanChange(s->page) != 0;
  const bool contrast = canChange && oem->nCSE_CopyProtectOp != kRepeatableStamp;
  // Relies on the ids from kContrastLabel to kContrastMax (3222..3228) being consecutive; a
  // control numbered in between would be switched along with them.
  for (int id = kContrastLabel; id <= kContrastMax; ++id) Dlg_EnableItem(dialog, id, contrast);
  if (!canChange)
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
  HANDLE printer = Sheet_GetPrinterHandle(s->page);
  // The driver is asked only with a usable handle; without one the colour controls keep the state
  // they have.
  if (printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr)) {
    Dlg_EnableItem(dialog, kColourLabel, 0);
    Dlg_EnableItem(dialog, kColour, 0);
  }
}

// Copies the settings to the controls. Setting the edit text raises EN_CHANGE, so OnEdit runs
// during this call and, for a value in range, stores the same number again.
void ShowValues(HWND dialog) {
  const OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return;
  Dlg_SelectComboByValue(dialog, kColour, oem->nCPE_CP_Color);
  for (const Slider *s : {&kDensitySlider, &kContrastSlider}) {
    const int v = oem->*(s->field);
    Dlg_SetUpDownPos32(dialog, s->spin, v);
    // TRUE asks for signed output, so -1 survives the cast to UINT and appears as "-1".
    SetDlgItemInt(dialog, s->edit, static_cast<UINT>(v), TRUE);
    Cmn_SetTrackbarPos(dialog, s->bar, v);
  }
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  stamp::State *s = stamp::Attach(dialog, lParam);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, ctx->hintRecords);
  stamp::SetTexts(dialog, kCseColourDialogId, CT_Dlg_CSE_CP_ColorSetting);
  s->tip = StopIcon_CreateToolWnd(dialog);
  // The settings are checked before any control is filled, so what is shown is what they hold
  // after the check.
  stamp::Refused(dialog, 0, s->tip);
  const OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return;
  stamp::FillCombo(dialog, kColour, BL_CSE_CP_Color, oem->nCPE_CP_Color);
  int lo = 0, hi = 0;
  DensityRange(lo, hi);
  Dlg_LimitEditText(dialog, kDensity, 2);
  Dlg_SetUpDownBuddy(dialog, kDensitySpin, kDensity);
  Dlg_SetUpDownBase(dialog, kDensitySpin, 10);
  Dlg_SetUpDownRange32(dialog, kDensitySpin, hi, lo);
  Dlg_SetTrackbarRange(dialog, kDensityBar, lo, hi);
  ModelContext *ctx = Ctx_Current();
  const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_CSE_CP_ColorSetting) : nullptr;
  static const char kLight[] = "CSE_CP_Density_Light", kDark[] = "CSE_CP_Density_Dark";
  // The length leaves out the terminating null: 20 characters for kLight.
  Dlg_SetNumberText(dialog, s->page, kLight, sizeof kLight - 1, table, lo, kDensityMin, 1);
  Dlg_SetNumberText(dialog, s->page, kDark, sizeof kDark - 1, table, hi, kDensityMax, 0);
  // Without a text table the ends of the bar get plain numbers. The lower one brings its own minus
  // sign, while the upper one needs a literal plus: -1..1 reads "-1" and "+1".
  if (!table) {
    WCHAR text[16] = {};
    vx::FormatChecked(text, 16, u"%d", {lo});
    SetDlgItemTextW(dialog, kDensityMin, text);
    vx::FormatChecked(text, 16, u"+%d", {hi});
    SetDlgItemTextW(dialog, kDensityMax, text);
  }
  Dlg_AlignToTrackbar(dialog, s->page, kDensityBar, kDensityZero);
  Dlg_LimitEditText(dialog, kContrast, 2);
  Dlg_SetUpDownBuddy(dialog, kContrastSpin, kContrast);
  Dlg_SetUpDownBase(dialog, kContrastSpin, 10);
  Dlg_SetUpDownRange32(dialog, kContrastSpin, kContrastHigh, kContrastLow);
  Dlg_SetTrackbarRange(dialog, kContrastBar, kContrastLow, kContrastHigh);
  // Comes after the ranges are set, since an up-down or trackbar holds its position within the
  // range it has at that moment.
  ShowValues(dialog);
  EnableRules(dialog);
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // "TypeMono" (2) and "Disable" (0) models have no colour choice.
  if (cap && (cap->nCapCopyProtectColor == 2 || cap->nCapCopyProtectColor == 0)) {
    Dlg_ShowItem(dialog, kColourLabel, SW_HIDE);
    Dlg_ShowItem(dialog, kColour, SW_HIDE);
  }
}

// The new colour is written before stamp::Refused is asked, and the old one is kept so that a
// refusal can restore both the field and the list.
void OnColour(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  int32_t value = 0;
  if (!oem || !Dlg_GetComboSelValue(dialog, kColour, &value)) return;
  const SHORT old = oem->nCPE_CP_Color;
  oem->nCPE_CP_Color = static_cast<SHORT>(value);
  if (stamp::Refused(dialog, kDetailColourCombo, stamp::StateOf(dialog)->tip)) {
    oem->nCPE_CP_Color = old;
    Dlg_SelectComboByValue(dialog, kColour, old);
  }
  EnableRules(dialog);
}

// Runs at every change of the text. Unfinished or out-of-range input leaves the field and the bar
// at the last good value: typing "-1" first gives "-", which does not parse, and only the second
// keystroke stores -1.
void OnEdit(HWND dialog, const Slider &s) {
  OEMDEV *oem = stamp::Settings(dialog);
  int v = 0, lo = 0, hi = 0;
  if (!oem || !ParseSigned(dialog, s.edit, &v, true)) return;
  RangeOf(s, lo, hi);
  // The text itself stays as typed. A contrast of 5 remains visible but unsaved, and OnOk later
  // refuses to close on it.
  if (v < lo || v > hi) return;
  oem->*(s.field) = static_cast<SHORT>(v);
  Cmn_SetTrackbarPos(dialog, s.bar, v);
}

// Stores nothing itself: the new edit text raises EN_CHANGE, and OnEdit writes the field. Messages
// from a bar that belongs to neither slider are ignored.
void OnScroll(HWND dialog, HWND bar) {
  for (const Slider *s : {&kDensitySlider, &kContrastSlider}) {
    if (bar != GetDlgItem(dialog, s->bar)) continue;
    const int v = static_cast<int>(Dlg_GetTrackbarPos(dialog, s->bar));
    Dlg_SetUpDownPos32(dialog, s->spin, v);
    SetDlgItemInt(dialog, s->edit, static_cast<UINT>(v), TRUE);
  }
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  OEMDEV *oem = stamp::Settings(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(stamp::StateOf(dialog)->page);
  // Both sections are needed before anything is copied, so a failure leaves the settings and the
  // controls as they were.
  if (!oem || !def) return;
  oem->nCPE_CP_Color = def->nCPE_CP_Color;
  oem->nCPE_CP_Density = def->nCPE_CP_Density;
  oem->nCPE_CP_Contrast = def->nCPE_CP_Contrast;
  // The defaults are checked as a whole.
  stamp::Refused(dialog, 0, stamp::StateOf(dialog)->tip);
  // Follows the check, so the controls show the values the settings hold by then.
  ShowValues(dialog);
  EnableRules(dialog);
}

// The range message of entry `entry`, shown only when the model has its text.
void RangeMessage(HWND dialog, int entry, int lo, int hi) {
  if (MsgText_HasText(entry)) Msg_BoxInt(dialog, 1, 2, entry, MB_OK | MB_ICONEXCLAMATION, lo, hi);
}

// Density and contrast are not stored here, because OnEdit has already done so for valid text.
// They are parsed again because invalid text never reached the field, and closing would silently
// keep the older value.
void OnOk(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return (void)EndDialog(dialog, IDOK);
  int32_t colour = 0;
  if (!Dlg_GetComboSelValue(dialog, kColour, &colour)) return (void)Dlg_SetFocusItem(dialog, kColour);
  oem->nCPE_CP_Color = static_cast<SHORT>(colour);
  struct Check {
    const Slider *slider;
    int entry;
  } checks[] = {{&kDensitySlider, 94}, {&kContrastSlider, 95}};
  for (const Check &c : checks) {
    int v = 0, lo = 0, hi = 0;
    RangeOf(*c.slider, lo, hi);
    // The first failure ends the check with the focus on that edit and the dialog still open, even
    // when the model has no message text. Density comes first, so two bad values are reported one
    // at a time.
    if (ParseSigned(dialog, c.slider->edit, &v, false) && v >= lo && v <= hi) continue;
    RangeMessage(dialog, c.entry, lo, hi);
    Dlg_SetFocusItem(dialog, c.slider->edit);
    return;
  }
  EndDialog(dialog, IDOK);
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: stamp::CancelDialog(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kColour:
      // Only a confirmed choice counts; other notifications, such as the list opening, are left
      // unhandled.
      if (code != CBN_SELENDOK) return FALSE;
      OnColour(dialog);
      return TRUE;
    case kDensity:
    case kContrast:
      if (code != EN_CHANGE) return FALSE;
      OnEdit(dialog, id == kDensity ? kDensitySlider : kContrastSlider);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK UCopyCAdjust2Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook comes first and can take any message. One it takes reaches none of the code
  // below, including the set-up at WM_INITDIALOG and the detach at WM_DESTROY.
  if (quality::OfferToDeviceHook(kCseColourDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (stamp::OnHelp(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    // FALSE tells Windows not to set the default keyboard focus.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_HSCROLL: OnScroll(dialog, reinterpret_cast<HWND>(lParam)); return TRUE;
    // Windows can send this while the combo is being created, before WM_INITDIALOG, so it must not
    // depend on the attached state.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != UINT(kColour)) return FALSE;
      item->itemHeight = 20;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == UINT(kColour)) {
        Stamp_DrawColorItem(dialog, item);
        return TRUE;
      }
      // The two hint icons are the only other items drawn here; FALSE leaves the rest unhandled.
      if (item->CtlID != UINT(kColourHint) && item->CtlID != UINT(kDensityHint)) return FALSE;
      ModelContext *ctx = Ctx_Current();
      StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, ctx ? ctx->hintRecords : nullptr);
      return TRUE;
    }
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}
