// Parcelor2 run as a process on a Windows XP x64 system root, its dialogs
// scripted: the sample package installed with its printer settings and the
// user's individual settings; a package that replaces the installed driver,
// saved for the restart and resumed by the registered command.
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "exec/exec_inst.h"
#include "file/inst_file.h"
#include "ini/ini_file.h"
#include "package_fixture.h"
#include "scripted_run.h"
#include "secext.h"
#include "settings/settings_steps.h"
#include "small_disk.h"
#include "vx/process.h"
#include "winspool.h"

namespace fs = std::filesystem;

namespace {

class Run : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    inst::ExecInstC::SetProgramFolder(Win(fs::path(SETWRIGHT_PROGRAM).parent_path().string()));
  }
  void TearDown() override {
    inst::ExecInstC::SetProgramFolder("");
    ProgramRunTest::TearDown();
  }
  vx::test::ScriptedRun Start(const std::string& commandLine, const std::string& script) {
    vx::test::ScriptedRun run = vx::test::RunScripted(vx::FromAnsi(commandLine), AgreeToLicence(commandLine) + script, dir_);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    return run;
  }
  std::string Program() const { return "\"" + vx::ToAnsi(vx::WindowsPath(PARCELOR2_PROGRAM)) + "\""; }
  // The printer's settings document, through the driver's settings DLL.
  static std::string Export(const std::string& printer, const std::string& file) {
    inst::OprMangC dll;
    dll.SetInterfaceDll(1, "VORDEX_U.DLL", {});
    EXPECT_TRUE(dll.HasInterfaceDll());
    EXPECT_EQ(dll.CallSettingExport(printer, file), 0) << printer;
    std::string text;
    inst::ReadWholeFile(file.c_str(), text);
    return text;
  }
  // Installs the sample printer with the installer itself.
  void InstallSamplePrinter() {
    inst::ExecInstC exec;
    exec.SetPackageFolder(Win(std::string(VX_SAMPLE_PACKAGE)));
    ASSERT_TRUE(exec.RunInstaller(inst::kOprAdd, "VX-C Series"));
  }
};

// The sample's operation record with the driver's settings DLL named, and
// more keys after it.
void UseSettingsDll(const std::string& linuxRecord, const std::string& more) {
  std::ifstream in(linuxRecord, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("UseDriverInterface=0");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, strlen("UseDriverInterface=0"), "UseDriverInterface=1\r\nInterfaceDLLName=VORDEX_U.DLL");
  std::ofstream(linuxRecord, std::ios::binary) << text + more;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(Run, SamplePackageWithItsSettingsAndTheUsersOwn) {
  // The package's settings: the sample printer's own, turned to landscape.
  InstallSamplePrinter();
  const std::string original = Export("VX-C Series", WinPath("before.ini"));
  ASSERT_NE(original.find("\nnOrientation=1\r\n"), std::string::npos);
  Put(Path("landscape.ini"), Replaced(original, "\nnOrientation=1\r\n", "\nnOrientation=2\r\n"));
  inst::ExecInstC remover;
  ASSERT_TRUE(remover.RunInstaller(inst::kOprDelete, "VX-C Series"));
  CopySampleOperation();
  ASSERT_TRUE(inst::EncryptPropertyFile(WinPath("landscape.ini"), WinPath("AVX-C Series\\QVprtPrp.dat")));
  UseSettingsDll(Path("AVX-C Series/QVoprCnf.ini"),
                 "[PrinterPropertySetting]\r\nFile=QVprtPrp.ini\r\n[AccountTrack]\r\nUserIndividualSetting=1\r\n");
  // The user's row: a user name for the device and a fixed colour mode.
  PutEnciphered("QVIdvSet.dat", "user_name,QVUserName,FIX_SelectColor\nnobody,x1,Auto\n" + SamName() + ",u42,Gray\n");
  PutPackage("p", {"A :VX-C Series"});

  const vx::test::ScriptedRun run = Start(Program() + " " + WinPath("p.pck"), "dialog\npress 1\ndialog\nawait 1\npress 1\n");
  EXPECT_NE(run.record.find("dialog\tExecute Package\t1\t1\n"), std::string::npos) << run.record;
  EXPECT_TRUE(run.boxes.empty()) << run.record;
  const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  size_t at = 0;
  for (const std::string& line :
       {std::string(89, '-'), std::string("Package Name: p"), std::string("User: ") + SamName(),
        std::string("PC Name: PC7"), std::string("[Phase1] ********** Install Printer **********"),
        std::string("[Phase1] Operation Name (Printer Name): VX-C Series"), std::string("Import printer settings."),
        std::string("Printer settings have been imported successfully."),
        std::string("Import individual settings data."), std::string("[Phase1] This operation was performed successfully."),
        std::string("[Phase1] All package operations have completed successfully."),
        std::string("Default printer settings were configured successfully.")}) {
    const size_t found = log.find(line + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + line.size();
  }
  // The package's settings, the fixed colour and the user's id are on the
  // new printer, which is the default one.
  const std::string now = Export("VX-C Series", WinPath("after.ini"));
  EXPECT_NE(now.find("\nnOrientation=2\r\n"), std::string::npos);
  // The user's name for the device is in the user's own default settings.
  const IndividualTraces traces = TracesOn("VX-C Series");
  EXPECT_NE(traces.userDevmode.find(kUserId42), std::string::npos);
  EXPECT_EQ(traces.fixedSize, 452u);
  EXPECT_NE(now, Replaced(original, "\nnOrientation=1\r\n", "\nnOrientation=2\r\n"));
  char device[256] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  EXPECT_EQ(std::string(device).rfind("VX-C Series,winspool,", 0), 0u) << device;
  // Nothing deciphered is left behind.
  for (const char* file : {"QVprtPrp.ini", "QVfixInfo.ini", "QVpsnInfo.ini"})
    EXPECT_FALSE(fs::exists(Path(std::string("AVX-C Series/") + file))) << file;
}

// Under a file-size limit smaller than the driver's files the installation
// fails: the log says so, and the program ends with a non-zero exit code
// instead of the success of a run that installed nothing.
TEST_F(Run, FileSizeLimitFailsTheRunAndSaysSo) {
  CopySampleOperation();
  PutPackage("p", {"A :VX-C Series"});
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit limited = before;
  limited.rlim_cur = 512 << 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const vx::test::ScriptedRun run = vx::test::RunScripted(
      vx::FromAnsi(Program() + " " + WinPath("p.pck")), "dialog\npress 1\ndialog\npress 1\ndialog\nawait 1\npress 1\n", dir_);
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 1u) << run.record;
  const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  EXPECT_NE(log.find("[Phase1] This operation ended with an error."), std::string::npos) << log;
  HANDLE h = nullptr;
  char name[] = "VX-C Series";
  EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
}

// A package whose driver module is a text file installs nothing: the run
// names the file and ends with a non-zero exit code.
TEST_F(Run, ModuleFileThatIsNoModuleFailsTheRunByName) {
  CopySampleOperation();
  Put(Path("AVX-C Series/Win_x64/VORDEX_D.DLL"), "Notes of the set-up.\n");
  PutPackage("p", {"A :VX-C Series"});
  const vx::test::ScriptedRun run = vx::test::RunScripted(
      vx::FromAnsi(Program() + " " + WinPath("p.pck")), "dialog\npress 1\ndialog\npress 1\ndialog\nawait 1\npress 1\n", dir_);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 1u) << run.record;
  const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  EXPECT_NE(log.find("\\VORDEX_D.DLL] is damaged: it is no module the driver can load."), std::string::npos) << log;
  EXPECT_NE(log.find("[Phase1] This operation ended with an error."), std::string::npos) << log;
  HANDLE h = nullptr;
  char name[] = "VX-C Series";
  EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
}

// On a system root with a few megabytes free the package's driver does not
// fit: the run says so and ends with a non-zero exit code, and neither the
// driver, nor a printer, nor a file of the driver is left half-installed.
// The root is copied onto a small disk of the child's own (its folder
// keeps its name), which then keeps only `free` more; what the run left is
// copied back out for the test to read.
TEST_F(Run, SmallDiskFailsTheRunAndLeavesNothingHalfInstalled) {
  CopySampleOperation();
  PutPackage("p", {"A :VX-C Series"});
  char driverDir[MAX_PATH] = {};
  DWORD need = 0;
  char env64[] = "Windows x64";
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, env64, 1, reinterpret_cast<LPBYTE>(driverDir), sizeof driverDir,
                                         &need));
  const std::string root = root_->path(), whole = root + "-whole", out = root + "-out";
  const std::string driverFiles = vx::LinuxPath(vx::FromAnsi(std::string(driverDir) + "\\3")).substr(root.size());
  const std::string logFile = vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")).substr(root.size());
  fs::copy(root, whole, fs::copy_options::recursive);
  for (const int megabytes : {2, 6, 12}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB free");
    fs::remove_all(out);
    fs::create_directories(out + "/after");
    // The licence, the confirmation, then the run, whose Finish button
    // comes on only once the run has ended.
    const std::string script = AgreeToLicence(Program()) + "dialog\npress 1\ndialog\nawait 1\npress 1\n";
    std::ofstream(out + "/ui-script.txt") << script;
    setenv("VX_UI_SCRIPT", (out + "/ui-script.txt").c_str(), 1);
    setenv("VX_UI_RECORD", (out + "/ui-record.txt").c_str(), 1);
    std::string cp = "/bin/cp", all = "-a", from = whole + "/.", to = root, back = root + "/.", after = out + "/after",
                program = PARCELOR2_PROGRAM, package = WinPath("p.pck"), log = out + "/run.log";
    char* copyIn[] = {cp.data(), all.data(), from.data(), to.data(), nullptr};
    char* run[] = {program.data(), package.data(), nullptr};
    char* copyOut[] = {cp.data(), all.data(), back.data(), after.data(), nullptr};
    char size[64] = {};
    const int rc = vx::test::OnSmallDisk(root, "1g", [&] {
      if (vx::test::RunProcess(copyIn, environ, log.c_str()) != 0) return 70;
      struct statvfs disk {};
      if (statvfs(root.c_str(), &disk) != 0) return 71;
      const unsigned long long used = (disk.f_blocks - disk.f_bfree) * disk.f_frsize;
      snprintf(size, sizeof size, "size=%llu", used + (static_cast<unsigned long long>(megabytes) << 20));
      if (mount(nullptr, root.c_str(), nullptr, MS_REMOUNT, size) != 0) return 72;
      const int ran = vx::test::RunProcess(run, environ, log.c_str());
      if (vx::test::RunProcess(copyOut, environ, log.c_str()) != 0) return 73;
      return ran;
    });
    unsetenv("VX_UI_SCRIPT");
    unsetenv("VX_UI_RECORD");
    if (rc == vx::test::kNoSmallDisk) GTEST_SKIP() << "no folder of limited size can be made here";
    const std::string silog = Bytes(after + logFile);
    EXPECT_EQ(rc, 1) << Bytes(log) << silog << Bytes(out + "/ui-record.txt");
    EXPECT_NE(silog.find("[Phase1] This operation ended with an error."), std::string::npos) << silog;
    EXPECT_NE(silog.find("There is not enough space on the disk."), std::string::npos) << silog;
    // No driver file in the driver folder, and no driver or printer in the
    // spooler's store.
    for (const char* file : {"VORDEX_X.DLL", "VORDEX_C.DLL", "VORDEX_D.QMD", "VORDEX_U.DLL"})
      EXPECT_FALSE(fs::exists(after + driverFiles + "/" + file)) << file;
    sqlite3* store = nullptr;
    ASSERT_EQ(sqlite3_open_v2((after + "/system.db").c_str(), &store, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* table : {"spl_drivers", "spl_printers"}) {
      sqlite3_stmt* q = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(store, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &q, nullptr),
                SQLITE_OK);
      ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int(q, 0), 0) << table;
      sqlite3_finalize(q);
    }
    sqlite3_close(store);
  }
  fs::remove_all(whole);
  fs::remove_all(out);
}

// A package whose only operation its check skips installs nothing: the run
// ends with a non-zero exit code.  (An update whose folder holds an add
// operation's record is skipped as corrupted.)
TEST_F(Run, PackageWhoseOnlyOperationIsSkippedFails) {
  InstallSamplePrinter();
  CopySampleOperation();
  fs::copy(Path("AVX-C Series"), Path("UVX-C Series"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  PutPackage("p", {"U :VX-C Series"});
  const vx::test::ScriptedRun run = vx::test::RunScripted(
      vx::FromAnsi(Program() + " " + WinPath("p.pck")),
      AgreeToLicence(Program()) + "dialog\npress 1\ndialog\nawait 1\npress 1\n", dir_);
  EXPECT_TRUE(run.started);
  const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  EXPECT_NE(log.find("[Phase1] This operation was skipped."), std::string::npos) << log;
  EXPECT_EQ(run.exitCode, 1u) << run.record << log;
}

TEST_F(Run, ReplacedDriverIsSavedForTheRestartAndResumed) {
  // The installed printer, turned to landscape.
  InstallSamplePrinter();
  Put(Path("landscape.ini"),
      Replaced(Export("VX-C Series", WinPath("before.ini")), "\nnOrientation=1\r\n", "\nnOrientation=2\r\n"));
  {
    inst::OprMangC dll;
    dll.SetInterfaceDll(1, "VORDEX_U.DLL", {});
    ASSERT_EQ(dll.CallSettingImport("VX-C Series", WinPath("landscape.ini")), 0);
  }
  // A package with a newer build of that driver: it replaces the installed one.
  CopySampleOperation();
  UseSettingsDll(Path("AVX-C Series/QVoprCnf.ini"), "");
  const std::string unf = Path("AVX-C Series/Win_x64/vxc.unf");
  Put(unf, Replaced(Bytes(unf), "DriverVer=07/10/2015,2.7.0.0", "DriverVer=07/10/2016,2.8.0.0"));
  PutPackage("p", {"A :VX-C Series"});

  // Start, Yes to the restart warning, Yes to the restart question: the
  // run ends after phase 0.
  vx::test::ScriptedRun run =
      Start(Program() + " " + WinPath("p.pck"), "dialog\npress 1\nbox 6\ndialog\nrun\nbox 6\n");
  EXPECT_NE(run.record.find("dialog\tExecute Package\t1\t1\n"), std::string::npos) << run.record;
  ASSERT_EQ(run.boxes.size(), 2u) << run.record;
  EXPECT_EQ(run.boxes[0].text,
            "WARNING: This package requires the computer to be rebooted. Continue to install package?");
  EXPECT_EQ(run.boxes[1].text, "You must reboot your computer to perform the remaining package operations. Reboot now?");
  EXPECT_EQ(run.boxes[1].answer, IDYES);
  const std::string log = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt")));
  for (const char* line : {"[Phase0] ********** Install Printer **********", "1 printers are using this printer driver.",
                           "Capture and save printer information: VX-C Series", "The printer settings have been exported.",
                           "[Phase0] Deleting Printer Driver: VX-C Series", "[Phase0] Rebooting..."})
    EXPECT_NE(log.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << log;
  HANDLE h = nullptr;
  char name[] = "VX-C Series";
  EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
  // The package lives on in a copy with its state, the program beside it.
  const std::string copy = temp_ + "QVPKG000";
  const std::string pck = copy + "\\p.pck";
  EXPECT_EQ(inst::INIfileC::ReadIntFromFile(pck.c_str(), "Setup", "Rebooted", 0), 1);
  EXPECT_EQ(inst::INIfileC::ReadIntFromFile(pck.c_str(), "Setup", "SetupPhase", 0), 1);
  EXPECT_EQ(inst::INIfileC::ReadIntFromFile(pck.c_str(), "Setup", "UsingTemporaryDirectory", 0), 1);
  EXPECT_EQ(inst::INIfileC::ReadIntFromFile(pck.c_str(), "Setup", "Clean", 0), 1);
  std::string saved;
  inst::INIfileC::ReadStringFromFile(pck.c_str(), "Setup", "LogFilePath", "", saved);
  EXPECT_EQ(saved, temp_ + "silog.txt");
  const std::string program = copy + "\\" + fs::path(PARCELOR2_PROGRAM).filename().string();
  EXPECT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((copy + "\\AVX-C Series\\Reinst").c_str()), INVALID_FILE_ATTRIBUTES);
  // Registered for the user's next logon, and the restart asked for.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char command[1024] = {};
  DWORD size = sizeof command;
  ASSERT_EQ(RegQueryValueExA(key, "1", nullptr, nullptr, reinterpret_cast<BYTE*>(command), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(std::string(command), program + " /skipconf");
  EXPECT_EQ(vx::SysSetting("exitwindows.flags", ""), std::to_string(EWX_REBOOT));

  // After the restart: the registered command resumes in phase 1.
  run = Start(command, "dialog\nawait 1\npress 1\n");
  EXPECT_NE(run.record.find("dialog\tExecute Package\t1\t1\n"), std::string::npos) << run.record;
  EXPECT_TRUE(run.boxes.empty()) << run.record;
  const std::string resumed = Bytes(vx::LinuxPath(vx::FromAnsi(temp_ + "silog.txt"))).substr(log.size());
  for (const char* line : {"[Phase1] ********** Install Printer **********", "Configure settings for reinstalled printers.",
                           "[Phase1] This operation was performed successfully.",
                           "[Phase1] All package operations have completed successfully."})
    EXPECT_NE(resumed.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << resumed;
  // No second log header: the run goes on.
  EXPECT_EQ(resumed.find("Package Name:"), std::string::npos) << resumed;
  // The saved printer is back, in landscape.
  EXPECT_NE(Export("VX-C Series", WinPath("after.ini")).find("\nnOrientation=2\r\n"), std::string::npos);
}

}  // namespace
