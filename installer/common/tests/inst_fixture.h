// A temporary system root with a work folder for the installer module
// tests, and helpers between Linux and Windows paths.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cipher/settings_cipher.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"

class InstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    dir_ = root_->path() + "/work";
    mkdir(dir_.c_str(), 0755);
    inst::CipherKey_SetFile(Win(VX_INSTALLER_KEY).c_str());
  }
  void TearDown() override {
    inst::CipherKey_SetFile(nullptr);
    root_.reset();
  }
  // The Windows (ANSI) path of a Linux path.
  static std::string Win(const std::string& linuxPath) { return vx::ToAnsi(vx::WindowsPath(linuxPath)); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string WinPath(const std::string& name) const { return Win(Path(name)); }
  static std::string Bytes(const std::string& linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const std::string& linuxPath, const std::string& bytes) {
    std::ofstream out(linuxPath, std::ios::binary);
    out << bytes;
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::string dir_;
};
