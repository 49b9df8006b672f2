// Custom Paper Setting.  The list box owns one heap copy of each entry; the
// dialog's other state (the sheet, the working copy and the value as it was
// at opening, the current entry and the field flags) lives with the window,
// so two sheets of one model never share it.
#include "paper/custom_paper_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "constraint/rules/cst_confirm.h"
#include "context/model_context.h"
#include "custom_paper/custom_paper.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "devmode_rules/public_update.h"
#include "paper_lists/public_paper.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "edit_limits/edit_limits.h"
#include "edit_limits/text_fields.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "machine_types/machine_types.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "paper_lists/paper_lists.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "popup_launcher/popup_steps.h"
#include "quality/device_hook.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "text_format/text_format.h"
#include "units/units.h"
#include "user_helpers/user_helpers.h"

namespace {

// kName comes from the shared field record, as kNameLimit does, so the control and its typing
// limit cannot drift apart.
enum : int {
  kListLabel = 1546, kList = 1547, kFullIcon = 1548, kAdd = 1549, kDelete = 1550, kNameLabel = 1552, kName = kCustomPaperNameField.controlId,
  kWidthLabel = 1554, kWidth = 1555, kWidthSpin = 1556, kWidthRange = 1557, kLengthLabel = 1558, kLength = 1559,
  kLengthSpin = 1560, kLengthRange = 1561, kMm = 1240, kInch = 1241, kHintIcon = 1015, kHelp = 9,
};
constexpr int kDialogId = 115;
// Besides choosing the panel's hints, this id makes Hints report the paper count as stored instead
// of the list's count.
constexpr int kOpeningHints = 2225;
constexpr int kHelpContext = 8090;
// Longest name stored, in characters. The name buffers hold 36, and index 35 is kept for the
// closing zero.
constexpr int kNameMax = 35;
constexpr int kNameLimit = kCustomPaperNameField.chars;  // typed characters without an input-limit record
constexpr int kTextMax = 260;
// The model's texts of this dialog's refusals and questions.
constexpr int kMsgLengthMm = 14, kMsgLengthInches = 15, kMsgNotStored = 633, kMsgTenthDropped = 637;

// Pairs of control id and help topic, ended by the pair 0, 0.
const DWORD kHelpTable[] = {1546, 8100, 1547, 8100, 1548, 8110, 1549, 8110, 1550, 8120, 1551, 8130, 1552, 8140,
                            1553, 8140, 1554, 8150, 1555, 8150, 1556, 8150, 1557, 8150, 1558, 8160, 1559, 8160,
                            1560, 8160, 1561, 8160, 1409, 8170, 1240, 8170, 1241, 8170, 1015, DWORD(-1),
                            1016, DWORD(-1), 1069, DWORD(-1), 0, 0};

struct State {
  const PageContext *sheet = nullptr;
  HWND tip = nullptr;
  // Row whose entry the fields show, or -1 for none. While a selection change is being handled it
  // still names the old row, although the list box already highlights the new one.
  int current = -1;
  bool unitChange = false;  // a click on "mm" or "inch" is being applied
  // Set by OnSpin and used up by the next OnSizeChange, which then leaves the up-down's position
  // alone.
  bool spinWrites = false;  // an up-down is writing its buddy field
  // While set, the change handlers ignore EN_CHANGE, so showing an entry does not write it back.
  bool writing = false;     // the dialog itself is writing a field
  // Follows the list when entries are added or deleted, and serves the name check. Sizes and names
  // edited later are kept in the list's own entries, not here.
  CustomPaperData working{};
  // Stays as read at opening; the commit at OK receives it beside the new entries.
  CustomPaperData opened{};
  int32_t sheetPaperCount = 0;  // the sheet's custom paper count before the dialog
};
const WCHAR kStateProp[] = u"VxCustomPaperDlg";

// Null before OnInit and after OnDestroy.
State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }
const CmnDevCap *Cap() { return Ctx_Current() ? Ctx_Current()->devCap : nullptr; }
bool Fine() { return Cap() && Cap()->bPaperSizeFigureMFP; }
bool UsesForms(const PageContext *sheet) { return sheet && Sheet_GetStateWord(sheet) == 0; }
// Turns INVALID_HANDLE_VALUE into null, so that callers have a single value for "no printer".
HANDLE Printer(const PageContext *sheet) {
  HANDLE h = sheet ? Sheet_GetPrinterHandle(sheet) : nullptr;
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}
// Saturates instead of wrapping: 3000000000 becomes 2147483647. Size arithmetic is done in 64 bits
// and comes back through here.
int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

// ---- The list.
int Count(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0)); }
// The row's item data is the pointer to its heap entry, so the result stays owned by the list and
// is valid until the row is deleted or the dialog is destroyed.
CustomPaperEntry *EntryAt(HWND dialog, int index) {
  if (index < 0) return nullptr;
  const LRESULT data = SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<CustomPaperEntry *>(data);
}
CustomPaperEntry *Current(HWND dialog) {
  State *s = StateOf(dialog);
  return s ? EntryAt(dialog, s->current) : nullptr;
}
int Selection(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0)); }

// Passing -1 for the position appends. On success the list owns the entry; a result of -1 means
// that it was not taken and the caller must free it.
int InsertLine(HWND dialog, int at, CustomPaperEntry *entry) {
  WCHAR line[kTextMax] = {};
  CustomPaper_FormatListText(entry, line, kTextMax);
  const LRESULT i = SendDlgItemMessageW(dialog, kList, LB_INSERTSTRING, static_cast<WPARAM>(at),
                                        reinterpret_cast<LPARAM>(line));
  // A negative result covers both LB_ERR and LB_ERRSPACE.
  if (i < 0) return -1;
  SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
  return static_cast<int>(i);
}

// A list box cannot change a row's text in place, so the row is deleted and inserted again with
// the same entry. The pointer is fetched first because the item data goes with the row. Redrawing
// is off meanwhile to avoid flicker, and LB_SETCURSEL sends no LBN_SELCHANGE, so OnSelChange is
// not entered from here.
void RebuildLine(HWND dialog, int index) {
  CustomPaperEntry *entry = EntryAt(dialog, index);
  if (!entry) return;
  HWND list = GetDlgItem(dialog, kList);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  InsertLine(dialog, index, entry);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  if (State *s = StateOf(dialog)) s->current = index;
}

// The entries as the list now holds them.
int Entries(HWND dialog, CustomPaperEntry *out, int capacity) {
  int n = 0;
  for (int i = 0; i < Count(dialog) && n < capacity; ++i)
    if (const CustomPaperEntry *e = EntryAt(dialog, i)) out[n++] = *e;
  return n;
}

// ---- Sizes in the display unit: 1 mm, 2 tenths of a mm, 3 hundredths of
// an inch, 4 thousandths of an inch.
int DisplayCode(int unit) { return (unit == 1 ? 3 : 1) + (Fine() ? 1 : 0); }
int UnitOf(HWND dialog) {
  const CustomPaperEntry *e = Current(dialog);
  // With no current entry the locale decides, so the range labels and unit buttons still show
  // something sensible over an empty list.
  return e ? (e->nUnit == 1 ? 1 : 0) : (Cmn_IsUSMeasureLocale() ? 1 : 0);
}

struct Range {
  int32_t min, max;  // 0.1 mm
};
// The field's input-limit record, when the model gives one.
const TBLimitInfo *LimitOf(bool width) { return TBLimit_Find(width ? kWidth : kLength); }
// The range of a size field: its input-limit record's, else the model's
// custom size range.
Range RangeOf(bool width) {
  if (const TBLimitInfo *limit = LimitOf(width)) return Range{limit->range.minimum, limit->range.maximum};
  const CustomSizeRange r = Paper_GetCustomSizeRange(Cap());
  return width ? Range{r.minWidth, r.maxWidth} : Range{r.minLength, r.maxLength};
}
// The range in a display unit: millimetres rounded, inches rounded inward.
Range DisplayRange(Range r, int code) {
  switch (code) {
    case 1: return {Unit_Div10Round(r.min), Unit_Div10Round(r.max)};
    case 2: return r;
    // A minimum of 1000 (100 mm, 3.937 inches) becomes 394 hundredths and a maximum of 3000 (300
    // mm, 11.811 inches) becomes 1181, so neither shown end lies outside the real range.
    case 3: return {Unit_Mm10ToIn100Ceil(r.min), Unit_Mm10ToIn100(r.max)};
    default: return {Unit_Mm10ToIn1000Ceil(r.min), Unit_Mm10ToIn1000(r.max)};
  }
}

void FormatValue(int32_t v, int code, WCHAR *out, size_t capacity) {
  switch (code) {
    case 1: {
      const TextFmtArg args[] = {v};
      Fmt_Text(out, capacity, u"%d", args, 1);
      break;
    }
    case 2: {
      const TextFmtArg args[] = {int32_t(v / 10), int32_t(std::abs(v % 10))};
      // Between -9 and -1 the whole part is 0 and loses the sign, so the format supplies it: -5
      // gives "-0.5", while -15 gives "-1.5" through the number itself.
      Fmt_Text(out, capacity, (v < 0 && v > -10) ? u"-%d.%d" : u"%d.%d", args, 2);
      break;
    }
    case 3: Text_FormatHundredths(v, out, capacity); break;
    default: Text_FormatThousandths(v, out, capacity); break;
  }
}
int32_t ParseValue(const WCHAR *text, int code) {
  switch (code) {
    // Read in tenths and cut, not rounded: "210.7" is 2107 and yields 210.
    case 1: return Text_ParseTenths(text) / 10;
    case 2: return Text_ParseTenths(text);
    case 3: return Text_ParseHundredths(text);
    default: return Text_ParseThousandths(text);
  }
}
// A size in micrometres as shown in a display unit; inches keep the range
// ends as the range shows them.
int32_t ShownValue(int32_t um, Range r, int code) {
  // The range is in tenths of a millimetre and the size in micrometres, hence the factor of 100,
  // taken in 64 bits so that it cannot overflow.
  const int64_t lo = int64_t{r.min} * 100, hi = int64_t{r.max} * 100;
  switch (code) {
    case 1: return Unit_UmToMmRound(um);
    case 2: return Unit_SatMulDivRound(um, 1, 100);
    case 3:
      // At or beyond an end the value is rounded as DisplayRange rounds that end. With a minimum
      // of 1050 (105 mm, 4.1339 inches) plain rounding would show 4.13, below the 4.14 of the
      // range label, and the user would face a value the check refuses.
      if (um <= lo) return Unit_UmToIn100Ceil(Clamp32(lo));
      if (um >= hi) return Unit_UmToIn100(Clamp32(hi));
      return Unit_UmToIn100Round(um);
    default:
      if (um <= lo) return Unit_MmToInchCeil(Clamp32(lo));
      if (um >= hi) return Unit_MmToInch(Clamp32(hi));
      return Unit_MmToInchRound(um);
  }
}

// Ties together the controls of one dimension; the width flag picks the entry's member and the
// range, so the code below serves both dimensions.
struct Field {
  int edit, spin, label;
  bool width;
};
const Field kWidthField{kWidth, kWidthSpin, kWidthRange, true};
const Field kLengthField{kLength, kLengthSpin, kLengthRange, false};

void SetField(HWND dialog, const Field &f, const WCHAR *text) {
  State *s = StateOf(dialog);
  // Setting the text sends EN_CHANGE before the call returns. Without the flag OnSizeChange would
  // read the rounded text back and the entry would lose its exact micrometres just by being shown.
  if (s) s->writing = true;
  SetDlgItemTextW(dialog, f.edit, text);
  if (s) s->writing = false;
}

// The spin range, the text length and the range label of a field with an
// input-limit record; a field without one keeps the template's label.
void SetupRange(HWND dialog, const Field &f) {
  if (!LimitOf(f.width)) return;
  const int code = DisplayCode(UnitOf(dialog));
  const Range r = DisplayRange(RangeOf(f.width), code);
  WCHAR lo[32] = {}, hi[32] = {}, label[96] = {};
  FormatValue(r.min, code, lo, 32);
  FormatValue(r.max, code, hi, 32);
  const size_t ll = std::char_traits<char16_t>::length(lo), lh = std::char_traits<char16_t>::length(hi);
  // The longer of the two ends sets the limit: "90.0" and "297.0" allow five characters.
  SendDlgItemMessageW(dialog, f.edit, EM_LIMITTEXT, ll > lh ? ll : lh, 0);
  // The spin counts in display units, so its range has to be set again whenever the unit changes;
  // ShowEntry does that through this function.
  SendDlgItemMessageW(dialog, f.spin, UDM_SETRANGE32, static_cast<WPARAM>(r.min), static_cast<LPARAM>(r.max));
  Fmt_Text(label, u"%s[%s...%s]", {UnitOf(dialog) == 1 ? u"inch " : u"mm ", lo, hi});
  SetDlgItemTextW(dialog, f.label, label);
}

void ShowField(HWND dialog, const Field &f) {
  const CustomPaperEntry *e = Current(dialog);
  if (!e) {
    SetField(dialog, f, u"");
    return;
  }
  const int code = DisplayCode(e->nUnit == 1 ? 1 : 0);
  // The entry itself is not altered here: a size outside the range is shown in inches as the
  // nearest end but keeps its value.
  const int32_t v = ShownValue(f.width ? e->nWidth : e->nLength, RangeOf(f.width), code);
  WCHAR text[32] = {};
  FormatValue(v, code, text, 32);
  SendDlgItemMessageW(dialog, f.spin, UDM_SETPOS32, 0, v);
  SetField(dialog, f, text);
}

// A field's text in micrometres, as reading it back stores it: a rounded
// range end shown in whole millimetres means that end exactly.
int64_t TextToUm(HWND dialog, const Field &f, int code) {
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, f.edit, text, kTextMax);
  // An empty field counts as 0.
  if (!text[0]) text[0] = u'0', text[1] = 0;
  const Range r = RangeOf(f.width);
  const int64_t lo = int64_t{r.min} * 100, hi = int64_t{r.max} * 100;
  const int32_t v = ParseValue(text, code);
  switch (code) {
    // Inch values are capped at the maximum, so a larger number is taken as the maximum; one below
    // the minimum is passed on as typed.
    case 4: return std::min<int64_t>(Unit_In1000ToUmSat(v), hi);
    case 3: return std::min<int64_t>(Unit_In100ToUmSat(v), hi);
    case 2: return int64_t{v} * 100;
    default:
      // With a minimum of 1484 (148.4 mm) the field shows 148, which is 1480 and too small, so 148
      // is taken as 148400 micrometres. In the same way a maximum of 2159 is shown as 216, and 216
      // gives 215900.
      if (v == Unit_Div10Round(r.min) && int64_t{v} * 10 < r.min) return lo;
      if (v == Unit_Div10Round(r.max) && int64_t{v} * 10 > r.max) return hi;
      return int64_t{v} * 1000;
  }
}

// The field's text into the entry, keeping the imageable area's margins.
void ReadBack(HWND dialog, const Field &f) {
  CustomPaperEntry *e = Current(dialog);
  if (!e) return;
  const int64_t um = TextToUm(dialog, f, DisplayCode(e->nUnit == 1 ? 1 : 0));
  // The margins must be worked out before the size is overwritten. Width 210000 with right edge
  // 205000 has a margin of 5000; after a change to 148000 the right edge becomes 143000. The left
  // and top edges are distances from the origin and need no change.
  const int64_t rightMargin = int64_t{e->nWidth} - e->nImageRight;
  const int64_t bottomMargin = int64_t{e->nLength} - e->nImageBottom;
  if (f.width) e->nWidth = Clamp32(um);
  else e->nLength = Clamp32(um);
  e->nImageRight = Clamp32(int64_t{e->nWidth} - rightMargin);
  e->nImageBottom = Clamp32(int64_t{e->nLength} - bottomMargin);
}

// ---- Showing.
// The panel's rules read the sheet's count of custom papers: at opening the
// papers as stored, afterwards the papers of the list as edited.  The
// printer sheet that opens the dialog keeps no paper list of its own, so
// the dialog writes the count there and puts the sheet's value back when
// it closes.
void Hints(HWND dialog, int id = kDialogId) {
  State *s = StateOf(dialog);
  if (!s) return;
  // The count has to be in the work area before the panel is refreshed, because its rules read it
  // there.
  if (PageWorkArea *work = Sheet_GetWorkArea(s->sheet))
    work->customPaperCount = id == kOpeningHints ? CustomPaper_Count(&s->opened) : Count(dialog);
  DispHintControl_Impl(dialog, s->sheet, id);
}

void UpdateButtons(HWND dialog) {
  // Everything is enabled first and the cases below take away what does not apply, so the result
  // does not depend on the state before. The casts give the braced list one type, as IDOK is not
  // of the enum.
  for (int id : {int(kAdd), int(kDelete), int(IDOK), int(kList), int(kListLabel)}) Dlg_EnableItem(dialog, id, 1);
  const int n = Count(dialog);
  if (n == 0)
    for (int id : {kDelete, kList, kListLabel}) Dlg_EnableItem(dialog, id, 0);
  Dlg_EnableItem(dialog, kAdd, n < kCustomPaperMaxStored);
  Dlg_ShowItem(dialog, kFullIcon, n >= kCustomPaperMaxStored);
  // A blank name blocks Add, OK and the list, so the user cannot leave the entry until it has a
  // name; Delete stays open as the way out. The test on the name field skips this when no entry is
  // being edited.
  if (IsWindowEnabled(GetDlgItem(dialog, kName)) && Current(dialog)) {
    WCHAR name[kTextMax] = {};
    GetDlgItemTextW(dialog, kName, name, kTextMax);
    if (Text_IsBlank(name, kTextMax))
      for (int id : {int(kAdd), int(IDOK), int(kList)}) Dlg_EnableItem(dialog, id, 0);
  }
  Hints(dialog);
}

// Brings the controls in line with the current entry, or empties and disables the entry's fields
// when there is none. It is called after a change of row, unit or list length.
void ShowEntry(HWND dialog) {
  const CustomPaperEntry *e = Current(dialog);
  // The ranges go before the values, because an up-down pulls a position outside its present range
  // to the nearest end.
  SetupRange(dialog, kWidthField);
  SetupRange(dialog, kLengthField);
  CheckRadioButton(dialog, kMm, kInch, UnitOf(dialog) == 1 ? kInch : kMm);
  WCHAR name[36] = {};
  if (e) std::memcpy(name, e->szPaperName, sizeof name), name[35] = 0;
  // Keeps OnNameChange from treating the shown name as typed, which would rebuild the row for
  // nothing.
  if (State *s = StateOf(dialog)) s->writing = true;
  SetDlgItemTextW(dialog, kName, name);
  if (State *s = StateOf(dialog)) s->writing = false;
  ShowField(dialog, kWidthField);
  ShowField(dialog, kLengthField);
  // Must come before UpdateButtons, which looks at whether the name field is enabled.
  for (int id : {kNameLabel, kName, kWidthLabel, kWidth, kWidthSpin, kLengthLabel, kLength, kLengthSpin, kMm, kInch})
    Dlg_EnableItem(dialog, id, e != nullptr);
  UpdateButtons(dialog);
}

// Control 0 runs the rules for no particular control, as after opening or deleting; otherwise it
// is the id of the control just changed. The result tells the caller whether the change stands.
unsigned RunConstraints(HWND dialog, int control) {
  State *s = StateOf(dialog);
  return Page_DoConstraints(0, dialog, s ? s->tip : nullptr, static_cast<WORD>(control), -1, nullptr);
}

// ---- Checks.
// The engine sees the size in tenths of a millimetre; a value it did not
// change keeps its exact micrometres.
bool SizeCheck(HWND dialog, CustomPaperEntry *e) {
  const int32_t w = e->nWidth, l = e->nLength;
  // Until the run is over the entry holds tenths of a millimetre, so code called in between must
  // not read its size as micrometres. A width of 210070 goes in as 2100.
  e->nWidth = w / 100;
  e->nLength = l / 100;
  const unsigned r = RunConstraints(dialog, kLength);
  // Compared with the same truncated value the engine was given, so the digits lost in the
  // division do not count as a change.
  const bool wChanged = e->nWidth != w / 100, lChanged = e->nLength != l / 100;
  if (r == kCstDeclined) {
    // A declined change puts both exact values back, whatever the rules wrote meanwhile.
    e->nWidth = w, e->nLength = l;
    return false;
  }
  if (r == kCstCompleted) {
    // An untouched 2100 gives back the original 210070; a width the rules set to 2000 becomes
    // 200000.
    e->nWidth = wChanged ? Clamp32(int64_t{e->nWidth} * 100) : w;
    e->nLength = lChanged ? Clamp32(int64_t{e->nLength} * 100) : l;
  } else {
    e->nWidth = Clamp32(int64_t{e->nWidth} * 100);
    e->nLength = Clamp32(int64_t{e->nLength} * 100);
  }
  return true;
}

// Long-paper width check, then the size check; false (focus on the width)
// when either stopped the step.
bool SizeChecks(HWND dialog, CustomPaperEntry *e) {
  // The long-paper check may write a new width into the entry, and the size check has to judge
  // that one, so the order matters. When the first check says no, the second does not run.
  if (!CustomPaper_CheckLongPaperWidth(dialog, e) || !SizeCheck(dialog, e)) {
    Dlg_FocusItem(dialog, kWidth);
    return false;
  }
  return true;
}

// By the time LBN_SELCHANGE arrives the list box has already moved its highlight; this puts it
// back on the row the fields still show.
void Reselect(HWND dialog) {
  if (State *s = StateOf(dialog)) SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(s->current), 0);
}

// The gate before another row becomes current: true when the present entry is valid or there is
// none. On false the highlight is back on the old row and the caller must stop. The caller has to
// make sure that the State exists.
bool LeaveCurrent(HWND dialog) {
  State *s = StateOf(dialog);
  int control = 0;
  if (!CustomPaperDlg_ValidateCurrent(dialog, s->sheet, &control)) {
    Reselect(dialog);
    if (control) Dlg_FocusItem(dialog, control);
    return false;
  }
  if (CustomPaperEntry *e = Current(dialog)) {
    if (!SizeChecks(dialog, e)) {
      Reselect(dialog);
      return false;
    }
    // The checks may have changed the size, so the row's text is made anew.
    RebuildLine(dialog, s->current);
  }
  return true;
}

// ---- Handlers.
// The list's size column: at 200 dialog units, or further left where the
// widest size text would run past the list's right edge from there.
void SetSizeColumn(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  RECT client{}, hundred{0, 0, 100, 0};
  // MapDialogRect turns 100 horizontal dialog units into pixels, the scale for converting back
  // below. It is also the divisor there, so a value of 0 or less ends the function.
  if (!list || !GetClientRect(list, &client) || !MapDialogRect(dialog, &hundred) || hundred.right <= 0) return;
  HDC dc = GetDC(list);
  // Measured in the list's own font, since a fresh device context would use another one. The old
  // object has to be selected again before the context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (const WCHAR *text : {u"(0000.0 x 0000.0mm)", u"(000.000 x 000.000inch)"}) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
    widest = std::max(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  const LONG room = client.right - 2 - widest - 4;
  // With 150 pixels to 100 units, a client width of 400 and a widest text of 160, the room is 234
  // pixels and the tab stop 156. A client width of 600 gives 434 pixels or 289 units, which is cut
  // to 200.
  const INT tabStop = std::clamp<INT>(static_cast<INT>(room * 100 / hundred.right), 0, 200);
  SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
}

// Sets up the State, reads the stored papers, fills the list with copies of them and shows the
// first one.
void OnInit(HWND dialog, LPARAM parameter) {
  auto *s = new State;
  s->sheet = reinterpret_cast<const PageContext *>(parameter);
  // Attached before the controls are touched, because the handlers their messages lead to look the
  // State up through this property.
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  // Saved before the first call of Hints overwrites the count; OnDestroy puts it back.
  if (const PageWorkArea *work = Sheet_GetWorkArea(s->sheet)) s->sheetPaperCount = work->customPaperCount;
  s->tip = Popup_ApplyTexts(dialog, kDialogId, CT_Dlg_CustomPaper, s->sheet);
  CustomPaper_Read(Printer(s->sheet), &s->working);
  s->opened = s->working;
  SetSizeColumn(dialog);
  TBLimit_SetEditLimit(dialog, const_cast<PageContext *>(s->sheet), kName, kNameLimit);
  SendDlgItemMessageW(dialog, kWidthSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kWidth)), 0);
  SendDlgItemMessageW(dialog, kLengthSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kLength)), 0);
  SendDlgItemMessageW(dialog, kWidthSpin, UDM_SETBASE, 10, 0);
  SendDlgItemMessageW(dialog, kLengthSpin, UDM_SETBASE, 10, 0);
  for (int i = 0; i < CustomPaper_Count(&s->working); ++i) {
    auto *copy = new (std::nothrow) CustomPaperEntry(s->working.entries[i]);
    // A copy the list did not take is freed here, as nobody else holds it.
    if (copy && InsertLine(dialog, -1, copy) < 0) delete copy;
  }
  if (Count(dialog) > 0) {
    SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
    // Set by hand because LB_SETCURSEL does not report the selection back.
    s->current = 0;
  }
  ShowEntry(dialog);
  RunConstraints(dialog, 0);
  // Has to come last: ShowEntry has already run Hints with the dialog's own id, and this call
  // replaces that with the opening hints and the stored count.
  Hints(dialog, kOpeningHints);
}

// Runs on EN_CHANGE from typing and from OnSpin, and carries the text on into the up-down, the
// entry and the list row. Text set through SetField is skipped.
void OnSizeChange(HWND dialog, const Field &f) {
  State *s = StateOf(dialog);
  if (!s || s->writing) return;
  TBLimit_CheckNumberCtrl(dialog, const_cast<PageContext *>(s->sheet), f.edit, f.spin, 2, DisplayCode(UnitOf(dialog)), 0);
  WCHAR text[kTextMax] = {};
  // Read after the limit check, which works on the field and may have changed its text.
  GetDlgItemTextW(dialog, f.edit, text, kTextMax);
  const int32_t v = ParseValue(text, DisplayCode(UnitOf(dialog)));
  // When the up-down caused the change it moves its own position, so setting it here as well would
  // interfere. The flag covers one change and is cleared at once.
  if (s->spinWrites) s->spinWrites = false;
  else SendDlgItemMessageW(dialog, f.spin, UDM_SETPOS32, 0, v);
  if (!Current(dialog)) return;
  // The entry must be updated before the row is rebuilt, since the row's text is made from it.
  ReadBack(dialog, f);
  RebuildLine(dialog, s->current);
  UpdateButtons(dialog);
}

void OnNameChange(HWND dialog) {
  State *s = StateOf(dialog);
  CustomPaperEntry *e = Current(dialog);
  if (!s || s->writing || !e) return;
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, kName, text, kTextMax);
  // Clearing the field first leaves no remains of a longer old name behind the new one, and with
  // at most 35 characters copied it guarantees the closing zero.
  std::memset(e->szPaperName, 0, sizeof e->szPaperName);
  for (int i = 0; i < kNameMax && text[i]; ++i) e->szPaperName[i] = text[i];
  RebuildLine(dialog, s->current);
  UpdateButtons(dialog);
}

// Handles the arrows itself, so the field gets the value in the dialog's own number format.
// Returns true only for a step of one of the two size spins.
bool OnSpin(HWND dialog, const NMHDR *header) {
  if (!header || header->code != static_cast<UINT>(UDN_DELTAPOS)) return false;
  const Field *f = header->idFrom == UINT_PTR(kWidthSpin)    ? &kWidthField
                   : header->idFrom == UINT_PTR(kLengthSpin) ? &kLengthField
                                                             : nullptr;
  if (!f) return false;
  const auto *change = reinterpret_cast<const NMUPDOWN *>(header);
  int lo = 0, hi = 0;
  SendDlgItemMessageW(dialog, f->spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  // Added in 64 bits and then held to the spin's range: position 2965 with a step of 10 and a
  // maximum of 2970 gives 2970.
  int64_t v = int64_t{change->iPos} + change->iDelta;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  WCHAR text[32] = {};
  FormatValue(static_cast<int32_t>(v), DisplayCode(UnitOf(dialog)), text, 32);
  // This flag is used instead of the writing flag because the new value must still reach the
  // entry: the text change below runs OnSizeChange, which stores it.
  if (State *s = StateOf(dialog)) s->spinWrites = true;
  SetDlgItemTextW(dialog, f->edit, text);
  return true;
}

void OnUnit(HWND dialog, int id) {
  State *s = StateOf(dialog);
  CustomPaperEntry *e = Current(dialog);
  if (!s || !e) return;
  s->unitChange = true;
  const int16_t old = e->nUnit;
  // The button's state decides, not the id of the click. The new unit goes into the entry before
  // the rules run, so that they judge the unit asked for.
  e->nUnit = IsDlgButtonChecked(dialog, kMm) == BST_CHECKED ? 0 : 1;
  const unsigned r = RunConstraints(dialog, id);
  // On a refusal the entry and the buttons both go back to the old unit; the steps below then
  // simply show the entry as it was.
  if (r == kCstDeclined || r == kCstRefused) {
    e->nUnit = old;
    CheckRadioButton(dialog, kMm, kInch, old == 1 ? kInch : kMm);
  }
  Hints(dialog);
  RebuildLine(dialog, s->current);
  // The micrometres stay as they are unless the size lies outside the range.
  for (const Field *f : {&kWidthField, &kLengthField}) {
    const Range r2 = RangeOf(f->width);
    int32_t &v = f->width ? e->nWidth : e->nLength;
    // A range of 0 to 0 means that no range is known, so the size is left alone.
    if (r2.min == 0 && r2.max == 0) continue;
    const int64_t lo = int64_t{r2.min} * 100, hi = int64_t{r2.max} * 100;
    // Taken before the size moves. With a minimum of 900, a width of 85000 and a right edge of
    // 80000, the margin is 5000; the width is raised to 90000 and the right edge follows to 85000.
    const int64_t margin = f->width ? int64_t{e->nWidth} - e->nImageRight : int64_t{e->nLength} - e->nImageBottom;
    if (v < lo) v = Clamp32(lo);
    else if (v > hi) v = Clamp32(hi);
    if (f->width) e->nImageRight = Clamp32(int64_t{v} - margin);
    else e->nImageBottom = Clamp32(int64_t{v} - margin);
  }
  // The row was already rebuilt for the new unit; this second time picks up a size that was moved
  // into its range.
  RebuildLine(dialog, s->current);
  ShowEntry(dialog);
  s->unitChange = false;
}

void OnSelChange(HWND dialog) {
  State *s = StateOf(dialog);
  // Remembered now, because LeaveCurrent selects the old row again when it rebuilds that row. The
  // rebuild keeps the number and order of rows, so this index stays good.
  const int chosen = Selection(dialog);
  if (!s || chosen == s->current) return;
  // On failure LeaveCurrent has already put the highlight back, so nothing is left to undo.
  if (s->current >= 0 && !LeaveCurrent(dialog)) return;
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  s->current = chosen;
  ShowEntry(dialog);
}

// The new entry starts as a copy of the current one, or from the model's default size when the
// list is empty, with a blank name and an id of its own.
void OnAdd(HWND dialog) {
  State *s = StateOf(dialog);
  if (!s) return;
  // The present entry has to pass first, as its size is about to be copied and the fields will
  // move to the new row.
  if (s->current >= 0 && !LeaveCurrent(dialog)) return;
  if (Count(dialog) >= kCustomPaperMaxStored) return;
  auto *e = new (std::nothrow) CustomPaperEntry{};
  if (!e) return;
  if (const CustomPaperEntry *from = Current(dialog)) {
    *e = *from;
  } else {
    OEMDEV defaults{};
    DEVMODEW pub{};
    WCHAR printer[260] = {};
    if (HANDLE h = Printer(s->sheet)) Cmn_GetPrinterName(h, printer, 260);
    DevMode_BuildDefault(&pub, &defaults, 0, printer);
    // The defaults are in tenths of a millimetre: 2100 becomes 210000 micrometres.
    e->nWidth = Clamp32(int64_t{defaults.sizInUserDefPaperMM.cx} * 100);
    e->nLength = Clamp32(int64_t{defaults.sizInUserDefPaperMM.cy} * 100);
    int32_t m[4] = {};
    Cap_CopyMarginRect(m);
    e->nImageLeft = Clamp32(int64_t{m[0]} * 100);
    e->nImageTop = Clamp32(int64_t{m[1]} * 100);
    // The last two margins are measured from the right and bottom edges, while the entry stores
    // positions. A width of 210000 with a margin of 50 gives a right edge of 205000.
    e->nImageRight = Clamp32(int64_t{e->nWidth} - int64_t{m[2]} * 100);
    e->nImageBottom = Clamp32(int64_t{e->nLength} - int64_t{m[3]} * 100);
    e->nUnit = Cmn_IsUSMeasureLocale() ? 1 : 0;
  }
  std::memset(e->szPaperName, 0, sizeof e->szPaperName);
  CustomPaperEntry all[kCustomPaperSlots];
  const int n = Entries(dialog, all, kCustomPaperSlots);
  // The id is chosen before the entry is inserted, so the id copied from the current entry does
  // not take part as the new one's own.
  e->nPaperId = static_cast<int16_t>(CustomPaper_NextId(all, n));
  const int at = InsertLine(dialog, -1, e);
  if (at < 0) {
    delete e;
    return;
  }
  // Keeps the working copy in step with the list for the name check, as long as it has a free
  // slot.
  if (CustomPaper_Count(&s->working) < kCustomPaperSlots) {
    s->working.entries[CustomPaper_Count(&s->working)] = *e;
    s->working.nCount = static_cast<int16_t>(CustomPaper_Count(&s->working) + 1);
  }
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  s->current = at;
  // The blank name makes UpdateButtons disable Add, OK and the list, which is why the focus then
  // goes to the name field.
  ShowEntry(dialog);
  Dlg_FocusItem(dialog, kName);
}

// The entry is not validated first, so an unfinished or invalid one can be removed too.
void OnDelete(HWND dialog) {
  State *s = StateOf(dialog);
  const int sel = Selection(dialog);
  if (!s || sel < 0) return;
  WCHAR name[kTextMax] = {};
  GetDlgItemTextW(dialog, kName, name, kTextMax);
  if (Msg_BoxStr(dialog, 5, 6, 330, MB_YESNO | MB_ICONQUESTION, name, nullptr) != IDYES) return;
  // Freed before its row goes, because the row holds the only way to reach the pointer. Between
  // the two lines the row's pointer is stale and must not be used.
  delete EntryAt(dialog, sel);
  SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
  const int n = Count(dialog);
  // The row that moves up becomes current, or the new last row when the last was deleted. Of five
  // rows, deleting row 1 leaves 1 current and deleting row 4 gives 3. An empty list gives -1,
  // which LB_SETCURSEL takes as no selection.
  s->current = n == 0 ? -1 : sel < n ? sel : n - 1;
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(s->current), 0);
  // Built anew from the list, so no gap is left and the name check no longer sees the deleted
  // paper.
  std::memset(&s->working, 0, sizeof s->working);
  s->working.nCount = static_cast<int16_t>(Entries(dialog, s->working.entries, kCustomPaperSlots));
  RunConstraints(dialog, 0);
  ShowEntry(dialog);
  // The list is disabled when it is empty and could not take the focus.
  Dlg_FocusItem(dialog, n == 0 ? kAdd : kList);
}

// Checks the current entry, collects the rows and commits them. Each return before EndDialog
// leaves the dialog open with the list intact. The other entries were checked when the user left
// them.
void OnOk(HWND dialog) {
  State *s = StateOf(dialog);
  if (!s) return;
  int control = 0;
  if (!CustomPaperDlg_ValidateCurrent(dialog, s->sheet, &control)) {
    if (control) Dlg_FocusItem(dialog, control);
    Reselect(dialog);
    return;
  }
  // Takes the name from the field once more, so the entry holds exactly the text that was just
  // validated.
  OnNameChange(dialog);
  if (CustomPaperEntry *e = Current(dialog)) {
    if (!SizeChecks(dialog, e)) return;
    // The checks may have changed the size, and the dialog can still stay open after this point,
    // so the fields are brought up to date.
    ShowField(dialog, kWidthField);
    ShowField(dialog, kLengthField);
    Hints(dialog);
  }
  CustomPaperEntry all[kCustomPaperSlots];
  const int n = Entries(dialog, all, kCustomPaperSlots);
  if (n > kCustomPaperMaxStored) {
    // The value keeps nine entries: the tenth is dropped only when the user
    // agrees.
    WCHAR format[kTextMax] = {}, text[2 * kTextMax] = {}, caption[kTextMax] = {};
    MsgText_Load(kMsgTenthDropped, format, kTextMax);
    // Indices start at 0, so this one names the first entry beyond the limit, the one that would
    // be dropped.
    Msg_Format(text, 2 * kTextMax, format, int32_t(kCustomPaperMaxStored), all[kCustomPaperMaxStored].szPaperName);
    MsgText_Load(1, caption, kTextMax);
    if (MessageBoxW(dialog, text, caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  }
  // Where forms are in use, the printable width is loaded before the commit and the commit is told
  // to handle forms too.
  const bool forms = UsesForms(s->sheet);
  if (forms) Paper_LoadPrintableWidth(Sheet_GetDeviceOptions(s->sheet),
                                      static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable));
  if (!CustomPaper_Commit(Printer(s->sheet), forms ? 1 : 0, s->opened, all, n)) {
    // Nothing was stored and the forms are as they were: the list stays
    // open for another try or Cancel.
    Msg_BoxInt(dialog, 1, kMsgNotStored, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
    return;
  }
  // Messages that arrive while the dialog closes find no current entry and so change nothing.
  s->current = -1;
  EndDialog(dialog, IDOK);
}

// Frees what the dialog owns after both OK and Cancel. The rows are emptied right after their
// entries are deleted, so no stale pointer remains in the list.
void OnDestroy(HWND dialog) {
  for (int i = 0; i < Count(dialog); ++i) delete EntryAt(dialog, i);
  SendDlgItemMessageW(dialog, kList, LB_RESETCONTENT, 0, 0);
  State *s = StateOf(dialog);
  // Undoes what Hints wrote into the sheet's work area; the State must still be alive for this.
  if (PageWorkArea *work = s ? Sheet_GetWorkArea(s->sheet) : nullptr) work->customPaperCount = s->sheetPaperCount;
  RemovePropW(dialog, kStateProp);
  delete s;
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  // Unlike a plain comparison of wParam, this separates id and notification code, as the edit
  // fields and the list send several codes that have to be told apart.
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: if (code == BN_CLICKED) OnOk(dialog); return TRUE;
    case IDCANCEL: if (code == BN_CLICKED) EndDialog(dialog, IDCANCEL); return TRUE;
    case kHelp: if (code == BN_CLICKED) Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kMm:
    case kInch: if (code == BN_CLICKED) OnUnit(dialog, id); return TRUE;
    case kAdd: if (code == BN_CLICKED) OnAdd(dialog); return TRUE;
    case kDelete: if (code == BN_CLICKED) OnDelete(dialog); return TRUE;
    case kList: if (code == LBN_SELCHANGE) OnSelChange(dialog); return TRUE;
    case kName:
      // EN_UPDATE arrives before EN_CHANGE, so the limit is applied to the text before
      // OnNameChange stores it.
      if (code == EN_UPDATE) TBLimit_CheckNumberCtrl(dialog, const_cast<PageContext *>(StateOf(dialog)->sheet), kName, 0, 0, 0, kNameLimit);
      if (code == EN_CHANGE) OnNameChange(dialog);
      return TRUE;
    case kWidth: if (code == EN_CHANGE) OnSizeChange(dialog, kWidthField); return TRUE;
    case kLength: if (code == EN_CHANGE) OnSizeChange(dialog, kLengthField); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Writes the name, a tab and the size in brackets; the tab leads to the column set by
// SetSizeColumn. Sizes outside the range are shown as the nearest end, while the entry keeps its
// own value. A null entry gives an empty text.
void CustomPaper_FormatListText(const CustomPaperEntry *entry, WCHAR *buffer, size_t length) {
  if (!buffer || !length) return;
  buffer[0] = 0;
  if (!entry) return;
  WCHAR name[36];
  std::memcpy(name, entry->szPaperName, sizeof name);
  name[35] = 0;
  const CustomSizeRange r = Paper_GetCustomSizeRange(Cap());
  const bool inch = entry->nUnit == 1, fine = Fine();
  int32_t w, l;
  if (!inch && fine) {
    auto held = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; };
    // A width of 210070 micrometres is rounded to 2101 tenths and shown as "210.1".
    w = held(Unit_SatMulDivRound(entry->nWidth, 1, 100), r.minWidth, r.maxWidth);
    l = held(Unit_SatMulDivRound(entry->nLength, 1, 100), r.minLength, r.maxLength);
    const TextFmtArg args[] = {name, int32_t(w / 10), int32_t(std::abs(w % 10)), int32_t(l / 10),
                               int32_t(std::abs(l % 10))};
    Fmt_Text(buffer, length, u"%s\t(%d.%01d x %d.%01dmm)", args, 5);
    return;
  }
  if (!inch) {
    auto held = [](int32_t um, int32_t lo, int32_t hi) {
      const int32_t mm = Unit_UmToMmRound(um);
      // The whole millimetres are compared with the ends in tenths. 50000 micrometres give 50, and
      // 500 is below a minimum of 900, so 90 is shown.
      if (int64_t{mm} * 10 < lo) return Unit_Div10Round(lo);
      if (int64_t{mm} * 10 > hi) return Unit_Div10Round(hi);
      return mm;
    };
    w = held(entry->nWidth, r.minWidth, r.maxWidth);
    l = held(entry->nLength, r.minLength, r.maxLength);
    const TextFmtArg args[] = {name, w, l};
    Fmt_Text(buffer, length, u"%s\t(%d x %dmm)", args, 3);
    return;
  }
  const int code = fine ? 4 : 3;
  auto inchValue = [&](int32_t um, Range range) {
    const Range d = DisplayRange(range, code);
    const int32_t v = fine ? Unit_UmToIn1000Sat(um) : Unit_UmToIn100Round(um);
    // A size that rounds to nothing is shown as the range's minimum.
    if (v < 1) return d.min;
    return v < d.min ? d.min : v > d.max ? d.max : v;
  };
  // Inches are held to the field's range, input-limit record first, while the millimetre branches
  // above use the model's custom size range.
  w = inchValue(entry->nWidth, RangeOf(true));
  l = inchValue(entry->nLength, RangeOf(false));
  const int32_t scale = fine ? 1000 : 100;
  // Split by the scale into whole and fraction, the format padding with zeros: 1105 hundredths
  // give 11 and 5, shown as "11.05".
  const TextFmtArg args[] = {name, int32_t(w / scale), int32_t(w % scale), int32_t(l / scale), int32_t(l % scale)};
  Fmt_Text(buffer, length, fine ? u"%s\t(%d.%03d x %d.%03dinch)" : u"%s\t(%d.%02d x %d.%02dinch)", args, 5);
}

// Asks whether a long sheet's width may be moved to the nearest allowed one. Returns 1 to go on,
// with the width changed or not, and 0 when the user says no.
int CustomPaper_CheckLongPaperWidth(HWND dialog, CustomPaperEntry *entry) {
  const CmnDevCap *cap = Cap();
  if (!cap || !entry || !cap->bCapUseLongLengthPaper) return 1;
  const int32_t length = entry->nLength / 100, width = entry->nWidth / 100;
  // Other lengths are not long paper, and their width is no concern of this check.
  if (length < cap->wUserLongLengthPaperLengthMin || length > cap->wUserLongLengthPaperLengthMax) return 1;
  const bool small = width < cap->wUserLongLengthPaperWidthMin;
  if (!small && width <= cap->wUserLongLengthPaperWidthMax) return 1;
  // The question is the model's: where its change messages cannot be
  // reached, the width is taken as it is.
  WCHAR caption[kTextBlockEntryUnits + 1] = {}, text[2 * kTextBlockEntryUnits + 2] = {};
  HGLOBAL block = Ctx_Current() ? Ctx_Current()->chgMessageStrBlock : nullptr;
  auto *locked = block ? static_cast<LPCWSTR>(GlobalLock(block)) : nullptr;
  if (!locked) return 1;
  // Copied by length; the closing zero comes from the zero-filled buffers. The two parts of the
  // question are joined by writing the second at offset n.
  std::memcpy(caption, Ctx_TextEntry(locked, 0), Ctx_TextEntryLength(locked, 0) * sizeof(WCHAR));
  const DWORD n = Ctx_TextEntryLength(locked, 1);
  std::memcpy(text, Ctx_TextEntry(locked, 1), n * sizeof(WCHAR));
  const DWORD which = small ? 507 : 506;
  std::memcpy(text + n, Ctx_TextEntry(locked, which), Ctx_TextEntryLength(locked, which) * sizeof(WCHAR));
  // The copies must be finished by now, since the entries lie inside the locked block.
  GlobalUnlock(block);
  Cmn_ExpandNewlineEscapes(text);
  if (MessageBoxW(dialog, text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  // The limits are in tenths of a millimetre: with a maximum of 2970, a width of 305000 becomes
  // 297000.
  entry->nWidth = (small ? cap->wUserLongLengthPaperWidthMin : cap->wUserLongLengthPaperWidthMax) * 100;
  return 1;
}

int CustomPaper_CheckName(HWND dialog, const PageContext *sheet, int excluded, const WCHAR *name) {
  CustomPaperEntry all[kCustomPaperSlots];
  const int n = Entries(dialog, all, kCustomPaperSlots);
  State *s = StateOf(dialog);
  const bool forms = UsesForms(sheet);
  // The excluded index keeps an entry from clashing with its own name. A printer handle is passed
  // only where the sheet uses forms.
  return CustomPaper_IsNameAccepted(Cap(), all, n, excluded, name, forms ? Printer(sheet) : nullptr,
                                    s ? &s->working : nullptr);
}

// Returns 1 when the entry may be left or stored, or when there is none. On 0 the control argument
// names the field to focus, or is 0 when the caller should leave the focus alone.
int CustomPaperDlg_ValidateCurrent(HWND dialog, const PageContext *sheet, int *control) {
  if (control) *control = 0;
  State *s = StateOf(dialog);
  CustomPaperEntry *e = Current(dialog);
  if (!s || !e) return 1;
  WCHAR name[kTextMax] = {};
  GetDlgItemTextW(dialog, kName, name, kTextMax);
  // Cut to the length OnNameChange stores, so the name checked is the name kept.
  name[kNameMax] = 0;
  if (!CustomPaper_CheckName(dialog, sheet, s->current, name)) {
    Msg_BoxStr(dialog, 1, 240, 0, MB_ICONEXCLAMATION, name, nullptr);
    if (control) *control = kName;
    return 0;
  }
  const CmnDevCap *cap = Cap();
  if (cap && cap->bCapPaper_L_LargerThan_W && e->nWidth > e->nLength) {
    // The printer cannot take a sheet wider than long, so the rule holds
    // even where the model lacks its words: the box then shows what the
    // model has.
    if (!Ctx_ShowMessage(dialog, kTextBlockEntryUnits * 1, kTextBlockEntryUnits * 220, MB_ICONEXCLAMATION))
      Msg_BoxInt(dialog, 1, 220, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
    if (control) *control = kWidth;
    return 0;
  }
  const int code = DisplayCode(e->nUnit == 1 ? 1 : 0);
  void *object = const_cast<PageContext *>(sheet);
  if (!TBLimit_CheckCtrl(dialog, object, kName, 0, 0, 0, kNameLimit)) return 0;
  // The width's record holds a width outside its range (with a message, or
  // by writing the nearest end into the field); a width inside the range
  // keeps its exact micrometres, a rounded range end included.
  const Range wr = RangeOf(true);
  const int64_t um = TextToUm(dialog, kWidthField, code);
  // With a minimum of 1484 a shown 148 is read as 148400 and counts as inside, so the record's
  // check, which could rewrite the field, is skipped.
  const bool widthInside = um >= int64_t{wr.min} * 100 && um <= int64_t{wr.max} * 100;
  if (!widthInside && !TBLimit_CheckCtrl(dialog, object, kWidth, kWidthSpin, 2, code, 0)) return 0;
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, kLength, text, kTextMax);
  // An empty length is refused before it is parsed; the caller sets the focus there.
  if (!text[0]) {
    if (control) *control = kLength;
    return 0;
  }
  // The length within its range, compared in the display unit.
  const Range r = RangeOf(false), d = DisplayRange(r, code);
  const int32_t v = ParseValue(text, code);
  bool inside;
  if (code == 1) {
    // Whole millimetres cannot show an end such as 1484 exactly, so its rounded form 148 is
    // accepted although 1480 lies below it. 147 matches neither end and is refused.
    const bool snapsLow = v == d.min && int64_t{v} * 10 < r.min, snapsHigh = v == d.max && int64_t{v} * 10 > r.max;
    inside = snapsLow || snapsHigh || (int64_t{v} * 10 >= r.min && int64_t{v} * 10 <= r.max);
  } else {
    // The ends are already rounded as the field shows them, so a plain comparison accepts the very
    // numbers on the range label.
    inside = v >= d.min && v <= d.max;
  }
  if (!inside && !(r.min == 0 && r.max == 0)) {
    // The record's own message, else the model's length range in the unit
    // shown.
    if (TBLimit_ShowRangeMessage(dialog, kLength, 2, code)) {
      if (control) *control = 0;
      return 0;
    }
    WCHAR lo[32] = {}, hi[32] = {};
    FormatValue(d.min, code, lo, 32);
    FormatValue(d.max, code, hi, 32);
    // Codes 3 and 4 are the inch units; the ends are given in the same unit and precision as the
    // field.
    Msg_BoxStr(dialog, 1, code >= 3 ? kMsgLengthInches : kMsgLengthMm, 0, MB_OK | MB_ICONEXCLAMATION, lo, hi);
    if (control) *control = kLength;
    return 0;
  }
  return 1;
}

INT_PTR CALLBACK CustomPaperDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR hooked = 0;
  if (quality::OfferToDeviceHook(kDialogId, dialog, message, wParam, lParam, &hooked)) return hooked;
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, lParam);
      return FALSE;
    case WM_COMMAND:
      // Controls can send WM_COMMAND while the dialog is still being created; the handlers use the
      // State, so such messages are turned away until it exists.
      return StateOf(dialog) ? OnCommand(dialog, wParam) : FALSE;
    case WM_NOTIFY:
      return OnSpin(dialog, reinterpret_cast<const NMHDR *>(lParam)) ? TRUE : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (item && item->CtlID == UINT(kHintIcon)) return Page_DrawHintIcon(item), TRUE;
      if (item && item->CtlID == UINT(kFullIcon)) return Popup_PlaceHintIcon(dialog, item), TRUE;
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return Popup_OnHelpMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    // The entries are reached through the list box, which still exists at WM_DESTROY but is gone
    // by WM_NCDESTROY, so the cleanup cannot be moved there.
    case WM_DESTROY:
      OnDestroy(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

void CustomPaperDlg_Install() { Popup_SetSlot(kSlotCustomPaper, CustomPaperDlg_Proc); }
