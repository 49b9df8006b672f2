// A fresh system root per test, with the process's current folder and the
// variables a test sets put back afterwards.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "temp_sysroot.h"
#include "vx/sysroot.h"
#include "winbase.h"

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    GetCurrentDirectoryW(MAX_PATH, saved_cwd_);
    drive_c_ = vx::SysRootDriveC();
  }
  void TearDown() override {
    SetCurrentDirectoryW(saved_cwd_);
    root_.reset();
  }
  // Writes a file below drive C: (path relative to it, with "/").
  void MakeFile(const std::string& rel, const std::string& content = "") {
    std::ofstream(drive_c_ + "/" + rel, std::ios::binary) << content;
  }
  void MakeDir(const std::string& rel) { mkdir((drive_c_ + "/" + rel).c_str(), 0755); }
  std::string ReadAll(const std::string& rel) {
    std::ifstream in(drive_c_ + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) {
    struct stat st;
    return stat((drive_c_ + "/" + rel).c_str(), &st) == 0;
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::string drive_c_;
  WCHAR saved_cwd_[MAX_PATH] = {};
};
