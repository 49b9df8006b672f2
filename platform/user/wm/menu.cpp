// Menus: items with ids, texts, states and submenus, built by code or from
// menu templates, and popup menus whose choice comes from the script.
#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>

#include "errhandlingapi.h"
#include "resourceapi.h"
#include "user_internal.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "winerror.h"

namespace vx::user {
namespace {

// Keeps every menu in one process-wide table that maps a handle to its list of items; an item
// names its submenu by handle, so each step down a tree is a fresh lookup. The create and edit
// calls and the template parsers fill these lists, and most calls on a single item first turn a
// position or command into a menu and an index through Find. TrackPopupMenu draws nothing: it
// takes the next answer queued by AnswerMenu, checks it against the menu, records the popup and
// then returns or posts the choice. An answer must therefore be queued before the popup it is
// meant for.
struct MenuItem {
  UINT flags = 0;  // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT, ...
  UINT_PTR id = 0;
  std::u16string text;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct Menus {
  std::unordered_map<uintptr_t, std::unique_ptr<Menu>> menus;
  // Handles run 0x20010, 0x20014, 0x20018 and so on. The counter does not go back when a menu is
  // freed, so an old handle finds nothing rather than a newer menu.
  uintptr_t next = 0x20010;
  std::deque<UINT> answers;
  std::vector<vx::ui::MenuRecord> records;
};

Menus& M() {
  static Menus m;
  return m;
}

// Gives null for a handle that is not in the table, which is how callers detect a bad or destroyed
// menu. The Menu is held by pointer, so the result stays good when the table grows, but not after
// FreeMenu on that handle.
Menu* Of(HMENU h) {
  auto it = M().menus.find(reinterpret_cast<uintptr_t>(h));
  return it == M().menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
  Menus& m = M();
  HMENU h = reinterpret_cast<HMENU>(m.next);
  m.next += 4;
  m.menus[reinterpret_cast<uintptr_t>(h)] = std::make_unique<Menu>();
  return h;
}

// Finds an item by position, or by command anywhere in the menu's tree.
bool Find(HMENU h, UINT what, UINT flags, Menu** owner, size_t* index) {
  Menu* m = Of(h);
  if (!m) return false;
  // A position counts only within h itself; submenus are not entered.
  if (flags & MF_BYPOSITION) {
    if (what >= m->items.size()) return false;
    *owner = m;
    *index = what;
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // An item with a submenu is searched through but cannot match by its own id. The search is
    // depth first, so with duplicate ids the first in that order wins.
    if (it.sub) {
      if (Find(it.sub, what, flags, owner, index)) return true;
      continue;
    }
    if (!(it.flags & MF_SEPARATOR) && it.id == what) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  return false;
}

MenuItem Make(UINT flags, UINT_PTR id, LPCWSTR text) {
  MenuItem it;
  // Only bits that describe the item are kept. MF_BYPOSITION says how to find a place, so 0x401
  // (MF_BYPOSITION with MF_GRAYED) is stored as 0x001.
  it.flags = flags & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_OWNERDRAW |
                      MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK);
  // With MF_POPUP the id argument carries the submenu handle, and the item's own id stays 0.
  if (flags & MF_POPUP)
    it.sub = reinterpret_cast<HMENU>(id);
  else
    it.id = id;
  if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP))) it.text = TextOf(text);
  // For an owner-drawn item the text argument is the program's own value, so it is stored as it is
  // and not read as a string.
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(text);
  return it;
}

void FreeMenu(HMENU h) {
  Menu* m = Of(h);
  if (!m) return;
  std::vector<HMENU> subs;
  for (auto& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  // The entry goes before the submenus are freed, so a menu that is reached again through its own
  // tree is no longer found and the recursion ends. The handles were copied first because erasing
  // destroys the items.
  M().menus.erase(reinterpret_cast<uintptr_t>(h));
  for (HMENU s : subs) FreeMenu(s);
}

// Menu templates, read within their size.
class Reader {
 public:
  Reader(const BYTE* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t pos() const { return off_; }
  WORD U16() {
    // Once a read has failed, later ones return 0 without moving, so a caller can read several
    // fields and test ok() once. off_ does not pass n_, which keeps the subtraction from wrapping.
    if (!ok_ || n_ - off_ < 2) return Fail();
    // Built byte by byte, low byte first, so the data needs no alignment: 34 12 gives 0x1234.
    WORD v = static_cast<WORD>(p_[off_] | (p_[off_ + 1] << 8));
    off_ += 2;
    return v;
  }
  DWORD U32() {
    // The low half is read in its own statement because the operands of | have no fixed order of
    // evaluation.
    DWORD lo = U16();
    return lo | (static_cast<DWORD>(U16()) << 16);
  }
  std::u16string Str() {
    std::u16string s;
    // The terminating zero is consumed but not stored. A failed read also returns 0, so text that
    // runs off the end stops here with ok() false.
    for (WORD c; ok_ && (c = U16()) != 0;) s.push_back(static_cast<char16_t>(c));
    return s;
  }
  void Skip(size_t k) {
    // Comparing k with what is left avoids an overflow that off_ + k could have.
    if (!ok_ || n_ - off_ < k)
      Fail();
    else
      off_ += k;
  }
  // Rounds the offset from the start of the template, not the memory address: at 5 it skips 3
  // bytes to 8, at 8 it skips none.
  void Align4() { Skip(((off_ + 3) & ~size_t{3}) - off_); }

 private:
  WORD Fail() {
    ok_ = false;
    return 0;
  }
  const BYTE* p_;
  size_t n_;
  size_t off_ = 0;
  bool ok_ = true;
};

// The top level is depth 0, so 17 nested levels are read and an 18th makes the whole template
// fail.
constexpr int kMaxDepth = 16;

// Reads one level of a version 0 template until an item carries MF_END, calling itself for each
// popup. False means the data ended early or nested too deep.
bool ReadItems(Reader& r, HMENU into, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    WORD option = r.U16();
    bool popup = option & MF_POPUP;
    // A popup has no id field in this format, so reading one would take the first character of its
    // text.
    WORD id = popup ? 0 : r.U16();
    std::u16string text = r.Str();
    if (!r.ok()) return false;
    MenuItem it;
    it.flags = option & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
    if (popup) {
      it.flags |= MF_POPUP;
      it.sub = NewMenu();
      it.text = text;
      // The submenu is linked before its items are read, so if reading fails FromTemplate can free
      // the whole partial tree from the top handle.
      Of(into)->items.push_back(it);
      if (!ReadItems(r, it.sub, depth + 1)) return false;
    } else if (id == 0 && text.empty() && !(option & ~MF_END)) {
      // This format has no separator bit: id 0, empty text and no option other than MF_END mean a
      // separator.
      it.flags |= MF_SEPARATOR;
      Of(into)->items.push_back(it);
    } else {
      it.id = id;
      it.text = text;
      Of(into)->items.push_back(it);
    }
    if (option & MF_END) return true;
  }
}

bool ReadItemsEx(Reader& r, HMENU into, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    // Each extended item starts on a 4-byte boundary, while the text before it can end on any even
    // offset.
    r.Align4();
    DWORD type = r.U32(), state = r.U32(), id = r.U32();
    WORD resInfo = r.U16();
    std::u16string text = r.Str();
    if (!r.ok()) return false;
    MenuItem it;
    it.flags = (type & (MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK)) | (state & (MFS_GRAYED | MF_CHECKED | MF_DEFAULT));
    it.text = text;
    // Bit 0x01 marks a popup, whose help id follows the text after padding. It has to be read
    // past, or the first child would start 4 bytes early. The popup's own id is dropped.
    if (resInfo & 0x01) {
      r.Align4();
      r.U32();  // help id
      it.flags |= MF_POPUP;
      it.sub = NewMenu();
      Of(into)->items.push_back(it);
      if (!ReadItemsEx(r, it.sub, depth + 1)) return false;
    } else {
      it.id = id;
      Of(into)->items.push_back(it);
    }
    if (resInfo & MF_END) return true;
  }
}

HMENU FromTemplate(const BYTE* p, size_t n) {
  Reader r(p, n);
  // Two declarators in one statement are evaluated left to right, so the version is read before
  // the offset.
  WORD version = r.U16(), offset = r.U16();
  if (!r.ok() || version > 1) return nullptr;
  HMENU h = NewMenu();
  bool ok;
  if (version == 0) {
    r.Skip(offset);
    ok = r.ok() && ReadItems(r, h, 0);
  } else {
    r.Skip(offset);  // the help id and anything else before the items
    ok = r.ok() && ReadItemsEx(r, h, 0);
  }
  if (!ok) {
    // Frees the submenus built so far as well, since each was linked to its parent on creation.
    FreeMenu(h);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return h;
}

// Writes one line per item, with each submenu's lines right after its own and two spaces deeper. A
// checked command 7 "Open" at depth 1 becomes "  7 Open (checked)".
void Describe(HMENU h, int depth, std::vector<std::string>& out) {
  Menu* m = Of(h);
  if (!m) return;
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  for (auto& it : m->items) {
    std::string line;
    if (it.flags & MF_SEPARATOR)
      line = "---";
    else if (it.sub)
      line = "+ " + vx::ToUtf8(it.text);
    else
      line = std::to_string(it.id) + " " + vx::ToUtf8(it.text);
    if (it.flags & (MF_GRAYED | MF_DISABLED)) line += " (grayed)";
    if (it.flags & MF_CHECKED) line += " (checked)";
    out.push_back(pad + line);
    if (it.sub) Describe(it.sub, depth + 1, out);
  }
}

}  // namespace

// A command that is not found counts as not enabled. Submenus are searched, but only the item's
// own flags decide, not those of the popups above it.
bool MenuCommandEnabled(HMENU menu, UINT command) {
  Menu* owner;
  size_t i;
  if (!Find(menu, command, MF_BYCOMMAND, &owner, &i)) return false;
  return !(owner->items[i].flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// Clears the queued answers and the records; the menus and their handles stay.
void ResetMenuScript() {
  M().answers.clear();
  M().records.clear();
}

}  // namespace vx::user

using namespace vx::user;

namespace vx::ui {

// Answers are used first in, first out, one per popup. A 0 stands for closing the menu without a
// choice.
void AnswerMenu(UINT command) { M().answers.push_back(command); }
// This is the live list, so a later popup may move its elements and ResetMenuScript empties it.
const std::vector<MenuRecord>& Menus() { return M().records; }

bool AskHelp(HWND control) {
  if (!UserCanReach(control)) return false;
  HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(control), control, 0, {0, 0}};
  RECT r;
  GetWindowRect(control, &r);
  // Uses the middle of the control: edges 100 and 140 give 120.
  hi.MousePos = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Sent rather than posted, because lParam points to a local that must outlive the handling.
  SendMessageW(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
  return true;
}

bool RightClick(HWND control, POINT screen) {
  if (!IsWindow(control) || !IsWindowVisible(control)) return false;
  // Each coordinate keeps its low 16 bits, so -5 travels as 0xFFFB and reads back as -5 when taken
  // as a signed word.
  SendMessageW(control, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control),
               MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  return true;
}

}  // namespace vx::ui

extern "C" {

HMENU WINAPI CreateMenu(void) { return NewMenu(); }
HMENU WINAPI CreatePopupMenu(void) { return NewMenu(); }

// Submenus are destroyed too, so their handles stop working along with this one.
BOOL WINAPI DestroyMenu(HMENU h) {
  if (!Of(h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  FreeMenu(h);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU h) { return Of(h) != nullptr; }

HMENU WINAPI LoadMenuW(HINSTANCE inst, LPCWSTR name) {
  HRSRC res = FindResourceW(inst, name, RT_MENU);
  if (!res) return nullptr;
  HGLOBAL g = LoadResource(inst, res);
  const void* p = g ? LockResource(g) : nullptr;
  if (!p) return nullptr;
  return FromTemplate(static_cast<const BYTE*>(p), SizeofResource(inst, res));
}

HMENU WINAPI LoadMenuIndirectW(const void* tmpl) {
  // A template handed over by address carries no size.
  return tmpl ? FromTemplate(static_cast<const BYTE*>(tmpl), 1 << 20) : nullptr;
}

HMENU WINAPI GetSubMenu(HMENU h, int pos) {
  Menu* m = Of(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(pos)].sub;
}

int WINAPI GetMenuItemCount(HMENU h) {
  Menu* m = Of(h);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(m->items.size());
}

UINT WINAPI GetMenuItemID(HMENU h, int pos) {
  Menu* m = Of(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<size_t>(pos)];
  // A popup has no command, so it answers -1 like a bad position.
  return it.sub ? static_cast<UINT>(-1) : static_cast<UINT>(it.id);
}

UINT WINAPI GetMenuState(HMENU h, UINT id, UINT flags) {
  Menu* owner;
  size_t i;
  if (!Find(h, id, flags, &owner, &i)) return static_cast<UINT>(-1);
  const MenuItem& it = owner->items[i];
  // For a popup the low byte holds the flags and the bits above it the item count: a checked popup
  // with 3 items gives 0x318.
  if (it.sub) return (it.flags & 0xFF) | (static_cast<UINT>(GetMenuItemCount(it.sub)) << 8);
  return it.flags;
}

int WINAPI GetMenuStringW(HMENU h, UINT id, LPWSTR out, int cch, UINT flags) {
  Menu* owner;
  size_t i;
  if (!Find(h, id, flags, &owner, &i)) return 0;
  // Without a buffer the answer is the text length, not counting a terminator.
  if (!out || cch <= 0) return static_cast<int>(owner->items[i].text.size());
  return CopyText(owner->items[i].text, out, cch);
}

BOOL WINAPI InsertMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR text) {
  Menu* m = Of(h);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem it = Make(flags, id, text);
  if (pos == static_cast<UINT>(-1)) {
    m->items.push_back(it);
    return TRUE;
  }
  Menu* owner;
  size_t i;
  // A command may be found in a submenu, and the new item then goes in there, before the match.
  // When nothing matches it is added to h itself.
  if (!Find(h, pos, flags, &owner, &i)) {
    m->items.push_back(it);  // an unknown place appends, as the system does
    return TRUE;
  }
  owner->items.insert(owner->items.begin() + static_cast<long>(i), it);
  return TRUE;
}

BOOL WINAPI AppendMenuW(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text) {
  Menu* m = Of(h);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  m->items.push_back(Make(flags, id, text));
  return TRUE;
}

BOOL WINAPI ModifyMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR text) {
  Menu* owner;
  size_t i;
  if (!Find(h, pos, flags, &owner, &i)) return FALSE;
  MenuItem& it = owner->items[i];
  // The old submenu must be noted before the item is overwritten. It is freed only when the item
  // stops being a popup; with MF_POPUP it stays in the table, so passing the same handle again
  // works.
  HMENU keepSub = (flags & MF_POPUP) ? nullptr : it.sub;
  it = Make(flags, id, text);
  if (keepSub && !(flags & MF_POPUP)) FreeMenu(keepSub);
  return TRUE;
}

// Only detaches the item: a submenu stays alive and its handle valid, unlike with DeleteMenu.
BOOL WINAPI RemoveMenu(HMENU h, UINT pos, UINT flags) {
  Menu* owner;
  size_t i;
  if (!Find(h, pos, flags, &owner, &i)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<long>(i));
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU h, UINT pos, UINT flags) {
  Menu* owner;
  size_t i;
  if (!Find(h, pos, flags, &owner, &i)) return FALSE;
  // Read before the erase, which destroys the item.
  HMENU sub = owner->items[i].sub;
  owner->items.erase(owner->items.begin() + static_cast<long>(i));
  if (sub) FreeMenu(sub);
  return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU h, UINT id, UINT flags) {
  Menu* owner;
  size_t i;
  if (!Find(h, id, flags, &owner, &i)) return static_cast<BOOL>(-1);
  UINT& f = owner->items[i].flags;
  UINT old = f & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED is 0, so passing it clears both bits. Flags 0x9 (checked and grayed) become 0x8,
  // and the call returns the old state, 1.
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

DWORD WINAPI CheckMenuItem(HMENU h, UINT id, UINT flags) {
  Menu* owner;
  size_t i;
  if (!Find(h, id, flags, &owner, &i)) return static_cast<DWORD>(-1);
  UINT& f = owner->items[i].flags;
  DWORD old = f & MF_CHECKED;
  f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL WINAPI GetMenuItemInfoW(HMENU h, UINT item, BOOL byPos, LPMENUITEMINFOW mi) {
  Menu* owner;
  size_t i;
  // Accepts the shorter structure that ends before hbmpItem; that field must not be touched here.
  if (!mi || mi->cbSize < offsetof(MENUITEMINFOW, hbmpItem) ||
      !Find(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &i))
    return FALSE;
  const MenuItem& it = owner->items[i];
  if (mi->fMask & (MIIM_FTYPE | MIIM_TYPE)) mi->fType = it.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP);
  if (mi->fMask & MIIM_STATE) mi->fState = it.flags & (MFS_GRAYED | MF_CHECKED | MF_DEFAULT);
  if (mi->fMask & MIIM_ID) mi->wID = static_cast<UINT>(it.id);
  if (mi->fMask & MIIM_SUBMENU) mi->hSubMenu = it.sub;
  if (mi->fMask & MIIM_DATA) mi->dwItemData = it.data;
  if (mi->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // cch goes in as the buffer size. Without a buffer it comes back as the text length, so a
    // caller adds one for the terminator before asking again.
    if (mi->dwTypeData && mi->cch > 0)
      mi->cch = static_cast<UINT>(CopyText(it.text, mi->dwTypeData, static_cast<int>(mi->cch)));
    else
      mi->cch = static_cast<UINT>(it.text.size());
  }
  return TRUE;
}

BOOL WINAPI SetMenuItemInfoW(HMENU h, UINT item, BOOL byPos, LPCMENUITEMINFOW mi) {
  Menu* owner;
  size_t i;
  if (!mi || mi->cbSize < offsetof(MENUITEMINFOW, hbmpItem) ||
      !Find(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &i))
    return FALSE;
  MenuItem& it = owner->items[i];
  if (mi->fMask & (MIIM_FTYPE | MIIM_TYPE))
    it.flags = (it.flags & ~(MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) |
               (mi->fType & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP));
  if (mi->fMask & MIIM_STATE)
    it.flags = (it.flags & ~(MFS_GRAYED | MF_CHECKED | MF_DEFAULT)) | (mi->fState & (MFS_GRAYED | MF_CHECKED | MF_DEFAULT));
  // Tests the submenu the item had before this call, so a plain item given both an id and a
  // submenu at once stores both.
  if ((mi->fMask & MIIM_ID) && !it.sub) it.id = mi->wID;
  if (mi->fMask & MIIM_SUBMENU) {
    it.sub = mi->hSubMenu;
    // The flag follows the handle: a null hSubMenu turns the item back into a plain one.
    it.flags = it.sub ? (it.flags | MF_POPUP) : (it.flags & ~MF_POPUP);
  }
  if (mi->fMask & MIIM_DATA) it.data = mi->dwItemData;
  // Runs after the type change, so an item made a separator by this same call keeps its old text.
  if ((mi->fMask & (MIIM_STRING | MIIM_TYPE)) && !(it.flags & MF_SEPARATOR)) it.text = TextOf(mi->dwTypeData);
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!Of(h) || !IsWindow(owner)) {
    SetLastError(!Of(h) ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  vx::ui::MenuRecord rec;
  rec.owner = owner;
  rec.at = POINT{x, y};
  rec.flags = flags;
  Describe(h, 0, rec.items);
  Menus& m = M();
  UINT chosen = 0;
  // With no answer queued, the popup ends as if it was closed without a choice.
  if (!m.answers.empty()) {
    chosen = m.answers.front();
    // The answer is used up even if it is then refused. With 7 and 9 queued and 7 grayed, this
    // popup yields 0 and the next one gets 9.
    m.answers.pop_front();
    // Only an enabled command of this menu can be picked.
    if (chosen && !MenuCommandEnabled(h, chosen)) chosen = 0;
  }
  rec.chosen = chosen;
  // Recorded before either way of returning, with the checked choice, so a refused answer shows as
  // 0.
  m.records.push_back(rec);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted, so the owner handles the command from its message loop after this call has returned.
  if (chosen && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}

}  // extern "C"
