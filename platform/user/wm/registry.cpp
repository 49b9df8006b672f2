// The window registry: the table of windows by handle and of classes, the
// window tree's shape, and every call that reads a window without changing
// it (parent, ancestors, rectangles, window data, focus and activation).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "registry.h"
#include "user_internal.h"
#include "vx/text.h"
#include "winerror.h"
#include "errhandlingapi.h"
#include "processthreadsapi.h"

namespace vx::user {
namespace registry {

Tables& T() {
  static Tables t;
  return t;
}

// One per thread: focus, active window and capture are answered for the calling thread, while the
// foreground window lives in the shared Tables.
State& S() {
  thread_local State s;
  return s;
}

}  // namespace registry

using registry::FindClass;
using registry::S;
using registry::T;
using registry::Tables;

namespace {

LRESULT CALLBACK DesktopProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefaultWindowProc(h, m, wp, lp); }

// Creates the desktop window and its class on first need. Get and Desktop both come through here,
// so the tables are set up before the first lookup.
void EnsureDesktop() {
  Tables& s = T();
  if (s.desktop) return;
  std::lock_guard lk(TreeMutex());
  // Tested again under the lock, since another thread may have built the desktop while this one
  // waited.
  if (s.desktop) return;
  auto cls = std::make_shared<WndClass>();
  cls->name = u"#32769";
  cls->proc = DesktopProc;
  cls->system = true;
  cls->atom = 32769;
  s.classes.push_back(cls);
  auto w = std::make_shared<Wnd>();
  w->h = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  w->cls = cls;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  w->rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  w->proc = DesktopProc;
  w->created = true;
  s.windows[reinterpret_cast<uintptr_t>(w->h)] = w;
  // Other threads wait for the classes at the lock this thread holds.
  s.desktop = w->h;
  // The desktop handle is already set, so calls from registerClasses that come back through Get or
  // Desktop return at the first test instead of building a second desktop. The lock is recursive,
  // so RegisterSystemClass can take it again on this thread.
  if (Upper().registerClasses) Upper().registerClasses();
}

}  // namespace

namespace registry {

// Finds a class by atom or by name, ignoring ASCII case. In registration order, the first class of
// that name that belongs to `inst` or is a system class wins; failing that, the first of that name
// from another instance is returned. FindWindowExW passes a null instance and relies on that
// fallback.
std::shared_ptr<WndClass> FindClass(LPCWSTR name, HINSTANCE inst) {
  Tables& s = T();
  if (!name) return nullptr;
  std::lock_guard lk(TreeMutex());
  // A small integer in place of a pointer is an atom and must not be read as a string. Atoms are
  // matched without regard to `inst`.
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : s.classes)
      if (c->atom == atom) return c;
    return nullptr;
  }
  std::u16string_view n = WView(name);
  std::shared_ptr<WndClass> any;
  for (auto& c : s.classes) {
    if (!EqualsNoCaseAscii(c->name, n)) continue;
    if (c->inst == inst || c->system) return c;
    if (!any) any = c;
  }
  return any;
}

// A window counts as its own descendant. The comparison comes before the desktop test, so asking
// with the desktop as ancestor also succeeds. Parents are followed, owners are not.
bool IsDescendant(HWND ancestor, HWND h) {
  for (auto w = Get(h); w; w = Get(w->parent)) {
    if (w->h == ancestor) return true;
    if (w->h == T().desktop) break;
  }
  return false;
}

}  // namespace registry

// Recursive because holders call functions that lock again, as GetWindow does with Get. The mutex
// is deliberately not destroyed, so it remains usable while static objects are torn down at exit.
std::recursive_mutex& TreeMutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// The shared pointer keeps the Wnd in memory even after the window leaves the table, so a held
// pointer does not prove that the window still exists; look it up again after sending messages.
// The lock covers the lookup, not later use of the fields.
std::shared_ptr<Wnd> Get(HWND h) {
  if (!h) return nullptr;
  EnsureDesktop();
  std::lock_guard lk(TreeMutex());
  auto& m = T().windows;
  auto it = m.find(reinterpret_cast<uintptr_t>(h));
  return it == m.end() ? nullptr : it->second;
}

HWND Desktop() {
  EnsureDesktop();
  return T().desktop;
}

// Returns a copy, topmost child first, so a caller can run handlers while the real list changes. A
// handle in the copy may be dead when its turn comes; check it before use.
std::vector<HWND> Children(HWND h) {
  auto w = Get(h);
  if (!w) return {};
  std::lock_guard lk(TreeMutex());
  return w->children;
}

// Tells whether the calling thread is the one that serves `h`. The thread stored in the window is
// a cache: a match is accepted at once, otherwise WindowThread is asked and the cache updated.
// With 7 cached, caller 9 and an answer of 9, the cache becomes 9 and the result is true. An
// unknown window also gives true.
bool ServedHere(HWND h) {
  auto w = Get(h);
  if (!w) return true;
  const DWORD self = GetCurrentThreadId();
  const DWORD seen = w->thread;
  if (seen == self || seen == 0) return true;  // 0: the desktop, any thread's
  const DWORD now = WindowThread(h);
  if (now) w->thread = now;
  return now == 0 || now == self;
}

// The system flag makes the class match for every instance in FindClass and makes UnregisterClassW
// refuse it. There is no check for a name already present.
ATOM RegisterSystemClass(const char16_t* name, WNDPROC proc, UINT style, int wndExtra, HBRUSH background) {
  auto c = std::make_shared<WndClass>();
  c->name = name;
  c->proc = proc;
  c->style = style | CS_GLOBALCLASS;
  c->wndExtra = wndExtra;
  c->background = background;
  c->system = true;
  std::lock_guard lk(TreeMutex());
  c->atom = T().nextAtom++;
  T().classes.push_back(c);
  return c->atom;
}

// The result holds four thicknesses, not a position. ClientRectOf, ClientOrigin and
// AdjustWindowRectEx are built on it. With a dialog frame of 3, a caption of 19 and a scroll bar
// of 17, a captioned window with WS_VSCROLL gets left 3, top 22, right 20 and bottom 3.
RECT NonClientInsets(DWORD style, DWORD exstyle) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  // One frame kind applies, the sizing frame before the dialog frame before the thin border; the
  // extended edges are added on top of it.
  if (style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exstyle & WS_EX_DLGMODALFRAME))
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    frame = GetSystemMetrics(SM_CXBORDER);
  if (exstyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  if (exstyle & WS_EX_STATICEDGE) frame += GetSystemMetrics(SM_CXBORDER);
  r.left = r.top = r.right = r.bottom = frame;
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += (exstyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

// The size is held at zero when the frame is larger than the window: 10 wide with insets of 3 and
// 20 gives 0, not -13.
RECT ClientRectOf(const Wnd& w) {
  RECT in = NonClientInsets(w.style, w.exstyle);
  LONG cx = (w.rect.right - w.rect.left) - in.left - in.right;
  LONG cy = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
  return RECT{0, 0, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

// Screen position of the client area's corner. A window's rect is relative to its parent's client
// area, so the offsets are summed up to the desktop. A top-level window at (100,50) with insets of
// 3 left and 22 top gives (103,72); a frameless child at (10,10) in it gives (113,82).
POINT ClientOrigin(HWND h) {
  auto w = Get(h);
  if (!w || h == T().desktop) return POINT{0, 0};
  POINT p = ClientOrigin(w->parent);
  RECT in = NonClientInsets(w->style, w->exstyle);
  p.x += w->rect.left + in.left;
  p.y += w->rect.top + in.top;
  return p;
}

// The window and its ancestors below the desktop must have WS_VISIBLE; one hidden parent hides the
// whole subtree.
bool ReallyVisible(HWND h) {
  auto w = Get(h);
  if (!w) return false;
  for (; w && w->h != T().desktop; w = Get(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

bool UserCanReach(HWND h) {
  if (!IsWindow(h) || !IsWindowVisible(h)) return false;
  for (HWND p = h; p;) {
    if (!IsWindowEnabled(p)) return false;
    // Stops at the first window that is not a child. GetParent returns the owner of a popup, so
    // without this test a dialog would count as unreachable whenever its owner is disabled.
    if (!(GetWindowLongW(p, GWL_STYLE) & WS_CHILD)) break;
    p = GetParent(p);
  }
  return true;
}

bool IsDialogWindow(HWND h) {
  auto w = Get(h);
  return w && w->isDialog;
}

std::u16string TextOf(const WCHAR* s) {
  // An integer resource passed as a pointer gives an empty string instead of being dereferenced.
  if (!s || IS_INTRESOURCE(s)) return {};
  return std::u16string(WView(s));
}

// Returns the characters copied, not counting the terminator, which is written whenever there is
// room for one. Five characters into a buffer of 4 copies 3, ends them with 0 and returns 3.
int CopyText(const std::u16string& src, WCHAR* dst, int cch) {
  if (!dst || cch <= 0) return 0;
  int n = static_cast<int>(std::min<size_t>(src.size(), static_cast<size_t>(cch - 1)));
  std::copy_n(src.data(), n, dst);
  dst[n] = 0;
  return n;
}

// Computes a*b/c rounded to the nearest integer, halves away from zero. The product is 64-bit, so
// it cannot overflow. 7*3/2 gives (21+1)/2 = 11, and -7*3/2 gives -11, because rounding is done on
// magnitudes and the sign is put back. A zero divisor gives -1.
int Scale(int a, int b, int c) {
  if (c == 0) return -1;
  long long n = static_cast<long long>(a) * b;
  long long q = (n >= 0) == (c > 0) ? (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c)
                                    : -((std::llabs(n) + std::llabs(c) / 2) / std::llabs(c));
  return static_cast<int>(q);
}

}  // namespace vx::user

using namespace vx::user;
using vx::user::registry::FindClass;
using vx::user::registry::S;
using vx::user::registry::T;
using vx::user::registry::Tables;

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 || wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Sets up the desktop and the system classes first, so they come before the caller's class in
  // the list.
  vx::user::Desktop();
  Tables& s = T();
  std::lock_guard lk(TreeMutex());
  std::u16string name = IS_INTRESOURCE(wc->lpszClassName) ? std::u16string() : TextOf(wc->lpszClassName);
  // Only a class of the same instance counts as a duplicate. Another module may use the same name,
  // and a system class's name may be registered again.
  for (auto& c : s.classes)
    if (!c->system && c->inst == wc->hInstance && vx::EqualsNoCaseAscii(c->name, name)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  auto c = std::make_shared<WndClass>();
  c->name = name;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->inst = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->atom = s.nextAtom++;
  s.classes.push_back(c);
  return c->atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  // Tested here because the fields are read below, before RegisterClassExW can make its own test.
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(ex),      wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra, wc->hInstance,
                 wc->hIcon,       wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE inst) {
  vx::user::Desktop();
  auto c = FindClass(name, inst);
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::lock_guard lk(TreeMutex());
  auto& v = T().classes;
  // Removes this very class object, so classes of the same name from other instances stay.
  // Existing windows hold a shared pointer to their class and keep working with it.
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE inst, LPCWSTR name, LPWNDCLASSEXW out) {
  vx::user::Desktop();
  auto c = FindClass(name, inst);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style, c->proc,   c->clsExtra,   c->wndExtra, c->inst,
                     c->icon,             c->cursor, c->background, nullptr, name, nullptr};
  // The atom doubles as the TRUE result. The menu name is not kept at registration and comes back
  // null; the class name is the caller's own pointer.
  return c->atom;
}

int WINAPI GetClassNameW(HWND h, LPWSTR out, int cch) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CopyText(w->cls->name, out, cch);
}

ULONG_PTR WINAPI GetClassLongPtrW(HWND h, int index) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(w->cls->background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(w->cls->icon);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(w->cls->inst);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(w->cls->proc);
    case GCL_STYLE: return w->cls->style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(w->cls->wndExtra);
    case GCW_ATOM: return w->cls->atom;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Also accepts windows of other processes, which Get does not find. Code that needs the Wnd must
// still test the result of Get.
BOOL WINAPI IsWindow(HWND h) {
  if (!h) return FALSE;
  // The directory answers for this process's windows on any thread.
  if (LocalWindowOwner(h, nullptr) || h == Desktop()) return TRUE;
  return RemoteWindow(h, nullptr, nullptr);
}

DWORD WINAPI GetWindowThreadProcessId(HWND h, LPDWORD pid) {
  DWORD tid = 0, owner = 0;
  if (LocalWindowOwner(h, &tid) || (h && h == Desktop())) {
    owner = GetCurrentProcessId();
  } else if (!RemoteWindow(h, &owner, &tid)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (pid) *pid = owner;
  // No recorded thread, as for the desktop, is answered with the calling thread.
  return tid ? tid : GetCurrentThreadId();
}

// Climbs only while the window has WS_CHILD, so a popup is not a child of its owner or of the
// desktop, and a window is not its own child.
BOOL WINAPI IsChild(HWND parent, HWND h) {
  auto w = Get(h);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = Get(w->parent);
  }
  return FALSE;
}

int WINAPI GetDlgCtrlID(HWND h) {
  auto w = Get(h);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

// The parent for a child, the owner for a popup, and otherwise null without an error being set.
HWND WINAPI GetParent(HWND h) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND WINAPI GetAncestor(HWND h, UINT flags) {
  auto w = Get(h);
  HWND desktop = Desktop();
  if (!w || h == desktop) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while (w->parent != desktop) w = Get(w->parent);
      // From the root the chain of owners is followed until a window has none or its owner no
      // longer exists.
      if (flags == GA_ROOTOWNER)
        while (w->owner && Get(w->owner)) w = Get(w->owner);
      return w->h;
    }
  }
  return nullptr;
}

HWND WINAPI GetWindow(HWND h, UINT cmd) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (cmd == GW_OWNER) return w->owner;
  // Held to the end because the sibling list below is used by reference, unlike the copy from
  // Children. The list runs from top to bottom, so GW_HWNDNEXT is the window just below.
  std::lock_guard lk(TreeMutex());
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  auto p = Get(w->parent);
  if (!p) return nullptr;
  auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), h);
  switch (cmd) {
    case GW_HWNDFIRST: return sib.empty() ? nullptr : sib.front();
    case GW_HWNDLAST: return sib.empty() ? nullptr : sib.back();
    case GW_HWNDNEXT: return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib.begin() || it == sib.end()) ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND WINAPI GetTopWindow(HWND h) { return GetWindow(h ? h : Desktop(), GW_CHILD); }

HWND WINAPI GetDesktopWindow(void) { return Desktop(); }

HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR title) {
  auto p = Get(parent ? parent : Desktop());
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto cls = className ? FindClass(className, nullptr) : nullptr;
  // Top-level windows of the other programs of the system root come after
  // this program's own.
  bool topLevel = p->h == Desktop();
  bool byName = !className || !IS_INTRESOURCE(className);
  const char16_t* clsName = className ? (cls ? cls->name.c_str() : className) : nullptr;
  // A handle unknown to this process is taken as a window returned by an earlier remote search, so
  // the search resumes there. Callers can therefore walk through local and remote windows by
  // passing back the last result. Classes given as atoms are kept out of remote searches.
  if (topLevel && byName && after && !Get(after)) return RemoteFind(after, clsName, title);
  // A class not registered here may still exist in another program, so a top-level search by name
  // goes on there.
  if (className && !cls) return (topLevel && byName) ? RemoteFind(nullptr, clsName, title) : nullptr;
  // Windows up to and including `after` are skipped. If it is not among these children, no local
  // window matches.
  bool started = after == nullptr;
  for (HWND c : Children(p->h)) {
    if (!started) {
      started = c == after;
      continue;
    }
    auto w = Get(c);
    if (!w) continue;
    // Compared by name and not by class object, so windows of same-named classes from different
    // instances match too.
    if (cls && !vx::EqualsNoCaseAscii(w->cls->name, cls->name)) continue;
    if (title && !vx::EqualsNoCaseAscii(w->text, vx::WView(title))) continue;
    return c;
  }
  return (topLevel && byName) ? RemoteFind(nullptr, clsName, title) : nullptr;
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR title) { return FindWindowExW(nullptr, nullptr, className, title); }

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp) {
  auto p = Get(parent ? parent : Desktop());
  if (!p || !fn) return FALSE;
  for (HWND c : Children(p->h)) {
    if (!IsWindow(c)) continue;
    if (!fn(c, lp)) return FALSE;
    // Depth first, a window before its children. With a null parent only the top-level windows are
    // listed. FALSE from the callback at any depth is passed up and ends the whole enumeration.
    if (parent && !EnumChildWindows(c, fn, lp)) return FALSE;
  }
  return TRUE;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND h, int index) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index >= 0) {
    // A non-negative index is a byte offset into the window's extra bytes, and the whole value
    // must fit. With 8 extra bytes and an 8-byte LONG_PTR, offset 0 is accepted and offset 4 is
    // not. The value is copied out with memcpy because the offset need not be aligned.
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->inst);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exstyle);
    case GWLP_USERDATA: return w->userdata;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG WINAPI GetWindowLongW(HWND h, int index) {
  // Handled here and not by the LONG_PTR version, because just a LONG has to fit: with 4 extra
  // bytes, offset 0 works here but would be refused there on a 64-bit build.
  if (index >= 0) {
    auto w = Get(h);
    if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
      SetLastError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    LONG v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtrW(h, index));
}

BOOL WINAPI SetPropW(HWND h, LPCWSTR name, HANDLE data) {
  auto w = Get(h);
  if (!w || !name) return FALSE;
  // An atom is stored under its number as text, so atom 5 and the string "#5" name the same
  // property. GetPropW and RemovePropW must build the key in the same way.
  std::u16string key = IS_INTRESOURCE(name) ? u"#" + vx::FromUtf8(std::to_string(reinterpret_cast<uintptr_t>(name)))
                                            : TextOf(name);
  w->props[key] = data;
  return TRUE;
}

HANDLE WINAPI GetPropW(HWND h, LPCWSTR name) {
  auto w = Get(h);
  if (!w || !name) return nullptr;
  std::u16string key = IS_INTRESOURCE(name) ? u"#" + vx::FromUtf8(std::to_string(reinterpret_cast<uintptr_t>(name)))
                                            : TextOf(name);
  auto it = w->props.find(key);
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE WINAPI RemovePropW(HWND h, LPCWSTR name) {
  HANDLE v = GetPropW(h, name);
  if (auto w = Get(h); w && name) {
    std::u16string key = IS_INTRESOURCE(name)
                             ? u"#" + vx::FromUtf8(std::to_string(reinterpret_cast<uintptr_t>(name)))
                             : TextOf(name);
    w->props.erase(key);
  }
  return v;
}

BOOL WINAPI GetWindowRect(HWND h, LPRECT r) {
  auto w = Get(h);
  if (!w || !r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The stored rect is relative to the parent's client area. For a top-level window that origin is
  // 0,0, so the rect is already in screen coordinates.
  POINT o = (h == Desktop()) ? POINT{0, 0} : ClientOrigin(w->parent);
  *r = w->rect;
  OffsetRect(r, o.x, o.y);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND h, LPRECT r) {
  auto w = Get(h);
  if (!w || !r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *r = ClientRectOf(*w);
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND h, LPPOINT p) {
  if (!IsWindow(h) || !p) return FALSE;
  POINT o = ClientOrigin(h);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND h, LPPOINT p) {
  if (!IsWindow(h) || !p) return FALSE;
  POINT o = ClientOrigin(h);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  if ((from && !IsWindow(from)) || (to && !IsWindow(to))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  POINT a = from ? ClientOrigin(from) : POINT{0, 0};
  POINT b = to ? ClientOrigin(to) : POINT{0, 0};
  // The difference of the client origins moves points from one window to the other: from (103,72)
  // to (113,82) it is (-10,-10), and the point (15,15) becomes (5,5). Null stands for the screen.
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < n; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  // Two windows with the same origin return 0, just as a failure does; clearing the error lets the
  // caller tell them apart.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The reverse of ClientRectOf: grows a wanted client area to the window that holds it. Scroll bar
// styles add their width as well, and the unnamed BOOL has no effect.
BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL, DWORD exstyle) {
  if (!r) return FALSE;
  RECT in = NonClientInsets(style, exstyle);
  r->left -= in.left;
  r->top -= in.top;
  r->right += in.right;
  r->bottom += in.bottom;
  return TRUE;
}

// `pt` is in the parent's client coordinates, as are the children's rects, so no conversion is
// needed. The topmost direct child wins, hidden ones included. A point on no child gives the
// parent itself, and one outside the client area gives null.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
  auto p = Get(parent);
  if (!p) return nullptr;
  RECT cr = ClientRectOf(*p);
  if (!PtInRect(&cr, pt)) return nullptr;
  for (HWND c : p->children)
    if (auto w = Get(c); w && PtInRect(&w->rect, pt)) return c;
  return parent;
}

// Goes down one level at a time, taking the topmost visible child under the point, until no child
// is hit. The bare desktop is reported as null.
HWND WINAPI WindowFromPoint(POINT pt) {
  HWND h = Desktop();
  for (;;) {
    auto w = Get(h);
    HWND hit = nullptr;
    for (HWND c : Children(h)) {
      auto cw = Get(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      RECT r;
      GetWindowRect(c, &r);
      if (PtInRect(&r, pt)) {
        hit = c;
        break;
      }
    }
    if (!hit) return h == Desktop() ? nullptr : h;
    h = hit;
  }
}

BOOL WINAPI IsWindowVisible(HWND h) { return ReallyVisible(h) ? TRUE : FALSE; }

BOOL WINAPI IsWindowEnabled(HWND h) {
  auto w = Get(h);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

HWND WINAPI GetFocus(void) { return S().focus; }

HWND WINAPI GetActiveWindow(void) { return S().active; }

// The foreground window is the one last activated on any thread.
HWND WINAPI GetForegroundWindow(void) { return T().foreground; }

HWND WINAPI GetCapture(void) { return S().capture; }

}  // extern "C"
