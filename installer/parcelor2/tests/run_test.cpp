// Parcelor2 run as a process on a Windows XP x64 system root, its dialogs
// scripted: the sample package installed with its printer settings and the
// user's individual settings; a package that replaces the installed driver,
// saved for the restart and resumed by the registered command.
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
#include "vx/process.h"
#include "winspool.h"

namespace fs = std::filesystem;

namespace {

class Run : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    SetWindows("5", "2", "x64", "1");
    vx::SetSysSetting("computer.name", "PC7");
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    temp_ = temp;
    if (temp_.back() != '\\') temp_ += "\\";
    inst::ExecInstC::SetProgramFolder(Win(fs::path(SETWRIGHT_PROGRAM).parent_path().string()));
  }
  void TearDown() override {
    inst::ExecInstC::SetProgramFolder("");
    PackageTest::TearDown();
  }
  vx::test::ScriptedRun Start(const std::string& commandLine, const std::string& script) {
    vx::test::ScriptedRun run = vx::test::RunScripted(vx::FromAnsi(commandLine), script, dir_);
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
  std::string SamName() const {
    char name[256] = {};
    ULONG size = sizeof name;
    GetUserNameExA(NameSamCompatible, name, &size);
    return name;
  }
  std::string temp_;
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

  const vx::test::ScriptedRun run = Start(Program() + " " + WinPath("p.pck"), "dialog\nawait 1\npress 1\n");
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
  HANDLE printer = nullptr;
  char16_t name[] = u"VX-C Series";
  ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
  // The user's name for the device is in the user's own default settings.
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
  EXPECT_EQ(needed, 452u);
  ClosePrinter(printer);
  EXPECT_NE(now, Replaced(original, "\nnOrientation=1\r\n", "\nnOrientation=2\r\n"));
  char device[256] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  EXPECT_EQ(std::string(device).rfind("VX-C Series,winspool,", 0), 0u) << device;
  // Nothing deciphered is left behind.
  for (const char* file : {"QVprtPrp.ini", "QVfixInfo.ini", "QVpsnInfo.ini"})
    EXPECT_FALSE(fs::exists(Path(std::string("AVX-C Series/") + file))) << file;
}

}  // namespace
