// The Execute Package dialog in this process: a run of the sample package
// with the real Setwright, whose reports reach the dialog from its own
// process; the lines the dialog shows, the default printer it picks, its
// picture; which printer reports it takes; the restart question.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app.h"
#include "dialog/dlg_parcelrun.h"
#include "package/package_status.h"
#include "package_fixture.h"
#include "target/printer_port_list.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "vx/gdi_surface.h"
#include "vx/process.h"
#include "vx/ui_script.h"
#include "winspool.h"

namespace fs = std::filesystem;
namespace ui = vx::ui;

namespace {

// Plays the setup program to the dialog: it hands out values the test sets and records what the
// dialog asks for, so a test can check it once DoModal has returned. The getters give references
// to its own members, so it must outlive the dialog.
class Host : public inst::ExecuteHostC {
 public:
  explicit Host(inst::PackageDefC& p) : package(p) {}
  const std::string& PackageTitle() const override { return title; }
  const std::string& PackageFolder() const override { return folder; }
  const std::string& UserName() const override { return user; }
  const std::string& ComputerName() const override { return computer; }
  const std::string& LogFilePath() const override { return log; }
  int DeleteCount() const override { return deletes; }
  inst::PackageDefC& Package() override { return package; }
  void RequestResume(int restartNow) override {
    resume = 1;
    restart = restartNow;
  }
  // Does more than record the name: it also sets the default printer for real, which lets a test
  // read the choice back through the profile string.
  void ApplyDefaultPrinter(const std::string& printer) override {
    defaultPrinter = printer;
    inst::SelectDefaultPrinter(printer.c_str());
  }
  inst::PackageDefC& package;
  std::string title = "p", folder, user = "alice", computer = "PC7", log, defaultPrinter;
  // restart starts at -1 so that a call with 0 (no restart now) can be told from no call at all.
  int deletes = 0, resume = 0, restart = -1;
};

class ExecuteDialog : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    SetWindows("5", "2", "x64", "1");
    // The program folder is static and so shared by every ExecInstC, including a second one a test
    // makes itself. TearDown sets it back to empty.
    inst::ExecInstC::SetProgramFolder(Win(fs::path(SETWRIGHT_PROGRAM).parent_path().string()));
    ui::ResetScript();
    exec_ = std::make_unique<inst::ExecInstC>();
    exec_->SetPackageFolder(WinDir());
    exec_->SetLogFilePath(WinPath("log.txt"));
    inst::Log().SetFile(WinPath("log.txt").c_str());
    host_.folder = WinDir();
    host_.log = WinPath("log.txt");
  }
  // The order matters: a test that stops early at an ASSERT can leave the run going, so it is
  // cancelled and joined before exec_ goes away. exec_ is also reset by hand because it was given
  // a pointer to package_, which as a later member would otherwise be destroyed first.
  void TearDown() override {
    exec_->SetCancel();
    exec_->JoinThread();
    exec_.reset();
    ui::ResetScript();
    inst::ExecInstC::SetProgramFolder("");
    PackageTest::TearDown();
  }
  // Reads the progress box of a live dialog, so it has to be called from a script step; after
  // DoModal the window is gone. Text beyond 4095 characters would be cut off.
  static std::string EditText(HWND dialog) {
    WCHAR text[4096] = {};
    GetDlgItemTextW(dialog, inst::kIdcProgressText, text, 4096);
    return inst::ToAnsiText(text);
  }
  std::unique_ptr<inst::ExecInstC> exec_;
  inst::PackageDefC package_;
  // Binds to package_, so it has to stay declared after it.
  Host host_{package_};
};

TEST_F(ExecuteDialog, SamplePackageRunsToFinish) {
  CopySampleOperation();
  PutPackage("p", {"A :VX-C Series"});
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  // Built from the package's operations, so the package must be loaded first.
  inst::PackageStatusC status(package_);
  exec_->SetPackage(&package_);
  exec_->SetPackageStatus(&status);
  exec_->SetPhase(1);
  std::string shown;
  bool finishWasOff = false, cancelHidden = false;
  // The buttons are sampled in the first step, before the wait for Finish, because Finch being off
  // can be seen only while the run is still going.
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      finishWasOff = !IsWindowEnabled(GetDlgItem(d, IDOK));
                      cancelHidden = !IsWindowVisible(GetDlgItem(d, IDCANCEL)) && !IsWindowEnabled(GetDlgItem(d, IDCANCEL));
                    }),
                    ui::RunUntilEnabled(IDOK, 120000), ui::Do([&](HWND d) {
                      shown = EditText(d);
                      // A relative path: the picture lands under the test's working directory, not
                      // in the package folder.
                      fs::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(d);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/execute_package_136.png"));
                    }),
                    ui::Press(IDOK)});
  inst::DlgParcelrunC dialog(*exec_, host_);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(finishWasOff);
  EXPECT_TRUE(cancelHidden);
  EXPECT_EQ(shown,
            "Starting package execution...\r\nInstalling printer...\r\nOK\r\nAll package operations are finished.\r\n"
            "Click the \"Finish\" button.\r\n")
      << Bytes(Path("log.txt"));
  // Setwright named its new printer and offered it as the default one.
  EXPECT_EQ(exec_->NewPrinterName(), "VX-C Series");
  EXPECT_EQ(host_.defaultPrinter, "VX-C Series");
  char device[256] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  // The device entry has the form name,driver,port. rfind with position 0 can match only at the
  // start, so this is a prefix test that leaves the port open.
  EXPECT_EQ(std::string(device).rfind("VX-C Series,winspool,", 0), 0u) << device;
  EXPECT_EQ(host_.resume, 0);
}

TEST_F(ExecuteDialog, TakesPrinterReportsOnlyFromItsRunningSetwright) {
  // Two printers that exist, one that does not.
  vx::test::AddTestDriver(Path("drv"), u"Test Driver");
  // The returned handle is closed at once; the printer itself stays, so that reports naming it can
  // be accepted.
  for (const char16_t* name : {u"Front", u"Back"}) ClosePrinter(vx::test::AddTestPrinter(name, u"Test Driver"));
  PutPackage("p", {}, "[Setup]\r\nRebooted=1\r\n");  // resumed with nothing left to run
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  exec_->SetPackage(&package_);
  exec_->SetPhase(1);
  // The byte count leaves out any terminating null, so the receiver has to take the length from
  // cbData. SendMessageW returns only after the dialog has handled the record, which keeps the
  // records in order.
  auto send = [](HWND d, ULONG_PTR kind, const std::string& bytes) {
    COPYDATASTRUCT cds{kind, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    SendMessageW(d, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  };
  // One signed priority byte followed by the name: record(3, "Back") is five bytes, 3 and then the
  // four letters. Priority -1 goes out as byte FFh, which would win as 255 if the dialog read it
  // unsigned.
  auto record = [](signed char priority, const std::string& name) { return std::string(1, char(priority)) + name; };
  const struct {
    const char* what;
    bool setwrightRuns;
    // The first number is the message kind: 110 offers a candidate for the default printer with
    // its priority, 100 names the new printer without one. Kind 7 in the table must be ignored.
    std::vector<std::pair<ULONG_PTR, std::string>> records;
    std::string candidate;
    std::string newPrinter;
  } cases[] = {
      {"equal priority keeps the first", true, {{110, record(1, "Front")}, {110, record(1, "Back")}}, "Front", ""},
      {"higher priority replaces", true, {{110, record(1, "Front")}, {110, record(3, "Back")}}, "Back", ""},
      {"priority 0 and below never count", true, {{110, record(0, "Front")}, {110, record(-1, "Back")}}, "", ""},
      {"short records", true, {{110, std::string(1, '\x05')}, {110, ""}, {100, ""}}, "", ""},
      {"no such printer", true, {{110, record(5, "Nowhere")}, {100, "Nowhere"}}, "", ""},
      {"the new printer", true, {{100, "Back"}, {7, "Front"}}, "", "Back"},
      {"no Setwright running", false, {{110, record(5, "Front")}, {100, "Front"}}, "", ""},
  };
  for (const auto& c : cases) {
    // The new printer's name is kept in exec_, which all cases share, so the last case's name must
    // be cleared. The candidate belongs to the dialog, which is new each time.
    exec_->SetNewPrinterName("");
    inst::DlgParcelrunC dialog(*exec_, host_);
    ui::AnswerDialog({ui::Do([&](HWND d) {
      exec_->JoinThread();  // the empty package's run is over at once
      // A (stand-in) Setwright runs until the records have been sent.
      std::atomic<bool> sent{false};
      vx::SetProcessStartHandler([&](const vx::ProcessStart&) {
        return vx::StartAnswer::StandIn(0, [&] {
          while (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return DWORD(0);
        });
      });
      std::thread installer;
      if (c.setwrightRuns) {
        installer = std::thread([&] { exec_->RunInstaller(inst::kOprAdd, "x"); });
        while (!exec_->ProgramRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      for (const auto& [kind, bytes] : c.records) send(d, kind, bytes);
      // Must follow the last record and come before the join: set earlier, Setwright could be gone
      // before a record arrives; set later, the join would hang.
      sent = true;
      if (installer.joinable()) installer.join();
      // The handler refers to the local sent, so it is removed before this step returns.
      vx::SetProcessStartHandler(nullptr);
    })});
    dialog.DoModal();
    EXPECT_EQ(dialog.DefaultCandidate(), c.candidate) << c.what;
    EXPECT_EQ(exec_->NewPrinterName(), c.newPrinter) << c.what;
  }
}

TEST_F(ExecuteDialog, RestartQuestionEndsTheDialog) {
  // Phase 0 deletes a driver (a stand-in Setwright): the dialog asks, takes
  // the deletes out of the package and asks for a resume.
  PutPackage("p", {"R :Old", "A :Later"});
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  inst::PackageStatusC empty;
  exec_->SetPackage(&package_);
  exec_->SetPackageStatus(&empty);
  exec_->SetPhase(0);
  host_.deletes = 1;
  vx::SetProcessStartHandler([](const vx::ProcessStart&) { return vx::StartAnswer::StandIn(0); });
  for (int answer : {IDYES, IDNO}) {
    // The round before took the delete out of the loaded package. Without a reload, the one
    // counted delete would fall on "A :Later".
    ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
    exec_->SetDeleteOperations(1, nullptr);
    host_.resume = 0;
    // Queued before DoModal, which blocks until the dialog ends. The check for pending answers at
    // the end of the round proves that the question was really asked.
    ui::AnswerMessageBox(answer);
    ui::AnswerDialog({ui::RunUntilEnded(60000)});
    inst::DlgParcelrunC dialog(*exec_, host_);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Taken from the dialog object, since the window and its text box no longer exist here.
    EXPECT_EQ(dialog.ProgressText(), "Starting package execution...\r\nDeleting printer driver...\r\nOK\r\nPreparing to reboot...\r\n");
    ASSERT_FALSE(ui::MessageBoxes().empty());
    EXPECT_EQ(inst::ToAnsiText(ui::MessageBoxes().back().text),
              "You must reboot your computer to perform the remaining package operations. Reboot now?");
    EXPECT_EQ(ui::MessageBoxes().back().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    // A resume is requested after No as well; the answer changes only the restart flag.
    EXPECT_EQ(host_.resume, 1);
    EXPECT_EQ(host_.restart, answer == IDYES ? 1 : 0);
    ASSERT_EQ(package_.GetOperationCount(), 1);
    EXPECT_EQ(package_.EntryText(0), "A :Later");
    EXPECT_EQ(ui::PendingMessageBoxAnswers(), 0u);
  }
  vx::SetProcessStartHandler(nullptr);
}

TEST_F(ExecuteDialog, OnWindows6AFailedHandOffComesBackCentred) {
  // Without the elevation stub the hand-off ends as aborted: the dialog
  // comes back on the screen (centred) and the log tells of the failed run.
  SetWindows("6", "0", "x64", "1");
  // Replaces the folder set in SetUp with the package folder, so the hand-off finds no program to
  // start.
  inst::ExecInstC::SetProgramFolder(WinDir());
  PutPackage("p", {"A :VX-C Series"});
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  exec_->SetPackage(&package_);
  exec_->SetPhase(1);
  RECT last{};
  std::string shown;
  ui::AnswerDialog({ui::RunUntilEnabled(IDOK, 60000),
                    ui::Do([&](HWND d) {
                      GetWindowRect(d, &last);
                      shown = EditText(d);
                    }),
                    ui::Press(IDOK)});
  inst::DlgParcelrunC dialog(*exec_, host_);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const int width = last.right - last.left, height = last.bottom - last.top;
  // The halves are rounded down as integers: a screen 1920 wide and a dialog 501 wide give 1419 /
  // 2 = 709.
  EXPECT_EQ(last.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(last.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  EXPECT_EQ(shown,
            "Starting package execution...\r\nERROR: Terminating package execution.\r\nClick the \"Finish\" button.\r\n");
  const std::string log = Bytes(Path("log.txt"));
  EXPECT_NE(log.find("Package Name: p\r\n"), std::string::npos) << log;
  // Exit code 0 does not make the hand-off a success: the run counts as failed although the logged
  // code is 0h.
  EXPECT_NE(log.find("ERROR: The elevated package execution ended with an error. (ExitCode=0h)\r\n"),
            std::string::npos)
      << log;
  // Shows that the thread itself did start and that the error came from the hand-off.
  EXPECT_EQ(log.find("Failed to start installation thread"), std::string::npos);
}

// The elevated runner's own dialog on a Windows 10 root: a first phase
// whose delete is skipped (no such driver) goes on into the second phase in
// the same run, every
// code shows its line, no finishing lines, and the dialog ends by itself.
// The setup program's dialog then shows the runner's second phase as its
// screen record hands it back, after its own start and before its finish.
TEST_F(ExecuteDialog, RunnerLinesAreWhatTheSetupProgramReplays) {
  SetWindows("10", "0", "x64", "1");
  CopySampleOperation();
  PutOperation(inst::kOprDelete, "Old Driver",
               "[Operation]\r\nKind=2\r\n[Printer]\r\nName=\r\n[Driver]\r\nName=Old Driver\r\n");
  // The delete stands first because SetDeleteOperations(1, ...) counts deletes from the front of
  // the package.
  PutPackage("p", {"R :Old Driver", "A :VX-C Series"});
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  host_.deletes = 1;
  inst::PackageStatusC status(package_);
  // Both halves of the test use the same setup, so the runner and the setup program work on the
  // same package, phase and check results.
  auto prepare = [&](inst::ExecInstC& exec) {
    exec.SetPackageStatus(&status);
    exec.SetPackageFolder(WinDir());
    exec.SetLogFilePath(WinPath("log.txt"));
    exec.SetPackage(&package_);
    exec.SetPhase(0);
    exec.SetDeleteOperations(1, nullptr);
  };
  prepare(*exec_);
  exec_->SetElevatedRunner(true);
  LONG_PTR exStyle = 0;
  RECT place{};
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      exStyle = GetWindowLongPtrW(d, GWL_EXSTYLE);
                      GetWindowRect(d, &place);
                    }),
                    ui::RunUntilEnded(120000)});
  inst::DlgParcelrunC runner(*exec_, host_);
  // The execution object and the dialog each have their own runner switch; both are set here.
  runner.SetElevatedRunner(true);
  EXPECT_EQ(runner.DoModal(), IDOK);
  // A tool window without a taskbar button, on the screen.
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
  EXPECT_GE(place.left, 0);
  EXPECT_GE(place.top, 0);
  exec_->JoinThread();
  const std::string skipped = "Deleting printer driver...\r\nThis operation will be skipped.\r\n";
  // Phase 1 goes through the whole package again, so the skipped delete shows a second time, after
  // a second start line.
  const std::string phase1 = "Starting package execution...\r\n" + skipped + "Installing printer...\r\nOK\r\n";
  EXPECT_EQ(std::string(runner.ProgressText()), "Starting package execution...\r\n" + skipped +
                                                    "Transitioning to installation phase without rebooting.\r\n" + phase1)
      << Bytes(Path("log.txt"));
  EXPECT_EQ(host_.resume, 0);
  // Kept in memory so the stub can put it back later; the replay removes the file, as the last
  // check shows.
  const std::string screen = Bytes(Path("QVScreen.ini"));

  // The setup program hands the same run to a stub that leaves the
  // runner's screen record behind.
  inst::ExecInstC setup;
  prepare(setup);
  setup.SetProgramArguments(WinPath("p.pck"));
  // The stub waits until the dialog's place has been seen, so that the
  // place is read while the hand-off is still running.
  std::atomic<bool> placeSeen{false};
  vx::SetProcessStartHandler([&](const vx::ProcessStart&) {
    return vx::StartAnswer::StandIn(0, [&]() -> DWORD {
      // The wait is bounded at 2000 turns of 5 ms, at least 10 seconds, so a dialog step that
      // never runs makes the test fail rather than hang.
      for (int i = 0; i < 2000 && !placeSeen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Put(Path("QVScreen.ini"), screen);
      return 0;
    });
  });
  std::string shown;
  RECT first{}, last{};
  ui::AnswerDialog({ui::Do([&](HWND d) {
                      GetWindowRect(d, &first);
                      placeSeen = true;
                    }),
                    ui::RunUntilEnabled(IDOK, 120000),
                    ui::Do([&](HWND d) {
                      shown = EditText(d);
                      GetWindowRect(d, &last);
                    }),
                    ui::Press(IDOK)});
  inst::DlgParcelrunC dialog(setup, host_);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Off the screen while the runner works, centred once its run is replayed.
  EXPECT_LT(first.right, 0);
  EXPECT_EQ(last.left, (GetSystemMetrics(SM_CXSCREEN) - (last.right - last.left)) / 2);
  EXPECT_EQ(last.top, (GetSystemMetrics(SM_CYSCREEN) - (last.bottom - last.top)) / 2);
  // setup is local and not covered by TearDown, so its thread is joined here, before the handler
  // and the locals it refers to go away.
  setup.JoinThread();
  vx::SetProcessStartHandler(nullptr);
  // The substr drops the runner's own start line: the first line break is at 29, so the text goes
  // on from 31 with "Deleting printer driver...". The dialog has already shown its own start line,
  // and nothing from the runner's phase 0 appears.
  EXPECT_EQ(shown, "Starting package execution...\r\n" + phase1.substr(phase1.find("\r\n") + 2) +
                       "All package operations are finished.\r\nClick the \"Finish\" button.\r\n");
  EXPECT_FALSE(fs::exists(Path("QVScreen.ini")));
}

TEST(RunOnce, FirstFreeNameUpTo999) {
  vx::test::TempSysRoot root;
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  // Creates the key if it is not there yet. The size 2 counts the letter and its terminating null,
  // as REG_SZ data should.
  auto put = [&](int n) {
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, std::to_string(n).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    RegCloseKey(k);
  };
  auto get = [&](int n) {
    char v[64] = {};
    DWORD size = sizeof v;
    HKEY k = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k);
    const bool ok = RegQueryValueExA(k, std::to_string(n).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(v), &size) ==
                    ERROR_SUCCESS;
    RegCloseKey(k);
    // The marker tells a missing value from one that is there but empty.
    return ok ? std::string(v) : std::string("<none>");
  };
  // Leaves a gap at 2, so the first registration must fill it and the second must pass over 3 and
  // take 4.
  put(1);
  put(3);
  ASSERT_TRUE(parcelor2::RegisterRunOnceUser("C:\\p\\Parcelor2.exe /skipconf"));
  EXPECT_EQ(get(2), "C:\\p\\Parcelor2.exe /skipconf");
  ASSERT_TRUE(parcelor2::RegisterRunOnceUser("second"));
  EXPECT_EQ(get(4), "second");
  // Every name taken: the registration fails, nothing is overwritten.
  for (int n = 5; n <= 999; ++n) put(n);
  EXPECT_FALSE(parcelor2::RegisterRunOnceUser("third"));
  EXPECT_EQ(get(999), "x");
  EXPECT_EQ(get(1000), "<none>");
}

}  // namespace
