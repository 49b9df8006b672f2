// Starting the installer program and the package's tools: the exact
// command texts, the program files from the programs' folder, the start
// under the run-as account with its retries, waiting with a cancel, and
// the real installer program run on the sample package.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "exec/exec_inst.h"
#include "package/package_def.h"
#include "package_fixture.h"
#include "vx/process.h"
#include "vx/timescale.h"
#include "winspool.h"

namespace fs = std::filesystem;

namespace {

class Processes : public PackageTest {
 protected:
  void SetUp() override {
    // The base comes first because WinDir and WinPath are used below; TearDown runs it last for
    // the same reason.
    PackageTest::SetUp();
    programs_ = Win(fs::path(SETWRIGHT_PROGRAM).parent_path().string());
    // A static setting shared by all ExecInstC objects, so it is cleared in TearDown and not
    // dropped with exec_.
    inst::ExecInstC::SetProgramFolder(programs_);
    vx::SetTimeScale(0.01);
    exec_ = std::make_unique<inst::ExecInstC>();
    exec_->SetPackageFolder(WinDir());
    inst::Log().SetFile(WinPath("log.txt").c_str());
  }
  void TearDown() override {
    // The start handler holds this, and a test's logon handler may hold its local variables, so
    // neither may stay set after the test.
    vx::SetProcessStartHandler(nullptr);
    vx::SetLogonHandler(nullptr);
    vx::SetTimeScale(1.0);
    exec_.reset();
    inst::ExecInstC::SetProgramFolder("");
    PackageTest::TearDown();
  }
  std::string LogText() const { return Bytes(Path("log.txt")); }
  // Records every start and answers it with a stand-in child.
  void RecordStarts(DWORD exitCode, std::function<DWORD()> body = {}) {
    // exitCode and body are captured by value, since the handler is called long after this
    // function has returned.
    vx::SetProcessStartHandler([this, exitCode, body](const vx::ProcessStart& s) {
      starts_.push_back(s);
      return vx::StartAnswer::StandIn(exitCode, body);
    });
  }
  std::string programs_;
  std::unique_ptr<inst::ExecInstC> exec_;
  std::vector<vx::ProcessStart> starts_;
};

TEST_F(Processes, InstallerCommandTexts) {
  // A made-up handle, used only to see its text: eight hex digits, padded with zeros. It is taken
  // away before the start below, so nothing is posted to it.
  exec_->BindReportWindow(reinterpret_cast<HWND>(0x1a2b4));
  std::string cmd;
  // In a name, % becomes %% and a quote becomes %d, so no quote inside can end the quoted
  // argument. 50%Grey "X" turns into 50%%Grey %dX%d.
  exec_->BuildInstallerCmd(cmd, inst::kOprAdd, "50%Grey \"X\"");
  EXPECT_EQ(cmd, "setwright64.exe /a \"50%%Grey %dX%d\" /parwnd=0001a2b4");
  exec_->SetLogFilePath("C:\\logs\\log PC.txt");
  // Both signs side by side: %" becomes %% and then %d, which reads back without doubt from left
  // to right. The /log switch appears only now that a log path is set.
  exec_->BuildInstallerCmd(cmd, inst::kOprDelete, "Old %\"Driver");
  EXPECT_EQ(cmd, "setwright64.exe /d \"Old %%%dDriver\" /parwnd=0001a2b4 /log=\"C:\\logs\\log PC.txt\"");
  exec_->BindReportWindow(nullptr);
  exec_->BuildInstallerCmd(cmd, inst::kOprUpdate, "D");
  EXPECT_EQ(cmd, "setwright64.exe /u \"D\" /parwnd=00000000 /log=\"C:\\logs\\log PC.txt\"");

  // The start: the program file from the programs' folder, the command as
  // built, hidden, in the package folder.
  RecordStarts(0);
  EXPECT_TRUE(exec_->RunInstaller(inst::kOprUpdate, "D"));
  ASSERT_EQ(starts_.size(), 1u);
  // The full path goes in the application field, while the command line starts with the bare
  // program name.
  EXPECT_EQ(vx::ToAnsi(starts_[0].application), programs_ + "\\setwright64.exe");
  EXPECT_EQ(vx::ToAnsi(starts_[0].command_line), cmd);
  EXPECT_EQ(vx::ToAnsi(starts_[0].directory), WinDir());
  EXPECT_TRUE(starts_[0].show_given);
  EXPECT_EQ(starts_[0].show, SW_HIDE);
  EXPECT_EQ(starts_[0].user, u"");
}

TEST_F(Processes, SettingsRunTakesOnlyPlainDllNamesInQuotes) {
  RecordStarts(0);
  exec_->SetLogFilePath("C:\\l.txt");
  inst::OprMangC record;
  record.interfaceDllName = "VORDEX_U.DLL";
  // A space in a DLL name is allowed, as the name is written in quotes.
  record.subDllNames = {"sub one.dll"};
  EXPECT_TRUE(exec_->threadInstZUDEROV("ZUDEROV_SettingImport", record, "Office \"2\"", "C:\\p\\QVprtPrp.ini"));
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(vx::ToAnsi(starts_[0].command_line),
            "setwright64.exe /S ZUDEROV_SettingImport /SDLL=\"VORDEX_U.DLL\" /SSDLL=\"sub one.dll\" "
            "/SPRT=\"Office %d2%d\" /SPATH=\"C:\\p\\QVprtPrp.ini\" /log=\"C:\\l.txt\"");
  // Names that would reach outside the driver's folder or add switches.
  for (const char* bad : {"..\\evil.dll", "a.dll\" /D \"x", "C:\\x.dll", ""}) {
    record.interfaceDllName = bad;
    EXPECT_FALSE(exec_->threadInstZUDEROV("ZUDEROV_SettingImport", record, "Office", "C:\\p.ini")) << bad;
  }
  // The main name is good again, so this refusal can only come from the list of sub DLLs, here
  // with a forward slash.
  record.interfaceDllName = "VORDEX_U.DLL";
  record.subDllNames = {"../x.dll"};
  EXPECT_FALSE(exec_->threadInstZUDEROV("ZUDEROV_SettingImport", record, "Office", "C:\\p.ini"));
  // Still the one start from above: bad names are refused before any process is started.
  EXPECT_EQ(starts_.size(), 1u);
  // In the user's own context the account is set aside.
  ASSERT_TRUE(exec_->SetRunAsAccount("setup", "CORP", "pw"));
  record.subDllNames = {};
  // The recorded user must be empty although an account is set, and the flag must still be on
  // afterwards: the account is set aside for this one start only.
  EXPECT_TRUE(inst::threadInstZUDEROVAsUser(*exec_, "ZUDEROV_FixSetting", record, "Office", "C:\\f.ini"));
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_EQ(starts_[1].user, u"");
  EXPECT_TRUE(exec_->RunAsFlag());
}

TEST_F(Processes, ToolsStartFromTheirOwnFolder) {
  PutPackage("p", {"T :Tool"});
  PutOperation(inst::kOprTool, "Tool",
               "[Operation]\r\nKind=3\r\n[Tool]\r\nName=Tool\r\nSetupFile=D:\\media\\setup.exe\r\n"
               "SetupOption=/q /dir=\"C:\\x\"\r\n");
  inst::PackageDefC p;
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  // The change made to p further down takes effect in the next RunTool, so exec_ works on p
  // itself. p must stay alive while tools are run.
  exec_->SetPackage(&p);
  RecordStarts(0);
  EXPECT_TRUE(exec_->RunTool("Tool"));
  ASSERT_EQ(starts_.size(), 1u);
  // The tool's folder is the operation's letter T followed by its name, Tool.
  const std::string folder = WinDir() + "\\TTool";
  // Only the last part of SetupFile counts: D:\media\setup.exe becomes setup.exe in the tool's
  // folder, and the path before it is dropped.
  EXPECT_EQ(vx::ToAnsi(starts_[0].application), folder + "\\setup.exe");
  // Unlike printer names, the options are passed on as written, with their own quotes and no %
  // escapes.
  EXPECT_EQ(vx::ToAnsi(starts_[0].command_line), "\"" + folder + "\\setup.exe\" /q /dir=\"C:\\x\"");
  EXPECT_EQ(vx::ToAnsi(starts_[0].directory), folder);
  // A setup file named ".." would leave the folder.
  p.FindOperation(inst::kOprTool, "Tool")->toolSetupFile = "C:\\x\\..";
  EXPECT_FALSE(exec_->RunTool("Tool"));
  EXPECT_EQ(starts_.size(), 1u);
  // A non-zero exit code fails the step only.
  RecordStarts(3);
  p.FindOperation(inst::kOprTool, "Tool")->toolSetupFile = "setup.exe";
  EXPECT_FALSE(exec_->RunTool("Tool"));
  EXPECT_EQ(exec_->ExitCode(), 3u);
  // A last error of 0 beside exit code 3 is how a failed step is told from a failure that stops
  // the run.
  EXPECT_EQ(exec_->LastError(), 0);
}

TEST_F(Processes, RunAsAccountStartsAndRetries) {
  exec_->SetRestrictedUser(1);
  ASSERT_TRUE(exec_->SetRunAsAccount("setup", "CORP", "S3cret"));
  EXPECT_EQ(exec_->RunAsAccountText(), "CORP\\setup");
  ASSERT_TRUE(exec_->PrepareRunAs());
  EXPECT_NE(LogText().find("Switch the execution user to <CORP\\setup> when executing the package.\r\n"),
            std::string::npos);
  RecordStarts(0);
  // The dialog that hears of a refused start.
  HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  exec_->BindReportWindow(dialog);
  const struct {
    // The answers of the logon, one for each try; once they are used up the logon succeeds. Two
    // times 1056 therefore means three tries. Access denied is tried ten times before giving up,
    // while a wrong password or a bad network path ends after the first try.
    std::vector<DWORD> refusals;
    bool started;
    size_t tries;
    const char* lines;
    int lastError;
  } cases[] = {
      {{1056, 1056}, true, 3, "", 0},
      {std::vector<DWORD>(10, ERROR_ACCESS_DENIED), false, 10,
       "ERROR: Failed to log on as user with administrative rights.\r\n"
       "The execution user after switching does not have administrative rights.\r\n",
       5},
      {{ERROR_LOGON_FAILURE}, false, 1,
       "ERROR: Failed to log on as user with administrative rights.\r\nInvalid user name or password.\r\n", 1326},
      {{ERROR_BAD_NETPATH}, false, 1, "ERROR: CreateProcessWithLogonW API call failed. (ErrorCode=35h)\r\n", 53},
  };
  for (const auto& c : cases) {
    // A copy, because the handler removes each answer as it gives it and the table is const.
    std::vector<DWORD> answers = c.refusals;
    size_t tries = 0;
    // It refers to variables of this pass, so it is set anew in each pass before the start.
    vx::SetLogonHandler([&](const vx::LogonRequest& r) -> DWORD {
      EXPECT_EQ(r.user, u"setup");
      EXPECT_EQ(r.domain, u"CORP");
      EXPECT_EQ(r.password, u"S3cret");
      ++tries;
      if (answers.empty()) return 0;
      const DWORD a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    // The log, the starts, the last error and the waiting messages are cleared for each row, so
    // that nothing from the row before is taken for this one's result.
    Put(Path("log.txt"), "");
    starts_.clear();
    exec_->SetLastErrorValue(0);
    MSG msg;
    while (PeekMessageW(&msg, dialog, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(exec_->RunInstaller(inst::kOprAdd, "P"), c.started) << c.tries;
    EXPECT_EQ(tries, c.tries);
    // A refused logon must never reach the start handler, so nothing may be recorded for it.
    EXPECT_EQ(starts_.size(), c.started ? 1u : 0u);
    if (c.started) {
      EXPECT_EQ(starts_[0].user, u"setup");
      EXPECT_EQ(starts_[0].creation_flags, 0x04000A10u);
    }
    EXPECT_EQ(exec_->LastError(), c.lastError);
    const std::string log = LogText();
    // Only the beginning is compared, which leaves room for text after it. The empty text of the
    // first row fits any log.
    EXPECT_EQ(log.substr(0, strlen(c.lines)), c.lines) << log;
    // A refused start tells the dialog with code 16.
    const bool posted = PeekMessageW(&msg, dialog, inst::kProgressMessage, inst::kProgressMessage, PM_REMOVE);
    EXPECT_EQ(posted, !c.started);
    if (posted) {
      EXPECT_EQ(msg.wParam, 16u);
    }
  }
  // The password never reaches the log.
  EXPECT_EQ(LogText().find("S3cret"), std::string::npos);
  DestroyWindow(dialog);
}

TEST_F(Processes, ExitCode34IsALogonFailureThatStopsTheRun) {
  RecordStarts(34);
  EXPECT_FALSE(exec_->RunInstaller(inst::kOprAdd, "P"));
  EXPECT_EQ(exec_->ExitCode(), 34u);
  // -1 stops the run without being a Windows error code; the cancel test expects the same value.
  // Exit code 34 gives it even here, where no run-as account was set.
  EXPECT_EQ(exec_->LastError(), -1);
  EXPECT_EQ(LogText(),
            "ERROR: Failed to log on as user with administrative rights.\r\n"
            "The execution user after switching does not have administrative rights.\r\n");
  // Any other non-zero exit code fails only the step.
  exec_->SetLastErrorValue(0);
  RecordStarts(129);
  EXPECT_FALSE(exec_->RunInstaller(inst::kOprDelete, "P"));
  EXPECT_EQ(exec_->LastError(), 0);
}

TEST_F(Processes, CancelLetsTheInstallerFinishButEndsATool) {
  // The installer is let finish its operation; the run stops after it.
  std::atomic<bool> finished{false};
  RecordStarts(0, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    finished = true;
    return DWORD(0);
  });
  // The cancel is set before the start, so the outcome does not hang on timing. It is not taken
  // back, and so it also ends the tool further down.
  exec_->SetCancel();
  // The result is false although the installer finished with exit code 0: a cancelled run does not
  // go on, even after a good step.
  EXPECT_FALSE(exec_->RunInstaller(inst::kOprAdd, "P"));
  EXPECT_TRUE(finished);
  EXPECT_EQ(exec_->ExitCode(), 0u);
  EXPECT_EQ(exec_->LastError(), -1);
  EXPECT_EQ(LogText(), "USER INTERRUPTION!\r\n");

  // A tool is ended with exit code 1.
  PutPackage("p", {"T :Tool"});
  PutOperation(inst::kOprTool, "Tool", "[Operation]\r\nKind=3\r\n[Tool]\r\nName=Tool\r\nSetupFile=setup.exe\r\n");
  inst::PackageDefC p;
  ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
  exec_->SetPackage(&p);
  exec_->SetLastErrorValue(0);
  // The body would sleep for 30 seconds and then return 0. A run under 10 seconds with exit code 1
  // shows that the tool was ended and not waited for.
  RecordStarts(0, [] {
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return DWORD(0);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(exec_->RunTool("Tool"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(exec_->ExitCode(), 1u);
  EXPECT_EQ(exec_->LastError(), -1);
}

TEST_F(Processes, MissingProgramIsAStartFailure) {
  // The test's own folder holds no setwright64.exe and no start handler is set, so the real start
  // fails with error 2, file not found.
  inst::ExecInstC::SetProgramFolder(WinDir());
  EXPECT_FALSE(exec_->RunInstaller(inst::kOprAdd, "P"));
  EXPECT_EQ(exec_->LastError(), ERROR_FILE_NOT_FOUND);
  // The line with the code, then the system's text for it.
  EXPECT_EQ(LogText().rfind("ERROR: CreateProcess API call failed. (ErrorCode=2h)\r\n", 0), 0u) << LogText();
  // The system's text depends on its language, so the test asks only that something follows the
  // first line.
  EXPECT_GT(LogText().size(), strlen("ERROR: CreateProcess API call failed. (ErrorCode=2h)\r\n"));
}

TEST_F(Processes, RealInstallerOnTheSamplePackage) {
  CopySampleOperation();
  // The started program gets the same file that this process logs to, so its own lines show up in
  // LogText.
  exec_->SetLogFilePath(WinPath("log.txt"));
  ASSERT_TRUE(exec_->RunInstaller(inst::kOprAdd, "VX-C Series")) << LogText();
  EXPECT_EQ(exec_->ExitCode(), 0u);
  EXPECT_NE(LogText().find("A new printer [VX-C Series] is installed.\r\n"), std::string::npos) << LogText();
  HANDLE h = nullptr;
  char name[] = "VX-C Series";
  ASSERT_TRUE(OpenPrinterA(name, &h, nullptr));
  ClosePrinter(h);
  // Its exit code for a driver that is not installed.
  EXPECT_FALSE(exec_->RunInstaller(inst::kOprDelete, "No Such Driver"));
  // 129 with a last error of 0 is again a failed step only, so the next delete can still be run
  // with the same object.
  EXPECT_EQ(exec_->ExitCode(), 129u);
  EXPECT_EQ(exec_->LastError(), 0);
  // And the delete of the sample driver with its printer.
  EXPECT_TRUE(exec_->RunInstaller(inst::kOprDelete, "VX-C Series")) << LogText();
  // The name opened before the delete, so a failure here shows that the printer went with its
  // driver.
  EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
}

}  // namespace
