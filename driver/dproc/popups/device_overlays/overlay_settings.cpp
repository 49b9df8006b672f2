// The device overlay settings (template 3108): for the front and the back
// whether an overlay stored in the device is printed, its number, colour,
// density and placement, the back repeating the front, the pages; the
// attributes the device reported for the two numbers, fetched again on
// request, and the file list to choose a number from.  Everything edits the
// sheet's private settings in place; Cancel puts them back.
#include <commctrl.h>

#include <cstring>
#include <iterator>
#include <string>

#include "builtin_tables/control_text_ids.h"
#include "composition/device_overlays.h"
#include "constraint/run/cst_apply.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "device_overlays/device_overlay_popups.h"
#include "device_overlays/file_order.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "machine_types/machine_types.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "ranges/ranges.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "stamp/stamp_common.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"

namespace {

constexpr int kDialogId = 3108;
enum : int {
  kListCaption = 3109, kList = 3110, kGetInfo = 3111, kSame = 3138, kPagesLabel = 3139, kPages = 3140,
  kDefault = 1032, kHelp = 9,
};
constexpr DWORD kHelpContext = 13300;
constexpr int kMsgCaptionWarning = 7, kMsgNoSide = 296, kMsgCaptionError = 1, kMsgInvalid = 2, kMsgDensity = 96;
// Pairs of control id and help topic for Help_OnMessage; the pair 0, 0 ends the table.
const DWORD kHelpTable[] = {3109, 13310, 3110, 13310, 3111, 13320, 3114, 13330, 3112, 13330, 3115, 13340,
                            3116, 13340, 3117, 13350, 3118, 13360, 3119, 13360, 3120, 13370, 3121, 13370,
                            3122, 13370, 3123, 13370, 3124, 13380, 3125, 13380, 3126, 13400, 3113, 13400,
                            3127, 13410, 3128, 13410, 3129, 13420, 3130, 13430, 3131, 13430, 3132, 13440,
                            3133, 13440, 3134, 13440, 3135, 13440, 3136, 13450, 3137, 13450, 3138, 13460,
                            3139, 13470, 3140, 13470, 1032, 9510, 0,     0};

// The controls of one side and where its settings live.
struct Side {
  // The order of these members is the order of the ids in kFront and kBack, which are filled by
  // position.
  int print, nameLabel, name, pick, colorLabel, color, densityLabel, density, spin, range, placeLabel, place;
  BuiltinList nameList, colorList, placeList;
  bool back;
};
// FieldOf, FollowUp and OnCommand repeat some of these ids as plain numbers, and ApplyEnableRules
// disables the run 3114 to 3140 in one loop. A changed id has to be changed there as well.
constexpr Side kFront{3114, 3115, 3116, 3117, 3118, 3119, 3120, 3121, 3122, 3123, 3124, 3125,
                      BL_DevOvlSurfaceSelName, BL_DevOvlSurfaceSelColor, BL_DevOvlSurfaceSelPlacement, false};
constexpr Side kBack{3126, 3127, 3128, 3129, 3130, 3131, 3132, 3133, 3134, 3135, 3136, 3137,
                     BL_DevOvlBackSelName, BL_DevOvlBackSelColor, BL_DevOvlBackSelPlacement, true};

// Points into the sheet's live settings, so a write through it takes effect at once. It is null
// when the dialog has no settings, which callers test before use.
OemDevOvlInfo *Info(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  return oem ? &oem->DevOvlInfo : nullptr;
}
const PageContext *Page(HWND dialog) {
  stamp::State *s = stamp::StateOf(dialog);
  return s ? s->page : nullptr;
}
int DensityMin(const Side &side) { return side.back ? Cap_GetDevOvlBackDensityMin() : Cap_GetDevOvlFrontDensityMin(); }
int DensityMax(const Side &side) { return side.back ? Cap_GetDevOvlBackDensityMax() : Cap_GetDevOvlFrontDensityMax(); }
// Returns a reference into `info`, not a copy, because callers store through it.
OemDevOvlSide &SideOf(OemDevOvlInfo &info, const Side &side) { return side.back ? info.DevOvlBack : info.DevOvlSurface; }
bool Checked(HWND dialog, int id) { return Dlg_GetCheck(dialog, id) == BST_CHECKED; }

const ControlTextRecord *Texts() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_ControlTexts(ctx, CT_Dlg_DevOverlayInfo) : nullptr;
}
std::u16string Text(const char *key, const CodePlace &where = CodePlace::current()) {
  WCHAR out[65] = {};
  WO_LookupDevOvlText(Texts(), key, out, std::size(out), where);
  return out;
}

// The sheet's names of the 100 numbers, made on the first use.
WCHAR (*Names(HWND dialog))[100] {
  // The result points at rows of 100 characters, so number n is names[n - 1]. It is null without a
  // work area, and callers also allow for a table that is still missing after the reset.
  PageWorkArea *work = Sheet_GetWorkArea(Page(dialog));
  if (work && !work->pDevOvlNames) WO_ResetDeviceOverlayTable(dialog, Page(dialog));
  return work ? work->pDevOvlNames : nullptr;
}

// A bounded copy of a table text.
std::u16string Bounded(const WCHAR *text, size_t limit) {
  // Copying stops at the terminator or at `limit`, whichever comes first, so a name that fills its
  // 100 characters is still cut at 99. A null text gives an empty string.
  std::u16string out;
  for (size_t i = 0; text && i < limit && text[i]; ++i) out.push_back(text[i]);
  return out;
}

void SetCell(HWND list, int row, int column, const std::u16string &text) {
  LVITEMW item{};
  item.iSubItem = column;
  // The structure wants a writable pointer, but setting a text only reads it. The list view makes
  // its own copy, so callers may pass a temporary.
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The attributes the device reported for the front and the back number.
void ShowAttributes(HWND dialog) {
  const OemDevOvlInfo *info = Info(dialog);
  PageWorkArea *work = Sheet_GetWorkArea(Page(dialog));
  if (!info || !work) return;
  WCHAR (*names)[100] = Names(dialog);
  HWND list = GetDlgItem(dialog, kList);
  const int numbers[2] = {info->DevOvlSurface.nDevOvlNo, info->DevOvlBack.nDevOvlNo};
  for (int column = 1; column <= 2; ++column) {
    const int n = numbers[column - 1];
    // A number outside the table leaves its column as it was; the test also keeps n - 1 within the
    // names and rows.
    if (n < 1 || n > kDeviceOverlayCount) continue;
    const DeviceOverlayRow &row = work->devOvlRows[n - 1];
    // Row 0 holds the name and rows 1 to 5 the attributes below, in the order in which SetUpList
    // labels the rows. The two lists must be changed together.
    SetCell(list, 0, column, Bounded(names ? names[n - 1] : nullptr, 99));
    const WCHAR *cells[] = {row.szPaper, row.szOrientation, row.szColor, row.szResolution, row.szDate};
    for (int r = 0; r < 5; ++r) SetCell(list, r + 1, column, Bounded(cells[r], 47));
  }
  InvalidateRect(list, nullptr, TRUE);
}

void ShowDensity(HWND dialog, const Side &side, int value) {
  // The edit and the spin button are set together, so that the next arrow click counts on from the
  // number shown.
  SetDlgItemInt(dialog, side.density, static_cast<UINT>(value), FALSE);
  SendDlgItemMessageW(dialog, side.spin, UDM_SETPOS32, 0, value);
}

// Every control shows the settings.
void ShowSettings(HWND dialog) {
  const OemDevOvlInfo *info = Info(dialog);
  if (!info) return;
  ShowAttributes(dialog);
  for (const Side *side : {&kFront, &kBack}) {
    const OemDevOvlSide &v = side->back ? info->DevOvlBack : info->DevOvlSurface;
    ShowDensity(dialog, *side, v.nDevOvlDensity);
    Dlg_SelectComboByValue(dialog, side->name, v.nDevOvlNo);
    Dlg_SelectComboByValue(dialog, side->color, v.nDevOvlColor);
    Dlg_SelectComboByValue(dialog, side->place, v.nDevOvlPlacement);
  }
  Dlg_SetCheck(dialog, kFront.print, info->bDevOvlSurfacePrint ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(dialog, kBack.print, info->bDevOvlBackPrint ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(dialog, kSame, info->bDevOvlSameSurface ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SelectComboByValue(dialog, kPages, info->nDevOvlPages);
}

// The back repeats the front: its four values and its controls.
void CopyFrontToBack(HWND dialog) {
  OemDevOvlInfo *info = Info(dialog);
  if (!info) return;
  // The whole side is assigned at once, so the number, colour, placement and density cannot get
  // out of step. The controls are then set from the copy.
  info->DevOvlBack = info->DevOvlSurface;
  Dlg_SelectComboByValue(dialog, kBack.name, info->DevOvlBack.nDevOvlNo);
  Dlg_SelectComboByValue(dialog, kBack.color, info->DevOvlBack.nDevOvlColor);
  Dlg_SelectComboByValue(dialog, kBack.place, info->DevOvlBack.nDevOvlPlacement);
  ShowDensity(dialog, kBack, info->DevOvlBack.nDevOvlDensity);
}

const ConstraintItem *Items() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->constraintItemTable : nullptr;
}
// E(c, base): enabled with its base unless the engine forbids its value.
bool EnableBy(HWND dialog, int control, bool base) {
  return Cst_EnableControlByItem(dialog, kDialogId, static_cast<uint16_t>(control), Items(), base ? 1 : 0) != 0;
}
void EnableAlso(HWND dialog, std::initializer_list<int> ids, bool on) {
  for (int id : ids) Dlg_EnableItem(dialog, id, on ? 1 : 0);
}

void EnableSide(HWND dialog, const Side &side, bool base) {
  const OemDevOvlInfo *info = Info(dialog);
  // A label takes the state that the engine left its control in, not `base`: a printed side whose
  // name is forbidden gets a grey label too.
  EnableAlso(dialog, {side.nameLabel}, EnableBy(dialog, side.name, base));
  EnableBy(dialog, side.pick, base);
  EnableAlso(dialog, {side.colorLabel}, EnableBy(dialog, side.color, base));
  // With placement 2 the density does not apply: the engine is not asked, and the edit, its label,
  // the spin button and the range text are all disabled below. Without settings the placement
  // counts as 0.
  const int placement = info ? (side.back ? info->DevOvlBack : info->DevOvlSurface).nDevOvlPlacement : 0;
  const bool density = base && placement != 2 ? EnableBy(dialog, side.density, base) : false;
  EnableAlso(dialog, {side.densityLabel, side.density, side.spin, side.range}, density);
  EnableAlso(dialog, {side.placeLabel}, EnableBy(dialog, side.place, base));
}

// The enabled state of the whole dialog, worked out afresh from the check boxes. The steps go from
// general to specific: the sides first, then the limits for a sheet that cannot be changed and for
// a mono driver, which only disable and so must come last to win.
void ApplyEnableRules(HWND dialog) {
  const bool front = Checked(dialog, kFront.print);
  EnableSide(dialog, kFront, front);
  bool back = Checked(dialog, kBack.print);
  EnableBy(dialog, kSame, back);
  // While the back repeats the front, its own fields are locked but its print box still counts.
  // With the front off, the back on and this box on, `back` becomes false, yet the pages stay
  // available because their rule reads the print box again.
  if (Checked(dialog, kSame)) back = false;
  EnableSide(dialog, kBack, back);
  EnableAlso(dialog, {kPagesLabel}, EnableBy(dialog, kPages, front || Checked(dialog, kBack.print)));
  const PageContext *page = Page(dialog);
  if (!page || !Sheet_CanChange(page)) {
    // The list, its caption and two buttons lie outside the id range of the loop below, so they
    // are named here.
    EnableAlso(dialog, {kListCaption, kList, kGetInfo, kDefault}, false);
    for (int id = 3114; id <= 3140; ++id) Dlg_EnableItem(dialog, id, 0);
  }
  HANDLE printer = page ? Sheet_GetPrinterHandle(page) : nullptr;
  if (printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr))
    EnableAlso(dialog, {kFront.colorLabel, kFront.color, kBack.colorLabel, kBack.color}, false);
}

bool Refused(HWND dialog, int control) {
  stamp::State *s = stamp::StateOf(dialog);
  // Control 0, passed at start and after the defaults, stands for no single control of this
  // dialog. A missing state gives a null tip window.
  return stamp::Refused(dialog, control, s ? s->tip : nullptr);
}
void Hints(HWND dialog) { DispHintControl_Impl(dialog, Page(dialog), kDialogId); }
void MarkModified(HWND dialog) { EasySet_MarkModified(dialog, stamp::Settings(dialog)); }
void Changed(HWND dialog) { SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0); }

// The field a combo or check box writes.
BYTE *FieldOf(OemDevOvlInfo &info, int id) {
  // Null means that the control has no byte of its own here. The densities are left out because
  // OnDensityChange and TakeDensity store them, and OnCommand uses the null to ignore other
  // controls.
  switch (id) {
    case 3114: return &info.bDevOvlSurfacePrint;
    case 3116: return &info.DevOvlSurface.nDevOvlNo;
    case 3119: return &info.DevOvlSurface.nDevOvlColor;
    case 3125: return &info.DevOvlSurface.nDevOvlPlacement;
    case 3126: return &info.bDevOvlBackPrint;
    case 3128: return &info.DevOvlBack.nDevOvlNo;
    case 3131: return &info.DevOvlBack.nDevOvlColor;
    case 3137: return &info.DevOvlBack.nDevOvlPlacement;
    case 3138: return &info.bDevOvlSameSurface;
    case 3140: return &info.nDevOvlPages;
    default: return nullptr;
  }
}
bool IsCheckBox(int id) { return id == kFront.print || id == kBack.print || id == kSame; }

void ShowField(HWND dialog, int id, BYTE value) {
  if (IsCheckBox(id)) Dlg_SetCheck(dialog, id, value ? BST_CHECKED : BST_UNCHECKED);
  else Dlg_SelectComboByValue(dialog, id, value);
}

// What follows a changed value of one control.
void FollowUp(HWND dialog, int id) {
  // Runs only after OnValue has stored a value that differs from the old one, so the copies below
  // already see the new front.
  const bool same = Checked(dialog, kSame);
  switch (id) {
    case 3114:
    case 3126: Changed(dialog); break;
    case 3138:
      if (same) {
        // Switching the box on changes up to four values of the back at once, so the attributes
        // are shown again and the engine is run once more on the result. Switching it off leaves
        // the back with the values it last had.
        CopyFrontToBack(dialog);
        ShowAttributes(dialog);
        Refused(dialog, kSame);
      }
      Changed(dialog);
      break;
    case 3116:
    case 3119:
    case 3125:
      if (same) {
        CopyFrontToBack(dialog);
        // The copy has changed the back's placement as well, so the engine is run again after the
        // check that OnValue made for the front alone.
        if (id == 3125) Refused(dialog, 3125);
      }
      MarkModified(dialog);
      // Only a new number changes what the list shows; colour and placement are not in it.
      if (id == 3116) ShowAttributes(dialog);
      break;
    case 3128:
      MarkModified(dialog);
      ShowAttributes(dialog);
      break;
    default: MarkModified(dialog); break;
  }
}

// A combo's choice or a check box's click into its field; undone with the
// control when the engine refuses it.
void OnValue(HWND dialog, int id) {
  // The new value goes into the settings before the engine is asked, and `old` is kept to undo it.
  // A combo without a selection returns before anything is stored.
  OemDevOvlInfo *info = Info(dialog);
  BYTE *field = info ? FieldOf(*info, id) : nullptr;
  if (!field) return;
  const BYTE old = *field;
  if (IsCheckBox(id)) {
    *field = Checked(dialog, id) ? 1 : 0;
  } else {
    int32_t value = 0;
    if (!Dlg_GetComboSelValue(dialog, id, &value)) return;
    *field = static_cast<BYTE>(value);
  }
  if (Refused(dialog, id)) {
    *field = old;
    ShowField(dialog, id, old);
  }
  Hints(dialog);
  // After an undo the field equals `old` again, so nothing is copied or marked as modified. The
  // enable rules run in either case.
  if (*field != old) FollowUp(dialog, id);
  ApplyEnableRules(dialog);
}

// The edit's number when it holds one within the side's limits.
bool ReadDensity(HWND dialog, const Side &side, int *value) {
  WCHAR text[16] = {};
  GetDlgItemTextW(dialog, side.density, text, 16);
  // An empty edit is no number, rather than 0.
  if (!text[0]) return false;
  long v = 0;
  for (const WCHAR *p = text; *p; ++p) {
    // The size test stops the sum before it can overflow: v is at most 1000009 after the last
    // step. For "50" v goes from 5 to 50; a sign or a space makes the whole text invalid.
    if (*p < u'0' || *p > u'9' || v > 100000) return false;
    v = v * 10 + (*p - u'0');
  }
  if (v < DensityMin(side) || v > DensityMax(side)) return false;
  *value = static_cast<int>(v);
  return true;
}

// Typing a density: the text is cut at its first non-digit; a number within
// the side's limits is stored at once (the front's also on the back while
// the back repeats the front).
void OnDensityChange(HWND dialog, const Side &side) {
  WCHAR text[16] = {};
  // Runs on each EN_CHANGE, so a half-typed number is normal here. If the limits were 10 to 50,
  // typing "25" would store nothing at "2" and 25 at "5"; until then the old value stays.
  GetDlgItemTextW(dialog, side.density, text, 16);
  Dlg_FilterNumericEdit(dialog, side.density, text, 0, 0);
  OemDevOvlInfo *info = Info(dialog);
  int value = 0;
  if (!info || !ReadDensity(dialog, side, &value)) return;
  SideOf(*info, side).nDevOvlDensity = static_cast<BYTE>(value);
  // The test for the front also ends the chain: ShowDensity changes the back's edit, whose own
  // EN_CHANGE comes back here with side.back set and copies nothing further.
  if (!side.back && Checked(dialog, kSame)) {
    info->DevOvlBack = info->DevOvlSurface;
    ShowDensity(dialog, kBack, value);
  }
}

void OnGetDeviceInfo(HWND dialog) {
  const PageContext *page = Page(dialog);
  // The address is resolved before the list is asked for. If loading fails, the dialog keeps
  // showing the attributes it had.
  Sheet_ResolveDeviceAddress(dialog, page);
  if (!DevOvl_LoadDeviceList(dialog, page, 1)) return;
  ShowAttributes(dialog);
  // DrawComboItem takes the names from the sheet's table and not from the item texts, so a repaint
  // is enough to show new ones; the items need not be filled again.
  InvalidateRect(GetDlgItem(dialog, kFront.name), nullptr, TRUE);
  InvalidateRect(GetDlgItem(dialog, kBack.name), nullptr, TRUE);
}

void FillNameCombos(HWND dialog) {
  ModelContext *ctx = Ctx_Current();
  // Filling empties the combo and with it the selection, so a caller has to select the numbers
  // again afterwards. Without a model context the combos end up empty.
  for (const Side *side : {&kFront, &kBack})
    DevOvl_FillNameCombo(dialog, side->name, ctx ? Ctx_OptionList(ctx, side->nameList) : nullptr, Page(dialog));
}

// A number chosen from the device overlay file list.
void OnPickFromList(HWND dialog, const Side &side) {
  const PageContext *page = Page(dialog);
  PageWorkArea *work = Sheet_GetWorkArea(page);
  OemDevOvlInfo *info = Info(dialog);
  if (!work || !info) return;
  OemDevOvlSide &values = SideOf(*info, side);
  // nDevOvlSelectedNo carries the number both ways: the side's current one into the file list
  // dialog, the chosen one back out after OK.
  work->nDevOvlSelectedNo = values.nDevOvlNo;
  // The device is asked only if the overlays have not been acquired yet; kGetInfo is the way to
  // fetch them again.
  if (!work->bOverlaysAcquired) {
    WaitCursor wait;
    wait.Begin();
    DevOvl_LoadDeviceList(dialog, page, 0);
    wait.End();
  }
  if (DevOvlDevFileDlg_Open(dialog, reinterpret_cast<LPARAM>(page)) == IDOK) {
    const int32_t chosen = work->nDevOvlSelectedNo;
    // The range test comes before the cast to a byte; any other number leaves the side's number
    // unchanged.
    if (chosen >= 1 && chosen <= kDeviceOverlayCount) values.nDevOvlNo = static_cast<BYTE>(chosen);
    if (!side.back && Checked(dialog, kSame)) info->DevOvlBack = info->DevOvlSurface;
    // Sorting in the file list can change the display order, so both combos are filled again and
    // their selections, lost by that, are set from the settings.
    FillNameCombos(dialog);
    Dlg_SelectComboByValue(dialog, kFront.name, info->DevOvlSurface.nDevOvlNo);
    Dlg_SelectComboByValue(dialog, kBack.name, info->DevOvlBack.nDevOvlNo);
    ShowAttributes(dialog);
    MarkModified(dialog);
  }
  ApplyEnableRules(dialog);
}

// A density at OK: a printed side's must be valid; an unprinted side keeps
// its last value, held to the limits.
bool TakeDensity(HWND dialog, const Side &side, OemDevOvlInfo &info) {
  OemDevOvlSide &values = SideOf(info, side);
  int value = 0;
  // A valid number is taken whether or not the side is printed; the rest deals with an empty or
  // invalid edit.
  if (ReadDensity(dialog, side, &value)) {
    values.nDevOvlDensity = static_cast<BYTE>(value);
    return true;
  }
  // A back that repeats the front counts as unprinted here, because OnOk replaces its density with
  // the front's anyway.
  const bool printed = Checked(dialog, side.print) && !(side.back && Checked(dialog, kSame));
  if (printed) {
    if (MsgText_HasText(kMsgDensity))
      Msg_BoxInt(dialog, kMsgCaptionError, kMsgInvalid, kMsgDensity, MB_OK | MB_ICONEXCLAMATION, DensityMin(side),
                 DensityMax(side));
    return false;
  }
  const int low = DensityMin(side), high = DensityMax(side);
  // With limits of 1 to 30, a stored 40 becomes 30 and a stored 12 stays. The invalid text in the
  // edit is ignored.
  const int clamped = values.nDevOvlDensity < low ? low : values.nDevOvlDensity > high ? high : values.nDevOvlDensity;
  values.nDevOvlDensity = static_cast<BYTE>(clamped);
  return true;
}

bool TakeCombo(HWND dialog, int id, BYTE *field) {
  int32_t value = 0;
  // Without a selection the field keeps its value, and the caller puts the focus on the combo.
  if (!Dlg_GetComboSelValue(dialog, id, &value)) return false;
  *field = static_cast<BYTE>(value);
  return true;
}

void Refuse(HWND dialog, int focus) {
  SetFocus(GetDlgItem(dialog, focus));
  // The message result goes with the TRUE that OnCommand returns. EndDialog is not called, so the
  // dialog stays open on the control that failed.
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
}

void OnOk(HWND dialog) {
  OemDevOvlInfo *info = Info(dialog);
  if (!info) return (void)EndDialog(dialog, IDOK);
  const bool same = Checked(dialog, kSame);
  if (same) info->DevOvlBack = info->DevOvlSurface;
  // At least one side must be printed. This is checked before the controls are read.
  if (!Checked(dialog, kFront.print) && !Checked(dialog, kBack.print)) {
    Msg_BoxInt(dialog, kMsgCaptionWarning, kMsgNoSide, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
    return;
  }
  // The controls in the stored order; the first that fails keeps the dialog.
  info->bDevOvlSurfacePrint = Checked(dialog, kFront.print) ? 1 : 0;
  for (const Side *side : {&kFront, &kBack}) {
    OemDevOvlSide &values = SideOf(*info, *side);
    if (side->back) info->bDevOvlBackPrint = Checked(dialog, kBack.print) ? 1 : 0;
    // Values are stored as they are read, so those before a failing control are already in the
    // settings when the dialog stays open.
    if (!TakeCombo(dialog, side->name, &values.nDevOvlNo)) return Refuse(dialog, side->name);
    if (!TakeCombo(dialog, side->color, &values.nDevOvlColor)) return Refuse(dialog, side->color);
    if (!TakeDensity(dialog, *side, *info)) return Refuse(dialog, side->density);
    if (!TakeCombo(dialog, side->place, &values.nDevOvlPlacement)) return Refuse(dialog, side->place);
  }
  info->bDevOvlSameSurface = same ? 1 : 0;
  // The loop has read the back's own controls into the back, so the front is copied once more;
  // otherwise the two could differ although the box is on.
  if (same) info->DevOvlBack = info->DevOvlSurface;
  if (!TakeCombo(dialog, kPages, &info->nDevOvlPages)) return Refuse(dialog, kPages);
  EndDialog(dialog, IDOK);
}

void OnDefault(HWND dialog) {
  // If a density edit still has the focus, it loses it here, so its EN_KILLFOCUS check runs on the
  // old settings before the defaults replace them.
  SetFocus(GetDlgItem(dialog, kDefault));
  OemDevOvlInfo *info = Info(dialog);
  const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(Page(dialog));
  if (!info || !defaults) return;
  // Copies the whole block: both sides, the three check boxes and the pages. The sheet's other
  // settings are not touched.
  std::memcpy(info, &defaults->DevOvlInfo, sizeof *info);
  if (info->bDevOvlSameSurface) info->DevOvlBack = info->DevOvlSurface;
  ShowSettings(dialog);
  Refused(dialog, 0);
  Hints(dialog);
  ApplyEnableRules(dialog);
}

// The list's background: the label column in the face colour, a side's
// column in the window colour while that side is printed.
LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR dialogPtr) {
  // Only the erasing is replaced; all other messages go to the list's own procedure.
  if (message != WM_ERASEBKGND) return DefSubclassProc(list, message, wParam, lParam);
  HWND dialog = reinterpret_cast<HWND>(dialogPtr);
  HDC dc = reinterpret_cast<HDC>(wParam);
  RECT client{};
  GetClientRect(list, &client);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT head{};
  if (header) GetWindowRect(header, &head);
  // Painting starts below the header. Without a header `head` stays empty and painting starts at
  // the top of the client area.
  const int top = client.top + (head.bottom - head.top);
  int x = client.left;
  HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
  for (int c = 0; c < 3; ++c) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    const bool printed = c == 1 ? Checked(dialog, kFront.print) : c == 2 ? Checked(dialog, kBack.print) : false;
    // `brush` is declared outside the loop so that the strip to the right of the last column gets
    // that column's colour. These brushes belong to the system and must not be deleted.
    brush = GetSysColorBrush(printed ? COLOR_WINDOW : COLOR_BTNFACE);
    RECT cell{x, top, c == 2 ? x + width : x + width, client.bottom};
    FillRect(dc, &cell, brush);
    x += width;
  }
  RECT rest{x, top, client.right, client.bottom};
  if (rest.right > rest.left) FillRect(dc, &rest, brush);
  // A nonzero result reports the background as erased, so it is not painted over again.
  return 1;
}

void DrawListRow(HWND dialog, const DRAWITEMSTRUCT *d) {
  // An item id of -1 means that there is no row to draw, only a focus.
  if (static_cast<int>(d->itemID) == -1) {
    DrawFocusRect(d->hDC, &d->rcItem);
    return;
  }
  // No cell brush is passed: the texts are drawn transparently over the column colours that
  // ListProc has painted.
  DevOvl_DrawRowCells(GetDlgItem(dialog, kList), d, 3, GetSysColor(COLOR_WINDOWTEXT), nullptr);
}

// A combo row: the option's text; the name combos draw the number's name.
void DrawComboItem(HWND dialog, const DRAWITEMSTRUCT *d) {
  if (static_cast<int>(d->itemID) == -1) {
    if (d->itemState & ODS_FOCUS) Dlg_DrawFocusRect(d, 0);
    return;
  }
  Dlg_FillItemBackground(d, 0);
  // The item data is the option record's address, as DevOvl_FillNameCombo sets it for the name
  // combos.
  const auto *o = reinterpret_cast<const OptionTextRecord *>(d->itemData);
  std::u16string text;
  // Only the record's head is read for a name, so a record too short for a text will do. A value
  // outside the table leaves the row blank.
  if (o && (d->CtlID == UINT(kFront.name) || d->CtlID == UINT(kBack.name))) {
    WCHAR (*names)[100] = Names(dialog);
    if (names && o->head.value >= 1 && o->head.value <= kDeviceOverlayCount) text = Bounded(names[o->head.value - 1], 99);
  } else if (o && o->head.size >= sizeof(OptionTextRecord)) {
    text = Bounded(o->text, std::size(o->text));
  }
  // The icon is used only for an option that carries a mark; otherwise 0 is passed.
  Cmn_DrawIconText(d, o && o->head.mark ? static_cast<int>(o->head.icon) : 0, text.c_str());
  if ((d->itemState & ODS_FOCUS) && GetFocus() == d->hwndItem) Dlg_DrawFocusRect(d, 0);
}

void SetUpList(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  if (!list) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // Without HDS_BUTTONS the column heads no longer act as push buttons.
  if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
    SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~LONG(HDS_BUTTONS));
  RECT r{};
  GetWindowRect(list, &r);
  // Three equal columns, with 3 pixels kept back: a list 303 pixels wide gets columns of 100.
  const int width = (r.right - r.left - 3) / 3;
  const std::u16string heads[3] = {u"", Text("DevOvlSurface"), Text("DevOvlBack")};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_CENTER;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(heads[c].c_str());
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // One label for each row that ShowAttributes fills, in the same order. The rows must exist
  // before it runs, because it only sets texts in them.
  const char *rows[] = {"DevOvlName", "DevOvlPaper", "DevOvlOrientation", "DevOvlColor", "DevOvlResolution", "DevOvlDate"};
  for (int r2 = 0; r2 < 6; ++r2) {
    std::u16string label = Text(rows[r2]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = r2;
    item.pszText = label.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // The dialog handle is handed to ListProc so that it can read the print boxes. WM_DESTROY
  // removes the procedure under the same id, 1.
  SetWindowSubclass(list, ListProc, 1, reinterpret_cast<DWORD_PTR>(dialog));
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // The state comes first: Page reads it, and the dialog procedure passes over commands and
  // drawing until it exists.
  stamp::State *s = stamp::Attach(dialog, lParam);
  stamp::SetTexts(dialog, kDialogId, CT_Dlg_DevOverlayInfo);
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  // The limits of each side are set on its edit and spin button before ShowSettings puts a density
  // into them.
  for (const Side *side : {&kFront, &kBack}) {
    const int low = DensityMin(*side), high = DensityMax(*side);
    SendDlgItemMessageW(dialog, side->density, EM_LIMITTEXT, static_cast<WPARAM>(Num_MaxDigits(low, high)), 0);
    SendDlgItemMessageW(dialog, side->spin, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, side->spin, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
  }
  SetUpList(dialog);
  // The name combos need their items before ShowSettings can select a number in them; the colour,
  // placement and pages combos are filled below for the same reason.
  FillNameCombos(dialog);
  const OemDevOvlInfo *info = Info(dialog);
  for (const Side *side : {&kFront, &kBack}) {
    stamp::FillCombo(dialog, side->color, side->colorList, info ? SideOf(*Info(dialog), *side).nDevOvlColor : 0);
    stamp::FillCombo(dialog, side->place, side->placeList, info ? SideOf(*Info(dialog), *side).nDevOvlPlacement : 0);
  }
  stamp::FillCombo(dialog, kPages, BL_DevOvlPages, info ? info->nDevOvlPages : 0);
  ShowSettings(dialog);
  Refused(dialog, 0);
  ApplyEnableRules(dialog);
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  const DevOption *device = Sheet_GetDeviceOptions(s->page);
  const auto *table = ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
  // The button to fetch the attributes is offered only if the capabilities and the device options
  // are there and the version found is not 0.0.
  if (!cap || !device || DevCom_GetRelvaneVersion(cap, device, table) == 0.0) {
    Dlg_ShowItem(dialog, kGetInfo, 0);
    Dlg_EnableItem(dialog, kGetInfo, 0);
  }
  // The colour controls go only if all three conditions hold: this UI type, known capabilities and
  // no second overlay colour capability set.
  if (IsUITypeEnabled("_PRP_QUALTY_MFP_C") && cap && cap->nCapPrinter2OverlayColor == 0)
    for (int id : {kFront.colorLabel, kFront.color, kBack.colorLabel, kBack.color}) {
      Dlg_ShowItem(dialog, id, 0);
      Dlg_EnableItem(dialog, id, 0);
    }
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: stamp::CancelDialog(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kGetInfo: OnGetDeviceInfo(dialog); return TRUE;
    case 3117: OnPickFromList(dialog, kFront); return TRUE;
    case 3129: OnPickFromList(dialog, kBack); return TRUE;
    case 3121:
    case 3133: {
      const Side &side = id == 3121 ? kFront : kBack;
      // Each change is stored at once if valid, while the engine is run only when the edit is
      // left. If it declines, the focus goes back to the edit.
      if (code == EN_CHANGE) OnDensityChange(dialog, side);
      if (code == EN_KILLFOCUS) {
        if (Page_DoConstraints(0, dialog, nullptr, static_cast<WORD>(id), -1, nullptr) == kCstDeclined) {
          SetFocus(GetDlgItem(dialog, id));
          SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        } else {
          Hints(dialog);
        }
      }
      return TRUE;
    }
    default: break;
  }
  // Check boxes report a click and combos an accepted choice, so moving through an open list
  // without accepting changes nothing.
  if ((IsCheckBox(id) && code == BN_CLICKED) || (!IsCheckBox(id) && code == CBN_SELENDOK)) {
    OemDevOvlInfo *info = Info(dialog);
    // A notification from a control without a field is answered but changes nothing.
    if (info && FieldOf(*info, id)) OnValue(dialog, id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK DevOverlayInfoDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first; if it takes one, its result is returned and nothing
  // below runs.
  if (quality::OfferToDeviceHook(kDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    // FALSE keeps the dialog manager from setting the focus itself.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: return Help_OnMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    // Owner-drawn controls can ask for their height while the dialog is being created, before
    // WM_INITDIALOG has attached the state, so this is answered ahead of the state test.
    case WM_MEASUREITEM: {
      auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!m) return FALSE;
      // Combo heights up to 20 become 16 and larger ones stay as they are; the list has its own
      // rule.
      if (m->CtlID == UINT(kList)) m->itemHeight = DevOvl_ListRowHeight(m->itemHeight);
      else if (m->itemHeight <= 20) m->itemHeight = 16;
      return TRUE;
    }
    default: break;
  }
  // Messages that arrive before the state is attached or after it is detached stop here.
  if (!stamp::StateOf(dialog)) return FALSE;
  switch (message) {
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DRAWITEM: {
      const auto *d = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!d) return FALSE;
      if (d->CtlID == UINT(kList)) DrawListRow(dialog, d);
      else if (d->CtlID == 3259 || d->CtlID == 3260) StopIcon_Draw(dialog, static_cast<int>(d->CtlID), d, Ctx_HintRecords(Ctx_Current()));
      else if (d->CtlType == ODT_COMBOBOX) DrawComboItem(dialog, d);
      else return FALSE;
      return TRUE;
    }
    case WM_DESTROY:
      // ListProc is taken off before the state goes, so no later erase reaches it with this
      // dialog's handle.
      if (HWND list = GetDlgItem(dialog, kList)) RemoveWindowSubclass(list, ListProc, 1);
      stamp::Detach(dialog);
      return FALSE;
    default: return FALSE;
  }
}
