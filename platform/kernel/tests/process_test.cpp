// Child processes: the exact command text, the whole exit code, waits,
// ending a child, and the handler that answers starts instead.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "vx/paths.h"
#include "vx/process.h"
#include "vx/security.h"
#include "vx/text.h"
#include "shellapi.h"
#include "windows.h"

namespace {

// The folder of the test programs, beside this test's program.
std::string ProgramsDir() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string p(self, n > 0 ? static_cast<size_t>(n) : 0);
  return p.substr(0, p.rfind('/')) + "/programs";
}

class Process : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    child_ = vx::WindowsPath(ProgramsDir() + "/vx_child_kernel") + u".exe";
    out_ = root_->path() + "/child.out";
    SetEnvironmentVariableW(u"CHILD_OUT", vx::FromUtf8(out_).c_str());
  }
  void TearDown() override {
    for (const char16_t* v : {u"CHILD_OUT", u"CHILD_HOW", u"CHILD_EXIT", u"CHILD_MUTEX", u"CHILD_MUTEX_TAKE"}) SetEnvironmentVariableW(v, nullptr);
    vx::SetProcessStartHandler({});
    KernelTest::TearDown();
  }
  // Starts `cmd` (the child's quoted path, then `args`) and answers its handle.
  HANDLE Start(const std::u16string& args, LPCWSTR dir = nullptr, LPVOID env = nullptr, DWORD flags = 0) {
    std::u16string cmd = u"\"" + child_ + u"\"" + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, flags, env, dir, &si, &pi)) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
  }
  static DWORD EndOf(HANDLE h) {
    EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    CloseHandle(h);
    return code;
  }
  std::vector<std::string> Report() {
    std::ifstream in(out_);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  std::u16string child_;
  std::string out_;
};

TEST(CommandLine, SplitsAsWindowsProgramsDo) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" /A", {u"C:\\Program Files\\x.exe", u"/A"}},
      {u"C:\\dir\\\"x\" y", {u"C:\\dir\\\"x\"", u"y"}},  // no backslash rules in the program name
      {u"p \"a b\"c  d", {u"p", u"a bc", u"d"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},           // 2n+1 backslashes: n and a quote
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},        // 2n backslashes: n, the quote closes
      {u"p a\\b\\\\c", {u"p", u"a\\b\\\\c"}},         // backslashes alone are kept
      {u"p \"say \"\"hi\"\"\"", {u"p", u"say \"hi\""}},
      {u"p \"\"", {u"p", u""}},
      {u"p %d%% \"100%\"", {u"p", u"%d%%", u"100%"}},
      {u"  ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(vx::SplitCommandLine(c.line), c.args) << vx::ToUtf8(c.line);
}

TEST_F(Process, ChildSeesItsCommandTextExactly) {
  const std::u16string tails[] = {
      u" /A \"Printer \\\"One\\\"\" /parwnd=0012ab3c",
      u" /S \"C:\\Drivers\\\\\" %d%%name%% 100%",
      u"   spaced\targs  \"\"  \"ünïcode 日本\" ",
  };
  for (const std::u16string& tail : tails) {
    HANDLE h = Start(tail);
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(EndOf(h), 0u);
    std::vector<std::string> lines = Report();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], vx::ToUtf8(u"\"" + child_ + u"\"" + tail));
    // The arguments main() gets are the Windows split of that text.
    std::vector<std::u16string> split = vx::SplitCommandLine(u"x" + tail);
    ASSERT_EQ(lines.size(), split.size() + 1) << vx::ToUtf8(tail);
    for (size_t i = 1; i < split.size(); ++i) EXPECT_EQ(lines[i], "[" + vx::ToUtf8(split[i]) + "]");
  }
}

TEST_F(Process, WholeExitCodeReachesTheParent) {
  struct Case {
    const char16_t* how;
    const char16_t* code;
    DWORD expect;
  } cases[] = {
      {u"return", u"0", 0},           {u"return", u"255", 255},         {u"return", u"1223", 1223},
      {u"return", u"-1", 0xFFFFFFFF}, {u"exit", u"1223", 1223},         {u"exit", u"4294967295", 0xFFFFFFFF},
      {u"exit", u"256", 256},
  };
  for (const Case& c : cases) {
    SetEnvironmentVariableW(u"CHILD_HOW", c.how);
    SetEnvironmentVariableW(u"CHILD_EXIT", c.code);
    HANDLE h = Start(u"");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(EndOf(h), c.expect) << vx::ToUtf8(c.how) << " " << vx::ToUtf8(c.code);
  }
}

TEST_F(Process, RunningChildIsWaitedForAndEnded) {
  SetEnvironmentVariableW(u"CHILD_HOW", u"wait");
  HANDLE h = Start(u"");
  ASSERT_NE(h, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, DWORD(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(h, 50), DWORD(WAIT_TIMEOUT));
  EXPECT_GT(GetProcessId(h), 0u);
  ASSERT_TRUE(TerminateProcess(h, 1));
  EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(TerminateProcess(h, 2));  // it has ended
  CloseHandle(h);
}

TEST_F(Process, FolderAndEnvironment) {
  MakeDir("work");
  // The folder given, and the variables of this process (set ones included).
  SetEnvironmentVariableW(u"CHILD_EXIT", u"7");
  EXPECT_EQ(EndOf(Start(u" a", u"C:\\work")), 7u);
  std::vector<std::string> lines = Report();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "cwd=C:\\work");

  // A block of its own: only those variables (and the platform's own).
  const std::string block = "CHILD_OUT=" + out_ + std::string(1, '\0') + "CHILD_EXIT=9" + std::string(2, '\0');
  std::vector<char> env(block.begin(), block.end());
  EXPECT_EQ(EndOf(Start(u" b", nullptr, env.data())), 9u);
  // The same as UTF-16.
  std::u16string wide = vx::FromUtf8(block);
  EXPECT_EQ(EndOf(Start(u" c", nullptr, wide.data(), CREATE_UNICODE_ENVIRONMENT)), 9u);
  EXPECT_EQ(Report().at(1), "[c]");
}

TEST_F(Process, ProgramByBareNameFromTheCurrentFolder) {
  ASSERT_TRUE(SetCurrentDirectoryW(vx::WindowsPath(ProgramsDir()).c_str()));
  std::u16string cmd = u"vx_child_kernel one";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  EXPECT_EQ(EndOf(pi.hProcess), 0u);
  EXPECT_EQ(Report().at(0), "vx_child_kernel one");
}

// A named mutex is one object for every process on the machine: a second
// program learns it exists, and once its last holder is gone (the parent
// closed it, the earlier child ended) it is made afresh.
TEST_F(Process, NamedMutexIsSeenByOtherProcesses) {
  for (const char* name : {"PARCELOR2_Mutex", "Local\\..\\odd/name .x"}) {
    SCOPED_TRACE(name);
    SetEnvironmentVariableW(u"CHILD_MUTEX", vx::FromUtf8(name).c_str());
    HANDLE mine = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(EndOf(Start(u"")), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE again = CreateMutexA(nullptr, FALSE, name);  // this process: as before
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(again);
    EXPECT_EQ(EndOf(Start(u"")), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ReleaseMutex(mine);
    CloseHandle(mine);
    EXPECT_EQ(EndOf(Start(u"")), static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Two lock files a name (its existence and its owner) and the gate, in a
  // folder only this user reaches.
  namespace fs = std::filesystem;
  const fs::path dir = root_->path() + "/names";
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);
}

// Ownership holds across processes: while this process owns the mutex, a
// waiting child times out; once it is released (the wait then sees it
// without a notice from this process), the child takes it.
TEST_F(Process, NamedMutexOwnershipHoldsAcrossProcesses) {
  SetEnvironmentVariableW(u"CHILD_MUTEX", u"Local\\VxStoreLock");
  HANDLE mine = CreateMutexW(nullptr, TRUE, u"Local\\VxStoreLock");
  ASSERT_NE(mine, nullptr);
  SetEnvironmentVariableW(u"CHILD_MUTEX_TAKE", u"50");
  EXPECT_EQ(EndOf(Start(u"")), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(mine, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // recursion stays
  ReleaseMutex(mine);
  ReleaseMutex(mine);
  EXPECT_EQ(EndOf(Start(u"")), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(mine, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ReleaseMutex(mine);
  CloseHandle(mine);
}

TEST_F(Process, StartsThatCannotRun) {
  MakeFile("plain.exe", "not a program");
  MakeFile("script.exe", "\x7f" "ELF garbage");
  chmod((drive_c_ + "/script.exe").c_str(), 0755);
  struct Case {
    const char16_t* app;
    const char16_t* dir;
    DWORD error;
  } cases[] = {
      {u"C:\\missing.exe", nullptr, ERROR_FILE_NOT_FOUND},
      {u"C:\\plain.exe", nullptr, ERROR_ACCESS_DENIED},
      {u"C:\\script.exe", nullptr, ERROR_BAD_EXE_FORMAT},
      {nullptr, u"C:\\no such folder", ERROR_DIRECTORY},
  };
  for (const Case& c : cases) {
    std::u16string cmd = c.app ? std::u16string(c.app) : u"\"" + child_ + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_FALSE(CreateProcessW(c.app, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, c.dir, &si, &pi));
    EXPECT_EQ(GetLastError(), c.error) << vx::ToUtf8(cmd);
  }
}

TEST_F(Process, HandlerAnswersStartsInstead) {
  std::vector<vx::ProcessStart> seen;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  vx::SetProcessStartHandler([&](const vx::ProcessStart& s) {
    seen.push_back(s);
    if (s.command_line.find(u"/deny") != std::u16string::npos) return vx::StartAnswer::Fail(ERROR_ACCESS_DENIED);
    if (s.command_line.find(u"/long") != std::u16string::npos)
      return vx::StartAnswer::StandIn(0, [release] {
        WaitForSingleObject(release, INFINITE);
        return DWORD(34);
      });
    return vx::StartAnswer::StandIn(1223);
  });
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = 0;  // hidden
  PROCESS_INFORMATION pi{};
  char cmd[] = "setwright64.exe /A \"Printer\" /parwnd=00001234";
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, "C:\\Temp", &si, &pi));
  CloseHandle(pi.hThread);
  EXPECT_EQ(EndOf(pi.hProcess), 1223u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command_line, u"setwright64.exe /A \"Printer\" /parwnd=00001234");
  EXPECT_EQ(seen[0].directory, u"C:\\Temp");
  EXPECT_TRUE(seen[0].show_given);
  EXPECT_EQ(seen[0].show, 0);

  char deny[] = "tool /deny";
  EXPECT_FALSE(CreateProcessA(nullptr, deny, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

  // A stand-in child that runs until released, or until ended.
  char run[] = "tool /long";
  for (bool end_it : {false, true}) {
    ASSERT_TRUE(CreateProcessA(nullptr, run, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30), DWORD(WAIT_TIMEOUT));
    if (end_it) {
      ASSERT_TRUE(TerminateProcess(pi.hProcess, 1));
      EXPECT_EQ(EndOf(pi.hProcess), 1u);
    } else {
      SetEvent(release);
      EXPECT_EQ(EndOf(pi.hProcess), 34u);
      ResetEvent(release);
    }
  }
  SetEvent(release);
  CloseHandle(release);

  // Without the handler the program runs.
  vx::SetProcessStartHandler({});
  SetEnvironmentVariableW(u"CHILD_EXIT", u"5");
  EXPECT_EQ(EndOf(Start(u"")), 5u);
}

// "runas" with an administrator's account consenting for the logged-on
// user: the program runs as that account, with its own name, SID, elevated
// token, profile and HKEY_CURRENT_USER; without the account it runs as the
// system root's user.
TEST_F(Process, ProgramsRunAsTheAccountTheyAreStartedUnder) {
  namespace fs = std::filesystem;
  const std::string who = root_->path() + "/who.out";
  SetEnvironmentVariableW(u"CHILD_WHO", vx::FromUtf8(who).c_str());
  ASSERT_TRUE(vx::SetCurrentUser("alice", "S-1-5-21-7-8-9-1001"));
  vx::SetSysSetting("user.admin", "none");
  struct Case {
    const char* account;
    const char* sid;
    const char* user;
    const char* user_sid;
    const char* elevated;
  } cases[] = {
      {"", "", "alice", "S-1-5-21-7-8-9-1001", "0"},
      {"setup", "S-1-5-21-7-8-9-500", "setup", "S-1-5-21-7-8-9-500", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    vx::SetSysSetting("shell.elevation.user", c.account);
    vx::SetSysSetting("shell.elevation.sid", c.sid);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"runas";
    info.lpFile = child_.c_str();
    ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();
    EXPECT_EQ(EndOf(info.hProcess), 0u);
    std::ifstream in(who);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("user=") + c.user, std::string("sid=") + c.user_sid,
                                               std::string("elevated=") + c.elevated,
                                               std::string("profile=C:\\Users\\") + c.user}));
    // Its HKEY_CURRENT_USER is the account's own.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, (std::string(c.user_sid) + "\\Software\\VxChild").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR value[64] = {};
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"who", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    EXPECT_EQ(vx::ToUtf8(value), c.user);
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_USERS, vx::FromUtf8(std::string(c.user_sid) + "\\Software\\VxChild").c_str());
  }
  // A logon to an account the root knows, with its password (no logon
  // handler): the program runs as that account.
  vx::SetSysSetting("shell.elevation.user", "");
  ASSERT_TRUE(vx::AddLogonAccount(u"Setup", "S-1-5-21-7-8-9-1107", u"S3cret pass"));
  EXPECT_EQ(vx::SysSetting("logon.setup.key", "").find("S3cret"), std::string::npos);
  struct Logon {
    const char16_t* user;
    const char16_t* password;
    DWORD error;
  } logons[] = {
      {u"setup", u"S3cret pass", 0},
      {u"setup", u"S3cret", ERROR_LOGON_FAILURE},
      {u"setup", u"", ERROR_LOGON_FAILURE},
      {u"other", u"S3cret pass", ERROR_LOGON_FAILURE},
  };
  for (const Logon& l : logons) {
    SCOPED_TRACE(vx::ToUtf8(std::u16string(l.user) + u"/" + l.password));
    fs::remove(who);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string cmd = u"\"" + child_ + u"\"";
    const BOOL ok = CreateProcessWithLogonW(l.user, u"CORP", l.password, LOGON_WITH_PROFILE, nullptr, cmd.data(), 0,
                                            nullptr, nullptr, &si, &pi);
    if (l.error) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), l.error);
      continue;
    }
    ASSERT_TRUE(ok) << GetLastError();
    CloseHandle(pi.hThread);
    EXPECT_EQ(EndOf(pi.hProcess), 0u);
    std::ifstream in(who);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "user=setup");
    EXPECT_EQ(second, "sid=S-1-5-21-7-8-9-1107");
  }
  // This process stays the system root's user.
  WCHAR name[64] = {};
  DWORD n = 64;
  ASSERT_TRUE(GetUserNameW(name, &n));
  EXPECT_EQ(vx::ToUtf8(name), "alice");
  SetEnvironmentVariableW(u"CHILD_WHO", nullptr);
}

}  // namespace
