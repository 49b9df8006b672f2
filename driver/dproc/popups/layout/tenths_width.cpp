// Perfect Binding Setting (how the cover of a glued book is made and its
// spine width) and TABImageShift setting (how far the image moves for tab
// paper).  Both widths are edited in tenths of a millimetre through one
// edit, up-down and range label.  The dialogs edit the sheet's private
// section in place; Cancel restores the section as it was when the dialog
// opened.
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "help_files/help_files.h"
#include "layout/layout_dialog.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "ranges/ranges.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"

namespace {

using layoutdlg::Page;
using layoutdlg::Refused;
using layoutdlg::Settings;
using layoutdlg::StateOf;

// Two dialogs share one window procedure and one set of handlers, and a descriptor chosen by the
// dialog's id tells the handlers which width field, controls, limits and message to use. Opening
// fills the controls from the sheet's private section, and later typing, choices and clicks write
// straight back into it. A width enters the section while typing only if it lies within its
// limits, and OK checks the box once more before closing. The edit and its up-down update each
// other, so a flag in the dialog state stops programmed text from moving the up-down again. The
// end of the file holds the label, message and up-down helpers for tenths.
enum : int {
  kModeLabel = 2310, kMode = 2311, kTrayLabel = 2312, kTray = 2313, kDuplex = 2314, kTrim = 2316,
  kSpineGroup = 2318, kSpineIcon = 2317, kDefault = 1032, kHelp = 9,
};
// Larger than the edit's own length limit, because that limit holds for typing and not for text
// set by a program. Longer text is cut at 63 characters and still ends in a null.
constexpr int kTextMax = 64;

// One tenths edit: its controls, its field, its range and its message.
struct Width {
  int edit, spin, label;
  // A member pointer lets the same code read and write either width in whichever section the
  // dialog edits.
  SHORT OEMDEV::*field;
  // The limits are functions and not stored numbers, so they are asked for again at each use and
  // follow the current model.
  int32_t (*min)();
  int32_t (*max)();
  int message;
};
// The two descriptors are told apart by address (&w == &kSpine), so they must be passed by
// reference. A copy would take the tab shift path.
const Width kSpine{2319, 2320, 2321, &OEMDEV::nSpinWidth_mm, Cap_GetPBSpinWidthMin, Cap_GetPBSpinWidthMax, 57};
const Width kTabShift{2325, 2326, 2327, &OEMDEV::nTABWidth_mm, Cap_GetTabImageShiftMin, Cap_GetTabImageShiftMax,
                      55};

// Pairs of control id and help topic, closed by a pair of zeros.
const DWORD kBindingHelp[] = {2310, 12380, 2311, 12380, 2312, 12390, 2313, 12390, 2314, 12400, 2316,
                              12410, 2318, 12420, 2317, 12420, 2319, 12420, 2320, 12420, 2321, 12420, 1069,
                              DWORD(-1), 1032, 9510, 0, 0};
const DWORD kTabShiftHelp[] = {2324, 12440, 2325, 12440, 2326, 12440, 2327, 12440, 1069, DWORD(-1), 1032, 9510, 0, 0};
// The controls handed to LockReadOnly. OK, Cancel and Help are left out, so a locked dialog can
// still be read and closed.
const int kBindingLocked[] = {2310, 2311, 2312, 2313, 2314, 2316, 2319, 2320, 1032};
const int kTabShiftLocked[] = {2325, 2326, 1032};

// Picks the descriptor from the dialog id kept in the state. Without a state it answers the spine
// width, so callers that touch settings must test for them separately.
const Width &WidthOf(HWND dialog) {
  const layoutdlg::State *s = StateOf(dialog);
  return s && s->dialogId == kTabImageShiftDialogId ? kTabShift : kSpine;
}

// Prepares the limits but not the value. It runs on opening and again on Default, before the width
// is shown, because an up-down pulls a position outside its range to the nearest limit.
void SetUpWidth(HWND dialog, const Width &w) {
  const int32_t lo = w.min(), hi = w.max();
  WCHAR a[32] = {}, b[32] = {}, label[64] = {};
  Text_FormatTenths(lo, a, 32);
  Text_FormatTenths(hi, b, 32);
  // The longer of the two formatted limits sets the typing limit: 10 and 300 give "1.0" and
  // "30.0", so four characters fit.
  Dlg_LimitEditText(dialog, w.edit, std::max(lstrlenW(a), lstrlenW(b)));
  Dlg_SetUpDownBase(dialog, w.spin, 10);
  // The upper limit goes first. Both are in tenths, so one unit of the up-down is 0.1 mm.
  Dlg_SetUpDownRange(dialog, w.spin, int16_t(hi), int16_t(lo));
  Text_FormatMmRange(lo, hi, label, 64);
  SetDlgItemTextW(dialog, w.label, label);
}

// Puts the stored tenths into the up-down and the edit, for example 50 as "5.0". Setting the text
// raises EN_UPDATE and so runs OnWidthEdit. That stores an in-range value again and leaves an
// out-of-range one in the section untouched.
void ShowWidth(HWND dialog, const Width &w) {
  const SHORT v = Settings(dialog)->*w.field;
  WCHAR text[32] = {};
  Text_FormatTenths(v, text, 32);
  SendDlgItemMessageW(dialog, w.spin, UDM_SETPOS32, 0, v);
  // Tells OnWidthEdit that this text does not come from the user, so it leaves the up-down where
  // it was just put.
  if (layoutdlg::State *s = StateOf(dialog)) s->spinWrites = true;
  SetDlgItemTextW(dialog, w.edit, text);
  // Cleared here as well, in case no edit notification used the flag up. Left set, it would make
  // the next typed change skip the up-down.
  if (layoutdlg::State *s = StateOf(dialog)) s->spinWrites = false;
}

// The typed width, as tenths; false when empty or outside the range.
bool TypedWidth(HWND dialog, const Width &w, int32_t *value) {
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, w.edit, text, kTextMax);
  // Emptiness is judged on the text itself, so the answer does not hang on what parsing an empty
  // string yields.
  if (!text[0]) return false;
  *value = Text_ParseTenths(text);
  return *value >= w.min() && *value <= w.max();
}

// Runs at each change of the edit. The text is filtered first, then parsed, and the result goes to
// the up-down and, if within the limits, to the section. With limits 10 and 300, typing "0.5"
// parses to 5 and the section keeps its last good width.
void OnWidthEdit(HWND dialog, const Width &w) {
  layoutdlg::State *s = StateOf(dialog);
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, w.edit, text, kTextMax);
  Dlg_FilterNumericEdit(dialog, w.edit, text, 1, 1);
  const int32_t v = Text_ParseTenths(text);
  // The flag covers a single notification. Text that came from the up-down must not set the
  // up-down's position again.
  if (s->spinWrites) s->spinWrites = false;
  else SendDlgItemMessageW(dialog, w.spin, UDM_SETPOS32, 0, v);
  if (text[0] && v >= w.min() && v <= w.max()) Settings(dialog)->*w.field = SHORT(v);
}

// Closes the dialog unless a width in use is empty or out of range. Then the message names the
// limits, the focus returns to the edit, and the dialog stays open with its other settings as they
// are.
void OnOk(HWND dialog) {
  const Width &w = WidthOf(dialog);
  // A spine width the cover mode does not use is not checked.
  const bool used = &w != &kSpine || IsWindowEnabled(GetDlgItem(dialog, w.edit));
  int32_t v = 0;
  if (used) {
    if (!TypedWidth(dialog, w, &v)) {
      Msg_BoxRangeMm(dialog, w.min(), w.max(), w.message);
      Dlg_SetFocusItem(dialog, w.edit);
      return;
    }
    Settings(dialog)->*w.field = SHORT(v);
  }
  EndDialog(dialog, IDOK);
}

// ---- Perfect Binding Setting.
const OptionRecord *List(BuiltinList id) {
  // With no current model the list is null, and Fill then leaves the combo empty.
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, id) : nullptr;
}
// Records differ in length, so the step is counted in bytes from the record's own size. The caller
// must have checked that the size is not zero, or the walk would stay on one record.
const OptionRecord *Next(const OptionRecord *o) {
  return reinterpret_cast<const OptionRecord *>(reinterpret_cast<const uint8_t *>(o) + o->size);
}

// Lists the model's options in record order. The walk ends at a null list, a zero size or an empty
// keyword.
void Fill(HWND dialog, int id, BuiltinList list) {
  Dlg_ResetCombo(dialog, id);
  int index = 0;
  for (const OptionRecord *o = List(list); o && o->size && o->keyword[0]; o = Next(o)) {
    const LRESULT at = Dlg_InsertComboString(dialog, id, index++, reinterpret_cast<const OptionTextRecord *>(o)->text);
    // The item data points at the record itself and not at a copy, so the model's list must stay
    // in place while the combo is in use. A negative position means the insert failed and there is
    // no item to attach to.
    if (at >= 0) Dlg_SetComboItemData(dialog, id, int(at), reinterpret_cast<LPARAM>(o));
  }
}

void ApplyEnables(HWND dialog) {
  // Cover modes 0 to 2 leave the spine width off and 3 upwards turn it on. OnOk relies on this,
  // since it skips the check when the edit is disabled.
  const bool spine = Settings(dialog)->nCoverMode > 2;
  for (int id : {int(kSpineGroup), kSpine.edit, kSpine.spin, kSpine.label}) Dlg_EnableItem(dialog, id, spine);
  // Comes after the spine rule so that the lock has the last word over the controls that rule may
  // just have enabled.
  layoutdlg::LockReadOnly(dialog, kBindingLocked, std::size(kBindingLocked));
}

void ShowBinding(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  Dlg_SelectComboByValue(dialog, kMode, oem->nCoverMode);
  Dlg_SelectComboByValue(dialog, kTray, oem->nCoverTray);
  CheckDlgButton(dialog, kDuplex, oem->bCoverDuplex ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kTrim, oem->bCoverTrim ? BST_CHECKED : BST_UNCHECKED);
  ShowWidth(dialog, kSpine);
}

void OnBindingInit(HWND dialog, LPARAM lParam) {
  // Must come first, because the settings used by the steps below are reached through the dialog.
  layoutdlg::Open(dialog, lParam, kPerfectBindingDialogId, CT_Dlg_PerfectBinding);
  if (!Settings(dialog)) return;
  Refused(dialog, 0);
  // The combos need their items before ShowBinding can select by value.
  Fill(dialog, kMode, BL_PBCoverMode);
  Fill(dialog, kTray, BL_PBCoverTray);
  SetUpWidth(dialog, kSpine);
  ShowBinding(dialog);
  ApplyEnables(dialog);
  layoutdlg::KeepBackup(dialog);
}

// Stores the choice at once, then lets the constraint check judge the changed section. A refusal
// puts back both the old value and the old selection. The id must be kMode or kTray, since
// anything else would count as the tray.
void OnCombo(HWND dialog, int id) {
  OEMDEV *oem = Settings(dialog);
  BYTE &field = id == kMode ? oem->nCoverMode : oem->nCoverTray;
  const BYTE before = field;
  int32_t value = 0;
  if (Dlg_GetComboSelValue(dialog, id, &value)) field = BYTE(value);
  if (Refused(dialog, id)) {
    field = before;
    Dlg_SelectComboByValue(dialog, id, before);
  }
  layoutdlg::Hints(dialog);
  // A new cover mode can switch the spine width on or off, and after a refusal the old state has
  // to return.
  ApplyEnables(dialog);
}

void OnCheck(HWND dialog, int id) {
  OEMDEV *oem = Settings(dialog);
  layoutdlg::OnCheckClick(dialog, id, id == kDuplex ? &oem->bCoverDuplex : &oem->bCoverTrim);
  ApplyEnables(dialog);
}

void OnDefault(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  Dlg_FocusItem(dialog, kDefault);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(Page(dialog));
  // Without defaults nothing is copied and the current settings stay.
  if (!def) return;
  const Width &w = WidthOf(dialog);
  // The tab shift dialog resets its own width and leaves the cover settings alone, although both
  // live in the same section.
  if (&w == &kSpine) {
    oem->nCoverMode = def->nCoverMode;
    oem->nCoverTray = def->nCoverTray;
    oem->bCoverDuplex = def->bCoverDuplex;
    oem->bCoverTrim = def->bCoverTrim;
  }
  oem->*w.field = def->*w.field;
  SetUpWidth(dialog, w);
  if (&w == &kSpine) ShowBinding(dialog);
  else ShowWidth(dialog, w);
  Refused(dialog, 0);
  layoutdlg::Hints(dialog);
  if (&w == &kSpine) ApplyEnables(dialog);
  else layoutdlg::LockReadOnly(dialog, kTabShiftLocked, std::size(kTabShiftLocked));
}

void OnTabShiftInit(HWND dialog, LPARAM lParam) {
  layoutdlg::Open(dialog, lParam, kTabImageShiftDialogId, CT_Dlg_TABImageShift);
  if (!Settings(dialog)) return;
  Refused(dialog, 0);
  SetUpWidth(dialog, kTabShift);
  ShowWidth(dialog, kTabShift);
  layoutdlg::KeepBackup(dialog);
  layoutdlg::LockReadOnly(dialog, kTabShiftLocked, std::size(kTabShiftLocked));
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  // Controls can send notifications before WM_INITDIALOG has set the dialog up. Without settings
  // there is nothing to write to, so they pass unhandled.
  if (!Settings(dialog)) return false;
  const Width &w = WidthOf(dialog);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == w.edit && code == EN_UPDATE) return OnWidthEdit(dialog, w), true;
  // CBN_SELENDOK arrives when a selection is accepted, so moving through the open list changes
  // nothing yet.
  if (code == CBN_SELENDOK && (id == kMode || id == kTray) && &w == &kSpine) return OnCombo(dialog, id), true;
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: OnOk(dialog); return true;
    case IDCANCEL: Popup_OnCancel(dialog, Page(dialog)); return true;
    case kDefault: OnDefault(dialog); return true;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, &w == &kSpine ? 12370 : 12430); return true;
    case kDuplex:
    case kTrim:
      if (&w == &kSpine) OnCheck(dialog, id);
      return true;
    default: return false;
  }
}

INT_PTR Proc(int dialogId, void (*init)(HWND, LPARAM), const DWORD *help, HWND dialog, UINT message, WPARAM wParam,
             LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees messages first, WM_INITDIALOG included. If it takes one, its result is
  // returned and the code below does not run.
  if (quality::OfferToDeviceHook(dialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    // FALSE tells the dialog manager not to set the initial focus itself.
    case WM_INITDIALOG: init(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_NOTIFY: return StateOf(dialog) && SpinTenths_OnDeltaPos(dialog, reinterpret_cast<const NMHDR *>(lParam))
                               ? TRUE
                               : FALSE;
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || (item->CtlID != UINT(kMode) && item->CtlID != UINT(kTray))) return FALSE;
      // Heights up to 20 become 16 and larger ones stay: 13 and 20 both turn into 16, while 24 is
      // kept.
      if (item->itemHeight <= 20) item->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || !StateOf(dialog)) return FALSE;
      if (item->CtlID == UINT(kMode) || item->CtlID == UINT(kTray)) return Popup_DrawOwnerItem(dialog, item), TRUE;
      if (item->CtlID == UINT(kSpineIcon)) {
        ModelContext *ctx = Ctx_Current();
        StopIcon_Draw(dialog, kSpineIcon, item, Ctx_HintRecords(ctx));
        return TRUE;
      }
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, help); return TRUE;
    case WM_DESTROY: layoutdlg::Close(dialog); return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// Builds the label from tenths: 10 and 300 give "mm[1.0...30.0]". When both limits are zero the
// label is left empty.
void Text_FormatMmRange(int32_t min, int32_t max, WCHAR *out, size_t capacity) {
  if (!out || !capacity) return;
  out[0] = 0;
  if (min == 0 && max == 0) return;
  // Signs are dropped so that quotient and remainder are plain digits. -25 would otherwise split
  // into -2 and -5; here it prints as 2.5.
  const int a = std::abs(min), b = std::abs(max);
  vx::FormatChecked(out, capacity, u"mm[%d.%d...%d.%d]", {a / 10, a % 10, b / 10, b % 10});
}

// The message takes whole millimetres, so tenths are cut off: 10 and 300 are named as 1 and 30.
int Msg_BoxRangeMm(HWND owner, int32_t min, int32_t max, int entry) {
  return Msg_BoxInt(owner, 1, 2, entry, MB_ICONEXCLAMATION | MB_OK, min / 10, max / 10);
}

bool SpinTenths_OnDeltaPos(HWND dialog, const NMHDR *header) {
  if (!header || header->code != UINT(UDN_DELTAPOS)) return false;
  HWND spin = GetDlgItem(dialog, int(header->idFrom));
  // The edit is found through the up-down's buddy, so one handler serves both dialogs without
  // knowing their control ids.
  HWND buddy = spin ? reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)) : nullptr;
  if (!buddy) return false;
  layoutdlg::SpinBuddy(dialog, header, GetDlgCtrlID(buddy), Text_FormatTenths);
  return false;  // the up-down goes on with its own step
}

INT_PTR CALLBACK PerfectBindingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(kPerfectBindingDialogId, OnBindingInit, kBindingHelp, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK TabImageShiftDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(kTabImageShiftDialogId, OnTabShiftInit, kTabShiftHelp, dialog, message, wParam, lParam);
}
