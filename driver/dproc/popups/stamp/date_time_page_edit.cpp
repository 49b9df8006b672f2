// The Date / Time / Page Edit dialog: the date stamp and the page-number
// stamp.  Models of the first layout (template 2055) also choose the date's
// format, colour and position, the covers and the number's colour and
// position, and may edit the start number through the page-number start
// dialog; the others (template 191) choose the pages that get the date and
// the pages that are skipped.
#include <array>
#include <cstring>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "constraint/run/cst_apply.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "date_time_page/date_time_page_lists.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/option_painters.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "stamp/stamp_common.h"
#include "stamp/stamp_popups.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"

namespace {

// Runs the dialog procedure that edits the date and page-number stamps directly in the live
// settings record. Opening the dialog attaches the state, checks the settings, fills the lists,
// shows the record's values and then sets which controls are enabled. Check boxes, colour lists
// and number edits write to the record as they change, run the constraints and take back their own
// field on a refusal; the remaining lists are read when OK is pressed. UpdateControls works from
// the record, so handlers call it after the record has changed. The model's capabilities pick the
// layout, and nearly every function branches on that choice.
enum Control : int {
  kDateGroup = 1703, kDate = 2237, kDateHint = 2195, kFormatLabel = 2058, kFormat = 2059, kFormatEdit = 2060,
  kDatePagesLabel = 1041, kDatePages = 2238, kDateColorLabel = 2063, kDateColor = 2064,
  kDatePosLabel = 2065, kDatePos = 2066, kPageGroup = 1704, kPage = 2239, kPageHint = 2196,
  kSkipLabel = 2573, kStartPageLabel = 1604, kStartPageHint = 2236, kStartPage = 2240, kStartPageSpin = 1376,
  kStartPageRange = 1390, kStartNumLabel = 1606, kStartNum = 2241, kStartNumSpin = 1378, kStartNumRange = 1392,
  kStartNum2Label = 2548, kStartNum2 = 2549, kStartNum2Edit = 2550, kCoverCheck = 2077, kCover = 1051,
  kNumColorLabel = 2079, kNumColor = 2080, kNumPosLabel = 2081, kNumPos = 2082, kDefault = 1032, kHelp = 9,
};
// The Stamp/Composition page's date and page-number check boxes, whose
// constraint items these check boxes share.
constexpr int kPageDateCheck = 2113, kPageNumberCheck = 2114;
constexpr int kHelpContext = 4400;
constexpr int kStartPageMessage = 97, kStartNumMessage = 98;
// Turned off together by UpdateControls when the sheet may not be changed. A new editable control
// has to be added here as well, or it stays usable on a read-only sheet.
const int kLocked[] = {kDateGroup,      kDate,         kFormatLabel, kFormat,     kDatePagesLabel, kDatePages,
                       kDateColorLabel, kDateColor,    kDatePosLabel, kDatePos,   kPageGroup,      kPage,
                       kStartPageLabel, kStartPage,    kStartPageSpin, kStartPageRange, kStartNumLabel, kStartNum,
                       kStartNumSpin,   kStartNumRange, kCoverCheck,  kCover,      kNumColorLabel,  kNumColor,
                       kNumPosLabel,    kNumPos,       kDefault};

// The help tables of the two layouts: the same but for the dialog's own id.
constexpr std::array<DWORD, 66> HelpTable(DWORD dialogId) {
  // Pairs of control id and help context, closed by a 0, 0 pair. The 66 entries are 32 pairs and
  // the terminator, so each added control needs the array size raised by two, here and in the
  // return type.
  return {dialogId, 4400, 2237, 4410, 1703, DWORD(-1), 2058, 4420, 2060, 4430, 1041, 4440,
          2238, 4440, 2063, 4450, 2064, 4450, 2065, 4460, 2066, 4460, 2239, 4500,
          1704, DWORD(-1), 1604, 4510, 2240, 4510, 1376, 4510, 1390, 4510, 1606, 4520,
          2241, 4520, 1378, 4520, 1392, 4520, 2077, 4530, 1051, 4530, 2079, 4540,
          2080, 4540, 2081, 4550, 2082, 4550, 2548, 4521, 2549, 4521, 2550, 4522,
          2573, 4530, 1032, 9510, 0,    0};
}
constexpr auto kHelp191 = HelpTable(191);
constexpr auto kHelp2055 = HelpTable(2055);

const CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
// The first layout (template 2055).
bool Type1() { return DateTimePage_IsType1(Cap()); }
// The id serves as more than a template number: constraint lookups, hint icons, texts and the
// device hook are all keyed by it, so it must match the template that is really open.
int DialogId() { return Type1() ? 2055 : 191; }
// The formatted start-number row of the first layout.
bool FormattedStart() { return Type1() && Cap()->nCapPageNumberType == 2; }
bool PlainStart() { return !FormattedStart(); }

stamp::State *StateOf(HWND dialog) { return stamp::StateOf(dialog); }
// Points into the live settings, not at a copy, so a write through it takes effect at once. It is
// null when the dialog has no settings, and callers test for that before using it.
OemDateTimePageNo *Fields(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  return oem ? &oem->DateTimePageNo : nullptr;
}

// A null or invalid printer handle counts as not monochrome, so the colour lists are then left as
// the constraints set them.
bool MonoDriver(const PageContext *page) {
  HANDLE printer = Sheet_GetPrinterHandle(page);
  return printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr);
}

// L(c, f): c enabled when f holds and its constraint item is not locked for
// this dialog; the answer tells which.
bool Enable(HWND dialog, int control, bool flag) {
  return Cst_EnableControlByItem(dialog, static_cast<uint16_t>(DialogId()), static_cast<uint16_t>(control),
                                 Cst_Items(), flag ? 1 : 0) != 0;
}
// For labels, spins and range texts that have no constraint lookup of their own here: they take
// the state that Enable returned for the main control of their row.
void Follow(HWND dialog, std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) Dlg_EnableItem(dialog, id, enabled ? 1 : 0);
}

// The sample of the date stamp's format, built as the format dialog's
// preview; left as it is when the record names an entry the lists lack.
void ShowDateSample(HWND dialog) {
  const OEMDEV *oem = stamp::Settings(dialog);
  if (!oem) return;
  const WCHAR *date = stamp::ListText(BL_DateFormatList, oem->DPE_DateTime.wDateFormat);
  const WCHAR *time = stamp::ListText(BL_TimeFormatList, oem->DPE_DateTime.wTimeFormat);
  if (!date || !time) return;
  WCHAR text[64] = {};
  DateTimeDlg_FormatPreview(date, time, oem->DPE_DateTime.bTimeFormat != 0, text, 64);
  SetDlgItemTextW(dialog, kFormat, text);
}

// Works in layers, and the order matters: first each control by its stamp's switch and its
// constraint, then the read-only lock, then the monochrome rule. The later layers only disable, so
// they win. With the date on and its colour unlocked, 2063 and 2064 are enabled first, yet on a
// monochrome driver both end up disabled.
void UpdateControls(HWND dialog) {
  stamp::State *s = StateOf(dialog);
  const OemDateTimePageNo *f = Fields(dialog);
  if (!s || !f) return;
  ShowDateSample(dialog);
  const bool d = f->bDateTime != 0, p = f->bPageNo != 0;
  if (Type1()) {
    Follow(dialog, {kFormatLabel}, Enable(dialog, kFormat, d));
    Enable(dialog, kFormatEdit, d);
    Follow(dialog, {kDatePagesLabel}, Enable(dialog, kDatePages, d));
    Follow(dialog, {kDateColorLabel}, Enable(dialog, kDateColor, d));
    Follow(dialog, {kDatePosLabel}, Enable(dialog, kDatePos, d));
  } else {
    Follow(dialog, {kDatePagesLabel}, Enable(dialog, kDatePages, d));
  }
  Follow(dialog, {kStartPageLabel, kStartPageSpin, kStartPageRange}, Enable(dialog, kStartPage, p));
  if (PlainStart()) Follow(dialog, {kStartNumLabel, kStartNumSpin, kStartNumRange}, Enable(dialog, kStartNum, p));
  if (FormattedStart()) Follow(dialog, {kStartNum2Label, kStartNum2Edit}, Enable(dialog, kStartNum2, p));
  // The cover list has no lookup of its own and takes the check box's answer. In the first layout
  // the box must also be ticked; in the other layout the list follows the page-number switch and
  // the constraint alone.
  const bool cover = Enable(dialog, kCoverCheck, p);
  Dlg_EnableItem(dialog, kCover, cover && (!Type1() || Dlg_GetCheck(dialog, kCoverCheck) == BST_CHECKED));
  if (Type1()) {
    Follow(dialog, {kNumColorLabel}, Enable(dialog, kNumColor, p));
    Follow(dialog, {kNumPosLabel}, Enable(dialog, kNumPos, p));
  }
  // Has to come after all the Enable calls, which would otherwise switch controls back on in a
  // read-only sheet.
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
  if (MonoDriver(s->page))
    for (int id : {kDateColorLabel, kDateColor, kNumColorLabel, kNumColor}) Dlg_EnableItem(dialog, id, 0);
}

// Expects Fields to be non-null, which its callers check, and the lists to be filled already,
// since entries are selected by value. Setting the text of a single-line edit also raises
// EN_CHANGE, so OnEdit runs from inside this function and reads back the number just shown.
void ShowValues(HWND dialog) {
  const OemDateTimePageNo *f = Fields(dialog);
  Dlg_SetCheck(dialog, kDate, f->bDateTime ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SelectComboByValue(dialog, kDatePages, f->nDT_PagetoPrint);
  Dlg_SelectComboByValue(dialog, kDateColor, f->nDT_Color);
  Dlg_SelectComboByValue(dialog, kDatePos, f->nDT_Position);
  Dlg_SetCheck(dialog, kPage, f->bPageNo ? BST_CHECKED : BST_UNCHECKED);
  // The cast only carries the bits; the TRUE makes the call show them as signed. A stored -2
  // travels as 4294967294 and is displayed as -2.
  SetDlgItemInt(dialog, kStartPage, static_cast<UINT>(f->nPN_StartPage), TRUE);
  if (PlainStart()) SetDlgItemInt(dialog, kStartNum, static_cast<UINT>(f->nPN_StartNum), TRUE);
  if (Type1()) Dlg_SetCheck(dialog, kCoverCheck, f->bPN_PrintCoverCK ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SelectComboByValue(dialog, kCover, f->nPN_PrintCover);
  Dlg_SelectComboByValue(dialog, kNumColor, f->nPN_PrintNumColor);
  Dlg_SelectComboByValue(dialog, kNumPos, f->nPN_PrintNumPos);
  if (FormattedStart()) Dlg_SetPageNumberText(dialog, StateOf(dialog)->page, kStartNum2);
}

// The edit, its up-down and the range of one of the two numbers.
struct NumberRow {
  int edit, spin, message;
  LONG OemDateTimePageNo::*field;
  int32_t (*minimum)();
  int32_t (*maximum)();
};
// The numbers sit unaligned in the packed settings: through a member pointer
// the compiler cannot know that, so they are copied in and out.
LONG Get(const OemDateTimePageNo *f, const NumberRow &row) {
  LONG v;
  std::memcpy(&v, &(f->*row.field), sizeof v);
  return v;
}
void Put(OemDateTimePageNo *f, const NumberRow &row, LONG v) { std::memcpy(&(f->*row.field), &v, sizeof v); }

const NumberRow kStartPageRow{kStartPage, kStartPageSpin, kStartPageMessage, &OemDateTimePageNo::nPN_StartPage,
                              Cap_GetPageNumStartMin, Cap_GetPageNumStartMax};
const NumberRow kStartNumRow{kStartNum, kStartNumSpin, kStartNumMessage, &OemDateTimePageNo::nPN_StartNum,
                             Cap_GetPageNumNumberMin, Cap_GetPageNumNumberMax};

void LimitRow(HWND dialog, const NumberRow &row) {
  const int lo = row.minimum(), hi = row.maximum();
  // Caps the number of characters typed, not the value: with limits of 1 and 999 a typed 0 still
  // gets in, and ReadRow is what turns it down.
  Dlg_LimitEditText(dialog, row.edit, Num_MaxDigits(lo, hi));
  Dlg_SetUpDownBase(dialog, row.spin, 10);
  // The helper takes the upper limit first.
  Dlg_SetUpDownRange32(dialog, row.spin, hi, lo);
}

// A signed whole number within the row's range typed in its edit.
bool ReadRow(HWND dialog, const NumberRow &row, LONG *value) {
  BOOL ok = FALSE;
  // GetDlgItemInt clears ok for an empty edit, for text that is not a number and for a number too
  // large for an int, so these fail in the same way as an out-of-range value. The caller's value
  // is left untouched on failure.
  const int v = static_cast<int>(GetDlgItemInt(dialog, row.edit, &ok, TRUE));
  if (!ok || v < row.minimum() || v > row.maximum()) return false;
  *value = v;
  return true;
}

// With the page number turned off, a number outside its range goes back to
// the printer's default, so that a later job does not carry it.
void ResetOutOfRange(HWND dialog) {
  // The edit is examined rather than the record, because OnEdit does not store an out-of-range
  // number: the record may hold the last good one while the edit still shows the bad text.
  stamp::State *s = StateOf(dialog);
  OemDateTimePageNo *f = Fields(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(s->page);
  if (!f || !def) return;
  for (const NumberRow *row : {&kStartPageRow, &kStartNumRow}) {
    // With the formatted row in use the plain edit is hidden, so its text says nothing about the
    // stored start number and must not cause a reset.
    if (row == &kStartNumRow && !PlainStart()) continue;
    BOOL ok = FALSE;
    const UINT v = GetDlgItemInt(dialog, row->edit, &ok, FALSE);
    if (ok && v >= static_cast<UINT>(row->minimum()) && v <= static_cast<UINT>(row->maximum())) continue;
    const LONG fallback = Get(&def->DateTimePageNo, *row);
    // Stored before the edit is rewritten, because the new text raises EN_CHANGE: OnEdit then
    // finds the fallback as the old value, and a refusal there cannot bring back the number being
    // replaced.
    Put(f, *row, fallback);
    SetDlgItemInt(dialog, row->edit, static_cast<UINT>(fallback), TRUE);
    DispHintControl_Impl(dialog, s->page, DialogId());
    EasySet_MarkModified(dialog, stamp::Settings(dialog));
  }
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // Must come first, since StateOf and Settings, which all the other handlers use, depend on the
  // state attached here.
  stamp::State *s = stamp::Attach(dialog, lParam);
  const int id = DialogId();
  stamp::SetTexts(dialog, id, Type1() ? CT_Dlg_DateTimePageEdit_2055 : CT_Dlg_DateTimePageEdit_191);
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  // Control 0 asks for a check of the settings as a whole. It runs before any value is shown, so
  // the controls display what the record holds after the check; the null tip means no tooltip is
  // passed for it.
  stamp::Refused(dialog, 0, nullptr);
  DispHintControl_Impl(dialog, s->page, id);
  // Without settings the dialog keeps its texts and icons, but its lists stay empty and no values
  // are shown.
  if (!Fields(dialog)) return;
  LimitRow(dialog, kStartPageRow);
  LimitRow(dialog, kStartNumRow);
  // The lists must be filled before ShowValues, which looks up entries by their value.
  stamp::FillCombo(dialog, kDatePages, BL_DPE_DateTimePagetoPrint, -1);
  stamp::FillCombo(dialog, kDateColor, BL_DPE_DateTimeColor, -1);
  stamp::FillCombo(dialog, kDatePos, BL_DateTimePositionList, -1);
  stamp::FillCombo(dialog, kCover, DateTimePage_CoverList(Cap()), -1);
  stamp::FillCombo(dialog, kNumColor, BL_DPE_PageNumColor, -1);
  stamp::FillCombo(dialog, kNumPos, BL_PageNumberPositionList, -1);
  ShowValues(dialog);
  UpdateControls(dialog);
  // Template 2055 carries both start-number rows, so the one the model does not use is hidden. The
  // other template has no such choice to make.
  if (Type1()) {
    static const int kPlainRow[] = {kStartNumLabel, kStartNum, kStartNumSpin, kStartNumRange};
    static const int kFormattedRow[] = {kStartNum2Label, kStartNum2, kStartNum2Edit};
    if (FormattedStart())
      for (int h : kPlainRow) Dlg_ShowItem(dialog, h, 0);
    else
      for (int h : kFormattedRow) Dlg_ShowItem(dialog, h, 0);
    // Hiding is separate from the monochrome rule in UpdateControls: this depends on the model's
    // capability and is decided once, while that one depends on the driver and only disables.
    if (Cap()->nCapDateTimePageColor == 0)
      for (int h : {kDateColorLabel, kDateColor, kNumColorLabel, kNumColor}) Dlg_ShowItem(dialog, h, 0);
  }
}

// A check box or colour list: stored at once, taken back when the
// constraints refuse it.
void OnChange(HWND dialog, int id) {
  OemDateTimePageNo *f = Fields(dialog);
  if (!f) return;
  // The whole record is copied, but a refusal restores only the field that was changed. Other
  // fields that changed meanwhile, such as a number put back by ResetOutOfRange, keep their new
  // values.
  const OemDateTimePageNo old = *f;
  int32_t value = 0;
  int constraintId = id;
  switch (id) {
    case kDate:
      f->bDateTime = Dlg_GetCheck(dialog, kDate) == BST_CHECKED ? 1 : 0;
      constraintId = kPageDateCheck;
      break;
    case kPage:
      f->bPageNo = Dlg_GetCheck(dialog, kPage) == BST_CHECKED ? 1 : 0;
      // Done before the constraints run, so that they see the default numbers and not the
      // discarded ones.
      if (!f->bPageNo) ResetOutOfRange(dialog);
      constraintId = kPageNumberCheck;
      break;
    case kDateColor:
    case kNumColor:
      // With no entry selected there is nothing to store, so the constraints are not run and only
      // the enabled states are refreshed.
      if (!Dlg_GetComboSelValue(dialog, id, &value)) return UpdateControls(dialog);
      (id == kDateColor ? f->nDT_Color : f->nPN_PrintNumColor) = static_cast<SHORT>(value);
      break;
    default: return;
  }
  // The new value is already in the record at this point, which is where the check finds it.
  // Control and record are restored together below, so that they do not drift apart.
  if (stamp::Refused(dialog, constraintId, StateOf(dialog)->tip)) {
    switch (id) {
      case kDate:
        f->bDateTime = old.bDateTime;
        Dlg_SetCheck(dialog, kDate, f->bDateTime ? BST_CHECKED : BST_UNCHECKED);
        break;
      case kPage:
        f->bPageNo = old.bPageNo;
        Dlg_SetCheck(dialog, kPage, f->bPageNo ? BST_CHECKED : BST_UNCHECKED);
        break;
      case kDateColor:
        f->nDT_Color = old.nDT_Color;
        Dlg_SelectComboByValue(dialog, id, f->nDT_Color);
        break;
      default:
        f->nPN_PrintNumColor = old.nPN_PrintNumColor;
        Dlg_SelectComboByValue(dialog, id, f->nPN_PrintNumColor);
        break;
    }
  }
  UpdateControls(dialog);
}

BOOL OnEdit(HWND dialog, const NumberRow &row) {
  stamp::State *s = StateOf(dialog);
  OemDateTimePageNo *f = Fields(dialog);
  if (!s || !f) return FALSE;
  // The plain edit can still report changes while it is hidden. Taking them would overwrite the
  // start number that the formatted row maintains through its own dialog.
  if (row.edit == kStartNum && !PlainStart()) return TRUE;
  const LONG old = Get(f, row);
  WCHAR text[65] = {};
  GetDlgItemTextW(dialog, row.edit, text, 65);
  // Filtering comes before ReadRow, so that the number is read from what is left in the edit.
  Dlg_FilterNumericEdit(dialog, row.edit, text, 0, 0);
  LONG value = 0;
  // An empty or out-of-range text leaves the record at the last good number without a message,
  // since the user may still be typing. With a range of 1 to 999, clearing the edit to type 25
  // stores nothing until the 2 arrives, then 2, then 25.
  if (ReadRow(dialog, row, &value)) Put(f, row, value);
  PageWorkArea *work = Sheet_GetWorkArea(s->page);
  // A one-shot flag: it suppresses the constraint run for a single change and is cleared here, so
  // the next change is checked again.
  if (work && (work->refreshFlags & 0x80)) {
    work->refreshFlags &= ~0x80u;
  } else {
    const int r = Cst_Run(0, dialog, s->tip, static_cast<uint16_t>(row.edit), -1, nullptr,
                          static_cast<uint16_t>(row.spin));
    // Other results let the typed number stand. On these two the old number goes back into the
    // record before the edit is rewritten, as that rewrite raises EN_CHANGE again.
    if (r == kCstDeclined || r == kCstRefused) {
      Put(f, row, old);
      SetDlgItemInt(dialog, row.edit, static_cast<UINT>(old), TRUE);
    }
  }
  UpdateControls(dialog);
  return TRUE;
}

// Stores the cover list's current choice, not the tick. The tick reaches the record in OnOk; until
// then UpdateControls reads it straight from the check box.
void OnCoverCheck(HWND dialog) {
  OemDateTimePageNo *f = Fields(dialog);
  int32_t value = 0;
  if (f && Dlg_GetComboSelValue(dialog, kCover, &value)) f->nPN_PrintCover = static_cast<SHORT>(value);
  UpdateControls(dialog);
}

void OnDateEdit(HWND dialog) {
  stamp::State *s = StateOf(dialog);
  // The target has to be set before the dialog opens. Only a result of 1 leads to a refresh, whose
  // first step rebuilds the format sample.
  DateTimeDlg_SetTarget(s->page, 2);
  if (DateTimeDlg_Open(dialog, reinterpret_cast<LPARAM>(s->page)) == 1) UpdateControls(dialog);
}

void OnStartNumEdit(HWND dialog) {
  stamp::State *s = StateOf(dialog);
  PageNumStartNumDlg_SetRange(s->page, Cap_GetPageNumNumberMin(), Cap_GetPageNumNumberMax());
  if (PageNumStartNumDlg_Open(dialog, reinterpret_cast<LPARAM>(s->page)) != 1) return;
  // The settings are checked as a whole before the numbers are shown again, so both edits display
  // what the record holds after the check.
  stamp::Refused(dialog, 0, s->tip);
  if (const OemDateTimePageNo *f = Fields(dialog))
    SetDlgItemInt(dialog, kStartPage, static_cast<UINT>(f->nPN_StartPage), TRUE);
  if (FormattedStart()) Dlg_SetPageNumberText(dialog, s->page, kStartNum2);
  UpdateControls(dialog);
}

// Reads one list into `field` (which may sit unaligned in the packed
// settings); false (focus on the list) without a selection.
bool ReadList(HWND dialog, int id, void *field) {
  int32_t value = 0;
  if (!Dlg_GetComboSelValue(dialog, id, &value)) {
    Dlg_SetFocusItem(dialog, id);
    return false;
  }
  // The list values are 32-bit and the fields 16-bit; the copy writes exactly two bytes, so a
  // field passed in must be a SHORT.
  const SHORT v = static_cast<SHORT>(value);
  std::memcpy(field, &v, sizeof v);
  return true;
}

bool ReadNumberAtOk(HWND dialog, const NumberRow &row) {
  OemDateTimePageNo *f = Fields(dialog);
  LONG value = 0;
  // The only place where a bad number is reported to the user. The message names the limits, the
  // focus goes to the edit, and the false result makes OnOk leave the dialog open.
  if (!ReadRow(dialog, row, &value)) {
    Msg_BoxInt(dialog, 1, 2, row.message, MB_OK | MB_ICONEXCLAMATION, row.minimum(), row.maximum());
    Dlg_SetFocusItem(dialog, row.edit);
    return false;
  }
  Put(f, row, value);
  return true;
}

// Reads the controls in order and stops at the first failure with the dialog still open. Fields
// copied before that point stay in the record, since no working copy is used.
void OnOk(HWND dialog) {
  OemDateTimePageNo *f = Fields(dialog);
  if (!f) return (void)EndDialog(dialog, 1);
  f->bDateTime = Dlg_GetCheck(dialog, kDate) == BST_CHECKED ? 1 : 0;
  if (!ReadList(dialog, kDatePages, &f->nDT_PagetoPrint)) return;
  // Only the first layout offers these lists, so the other one leaves the stored colour and
  // position alone.
  if (Type1() && (!ReadList(dialog, kDateColor, &f->nDT_Color) || !ReadList(dialog, kDatePos, &f->nDT_Position)))
    return;
  f->bPageNo = Dlg_GetCheck(dialog, kPage) == BST_CHECKED ? 1 : 0;
  // Must precede the number checks below. With the page number off and the start page left empty,
  // the default is filled in first, so OK is not held up by a number that will not be used.
  if (!f->bPageNo) ResetOutOfRange(dialog);
  if (!ReadNumberAtOk(dialog, kStartPageRow)) return;
  if (PlainStart() && !ReadNumberAtOk(dialog, kStartNumRow)) return;
  // The condition covers both tests, so the layout without this choice stores 0.
  f->bPN_PrintCoverCK = Type1() && Dlg_GetCheck(dialog, kCoverCheck) == BST_CHECKED ? 1 : 0;
  if (!ReadList(dialog, kCover, &f->nPN_PrintCover)) return;
  if (Type1() && (!ReadList(dialog, kNumColor, &f->nPN_PrintNumColor) || !ReadList(dialog, kNumPos, &f->nPN_PrintNumPos)))
    return;
  EndDialog(dialog, 1);
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  stamp::State *s = StateOf(dialog);
  OemDateTimePageNo *f = Fields(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(s->page);
  if (!f || !def) return;
  // Fields are copied one by one, so only those listed go back. The date's format lies outside
  // this record and is kept.
  const OemDateTimePageNo &d = def->DateTimePageNo;
  f->bDateTime = d.bDateTime;
  f->nDT_PagetoPrint = d.nDT_PagetoPrint;
  f->nDT_Color = d.nDT_Color;
  f->nDT_Position = d.nDT_Position;
  f->bPageNo = d.bPageNo;
  f->nPN_StartPage = d.nPN_StartPage;
  if (PlainStart()) f->nPN_StartNum = d.nPN_StartNum;
  f->bPN_PrintCoverCK = d.bPN_PrintCoverCK;
  f->nPN_PrintCover = d.nPN_PrintCover;
  f->nPN_PrintNumColor = d.nPN_PrintNumColor;
  f->nPN_PrintNumPos = d.nPN_PrintNumPos;
  ShowValues(dialog);
  // The defaults are checked as a whole, as every other Default does.
  stamp::Refused(dialog, 0, s->tip);
  UpdateControls(dialog);
}

// The page and position lists have no case here, so choosing in them stores nothing until OnOk
// reads them.
BOOL OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: stamp::CancelDialog(dialog); return FALSE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kDate:
    case kPage:
      if (code != BN_CLICKED) return FALSE;
      OnChange(dialog, id);
      return TRUE;
    case kDateColor:
    case kNumColor:
      // Sent when the user has accepted an entry, so merely moving through the open list does not
      // run the constraints.
      if (code != CBN_SELENDOK) return FALSE;
      OnChange(dialog, id);
      return TRUE;
    // EN_CHANGE arrives for each keystroke and also when the program sets the text, which is why
    // OnEdit has to cope with half-typed numbers and with its own rewrites.
    case kStartPage: return code == EN_CHANGE ? OnEdit(dialog, kStartPageRow) : FALSE;
    case kStartNum: return code == EN_CHANGE ? OnEdit(dialog, kStartNumRow) : FALSE;
    case kCoverCheck:
      if (code != BN_CLICKED) return FALSE;
      OnCoverCheck(dialog);
      return TRUE;
    case kFormatEdit:
      if (code != BN_CLICKED) return FALSE;
      OnDateEdit(dialog);
      return TRUE;
    case kStartNum2Edit:
      if (code != BN_CLICKED) return FALSE;
      OnStartNumEdit(dialog);
      return TRUE;
    default: return FALSE;
  }
}

BOOL OnDrawItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  if (!item) return FALSE;
  switch (item->CtlID) {
    case kDateColor:
    case kNumColor: Stamp_DrawColorItem(dialog, item); return TRUE;
    case kDatePos:
    case kNumPos: Stamp_DrawPositionItem(dialog, item); return TRUE;
    case kDateHint:
    case kPageHint:
    case kStartPageHint: Popup_PlaceHintIcon(dialog, item); return TRUE;
    default: return FALSE;
  }
}

// Windows asks for the heights of fixed owner-drawn combo boxes before WM_INITDIALOG, when no
// state is attached yet, so the answer depends on the control id alone.
BOOL OnMeasureItem(MEASUREITEMSTRUCT *item) {
  if (!item || item->CtlType != ODT_COMBOBOX) return FALSE;
  if (item->CtlID == kDateColor || item->CtlID == kNumColor) item->itemHeight = 20;
  else if (item->CtlID == kDatePos || item->CtlID == kNumPos) item->itemHeight = 32;
  else return FALSE;
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK DateTimePageEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook is offered each message first; when it takes one, nothing below runs for that
  // message.
  if (quality::OfferToDeviceHook(DialogId(), dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_DRAWITEM: return OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM: return OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    default: break;
  }
  if (stamp::OnHelp(message, wParam, lParam, Type1() ? kHelp2055.data() : kHelp191.data())) return TRUE;
  switch (message) {
    // FALSE tells Windows not to set the default keyboard focus itself.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}
