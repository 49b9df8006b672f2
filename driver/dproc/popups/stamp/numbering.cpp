// The Numbering dialog (template 193): the numbering stamp's type, the pages
// that get it, its colour and its start number.  Whether numbering prints at
// all is set on the Stamp/Composition page.
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "ranges/ranges.h"
#include "stamp/stamp_common.h"
#include "stamp/stamp_popups.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"
#include "user_helpers/user_helpers.h"

namespace {

// Runs the Numbering dialog on the live settings, with one table linking each list to its entries
// and its field. Opening the dialog works out the start-number range, fills the lists, checks the
// settings and hides what the model does not offer. A list choice is stored, checked and taken
// back if refused; a valid start number is stored while typing and checked when the edit loses the
// focus. OK reads the visible lists and the number once more before closing. At the end, the stamp
// popups' dialog procedures are put into their launcher slots.
enum Control : int {
  kTypeLabel = 1705, kType = 1706, kPagesLabel = 1710, kPages = 1708, kColorLabel = 1717, kColor = 1039,
  kDensityLabel = 2341, kDensity = 2342, kStartLabel = 1712, kStart = 1714, kStartSpin = 1715, kRange = 1716,
  kTypeHint = 2539, kPagesHint = 2540, kStartHint = 2541, kColorHint = 2542, kDensityHint = 2543,
  kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 5441;
constexpr int kStartMessage = 96;
// Pairs of control id and help context, ended by 0, 0.
const DWORD kHelpTable[] = {1705, 5440, 1706, 5440, 1710, 5420, 1708, 5420, 1717, 5450, 1039, 5450,
                            1712, 5430, 1714, 5430, 1715, 5430, 1716, 5430, 1032, 9510, 1015, DWORD(-1),
                            1016, DWORD(-1), 1069, DWORD(-1), 0, 0};
const int kLocked[] = {kTypeLabel, kType, kPagesLabel, kPages, kColorLabel, kColor, kDensityLabel,
                       kDensity, kStartLabel, kStart, kStartSpin, kRange, kDefault};

// Drives the filling, showing and storing of a list. A new list needs a row in the table below and
// also an entry in kLocked, in OnOk's id list and among OnDefault's fields, which are written out
// separately.
struct Combo {
  int id;
  BuiltinList list;
  BYTE OEMDEV::*field;
};
const Combo kCombos[] = {
    {kType, BL_NME_Type, &OEMDEV::nNumberingType},
    {kPages, BL_NME_PagetoPrint, &OEMDEV::nNumberingMode},
    {kColor, BL_NME_Color, &OEMDEV::nNumberingColor},
};

// Null for an id outside the table, which OnCommand uses to pass over other controls. OnOk uses
// the result unchecked, so its ids must all be in the table.
const Combo *ComboOf(int id) {
  for (const Combo &c : kCombos)
    if (c.id == id) return &c;
  return nullptr;
}

const CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
// Without a current model the list counts as not offered and gets hidden.
bool TypeShown() { return Cap() && Cap()->bCapNumberDlg_Type; }
bool ColorShown() { return Cap() && Cap()->bCapNumberDlg_Color; }

// Works one way only: it disables and does not enable anything again.
void DisableIfReadOnly(HWND dialog) {
  stamp::State *s = stamp::StateOf(dialog);
  if (s && !Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
}

void Hints(HWND dialog) {
  if (stamp::State *s = stamp::StateOf(dialog)) DispHintControl_Impl(dialog, s->page, kNumberingDialogId);
}

// Expects settings to exist, which callers check first. The start number is set through the
// up-down, not by writing to the edit.
void SelectAll(HWND dialog) {
  const OEMDEV *oem = stamp::Settings(dialog);
  for (const Combo &c : kCombos) Dlg_SelectComboByValue(dialog, c.id, oem->*c.field);
  Dlg_SetUpDownPos(dialog, kStartSpin, oem->nNumberingStartNum);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  stamp::State *s = stamp::Attach(dialog, lParam);
  stamp::SetTexts(dialog, kNumberingDialogId, CT_Dlg_NumberingEdit);
  // The hint icons' tooltips; the constraint runs of this dialog show none.
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  if (!stamp::Settings(dialog)) return;
  int minimum = 0, maximum = 0;
  Numbering_StartRange(&minimum, &maximum);
  Dlg_LimitEditText(dialog, kStart, Num_MaxDigits(minimum, maximum));
  Dlg_SetUpDownBase(dialog, kStartSpin, 10);
  // The casts lose nothing, because Numbering_StartRange keeps both limits within 0 to 32767. The
  // upper limit goes first.
  Dlg_SetUpDownRange(dialog, kStartSpin, static_cast<int16_t>(maximum), static_cast<int16_t>(minimum));
  Cmn_FormatItemText(dialog, kRange, static_cast<UINT>(minimum), static_cast<UINT>(maximum));
  for (const Combo &c : kCombos) stamp::FillCombo(dialog, c.id, c.list, -1);
  // Checked before SelectAll, so that the lists show the settings as the check leaves them.
  stamp::Refused(dialog, 0, nullptr);
  Hints(dialog);
  SelectAll(dialog);
  DisableIfReadOnly(dialog);
  // Hiding has a lasting effect: OnOk skips lists that are not visible, so the stored type
  // survives on models that do not offer it.
  if (!TypeShown())
    for (int id : {kTypeLabel, kType, kTypeHint}) Dlg_ShowItem(dialog, id, 0);
  if (!ColorShown())
    for (int id : {kColorLabel, kColor, kColorHint}) Dlg_ShowItem(dialog, id, 0);
  for (int id : {kDensityLabel, kDensity, kDensityHint}) Dlg_ShowItem(dialog, id, 0);
}

void OnSelect(HWND dialog, const Combo &c) {
  OEMDEV *oem = stamp::Settings(dialog);
  int32_t value = 0;
  if (oem && Dlg_GetComboSelValue(dialog, c.id, &value)) {
    // The choice is stored before the check, which works on the settings. The old value is kept so
    // that a refusal can restore both the field and the list.
    const BYTE old = oem->*c.field;
    oem->*c.field = static_cast<BYTE>(value);
    if (stamp::Refused(dialog, c.id, nullptr)) {
      oem->*c.field = old;
      Dlg_SelectComboByValue(dialog, c.id, old);
    }
  }
  DisableIfReadOnly(dialog);
}

// The start number as typed: digits only, read within the model's range.
bool ReadStart(HWND dialog, int *number) {
  int minimum = 0, maximum = 0;
  Numbering_StartRange(&minimum, &maximum);
  uint32_t v = 0;
  // The limits cannot be negative, so the unsigned casts keep their values. On failure the
  // caller's number is left as it was.
  if (!Dlg_ReadDigits(dialog, kStart, true, uint32_t(minimum), uint32_t(maximum), &v)) return false;
  *number = static_cast<int>(v);
  return true;
}

// A valid typed start number is stored at once, so that the constraint run
// when the edit loses the focus checks what the user sees.
void OnStartChange(HWND dialog) {
  int number = 0;
  OEMDEV *oem = stamp::Settings(dialog);
  // Text that ReadStart turns down leaves the last good number in the record; the message about it
  // waits for OnOk.
  if (oem && ReadStart(dialog, &number)) oem->nNumberingStartNum = static_cast<SHORT>(number);
  DisableIfReadOnly(dialog);
}

void OnStartKillFocus(HWND dialog) {
  const unsigned r = Page_DoConstraints(0, dialog, nullptr, kStart, -1, nullptr);
  // Only a declined result sends the user back to the edit. Any other result lets the focus move
  // on and redraws the hints, as the run may have changed what is restricted.
  if (r == kCstDeclined) {
    Dlg_SetFocusItem(dialog, kStart);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return;
  }
  Hints(dialog);
}

// True only if the control exists and is showing, which separates the lists hidden at the start
// from those the user could set.
bool Visible(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control && IsWindowVisible(control);
}

void OnOk(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return (void)EndDialog(dialog, 1);
  // Lists the model hides keep their stored value.
  for (int id : {kType, kColor, kPages}) {
    if (!Visible(dialog, id)) continue;
    int32_t value = 0;
    if (!Dlg_GetComboSelValue(dialog, id, &value)) {
      Dlg_SetFocusItem(dialog, id);
      return;
    }
    oem->*ComboOf(id)->field = static_cast<BYTE>(value);
  }
  int number = 0;
  if (!ReadStart(dialog, &number)) {
    int minimum = 0, maximum = 0;
    Numbering_StartRange(&minimum, &maximum);
    Msg_BoxInt(dialog, 1, 2, kStartMessage, MB_OK | MB_ICONEXCLAMATION, minimum, maximum);
    Dlg_SetFocusItem(dialog, kStart);
    return;
  }
  // Fits in 16 bits, since the range that ReadStart enforces ends at 32767 at the latest.
  oem->nNumberingStartNum = static_cast<SHORT>(number);
  EndDialog(dialog, 1);
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  stamp::State *s = stamp::StateOf(dialog);
  OEMDEV *oem = stamp::Settings(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(s->page);
  if (!oem || !def) return;
  bool changed = false;
  // Copies a field only when it differs, and records that, so an unneeded constraint run is
  // avoided. The parameter is generic because the fields need not share one type.
  auto take = [&](auto OEMDEV::*field) {
    if (oem->*field == def->*field) return;
    oem->*field = def->*field;
    changed = true;
  };
  take(&OEMDEV::nNumberingType);
  take(&OEMDEV::nNumberingColor);
  take(&OEMDEV::nNumberingMode);
  take(&OEMDEV::nNumberingStartNum);
  take(&OEMDEV::nNumberingDensity);
  // Runs even when no field differed, because the edit may still hold text that was never stored.
  SelectAll(dialog);
  if (changed) {
    stamp::Refused(dialog, 0, nullptr);
    Hints(dialog);
  }
  DisableIfReadOnly(dialog);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: stamp::CancelDialog(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kStart:
      if (code == EN_CHANGE) OnStartChange(dialog);
      if (code == EN_KILLFOCUS) OnStartKillFocus(dialog);
      return TRUE;
    default:
      // Reacts only to an accepted entry in one of the table's lists; everything else falls
      // through as not handled.
      if (const Combo *c = ComboOf(id); c && code == CBN_SELENDOK) OnSelect(dialog, *c);
      return FALSE;
  }
}

}  // namespace

void Numbering_StartRange(int *minimum, int *maximum) {
  int lo = Cap_GetNumberingStartMin(), hi = Cap_GetNumberingStartMax();
  // Limits that are both zero or less count as not given, so 0 and 0 become 1 and 9999. If only
  // the lower one is 0, it is kept.
  if (lo <= 0 && hi <= 0) lo = 1, hi = 9999;
  // The field is 16-bit signed.
  lo = std::clamp(lo, 0, 32767);
  // The lower limit must be clamped first, because it is the floor here and std::clamp needs its
  // bounds in order. Limits of 0 and 99999 give 0 to 32767, and limits of 500 and 20 give 500 to
  // 500, so the range is never reversed.
  hi = std::clamp(hi, lo, 32767);
  *minimum = lo;
  *maximum = hi;
}

INT_PTR CALLBACK NumberingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // A message taken by the device hook goes no further.
  if (quality::OfferToDeviceHook(kNumberingDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (stamp::OnHelp(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      // Relies on the five hint icons having consecutive ids, 2539 to 2543; an icon numbered
      // outside that run would be drawn as an ordinary owner-drawn item.
      if (item->CtlID >= kTypeHint && item->CtlID <= kDensityHint) return Popup_PlaceHintIcon(dialog, item);
      Popup_DrawOwnerItem(dialog, item);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      // Heights below 21 become 16 and larger ones are kept: 20 turns into 16, while 24 stays 24.
      if (item && item->itemHeight < 21) item->itemHeight = 16;
      return TRUE;
    }
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}

// Has to run before any of these four popups is opened through its slot.
void StampPopups_Install() {
  Popup_SetSlot(kSlotDateTime, DateTimeDlg_Proc);
  Popup_SetSlot(kSlotNumbering, NumberingDlg_Proc);
  Popup_SetSlot(kSlotPageNumStartNum, PageNumStartNumDlg_Proc);
  Popup_SetSlot(kSlotDateTimePageEdit, DateTimePageEditDlg_Proc);
}
