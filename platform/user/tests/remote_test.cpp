// Windows across programs sharing one system root: a child finds its
// parent's window and reports to it with WM_COPYDATA and posted messages, a
// parent finds and drives a child's window, and the socket folder that
// carries it all stays private to the user.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ui_fixture.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"

namespace {

using vx::test::UiTest;

std::u16string ChildPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string p(self, n > 0 ? static_cast<size_t>(n) : 0);
  return vx::WindowsPath(p.substr(0, p.rfind('/')) + "/programs/vx_child_window") + u".exe";
}

std::u16string Hex(HWND h) {
  char buf[16];
  snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(h)));
  return vx::FromUtf8(buf);
}

PROCESS_INFORMATION Start(const std::u16string& args) {
  std::u16string cmd = u"\"" + ChildPath() + u"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  EXPECT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  if (pi.hThread) CloseHandle(pi.hThread);
  return pi;
}

DWORD ExitCodeOf(HANDLE process) {
  EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// What reached the report window, and on which thread.
struct Received {
  std::vector<std::string> log;
  std::vector<DWORD> threads;
};
Received g_received;

void Record(UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
    std::string text(static_cast<const char*>(cds->lpData), cds->cbData);
    g_received.log.push_back("data " + std::to_string(cds->dwData) + " [" + text.c_str() + "] " +
                             std::to_string(cds->cbData));
  } else {
    g_received.log.push_back("post " + std::to_string(wp) + " " + std::to_string(lp));
  }
  g_received.threads.push_back(GetCurrentThreadId());
}

LRESULT CALLBACK SinkProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA || m == WM_USER + 10) {
    Record(m, wp, lp);
    return m == WM_COPYDATA ? 77 : 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

class CrossProcess : public UiTest {
 protected:
  CrossProcess() { g_received = {}; }
};

// Sent messages go before posted ones, so the post may come after either
// send: the report compares in the order of the sends, the post anywhere.
const std::vector<std::string> kReport = {"data 100 [step 3 done] 12", "data 110 [] 0", "post 5 2"};
std::vector<std::string> SendsThenPosts(std::vector<std::string> log) {
  std::stable_partition(log.begin(), log.end(), [](const std::string& l) { return l.rfind("data", 0) == 0; });
  return log;
}

TEST_F(CrossProcess, ChildFindsParentWindowAndReportsToIt) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SinkProc;
  wc.lpszClassName = u"VxReportSink";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND sink = Keep(CreateWindowExW(0, u"VxReportSink", u"Progress", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr));
  ASSERT_TRUE(sink);
  // Programs hand window handles on as 8 hex digits.
  EXPECT_LE(reinterpret_cast<uintptr_t>(sink), 0xFFFFFFFFu);
  PROCESS_INFORMATION pi = Start(u"report " + Hex(sink));
  ASSERT_TRUE(pi.hProcess);
  // The parent's thread pumps while it waits for the child.
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 20000, QS_ALLINPUT);
    ASSERT_NE(r, WAIT_TIMEOUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (r == WAIT_OBJECT_0) break;
  }
  // The child ends with the parent's answer to its first WM_COPYDATA.
  EXPECT_EQ(ExitCodeOf(pi.hProcess), 77u);
  EXPECT_EQ(SendsThenPosts(g_received.log), kReport);
  for (DWORD t : g_received.threads) EXPECT_EQ(t, GetCurrentThreadId());
}

INT_PTR CALLBACK ProgressDlgProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: {
      // A worker starts the child with the dialog's handle, waits for it and
      // tells the dialog how it ended.
      std::thread([h] {
        PROCESS_INFORMATION pi = Start(u"report " + Hex(h));
        DWORD code = pi.hProcess ? ExitCodeOf(pi.hProcess) : 1000;
        PostMessageW(h, WM_USER + 1, code, 0);
      }).detach();
      return TRUE;
    }
    case WM_COPYDATA:
    case WM_USER + 10:
      Record(m, wp, lp);
      SetWindowLongPtrW(h, DWLP_MSGRESULT, m == WM_COPYDATA ? 77 : 0);
      return TRUE;
    case WM_USER + 1: EndDialog(h, static_cast<INT_PTR>(wp)); return TRUE;
  }
  return FALSE;
}

TEST_F(CrossProcess, ChildReportsReachModalDialogWhileWorkerWaits) {
  vx::test::DlgBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 60, u"Progress");
  b.Button(IDCANCEL, BS_PUSHBUTTON, 70, 40, 50, 14, u"Cancel");
  vx::ui::AnswerDialog({vx::ui::RunUntilEnded(20000)});
  INT_PTR r = DialogBoxIndirectParamW(nullptr, b.Build(), nullptr, ProgressDlgProc, 0);
  EXPECT_EQ(r, 77);
  EXPECT_EQ(SendsThenPosts(g_received.log), kReport);
  for (DWORD t : g_received.threads) EXPECT_EQ(t, GetCurrentThreadId());
}

TEST_F(CrossProcess, ParentFindsAndDrivesChildWindow) {
  PROCESS_INFORMATION pi = Start(u"serve");
  ASSERT_TRUE(pi.hProcess);
  HWND child = nullptr;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(child = FindWindowW(u"VxChildWnd", nullptr)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(child);
  EXPECT_EQ(FindWindowW(u"VxChildWnd", u"child"), child);  // titles compare without case
  EXPECT_EQ(FindWindowW(nullptr, u"Child"), child);
  EXPECT_EQ(FindWindowW(u"VxChildWnd", u"Other"), nullptr);
  EXPECT_TRUE(IsWindow(child));
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(child, &pid), 0u);
  EXPECT_EQ(pid, pi.dwProcessId);
  BYTE bytes[] = {1, 2, 3, 250};
  COPYDATASTRUCT cds{7, sizeof bytes, bytes};
  EXPECT_EQ(SendMessageW(child, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 256);
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(child, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_BLOCK, 5000, &answer));
  EXPECT_EQ(answer, 256u);
  EXPECT_TRUE(PostMessageW(child, WM_CLOSE, 0, 0));
  EXPECT_EQ(ExitCodeOf(pi.hProcess), 0u);
  // Gone with its program: no longer a window, and messages to it fail.
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(PostMessageW(child, WM_CLOSE, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(FindWindowW(u"VxChildWnd", nullptr), nullptr);
}

// A broadcast reaches the top-level windows of every program on the root:
// the sent WM_WININICHANGE with its section name, then a posted message.
LRESULT CALLBACK SettingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SETTINGCHANGE) {
    g_received.log.push_back("setting " + vx::ToUtf8(lp ? reinterpret_cast<LPCWSTR>(lp) : u"-"));
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

TEST_F(CrossProcess, BroadcastReachesEveryProgramsWindows) {
  PROCESS_INFORMATION pi = Start(u"serve");
  ASSERT_TRUE(pi.hProcess);
  WNDCLASSW wc{};
  wc.lpfnWndProc = SettingProc;
  wc.lpszClassName = u"VxSettingSink";
  RegisterClassW(&wc);
  HWND own = CreateWindowExW(0, u"VxSettingSink", u"Own", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(own);
  HWND child = nullptr;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(child = FindWindowW(u"VxChildWnd", nullptr)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(child);

  DWORD_PTR answer = 1;
  char section[] = "windows";
  EXPECT_TRUE(SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section), SMTO_NORMAL,
                                  1000, &answer));
  EXPECT_EQ(FindWindowW(u"VxChildWnd", u"windows"), child);  // done by the time the broadcast returns
  EXPECT_EQ(g_received.log, std::vector<std::string>{"setting windows"});
  SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(FindWindowW(u"VxChildWnd", u"no text"), child);
  SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(u"VX-C Series"), SMTO_ABORTIFHUNG,
                      5000, nullptr);
  EXPECT_EQ(FindWindowW(u"VxChildWnd", u"VX-C Series"), child);

  EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_USER + 20, 3, 0));
  until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (FindWindowW(u"VxChildWnd", u"posted 3") != child && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(FindWindowW(u"VxChildWnd", u"posted 3"), child);
  DestroyWindow(own);
  EXPECT_TRUE(PostMessageW(child, WM_CLOSE, 0, 0));
  EXPECT_EQ(ExitCodeOf(pi.hProcess), 0u);
}

// The socket folder: made private, and refused when anyone else could reach
// it or when it leads elsewhere.
TEST_F(CrossProcess, SocketFolderIsPrivateToTheUser) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    void (*prepare)(const std::string& folder, const std::string& root);
    bool listens;
  };
  const Case cases[] = {
      {"fresh", [](const std::string&, const std::string&) {}, true},
      {"open to others",
       [](const std::string& f, const std::string&) {
         mkdir(f.c_str(), 0700);
         chmod(f.c_str(), 0777);
       },
       false},
      {"link",
       [](const std::string& f, const std::string& root) {
         std::string target = root + "/elsewhere";
         mkdir(target.c_str(), 0700);
         symlink(target.c_str(), f.c_str());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx::test::TempSysRoot root;
    std::string folder = root.path() + "/windows";
    c.prepare(folder, root.path());
    HWND h = CreateWindowExW(0, u"Static", u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    int sockets = 0;
    for (const std::string& dir : {folder, root.path() + "/elsewhere"}) {
      std::error_code ec;
      for (auto& e : fs::directory_iterator(dir, ec))
        if (fs::is_socket(e.symlink_status())) ++sockets;
    }
    EXPECT_EQ(sockets, c.listens ? 1 : 0);
    if (c.listens) {
      struct stat st;
      ASSERT_EQ(lstat(folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    DestroyWindow(h);
  }
}

}  // namespace
