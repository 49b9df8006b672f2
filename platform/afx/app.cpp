// The application object, the command line and worker threads (the chain
// of resource modules is in afx_state).
#include <string>

#include "afx_state.h"
#include "afxwin.h"
#include "vx/process.h"
#include "vx/text.h"

namespace {

using vx::afx::g_app;

// Starts worker threads, shows message boxes and takes the program from its start to its exit
// code. The application object registers itself in g_app when constructed, so it must exist before
// AfxWinMain, which answers -1 without one. AfxWinMain then fills in its instance, command line
// and name, and calls InitInstance. FALSE from there goes straight to ExitInstance; otherwise Run
// pumps messages first.
struct ThreadStart {
  CWinThread* thread;
  AFX_THREADPROC proc;
  LPVOID param;
};

DWORD WINAPI ThreadMain(LPVOID p) {
  auto* start = static_cast<ThreadStart*>(p);
  CWinThread* thread = start->thread;
  const AFX_THREADPROC proc = start->proc;
  LPVOID param = start->param;
  // The new thread owns the start block, so its three values are copied out before it is freed.
  delete start;
  const UINT code = proc(param);
  // The flag is read only after proc has returned. When it is clear, the handle and the object are
  // left to whoever holds the pointer.
  if (thread->m_bAutoDelete) {
    CloseHandle(thread->m_hThread);
    delete thread;
  }
  return code;
}

}  // namespace

int AfxMessageBox(const char* text, UINT type, UINT) {
  HWND owner = g_app && g_app->m_pMainWnd ? g_app->m_pMainWnd->m_hWnd : nullptr;
  const std::u16string caption = vx::FromAnsi(g_app && g_app->m_pszAppName ? g_app->m_pszAppName : "");
  return MessageBoxW(owner, vx::FromAnsi(text ? text : "").c_str(), caption.c_str(), type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(textId);
  return AfxMessageBox(text, type, helpId);
}

void CCommandLineInfo::ParseParam(const char*, BOOL, BOOL) {}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security) {
  if (!proc) return nullptr;
  auto* thread = new CWinThread;
  auto* start = new ThreadStart{thread, proc, param};
  // Suspended until the object is filled in, so the thread sees its handle.
  thread->m_hThread = CreateThread(security, stackSize, ThreadMain, start, CREATE_SUSPENDED, &thread->m_nThreadID);
  if (!thread->m_hThread) {
    delete start;
    delete thread;
    return nullptr;
  }
  SetThreadPriority(thread->m_hThread, priority);
  // A caller that asked for CREATE_SUSPENDED resumes the thread itself; no other bit of
  // createFlags is used.
  if (!(createFlags & CREATE_SUSPENDED)) ResumeThread(thread->m_hThread);
  return thread;
}

CWinApp::CWinApp(const char* appName) : appName_(appName ? appName : "") {
  m_pszAppName = appName_;
  g_app = this;
}

CWinApp::~CWinApp() {
  // The test keeps a later application object registered when an earlier one is destroyed.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const std::vector<std::u16string> args = vx::SplitCommandLine(vx::FromAnsi(GetCommandLineA()));
  // Argument 0 is the program. "/a b" after it gives ParseParam("a", flag set), then
  // ParseParam("b", flag clear, last set).
  for (size_t i = 1; i < args.size(); ++i) {
    std::string a = vx::ToAnsi(args[i]);
    const bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
    if (flag) a.erase(0, 1);
    info.ParseParam(a.c_str(), flag, i + 1 == args.size());
  }
}

int CWinApp::Run() {
  MSG msg;
  // Without a main window the loop is skipped. GetMessageW answers 0 for WM_QUIT and -1 for an
  // error, and both end it.
  while (m_pMainWnd && m_pMainWnd->m_hWnd && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return ExitInstance();
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_hInstance = instance ? instance : GetModuleHandleW(nullptr);
  if (commandLine) {
    app->m_lpCmdLine = commandLine;
  } else {
    // The text after the program's name.
    const std::string line = GetCommandLineA();
    size_t at = 0;
    // A quoted program name may hold blanks. In "C:\a b\p.exe" /x the closing quote is at 13, so
    // at becomes 14, and skipping the blank leaves /x.
    if (!line.empty() && line[0] == '"') {
      const size_t close = line.find('"', 1);
      at = close == std::string::npos ? line.size() : close + 1;
    } else {
      at = line.find_first_of(" \t");
      if (at == std::string::npos) at = line.size();
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    app->m_lpCmdLine = line.substr(at);
  }
  if (!app->m_pszAppName || !*app->m_pszAppName) {
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off, and the name then stays empty.
    CString name = vx::ToAnsi(std::u16string(path, n < MAX_PATH ? n : 0));
    name = name.Mid(name.ReverseFind('\\') + 1);
    // A dot in first place is kept, so a name is never cut down to nothing.
    if (name.ReverseFind('.') > 0) name = name.Left(name.ReverseFind('.'));
    app->appName_ = name;
    // m_pszAppName points into appName_, so it is set again after each assignment.
    app->m_pszAppName = app->appName_;
  }
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
