// The colour dialogs of the copy-protect and copy-security editors: a
// colour list and the pattern's density (and, where the dialog has one, its
// contrast), each as an edit, an up-down and a trackbar that follow one
// another.  Template 2090 sets the copy-protect pattern, 2103 the stamp and
// 216 the copy-security pattern.  Each edits the sheet's private section in
// place; Cancel puts back the dialog's own copy taken at opening, so what
// the editor changed before stays.
#include <cstring>
#include <iterator>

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
#include "ranges/ranges.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "stamp/stamp_common.h"
#include "stop_icons/stop_icons.h"

namespace {

constexpr int kDefault = 1032, kHelp = 9;
// The contrast range is fixed at build time, while the density range can come from the model's
// input limits; RangeOf joins the two.
constexpr int kContrastLow = kCopyProtectContrastMin, kContrastHigh = kCopyProtectContrastMax;
constexpr BYTE kRepeatableStamp = 4;
constexpr int kTextChars = 64;

// One number shown in three controls. The edit leads: OnEdit stores a valid value in the settings,
// while moving the trackbar just rewrites the edit and leaves the storing to the EN_CHANGE that
// follows.
struct Slider {
  int edit, spin, bar;
  // A pointer to member lets the same functions serve density and contrast, and lets OnDefault
  // read the same field from the default settings that it writes in the sheet's.
  SHORT OEMDEV::*field;
};

// What one colour dialog is made of.
struct ColourDialog {
  int id;
  // OnInitDialog takes monoTexts when nCapCopyProtectColor is 2 and texts otherwise. The chosen
  // table supplies the captions and also the texts at the two ends of the density bar.
  ControlTextTable texts, monoTexts;
  BuiltinList colours;
  SHORT OEMDEV::*colour;
  int colourLabel, colourCombo;
  int constraintId;  // the editor page's combo, under which the constraints know the colour
  Slider density;
  // Labels of the density bar: densityMin gets the low bound, densityMax the high one, and
  // densityZero is lined up with the bar itself.
  int densityMin, densityMax, densityZero;
  const char *lightKey, *darkKey;
  const Slider *contrast;  // null: no contrast
  // Both ends are included and EnableRules switches each id between them, so the span must hold
  // nothing but contrast controls: 3222 to 3228 covers seven ids. It is used just where
  // securityRules is set.
  int contrastFirst, contrastLast;  // the contrast controls' id span
  // Controls switched off when the sheet may not be changed. OK, Cancel and Help are not in the
  // lists, so the dialog can still be closed.
  const int *locked;
  size_t lockedCount;
  const DWORD *help;
  int helpContext;
  const int *hints;  // hint icons, ended by 0
  bool securityRules;  // the copy-security dialog: constraints at opening, the repeatable-stamp rule
  // Pointers, because the tables are const while the held range has to change.
  int *heldMin, *heldMax;  // the density range kept between openings
};

// ---- The three dialogs.
const Slider kCpContrast{2101, 2102, 2100, &OEMDEV::nCPE_CP_Contrast};
// The copy-security dialog works on the same colour, density and contrast fields as the
// copy-protect dialog; the two differ in control ids, texts and rules.
const Slider kCseContrast{3224, 3225, 3223, &OEMDEV::nCPE_CP_Contrast};
const int kCpLocked[] = {2091, 2092, 2093, 2094, 2095, 2096, 2097, 2098, 2568, 2099, 2100, 2101, 2102,
                         2120, 2121, kDefault};
const int kSsLocked[] = {2104, 2105, 2106, 2108, 2109, 2110, 2111, 2112, kDefault};
const int kCseLocked[] = {3211, 3212, 3214, 3215, 3216, 3217, 3219, 3218, 3220, 3222, 3223, 3224, 3225, 3226, 3227,
                          3228, kDefault};
// Pairs of control id and help context, ended by 0, 0. In a Windows help table the context -1
// marks a control without help.
const DWORD kCpHelp[] = {2091, 4932, 2092, 4932, 2093, 5810, 2094, 5810, 2095, 5810, 2096, 5810, 2097, 5810,
                         2098, 5810, 2568, DWORD(-1), 2099, 5820, 2100, 5820, 2101, 5820, 2102, 5820, 2120, 5820,
                         2569, DWORD(-1), 2121, 5820, 1069, DWORD(-1), 1032, 9510, 0, 0};
const DWORD kSsHelp[] = {2104, 4972, 2105, 4972, 2106, 5860, 2108, 5860, 2109, 5860, 2110, 5860,
                         2111, 5860, 2112, 5860, 1069, DWORD(-1), 1032, 9510, 0, 0};
const DWORD kCseHelp[] = {3211, 4933, 3212, 4933, 3214, 5811, 3215, 5811, 3216, 5811, 3217, 5811,
                          3219, 5811, 3220, 5811, 3222, 5821, 3226, 5821, 3228, 5821, 3223, 5821,
                          3224, 5821, 3225, 5821, 1069, DWORD(-1), 1032, 9510, 0, 0};
const int kNoHints[] = {0};
// The closing 0 stops the drawing loop in WM_DRAWITEM, so it must stay last.
const int kCseHints[] = {3213, 3221, 0};
// Density ranges that outlive the dialogs. Each dialog has its own pair, so a range found for one
// does not reach another.
int g_cpMin = -1, g_cpMax = 1, g_ssMin = -1, g_ssMax = 1, g_cseMin = -1, g_cseMax = 1;

// The colour has id 2157 for the constraints although the combo here is 2092: OnColour asks under
// the editor page's id. In the stamp dialog both ids are 2105.
const ColourDialog kCopyProtect{2090, CT_Dlg_CPE_CP_ColorSetting, CT_Dlg_CPE_CP_DensitySetting, BL_CPE_CP_Color,
                                &OEMDEV::nCPE_CP_Color, 2091, 2092, 2157,
                                {2095, 2096, 2094, &OEMDEV::nCPE_CP_Density}, 2097, 2098, 2568,
                                "CPE_CP_Density_Light", "CPE_CP_Density_Dark", &kCpContrast, 2099, 2121,
                                kCpLocked, std::size(kCpLocked), kCpHelp, 5800, kNoHints, false, &g_cpMin, &g_cpMax};
const ColourDialog kStamp{2103, CT_Dlg_CPE_SS_ColorSetting, CT_Dlg_CPE_SS_DensitySetting, BL_CPE_SS_Color,
                          &OEMDEV::nCPE_SS_Color, 2104, 2105, 2105,
                          {2109, 2110, 2108, &OEMDEV::nCPE_SS_Density}, 2111, 2112, 2570,
                          "CPE_SS_Density_Light", "CPE_SS_Density_Dark", nullptr, 0, 0,
                          kSsLocked, std::size(kSsLocked), kSsHelp, 5850, kNoHints, false, &g_ssMin, &g_ssMax};
const ColourDialog kSecurity{216, CT_Dlg_CSE_CP_ColorSetting, CT_Dlg_CSE_CP_ColorSetting, BL_CSE_CP_Color,
                             &OEMDEV::nCPE_CP_Color, 3211, 3212, 3200,
                             {3216, 3217, 3215, &OEMDEV::nCPE_CP_Density}, 3219, 3220, 3218,
                             "CSE_CP_Density_Light", "CSE_CP_Density_Dark", &kCseContrast, 3222, 3228,
                             kCseLocked, std::size(kCseLocked), kCseHelp, 5801, kCseHints, true, &g_cseMin,
                             &g_cseMax};

const WCHAR kKindProp[] = u"VxColourDialog";
// Finds the dialog's table through the window property that OnInitDialog sets. Before that, and
// after WM_DESTROY, the copy-security table is returned.
const ColourDialog &KindOf(HWND dialog) {
  const auto *k = static_cast<const ColourDialog *>(GetPropW(dialog, kKindProp));
  return k ? *k : kSecurity;
}

const CmnDevCap *Cap() { return Ctx_Current() ? Ctx_Current()->devCap : nullptr; }

// The density range: the model's input limit of the density edit, kept for
// later openings; without one the range last held (-1..+1 at first).
void DensityRange(const ColourDialog &k, int &lo, int &hi) {
  if (const TBLimitInfo *limit = TBLimit_Find(k.density.edit)) {
    *k.heldMin = limit->range.minimum;
    *k.heldMax = limit->range.maximum;
  }
  lo = *k.heldMin;
  hi = *k.heldMax;
}
void RangeOf(const ColourDialog &k, const Slider &s, int &lo, int &hi) {
  // Sliders are told apart by the id of their edit, so a contrast edit must not share the density
  // edit's id.
  if (s.edit == k.density.edit) return DensityRange(k, lo, hi);
  lo = kContrastLow;
  hi = kContrastHigh;
}

// A signed whole number typed into `id` (cut at the first character that
// is neither a digit nor a minus sign); false when it does not parse.
bool ParseSigned(HWND dialog, int id, int *out, bool filter) {
  WCHAR text[kTextChars + 1] = {};
  GetDlgItemTextW(dialog, id, text, kTextChars + 1);
  // OnEdit asks for the filter while the user types; OnOk does not and judges the text as it
  // stands.
  if (filter) Dlg_FilterNumericEdit(dialog, id, text, 1, 0);
  const WCHAR *p = text;
  const bool negative = *p == u'-';
  if (negative) ++p;
  // An empty edit or a lone minus sign ends here, which lets OnEdit pass over a number that is
  // still being typed.
  if (*p < u'0' || *p > u'9') return false;
  int64_t v = 0;
  // Testing after each digit keeps a long run of digits from overflowing v or the cast to int:
  // 100000 still parses, 100001 does not. The callers apply the real range afterwards.
  for (; *p >= u'0' && *p <= u'9'; ++p)
    if ((v = v * 10 + (*p - u'0')) > 100000) return false;
  // Characters left behind the digits make the text invalid, so 1-2 is refused instead of being
  // read as 1.
  if (*p) return false;
  *out = static_cast<int>(negative ? -v : v);
  return true;
}

// Applies the rights, the model's rule and the printer to the controls. The contrast group is the
// one part that can be switched on again here; the later steps only switch off, so a locked sheet
// or a mono printer has the last word.
void EnableRules(HWND dialog) {
  const ColourDialog &k = KindOf(dialog);
  stamp::State *s = stamp::StateOf(dialog);
  const OEMDEV *oem = stamp::Settings(dialog);
  if (!s || !oem) return;
  const bool canChange = Sheet_CanChange(s->page) != 0;
  if (k.securityRules) {
    const bool contrast = canChange && oem->nCSE_CopyProtectOp != kRepeatableStamp;
    for (int id = k.contrastFirst; id <= k.contrastLast; ++id) Dlg_EnableItem(dialog, id, contrast);
  }
  if (!canChange)
    for (size_t i = 0; i < k.lockedCount; ++i) Dlg_EnableItem(dialog, k.locked[i], 0);
  HANDLE printer = Sheet_GetPrinterHandle(s->page);
  if (printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr)) {
    Dlg_EnableItem(dialog, k.colourLabel, 0);
    Dlg_EnableItem(dialog, k.colourCombo, 0);
  }
}

// Writing the edit raises EN_CHANGE and so runs OnEdit with the same number: in range it is stored
// again unchanged, out of range the settings keep what they had. The signed flag undoes the cast
// to UINT, so -1 is shown as -1.
void ShowSlider(HWND dialog, const Slider &s, int v) {
  Dlg_SetUpDownPos32(dialog, s.spin, v);
  SetDlgItemInt(dialog, s.edit, static_cast<UINT>(v), TRUE);
  Cmn_SetTrackbarPos(dialog, s.bar, v);
}

// Brings the controls in line with the settings, at opening and after Default. A colour missing
// from the list leaves the combo without a selection.
void ShowValues(HWND dialog) {
  const ColourDialog &k = KindOf(dialog);
  const OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return;
  if (Dlg_SelectComboByValue(dialog, k.colourCombo, oem->*k.colour) < 0) Dlg_SetComboCurSel(dialog, k.colourCombo, -1);
  ShowSlider(dialog, k.density, oem->*k.density.field);
  if (k.contrast) ShowSlider(dialog, *k.contrast, oem->*k.contrast->field);
}

// Characters of `v` written as a signed decimal number.
int Chars(int v) {
  WCHAR text[16] = {};
  return vx::FormatChecked(text, 16, u"%d", {v});
}

void SetUpSlider(HWND dialog, const Slider &s, int lo, int hi) {
  // Two characters hold the usual ranges; a wider model range gets the
  // characters its bounds need, so every value in it can be typed.
  const int chars = Chars(lo) > Chars(hi) ? Chars(lo) : Chars(hi);
  // With -1..1 the longer bound has 2 characters and the limit is 2; with -10..10 the bound -10
  // has 3 and the limit becomes 3.
  Dlg_LimitEditText(dialog, s.edit, chars > 2 ? chars : 2);
  Dlg_SetUpDownBuddy(dialog, s.spin, s.edit);
  Dlg_SetUpDownBase(dialog, s.spin, 10);
  Dlg_SetUpDownRange32(dialog, s.spin, hi, lo);
  Dlg_SetTrackbarRange(dialog, s.bar, lo, hi);
}

// The order matters. The property comes first because KindOf serves ShowValues, EnableRules and
// OnEdit; Attach comes before anything can alter the settings, so that Cancel restores them as
// they were. The combo and the ranges must be ready before ShowValues selects and positions.
void OnInitDialog(HWND dialog, LPARAM lParam, const ColourDialog &k) {
  SetPropW(dialog, kKindProp, const_cast<ColourDialog *>(&k));
  stamp::State *s = stamp::Attach(dialog, lParam);
  ModelContext *ctx = Ctx_Current();
  if (ctx) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  const CmnDevCap *cap = Cap();
  const bool mono = cap && cap->nCapCopyProtectColor == 2;
  const ControlTextTable texts = mono ? k.monoTexts : k.texts;
  stamp::SetTexts(dialog, k.id, texts);
  s->tip = StopIcon_CreateToolWnd(dialog);
  // Control id 0 asks about the settings as a whole. The tip window has to exist by now, as it is
  // handed over.
  if (k.securityRules) stamp::Refused(dialog, 0, s->tip);
  const OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return;
  stamp::FillCombo(dialog, k.colourCombo, k.colours, oem->*k.colour);
  int lo = 0, hi = 0;
  DensityRange(k, lo, hi);
  // A trackbar clamps its position to its range, 0 to 100 by default, so without this step ahead
  // of ShowValues a density of -1 would end up as 0 on the bar.
  SetUpSlider(dialog, k.density, lo, hi);
  const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, texts) : nullptr;
  Dlg_SetNumberText(dialog, s->page, k.lightKey, std::strlen(k.lightKey), table, lo, k.densityMin, 1);
  Dlg_SetNumberText(dialog, s->page, k.darkKey, std::strlen(k.darkKey), table, hi, k.densityMax, 0);
  Dlg_AlignToTrackbar(dialog, s->page, k.density.bar, k.densityZero);
  if (k.contrast) SetUpSlider(dialog, *k.contrast, kContrastLow, kContrastHigh);
  ShowValues(dialog);
  EnableRules(dialog);
  // "TypeMono" (2) and "Disable" (0) models have no colour choice.
  if (cap && (cap->nCapCopyProtectColor == 2 || cap->nCapCopyProtectColor == 0)) {
    // Hidden, not removed: the combo keeps its selection, which OnOk still reads and stores.
    Dlg_ShowItem(dialog, k.colourLabel, SW_HIDE);
    Dlg_ShowItem(dialog, k.colourCombo, SW_HIDE);
  }
}

// The choice is stored before the check, because the constraints are given the dialog and not the
// new value. On a refusal the field and the combo both go back to the old colour.
void OnColour(HWND dialog) {
  const ColourDialog &k = KindOf(dialog);
  OEMDEV *oem = stamp::Settings(dialog);
  int32_t value = 0;
  if (!oem || !Dlg_GetComboSelValue(dialog, k.colourCombo, &value)) return;
  const SHORT old = oem->*k.colour;
  oem->*k.colour = static_cast<SHORT>(value);
  if (stamp::Refused(dialog, k.constraintId, stamp::StateOf(dialog)->tip)) {
    oem->*k.colour = old;
    Dlg_SelectComboByValue(dialog, k.colourCombo, old);
  }
  EnableRules(dialog);
}

// Runs for typing and, by way of OnScroll, for the trackbar. A text that does not parse or lies
// out of range changes nothing: with -1..1, typing 5 leaves the last good value in the settings
// and the bar where it was, and OnOk reports it later.
void OnEdit(HWND dialog, const Slider &s) {
  OEMDEV *oem = stamp::Settings(dialog);
  int v = 0, lo = 0, hi = 0;
  if (!oem || !ParseSigned(dialog, s.edit, &v, true)) return;
  RangeOf(KindOf(dialog), s, lo, hi);
  if (v < lo || v > hi) return;
  oem->*(s.field) = static_cast<SHORT>(v);
  Cmn_SetTrackbarPos(dialog, s.bar, v);
}

// Copies the bar's position to the up-down and the edit. Nothing is stored here; the edit's
// EN_CHANGE leads to OnEdit, which writes the field. Without a contrast slider the list holds a
// null, which is skipped.
void OnScroll(HWND dialog, HWND bar) {
  const ColourDialog &k = KindOf(dialog);
  for (const Slider *s : {&k.density, k.contrast}) {
    if (!s || bar != GetDlgItem(dialog, s->bar)) continue;
    const int v = static_cast<int>(Dlg_GetTrackbarPos(dialog, s->bar));
    Dlg_SetUpDownPos32(dialog, s->spin, v);
    SetDlgItemInt(dialog, s->edit, static_cast<UINT>(v), TRUE);
  }
}

void OnDefault(HWND dialog) {
  // Resets just this dialog's colour, density and contrast; other settings stay. The controls are
  // filled after the check, so they show the settings as the check left them.
  const ColourDialog &k = KindOf(dialog);
  Dlg_FocusItem(dialog, kDefault);
  OEMDEV *oem = stamp::Settings(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(stamp::StateOf(dialog)->page);
  if (!oem || !def) return;
  oem->*k.colour = def->*k.colour;
  oem->*k.density.field = def->*k.density.field;
  if (k.contrast) oem->*k.contrast->field = def->*k.contrast->field;
  // The defaults are checked as a whole, as every other Default does.
  stamp::Refused(dialog, 0, stamp::StateOf(dialog)->tip);
  ShowValues(dialog);
  EnableRules(dialog);
}

void OnOk(HWND dialog) {
  // Closes when the colour can be read and the numbers parse and lie in range. The numbers are not
  // written here, as OnEdit stored them while they were typed. The colour is written before they
  // are checked; if the dialog then stays open, Cancel still undoes it.
  const ColourDialog &k = KindOf(dialog);
  OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return (void)EndDialog(dialog, IDOK);
  int32_t colour = 0;
  if (!Dlg_GetComboSelValue(dialog, k.colourCombo, &colour)) return (void)Dlg_SetFocusItem(dialog, k.colourCombo);
  oem->*k.colour = static_cast<SHORT>(colour);
  // Message entries 94 and 95 go with density and contrast. A null slider stands for a dialog
  // without contrast.
  struct Check {
    const Slider *slider;
    int entry;
  } checks[] = {{&k.density, 94}, {k.contrast, 95}};
  for (const Check &c : checks) {
    int v = 0, lo = 0, hi = 0;
    if (!c.slider) continue;
    RangeOf(k, *c.slider, lo, hi);
    if (ParseSigned(dialog, c.slider->edit, &v, false) && v >= lo && v <= hi) continue;
    // The range message only when the model has its text.
    if (MsgText_HasText(c.entry)) Msg_BoxInt(dialog, 1, 2, c.entry, MB_OK | MB_ICONEXCLAMATION, lo, hi);
    Dlg_SetFocusItem(dialog, c.slider->edit);
    return;
  }
  EndDialog(dialog, IDOK);
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  // Buttons are accepted with whatever notification code they bring, while the combo answers to
  // CBN_SELENDOK and the edits to EN_CHANGE.
  const ColourDialog &k = KindOf(dialog);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDOK) return OnOk(dialog), TRUE;
  if (id == IDCANCEL) return stamp::CancelDialog(dialog), TRUE;
  if (id == kHelp) return Help_Show(dialog, HELP_CONTEXT, k.helpContext), TRUE;
  if (id == kDefault) return OnDefault(dialog), TRUE;
  if (id == k.colourCombo && code == CBN_SELENDOK) return OnColour(dialog), TRUE;
  if (code != EN_CHANGE) return FALSE;
  if (id == k.density.edit) return OnEdit(dialog, k.density), TRUE;
  if (k.contrast && id == k.contrast->edit) return OnEdit(dialog, *k.contrast), TRUE;
  return FALSE;
}

INT_PTR ColourDialogProc(const ColourDialog &k, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook comes first and may answer a message in the dialog's place; the steps below
  // then do not see it.
  if (quality::OfferToDeviceHook(k.id, dialog, message, wParam, lParam, &result)) return result;
  if (k.securityRules) PageHook_Combo(dialog, message, wParam, lParam);
  if (stamp::OnHelp(message, wParam, lParam, k.help)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam, k); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_HSCROLL: OnScroll(dialog, reinterpret_cast<HWND>(lParam)); return TRUE;
    // A combo is measured while the template creates it, before WM_INITDIALOG, so the id must come
    // from k; KindOf has no property to read yet.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != UINT(k.colourCombo)) return FALSE;
      item->itemHeight = 20;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == UINT(k.colourCombo)) {
        Stamp_DrawColorItem(dialog, item);
        return TRUE;
      }
      for (const int *h = k.hints; *h; ++h)
        if (item->CtlID == UINT(*h)) {
          ModelContext *ctx = Ctx_Current();
          StopIcon_Draw(dialog, *h, item, Ctx_HintRecords(ctx));
          return TRUE;
        }
      return FALSE;
    }
    case WM_DESTROY:
      stamp::Detach(dialog);
      RemovePropW(dialog, kKindProp);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK UCopyCAdjustDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ColourDialogProc(kCopyProtect, dialog, message, wParam, lParam);
}
INT_PTR CALLBACK PspCAdjustDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ColourDialogProc(kStamp, dialog, message, wParam, lParam);
}
INT_PTR CALLBACK UCopyCAdjust2Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ColourDialogProc(kSecurity, dialog, message, wParam, lParam);
}
