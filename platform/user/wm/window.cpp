// The window tree: classes, creation and destruction, window data, text,
// geometry, visibility, enable state, focus and activation.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "user_internal.h"
#include "vx/text.h"
#include "winerror.h"
#include "errhandlingapi.h"
#include "processthreadsapi.h"

namespace vx::user {
namespace {

// The tables every thread reaches, under TreeMutex().
struct Tables {
  std::unordered_map<uintptr_t, std::shared_ptr<Wnd>> windows;
  std::vector<std::shared_ptr<WndClass>> classes;
  uintptr_t nextHandle = 0x10010;
  ATOM nextAtom = 0xC000;
  std::atomic<HWND> desktop{nullptr};
  std::atomic<HWND> foreground{nullptr};
};

Tables& T() {
  static Tables t;
  return t;
}

// Each thread's input state.
struct State {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};

State& S() {
  thread_local State s;
  return s;
}

LRESULT CALLBACK DesktopProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }

void EnsureDesktop() {
  Tables& s = T();
  if (s.desktop) return;
  std::lock_guard lk(TreeMutex());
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
  if (Upper().registerClasses) Upper().registerClasses();
}

std::shared_ptr<WndClass> FindClass(LPCWSTR name, HINSTANCE inst) {
  Tables& s = T();
  if (!name) return nullptr;
  std::lock_guard lk(TreeMutex());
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

// Calls a window's current procedure (on its own thread).
LRESULT Call(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  if (!ServedHere(h)) {
    LRESULT r = 0;
    if (SendToThread(w->thread, h, m, wp, lp, &r)) return r;
  }
  WNDPROC p = w->proc;
  return p ? p(h, m, wp, lp) : DefWindowProcW(h, m, wp, lp);
}

bool IsDescendant(HWND ancestor, HWND h) {
  for (auto w = Get(h); w; w = Get(w->parent)) {
    if (w->h == ancestor) return true;
    if (w->h == T().desktop) break;
  }
  return false;
}

void Unlink(const std::shared_ptr<Wnd>& w) {
  std::lock_guard lk(TreeMutex());
  if (auto p = Get(w->parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->h), c.end());
  }
}

void Link(const std::shared_ptr<Wnd>& w, bool atFront) {
  std::lock_guard lk(TreeMutex());
  if (auto p = Get(w->parent)) {
    if (atFront)
      p->children.insert(p->children.begin(), w->h);
    else
      p->children.push_back(w->h);
  }
}

// Sets the focus without the checks SetFocus makes.
void MoveFocus(HWND to) {
  State& s = S();
  HWND old = s.focus;
  if (old == to) return;
  s.focus = to;
  if (old && IsWindow(old)) Call(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
  if (to && s.focus == to && IsWindow(to)) Call(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void SendDestroy(HWND h) {
  auto w = Get(h);
  if (!w) return;
  Call(h, WM_DESTROY, 0, 0);
  if (!(w = Get(h))) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) SendDestroy(c);
}

void ForgetTimersAndMessages(HWND h);

void FreeWindow(HWND h) {
  auto w = Get(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) FreeWindow(c);
  Call(h, WM_NCDESTROY, 0, 0);
  State& s = S();
  if (s.focus == h) s.focus = nullptr;
  if (s.active == h) s.active = nullptr;
  if (s.capture == h) s.capture = nullptr;
  HWND was = h;
  T().foreground.compare_exchange_strong(was, nullptr);
  if (w->sysMenu) DestroyMenu(w->sysMenu);
  ForgetTimersAndMessages(h);
  Unlink(w);
  UnpublishWindow(h);
  std::lock_guard lk(TreeMutex());
  T().windows.erase(reinterpret_cast<uintptr_t>(h));
}

}  // namespace

void ForgetWindowTimers(HWND h);
void ForgetPostedFor(HWND h);
void ForgetSurface(HWND h);
namespace {
void ForgetTimersAndMessages(HWND h) {
  ForgetWindowTimers(h);
  ForgetPostedFor(h);
  ForgetSurface(h);
}
}  // namespace

std::recursive_mutex& TreeMutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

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

std::vector<HWND> Children(HWND h) {
  auto w = Get(h);
  if (!w) return {};
  std::lock_guard lk(TreeMutex());
  return w->children;
}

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

RECT NonClientInsets(DWORD style, DWORD exstyle) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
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

RECT ClientRectOf(const Wnd& w) {
  RECT in = NonClientInsets(w.style, w.exstyle);
  LONG cx = (w.rect.right - w.rect.left) - in.left - in.right;
  LONG cy = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
  return RECT{0, 0, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

POINT ClientOrigin(HWND h) {
  auto w = Get(h);
  if (!w || h == T().desktop) return POINT{0, 0};
  POINT p = ClientOrigin(w->parent);
  RECT in = NonClientInsets(w->style, w->exstyle);
  p.x += w->rect.left + in.left;
  p.y += w->rect.top + in.top;
  return p;
}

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
  if (!s || IS_INTRESOURCE(s)) return {};
  return std::u16string(WView(s));
}

int CopyText(const std::u16string& src, WCHAR* dst, int cch) {
  if (!dst || cch <= 0) return 0;
  int n = static_cast<int>(std::min<size_t>(src.size(), static_cast<size_t>(cch - 1)));
  std::copy_n(src.data(), n, dst);
  dst[n] = 0;
  return n;
}

void NotifyCommand(HWND ctl, UINT code) {
  auto w = Get(ctl);
  if (!w || !(w->style & WS_CHILD)) return;
  HWND parent = w->parent;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(ctl));
}

LRESULT NotifyParent(HWND ctl, NMHDR* hdr, UINT code) {
  auto w = Get(ctl);
  if (!w) return 0;
  hdr->hwndFrom = ctl;
  hdr->idFrom = w->id;
  hdr->code = code;
  return SendMessageW(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(hdr));
}

int Scale(int a, int b, int c) {
  if (c == 0) return -1;
  long long n = static_cast<long long>(a) * b;
  long long q = (n >= 0) == (c > 0) ? (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c)
                                    : -((std::llabs(n) + std::llabs(c) / 2) / std::llabs(c));
  return static_cast<int>(q);
}

HFONT FontOf(HWND h) { return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)); }

void SendDrawItem(HWND ctl, DRAWITEMSTRUCT* item) {
  HFONT font = FontOf(ctl);
  HGDIOBJ old = SelectObject(item->hDC, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(GetParent(ctl), WM_DRAWITEM, item->CtlID, reinterpret_cast<LPARAM>(item));
  if (old) SelectObject(item->hDC, old);
}

}  // namespace vx::user

using namespace vx::user;

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 || wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  vx::user::Desktop();
  Tables& s = T();
  std::lock_guard lk(TreeMutex());
  std::u16string name = IS_INTRESOURCE(wc->lpszClassName) ? std::u16string() : TextOf(wc->lpszClassName);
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

HWND WINAPI CreateWindowExW(DWORD exstyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx,
                            int cy, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  HWND desktop = vx::user::Desktop();
  Tables& s = T();
  auto cls = FindClass(className, inst);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  auto w = std::make_shared<Wnd>();
  if (style & WS_CHILD) {
    if (!parent || parent == HWND_MESSAGE || !Get(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    w->parent = parent;
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    w->parent = desktop;
    if (parent && parent != HWND_MESSAGE) {
      if (!Get(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      w->owner = GetAncestor(parent, GA_ROOT);
    }
    if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    if (x == CW_USEDEFAULT) x = y = 100;
    if (cx == CW_USEDEFAULT) {
      cx = 400;
      cy = 300;
    }
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  if (cx == CW_USEDEFAULT) cx = cy = 0;
  {
    std::lock_guard lk(TreeMutex());
    w->h = NewWindowHandle([&s](uintptr_t v) { return s.windows.count(v) != 0; });
  }
  w->thread = GetCurrentThreadId();
  w->cls = cls;
  w->style = style & ~WS_VISIBLE;
  w->exstyle = exstyle;
  w->inst = inst;
  w->rect = {x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  w->proc = cls->proc;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  HWND h = w->h;
  {
    std::lock_guard lk(TreeMutex());
    s.windows[reinterpret_cast<uintptr_t>(h)] = w;
  }
  Link(w, !(style & WS_CHILD));
  PublishWindow(h, !(style & WS_CHILD), cls->name, title ? vx::WView(title) : std::u16string_view());

  CREATESTRUCTW cs{param, inst, menu, parent, cy, cx, y, x, static_cast<LONG>(style), title, className, exstyle};
  if (!Call(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    FreeWindow(h);
    return nullptr;
  }
  if (auto ww = Get(h)) ww->created = true;
  if (Call(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  RECT cr;
  GetClientRect(h, &cr);
  Call(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
  if (auto ww = Get(h)) Call(h, WM_MOVE, 0, MAKELPARAM(ww->rect.left, ww->rect.top));
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return IsWindow(h) ? h : nullptr;
}

BOOL WINAPI DestroyWindow(HWND h) {
  auto w = Get(h);
  if (!w || h == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  w->destroying = true;
  State& s = S();
  // Windows it owns go first.
  std::vector<HWND> owned;
  for (HWND t : Children(Desktop()))
    if (auto tw = Get(t); tw && tw->owner == h) owned.push_back(t);
  for (HWND t : owned) DestroyWindow(t);
  if (!(w = Get(h))) return TRUE;
  // Hidden first; the focus leaves it without going anywhere.
  w->style &= ~WS_VISIBLE;
  if (s.focus && (s.focus == h || IsDescendant(h, s.focus))) MoveFocus(nullptr);
  if (s.active == h) {
    s.active = nullptr;
    HWND was = h;
    T().foreground.compare_exchange_strong(was, nullptr);
    if (w->owner && IsWindow(w->owner)) SetActiveWindow(w->owner);
  }
  SendDestroy(h);
  FreeWindow(h);
  return TRUE;
}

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
  return tid ? tid : GetCurrentThreadId();
}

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

HWND WINAPI SetParent(HWND child, HWND newParent) {
  auto w = Get(child);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!newParent) newParent = Desktop();
  if (!Get(newParent) || IsDescendant(child, newParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = w->parent;
  Unlink(w);
  w->parent = newParent;
  Link(w, false);
  return old;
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
  if (topLevel && byName && after && !Get(after)) return RemoteFind(after, clsName, title);
  if (className && !cls) return (topLevel && byName) ? RemoteFind(nullptr, clsName, title) : nullptr;
  bool started = after == nullptr;
  for (HWND c : Children(p->h)) {
    if (!started) {
      started = c == after;
      continue;
    }
    auto w = Get(c);
    if (!w) continue;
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

LONG_PTR WINAPI SetWindowLongPtrW(HWND h, int index, LONG_PTR value) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtrW(h, index);
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->inst = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      if (w->style & WS_CHILD)
        SetParent(h, reinterpret_cast<HWND>(value));
      else
        w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      WPARAM which = static_cast<WPARAM>(index);
      Call(h, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&ss));
      if (!(w = Get(h))) return old;
      if (index == GWL_STYLE)
        w->style = ss.styleNew;
      else
        w->exstyle = ss.styleNew;
      Call(h, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&ss));
      break;
    }
    case GWLP_USERDATA: w->userdata = value; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

LONG WINAPI GetWindowLongW(HWND h, int index) {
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

LONG WINAPI SetWindowLongW(HWND h, int index, LONG value) {
  if (index >= 0) {
    auto w = Get(h);
    if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
      SetLastError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    LONG old;
    memcpy(&old, w->extra.data() + index, sizeof old);
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtrW(h, index, value));
}

BOOL WINAPI SetPropW(HWND h, LPCWSTR name, HANDLE data) {
  auto w = Get(h);
  if (!w || !name) return FALSE;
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

BOOL WINAPI SetWindowTextW(HWND h, LPCWSTR text) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND h, LPWSTR out, int cch) {
  if (out && cch > 0) out[0] = 0;
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!out || cch <= 0) return 0;
  return static_cast<int>(SendMessageW(h, WM_GETTEXT, static_cast<WPARAM>(cch), reinterpret_cast<LPARAM>(out)));
}

int WINAPI GetWindowTextLengthW(HWND h) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI GetWindowRect(HWND h, LPRECT r) {
  auto w = Get(h);
  if (!w || !r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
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
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < n; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL, DWORD exstyle) {
  if (!r) return FALSE;
  RECT in = NonClientInsets(style, exstyle);
  r->left -= in.left;
  r->top -= in.top;
  r->right += in.right;
  r->bottom += in.bottom;
  return TRUE;
}

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
  auto p = Get(parent);
  if (!p) return nullptr;
  RECT cr = ClientRectOf(*p);
  if (!PtInRect(&cr, pt)) return nullptr;
  for (HWND c : p->children)
    if (auto w = Get(c); w && PtInRect(&w->rect, pt)) return c;
  return parent;
}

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

BOOL WINAPI SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = Get(h);
  if (!w || h == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!(flags & SWP_NOSIZE) && cx == w->rect.right - w->rect.left && cy == w->rect.bottom - w->rect.top)
    flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOMOVE) && x == w->rect.left && y == w->rect.top) flags |= SWP_NOMOVE;
  WINDOWPOS wp{h, after, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) Call(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = Get(h))) return FALSE;
  bool moved = !(flags & (SWP_NOMOVE | SWP_NOSIZE)) || !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE);
  if (moved && (w->style & WS_VISIBLE) && !(flags & SWP_NOREDRAW) && w->parent != Desktop())
    InvalidateRect(w->parent, &w->rect, TRUE);
  w->rect = {wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
  if (!(flags & SWP_NOZORDER)) {
    if (after == HWND_TOPMOST) w->exstyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exstyle &= ~WS_EX_TOPMOST;
    Unlink(w);
    std::lock_guard lk(TreeMutex());
    auto p = Get(w->parent);
    auto& sib = p->children;
    if (after == HWND_BOTTOM) {
      sib.push_back(h);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !Get(after)) {
      sib.insert(sib.begin(), h);
    } else {
      auto it = std::find(sib.begin(), sib.end(), after);
      sib.insert(it == sib.end() ? sib.end() : it + 1, h);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  if (!(w = Get(h))) return TRUE;
  if (!(flags & SWP_NOREDRAW)) InvalidateRect(h, nullptr, TRUE);
  wp.flags = flags;
  Call(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI ShowWindow(HWND h, int cmd) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool show = cmd != SW_HIDE;
  if (show == static_cast<bool>(was)) {
    if (show && !(w->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE)
      SetActiveWindow(h);
    return was;
  }
  Call(h, WM_SHOWWINDOW, show, 0);
  if (!(w = Get(h))) return was;
  State& s = S();
  if (show) {
    w->style |= WS_VISIBLE;
    InvalidateRect(h, nullptr, TRUE);
    if (!(w->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
        IsWindowEnabled(h))
      SetActiveWindow(h);
  } else {
    w->style &= ~WS_VISIBLE;
    if (w->parent != Desktop()) InvalidateRect(w->parent, &w->rect, TRUE);
    if (s.focus && (s.focus == h || IsDescendant(h, s.focus))) {
      if (w->style & WS_CHILD)
        MoveFocus(w->parent);
      else
        MoveFocus(nullptr);
    }
    if (s.active == h) {
      s.active = nullptr;
      HWND was = h;
      T().foreground.compare_exchange_strong(was, nullptr);
      Call(h, WM_ACTIVATE, WA_INACTIVE, 0);
      if (w->owner && IsWindow(w->owner) && IsWindowVisible(w->owner)) SetActiveWindow(w->owner);
    }
  }
  return was;
}

BOOL WINAPI IsWindowVisible(HWND h) { return ReallyVisible(h) ? TRUE : FALSE; }

BOOL WINAPI EnableWindow(HWND h, BOOL enable) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
  State& s = S();
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    if (s.focus && (s.focus == h || IsDescendant(h, s.focus))) MoveFocus(nullptr);
    if (s.capture == h) s.capture = nullptr;
  }
  Call(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND h) {
  auto w = Get(h);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

HWND WINAPI SetFocus(HWND h) {
  State& s = S();
  HWND old = s.focus;
  if (!h) {
    MoveFocus(nullptr);
    return old;
  }
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A disabled window, or one inside a disabled window, cannot take the focus.
  for (auto a = w; a && a->h != Desktop(); a = Get(a->parent)) {
    if (a->style & WS_DISABLED) return nullptr;
    if (!(a->style & WS_CHILD)) break;
  }
  if (h == old) return old;
  HWND top = GetAncestor(h, GA_ROOT);
  if (top != s.active) SetActiveWindow(top);
  if (s.focus != old && s.focus != nullptr && s.focus != top) {
    // Activation already put the focus somewhere; move it on.
  }
  MoveFocus(h);
  return old;
}

HWND WINAPI GetFocus(void) { return S().focus; }

HWND WINAPI GetActiveWindow(void) { return S().active; }

HWND WINAPI SetActiveWindow(HWND h) {
  State& s = S();
  HWND old = s.active;
  if (h) {
    h = GetAncestor(h, GA_ROOT);
    if (!h) return nullptr;
  }
  if (h == old) return old;
  s.active = h;
  if (h) T().foreground = h;
  if (old && IsWindow(old)) Call(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
  if (h && s.active == h) {
    Call(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    if (s.active == h && (!s.focus || GetAncestor(s.focus, GA_ROOT) != h)) {
      // The default handling of WM_ACTIVATE put the focus nowhere inside.
      if (!s.focus || !IsWindow(s.focus) || GetAncestor(s.focus, GA_ROOT) != h) MoveFocus(h);
    }
  }
  return old;
}

// The foreground window is the one last activated on any thread.
HWND WINAPI GetForegroundWindow(void) { return T().foreground; }
BOOL WINAPI SetForegroundWindow(HWND h) {
  if (!IsWindow(h)) return FALSE;
  SetActiveWindow(h);
  T().foreground = GetAncestor(h, GA_ROOT);
  return TRUE;
}

HWND WINAPI GetCapture(void) { return S().capture; }
HWND WINAPI SetCapture(HWND h) {
  HWND old = S().capture;
  S().capture = h;
  return old;
}
BOOL WINAPI ReleaseCapture(void) {
  S().capture = nullptr;
  return TRUE;
}

HMENU WINAPI GetSystemMenu(HWND h, BOOL revert) {
  auto w = Get(h);
  if (!w) return nullptr;
  if (revert) {
    if (w->sysMenu) DestroyMenu(w->sysMenu);
    w->sysMenu = nullptr;
    return nullptr;
  }
  if (!w->sysMenu) {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, SC_RESTORE, u"&Restore");
    AppendMenuW(m, MF_STRING, SC_MOVE, u"&Move");
    AppendMenuW(m, MF_STRING, SC_SIZE, u"&Size");
    AppendMenuW(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
    AppendMenuW(m, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, SC_CLOSE, u"&Close");
    w->sysMenu = m;
  }
  return w->sysMenu;
}

}  // extern "C"
