// Edit Easy Set: the printer's favourites as private rows that the user
// renames, reorders, shares, deletes, imports and exports; OK writes the rows
// back to the sheet's list and the stores, Cancel drops them.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "easyset/easyset_file.h"
#include "easyset/easyset_fit.h"
#include "easyset/easyset_icons.h"
#include "easyset_area/easyset_area.h"
#include "easyset/easyset_popups.h"
#include "easyset/easyset_store.h"
#include "easyset/restore_checks.h"
#include "easyset_listing/listing.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "preview/preview.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "text_format/box_text.h"
#include "transfer/easyset_record.h"
#include "transfer/import_fit.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_image.h"
#include "user_helpers/user_helpers.h"

namespace {

// The text of `key` in the dialog's own text table; empty without one.
void OwnText(const char* key, WCHAR* out, size_t size) {
  // Emptied first, so each early return leaves a valid empty string. The copy stops at size - 1
  // characters to keep room for the terminator, for example 63 characters in a buffer of 64, so
  // size must be at least 1.
  out[0] = 0;
  ControlTextRecord* own = Ctx_ControlTexts(Ctx_Current(), CT_Dlg_EditEasySet);
  const ControlTextRecord* row = own ? CtlText_ReadByKey(own, key) : nullptr;
  if (!row) return;
  size_t n = 0;
  while (n + 1 < size && n < std::size(row->text) && row->text[n]) out[n] = row->text[n], ++n;
  out[n] = 0;
}

enum : int {
  kTemplate = 168,
  kFrame = 1199,
  kPreview = 1235,
  kListLabel = 1917,
  kRemaining = 1918,
  kList = 1907,
  kUp = 1908,
  kDown = 1909,
  kDelete = 1910,
  kImport = 1911,
  kExport = 1912,
  kListFullIcon = 1929,
  kNameLabel = 1900,
  kName = 1901,
  kIconBox = 1902,
  kIconCombo = 1903,
  kSharingIcon = 1927,
  kSharing = 1904,
  kCommentLabel = 1905,
  kComment = 1906,
  kOption = 1913,
  kToggle = 1914,
  kTabs = 1915,
  kListing = 1916,
  kHintIcon = 1015,
};
// Private message that the dialog procedure treats just like LBN_SELCHANGE of the list.
constexpr UINT kSelectionChanged = WM_USER + 0x300;
constexpr int kMaxShared = 30, kMaxPersonal = 20;
// Limits for typing in the edit fields. The buffers that take the fields are a little larger, 32
// and 256 characters with the terminator.
constexpr int kNameChars = 30, kCommentChars = 255;
constexpr int kMsgCaption = 1, kMsgDuplicate = 4, kMsgDuplicate2 = 161, kMsgNotSaved = 625;
constexpr int kMsgDeleteCaption = 5, kMsgDelete = 6, kMsgDelete2 = 300;
constexpr int kMsgImportFailed = 242, kMsgExportFailed = 243;
constexpr int kMsgValueRefused = 670, kMsgListValueRefused = 682;

const DWORD kHelp[] = {1917, 9650, 1918, 9660, 1907, 9650, 1908, 9670, 1909, 9680, 1910, 9690, 1911, 9700,
                       1912, 9710, 1900, 9720, 1901, 9720, 1902, 9740, 1903, 9740, 1904, 9750, 1905, 9730,
                       1906, 9730, 1913, 9760, 1914, 9770, 1915, 9780, 1199, DWORD(-1), 1235, DWORD(-1), 0, 0};

// What the dialog keeps besides its rows.
struct EditState {
  // Belongs to the sheet. The dialog borrows it for its lifetime and does not free it.
  const PageContext* page = nullptr;
  // Filled by OnInit before the first listing is shown and released in WM_DESTROY.
  EasySetListingTable table{};
  HWND tooltip = nullptr;
};

// The dialog's window data holds its page context, as every dialog's does
// for the services that read it (the constraint run); the state is a
// property beside it.
constexpr const WCHAR* kStateProp = u"VxEditEasySetState";
// Null before OnInit has set the property and again after WM_DESTROY has removed it. The dialog
// procedure uses this to ignore commands that arrive outside that span.
EditState* StateOf(HWND dialog) { return static_cast<EditState*>(GetPropW(dialog, kStateProp)); }
const PageContext* PageOf(HWND dialog) {
  const EditState* s = StateOf(dialog);
  return s ? s->page : nullptr;
}
EasySetList* ListOf(const PageContext* page) {
  PageWorkArea* work = page ? Sheet_GetWorkArea(page) : nullptr;
  return work ? work->pEasySetList : nullptr;
}
HWND List(HWND dialog) { return GetDlgItem(dialog, kList); }
int Count(HWND dialog) { return static_cast<int>(SendMessageW(List(dialog), LB_GETCOUNT, 0, 0)); }
// Null for a bad index and also for an item whose data is 0, the state Move gives a row while it
// is being taken out.
EasySetEditItem* RowAt(HWND dialog, int i) {
  const LRESULT data = SendMessageW(List(dialog), LB_GETITEMDATA, i, 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<EasySetEditItem*>(data);
}

// The row being edited lives in the model context, where the hint rules of
// the information icons read it.
int Current() {
  // An index into the list box, or -1 when no row is being edited. Whatever changes the order or
  // number of rows has to set it again, because it does not follow them by itself.
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->easySetListSelection : -1;
}
void SetCurrent(int row) {
  if (ModelContext* ctx = Ctx_Current()) ctx->easySetListSelection = row;
}
EasySetEditItem* CurrentRow(HWND dialog) {
  const int c = Current();
  return c >= 0 ? RowAt(dialog, c) : nullptr;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// A locked record is shown but not edited: UpdateControls disables its fields and CommitEntry
// returns before writing to it.
bool Locked(const EasySetRecord* r) { return r->header.locked != 0 || r->isDefaultEntry != 0; }
bool Admin(const PageContext* page) { return RestoreChecks_CanAdminister(page); }

// Counts by the rows' present isPersonal flag, not by the sheet's list, so a change of the sharing
// box or an import moves the limits at once, before OK.
void CountRows(HWND dialog, int* personal, int* shared) {
  *personal = *shared = 0;
  for (int i = 0, n = Count(dialog); i < n; ++i) {
    const EasySetEditItem* row = RowAt(dialog, i);
    if (!row || !row->record) continue;
    ++*(row->record->isPersonal ? personal : shared);
  }
}

// Stops at the end of the array as well as at a terminator, so a name that fills the whole field
// is still read within its bounds.
std::u16string NameOf(const EasySetRecord* r) {
  size_t n = 0;
  while (n < std::size(r->header.name) && r->header.name[n]) ++n;
  return std::u16string(r->header.name, n);
}

// A row owns its record and its image, and both go with it. Use this for a row the list box did
// not take; a row in the list is freed through WM_DELETEITEM.
void FreeRow(EasySetEditItem* row) {
  if (!row) return;
  EasySet_FreeBlob(row->record);
  SetImage_Delete(row->image);
  delete row;
}

// A row of the dialog over a copy of `record`; null when short of memory.
EasySetEditItem* MakeRow(const PageContext* page, const EasySetRecord* record) {
  auto* row = new (std::nothrow) EasySetEditItem{};
  if (!row) return nullptr;
  // The row works on its own clone, so nothing the user edits reaches the sheet's list before
  // OnOk.
  row->record = EasySet_CloneRecord(record);
  if (!row->record) {
    delete row;
    return nullptr;
  }
  // The clone belongs to no list, so it must not point at neighbours in one.
  row->record->prev = row->record->next = nullptr;
  // The page's settings of this moment are the base the record is expanded over. The image may be
  // null; Preview then falls back to the saved copy and ShowListingPage shows nothing new.
  if (const OEMDEV* dm = Sheet_GetPrivateDevMode(page)) row->dm = *dm;
  row->image = EasySetSummary_ExpandRecord(Sheet_GetPrinterHandle(page), row->record, &row->dm);
  return row;
}

// On success the list box holds the row, and WM_DELETEITEM frees it when the item goes. On -1 the
// row still belongs to the caller. The test for i < 0 covers both LB_ERR (-1) and LB_ERRSPACE
// (-2).
int AddRow(HWND dialog, EasySetEditItem* row, int at = -1) {
  const std::u16string name = NameOf(row->record);
  const LRESULT i = SendMessageW(List(dialog), at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, at < 0 ? 0 : at,
                                 reinterpret_cast<LPARAM>(name.c_str()));
  if (i < 0) return -1;
  SendMessageW(List(dialog), LB_SETITEMDATA, i, reinterpret_cast<LPARAM>(row));
  return static_cast<int>(i);
}

// The current row must be set before this is called. Setting the name text makes the edit control
// send EN_CHANGE, and OnCommand then writes the field into the current row; with the former row
// still current, that one would take the new row's name.
void ShowEntry(HWND dialog) {
  const EasySetEditItem* row = CurrentRow(dialog);
  if (!row) return;
  const EasySetRecord* r = row->record;
  SetDlgItemTextW(dialog, kName, NameOf(r).c_str());
  WCHAR comment[256] = {};
  // At most 255 characters go into a zeroed buffer of 256, so the text is always terminated.
  std::copy(r->header.comment, r->header.comment + 255, comment);
  SetDlgItemTextW(dialog, kComment, comment);
  CheckDlgButton(dialog, kIconBox, r->header.iconShown ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(dialog, kIconCombo, CB_SETCURSEL, EasySet_IconToComboPos(r->header.iconNumber), 0);
  CheckDlgButton(dialog, kSharing, r->isPersonal ? BST_UNCHECKED : BST_CHECKED);
}

void UpdateControls(HWND dialog) {
  const PageContext* page = PageOf(dialog);
  int p = 0, s = 0;
  CountRows(dialog, &p, &s);
  const bool admin = Admin(page);
  const bool empty = GetWindowTextLengthW(GetDlgItem(dialog, kName)) == 0;
  // toShared and toPersonal say which kinds the row may have, its present kind included. A
  // personal row may become shared only for an administrator and below 30 shared rows; a shared
  // row may become personal only below 20 personal rows, and only an administrator may touch it at
  // all.
  bool editable = false, toShared = false, toPersonal = false;
  const EasySetEditItem* row = CurrentRow(dialog);
  if (row && !Locked(row->record)) {
    if (row->record->isPersonal) {
      editable = toPersonal = true;
      toShared = admin && s < kMaxShared;
    } else if (admin) {
      editable = toShared = true;
      toPersonal = p < kMaxPersonal;
    }
  }
  for (int id : {kNameLabel, kName, kCommentLabel, kComment, kIconBox, kDelete, kOption})
    Dlg_EnableItem(dialog, id, editable);
  // With no icon in the combo there is nothing to show, so the box goes off even for an editable
  // row. This must follow the loop above, which has just enabled it.
  if (!SendDlgItemMessageW(dialog, kIconCombo, CB_GETCOUNT, 0, 0)) Dlg_EnableItem(dialog, kIconBox, 0);
  Dlg_EnableItem(dialog, kIconCombo, editable && row && row->record->header.iconShown);
  // One of the two flags is the row's own kind, so this asks whether the other kind is open too.
  // An administrator's personal row with 30 shared rows present gets toShared false, and the box
  // is disabled.
  Dlg_EnableItem(dialog, kSharing, toShared && toPersonal);
  // An imported favourite is made personal, so the personal limit alone counts, for administrators
  // too. An empty name turns both buttons off, because Import and Export begin with CommitEntry,
  // which refuses it.
  Dlg_EnableItem(dialog, kImport, !empty && p < kMaxPersonal);
  Dlg_EnableItem(dialog, kExport, !empty && row && editable);
}

void UpdateButtons(HWND dialog) {
  const int sel = static_cast<int>(SendMessageW(List(dialog), LB_GETCURSEL, 0, 0));
  const int n = Count(dialog);
  // With three rows, row 0 gets Down only, row 2 Up only and row 1 both. Without a selection sel
  // is -1 and both are off.
  for (auto [id, on] : {std::pair{kUp, sel > 0}, std::pair{kDown, sel >= 0 && sel < n - 1}}) {
    HWND b = GetDlgItem(dialog, id);
    // A disabled window that keeps the focus would swallow the keyboard. This happens when Up has
    // just moved a row to the top, so the button's pressed look is cleared and the focus goes to
    // the list before the button is disabled.
    if (!on && GetFocus() == b) {
      SendMessageW(b, BM_SETSTATE, 0, 0);
      SetFocus(List(dialog));
    }
    EnableWindow(b, on);
  }
  UpdateControls(dialog);
}

void ShowRemaining(HWND dialog) {
  int p = 0, s = 0;
  CountRows(dialog, &p, &s);
  // Shared places count only for an administrator. With 4 shared and 5 personal rows an
  // administrator sees 26 + 15 = 41, any other user 15.
  const int n = (Admin(PageOf(dialog)) ? kMaxShared - s : 0) + (kMaxPersonal - p);
  WCHAR format[64] = {}, text[96] = {};
  OwnText("EditEasy_Num", format, 64);
  Msg_Format(text, 96, format, vx::FmtArg(n), vx::FmtArg(0));
  SetDlgItemTextW(dialog, kRemaining, text);
}

// The picture shows the entry as its listing does: the page's settings of
// the moment the row was made, overlaid with everything the entry carries.
void Preview(HWND dialog) {
  const PageContext* page = PageOf(dialog);
  OEMDEV* dm = Sheet_GetPrivateDevMode(page);
  const EasySetEditItem* row = CurrentRow(dialog);
  if (!dm || !row) return;
  // The page's own private settings are overwritten here, since the preview is drawn from the
  // page. The copy taken in OnInit stands in for a row without an image, so that the previous
  // row's settings do not stay in the picture, and WM_DESTROY uses the same copy to undo this.
  if (const OEMDEV* from = row->image && row->image->dev ? row->image->dev : Sheet_GetPrivateDevModeCopy(page))
    *dm = *from;
  InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, FALSE);
}

void ShowListingPage(HWND dialog) {
  EditState* s = StateOf(dialog);
  const EasySetEditItem* row = CurrentRow(dialog);
  if (!s || !row || !row->image) return;
  HWND tabs = GetDlgItem(dialog, kTabs);
  const LRESULT sel = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
  // The category is read from the tab's item data and not from its position, so the two need not
  // agree. Without a selected tab the listing stays as it is.
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  if (sel < 0 || !SendMessageW(tabs, TCM_GETITEMW, sel, reinterpret_cast<LPARAM>(&item))) return;
  EasySetSummary_ListCategory(static_cast<int>(item.lParam),
                              EasySetListing{s->page, GetDlgItem(dialog, kListing), row->image, &s->table});
}

// Brings everything that depends on the current row up to date, so the current row must be set
// first. It leaves the entry fields alone; ShowEntry fills those.
void Refresh(HWND dialog) {
  UpdateButtons(dialog);
  ShowRemaining(dialog);
  Preview(dialog);
  if (const PageContext* page = PageOf(dialog)) DispHintControl_Impl(dialog, page, kTemplate);
  ShowListingPage(dialog);
}

// Whether another row of the same kind has the name (case-sensitive).
bool NameTaken(HWND dialog, const WCHAR* name, int except, bool personal) {
  for (int i = 0, n = Count(dialog); i < n; ++i) {
    const EasySetEditItem* row = RowAt(dialog, i);
    // Shared and personal favourites have separate names: a personal row and a shared one may both
    // be called "Draft", two personal rows may not. The row at `except` is the one being checked
    // and would always match itself.
    if (i == except || !row || !row->record || (row->record->isPersonal != 0) != personal) continue;
    if (NameOf(row->record) == name) return true;
  }
  return false;
}

// The fields into the current row; false (the row selected again) when its
// name is empty or another row of its kind has it.
bool CommitEntry(HWND dialog) {
  EasySetEditItem* row = CurrentRow(dialog);
  // No row is being edited, so there is nothing to write and nothing to refuse.
  if (!row) return true;
  WCHAR name[32] = {};
  GetDlgItemTextW(dialog, kName, name, 32);
  const bool personal = row->record->isPersonal != 0;
  // The kind is the row's present one, so a name that became a duplicate through the sharing box
  // is caught here too. An empty name is refused without a message.
  if (!name[0] || NameTaken(dialog, name, Current(), personal)) {
    if (name[0]) Msg_BoxStr(dialog, kMsgCaption, kMsgDuplicate, kMsgDuplicate2, MB_ICONEXCLAMATION, name, nullptr);
    // The list box has already moved its selection when it reports the change, so the refused row
    // has to be selected again to match the fields.
    SendMessageW(List(dialog), LB_SETCURSEL, Current(), 0);
    SetFocus(GetDlgItem(dialog, kName));
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return false;
  }
  if (Locked(row->record)) return true;
  EasySetRecord* r = row->record;
  // The whole array is cleared before the copy, so no end of a longer former name stays in the
  // record behind the new one.
  std::fill(std::begin(r->header.name), std::end(r->header.name), WCHAR{0});
  std::copy(name, name + 31, r->header.name);
  std::fill(std::begin(r->header.comment), std::end(r->header.comment), WCHAR{0});
  GetDlgItemTextW(dialog, kComment, r->header.comment, 256);
  r->header.iconShown = Checked(dialog, kIconBox) ? 1 : 0;
  LRESULT pos = SendDlgItemMessageW(dialog, kIconCombo, CB_GETCURSEL, 0, 0);
  WCHAR icon[16] = {};
  // Without a selection the first icon of the combo is taken.
  if (pos == CB_ERR) pos = 0;
  // Fewer than 16 characters fit the buffer together with the terminator; a longer text is not
  // fetched and leaves it empty.
  if (SendDlgItemMessageW(dialog, kIconCombo, CB_GETLBTEXTLEN, pos, 0) < 16)
    SendDlgItemMessageW(dialog, kIconCombo, CB_GETLBTEXT, pos, reinterpret_cast<LPARAM>(icon));
  r->header.iconNumber = static_cast<WORD>(EasySet_IconFromText(icon));
  // The row may hold a different record from here on, so callers take row->record only after the
  // commit, as Export does. When the rebuild gives null the edited record stays in place.
  if (EasySetRecord* rebuilt = EasySet_RebuildBlob(r)) row->record = rebuilt;
  return true;
}

void OnSelectionChange(HWND dialog) {
  const int sel = static_cast<int>(SendMessageW(List(dialog), LB_GETCURSEL, 0, 0));
  if (sel < 0) return;
  // The fields still show the old row at this point, so it is committed before the current row
  // changes. If that fails, the old row stays current and the steps below show it again. Selecting
  // the same row again commits nothing, and after Delete the current row is -1, so no commit is
  // tried.
  if (Current() >= 0) {
    if (sel != Current() && !CommitEntry(dialog)) {
      SendMessageW(List(dialog), LB_SETCURSEL, Current(), 0);
    } else {
      SetCurrent(sel);
    }
  } else {
    SetCurrent(sel);
  }
  if (const EditState* s = StateOf(dialog)) Page_DoConstraints(0, dialog, s->tooltip, kList, -1, nullptr);
  ShowEntry(dialog);
  Refresh(dialog);
}

void SelectRow(HWND dialog, int i) {
  // A selection set by LB_SETCURSEL sends no LBN_SELCHANGE, so the handler is called directly.
  SendMessageW(List(dialog), LB_SETCURSEL, i, 0);
  OnSelectionChange(dialog);
}

// Shows or hides the listing below the fields, moving OK, Cancel and Help.
void ToggleListing(HWND dialog) {
  RECT d{}, t{}, b{}, ok{};
  GetWindowRect(dialog, &d);
  GetWindowRect(GetDlgItem(dialog, kTabs), &t);
  GetWindowRect(GetDlgItem(dialog, kToggle), &b);
  GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
  // The state is read from the layout and kept in no flag: the listing is open when the tabs end
  // inside the dialog window. Hidden windows keep their place, so this works in both directions.
  const bool expanded = t.bottom < d.bottom;
  int rowY, height;
  if (expanded) {
    // Closing puts the buttons on the row of the toggle button and ends the dialog 12 pixels below
    // it.
    rowY = b.top;
    height = b.bottom + 12 - d.top;
  } else {
    rowY = t.bottom + 5;
    // Opening puts the buttons 5 pixels below the tabs, with 12 pixels under them. With the
    // dialog's top at 100, the tabs' bottom at 600 and OK 23 high, rowY is 605 and the height 23 +
    // 600 + 12 + 5 - 100 = 540, so the dialog ends at 640 = 605 + 23 + 12.
    height = ok.bottom - ok.top + t.bottom + 12 + 5 - d.top;
  }
  Dlg_ShowItem(dialog, kTabs, !expanded);
  Dlg_ShowItem(dialog, kListing, !expanded);
  for (int id : {IDOK, IDCANCEL, 9}) {
    HWND w = GetDlgItem(dialog, id);
    RECT r{};
    GetWindowRect(w, &r);
    POINT at{r.left, rowY};
    // MoveWindow takes a child's position in client coordinates, while the rectangles above are in
    // screen coordinates. The horizontal place is kept.
    ScreenToClient(dialog, &at);
    MoveWindow(w, at.x, at.y, r.right - r.left, r.bottom - r.top, FALSE);
  }
  SetWindowPos(dialog, nullptr, 0, 0, d.right - d.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  WCHAR text[64] = {};
  // The button names what the next press does, so after closing it offers to show the settings.
  OwnText(expanded ? "EditEasy_ShowSetting" : "EditEasy_HideSetting", text, 64);
  if (text[0]) SetDlgItemTextW(dialog, kToggle, text);
}

bool FillList(HWND dialog, const PageContext* page) {
  HWND list = List(dialog);
  // Painting is held back while the list fills, and it must be switched on again below on the
  // failing path too.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const EasySetList* entries = ListOf(page);
  bool ok = true;
  for (const EasySetRecord* e = EasySet_GetHead(entries); e; e = EasySet_GetNext(e)) {
    EasySetEditItem* row = MakeRow(page, e);
    if (!row) {
      // Rows already added stay in the list and are freed with it; the false result makes OnInit
      // close the dialog.
      ok = false;
      break;
    }
    // The mark sits in the row and not in an index, so it survives reordering. OnInit uses it to
    // choose the first row and OnOk to select the matching record again.
    row->wasCurrent = entries->selected == e ? 1 : 0;
    if (AddRow(dialog, row) < 0) FreeRow(row);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  return ok;
}

void OnInit(HWND dialog, LPARAM lParam) {
  auto* state = new EditState{};
  state->page = reinterpret_cast<const PageContext*>(lParam);
  // The page goes into DWLP_USER and the state into the property; both must be set before the
  // helpers below look them up.
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  SetPropW(dialog, kStateProp, state);
  const PageContext* page = state->page;
  // Saves the page's settings before Preview overwrites them with those of a favourite. WM_DESTROY
  // copies them back, so this has to come before the first Refresh.
  if (OEMDEV* copy = Sheet_GetPrivateDevModeCopy(page); copy && Sheet_GetPrivateDevMode(page))
    *copy = *Sheet_GetPrivateDevMode(page);
  ModelContext* ctx = Ctx_Current();
  if (ctx) {
    if (const ControlTextRecord* common = Ctx_ControlTexts(ctx, CT_Property_0))
      Dlg_SetControlTextsForPage(dialog, common, kTemplate, page);
    if (const ControlTextRecord* own = Ctx_ControlTexts(ctx, CT_Dlg_EditEasySet)) Dlg_SetDialogTexts(dialog, own);
  }
  const bool visible = IsWindowVisible(dialog);
  // The dialog is hidden while its size and buttons change, so the user does not see the other
  // layout first.
  if (visible) ShowWindow(dialog, SW_HIDE);
  ToggleListing(dialog);
  if (visible) ShowWindow(dialog, SW_SHOW);
  EasySetSummary_Build(GetDlgItem(dialog, kTabs));
  // The listing's on/off lines show an empty or ticked box; the dialog owns
  // the image list and drops it with the listing.
  EasySetSummary_InitColumns(GetDlgItem(dialog, kListing), ImageList_CreateCheckStates());
  state->tooltip = StopIcon_CreateToolWnd(dialog);
  if (ctx) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  Dlg_LimitEditText(dialog, kName, kNameChars);
  Dlg_LimitEditText(dialog, kComment, kCommentChars);
  // The index lives in the model context and could still hold an earlier value. At -1 the
  // notifications sent during the setup find no row to change.
  SetCurrent(-1);
  if (!FillList(dialog, page)) {
    // The window is still destroyed in the normal way, so WM_DESTROY frees the state and the rows
    // made so far.
    EndDialog(dialog, 2);
    return;
  }
  if (EasySet_FillIconCombo(dialog, kIconCombo)) {
    SendDlgItemMessageW(dialog, kIconCombo, CB_SETCURSEL, 0, 0);
  } else {
    Dlg_EnableItem(dialog, kIconBox, 0);
    Dlg_EnableItem(dialog, kIconCombo, 0);
  }
  // The first row is selected when none carries the mark.
  int first = 0;
  for (int i = 0, n = Count(dialog); i < n; ++i) {
    if (const EasySetEditItem* row = RowAt(dialog, i); row && row->wasCurrent) {
      first = i;
      break;
    }
  }
  if (Count(dialog)) {
    // Set directly and not through SelectRow: no row's values are in the fields yet, so there is
    // nothing to commit.
    SetCurrent(first);
    SendMessageW(List(dialog), LB_SETCURSEL, first, 0);
    ShowEntry(dialog);
  }
  Page_DoConstraints(0, dialog, state->tooltip, 0, -1, nullptr);
  // Refresh ends with ShowListingPage, which hands this table on, so it is loaded first.
  EasySetSummary_LoadTable(&state->table);
  Refresh(dialog);
  // Posted and not sent, so the focus moves after the initialization has finished.
  PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kFrame)), TRUE);
}

void Move(HWND dialog, int by) {
  const int from = Current(), to = from + by;
  if (from < 0 || to < 0 || to >= Count(dialog)) return;
  // The row is about to be taken out and put back, so its fields are written first, and a refused
  // name cancels the move.
  if (!CommitEntry(dialog)) return;
  HWND list = List(dialog);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  EasySetEditItem* row = RowAt(dialog, from);
  SendMessageW(list, LB_SETITEMDATA, from, 0);  // detached: deleting the string frees nothing
  SendMessageW(list, LB_DELETESTRING, from, 0);
  // `to` needs no correction for the removed item. Moving A down in A, B, C leaves B, C, and
  // inserting at 1 gives B, A, C; moving C up leaves A, B, and inserting at 1 gives A, C, B.
  AddRow(dialog, row, to);
  SendMessageW(list, LB_SETCURSEL, to, 0);
  SetCurrent(to);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // The same favourite stays current, so its fields, picture and listing need no refresh; only the
  // limits of Up and Down have changed.
  UpdateButtons(dialog);
}

void Delete(HWND dialog) {
  const int at = Current();
  if (at < 0) return;
  WCHAR name[32] = {};
  GetDlgItemTextW(dialog, kName, name, 32);
  if (Msg_BoxStr(dialog, kMsgDeleteCaption, kMsgDelete, kMsgDelete2, MB_YESNO | MB_ICONQUESTION, name, nullptr) !=
      IDYES)
    return;
  // Removing the item sends WM_DELETEITEM, which frees the row, so no pointer to it may be used
  // after this line.
  SendMessageW(List(dialog), LB_DELETESTRING, at, 0);
  // Must come before the fields are cleared. The next row has moved up to index `at`, and the
  // EN_CHANGE of the emptied name field would wipe that row's name. At -1, SelectRow below also
  // skips the commit of the deleted entry.
  SetCurrent(-1);
  SetDlgItemTextW(dialog, kName, u"");
  SetDlgItemTextW(dialog, kComment, u"");
  if (const EditState* s = StateOf(dialog)) Page_DoConstraints(0, dialog, s->tooltip, kList, -1, nullptr);
  const int n = Count(dialog);
  if (n) {
    SetFocus(List(dialog));
    // The following row takes the place, or the new last one when the last was deleted: of four
    // rows, deleting index 1 selects index 1, deleting index 3 selects index 2.
    SelectRow(dialog, at < n ? at : n - 1);
  } else {
    SetFocus(GetDlgItem(dialog, IDOK));
    Refresh(dialog);
  }
}

EasySetFileParam FileParam(HWND dialog, int mode) {
  const PageContext* page = PageOf(dialog);
  EasySetFileParam p{};
  // Import passes mode 1 and Export mode 0. Both set printerName afterwards to a local buffer of
  // their own, so the parameter must not outlive the calling function.
  p.mode = mode;
  ModelContext* ctx = Ctx_Current();
  p.vendorKey = ctx ? ctx->vendorKeyName : nullptr;
  p.owner = dialog;
  p.printer = Sheet_GetPrinterHandle(page);
  p.listWindow = dialog;
  return p;
}

void Caption(HWND dialog, WCHAR* out, int size) { GetWindowTextW(dialog, out, size); }

// A favourite read from a file meets this printer's model as the sheet would
// hold it once chosen.  A value that would wrap in its field, or a number
// outside the range the sheet gives it, refuses the file with a message that
// names the value (the record is freed, null).  A list value the model does
// not offer (a favourite of another model) takes the model's starting value,
// and what the printer's options forbid is given up, as when stored settings
// meet the options; the user is told of both and the record carries the
// fitted values.
EasySetRecord* FitToPrinter(HWND dialog, EasySetRecord* record) {
  const PageContext* page = PageOf(dialog);
  const OEMDEV* current = Sheet_GetPrivateDevMode(page);
  ModelContext* ctx = Ctx_Current();
  SettingsDoc* doc = record && current && ctx ? SetDoc_ParseBuffer(record->text, record->header.dataSize) : nullptr;
  // A null record stays null, and a record whose text cannot be parsed goes back unfitted, as it
  // does without a model context or page settings.
  if (!doc) return record;
  // `before` becomes the page's settings with the favourite's values read over them, `after` the
  // same settings once fitted. The difference between the two is what gets written back.
  auto before = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV(*current));
  auto after = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV(*current));
  if (!before || !after) {
    SetDoc_Free(doc);
    return record;
  }
  const RestoreItems restore = record->header.restoreItems;
  OemDevValue refused{};
  // This has to look at the document's text, because once a value is read into its field the
  // overflow no longer shows: 65537 in a 16-bit field would be read as 1.
  bool refuse = SetIO_FindOEMDEVOverflow(doc, 0, &restore, &refused);
  std::vector<ImportSetting> unfit;
  // Read even when the file is already refused, because the naming of the allowed range below
  // works from these settings.
  SetIO_ReadOEMDEV(doc, before.get(), &restore, nullptr);
  if (refuse) {
    Import_NameRange(before.get(), &refused);
  } else {
    *after = *before;
    unfit = Import_FindUnfitValues(after.get());
    // Misfits marked as listed do not refuse the file. Of the others the first one found is
    // reported, and the test of `refuse` keeps later ones from replacing it.
    for (const ImportSetting& s : unfit)
      if (!s.listed && !refuse) refused = s.field, refuse = true;
  }
  // The lists the favourite carries (per-page lists, watermarks) hold what
  // their dialogs take, as a settings file's do.
  if (!refuse) {
    // The expansion writes into settings of its own, so `before` and `after` stay as they are for
    // the comparison below. When memory is short the image is null, and only the text check runs.
    auto scratch = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV(*current));
    SettingsImage* image = scratch ? EasySet_BlobToImage(Sheet_GetPrinterHandle(page), record, scratch.get()) : nullptr;
    refuse = Import_FindUnfitText(before.get(), &refused);
    if (image && !refuse)
      refuse = Import_FindUnfitWatermark(before.get(), image, &refused) || Import_FindUnfitPerPageValue(image, doc, &refused);
    SetImage_Delete(image);
  }
  WCHAR caption[260] = {};
  Caption(dialog, caption, 260);
  if (refuse) {
    SetDoc_Free(doc);
    // Refusing consumes the record. The caller gets null and must not use its old pointer.
    EasySet_FreeBlob(record);
    WCHAR format[290] = {}, text[400] = {};
    if (refused.message) {
      // A value a dialog's own check refuses: what that dialog says of it.
      MsgText_Load(refused.message, format, 290);
      Msg_Format(text, 400, format, static_cast<int>(refused.min), static_cast<int>(refused.max));
    } else {
      // A minimum above the maximum describes no range, so the message for list values is chosen
      // in that case.
      MsgText_Load(refused.min > refused.max ? kMsgListValueRefused : kMsgValueRefused, format, 290);
      Import_Describe(refused, format, text, 400);
    }
    MessageBoxW(dialog, text, caption, MB_ICONEXCLAMATION);
    return nullptr;
  }
  std::u16string said;
  EasySetRecord* fitted = nullptr;
  if (EasySet_FitToPrinter(page, nullptr, after.get(), &said)) {
    DWORD cb = 0;
    WCHAR* text = SetIO_WriteChangedOEMDEV(doc, before.get(), after.get()) ? SetDoc_ToText(doc, &cb) : nullptr;
    // The new record is built from the old one with the rewritten text, so the old one can be
    // freed only after this.
    if (text) fitted = EasySet_NewRecord(*record, text, cb);
    SetDoc_FreeText(text);
  }
  SetDoc_Free(doc);
  // When nothing had to change, or the new text or record could not be made, the record stays as
  // it was read and no message appears.
  if (!fitted) return record;
  EasySet_FreeBlob(record);
  if (!said.empty()) MessageBoxW(dialog, said.c_str(), caption, MB_ICONINFORMATION);
  return fitted;
}

void Import(HWND dialog) {
  if (!CommitEntry(dialog)) return;
  EasySetFileParam p = FileParam(dialog, 1);
  WCHAR printerName[260] = {};
  Cmn_GetPrinterName(p.printer, printerName, 260);
  p.printerName = printerName;
  if (!EasySetFile_RunDialog(&p)) return;
  EasySetRecord* record = EasySet_ImportFile(p.filePath, p.name, p.comment);
  // Null after FitToPrinter has two causes. This tells a file that could not be read, which still
  // needs the message below, from one that was refused and already had its own.
  const bool read = record != nullptr;
  record = FitToPrinter(dialog, record);
  if (read && !record) return;  // refused, and said why
  EasySetEditItem* row = nullptr;
  if (record) {
    // Imported favourites become personal whatever the file says, in line with the limit that
    // enables the Import button.
    record->isPersonal = 1;
    row = MakeRow(PageOf(dialog), record);
  }
  // MakeRow has cloned the record, so this one is freed whether or not a row came of it.
  EasySet_FreeBlob(record);
  const int at = row ? AddRow(dialog, row) : -1;
  if (at < 0) {
    // The list box did not take the row, so it still belongs to this function.
    FreeRow(row);
    WCHAR caption[260] = {};
    Caption(dialog, caption, 260);
    WCHAR text[290] = {};
    MsgText_Load(kMsgImportFailed, text, 290);
    MessageBoxW(dialog, text, caption, MB_ICONEXCLAMATION);
    return;
  }
  SelectRow(dialog, at);
  ShowRemaining(dialog);
}

void Export(HWND dialog) {
  if (!CommitEntry(dialog)) return;
  const EasySetEditItem* row = CurrentRow(dialog);
  if (!row) return;
  EasySetFileParam p = FileParam(dialog, 0);
  WCHAR printerName[260] = {};
  Cmn_GetPrinterName(p.printer, printerName, 260);
  p.printerName = printerName;
  std::copy(row->record->header.name, row->record->header.name + 31, p.name);
  std::copy(row->record->header.comment, row->record->header.comment + 255, p.comment);
  // A failed export shows its message and opens the file dialog again with the same parameter, so
  // the user can choose another place. The loop ends after a successful export or when the dialog
  // returns false.
  while (EasySetFile_RunDialog(&p)) {
    if (EasySetFile_Export(row->record, p.filePath)) return;
    WCHAR text[290] = {};
    MsgText_Load(kMsgExportFailed, text, 290);
    if (text[0]) {
      WCHAR caption[260] = {};
      Caption(dialog, caption, 260);
      MessageBoxW(dialog, text, caption, MB_ICONEXCLAMATION);
    }
  }
}

void Option(HWND dialog) {
  EasySetEditItem* row = CurrentRow(dialog);
  if (!row) return;
  // The option dialog edits the items inside the row's own record. They reach the sheet and the
  // stores with the others in OnOk, and Cancel of this dialog drops them.
  EasySetOptParam param{PageOf(dialog), &row->record->header.restoreItems};
  if (EasySetOptionDlg_Open(dialog, reinterpret_cast<LPARAM>(&param)) == 1) Preview(dialog);
}

// OK: the rows in their order become the sheet's list and are stored.
void OnOk(HWND dialog) {
  if (!CommitEntry(dialog)) return;
  const PageContext* page = PageOf(dialog);
  EasySetList* list = ListOf(page);
  if (list) {
    // The list is rebuilt from nothing: deleted rows are simply missing, and the order of the rows
    // becomes the order of the list.
    EasySet_ClearList(list);
    for (int i = 0, n = Count(dialog); i < n; ++i) {
      const EasySetEditItem* row = RowAt(dialog, i);
      if (!row || !row->record) continue;
      // The sheet's list gets its own copy, because the rows stay with the list box and are freed
      // when the dialog is destroyed.
      EasySetRecord* copy = EasySet_CloneRecord(row->record);
      if (!copy) continue;
      copy->prev = copy->next = nullptr;
      if (!EasySet_Append(list, copy, row->record->isPersonal)) {
        // A copy the list did not take still belongs to this function.
        EasySet_FreeBlob(copy);
        continue;
      }
      if (row->wasCurrent) EasySet_SelectRecord(list, copy);
    }
    HANDLE printer = Sheet_GetPrinterHandle(page);
    WCHAR printerName[260] = {}, driverName[260] = {};
    Cmn_GetPrinterName(printer, printerName, 260);
    Cmn_GetDriverName(printer, driverName, 260);
    ModelContext* ctx = Ctx_Current();
    const WCHAR* vendor = ctx ? ctx->vendorKeyName : u"";
    // Each result is kept in its own variable so that a failure of one store does not stop the
    // next from being written. A single message covers them all.
    const bool personal = EasySet_SavePersonalList(list, vendor, printerName, driverName);
    // Shared favourites are only the administrator's to write.
    const bool shared = !Admin(page) || EasySet_SaveSharedList(list, printerName);
    const bool order = EasySet_SaveOrder(list, vendor, printerName, driverName);
    if (!personal || !shared || !order) Msg_BoxInt(dialog, kMsgCaption, kMsgNotSaved, 0, MB_ICONEXCLAMATION, 0, 0);
  }
  // Ends with 1 even if a store failed, since the sheet's list has already been replaced.
  EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  EasySetEditItem* row = CurrentRow(dialog);
  switch (id) {
    case kName:
      if (code == EN_UPDATE) EasySetDlg_CheckNameInput(dialog, 0);
      // The name goes into the record at each change, so the list shows it while the user types.
      // Uniqueness is checked later, in CommitEntry.
      if (code == EN_CHANGE && row && !Locked(row->record)) {
        WCHAR name[32] = {};
        GetDlgItemTextW(dialog, kName, name, 32);
        std::fill(std::begin(row->record->header.name), std::end(row->record->header.name), WCHAR{0});
        std::copy(name, name + 31, row->record->header.name);
        InvalidateRect(List(dialog), nullptr, FALSE);  // rows are drawn from their records
        if (const PageContext* page = PageOf(dialog)) DispHintControl_Impl(dialog, page, kTemplate);
        // An unnamed row cannot be left or confirmed: the list, Up, Down and OK are off until the
        // name has a character. Cancel stays available.
        for (int c : {int{kList}, int{kUp}, int{kDown}, int{IDOK}}) Dlg_EnableItem(dialog, c, name[0] != 0);
        // The loop enables Up and Down together, so UpdateButtons has to turn off the one the row
        // cannot use, such as Up on row 0. With an empty name it must not run, because it would
        // enable them again.
        if (name[0]) UpdateButtons(dialog);
        else UpdateControls(dialog);
      }
      return 1;
    case kComment:
      if (code == EN_UPDATE) EasySetDlg_CheckCommentInput(dialog, 0);
      return 1;
    case kIconBox:
      if (row) row->record->header.iconShown = Checked(dialog, kIconBox) ? 1 : 0;
      Dlg_EnableItem(dialog, kIconCombo, Checked(dialog, kIconBox));
      InvalidateRect(List(dialog), nullptr, FALSE);
      return 1;
    case kIconCombo:
      // The icon is stored as soon as the choice is accepted, so the row in the list shows it
      // without waiting for the commit.
      if (code == CBN_SELENDOK && row) {
        const LRESULT pos = SendDlgItemMessageW(dialog, kIconCombo, CB_GETCURSEL, 0, 0);
        WCHAR text[16] = {};
        if (pos != CB_ERR && SendDlgItemMessageW(dialog, kIconCombo, CB_GETLBTEXTLEN, pos, 0) < 16)
          SendDlgItemMessageW(dialog, kIconCombo, CB_GETLBTEXT, pos, reinterpret_cast<LPARAM>(text));
        row->record->header.iconNumber = static_cast<WORD>(EasySet_IconFromText(text));
        InvalidateRect(List(dialog), nullptr, FALSE);
      }
      return 1;
    case kSharing:
      if (row) {
        // Takes effect in the row at once. The counts of both kinds change with it, so the buttons
        // and the number of free places are worked out again.
        row->record->isPersonal = Checked(dialog, kSharing) ? 0 : 1;
        if (const EditState* s = StateOf(dialog)) Page_DoConstraints(0, dialog, s->tooltip, kList, -1, nullptr);
        UpdateButtons(dialog);
        ShowRemaining(dialog);
        InvalidateRect(List(dialog), nullptr, FALSE);
      }
      return 1;
    case kUp: Move(dialog, -1); return 1;
    case kDown: Move(dialog, 1); return 1;
    case kDelete: Delete(dialog); return 1;
    case kImport: Import(dialog); return 1;
    case kExport: Export(dialog); return 1;
    case kOption: Option(dialog); return 1;
    case kToggle: ToggleListing(dialog); return 1;
    case kList:
      // Keyboard and mouse selections alike.
      if (code == LBN_SELCHANGE) OnSelectionChange(dialog);
      return 1;
    case IDOK: OnOk(dialog); return 1;
    case IDCANCEL:
      // Only the index is reset here. The rows and their edits are dropped in WM_DESTROY.
      SetCurrent(-1);
      EndDialog(dialog, 2);
      return 1;
    case 9: Help_Show(dialog, HELP_CONTEXT, 9645); return 1;
  }
  return 0;
}

// A row: the favourite as the pages' combo shows it, its owner icon first.
void DrawRow(const DRAWITEMSTRUCT* item) {
  // An empty list box with the focus asks for item -1, which has no item data to read.
  const auto* row = item->itemID == static_cast<UINT>(-1) ? nullptr
                                                          : reinterpret_cast<const EasySetEditItem*>(item->itemData);
  EasySet_DrawPageComboItem(item, row ? row->record : nullptr);
}

INT_PTR OnDrawItem(HWND dialog, const DRAWITEMSTRUCT* item) {
  if (!item) return 0;
  ModelContext* ctx = Ctx_Current();
  switch (item->CtlID) {
    case kList:
      DrawRow(item);
      return 1;
    case kIconCombo:
      EasySet_DrawComboItem(item);
      return 1;
    case kPreview:
      // Without a current row the picture is left undrawn, because the page's settings then belong
      // to no favourite.
      if (const PageContext* page = PageOf(dialog); page && Current() >= 0) {
        RECT r = item->rcItem;
        Preview_DrawPage(item->hDC, &r, page, FALSE);
      }
      return 1;
    case kSharingIcon:
    case kListFullIcon:
      StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
      return 1;
    case kHintIcon:
      Page_DrawHintIcon(item);
      return 1;
  }
  return 0;
}

}  // namespace

int EditEasySet_BuildHint(HWND dialog, const PageContext* page, WCHAR* buffer, size_t capacity) {
  if (!dialog || !buffer || capacity == 0) return 0;
  // Asks the list box itself and not Current(), so the hint follows the selection the user sees.
  const LRESULT at = SendMessageW(List(dialog), LB_GETCURSEL, 0, 0);
  const auto* row = at == LB_ERR ? nullptr : RowAt(dialog, static_cast<int>(at));
  const EasySetRecord* record = row ? row->record : nullptr;
  if (!record) return 0;
  // The name comes from the field, so the hint for a missing name appears and goes while the user
  // types.
  WCHAR name[32] = {};
  GetDlgItemTextW(dialog, kName, name, 32);
  const bool named = name[0] != 0;
  const CmnDevCap* cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  const bool optionsAsked = cap && cap->nCapDlg_EasySet == 2 && named;
  int produced = 0;
  auto add = [&](int n) {
    WCHAR text[kTextBlockEntryUnits + 1] = {};
    HintText_Load(n, text, std::size(text));
    // A text that loads empty adds no line and does not count as output.
    if (!text[0]) return;
    Text_AppendLine(buffer, capacity, text);
    produced = 1;
  };
  // What the user can do with the selected favourite: the printer's default
  // and, without administrator rights, the shared ones stay as they are.
  if (Admin(page)) {
    if (record->isDefaultEntry) add(33);
    else if (optionsAsked) add(36);
  } else if (record->isDefaultEntry || !record->isPersonal) {
    add(34);
  } else if (optionsAsked) {
    add(36);
  }
  // Added after the line above and not in its place: an administrator on the default entry with an
  // empty name field gets 33 and then 35.
  if (!named) add(35);
  return produced;
}

INT_PTR CALLBACK EditEasySetDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The hook sees each message before the dialog does. Its result is not used, so it cannot stop
  // the handling below.
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, lParam);
      return 0;
    case WM_COMMAND:
      // Controls can send notifications before the state exists; those are dropped.
      return StateOf(dialog) ? OnCommand(dialog, wParam) : 0;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lParam);
      // TCN_SELCHANGE arrives after the tab has changed, so ShowListingPage can ask the control
      // for the new one.
      if (n && n->idFrom == static_cast<UINT_PTR>(kTabs) && n->code == TCN_SELCHANGE) ShowListingPage(dialog);
      return 0;
    }
    case kSelectionChanged:
      OnSelectionChange(dialog);
      return 1;
    case WM_DRAWITEM:
      return OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_DELETEITEM: {
      const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      // Windows sends this for a deleted item with nonzero data, so Delete, LB_RESETCONTENT and
      // the end of the list box all free their rows here. Code that removes an item must not free
      // its row as well.
      if (d && d->CtlID == static_cast<UINT>(kList)) FreeRow(reinterpret_cast<EasySetEditItem*>(d->itemData));
      return 1;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      Help_OnMessage(message, wParam, lParam, kHelp);
      return 0;
    case WM_DESTROY: {
      EditState* s = StateOf(dialog);
      if (!s) return 0;
      // OK and Cancel both pass here, so the page gets back the settings it had before the first
      // preview.
      if (OEMDEV* dm = Sheet_GetPrivateDevMode(s->page)) {
        if (const OEMDEV* saved = Sheet_GetPrivateDevModeCopy(s->page)) *dm = *saved;
      }
      SetCurrent(-1);
      // The rows go with the list before the state.
      SendMessageW(List(dialog), LB_RESETCONTENT, 0, 0);
      EasySetSummary_FreeTable(&s->table);
      if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(
              SendDlgItemMessageW(dialog, kListing, LVM_SETIMAGELIST, LVSIL_SMALL, 0)))
        ImageList_Destroy(images);
      // Removed before the state is deleted, so that StateOf gives null to messages that still
      // arrive, and not a dangling pointer.
      RemovePropW(dialog, kStateProp);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      delete s;
      return 0;
    }
  }
  return 0;
}
