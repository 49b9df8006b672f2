// Window objects of the user family, shared by its sources and by the common
// controls.  Windows have no screen; a window is its state plus a procedure.
// A window belongs to the thread that made it: its procedure runs only there
// (a message sent from another thread waits for that thread to take it), and
// each thread has its own queue, timers, focus and active window.  The tables
// every thread reaches (windows by handle, classes, the top-level list) are
// guarded by one lock, never held while a window procedure runs; a window's
// own state is touched by its thread.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vx/ui_script.h"
#include "wingdi.h"
#include "winuser.h"

namespace vx::user {

// Per-control state of the built-in classes.
struct CtlState {
  virtual ~CtlState() = default;
};

struct WndClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ATOM atom = 0;
  bool system = false;
};

struct Wnd {
  HWND h = nullptr;
  std::shared_ptr<WndClass> cls;
  HWND parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // first is the top of the order (GW_CHILD)
  DWORD style = 0;
  DWORD exstyle = 0;
  UINT_PTR id = 0;
  HINSTANCE inst = nullptr;
  std::u16string text;
  RECT rect{};  // window rectangle in the parent's client coordinates
  WNDPROC proc = nullptr;
  std::vector<BYTE> extra;
  LONG_PTR userdata = 0;
  std::map<std::u16string, HANDLE> props;
  std::unique_ptr<CtlState> ctl;
  HFONT font = nullptr;  // for windows whose class keeps none itself
  bool created = false;   // WM_NCCREATE has been answered
  bool destroying = false;
  bool redraw = true;
  // Painting: pending update region, kept as one rectangle.
  bool needsPaint = false;
  bool needsErase = false;
  RECT update{};
  SCROLLINFO scroll[2]{};
  // Dialog state.
  bool isDialog = false;
  bool modal = false;
  bool dlgEnded = false;
  INT_PTR dlgResult = 0;
  HFONT dlgFont = nullptr;
  int baseX = 0, baseY = 0;  // dialog base units
  UINT defId = 0;
  HWND lastFocus = nullptr;
  // The window's system menu, made when first asked for.
  HMENU sysMenu = nullptr;
  // The thread that serves it, as last seen (the directory holds the truth).
  std::atomic<DWORD> thread{0};
};

// The lock of the tables every thread reaches.
std::recursive_mutex& TreeMutex();
// A copy of a window's child list (for the desktop: the top-level windows),
// taken under the lock.
std::vector<HWND> Children(HWND h);
// True when the calling thread serves the window (made it, or took it over
// from a thread that ended).
bool ServedHere(HWND h);

// The window of a handle, or null when it is not (or no longer) a window.
std::shared_ptr<Wnd> Get(HWND h);
// The handle of the desktop window.
HWND Desktop();
// Registers a class every module can use (built-in controls).
ATOM RegisterSystemClass(const char16_t* name, WNDPROC proc, UINT style, int wndExtra, HBRUSH background);
// Insets of the non-client area: left, top, right, bottom.
RECT NonClientInsets(DWORD style, DWORD exstyle);
// Client rectangle in the window's own client coordinates.
RECT ClientRectOf(const Wnd& w);
// Screen position of a window's client origin.
POINT ClientOrigin(HWND h);
// True when the window and all its ancestors are visible / enabled.
bool ReallyVisible(HWND h);

// WM_COMMAND to the parent of a control: MAKEWPARAM(id, code), control.
void NotifyCommand(HWND ctl, UINT code);
// WM_NOTIFY to the parent with the header filled in; answers the result.
LRESULT NotifyParent(HWND ctl, NMHDR* hdr, UINT code);
// The control's font (WM_GETFONT), or the dialog's.
HFONT FontOf(HWND h);
// WM_DRAWITEM to the parent of an owner-drawn control, with the control's
// font selected into the item's DC, as the system hands it over.
void SendDrawItem(HWND ctl, DRAWITEMSTRUCT* item);

// True when a user could act on the window: it and its ancestors are
// visible and enabled.
bool UserCanReach(HWND h);
// True for a window made by the dialog manager.
bool IsDialogWindow(HWND h);

// What the window manager asks of the parts above it (the built-in classes,
// the dialog manager, the message dispatch for the inboxes, the default window
// procedure): handed over when the platform library is loaded
// (builtin_classes.cpp, dialog.cpp, message.cpp, defproc.cpp), so that the
// files below use none of them.  An entry not handed over is skipped.
struct UpperCalls {
  // Registers the built-in window classes, with the desktop window.
  void (*registerClasses)() = nullptr;
  // Gives a posted message to the dialog it belongs to first
  // (IsDialogMessageW); true when the dialog took it.
  BOOL(WINAPI* dialogMessage)(HWND dlg, LPMSG msg) = nullptr;
  // Lets the next scripted answer act on a modeless dialog waiting in the
  // program's message loop (AnswerWaitingDialog); true when one ran.
  bool (*answerWaitingDialog)() = nullptr;
  // Runs a message another thread or process sent to a window of the
  // calling thread (remote.cpp's inboxes); 0 when it is no window now.
  LRESULT (*deliverSent)(HWND h, UINT m, WPARAM wp, LPARAM lp) = nullptr;
  // The default window procedure (DefWindowProcW, defproc.cpp), for windows
  // without a procedure of their own and for the desktop.
  LRESULT(WINAPI* defWindowProc)(HWND h, UINT m, WPARAM wp, LPARAM lp) = nullptr;
};
UpperCalls& Upper();
// The default window procedure as handed over; 0 before it is.
inline LRESULT DefaultWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto proc = Upper().defWindowProc;
  return proc ? proc(h, m, wp, lp) : 0;
}
// Non-client painting (frame, caption, edges) of a window.
void PaintNonClient(HWND h);
// The thumb of a scroll bar along a track `track` pixels long: its offset
// from the track's start and its length, in proportion to the page against
// the range (at least `minThumb`) and placed by the position. False when
// there is nothing to scroll or no room for a thumb.
bool ScrollThumb(const SCROLLINFO& si, int track, int minThumb, int* start, int* length);
// Where the parts of a classic scroll bar in `r` lie: the arrow buttons at
// both ends, the track between them, and the thumb on the track while the
// bar can scroll (an enabled bar with something to scroll).
struct ScrollBarParts {
  RECT first{}, second{}, track{}, thumb{};
  bool hasThumb = false;
};
ScrollBarParts ScrollBarLayout(const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled);
// A classic scroll bar in `r`: arrow buttons at both ends, the track, and
// the thumb while the bar can scroll; greyed arrows and no thumb otherwise.
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled);

// Runs the calling thread's posted messages.
void PumpPosted();

// Windows across threads and processes (remote.cpp).
// A handle for a new window, unique among the processes of the system root.
HWND NewWindowHandle(const std::function<bool(uintptr_t)>& inUse);
// The directory of this process's windows that other threads and processes
// read: every window with its thread, top-level ones with class and title.
void PublishWindow(HWND h, bool topLevel, std::u16string_view cls, std::u16string_view title);
void PublishTitle(HWND h, std::u16string_view title);
void UnpublishWindow(HWND h);
// True (with the owning thread) for a window of this process; safe on any thread.
bool LocalWindowOwner(HWND h, DWORD* tid);
// Queues a message posted from any thread for the thread of its window (a
// message without a window: for the calling thread).
void InboxPost(const MSG& m);
// Queues a message for thread `tid`; false when that thread has no message
// queue (it never made a window nor looked at its queue).
bool InboxPostToThread(DWORD tid, const MSG& m);
// The thread serving a window of this process (0: none); a window whose
// thread has ended is taken over by the calling thread.
DWORD WindowThread(HWND h);
// Runs a message on thread `tid` and waits for its answer, answering what
// other threads send to the caller meanwhile; false when that thread has no
// queue.
bool SendToThread(DWORD tid, HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* result);
// Runs the messages other threads and processes sent to the calling thread
// and hands the posted ones to `post` (null: leaves them queued).  True when
// any came.
bool RunIncoming(const std::function<void(const MSG&)>& post);
// Waits up to `ms` (real time) for a message posted or sent to the calling
// thread.
bool WaitIncoming(DWORD ms);
// Another process's window: its process and thread.
bool RemoteWindow(HWND h, DWORD* pid, DWORD* tid);
// Posts or sends to another process's window; false when the handle is no
// window of a peer.  WM_COPYDATA carries its data; other messages carry
// their parameters as numbers.
bool RemotePost(HWND h, UINT m, WPARAM wp, LPARAM lp);
bool RemoteSend(HWND h, UINT m, WPARAM wp, LPARAM lp, DWORD timeoutMs, LRESULT* result);
// The first top-level window of a peer after `after` with the class and title.
HWND RemoteFind(HWND after, const char16_t* cls, const char16_t* title);
// A message to every top-level window of every peer: sent (each answering in
// turn; a peer silent past `timeoutMs` is passed over) or posted.
// WM_SETTINGCHANGE and WM_DEVMODECHANGE carry their text; other messages
// carry their parameters as numbers.
void RemoteBroadcast(bool sent, UINT m, WPARAM wp, LPARAM lp, DWORD timeoutMs);

// Answers a test left in the system root for programs it starts, and the
// record of what they showed (root_script.cpp).
bool TakeRootDialogAnswer(std::vector<vx::ui::Step>* steps);
bool TakeRootBoxAnswer(int* answer);
void RecordShownInRoot(const std::string& line);

// The built-in classes of the dialog manager and the controls.
void RegisterDialogClass();
void RegisterControlClasses();
// Templates handed over by address carry no size; they are read up to this.
constexpr size_t kIndirectTemplateLimit = 1 << 20;
// The bytes of a dialog template resource of a module.
bool DialogTemplateOf(HINSTANCE inst, LPCWSTR name, const BYTE** bytes, size_t* size);
struct TemplateInfo {
  DWORD style = 0;
  short cx = 0, cy = 0;
  std::u16string title;
  // The template's font (DS_SETFONT), in which its dialog units count.
  bool hasFont = false;
  WORD pointSize = 0;
  std::u16string face;
};
bool ReadTemplateInfo(const BYTE* bytes, size_t size, TemplateInfo* out);
// A modeless dialog from template bytes, with style bits forced on and off.
HWND CreateDialogFrom(HINSTANCE inst, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param,
                      DWORD styleOn, DWORD styleOff);

// Device contexts on a window: they paint into the backing bitmap of its
// top-level window, at the window's client (or window) origin, clipped to
// the part of it inside its ancestors.
HDC WindowDC(HWND h, bool client);

// a * b / c rounded half away from zero, as dialog units are scaled.
int Scale(int a, int b, int c);

// True when a command of a menu is enabled (false for unknown commands).
bool MenuCommandEnabled(HMENU menu, UINT command);
// Forgets scripted menu choices and menu records.
void ResetMenuScript();

// Text helpers.
std::u16string TextOf(const WCHAR* s);
int CopyText(const std::u16string& src, WCHAR* dst, int cch);

}  // namespace vx::user

namespace vx::comctl {
// Registers the common control classes (done with the desktop window).
void RegisterClasses();
}  // namespace vx::comctl


namespace vx::user {
// The property that marks a modeless dialog to be answered from the script
// when its program's message loop waits (AnswerWaitingDialog, dialog.cpp).
inline constexpr char16_t kAnswerWhenIdle[] = u"#vx.answerWhenIdle";
bool AnswerWaitingDialog();
}  // namespace vx::user

namespace vx::browser {
// The web browser control's window class (web_browser.cpp).
void RegisterBrowserClass();
}  // namespace vx::browser
