// A temporary system root with a package folder that the tests fill: the
// package definition, operation folders, and the account and individual
// settings files enciphered as the packaging tool does.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cipher/settings_cipher.h"
#include "jxlib/jx_lib.h"
#include "log/install_log.h"
#include "opr/opr_mang.h"
#include "temp_sysroot.h"
#include "utils/inst_utils.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    dir_ = root_->path() + "/pkg";
    std::filesystem::create_directories(dir_);
    inst::CipherKey_SetFile(Win(VX_INSTALLER_KEY).c_str());
    // The package programs see at most Windows 8, as their manifest says.
    vx::DeclareSupportedWindows(6, 2);
    SetWindows("10", "0", "x64", "1");
  }
  void TearDown() override {
    inst::Log().SetFile("");
    inst::CipherKey_SetFile(nullptr);
    root_.reset();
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
  static std::string Win(const std::string& linuxPath) { return vx::ToAnsi(vx::WindowsPath(linuxPath)); }
  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  std::string WinPath(const std::string& rel) const { return Win(Path(rel)); }
  std::string WinDir() const { return Win(dir_); }
  static std::string Bytes(const std::string& linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const std::string& linuxPath, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(linuxPath).parent_path());
    std::ofstream(linuxPath, std::ios::binary | std::ios::trunc) << bytes;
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

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::string dir_;
};
