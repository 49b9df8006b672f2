// Overlay form file management (templates 127 and 194): the forms the device
// holds beside the forms registered for the driver, registration of device
// forms and of typed ones, each registration's location, and removal.  The
// rows carry their own copies of the entries; OK rebuilds the sheet's list
// from the rows, the caller saves it.
#include <commctrl.h>
#include <stringapiset.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/lists/device_overlay_list.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "overlay/overlay_common.h"
#include "overlay/overlay_popups.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_launcher/popup_steps.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "ranges/ranges.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "stop_icons/stop_icons.h"
#include "units/units.h"
#include "user_helpers/user_helpers.h"
#include "version/version_dialog.h"

namespace {

// Runs a dialog with up to two report lists, one of forms that can be added and one of
// registrations, and moves rows between them. Setup merges in what the device reports, fills the
// lists and keeps a State on a window property until the window is destroyed. Selecting a
// registration fills the edit fields, whose change notices run OnTyped, so setting a field from
// code also writes to the selected row. Each edit ends in Validate, which locks the buttons and
// lists while the selected registration is invalid. Row entries belong to the list control's items
// and are freed in OnNotify when an item is deleted.
enum : int {
  kAvailable = 1563, kAddSel = 1564, kAddAll = 1565, kRemove = 1566, kDriverList = 1568, kNew = 1569,
  kFileLabel = 1571, kFileName = 1572, kFormLabel = 1573, kFormName = 1574, kLocationLabel = 1617,
  kLocation = 1619, kLocationStop = 1643, kHintIcon = 1015, kHelp = 9,
};
constexpr int kHintsOpen = 2516, kHintsEdited = 2517;
constexpr DWORD kHelpContext = 4190;
// Pairs of control id and help topic, closed by 0, 0. A topic of -1 marks a control without help.
const DWORD kHelpTable[] = {1562, 4300, 1563, 4300, 1564, 4310, 1565, 4320, 1566, 4330, 1567, 4340,
                            1568, 4340, 1569, 4350, 1570, 4260, 1571, 4380, 1572, 4380, 1573, 4360,
                            1574, 4360, 1617, 4370, 1643, 4370, 1619, 4370, 1016, DWORD(-1), 1015, DWORD(-1),
                            1069, DWORD(-1), 0, 0};
constexpr int kMsgRemoveCaption = 5, kMsgRemove = 6, kMsgRemoveNames = 310;
constexpr const WCHAR *kStateProp = u"VxFormManagement";

// Allocated in OnInitDialog and deleted in WM_DESTROY; the handlers in between reach it through
// StateOf.
struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;
  // 127 when the template has the kAvailable list, 194 when it does not.
  int dialogId = 127;
  DWORD openingSource = 0;     // dwOvlSrcType as the dialog opened
  // Read once during setup. While it is false, ApplyEnableRules keeps the location controls
  // disabled for every row.
  bool locationHintHidden = false;
  // Counts the combo items really inserted. It is also the next insert position, and the location
  // can only be edited when it exceeds one.
  int locations = 0;
};

// Null before WM_INITDIALOG and after WM_DESTROY. Most callers dereference the result, so they
// rely on the window procedure's null check.
State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }

const ControlTextRecord *Texts() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_ControlTexts(ctx, CT_Dlg_ManageOvlForm) : nullptr;
}
// The fallback is used when there is no context, table or record, or when the record's text is
// empty. The zeroed buffer is there to end a record text that fills its field with no terminator.
std::u16string Text(const char *key, const char16_t *fallback, const CodePlace &where = CodePlace::current()) {
  const ControlTextRecord *table = Texts();
  const ControlTextRecord *r = table ? CtlText_ReadByKey(const_cast<ControlTextRecord *>(table), key, where) : nullptr;
  if (!r || !r->text[0]) return fallback;
  char16_t text[65] = {};
  std::memcpy(text, r->text, sizeof r->text);
  return text;
}

// The titles of the lists' three columns.
std::u16string HeadText(int column) {
  switch (column) {
    case 0: return Text("OvlForm_FileNameList", u"File Name");
    case 1: return Text("OvlForm_FormNameList", u"Overlay Name");
    default: return Text("OvlForm_LocationList", u"Location");
  }
}

// Null or empty input gives an empty string. The conversion may use 260 of the 261 elements, so
// the last one stays zero and ends the text.
std::u16string FromAnsi(const char *text) {
  WCHAR out[261] = {};
  if (text && *text) MultiByteToWideChar(CP_ACP, 0, text, -1, out, 260);
  return out;
}
// The field is cleared first and its last byte forced to zero, so it stays terminated whatever the
// conversion leaves behind. `bytes` must be at least 1.
void ToAnsiCut(const std::u16string &text, char *out, size_t bytes) {
  std::memset(out, 0, bytes);
  if (!text.empty()) WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, static_cast<int>(bytes) - 1, nullptr, nullptr);
  out[bytes - 1] = 0;
}
std::u16string LocationText(int32_t location) {
  WCHAR text[49] = {};
  Ovl_GetLocationText(location, text, sizeof text);
  return text;
}

HWND List(HWND dialog, int id) { return GetDlgItem(dialog, id); }
// A control the template lacks answers 0, so loops over the kAvailable rows simply do nothing in
// template 194.
int Rows(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, LVM_GETITEMCOUNT, 0, 0)); }
// The list is looked up first because a message to a missing control returns 0, which would read
// as row 0 being selected.
int Selected(HWND dialog, int id) {
  HWND list = List(dialog, id);
  return list ? static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
}
// Null for a negative row, a missing list or a failed read. The pointer is the row's own entry and
// is good only until that row is deleted.
DevOvlEntry *EntryOf(HWND dialog, int id, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (row < 0 || !SendDlgItemMessageW(dialog, id, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<DevOvlEntry *>(item.lParam);
}
std::u16string Cell(HWND dialog, int id, int row, int column) {
  WCHAR text[261] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 261;
  SendDlgItemMessageW(dialog, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}
// Changes only the displayed text. The row's entry must be updated beside it, since validation
// reads the cells but OnOk reads the entries.
void SetCell(HWND dialog, int id, int row, int column, const std::u16string &text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendDlgItemMessageW(dialog, id, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
// Clears the selection and then selects `row`; a negative row only clears. State changes send
// LVN_ITEMCHANGED before SendMessageW returns, so OnRowSelected and ApplyEnableRules run inside
// this call.
void Select(HWND dialog, int id, int row) {
  HWND list = List(dialog, id);
  if (!list) return;
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 applies the state to every item, and with the mask set and the state zero it removes
  // both selection and focus.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  if (row < 0) return;
  LVITEMW on{};
  on.stateMask = on.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&on));
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// A row at the end of a list with its own copy of `entry`; -1 when the copy
// cannot be made.
int AppendRow(HWND dialog, int id, const DevOvlEntry &entry) {
  HWND list = List(dialog, id);
  auto *copy = static_cast<DevOvlEntry *>(std::calloc(1, sizeof(DevOvlEntry)));
  if (!list || !copy) {
    std::free(copy);
    return -1;
  }
  *copy = entry;
  // The source's links point into the sheet's list, to which the copy does not belong.
  copy->previous = copy->next = nullptr;
  std::u16string name = FromAnsi(copy->name);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = Rows(dialog, id);
  item.pszText = name.data();
  // From a successful insert on, the item owns the copy and LVN_DELETEITEM frees it.
  item.lParam = reinterpret_cast<LPARAM>(copy);
  const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // An item that was never inserted sends no delete notice, so the copy has to be freed here.
  if (row < 0) {
    std::free(copy);
    return -1;
  }
  // An insert sets column 0 only, so the other two texts follow once the row exists.
  SetCell(dialog, id, row, 1, FromAnsi(copy->comment));
  SetCell(dialog, id, row, 2, LocationText(copy->location));
  return row;
}

// The width of the bare text without padding, which is why callers add margins.
int TextWidth(HWND list, const std::u16string &text) {
  return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}
// Falls back to 6 pixels when the list has no header or the header reports no margin.
int HeaderMargin(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  return margin > 0 ? margin : 6;
}

// Each column as wide as its widest text: the name and comment columns as
// their rows ask, none narrower than its title, and the location column
// wide enough for the location a row shows.
void FitColumns(HWND dialog, int id) {
  HWND list = List(dialog, id);
  if (!list) return;
  const int margin = HeaderMargin(list);
  int widths[3] = {0, 0, 0};
  for (int row = 0; row < Rows(dialog, id); ++row)
    for (int c = 0; c < 3; ++c) widths[c] = std::max(widths[c], TextWidth(list, Cell(dialog, id, row, c)));
  // The 16 extra pixels in the first column hold the icon that DrawRow leaves room for. With a
  // margin of 6, a widest name of 80 gives 80 + 6 + 16 = 102, while a widest comment of 30 gives
  // 36 and is raised to 50.
  const int fitted[3] = {std::max(50, widths[0] + margin + 16), std::max(50, widths[1] + margin), widths[2] + 2 * margin};
  for (int c = 0; c < 3; ++c) {
    const int title = TextWidth(list, HeadText(c)) + 2 * margin;
    const int now = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    const int width = std::max(fitted[c], title);
    // The first two columns may shrink as well as grow; the location column only grows.
    if (c < 2 || width > now) SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), width);
  }
}

// Rebuilds both lists from the sheet's list with redrawing off, which avoids a repaint for each
// row. Redrawing must be turned on again at the end or the lists stay blank.
void FillLists(HWND dialog) {
  DevOvlList *forms = ovl::DeviceForms(StateOf(dialog)->page);
  for (int id : {kAvailable, kDriverList}) {
    SendDlgItemMessageW(dialog, id, WM_SETREDRAW, FALSE, 0);
    SendDlgItemMessageW(dialog, id, LVM_DELETEALLITEMS, 0, 0);
  }
  for (DevOvlEntry *e = DevOvl_FirstEntry(forms); e; e = e->next) {
    // The registered mark decides first, so a registered form the device also holds appears only
    // among the registrations. An entry with neither mark gets no row, and OnOk, which rebuilds
    // from rows, does not bring it back.
    if (e->registered) AppendRow(dialog, kDriverList, *e);
    else if (e->onDevice && List(dialog, kAvailable)) AppendRow(dialog, kAvailable, *e);
  }
  // Setting the fields raises EN_CHANGE. No row is selected at this point, so OnTyped writes
  // nothing.
  SetDlgItemTextW(dialog, kFileName, u"");
  SetDlgItemTextW(dialog, kFormName, u"");
  for (int id : {kAvailable, kDriverList}) {
    FitColumns(dialog, id);
    SendDlgItemMessageW(dialog, id, WM_SETREDRAW, TRUE, 0);
  }
}

// Offers the model's locations, each item carrying its numeric value as item data for
// SelectLocation and OnLocation.
void FillLocations(HWND dialog, State *s) {
  Dlg_ResetCombo(dialog, kLocation);
  s->locations = 0;
  const CmnDevCap *cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  // The records vary in length, so each step advances by the record's own size. A zero size or an
  // empty keyword ends the table.
  for (const DevCapOption *e = cap ? cap->pOvlForm_Location : nullptr; e && e->h.dwSize && e->h.szKeyword[0];
       e = reinterpret_cast<const DevCapOption *>(reinterpret_cast<const uint8_t *>(e) + e->h.dwSize)) {
    WCHAR text[49] = {};
    std::memcpy(text, e->szDisplay, sizeof e->szDisplay);
    const LRESULT at =
        SendDlgItemMessageW(dialog, kLocation, CB_INSERTSTRING, static_cast<WPARAM>(s->locations), reinterpret_cast<LPARAM>(text));
    // A failed insert leaves the count alone, so the next record takes the same position and no
    // gap appears.
    if (at < 0) continue;
    SendDlgItemMessageW(dialog, kLocation, CB_SETITEMDATA, static_cast<WPARAM>(at), e->h.nValue);
    ++s->locations;
  }
  // The selection field and the items are as high as the lists' rows.
  SendDlgItemMessageW(dialog, kLocation, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 16);
  SendDlgItemMessageW(dialog, kLocation, CB_SETITEMHEIGHT, 0, 16);
}
// Finds the item by its value, not its position. When no item matches, index -1 leaves the combo
// without a selection. CB_SETCURSEL sends no selection notice, so OnLocation does not run.
void SelectLocation(HWND dialog, int32_t location) {
  const int n = static_cast<int>(SendDlgItemMessageW(dialog, kLocation, CB_GETCOUNT, 0, 0));
  int found = -1;
  for (int i = 0; i < n && found < 0; ++i)
    if (static_cast<int32_t>(SendDlgItemMessageW(dialog, kLocation, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == location)
      found = i;
  SendDlgItemMessageW(dialog, kLocation, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// Sets the controls from the two selections without checking whether the registration is valid. It
// leaves OK and the lists themselves alone; Validate handles those.
void ApplyEnableRules(HWND dialog) {
  State *s = StateOf(dialog);
  const int available = Selected(dialog, kAvailable);
  const int registered = Selected(dialog, kDriverList);
  const DevOvlEntry *entry = EntryOf(dialog, kDriverList, registered);
  Dlg_EnableItem(dialog, kAddSel, available >= 0);
  Dlg_EnableItem(dialog, kAddAll, Rows(dialog, kAvailable) > 0);
  Dlg_EnableItem(dialog, kRemove, registered >= 0);
  Dlg_EnableItem(dialog, kNew, 1);
  // A registration the device does not hold was typed in, so its file name may be edited. For a
  // device form only the form name can change.
  const bool typed = entry && !entry->onDevice;
  for (int id : {kFileLabel, kFileName}) Dlg_EnableItem(dialog, id, typed);
  // With one location or none there is nothing to choose, so the combo stays disabled.
  const bool location = typed && s && s->locationHintHidden && s->locations > 1;
  for (int id : {kLocationLabel, kLocation}) Dlg_EnableItem(dialog, id, location);
  for (int id : {kFormLabel, kFormName}) Dlg_EnableItem(dialog, id, registered >= 0);
}

// The selected registration: a name, unique with its location among both
// lists, and an 8.3 name where the model asks for one.
bool SelectedIsValid(HWND dialog) {
  const int row = Selected(dialog, kDriverList);
  // With no registration selected there is nothing to check, and the dialog counts as valid.
  if (row < 0) return true;
  const std::u16string name = Cell(dialog, kDriverList, row, 0);
  if (name.empty()) return false;
  const std::u16string where = Cell(dialog, kDriverList, row, 2);
  auto same = [&](int id, int r) {
    // Both comparisons use the displayed text and ignore case: FORM1 and form1 at the same
    // location clash, but the same name at two locations is allowed.
    return CompareStringOrdinal(Cell(dialog, id, r, 0).c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL &&
           CompareStringOrdinal(Cell(dialog, id, r, 2).c_str(), -1, where.c_str(), -1, TRUE) == CSTR_EQUAL;
  };
  for (int r = 0; r < Rows(dialog, kDriverList); ++r)
    if (r != row && same(kDriverList, r)) return false;
  for (int r = 0; r < Rows(dialog, kAvailable); ++r)
    if (same(kAvailable, r)) return false;
  const CmnDevCap *cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  if (cap && cap->nCapPrinterOverlay_FileName == 2 && !Text_Is83FileName(name.c_str())) return false;
  return true;
}

// Invalid input disables the buttons, OK and both lists, so the user cannot leave the bad row; the
// edit fields are left as they are so it can be corrected. When valid, all of these are enabled
// first and ApplyEnableRules then disables those that don't fit the selection, so the order
// matters.
void Validate(HWND dialog) {
  const bool valid = SelectedIsValid(dialog);
  for (int id : std::initializer_list<int>{kAddSel, kAddAll, kRemove, kNew, IDOK, kAvailable, kDriverList}) Dlg_EnableItem(dialog, id, valid);
  if (valid) ApplyEnableRules(dialog);
  DispHintControl_Impl(dialog, StateOf(dialog)->page, kHintsEdited);
}

void DropSelection(HWND dialog, int id) { Select(dialog, id, -1); }

// Moves row `row` of `from` to the end of `to` with the registered mark
// set as given; the new row, or -1 when nothing moved.
int MoveRow(HWND dialog, int from, int to, int row, uint32_t registered) {
  DevOvlEntry *entry = EntryOf(dialog, from, row);
  if (!entry) return -1;
  // Copied by value so that the mark can change without touching the source row, which stays
  // intact if the append fails.
  DevOvlEntry moved = *entry;
  moved.registered = registered;
  const int at = AppendRow(dialog, to, moved);
  if (at < 0) return -1;
  // Deleted only after the append succeeded, so a failure cannot lose the form. The delete also
  // frees the old entry, and `entry` must not be used from here on.
  SendDlgItemMessageW(dialog, from, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  // When `to` is the registrations list, this selection also loads the edit fields through
  // OnRowSelected.
  Select(dialog, to, at);
  return at;
}

// After a row left `list`: the focus to OK when it is empty, else the row
// that took the left row's place.
void FocusAfterRemoval(HWND dialog, int list, int row) {
  const int left = Rows(dialog, list);
  if (left == 0) {
    SetFocus(GetDlgItem(dialog, IDOK));
    return;
  }
  SetFocus(List(dialog, list));
  // The next row has moved up into the gap. Removing row 1 of five selects the new row 1; removing
  // the last, row 4, leaves four rows, and min(4, 3) selects row 3.
  Select(dialog, list, std::min(row, left - 1));
}

// The index is taken before the move, because the move deletes the row and FocusAfterRemoval needs
// its old place.
void OnAddSel(HWND dialog) {
  DropSelection(dialog, kDriverList);
  const int row = Selected(dialog, kAvailable);
  if (row < 0) return;
  if (MoveRow(dialog, kAvailable, kDriverList, row, 1) < 0) return;
  FitColumns(dialog, kDriverList);
  FocusAfterRemoval(dialog, kAvailable, row);
  ApplyEnableRules(dialog);
}

void OnAddAll(HWND dialog) {
  DropSelection(dialog, kDriverList);
  // Row 0 is taken each time because the rest move up after a delete, which also keeps the forms
  // in order. The break is essential: a row that cannot move would otherwise keep the loop running
  // forever.
  while (Rows(dialog, kAvailable) > 0)
    if (MoveRow(dialog, kAvailable, kDriverList, 0, 1) < 0) break;
  FitColumns(dialog, kDriverList);
  ApplyEnableRules(dialog);
}

// A form the device holds goes back to the available list unregistered. A typed one, or any in the
// template without that list, is deleted for good.
void OnRemove(HWND dialog) {
  DropSelection(dialog, kAvailable);
  const int row = Selected(dialog, kDriverList);
  const DevOvlEntry *entry = EntryOf(dialog, kDriverList, row);
  if (!entry) return;
  WCHAR name[41] = {}, form[32] = {};
  // The question shows the names from the edit fields, which OnRowSelected filled from the
  // selected row.
  GetDlgItemTextW(dialog, kFileName, name, 41);
  GetDlgItemTextW(dialog, kFormName, form, 32);
  // A question that could not be shown removes nothing.
  if (Msg_BoxStr(dialog, kMsgRemoveCaption, kMsgRemove, kMsgRemoveNames, MB_YESNO | MB_ICONQUESTION, name, form) != IDYES)
    return;
  if (entry->onDevice && List(dialog, kAvailable)) {
    if (MoveRow(dialog, kDriverList, kAvailable, row, 0) < 0) return;
    FitColumns(dialog, kAvailable);
  } else {
    SendDlgItemMessageW(dialog, kDriverList, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  }
  // The fields are emptied before FocusAfterRemoval selects a neighbour. In the other order their
  // change notices would write the empty texts into that newly selected row.
  SetDlgItemTextW(dialog, kFileName, u"");
  SetDlgItemTextW(dialog, kFormName, u"");
  FocusAfterRemoval(dialog, kDriverList, row);
  ApplyEnableRules(dialog);
}

// Adds an empty registration. Its device mark is zero, so ApplyEnableRules treats it as typed and
// opens the file name for editing.
void OnNew(HWND dialog) {
  State *s = StateOf(dialog);
  DropSelection(dialog, kAvailable);
  const OEMDEV *oem = Sheet_GetPrivateDevMode(s->page);
  DevOvlEntry entry{};
  entry.registered = 1;
  // The starting location comes from the settings, where OnInitDialog has put the model's default
  // when one was available.
  entry.location = oem ? static_cast<int32_t>(oem->dwOvlSrcType) : 0;
  const int row = AppendRow(dialog, kDriverList, entry);
  if (row < 0) return;
  SelectLocation(dialog, entry.location);
  Select(dialog, kDriverList, row);
  // Selecting the row ended in ApplyEnableRules, which enables buttons without looking at the
  // name. This call locks them again until the empty name is filled in.
  Validate(dialog);
  SetFocus(GetDlgItem(dialog, kFileName));
  DispHintControl_Impl(dialog, s->page, kHintsEdited);
}

// Typing a name or a form name: commas are not part of either (they divide
// the stored registration); the text goes into the selected row.
void OnTyped(HWND dialog, int id) {
  WCHAR text[261] = {};
  GetDlgItemTextW(dialog, id, text, 261);
  std::u16string typed(text);
  // For example "a,b" is set back as "ab". The second pass finds no comma, so the recursion ends
  // there.
  if (typed.find(u',') != std::u16string::npos) {
    typed.erase(std::remove(typed.begin(), typed.end(), u','), typed.end());
    SetDlgItemTextW(dialog, id, typed.c_str());
    return;  // the edit's own change notice comes back with the clean text
  }
  DropSelection(dialog, kAvailable);
  const int row = Selected(dialog, kDriverList);
  if (DevOvlEntry *entry = EntryOf(dialog, kDriverList, row)) {
    // The cell and the entry are kept in step: SelectedIsValid compares cells, while OnOk stores
    // the entry's bytes.
    SetCell(dialog, kDriverList, row, id == kFileName ? 0 : 1, typed);
    if (id == kFileName) ToAnsiCut(typed, entry->name, sizeof entry->name);
    else ToAnsiCut(typed, entry->comment, sizeof entry->comment);
  }
  Validate(dialog);
}

void OnLocation(HWND dialog) {
  DropSelection(dialog, kAvailable);
  const int row = Selected(dialog, kDriverList);
  DevOvlEntry *entry = EntryOf(dialog, kDriverList, row);
  const LRESULT chosen = SendDlgItemMessageW(dialog, kLocation, CB_GETCURSEL, 0, 0);
  if (entry && chosen >= 0) {
    // The item data is the location value itself; the combo index is not stored anywhere.
    entry->location = static_cast<int32_t>(SendDlgItemMessageW(dialog, kLocation, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
    SetCell(dialog, kDriverList, row, 2, LocationText(entry->location));
  }
  Validate(dialog);
}

// Only the registrations list feeds the edit fields; a selection among the available forms just
// refreshes the buttons.
void OnRowSelected(HWND dialog, int id) {
  if (id == kDriverList) {
    const int row = Selected(dialog, kDriverList);
    if (const DevOvlEntry *entry = EntryOf(dialog, kDriverList, row)) {
      // This raises EN_CHANGE, so OnTyped writes the same name back to the row and clears the
      // selection in the available list.
      SetDlgItemTextW(dialog, kFileName, Cell(dialog, kDriverList, row, 0).c_str());
      SetDlgItemTextW(dialog, kFormName, Cell(dialog, kDriverList, row, 1).c_str());
      if (StateOf(dialog)->locations > 0) SelectLocation(dialog, entry->location);
    }
  }
  ApplyEnableRules(dialog);
}

void OnOk(HWND dialog) {
  DevOvlList *forms = ovl::DeviceForms(StateOf(dialog)->page);
  // Without a list there is nothing to rebuild and the dialog just closes.
  if (forms) {
    while (DevOvlEntry *e = DevOvl_FirstEntry(forms)) DevOvl_RemoveEntry(forms, e);
    // The available rows go in first and the registrations after them, so the rebuilt order
    // follows the two lists and not the order before.
    for (int id : {kAvailable, kDriverList})
      for (int row = 0; row < Rows(dialog, id); ++row) {
        const DevOvlEntry *rowEntry = EntryOf(dialog, id, row);
        if (!rowEntry) continue;
        DevOvlEntry *added = DevOvl_AddEntry(forms, rowEntry->name, rowEntry->location);
        if (!added) continue;  // a duplicate of one added before
        std::memcpy(added->comment, rowEntry->comment, sizeof added->comment);
        added->onDevice = rowEntry->onDevice;
        added->registered = rowEntry->registered;
        added->location = rowEntry->location;
      }
  }
  EndDialog(dialog, IDOK);
}

// Cancel leaves the source type of new registrations as it was.
void OnCancel(HWND dialog) {
  // The edits need no undoing, since they only touched the rows' copies.
  State *s = StateOf(dialog);
  if (OEMDEV *oem = Sheet_GetPrivateDevMode(s->page)) oem->dwOvlSrcType = s->openingSource;
  Popup_EndCancel(dialog);
}

void SetUpList(HWND dialog, int id) {
  HWND list = List(dialog, id);
  if (!list) return;
  // Without the button style the column titles do not react to clicks.
  if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
    SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~LONG(HDS_BUTTONS));
  const std::u16string heads[3] = {HeadText(0), HeadText(1), HeadText(2)};
  const int margin = HeaderMargin(list);
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    // The title's width plus a margin on both sides, the same minimum FitColumns uses later.
    column.cx = TextWidth(list, heads[c]) + 2 * margin;
    column.pszText = const_cast<LPWSTR>(heads[c].c_str());
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
}

// The order matters: the state must be attached before the lists are filled, and the device's
// forms merged before FillLists reads them.
void OnInitDialog(HWND dialog, LPARAM lParam) {
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(lParam);
  s->dialogId = GetDlgItem(dialog, kAvailable) ? 127 : 194;
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  s->tip = Popup_ApplyTexts(dialog, s->dialogId, CT_Dlg_ManageOvlForm, s->page);
  OEMDEV *oem = Sheet_GetPrivateDevMode(s->page);
  if (oem) {
    s->openingSource = oem->dwOvlSrcType;
    // New registrations start from the model's default location while the dialog is open. The
    // user's value was saved just above for OnCancel.
    if (const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(s->page)) oem->dwOvlSrcType = defaults->dwOvlSrcType;
  }
  Page_DoConstraints(0, dialog, s->tip, 0, -1, nullptr);
  s->locationHintHidden = StopIcon_IsHidden(kLocationStop) != 0;
  SetUpList(dialog, kAvailable);
  SetUpList(dialog, kDriverList);
  SendDlgItemMessageW(dialog, kFileName, EM_LIMITTEXT, kDevOvlNameChars, 0);
  SendDlgItemMessageW(dialog, kFormName, EM_LIMITTEXT, 31, 0);
  WCHAR printer[MAX_PATH] = {};
  HANDLE handle = Sheet_GetPrinterHandle(s->page);
  // If the list, the printer handle or the printer name is missing, the merge is skipped and the
  // dialog shows what the list already holds.
  if (DevOvlList *forms = ovl::DeviceForms(s->page); forms && handle && Cmn_GetPrinterName(handle, printer, MAX_PATH))
    DevOvl_MergeDeviceList(forms, printer, handle);
  FillLists(dialog);
  FillLocations(dialog, s);
  SelectLocation(dialog, oem ? static_cast<int32_t>(oem->dwOvlSrcType) : 0);
  ApplyEnableRules(dialog);
  DispHintControl_Impl(dialog, s->page, kHintsOpen);
}

// A row: the device icon for a form the device holds, then the three texts.
void DrawRow(HWND dialog, const DRAWITEMSTRUCT *d) {
  // An item id of -1 means the list is empty and only the focus is to be drawn.
  if (static_cast<int>(d->itemID) == -1) {
    DrawFocusRect(d->hDC, &d->rcItem);
    return;
  }
  HWND list = d->hwndItem;
  const bool enabled = IsWindowEnabled(list) != FALSE;
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  const int back = enabled ? (selected ? COLOR_HIGHLIGHT : COLOR_WINDOW) : (selected ? COLOR_INACTIVECAPTION : COLOR_BTNFACE);
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(back));
  const int id = static_cast<int>(d->CtlID);
  const DevOvlEntry *entry = EntryOf(dialog, id, static_cast<int>(d->itemID));
  if (id == kAvailable || (entry && entry->onDevice)) ProfPage_DrawItemIcon(dialog, d);
  // The low word is the average character width, so a quarter of it is one horizontal dialog unit:
  // 8 / 4 = 2 pixels.
  const int quarter = LOWORD(GetDialogBaseUnits()) / 4;
  const int oldMode = SetBkMode(d->hDC, TRANSPARENT);
  const COLORREF oldColor =
      SetTextColor(d->hDC, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  for (int c = 0; c < 3; ++c) {
    // LVM_GETSUBITEMRECT takes its input in the rectangle itself, the part wanted in `left` and
    // the column in `top`.
    RECT cell{LVIR_BOUNDS, c, 0, 0};
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, d->itemID, reinterpret_cast<LPARAM>(&cell))) continue;
    // The 16 pixels are kept free whether or not an icon was drawn, so the names line up.
    if (c == 0) cell.left = d->rcItem.left + 16;
    cell.left += quarter;
    DrawTextW(d->hDC, Cell(dialog, id, static_cast<int>(d->itemID), c).c_str(), -1, &cell,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SetTextColor(d->hDC, oldColor);
  SetBkMode(d->hDC, oldMode);
  if ((d->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(d->hDC, &d->rcItem);
}

// Frees row entries and follows selection changes. Everything else returns FALSE, including
// LVN_DELETEALLITEMS, so the control still sends one delete notice per row when a list is cleared.
INT_PTR OnNotify(HWND dialog, const NMHDR *nm) {
  if (!nm) return FALSE;
  const int id = static_cast<int>(nm->idFrom);
  if (id != kAvailable && id != kDriverList) return FALSE;
  const auto *lv = reinterpret_cast<const NMLISTVIEW *>(nm);
  if (nm->code == LVN_DELETEITEM) {
    std::free(reinterpret_cast<DevOvlEntry *>(lv->lParam));
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = lv->iItem;
    // The item's pointer is cleared after the free, so EntryOf returns null for it instead of
    // released memory.
    item.lParam = 0;
    SendMessageW(nm->hwndFrom, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return TRUE;
  }
  // The exclusive-or keeps only changes of the selected bit. Going from focused (1) to focused and
  // selected (3) gives 2 and passes; a change of focus alone is ignored.
  if (nm->code == LVN_ITEMCHANGED && (lv->uChanged & LVIF_STATE) && ((lv->uNewState ^ lv->uOldState) & LVIS_SELECTED)) {
    if (lv->uNewState & LVIS_SELECTED) OnRowSelected(dialog, id);
    else ApplyEnableRules(dialog);
    return TRUE;
  }
  return FALSE;
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: OnCancel(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kAddSel: OnAddSel(dialog); return TRUE;
    case kAddAll: OnAddAll(dialog); return TRUE;
    case kRemove: OnRemove(dialog); return TRUE;
    case kNew: OnNew(dialog); return TRUE;
    case kLocation:
      // Only a confirmed choice counts; other combo notices are taken without action.
      if (code == CBN_SELENDOK) OnLocation(dialog);
      return TRUE;
    case kFileName:
    case kFormName:
      if (code == EN_CHANGE) OnTyped(dialog, id);
      // The model's input check while typing: characters the field does not
      // take go, and the text is cut to the field's length.
      if (code == EN_UPDATE) TBLimit_CheckNumberCtrl(dialog, nullptr, id, 0, 0, 0, id == kFileName ? 40 : 63);
      return TRUE;
    default: return FALSE;
  }
}

// Asks the window and not State, because the device hook is offered messages before State exists.
int DialogIdOf(HWND dialog) { return GetDlgItem(dialog, kAvailable) ? 127 : 194; }

}  // namespace

// The device hook comes first and can end a message with its own result. The first switch holds
// the messages that need no State, the second those that do.
INT_PTR CALLBACK FormManagementDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (quality::OfferToDeviceHook(DialogIdOf(dialog), dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    // FALSE because the return value tells the system not to set the default focus itself.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: return Help_OnMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    // Owner-drawn lists ask for their row height while they are created, before WM_INITDIALOG, so
    // this has to be answered without State.
    case WM_MEASUREITEM: {
      auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!m || (m->CtlID != UINT(kAvailable) && m->CtlID != UINT(kDriverList))) return FALSE;
      m->itemHeight = 16;
      return TRUE;
    }
    default: break;
  }
  State *s = StateOf(dialog);
  // Covers messages that arrive before setup or after WM_DESTROY.
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_NOTIFY: return OnNotify(dialog, reinterpret_cast<const NMHDR *>(lParam));
    case WM_DRAWITEM: {
      const auto *d = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!d) return FALSE;
      if (d->CtlID == UINT(kAvailable) || d->CtlID == UINT(kDriverList)) DrawRow(dialog, d);
      else if (d->CtlID == UINT(kHintIcon)) Page_DrawHintIcon(d);
      else if (d->CtlID == UINT(kLocationStop)) Popup_PlaceHintIcon(dialog, d);
      else return FALSE;
      return TRUE;
    }
    case WM_DESTROY: {
      // Rows go first (their copies are freed), then the forms only the
      // device holds leave the sheet's list.
      for (int id : {kAvailable, kDriverList}) SendDlgItemMessageW(dialog, id, LVM_DELETEALLITEMS, 0, 0);
      DevOvl_RemoveDeviceOnly(ovl::DeviceForms(s->page));
      // The property goes only after the rows are deleted. Without it the delete notices would
      // stop at the null check above and the rows' entries would leak.
      RemovePropW(dialog, kStateProp);
      delete s;
      return FALSE;
    }
    default: return FALSE;
  }
}
