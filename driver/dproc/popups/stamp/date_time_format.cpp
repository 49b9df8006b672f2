// The date and time format dialog (template 2083): the date format, whether
// the time follows the date, and the time format of one of the two date/time
// records, with a preview of the chosen format.
#include <algorithm>
#include <cstring>

#include "builtin_tables/control_text_ids.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "stamp/stamp_common.h"
#include "stamp/stamp_popups.h"
#include "stop_icons/stop_icons.h"

namespace {

enum Control : int {
  kDateLabel = 2084, kDate = 2085, kTimeCheck = 2086, kTime = 2087, kPreviewLabel = 2088, kPreview = 2089,
  kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 5900;
// Pairs of control and help context, ended by a pair of zeros.
const DWORD kHelpTable[] = {2084, 5910, 2085, 5910, 2086, 5920, 2087, 5920, 2088, 5930, 2089, 5930, 1032, 9510, 0, 0};
const int kLocked[] = {kDateLabel, kDate, kTimeCheck, kTime, kPreviewLabel, kPreview, kDefault};
constexpr size_t kPreviewChars = 64;

// Looked up anew on each use, since the record depends on the page's current target. Null when the
// dialog has no state or the sheet no private settings.
OemDateTimeFormat *Record(HWND dialog) {
  stamp::State *s = stamp::StateOf(dialog);
  return s ? DateTimeDlg_GetRecord(s->page) : nullptr;
}

void UpdatePreview(HWND dialog) {
  OemDateTimeFormat *r = Record(dialog);
  if (!r) return;
  WCHAR text[kPreviewChars] = {};
  DateTimeDlg_FormatPreview(stamp::SelectedText(dialog, kDate), stamp::SelectedText(dialog, kTime),
                            Dlg_GetCheck(dialog, kTimeCheck) == BST_CHECKED, text, kPreviewChars);
  SetDlgItemTextW(dialog, kPreview, text);
  Dlg_EnableItem(dialog, kTime, r->bTimeFormat != 0);
  // Comes after the time list has been enabled or disabled, so that on a sheet that cannot be
  // changed the lock has the last word.
  if (!Sheet_CanChange(stamp::StateOf(dialog)->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
}

// Uses the record without a null check, so callers must have made sure that there is one.
void LoadControls(HWND dialog) {
  OemDateTimeFormat *r = Record(dialog);
  stamp::FillCombo(dialog, kDate, BL_DateFormatList, r->wDateFormat);
  stamp::FillCombo(dialog, kTime, BL_TimeFormatList, r->wTimeFormat);
  Dlg_SetCheck(dialog, kTimeCheck, r->bTimeFormat ? BST_CHECKED : BST_UNCHECKED);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  stamp::State *s = stamp::Attach(dialog, lParam);
  stamp::SetTexts(dialog, kDateTimeDialogId, CT_Dlg_DateTimeFormat);
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (!Record(dialog)) return;
  LoadControls(dialog);
  UpdatePreview(dialog);
}

// A change of one control: stored at once, taken back when the constraints
// refuse it.
void OnChange(HWND dialog, int id) {
  OemDateTimeFormat *r = Record(dialog);
  if (!r) return;
  // The constraints are run on the stored settings, so the new value has to be written before they
  // are asked; this copy is what makes taking it back possible.
  const OemDateTimeFormat old = *r;
  int32_t value = 0;
  switch (id) {
    case kDate:
      // Without a selected value nothing is stored, and only the preview is brought up to date.
      if (!Dlg_GetComboSelValue(dialog, kDate, &value)) return UpdatePreview(dialog);
      r->wDateFormat = static_cast<WORD>(value);
      break;
    case kTime:
      if (!Dlg_GetComboSelValue(dialog, kTime, &value)) return UpdatePreview(dialog);
      r->wTimeFormat = static_cast<WORD>(value);
      break;
    default: r->bTimeFormat = Dlg_GetCheck(dialog, kTimeCheck) == BST_CHECKED ? 1 : 0; break;
  }
  if (stamp::Refused(dialog, id, stamp::StateOf(dialog)->tip)) {
    // Restoring the record alone would leave the control showing the refused choice, so the
    // control that changed is set back as well.
    std::memcpy(r, &old, sizeof old);
    if (id == kDate) Dlg_SelectComboByValue(dialog, kDate, r->wDateFormat);
    if (id == kTime) Dlg_SelectComboByValue(dialog, kTime, r->wTimeFormat);
    if (id == kTimeCheck) Dlg_SetCheck(dialog, kTimeCheck, r->bTimeFormat ? BST_CHECKED : BST_UNCHECKED);
  }
  UpdatePreview(dialog);
}

// Both lists must have a value before anything is written, so a missing time leaves the date
// untouched as well. The time is required even when its check box is off. In either case the focus
// goes to the list at fault and the dialog stays open.
void OnOk(HWND dialog) {
  OemDateTimeFormat *r = Record(dialog);
  if (!r) return (void)EndDialog(dialog, 1);
  int32_t date = 0, time = 0;
  if (!Dlg_GetComboSelValue(dialog, kDate, &date)) {
    Dlg_SetFocusItem(dialog, kDate);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return;
  }
  if (!Dlg_GetComboSelValue(dialog, kTime, &time)) {
    Dlg_SetFocusItem(dialog, kTime);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return;
  }
  r->wDateFormat = static_cast<WORD>(date);
  r->wTimeFormat = static_cast<WORD>(time);
  r->bTimeFormat = Dlg_GetCheck(dialog, kTimeCheck) == BST_CHECKED ? 1 : 0;
  EndDialog(dialog, 1);
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  stamp::State *s = stamp::StateOf(dialog);
  OemDateTimeFormat *r = Record(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(s->page);
  if (!r || !def) return;
  // The same target rule as in DateTimeDlg_GetRecord; the two must agree, or one record would get
  // the defaults of the other.
  const OemDateTimeFormat &d = DateTimeDlg_GetTarget(s->page) == 1 ? def->CP_DateTime : def->DPE_DateTime;
  r->wDateFormat = d.wDateFormat;
  r->wTimeFormat = d.wTimeFormat;
  r->bTimeFormat = d.bTimeFormat;
  LoadControls(dialog);
  // Control id 0 stands for no single control, as all three values have changed together.
  stamp::Refused(dialog, 0, s->tip);
  UpdatePreview(dialog);
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return true;
    case IDCANCEL: stamp::CancelDialog(dialog); return true;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return true;
    case kDefault: OnDefault(dialog); return true;
    case kTimeCheck:
      if (code != BN_CLICKED) return false;
      OnChange(dialog, id);
      return true;
    case kDate:
    case kTime:
      // CBN_SELENDOK comes when the user accepts a choice, so merely moving through the open list
      // does not run the constraints.
      if (code != CBN_SELENDOK) return false;
      OnChange(dialog, id);
      return true;
    default: return false;
  }
}

}  // namespace

void DateTimeDlg_SetTarget(const PageContext *page, int target) {
  if (PageWorkArea *work = Sheet_GetWorkArea(page)) work->nDateTimeTarget = static_cast<BYTE>(target);
}

// Without a work area the answer is 2, which DateTimeDlg_GetRecord treats like any value other
// than 1: it picks DPE_DateTime.
int DateTimeDlg_GetTarget(const PageContext *page) {
  const PageWorkArea *work = Sheet_GetWorkArea(page);
  return work ? work->nDateTimeTarget : 2;
}

OemDateTimeFormat *DateTimeDlg_GetRecord(const PageContext *page) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(page);
  if (!oem) return nullptr;
  return DateTimeDlg_GetTarget(page) == 1 ? &oem->CP_DateTime : &oem->DPE_DateTime;
}

// Joins the two formats without their first and last characters. "(MM/DD)" has 7 characters, so
// indexes 1 to 5 are copied; with "(HH:MM)" and the time switched on the result is "MM/DD HH:MM".
// A time of fewer than three characters adds neither text nor space.
void DateTimeDlg_FormatPreview(const WCHAR *date, const WCHAR *time, bool withTime, WCHAR *out, size_t capacity) {
  if (!out || capacity == 0) return;
  size_t n = 0;
  // A text's length without its delimiters; texts too short to carry them
  // add nothing.
  auto inner = [](const WCHAR *text) {
    // Null counts as empty, and counting stops at 48, so one text contributes at most 46
    // characters.
    size_t len = 0;
    while (text && len < 48 && text[len]) ++len;
    return len < 2 ? 0 : len - 2;
  };
  auto append = [&](const WCHAR *text) {
    // The test on n + 1 keeps one place free for the terminator: a capacity of 64 takes up to 63
    // characters, and the rest is dropped.
    for (size_t i = 1; i <= inner(text) && n + 1 < capacity; ++i) out[n++] = text[i];
  };
  append(date);
  if (withTime && inner(time) > 0) {
    if (n + 1 < capacity) out[n++] = u' ';
    append(time);
  }
  out[n] = 0;
}

// The device hook sees each message first and, when it takes one, its result is final. Help comes
// next, then the dialog's own handling. WM_INITDIALOG returns FALSE, so the system does not set
// the default focus.
INT_PTR CALLBACK DateTimeDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (quality::OfferToDeviceHook(kDateTimeDialogId, dialog, message, wParam, lParam, &result)) return result;
  if (stamp::OnHelp(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}
