// The elevated path on a Windows 10 x64 root, every program a process:
// the setup program hands the run to the elevation stub, which starts the
// runner elevated; the runner installs through Setwright and leaves its
// hand-back files, which the setup program replays and finishes as the
// user.  Also the runner on its own, and a refused elevation.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "exec/exec_inst.h"
#include "file/inst_file.h"
#include "ini/ini_file.h"
#include "settings/settings_steps.h"
#include "package_fixture.h"
#include "scripted_run.h"
#include "vx/process.h"
#include "vx/security.h"
#include "vx/ui_script.h"
#include "winspool.h"

namespace fs = std::filesystem;
namespace ui = vx::ui;

namespace {

class ElevatedRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    SetWindows("10", "0", "x64", "1");
    ui::ResetScript();
    // The programs lie together in a folder of this test's own (links to
    // the built ones), so that the restart flag the runner leaves beside
    // itself is this test's alone.
    const fs::path built = fs::path(PARCELOR2_PROGRAM).parent_path();
    fs::create_directories(Path("bin"));
    for (const fs::path& program : {fs::path(PARCELOR2_PROGRAM), fs::path(PARCELHOP_PROGRAM), fs::path(PARCELRUN_PROGRAM),
                                   fs::path(SETWRIGHT_PROGRAM), built / "QVKey.dat"})
      fs::create_hard_link(program, Path("bin") + "/" + program.filename().string());
    fs::create_directory_symlink(built / "Lang", Path("bin/Lang"));
  }
  void TearDown() override {
    ui::ResetScript();
    ProgramRunTest::TearDown();
  }
  std::string Quoted(const char* program) const {
    return "\"" + WinPath("bin") + "\\" + fs::path(program).filename().string() + "\"";
  }
  std::string ProgramsFolder() const { return Path("bin"); }
  // The sample's add operation with the driver's settings DLL named and
  // individual settings asked for, and the user's row.
  void SamplePackage() {
    CopySampleOperation();
    const std::string record = Path("AVX-C Series/QVoprCnf.ini");
    std::string text = Bytes(record);
    const size_t at = text.find("UseDriverInterface=0");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, strlen("UseDriverInterface=0"), "UseDriverInterface=1\r\nInterfaceDLLName=VORDEX_U.DLL");
    Put(record, text + "[AccountTrack]\r\nUserIndividualSetting=1\r\n");
    PutEnciphered("QVIdvSet.dat", "user_name,QVUserName,FIX_SelectColor\n" + SamName() + ",u42,Gray\n");
    PutPackage("p", {"A :VX-C Series"});
  }
  // The package's own settings (the sample printer's, with `change` made in
  // their text) for its add operation, enciphered beside the operation.
  void PackageSettings(const std::function<void(std::string&)>& change) {
    const std::string record = Path("AVX-C Series/QVoprCnf.ini");
    Put(record, Bytes(record) + "[PrinterPropertySetting]\r\nFile=QVprtPrp.ini\r\n");
    {
      inst::ExecInstC::SetProgramFolder(Win(ProgramsFolder()));
      inst::ExecInstC exec;
      exec.SetPackageFolder(WinDir());
      ASSERT_TRUE(exec.RunInstaller(inst::kOprAdd, "VX-C Series"));
      inst::OprMangC dll;
      dll.SetInterfaceDll(1, "VORDEX_U.DLL", {});
      ASSERT_EQ(dll.CallSettingExport("VX-C Series", WinPath("settings.ini")), 0);
      ASSERT_TRUE(exec.RunInstaller(inst::kOprDelete, "VX-C Series"));
      inst::ExecInstC::SetProgramFolder("");
    }
    if (change) {
      std::string text = Bytes(Path("settings.ini"));
      change(text);
      Put(Path("settings.ini"), text);
    }
    ASSERT_TRUE(inst::EncryptPropertyFile(WinPath("settings.ini"), WinPath("AVX-C Series\\QVprtPrp.dat")));
  }
  bool PrinterExists(const char* name) {
    HANDLE h = nullptr;
    std::string copy = name;
    if (!OpenPrinterA(copy.data(), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
  }
  // Where the installed driver's INF lies (empty without the driver).
  static std::string DriverInfPath(const char16_t* driver) {
    DWORD need = 0, count = 0;
    EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 8, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need);
    if (!need || !EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 8, buf.data(), need, &need, &count))
      return {};
    const auto* infos = reinterpret_cast<const DRIVER_INFO_8W*>(buf.data());
    for (DWORD i = 0; i < count; ++i)
      if (infos[i].pName && std::u16string(infos[i].pName) == driver && infos[i].pszInfPath)
        return vx::ToAnsi(infos[i].pszInfPath);
    return {};
  }
  void ExpectNoHandBackFiles() {
    for (const char* file : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini"})
      EXPECT_FALSE(fs::exists(Path(file))) << file;
    EXPECT_FALSE(fs::exists(ProgramsFolder() + "/Parcelor2.ini"));
  }
};

TEST_F(ElevatedRun, SamplePackageThroughTheRunnerFinishedAsTheUser) {
  SamplePackage();
  // The stub's dialog paints and launches; the runner's dialog runs to its end.
  ui::AnswerDialogInRoot({});
  ui::AnswerDialogInRoot({"run"});
  const vx::test::ScriptedRun run = vx::test::RunScripted(
      vx::FromAnsi(Quoted(PARCELOR2_PROGRAM) + " " + WinPath("p.pck")), "dialog\npress 1\ndialog\npress 1\ndialog\nawait 1\npress 1\n", dir_);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_NE(run.record.find("dialog\tExecute Package\t1\t1\n"), std::string::npos) << run.record;
  EXPECT_TRUE(run.boxes.empty()) << run.record;
  // Setwright ran under the runner, whose dialog ended by itself before
  // the stub's.
  EXPECT_EQ(ui::ShownInRoot(), (std::vector<std::string>{"dialog Driver Package - Software License Agreement = 0",
                                                         "dialog Confirm Package = 1", "dialog Setwright = 1",
                                                         "dialog Execute Package = 1",
                                                         "dialog Parcelhop = 1", "dialog Execute Package = 1"}));
  ASSERT_TRUE(PrinterExists("VX-C Series"));
  // The driver came from the package through the driver store.
  EXPECT_EQ(DriverInfPath(u"VX-C Series").rfind("C:\\Windows\\System32\\DriverStore\\FileRepository\\", 0), 0u)
      << DriverInfPath(u"VX-C Series");
  // The runner's log, continued by the setup program's default printer.
  const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  size_t at = 0;
  for (const std::string& line :
       {std::string("Package Name: p"), std::string("[Phase1] ********** Install Printer **********"),
        std::string("[Phase1] This operation was performed successfully."),
        std::string("Default printer settings were configured successfully.")}) {
    const size_t found = log.find(line + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + line.size();
  }
  // The user's personal data (imported as the user) and fixed settings
  // (imported by the runner) are on the printer, which is the default one.
  const IndividualTraces traces = TracesOn("VX-C Series");
  EXPECT_NE(traces.userDevmode.find(kUserId42), std::string::npos);
  EXPECT_EQ(traces.fixedSize, 452u);
  char device[256] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  EXPECT_EQ(std::string(device).rfind("VX-C Series,winspool,", 0), 0u) << device;
  ExpectNoHandBackFiles();
  for (const char* file : {"QVpsnInfo.ini", "QVfixInfo.ini"})
    EXPECT_FALSE(fs::exists(Path(std::string("AVX-C Series/") + file))) << file;
}

// A hand-off that cannot run: the user refuses the elevation (the stub
// ends with 1223), or the package's run-as account does not log on (a
// wrong password: the stub never starts).  Nothing is installed or handed
// back, and the setup program ends the run with its log and Finish.
TEST_F(ElevatedRun, HandOffThatCannotRunEndsTheRunWithItsLog) {
  const struct {
    const char* what;
    bool refuse;
    bool account;
    const char* line;
    bool stubShown;
  } cases[] = {
      {"elevation refused", true, false,
       "ERROR: The elevated package execution ended with an error. (ExitCode=4c7h)\r\n", true},
      {"account does not log on", false, true, "ERROR: The elevated package execution ended with an error.", false},
  };
  SamplePackage();
  for (const auto& c : cases) {
    vx::SetSysSetting("shell.elevation", c.refuse ? "deny" : "");
    if (c.account) {
      ASSERT_TRUE(vx::AddLogonAccount(u"setup", "S-1-5-21-40-50-60-1107", u"0ther"));
      PutEnciphered("QVpkgSet.dat", "1\nsetup\nS3cret\nCORP");
    }
    ui::AnswerDialogInRoot({});
    const size_t before = ui::ShownInRoot().size();
    const vx::test::ScriptedRun run = vx::test::RunScripted(
        vx::FromAnsi(Quoted(PARCELOR2_PROGRAM) + " " + WinPath("p.pck")), "dialog\npress 1\ndialog\npress 1\ndialog\nawait 1\npress 1\n", dir_);
    ASSERT_TRUE(run.started) << c.what;
    EXPECT_NE(run.record.find("dialog\tExecute Package\t1\t1\n"), std::string::npos) << c.what << run.record;
    EXPECT_FALSE(PrinterExists("VX-C Series")) << c.what;
    const std::vector<std::string> shown = ui::ShownInRoot();
    EXPECT_EQ(std::count_if(shown.begin() + static_cast<long>(before), shown.end(),
                            [](const std::string& s) { return s.rfind("dialog Parcelhop = ", 0) == 0; }),
              c.stubShown ? 1 : 0)
        << c.what << ::testing::PrintToString(shown);
    const std::string logPath = vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt"));
    const std::string log = Bytes(logPath);
    EXPECT_NE(log.find("Package Name: p\r\n"), std::string::npos) << c.what << log;
    EXPECT_NE(log.find(c.line), std::string::npos) << c.what << log;
    EXPECT_EQ(log.find("S3cret"), std::string::npos) << c.what;
    ExpectNoHandBackFiles();
    fs::remove(logPath);
  }
}

TEST_F(ElevatedRun, DeletedDriverAsksForTheRestart) {
  // The sample printer is installed; the package deletes its driver.
  {
    CopySampleOperation();
    inst::ExecInstC::SetProgramFolder(Win(ProgramsFolder()));
    inst::ExecInstC exec;
    exec.SetPackageFolder(WinDir());
    ASSERT_TRUE(exec.RunInstaller(inst::kOprAdd, "VX-C Series"));
    inst::ExecInstC::SetProgramFolder("");
  }
  ASSERT_TRUE(PrinterExists("VX-C Series"));
  PutOperation(inst::kOprDelete, "VX-C Series", "[Operation]\r\nKind=2\r\n[Printer]\r\nName=\r\n[Driver]\r\nName=VX-C Series\r\n");
  PutPackage("p", {"R :VX-C Series"});
  ui::AnswerDialogInRoot({});
  ui::AnswerDialogInRoot({"run"});
  // Start, Yes to the restart warning, No to restarting now.
  const vx::test::ScriptedRun run = vx::test::RunScripted(
      vx::FromAnsi(Quoted(PARCELOR2_PROGRAM) + " " + WinPath("p.pck")), "dialog\npress 1\ndialog\npress 1\nbox 6\ndialog\nawait 1\npress 1\nbox 7\n",
      dir_);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.boxes.size(), 2u) << run.record;
  EXPECT_EQ(run.boxes[1].text, "You must reboot your computer to perform the remaining package operations. Reboot now?");
  // The runner asked no question of its own.
  const std::vector<std::string> shown = ui::ShownInRoot();
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& s) { return s.rfind("box ", 0) == 0; }), 2)
      << ::testing::PrintToString(shown);
  EXPECT_FALSE(PrinterExists("VX-C Series"));
  // The flag was read and removed; the package waits for the restart.
  ExpectNoHandBackFiles();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char command[1024] = {};
  DWORD size = sizeof command;
  EXPECT_EQ(RegQueryValueExA(key, "1", nullptr, nullptr, reinterpret_cast<BYTE*>(command), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NE(std::string(command).find("/skipconf"), std::string::npos) << command;
}

TEST_F(ElevatedRun, RunnerAloneRecordsItsRunAndFailsItsStartUp) {
  SamplePackage();
  ui::AnswerDialogInRoot({"run"});
  const vx::test::ScriptedRun run =
      vx::test::RunScripted(vx::FromAnsi(Quoted(PARCELRUN_PROGRAM) + " " + WinPath("p.pck")), "", dir_);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(PrinterExists("VX-C Series"));
  // Only the second phase's progress, without codes 1 and 2; the personal
  // data and the default printer handed back; the default left alone.
  const std::string screen = Bytes(Path("QVScreen.ini"));
  EXPECT_EQ(screen.rfind("[PARAM]\r\nPPARAM_1=3\r\nWPARAM_1=0\r\n", 0), 0u) << screen;
  for (const char* code : {"=1\r\n", "=2\r\n"}) EXPECT_EQ(screen.find(std::string("PPARAM_") + "3" + code), std::string::npos);
  std::string driver, printer;
  inst::INIfileC::ReadStringFromFile(WinPath("QVpsnInfo2.ini").c_str(), "MODEL_1", "DRIVER_NAME", "", driver);
  EXPECT_EQ(driver, "VX-C Series");
  inst::INIfileC::ReadStringFromFile(WinPath("QVprtPrp2.ini").c_str(), "DEFAULT_PRINTER", "PRINTER_NAME", "", printer);
  EXPECT_EQ(printer, "VX-C Series");
  char device[256] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  EXPECT_EQ(std::string(device).find("VX-C Series"), std::string::npos) << device;

  // A run whose only operation fails still ends with 0: its outcome is in
  // the screen record, which the setup program replays.
  for (const char* file : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini"}) fs::remove(Path(file));
  // (Settings named without their enciphered file fail the operation.)
  const std::string record = Path("AVX-C Series/QVoprCnf.ini");
  Put(record, Bytes(record) + "[PrinterPropertySetting]\r\nFile=QVprtPrp.ini\r\n");
  ui::AnswerDialogInRoot({"run"});
  const vx::test::ScriptedRun failedOperation =
      vx::test::RunScripted(vx::FromAnsi(Quoted(PARCELRUN_PROGRAM) + " " + WinPath("p.pck")), "", dir_);
  ASSERT_TRUE(failedOperation.started);
  EXPECT_EQ(failedOperation.exitCode, 0u);
  EXPECT_EQ(Bytes(Path("QVScreen.ini")), "[PARAM]\r\nPPARAM_1=3\r\nWPARAM_1=0\r\nPPARAM_2=12\r\nWPARAM_2=0\r\n");

  // A start-up that ends the run: a non-zero exit, nothing handed back.
  for (const char* file : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini"}) fs::remove(Path(file));
  ui::AnswerMessageBoxInRoot(IDOK);
  const vx::test::ScriptedRun failed =
      vx::test::RunScripted(vx::FromAnsi(Quoted(PARCELRUN_PROGRAM) + " " + WinPath("missing.pck")), "", dir_);
  ASSERT_TRUE(failed.started);
  EXPECT_NE(failed.exitCode, 0u);
  for (const char* file : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini"}) EXPECT_FALSE(fs::exists(Path(file)));
  // Its message is captioned with the runner's own name.
  ASSERT_EQ(failed.boxes.size(), 1u) << failed.record;
  EXPECT_EQ(failed.boxes[0].caption, "Parcelrun");
}

}  // namespace

namespace {

TEST_F(ElevatedRun, RunnerTakesTheChosenUserAndHandsTheAccountsImportBack) {
  // The package asks for the user's name and has a run-as account and
  // settings of its own.
  SamplePackage();
  const std::string record = Path("AVX-C Series/QVoprCnf.ini");
  Put(record, Bytes(record) + "UserIndivPromptUsername=1\r\n");
  PackageSettings(nullptr);
  PutEnciphered("QVIdvSet.dat", "user_name,QVUserName,FIX_SelectColor\nA  B,u42,Gray\n");
  PutEnciphered("QVpkgSet.dat", "1\nsetup\nS3cret\nCORP");
  for (const bool named : {false, true}) {
    ui::AnswerDialogInRoot({"run"});
    const vx::test::ScriptedRun run = vx::test::RunScripted(
        vx::FromAnsi(Quoted(PARCELRUN_PROGRAM) + " " + WinPath("p.pck") + (named ? " /indivuser=\"A  B\"" : "")), "",
        dir_);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    // Nobody is asked, whether or not the setup program named the user.
    EXPECT_TRUE(run.boxes.empty()) << run.record;
    const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
    EXPECT_NE(log.find("Switch the execution user to <CORP\\setup> when executing the package."), std::string::npos)
        << log;
    // The settings go in again as the user: handed back, not imported
    // here.  The fixed settings come from the named user's row only.
    std::string printerName, dll, info;
    inst::INIfileC::ReadStringFromFile(WinPath("QVprtPrp2.ini").c_str(), "MODEL_1", "NEW_PRINTER_NAME", "", printerName);
    inst::INIfileC::ReadStringFromFile(WinPath("QVprtPrp2.ini").c_str(), "MODEL_1", "DLL_NAME", "", dll);
    inst::INIfileC::ReadStringFromFile(WinPath("QVprtPrp2.ini").c_str(), "MODEL_1", "INFO_PATH", "", info);
    // The second run's printer comes beside the first one.
    EXPECT_EQ(printerName, named ? "VX-C Series(1)" : "VX-C Series");
    EXPECT_EQ(TracesOn(printerName.c_str()).fixedSize != 0, named);
    EXPECT_EQ(dll, "VORDEX_U.DLL");
    EXPECT_EQ(info, WinPath("AVX-C Series\\QVprtPrp.ini"));
    EXPECT_EQ(log.find("S3cret"), std::string::npos);
    // The next run starts from a clean slate.
    for (const char* file : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini"}) fs::remove(Path(file));
    fs::remove(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  }
}

}  // namespace

namespace {

// A value somewhere below a key of the registry (depth first); 0xFFFFFFFF
// when there is none.
DWORD FindDword(HKEY parent, const std::u16string& path, const char16_t* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFFu;
  DWORD data = 0, size = sizeof data, type = 0;
  DWORD found = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS &&
                        type == REG_DWORD
                    ? data
                    : 0xFFFFFFFFu;
  for (DWORD i = 0; found == 0xFFFFFFFFu; ++i) {
    WCHAR name[256];
    DWORD n = 256;
    if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    found = FindDword(key, name, value);
  }
  RegCloseKey(key);
  return found;
}

// The package's run-as account logs on for the stub, so that the runner
// runs elevated as that account while the setup program runs as the user:
// the settings the runner imported for the account are imported again for
// the user, and the personal data only for the user.
TEST_F(ElevatedRun, RunAsAccountsSettingsAreImportedAgainAsTheUser) {
  constexpr const char* kUserSid = "S-1-5-21-40-50-60-1001";
  constexpr const char* kAccountSid = "S-1-5-21-40-50-60-1107";
  ASSERT_TRUE(vx::SetCurrentUser("alice", kUserSid));
  ASSERT_TRUE(vx::AddLogonAccount(u"setup", kAccountSid, u"S3cret"));
  // The account's profile, as a machine that has seen its logon has it.
  fs::create_directories(vx::LinuxPath(u"C:\\Users\\setup\\AppData\\Local\\Temp"));
  SamplePackage();
  const std::string record = Path("AVX-C Series/QVoprCnf.ini");
  Put(record, Bytes(record) + "UserIndivPromptUsername=1\r\n");
  // A setting kept per user that the printer's defaults do not carry.
  PackageSettings([](std::string& text) {
    const size_t at = text.find("AuthUseEngine=");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, text.find_first_of("\r\n", at) - at, "AuthUseEngine=1");
  });
  PutEnciphered("QVIdvSet.dat", "user_name,QVUserName,FIX_SelectColor\nALICE,u42,Gray\n");
  PutEnciphered("QVpkgSet.dat", "1\nsetup\nS3cret\nCORP");
  ui::AnswerDialogInRoot({});
  ui::AnswerDialogInRoot({"run"});
  // Agree, the user's name for the individual settings, Start, Finish.
  const vx::test::ScriptedRun run = vx::test::RunScripted(
      vx::FromAnsi(Quoted(PARCELOR2_PROGRAM) + " " + WinPath("p.pck")),
      "dialog\npress 1\ndialog\ntext 1017 ALICE\npress 1\ndialog\npress 1\ndialog\nawait 1\npress 1\n", dir_);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(run.boxes.empty()) << run.record;
  ASSERT_TRUE(PrinterExists("VX-C Series"));
  // The runner ran as the account and logged the switch; the setup program
  // continued its log.
  const std::string log = Bytes(vx::LinuxPath(u"C:\\Users\\setup\\AppData\\Local\\Temp\\silog.txt"));
  EXPECT_NE(log.find("User: PC7\\setup\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Switch the execution user to <CORP\\setup> when executing the package.\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Default printer settings were configured successfully.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("S3cret"), std::string::npos);

  // The settings are the account's and the user's; the personal data the
  // user's alone.
  for (const char* sid : {kAccountSid, kUserSid})
    EXPECT_EQ(FindDword(HKEY_USERS, vx::FromAnsi(sid) + u"\\Software", u"AuthUseEngine"), 1u) << sid;
  EXPECT_NE(TracesOn("VX-C Series").userDevmode.find(kUserId42), std::string::npos);
  EXPECT_EQ(TracesOn("VX-C Series").fixedSize, 452u);
  ASSERT_TRUE(vx::SetCurrentUser("setup", kAccountSid));
  EXPECT_EQ(TracesOn("VX-C Series").userDevmode.find(kUserId42), std::string::npos);
  ASSERT_TRUE(vx::SetCurrentUser("alice", kUserSid));
  // The default printer is the user's.
  char device[256] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  EXPECT_EQ(std::string(device).rfind("VX-C Series,winspool,", 0), 0u) << device;
  ExpectNoHandBackFiles();
  EXPECT_FALSE(fs::exists(Path("AVX-C Series/QVprtPrp.ini")));
}

}  // namespace
