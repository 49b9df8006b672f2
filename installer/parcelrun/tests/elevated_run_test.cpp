// The elevated path on a Windows 10 x64 root, every program a process:
// the setup program hands the run to the elevation stub, which starts the
// runner elevated; the runner installs through Setwright and leaves its
// hand-back files, which the setup program replays and finishes as the
// user.  Also the runner on its own, and a refused elevation.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "exec/exec_inst.h"
#include "file/inst_file.h"
#include "ini/ini_file.h"
#include "package_fixture.h"
#include "scripted_run.h"
#include "vx/process.h"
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
  }
  void TearDown() override {
    ui::ResetScript();
    ProgramRunTest::TearDown();
  }
  static std::string Quoted(const char* program) { return "\"" + vx::ToAnsi(vx::WindowsPath(program)) + "\""; }
  static std::string ProgramsFolder() { return fs::path(PARCELOR2_PROGRAM).parent_path().string(); }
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
  bool PrinterExists(const char* name) {
    HANDLE h = nullptr;
    std::string copy = name;
    if (!OpenPrinterA(copy.data(), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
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
  HANDLE printer = nullptr;
  char16_t name[] = u"VX-C Series";
  ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
  DWORD size = 0;
  GetPrinterW(printer, 9, nullptr, 0, &size);
  std::vector<BYTE> own(size);
  ASSERT_TRUE(size && GetPrinterW(printer, 9, own.data(), size, &size));
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_9W*>(own.data())->pDevMode;
  ASSERT_NE(dm, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(dm), dm->dmSize + dm->dmDriverExtra);
  EXPECT_NE(bytes.find(std::string("u\0" "4\0" "2\0\0\0", 8)), std::string::npos);
  DWORD type = 0, needed = 0;
  BYTE fixed[1024] = {};
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<char16_t*>(u"DD-FixSetting"), &type, fixed, sizeof fixed, &needed),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(printer);
  char device[256] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  EXPECT_EQ(std::string(device).rfind("VX-C Series,winspool,", 0), 0u) << device;
  ExpectNoHandBackFiles();
  for (const char* file : {"QVpsnInfo.ini", "QVfixInfo.ini"})
    EXPECT_FALSE(fs::exists(Path(std::string("AVX-C Series/") + file))) << file;
}

TEST_F(ElevatedRun, RefusedElevationEndsTheRunWithItsLog) {
  SamplePackage();
  vx::SetSysSetting("shell.elevation", "deny");
  ui::AnswerDialogInRoot({});
  const vx::test::ScriptedRun run = vx::test::RunScripted(
      vx::FromAnsi(Quoted(PARCELOR2_PROGRAM) + " " + WinPath("p.pck")), "dialog\npress 1\ndialog\npress 1\ndialog\nawait 1\npress 1\n", dir_);
  ASSERT_TRUE(run.started);
  EXPECT_NE(run.record.find("dialog\tExecute Package\t1\t1\n"), std::string::npos) << run.record;
  EXPECT_FALSE(PrinterExists("VX-C Series"));
  const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  EXPECT_NE(log.find("Package Name: p\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ERROR: The elevated package execution ended with an error. (ExitCode=4c7h)\r\n"), std::string::npos)
      << log;
  ExpectNoHandBackFiles();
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

  // A start-up that ends the run: a non-zero exit, nothing handed back.
  for (const char* file : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini"}) fs::remove(Path(file));
  ui::AnswerMessageBoxInRoot(IDOK);
  const vx::test::ScriptedRun failed =
      vx::test::RunScripted(vx::FromAnsi(Quoted(PARCELRUN_PROGRAM) + " " + WinPath("missing.pck")), "", dir_);
  ASSERT_TRUE(failed.started);
  EXPECT_NE(failed.exitCode, 0u);
  for (const char* file : {"QVScreen.ini", "QVprtPrp2.ini", "QVpsnInfo2.ini"}) EXPECT_FALSE(fs::exists(Path(file)));
}

}  // namespace
