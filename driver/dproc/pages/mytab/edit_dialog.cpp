/*
 * Runs the dialog that edits My Tab's two column lists. WM_INITDIALOG stores the page context in
 * DWLP_USER and an EditState as a window property, then fills the lists from the sheet's block.
 * From there the list boxes are the working copy, each row carrying its group key as item data,
 * and the buttons change them through MoveItem. OK reads the keys back, joins them with the groups
 * kept aside and stores the result; Cancel closes without storing. WM_DESTROY releases the state.
 */
#include "mytab/edit_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builtin_tables/control_text_ids.h"
#include "commctrl.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "help_files/help_files.h"
#include "lookup_misses/lookup_misses.h"
#include "mytab/edit_columns.h"
#include "mytab/icon_button.h"
#include "mytab/mytab_groups.h"
#include "mytab/mytab_menu.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "text_blocks/text_block.h"

// Pairs of control id and help id. MyTab_OnHelp steps through them by two and stops at control id
// 0, so the zero pair has to stay last. A control without a pair gets no answer to WM_HELP.
const DWORD kMyTabHelpPairs[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 811,  201,       821,  211,       822,  211,  843,  220,  827,  212,  828,  213,
    844,  221,       823,  214,       824,  214,       845,  214,  825,  215,  826,  215,  846,  215,
    830,  216,       831,  217,       838,  218,       829,  219,  1074, DWORD(-1), 1032, 9510, 1130, 11000,
    1201, 9520,      0,    0};

namespace {

constexpr int kTemplate = 820;
constexpr int kItems = 822, kLeft = 824, kRight = 826, kPageTabs = 843, kColumnTab = 844;
constexpr int kLeftLabel = 823, kRightLabel = 825, kLeftIcon = 845, kRightIcon = 846, kColumnFrame = 852;
constexpr int kToLeft = 827, kToRight = 828, kDelete = 829, kUp = 830, kDown = 831, kOtherColumn = 838;
constexpr int kDefault = 1032, kHelp = 9;
constexpr int kTabIcon = 920, kLeftMark = 925, kRightMark = 926;
// Button ids stand at the even places, each followed by its icon. OnInitDialog reads in steps of
// two up to the closing 0, so a button without a second value would shift all that follow.
constexpr int kButtonIcons[] = {kToLeft, 922, kToRight, 922, kUp, 921, kDown, 922, kOtherColumn, 923, 0};
constexpr int kEditHelpTopic = 210;
constexpr WCHAR kStateProp[] = u"VxMyTabEdit";

// The seven pages that lend groups, in page order, with their text tables.
struct PageTexts {
  int key;
  ControlTextTable table;
};
// The order decides which text wins when several tables name the same id, since GroupName returns
// the first one it finds.
constexpr PageTexts kPageTexts[] = {{100, CT_Property_1},     {101, CT_Property_2},       {110, CT_Property_12_110},
                                    {105, CT_Property_6},     {113, CT_Property_3_113},   {104, CT_Property_4_104},
                                    {187, CT_Property_Other}};

// What the dialog keeps beside its lists: the groups the lists cannot show
// (no name in the model), stored again behind the shown ones.
struct EditState {
  // Only leftKept and rightKept are filled here. The shown keys live in the list boxes until
  // StoreArrangement reads them.
  MyTabColumns kept;
  // Owned by this state; the column tab only borrows it until OnDestroy.
  HIMAGELIST tabImages = nullptr;
};

// Null before OnInitDialog sets the property and again after OnDestroy removes it, so callers
// check the result.
EditState *StateOf(HWND dialog) { return static_cast<EditState *>(GetPropW(dialog, kStateProp)); }
const PageContext *ContextOf(HWND dialog) {
  return reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER));
}
// Null when the context, its work area or the block is absent.
MyTabBlock *BlockOf(const PageContext *context) {
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  return work ? work->pMyTabBlock : nullptr;
}

std::u16string WithoutAmpersands(const ControlTextRecord *record) {
  // The whole field is copied into a zeroed buffer, so the walk finds an end even when the text
  // fills the field. This holds while the field has at most 64 characters. Every ampersand goes, a
  // doubled one too: "A&&B" becomes "AB".
  char16_t text[65] = {};
  std::memcpy(text, record->text, sizeof record->text);
  std::u16string out;
  for (const char16_t *p = text; *p; ++p)
    if (*p != u'&') out.push_back(*p);
  return out;
}

// A null table counts as ended, so the loops can start on whatever Ctx_ControlTexts returns.
bool Ends(const ControlTextRecord *record) { return !record || record->key[0] == 0; }

// A group's (or a page's) name: the first record of the seven pages' tables
// that names `id` first and has a text.  Empty when there is none: a group
// no page names (one of another model's arrangement) is kept aside by
// design, while a group whose records the model left without a text is a
// miss of the first record's node.
std::u16string GroupName(int32_t id, bool compose, const CodePlace &where = CodePlace::current()) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return {};
  const ControlTextRecord *unnamed = nullptr, *unnamedTable = nullptr;
  for (const PageTexts &page : kPageTexts) {
    const ControlTextRecord *table = Ctx_ControlTexts(ctx, page.table);
    for (const ControlTextRecord *r = table; !Ends(r); ++r) {
      if (r->controls[0] != id) continue;
      const std::u16string text = WithoutAmpersands(r);
      // A record without text does not end the search: a later record or table may still name the
      // group. The first such record is remembered for the miss report below.
      if (text.empty()) {
        if (!unnamed) unnamed = r, unnamedTable = table;
        continue;
      }
      if (!compose) return text;
      const ControlTextRecord *next = r + 1;
      // The following record is looked at only if it is not the table's end. Its text is collected
      // whatever the id is, but MyTab_ComposeItemName uses it for the date group alone.
      const std::u16string nextText = !Ends(next) && next->controls[0] == 2114 ? WithoutAmpersands(next) : u"";
      return MyTab_ComposeItemName(id, text, nextText, Cap_GetZoomMin(), Cap_GetZoomMax());
    }
  }
  if (unnamed)
    if (const char *node = Lookup_TableNode(unnamedTable)) {
      // One longer than the field and zeroed, so a key that fills its field still ends in a zero.
      char key[sizeof unnamed->key + 1] = {};
      std::memcpy(key, unnamed->key, sizeof unnamed->key);
      Lookup_Miss(node, key, where);
    }
  return {};
}

void AddRow(HWND list, const std::u16string &text, int32_t key, int at = -1) {
  // The key is attached to the row number the list box returns, because a sorting list may place
  // an added string anywhere. LB_ERR and LB_ERRSPACE are negative and leave no row to attach to.
  const LRESULT row = SendMessageW(list, at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, at < 0 ? 0 : WPARAM(at),
                                   reinterpret_cast<LPARAM>(text.c_str()));
  if (row >= 0) SendMessageW(list, LB_SETITEMDATA, WPARAM(row), key);
}

std::u16string RowText(HWND list, int row) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0);
  if (length < 0) return {};
  // LB_GETTEXTLEN does not count the terminator, hence the extra unit. The length may also be
  // reported larger than the text is, so the string is cut at its first zero afterwards.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

std::vector<int32_t> Keys(HWND list) {
  std::vector<int32_t> keys;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // An error count is negative, so the loop does not run and the result is empty.
  for (LRESULT i = 0; i < count; ++i) keys.push_back(static_cast<int32_t>(SendMessageW(list, LB_GETITEMDATA, WPARAM(i), 0)));
  return keys;
}

bool Holds(HWND list, int32_t key) {
  const std::vector<int32_t> keys = Keys(list);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The groups of the page whose tab is selected.
void FillItemList(HWND dialog) {
  HWND items = GetDlgItem(dialog, kItems);
  SendMessageW(items, LB_RESETCONTENT, 0, 0);
  MyTabBlock *block = BlockOf(ContextOf(dialog));
  HWND tabs = GetDlgItem(dialog, kPageTabs);
  const LRESULT selected = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
  // TCM_GETCURSEL gives -1 when no tab is selected; the list, already cleared, then stays empty.
  if (!block || !block->pEligible || selected < 0) return;
  TCITEMW tab{};
  tab.mask = TCIF_PARAM;
  if (!SendMessageW(tabs, TCM_GETITEMW, WPARAM(selected), reinterpret_cast<LPARAM>(&tab))) return;
  const int32_t *table = block->pEligible;
  bool pageStart = true, groupStart = false;
  int32_t page = 0;
  // The table reads page key, groups of elements divided by -1, then -2 before the next page key,
  // and 0 at the end. Only the first element of a group stands for it: with 100, 5, 6, -1, 7, -2,
  // 101, 8, 0 the tab of page 100 offers 5 and 7, and 6 is passed over.
  for (size_t i = 0; i < kMyTabEligibleEntries && table[i] != 0; ++i) {
    const int32_t v = table[i];
    if (pageStart) {
      page = v;
      pageStart = false;
      groupStart = true;
      continue;
    }
    if (v == -2) {
      pageStart = true;
      continue;
    }
    if (v == -1) {
      groupStart = true;
      continue;
    }
    if (groupStart && page == static_cast<int32_t>(tab.lParam)) {
      const std::u16string name = GroupName(v, true);
      if (!name.empty()) AddRow(items, name, v);
    }
    groupStart = false;
  }
}

// The tabs of the item list: one per page of the eligible table, named by
// the first of its elements that has a text (its caption).
void FillPageTabs(HWND dialog, const int32_t *table) {
  HWND tabs = GetDlgItem(dialog, kPageTabs);
  bool pageStart = true, named = false;
  int32_t page = 0;
  int index = 0;
  for (size_t i = 0; table && i < kMyTabEligibleEntries && table[i] != 0; ++i) {
    const int32_t v = table[i];
    if (pageStart) {
      page = v;
      pageStart = false;
      named = false;
    } else if (v == -2) {
      pageStart = true;
      continue;
    }
    // The page key is not skipped as in FillItemList: it reaches this lookup too, so it can name
    // the tab before the page's elements do. The negative marks are passed over, and a page where
    // nothing has a text gets no tab.
    if (named || v < 0) continue;
    const std::u16string name = GroupName(v, false);
    if (name.empty()) continue;
    std::u16string caption = u"  " + name;
    TCITEMW tab{};
    tab.mask = TCIF_TEXT | TCIF_PARAM;
    tab.pszText = caption.data();
    // FillItemList reads this page key back to choose the rows. The tab's index would not do, as
    // pages without a name leave no gap.
    tab.lParam = page;
    SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(index++), reinterpret_cast<LPARAM>(&tab));
    named = true;
  }
}

// The column tab with its icon; the text is My Tab's own caption.
void FillColumnTab(HWND dialog, EditState *state) {
  HWND tab = GetDlgItem(dialog, kColumnTab);
  state->tabImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  int image = -1;
  // The image stays -1 if the list, the icon or the adding fails, and the tab is then inserted
  // without TCIF_IMAGE. LoadIconW returns a shared icon, which must not be destroyed here.
  if (state->tabImages)
    if (HICON icon = LoadIconW(Module_GetDialogResModule(), MAKEINTRESOURCEW(kTabIcon)))
      image = ImageList_AddIcon(state->tabImages, icon);
  SendMessageW(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(state->tabImages));
  std::u16string caption;
  if (ModelContext *ctx = Ctx_Current())
    if (const ControlTextRecord *texts = Ctx_ControlTexts(ctx, CT_Property_MT1); !Ends(texts)) caption = WithoutAmpersands(texts);
  TCITEMW item{};
  item.mask = TCIF_TEXT | (image >= 0 ? TCIF_IMAGE : 0);
  item.pszText = caption.data();
  item.iImage = image;
  SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// The two column lists from an arrangement (left keys, -1, right keys, 0);
// groups without a name are kept aside for the store.
void FillColumns(HWND dialog, const int32_t *arrangement, size_t count) {
  EditState *state = StateOf(dialog);
  if (!state || !arrangement) return;
  const MyTabColumns columns =
      MyTab_SplitArrangement(arrangement, count, [](int32_t key) { return !GroupName(key, true).empty(); });
  // Replaces what an earlier fill kept aside. After Default, the unnamed groups of the default
  // arrangement are the ones OK stores, not those of the arrangement shown before.
  state->kept = {{}, {}, columns.leftKept, columns.rightKept};
  for (const auto &[id, keys] : {std::pair{kLeft, &columns.left}, std::pair{kRight, &columns.right}}) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int32_t key : *keys) AddRow(list, GroupName(key, true), key);
  }
  // The marks in the item list depend on what the columns hold, so it is repainted after each
  // fill.
  InvalidateRect(GetDlgItem(dialog, kItems), nullptr, TRUE);
}

// Counted in entries, not bytes: 400 bytes give 100. GlobalSize may report more than was asked
// for. The 0 for an absent arrangement makes StoreArrangement leave without writing.
size_t Capacity(const MyTabBlock *block) {
  return block && block->pArrangement ? GlobalSize(block->pArrangement) / sizeof(int32_t) : 0;
}

// Moves the selected row of `from` into `to` (`step` rows within one list);
// true when something moved.
bool MoveItem(HWND dialog, int from, int to, int step) {
  HWND source = GetDlgItem(dialog, from), target = GetDlgItem(dialog, to);
  const LRESULT selection = SendMessageW(source, LB_GETCURSEL, 0, 0);
  if (selection < 0) return false;
  const LRESULT count = SendMessageW(target, LB_GETCOUNT, 0, 0);
  // Checked before the row is deleted, so a move past the edge loses nothing. With three rows, row
  // 2 and step 1 give 3, which is refused.
  if (from == to && (selection + step < 0 || selection + step >= count)) return false;
  // Text and key are both read now, because a row taken from a column is deleted before it is
  // inserted again.
  const std::u16string text = RowText(source, static_cast<int>(selection));
  const auto key = static_cast<int32_t>(SendMessageW(source, LB_GETITEMDATA, WPARAM(selection), 0));
  if (from == kItems) {
    const LRESULT rows = SendMessageW(source, LB_GETCOUNT, 0, 0);
    // The selection advances before the test for placed groups, so pressing the button again walks
    // on even over groups that are refused. On the last row it stays. The test looks in both
    // columns, which keeps a group from being placed twice.
    SendMessageW(source, LB_SETCURSEL, WPARAM(std::min<LRESULT>(selection + 1, rows - 1)), 0);
    if (key == 0 || Holds(GetDlgItem(dialog, kLeft), key) || Holds(GetDlgItem(dialog, kRight), key)) return false;
  } else {
    SendMessageW(source, LB_DELETESTRING, WPARAM(selection), 0);
  }
  if (to != kItems) {
    // The target row counts after the deletion. In A, B, C, moving B down leaves A, C and inserts
    // at 2, giving A, C, B. For a different list the row count is the place behind its last row.
    const int at = from == to ? static_cast<int>(selection + step) : static_cast<int>(SendMessageW(target, LB_GETCOUNT, 0, 0));
    AddRow(target, text, key, at);
    SendMessageW(target, LB_SETCURSEL, WPARAM(at), 0);
    // LB_SETCURSEL sends no notification of its own, so this one is sent by hand to make
    // OnColumnList clear the other column's selection.
    if (from == kItems) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(to, LBN_SELCHANGE), reinterpret_cast<LPARAM>(target));
  } else {
    // Nothing is added to the item list, which still has the group. The selection goes to the row
    // that moved up, or to the new last row: deleting row 2 of three selects row 1.
    const LRESULT left = SendMessageW(source, LB_GETCOUNT, 0, 0);
    if (left > 0) SendMessageW(source, LB_SETCURSEL, WPARAM(std::min<LRESULT>(selection, left - 1)), 0);
  }
  InvalidateRect(GetDlgItem(dialog, kItems), nullptr, TRUE);
  return true;
}

// The arrangement of the two lists (and the groups kept aside) into the
// sheet's block, then to the user's store.
void StoreArrangement(HWND dialog) {
  const PageContext *context = ContextOf(dialog);
  MyTabBlock *block = BlockOf(context);
  EditState *state = StateOf(dialog);
  const size_t capacity = Capacity(block);
  if (!state || !capacity) return;
  // The copy brings the groups kept aside; its shown columns are empty and are filled from the
  // list boxes.
  MyTabColumns columns = state->kept;
  columns.left = Keys(GetDlgItem(dialog, kLeft));
  columns.right = Keys(GetDlgItem(dialog, kRight));
  const std::vector<int32_t> joined = MyTab_JoinArrangement(columns);
  // The joined list ends in its own 0, and the capacity is passed along as the room in the block.
  // The save gets only the page context, so the block is written first.
  MyTab_CopyArrangement(block->pArrangement, capacity, joined.data(), joined.size());
  MyTab_SaveArrangement(context);
}

// Default: the model's arrangement in the two lists; nothing is stored
// before OK.
void FillDefault(HWND dialog) {
  const PageContext *context = ContextOf(dialog);
  // A separate block keeps the sheet's own arrangement as it is until OK. GPTR zeroes it, so a
  // buffer pointer that is never set stays null and is passed over when the buffers are freed.
  auto *temporary = static_cast<MyTabBlock *>(GlobalAlloc(GPTR, sizeof(MyTabBlock)));
  if (!temporary) return;
  MyTab_BuildEligibleTable(context, temporary);
  MyTab_LoadDefaultArrangement(context, temporary);
  // The keys are copied into the rows and the kept lists, so the buffers can be freed straight
  // afterwards.
  FillColumns(dialog, temporary->pArrangement, Capacity(temporary));
  for (void *p : {static_cast<void *>(temporary->pEligible), static_cast<void *>(temporary->pArrangement),
                  temporary->pTemplates, temporary->pPageList})
    if (p) GlobalFree(p);
  GlobalFree(temporary);
}

void DrawMark(HDC dc, int x, int y, const void *data) {
  const int icon = *static_cast<const int *>(data);
  // DrawItem passes 0 for a group that is in neither column. Otherwise the icon is drawn at its
  // own size, since width and height are 0 and DI_DEFAULTSIZE is not set.
  if (icon == 0) return;
  if (HICON handle = LoadIconW(Module_GetDialogResModule(), MAKEINTRESOURCEW(icon)))
    DrawIconEx(dc, x, y + 2, handle, 0, 0, 0, nullptr, DI_NORMAL);
}

// A row of the item list: its group's mark when the group is placed.
void DrawItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  // Item -1 means the list has no rows; then only a focus change is drawn.
  if (!item || item->itemID == UINT(-1)) {
    if (item && item->itemAction == ODA_FOCUS) Dlg_DrawFocusRect(item, 0);
    return;
  }
  const std::u16string text = RowText(item->hwndItem, static_cast<int>(item->itemID));
  // Rows are matched by text, not by key. This depends on both sides naming a group through
  // GroupName with composing on, so a change to one name must reach the other.
  auto placedIn = [&](int id) {
    return SendDlgItemMessageW(dialog, id, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str())) >= 0;
  };
  const int mark = placedIn(kLeft) ? kLeftMark : placedIn(kRight) ? kRightMark : 0;
  Dlg_DrawMarkedRow(item, text.c_str(), false, true, DrawMark, &mark);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // Set first, because ContextOf reads it and the fill functions below find the block through it.
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  if (ModelContext *ctx = Ctx_Current()) {
    if (const ControlTextRecord *common = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTexts(dialog, common);
    const ControlTextRecord *own = Ctx_ControlTexts(ctx, CT_Dlg_MyTab_Setting);
    Dlg_SetControlTextsForPage(dialog, own, kTemplate, context);
    Dlg_SetDialogTexts(dialog, own);
  }
  // The arrow buttons are drawn through custom draw, with their icons.
  for (const int *p = kButtonIcons; p[0]; p += 2)
    if (HWND button = GetDlgItem(dialog, p[0]))
      SetWindowLongW(button, GWL_STYLE, GetWindowLongW(button, GWL_STYLE) & ~LONG(BS_OWNERDRAW));
  // The property must be in place before FillColumns, which reaches the state through StateOf. It
  // is created even when there is no block to show, and OnDestroy deletes it.
  auto *state = new EditState;
  SetPropW(dialog, kStateProp, state);
  FillColumnTab(dialog, state);
  MyTabBlock *block = BlockOf(context);
  if (!block || !block->pArrangement) return;
  FillColumns(dialog, block->pArrangement, Capacity(block));
  FillPageTabs(dialog, block->pEligible);
  // Comes after the page tabs, because the selected tab's lParam says which page to list.
  FillItemList(dialog);
}

void OnDestroy(HWND dialog) {
  EditState *state = StateOf(dialog);
  if (!state) return;
  // A tab control does not destroy its image list, so the list is detached first and then
  // destroyed here. The property goes before the state is deleted, so that StateOf cannot return a
  // dangling pointer.
  SendDlgItemMessageW(dialog, kColumnTab, TCM_SETIMAGELIST, 0, 0);
  if (state->tabImages) ImageList_Destroy(state->tabImages);
  RemovePropW(dialog, kStateProp);
  delete state;
}

// The caret row becomes the selection of a column list that gets the focus
// without one; the other column's selection goes.
void OnColumnList(HWND dialog, int id, int code) {
  const int other = id == kLeft ? kRight : kLeft;
  if (code == LBN_SETFOCUS) {
    HWND list = GetDlgItem(dialog, id);
    if (SendMessageW(list, LB_GETCURSEL, 0, 0) < 0)
      SendMessageW(list, LB_SETCURSEL, WPARAM(SendMessageW(list, LB_GETCARETINDEX, 0, 0)), 0);
  }
  // Index -1 clears the selection. Keeping at most one column selected is what lets the delete,
  // up, down and other-column buttons try both columns in turn.
  if (code == LBN_SETFOCUS || code == LBN_SELCHANGE) SendDlgItemMessageW(dialog, other, LB_SETCURSEL, WPARAM(-1), 0);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case kLeft:
    case kRight: OnColumnList(dialog, id, code); return TRUE;
    case kToLeft: MoveItem(dialog, kItems, kLeft, 0); return TRUE;
    case kToRight: MoveItem(dialog, kItems, kRight, 0); return TRUE;
    case kDelete:
      // Both columns are tried, and the one without a selection does nothing.
      MoveItem(dialog, kLeft, kItems, 0);
      MoveItem(dialog, kRight, kItems, 0);
      return TRUE;
    case kUp:
    case kDown: {
      const int step = id == kUp ? -1 : 1;
      MoveItem(dialog, kLeft, kLeft, step);
      MoveItem(dialog, kRight, kRight, step);
      return TRUE;
    }
    case kOtherColumn:
      // The second move must depend on the first one failing: a moved row is selected in its new
      // list, so an unconditional second move would take it straight back. The focus follows the
      // row.
      if (MoveItem(dialog, kLeft, kRight, 0)) SetFocus(GetDlgItem(dialog, kRight));
      else if (MoveItem(dialog, kRight, kLeft, 0)) SetFocus(GetDlgItem(dialog, kLeft));
      return TRUE;
    case kDefault: FillDefault(dialog); return TRUE;
    case IDOK:
      StoreArrangement(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kEditHelpTopic); return TRUE;
    default: return FALSE;
  }
}

bool PointIn(HWND dialog, int id, POINT screen) {
  HWND control = GetDlgItem(dialog, id);
  RECT r{};
  // The point and GetWindowRect are both in screen coordinates. The right and bottom edges count
  // as inside, unlike in PtInRect, and a missing or hidden control never matches.
  return control && IsWindowVisible(control) && GetWindowRect(control, &r) && screen.x >= r.left && screen.x <= r.right &&
         screen.y >= r.top && screen.y <= r.bottom;
}

}  // namespace

void MyTab_OnContextHelp(HWND window, WPARAM wParam, LPARAM lParam) {
  // A set 0x08 swallows one request: it is cleared here, and the next request is answered.
  if (MyTabBlock *block = BlockOf(ContextOf(window)); block && (block->dwFlags & 0x08)) {
    block->dwFlags &= ~DWORD(0x08);
    return;
  }
  HWND control = reinterpret_cast<HWND>(wParam);
  if (control == window) {
    // The SHORT casts keep the sign, as screen coordinates are negative on a monitor left of or
    // above the primary one: 0xFFF6 becomes -10, not 65526.
    const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    // The dialog itself is named when no child took the click. The column frame is tried first,
    // then the other controls under the point; with no hit, the dialog stays the target.
    HWND hit = PointIn(window, kColumnFrame, at) ? GetDlgItem(window, kColumnFrame) : nullptr;
    if (!hit) hit = Dlg_HitTestHintControls(window, control, static_cast<DWORD>(lParam));
    if (hit) control = hit;
  }
  Help_Show(control, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kMyTabHelpPairs));
}

void MyTab_OnHelp(HWND window, LPARAM lParam) {
  const auto *info = reinterpret_cast<const HELPINFO *>(lParam);
  if (!info) return;
  int id = info->iCtrlId;
  HWND control = static_cast<HWND>(info->hItemHandle);
  bool listed = false;
  for (const DWORD *p = kMyTabHelpPairs; p[0]; p += 2)
    if (p[0] == DWORD(id)) listed = true;
  if (!listed) return;
  // Over the column tab, the label or icon under the pointer answers.
  if (id == kColumnTab)
    for (int part : {kLeftLabel, kLeftIcon, kRightLabel, kRightIcon})
      if (PointIn(window, part, info->MousePos)) {
        // The first part under the pointer replaces the tab as the control that help is shown for.
        control = GetDlgItem(window, part);
        break;
      }
  Help_Show(control, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kMyTabHelpPairs));
}

INT_PTR CALLBACK MyTabEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_DESTROY: OnDestroy(dialog); return FALSE;
    case WM_MEASUREITEM: {
      auto *measure = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!measure || measure->CtlID != UINT(kItems)) return FALSE;
      const UINT h = measure->itemHeight;
      // Heights above 21 lose 4, 20 and 21 lose 6, and smaller ones become 13: 24 gives 20, 20
      // gives 14, 16 gives 13. A list with fixed row heights sends this message before
      // WM_INITDIALOG, so no dialog state may be used here.
      measure->itemHeight = h > 21 ? h - 4 : (h == 20 || h == 21) ? h - 6 : 13;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != UINT(kItems)) return FALSE;
      DrawItem(dialog, item);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto *nm = reinterpret_cast<const NMHDR *>(lParam);
      // Custom draw goes first; a notification it handles does not reach the tab test.
      if (MyTab_CustomDrawIconButtons(dialog, nm, kButtonIcons)) return TRUE;
      if (nm && nm->idFrom == UINT_PTR(kPageTabs) && nm->code == UINT(TCN_SELCHANGE)) FillItemList(dialog);
      return FALSE;
    }
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      // For the WM_CTLCOLOR messages a dialog procedure returns the brush itself as its result.
      // The hollow brush leaves the background behind a label unpainted, and a stock object needs
      // no release.
      return reinterpret_cast<INT_PTR>(GetStockObject(HOLLOW_BRUSH));
    case WM_CONTEXTMENU: MyTab_OnContextHelp(dialog, wParam, lParam); return TRUE;
    case WM_HELP: MyTab_OnHelp(dialog, lParam); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    default: return FALSE;
  }
}
