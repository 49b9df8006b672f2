// The Other page.  Most of its check boxes take the guarded path of every
// document page (keep the old value, read the control, run the constraint
// engine, put the old value back when the change was refused).  Two of its
// switches belong to the user rather than the job: the spreadsheet job
// control and the engine sign-in live in the sheet's work area and are
// written under the user's printer key when the sheet is applied.
#include "other/other.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "availability/availability.h"
#include "commctrl.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "features/option_records.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "host/host.h"
#include "locale_defaults/locale_defaults.h"
#include "option_host/option_host.h"
#include "mytab/mytab_menu.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "sheet_lists/sheet_lists.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"
#include "user_helpers/user_helpers.h"

namespace {

// Runs one document page as a dialog procedure: a message passes the page's hook chain, then goes
// to its handler with the context kept in DWLP_USER. Initialisation decides which controls exist,
// where they stand and what they accept; activation fills them from the private devmode and the
// work area. Clicks write back to those two stores, and leaving the page checks the address and
// the threshold. Other_UpdateControlStates then works out again what is enabled. g_state is shared
// by all handlers, and its flags must surround the page's own writes to the threshold edit,
// because these come back as change messages.
constexpr int kPageId = 187;

enum : int {
  kHeader = 1235,
  kIconPanel = 1123,
  kHintIcon = 1015,
  kExcel = 2263,
  kExcelIcon = 2264,
  kPowerPoint = 2261,
  kPowerPointIcon = 2262,
  kPreview = 3433,
  kPreviewIcon = 3434,
  kEmail = 1218,
  kEmailAddress = 1880,
  kEmailIcon = 2501,
  kRectOut = 2527,
  kRectOutIcon = 2528,
  kGradation = 2592,
  kGradationIcon = 2591,
  kEngine = 3550,
  kEngineIcon = 3551,
  kBlankIcon = 2596,
  kBlank = 2597,
  kBlankRatio = 2598,
  kRoundIcon = 3349,
  kRound = 3350,
  kThresholdLabel = 3351,
  kThreshold = 3352,
  kThresholdSpin = 3353,
  kThresholdRange = 3354,
  kVersion = 1865,
  kDefault = 1032,
};

// Disabled as a group, at initialisation and at each state update, when the sheet may not be
// changed.
constexpr int kReadOnlyIds[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 2263, 2261, 1218,
                                1880, 2527, 2592, 3550, 2597, 2598, 3350, 3352, 3353, 1032};
constexpr int kStopIcons[] = {2262, 2264, 2501, 2528, 2591, 2596, 3349, 3551};

// Pairs of control id and help id, closed by a pair of zeros; a new entry must go before that
// pair.
constexpr DWORD kHelpTable[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 1135, DWORD(-1), 1865, 9230, 2263, 9210, 2261, 9220, 2264, 9210, 2262, 9220,
    2501, 13060, 1218, 13060, 1880, 1330, 2527, 9240, 2528, 9240, 2592, 9250, 2591, 9250, 3550, 9290,
    3551, 9290, 2597, 1331, 2596, 1331, 2598, DWORD(-1), 3349, 9280, 3350, 9280, 3351, 9281, 3352, 9281,
    3353, 9281, 3354, DWORD(-1), 1074, DWORD(-1), 1015, DWORD(-1), 1016, DWORD(-1), 1201, 9520, 1032, 9510,
    1130, 11000, 0, 0};
constexpr DWORD kPageHelp = 9200;

// The settings of the guarded path, and whether a change marks the EasySet
// selection modified and redraws the picture.
struct Setting {
  PageSetting field;
  bool easySet, picture;
};
// The blank ratio is the only combo box here and the only entry that does not redraw the picture;
// the e-mail switch is the only one that leaves the EasySet selection alone.
const Setting kSettings[] = {
    {{kPowerPoint, false, VX_PAGE_FIELD(bPPTRmvWhiteBkg), -1}, true, true},
    {{kRectOut, false, VX_PAGE_FIELD(bRectOutMode), -1}, true, true},
    {{kGradation, false, VX_PAGE_FIELD(b2ColorGradation), -1}, true, true},
    {{kBlank, false, VX_PAGE_FIELD(bChkBlankRatio), -1}, true, true},
    {{kBlankRatio, true, VX_PAGE_FIELD(nChkBlankRatio), -1}, true, false},
    {{kRound, false, VX_PAGE_FIELD(bRoundOffColorValue), -1}, true, true},
    {{kEmail, false, VX_PAGE_FIELD(bEmailNotify), -1}, false, true},
};
const Setting *Find(int id) {
  for (const Setting &s : kSettings)
    if (s.field.id == id) return &s;
  // OnCommand takes null to mean that the control is not on the guarded path. OnDefault and
  // OnSetActive use the result unchecked, so the ids they pass must stay in kSettings.
  return nullptr;
}

// The page's own state: the threshold as shown (to tell typed changes from
// stored ones) and the flag that the spin is about to write the edit.
struct PageState {
  int shownThreshold = 0;
  // Set by a spin command or by MoveSpin; OnThresholdChange clears it once it has taken the change
  // as the spin's.
  bool spinOrigin = false;
  bool showing = false;  // the edit shows the stored value: its change is the page's own
};
PageState g_state;

// Null while there is no current model context, so callers test the result before reading a
// capability.
CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
const WCHAR *Vendor() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}
PageWorkArea *Work(const PageContext *context) { return Sheet_GetWorkArea(context); }
void ClearUserStoreLoaded(PageWorkArea *work) { work->bUserStoreLoaded = 0; }
HWND Tip(HWND page) { return StopIcon_CreateToolWnd(page); }
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }
// Callers pass the id of the control that was changed, or 0 when no single control started the
// run, as on activation and after restoring defaults.
unsigned Run(HWND page, int control) {
  return Page_DoConstraints(0, page, Tip(page), static_cast<WORD>(control), -1, nullptr);
}
void Hints(HWND page, const PageContext *context) { DispHintControl_Impl(page, context, kPageId); }
bool EngineSwitchType2() {
  const CmnDevCap *cap = Cap();
  return cap && cap->bCapUserAuthentic_UseEngine && cap->nCapUserAuthentic_UseEngineType == 2;
}
bool EmfSpooling(const PageContext *context) {
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  return dev && dev->EMFSpool;
}

int ThresholdMin() { return Cap_GetRoundOffThresholdMin(); }
int ThresholdMax() { return Cap_GetRoundOffThresholdMax(); }

// Moving the spin rewrites the edit, and the change message arrives during the call. The flag is
// up for just that time, so OnThresholdChange can tell this write from typing.
void MoveSpin(HWND page, int value) {
  g_state.spinOrigin = true;
  Dlg_SetUpDownPos(page, kThresholdSpin, static_cast<int16_t>(value));
  g_state.spinOrigin = false;
}

void ShowThreshold(HWND page, const OEMDEV *oem) {
  if (!Dlg_HasItem(page, kThreshold)) return;
  // The previous value is kept and restored, so a call made while the flag is already up does not
  // lower it for the outer caller.
  const bool was = g_state.showing;
  g_state.showing = true;
  SetDlgItemInt(page, kThreshold, oem->nRoundOffCol_ThresholdVal, FALSE);
  // This comes back through OnThresholdChange like the edit write above; with showing set, that
  // handler returns before it stores or reports anything.
  MoveSpin(page, oem->nRoundOffCol_ThresholdVal);
  g_state.shownThreshold = oem->nRoundOffCol_ThresholdVal;
  g_state.showing = was;
}

void StoreThreshold(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kThreshold)) return;
  const int v = static_cast<int>(GetDlgItemInt(page, kThreshold, nullptr, TRUE));
  // GetDlgItemInt gives 0 for an empty edit. Inside My Tab a 0 is therefore not stored, and the
  // last value stays.
  if (Page_IsInActiveMyTab(context) && v == 0) return;
  Sheet_GetPrivateDevMode(context)->nRoundOffCol_ThresholdVal = static_cast<BYTE>(v);
  // Takes the same BYTE cast as the stored field, so the two are equal after each store.
  // OnThresholdChange relies on that to recognise an edit that is not stored yet.
  g_state.shownThreshold = static_cast<BYTE>(v);
}

void Show(HWND page, const OEMDEV *oem, const PageSetting &s) {
  // Controls the dialog does not have are passed over, so callers can show a setting without
  // asking first.
  if (!Dlg_HasItem(page, s.id)) return;
  const int32_t v = PageSetting_Get(oem, s);
  if (!s.combo) Dlg_ShowCheck(page, s.id, v);
  else Dlg_SelectComboByValue(page, s.id, v);
}

void ShowAddress(HWND page, const OEMDEV *oem) {
  // At most 128 characters go into 129 zeroed ones, so the text is terminated even when the field
  // is full.
  WCHAR text[129] = {};
  std::memcpy(text, oem->szEmailAddress, 128 * sizeof(WCHAR));
  SetDlgItemTextW(page, kEmailAddress, text);
}

// ---- The guarded path.
int OnGuardedChange(HWND page, const PageContext *context, const Setting &s) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // The old value serves twice: it is put back after a refusal, and it decides at the end whether
  // anything changed.
  const int32_t old = PageSetting_Get(oem, s.field);
  if (!s.field.combo) {
    PageSetting_Put(oem, s.field, Dlg_ReadCheck(page, s.field.id, 0));
  } else {
    int32_t v = 0;
    // Without a readable selection the setting keeps its value, and the steps below find no change
    // unless the constraint engine made one.
    if (Dlg_GetComboSelValue(page, s.field.id, &v)) PageSetting_Put(oem, s.field, v);
  }
  if (Refused(Run(page, s.field.id))) {
    PageSetting_Put(oem, s.field, old);
    Show(page, oem, s.field);
  }
  Hints(page, context);
  // Compared only after the engine has run and a refusal has been undone, so a refused click does
  // not mark the sheet changed.
  if (PageSetting_Get(oem, s.field) != old) {
    Page_NotifyChanged(page);
    if (s.easySet) EasySet_MarkModified(page, oem);
  }
  Other_UpdateControlStates(page, context);
  if (s.picture) Page_InvalidatePicture(page);
  return 1;
}

int OnExcelJobCtrl(HWND page, const PageContext *context) {
  PageWorkArea *work = Work(context);
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!work) return 1;
  const LONG old = work->nExcelJobCtrl;
  const BYTE v = Dlg_ReadCheck(page, kExcel, 0);
  work->nExcelJobCtrl = v;
  // The value is kept in the work area and the devmode alike. OnInitDialog compares the two and
  // has to settle a difference, so they are written together.
  oem->bExcelJobCtrl = v;
  Hints(page, context);
  if (work->nExcelJobCtrl != old) Page_NotifyChanged(page);
  Other_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

int OnEngine(HWND page, const PageContext *context) {
  PageWorkArea *work = Work(context);
  if (!context || !work) return 1;
  const LONG old = work->nAuthUseEngine;
  work->nAuthUseEngine = Dlg_ReadCheck(page, kEngine, 0);
  Hints(page, context);
  if (work->nAuthUseEngine != old) {
    Page_NotifyChanged(page);
    // Only switching the engine on under this one device option reads the identity again;
    // switching it off just records the change.
    if (work->nAuthUseEngine &&
        IsDeviceOptionValue(Sheet_GetDeviceOptions(context), "DevUserAuthentication", "DevUserAuthentic_EngineandISV")) {
      // The stored identity is read again for the engine path (the user
      // name rule differs from the external server's).
      ClearUserStoreLoaded(work);
      Page_ReloadStoredIdentity(context);
    }
  }
  Other_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

int OnVersion(HWND page, const PageContext *context) {
  // The status value is 1 just for the span of the VersionDlg_Open call and goes back to 0 before
  // the page is updated.
  Sheet_SetStatusValue(context, 1);
  VersionDlg_Open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  Other_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// ---- The threshold edit.
int OnThresholdChange(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  WCHAR text[261] = {};
  GetDlgItemTextW(page, kThreshold, text, 260);
  Dlg_FilterNumericEdit(page, kThreshold, text, 0, 0);
  // An empty edit is a normal moment while a number is being replaced, so nothing is stored or
  // reported for it.
  if (!text[0]) return 0;
  // The page itself is writing the stored value into the edit, so this is no change by the user.
  if (g_state.showing) return 1;
  const int v = static_cast<int>(GetDlgItemInt(page, kThreshold, nullptr, TRUE));
  if (g_state.spinOrigin) {
    // Cleared before the spin is moved again, so a change message raised by that move does not
    // enter this branch a second time.
    g_state.spinOrigin = false;
    Dlg_SetUpDownPos(page, kThresholdSpin, static_cast<int16_t>(v));
    const BYTE before = oem->nRoundOffCol_ThresholdVal;
    StoreThreshold(page, context);
    // A spin step is stored at once, and the sheet is marked only when the stored byte really
    // differs.
    if (oem->nRoundOffCol_ThresholdVal != before) {
      Page_NotifyChanged(page);
      EasySet_MarkModified(page, oem);
    }
  }
  // Typed digits are only reported here; the value is stored when the edit loses focus or the page
  // is left. With 20 stored and shown, typing 25 passes through 2: that differs from 20, so the
  // sheet is marked, while the devmode still holds 20.
  if (v != g_state.shownThreshold && g_state.shownThreshold == oem->nRoundOffCol_ThresholdVal) {
    Page_NotifyChanged(page);
    EasySet_MarkModified(page, oem);
  }
  Page_InvalidatePicture(page);
  return 1;
}

// ---- Default.
int OnDefault(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  // Both devmodes are needed: one is compared with the other and then overwritten from it.
  if (!oem || !def) return 0;
  Dlg_FocusItem(page, kDefault);
  bool changed = false, easySet = false;
  // Copies one setting from the defaults. Missing controls and equal values are skipped, so
  // changed and easySet stand for real differences only.
  auto take = [&](int id) {
    const Setting *s = Find(id);
    if (!Dlg_HasItem(page, id) || PageSetting_Get(oem, s->field) == PageSetting_Get(def, s->field)) return;
    PageSetting_Put(oem, s->field, PageSetting_Get(def, s->field));
    Show(page, oem, s->field);
    changed = true;
    easySet = easySet || s->easySet;
  };
  // These values are set directly, without the guarded path. The constraint engine runs once at
  // the end, when all of them are in place, and so does not judge half-restored combinations.
  for (int id : {kPowerPoint, kRectOut, kGradation, kBlank, kBlankRatio, kRound}) take(id);
  if (Dlg_HasItem(page, kRound) && oem->nRoundOffCol_ThresholdVal != def->nRoundOffCol_ThresholdVal) {
    oem->nRoundOffCol_ThresholdVal = def->nRoundOffCol_ThresholdVal;
    ShowThreshold(page, oem);
    // The threshold has no entry in kSettings, so its EasySet mark is raised by hand.
    changed = easySet = true;
  }
  PageWorkArea *work = Work(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  // Restored only under the Explorer host, the same condition under which the state update enables
  // this box.
  if (work && Other_IsHostExplorer() && Dlg_HasItem(page, kExcel)) {
    // The defaults of the two user switches are asked for by printer handle; they are not taken
    // from the default devmode.
    const int v = Prn_GetDefaultExcelJobCtrl(printer);
    if (work->nExcelJobCtrl != v) {
      work->nExcelJobCtrl = v;
      Dlg_ShowCheck(page, kExcel, v);
      changed = true;
    }
  }
  if (work && Dlg_HasItem(page, kEngine)) {
    const int v = Prn_GetDefaultAuthUseEngine(printer);
    if (work->nAuthUseEngine != v) {
      work->nAuthUseEngine = v;
      Dlg_ShowCheck(page, kEngine, v);
      changed = true;
    }
  }
  take(kEmail);
  if (Dlg_HasItem(page, kEmailAddress)) {
    WCHAR shown[129] = {}, dflt[129] = {};
    GetDlgItemTextW(page, kEmailAddress, shown, 129);
    std::memcpy(dflt, def->szEmailAddress, 128 * sizeof(WCHAR));
    // The text on screen is compared, not the stored one, and without regard to case: an address
    // that differs from the default only in case is left as it is.
    if (lstrcmpiW(shown, dflt) != 0) {
      std::memset(oem->szEmailAddress, 0, sizeof oem->szEmailAddress);
      std::memcpy(oem->szEmailAddress, dflt, sizeof dflt);
      ShowAddress(page, oem);
      changed = true;
    }
  }
  // When everything already matched the defaults, neither the engine runs nor is the sheet marked,
  // so pressing the button again does nothing but refresh the page.
  if (changed) {
    Run(page, 0);
    Hints(page, context);
    Page_NotifyChanged(page);
    MyTab_SetModified(page, context, 1);
    if (easySet) EasySet_MarkModified(page, oem);
  }
  Other_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// ---- Drawing.
INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  // The ratio combo is drawn by the popup code; every other owner-drawn item goes to the frame
  // drawing together with the page's stop icons.
  if (item->CtlID == static_cast<UINT>(kBlankRatio)) {
    Popup_DrawOwnerItem(page, item);
    return 1;
  }
  return Page_DrawFrameItem(page, context, item, kPageId, kStopIcons, std::size(kStopIcons));
}

// ---- Inside My Tab the check-box texts are shortened to their boxes,
// keeping a mnemonic in parentheses after the ellipsis.
void ShortenCheckText(HWND page, HDC dc, int id) {
  HWND box = GetDlgItem(page, id);
  if (!box) return;
  WCHAR text[64] = {};
  GetWindowTextW(box, text, 64);
  const size_t length = std::char_traits<char16_t>::length(text);
  const WCHAR *amp = std::char_traits<char16_t>::find(text, length, u'&');
  const WCHAR mnemonic = amp ? amp[1] : 0;
  WCHAR suffix[8] = u"...";
  size_t body = length;
  // Recognises a text that ends in a bracketed mnemonic. "Notify(&N)" has 10 characters with the
  // bracket at index 6, so body becomes 6 and the suffix "...(&N)"; index 5 of the suffix is the
  // place of the letter.
  if (length >= 4 && text[length - 4] == u'(' && text[length - 3] == u'&' && text[length - 1] == u')') {
    std::memcpy(suffix, u"...(&a)", sizeof u"...(&a)");
    suffix[5] = mnemonic;
    body = length - 4;
  }
  RECT r{};
  GetClientRect(box, &r);
  // The client width less the client height, which leaves a square beside the text for the check
  // mark.
  const int room = (r.right - r.left) - (r.bottom - r.top);
  // Widths have to be measured in the control's own font; the old font is selected back before the
  // device context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  auto width = [&](const WCHAR *t) {
    SIZE s{};
    GetTextExtentPoint32W(dc, t, static_cast<int>(std::char_traits<char16_t>::length(t)), &s);
    return static_cast<int>(s.cx);
  };
  // The ampersand is not drawn, so its width is taken off the measured text as long as the text
  // still holds one.
  int ampWidth = mnemonic ? width(u"&") : 0;
  bool hasAmp = amp != nullptr;
  const int start = static_cast<int>(body) - 1;
  int p = start;
  std::u16string current(text);
  // Each pass keeps the first p characters and adds the suffix, one character fewer every time.
  // "Example" becomes "Exampl...", then "Examp...", until it fits or p reaches 0.
  while (p > 0 && width(current.c_str()) - ampWidth > room) {
    // Never cuts between an ampersand and its letter, which would underline the first dot instead.
    // With "A&bcd" the third pass finds the ampersand at index 1, drops it too and gives "A...".
    if (hasAmp && mnemonic && p >= 1 && current[static_cast<size_t>(p - 1)] == u'&') {
      --p;
      current.resize(static_cast<size_t>(p));
      if (current.find(u'&') == std::u16string::npos) {
        hasAmp = false;
        ampWidth = 0;
      }
    }
    current.resize(static_cast<size_t>(p));
    current += suffix;
    --p;
  }
  SelectObject(dc, old);
  // p has moved only if at least one pass shortened the text, so a text that fits is not written
  // again.
  if (p != start) SetWindowTextW(box, current.c_str());
}

void ShortenCheckTexts(HWND page) {
  HDC dc = GetDC(page);
  if (!dc) return;
  for (int id : {kExcel, kPowerPoint, kEmail, kRectOut, kGradation, kEngine, kBlank, kRound})
    if (Dlg_HasItem(page, id)) ShortenCheckText(page, dc, id);
  ReleaseDC(page, dc);
}

// Moves controls up by `dy` dialog pixels, keeping their sizes.
int TopOf(HWND page, int id) {
  HWND item = GetDlgItem(page, id);
  // A missing control counts as top 0, and a caller that subtracts two tops gets a number all the
  // same.
  if (!item) return 0;
  RECT r{};
  GetWindowRect(item, &r);
  Cmn_RectScreenToClient(page, &r);
  return r.top;
}

// ---- Messages.
void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_Other);
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageWorkArea *work = Work(context);
  if (!oem) return;
  // The blank-ratio check cannot be used with EMF spooling; the state update disables its controls
  // on the same condition.
  if (EmfSpooling(context)) oem->bChkBlankRatio = 0;
  // Settles a difference between the user's switch and the job's. On a printer connection without
  // a stored user value, the job's value wins and is written to the user's key; with a stored
  // value both stay as they are. Without a connection the work area wins and is reduced to 0 or 1.
  if (work && work->nExcelJobCtrl != oem->bExcelJobCtrl) {
    HANDLE printer = Sheet_GetPrinterHandle(context);
    if (oem->bPrinterConnection) {
      if (!Other_HasUserExcelJobCtrl(printer, Vendor())) {
        work->nExcelJobCtrl = oem->bExcelJobCtrl;
        Ctx_WriteExcelJobCtrl(printer, work->nExcelJobCtrl, Vendor());
      }
    } else {
      oem->bExcelJobCtrl = static_cast<BYTE>(work->nExcelJobCtrl ? 1 : 0);
    }
  }
  const bool inMyTab = Page_IsInActiveMyTab(context) != 0;
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
  // Hidden rather than disabled, so features the page does not offer leave no dead controls
  // behind.
  for (int id : {2263, 2264, 2261, 2262, 2527, 2528, 2592, 2591, 3550, 3551, 2597, 2598, 2596})
    if (!Page_IsControlAvailable(context, id)) Dlg_ShowItem(page, id, 0);
  if (Page_IsControlAvailable(context, kRound)) {
    Dlg_ShowCheck(page, kRound, oem->bRoundOffColorValue);
    g_state.shownThreshold = oem->nRoundOffCol_ThresholdVal;
    const int lo = ThresholdMin(), hi = ThresholdMax();
    Dlg_LimitEditText(page, kThreshold, Num_MaxDigits(lo, hi));
    Dlg_SetUpDownBuddy(page, kThresholdSpin, kThreshold);
    Dlg_SetUpDownBase(page, kThresholdSpin, 10);
    Dlg_SetUpDownRange(page, kThresholdSpin, static_cast<int16_t>(hi), static_cast<int16_t>(lo));
    Cmn_FormatItemText(page, kThresholdRange, static_cast<UINT>(lo), static_cast<UINT>(hi));
    // Writing the edit raises a change message at once; the flag keeps OnThresholdChange from
    // treating it as input. The spin gets its position later, from ShowThreshold on activation.
    g_state.showing = true;
    SetDlgItemInt(page, kThreshold, static_cast<UINT>(g_state.shownThreshold), FALSE);
    g_state.showing = false;
    g_state.spinOrigin = false;
  } else {
    for (int id : {kRoundIcon, kRound, kThresholdSpin, kThreshold, kThresholdLabel, kThresholdRange})
      Dlg_ShowItem(page, id, 0);
  }
  Dlg_ShowItem(page, kPreview, 0);
  Dlg_ShowItem(page, kPreviewIcon, 0);
  const CmnDevCap *cap = Cap();
  const bool email = cap && cap->bCapEmailNotify;
  if (!inMyTab && !email) {
    // Measured once, before the loop moves the rect-out control itself. With the e-mail row at 40
    // and the rect-out row at 60, dy is -20 and all rows below close the gap together.
    const int dy = TopOf(page, kEmail) - TopOf(page, kRectOut);
    for (int id : {2528, 2591, 2596, 3349, 3551, 2527, 2592, 2597, 2598, 3350, 3351, 3352, 3353, 3354, 3550})
      Dlg_MoveItemBy(page, id, dy);
  }
  // Shown or hidden explicitly either way, unlike the group above, which is only ever hidden.
  for (int id : {kEmail, kEmailAddress, kEmailIcon}) Dlg_ShowItem(page, id, Page_IsControlAvailable(context, id));
  if (email) {
    Dlg_ShowCheck(page, kEmail, oem->bEmailNotify);
    Dlg_LimitEditText(page, kEmailAddress, 128);
    ShowAddress(page, oem);
  }
  if (inMyTab) ShortenCheckTexts(page);
  // WM_DESTROY makes the matching unregister call with the same page id.
  MyTab_RegisterPageControls(page, context, kPageId);
}

int OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  if (HWND sheet = GetParent(page)) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Posted rather than sent, so the focus moves to the tabs only after the sheet has finished
    // activating the page.
    PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
  }
  // A pending refresh takes the place of the usual engine run, hints and host fixes; the controls
  // are filled below in both cases.
  if (Page_GetRefreshFlag(page)) {
    Page_RefreshAfterChange(page, context, kPageId, 1, 0, 3);
  } else {
    Run(page, 0);
    Hints(page, context);
    // Both fixes are tried in turn. One that returns nonzero has altered a setting, so the sheet
    // is marked changed although the user did nothing.
    for (int (*fix)(const PageContext *) : {Fix_NupForHost, Fix_BookletForHost})
      if (fix(context)) {
        if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        EasySet_MarkModified(page, oem);
      }
  }
  ModelContext *ctx = Ctx_Current();
  if (Dlg_HasItem(page, kBlankRatio)) {
    // Emptied first, because activation happens repeatedly and would otherwise add the same
    // entries again.
    Dlg_ResetCombo(page, kBlankRatio);
    const auto *p = reinterpret_cast<const unsigned char *>(ctx ? Ctx_OptionList(ctx, BL_ChkBlankRatio_op) : nullptr);
    // Walks records of differing length, each giving its own size as the step to the next. An
    // empty keyword ends the list; the size test also stops a zero size from repeating one record,
    // and 64 is the upper limit.
    for (int index = 0; p && index < 64; ++index) {
      const auto *r = reinterpret_cast<const OptionTextRecord *>(p);
      if (!r->head.keyword[0] || r->head.size < sizeof(OptionRecord)) break;
      // A record of the shorter kind has no text member, so reading it would run past its end;
      // such an entry is listed with an empty text.
      const WCHAR *text = r->head.size >= sizeof(OptionTextRecord) ? r->text : u"";
      const int at = static_cast<int>(Dlg_InsertComboString(page, kBlankRatio, index, text));
      // The item data points into the context's option list and is no copy, so that list must stay
      // in place as long as the combo holds it.
      if (at >= 0) Dlg_SetComboItemData(page, kBlankRatio, at, reinterpret_cast<LPARAM>(r));
      p += r->head.size;
    }
  }
  for (int id : {kPowerPoint, kRectOut, kGradation}) Show(page, oem, Find(id)->field);
  if (PageWorkArea *work = Work(context)) Dlg_ShowCheck(page, kEngine, work->nAuthUseEngine);
  Show(page, oem, Find(kBlank)->field);
  // Selects by value, which works only after the combo has been filled above.
  Show(page, oem, Find(kBlankRatio)->field);
  Dlg_EnableItem(page, kExcel, Sheet_CanChange(context));
  if (PageWorkArea *work = Work(context)) Dlg_ShowCheck(page, kExcel, work->nExcelJobCtrl);
  Show(page, oem, Find(kEmail)->field);
  if (Dlg_HasItem(page, kEmailAddress)) ShowAddress(page, oem);
  Show(page, oem, Find(kRound)->field);
  ShowThreshold(page, oem);
  // Comes last because it reads the e-mail, blank and rounding boxes from the screen to decide
  // what they enable.
  Other_UpdateControlStates(page, context);
  return 0;
}

int OnKillActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  int result = 0;
  // The page's answer is set last: the threshold's spin writes its edit,
  // whose messages would otherwise come after it.
  auto refuse = [&](int id) {
    Dlg_SetFocusItem(page, id);
    result = 1;
  };
  if (Dlg_HasItem(page, kEmail)) {
    oem->bEmailNotify = Dlg_ReadCheck(page, kEmail, 0);
    WCHAR text[129] = {};
    GetDlgItemTextW(page, kEmailAddress, text, 129);
    std::memset(oem->szEmailAddress, 0, sizeof oem->szEmailAddress);
    // The address is stored before it is checked. A refused address keeps the page open, but it is
    // already in the devmode.
    std::memcpy(oem->szEmailAddress, text, sizeof text);
    // With notification on, an empty address gets a message of its own; otherwise the text is
    // checked for its form, even when notification is off.
    if (oem->bEmailNotify && !text[0]) {
      Msg_BoxInt(page, 1, 3, 110, MB_ICONEXCLAMATION, 0, 0);
      refuse(kEmailAddress);
    } else if (!Other_IsValidEmailAddress(text)) {
      Msg_BoxInt(page, 1, 221, 0, MB_ICONEXCLAMATION, 0, 0);
      refuse(kEmailAddress);
    }
  }
  if (Dlg_HasItem(page, kRound)) {
    const int v = static_cast<int>(GetDlgItemInt(page, kThreshold, nullptr, TRUE));
    const int lo = ThresholdMin(), hi = ThresholdMax();
    // This check runs even if the address was refused. When both fail, two messages appear and the
    // focus ends on the threshold.
    if (v < lo || v > hi) {
      Msg_BoxInt(page, 1, 2, 546, MB_ICONEXCLAMATION, lo, hi);
      refuse(kThreshold);
    } else {
      // Only a value within the limits reaches the spin and the devmode; the bounds themselves are
      // accepted.
      MoveSpin(page, v);
      StoreThreshold(page, context);
    }
  }
  // For this notification a nonzero message result tells the property sheet to keep the page
  // active.
  if (result) Page_SetMsgResult(page, context, DWLP_MSGRESULT, 1);
  return result;
}

int OnApply(const PageContext *context) {
  // The two user switches stay in the work area until now, so cancelling the sheet leaves the
  // user's key without these edits.
  Other_StoreUserJobValues(context);
  Sheet_NotifyHostItem(context, 6);
  return 0;
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  // Controls can send commands while the dialog is still being created, before the context is
  // attached; those are ignored.
  if (!context || !Sheet_GetPrivateDevMode(context)) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Tested before the general click rule, since a combo reports its choice with a nonzero code.
  // Only a confirmed choice counts, not mere movement through the list.
  if (id == kBlankRatio) return code == CBN_SELENDOK ? OnGuardedChange(page, context, *Find(id)) : 0;
  if (id == kThreshold && code == EN_CHANGE) return OnThresholdChange(page, context);
  if (id == kThreshold && code == EN_KILLFOCUS) {
    StoreThreshold(page, context);
    return 1;
  }
  if (id == kEmailAddress && code == EN_UPDATE) return Other_LimitEmailText(page, context);
  // Code 0 is a button click; from here on every other notification is dropped.
  if (code != 0) return 0;
  if (const Setting *s = Find(id)) return OnGuardedChange(page, context, *s);
  switch (id) {
    case kExcel: return OnExcelJobCtrl(page, context);
    case kEngine: return OnEngine(page, context);
    case kVersion: return OnVersion(page, context);
    case kDefault: return OnDefault(page, context);
    case 1133:
    case 1134:
      Other_UpdateControlStates(page, context);
      return 1;
    case kThresholdSpin:
      // Only marks the next edit change as the spin's; the storing happens when that change
      // arrives.
      g_state.spinOrigin = true;
      return 1;
    default: return 0;
  }
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return 0;
  switch (header->code) {
    case PSN_SETACTIVE: return OnSetActive(page, context);
    case PSN_KILLACTIVE: return OnKillActive(page, context);
    case PSN_APPLY: return OnApply(context);
    case PSN_HELP: Help_Show(page, HELP_CONTEXT, kPageHelp); return 0;
    default: return 0;
  }
}

}  // namespace

int Other_IsHostExplorer() { return Cmn_IsHostExplorer(); }

void Other_StoreUserJobValues(const PageContext *context) {
  PageWorkArea *work = Work(context);
  // Without a work area there are no values to write, and the user's key stays untouched.
  if (!work) return;
  HANDLE printer = Sheet_GetPrinterHandle(context);
  Ctx_WriteExcelJobCtrl(printer, work->nExcelJobCtrl, Vendor());
  Ctx_WriteAuthUseEngine(printer, work->nAuthUseEngine, Vendor());
}

int Other_HasUserExcelJobCtrl(HANDLE printer, const WCHAR *vendor) {
  WCHAR path[kPrinterUserKeyChars];
  // An unbuilt path, a key that does not open and a missing value all give the same answer: the
  // user has no setting.
  if (!Cmn_BuildPrinterUserKey(printer, vendor, path, kPrinterUserKeyChars)) return 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  // Asks only whether the value exists; its type and content are not read.
  const bool found = RegQueryValueExW(key, u"ExcelJobCtrl", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found ? 1 : 0;
}

int Other_IsValidEmailAddress(const WCHAR *address) { return Email_IsValidAddress(address); }

int Other_LimitEmailText(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  WCHAR text[129] = {};
  GetDlgItemTextW(page, kEmailAddress, text, 129);
  char ansi[520] = {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi - 1, nullptr, nullptr);
  // The limit counts bytes in the ANSI code page, not characters: 65 two-byte characters make 130
  // bytes and are cut, while 128 plain letters just fit. A failed conversion skips the cut.
  if (n > 0 && std::strlen(ansi) > 128) {
    // Replacing the text resets the caret, so the selection is read first and put back afterwards.
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(page, kEmailAddress, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    // A lead byte at the end of the 128 would leave half a character.
    bool lead = false;
    // Two-byte characters are followed from the start, because a trail byte may look like a lead
    // byte. After 64 full pairs lead is false and all 128 bytes stay; after 127 single bytes and a
    // lead byte it is true and the cut falls at 127.
    for (int i = 0; i < 128; ++i) lead = !lead && IsDBCSLeadByte(static_cast<BYTE>(ansi[i]));
    ansi[lead ? 127 : 128] = 0;
    WCHAR cut[129] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, cut, 129);
    cut[128] = 0;
    // If converting back gives nothing, the edit keeps its text instead of being emptied.
    if (cut[0]) {
      SetDlgItemTextW(page, kEmailAddress, cut);
      std::memcpy(text, cut, sizeof cut);
    }
    SendDlgItemMessageW(page, kEmailAddress, EM_SETSEL, start, end);
    Page_NotifyChanged(page);
  }
  if (oem) {
    std::memset(oem->szEmailAddress, 0, sizeof oem->szEmailAddress);
    std::memcpy(oem->szEmailAddress, text, sizeof text);
  }
  return 1;
}

void Other_UpdateControlStates(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const CmnDevCap *cap = Cap();
  if (!oem) return;
  Page_UpdatePrinterInfoButton(page, context);
  // The address can be edited only while the notification box is ticked; the box on screen is
  // read, not the devmode.
  if (cap && cap->bCapEmailNotify) Dlg_EnableItem(page, kEmailAddress, Dlg_ReadCheck(page, kEmail, 0));
  if (cap && cap->bCapChkBlankRatio) {
    bool allowed = !EmfSpooling(context);
    // From Vista on, a watermark or a cover that uses per-page entries also rules out the blank
    // check; on earlier systems only EMF spooling does.
    if (allowed && Cmn_IsVistaOrLater())
      allowed = !oem->bWmk && !(oem->CoverMFP.bUsePerPageSet && Sheet_HasPerPageEntries(context, 0));
    // The icon is the opposite of the permission: it appears exactly when the setting is blocked.
    Dlg_ShowItem(page, kBlankIcon, allowed ? 0 : 1);
    Dlg_EnableItem(page, kBlank, allowed);
    Dlg_EnableItem(page, kBlankRatio, allowed && Dlg_ReadCheck(page, kBlank, 0));
  }
  if (cap && cap->bCapRoundOffColorValue) {
    const bool colour = oem->nColorMode == 0;
    Dlg_EnableItem(page, kRound, colour);
    // The threshold controls need both colour mode 0 and a ticked rounding box, so either one
    // alone leaves them disabled.
    const bool on = colour && Dlg_ReadCheck(page, kRound, 0);
    for (int id : {kThresholdLabel, kThreshold, kThresholdSpin, kThresholdRange}) Dlg_EnableItem(page, id, on);
  }
  // Has to follow the e-mail, blank and rounding steps, which would otherwise enable their
  // controls again on a sheet that may not be changed.
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
  Dlg_EnableItem(page, kPowerPoint, !(Sheet_IsUICoreSheet(context) && Cmn_IsHostSplwow64()));
  Dlg_EnableItem(page, kExcel, Other_IsHostExplorer());
  // Only this type of engine sign-in ties the switch to the device's authentication setting: it is
  // enabled for the two options that combine the engine with a server. Other types leave it as it
  // is.
  if (EngineSwitchType2()) {
    const DevOption *dev = Sheet_GetDeviceOptions(context);
    Dlg_EnableItem(page, kEngine,
                   IsDeviceOptionValue(dev, "DevUserAuthentication", "DevUserAuthentic_EngineandGSV") ||
                       IsDeviceOptionValue(dev, "DevUserAuthentication", "DevUserAuthentic_EngineandISV"));
  }
}

void Other_UpdateControlStatesForMyTab(HWND window, const PageContext *context) {
  Other_UpdateControlStates(window, context);
}

INT_PTR Prc_DocOtherProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  if (!IsUITypeEnabled("OTHERTAB_ENABLE")) return 0;
  // Built on the first message that gets this far and reused for all later ones.
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  // A hook that handles the message ends it here with its own result, and the page's handlers do
  // not see it.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      // Returning 0 tells the dialog manager not to set the default focus.
      return 0;
    case WM_DESTROY:
      MyTab_UnregisterPageControls(page, context, kPageId);
      return 0;
    case WM_PAINT:
      return Page_OnPaintLogo(page, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (item->CtlID != static_cast<UINT>(kBlankRatio)) return 0;
      // Heights up to 20 become 16 and larger ones are kept: 18 turns into 16, 24 stays 24.
      if (item->itemHeight <= 20) item->itemHeight = 16;
      return 1;
    }
    case WM_HELP:
      Page_ShowControlHelp(page, message, wParam, lParam, kHelpTable);
      return 0;
    case WM_CONTEXTMENU:
      MyTab_OnPageContextMenu(page, kPageId, wParam, lParam, kHelpTable);
      return 0;
    default:
      return 0;
  }
}

// Points at the static table itself, so callers neither free it nor need a copy, and find its end
// by the pair of zeros.
const DWORD *Other_HelpPairs() { return kHelpTable; }
