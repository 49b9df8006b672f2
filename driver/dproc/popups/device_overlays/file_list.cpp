// The device overlay file list (template 3141): the 100 device overlay
// numbers with their names and the attributes the device reported, in the
// user's stored order.  A column header sorts up, then down, then back to
// the order the list opened in; OK stores the rows' order and returns the
// chosen number through the sheet's work area.
#include <commctrl.h>
#include <stringapiset.h>

#include <cstring>
#include <iterator>

#include "builtin_tables/control_text_ids.h"
#include "composition/device_overlays.h"
#include "context/model_context.h"
#include "device_overlays/device_overlay_popups.h"
#include "device_overlays/file_order.h"
#include "device_overlays/list_rows.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"

namespace {

// Fills a list with the 100 device overlay numbers and lets the user sort it, choose a number and
// store the resulting order. OnInitDialog builds the State, the columns and the table of opening
// positions before FillRows enters the rows. After that the list itself holds the data: sorting
// compares cell texts, and OnOk reads the numbers back from the first column. The opening
// positions serve only to undo a sort. OnDestroy releases what the State owns, also after an
// opening that broke off early.
enum Control : int { kCaption = 3142, kList = 3143, kHelp = 9 };
constexpr DWORD kHelpContext = 13480;
const DWORD kHelpTable[] = {kCaption, 13490, kList, 13490, 0, 0};
constexpr const WCHAR *kStateProp = u"VxDevOvlDevFile";
constexpr int kArrowUp = 1092, kArrowDown = 1091;  // image module icons: ascending, descending

struct ColumnSpec {
  const char *key;
  int fmt;
  int width;
};
// The order matters: FillRows writes the number to column 0, the name to 1 and the five attributes
// to 2 through 6, and a clicked column is taken as an index here.
constexpr ColumnSpec kColumns[] = {
    {"DevOvlDevListNO", LVCFMT_CENTER, 35},         {"DevOvlDevListName", LVCFMT_LEFT, 100},
    {"DevOvlDevListPaper", LVCFMT_LEFT, 100},       {"DevOvlDevListOrientation", LVCFMT_LEFT, 100},
    {"DevOvlDevListColor", LVCFMT_LEFT, 80},        {"DevOvlDevListResolution", LVCFMT_LEFT, 80},
    {"DevOvlDevListDate", LVCFMT_LEFT, 100},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// Owns the positions table and the arrow image list. Both may be null when the dialog ends early,
// so OnDestroy tests each.
struct State {
  const PageContext *page = nullptr;
  HWND list = nullptr;
  HWND tooltip = nullptr;
  // The settings as the list opened: the list keeps its own copy, so that a
  // dialog that opened it keeps its own backup.
  OEMDEV backup{};
  bool haveBackup = false;
  int32_t *positions = nullptr;  // positions[n - 1]: the row number n opened in
  int sortColumn = 0;
  int sortState = 0;  // 0 opening order, 1 ascending, 2 descending
  HIMAGELIST arrows = nullptr;
};

// GPTR returns fixed, zeroed memory that can be used as a pointer directly. A replacement
// allocator must return memory that GlobalFree accepts, because OnDestroy releases it that way.
void *DefaultAllocate(size_t bytes) { return GlobalAlloc(GPTR, bytes); }
DevOvlPositionAllocator g_allocate = DefaultAllocate;

State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }

const ControlTextRecord *Texts() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_ControlTexts(ctx, CT_Dlg_DevOvlDevFile) : nullptr;
}

// A bounded copy of a table text.
void CopyText(WCHAR *out, size_t capacity, const WCHAR *text, size_t limit) {
  size_t i = 0;
  // Stops at the terminator, at the limit or one short of the capacity, whichever comes first. The
  // limit keeps the copy inside a table field that has no terminator, and a null text gives an
  // empty string.
  for (; text && i + 1 < capacity && i < limit && text[i]; ++i) out[i] = text[i];
  out[i] = 0;
}

void SetCell(HWND list, int row, int column, const WCHAR *text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text);
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void InsertColumns(State *s) {
  const ControlTextRecord *table = Texts();
  SendMessageW(s->list, WM_SETREDRAW, FALSE, 0);
  for (int c = 0; c < kColumnCount; ++c) {
    WCHAR title[65];
    WO_LookupDevOvlText(table, kColumns[c].key, title, std::size(title));
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kColumns[c].fmt;
    column.cx = kColumns[c].width;
    column.pszText = title;
    column.iSubItem = c;
    SendMessageW(s->list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(s->list, WM_SETREDRAW, TRUE, 0);
  s->arrows = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  HMODULE module = Module_GetImageResModule();
  // This order fixes the image indexes that SetArrow uses: 0 for ascending, 1 for descending.
  for (int id : {kArrowUp, kArrowDown}) {
    HICON icon = module ? static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0)) : nullptr;
    // A stock icon takes the place of one that could not be loaded. Skipping it would move the
    // descending arrow to index 0.
    if (s->arrows) ImageList_AddIcon(s->arrows, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
    // The image list keeps its own copy, so the loaded icon can go. The stock icon is shared by
    // the system and is not destroyed.
    if (icon) DestroyIcon(icon);
  }
  HWND header = reinterpret_cast<HWND>(SendMessageW(s->list, LVM_GETHEADER, 0, 0));
  if (header) {
    // The header returns the list it used before and does not free it.
    auto old = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(s->arrows)));
    if (old && old != s->arrows) ImageList_Destroy(old);
  }
}

// The rows in the stored order, the opening positions noted; the row of the
// preselected number selected.
void FillRows(State *s) {
  PageWorkArea *work = Sheet_GetWorkArea(s->page);
  // The names are loaded on first use; the pointer is read only after this call, which may have
  // set it.
  if (work && !work->pDevOvlNames) WO_ResetDeviceOverlayTable(GetParent(s->list), s->page);
  WCHAR (*names)[100] = work ? work->pDevOvlNames : nullptr;
  uint32_t order[kDevOvlOrderCount];
  // The entries are used below as numbers from 1 to 100 to index three tables without a check, so
  // the order must hold nothing else.
  DevOvl_EffectiveOrder(s->page, order);
  const int32_t wanted = work ? work->nDevOvlSelectedNo : 0;
  int selected = -1;
  for (int j = 0; j < kDevOvlOrderCount; ++j) {
    const int n = static_cast<int>(order[j]);
    // "%4d": the number right-aligned in four places.
    WCHAR number[16] = {u' ', u' ', u' ', u' '};
    // Digits are written from the right: 37 puts 7 in place 3 and 3 in place 2, giving two spaces
    // and "37". The padding also makes text order equal number order, because a space sorts before
    // any digit.
    int at = 4;
    for (int v = n; at > 0; v /= 10) {
      number[--at] = static_cast<WCHAR>(u'0' + v % 10);
      if (v < 10) break;
    }
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = j;
    item.pszText = number;
    const int row = static_cast<int>(SendMessageW(s->list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) continue;
    WCHAR text[100];
    CopyText(text, std::size(text), names ? names[n - 1] : nullptr, 99);
    SetCell(s->list, row, 1, text);
    if (work) {
      // Names and attributes are indexed by overlay number, not by list row.
      const DeviceOverlayRow &r = work->devOvlRows[n - 1];
      const WCHAR *cells[] = {r.szPaper, r.szOrientation, r.szColor, r.szResolution, r.szDate};
      for (int c = 0; c < 5; ++c) {
        CopyText(text, std::size(text), cells[c], 47);
        SetCell(s->list, row, 2 + c, text);
      }
    }
    // Records where each number opened. An order starting 5, 2 gives positions[4] = 0 and
    // positions[1] = 1.
    s->positions[n - 1] = j;
    if (selected < 0 && n == wanted) selected = row;
  }
  if (selected >= 0) {
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(s->list, LVM_SETITEMSTATE, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&state));
    SendMessageW(s->list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
  }
  // For the last column this setting also stretches it over the width that is left.
  SendMessageW(s->list, LVM_SETCOLUMNWIDTH, kColumnCount - 1, LVSCW_AUTOSIZE_USEHEADER);
}

// Every repaint covers whole rows: the cells' texts are drawn row by row.
LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_PAINT) {
    RECT update{}, client{};
    // Widened before the default procedure runs, because the list's own painting takes the update
    // region as it stands then. Only the left and right edges change, so rows outside the region
    // are not redrawn.
    if (GetUpdateRect(list, &update, FALSE)) {
      GetClientRect(list, &client);
      update.left = client.left;
      update.right = client.right;
      InvalidateRect(list, &update, FALSE);
    }
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

int Position(const State *s, int number) {
  // Opening positions run from 0 to 99, so a row without a number, read as 0, gets 100 and sorts
  // behind the rest.
  return number >= 1 && number <= kDevOvlOrderCount ? s->positions[number - 1] : kDevOvlOrderCount + number;
}

// LVM_SORTITEMSEX passes the current row indexes and not item data, which is why the cells can be
// read here. The last argument is the State.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM sort) {
  const auto *s = reinterpret_cast<const State *>(sort);
  const int rowA = static_cast<int>(a), rowB = static_cast<int>(b);
  if (s->sortState == 0) {
    const int pa = Position(s, DevOvl_GetRowNumber(s->list, rowA));
    const int pb = Position(s, DevOvl_GetRowNumber(s->list, rowB));
    return pa > pb ? 1 : pa < pb ? -1 : 0;
  }
  WCHAR ta[129], tb[129];
  DevOvl_GetCell(s->list, rowA, s->sortColumn, ta, 129);
  DevOvl_GetCell(s->list, rowB, s->sortColumn, tb, 129);
  // CompareStringOrdinal returns 1, 2 or 3; subtracting CSTR_EQUAL, which is 2, turns that into
  // -1, 0 or 1.
  int result = CompareStringOrdinal(ta, -1, tb, -1, FALSE) - CSTR_EQUAL;
  if (result == 0) {
    // Equal texts keep ascending number order in either direction.
    DevOvl_GetCell(s->list, rowA, 0, ta, 129);
    DevOvl_GetCell(s->list, rowB, 0, tb, 129);
    // Returned before the sign is turned for descending order, so rows 7 and 12 with the same
    // paper stay in that order both ways.
    return CompareStringOrdinal(ta, -1, tb, -1, FALSE) - CSTR_EQUAL;
  }
  return s->sortState == 2 ? -result : result;
}

void SetArrow(HWND header, int column, int state) {
  HDITEMW item{};
  // Only the format is fetched, so the column's alignment survives when the arrow bits are changed
  // and written back.
  item.mask = HDI_FORMAT;
  if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) return;
  item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
  if (state != 0) {
    item.mask |= HDI_IMAGE;
    item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = state == 1 ? 0 : 1;
  }
  SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

void OnColumnClick(State *s, int column) {
  if (column < 0 || column >= kColumnCount) return;
  HWND header = reinterpret_cast<HWND>(SendMessageW(s->list, LVM_GETHEADER, 0, 0));
  // Cleared while sortColumn still names the old column, as the lines below may replace it.
  SetArrow(header, s->sortColumn, 0);
  if (column == s->sortColumn) {
    // Repeated clicks run through 1, 2, 0 and 1 again. The first click on the number column also
    // lands on ascending, since the dialog opens with column 0 and state 0.
    s->sortState = (s->sortState + 1) % 3;
  } else {
    s->sortColumn = column;
    s->sortState = 1;
  }
  if (s->sortState != 0) SetArrow(header, column, s->sortState);
  // Back to the opening order: by the opening positions, whatever the column.
  SendMessageW(s->list, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(s), reinterpret_cast<LPARAM>(CompareRows));
  // Sorting moves the selected row, so it is scrolled back into view.
  const int first = static_cast<int>(SendMessageW(s->list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (first >= 0) SendMessageW(s->list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(first), FALSE);
}

void DrawRow(State *s, const DRAWITEMSTRUCT *d) {
  // An item number of -1 means that the list has no row to draw, only the focus to show.
  if (static_cast<int>(d->itemID) == -1) {
    DrawFocusRect(d->hDC, &d->rcItem);
    return;
  }
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  COLORREF back = GetSysColor(COLOR_HIGHLIGHT), fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
  if (!selected) {
    const auto bk = static_cast<COLORREF>(SendMessageW(s->list, LVM_GETBKCOLOR, 0, 0));
    // CLR_NONE means that the list has no background colour of its own, and it cannot be used for
    // a brush.
    back = bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk;
    fore = GetSysColor(COLOR_WINDOWTEXT);
  }
  HBRUSH brush = CreateSolidBrush(back);
  RECT client{};
  GetClientRect(s->list, &client);
  RECT row = d->rcItem;
  row.left += 1;
  // The fill runs to the client edge and not to the end of the last column, matching the
  // full-width repaint that ListProc asks for.
  row.right = client.right - 1;
  FillRect(d->hDC, &row, brush);
  DevOvl_DrawRowCells(s->list, d, kColumnCount, fore, brush);
  // Deleted only now because DevOvl_DrawRowCells is still given the brush.
  DeleteObject(brush);
  if ((d->itemState & ODS_FOCUS) && GetFocus() == s->list) DrawFocusRect(d->hDC, &row);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(lParam);
  s->list = GetDlgItem(dialog, kList);
  // Attached before the list is filled, so that WM_DRAWITEM and WM_NOTIFY find the State, and so
  // that WM_DESTROY can free it if the opening breaks off below.
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  if (const OEMDEV *oem = s->page ? Sheet_GetPrivateDevMode(s->page) : nullptr) {
    std::memcpy(&s->backup, oem, sizeof s->backup);
    s->haveBackup = true;
  }
  if (ModelContext *ctx = Ctx_Current()) {
    if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0))
      Dlg_SetControlTextsForPage(dialog, shared, kDevOvlDevFileDialogId, s->page);
    if (ControlTextRecord *own = Ctx_ControlTexts(ctx, CT_Dlg_DevOvlDevFile)) {
      Dlg_SetControlTexts(dialog, own);
      Dlg_SetDialogTexts(dialog, own);
    }
  }
  s->tooltip = StopIcon_CreateToolWnd(dialog);
  if (!s->list) return (void)EndDialog(dialog, IDCANCEL);
  SetWindowSubclass(s->list, ListProc, 1, 0);
  InsertColumns(s);
  // Must exist before FillRows, which writes to it without a test.
  s->positions = static_cast<int32_t *>(g_allocate(kDevOvlOrderCount * sizeof(int32_t)));
  if (!s->positions) return (void)EndDialog(dialog, IDCANCEL);
  FillRows(s);
  Page_DoConstraints(0, dialog, s->tooltip, 0, -1, nullptr);
  // Without a sheet that may be changed the list is still filled and shown, but it takes no input.
  if (!s->page || !Sheet_CanChange(s->page)) {
    Dlg_EnableItem(dialog, kCaption, 0);
    Dlg_EnableItem(dialog, kList, 0);
  }
}

void OnOk(HWND dialog, State *s) {
  // Starts zeroed, so places without a row reach the validity check as 0.
  uint32_t order[kDevOvlOrderCount] = {};
  const int rows = static_cast<int>(SendMessageW(s->list, LVM_GETITEMCOUNT, 0, 0));
  PageWorkArea *work = Sheet_GetWorkArea(s->page);
  for (int i = 0; i < rows && i < kDevOvlOrderCount; ++i) {
    const int n = DevOvl_GetRowNumber(s->list, i);
    order[i] = static_cast<uint32_t>(n);
    // With nothing selected the work area keeps its earlier number. With several rows selected the
    // last one wins.
    if (work && SendMessageW(s->list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED))
      work->nDevOvlSelectedNo = n;
  }
  // An order that fails the check is not stored, yet the dialog still ends with OK and the chosen
  // number stands.
  if (DevOvl_IsValidOrder(order)) DevOvl_WriteFileOrder(s->page, order);
  EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog, State *s) {
  OEMDEV *oem = s->page ? Sheet_GetPrivateDevMode(s->page) : nullptr;
  // Restores the whole private device mode from the copy taken at opening. The chosen number needs
  // no undoing, as OnOk alone sets it here.
  if (oem && s->haveBackup) std::memcpy(oem, &s->backup, sizeof *oem);
  EndDialog(dialog, IDCANCEL);
}

void OnDestroy(HWND dialog, State *s) {
  RemovePropW(dialog, kStateProp);
  if (s->list) {
    RemoveWindowSubclass(s->list, ListProc, 1);
    // The header lets go of the arrows before the image list is destroyed below, so it cannot draw
    // from a freed list.
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(s->list, LVM_GETHEADER, 0, 0)))
      SendMessageW(header, HDM_SETIMAGELIST, 0, 0);
  }
  if (s->arrows) ImageList_Destroy(s->arrows);
  if (s->positions) GlobalFree(s->positions);
  delete s;
}

}  // namespace

void DevOvlDevFile_SetPositionAllocator(DevOvlPositionAllocator allocate) {
  g_allocate = allocate ? allocate : DefaultAllocate;
}

INT_PTR CALLBACK DevOvlDevFileDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first. When it accepts one, its result is returned and none
  // of the handling below runs.
  if (quality::OfferToDeviceHook(kDevOvlDevFileDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: return Help_OnMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    // Handled before the State is looked up: an owner-drawn list asks for its row height while it
    // is being created, which is before WM_INITDIALOG.
    case WM_MEASUREITEM: {
      auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!m || m->CtlID != static_cast<UINT>(kList)) return FALSE;
      m->itemHeight = DevOvl_ListRowHeight(m->itemHeight);
      return TRUE;
    }
    default: break;
  }
  State *s = StateOf(dialog);
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog, s); return TRUE;
        case IDCANCEL: OnCancel(dialog, s); return TRUE;
        case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto *n = reinterpret_cast<const NMLISTVIEW *>(lParam);
      if (!n || n->hdr.idFrom != static_cast<UINT_PTR>(kList) || n->hdr.code != LVN_COLUMNCLICK) return FALSE;
      // Without the positions table a click is ignored, since a return to the opening order would
      // read it.
      if (s->positions) OnColumnClick(s, n->iSubItem);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *d = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!d || d->CtlID != static_cast<UINT>(kList)) return FALSE;
      DrawRow(s, d);
      return TRUE;
    }
    case WM_DESTROY: OnDestroy(dialog, s); return FALSE;
    default: return FALSE;
  }
}

void DeviceOverlayPopups_Install() {
  Popup_SetSlot(kSlotDevOvlDevFile, DevOvlDevFileDlg_Proc);
  Popup_SetSlot(kSlotDevOverlayInfo, DevOverlayInfoDlg_Proc);
}
