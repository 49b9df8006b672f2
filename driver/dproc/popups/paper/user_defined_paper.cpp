// The user-defined paper dialog (template 151): the width, length and unit
// of the document's or the output paper's user-defined size.  Each size is
// kept both in tenths of a millimetre and in the inch unit; the model's
// range is shown in the chosen unit and OK refuses a size outside it.
#include <algorithm>
#include <cstring>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "paper/custom_size.h"
#include "paper/paper_popups.h"
#include "paper/user_paper_units.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "constraint/rules/cst_confirm.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

using userpaper::FormatFixed;
using userpaper::ParseFixed;
using userpaper::Whole;

enum Control : int {
  kWidthLabel = 1379, kLengthLabel = 1380, kWidth = 1336, kLength = 1337, kWidthSpin = 1338, kLengthSpin = 1339,
  kWidthRange = 1273, kLengthRange = 1411, kUnitGroup = 1409, kMM = 1240, kInch = 1241, kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 1190;
// Pairs of control id and help context, ended by a pair of zeros.
const DWORD kHelpTable[] = {1379, 1200, 1336, 1200, 1338, 1200, 1273, 1200, 1380, 1210, 1337, 1210,
                            1339, 1210, 1411, 1210, 1409, 1220, 1240, 1220, 1241, 1220, 1069, DWORD(-1),
                            1032, 9510, 0,    0};
constexpr uint32_t kSpinEcho = 0x01;  // the edit's text is being written from its up-down
constexpr uint32_t kOutputPair = 0x06;
constexpr int kTextChars = 260;
// The message texts of the range message and the length/width rule.
constexpr int kMsgCaption = 1, kMsgInvalid = 2, kMsgWidthMM = 12, kMsgLengthMM = 14, kMsgLongerThanWide = 220;
// Entries of the change-message block in the model context, not of the message texts that the
// constants above index.
constexpr int kChgTooNarrow = 507, kChgTooWide = 506;

enum Dim { kW = 0, kL = 1 };

// Lives as long as the dialog window: OnInitDialog allocates it and hangs it on the window as a
// property, and WM_DESTROY frees it. The edited size is not kept here but in the sheet's private
// settings, which change while the user types.
struct State {
  const PageContext *page = nullptr;
  // The complete private settings as they were on opening. Cancel copies them back, and OK starts
  // from them before it writes the new unit and size.
  OEMDEV backup{};
  userpaper::Units units;
  SIZE minimum{}, maximum{};  // the model's range in tenths of a millimetre
  // Set only while OnUnitClicked runs. StoreDim then leaves a size within range alone and writes
  // only limits.
  bool switchingToMM = false, switchingToInch = false;
  // Per dimension: the inch text was changed by the user since the unit last became inches. While
  // false, OK keeps the exact stored size instead of converting the rounded text.
  bool typedInInches[2] = {false, false};
  bool showing = false;  // the dialog is writing a stored value into an edit
  bool switching() const { return switchingToMM || switchingToInch; }
  int32_t min(Dim d) const { return d == kW ? minimum.cx : minimum.cy; }
  int32_t max(Dim d) const { return d == kW ? maximum.cx : maximum.cy; }
};
const WCHAR kStateProp[] = u"VxUserPaperDialog";

// Gives null before WM_INITDIALOG and after WM_DESTROY; the dialog procedure relies on this to
// ignore messages at those times.
State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }
OEMDEV *Settings(const State *s) { return s ? Sheet_GetPrivateDevMode(s->page) : nullptr; }
PageWorkArea *Work(const State *s) { return s ? Sheet_GetWorkArea(s->page) : nullptr; }

// The pair the dialog edits: the output paper's when the Basics page set
// bits 1-2 of the flag word, else the document's.
struct Pair {
  // Points into the live settings, so the setters take effect at once although they are const.
  // PairOf builds a fresh one whenever it is needed.
  OEMDEV *oem;
  bool out;
  BYTE unit() const { return out ? oem->byUnitOutUserDefPaper : oem->byUnitInUserDefPaper; }
  void setUnit(BYTE u) const { (out ? oem->byUnitOutUserDefPaper : oem->byUnitInUserDefPaper) = u; }
  int32_t mm(Dim d) const {
    const OemSize16 s = out ? oem->sizOutUserDefPaperMM : oem->sizInUserDefPaperMM;
    return d == kW ? s.cx : s.cy;
  }
  int32_t inch(Dim d) const {
    const OemSize32 s = out ? oem->sizOutUserDefPaperIN : oem->sizInUserDefPaperIN;
    return d == kW ? s.cx : s.cy;
  }
  // The caller supplies both forms, and they need not convert exactly into each other: 2100 tenths
  // goes with 827 hundredths of an inch, which alone would give 2101. Only the millimetres are
  // held to 16 bits; the inch field is wider.
  void store(Dim d, int32_t x, int32_t v) const {
    const auto x16 = static_cast<SHORT>(std::clamp(x, -32768, 32767));
    if (out) {
      (d == kW ? oem->sizOutUserDefPaperMM.cx : oem->sizOutUserDefPaperMM.cy) = x16;
      (d == kW ? oem->sizOutUserDefPaperIN.cx : oem->sizOutUserDefPaperIN.cy) = v;
    } else {
      (d == kW ? oem->sizInUserDefPaperMM.cx : oem->sizInUserDefPaperMM.cy) = x16;
      (d == kW ? oem->sizInUserDefPaperIN.cx : oem->sizInUserDefPaperIN.cy) = v;
    }
  }
};
Pair PairOf(const State *s) {
  const PageWorkArea *work = Work(s);
  return {Settings(s), work && (work->refreshFlags & kOutputPair) != 0};
}

int EditOf(Dim d) { return d == kW ? kWidth : kLength; }
int SpinOf(Dim d) { return d == kW ? kWidthSpin : kLengthSpin; }

// The decimal places of the display unit: inch places, one for tenths of a
// millimetre, none for whole millimetres.
int Places(const State *s, bool inch) { return inch ? s->units.inchPlaces() : s->units.fine ? 1 : 0; }

// The range of a dimension in the display unit.
void DisplayRange(const State *s, Dim d, bool inch, int32_t *lo, int32_t *hi) {
  // Inch limits round inwards, so each limit shown is really allowed: 139.4 to 431.8 mm becomes
  // 5.49 to 17.00. Whole millimetres round to the nearest and may fall just outside, as 139 and
  // 432 do; ReadMM makes up for that.
  if (inch) {
    *lo = s->units.up(s->min(d));
    *hi = s->units.down(s->max(d));
  } else if (s->units.fine) {
    *lo = s->min(d);
    *hi = s->max(d);
  } else {
    *lo = Whole(s->min(d));
    *hi = Whole(s->max(d));
  }
}

void ShowRanges(HWND dialog, State *s) {
  const bool inch = PairOf(s).unit() != 0;
  for (Dim d : {kW, kL}) {
    int32_t lo = 0, hi = 0;
    DisplayRange(s, d, inch, &lo, &hi);
    WCHAR a[32], b[32];
    FormatFixed(lo, Places(s, inch), a, 32);
    FormatFixed(hi, Places(s, inch), b, 32);
    // The edit takes as many characters as the longer limit needs: five for a range of 5.49 to
    // 17.00.
    Dlg_LimitEditText(dialog, EditOf(d), static_cast<int>(std::max(lstrlenW(a), lstrlenW(b))));
    Dlg_SetUpDownRange32(dialog, SpinOf(d), hi, lo);
    WCHAR text[96] = {};
    const WCHAR *unit = inch ? u"inch" : u"mm";
    wsprintfW(text, u"%s [%s...%s]", unit, a, b);
    SetDlgItemTextW(dialog, d == kW ? kWidthRange : kLengthRange, text);
  }
}

// The stored value of a dimension in the pair's unit, as text and as the
// up-down position.
void ShowValue(HWND dialog, State *s, Dim d) {
  const Pair p = PairOf(s);
  const bool inch = p.unit() != 0;
  // Up-down positions use the same scaled integers as the text: 549 for 5.49 inches, 2100 for
  // 210.0 mm with fine figures, 210 for whole millimetres.
  const int32_t value = inch ? p.inch(d) : s->units.fine ? p.mm(d) : Whole(p.mm(d));
  WCHAR text[32];
  FormatFixed(value, Places(s, inch), text, 32);
  // The text is the stored value: reading it back would only round it.
  s->showing = true;
  // The edit sends EN_CHANGE from within this call, so the flag is needed only around it.
  SetDlgItemTextW(dialog, EditOf(d), text);
  s->showing = false;
  // OnEditChanged skips text written here, so the up-down has to be moved separately.
  SendDlgItemMessageW(dialog, SpinOf(d), UDM_SETPOS32, 0, value);
}

void ShowUnit(HWND dialog, State *s) {
  const bool inch = PairOf(s).unit() != 0;
  CheckDlgButton(dialog, kMM, inch ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(dialog, kInch, inch ? BST_CHECKED : BST_UNCHECKED);
}

void ShowAll(HWND dialog, State *s) {
  // Ranges come first because an up-down clips a new position to its current range; the old unit's
  // range could cut the new value short.
  ShowRanges(dialog, s);
  ShowValue(dialog, s, kW);
  ShowValue(dialog, s, kL);
}

// Anything but a checked millimetre button counts as inches.
BYTE ReadUnit(HWND dialog) { return IsDlgButtonChecked(dialog, kMM) == BST_CHECKED ? 0 : 1; }

// A typed millimetre value in tenths: as tenths with fine figures, else as
// whole millimetres, where typing the whole limits shown reaches the exact
// limits.
int32_t ReadMM(const State *s, Dim d, const WCHAR *text) {
  if (s->units.fine) return ParseFixed(text, 1);
  const int32_t n = ParseFixed(text, 0);
  // Ten times a large typed number does not fit in 32 bits, so the product is formed in 64 and
  // clamped at the end.
  const int64_t x = int64_t{n} * 10;
  // With a minimum of 1394 a typed 139 gives 1390, which is too small, so the exact 1394 is taken.
  // With a minimum of 1480 a typed 148 gives 1480 and needs no correction.
  if (n == Whole(s->min(d)) && x < s->min(d)) return s->min(d);
  if (n == Whole(s->max(d)) && x > s->max(d)) return s->max(d);
  return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

// Both forms of one dimension as they stood when OK was pressed, before the backup overwrites
// them.
struct Noted {
  int32_t mm, inch;
};

// Stores the dimension's text into the pair; true when something was
// stored.
bool StoreDim(HWND dialog, State *s, Dim d, bool clamp, bool atOk, Noted noted = {}) {
  WCHAR text[kTextChars] = {};
  GetDlgItemTextW(dialog, EditOf(d), text, kTextChars);
  // An empty edit stores nothing; at OK that leads to the range message.
  if (!text[0]) return false;
  const Pair p = PairOf(s);
  if (!p.oem) return false;
  const userpaper::Units &u = s->units;
  const int32_t lo = s->min(d), hi = s->max(d);
  const bool inch = p.unit() != 0;
  // During a unit switch the stored size is more exact than the text, so text within range changes
  // nothing. Text outside it is replaced by the exact limit, with the inch form rounded inwards. A
  // limit of zero sets no bound here.
  if (s->switching()) {
    if (!inch) {
      const int32_t x = ReadMM(s, d, text);
      if (lo > 0 && x < lo) return p.store(d, lo, u.up(lo)), true;
      if (hi > 0 && x > hi) return p.store(d, hi, u.down(hi)), true;
      return false;
    }
    // The same check when the pair is in inches, made in inch units against the inward-rounded
    // limits.
    const int32_t v = ParseFixed(text, u.inchPlaces());
    if (u.up(lo) > 0 && v < u.up(lo)) return p.store(d, lo, u.up(lo)), true;
    if (u.down(hi) > 0 && v > u.down(hi)) return p.store(d, hi, u.down(hi)), true;
    return false;
  }
  if (!inch) {
    int32_t x = ReadMM(s, d, text);
    // The nearest inch value can fall just outside the inch range. For a minimum of 140.0 mm, or
    // 5.512 inches, it would be 551 while the smallest allowed is 552, so it is pulled back in.
    int32_t v = u.nearest(x);
    if (lo > 0 && u.up(lo) > 0 && v < u.up(lo)) v = u.up(lo);
    if (hi > 0 && u.down(hi) > 0 && v > u.down(hi)) v = u.down(hi);
    if (x < lo || x > hi) {
      // While the user types, a half-finished number such as the 2 of 210 is out of range and
      // leaves the last stored size in place.
      if (!clamp) return false;
      x = x > hi ? hi : lo;
      v = u.nearest(x);
    }
    p.store(d, x, v);
    return true;
  }
  int32_t v = 0, x = 0;
  // Reading untouched coarse inches back would shift the size: 210.5 mm shows as 8.29 inches,
  // which converts to 210.6 mm. Fine inches are always parsed, since a thousandth of an inch is
  // finer than a tenth of a millimetre.
  if (!u.fine && atOk && !s->typedInInches[d]) {
    // Untouched since the unit became inches: the exact size it had.
    x = noted.mm;
    v = noted.inch;
  } else {
    v = ParseFixed(text, u.inchPlaces());
    x = u.mm(v);
  }
  // Set before the range check, so that a typed value out of range is also read from the edit at
  // OK and refused, rather than passed over for the size noted earlier.
  if (!atOk) s->typedInInches[d] = true;
  if (v < u.up(lo) || v > u.down(hi)) {
    if (!clamp) return false;
    v = v < u.up(lo) ? u.up(lo) : u.down(hi);
    x = u.mm(v);
  }
  p.store(d, x, v);
  return true;
}

void Hints(HWND dialog, const State *s) { DispHintControl_Impl(dialog, s->page, kUserDefinedPaperDialogId); }

// Runs the constraints for one control and tells whether they declined or refused the change. Only
// the unit switch acts on the answer; OK and the default button call it for the run itself.
bool Refused(HWND dialog, int control) {
  const unsigned r = Page_DoConstraints(0, dialog, nullptr, static_cast<WORD>(control), -1, nullptr);
  return r == kCstDeclined || r == kCstRefused;
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(lParam);
  // Attached before the edits are filled, because filling them sends messages back to the dialog
  // procedure, which needs the state.
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // Without device capabilities the dialog falls back to whole millimetres and hundredths of an
  // inch.
  s->units.fine = cap && cap->bPaperSizeFigureMFP;
  Paper_GetCustomFieldRange(cap, &s->minimum, &s->maximum);
  if (ctx) {
    if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0))
      Dlg_SetControlTextsForPage(dialog, shared, kUserDefinedPaperDialogId, s->page);
    if (ControlTextRecord *own = Ctx_ControlTexts(ctx, CT_Dlg_UserPaper)) {
      Dlg_SetControlTexts(dialog, own);
      Dlg_SetDialogTexts(dialog, own);
    }
  }
  Hints(dialog, s);
  OEMDEV *oem = Settings(s);
  // Without private settings the controls stay unfilled, and OK merely closes the dialog.
  if (!oem) return;
  std::memcpy(&s->backup, oem, sizeof s->backup);
  // The flag word belongs to the sheet and outlives the dialog. An echo bit left set would make
  // the first typed change look like an up-down step.
  if (PageWorkArea *work = Work(s)) work->refreshFlags &= ~kSpinEcho;
  Dlg_SetUpDownBase(dialog, kWidthSpin, 10);
  Dlg_SetUpDownBase(dialog, kLengthSpin, 10);
  ShowRanges(dialog, s);
  ShowUnit(dialog, s);
  ShowValue(dialog, s, kW);
  ShowValue(dialog, s, kL);
}

void OnEditChanged(HWND dialog, State *s, Dim d) {
  if (s->showing) return;
  const int id = EditOf(d);
  WCHAR text[kTextChars] = {};
  GetDlgItemTextW(dialog, id, text, kTextChars);
  // Whole millimetres take no decimal point; inches and tenths do.
  const bool allowDot = !(IsDlgButtonChecked(dialog, kMM) == BST_CHECKED && !s->units.fine);
  Dlg_FilterNumericEdit(dialog, id, text, 0, allowDot ? 1 : 0);
  PageWorkArea *work = Work(s);
  // This text came from OnSpin, and the up-down is still in the middle of its own step, so its
  // position is left alone. Clearing the bit makes the next change count as typing.
  if (work && (work->refreshFlags & kSpinEcho)) {
    work->refreshFlags &= ~kSpinEcho;
  } else {
    const bool inch = PairOf(s).unit() != 0;
    // Millimetres are parsed as tenths and cut down for whole figures: 210 gives 2100 and then
    // position 210.
    int32_t pos = inch ? ParseFixed(text, s->units.inchPlaces()) : ParseFixed(text, 1);
    if (!inch && !s->units.fine) pos /= 10;
    SendDlgItemMessageW(dialog, SpinOf(d), UDM_SETPOS32, 0, pos);
  }
  // Valid text goes into the settings at once, before OK; the backup is what lets Cancel undo it.
  StoreDim(dialog, s, d, false, false);
}

void OnSpin(HWND dialog, State *s, const NMUPDOWN *n) {
  const Dim d = n->hdr.idFrom == static_cast<UINT_PTR>(kWidthSpin) ? kW : kL;
  int lo = 0, hi = 0;
  SendDlgItemMessageW(dialog, SpinOf(d), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  // The notification arrives before the up-down moves, so the new position is worked out here, in
  // 64 bits, and then held within the range.
  int64_t pos = int64_t{n->iPos} + n->iDelta;
  pos = std::min<int64_t>(pos, hi);
  pos = std::max<int64_t>(pos, lo);
  // Must be set before the text is written, because EN_CHANGE arrives during SetDlgItemTextW and
  // OnEditChanged looks at the bit.
  if (PageWorkArea *work = Work(s)) work->refreshFlags |= kSpinEcho;
  WCHAR text[32];
  FormatFixed(static_cast<int32_t>(pos), Places(s, PairOf(s).unit() != 0), text, 32);
  SetDlgItemTextW(dialog, EditOf(d), text);
}

void OnUnitClicked(HWND dialog, State *s, int id) {
  // The inch texts about to appear come from stored values, so neither counts as typed. Inches
  // typed earlier and within range are already stored.
  if (id == kInch) s->typedInInches[kW] = s->typedInInches[kL] = false;
  (id == kInch ? s->switchingToInch : s->switchingToMM) = true;
  // Has to run while the pair still holds the old unit, since the edits do too. A typed 900 mm
  // becomes 431.8 mm and 17.00 inches here, before the text is replaced.
  StoreDim(dialog, s, kW, true, false);
  StoreDim(dialog, s, kL, true, false);
  const Pair p = PairOf(s);
  const BYTE old = p.unit();
  p.setUnit(ReadUnit(dialog));
  // A refused switch puts back the old unit and the radio buttons; the steps below then redraw the
  // dialog in that unit.
  if (Refused(dialog, id)) {
    p.setUnit(old);
    ShowUnit(dialog, s);
  }
  Hints(dialog, s);
  ShowAll(dialog, s);
  // A second pass checks the texts now shown against the limits of the unit in force, and the
  // values are shown again in case one was moved to a limit.
  StoreDim(dialog, s, kW, true, false);
  StoreDim(dialog, s, kL, true, false);
  ShowValue(dialog, s, kW);
  ShowValue(dialog, s, kL);
  // Cleared last, so that later typing stores sizes again.
  s->switchingToInch = s->switchingToMM = false;
}

void OnDefault(HWND dialog, State *s) {
  Dlg_FocusItem(dialog, kDefault);
  const Pair p = PairOf(s);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(s->page);
  if (!p.oem || !def) return;
  // The cast only lets the defaults fit into a Pair; they are read through it and not written. The
  // same side is used, output or document, as in the edited pair.
  const Pair d{const_cast<OEMDEV *>(def), p.out};
  p.setUnit(d.unit());
  // The inch form is worked out anew from the default millimetres, not copied from the defaults.
  // The range is not checked until OK.
  for (Dim dim : {kW, kL}) p.store(dim, d.mm(dim), s->units.nearest(d.mm(dim)));
  Refused(dialog, 0);
  Hints(dialog, s);
  ShowUnit(dialog, s);
  ShowAll(dialog, s);
}

// A limit of the range message: inch units, tenths, or whole millimetres
// with the exact tenths beside a limit that is not whole.
void LimitText(const State *s, int32_t x, bool inch, bool isMin, WCHAR *out, size_t capacity) {
  if (inch) return FormatFixed(isMin ? s->units.up(x) : s->units.down(x), s->units.inchPlaces(), out, capacity);
  if (s->units.fine) return FormatFixed(x, 1, out, capacity);
  const int32_t w = Whole(x);
  // The exact tenths are added only where the whole number lies outside the range: a minimum of
  // 1394 gives 139(139.4) and a maximum of 4318 gives 432(431.8). A minimum of 1396 gives plain
  // 140, which is inside.
  if (isMin ? 10 * w < x : 10 * w > x) {
    WCHAR tenths[32];
    FormatFixed(x, 1, tenths, 32);
    WCHAR text[64];
    wsprintfW(text, u"%d(%s)", w, tenths);
    lstrcpynW(out, text, static_cast<int>(capacity));
    return;
  }
  FormatFixed(w, 0, out, capacity);
}

void RangeMessage(HWND dialog, const State *s, Dim d, bool inch) {
  WCHAR first[kTextBlockEntryUnits + 1] = {}, second[kTextBlockEntryUnits + 1] = {}, caption[kTextBlockEntryUnits + 1] = {};
  MsgText_Load(kMsgInvalid, first, std::size(first));
  // Each inch text directly follows its millimetre text: 12 and 13 for the width, 14 and 15 for
  // the length.
  MsgText_Load((d == kW ? kMsgWidthMM : kMsgLengthMM) + (inch ? 1 : 0), second, std::size(second));
  MsgText_Load(kMsgCaption, caption, std::size(caption));
  WCHAR format[2 * kTextBlockEntryUnits + 8] = {};
  // The two texts joined form the format string; the limits are put into it only afterwards, by
  // Msg_Format.
  wsprintfW(format, u"%s\n\n%s", first, second);
  WCHAR lo[64], hi[64];
  LimitText(s, s->min(d), inch, true, lo, 64);
  LimitText(s, s->max(d), inch, false, hi, 64);
  WCHAR text[1024] = {};
  Msg_Format(text, std::size(text), format, vx::FmtArg(static_cast<const WCHAR *>(lo)),
             vx::FmtArg(static_cast<const WCHAR *>(hi)));
  MessageBoxW(dialog, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// The length may not be smaller than the width on models that say so and
// word the refusal; without the model's texts the paper is taken.
bool LengthBelowWidth(HWND dialog, const State *s) {
  const ModelContext *ctx = Ctx_Current();
  if (!ctx || !ctx->devCap || !ctx->devCap->bCapPaper_L_LargerThan_W) return false;
  const Pair p = PairOf(s);
  const bool inch = p.unit() != 0;
  // Compares in the chosen unit, so the user is judged by the figures of that unit. 210.1 by 210.0
  // mm is refused in millimetres, but in coarse inches both sides are 8.27 and pass.
  const bool below = inch ? p.inch(kL) < p.inch(kW) : p.mm(kL) < p.mm(kW);
  if (!below) return false;
  // A false result means there was no text to show, and the paper is then accepted without a word.
  if (!Ctx_ShowMessage(dialog, kTextBlockEntryUnits * kMsgCaption, kTextBlockEntryUnits * kMsgLongerThanWide,
                       MB_OK | MB_ICONEXCLAMATION))
    return false;
  Dlg_SetFocusItem(dialog, kWidth);
  return true;
}

// A long-length paper whose width lies outside the long-length widths: the
// user may take the nearest allowed width.  False when the dialog stays.
bool LongLengthWidthAccepted(HWND dialog, const State *s) {
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  if (!cap || !cap->bCapUseLongLengthPaper) return true;
  const Pair p = PairOf(s);
  const int32_t length = p.mm(kL), width = p.mm(kW);
  // A length outside the long-paper lengths makes this an ordinary paper, to which the long-paper
  // widths do not apply.
  if (length < cap->wUserLongLengthPaperLengthMin || length > cap->wUserLongLengthPaperLengthMax) return true;
  int32_t proposal = 0, v = 0;
  int textId = 0;
  if (width < cap->wUserLongLengthPaperWidthMin) {
    // Held to 32767 because the millimetre field has 16 bits. The inch form rounds inwards, up for
    // a minimum and down for a maximum, so it stays within the allowed widths too.
    proposal = std::min<int32_t>(cap->wUserLongLengthPaperWidthMin, 32767);
    v = s->units.up(proposal);
    textId = kChgTooNarrow;
  } else if (width > cap->wUserLongLengthPaperWidthMax) {
    proposal = std::min<int32_t>(cap->wUserLongLengthPaperWidthMax, 32767);
    v = s->units.down(proposal);
    textId = kChgTooWide;
  } else {
    return true;
  }
  HGLOBAL handle = ctx->chgMessageStrBlock;
  const auto *block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  // Without the texts no question can be put, so the width stays as typed.
  if (!block) return true;
  WCHAR text[1024] = {};
  // Entry 1 is the lead-in and the reason is appended in the space left over. The texts are copied
  // before the unlock, since the block pointer must not be used after it.
  lstrcpynW(text, Ctx_TextEntry(block, 1), 1024);
  const int used = lstrlenW(text);
  lstrcpynW(text + used, Ctx_TextEntry(block, static_cast<DWORD>(textId)), 1024 - used);
  WCHAR caption[kTextBlockEntryUnits + 1] = {};
  lstrcpynW(caption, Ctx_TextEntry(block, 0), static_cast<int>(std::size(caption)));
  GlobalUnlock(handle);
  Cmn_ExpandNewlineEscapes(text);
  // No leaves the typed width in place and the dialog open for a correction.
  if (MessageBoxW(dialog, text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    Dlg_SetFocusItem(dialog, kWidth);
    return false;
  }
  p.store(kW, proposal, v);
  return true;
}

void OnOk(HWND dialog, State *s) {
  OEMDEV *oem = Settings(s);
  if (!oem) return (void)EndDialog(dialog, 1);
  const Pair p = PairOf(s);
  // Noted first, because the next line overwrites the sizes stored while the dialog was open.
  // StoreDim needs them for an inch text nobody changed.
  const Noted width{p.mm(kW), p.inch(kW)}, length{p.mm(kL), p.inch(kL)};
  // Goes back to the settings as opened, which also drops what constraint runs changed in this
  // record meanwhile; then only the unit and the size are written.
  std::memcpy(oem, &s->backup, sizeof *oem);
  p.setUnit(ReadUnit(dialog));
  const bool inch = p.unit() != 0;
  if (!StoreDim(dialog, s, kW, false, true, width)) {
    RangeMessage(dialog, s, kW, inch);
    return (void)Dlg_SetFocusItem(dialog, kWidth);
  }
  if (!StoreDim(dialog, s, kL, false, true, length)) {
    RangeMessage(dialog, s, kL, inch);
    return (void)Dlg_SetFocusItem(dialog, kLength);
  }
  // Both rules read the stored pair, so they come after both dimensions are in. Either one can
  // keep the dialog open.
  if (LengthBelowWidth(dialog, s)) return;
  if (!LongLengthWidthAccepted(dialog, s)) return;
  // The size is new: what depends on it follows before the sheet sees it.
  Refused(dialog, 0);
  EndDialog(dialog, 1);
}

void OnCancel(HWND dialog, State *s) {
  // The whole record goes back, not just the size, so changes that constraint runs made to it are
  // undone as well.
  if (OEMDEV *oem = Settings(s)) std::memcpy(oem, &s->backup, sizeof *oem);
  EndDialog(dialog, 2);
}

BOOL OnCommand(HWND dialog, State *s, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL: OnCancel(dialog, s); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog, s); return FALSE;
    case kMM:
    case kInch:
      // Other notifications from the radio buttons, such as focus changes, must not start a unit
      // switch.
      if (code != BN_CLICKED) return FALSE;
      OnUnitClicked(dialog, s, id);
      return TRUE;
    case kWidth:
    case kLength:
      if (code != EN_CHANGE) return FALSE;
      OnEditChanged(dialog, s, id == kWidth ? kW : kL);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK UserDefinedPaperDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first and can answer it in place of the dialog.
  if (quality::OfferToDeviceHook(kUserDefinedPaperDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    // FALSE tells Windows not to set the initial focus itself.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_DRAWITEM: return Popup_DrawHintIcon(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_HELP:
    case WM_CONTEXTMENU: return Help_OnMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    default: break;
  }
  State *s = StateOf(dialog);
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND: return OnCommand(dialog, s, wParam);
    case WM_NOTIFY: {
      // NMUPDOWN begins with the common notification header, so the code and sender can be tested
      // before the up-down fields are used.
      const auto *n = reinterpret_cast<const NMUPDOWN *>(lParam);
      if (!n || n->hdr.code != UDN_DELTAPOS) return FALSE;
      if (n->hdr.idFrom != static_cast<UINT_PTR>(kWidthSpin) && n->hdr.idFrom != static_cast<UINT_PTR>(kLengthSpin))
        return FALSE;
      OnSpin(dialog, s, n);
      return TRUE;
    }
    case WM_DESTROY:
      // Removed before the delete, so that StateOf cannot return a freed pointer for a later
      // message.
      RemovePropW(dialog, kStateProp);
      delete s;
      return FALSE;
    default: return FALSE;
  }
}

// Puts the dialog procedure into the launcher's slot for this popup; the tests empty the slot
// again with a null pointer.
void PaperPopups_Install() { Popup_SetSlot(kSlotUserDefinedPaper, UserDefinedPaperDlg_Proc); }
