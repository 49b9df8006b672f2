// Starting programs elevated ("runas") and under another account, and the
// ANSI forms of the shell's opener.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "shellapi.h"
#include "temp_sysroot.h"
#include "vx/process.h"
#include "vx/shell.h"
#include "vx/sysroot.h"
#include "windows.h"

namespace {

class Elevation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(vx::SysRootDriveC() + "/setup.exe") << "x";
    vx::SetProcessStartHandler([this](const vx::ProcessStart& s) {
      starts_.push_back(s);
      // The 7 comes back as the exit code that the consent case reads from the process handle.
      return vx::StartAnswer::StandIn(7);
    });
  }
  // The start handler captures this fixture and is stored outside it, so it has to be cleared
  // before the fixture is destroyed; a later start would otherwise push into a dead starts_.
  void TearDown() override {
    vx::SetProcessStartHandler({});
    vx::SetElevationHandler({});
    vx::SetLogonHandler({});
  }
  vx::test::TempSysRoot root_;
  std::vector<vx::ProcessStart> starts_;
};

TEST_F(Elevation, RunasStartsElevatedOnlyWithConsent) {
  struct Case {
    const char* name;
    const char* file;
    const char* setting;
    BOOL ok;
    DWORD error;
  };
  const Case cases[] = {
      {"consent", "C:\\setup.exe", "", TRUE, 0},
      {"refused", "C:\\setup.exe", "deny", FALSE, ERROR_CANCELLED},
      {"missing program", "C:\\absent.exe", "", FALSE, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one log, so it is emptied first. Without this the refused case would still
    // see the start made by the consent case.
    starts_.clear();
    vx::SetSysSetting("shell.elevation", c.setting);
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // SEE_MASK_NOCLOSEPROCESS makes the call hand back hProcess, which the test must then close
    // itself. SEE_MASK_FLAG_NO_UI keeps the failing cases from raising an error box.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "runas";
    info.lpFile = c.file;
    info.lpParameters = "/A \"x y\"";
    info.nShow = SW_SHOWNORMAL;
    SetLastError(0);
    EXPECT_EQ(ShellExecuteExA(&info), c.ok);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_TRUE(starts_.empty());
      EXPECT_EQ(info.hProcess, nullptr);
      continue;
    }
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_TRUE(starts_[0].elevated);
    // The program path gains quotes while the parameters follow after one space as given, with
    // their own quotes untouched.
    EXPECT_EQ(starts_[0].command_line, u"\"C:\\setup.exe\" /A \"x y\"");
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(info.hProcess);
  }
}

// The verb is spelled RunAs here and runas in the table above, and both must take the elevation
// path. A handler answering false ends in ERROR_CANCELLED with nothing started, the same result as
// the "deny" setting.
TEST_F(Elevation, HandlerDecidesOverTheSetting) {
  std::vector<std::u16string> asked;
  vx::SetElevationHandler([&](const vx::ShellRequest& r) {
    asked.push_back(r.file);
    return false;
  });
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.lpVerb = u"RunAs";
  info.lpFile = u"C:\\setup.exe";
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  EXPECT_EQ(asked, std::vector<std::u16string>{u"C:\\setup.exe"});
  EXPECT_TRUE(starts_.empty());
}

TEST_F(Elevation, LogonHandlerDecidesAndSeesThePassword) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::u16string cmd = u"\"C:\\setup.exe\" /U";
  // No handler: the machine knows no password.
  EXPECT_FALSE(CreateProcessWithLogonW(u"admin", u".", u"pw", LOGON_WITH_PROFILE, nullptr, cmd.data(), 0x04000A10,
                                       nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOGON_FAILURE));
  // A nonzero answer from the logon handler must arrive unchanged as the last error. Three
  // different codes are tried, so a fixed ERROR_LOGON_FAILURE would not pass.
  for (DWORD error : {DWORD(ERROR_LOGON_FAILURE), DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_SERVICE_ALREADY_RUNNING)}) {
    vx::SetLogonHandler([error](const vx::LogonRequest&) { return error; });
    EXPECT_FALSE(CreateProcessWithLogonW(u"admin", u".", u"pw", LOGON_WITH_PROFILE, nullptr, cmd.data(), 0, nullptr,
                                         nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), error);
  }
  EXPECT_TRUE(starts_.empty());
  std::optional<vx::LogonRequest> seen;
  std::u16string password;
  vx::SetLogonHandler([&](const vx::LogonRequest& r) {
    seen = r;
    // The password gets its own copy while the handler runs, so the later check does not depend on
    // what the request refers to after the call.
    password = std::u16string(r.password);
    // Zero means the logon is accepted, and the start then goes on to the process handler with the
    // user name attached.
    return DWORD{0};
  });
  ASSERT_TRUE(CreateProcessWithLogonW(u"admin", u"PC", u"s3cret", LOGON_WITH_PROFILE, nullptr, cmd.data(), 0, nullptr,
                                      nullptr, &si, &pi));
  EXPECT_EQ(seen->user, u"admin");
  EXPECT_EQ(seen->domain, u"PC");
  EXPECT_EQ(password, u"s3cret");
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].user, u"admin");
  EXPECT_EQ(starts_[0].command_line, cmd);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(Elevation, AnsiOpenGoesToTheShellHandler) {
  std::vector<vx::ShellRequest> seen;
  vx::SetShellExecuteHandler([&](const vx::ShellRequest& r) {
    seen.push_back(r);
    return INT_PTR{42};
  });
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "C:\\log.txt", nullptr, "C:\\", SW_SHOWNORMAL)),
            42);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.lpFile = "C:\\log2.txt";
  EXPECT_TRUE(ShellExecuteExA(&info));
  // TearDown does not clear this handler, and it captures the local vector by reference, so it
  // must go before the test returns. Clearing it ahead of the first ASSERT covers an early exit
  // too.
  vx::SetShellExecuteHandler(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].verb, u"open");
  EXPECT_EQ(seen[0].file, u"C:\\log.txt");
  EXPECT_EQ(seen[0].directory, u"C:\\");
  // The second call left lpVerb null, which reaches the handler as an empty string.
  EXPECT_EQ(seen[1].verb, u"");
  EXPECT_EQ(seen[1].file, u"C:\\log2.txt");
}

}  // namespace
