// Binding Margin Setting: the margin left along the binding edge on the
// front and the back side, in whole millimetres or hundredths of an inch
// (each stored in both units), whether the back follows the front, and the
// shift mode.  The dialog edits the sheet's private section in place; Cancel
// restores the section as it was when the dialog opened.
#include <cstring>

#include <commctrl.h>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "layout/layout_dialog.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "ranges/ranges.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "units/units.h"

namespace {

// Runs a dialog that edits two margins, each held as a pair of fields, one per unit. The unit flag
// in the settings decides how an edit's text is read and which limits apply, so it must match the
// text on screen whenever Store runs. Show writes a field to its edit, which raises EN_CHANGE and
// leads back through OnEditChange to Store. Option changes are written first, offered to Refused,
// and rolled back in both the field and the buttons if it objects. The picture and mask ids are
// computed by two functions that need no dialog.
enum : int {
  kModeGroup = 1410, kPicture = 1591, kParallel = 1242, kStretch = 1243, kFrontLabel = 1343, kFrontEdit = 1362,
  kFrontSpin = 1364, kFrontRange = 1347, kBackLabel = 1345, kBackIcon = 1399, kBackEdit = 1365, kBackSpin = 1367,
  kBackRange = 1348, kSame = 1423, kUnitGroup = 1409, kMm = 1240, kInch = 1241, kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 2290;
constexpr int kTextMax = 260;

// Pairs of control id and help context, closed by a pair of zeros; a context of -1 gives the
// control no help. The controls of one side share a context: 2300 for the front, 2310 for the
// back.
const DWORD kHelpTable[] = {1410, 2340, 1591, 2340, 1242, 2340, 1243, 2340, 1343, 2300, 1362, 2300, 1364, 2300,
                            1347, 2300, 1345, 2310, 1399, 2310, 1365, 2310, 1367, 2310, 1348, 2310, 1423, 2320,
                            1409, 2330, 1240, 2330, 1241, 2330, 1069, DWORD(-1), 1032, 9510, 0, 0};
// OK, Cancel and Help are left out, so that a locked dialog can still be closed.
const int kLocked[] = {kModeGroup, kParallel, kStretch, kFrontLabel, kFrontEdit, kFrontSpin, kFrontRange, kBackLabel,
                       kBackEdit, kBackSpin, kBackRange, kSame, kUnitGroup, kMm, kInch, kDefault};

// One side's controls and fields.
struct Side {
  int edit, spin, range;
  // Member pointers let the same routines serve both sides: mm holds whole millimetres, inch
  // hundredths of an inch.
  SHORT OEMDEV::*mm;
  SHORT OEMDEV::*inch;
  bool back;
};
const Side kFront{kFrontEdit, kFrontSpin, kFrontRange, &OEMDEV::nBindingUp, &OEMDEV::nBindingUp_Inch, false};
const Side kBack{kBackEdit, kBackSpin, kBackRange, &OEMDEV::nBindingDown, &OEMDEV::nBindingDown_Inch, true};

using layoutdlg::Page;
using layoutdlg::Refused;
using layoutdlg::Settings;
using layoutdlg::StateOf;
void Hints(HWND dialog) { layoutdlg::Hints(dialog); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A whole number typed by the user, saturated rather than wrapped.
int32_t ParseWhole(const WCHAR *text) {
  char narrow[kTextMax] = {};
  // Characters outside ASCII become '?', since cutting them to a byte could produce a digit:
  // U+0131 would turn into '1'. The loop stops one short of the buffer to keep the final zero.
  for (size_t i = 0; i + 1 < sizeof narrow && text[i]; ++i) narrow[i] = text[i] < 128 ? char(text[i]) : '?';
  return Text_ParseIntA(narrow);
}

void FormatAmount(WCHAR *out, size_t capacity, int32_t value, bool inch) {
  if (inch) {
    Text_FormatHundredths(value, out, capacity);
  } else {
    vx::FormatChecked(out, capacity, u"%d", {int(value)});
  }
}

// ---- Limits.
void Limits(const OEMDEV *oem, bool back, int32_t &lo, int32_t &hi) {
  // The limits come back in the unit the settings hold at this moment, so a caller that changes
  // the unit must do so before asking.
  Cap_GetBindShiftRange(back, oem->byBindingUnit != 0, &lo, &hi);
}

void BuildRanges(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  const bool inch = oem->byBindingUnit != 0;
  for (const Side *side : {&kFront, &kBack}) {
    int32_t lo = 0, hi = 0;
    Limits(oem, side->back, lo, hi);
    WCHAR a[32] = {}, b[32] = {};
    FormatAmount(a, 32, lo, inch);
    FormatAmount(b, 32, hi, inch);
    const size_t la = std::char_traits<char16_t>::length(a), lb = std::char_traits<char16_t>::length(b);
    // Typing is limited to the longer of the two formatted ends, as the lower one may be longer:
    // limits of 5 and 30 allow two characters.
    SendDlgItemMessageW(dialog, side->edit, EM_LIMITTEXT, la > lb ? la : lb, 0);
    SendDlgItemMessageW(dialog, side->spin, UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
    WCHAR label[96] = {};
    // Hundredths are split into whole inches and a two-digit rest: 125 is shown as 1.25, and 5 as
    // 0.05.
    if (inch)
      vx::FormatChecked(label, 96, u"inch [%d.%02d...%d.%02d]", {int(lo / 100), int(lo % 100), int(hi / 100),
                                                                  int(hi % 100)});
    else
      vx::FormatChecked(label, 96, u"mm [%d...%d]", {int(lo), int(hi)});
    SetDlgItemTextW(dialog, side->range, label);
  }
}

void Show(HWND dialog, const Side &side) {
  const OEMDEV *oem = Settings(dialog);
  const bool inch = oem->byBindingUnit != 0;
  const int32_t value = inch ? oem->*side.inch : oem->*side.mm;
  WCHAR text[32] = {};
  FormatAmount(text, 32, value, inch);
  // The spin clips a position to its range, so BuildRanges must have run for the current unit
  // before this. Setting the text below raises EN_CHANGE, and OnEditChange then stores the shown
  // value again.
  SendDlgItemMessageW(dialog, side.spin, UDM_SETPOS32, 0, value);
  SetDlgItemTextW(dialog, side.edit, text);
}

// Reads one side's edit into both twins; false when nothing was stored.
bool Store(HWND dialog, const Side &side, bool clamp) {
  OEMDEV *oem = Settings(dialog);
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, side.edit, text, kTextMax);
  // An empty edit stores nothing even when clamping is asked for, so both fields keep their last
  // values.
  if (!text[0]) return false;
  int32_t lo = 0, hi = 0;
  Limits(oem, side.back, lo, hi);
  int32_t mm = 0, inch = 0;
  if (oem->byBindingUnit) {
    inch = Text_ParseHundredths(text);
    if (inch < lo || inch > hi) {
      // Without clamping, a value out of range leaves both fields untouched and the caller learns
      // of it through the result. With clamping, the nearer limit is stored, but the edit keeps
      // its old text until Show runs.
      if (!clamp) return false;
      inch = inch < lo ? lo : hi;
    }
    // The conversion goes through tenths of a millimetre: 100 hundredths are 25.4 mm, or 254
    // tenths, which rounds to 25 mm.
    mm = Unit_Div10Round(Unit_In100ToMm10Round(inch));
  } else {
    mm = ParseWhole(text);
    if (mm < lo || mm > hi) {
      if (!clamp) return false;
      mm = mm < lo ? lo : hi;
    }
    inch = Unit_Mm10ToIn100Round(mm * 10);
  }
  // Both fields are written together, so a later change of unit finds a matching value in the
  // other one.
  oem->*side.mm = static_cast<SHORT>(mm);
  oem->*side.inch = static_cast<SHORT>(inch);
  return true;
}

void CopyFrontToBack(OEMDEV *oem) {
  // Both units are copied, so the back side stays a matching pair whichever unit is shown.
  oem->nBindingDown = oem->nBindingUp;
  oem->nBindingDown_Inch = oem->nBindingUp_Inch;
}

void UpdateEnables(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  // A duplex value of 1 means one-sided. The back controls then stay off, and so does the check
  // box that links them to the front; in two-sided jobs the back controls are on while the link is
  // off.
  const bool simplex = oem->nDuplex == 1;
  Dlg_EnableItem(dialog, kSame, !simplex);
  for (int id : {kBackLabel, kBackEdit, kBackSpin, kBackRange})
    Dlg_EnableItem(dialog, id, !simplex && !oem->bBindingSame);
}

void SetButtons(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  // CheckRadioButton clears the whole id range it is given, which works because the two ids of a
  // pair are adjacent. OnEditChange reads these buttons to learn the unit, so they must be set
  // before Show raises EN_CHANGE.
  CheckRadioButton(dialog, kMm, kInch, oem->byBindingUnit ? kInch : kMm);
  CheckRadioButton(dialog, kParallel, kStretch, oem->nBindingMode ? kStretch : kParallel);
  Dlg_SetCheck(dialog, kSame, oem->bBindingSame ? 1 : 0);
}

// ---- Changes.
void OnEditChange(HWND dialog, const Side &side) {
  layoutdlg::State *s = StateOf(dialog);
  OEMDEV *oem = Settings(dialog);
  if (!s || !oem) return;
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, side.edit, text, kTextMax);
  const bool mm = Checked(dialog, kMm);
  Dlg_FilterNumericEdit(dialog, side.edit, text, 0, mm ? 0 : 1);
  const int32_t value = mm ? ParseWhole(text) : Text_ParseHundredths(text);
  // The flag covers a single change: that change leaves the spin position alone and clears the
  // flag, while an unflagged change moves the spin to the typed value.
  if (s->spinWrites) s->spinWrites = false;
  else SendDlgItemMessageW(dialog, side.spin, UDM_SETPOS32, 0, value);
  // Not clamped, because a number may be half typed. With limits of 5 and 30, the 1 on the way to
  // 15 stores nothing, and the last accepted value stays until the 5 follows.
  Store(dialog, side, false);
  // Setting the back edit raises its own EN_CHANGE, which stores the back fields. The test on
  // side.back stops that second change from being passed on again.
  if (!side.back && oem->bBindingSame) SetDlgItemTextW(dialog, kBackEdit, text);
}

bool OnSpin(HWND dialog, const NMHDR *header) {
  if (!header || header->code != static_cast<UINT>(UDN_DELTAPOS)) return false;
  const Side *side = header->idFrom == UINT_PTR(kFrontSpin) ? &kFront
                     : header->idFrom == UINT_PTR(kBackSpin) ? &kBack : nullptr;
  if (!side) return false;
  auto inches = [](int32_t v, WCHAR *out, size_t capacity) { FormatAmount(out, capacity, v, true); };
  auto millimetres = [](int32_t v, WCHAR *out, size_t capacity) { FormatAmount(out, capacity, v, false); };
  // The unary plus turns each lambda into a plain function pointer, so both branches have one
  // type.
  return layoutdlg::SpinBuddy(dialog, header, side->edit, Checked(dialog, kMm) ? +millimetres : +inches);
}

void OnUnit(HWND dialog, int id) {
  OEMDEV *oem = Settings(dialog);
  // Both edits still hold text in the old unit, so they must be read before byBindingUnit changes;
  // afterwards the same digits would be taken for the other unit.
  Store(dialog, kFront, true);
  Store(dialog, kBack, true);
  const BYTE old = oem->byBindingUnit;
  oem->byBindingUnit = Checked(dialog, kMm) ? 0 : 1;
  // On refusal both the field and the radio buttons go back. The steps below still run and redraw
  // everything in the unit that is now in force.
  if (Refused(dialog, id)) {
    oem->byBindingUnit = old;
    CheckRadioButton(dialog, kMm, kInch, old ? kInch : kMm);
  }
  Hints(dialog);
  BuildRanges(dialog);
  Show(dialog, kFront);
  Show(dialog, kBack);
  // The converted values may lie outside the limits of the new unit, so they are read back with
  // clamping and shown again. This also derives the other unit's field from the rounded value:
  // 1.00 inch becomes 25 mm, and 25 mm gives 98 hundredths, so switching back shows 0.98.
  Store(dialog, kFront, true);
  Store(dialog, kBack, true);
  Show(dialog, kFront);
  Show(dialog, kBack);
  UpdateEnables(dialog);
}

void OnSame(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const BYTE old = oem->bBindingSame;
  oem->bBindingSame = Checked(dialog, kSame) ? 1 : 0;
  if (Refused(dialog, kSame)) {
    oem->bBindingSame = old;
    Dlg_SetCheck(dialog, kSame, old ? 1 : 0);
  }
  Hints(dialog);
  // Switching the link off copies nothing: the back side keeps its present values as the starting
  // point for its own setting.
  if (oem->bBindingSame) CopyFrontToBack(oem);
  Show(dialog, kBack);
  UpdateEnables(dialog);
}

void OnMode(HWND dialog, int id) {
  OEMDEV *oem = Settings(dialog);
  const BYTE old = oem->nBindingMode;
  oem->nBindingMode = Checked(dialog, kParallel) ? 0 : 1;
  if (Refused(dialog, id)) {
    oem->nBindingMode = old;
    CheckRadioButton(dialog, kParallel, kStretch, old ? kStretch : kParallel);
  }
  Hints(dialog);
  UpdateEnables(dialog);
  // The picture depends on the mode, so it has to be painted again. After a refusal it is drawn
  // with the restored mode.
  InvalidateRect(GetDlgItem(dialog, kPicture), nullptr, TRUE);
}

// The range message of a side: the model's texts 2 and 40 (millimetres) or
// 41 (inches) with the side's limits, formatted only where the texts take
// exactly those numbers.
void RangeMessage(HWND dialog, const Side &side) {
  const OEMDEV *oem = Settings(dialog);
  int32_t lo = 0, hi = 0;
  Limits(oem, side.back, lo, hi);
  if (oem->byBindingUnit)
    layoutdlg::RangeMessage(dialog, 41, {int(lo / 100), int(lo % 100), int(hi / 100), int(hi % 100)}, side.edit);
  else
    layoutdlg::RangeMessage(dialog, 40, {int(lo), int(hi)}, side.edit);
}

void OnOk(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  // The unit has to be settled first, since Store reads the texts and asks for the limits by it.
  oem->byBindingUnit = Checked(dialog, kMm) ? 0 : 1;
  oem->bBindingSame = Checked(dialog, kSame) ? 1 : 0;
  // An empty or out-of-range edit gives the range message and leaves the dialog open. Nothing is
  // clamped here, so a wrong number is not silently replaced on closing.
  if (!Store(dialog, kFront, false)) return RangeMessage(dialog, kFront);
  // With the link on, the back edit is not read at all; its fields are taken from the front just
  // stored.
  if (oem->bBindingSame) CopyFrontToBack(oem);
  else if (!Store(dialog, kBack, false)) return RangeMessage(dialog, kBack);
  oem->nBindingMode = Checked(dialog, kParallel) ? 0 : 1;
  EndDialog(dialog, IDOK);
}

void OnDefault(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  Dlg_FocusItem(dialog, kDefault);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(Page(dialog));
  // Without defaults the settings stay as they are.
  if (!def) return;
  oem->nBindingMode = def->nBindingMode;
  oem->bBindingSame = def->bBindingSame;
  oem->nBindingUp = def->nBindingUp;
  oem->nBindingDown = def->nBindingDown;
  // The inch fields are worked out from the default millimetres and not taken from the default's
  // own inch fields: 10 mm are 100 tenths, which gives 39 hundredths.
  oem->nBindingUp_Inch = static_cast<SHORT>(Unit_Mm10ToIn100Round(oem->nBindingUp * 10));
  oem->nBindingDown_Inch = static_cast<SHORT>(Unit_Mm10ToIn100Round(oem->nBindingDown * 10));
  if (oem->bBindingSame) CopyFrontToBack(oem);
  oem->byBindingUnit = def->byBindingUnit;
  // The order matters: the buttons tell OnEditChange the unit, the ranges bound the spins, and
  // Show then relies on both.
  SetButtons(dialog);
  BuildRanges(dialog);
  Show(dialog, kFront);
  Show(dialog, kBack);
  Refused(dialog, 0);
  Hints(dialog);
  UpdateEnables(dialog);
}

void OnHelp(HWND dialog) {
  const PageContext *page = Page(dialog);
  const DWORD clip = page ? ClipTest_IsEnabled(Sheet_GetPrinterHandle(page)) : 0;
  // A nonzero clip value replaces the help window with checks of the dialog's items. The third
  // argument follows the kind of control: 0 for frames and labels, 3 for radio buttons and the
  // check box, 1 for push buttons.
  if (!clip) {
    Help_Show(dialog, HELP_CONTEXT, kHelpContext);
    return;
  }
  for (int id : {int(kModeGroup), int(kUnitGroup)}) ClipTest_CheckItem(dialog, id, 0, 0, clip);
  for (int id : {int(kParallel), int(kStretch), int(kMm), int(kInch), int(kSame)})
    ClipTest_CheckItem(dialog, id, 3, 0, clip);
  for (int id : {int(kFrontLabel), int(kFrontRange), int(kBackLabel), int(kBackRange)})
    ClipTest_CheckItem(dialog, id, 0, 0, clip);
  for (int id : {int(IDOK), int(IDCANCEL), int(kDefault), int(kHelp)}) ClipTest_CheckItem(dialog, id, 1, 0, clip);
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  // Notifications can arrive while the dialog has no state, and the handlers below use the
  // settings without checking them.
  if (!StateOf(dialog)) return false;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    if (id == kFrontEdit) OnEditChange(dialog, kFront);
    else if (id == kBackEdit) OnEditChange(dialog, kBack);
    else return false;
    return true;
  }
  // BN_CLICKED is 0, the code that Enter and Escape also carry when the dialog manager sends them
  // as IDOK and IDCANCEL, so they pass this test too.
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: OnOk(dialog); return true;
    case IDCANCEL: Popup_OnCancel(dialog, Page(dialog)); return true;
    case kHelp: OnHelp(dialog); return false;
    case kDefault: OnDefault(dialog); return true;
    case kMm:
    case kInch: OnUnit(dialog, id); return true;
    case kParallel:
    case kStretch: OnMode(dialog, id); return true;
    case kSame: OnSame(dialog); return true;
    default: return false;
  }
}

void DrawPicture(HWND dialog, const DRAWITEMSTRUCT *item) {
  const OEMDEV *oem = Settings(dialog);
  // Without a current model context the paper rules are asked with a null capability pointer.
  const CmnDevCap *cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  const int o = Paper_GetEffectiveOrientation(cap, oem->nOrientation, oem);
  const int picture = BindingMargin_PictureId(oem->nBindingMode, o, Paper_GetBindingCode(cap, oem->nOrientation, oem));
  HMODULE module = Module_GetImageResModule();
  HBITMAP image = module ? LoadBitmapW(module, MAKEINTRESOURCEW(picture)) : nullptr;
  HBITMAP mask = module ? LoadBitmapW(module, MAKEINTRESOURCEW(BindingMargin_MaskId(picture))) : nullptr;
  // Nothing is drawn unless both bitmaps load. The image's size is used for both copies.
  if (image && mask) {
    BITMAP bm{};
    GetObjectW(image, sizeof bm, &bm);
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, mask);
    // The AND copy keeps the background where the mask is white and blackens it where the mask is
    // black. The XOR copy then puts the image into the blackened area and leaves the background
    // alone where the image is black.
    BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCINVERT);
    // The old bitmap goes back in first, because a bitmap still selected into a device context
    // cannot be deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  // Freed one by one, so a bitmap is also released when its partner failed to load.
  for (HBITMAP b : {image, mask})
    if (b) DeleteObject(b);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  layoutdlg::State *s = layoutdlg::Open(dialog, lParam, kBindingDialogId, CT_Dlg_SetBindShift);
  OEMDEV *oem = Settings(dialog);
  if (!oem) return;
  Refused(dialog, 0);
  Hints(dialog);
  layoutdlg::KeepBackup(dialog);
  // One-sided jobs have no back side of their own (after the backup, so
  // Cancel brings the old back margin back).
  if (oem->nDuplex == 1) {
    oem->bBindingSame = 1;
    CopyFrontToBack(oem);
  }
  // Cleared before the first Show, whose EN_CHANGE would otherwise use up a flag left set.
  s->spinWrites = false;
  SendDlgItemMessageW(dialog, kFrontSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kFrontEdit)), 0);
  SendDlgItemMessageW(dialog, kBackSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kBackEdit)), 0);
  SendDlgItemMessageW(dialog, kFrontSpin, UDM_SETBASE, 10, 0);
  SendDlgItemMessageW(dialog, kBackSpin, UDM_SETBASE, 10, 0);
  SetButtons(dialog);
  BuildRanges(dialog);
  Show(dialog, kFront);
  Show(dialog, kBack);
  UpdateEnables(dialog);
  // Comes last, because UpdateEnables just above may enable controls that are in this list.
  layoutdlg::LockReadOnly(dialog, kLocked, std::size(kLocked));
}

}  // namespace

// The id is a block start plus an offset of 0 to 2 chosen by the edge code. Portrait starts at
// 1024 or 1030 and other orientations at 1027 or 1033, the higher one for a nonzero mode. Mode 1,
// orientation 2 and edge 5 give 1033 + 1 = 1034. Edge 7 in portrait and edge 3 otherwise are
// marked by -1 and have ids of their own. Unlisted edge codes get offset 0.
int BindingMargin_PictureId(int mode, int orientation, int edge) {
  const bool portrait = orientation == 1;
  int base;
  if (portrait) {
    base = edge == 1 || edge == 16 ? 1 : edge == 6 || edge == 17 ? 2 : edge == 7 ? -1 : 0;
    if (base < 0) return mode ? 1078 : 1074;
    return (mode ? 1030 : 1024) + base;
  }
  base = edge == 2 || edge == 17 ? 2 : edge == 5 || edge == 16 ? 1 : edge == 3 ? -1 : 0;
  if (base < 0) return mode ? 1080 : 1076;
  return (mode ? 1033 : 1027) + base;
}

// Pictures 1024 to 1035 have their masks 12 higher, at 1036 to 1047. From 1074 on, picture and
// mask alternate, which is why those picture ids go up in twos: 1076 has mask 1077.
int BindingMargin_MaskId(int pictureId) { return pictureId >= 1074 ? pictureId + 1 : pictureId + 12; }

INT_PTR CALLBACK BindingMarginDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first, WM_INITDIALOG and WM_DESTROY included. If it takes
  // one, the code below does not run for that message.
  if (quality::OfferToDeviceHook(kBindingDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_NOTIFY: return StateOf(dialog) && OnSpin(dialog, reinterpret_cast<const NMHDR *>(lParam)) ? TRUE : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!StateOf(dialog) || !item) return FALSE;
      if (item->CtlID == UINT(kBackIcon)) return Popup_PlaceHintIcon(dialog, item), TRUE;
      if (item->CtlID == UINT(kPicture)) DrawPicture(dialog, item);
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kHelpTable); return FALSE;
    case WM_DESTROY: layoutdlg::Close(dialog); return FALSE;
    default: return FALSE;
  }
}
