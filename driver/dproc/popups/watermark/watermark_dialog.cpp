// The Watermark Setting dialog's list and lifecycle: opening, the list of
// public and private watermarks, New Add, Delete, moving, Sharing, Default,
// OK and Cancel, and the enable rules.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include <commctrl.h>

#include "combo_tips/combo_tips.h"
#include "composition/composition.h"
#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "edit_limits/edit_limits.h"
#include "combo_tips/combo_tips.h"
#include "dialog_helpers/owner_draw.h"
#include "page_header/page_header.h"
#include "model_texts/system_texts.h"
#include "features/builtin_list_ids.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "transfer/document/settings_image.h"
#include "user_helpers/user_helpers.h"
#include "watermark/watermark_internal.h"
#include "watermark/watermark_popup.h"

using namespace wmkdlg;

namespace {

// Posted to the dialog itself by the list's LBN_SELCHANGE and by DrawListItem, so a change of row
// is handled after the list box has finished its own work. Both may post for one click;
// OnSelChange ignores the second, because by then the position already matches the selection.
constexpr UINT WM_WMK_SELCHANGE = WM_USER + 512;

// Pairs of control id and help topic, closed by the 0, 0 pair. Controls of one group share a
// topic, as 1442 to 1445 do with 5210, so a control added to a group needs a pair of its own here.
const DWORD kHelpTable[] = {
    1693, DWORD(-1), 1450, 5250, 1681, 5250, 1679, 5250, 1680, 5250, 1682, 5110, 1677, 5110, 1683, 5120, 1678, 5120,
    1602, 5260, 1684, 5270, 1439, 5190, 1696, 5190, 1698, 5190, 1699, 5190, 1440, 5190, 1697, 5190, 1701, 5190,
    1700, 5190, 1441, 5200, 1442, 5210, 1443, 5210, 1444, 5210, 1445, 5210, 1446, 5220, 1447, 5220, 1448, 5220,
    1449, 5220, 1342, 5230, 1383, 5160, 1344, 5160, 1346, 5160, 1384, 5160, 1685, 5130, 1350, 5130, 1686, 5150,
    1352, 5150, 1687, 5170, 1351, 5170, 1688, 5140, 1689, 5140, 1349, 5140, 1690, 5140, 1691, 5180, 1692, 5180,
    1385, 5280, 1451, 5280, 1694, 5280, 1675, 5280, 1695, 5280, 1581, 5240, 1056, 5030, 1054, 5040, 1234, 5050,
    1069, DWORD(-1), 1032, 9510, 0, 0};
constexpr int kHelpContext = 5000;

// The controls a read-only sheet disables.
const int kLocked[] = {1450, 1681, 1679, 1680, 1682, 1677, 1683, 1678, 1602, 1684, 1685, 1350, 1686, 1352, 1687,
                       1351, 1675, 1688, 1689, 1349, 1690, 1383, 1344, 1346, 1384, 1691, 1692, 1696, 1698, 1699,
                       1697, 1700, 1701, 1441, 1442, 1443, 1444, 1445, 1446, 1447, 1448, 1449, 1342, 1385, 1694,
                       1695, 1581, 1056, 1054, 1234, 1032};

// The enable rules: each control with the rule that decides it.
enum Rule { kEditable, kSharingRule, kNewAddRule, kDeleteRule, kUpRule, kDownRule, kAnyWatermark };
// One line of the enable table. UpdateEnables works out the rule, then, where alsoEditable is set,
// also requires that the current watermark may be edited by this user.
struct EnableRow {
  int id;
  Rule rule;
  bool alsoEditable;  // a member of the field group with a row of its own
};
// A control can pass its own rule and still stay off. With a public watermark selected and a user
// who may not administer, kAnyWatermark holds for 1056, but alsoEditable turns it off.
const EnableRow kEnables[] = {
    {1682, kEditable, false}, {1677, kEditable, false}, {1683, kEditable, false}, {1678, kEditable, false},
    {1685, kEditable, false}, {1350, kEditable, false}, {1686, kEditable, false}, {1352, kEditable, false},
    {1687, kEditable, false}, {1351, kEditable, false}, {1385, kEditable, false}, {1451, kEditable, false},
    {1694, kEditable, false}, {1675, kEditable, false}, {1695, kEditable, false}, {1688, kEditable, false},
    {1689, kEditable, false}, {1349, kEditable, false}, {1690, kEditable, false}, {1691, kEditable, false},
    {1692, kEditable, false}, {1696, kEditable, false}, {1698, kEditable, false}, {1699, kEditable, false},
    {1697, kEditable, false}, {1700, kEditable, false}, {1701, kEditable, false}, {1441, kEditable, false},
    {1442, kEditable, false}, {1443, kEditable, false}, {1444, kEditable, false}, {1445, kEditable, false},
    {1446, kEditable, false}, {1447, kEditable, false}, {1448, kEditable, false}, {1449, kEditable, false},
    {1342, kEditable, false}, {1383, kEditable, false}, {1344, kEditable, false}, {1346, kEditable, false},
    {1384, kEditable, false}, {1581, kSharingRule, true}, {1602, kNewAddRule, false}, {1684, kDeleteRule, true},
    {1679, kUpRule, false}, {1680, kDownRule, false}, {1056, kAnyWatermark, true}, {1054, kAnyWatermark, true},
    {1234, kAnyWatermark, true}, {1032, kAnyWatermark, true},
};

// Replaces the printer test of WatermarkDlg_CanAdminister while it is set; null brings the printer
// test back.
WatermarkAdminFn g_admin = nullptr;

// A tooltip over control `id` with the model's tooltip text `entry`.
HWND BalloonTip(HWND dialog, int id, int entry) {
  HWND control = GetDlgItem(dialog, id);
  ModelContext *ctx = Ctx_Current();
  // Checked before the window is created, so a missing control or text table leaves no empty
  // tooltip behind. Callers must accept null.
  if (!control || !ctx || !ctx->toolTipStrBlock) return nullptr;
  std::u16string text = Ctx_ToolTipText(ctx, static_cast<DWORD>(entry));
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog, nullptr,
                             nullptr, nullptr);
  if (!tip) return nullptr;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // TTF_IDISHWND makes uId a window handle rather than a number, and TTF_SUBCLASS lets the tooltip
  // watch the control's mouse messages itself, so the dialog procedure relays nothing.
  ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  ti.hwnd = dialog;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = text.data();
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // The handle goes to the dialog's state, and OnDestroy destroys the window.
  return tip;
}

// The const is cast away because the dialog edits these entries in place; they are the writable
// blocks NewItem allocated. A row whose data was cleared gives null, so callers test the result.
WatermarkListEntry *Item(HWND dialog, int row) { return const_cast<WatermarkListEntry *>(WMark_ListEntry(dialog, row)); }
int Count(HWND dialog) { return static_cast<int>(Dlg_GetListCount(dialog, kList)); }
// LB_GETCURSEL gives LB_ERR, which is -1, when no row is selected, hence the tests for a negative
// value in the callers.
int Selected(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0)); }

ModelContext *Model() { return Ctx_Current(); }
// Returned by value, so a caller such as OnDefault can alter the copy without touching the model.
// Without a model context the record is all zeros.
WatermarkRecord DefaultWatermark() {
  WatermarkRecord r{};
  if (ModelContext *ctx = Model()) std::memcpy(&r, &ctx->defaultWatermark, sizeof r);
  return r;
}

WatermarkListEntry *NewItem(bool isPublic, const WatermarkRecord &record) {
  // The block belongs to the list row once InsertRow has stored it as item data, and it must be
  // released with LocalFree: by OnDelete for one row, by FreeItems for the rest. A caller whose
  // insertion fails still owns it.
  auto *item = static_cast<WatermarkListEntry *>(LocalAlloc(LPTR, sizeof(WatermarkListEntry)));
  if (!item) return nullptr;
  item->shared = isPublic ? 1 : 0;
  std::memcpy(&item->record, &record, sizeof record);
  return item;
}

// Adds a row for `item` at `at` (-1: the end); the row's index, or -1.
int InsertRow(HWND dialog, int at, const WCHAR *title, WatermarkListEntry *item) {
  // LB_INSERTSTRING does not sort, unlike LB_ADDSTRING, so the rows keep the order the user gave
  // them. An index of -1 appends.
  const LRESULT row = SendDlgItemMessageW(dialog, kList, LB_INSERTSTRING, static_cast<WPARAM>(at),
                                          reinterpret_cast<LPARAM>(title));
  // Both LB_ERR (-1) and LB_ERRSPACE (-2) are negative and come back as -1. The item has not been
  // attached then and stays with the caller.
  if (row < 0) return -1;
  Dlg_SetListItemData(dialog, kList, static_cast<int>(row), reinterpret_cast<LPARAM>(item));
  return static_cast<int>(row);
}

// The rows of the sheet's order list, each with its record.
void FillList(HWND dialog) {
  PageWorkArea *work = Work(dialog);
  // Redrawing is held back while the rows go in, since a row is inserted before its item data is
  // set and would be drawn without its icon's kind.
  SendDlgItemMessageW(dialog, kList, WM_SETREDRAW, FALSE, 0);
  Dlg_ResetList(dialog, kList);
  const SheetWatermarks *w = work ? &work->watermarks : nullptr;
  // A missing work area, a null order list or a count of zero leaves the list box empty.
  for (LONG i = 0; w && w->pOrder && i < w->nOrder; ++i) {
    const WmkListEntry &e = w->pOrder[i];
    // The order list holds names and kinds, not records. A non-zero kind sends the search to the
    // public table, zero to the private one.
    const WatermarkRecord *table = e.kind ? w->pPublic : w->pPrivate;
    const LONG n = table ? (e.kind ? w->nPublic : w->nPrivate) : 0;
    // Stays zero when no record bears the entry's name. The row is still shown under that name,
    // and its empty title keeps SyncSelection from copying the blank record over WmkInfo.
    WatermarkRecord record{};
    for (LONG j = 0; j < n; ++j)
      if (Wmk_IsSameName(&e, &table[j])) {
        std::memcpy(&record, &table[j], sizeof record);
        break;
      }
    WCHAR name[33] = {};
    std::memcpy(name, e.name, sizeof e.name);
    WatermarkListEntry *item = NewItem(e.kind != 0, record);
    // When memory runs out the rows built so far stay, and redrawing is still switched on again
    // below.
    if (!item) break;
    // No row took the item, so it is released here.
    if (InsertRow(dialog, -1, name, item) < 0) LocalFree(item);
  }
  SendDlgItemMessageW(dialog, kList, WM_SETREDRAW, TRUE, 0);
}

void FreeItems(HWND dialog) {
  for (int i = Count(dialog) - 1; i >= 0; --i)
    if (WatermarkListEntry *item = Item(dialog, i)) {
      // The row's data is cleared before the block goes, so a late draw finds null, which
      // DrawListItem accepts, and not a freed pointer.
      Dlg_SetListItemData(dialog, kList, i, 0);
      LocalFree(item);
    }
}

// Selects the row of wWmkListPos and, where the row holds a watermark the
// user has named (or is being added), gives it to WmkInfo.
void SyncSelection(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const int rows = Count(dialog);
  if (oem && rows > 0) {
    // A stored position can lie past the end of the list. With 3 rows, position 5 becomes 0, and
    // since that alters the settings the change is reported.
    if (oem->wWmkListPos >= rows) {
      oem->wWmkListPos = 0;
      NotifyChanged(dialog);
    }
    if (WatermarkListEntry *item = Item(dialog, oem->wWmkListPos)) {
      // The copy needs a difference and either a title or an addition in progress. A new row may
      // have no title yet, so OnNewAdd sets adding around its call; otherwise an untitled row
      // leaves WmkInfo as it was.
      if (std::memcmp(&item->record, &oem->WmkInfo, sizeof item->record) != 0 &&
          (StateOf(dialog)->adding || item->record.szWmkTitle[0]))
        std::memcpy(&oem->WmkInfo, &item->record, sizeof item->record);
      SetCurrentPublic(dialog, item->shared != 0);
    }
    // The row selected here is the one wWmkListPos names, so the redraw it causes does not post
    // another selection change.
    Dlg_SetListCurSel(dialog, kList, oem->wWmkListPos);
  }
  UpdateEnables(dialog);
}

// The edited watermark into its row, then the selected row's watermark into
// WmkInfo.  False (after a message) when a field does not pass.
bool CommitSelection(HWND dialog) {
  // On entry wWmkListPos still names the row being edited, while the list box already shows the
  // new choice. If row 0 is edited and row 2 clicked, the fields go to row 0, row 2's record goes
  // to WmkInfo, and the position becomes 2.
  OEMDEV *oem = Settings(dialog);
  if (!oem) return false;
  // With no rows there is nothing to check or store, so OK can close an empty dialog.
  if (Count(dialog) == 0) return true;
  const int selected = Selected(dialog);
  if (selected < 0) return false;
  if (!ValidateName(dialog)) {
    Dlg_FocusItem(dialog, kName);
    return false;
  }
  if (!ReadFields(dialog)) return false;
  // This is the old row. It must be written before the block below overwrites WmkInfo with the
  // newly selected record.
  if (WatermarkListEntry *item = Item(dialog, oem->wWmkListPos)) {
    std::memcpy(&item->record, &oem->WmkInfo, sizeof item->record);
    item->shared = CurrentIsPublic(dialog) ? 1 : 0;
  }
  // When the selection has not moved, as on OK, this reads back the record just stored and changes
  // nothing.
  if (WatermarkListEntry *item = Item(dialog, selected)) {
    std::memcpy(&oem->WmkInfo, &item->record, sizeof item->record);
    SetCurrentPublic(dialog, item->shared != 0);
  }
  // Set last, so that a failed check above leaves the position on the row still being edited and
  // SyncSelection can return to it.
  oem->wWmkListPos = static_cast<WORD>(selected);
  return true;
}

void ShowCurrent(HWND dialog) {
  // Callers must have checked that Settings is not null. The drawing description is filled before
  // the repaint that uses it, and LoadFields guards itself against the change messages that its
  // own writes cause.
  OEMDEV *oem = Settings(dialog);
  WMark_ToDrawInfo(Drawing(dialog), &oem->WmkInfo);
  RepaintPreview(dialog);
  LoadFields(dialog);
  RepaintSwatch(dialog);
  UpdateEnables(dialog);
}

// The commit of a selection change, New Add and OK: false (the previous row
// selected again) when a field does not pass; a list position the engine
// refuses goes back.
bool CommitAndCheck(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const WORD before = oem->wWmkListPos;
  // The selection returns to the old row, but the controls are not reloaded: what the user typed
  // stays visible for correction and is read again by the next commit.
  if (!CommitSelection(dialog)) {
    SyncSelection(dialog);
    return false;
  }
  // A refusal by the engine is not a failed commit. The edited row has been stored; just the
  // position moves back, and true is returned so that the caller shows the row that is now
  // current.
  if (Refused(Constraints(dialog, kList))) {
    oem->wWmkListPos = before;
    SyncSelection(dialog);
  }
  Hints(dialog);
  return true;
}

void OnSelChange(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  // Comparing with wWmkListPos drops repeated messages and the ones that arrive after the code
  // itself has moved the selection.
  if (!oem || Selected(dialog) < 0 || Selected(dialog) == oem->wWmkListPos) return;
  if (CommitAndCheck(dialog)) ShowCurrent(dialog);
}

bool CanAdd(HWND dialog) {
  const bool admin = WatermarkDlg_CanAdminister(StateOf(dialog)->page);
  const int p = WMark_CountPublic(dialog), q = WMark_CountPrivate(dialog);
  // An administrator needs room in either table, another user room in the private one. With the
  // public table full and private slots left, both may still add.
  return admin ? (p < kMaxPublic || q < kMaxPrivate) : q < kMaxPrivate;
}

void OnNewAdd(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  State *s = StateOf(dialog);
  // The watermark being edited is committed first, because the new row takes over WmkInfo and the
  // controls. If a field does not pass, nothing is added.
  if (!oem || !CanAdd(dialog) || !CommitAndCheck(dialog)) return;
  // Stays set until the new row is shown, so that SyncSelection accepts its record even without a
  // title. Both ways out below clear it.
  s->adding = true;
  // For an administrator a new watermark is public while the public table has room, then private.
  // For other users it is private.
  const bool isPublic = WatermarkDlg_CanAdminister(s->page) && WMark_CountPublic(dialog) < kMaxPublic;
  WatermarkListEntry *item = NewItem(isPublic, DefaultWatermark());
  const int row = item ? InsertRow(dialog, -1, u"", item) : -1;
  if (row < 0) {
    // The item may exist although its row does not; it is still ours to release.
    if (item) LocalFree(item);
    s->adding = false;
    return;
  }
  // Stored before the row is selected, so that DrawListItem sees the position and the selection
  // agree and posts no selection change.
  oem->wWmkListPos = static_cast<WORD>(row);
  Dlg_SetListCurSel(dialog, kList, row);
  SyncSelection(dialog);
  ShowCurrent(dialog);
  // The name is still to be typed, so focus goes to its field. Posting lets the handling of the
  // button click finish first; TRUE says that wParam is a window handle and not a direction.
  PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kName)), TRUE);
  Constraints(dialog, kList);
  s->adding = false;
}

void OnDelete(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const int selected = Selected(dialog);
  // Fetched before the row goes, since deleting the row also drops the pointer kept in its item
  // data.
  WatermarkListEntry *item = selected >= 0 ? Item(dialog, selected) : nullptr;
  if (!oem || selected < 0) return;
  WCHAR name[64] = {};
  SendDlgItemMessageW(dialog, kList, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name));
  name[63] = 0;
  // The question carries the row's text as the list shows it, which follows the name field while
  // the user types.
  if (Msg_BoxStr(dialog, 5, 6, 320, MB_YESNO | MB_ICONQUESTION, name, nullptr) != IDYES) return;
  // LB_DELETESTRING removes the row but does not free the memory its item data points at.
  if (item) LocalFree(item);
  SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  const int rows = Count(dialog);
  // With the last watermark gone, WmkInfo falls back to the model's default, so the preview and
  // the fields have a complete record to show.
  if (rows == 0) {
    oem->wWmkListPos = 0;
    WatermarkRecord d = DefaultWatermark();
    std::memcpy(&oem->WmkInfo, &d, sizeof d);
  } else {
    // The row after the deleted one moves up into its index. Deleting row 0 of 3 keeps position 0;
    // deleting row 2 of 3 leaves 2 rows, and min(2, 1) selects row 1.
    oem->wWmkListPos = static_cast<WORD>(std::min(selected, rows - 1));
    // The watermark now at the position is the one to edit.
    if (WatermarkListEntry *next = Item(dialog, oem->wWmkListPos))
      std::memcpy(&oem->WmkInfo, &next->record, sizeof next->record);
    SyncSelection(dialog);
  }
  WMark_ToDrawInfo(Drawing(dialog), &oem->WmkInfo);
  RepaintPreview(dialog);
  LoadFields(dialog);
  RepaintSwatch(dialog);
  Constraints(dialog, 0);
  Hints(dialog);
  UpdateEnables(dialog);
  Constraints(dialog, kList);
  // UpdateEnables may have switched off the Delete button that held the focus. A disabled window
  // takes no keys, so the list gets the focus instead.
  HWND focus = GetFocus();
  if (!focus || !IsWindowEnabled(focus)) SetFocus(GetDlgItem(dialog, kList));
}

void OnMove(HWND dialog, int step) {
  OEMDEV *oem = Settings(dialog);
  const int selected = Selected(dialog);
  const int target = selected + step;
  // Covers the missing selection as well as a move past either end, such as step -1 on row 0.
  if (!oem || selected < 0 || target < 0 || target >= Count(dialog)) return;
  WatermarkListEntry *item = Item(dialog, selected);
  WCHAR name[64] = {};
  SendDlgItemMessageW(dialog, kList, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name));
  name[63] = 0;
  SendDlgItemMessageW(dialog, kList, WM_SETREDRAW, FALSE, 0);
  // The row is taken out and put back with the same item pointer, so no record is copied or freed.
  // For rows A, B, C and B moving down, the deletion leaves A, C, and inserting at 2 gives A, C,
  // B.
  SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  InsertRow(dialog, target, name, item);
  // The position travels with the row. The same watermark stays under edit, so the fields need
  // neither a commit nor a reload.
  oem->wWmkListPos = static_cast<WORD>(target);
  Dlg_SetListCurSel(dialog, kList, target);
  SendDlgItemMessageW(dialog, kList, WM_SETREDRAW, TRUE, 0);
  UpdateEnables(dialog);
}

void OnSharing(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  WatermarkListEntry *item = oem ? Item(dialog, oem->wWmkListPos) : nullptr;
  const bool before = CurrentIsPublic(dialog);
  const bool checked = Dlg_GetCheck(dialog, kSharing) == BST_CHECKED;
  const int32_t itemBefore = item ? item->shared : 0;
  // The current flag and the row's own flag change together, before the engine is asked, so that
  // it judges the new state.
  SetCurrentPublic(dialog, checked);
  if (item) item->shared = checked ? 1 : 0;
  // A refusal restores three things: the current flag, the row's flag and the check box. Leaving
  // one out would make the dialog and the list disagree.
  if (Refused(Constraints(dialog, kSharing))) {
    SetCurrentPublic(dialog, before);
    if (item) item->shared = itemBefore;
    Dlg_SetCheck(dialog, kSharing, before ? BST_CHECKED : BST_UNCHECKED);
  }
  Hints(dialog);
  // The icon DrawListItem picks depends on the shared flag, so the list must be painted again.
  InvalidateRect(GetDlgItem(dialog, kList), nullptr, TRUE);
  UpdateEnables(dialog);
}

void OnDefault(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  if (!oem) return;
  Dlg_FocusItem(dialog, kDefault);
  // Starts from the model's default. The name and the text are then replaced by what the controls
  // hold, so Default resets the look of a watermark and not its identity.
  WatermarkRecord r = DefaultWatermark();
  WCHAR text[129] = {};
  GetDlgItemTextW(dialog, kName, text, 32);
  std::memcpy(r.szWmkTitle, text, sizeof r.szWmkTitle);
  // The buffer is cleared between the two reads so that no part of the name is left behind the
  // text when the whole array is copied.
  std::memset(text, 0, sizeof text);
  GetDlgItemTextW(dialog, kString, text, 129);
  std::memcpy(r.szWmkStr, text, sizeof r.szWmkStr);
  ModelContext *ctx = Model();
  const auto *builtins = ctx ? static_cast<const WatermarkRecord *>(Ctx_List(ctx, BL_BuiltInWatermarks)) : nullptr;
  // A public watermark with a key may match a built-in one. If so, the built-in record replaces
  // everything, the name and text kept above included.
  if (CurrentIsPublic(dialog) && oem->WmkInfo.szKey[0] && builtins) {
    // The built-in array ends at a record with an empty key. Keys are compared without regard to
    // case, over the length of the key field at most.
    for (const WatermarkRecord *b = builtins; b->szKey[0]; ++b)
      if (strncasecmp(b->szKey, oem->WmkInfo.szKey, sizeof b->szKey) == 0) {
        std::memcpy(&r, b, sizeof r);
        break;
      }
  }
  std::memcpy(&oem->WmkInfo, &r, sizeof r);
  Constraints(dialog, 0);
  Hints(dialog);
  ShowCurrent(dialog);
}

// The public, private and order lists of the work area from the list box.
void RebuildLists(HWND dialog) {
  PageWorkArea *work = Work(dialog);
  if (!work) return;
  SheetWatermarks &w = work->watermarks;
  const int rows = Count(dialog);
  // The arrays are allocated at their largest size, so filling them needs no growth, and the old
  // lists stay in place until this has succeeded.
  auto *pub = static_cast<WatermarkRecord *>(SetImage_AllocArray(kMaxPublic, sizeof(WatermarkRecord)));
  auto *own = static_cast<WatermarkRecord *>(SetImage_AllocArray(kMaxPrivate, sizeof(WatermarkRecord)));
  auto *order = static_cast<WmkListEntry *>(SetImage_AllocArray(kMaxPublic + kMaxPrivate, sizeof(WmkListEntry)));
  if (!pub || !own || !order) {
    SetImage_Free(pub), SetImage_Free(own), SetImage_Free(order);
    return;
  }
  LONG np = 0, nq = 0, no = 0;
  for (int i = 0; i < rows; ++i) {
    const WatermarkListEntry *item = Item(dialog, i);
    if (!item) continue;
    // A row beyond its table's limit is left out of both the table and the order list, which keeps
    // the writes below inside the arrays.
    if (item->shared ? np >= kMaxPublic : nq >= kMaxPrivate) continue;
    // One pass fills three lists. Rows A (public), B (private), C (public) give the public table
    // A, C, the private table B, and the order A, B, C.
    WatermarkRecord &slot = item->shared ? pub[np++] : own[nq++];
    std::memcpy(&slot, &item->record, sizeof slot);
    // The order entry stores the name and the kind, the pair FillList uses to find the record when
    // the dialog opens again.
    Wmk_SetName(&order[no++], &slot, item->shared ? 1 : 0);
  }
  // Replaced when the new lists are complete; the work area owns them from here on.
  SetImage_Free(w.pPublic), SetImage_Free(w.pPrivate), SetImage_Free(w.pOrder);
  w.pPublic = pub, w.nPublic = np;
  w.pPrivate = own, w.nPrivate = nq;
  w.pOrder = order, w.nOrder = no;
}

void OnOK(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(dialog);
  if (!oem) return;
  const int stringChars = Sheet_GetStateWord(s->page) ? 60 : 30;
  // The text limit is 60 or 30 by the sheet's state word, as in PrepareFields. When the check
  // fails the dialog stays open.
  if (!TBLimit_CheckCtrl(dialog, nullptr, kString, 0, 0, 0, stringChars)) return;
  if (!Sheet_IsUICoreSheet(s->page) && MsgText_HasText(251) && Count(dialog) > 0) {
    // Every resolution of the model must take the text at its size; the
    // job's own resolution tells the user when it does not.
    const ModelContext *ctx = Model();
    HDC screen = GetDC(nullptr);
    int reduced = 0;
    // Records have varying lengths, so the step is the size each one states in its header. A zero
    // size or an empty keyword ends the list; the size test also keeps the loop from standing
    // still.
    for (const DevCapResolution *r = ctx && ctx->devCap ? ctx->devCap->pResolution : nullptr;
         r && r->h.dwSize && r->h.szKeyword[0];
         r = reinterpret_cast<const DevCapResolution *>(reinterpret_cast<const BYTE *>(r) + r->h.dwSize)) {
      const int size = WatermarkDlg_FitSize(screen, oem->WmkInfo, *oem, r->wResolutionY);
      // The message depends on the job's own resolution alone. At 600 dpi with size 72, a fit of
      // 60 sets reduced to 60; when 72 fits, reduced stays 0 and OK goes on.
      if (r->wResolutionY == oem->nResoV && size < oem->WmkInfo.wSize) reduced = size;
    }
    ReleaseDC(nullptr, screen);
    if (reduced) {
      Msg_BoxInt(dialog, 7, 251, 0, MB_OK | MB_ICONEXCLAMATION, oem->nResoV, reduced);
      Dlg_FocusItem(dialog, kSize);
      return;
    }
  }
  // The commit puts the edited fields into their row, and RebuildLists reads the rows, so this
  // order keeps the last edit.
  if (!CommitAndCheck(dialog)) return;
  RebuildLists(dialog);
  EndDialog(dialog, IDOK);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // Owned by the window property set below and deleted in OnDestroy.
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(lParam);
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  ModelContext *ctx = Model();
  if (ctx) {
    if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0))
      Dlg_SetControlTextsForPage(dialog, shared, kWatermarkDialogId, s->page);
    if (ControlTextRecord *own = Ctx_ControlTexts(ctx, CT_Dlg_Watermark)) {
      Dlg_SetControlTexts(dialog, own);
      Dlg_SetDialogTexts(dialog, own);
    }
  }
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ctx) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  const int balloonTexts[2] = {180, 181};
  const int balloons[2] = {kBalloonY, kBalloonX};
  for (int i = 0; i < 2; ++i) s->balloonTips[i] = BalloonTip(dialog, balloons[i], balloonTexts[i]);
  Constraints(dialog, 0);
  Hints(dialog);
  OEMDEV *oem = Settings(dialog);
  PageWorkArea *work = Work(dialog);
  // Without settings or a work area the rest has nothing to work on. The dialog still opens, with
  // its texts and tips in place.
  if (!oem || !work) return;
  // The sheet's lists, unless its page loaded them already: OK gives the
  // list box back to them, so they must hold every stored watermark.
  WO_LoadSheetWatermarks(s->page);
  // Taken after the lists are loaded and before the default watermark or an edit can alter the
  // settings, so the copy holds the state at opening.
  if (OEMDEV *backup = Sheet_GetPrivateDevModeCopy(s->page)) std::memcpy(backup, oem, sizeof *oem);
  // Colours are compared without their top byte, which OnColour sets on a chosen colour:
  // 0xFF123456 counts as 0x123456.
  const DWORD rgb = oem->WmkInfo.crColor & 0xFFFFFF;
  bool known = false;
  for (size_t i = 0; i < sizeof work->watermarks.acrCustomColors / sizeof(DWORD); ++i)
    known |= (work->watermarks.acrCustomColors[i] & 0xFFFFFF) == rgb;
  // A colour missing from the custom palette takes its first place, so the colour chooser offers
  // the current colour among the custom ones.
  if (!known) work->watermarks.acrCustomColors[0] = rgb;
  if (!work->watermarks.pOrder || work->watermarks.nOrder <= 0) {
    WatermarkRecord d = DefaultWatermark();
    std::memcpy(&oem->WmkInfo, &d, sizeof d);
  }
  // Allocated once and kept in the work area, so a later opening of the dialog uses the same
  // description.
  if (!work->watermarks.pDrawing) work->watermarks.pDrawing = WMark_AllocDrawInfo();
  // Opened before the page gave the description its page: the job's paper.
  if (WatermarkDrawInfo *info = Drawing(dialog); info && info->rcPageMm10.right <= 0)
    WMark_SetPageGeometry(info, oem->nOrientation == 2, SIZE{oem->sizPaper.cx, oem->sizPaper.cy});
  WMark_ToDrawInfo(Drawing(dialog), &oem->WmkInfo);
  // The combos must be filled and the ranges set before LoadFields can select items and place the
  // sliders.
  PrepareFields(dialog);
  FillList(dialog);
  SyncSelection(dialog);
  // The selected row may have brought another watermark.
  WMark_ToDrawInfo(Drawing(dialog), &oem->WmkInfo);
  LoadFields(dialog);
  // On a sheet that may not change, the listed controls go off. UpdateEnables repeats this after
  // its own rules, which would otherwise switch some of them on.
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
  // The selection change once, so that the list's hints and the enables
  // show what they show after any later choice of a row.
  if (CommitAndCheck(dialog)) ShowCurrent(dialog);
  Constraints(dialog, kList);
  Hints(dialog);
  // Font names too long for the combo show whole in the items' tips.
  if (ComboTip_CreateTable(s->page, dialog, 1)) ComboTip_Subclass(s->page, dialog, kFont);
}

void OnDestroy(HWND dialog) {
  State *s = StateOf(dialog);
  // WM_DESTROY reaches the dialog while its children still exist, so the list can still be asked
  // for its item pointers. Later they would be out of reach.
  FreeItems(dialog);
  if (s) ComboTip_ReleaseTable(s->page, dialog);
  // The property goes before the state is deleted, so a message that arrives afterwards cannot
  // find a freed pointer through it.
  RemovePropW(dialog, kStateProp);
  if (s)
    for (HWND tip : s->balloonTips)
      if (tip) DestroyWindow(tip);
  delete s;
}

void DrawListItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  // An owner-drawn list with no rows still asks for its focus rectangle, with -1 as the item.
  if (item->itemID == static_cast<UINT>(-1)) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const auto *entry = reinterpret_cast<const WatermarkListEntry *>(item->itemData);
    const int unit = LOWORD(GetDialogBaseUnits());
    const RECT &r = item->rcItem;
    // Centres the 16-pixel icon in the row: in a row 20 high it starts 2 pixels below the top.
    const int top = r.top + (r.bottom - r.top - 16) / 2;
    HMODULE images = Module_GetImageResModule();
    HBITMAP mask = images ? LoadBitmapW(images, MAKEINTRESOURCEW(483)) : nullptr;
    HBITMAP image = images ? LoadBitmapW(images, MAKEINTRESOURCEW(482)) : nullptr;
    // The public icon in the first cell, the private one in the second:
    // stacked in a 16 x 32 picture, side by side in a wider one.
    const bool second = !(entry && entry->shared);
    const BitmapSize size = Bmp_GetSize(image ? image : mask);
    // The layout is told by the height. The private icon lies at (0, 16) in a picture 32 high and
    // at (16, 0) in one 16 high; the public icon is at (0, 0) in both.
    const int cellX = second && size.height < 32 ? 16 : 0, cellY = second && size.height >= 32 ? 16 : 0;
    if (HDC source = (mask || image) ? CreateCompatibleDC(item->hDC) : nullptr) {
      HGDIOBJ old = nullptr;
      if (mask) {
        old = SelectObject(source, mask);
        // The mask is combined with AND to clear the icon's shape, then the image with XOR to fill
        // it in, so the row's background shows around the icon. The order matters.
        BitBlt(item->hDC, r.left + unit / 2, top, 16, 16, source, cellX, cellY, SRCAND);
      }
      if (image) {
        HGDIOBJ prev = SelectObject(source, image);
        // Remembers the bitmap the new context started with, whichever of the two pictures was
        // selected first. It is put back before the context and the bitmaps are deleted.
        if (!old) old = prev;
        BitBlt(item->hDC, r.left + unit / 2, top, 16, 16, source, cellX, cellY, SRCINVERT);
      }
      SelectObject(source, old);
      DeleteDC(source);
    }
    if (mask) DeleteObject(mask);
    if (image) DeleteObject(image);
    WCHAR text[64] = {};
    SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    text[63] = 0;
    // Selected wins over disabled, so the text stays readable on the highlight background.
    SetTextColor(item->hDC, GetSysColor((item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                                        : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                                           : COLOR_WINDOWTEXT));
    SetBkMode(item->hDC, TRANSPARENT);
    RECT t = r;
    // Half a unit, the icon, and half a unit again: with a base unit of 8 the text starts 24
    // pixels in.
    t.left += unit / 2 + 16 + unit / 2;
    DrawTextW(item->hDC, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The selection follows the drawing: a newly selected row reports itself.
    OEMDEV *oem = Settings(dialog);
    // Catches a row that became selected without a list notification. The change is posted because
    // committing fields and showing messages must not happen in the middle of a paint.
    if ((item->itemAction & ODA_SELECT) && (item->itemState & ODS_SELECTED) && oem &&
        static_cast<int>(item->itemID) != oem->wWmkListPos)
      PostMessageW(dialog, WM_WMK_SELCHANGE, 0, 0);
  }
  if (item->itemAction & ODA_FOCUS) Dlg_DrawFocusRect(item, 0);
}

INT_PTR OnDrawItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  if (!item) return FALSE;
  switch (item->CtlID) {
    case kList: DrawListItem(dialog, item); return TRUE;
    case kPreview:
      if (WatermarkDrawInfo *info = Drawing(dialog)) {
        RECT client{};
        GetClientRect(item->hwndItem, &client);
        WMark_PaintPreview(info, item->hDC, client, Settings(dialog));
      }
      return TRUE;
    case 2217: case 2218: case 2219: case 2547: Popup_PlaceHintIcon(dialog, item); return TRUE;
    case kStopIcon: {
      ModelContext *ctx = Model();
      StopIcon_Draw(dialog, kStopIcon, item, Ctx_HintRecords(ctx));
      return TRUE;
    }
    default: return DrawFieldItem(dialog, item) ? TRUE : FALSE;
  }
}

// Help, or the developer's check of whether the dialog's texts fit their
// controls.
void OnHelp(HWND dialog, const PageContext *page) {
  // Zero means ordinary help. Other values are passed on to the checks, which run between the two
  // section prints below.
  const DWORD mode = page ? ClipTest_IsEnabled(Sheet_GetPrinterHandle(page)) : 0;
  if (!mode) {
    Help_Show(dialog, HELP_CONTEXT, kHelpContext);
    return;
  }
  const int u = LOWORD(GetDialogBaseUnits());
  Dbg_PrintSection(u"Watermark Setting Dialog", 1);
  for (int id : {1450, 1441}) ClipTest_CheckItem(dialog, id, 5, 0, mode);
  // The width given up to the icon must match DrawListItem. With a unit of 9, (9 & ~1) + 16 is 24,
  // the same as 4 + 16 + 4 there.
  ClipTest_CheckListItems(dialog, kList, u"Watermark List", (u & ~1) + 16, mode);
  for (int id : {1679, 1680, 1602, 1684}) ClipTest_CheckItem(dialog, id, 1, 0, mode);
  ClipTest_CheckItem(dialog, kSharing, 3, 0, mode);
  for (int id : {1682, 1683, 1685, 1686, 1687, 1385, 1694, 1695, 1688, 1690, 1691, 1442, 1445, 1446, 1449, 1700,
                 1701, 1698, 1699, 1383, 1384})
    ClipTest_CheckItem(dialog, id, 2, 0, mode);
  const struct {
    int id;
    const WCHAR *label;
  } combos[] = {{1350, u"WatermarkFont Combo"},
                {1352, u"WatermarkStyle Combo"},
                {1351, u"WatermarkColor Combo"},
                {1692, u"WatermarkFrame Combo"}};
  for (const auto &c : combos) ClipTest_CheckComboItems(dialog, c.id, c.label, 20, mode);
  ClipTest_CheckItem(dialog, 1342, 1, 0, mode);
  for (int id : {1056, 1054, 1234}) ClipTest_CheckItem(dialog, id, 3, 0, mode);
  for (int id : {int(IDOK), int(IDCANCEL), int(kDefault), int(kHelp)}) ClipTest_CheckItem(dialog, id, 1, 0, mode);
  Dbg_PrintSection(u"Watermark Setting Dialog", 0);
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  State *s = StateOf(dialog);
  // Commands can arrive before WM_INITDIALOG has made the state or after OnDestroy has removed it;
  // they are left unhandled.
  if (!s) return false;
  if (code == BN_CLICKED) {
    switch (id) {
      case IDOK: OnOK(dialog); return true;
      case IDCANCEL: Popup_OnCancel(dialog, s->page); return true;
      case kHelp: OnHelp(dialog, s->page); return true;
      case kDefault: OnDefault(dialog); return true;
      case kNewAdd: OnNewAdd(dialog); return true;
      case kDelete: OnDelete(dialog); return true;
      case kUp: OnMove(dialog, -1); return true;
      case kDown: OnMove(dialog, 1); return true;
      case kSharing: OnSharing(dialog); return true;
      default: break;
    }
  }
  if (id == kList && code == LBN_SELCHANGE) {
    PostMessageW(dialog, WM_WMK_SELCHANGE, 0, 0);
    return true;
  }
  // Field changes can alter what the rules depend on, so the enables are worked out again after
  // each one that was handled.
  if (OnFieldCommand(dialog, id, code)) {
    UpdateEnables(dialog);
    return true;
  }
  return false;
}

}  // namespace

namespace wmkdlg {

void UpdateEnables(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(dialog);
  if (!s || !oem) return;
  const bool admin = WatermarkDlg_CanAdminister(s->page);
  const bool isPublic = CurrentIsPublic(dialog);
  // A public watermark with a key can be neither deleted nor made private; the Sharing and Delete
  // rules test this.
  const bool keyed = isPublic && oem->WmkInfo.szKey[0];
  const int p = WMark_CountPublic(dialog), q = WMark_CountPrivate(dialog);
  const bool none = p == 0 && q == 0;
  // Private watermarks are open to the user, public ones to an administrator. With an empty list
  // nothing is editable.
  const bool editable = !none && (!isPublic || admin);
  HWND focus = GetFocus();
  for (const EnableRow &row : kEnables) {
    bool on = false;
    switch (row.rule) {
      case kEditable: on = editable; break;
      // The switch needs room on the other side: a public watermark needs a free private slot, a
      // private one a free public slot.
      case kSharingRule: on = admin && !none && (isPublic ? q < kMaxPrivate && !keyed : p < kMaxPublic); break;
      case kNewAddRule: on = CanAdd(dialog); break;
      case kDeleteRule: on = !none && (!isPublic || (admin && !keyed)); break;
      case kUpRule: on = oem->wWmkListPos >= 1 && !none; break;
      // With 3 watermarks, position 1 gives 2 < 3 and can move down; position 2 gives 3 < 3 and
      // cannot.
      case kDownRule: on = oem->wWmkListPos + 1 < p + q; break;
      case kAnyWatermark: on = !none; break;
    }
    if (row.alsoEditable) on = on && editable;
    HWND control = GetDlgItem(dialog, row.id);
    if (!control) continue;
    // Focus must leave a control that is being switched off, or the keyboard would go dead. From
    // Down it goes to the previous control (wParam 1), from the others to the next.
    if (!on && control == focus)
      PostMessageW(dialog, WM_NEXTDLGCTL, row.id == kDown ? 1 : 0, FALSE);
    Cmn_EnableWindowIfVisible(control, on);
  }
  // Runs after the table so that a read-only sheet has the last word.
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
}

}  // namespace wmkdlg

void WatermarkDlg_SetAdminCheck(WatermarkAdminFn check) { g_admin = check; }

int WatermarkDlg_CanAdminister(const PageContext *page) {
  // An installed check decides alone. Otherwise a printer handle is needed, a document sheet fails
  // when its printer key is missing, and last the printer's name must be readable and pass
  // Prn_CanOpenForUse.
  if (g_admin) return g_admin(page);
  HANDLE printer = Sheet_GetPrinterHandle(page);
  if (!printer) return 0;
  if (Sheet_IsDocumentSheet(page) && Cmn_IsPrinterKeyMissing(printer)) return 0;
  WCHAR name[260] = {};
  return Cmn_GetPrinterName(printer, name, 260) && Prn_CanOpenForUse(name);
}

INT_PTR CALLBACK WatermarkSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first, WM_INITDIALOG included. When it takes one, its result
  // is returned and nothing below runs.
  if (quality::OfferToDeviceHook(kWatermarkDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    // TRUE leaves the first focus to the dialog manager.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL: return OnScroll(dialog, reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    // OnSpin reports false even for a spin it followed, and the result FALSE lets the up-down
    // control go on to its new position.
    case WM_NOTIFY: return OnSpin(dialog, reinterpret_cast<const NMHDR *>(lParam)) ? TRUE : FALSE;
    case WM_DRAWITEM: return OnDrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM: MeasureFieldItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)); return TRUE;
    case WM_WMK_SELCHANGE: OnSelChange(dialog); return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: return Help_OnMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    case WM_DESTROY: OnDestroy(dialog); return FALSE;
    default: return FALSE;
  }
}

void WatermarkDlg_Install() { Popup_SetSlot(kSlotWatermarkSetting, WatermarkSettingDlg_Proc); }
