// The window calls that change windows: creation and destruction, the
// tree's order, window data and text, position, visibility, enable state,
// focus, activation, capture and the system menu.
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
namespace {

using registry::IsDescendant;
using registry::S;
using registry::State;
using registry::T;
using registry::Tables;

// Calls a window's current procedure (on its own thread).
LRESULT Call(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // The reference held here keeps the Wnd alive while its procedure runs, even if that procedure
  // destroys the window. Callers hold no such proof about the handle, so they look it up again
  // after a call before touching the window.
  auto w = Get(h);
  if (!w) return 0;
  if (!ServedHere(h)) {
    LRESULT r = 0;
    // A false answer means the serving thread has no queue to take the message; the procedure then
    // runs on the calling thread.
    if (SendToThread(w->thread, h, m, wp, lp, &r)) return r;
  }
  // The procedure is read anew for each message, so one replaced through GWLP_WNDPROC takes effect
  // with the next message.
  WNDPROC p = w->proc;
  return p ? p(h, m, wp, lp) : DefaultWindowProc(h, m, wp, lp);
}

// Leaves w->parent as it is: SetParent changes it between Unlink and Link, and SetWindowPos needs
// it to find the same list again.
void Unlink(const std::shared_ptr<Wnd>& w) {
  std::lock_guard lk(TreeMutex());
  if (auto p = Get(w->parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->h), c.end());
  }
}

// The front of the list is the top of the order. Creation puts top-level windows there, while
// children go to the end, so the first child made stays above its later siblings.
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
  // Stored before any message goes out, so a handler of WM_KILLFOCUS that asks for the focus
  // already sees the new window.
  s.focus = to;
  if (old && IsWindow(old)) Call(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
  // The WM_KILLFOCUS handler may have moved the focus again or destroyed the new window; in both
  // cases this message would be stale and is dropped.
  if (to && s.focus == to && IsWindow(to)) Call(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

// First of two passes over a dying tree: WM_DESTROY goes to the parent before its children, and
// the handles still work throughout. FreeWindow makes the second pass.
void SendDestroy(HWND h) {
  auto w = Get(h);
  if (!w) return;
  Call(h, WM_DESTROY, 0, 0);
  if (!(w = Get(h))) return;
  // A copy, because handlers may change the list; a child that is gone by its turn is skipped by
  // the lookup at the top.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) SendDestroy(c);
}

void ForgetTimersAndMessages(HWND h);

// Second pass, from the leaves up: each child is freed before its parent gets WM_NCDESTROY. The
// table entry goes last, so the procedure and the cleanup steps can still find the window by its
// handle.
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
  // The exchange overwrites its first argument when it fails, hence the copy of h. It clears the
  // foreground only if that is still this window, since another thread may have set its own
  // meanwhile.
  HWND was = h;
  T().foreground.compare_exchange_strong(was, nullptr);
  if (w->sysMenu) DestroyMenu(w->sysMenu);
  ForgetTimersAndMessages(h);
  Unlink(w);
  UnpublishWindow(h);
  // Locked only now, because the messages above must not run under the lock.
  std::lock_guard lk(TreeMutex());
  T().windows.erase(reinterpret_cast<uintptr_t>(h));
}

}  // namespace

// These are declared outside the unnamed namespace because inside it they would name functions
// private to this file.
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

}  // namespace vx::user

using namespace vx::user;
using vx::user::registry::FindClass;
using vx::user::registry::IsDescendant;
using vx::user::registry::S;
using vx::user::registry::State;
using vx::user::registry::T;
using vx::user::registry::Tables;

extern "C" {

// The window is in the table, linked and published before its first message, so its procedure can
// use the handle from WM_NCCREATE on. WM_CREATE, WM_SIZE and WM_MOVE follow, and showing it comes
// last. Any of these may destroy the window, so the handle is checked again between them.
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
    // For a child the menu argument carries the control's id, not a menu.
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    w->parent = desktop;
    if (parent && parent != HWND_MESSAGE) {
      if (!Get(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // An owner is a top-level window: when a control is passed, the window at the root of its
      // tree is taken instead.
      w->owner = GetAncestor(parent, GA_ROOT);
    }
    if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    // The first value of each pair decides for both. With x = CW_USEDEFAULT, cx = 640 and cy =
    // 480, y is ignored and the window rectangle becomes 100, 100, 740, 580.
    if (x == CW_USEDEFAULT) x = y = 100;
    if (cx == CW_USEDEFAULT) {
      cx = 400;
      cy = 300;
    }
  }
  // Only a child can still carry the default here; it starts at 0, 0 or with no size.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (cx == CW_USEDEFAULT) cx = cy = 0;
  {
    std::lock_guard lk(TreeMutex());
    w->h = NewWindowHandle([&s](uintptr_t v) { return s.windows.count(v) != 0; });
  }
  w->thread = GetCurrentThreadId();
  w->cls = cls;
  // WS_VISIBLE is held back until the end. If it were set now, ShowWindow would find the window
  // already visible and send no WM_SHOWWINDOW. The CREATESTRUCTW below still shows the bit to the
  // procedure.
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
  // A refusal here skips DestroyWindow: the window gets WM_NCDESTROY but no WM_DESTROY, as it was
  // never created. A -1 from WM_CREATE takes the full way instead.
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
  // A handler that calls DestroyWindow again on the same window, say from WM_DESTROY, ends here
  // instead of starting the teardown a second time.
  if (w->destroying) return TRUE;
  w->destroying = true;
  State& s = S();
  // Windows it owns go first.
  std::vector<HWND> owned;
  // The owned windows are gathered first and destroyed afterwards, since each destruction changes
  // the top-level list and may take others along.
  for (HWND t : Children(Desktop()))
    if (auto tw = Get(t); tw && tw->owner == h) owned.push_back(t);
  for (HWND t : owned) DestroyWindow(t);
  if (!(w = Get(h))) return TRUE;
  // Hidden first; the focus leaves it without going anywhere.
  w->style &= ~WS_VISIBLE;
  if (s.focus && (s.focus == h || IsDescendant(h, s.focus))) MoveFocus(nullptr);
  if (s.active == h) {
    // Cleared before the owner is activated, so that SetActiveWindow finds no old window and sends
    // no WM_ACTIVATE to the one being destroyed.
    s.active = nullptr;
    HWND was = h;
    T().foreground.compare_exchange_strong(was, nullptr);
    if (w->owner && IsWindow(w->owner)) SetActiveWindow(w->owner);
  }
  SendDestroy(h);
  FreeWindow(h);
  return TRUE;
}

HWND WINAPI SetParent(HWND child, HWND newParent) {
  auto w = Get(child);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!newParent) newParent = Desktop();
  // A new parent inside the child's own subtree would turn the tree into a loop.
  if (!Get(newParent) || IsDescendant(child, newParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = w->parent;
  Unlink(w);
  w->parent = newParent;
  // The window joins at the bottom of its new siblings. Its rectangle keeps its numbers, which now
  // count from the new parent's client area.
  Link(w, false);
  return old;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND h, int index, LONG_PTR value) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtrW(h, index);
  if (index >= 0) {
    // The whole value must fit in the extra bytes: with 16 of them and an 8-byte LONG_PTR, index 8
    // is accepted and index 9 is not.
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
    // Copied bytewise, because the index need not be aligned for a LONG_PTR.
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->inst = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // The same index means the parent for a child and the owner for a top-level window; only the
      // first changes the tree.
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
      // The procedure gets a pointer to ss and may change styleNew; what it leaves there is what
      // gets stored.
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

// Extra bytes are handled here four at a time, so a neighbouring slot stays untouched: with 8
// extra bytes, index 4 is still valid. Negative indexes go on to the pointer-wide call.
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

// The text travels as a message, so the window's procedure decides how it is kept and whether the
// call succeeds.
BOOL WINAPI SetWindowTextW(HWND h, LPCWSTR text) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND h, LPWSTR out, int cch) {
  // Emptied first, so the caller has a terminated string even when the handle is bad or the
  // procedure writes nothing.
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

// Works out the new rectangle, lets the procedure adjust it through WM_WINDOWPOSCHANGING, then
// applies rectangle, order and visibility before reporting with WM_WINDOWPOSCHANGED.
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
  // Parts that are not to change are filled with the current values, so the handler sees real
  // numbers and the rectangle can be set from wp without looking at the flags.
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
  // Must come before the rectangle is replaced: the parent has to repaint the area the window is
  // leaving.
  if (moved && (w->style & WS_VISIBLE) && !(flags & SWP_NOREDRAW) && w->parent != Desktop())
    InvalidateRect(w->parent, &w->rect, TRUE);
  w->rect = {wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
  if (!(flags & SWP_NOZORDER)) {
    if (after == HWND_TOPMOST) w->exstyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exstyle &= ~WS_EX_TOPMOST;
    // Taken out first, so the place is searched among the others only. With siblings A, B, C,
    // putting C after A leaves A, B and then gives A, C, B.
    Unlink(w);
    std::lock_guard lk(TreeMutex());
    auto p = Get(w->parent);
    auto& sib = p->children;
    if (after == HWND_BOTTOM) {
      sib.push_back(h);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !Get(after)) {
      sib.insert(sib.begin(), h);
    } else {
      // A window that exists but is no sibling gives no place to insert at, so h goes to the
      // bottom.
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

// Answers whether the window was visible before, not whether the call worked.
BOOL WINAPI ShowWindow(HWND h, int cmd) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool show = cmd != SW_HIDE;
  if (show == static_cast<bool>(was)) {
    // Showing a visible top-level window changes nothing but still activates it, unless the
    // command asks for no activation.
    if (show && !(w->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE)
      SetActiveWindow(h);
    return was;
  }
  // Sent before the style bit changes, so the handler still finds the old visibility.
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
      // A hidden child passes the focus to its parent; a hidden top-level window lets it go
      // entirely.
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

BOOL WINAPI EnableWindow(HWND h, BOOL enable) {
  auto w = Get(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // With enable = TRUE on an enabled window both sides are true, so it returns FALSE (it was not
  // disabled) and sends no WM_ENABLE.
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
    // The walk goes up through the parents and ends after the first window without WS_CHILD, so a
    // disabled owner does not count.
    if (a->style & WS_DISABLED) return nullptr;
    if (!(a->style & WS_CHILD)) break;
  }
  if (h == old) return old;
  HWND top = GetAncestor(h, GA_ROOT);
  // Activation comes first because its messages may themselves move the focus; the MoveFocus below
  // then has the last word.
  if (top != s.active) SetActiveWindow(top);
  if (s.focus != old && s.focus != nullptr && s.focus != top) {
    // Activation already put the focus somewhere; move it on.
  }
  MoveFocus(h);
  return old;
}

HWND WINAPI SetActiveWindow(HWND h) {
  State& s = S();
  HWND old = s.active;
  if (h) {
    // Only top-level windows become active; a control passed here stands for the root of its tree.
    h = GetAncestor(h, GA_ROOT);
    if (!h) return nullptr;
  }
  if (h == old) return old;
  // Set before the messages, so a handler that activates the same window again returns at once
  // instead of recursing.
  s.active = h;
  if (h) T().foreground = h;
  if (old && IsWindow(old)) Call(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
  // The old window's handler may have activated something else, in which case h is not told it is
  // active.
  if (h && s.active == h) {
    Call(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    if (s.active == h && (!s.focus || GetAncestor(s.focus, GA_ROOT) != h)) {
      // The default handling of WM_ACTIVATE put the focus nowhere inside.
      if (!s.focus || !IsWindow(s.focus) || GetAncestor(s.focus, GA_ROOT) != h) MoveFocus(h);
    }
  }
  return old;
}

BOOL WINAPI SetForegroundWindow(HWND h) {
  if (!IsWindow(h)) return FALSE;
  SetActiveWindow(h);
  // Set here as well, because SetActiveWindow returns early when the window is already the
  // thread's active one, while the foreground is shared and may name another thread's window.
  T().foreground = GetAncestor(h, GA_ROOT);
  return TRUE;
}

// Returns the previous holder so a caller can put it back; null releases the capture, as
// ReleaseCapture does.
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
  // Drops the window's menu and any changes made to it. Handles obtained earlier become invalid,
  // and the next call without revert builds the default again.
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
    // The window owns the menu: later calls return the same one, with the program's changes, and
    // FreeWindow destroys it.
    w->sysMenu = m;
  }
  return w->sysMenu;
}

}  // extern "C"
