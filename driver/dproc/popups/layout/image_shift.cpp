// Image Shift Setting: how far the printed image moves on the front and the
// back of the sheet, horizontally and vertically, in tenths of a millimetre
// or thousandths of an inch (each stored in both units); whether the driver
// or the printer's own setting applies; and whether the back follows the
// front.  The dialog edits the sheet's private section in place; Cancel
// restores the section as it was when the dialog opened.
#include <cstdlib>
#include <cstring>

#include <commctrl.h>

#include "context/model_context.h"
#include "context/ui_type.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "layout/layout_dialog.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "ranges/ranges.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"

namespace {

// The two radios of a pair must keep adjacent ids: CheckRadioButton clears the whole range from
// the first id to the last before it checks one. The ids of the edits, spins and labels stand in
// the Amount objects below.
enum : int {
  kSettingGroup = 1412, kDriver = 1244, kPrinter = 1245, kUnitGroup = 1409, kMm = 1240, kInch = 1241,
  kFrontGroup = 1262, kFrontLeft = 1246, kFrontRight = 1247, kFrontUp = 1248, kFrontDown = 1249,
  kBackGroup = 1263, kBackLeft = 1250, kBackRight = 1251, kBackUp = 1252, kBackDown = 1253, kAuto = 1607,
  kStopIcon = 1425, kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 2391;
constexpr int kTextMax = 64;

// Pairs of control id and help context, closed by 0, 0. An edit, its spin and its range label
// share one context, so 1258, 1259 and 1257 all lead to 2620.
const DWORD kHelpTable[] = {1412, 2560, 1244, 2570, 1245, 2580, 1262, 2590, 1246, 2600, 1250, 2600, 1247, 2610,
                            1251, 2610, 1258, 2620, 1259, 2620, 1257, 2620, 1248, 2630, 1252, 2630, 1249, 2640,
                            1253, 2640, 1269, 2650, 1256, 2650, 1261, 2650, 1263, 2680, 1265, 2690, 1266, 2690,
                            1264, 2690, 1363, 2450, 1649, 2450, 1268, 2450, 1607, 2700, 1409, 2460, 1240, 2460,
                            1241, 2460, 1069, DWORD(-1), 1032, 9510, 0, 0};

// One amount: its controls, its side and axis, and its limits.
struct Amount {
  int edit, spin, label;
  // A pointer to member picks the front or the back side, so the same code serves all four
  // amounts; the flag below picks nY over nX within that side.
  ImgShiftSide OEMDEV::*side;
  bool vertical;
  // The limits are functions, called at each use, and not numbers fixed when these objects are
  // built. They are passed on as the millimetre limits, from which ImgShift_GetRange makes the
  // range for either unit.
  int32_t (*min)();
  int32_t (*max)();
};
const Amount kFrontH{1258, 1259, 1257, &OEMDEV::ImgShiftFronSide, false, Cap_GetImgShiftMfpFrontHMin,
                     Cap_GetImgShiftMfpFrontHMax};
const Amount kFrontV{1269, 1256, 1261, &OEMDEV::ImgShiftFronSide, true, Cap_GetImgShiftMfpFrontVMin,
                     Cap_GetImgShiftMfpFrontVMax};
const Amount kBackH{1265, 1266, 1264, &OEMDEV::ImgShiftBackSide, false, Cap_GetImgShiftMfpBackHMin,
                    Cap_GetImgShiftMfpBackHMax};
const Amount kBackV{1363, 1649, 1268, &OEMDEV::ImgShiftBackSide, true, Cap_GetImgShiftMfpBackVMin,
                    Cap_GetImgShiftMfpBackVMax};
// The fronts stand before the backs, and OnOk checks in this order, so the first amount out of
// range here is the one the user is told about.
const Amount *const kAmounts[] = {&kFrontH, &kFrontV, &kBackH, &kBackV};

// The ids of this list and the next two that UpdateEnables switches also stand in kLocked. A
// control added to one of them belongs in kLocked too, or a read-only sheet would leave it
// enabled.
const int kUnitIds[] = {kUnitGroup, kMm, kInch};
const int kFrontIds[] = {kFrontGroup, kFrontLeft, kFrontRight, 1258, 1259, 1257, kFrontUp, kFrontDown, 1269, 1256, 1261};
const int kBackIds[] = {kBackGroup, kBackLeft, kBackRight, 1265, 1266, 1264, kBackUp, kBackDown, 1363, 1649, 1268};
const int kLocked[] = {kSettingGroup, kDriver, kPrinter, kUnitGroup, kMm, kInch, kFrontGroup, kFrontLeft, kFrontRight,
                       1258, 1259, 1257, kFrontUp, kFrontDown, 1269, 1256, 1261, kBackGroup, kBackLeft, kBackRight,
                       1265, 1266, 1264, kBackUp, kBackDown, 1363, 1649, 1268, kAuto, kDefault};

using layoutdlg::Page;
using layoutdlg::Refused;
using layoutdlg::Settings;
using layoutdlg::StateOf;
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The settings are a packed record: a side is copied in and out by value,
// never reached through a reference.
ImgShiftSide SideOf(const OEMDEV *oem, ImgShiftSide OEMDEV::*side) {
  ImgShiftSide v;
  std::memcpy(&v, &(oem->*side), sizeof v);
  return v;
}
// Overwrites the whole side, so a caller that means to change one field has to start from a copy
// made by SideOf; otherwise the other fields of the side are lost.
void SetSide(OEMDEV *oem, ImgShiftSide OEMDEV::*side, const ImgShiftSide &v) {
  std::memcpy(&(oem->*side), &v, sizeof v);
}

SHORT Mm(const OEMDEV *oem, const Amount &a) {
  const ImgShiftSide s = SideOf(oem, a.side);
  return a.vertical ? s.nY : s.nX;
}
SHORT Inch(const OEMDEV *oem, const Amount &a) {
  const ImgShiftSide s = SideOf(oem, a.side);
  return a.vertical ? s.nY_Inch : s.nX_Inch;
}

// The unit-switch flags of a unit click: the unit the user moves to.
struct Switch {
  // Both false means an ordinary store, as on typing and on OK; OnUnit sets one of them.
  bool toMm = false, toInch = false;
};

// Conversions rounded half away from zero, so that a shift to the left or
// up converts as far as the same shift to the right or down.
int32_t ToInch(int32_t mm) { return mm < 0 ? -Unit_Mm10ToIn1000Round(-mm) : Unit_Mm10ToIn1000Round(mm); }
int32_t ToMm(int32_t inch) { return inch < 0 ? -Unit_In1000ToMm10Round(-inch) : Unit_In1000ToMm10Round(inch); }

}  // namespace

// Builds a label of the form mm[lo...hi] or inch[lo...hi]. The flag picks the unit's name and the
// number format but converts nothing, so both limits must already be in that unit.
void ImgShift_FormatRangeLabel(int32_t lo, int32_t hi, bool inch, WCHAR *out, size_t capacity) {
  WCHAR a[32] = {}, b[32] = {};
  (inch ? Text_FormatThousandths : Text_FormatTenths)(lo, a, 32);
  (inch ? Text_FormatThousandths : Text_FormatTenths)(hi, b, 32);
  vx::FormatChecked(out, capacity, u"%s[%s...%s]", {inch ? u"inch" : u"mm", a, b});
}

// Reads the text in the unit the settings hold and works out the amount in both units. Returns 1
// when it has written both outputs, and 0 when it has written neither. With clamp off, an amount
// outside the current unit's range is refused; with clamp on, it is moved to the nearer limit. The
// unit flags restrict the call to the clean-up before a unit change.
int ImgShift_StoreAmount(OEMDEV *oem, int32_t mmMin, int32_t mmMax, const WCHAR *text, bool clamp, bool toMm,
                         bool toInch, SHORT *mmOut, SHORT *inchOut) {
  const bool storedInch = oem->byImageShiftUnit != 0;
  int32_t lo = 0, hi = 0, ilo = 0, ihi = 0;
  ImgShift_GetRange(mmMin, mmMax, false, &lo, &hi);
  ImgShift_GetRange(mmMin, mmMax, true, &ilo, &ihi);
  if (toMm || toInch) {
    // Before a unit change only amounts outside the stored unit's range are
    // stored (clamped), and only when the change leaves that unit.
    const int32_t slo = storedInch ? ilo : lo, shi = storedInch ? ihi : hi;
    // A range of 0 to 0 offers nothing to clamp to, so a unit change leaves such an amount alone.
    if (slo == 0 && shi == 0) return 0;
    const int32_t v = storedInch ? Text_ParseThousandths(text) : Text_ParseTenths(text);
    // With millimetres stored, only a move to inches leaves the unit. A click on the unit already
    // in use gives false here, and nothing is stored.
    const bool away = storedInch ? toMm : toInch;
    if ((v >= slo && v <= shi) || !away) return 0;
  }
  int32_t mm = 0, inch = 0;
  if (!storedInch) {
    mm = Text_ParseTenths(text);
    inch = ToInch(mm);
    bool inchClamped = false;
    // The inch value is held to its own limits even with clamp off, since the user typed
    // millimetres and rounding alone can push the converted value past the inch limit. An inch
    // range of 0 to 0 is taken as no limit.
    if ((ilo || ihi) && (inch < ilo || inch > ihi)) {
      inch = inch < ilo ? ilo : ihi;
      inchClamped = true;
    }
    if (mm < lo || mm > hi) {
      if (!clamp) return 0;
      mm = mm < lo ? lo : hi;
      // An inch value already clamped is kept. Say the limits are 0 to 500 and 0 to 1950: an entry
      // of 600 converts to 2362, which becomes 1950, and the millimetres become 500. Converting
      // 500 again would give 1969, beyond the inch limit.
      if (!inchClamped) inch = ToInch(mm);
    }
  } else {
    inch = Text_ParseThousandths(text);
    mm = ToMm(inch);
    if (inch < ilo || inch > ihi) {
      if (!clamp) return 0;
      inch = inch < ilo ? ilo : ihi;
      // The millimetres are derived again from the clamped inches, so that the two stored values
      // still describe the same shift.
      mm = ToMm(inch);
    }
  }
  *mmOut = static_cast<SHORT>(mm);
  *inchOut = static_cast<SHORT>(inch);
  return 1;
}

namespace {

// Works on a copy of the side: the two references point into that copy, and it is written back
// only when ImgShift_StoreAmount accepts the text. On false the settings are unchanged, which OnOk
// takes as an amount out of range.
bool StoreAmount(HWND dialog, const Amount &a, bool clamp, Switch sw = {}) {
  OEMDEV *oem = Settings(dialog);
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, a.edit, text, kTextMax);
  ImgShiftSide side = SideOf(oem, a.side);
  SHORT &mm = a.vertical ? side.nY : side.nX;
  SHORT &inch = a.vertical ? side.nY_Inch : side.nX_Inch;
  if (ImgShift_StoreAmount(oem, a.min(), a.max(), text, clamp, sw.toMm, sw.toInch, &mm, &inch) == 0) return false;
  SetSide(oem, a.side, side);
  return true;
}

// Sets the limits of all four amounts for the unit in use: the length of the text, the range of
// the spin and the label. It has to follow a change of byImageShiftUnit.
void ShowRanges(HWND dialog) {
  const bool inch = Settings(dialog)->byImageShiftUnit != 0;
  for (const Amount *a : kAmounts) {
    int32_t lo = 0, hi = 0;
    ImgShift_GetRange(a->min(), a->max(), inch, &lo, &hi);
    WCHAR x[32] = {}, y[32] = {}, label[260] = {};
    (inch ? Text_FormatThousandths : Text_FormatTenths)(lo, x, 32);
    (inch ? Text_FormatThousandths : Text_FormatTenths)(hi, y, 32);
    const size_t lx = std::char_traits<char16_t>::length(x), ly = std::char_traits<char16_t>::length(y);
    // The edit takes as many characters as the longer of the two formatted limits; limits of 3 and
    // 4 characters allow 4.
    SendDlgItemMessageW(dialog, a->edit, EM_LIMITTEXT, lx > ly ? lx : ly, 0);
    SendDlgItemMessageW(dialog, a->spin, UDM_SETRANGE32, WPARAM(lo), LPARAM(hi));
    ImgShift_FormatRangeLabel(lo, hi, inch, label, 260);
    SetDlgItemTextW(dialog, a->label, label);
  }
}

void ShowAmount(HWND dialog, const Amount &a) {
  OEMDEV *oem = Settings(dialog);
  const bool inch = oem->byImageShiftUnit != 0;
  const int32_t v = inch ? Inch(oem, a) : Mm(oem, a);
  WCHAR text[32] = {};
  (inch ? Text_FormatThousandths : Text_FormatTenths)(v, text, 32);
  // Changing the text makes the edit send EN_UPDATE while SetDlgItemTextW is still running. The
  // flag tells OnAmountEdit not to move the spin from there; the spin is set once, below, and the
  // flag is cleared in case no notification came.
  if (layoutdlg::State *s = StateOf(dialog)) s->spinWrites = true;
  SetDlgItemTextW(dialog, a.edit, text);
  if (layoutdlg::State *s = StateOf(dialog)) s->spinWrites = false;
  SendDlgItemMessageW(dialog, a.spin, UDM_SETPOS32, 0, v);
}

// Shows the stored choices. A value other than 1 falls to the first button of its pair. Checking a
// button by code sends no BN_CLICKED, so this does not run OnChoice again.
void ShowButtons(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  CheckRadioButton(dialog, kDriver, kPrinter, oem->nImgShiftSetting == 1 ? kPrinter : kDriver);
  CheckRadioButton(dialog, kMm, kInch, oem->byImageShiftUnit ? kInch : kMm);
  CheckRadioButton(dialog, kFrontLeft, kFrontRight, oem->ImgShiftFronSide.byHShift == 1 ? kFrontRight : kFrontLeft);
  CheckRadioButton(dialog, kFrontUp, kFrontDown, oem->ImgShiftFronSide.byVShift == 1 ? kFrontDown : kFrontUp);
  CheckRadioButton(dialog, kBackLeft, kBackRight, oem->ImgShiftBackSide.byHShift == 1 ? kBackRight : kBackLeft);
  CheckRadioButton(dialog, kBackUp, kBackDown, oem->ImgShiftBackSide.byVShift == 1 ? kBackDown : kBackUp);
  Dlg_SetCheck(dialog, kAuto, oem->bImgShiftBackAuto ? 1 : 0);
}

// The ranges come before the amounts, because an up-down control limits a new position to the
// range it has at that moment.
void ShowAll(HWND dialog) {
  ShowButtons(dialog);
  ShowRanges(dialog);
  for (const Amount *a : kAmounts) ShowAmount(dialog, *a);
}

// The unit and front controls follow the driver or printer choice. The back also needs nDuplex to
// be other than 1, and its own amounts need the automatic setting off. LockReadOnly comes last, so
// that the enabling above it cannot undo the lock.
void UpdateEnables(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  const bool printer = oem->nImgShiftSetting == 1;
  for (int id : kUnitIds) Dlg_EnableItem(dialog, id, !printer);
  for (int id : kFrontIds) Dlg_EnableItem(dialog, id, !printer);
  Dlg_EnableItem(dialog, kAuto, !printer && oem->nDuplex != 1);
  for (int id : kBackIds) Dlg_EnableItem(dialog, id, !printer && !oem->bImgShiftBackAuto && oem->nDuplex != 1);
  layoutdlg::LockReadOnly(dialog, kLocked, std::size(kLocked));
}

// The back side follows the front while "Back Side Auto Setting" is on:
// the amounts as they are, the horizontal direction mirrored.
void FollowFront(HWND dialog, int id) {
  if (!Checked(dialog, kAuto)) return;
  OEMDEV *oem = Settings(dialog);
  const ImgShiftSide front = SideOf(oem, &OEMDEV::ImgShiftFronSide);
  ImgShiftSide back = SideOf(oem, &OEMDEV::ImgShiftBackSide);
  const auto storeBack = [&] { SetSide(oem, &OEMDEV::ImgShiftBackSide, back); };
  const bool inch = oem->byImageShiftUnit != 0;
  if (id == 0 || id == kFrontH.edit) {
    // The comparison uses the unit in use, but both units are copied, so the back takes over the
    // front's exact pair without converting it again. Showing the back amount may call
    // OnAmountEdit, which comes back here only for a front edit, so the calls end there.
    if (inch ? back.nX_Inch != front.nX_Inch : back.nX != front.nX) {
      back.nX = front.nX;
      back.nX_Inch = front.nX_Inch;
      storeBack();
      ShowAmount(dialog, kBackH);
      Refused(dialog, kBackH.edit);
    }
  }
  if (id == 0 || id == kFrontV.edit) {
    if (inch ? back.nY_Inch != front.nY_Inch : back.nY != front.nY) {
      back.nY = front.nY;
      back.nY_Inch = front.nY_Inch;
      storeBack();
      ShowAmount(dialog, kBackV);
      Refused(dialog, kBackV.edit);
    }
  }
  if (id == 0 || id == kFrontLeft || id == kFrontRight) {
    // Left on the front (0) becomes right on the back (1), and right becomes left, whereas up and
    // down are carried over unchanged further on.
    const BYTE mirrored = front.byHShift == 0 ? 1 : 0;
    if (back.byHShift != mirrored) {
      back.byHShift = mirrored;
      storeBack();
      CheckRadioButton(dialog, kBackLeft, kBackRight, mirrored == 1 ? kBackRight : kBackLeft);
      Refused(dialog, kBackLeft);
      Refused(dialog, kBackRight);
    }
  }
  if (id == 0 || id == kFrontUp || id == kFrontDown) {
    const BYTE same = front.byVShift ? 1 : 0;
    if (back.byVShift != same) {
      back.byVShift = same;
      storeBack();
      CheckRadioButton(dialog, kBackUp, kBackDown, same == 1 ? kBackDown : kBackUp);
      Refused(dialog, kBackUp);
      Refused(dialog, kBackDown);
    }
  }
  layoutdlg::Hints(dialog);
}

void OnInitDialog(HWND dialog, LPARAM parameter) {
  layoutdlg::Open(dialog, parameter, kImageShiftDialogId, CT_Dlg_SetImgShiftMFP);
  OEMDEV *oem = Settings(dialog);
  if (!oem) return;
  ShowAll(dialog);
  Refused(dialog, 0);
  layoutdlg::Hints(dialog);
  UpdateEnables(dialog);
  // Kept after the controls are filled and the constraints checked, so whatever those steps write
  // to the section is part of what Cancel restores.
  layoutdlg::KeepBackup(dialog);
  // The choice between the driver's and the printer's own setting only on
  // models whose printers keep one.
  const CmnDevCap *cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  if (!cap || !cap->bCapImageShift_SwitchSetup)
    for (int id : {int(kSettingGroup), int(kDriver), int(kPrinter)}) Dlg_ShowItem(dialog, id, 0);
}

// Runs on each change of the text: filters the input, moves the spin along and stores the amount
// without clamping. An entry out of range for the moment is therefore left in the edit, while the
// settings keep the last accepted amount. A change on the front is then passed to the back.
void OnAmountEdit(HWND dialog, const Amount &a) {
  layoutdlg::State *s = StateOf(dialog);
  if (!s) return;
  WCHAR text[kTextMax] = {};
  GetDlgItemTextW(dialog, a.edit, text, kTextMax);
  const bool inch = Checked(dialog, kInch);
  Dlg_FilterNumericEdit(dialog, a.edit, text, 1, 1);
  const int32_t v = inch ? Text_ParseThousandths(text) : Text_ParseTenths(text);
  // The flag is used up by one notification, so a change the user types afterwards moves the spin
  // again.
  if (s->spinWrites) s->spinWrites = false;
  else SendDlgItemMessageW(dialog, a.spin, UDM_SETPOS32, 0, v);
  StoreAmount(dialog, a, false);
  if (&a == &kFrontH || &a == &kFrontV) FollowFront(dialog, a.edit);
}

// Finds the amount whose spin sent the notification and lets SpinBuddy handle its edit in the
// format of the checked unit. Other notifications and unknown spins return false.
bool OnSpin(HWND dialog, const NMHDR *header) {
  if (!header || header->code != static_cast<UINT>(UDN_DELTAPOS)) return false;
  const Amount *a = nullptr;
  for (const Amount *each : kAmounts)
    if (header->idFrom == UINT_PTR(each->spin)) a = each;
  if (!a) return false;
  return layoutdlg::SpinBuddy(dialog, header, a->edit, Checked(dialog, kInch) ? Text_FormatThousandths : Text_FormatTenths);
}

// A choice of a radio button or the check box: kept unless the constraint
// engine refuses it.
void OnChoice(HWND dialog, int id) {
  OEMDEV *oem = Settings(dialog);
  // A copy of the whole section from before the click. After a refusal only the six choices this
  // function can change are taken from it, so other fields are not rolled back.
  const OEMDEV before = *oem;
  switch (id) {
    case kDriver:
    case kPrinter: oem->nImgShiftSetting = Checked(dialog, kDriver) ? 0 : 1; break;
    case kFrontLeft:
    case kFrontRight: oem->ImgShiftFronSide.byHShift = Checked(dialog, kFrontLeft) ? 0 : 1; break;
    case kFrontUp:
    case kFrontDown: oem->ImgShiftFronSide.byVShift = Checked(dialog, kFrontUp) ? 0 : 1; break;
    case kBackLeft:
    case kBackRight: oem->ImgShiftBackSide.byHShift = Checked(dialog, kBackLeft) ? 0 : 1; break;
    case kBackUp:
    case kBackDown: oem->ImgShiftBackSide.byVShift = Checked(dialog, kBackUp) ? 0 : 1; break;
    case kAuto: oem->bImgShiftBackAuto = Checked(dialog, kAuto) ? 1 : 0; break;
    default: return;
  }
  if (Refused(dialog, id)) {
    oem->nImgShiftSetting = before.nImgShiftSetting;
    oem->ImgShiftFronSide.byHShift = before.ImgShiftFronSide.byHShift;
    oem->ImgShiftFronSide.byVShift = before.ImgShiftFronSide.byVShift;
    oem->ImgShiftBackSide.byHShift = before.ImgShiftBackSide.byHShift;
    oem->ImgShiftBackSide.byVShift = before.ImgShiftBackSide.byVShift;
    oem->bImgShiftBackAuto = before.bImgShiftBackAuto;
    ShowButtons(dialog);
  }
  layoutdlg::Hints(dialog);
  UpdateEnables(dialog);
  // This comes after a possible rollback, so the back follows what was finally kept. For the check
  // box the id 0 brings over the whole front; if the box was cleared, FollowFront returns at once
  // and the back keeps its last values.
  if (id == kFrontLeft || id == kFrontRight || id == kFrontUp || id == kFrontDown) FollowFront(dialog, id);
  if (id == kAuto) FollowFront(dialog, 0);
}

void OnUnit(HWND dialog, int id) {
  OEMDEV *oem = Settings(dialog);
  const Switch sw{id == kMm, id == kInch};
  // This pass must run before the unit is changed, because the stored unit decides how the texts
  // are read. Going from millimetres to inches, an entry of 60.0 over a limit of 50.0 is stored as
  // 500 with its matching inches, while an entry within its range is passed over.
  for (const Amount *a : kAmounts) StoreAmount(dialog, *a, true, sw);
  const BYTE old = oem->byImageShiftUnit;
  oem->byImageShiftUnit = Checked(dialog, kMm) ? 0 : 1;
  if (Refused(dialog, id)) {
    oem->byImageShiftUnit = old;
    CheckRadioButton(dialog, kMm, kInch, old ? kInch : kMm);
  }
  layoutdlg::Hints(dialog);
  // From here on the stored unit decides, which after a refusal is the old one again; the limits
  // are renewed before the amounts are shown in it.
  ShowRanges(dialog);
  for (const Amount *a : kAmounts) ShowAmount(dialog, *a);
  for (const Amount *a : kAmounts) StoreAmount(dialog, *a, true, sw);
  for (const Amount *a : kAmounts) ShowAmount(dialog, *a);
  UpdateEnables(dialog);
}

// The range message: the model's text 2, two line feeds and text 42
// (millimetres) or 43 (inches) with the amount's limits, formatted only
// where the texts take exactly those numbers.
void RangeMessage(HWND dialog, const Amount &a) {
  const bool inch = Settings(dialog)->byImageShiftUnit != 0;
  int32_t lo = 0, hi = 0;
  ImgShift_GetRange(a.min(), a.max(), inch, &lo, &hi);
  // The inch text takes whole inches and thousandths as separate numbers, so 1969 is passed as 1
  // and 969. The millimetre text takes whole millimetres, so 500 tenths are passed as 50.
  if (inch)
    layoutdlg::RangeMessage(dialog, 43, {int(lo / 1000), int(std::abs(lo % 1000)), int(hi / 1000), int(std::abs(hi % 1000))},
                            a.edit);
  else
    layoutdlg::RangeMessage(dialog, 42, {int(lo / 10), int(hi / 10)}, a.edit);
}

// Stores without clamping and stops at the first amount refused: its message is shown and the
// dialog stays open. Amounts before it are already stored by then, and Cancel still undoes them.
void OnOk(HWND dialog) {
  for (const Amount *a : kAmounts)
    if (!StoreAmount(dialog, *a, false)) return RangeMessage(dialog, *a);
  EndDialog(dialog, IDOK);
}

// Takes this dialog's settings from a default section. FollowFront has to come after ShowAll,
// because it reads the check box that ShowAll has just set. Without a default section nothing is
// changed.
void OnDefault(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  Dlg_FocusItem(dialog, kDefault);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(Page(dialog));
  if (!def) return;
  oem->byImageShiftUnit = def->byImageShiftUnit;
  oem->nImgShiftSetting = def->nImgShiftSetting;
  oem->bImgShiftBackAuto = def->bImgShiftBackAuto;
  for (ImgShiftSide OEMDEV::*side : {&OEMDEV::ImgShiftFronSide, &OEMDEV::ImgShiftBackSide}) {
    ImgShiftSide to = SideOf(oem, side);
    const ImgShiftSide from = SideOf(def, side);
    to.byHShift = from.byHShift;
    to.byVShift = from.byVShift;
    to.nX = from.nX;
    to.nY = from.nY;
    to.nInterval = from.nInterval;
    to.nOffset = from.nOffset;
    // The inch values are worked out from the default millimetres and not copied from the default
    // section: 30 tenths of a millimetre become 118 thousandths of an inch.
    to.nX_Inch = SHORT(ToInch(to.nX));
    to.nY_Inch = SHORT(ToInch(to.nY));
    to.nInterval_Inch = SHORT(ToInch(to.nInterval));
    to.nOffset_Inch = SHORT(ToInch(to.nOffset));
    SetSide(oem, side, to);
  }
  ShowAll(dialog);
  FollowFront(dialog, 0);
  Refused(dialog, 0);
  layoutdlg::Hints(dialog);
  UpdateEnables(dialog);
}

// Help, or the developer's check that the control texts fit.
bool OnHelp(HWND dialog) {
  const PageContext *page = Page(dialog);
  const DWORD clip = page ? ClipTest_IsEnabled(Sheet_GetPrinterHandle(page)) : 0;
  if (!clip) {
    Help_Show(dialog, HELP_CONTEXT, kHelpContext);
    return true;
  }
  struct Item {
    int id, kind;
  };
  static constexpr Item kTexts[] = {
      {kSettingGroup, 5}, {kDriver, 4},    {kPrinter, 4},   {kFrontGroup, 5}, {kFrontLeft, 4}, {kFrontRight, 4},
      {1257, 2},          {kFrontUp, 4},   {kFrontDown, 4}, {1261, 2},        {kBackGroup, 5}, {kBackLeft, 4},
      {kBackRight, 4},    {1264, 2},       {kBackUp, 4},    {kBackDown, 4},   {1268, 2},       {kAuto, 3},
      {kUnitGroup, 5},    {kMm, 4},        {kInch, 4},      {IDOK, 1},        {IDCANCEL, 1},   {kDefault, 1},
      {kHelp, 1}};
  Dbg_PrintSection(u"Image Shift Settings Dialog", 1);
  for (const Item &item : kTexts) ClipTest_CheckItem(dialog, item.id, item.kind, 0, clip);
  Dbg_PrintSection(u"Image Shift Settings Dialog", 0);
  return false;
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  if (!StateOf(dialog)) return false;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // EN_UPDATE arrives before the edit redraws its changed text, so characters the filter rejects
  // can be removed before they are seen.
  if (code == EN_UPDATE) {
    for (const Amount *a : kAmounts)
      if (id == a->edit) return OnAmountEdit(dialog, *a), true;
    return false;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: OnOk(dialog); return true;
    case IDCANCEL: Popup_OnCancel(dialog, Page(dialog)); return true;
    case kHelp: return OnHelp(dialog);
    case kDefault: OnDefault(dialog); return true;
    case kMm:
    case kInch: OnUnit(dialog, id); return true;
    // Any other click goes to OnChoice, which returns without a change for an id it does not know;
    // the message still counts as handled.
    default: OnChoice(dialog, id); return true;
  }
}

}  // namespace

INT_PTR CALLBACK ImageShiftDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // A build without this form of the dialog leaves it empty.
  if (!IsUITypeEnabled("_DLG_IMGSHIFT_TYPE3")) return TRUE;
  INT_PTR result = 0;
  // The device hook comes before the dialog's own handling; a message it takes, even WM_INITDIALOG
  // or WM_DESTROY, goes no further.
  if (quality::OfferToDeviceHook(kImageShiftDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_NOTIFY: return StateOf(dialog) && OnSpin(dialog, reinterpret_cast<const NMHDR *>(lParam)) ? TRUE : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!StateOf(dialog) || !item || item->CtlID != UINT(kStopIcon)) return FALSE;
      return Popup_PlaceHintIcon(dialog, item), TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kHelpTable); return TRUE;
    case WM_DESTROY: layoutdlg::Close(dialog); return FALSE;
    default: return FALSE;
  }
}
