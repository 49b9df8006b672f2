// /A beside other installations: several runs at once into one root, and a
// run over a driver another installer put there without its colour profile.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sample_driver.h"
#include "small_disk.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AddAlongside : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    package_ = root_->path() + "/package";
    fs::copy(VX_SAMPLE_PACKAGE, package_, fs::copy_options::recursive);
  }
  // Starts the program on /A "VX-C Series" in the package folder, its log
  // to log-<n>.txt; under a file-size limit of `limit` bytes when given.
  pid_t StartAdd(int n, rlim_t limit = 0) const {
    const std::string log = "/log=log-" + std::to_string(n) + ".txt";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(package_.c_str()) != 0) _exit(126);
      const struct rlimit size {limit, limit};
      if (limit && setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(125);
      const int out = open("/dev/null", O_WRONLY);
      dup2(out, 1);
      dup2(out, 2);
      execl(SETWRIGHT_PROGRAM, SETWRIGHT_PROGRAM, "/A", "VX-C Series", log.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static int Finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Log(int n) const { return Text(package_ + "/log-" + std::to_string(n) + ".txt"); }
  static std::set<std::string> Printers() {
    DWORD need = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need ? need : 1);
    std::set<std::string> names;
    if (need && EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buf.data(), need, &need, &count))
      for (DWORD i = 0; i < count; ++i) names.insert(reinterpret_cast<PRINTER_INFO_4A*>(buf.data())[i].pPrinterName);
    return names;
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::string package_;
};

// Runs at once each find the name "VX-C Series" taken and choose the next
// free one: a name another run took between the choice and the add is
// chosen again, so every run makes a printer of its own.
TEST_F(AddAlongside, InstallsAtOnceEachMakeTheirOwnPrinter) {
  ASSERT_EQ(Finish(StartAdd(0)), 0) << Log(0);
  constexpr int kRuns = 12;
  std::vector<pid_t> runs;
  for (int i = 1; i <= kRuns; ++i) runs.push_back(StartAdd(i));
  for (int i = 1; i <= kRuns; ++i) EXPECT_EQ(Finish(runs[static_cast<size_t>(i - 1)]), 0) << Log(i);
  std::set<std::string> expected = {"VX-C Series"};
  for (int i = 1; i <= kRuns; ++i) expected.insert("VX-C Series(" + std::to_string(i) + ")");
  EXPECT_EQ(Printers(), expected);
}

// A driver installed by the printing tool, as it installs the sample driver
// (its files, no colour profile): /A keeps the driver, installs the
// package's profile for its printer and says success.
TEST_F(AddAlongside, DriverInstalledWithoutItsProfileGetsItFromThePackage) {
  ASSERT_TRUE(vx::tools::InstallSampleDriver(vx::test::ModuleDir(), u"VX-C4030", false)) << GetLastError();
  ASSERT_EQ(Finish(StartAdd(1)), 0) << Log(1);
  EXPECT_NE(Log(1).find("already installed"), std::string::npos) << Log(1);
  std::string name = "VX-C Series";
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(name.data(), &h, nullptr));
  DWORD type = 0, value = 0, need = 0;
  EXPECT_EQ(GetPrinterDataExA(h, "ICM", "VXCSRGB.ICM", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &need),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
  EXPECT_TRUE(fs::exists(vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\color\\VXCSRGB.ICM")));
}

// The same driver, which came without its driver-information file: /A
// gives it the package's, so that /D removes the driver, its printer and
// its files.
TEST_F(AddAlongside, DriverInstalledWithoutItsInformationFileCanBeDeletedAfterAdd) {
  ASSERT_TRUE(vx::tools::InstallSampleDriver(vx::test::ModuleDir(), u"VX-C4030", false)) << GetLastError();
  ASSERT_EQ(Finish(StartAdd(1)), 0) << Log(1);
  const std::string driverDir = vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(package_.c_str()) != 0) _exit(126);
    const int out = open("/dev/null", O_WRONLY);
    dup2(out, 1);
    dup2(out, 2);
    execl(SETWRIGHT_PROGRAM, SETWRIGHT_PROGRAM, "/D", "VX-C Series", "/log=log-2.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_EQ(Finish(pid), 0) << Log(2);
  EXPECT_NE(Log(2).find("The printer driver [VX-C Series] is deleted."), std::string::npos) << Log(2);
  EXPECT_TRUE(Printers().empty());
  EXPECT_FALSE(fs::exists(driverDir + "/VORDEX_X.DLL"));
  EXPECT_FALSE(fs::exists(driverDir + "/vxc.unf"));
}

// Under a file-size limit too small for the driver's files, in a root with
// no store yet: the run fails with its exit code and says why in its log,
// rather than being ended by the limit half-way; the root stays usable, and
// a run without the limit installs the printer.
TEST_F(AddAlongside, FileSizeLimitFailsTheRunAndSaysSo) {
  for (const rlim_t kib : {64, 1024, 4096}) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    root_.reset();
    SetUp();
    const int rc = Finish(StartAdd(1, kib << 10));
    EXPECT_NE(rc, 0) << Log(1);
    EXPECT_LT(rc, 128) << Log(1);
    EXPECT_NE(Log(1).find("ErrorCode="), std::string::npos) << Log(1);
    EXPECT_TRUE(Printers().empty());
    ASSERT_EQ(Finish(StartAdd(2)), 0) << Log(2);
    EXPECT_EQ(Printers(), std::set<std::string>{"VX-C Series"});
  }
}

// A system root on a disk too small for the driver: the run fails and its
// log says why, in the system's words.
TEST_F(AddAlongside, FullDiskIsSaidAsSuch) {
  const std::string disk = root_->path() + "/disk", sysroot = disk + "/root";
  fs::create_directories(disk);
  std::string program = SETWRIGHT_PROGRAM, add = "/A", printer = "VX-C Series", log = "/log=log-1.txt",
              envRoot = "VX_SYSROOT=" + sysroot, envPath = "PATH=/usr/bin:/bin";
  char* argv[] = {program.data(), add.data(), printer.data(), log.data(), nullptr};
  char* env[] = {envRoot.data(), envPath.data(), nullptr};
  const std::string output = root_->path() + "/output.txt";
  const int rc = vx::test::OnSmallDisk(disk, "2m", [&] {
    mkdir(sysroot.c_str(), 0755);
    return vx::test::RunProcess(argv, env, output.c_str(), package_.c_str());
  });
  if (rc == vx::test::kNoSmallDisk) GTEST_SKIP() << "no folder of limited size can be made here";
  EXPECT_NE(rc, 0) << Log(1);
  EXPECT_NE(Log(1).find("Failed in installation of  printer driver [VX-C Series]. ErrorCode=112"), std::string::npos)
      << Log(1);
  EXPECT_NE(Log(1).find("There is not enough space on the disk."), std::string::npos) << Log(1);
}

}  // namespace
