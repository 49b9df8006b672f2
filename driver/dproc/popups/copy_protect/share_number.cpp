// The distribution number dialog: the first number printed on the copies
// and whether it is printed with eight digits or as many as it needs, with
// a preview.  It edits the sheet's private section in place; Cancel puts
// back the copy it took when it opened (its own, so an editor that opened
// it keeps its copy).
#include <cstring>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "copy_protect/copy_protect_popups.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "stamp/stamp_common.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"

namespace {

// `kEightDigits` and `kAsNeeded` must stay consecutive and in this order, since ShowAll passes
// them to CheckRadioButton as the first and last button of the group.
enum Control : int {
  kLabel = 2165, kNumber = 2109, kSpin = 2110, kRange = 2166, kEightDigits = 2167, kAsNeeded = 2168,
  kPreviewLabel = 2088, kPreview = 2169, kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 5940;
constexpr int kRangeMessage = 544;
// Pairs of control id and help context, closed by a pair of zeros.
const DWORD kHelpTable[] = {2165, 5950, 2109, 5950, 2110, 5950, 2166, 5950, 2167, 5960, 2168, 5970,
                            2088, 5980, 2169, 5980, 1069, DWORD(-1), 1032, 9510, 0, 0};
// Disabled when the sheet may not be changed. OK, Cancel and Help are left out so that the dialog
// can still be closed and explained.
const int kLocked[] = {kLabel, kNumber, kSpin, kRange, kEightDigits, kAsNeeded, kPreviewLabel, kPreview, kDefault};

// `number` points into the settings block itself, so writing through it changes the sheet at once.
// `digitsAsNeeded` is only a copy; the flag has to be written with SetDigitFlag.
struct Target {
  DWORD *number;
  int digitsAsNeeded;  // the flag's value
  bool copyProtect;    // the copy-protect pair, else the header/footer pair
};
// The pair of fields the dialog edits: the opener chose it in the sheet's
// work area.
bool EditsCopyProtect(HWND dialog) {
  const stamp::State *s = stamp::StateOf(dialog);
  // Only target 1 means the copy-protect pair. Every other value, the 2 answered without a work
  // area, and a dialog without state lead to the header/footer pair.
  return s && ShareNumberDlg_GetTarget(s->page) == 1;
}
Target TargetOf(OEMDEV *oem, bool copyProtect) {
  if (!oem) return {nullptr, 0, copyProtect};
  if (copyProtect) return {&oem->dwStartNumber, oem->bDigit != 0, true};
  return {&oem->dwHFE_StartNumber, oem->bHFE_Digit != 0, false};
}
Target TargetOf(HWND dialog) { return TargetOf(stamp::Settings(dialog), EditsCopyProtect(dialog)); }
void SetDigitFlag(OEMDEV *oem, bool copyProtect, int asNeeded) {
  if (copyProtect) oem->bDigit = asNeeded;
  else oem->bHFE_Digit = static_cast<BYTE>(asNeeded);
}

// Shows the stored number and not the edit's text, so while the typed text is out of range the
// preview stays at the last accepted number.
void ShowPreview(HWND dialog) {
  const Target t = TargetOf(dialog);
  if (!t.number) return;
  WCHAR text[32] = {};
  ShareNumber_Format(t.digitsAsNeeded, text, 32, *t.number);
  SetDlgItemTextW(dialog, kPreview, text);
}

// The numbers the dialog takes.
struct NumberRange {
  uint32_t lo, hi;
};
NumberRange Range() {
  int32_t lo = 0, hi = 0;
  Cap_GetShareNumberRange(&lo, &hi);
  return {uint32_t(lo), uint32_t(hi)};
}

// The typed number, cut at the first character that is not a digit; false
// when it is empty or outside the range.
bool ReadNumber(HWND dialog, uint32_t *out, bool filter) {
  const NumberRange r = Range();
  return Dlg_ReadDigits(dialog, kNumber, filter, r.lo, r.hi, out);
}

void ShowAll(HWND dialog) {
  const Target t = TargetOf(dialog);
  if (!t.number) return;
  ShowPreview(dialog);
  Dlg_SetUpDownPos32(dialog, kSpin, static_cast<int32_t>(*t.number));
  // Setting the text sends EN_CHANGE, so OnNumber runs inside this call. It reads back the number
  // just shown and stores it again, or stores nothing when that number is outside the range.
  SetDlgItemInt(dialog, kNumber, *t.number, FALSE);
  CheckRadioButton(dialog, kEightDigits, kAsNeeded, t.digitsAsNeeded ? kAsNeeded : kEightDigits);
  ShowPreview(dialog);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // Must come first: the settings and the page are reached through the state attached to the
  // dialog, and ShowAll already needs them.
  stamp::State *s = stamp::Attach(dialog, lParam);
  stamp::SetTexts(dialog, kShareNumberDialogId, CT_Dlg_DistributionNumEdit);
  s->tip = StopIcon_CreateToolWnd(dialog);
  const NumberRange r = Range();
  Dlg_LimitEditText(dialog, kNumber, Num_MaxDigits(int32_t(r.lo), int32_t(r.hi)));
  Dlg_SetUpDownBuddy(dialog, kSpin, kNumber);
  Dlg_SetUpDownBase(dialog, kSpin, 10);
  Dlg_SetUpDownRange32(dialog, kSpin, int32_t(r.hi), int32_t(r.lo));
  ShowAll(dialog);
  // Done after ShowAll, so a locked dialog still shows the current values.
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
}

// Stores while the user types. Empty or out-of-range text leaves the field alone without a
// message; only OnOk complains.
void OnNumber(HWND dialog) {
  const Target t = TargetOf(dialog);
  uint32_t v = 0;
  if (t.number && ReadNumber(dialog, &v, true)) *t.number = v;
  ShowPreview(dialog);
}

void OnDigits(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return;
  // The flag is the reverse of the eight-digit button: 0 when that is checked, 1 otherwise.
  SetDigitFlag(oem, EditsCopyProtect(dialog), IsDlgButtonChecked(dialog, kEightDigits) == BST_CHECKED ? 0 : 1);
  ShowPreview(dialog);
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  OEMDEV *oem = stamp::Settings(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(stamp::StateOf(dialog)->page);
  if (!oem || !def) return;
  const bool copyProtect = EditsCopyProtect(dialog);
  // Both targets use the same `copyProtect`, so the number and the flag come from the matching
  // default pair and the other pair stays untouched. The const is cast away only because Target
  // holds a writable pointer; the defaults are just read.
  const Target from = TargetOf(const_cast<OEMDEV *>(def), copyProtect), to = TargetOf(oem, copyProtect);
  *to.number = *from.number;
  // Set before ShowAll, which picks the radio button and the preview's format from the flag.
  SetDigitFlag(oem, copyProtect, from.digitsAsNeeded);
  ShowAll(dialog);
}

void OnOk(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return (void)EndDialog(dialog, IDOK);
  uint32_t v = 0;
  // The edit is read again because OnNumber skips bad text silently, so the field may hold an
  // older number than the one on screen. On failure the dialog stays open with the focus in the
  // edit.
  if (!ReadNumber(dialog, &v, false)) {
    const NumberRange r = Range();
    Msg_BoxInt(dialog, 1, 2, kRangeMessage, MB_OK | MB_ICONEXCLAMATION, int(r.lo), int(r.hi));
    Dlg_SetFocusItem(dialog, kNumber);
    return;
  }
  const bool copyProtect = EditsCopyProtect(dialog);
  *TargetOf(oem, copyProtect).number = v;
  SetDigitFlag(oem, copyProtect, IsDlgButtonChecked(dialog, kEightDigits) == BST_CHECKED ? 0 : 1);
  EndDialog(dialog, IDOK);
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: stamp::CancelDialog(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kNumber:
      if (code != EN_CHANGE) return FALSE;
      OnNumber(dialog);
      return TRUE;
    case kEightDigits:
    case kAsNeeded:
      if (code != BN_CLICKED) return FALSE;
      OnDigits(dialog);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// The dialog asks for the target anew at each action, so it has to be set before opening and left
// alone until the dialog closes.
void ShareNumberDlg_SetTarget(const PageContext *page, int target) {
  if (PageWorkArea *work = Sheet_GetWorkArea(page)) work->nShareNumberTarget = static_cast<BYTE>(target);
}
int ShareNumberDlg_GetTarget(const PageContext *page) {
  const PageWorkArea *work = Sheet_GetWorkArea(page);
  return work ? work->nShareNumberTarget : 2;
}

// Eight is a minimum width: 42 gives "00000042", or "42" when `asNeeded` is set, while 123456789
// keeps its nine digits in both forms.
void ShareNumber_Format(int asNeeded, WCHAR *buffer, size_t capacity, uint32_t number) {
  vx::FormatChecked(buffer, capacity, asNeeded ? u"%u" : u"%08u", {static_cast<unsigned>(number)});
}

INT_PTR CALLBACK ShareNumberDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first, and one it takes goes no further, not even
  // WM_INITDIALOG or WM_DESTROY with their Attach and Detach. The combo hook after it only looks
  // on; its result is not used.
  if (quality::OfferToDeviceHook(kShareNumberDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (stamp::OnHelp(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}
