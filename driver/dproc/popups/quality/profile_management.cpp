// Color Profile Management: the frame (template 218) with its tab control
// and the page (template 126) that edits, per list kind, the user's list of
// colour profiles against the profiles the device reports.
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "combo_tips/combo_tips.h"
#include "color_adjust/page_common.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/tab_texture.h"
#include "features/builtin_list_ids.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "devcom/lists/device_profiles.h"
#include "profile_list/profile_list.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "text_blocks/text_block.h"
#include "units/units.h"

namespace {

constexpr int kFramePageId = 218, kPageId = 126;
constexpr int kTab = 1531;
constexpr int kAvailable = 1533, kDriver = 1538, kFileName = 1543, kProfName = 1545, kLocation = 1624;
constexpr int kStopIcon = 1640;
// Longest name kept, without its terminator. Buffers are one larger, the edit fields are limited
// to it, and names are cut to it before comparing, so two names that differ only after character
// 40 count as equal.
constexpr int kNameChars = 40;
// Upper limit for rows in the driver list. The buttons, the commands and the loading of the edit
// copies all keep to it.
constexpr int kRows = static_cast<int>(kProfileDialogEntries);

// What a driver row carries as item data: its own record (so location and
// colour space stay with their profile whatever the row's position) and
// whether the device reports it.
struct RowRecord {
  ColorProfileEntry record;
  // Decides what may happen to the row: a device row has a fixed file name and location and
  // returns to the available list when removed, while any other row can be edited and is dropped.
  bool device;
};

struct PageState {
  // Whether the stop icon was hidden after the constraints ran at opening. Unless it was, the
  // location controls stay disabled.
  bool stopHidden = false;
  // Number of locations in the combo box. With fewer than two there is nothing to choose, and the
  // box stays disabled.
  int locations = 0;
};
struct FrameState {
  DWORD profSrcType = 0;  // the private section's value when the dialog opened
  // Null until the page exists and also if it could not be created, so users of it check first.
  HWND page = nullptr;
};
// Per window, on the sheet's thread only.
std::map<HWND, PageState> g_pages;
// operator[] adds an entry when there is none, so a lookup for a window already erased would bring
// its entry back.
std::map<HWND, FrameState> g_frames;

const DWORD kFrameHelp[] = {kTab, 0, 0, 0};
const DWORD kPageHelp[] = {1532, 6910, 1533, 6910, 1534, 6920, 1535, 6925, 1536, 6930, 1537, 6915, 1538, 6915,
                           1540, 6935, 1542, 6945, 1543, 6945, 1544, 6950, 1545, 6950, 1621, 6955, 1640, 6955,
                           1624, 6955, 0,    0};

PageContext *Context(HWND window) { return reinterpret_cast<PageContext *>(GetWindowLongPtrW(window, DWLP_USER)); }

using quality::OfferToDeviceHook;

// ---- Model tables.
const ColumnTextRecord *Table(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? static_cast<const ColumnTextRecord *>(Ctx_List(ctx, list)) : nullptr;
}
// The table ends at the first option with an empty keyword, and the loops over it rely on that.
const DevCapOption *Locations() {
  const ModelContext *ctx = Ctx_Current();
  return ctx && ctx->devCap ? ctx->devCap->pProf_Location : nullptr;
}
// Gives the display text for a location value, or an empty string if the model does not offer that
// value.
void LocationText(DWORD value, WCHAR (&out)[48]) {
  out[0] = 0;
  for (const DevCapOption *o = Locations(); o && o->h.szKeyword[0]; ++o)
    if (static_cast<DWORD>(o->h.nValue) == value) {
      lstrcpynW(out, o->szDisplay, 48);
      return;
    }
}
// The reverse of LocationText. The display text is cut to 47 characters here just as it was for
// the cell, so a long one still matches. If two locations share a text the first wins, and without
// a match *value is left alone.
bool LocationValue(const WCHAR *text, DWORD *value) {
  for (const DevCapOption *o = Locations(); o && o->h.szKeyword[0]; ++o) {
    WCHAR display[48];
    lstrcpynW(display, o->szDisplay, 48);
    if (lstrcmpW(display, text) == 0) {
      *value = static_cast<DWORD>(o->h.nValue);
      return true;
    }
  }
  return false;
}

// ---- List views.
int Rows(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, LVM_GETITEMCOUNT, 0, 0)); }
// Returns -1 when nothing is selected; callers test for a negative row.
int Selected(HWND page, int id) {
  return static_cast<int>(SendDlgItemMessageW(page, id, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}
// The buffer is emptied first and terminated last, so the caller gets a valid string even if the
// list writes nothing or fills it completely.
void CellText(HWND page, int id, int row, int column, WCHAR *out, int capacity) {
  out[0] = 0;
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = out;
  item.cchTextMax = capacity;
  SendDlgItemMessageW(page, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  out[capacity - 1] = 0;
}
void SetCell(HWND page, int id, int row, int column, const WCHAR *text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<WCHAR *>(text);
  SendDlgItemMessageW(page, id, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
// The record belongs to the list. The pointer dies with its row, so copy what you need before
// deleting the row.
RowRecord *RowOf(HWND page, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendDlgItemMessageW(page, kDriver, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<RowRecord *>(item.lParam);
}
// A row of -1 addresses all rows at once and just clears their selection, which is what
// ClearSelection uses. A real row is also given the focus mark and scrolled into view. Selecting a
// driver row raises LVN_ITEMCHANGED and so runs OnRowSelected before this returns.
void SelectRow(HWND page, int id, int row) {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  if (row < 0) state.stateMask = LVIS_SELECTED;
  SendDlgItemMessageW(page, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  if (row >= 0) SendDlgItemMessageW(page, id, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}
void ClearSelection(HWND page, int id) { SelectRow(page, id, -1); }

// Appends a row with three texts; a driver row takes ownership of `record`.
int AppendRow(HWND page, int id, const WCHAR *name, const WCHAR *profile, const WCHAR *location, RowRecord *record) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = Rows(page, id);
  item.pszText = const_cast<WCHAR *>(name);
  item.lParam = reinterpret_cast<LPARAM>(record);
  const int row = static_cast<int>(SendDlgItemMessageW(page, id, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // No row means no LVN_DELETEITEM later, so the record has to be freed here. Callers must not
  // touch it after the call in either case.
  if (row < 0) {
    delete record;
    return row;
  }
  SetCell(page, id, row, 1, profile);
  SetCell(page, id, row, 2, location);
  return row;
}
void AppendRecordRow(HWND page, int id, const ColorProfileEntry &r, RowRecord *record) {
  WCHAR name[kNameChars + 1], profile[kNameChars + 1], location[48];
  lstrcpynW(name, r.szDownloadName, kNameChars + 1);
  lstrcpynW(profile, r.szProfileName, kNameChars + 1);
  LocationText(r.dwSrcType, location);
  AppendRow(page, id, name, profile, location, record);
}
// Calls come in pairs around a refill: off before, on after. Turning drawing on does not repaint
// by itself, hence the invalidation.
void Redraw(HWND page, int id, bool on) {
  SendDlgItemMessageW(page, id, WM_SETREDRAW, on, 0);
  if (on) InvalidateRect(GetDlgItem(page, id), nullptr, TRUE);
}

int StringWidth(HWND list, const WCHAR *text) {
  return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
}
// The width a column needs to show its title whole between the header's
// margins; fitting the columns to their rows never goes below it.
int TitleWidth(HWND list, int column, int margin) {
  WCHAR title[48] = {};
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = title;
  c.cchTextMax = 48;
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
  title[47] = 0;
  return title[0] ? StringWidth(list, title) + 2 * margin : 0;
}

// Fits the two name columns to their widest text, never below the title or 50 pixels. With a
// widest text of 100 and a margin of 6, the first column needs 122 and the second 106. The
// location column is left as InsertColumns made it.
void FitColumns(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  int widest[2] = {0, 0};
  for (int r = 0, n = Rows(page, id); r < n; ++r)
    for (int c = 0; c < 2; ++c) {
      WCHAR text[kNameChars + 1];
      CellText(page, id, r, c, text, kNameChars + 1);
      widest[c] = std::max(widest[c], StringWidth(list, text));
    }
  const int first = std::max({50, widest[0] + margin + 16, TitleWidth(list, 0, margin)});
  const int second = std::max({50, widest[1] + margin, TitleWidth(list, 1, margin)});
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, first);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, second);
}

// ---- Kinds and lists.
int CurrentKind(HWND page) {
  const int kind = static_cast<int>(SendDlgItemMessageW(GetParent(page), kTab, TCM_GETCURSEL, 0, 0));
  return kind >= 0 && kind < kProfKinds ? kind : 0;
}
PageWorkArea *Work(HWND page) {
  PageContext *ctx = Context(page);
  return ctx ? Sheet_GetWorkArea(ctx) : nullptr;
}
// Works for the frame and the page alike, since both keep the context in DWLP_USER.
OEMDEV *Settings(HWND window) {
  PageContext *ctx = Context(window);
  return ctx ? Sheet_GetPrivateDevMode(ctx) : nullptr;
}

bool SameName(const WCHAR *a, const WCHAR *b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}
// The device entry of the kind with this download name (case ignored) and
// location, or null.
const ColorProfileEntry *DeviceEntry(const ProfileListSlots &s, int kind, const WCHAR *name, DWORD srcType) {
  // The result points into the device list, so it is good only while that list stays loaded;
  // MoveToDriver copies it at once.
  for (LONG i = 0; s.pDevice[kind] && i < s.nDevice[kind]; ++i) {
    const ColorProfileEntry &d = s.pDevice[kind][i];
    WCHAR n[kNameChars + 1];
    lstrcpynW(n, d.szDownloadName, kNameChars + 1);
    if (d.dwSrcType == srcType && SameName(n, name)) return &d;
  }
  return nullptr;
}

// Shows the device's profiles of the current kind that the edit copy does not hold yet. Name and
// location must both match: with X at locations 0 and 1 on the device and X at 0 in the edit copy,
// X at 1 is still offered. It compares with the edit copy and not with the rows on screen, so
// StoreList has to run first if those have changed.
void FillAvailable(HWND page) {
  PageWorkArea *work = Work(page);
  Redraw(page, kAvailable, false);
  SendDlgItemMessageW(page, kAvailable, LVM_DELETEALLITEMS, 0, 0);
  if (work) {
    const ProfileListSlots &s = work->profileLists;
    const int kind = CurrentKind(page);
    for (LONG i = 0; s.pDevice[kind] && i < s.nDevice[kind]; ++i) {
      const ColorProfileEntry &d = s.pDevice[kind][i];
      bool listed = false;
      for (LONG j = 0; s.pEdit[kind] && j < s.nEdit[kind] && !listed; ++j) {
        WCHAR a[kNameChars + 1], b[kNameChars + 1];
        lstrcpynW(a, d.szDownloadName, kNameChars + 1);
        lstrcpynW(b, s.pEdit[kind][j].szDownloadName, kNameChars + 1);
        listed = s.pEdit[kind][j].dwSrcType == d.dwSrcType && SameName(a, b);
      }
      // Available rows carry no record, which is why DrawRow must know which list it is painting.
      if (!listed) AppendRecordRow(page, kAvailable, d, nullptr);
    }
  }
  FitColumns(page, kAvailable);
  Redraw(page, kAvailable, true);
}

// Rebuilds the driver list from the edit copy. Deleting the old rows frees their records through
// LVN_DELETEITEM.
void FillDriver(HWND page) {
  PageWorkArea *work = Work(page);
  Redraw(page, kDriver, false);
  SendDlgItemMessageW(page, kDriver, LVM_DELETEALLITEMS, 0, 0);
  if (work) {
    const ProfileListSlots &s = work->profileLists;
    const int kind = CurrentKind(page);
    for (LONG j = 0; s.pEdit[kind] && j < s.nEdit[kind] && j < kRows; ++j) {
      const ColorProfileEntry &e = s.pEdit[kind][j];
      WCHAR name[kNameChars + 1];
      lstrcpynW(name, e.szDownloadName, kNameChars + 1);
      // The device flag is not stored with the list; it is worked out again from the loaded device
      // list on each fill.
      auto *record = new RowRecord{e, DeviceEntry(s, kind, name, e.dwSrcType) != nullptr};
      AppendRecordRow(page, kDriver, e, record);
    }
  }
  // Emptying a field raises EN_CHANGE, but no row is selected now, so OnEditChange writes nothing
  // into the list.
  SetDlgItemTextW(page, kFileName, u"");
  SetDlgItemTextW(page, kProfName, u"");
  FitColumns(page, kDriver);
  Redraw(page, kDriver, true);
}

// Each item carries its location value as item data, which SelectLocationValue searches.
void FillLocations(HWND page) {
  SendDlgItemMessageW(page, kLocation, CB_RESETCONTENT, 0, 0);
  int n = 0;
  for (const DevCapOption *o = Locations(); o && o->h.szKeyword[0]; ++o, ++n) {
    WCHAR display[48];
    lstrcpynW(display, o->szDisplay, 48);
    SendDlgItemMessageW(page, kLocation, CB_INSERTSTRING, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(display));
    SendDlgItemMessageW(page, kLocation, CB_SETITEMDATA, static_cast<WPARAM>(n), o->h.nValue);
  }
  g_pages[page].locations = n;
}
void SelectLocationValue(HWND page, DWORD value) {
  const int n = static_cast<int>(SendDlgItemMessageW(page, kLocation, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (static_cast<DWORD>(SendDlgItemMessageW(page, kLocation, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) {
      SendDlgItemMessageW(page, kLocation, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  SendDlgItemMessageW(page, kLocation, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}
void SelectLocationText(HWND page, const WCHAR *text) {
  const int n = static_cast<int>(SendDlgItemMessageW(page, kLocation, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR item[260] = {};
    // The buffer holds 259 characters and the terminator; a longer item is skipped, as
    // CB_GETLBTEXT takes no size.
    if (SendDlgItemMessageW(page, kLocation, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 260) continue;
    SendDlgItemMessageW(page, kLocation, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
    if (SameName(item, text)) {
      SendDlgItemMessageW(page, kLocation, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  SendDlgItemMessageW(page, kLocation, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Enables the controls from the row counts and selections. It is called after changes to either,
// because clearing the driver selection does not trigger it by itself.
void UpdateControls(HWND page) {
  const int driverRows = Rows(page, kDriver), availableRows = Rows(page, kAvailable);
  const int driverSel = Selected(page, kDriver), availableSel = Selected(page, kAvailable);
  const RowRecord *row = driverSel >= 0 ? RowOf(page, driverSel) : nullptr;
  // A row whose record cannot be read counts as the user's own.
  const bool userRow = driverSel >= 0 && !(row && row->device);
  const PageState &state = g_pages[page];
  Dlg_EnableItem(page, 1534, availableSel >= 0 && driverRows < kRows);
  Dlg_EnableItem(page, 1540, driverRows < kRows);
  // Add-all is offered only if everything fits: with room for two more rows and three available,
  // it stays disabled.
  Dlg_EnableItem(page, 1535, availableRows >= 1 && availableRows + driverRows <= kRows);
  Dlg_EnableItem(page, 1536, driverSel >= 0);
  Dlg_EnableItem(page, 1542, userRow);
  Dlg_EnableItem(page, kFileName, userRow);
  const bool location = state.stopHidden && state.locations >= 2 && userRow;
  Dlg_EnableItem(page, 1621, location);
  Dlg_EnableItem(page, kLocation, location);
  Dlg_EnableItem(page, 1544, driverSel >= 0);
  Dlg_EnableItem(page, kProfName, driverSel >= 0);
  PageContext *ctx = Context(page);
  // Has to come last, so that a locked sheet overrides whatever was enabled above.
  if (ctx && !Sheet_CanChange(ctx)) {
    static const int kLocked[] = {1532, 1533, 1534, 1535, 1536, 1537, 1538, 1540, 1541, 1542, 1543, 1544, 1545, 1621, 1624};
    for (int id : kLocked) Dlg_EnableItem(page, id, 0);
  }
}

// Looks at the selected driver row alone. That is enough, because ApplyEntryCheck keeps the user
// from leaving a row while it is invalid. With no row selected there is nothing to check and the
// answer is true.
bool CheckEntry(HWND page) {
  const int sel = Selected(page, kDriver);
  if (sel < 0) return true;
  WCHAR name[260] = {};
  GetDlgItemTextW(page, kFileName, name, 260);
  if (!name[0]) return false;
  if (!ProfileList_IsEntryUnique(page)) return false;
  const ModelContext *ctx = Ctx_Current();
  // With this capability at 2, names must also have the 8.3 form.
  if (ctx && ctx->devCap && ctx->devCap->nCapColorProfile_FileName == 2 && !Text_Is83FileName(name)) return false;
  return true;
}

// While the entry is invalid, the lists, their buttons, the tabs and OK are disabled, which leaves
// correcting it or cancelling the dialog. Once it is valid they are all enabled first, and
// UpdateControls then takes back those that do not apply.
void ApplyEntryCheck(HWND page) {
  const bool valid = CheckEntry(page);
  for (int id : {1534, 1535, 1536, 1540, kAvailable, kDriver}) EnableWindow(GetDlgItem(page, id), valid);
  HWND frame = GetParent(page);
  EnableWindow(GetDlgItem(frame, IDOK), valid);
  EnableWindow(GetDlgItem(frame, kTab), valid);
  if (valid) UpdateControls(page);
  coladj::ShowHints(page, 2286);
}

// The Driver Profile List into the current kind's edit copy.
void StoreList(HWND page) {
  PageWorkArea *work = Work(page);
  if (!work) return;
  ProfileListSlots &s = work->profileLists;
  const int kind = CurrentKind(page);
  if (!s.pEdit[kind]) return;
  const int n = Rows(page, kDriver);
  LONG count = 0;
  for (int r = 0; r < n && r < static_cast<int>(kProfileBlockEntries); ++r) {
    ColorProfileEntry out{};
    // Starting from the record keeps the fields the list does not show. The cells hold the newest
    // texts, since edits go into them and not into the record.
    if (const RowRecord *row = RowOf(page, r)) out = row->record;
    WCHAR text[kNameChars + 1], location[260];
    CellText(page, kDriver, r, 0, text, kNameChars + 1);
    // The whole field is cleared first, so no tail of a longer old name stays behind the
    // terminator.
    memset(out.szDownloadName, 0, sizeof out.szDownloadName);
    lstrcpynW(out.szDownloadName, text, kNameChars + 1);
    CellText(page, kDriver, r, 1, text, kNameChars + 1);
    memset(out.szProfileName, 0, sizeof out.szProfileName);
    lstrcpynW(out.szProfileName, text, kNameChars + 1);
    CellText(page, kDriver, r, 2, location, 260);
    DWORD value = 0;
    // A location text the model does not know leaves the record's own value in place.
    if (LocationValue(location, &value)) out.dwSrcType = value;
    s.pEdit[kind][count++] = out;
  }
  // Slots after the last row are zeroed, so removed entries do not linger in the block.
  for (LONG i = count; i < static_cast<LONG>(kProfileBlockEntries); ++i) s.pEdit[kind][i] = ColorProfileEntry{};
  s.nEdit[kind] = count;
}

// Brings the rows on screen into the current kind's edit copy, then copies all kinds to the sheet
// and writes them for the printer. The checks and allocations come before the first sheet list is
// overwritten, so a FALSE leaves the sheet's entries as they were.
BOOL Save(HWND page) {
  StoreList(page);
  PageWorkArea *work = Work(page);
  PageContext *ctx = Context(page);
  if (!work || !ctx) return FALSE;
  ProfileListSlots &s = work->profileLists;
  // An edit copy that could not be made holds nothing of the user's list:
  // storing it would empty the list.
  for (int k = 0; k < kProfKinds; ++k)
    if (!s.pEdit[k]) return FALSE;
  // Every sheet list needs its block before anything changes.
  for (int k = 0; k < kProfKinds; ++k)
    if (!s.pSheet[k]) {
      s.pSheet[k] = static_cast<ColorProfileEntry *>(LocalAlloc(LPTR, kProfileBlockBytes));
      if (!s.pSheet[k]) return FALSE;
      s.nSheet[k] = 0;
    }
  for (int k = 0; k < kProfKinds; ++k) {
    LONG n = s.nEdit[k];
    if (n < 0) n = 0;
    if (n > static_cast<LONG>(kProfileBlockEntries)) n = kProfileBlockEntries;
    // Clearing the block first keeps entries of a longer old list from surviving behind a shorter
    // new one.
    memset(s.pSheet[k], 0, kProfileBlockBytes);
    if (n) memcpy(s.pSheet[k], s.pEdit[k], static_cast<size_t>(n) * sizeof(ColorProfileEntry));
    s.nSheet[k] = n;
  }
  HANDLE printer = Sheet_GetPrinterHandle(ctx);
  ProfList_WriteRgbSource(printer, s.pSheet[kProfRgbSource], static_cast<DWORD>(s.nSheet[kProfRgbSource]));
  ProfList_WriteSimulation(printer, s.pSheet[kProfSimulation], static_cast<DWORD>(s.nSheet[kProfSimulation]));
  ProfList_WriteDestination(printer, s.pSheet[kProfDestination], static_cast<DWORD>(s.nSheet[kProfDestination]));
  return TRUE;
}

// ---- Commands.
void FocusAfterRemoval(HWND page, int id, int oldRow) {
  const int n = Rows(page, id);
  if (!n) {
    SetFocus(GetDlgItem(GetParent(page), IDOK));
    return;
  }
  SetFocus(GetDlgItem(page, id));
  SelectRow(page, id, oldRow < n ? oldRow : n - 1);
}

// Moves available row `row` to the end of the driver list as a device row.
void MoveToDriver(HWND page, int row) {
  WCHAR cells[3][260];
  for (int c = 0; c < 3; ++c) CellText(page, kAvailable, row, c, cells[c], 260);
  // Keeps the names within the limit that applies to driver rows.
  cells[0][kNameChars] = cells[1][kNameChars] = 0;
  auto *record = new RowRecord{{}, true};
  DWORD value = 0;
  if (LocationValue(cells[2], &value)) {
    record->record.dwSrcType = value;
    // If the device list still has the profile, its full record is copied, colour space included.
    // Otherwise the record holds just the location.
    if (PageWorkArea *work = Work(page))
      if (const ColorProfileEntry *d = DeviceEntry(work->profileLists, CurrentKind(page), cells[0], value))
        record->record = *d;
  }
  SendDlgItemMessageW(page, kAvailable, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  // AppendRow owns the record from here on and frees it if the insertion fails.
  const int at = AppendRow(page, kDriver, cells[0], cells[1], cells[2], record);
  if (at >= 0) SelectRow(page, kDriver, at);
}

void OnAddSelected(HWND page) {
  ClearSelection(page, kDriver);
  const int sel = Selected(page, kAvailable);
  if (sel < 0 || Rows(page, kDriver) >= kRows) return;
  MoveToDriver(page, sel);
  FitColumns(page, kDriver);
  // Selects the next available row, so that using the button repeatedly works down the list.
  FocusAfterRemoval(page, kAvailable, sel);
  UpdateControls(page);
}

// Moves row 0 until the available list is empty or the driver list is full. Each move deletes the
// row it took, so the next one becomes row 0 and the loop ends. Drawing is off meanwhile to avoid
// a repaint per row.
void OnAddAll(HWND page) {
  ClearSelection(page, kDriver);
  Redraw(page, kAvailable, false);
  Redraw(page, kDriver, false);
  while (Rows(page, kAvailable) > 0 && Rows(page, kDriver) < kRows) MoveToDriver(page, 0);
  FitColumns(page, kDriver);
  Redraw(page, kAvailable, true);
  Redraw(page, kDriver, true);
  UpdateControls(page);
}

void OnRemove(HWND page) {
  ClearSelection(page, kAvailable);
  const int sel = Selected(page, kDriver);
  if (sel < 0) return;
  WCHAR name[kNameChars + 1] = {}, profile[kNameChars + 1] = {};
  GetDlgItemTextW(page, kFileName, name, kNameChars + 1);
  GetDlgItemTextW(page, kProfName, profile, kNameChars + 1);
  if (Msg_BoxStr(page, 5, 6, 325, MB_YESNO | MB_ICONQUESTION, name, profile) != IDYES) return;
  WCHAR cells[3][260];
  for (int c = 0; c < 3; ++c) CellText(page, kDriver, sel, c, cells[c], 260);
  const RowRecord *row = RowOf(page, sel);
  // Read before the deletion below, which frees the record.
  const bool device = row && row->device;
  SendDlgItemMessageW(page, kDriver, LVM_DELETEITEM, static_cast<WPARAM>(sel), 0);
  // The row is gone and nothing is selected, so clearing the fields does not blank the names of
  // another row.
  SetDlgItemTextW(page, kFileName, u"");
  SetDlgItemTextW(page, kProfName, u"");
  // A device profile goes back to the available list with the texts its row showed. A row of the
  // user's own is simply dropped.
  if (device) {
    const int at = AppendRow(page, kAvailable, cells[0], cells[1], cells[2], nullptr);
    if (at >= 0) SelectRow(page, kAvailable, at);
    FitColumns(page, kAvailable);
  }
  FocusAfterRemoval(page, kDriver, sel);
  UpdateControls(page);
}

// Appends an empty row at the default location and selects it, which opens the edit fields. The
// empty name fails CheckEntry, so the rest of the page is locked until a valid name is typed, and
// the focus goes to the file name for that reason.
void OnNew(HWND page) {
  ClearSelection(page, kAvailable);
  if (Rows(page, kDriver) >= kRows) return;
  const OEMDEV *oem = Settings(page);
  const DWORD srcType = oem ? oem->dwProfSrcType : 0;
  SelectLocationValue(page, srcType);
  WCHAR location[48];
  LocationText(srcType, location);
  auto *record = new RowRecord{{}, false};
  record->record.dwSrcType = srcType;
  const int at = AppendRow(page, kDriver, u"", u"", location, record);
  if (at >= 0) SelectRow(page, kDriver, at);
  ApplyEntryCheck(page);
  SetFocus(GetDlgItem(page, kFileName));
  coladj::ShowHints(page, 2286);
}

// Copies the selected row into the edit controls. Setting a text raises EN_CHANGE, and
// OnEditChange then writes the same text back into the selected row and checks the entry.
void OnRowSelected(HWND page, int row) {
  WCHAR text[kNameChars + 1], location[260];
  CellText(page, kDriver, row, 0, text, kNameChars + 1);
  SetDlgItemTextW(page, kFileName, text);
  CellText(page, kDriver, row, 1, text, kNameChars + 1);
  SetDlgItemTextW(page, kProfName, text);
  CellText(page, kDriver, row, 2, location, 260);
  SelectLocationText(page, location);
  UpdateControls(page);
}

// Puts what is typed straight into the selected row's cell, column 0 for the file name and 1 for
// the profile name. The row's record stays as it is until StoreList combines the two.
void OnEditChange(HWND page, int id) {
  const int sel = Selected(page, kDriver);
  if (id == kFileName) ClearSelection(page, kAvailable);
  if (sel < 0) return;
  if (id == kProfName) ClearSelection(page, kAvailable);
  WCHAR text[kNameChars + 1] = {};
  GetDlgItemTextW(page, id, text, kNameChars + 1);
  SetCell(page, kDriver, sel, id == kFileName ? 0 : 1, text);
  ApplyEntryCheck(page);
}

// Changes only the cell's text; StoreList later turns it back into a value. The entry is checked
// again, since a name has to be unique together with the list's other entries.
void OnLocationChosen(HWND page) {
  ClearSelection(page, kAvailable);
  const int sel = Selected(page, kDriver);
  const LRESULT choice = SendDlgItemMessageW(page, kLocation, CB_GETCURSEL, 0, 0);
  if (sel < 0 || choice < 0) return;
  WCHAR text[260] = {};
  if (SendDlgItemMessageW(page, kLocation, CB_GETLBTEXTLEN, static_cast<WPARAM>(choice), 0) < 260)
    SendDlgItemMessageW(page, kLocation, CB_GETLBTEXT, static_cast<WPARAM>(choice), reinterpret_cast<LPARAM>(text));
  SetCell(page, kDriver, sel, 2, text);
  ApplyEntryCheck(page);
}

// ---- Page set-up.
void InsertColumns(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // Without this style the column headers no longer act as buttons.
  if (header) SetWindowLongPtrW(header, GWL_STYLE, GetWindowLongPtrW(header, GWL_STYLE) & ~static_cast<LONG_PTR>(HDS_BUTTONS));
  const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  const ColumnTextRecord *columns = Table(BL_ProfileFileListViewColumns);
  for (int c = 0; c < 3; ++c) {
    WCHAR text[48] = {};
    if (columns && columns[c].key[0]) lstrcpynW(text, columns[c].caption, 48);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    int widest = StringWidth(list, text);
    // The location column keeps its width, so it holds every location the
    // model offers.
    for (const DevCapOption *o = c == 2 ? Locations() : nullptr; o && o->h.szKeyword[0]; ++o) {
      WCHAR display[48];
      lstrcpynW(display, o->szDisplay, 48);
      widest = std::max(widest, StringWidth(list, display));
    }
    // Room for the widest text plus a margin on each side: 80 pixels with a margin of 6 make 92.
    column.cx = widest + 2 * margin;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
}

// Gives each kind a private copy to edit, so that Cancel has nothing to undo in the sheet's lists.
// A kind without a sheet list starts empty. If the allocation fails the copy stays null, and Save
// then refuses to store anything.
void MakeEditCopies(HWND page) {
  PageWorkArea *work = Work(page);
  PageContext *ctx = Context(page);
  if (!work || !ctx) return;
  ProfList_LoadSheetLists(Sheet_GetPrinterHandle(ctx), work);
  ProfileListSlots &s = work->profileLists;
  for (int k = 0; k < kProfKinds; ++k) {
    if (s.pEdit[k]) LocalFree(s.pEdit[k]);
    s.pEdit[k] = static_cast<ColorProfileEntry *>(LocalAlloc(LPTR, kProfileBlockBytes));
    s.nEdit[k] = 0;
    if (!s.pEdit[k] || !s.pSheet[k]) continue;
    LONG n = s.nSheet[k];
    if (n < 0) n = 0;
    if (n > kRows) n = kRows;
    memcpy(s.pEdit[k], s.pSheet[k], static_cast<size_t>(n) * sizeof(ColorProfileEntry));
    s.nEdit[k] = n;
  }
}

// Frees the edit copies and the device lists but not the sheet's lists, which outlive the dialog.
// The pointers are cleared because MakeEditCopies frees whatever it finds in them at the next
// opening.
void FreeEditCopies(HWND page) {
  PageWorkArea *work = Work(page);
  if (!work) return;
  ProfileListSlots &s = work->profileLists;
  for (int k = 0; k < kProfKinds; ++k) {
    if (s.pEdit[k]) LocalFree(s.pEdit[k]);
    s.pEdit[k] = nullptr;
    s.nEdit[k] = 0;
    ProfList_FreeDevice(k, work);
  }
}

// The order matters: the context is stored first because Work and Settings read it, the tabs must
// exist before CurrentKind is asked, and both sets of lists must be loaded before the list views
// are filled.
void InitPage(HWND page, LPARAM parameter) {
  SetWindowLongPtrW(page, DWLP_USER, parameter);
  auto *ctx = reinterpret_cast<PageContext *>(parameter);
  g_pages[page] = PageState{};
  coladj::SetTexts(page, ctx, kPageId, CT_Dlg_ManageProfile);
  coladj::PrepareHintIcons(page);
  OEMDEV *oem = Settings(page);
  // New entries start at the default location in each session. The frame noted the earlier value
  // before it created this page and puts it back on Cancel.
  if (oem && ctx)
    if (const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(ctx)) oem->dwProfSrcType = defaults->dwProfSrcType;
  Page_DoConstraints(0, page, Page_ConstraintToolWnd(page), 0, -1, nullptr);
  // Read after the constraints have run, since they decide whether the icon shows.
  g_pages[page].stopHidden = Dlg_IsItemHidden(page, kStopIcon) != 0;
  HWND tab = GetDlgItem(GetParent(page), kTab);
  const ColumnTextRecord *tabs = Table(BL_RGBProfileListViewColumns);
  for (int k = 0; k < kProfKinds; ++k) {
    WCHAR text[48] = {};
    if (tabs && tabs[k].key[0]) lstrcpynW(text, tabs[k].caption, 48);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(tab, TCM_SETCURSEL, 0, 0);
  InsertColumns(page, kAvailable);
  InsertColumns(page, kDriver);
  MakeEditCopies(page);
  ProfList_LoadDeviceLists(page, ctx);
  SendDlgItemMessageW(page, kFileName, EM_LIMITTEXT, kNameChars, 0);
  SendDlgItemMessageW(page, kProfName, EM_LIMITTEXT, kNameChars, 0);
  FillAvailable(page);
  FillDriver(page);
  // Has to come before UpdateControls, which needs the number of locations.
  FillLocations(page);
  SelectLocationValue(page, oem ? oem->dwProfSrcType : 0);
  UpdateControls(page);
  coladj::ShowHints(page, 2287);
}

void DrawRow(HWND page, const DRAWITEMSTRUCT *item, bool driver) {
  // An item id of -1 means there is no row to paint, so just the focus frame is drawn.
  if (static_cast<int>(item->itemID) == -1) {
    DrawFocusRect(item->hDC, &item->rcItem);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    const bool enabled = IsWindowEnabled(item->hwndItem);
    const bool selected = item->itemState & ODS_SELECTED;
    // Disabled lists get their own colours, which is how they look while ApplyEntryCheck holds the
    // user on an invalid entry.
    const int colour = enabled ? (selected ? COLOR_HIGHLIGHT : COLOR_WINDOW) : (selected ? COLOR_INACTIVECAPTION : COLOR_BTNFACE);
    HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
    const RowRecord *row = driver ? reinterpret_cast<const RowRecord *>(item->itemData) : nullptr;
    // The icon marks profiles the device reports: any available row, and driver rows flagged as
    // device rows.
    if (!driver || (row && row->device)) ProfPage_DrawItemIcon(page, item);
    ProfPage_DrawNameColumn(page, item);
    ProfPage_DrawSecondColumn(page, item);
    ProfPage_DrawThirdColumn(page, item);
  }
  if ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem) DrawFocusRect(item->hDC, &item->rcItem);
}

// A dialog procedure's return value only says whether the message was handled. The sender gets
// what is stored in DWLP_MSGRESULT.
INT_PTR Answer(HWND window, LONG_PTR answer) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
  return answer ? TRUE : FALSE;
}

}  // namespace

// The dialog is modeless and null comes back on failure. Its WM_INITDIALOG has already run when
// the call returns.
HWND Popup_CreateChildDialog(HWND parent, int templateId, DLGPROC proc, LPARAM parameter) {
  return CreateDialogParamW(Module_GetDialogResModule(), MAKEINTRESOURCEW(templateId), parent, proc, parameter);
}

// The frame drives this page by messages: QUERYLEAVE before a tab change, SHOWKIND after it, SAVE
// on OK and ACTIVATED when the frame becomes active. Between them, the page's own controls edit
// the rows of the current kind, which reach the edit copy only through StoreList.
INT_PTR CALLBACK ProfilePage126_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (OfferToDeviceHook(kPageId, page, message, wParam, lParam, &result)) return result;
  PageHook_Combo(page, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG:
      InitPage(page, lParam);
      return FALSE;
    case WM_DESTROY:
      // The rows go first, while the list still exists and its LVN_DELETEITEM can still reach this
      // procedure to free the records.
      SendDlgItemMessageW(page, kDriver, LVM_DELETEALLITEMS, 0, 0);
      FreeEditCopies(page);
      g_pages.erase(page);
      return FALSE;
    case WM_PROFMGMT_QUERYLEAVE:
      if (!CheckEntry(page)) return Answer(page, 1);
      // The rows must be stored now, while the tab control still reports the kind being left.
      // After the change they would land in the new kind's list.
      StoreList(page);
      return Answer(page, 0);
    case WM_PROFMGMT_SHOWKIND:
      FillAvailable(page);
      FillDriver(page);
      UpdateControls(page);
      return TRUE;
    case WM_PROFMGMT_SAVE:
      return Answer(page, Save(page));
    case WM_PROFMGMT_ACTIVATED: {
      HWND focus = GetFocus();
      if (focus && (focus == GetDlgItem(page, kAvailable) || focus == GetDlgItem(page, kDriver)))
        InvalidateRect(page, nullptr, TRUE);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
      if (!hdr) return FALSE;
      // The one place where the record of an inserted row is freed, whether one row goes or all of
      // them.
      if (hdr->code == LVN_DELETEITEM && hdr->idFrom == kDriver) {
        delete reinterpret_cast<RowRecord *>(reinterpret_cast<const NMLISTVIEW *>(lParam)->lParam);
        return FALSE;
      }
      // FALSE asks the list to go on sending LVN_DELETEITEM for each row. TRUE would suppress
      // those and leak the records.
      if (hdr->code == LVN_DELETEALLITEMS && hdr->idFrom == kDriver) return Answer(page, FALSE);
      if (hdr->code != LVN_ITEMCHANGED) return FALSE;
      const auto *nm = reinterpret_cast<const NMLISTVIEW *>(lParam);
      // Only a driver row becoming selected loads the edit fields; losing the selection is ignored
      // here.
      if (hdr->idFrom == kDriver && nm->iItem >= 0 && (nm->uNewState & LVIS_SELECTED))
        OnRowSelected(page, nm->iItem);
      else if (hdr->idFrom == kAvailable)
        UpdateControls(page);
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // Ignores notifications that controls send before WM_INITDIALOG has stored the context.
      if (!Context(page)) return FALSE;
      if ((id == kFileName || id == kProfName) && code == EN_CHANGE) OnEditChange(page, id);
      else if (id == kLocation && code == CBN_SELENDOK) OnLocationChosen(page);
      else if (code == BN_CLICKED && id == 1534) OnAddSelected(page);
      else if (code == BN_CLICKED && id == 1535) OnAddAll(page);
      else if (code == BN_CLICKED && id == 1536) OnRemove(page);
      else if (code == BN_CLICKED && id == 1540) OnNew(page);
      else return FALSE;
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      // An owner-drawn list asks for its row height while it is being created, before
      // WM_INITDIALOG, so nothing of the page's state may be used here.
      if (m && m->CtlType == ODT_LISTVIEW) m->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == kAvailable || item->CtlID == kDriver) DrawRow(page, item, item->CtlID == kDriver);
      else if (item->CtlID == 1015 || item->CtlID == kStopIcon) Popup_PlaceHintIcon(page, item);
      else return FALSE;
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      coladj::ShowHelp(message, wParam, lParam, kPageHelp);
      return FALSE;
    default:
      return FALSE;
  }
}


// Holds the tab control, OK and Cancel, and leaves the editing to the page. A tab change asks the
// page for leave and then tells it to show the new kind. OK closes the dialog only if the page
// could save.
INT_PTR CALLBACK ProfileManagementDlg_Proc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (OfferToDeviceHook(kFramePageId, frame, message, wParam, lParam, &result)) return result;
  PageHook_Combo(frame, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(frame, DWLP_USER, lParam);
      auto *ctx = reinterpret_cast<PageContext *>(lParam);
      // The reference stays good while the page is created, since adding to a std::map does not
      // move its entries.
      FrameState &state = g_frames[frame];
      state = FrameState{};
      // Must come before the page is created, because InitPage overwrites this value with the
      // default.
      if (const OEMDEV *oem = Settings(frame)) state.profSrcType = oem->dwProfSrcType;
      coladj::SetTexts(frame, ctx, kFramePageId, CT_Dlg_ManageProfile);
      state.page = Popup_CreateChildDialog(frame, kPageId, ProfilePage126_Proc, lParam);
      if (state.page) TabTexture().Apply(state.page);
      // Posted so that the tab control gets the focus after the dialog has finished opening.
      PostMessageW(frame, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(frame, kTab)), TRUE);
      return FALSE;
    }
    // Places the page inside the tab control's display area when the frame is shown. The page
    // keeps its own size and just its position is computed.
    case WM_SHOWWINDOW: {
      HWND page = g_frames[frame].page;
      if (!wParam || !page) return FALSE;
      HWND tab = GetDlgItem(frame, kTab);
      RECT area{};
      GetWindowRect(tab, &area);
      SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      Cmn_ScreenToClientRect(frame, &area);
      RECT own{};
      GetWindowRect(page, &own);
      // Above the tab control, which would otherwise paint over it.
      SetWindowPos(page, HWND_TOP, area.left, area.top, own.right - own.left, own.bottom - own.top, SWP_NOREDRAW);
      ShowWindow(page, SW_SHOW);
      EnableWindow(page, TRUE);
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
      HWND page = g_frames[frame].page;
      if (!hdr || hdr->idFrom != kTab) return FALSE;
      if (hdr->code == static_cast<UINT>(TCN_SELCHANGING)) {
        // A nonzero answer means the current entry is invalid, and TRUE as the result keeps the
        // old tab. Without a page the change is allowed.
        const LRESULT refuse = page ? SendMessageW(page, WM_PROFMGMT_QUERYLEAVE, 0, 0) : 0;
        SetWindowLongPtrW(frame, DWLP_MSGRESULT, refuse ? TRUE : FALSE);
        return TRUE;
      }
      if (hdr->code == static_cast<UINT>(TCN_SELCHANGE)) {
        if (page) SendMessageW(page, WM_PROFMGMT_SHOWKIND, 0, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          HWND page = g_frames[frame].page;
          // A failed save leaves the dialog open with the edits intact. The 1 is what
          // ColorSettingDlg_Proc waits for.
          if (page && SendMessageW(page, WM_PROFMGMT_SAVE, 0, 0)) EndDialog(frame, 1);
          return TRUE;
        }
        case IDCANCEL: {
          // Nothing of the dialog outlives Cancel, the opening's reset of
          // the new entries' location included.
          if (OEMDEV *oem = Settings(frame)) oem->dwProfSrcType = g_frames[frame].profSrcType;
          // The lists need no undoing: the edits sit in the edit copies, which the page frees when
          // it is destroyed.
          EndDialog(frame, 2);
          return TRUE;
        }
        case 9:
          Help_Show(frame, HELP_CONTEXT, 6900);
          return FALSE;
        default:
          return FALSE;
      }
    case WM_ACTIVATE:
      // Posted and not sent, because the focus returns to its control only after this message has
      // been handled, and the page looks at GetFocus.
      if (LOWORD(wParam) != WA_INACTIVE && g_frames[frame].page) PostMessageW(g_frames[frame].page, WM_PROFMGMT_ACTIVATED, 0, 0);
      return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      coladj::ShowHelp(message, wParam, lParam, kFrameHelp);
      return FALSE;
    case WM_DESTROY: {
      auto it = g_frames.find(frame);
      if (it != g_frames.end()) {
        // The page is destroyed while the frame's entry still exists, and its own WM_DESTROY frees
        // the row records and edit copies.
        if (it->second.page) DestroyWindow(it->second.page);
        g_frames.erase(it);
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Runs the dialog modally and returns 1 after a successful OK or 2 after Cancel, as passed to
// EndDialog. The page is const here, but the dialog changes the sheet's settings and lists through
// it.
INT_PTR ProfileManagementDlg_Open(HWND owner, const PageContext *page) {
  return DialogBoxParamW(Module_GetDialogResModule(), MAKEINTRESOURCEW(kFramePageId), owner, ProfileManagementDlg_Proc,
                         reinterpret_cast<LPARAM>(page));
}
