// A system root with one installed test driver and one printer, and a
// stand-in configuration module that records what the spooler calls.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "../../sysroot/sysdb.h"
#include "windows.h"

namespace spltest {

// Calls the stand-in configuration module received, as readable lines.
struct Recorder {
  std::mutex mu;
  std::vector<std::string> calls;
  void Add(std::string s) {
    std::lock_guard lk(mu);
    calls.push_back(std::move(s));
  }
  std::vector<std::string> Take() {
    std::lock_guard lk(mu);
    return std::exchange(calls, {});
  }
};
Recorder& Rec();

// Exports of the stand-in configuration module "TESTUI.DLL".
vx::ModuleExports ConfigModuleExports();

std::u16string U(const std::string& s);
std::string A(const WCHAR* s);

// Writes a file with the given bytes.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadAll(const std::string& path);

class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs driver "Test Driver" (files from a source folder) as level 6.
  void InstallDriver(DWORD flags = APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY);
  // Adds printer `name` on `port`; answers its (all-access) handle.
  HANDLE AddTestPrinter(const std::u16string& name, const std::u16string& port);
  HANDLE Open(const std::u16string& name, ACCESS_MASK access = PRINTER_ACCESS_USE);
  // Waits until the printer's queue is empty (false on timeout).
  bool WaitQueueEmpty(HANDLE h, int seconds = 20);
  // Spools one RAW document; answers the job id.
  DWORD PrintRaw(HANDLE h, const std::string& bytes, const WCHAR* output_file = nullptr);
  // Runs test SpoolerTest.<helper> of this program as a second process on
  // this root; answers its wait status (-1 when it could not be waited for).
  int RunHelper(const std::string& helper);
  // In such a helper: moves to the root the first process gave; false when
  // this process is not one.
  bool JoinOtherRoot();

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::unique_ptr<vx::ScopedStandInModule> config_;
  std::string src_dir_;  // Linux folder holding the driver's source files
};

}  // namespace spltest
