// A temporary system root with a package folder that the tests fill: the
// package definition, operation folders, and the account and individual
// settings files enciphered as the packaging tool does.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../common/tests/inst_fixture.h"
#include "jxlib/jx_lib.h"
#include "log/install_log.h"
#include "opr/opr_mang.h"
#include "secext.h"
#include "utils/inst_utils.h"
#include "vx/gdi_surface.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

class PackageTest : public InstTest {
 protected:
  void SetUp() override {
    InstTest::SetUp();
    // The package programs see at most Windows 8, as their manifest says.
    vx::DeclareSupportedWindows(6, 2);
    SetWindows("10", "0", "x64", "1");
  }
  void TearDown() override {
    inst::Log().SetFile("");
    InstTest::TearDown();
    inst::JXforgetOSCode();
  }
  static void SetWindows(const char* major, const char* minor, const char* arch, const char* product) {
    vx::SetSysSetting("os.major", major);
    vx::SetSysSetting("os.minor", minor);
    vx::SetSysSetting("os.arch", arch);
    vx::SetSysSetting("os.product", product);
    inst::JXforgetOSCode();
    inst::SetOSCodeBuild(inst::OSCodeBuild::kPackagePrograms);
    inst::GetOSCode();
  }
  std::string WinDir() const { return Win(dir_); }
  // Writes a file, making its folders.
  static void Put(const std::string& linuxPath, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(linuxPath).parent_path());
    InstTest::Put(linuxPath, bytes);
  }
  // Writes `plain` enciphered as one message, as the packaging tool does.
  void PutEnciphered(const std::string& rel, const std::string& plain) {
    inst::DDencryptDataC enc;
    ASSERT_TRUE(enc.SetInput(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
    ASSERT_TRUE(enc.Encrypt(nullptr, 0));
    Put(Path(rel), std::string(reinterpret_cast<const char*>(enc.GetData()), enc.GetLength()));
  }
  // The package definition with the operation entries.
  void PutPackage(const std::string& title, const std::vector<std::string>& entries, const std::string& extra = "") {
    std::string text = "[Package]\r\nSize=" + std::to_string(entries.size()) + "\r\n" + extra + "[Operations]\r\n";
    for (size_t i = 0; i < entries.size(); ++i) text += "Operation" + std::to_string(i) + "=" + entries[i] + "\r\n";
    Put(Path(title + ".pck"), text);
  }
  // An operation folder with its record.
  void PutOperation(int kind, const std::string& name, const std::string& record) {
    const std::string folder = std::string(1, "AURT"[kind]) + inst::EscapeOperationName(name);
    Put(Path(folder + "/QVoprCnf.ini"), record);
  }
  // The sample package's add operation (and its driver folder) in the package.
  void CopySampleOperation() {
    std::filesystem::copy(std::string(VX_SAMPLE_PACKAGE) + "/AVX-C Series", Path("AVX-C Series"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
};

// Compares a window's picture with the one stored beside the tests.  Set
// VX_UPDATE_PICTURES=1 to store it anew after a change of its template (and
// look at it first).
inline void ExpectStoredPicture(HWND window, const std::string& name) {
  vx::gdi::Image made, stored;
  ASSERT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(window), made));
  const std::string path = std::string(VX_TESTS_DIR) + "/data/" + name + ".png";
  if (std::getenv("VX_UPDATE_PICTURES")) {
    ASSERT_TRUE(vx::gdi::WritePng(made, path));
  }
  ASSERT_TRUE(vx::gdi::ReadPng(path, stored)) << path;
  EXPECT_EQ(vx::gdi::MaxChannelDifference(made, stored), 0) << name;
}

// What the individual settings left on the sample printer: the user's own
// default settings (empty when there are none) and the size of the fixed
// settings in its printer data (0 when there are none).
struct IndividualTraces {
  std::string userDevmode;
  DWORD fixedSize = 0;
};
inline IndividualTraces TracesOn(const char* printerName) {
  IndividualTraces traces;
  HANDLE printer = nullptr;
  std::u16string name = vx::FromAnsi(printerName);
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return traces;
  DWORD size = 0;
  GetPrinterW(printer, 9, nullptr, 0, &size);
  std::vector<BYTE> own(size);
  if (size && GetPrinterW(printer, 9, own.data(), size, &size)) {
    if (const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_9W*>(own.data())->pDevMode)
      traces.userDevmode.assign(reinterpret_cast<const char*>(dm), dm->dmSize + dm->dmDriverExtra);
  }
  DWORD type = 0;
  BYTE fixed[1024] = {};
  if (GetPrinterDataW(printer, const_cast<char16_t*>(u"DD-FixSetting"), &type, fixed, sizeof fixed, &size) != ERROR_SUCCESS)
    size = 0;
  traces.fixedSize = size;
  ClosePrinter(printer);
  return traces;
}
// The user name for the device of the sample's individual-settings rows.
inline const std::string kUserId42("u\0" "4\0" "2\0\0\0", 8);

// Parcelor2 run as a process on a Windows XP x64 root of computer PC7, with
// the temporary folder (ending in "\\") the program uses.
class ProgramRunTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    SetWindows("5", "2", "x64", "1");
    vx::SetSysSetting("computer.name", "PC7");
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    temp_ = temp;
    if (temp_.back() != '\\') temp_ += "\\";
  }
  // The answer of the licence dialog, which a run shows first unless its
  // command line skips the confirmations (the switch as written): Agree.
  static std::string AgreeToLicence(const std::string& commandLine) {
    return commandLine.find("skipconf") == std::string::npos ? "dialog\npress 1\n" : "";
  }
  // The logged-on user as the program names it.
  static std::string SamName() {
    char name[256] = {};
    ULONG size = sizeof name;
    GetUserNameExA(NameSamCompatible, name, &size);
    return name;
  }
  std::string temp_;
};
