// The run of a package on its execution thread: the progress codes each
// way of a run posts, its log lines, failure marks, a cancel and the
// settings step that finds no usable settings file.  Setwright and tools
// are stand-in children here; the whole program runs in run_test.cpp.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "exec/exec_inst.h"
#include "package/individual_settings.h"
#include "package/package_def.h"
#include "package/package_status.h"
#include "reinst/reinst_info.h"
#include "package_fixture.h"
#include "settings/settings_steps.h"
#include "test_printer.h"
#include "vx/process.h"
#include "vx/timescale.h"

namespace fs = std::filesystem;

namespace {

class Execution : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    SetWindows("5", "2", "x64", "1");
    inst::ExecInstC::SetProgramFolder(Win(fs::path(SETWRIGHT_PROGRAM).parent_path().string()));
    vx::SetTimeScale(0.01);
    exec_ = std::make_unique<inst::ExecInstC>();
    exec_->SetPackageFolder(WinDir());
    inst::Log().SetFile(WinPath("log.txt").c_str());
    window_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    exec_->BindReportWindow(window_);
  }
  void TearDown() override {
    exec_->SetCancel();
    exec_->JoinThread();
    exec_.reset();
    DestroyWindow(window_);
    vx::SetProcessStartHandler(nullptr);
    vx::SetTimeScale(1.0);
    inst::ExecInstC::SetProgramFolder("");
    PackageTest::TearDown();
  }
  std::string LogText() const { return Bytes(Path("log.txt")); }
  bool Logged(const std::string& line) const { return LogText().find(line + "\r\n") != std::string::npos; }
  void RecordStarts(DWORD exitCode, std::function<DWORD()> body = {}) {
    vx::SetProcessStartHandler([this, exitCode, body](const vx::ProcessStart& s) {
      starts_.push_back(vx::ToAnsi(s.command_line));
      return vx::StartAnswer::StandIn(exitCode, body);
    });
  }
  // The codes posted to the report window until one of `last` (or a time
  // limit); `onCode` sees each as it comes.
  std::vector<int> Codes(std::initializer_list<int> last, const std::function<void(int)>& onCode = {}) {
    std::vector<int> codes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      MSG msg;
      if (PeekMessageW(&msg, window_, inst::kProgressMessage, inst::kProgressMessage, PM_REMOVE)) {
        const int code = static_cast<int>(msg.wParam);
        codes.push_back(code);
        if (onCode) onCode(code);
        if (std::find(last.begin(), last.end(), code) != last.end()) break;
        continue;
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    exec_->JoinThread();
    EXPECT_FALSE(exec_->ThreadRunning());
    return codes;
  }
  // The sample's add operation after a delete-driver operation whose
  // driver is not installed (its check fails), checked as the start-up does.
  void SamplePackage(const std::string& record = "") {
    CopySampleOperation();
    if (!record.empty()) Put(Path("AVX-C Series/QVoprCnf.ini"), Bytes(Path("AVX-C Series/QVoprCnf.ini")) + record);
    PutPackage("p", {"A :VX-C Series", "R :Old Driver"});
    ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
    deleteCount_ = package_.MoveDeleteOperationsFirst();
    status_ = std::make_unique<inst::PackageStatusC>(package_);
    exec_->SetPackage(&package_);
    exec_->SetPackageStatus(status_.get());
  }
  std::unique_ptr<inst::ExecInstC> exec_;
  HWND window_ = nullptr;
  std::vector<std::string> starts_;
  inst::PackageDefC package_;
  std::unique_ptr<inst::PackageStatusC> status_;
  int deleteCount_ = 0;
};

TEST_F(Execution, DeletesRunInPhase0AndAskForARestart) {
  const std::vector<int> none;
  const struct {
    const char* what;
    const std::vector<int>* marked;  // null: a run without the confirmation
    DWORD secondExit;
    std::vector<int> codes;
    const char* secondEntry;
  } cases[] = {
      {"both deleted", &none, 0, {0, 7, 8, 7, 8, 13}, "R :Old Two"},
      {"without the confirmation", nullptr, 0, {0, 7, 8, 7, 8, 13}, "R :Old Two"},
      {"the second fails", &none, 129, {0, 7, 8, 7, 12, 13}, "RE:Old Two"},
  };
  for (const auto& c : cases) {
    PutPackage("p", {"R :Old One", "R :Old Two"});
    inst::PackageDefC p;
    ASSERT_EQ(p.Load(WinPath("p.pck")), 0);
    inst::PackageStatusC empty;
    exec_->SetPackage(&p);
    exec_->SetPackageStatus(&empty);
    exec_->SetPhase(0);
    exec_->SetDeleteOperations(2, c.marked);
    starts_.clear();
    Put(Path("log.txt"), "");
    int n = 0;
    vx::SetProcessStartHandler([&](const vx::ProcessStart& s) {
      starts_.push_back(vx::ToAnsi(s.command_line));
      return vx::StartAnswer::StandIn(n++ == 0 ? 0 : c.secondExit);
    });
    ASSERT_TRUE(exec_->Start()) << c.what;
    EXPECT_EQ(Codes({2, 13, 14}), c.codes) << c.what;
    ASSERT_EQ(starts_.size(), 2u) << c.what;
    EXPECT_EQ(starts_[0].rfind("setwright64.exe /d \"Old One\" /parwnd=", 0), 0u) << starts_[0];
    EXPECT_EQ(starts_[1].rfind("setwright64.exe /d \"Old Two\" /parwnd=", 0), 0u) << starts_[1];
    EXPECT_EQ(p.EntryText(0), "R :Old One") << c.what;
    EXPECT_EQ(p.EntryText(1), c.secondEntry) << c.what;
    EXPECT_TRUE(Logged("[Phase0] ********** Delete Printer Driver **********"));
    EXPECT_TRUE(Logged("[Phase0] Operation Name (Driver Name): Old Two"));
    EXPECT_TRUE(Logged("[Phase0] Rebooting...")) << LogText();
    EXPECT_EQ(Logged("[Phase0] This operation ended with an error. (Installer ExitCode=81h)"), c.secondExit != 0);
  }
}

TEST_F(Execution, Phase0HandsOverToPhase1WithoutARestart) {
  SamplePackage();
  // The delete's driver is not installed: its check failed, it is skipped.
  ASSERT_EQ(status_->GetEntry(0).state, inst::kStateSkipped);
  ASSERT_TRUE(status_->Flags() & inst::PackageStatusC::kPhase1HasWork);
  exec_->SetPhase(0);
  exec_->SetDeleteOperations(deleteCount_, &status_->MarkedList());
  exec_->SetHeaderInfo("p", "CORP\\alice", "PC7");
  RecordStarts(0);
  ASSERT_TRUE(exec_->Start());
  EXPECT_EQ(Codes({2, 13, 14}), (std::vector<int>{0, 7, 15, 14}));
  EXPECT_TRUE(starts_.empty());
  // The dialog starts phase 1 on code 14.
  ASSERT_TRUE(exec_->StartPhase1Thread());
  EXPECT_EQ(Codes({2}), (std::vector<int>{0, 7, 15, 3, 4, 1, 2}));
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].rfind("setwright64.exe /a \"VX-C Series\"", 0), 0u) << starts_[0];
  const std::string log = LogText();
  // The header of a first run, then both phases.
  EXPECT_EQ(log.rfind(std::string(89, '-') + "\r\nPackage Name: p\r\nDate/Time: ", 0), 0u) << log;
  for (const char* line : {"User: CORP\\alice", "PC Name: PC7", "The package includes components at the following path:",
                           "[Phase0] The \"Delete\" operation was skipped.", "[Phase1] This operation was skipped.",
                           "No printing preferences.", "[Phase1] This operation was performed successfully.",
                           "[Phase1] All package operations have completed."})
    EXPECT_TRUE(Logged(line)) << line << "\n" << log;
  EXPECT_TRUE(Logged("  " + WinDir()));
}

// A package resumed after a restart whose deletes all went in phase 0 has
// nothing left: phase 1 runs nothing and reports the package's success.
TEST_F(Execution, AResumedPackageOfDeletesOnlyEndsInSuccess) {
  PutPackage("p", {}, "[Setup]\r\nRebooted=1\r\n");
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  status_ = std::make_unique<inst::PackageStatusC>(package_);
  exec_->SetPackage(&package_);
  exec_->SetPackageStatus(status_.get());
  exec_->SetPhase(1);
  RecordStarts(0);
  ASSERT_TRUE(exec_->Start());
  Codes({2});
  EXPECT_TRUE(starts_.empty());
  EXPECT_TRUE(Logged("[Phase1] All package operations have completed successfully.")) << LogText();
}

TEST_F(Execution, StopsOnCancelAndOnALogonFailure) {
  // A cancel while Setwright runs lets it finish; then the run stops.
  SamplePackage();
  exec_->SetPhase(1);
  std::atomic<bool> finished{false};
  RecordStarts(0, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    finished = true;
    return DWORD(0);
  });
  ASSERT_TRUE(exec_->Start());
  EXPECT_EQ(Codes({2}, [&](int code) { if (code == 3) exec_->SetCancel(); }), (std::vector<int>{0, 7, 15, 3, 11, 2}));
  EXPECT_TRUE(finished);
  EXPECT_NE(LogText().find("USER INTERRUPTION!\r\n[Phase1] This setup has completed.\r\n"), std::string::npos)
      << LogText();

  // Setwright's exit code 34: the run-as account could not act.
  Put(Path("log.txt"), "");
  RecordStarts(34);
  ASSERT_TRUE(exec_->Start());
  EXPECT_EQ(Codes({2}), (std::vector<int>{0, 7, 15, 3, 11, 2}));
  EXPECT_NE(LogText().find("ERROR: Failed to log on as user with administrative rights.\r\n"
                           "The execution user after switching does not have administrative rights.\r\n"
                           "[Phase1] This setup has completed.\r\n"),
            std::string::npos)
      << LogText();
}

TEST_F(Execution, AFailedSettingsImportFailsOnlyItsOperation) {
  // The record names a settings file whose data file is no cipher text; a
  // deciphered file of an earlier run lies beside it.
  SamplePackage("[PrinterPropertySetting]\r\nFile=QVprtPrp.ini\r\n");
  Put(Path("AVX-C Series/QVprtPrp.dat"), "not enciphered");
  Put(Path("AVX-C Series/QVprtPrp.ini"), "[stale]\r\n");
  exec_->SetPhase(1);
  RecordStarts(0);
  ASSERT_TRUE(exec_->Start());
  EXPECT_EQ(Codes({2}), (std::vector<int>{0, 7, 15, 3, 12, 1, 2}));
  // Only the installer ran: the stale file was never imported, and is gone.
  EXPECT_EQ(starts_.size(), 1u);
  EXPECT_FALSE(fs::exists(Path("AVX-C Series/QVprtPrp.ini")));
  EXPECT_TRUE(Logged("Import printer settings."));
  EXPECT_TRUE(Logged("[Phase1] This operation ended with an error.")) << LogText();
  EXPECT_TRUE(Logged("[Phase1] All package operations have completed."));
  // The printer itself stays installed: the operation carries no mark.
  EXPECT_EQ(package_.EntryText(1), "A :VX-C Series");
}

// The package asks for individual settings, but the user has no row: the
// log says so and the operation stands.
TEST_F(Execution, NoIndividualRowIsLoggedAndTheOperationStands) {
  SamplePackage("[AccountTrack]\r\nUserIndividualSetting=1\r\n");
  inst::IndividualUserC noRow;
  exec_->SetIndividualRow(&noRow);
  exec_->SetPhase(1);
  RecordStarts(0);
  ASSERT_TRUE(exec_->Start());
  EXPECT_EQ(Codes({2}), (std::vector<int>{0, 7, 15, 3, 4, 1, 2}));
  EXPECT_EQ(starts_.size(), 1u);  // the installer only: nothing to import
  EXPECT_TRUE(Logged("ERROR: Individual settings data for users could not be found and was not imported."));
  EXPECT_FALSE(Logged("[Phase1] This operation ended with an error.")) << LogText();
  EXPECT_FALSE(fs::exists(Path("AVX-C Series/QVfixInfo.ini")));
  EXPECT_FALSE(fs::exists(Path("AVX-C Series/QVpsnInfo.ini")));
}

// A reinstalled printer whose settings import fails still gets its default
// settings; the operation ends with an error.
TEST_F(Execution, ReinstalledPrinterGoesOnAfterAFailedImport) {
  SamplePackage();
  fs::create_directories(Path("AVX-C Series/Reinst"));
  inst::ReinstInfoC reinst;
  reinst.SetBaseFolder(WinPath("AVX-C Series\\Reinst"));
  inst::OprMangC saved;
  saved.kind = inst::kOprAdd;
  saved.printerName = "Saved";
  saved.driverName = "VX-C Series";
  saved.useDriverInterface = 1;
  saved.interfaceDllName = "VORDEX_U.DLL";
  std::string folder;
  reinst.GetDirForOnePrinter(saved, folder);
  Put(Path("plain.ini"), "[Settings]\r\nnOrientation=2\r\n");
  ASSERT_TRUE(inst::EncryptPropertyFile(WinPath("plain.ini"), folder + "\\QVprtPrp.dat"));
  saved.propertyFile = folder + "\\QVprtPrp.ini";
  saved.propertyDataFile = folder + "\\QVprtPrp.dat";
  saved.defaultProperty = 1;
  ASSERT_TRUE(reinst.SaveOperation(saved));
  exec_->SetPhase(1);
  vx::SetProcessStartHandler([this](const vx::ProcessStart& s) {
    const std::string line = vx::ToAnsi(s.command_line);
    starts_.push_back(line);
    return vx::StartAnswer::StandIn(line.find("ZUDEROV_SettingImport") != std::string::npos ? 1 : 0);
  });
  ASSERT_TRUE(exec_->Start());
  EXPECT_EQ(Codes({2}), (std::vector<int>{0, 7, 15, 3, 12, 1, 2}));
  bool importTried = false, defaultsTried = false;
  for (const std::string& line : starts_) {
    if (line.find("/SPRT=\"Saved\"") == std::string::npos) continue;
    importTried = importTried || line.find("ZUDEROV_SettingImport") != std::string::npos;
    defaultsTried = defaultsTried || line.find("ZUDEROV_DefaultSetting") != std::string::npos;
  }
  EXPECT_TRUE(importTried);
  EXPECT_TRUE(defaultsTried);
  EXPECT_TRUE(Logged("[Phase1] This operation ended with an error.")) << LogText();
}

TEST_F(Execution, ImportsAfterTheElevatedRunAsTheUser) {
  // The elevated run's records: MODEL_3 is missing, so MODEL_4 is never
  // read; a DLL name that climbs out of the driver's folder is refused.
  // The runner left only the enciphered settings beside the document.
  fs::create_directories(Path("AOffice"));
  Put(Path("plain.ini"), "[Settings]\r\nnOrientation=2\r\n");
  ASSERT_TRUE(inst::EncryptPropertyFile(WinPath("plain.ini"), WinPath("AOffice\\QVprtPrp.dat")));
  const std::string document = WinPath("AOffice\\QVprtPrp.ini");
  Put(Path("QVprtPrp2.ini"), "[MODEL_1]\r\nNEW_PRINTER_NAME=P1\r\nINFO_PATH=" + document + "\r\nDLL_NAME=VORDEX_U.DLL\r\n"
                             "PACKAGE_DIR=" + WinDir() + "\r\n[MODEL_2]\r\nNEW_PRINTER_NAME=P2\r\nDLL_NAME=..\\evil.dll\r\n"
                             "[MODEL_4]\r\nNEW_PRINTER_NAME=P4\r\nDLL_NAME=VORDEX_U.DLL\r\n");
  Put(Path("QVpsnInfo2.ini"), "[MODEL_1]\r\nNEW_PRINTER_NAME=P1\r\nPRINTER_NAME=Office\r\nDRIVER_NAME=VX-C Series\r\n"
                              "PACKAGE_DIR=" + WinDir() + "\r\nOPRKIND=0\r\nIF_DLL=VORDEX_U.DLL\r\n");
  RecordStarts(0);
  EXPECT_TRUE(inst::threadImportSettingInfo_UAC(WinDir()));
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].rfind("setwright64.exe /S ZUDEROV_SettingImport /SDLL=\"VORDEX_U.DLL\" /SSDLL=\"\" /SPRT=\"P1\" "
                             "/SPATH=\"" + document + "\"", 0),
            0u)
      << starts_[0];
  // Deciphered for the import only.
  EXPECT_FALSE(fs::exists(Path("AOffice/QVprtPrp.ini")));
  inst::IndividualUserC row;
  row.columns = {"user_name", "QVUserName", "FIX_SelectColor"};
  row.values = {"alice", "u42", "Gray"};
  row.found = true;
  EXPECT_TRUE(inst::threadImportPersonalInfo_UAC(&row, WinDir()));
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_EQ(starts_[1].rfind("setwright64.exe /S ZUDEROV_PersonalInfoImport /SDLL=\"VORDEX_U.DLL\" /SSDLL=\"\" "
                             "/SPRT=\"P1\" /SPATH=\"" + WinDir() + "\\AOffice\\QVpsnInfo.ini\"", 0),
            0u)
      << starts_[1];
  // The personal data were in a file only while the import ran.
  EXPECT_FALSE(fs::exists(Path("AOffice/QVpsnInfo.ini")));
}

TEST_F(Execution, UpdateDeletesItsDriverUnderEveryInstalledName) {
  // The driver went by X, Y and Z before; Y and Z are installed.
  vx::test::AddTestDriver(Path("drv"), u"Y");
  vx::test::AddTestDriver(Path("drv"), u"Z");
  PutPackage("p", {"U :Drv"});
  PutOperation(inst::kOprUpdate, "Drv",
               "[Operation]\r\nKind=1\r\n[Printer]\r\nName=\r\n[Driver]\r\nName=Drv\r\nOtherName0=X\r\nOtherName1=Y\r\n"
               "OtherName2=Z\r\n");
  ASSERT_EQ(package_.Load(WinPath("p.pck")), 0);
  inst::PackageStatusC unchecked;
  const std::vector<int> marked{0};
  exec_->SetPackage(&package_);
  exec_->SetPackageStatus(&unchecked);
  exec_->SetPhase(0);
  exec_->SetDeleteOperations(0, &marked);
  RecordStarts(0);
  ASSERT_TRUE(exec_->Start());
  EXPECT_EQ(Codes({2, 13, 14}), (std::vector<int>{0, 7, 8, 13}));
  ASSERT_EQ(starts_.size(), 3u);
  EXPECT_EQ(starts_[0].rfind("setwright64.exe /d \"Drv\"", 0), 0u) << starts_[0];
  EXPECT_EQ(starts_[1].rfind("setwright64.exe /d \"Y\"", 0), 0u) << starts_[1];
  EXPECT_EQ(starts_[2].rfind("setwright64.exe /d \"Z\"", 0), 0u) << starts_[2];
  // X is struck from the operation's record, so phase 1 no longer names it.
  inst::OprMangC record;
  ASSERT_TRUE(record.ReadConfig(WinDir(), inst::kOprUpdate, "Drv"));
  EXPECT_EQ(record.otherNames, (std::vector<std::string>{"Y", "Z"}));
  EXPECT_TRUE(Logged("[Phase0] Deleting Printer Driver: Z"));
  EXPECT_TRUE(Logged("0 printers are using this printer driver."));
}

}  // namespace
