/*
 * Shows tooltips for combo box items in three ways and restores the selection when a dropped list
 * is abandoned. PageHook_Combo keeps one state per dialog in a window property: opening a combo
 * starts a timer that shows the selected item's tip, closing it stops the timer, and WM_DESTROY
 * frees the state. The ComboTip functions instead replace a combo's window procedure and show
 * texts too wide for the list; their table must be created before combos are subclassed and
 * released while the combos still exist. ComboItemTip works by timer too, with texts its caller
 * adds per item.
 */
#include "combo_tips/combo_tips.h"

#include <cstring>
#include <string>

#include "commctrl.h"

#include "constraint/rules/cst_confirm.h"
#include "context/model_context.h"
#include "features/option_records.h"
#include "item_tips/item_tips.h"
#include "page_framework/clip_test.h"
#include "text_blocks/text_block.h"

namespace {

const WCHAR kStateProp[] = u"VxComboDrop";
constexpr UINT kTipInterval = 100;
constexpr int kDuplexCombo = 1286;

// `changed` stays set until a tooltip has taken the new text, even over ticks that show nothing.
// `text` lives here because the tool structure points into it.
struct DialogState : ComboDropState {
  bool changed = false;
  std::u16string text;  // the text the item tooltip shows
};

// One state per dialog, made on first need. -1 in selectionBefore means there is nothing to
// restore, and 0 in droppedId that no list is open.
DialogState *StateOf(HWND dialog, bool create) {
  if (!dialog) return nullptr;
  auto *state = static_cast<DialogState *>(GetPropW(dialog, kStateProp));
  if (state || !create) return state;
  state = new DialogState();
  state->droppedId = 0;
  state->selectionBefore = -1;
  state->tipCombo = nullptr;
  state->timer = 0;
  state->tooltip = nullptr;
  state->lastIndex = -1;
  SetPropW(dialog, kStateProp, state);
  return state;
}

void DestroyTip(DialogState &s) {
  if (s.tooltip) DestroyWindow(s.tooltip);
  s.tooltip = nullptr;
}

// The timer goes first and the property is removed before the delete, so no later lookup can reach
// the freed state.
void ReleaseState(HWND dialog) {
  DialogState *s = StateOf(dialog, false);
  if (!s) return;
  if (s->timer) KillTimer(dialog, s->timer);
  DestroyTip(*s);
  RemovePropW(dialog, kStateProp);
  delete s;
}

// Compares without regard to ASCII case. The loop ends at index 8 at the latest, where the wanted
// name has its zero, so a longer class name such as ComboBoxEx32 fails there.
bool IsCombo(HWND window) {
  WCHAR name[16] = {};
  if (!window || !GetClassNameW(window, name, 16)) return false;
  const char16_t *want = u"combobox";
  for (int i = 0;; ++i) {
    WCHAR c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
    if (c != want[i]) return false;
    if (!c) return true;
  }
}

// Windows before NT 5 need the selection cleared first and the cursor led.
bool OldSystem() {
  // Platform NT with major version 5 or more counts as new; 4.0 counts as old. If the version
  // cannot be read, the system is taken as new.
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return false;
  return v.dwPlatformId != VER_PLATFORM_WIN32_NT || v.dwMajorVersion <= 4;
}

// The key the constraint engine filed an item's text under.
int32_t ItemKey(HWND combo, int controlId, int index) {
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (controlId != kDuplexCombo) return static_cast<int32_t>(data);
  ModelContext *model = Ctx_Current();
  const auto *list = model ? static_cast<const BYTE *>(Ctx_List(model, BL_DoubleSides)) : nullptr;
  // Finds the record whose extraValue equals the item data and answers its list value, or -1
  // without a match. A record of size 0 ends the walk, which could not advance past it.
  for (const BYTE *p = list; p;) {
    const auto *e = reinterpret_cast<const DuplexOptionRecord *>(p);
    if (!e->head.keyword[0] || e->head.size == 0) break;
    if (static_cast<LRESULT>(e->extraValue) == data) return e->head.value;
    p += e->head.size;
  }
  return -1;
}

HWND DroppedList() {
  // The list of a dropped combo is a child of the desktop, not of the dialog. Closed combos keep
  // theirs hidden, so the first visible one is taken.
  for (HWND w = FindWindowExW(nullptr, nullptr, u"ComboLBox", nullptr); w;
       w = FindWindowExW(nullptr, w, u"ComboLBox", nullptr))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

// Runs on each timer tick while a list is open. An item with no text takes the tooltip down, and
// the next one with text builds a new one.
void ShowItemTip(HWND dialog, DialogState &s) {
  HWND combo = s.tipCombo;
  if (!combo) return;
  const int index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (index != s.lastIndex) {
    s.changed = true;
    s.lastIndex = index;
  }
  if (index < 0) {
    DestroyTip(s);
    return;
  }
  const int controlId = GetDlgCtrlID(combo);
  const WCHAR *cached = ItemTip_FindText(controlId, ItemKey(combo, controlId, index));
  std::u16string text = cached ? std::u16string(cached) : std::u16string();
  // Works in place on a private copy, so the cached text keeps its escapes. Assigning from c_str()
  // further down measures the length anew after the expansion.
  Cmn_ExpandNewlineEscapes(text.data());
  if (text.empty() || !text[0]) {
    DestroyTip(s);
    return;
  }
  int height = 0;
  const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
  // Adds up the rows between the first visible item and the selected one: with top 3 and index 5
  // it adds rows 3 and 4. Rows are measured singly, as their heights may differ.
  for (int i = top < 0 ? 0 : top; i < index; ++i)
    height += static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  RECT anchor{};
  int x = 0, y = 0;
  if (HWND list = DroppedList()) {
    GetWindowRect(list, &anchor);
    x = anchor.right;
    y = anchor.top + height;
  } else {
    GetWindowRect(combo, &anchor);
    x = anchor.right;
    y = anchor.bottom + height;
  }
  s.text = text.c_str();
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = dialog;
  ti.lpszText = s.text.data();
  if (!s.tooltip) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    s.tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, Module_GetInstance(),
                                nullptr);
    if (!s.tooltip) return;
    // A maximum width is what lets a tooltip show line breaks, which the expanded text can
    // contain.
    SendMessageW(s.tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
    SendMessageW(s.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(s.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    s.changed = false;
  }
  if (s.changed) {
    SendMessageW(s.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(s.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    s.changed = false;
  }
  SendMessageW(s.tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
  SendMessageW(s.tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

VOID CALLBACK ItemTipTimer(HWND dialog, UINT, UINT_PTR, DWORD) {
  // Looks the state up without creating it, so a tick after ReleaseState does nothing.
  if (DialogState *s = StateOf(dialog, false)) ShowItemTip(dialog, *s);
}

}  // namespace

const ComboDropState *Combo_GetDropState(HWND dialog) { return StateOf(dialog, false); }

void ItemTip_OnDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return;
  const int id = LOWORD(wParam);
  switch (HIWORD(wParam)) {
    case CBN_DROPDOWN: {
      HWND combo = GetDlgItem(dialog, id);
      if (!combo) return;
      DialogState *s = StateOf(dialog, true);
      s->tipCombo = combo;
      // The control id doubles as the timer id, so opening the same combo again replaces its timer
      // rather than adding a second.
      s->timer = SetTimer(dialog, static_cast<UINT_PTR>(id), kTipInterval, ItemTipTimer);
      return;
    }
    case CBN_CLOSEUP: {
      DialogState *s = StateOf(dialog, false);
      if (!s) return;
      // With tipCombo null, a tick that is still on its way returns at once and cannot bring the
      // tip back.
      s->tipCombo = nullptr;
      DestroyTip(*s);
      if (s->timer) KillTimer(dialog, s->timer);
      s->timer = 0;
      return;
    }
    case CBN_SELCHANGE: {
      HWND combo = GetDlgItem(dialog, id);
      if (!combo || !OldSystem() || !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return;
      HWND list = DroppedList();
      const int index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
      RECT item{};
      if (!list || index < 0 || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return;
      POINT cursor{};
      GetCursorPos(&cursor);
      // A quarter of the way down the row: a row from 32 to 48 gives 36. The point is in the
      // list's client coordinates until ClientToScreen converts it.
      POINT top{item.left, item.top + (item.bottom - item.top) / 4};
      ClientToScreen(list, &top);
      RECT lr{};
      GetWindowRect(list, &lr);
      SetCursorPos(cursor.x >= lr.left && cursor.x < lr.right ? cursor.x : top.x, top.y);
      return;
    }
    default:
      return;
  }
}

// Commands from a combo record or undo its own drop-down; a command from another control while a
// list is open closes that list and puts the old selection back.
void Combo_TrackDropDown(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  HWND from = reinterpret_cast<HWND>(lParam);
  if (IsCombo(from)) {
    if (!SendMessageW(from, CB_GETEXTENDEDUI, 0, 0)) return;
    DialogState *s = StateOf(dialog, code == CBN_DROPDOWN);
    if (!s) return;
    switch (code) {
      case CBN_DROPDOWN:
        s->selectionBefore = static_cast<int>(SendMessageW(from, CB_GETCURSEL, 0, 0));
        s->droppedId = id;
        break;
      case CBN_SELENDCANCEL:
        if (s->selectionBefore >= 0) {
          // Posted, not sent, so that the combo finishes handling the cancel before its selection
          // is set back.
          PostMessageW(from, CB_SETCURSEL, static_cast<WPARAM>(s->selectionBefore), 0);
          s->selectionBefore = -1;
        }
        break;
      case CBN_SELENDOK:
        s->selectionBefore = -1;
        break;
      case CBN_CLOSEUP:
        s->droppedId = 0;
        break;
      default:
        break;
    }
    return;
  }
  DialogState *s = StateOf(dialog, false);
  if (!s || !s->droppedId || s->droppedId == id || s->selectionBefore == -1) return;
  const WORD dropped = s->droppedId;
  const int index = s->selectionBefore;
  // Both fields are cleared before the combo is told to close, because closing sends notifications
  // back into this function; with selectionBefore at -1 the cancel branch does not post a second
  // restore.
  s->droppedId = 0;
  s->selectionBefore = -1;
  HWND combo = GetDlgItem(dialog, dropped);
  if (!combo) return;
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  if (OldSystem()) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void PageHook_Combo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ItemTip_OnDialogMessage(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: {
      HWND first = GetWindow(dialog, GW_CHILD);
      for (HWND child = first; child;) {
        // The low two style bits hold the combo's kind: 1 simple, 2 drop-down, 3 drop-down list.
        // Combo_TrackDropDown later ignores combos without the extended UI set here.
        if (IsCombo(child) && (GetWindowLongW(child, GWL_STYLE) & 3)) SendMessageW(child, CB_SETEXTENDEDUI, TRUE, 0);
        child = GetWindow(child, GW_HWNDNEXT);
        if (child == first) break;
      }
      return;
    }
    case WM_COMMAND:
      Combo_TrackDropDown(dialog, wParam, lParam);
      return;
    case WM_DESTROY:
      ReleaseState(dialog);
      return;
    default:
      return;
  }
}

// ---- Full item texts.

namespace {

ComboTipTable *TableOf(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  return work ? &work->services.comboTips : nullptr;
}

ComboTipEntry *Entries(const ComboTipTable *table) {
  return table ? static_cast<ComboTipEntry *>(table->pEntries) : nullptr;
}

// Where a dialog's DWLP_USER value leads to its table.
enum class Owner { kPage, kDialog, kWorkArea };

// The table of the combo's dialog: the page's work area, the popup's own
// block at the start of its DWLP_USER value, or the work area a popup keeps
// there.
ComboTipTable *OwnerTable(HWND combo, Owner owner) {
  // A window procedure is handed only its window, so the table is found through the parent dialog.
  // `owner` has to match what that dialog keeps in DWLP_USER, since it alone decides the cast.
  HWND dialog = GetParent(combo);
  const LONG_PTR user = dialog ? GetWindowLongPtrW(dialog, DWLP_USER) : 0;
  if (!user) return nullptr;
  switch (owner) {
    case Owner::kPage: return TableOf(reinterpret_cast<const PageContext *>(user));
    case Owner::kWorkArea: return &reinterpret_cast<PageWorkArea *>(user)->services.comboTips;
    default: return reinterpret_cast<ComboTipTable *>(user);
  }
}

LRESULT SubclassProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, Owner owner) {
  ComboTipTable *table = OwnerTable(combo, owner);
  // The list sends WM_CTLCOLORLISTBOX to the combo when it is about to be drawn, with its own
  // handle in lParam; that serves as the signal that the selection may have moved.
  if (table && message == WM_CTLCOLORLISTBOX) {
    if (!table->hTooltip) {
      table->hTooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, combo, nullptr,
                                        Module_GetDialogResModule(), nullptr);
      if (table->hTooltip) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
        ti.hwnd = combo;
        ti.uId = reinterpret_cast<UINT_PTR>(combo);
        SendMessageW(table->hTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
      }
    }
    ComboTip_Track(combo, reinterpret_cast<HWND>(lParam), table->hTooltip);
  }
  // The previous procedure is kept in the entry, so without one there is nothing to pass the
  // message on to, and 0 is returned.
  const ComboTipEntry *entry = ComboTip_FindByWindow(table, GetParent(combo), combo);
  if (!entry) return 0;
  LONG_PTR previous;
  std::memcpy(&previous, &entry->previous, sizeof previous);
  return CallWindowProcW(reinterpret_cast<WNDPROC>(previous), combo, message, wParam, lParam);
}

LRESULT CALLBACK ComboTip_SubclassProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  return SubclassProc(combo, message, wParam, lParam, Owner::kPage);
}
LRESULT CALLBACK ComboTip_SubclassProcDlg(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  return SubclassProc(combo, message, wParam, lParam, Owner::kDialog);
}
LRESULT CALLBACK ComboTip_SubclassProcWork(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  return SubclassProc(combo, message, wParam, lParam, Owner::kWorkArea);
}

int Subclass(ComboTipTable *table, HWND dialog, int controlId, WNDPROC procedure) {
  ComboTipEntry *entries = Entries(table);
  HWND combo = dialog ? GetDlgItem(dialog, controlId) : nullptr;
  // The entry after the last usable one holds -1 and marks the table full: after Create with n =
  // 2, a third combo finds entries[2] at -1 and gets 0.
  if (!entries || !combo || entries[table->nCount].controlId == -1) return 0;
  ComboTipEntry &e = entries[table->nCount];
  e.controlId = controlId;
  const LONG_PTR previous = SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  std::memcpy(&e.previous, &previous, sizeof previous);
  ++table->nCount;
  return 1;
}

// Needs the dialog's controls to exist still: a combo that is not found is not restored.
// Procedures are given back before the entries are freed, because SubclassProc reads the previous
// procedure there.
void Release(ComboTipTable *table, HWND dialog) {
  if (!table) return;
  table->nCount = 0;
  if (table->hTooltip) DestroyWindow(table->hTooltip);
  table->hTooltip = nullptr;
  ComboTipEntry *entries = Entries(table);
  for (ComboTipEntry *e = entries; e && e->controlId != -1; ++e) {
    if (e->controlId == 0) break;
    HWND combo = dialog ? GetDlgItem(dialog, e->controlId) : nullptr;
    LONG_PTR previous;
    std::memcpy(&previous, &e->previous, sizeof previous);
    if (combo && previous) SetWindowLongPtrW(combo, GWLP_WNDPROC, previous);
  }
  if (entries) LocalFree(entries);
  table->pEntries = nullptr;
}

int Create(ComboTipTable *table, HWND dialog, int n) {
  if (!table || n < 0) return 0;
  if (table->pEntries) Release(table, dialog);
  // One entry more than asked for, to hold the closing -1; n = 0 gives a valid table that takes no
  // combo. The zeroed ids mark unused entries.
  auto *entries = static_cast<ComboTipEntry *>(LocalAlloc(LPTR, (static_cast<size_t>(n) + 1) * sizeof(ComboTipEntry)));
  if (!entries) return 0;
  entries[n].controlId = -1;
  table->pEntries = entries;
  table->nCount = 0;
  return 1;
}

}  // namespace

int ComboTip_CreateTable(const PageContext *context, HWND dialog, int n) { return Create(TableOf(context), dialog, n); }
int ComboTip_Subclass(const PageContext *context, HWND dialog, int controlId) {
  return Subclass(TableOf(context), dialog, controlId, ComboTip_SubclassProc);
}
void ComboTip_ReleaseTable(const PageContext *context, HWND dialog) { Release(TableOf(context), dialog); }
void ComboTip_ClearTable(const PageContext *context) {
  if (ComboTipTable *t = TableOf(context)) {
    t->nCount = 0;
    t->pEntries = nullptr;
  }
}
void ComboTip_DestroyWindowCtx(const PageContext *context) {
  ComboTipTable *t = TableOf(context);
  if (t && t->hTooltip) {
    DestroyWindow(t->hTooltip);
    t->hTooltip = nullptr;
  }
}
// There is no dialog to look combos up in, so a table still in use must go through
// ComboTip_ReleaseTableDlg first; that call restores the window procedures.
int ComboTip_CreateTableDlg(ComboTipTable *table, int n) { return Create(table, nullptr, n); }
int ComboTip_SubclassDlg(ComboTipTable *table, HWND dialog, int controlId) {
  return Subclass(table, dialog, controlId, ComboTip_SubclassProcDlg);
}
void ComboTip_ReleaseTableDlg(ComboTipTable *table, HWND dialog) { Release(table, dialog); }
int ComboTip_SubclassWork(PageWorkArea *work, HWND dialog, int controlId) {
  return work ? Subclass(&work->services.comboTips, dialog, controlId, ComboTip_SubclassProcWork) : 0;
}

// Walks to the -1 and not just to the first unused entry, so asking for id 0 yields a free entry
// if there is one.
ComboTipEntry *ComboTip_FindSubclass(const ComboTipTable *table, int controlId) {
  for (ComboTipEntry *e = Entries(table); e && e->controlId != -1; ++e)
    if (e->controlId == controlId) return e;
  return nullptr;
}

ComboTipEntry *ComboTip_FindByWindow(const ComboTipTable *table, HWND dialog, HWND combo) {
  for (ComboTipEntry *e = Entries(table); e && e->controlId != -1 && e->controlId != 0; ++e)
    if (GetDlgItem(dialog, e->controlId) == combo) return e;
  return nullptr;
}

void ComboTip_Track(HWND combo, HWND list, HWND tooltip) {
  if (!tooltip || !combo || !list) return;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = combo;
  ti.uId = reinterpret_cast<UINT_PTR>(combo);
  const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
  const int selection = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  RECT lr{}, cr{};
  GetWindowRect(list, &lr);
  GetWindowRect(combo, &cr);
  const int x = GetDlgCtrlID(combo) == 2180 ? cr.left + 18 : cr.right;
  int y = -1;
  // The height of item 0 is used for every row: with height 16, top 2 and selection 5 the row lies
  // 48 below the list's upper edge. y stays -1, which hides the tip, when the list reaches neither
  // below nor above the combo.
  if (cr.bottom < lr.bottom || lr.top < cr.top) y = lr.top + (selection - top) * height;
  if (selection < 0 || y < 0 || y < lr.top || y > lr.bottom - height) {
    SendMessageW(tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    return;
  }
  // Taken down before the text test, so that a row whose text fits leaves no tip of the previous
  // row.
  SendMessageW(tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selection), 0);
  if (length < 0 || length > 4096) return;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(text.data()));
  if (Page_ComboTextFits(combo, list, text.c_str())) return;
  SendMessageW(tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.lpszText = text.data();
  SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  // Raises the tip above the list without activating it, since the list would close when the combo
  // lost the focus.
  SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

int Page_ComboTextFits(HWND combo, HWND list, const WCHAR *text) {
  // 1 means that no tip is needed, so hidden combos and ids outside the switch answer 1 as well.
  HWND dialog = combo ? GetParent(combo) : nullptr;
  const int id = combo ? GetDlgCtrlID(combo) : 0;
  if (!dialog || !id || !text || !IsWindowVisible(combo)) return 1;
  int extra = 0;
  switch (id) {
    case 1053: extra = LOWORD(GetDialogBaseUnits()) + 32; break;
    case 1144: case 1179: extra = 20; break;
    case 1350: case 2180: extra = 0; break;
    default: return 1;
  }
  int margin = 23;
  // Without a vertical scroll bar its width is given back to the text: with a bar 17 wide the
  // margin falls from 23 to 6.
  if (!(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL)) margin -= GetSystemMetrics(SM_CXVSCROLL);
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<WCHAR>::length(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  RECT lr{};
  GetWindowRect(list, &lr);
  return Page_TextFits(size.cx, lr.right - lr.left, margin, extra);
}

// ---- Per-item tooltips of one combo.

struct ComboItemTipEntry {
  int index;
  // Points just behind the entry, in the same memory block, so freeing the entry frees the text.
  WCHAR *text;
  ComboItemTipEntry *next;
};

namespace {

const WCHAR kItemTipProp[] = u"VxComboItemTip";

const WCHAR *ItemTipText(const ComboItemTip *tip, int index) {
  for (const ComboItemTipEntry *e = tip->entries; e; e = e->next)
    if (e->index == index) return e->text;
  return nullptr;
}

VOID CALLBACK ComboItemTipTimer(HWND dialog, UINT, UINT_PTR id, DWORD) {
  if (auto *tip = static_cast<ComboItemTip *>(GetPropW(dialog, kItemTipProp))) ComboItemTip_Show(tip, dialog, id);
}

void DestroyItemTip(ComboItemTip *tip) {
  if (tip->tooltip) DestroyWindow(tip->tooltip);
  tip->tooltip = nullptr;
}

}  // namespace

void ComboItemTip_Init(ComboItemTip *tip) {
  // Overwrites without releasing anything, so it is for a new tip; ComboItemTip_Reset empties one
  // that is in use.
  if (!tip) return;
  *tip = ComboItemTip{};
  tip->lastIndex = -1;
}

void ComboItemTip_Reset(ComboItemTip *tip) {
  if (!tip) return;
  for (ComboItemTipEntry *e = tip->entries; e;) {
    ComboItemTipEntry *next = e->next;
    LocalFree(e);
    e = next;
  }
  if (tip->timer && tip->dialog) KillTimer(tip->dialog, tip->timer);
  // Removed only if it still points to this tip, so another tip registered on the dialog stays.
  if (tip->dialog && GetPropW(tip->dialog, kItemTipProp) == tip) RemovePropW(tip->dialog, kItemTipProp);
  DestroyItemTip(tip);
  ComboItemTip_Init(tip);
}

WCHAR *ComboItemTip_AddText(ComboItemTip *tip, int index, size_t n) {
  if (!tip || n > 65536) return nullptr;
  // Room for n characters and a terminator. The block is zeroed, so a caller that writes up to n
  // characters leaves the text terminated. The memory belongs to the tip and is freed by
  // ComboItemTip_Reset.
  auto *e = static_cast<ComboItemTipEntry *>(LocalAlloc(LPTR, sizeof(ComboItemTipEntry) + (n + 1) * sizeof(WCHAR)));
  if (!e) return nullptr;
  e->index = index;
  e->text = reinterpret_cast<WCHAR *>(e + 1);
  // New entries go in front, so the latest text added for an index is the one ItemTipText finds.
  e->next = tip->entries;
  tip->entries = e;
  return e->text;
}

void ComboItemTip_OnCommand(ComboItemTip *tip, HWND dialog, WPARAM wParam, LPARAM) {
  if (!tip || !dialog) return;
  const int id = LOWORD(wParam);
  switch (HIWORD(wParam)) {
    case CBN_DROPDOWN:
      tip->lastIndex = -1;
      tip->combo = GetDlgItem(dialog, id);
      tip->dialog = dialog;
      SetPropW(dialog, kItemTipProp, tip);
      // The tick count makes the id differ between drop-downs, so ComboItemTip_Show can tell a
      // tick of an earlier timer from the present one.
      tip->timer = SetTimer(dialog, static_cast<UINT_PTR>(id) + GetTickCount(), kTipInterval, ComboItemTipTimer);
      return;
    case CBN_CLOSEUP:
      tip->combo = nullptr;
      DestroyItemTip(tip);
      if (tip->timer) KillTimer(dialog, tip->timer);
      tip->timer = 0;
      tip->dialog = nullptr;
      return;
    default:
      return;
  }
}

void ComboItemTip_Show(ComboItemTip *tip, HWND dialog, UINT_PTR timer) {
  if (!tip || !tip->combo || timer != tip->timer) return;
  HWND combo = tip->combo;
  const int index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  // Need not be remembered past this call: an item without text destroys the tooltip, and the next
  // one with text creates it anew with its own text.
  const bool changed = index != tip->lastIndex;
  tip->lastIndex = index;
  const WCHAR *text = index >= 0 ? ItemTipText(tip, index) : nullptr;
  if (!text || !text[0]) {
    DestroyItemTip(tip);
    return;
  }
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = dialog;
  ti.lpszText = const_cast<WCHAR *>(text);
  if (!tip->tooltip) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    tip->tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, Module_GetInstance(),
                                   nullptr);
    if (!tip->tooltip) return;
    SendMessageW(tip->tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
    SendMessageW(tip->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip->tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  } else if (changed) {
    SendMessageW(tip->tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip->tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  // Only an item inside the visible part of the list gets its tip.
  const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
  int offset = 0;
  for (int i = top < 0 ? 0 : top; i < index; ++i)
    offset += static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
  HWND list = DroppedList();
  RECT anchor{};
  GetWindowRect(list ? list : combo, &anchor);
  const int y = list ? anchor.top + offset : anchor.bottom + offset;
  // A row must lie wholly in the list: with the lower edge at 200, a row at 190 of height 16 ends
  // at 206 and gets no tip. With no list found there is no lower edge to test.
  if (index < top || (list && y + height > anchor.bottom)) {
    SendMessageW(tip->tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    return;
  }
  SendMessageW(tip->tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(anchor.right, y));
  SendMessageW(tip->tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}
