// The window tree, data slots, geometry, the posted queue, timers on the
// virtual clock, environment settings and painting into the backing bitmap.
#include <atomic>
#include <map>
#include <thread>

#include "ui_fixture.h"
#include "../../sysroot/sysdb.h"
#include "vx/gdi_surface.h"
#include "winuser_params.h"
#include "vx/text.h"

using vx::test::DlgBuilder;
using vx::test::Log;
using vx::test::UiTest;

namespace {

std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

LRESULT CALLBACK TracingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_DESTROY && m != WM_NCDESTROY && m != WM_TIMER && m != WM_USER) return DefWindowProcW(h, m, wp, lp);
  WCHAR name[32];
  GetWindowTextW(h, name, 32);
  std::string n = vx::ToUtf8(name);
  if (m == WM_DESTROY) Trace().push_back("destroy " + n);
  if (m == WM_NCDESTROY) Trace().push_back("ncdestroy " + n);
  if (m == WM_TIMER) Trace().push_back("timer " + n + " " + std::to_string(wp) + " @" + std::to_string(vx::ui::Now()));
  if (m == WM_USER) Trace().push_back("user " + n + " " + std::to_string(wp));
  return DefWindowProcW(h, m, wp, lp);
}

ATOM RegisterTracing() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TracingProc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = u"Tracing";
  ATOM a = RegisterClassExW(&wc);
  return a ? a : 1;  // already registered by an earlier test
}

HWND Make(const char16_t* name, HWND parent, DWORD style, int x = 0, int y = 0, int cx = 50, int cy = 50,
          int id = 0) {
  return CreateWindowExW(0, u"Tracing", name, style | ((style & WS_CHILD) ? 0 : WS_POPUP), x, y, cx, cy, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

class WindowTest : public UiTest {
 protected:
  WindowTest() {
    RegisterTracing();
    Trace().clear();
  }
};

TEST_F(WindowTest, DestroyOrderAndTree) {
  HWND top = Keep(Make(u"top", nullptr, WS_VISIBLE, 10, 20, 200, 100));
  HWND a = Make(u"a", top, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, 1);
  HWND b = Make(u"b", top, WS_CHILD, 0, 0, 50, 50, 2);
  HWND a1 = Make(u"a1", a, WS_CHILD, 0, 0, 10, 10, 3);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetAncestor(a1, GA_ROOT), top);
  EXPECT_EQ(GetParent(a1), a);
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_EQ(GetDlgItem(top, 2), b);
  // Moving a window to the bottom of its siblings changes GetWindow order.
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  // A popup created with a parent is owned by it, not its child.
  HWND owned = Make(u"owned", a, WS_POPUP);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  EXPECT_EQ(GetParent(owned), top);
  Trace().clear();
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"destroy owned", "ncdestroy owned", "destroy top", "destroy b",
                                               "destroy a", "destroy a1", "ncdestroy b", "ncdestroy a1",
                                               "ncdestroy a", "ncdestroy top"}));
  for (HWND h : {top, a, b, a1, owned}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, DataSlotsAndGeometry) {
  HWND top = Keep(Make(u"top", nullptr, WS_POPUP | WS_BORDER, 100, 50, 202, 102));
  HWND c = Make(u"c", top, WS_CHILD, 10, 20, 30, 40, 7);
  EXPECT_EQ(SetWindowLongPtrW(c, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(c, GWLP_USERDATA), 1234);
  EXPECT_EQ(SetWindowLongPtrW(c, 8, -5), 0);  // class extra bytes
  EXPECT_EQ(GetWindowLongPtrW(c, 8), -5);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(c, 9), 0);  // past the 16 extra bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongW(c, GWL_ID), 7);
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 100 + 1 + 10);  // a one-pixel border around the parent's client area
  EXPECT_EQ(r.top, 50 + 1 + 20);
  GetClientRect(top, &r);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 100);
  POINT p{5, 5};
  ClientToScreen(c, &p);
  EXPECT_EQ(p.x, 116);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 15);
  POINT q{0, 0};
  EXPECT_EQ(MapWindowPoints(c, top, &q, 1), MAKELONG(10, 20));
  MoveWindow(c, 1, 2, 3, 4, FALSE);
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_EQ(FindWindowW(u"Tracing", u"top"), top);
  EXPECT_EQ(FindWindowW(u"TRACING", u"nothing"), nullptr);
}

TEST_F(WindowTest, PostedMessagesWaitForThePump) {
  HWND w = Keep(Make(u"w", nullptr, 0));
  PostMessageW(w, WM_USER, 1, 0);
  PostMessageW(w, WM_USER, 2, 0);
  EXPECT_TRUE(Trace().empty());
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 1u);
  vx::ui::PumpMessages();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"user w 1", "user w 2"}));
  // Messages for a window that goes away are dropped with it.
  PostMessageW(w, WM_USER, 3, 0);
  DestroyWindow(w);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
  // A message loop waits for its timers on the virtual clock.
  HWND t = Keep(Make(u"t", nullptr, 0));
  SetTimer(t, 9, 500, nullptr);
  DWORD before = vx::ui::Now();
  ASSERT_TRUE(GetMessageW(&m, t, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(vx::ui::Now(), before + 500);
  // With nothing left to come (for this filter), GetMessage ends the loop
  // rather than wait.
  EXPECT_FALSE(GetMessageW(&m, nullptr, WM_USER, WM_USER));
  KillTimer(t, 9);
  PostQuitMessage(3);
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
}

TEST_F(WindowTest, ThreadMessagesReachTheWindowThreadOnly) {
  Keep(Make(u"w", nullptr, 0));  // this thread now runs windows
  const DWORD self = GetCurrentThreadId();
  DWORD refused = 0;
  BOOL otherAnswer = TRUE;
  std::thread worker([&] {
    // A worker posts progress to the window thread; its own thread has no
    // queue to post to.
    PostThreadMessageA(self, WM_USER + 10, 7, 3);
    otherAnswer = PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    refused = GetLastError();
  });
  worker.join();
  EXPECT_FALSE(otherAnswer);
  EXPECT_EQ(refused, static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 10));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(m.lParam, 3);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostThreadMessageW(0, WM_USER, 0, 0));
}

std::vector<std::string>* g_procTicks;
void CALLBACK TickProc(HWND, UINT, UINT_PTR id, DWORD time) {
  g_procTicks->push_back("proc " + std::to_string(id) + " @" + std::to_string(time));
}

TEST_F(WindowTest, TimersFireOnTheVirtualClock) {
  HWND w = Keep(Make(u"w", nullptr, 0));
  std::vector<std::string> ticks;
  g_procTicks = &ticks;
  DWORD start = vx::ui::Now();
  ASSERT_TRUE(SetTimer(w, 5, 100, nullptr));
  UINT_PTR id = SetTimer(nullptr, 0, 150, TickProc);
  ASSERT_NE(id, 0u);
  vx::ui::AdvanceClock(99);
  EXPECT_TRUE(Trace().empty());
  vx::ui::AdvanceClock(251);  // up to start + 350
  auto at = [start](int ms) { return " @" + std::to_string(start + ms); };
  EXPECT_EQ(Trace(), (std::vector<std::string>{"timer w 5" + at(100), "timer w 5" + at(200), "timer w 5" + at(300)}));
  EXPECT_EQ(ticks, (std::vector<std::string>{"proc " + std::to_string(id) + at(150),
                                             "proc " + std::to_string(id) + at(300)}));
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
  EXPECT_TRUE(KillTimer(nullptr, id));
  vx::ui::AdvanceClock(1000);
  EXPECT_EQ(Trace().size(), 3u);
  EXPECT_EQ(ticks.size(), 2u);
  // A destroyed window's timers stop with it.
  HWND v = Make(u"v", nullptr, 0);
  SetTimer(v, 1, 10, nullptr);
  DestroyWindow(v);
  vx::ui::AdvanceClock(100);
  EXPECT_EQ(Trace().size(), 5u);  // destroy, ncdestroy; no ticks
}

TEST_F(WindowTest, KeyStatesMetricsAndColoursAreSettings) {
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  vx::ui::SetKeyState(VK_LCONTROL, true);
  vx::ui::SetKeyState(VK_CAPITAL, false, true);
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_LCONTROL) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_RCONTROL) & 0x8000);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  EXPECT_EQ(keys[VK_LCONTROL], 0x80);
  EXPECT_EQ(keys[VK_LSHIFT], 0);
  // They live in the system root, so another process sharing it agrees.
  EXPECT_EQ(vx::SysSetting("ui.key." + std::to_string(VK_LCONTROL), ""), std::to_string(0x8000));

  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  vx::ui::SetSystemMetric(SM_CXVSCROLL, 21);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 21);

  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  HBRUSH before = GetSysColorBrush(COLOR_HIGHLIGHT);
  vx::ui::SetSysColorSetting(COLOR_HIGHLIGHT, RGB(1, 2, 3));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(1, 2, 3));
  HBRUSH after = GetSysColorBrush(COLOR_HIGHLIGHT);
  EXPECT_NE(before, after);
  LOGBRUSH lb{};
  ASSERT_TRUE(GetObjectW(after, sizeof lb, &lb));
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));

  // The work area: the screen above a task bar, or the one set; a damaged
  // setting and other actions leave it alone.
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(work.bottom, GetSystemMetrics(SM_CYSCREEN) - 40);
  vx::ui::SetWorkArea({0, 30, 800, 600});
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.top, 30);
  EXPECT_EQ(work.right, 800);
  vx::SetSysSetting("ui.workarea", "5,5,1");
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.top, 0);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoW(0x0001, 0, &work, 0));
}

TEST_F(UiTest, ADialogPaintsWhatAPersonRecognises) {
  DlgBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 160, 80, u"Picture");
  b.Static(10, SS_LEFT, 5, 5, 40, 8, u"Copies:")
      .Edit(11, 0, 50, 4, 60, 12)
      .Button(12, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 25, 80, 10, u"Collate")
      .Button(13, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 40, 80, 10, u"Reverse")
      .Button(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 105, 60, 50, 14, u"OK");
  HWND dlg = Open(b);
  CheckDlgButton(dlg, 12, BST_CHECKED);
  HBITMAP surface = vx::ui::PaintWindow(dlg);
  ASSERT_NE(surface, nullptr);
  vx::gdi::Image img;
  ASSERT_TRUE(vx::gdi::Snapshot(surface, img));
  RECT wr;
  GetWindowRect(dlg, &wr);
  ASSERT_EQ(img.width, wr.right - wr.left);
  auto at = [&](HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return img.pixels[static_cast<size_t>((p.y - wr.top) * img.width + (p.x - wr.left))];
  };
  auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  // The dialog's face, the edit's white box and the caption bar.
  EXPECT_EQ(at(dlg, 2, 60), static_cast<uint32_t>(rgb(GetSysColor(COLOR_BTNFACE))));
  EXPECT_EQ(at(GetDlgItem(dlg, 11), 3, 3), 0xFFFFFFu);
  POINT cap{wr.left + 40, wr.top + 8};
  EXPECT_NE(img.pixels[static_cast<size_t>((cap.y - wr.top) * img.width + (cap.x - wr.left))],
            static_cast<uint32_t>(rgb(GetSysColor(COLOR_BTNFACE))));
  // Dark pixels in the checked box only, and some text in the static.
  auto darkIn = [&](HWND h, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        uint32_t p = at(h, x, y);
        if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++n;
      }
    return n;
  };
  RECT box12, box13, label;
  GetClientRect(GetDlgItem(dlg, 12), &box12);
  GetClientRect(GetDlgItem(dlg, 13), &box13);
  GetClientRect(GetDlgItem(dlg, 10), &label);
  int top12 = (box12.bottom - 13) / 2, top13 = (box13.bottom - 13) / 2;
  EXPECT_GT(darkIn(GetDlgItem(dlg, 12), RECT{2, top12 + 2, 11, top12 + 11}), 5);
  EXPECT_EQ(darkIn(GetDlgItem(dlg, 13), RECT{2, top13 + 2, 11, top13 + 11}), 0);
  EXPECT_GT(darkIn(GetDlgItem(dlg, 10), label), 5);
}

// A multi-line edit with a tab stop lines the text after each tab up at the
// stop, whatever the length before it; without stops tabs stay spaces.
TEST_F(UiTest, AnEditLinesTabbedTextUpAtItsStops) {
  DlgBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 200, 80, u"Tabs");
  b.Edit(11, ES_MULTILINE | ES_READONLY, 5, 5, 180, 40);
  HWND dlg = Open(b);
  HWND edit = GetDlgItem(dlg, 11);
  SetWindowTextW(edit, u"Core\t: 1\r\nSub-version\t: 2");
  int stop = 60;
  ASSERT_TRUE(SendMessageW(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
  HDC dc = GetDC(edit);
  auto recorder = vx::gdi::StartRecording(dc);
  SendMessageW(edit, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  std::map<std::u16string, LONG> x;
  for (const vx::gdi::Call &c : recorder->calls)
    if (!c.text.empty() && !c.args.empty()) x[c.text] = c.args[0];
  ReleaseDC(edit, dc);
  ASSERT_TRUE(x.count(u": 1") && x.count(u": 2") && x.count(u"Core")) << x.size();
  RECT units{0, 0, 60, 0};
  MapDialogRect(dlg, &units);
  EXPECT_EQ(x[u": 1"], x[u": 2"]);
  EXPECT_EQ(x[u": 1"] - x[u"Core"], units.right);
}

}  // namespace

namespace {

std::atomic<DWORD> g_ranOn{0};
std::atomic<int> g_posted{0};
HWND g_mainWindow = nullptr;

// A window of the worker thread: answers on the thread it runs on, and asks
// the main thread's window back while the main thread waits for it.
LRESULT CALLBACK WorkerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 1) {
    g_ranOn = GetCurrentThreadId();
    WCHAR text[16] = {};
    SendMessageW(g_mainWindow, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
    return text[0] == u'm' ? 42 : -1;
  }
  if (m == WM_USER + 3) {
    g_posted = static_cast<int>(wp);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

}  // namespace

TEST_F(WindowTest, WindowsBelongToTheThreadThatMadeThem) {
  g_mainWindow = Keep(Make(u"main", nullptr, 0));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WorkerProc;
  wc.lpszClassName = u"WorkerWindow";
  RegisterClassExW(&wc);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> workerId{0};
  std::atomic<int> wakes{0};
  std::thread worker([&] {
    workerId = GetCurrentThreadId();
    window = CreateWindowExW(0, u"WorkerWindow", u"worker", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                             nullptr, nullptr);
    SetEvent(ready);
    // The worker sleeps until its stop event or a message comes.
    for (;;) {
      DWORD r = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
      if (r == WAIT_OBJECT_0) break;
      ++wakes;
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    DestroyWindow(window);
  });
  ASSERT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
  HWND w = window;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(w, nullptr), workerId.load());
  EXPECT_EQ(GetWindowThreadProcessId(g_mainWindow, nullptr), GetCurrentThreadId());

  // A message sent from here runs on the worker, which may send back.
  EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 42);
  EXPECT_EQ(g_ranOn.load(), workerId.load());
  // Text set from here is set by the window's own thread.
  EXPECT_TRUE(SetWindowTextW(w, u"renamed"));
  WCHAR text[16] = {};
  GetWindowTextW(w, text, 16);
  EXPECT_EQ(std::u16string(text), u"renamed");

  // A posted message wakes the worker and goes to its queue, not this one.
  ASSERT_TRUE(PostMessageW(w, WM_USER + 3, 7, 0));
  for (int i = 0; i < 500 && g_posted != 7; ++i) Sleep(2);
  EXPECT_EQ(g_posted.load(), 7);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, w, 0, 0, PM_NOREMOVE));
  // Each thread has its own queue: a thread message reaches the worker.
  EXPECT_TRUE(PostThreadMessageW(workerId, WM_NULL, 0, 0));

  SetEvent(stop);
  worker.join();
  EXPECT_GE(wakes.load(), 1);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(IsWindow(g_mainWindow));
  CloseHandle(ready);
  CloseHandle(stop);
  UnregisterClassW(u"WorkerWindow", nullptr);
}
