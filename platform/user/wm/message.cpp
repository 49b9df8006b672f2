// Message delivery: sent messages and the notices controls send their
// parents, each thread's posted queue and its pump, and timers on each
// thread's virtual clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>

#include "errhandlingapi.h"
#include "resourceapi.h"
#include "synchapi.h"
#include "vx/timescale.h"
#include "user_internal.h"
#include "winuser_params.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "winerror.h"

namespace vx::user {
namespace {

struct Timer {
  HWND h;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint64_t due;
  uint64_t seq;
};

struct Queue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  uint64_t now = 0;
  uint64_t seq = 0;
  UINT_PTR nextTimerId = 0x7FF0;
  DWORD lastMessageTime = 0;
  POINT lastMessagePos{};
  bool haveMessagePos = false;  // a message was dispatched since the cursor last moved
};

// Each thread's own queue.
Queue& Q() {
  thread_local Queue q;
  return q;
}

// The pointer is the desktop's, one for every thread.
struct Pointer {
  std::mutex mu;
  HCURSOR cursor = nullptr;
  POINT pos{0, 0};
};
Pointer& Ptr() {
  static Pointer p;
  return p;
}
POINT CursorPos() {
  std::lock_guard lk(Ptr().mu);
  return Ptr().pos;
}

bool Matches(const MSG& m, HWND h, UINT lo, UINT hi) {
  if (h && m.hwnd != h && !IsChild(h, m.hwnd)) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// A window of the tree, depth first, that waits for WM_PAINT; only the
// calling thread's windows count.
HWND FindNeedsPaint(HWND h) {
  auto w = Get(h);
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (h != Desktop() && !ServedHere(h)) return nullptr;
  if (w->needsPaint && h != Desktop()) return h;
  for (HWND c : Children(h))
    if (HWND f = FindNeedsPaint(c)) return f;
  return nullptr;
}

}  // namespace

void ForgetWindowTimers(HWND h) {
  auto& t = Q().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.h == h; }), t.end());
}

// Runs messages sent from other processes and moves the ones posted from
// other threads and processes into the queue.
void TakeIncoming() {
  Queue& q = Q();
  RunIncoming([&q](const MSG& m) {
    MSG x = m;
    x.time = static_cast<DWORD>(q.now);
    x.pt = CursorPos();
    q.posted.push_back(x);
  });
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

HFONT FontOf(HWND h) { return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)); }

void SendDrawItem(HWND ctl, DRAWITEMSTRUCT* item) {
  HFONT font = FontOf(ctl);
  HGDIOBJ old = SelectObject(item->hDC, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(GetParent(ctl), WM_DRAWITEM, item->CtlID, reinterpret_cast<LPARAM>(item));
  if (old) SelectObject(item->hDC, old);
}

void ForgetPostedFor(HWND h) {
  auto& p = Q().posted;
  p.erase(std::remove_if(p.begin(), p.end(), [h](const MSG& m) { return m.hwnd == h; }), p.end());
}

void PumpPosted() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Leave the quit for the loop that owns it.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
    if (root && IsDialogWindow(root) && Upper().dialogMessage && Upper().dialogMessage(root, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace vx::user

using namespace vx::user;

namespace vx::ui {

void PumpMessages() { vx::user::PumpPosted(); }

DWORD Now() { return static_cast<DWORD>(Q().now); }

void AdvanceClock(DWORD ms) {
  Queue& q = Q();
  uint64_t target = q.now + ms;
  PumpPosted();
  for (;;) {
    auto it = std::min_element(q.timers.begin(), q.timers.end(), [](const Timer& a, const Timer& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    if (it == q.timers.end() || it->due > target) break;
    q.now = it->due;
    it->due += it->elapse;
    it->seq = ++q.seq;
    MSG m{it->h, WM_TIMER, it->id, reinterpret_cast<LPARAM>(it->proc), static_cast<DWORD>(q.now), {0, 0}};
    DispatchMessageW(&m);
    PumpPosted();
  }
  q.now = target;
}

}  // namespace vx::ui

namespace {

// A message sent to every top-level window of this process.
void BroadcastHere(UINT m, WPARAM wp, LPARAM lp) {
  for (HWND t : Children(Desktop()))
    if (IsWindow(t)) SendMessageW(t, m, wp, lp);
}

}  // namespace

extern "C" {

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(h, m, wp, lp);
}

LRESULT WINAPI SendMessageW(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (h == HWND_BROADCAST) {
    BroadcastHere(m, wp, lp);
    RemoteBroadcast(true, m, wp, lp, INFINITE);
    return 0;
  }
  auto w = Get(h);
  if (!w) {
    LRESULT r = 0;
    if (!RemoteSend(h, m, wp, lp, INFINITE, &r)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return r;
  }
  if (!ServedHere(h)) {
    // Another thread's window: its procedure runs there.
    LRESULT r = 0;
    if (SendToThread(w->thread, h, m, wp, lp, &r)) return r;
  }
  WNDPROC p = w->proc;
  w.reset();
  return p ? p(h, m, wp, lp) : DefaultWindowProc(h, m, wp, lp);
}

LRESULT WINAPI SendMessageTimeoutW(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT, UINT timeout, DWORD_PTR* result) {
  if (h == HWND_BROADCAST) {
    BroadcastHere(m, wp, lp);
    RemoteBroadcast(true, m, wp, lp, timeout);
    if (result) *result = 0;
    return 1;
  }
  if (!Get(h)) {
    // Another program's window, which has `timeout` to answer.
    LRESULT r = 0;
    if (!RemoteSend(h, m, wp, lp, timeout, &r)) {
      SetLastError(IsWindow(h) ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
  }
  LRESULT r = SendMessageW(h, m, wp, lp);
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL WINAPI InSendMessage(void) { return FALSE; }

BOOL WINAPI PostMessageW(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (h == HWND_BROADCAST) {
    for (HWND t : Children(Desktop())) PostMessageW(t, m, wp, lp);
    RemoteBroadcast(false, m, wp, lp, INFINITE);
    return TRUE;
  }
  if (h && !LocalWindowOwner(h, nullptr) && h != Desktop()) {
    if (RemotePost(h, m, wp, lp)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Any thread may post; the window thread takes the message in order when
  // it next looks at its queue.
  InboxPost(MSG{h, m, wp, lp, 0, {0, 0}});
  return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD tid, UINT m, WPARAM wp, LPARAM lp) {
  if (!InboxPostToThread(tid, MSG{nullptr, m, wp, lp, 0, {0, 0}})) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

void WINAPI PostQuitMessage(int code) {
  Q().quit = true;
  Q().quitCode = code;
}

BOOL WINAPI PeekMessageW(LPMSG out, HWND h, UINT lo, UINT hi, UINT flags) {
  Queue& q = Q();
  TakeIncoming();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, h, lo, hi)) continue;
    if (out) *out = *it;
    if (flags & PM_REMOVE) q.posted.erase(it);
    q.lastMessageTime = out ? out->time : 0;
    return TRUE;
  }
  if (q.quit && (lo == 0 && hi == 0)) {
    if (out) *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(q.now), {0, 0}};
    if (flags & PM_REMOVE) q.quit = false;
    return TRUE;
  }
  // Due timers, then windows waiting for WM_PAINT, as a queue generates them.
  for (auto& t : q.timers) {
    if (t.due > q.now) continue;
    MSG m{t.h, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(q.now), {0, 0}};
    if (!Matches(m, h, lo, hi)) continue;
    if (out) *out = m;
    if (flags & PM_REMOVE) t.due = q.now + t.elapse;
    return TRUE;
  }
  if (lo <= WM_PAINT && (hi >= WM_PAINT || hi == 0)) {
    if (HWND p = FindNeedsPaint(h ? h : Desktop())) {
      if (out) *out = MSG{p, WM_PAINT, 0, 0, static_cast<DWORD>(q.now), {0, 0}};
      return TRUE;
    }
  }
  return FALSE;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD n, const HANDLE* handles, BOOL all, DWORD ms, DWORD) {
  if (n > MAXIMUM_WAIT_OBJECTS || (n && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  const auto start = std::chrono::steady_clock::now();
  const uint32_t limit = vx::ScaledMilliseconds(ms);
  for (;;) {
    if (n) {
      DWORD r = WaitForMultipleObjects(n, handles, all, 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    TakeIncoming();
    if (!Q().posted.empty()) return WAIT_OBJECT_0 + n;
    DWORD slice = 5;
    if (ms != INFINITE) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (spent.count() >= limit) return WAIT_TIMEOUT;
      slice = std::min<DWORD>(slice, static_cast<DWORD>(limit - spent.count()));
    }
    // Handles are looked at again after each slice; messages wake at once.
    WaitIncoming(slice);
  }
}

BOOL WINAPI GetMessageW(LPMSG out, HWND h, UINT lo, UINT hi) {
  // Nothing outside the program ever adds input; an empty queue with timers
  // waits on the virtual clock for the next one, and with none the loop ends
  // as if asked to quit.
  Queue& q = Q();
  for (;;) {
    if (PeekMessageW(out, h, lo, hi, PM_REMOVE)) return out->message == WM_QUIT ? FALSE : TRUE;
    // Only a timer this call could return is worth waiting for.
    uint64_t next = UINT64_MAX;
    for (auto& t : q.timers) {
      MSG m{t.h, WM_TIMER, t.id, 0, 0, {0, 0}};
      if (Matches(m, h, lo, hi)) next = std::min(next, t.due);
    }
    if (next == UINT64_MAX) {
      if (Upper().answerWaitingDialog && Upper().answerWaitingDialog()) continue;
      if (out) *out = MSG{nullptr, WM_QUIT, 0, 0, static_cast<DWORD>(q.now), {0, 0}};
      return FALSE;
    }
    q.now = std::max(q.now, next);
  }
}

BOOL WINAPI TranslateMessage(const MSG* m) {
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  WPARAM vk = m->wParam;
  WCHAR ch = 0;
  if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK ||
      vk == VK_TAB)
    ch = static_cast<WCHAR>(vk);
  else if (vk >= 'A' && vk <= 'Z')
    ch = static_cast<WCHAR>((GetKeyState(VK_SHIFT) & 0x8000) ? vk : vk + 32);
  if (!ch) return FALSE;
  PostMessageW(m->hwnd, m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, m->lParam);
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* m) {
  if (!m) return 0;
  Q().lastMessageTime = m->time;
  Q().lastMessagePos = m->pt;
  Q().haveMessagePos = true;
  if (m->message == WM_TIMER && m->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(m->lParam);
    proc(m->hwnd, WM_TIMER, m->wParam, m->time);
    return 0;
  }
  if (!m->hwnd) return 0;
  LRESULT r = SendMessageW(m->hwnd, m->message, m->wParam, m->lParam);
  if (m->message == WM_PAINT) {
    // A procedure that did not paint must not be asked again.
    if (auto w = Get(m->hwnd)) w->needsPaint = false;
  }
  return r;
}

DWORD WINAPI GetMessageTime(void) { return Q().lastMessageTime; }

// The screen position of the last dispatched message; the cursor's position
// when it moved since (or before any message).
DWORD WINAPI GetMessagePos(void) {
  POINT p = Q().haveMessagePos ? Q().lastMessagePos : CursorPos();
  return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

UINT_PTR WINAPI SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (h && !IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Queue& q = Q();
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  if (!h) {
    for (;;) {
      id = q.nextTimerId++;
      if (q.nextTimerId == 0) q.nextTimerId = 0x7FF0;
      bool used = std::any_of(q.timers.begin(), q.timers.end(), [id](const Timer& t) { return !t.h && t.id == id; });
      if (!used) break;
    }
  }
  for (auto& t : q.timers)
    if (t.h == h && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = q.now + elapse;
      return h ? 1 : id;
    }
  q.timers.push_back(Timer{h, id, elapse, proc, q.now + elapse, ++q.seq});
  return h ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND h, UINT_PTR id) {
  auto& t = Q().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.h == h && x.id == id; });
  if (it == t.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  // A WM_TIMER already in the queue for it is dropped too.
  auto& p = Q().posted;
  p.erase(std::remove_if(p.begin(), p.end(),
                         [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == h && m.wParam == id; }),
          p.end());
  return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  *p = CursorPos();
  return TRUE;
}
BOOL WINAPI SetCursorPos(int x, int y) {
  {
    std::lock_guard lk(Ptr().mu);
    Ptr().pos = {x, y};
  }
  Q().haveMessagePos = false;
  return TRUE;
}
HCURSOR WINAPI SetCursor(HCURSOR c) {
  std::lock_guard lk(Ptr().mu);
  HCURSOR old = Ptr().cursor;
  Ptr().cursor = c;
  return old;
}
HCURSOR WINAPI GetCursor(void) {
  std::lock_guard lk(Ptr().mu);
  return Ptr().cursor;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE inst, LPCWSTR name) {
  // System cursors are fixed handles; there is no pointer to show.
  if (!inst && IS_INTRESOURCE(name)) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= 32512 && id <= 32651) return reinterpret_cast<HCURSOR>(0x30000 + id);
  }
  if (inst) return static_cast<HCURSOR>(LoadImageW(inst, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }

}  // extern "C"

namespace {

// What other threads and processes sent, as the inboxes hand it over.
LRESULT DeliverSent(HWND h, UINT m, WPARAM wp, LPARAM lp) { return IsWindow(h) ? SendMessageW(h, m, wp, lp) : 0; }

[[maybe_unused]] const bool kHandedOver = [] {
  vx::user::Upper().deliverSent = DeliverSent;
  return true;
}();

}  // namespace
