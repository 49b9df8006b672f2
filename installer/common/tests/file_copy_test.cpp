// Copying a driver's files by a file queue (the older 64-bit systems): the
// copy folder, the answers of a commit that is cancelled, runs out of disk
// or misses a section, and a record without a file count.
#include <gtest/gtest.h>

#include <filesystem>

#include "inf/driver_install.h"
#include "inst_fixture.h"
#include "jxlib/jx_lib.h"
#include "setupapi.h"
#include "vx/setupapi.h"
#include "vx/sysroot.h"
#include "winspool.h"

namespace fs = std::filesystem;

namespace {

class FileCopy : public InstTest {
 protected:
  void SetUp() override {
    InstTest::SetUp();
    vx::SetSysSetting("os.major", "5");
    vx::SetSysSetting("os.minor", "2");
    vx::SetSysSetting("os.arch", "x64");
    vx::SetSysSetting("os.product", "1");
    inst::JXforgetOSCode();
    src_ = dir_ + "/src";
    fs::create_directories(src_);
    Put(src_ + "/A.DLL", "a");
    Put(src_ + "/B.DAT", "b");
  }
  void TearDown() override {
    vx::SetFileCopyFault(nullptr);
    vx::SetDefaultQueueAnswers(FILEOP_ABORT, FILEOP_ABORT);
    inst::JXforgetOSCode();
    InstTest::TearDown();
  }
  // Reads the record of model M1 from an INF written into the source folder.
  std::unique_ptr<inst::DriverData> Record(const std::string& sections) {
    Put(src_ + "/t.inf",
        "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\nV=M\n[M]\nM1=S,USB\\Q\n"
        "[DestinationDirs]\nDefaultDestDir=66000\n" + sections);
    HINF inf = inst::OpenDriverInf(Win(src_) + "\\t.inf");
    if (inf == INVALID_HANDLE_VALUE) return nullptr;
    auto d = std::make_unique<inst::DriverData>();
    d->targetClass = d->runningClass = 7;
    inst::ReadModelsSection(inf, *d);
    EXPECT_TRUE(inst::SelectModel(inf, "M1", *d));
    inst::ReadNeeds(inf, *d);
    d->fileCount = inst::GetCopyFileCount(inf, *d);
    inst::MakeCopyFolderName(*d);
    SetupCloseInfFile(inf);
    return d;
  }
  int Copy(inst::DriverData& d, std::string* folder) {
    DWORD reboot = 99;
    const int r = inst::JXcopyFilesByInfFile(Win(src_), Win(src_) + "\\t.inf", d, &reboot, folder);
    EXPECT_EQ(reboot, 0u);
    return r;
  }
  static std::string DriverDir() {
    char dir[MAX_PATH] = {};
    DWORD need = 0;
    char env[] = "Windows x64";
    GetPrinterDriverDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need);
    return vx::LinuxPath(vx::FromAnsi(dir));
  }
  std::string src_;
};

TEST_F(FileCopy, IntoTheCopyFolderOrTheDriverFolder) {
  auto d = Record("[S]\nCopyFiles=F\n[F]\nA.DLL\nB.DAT\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->fileCount, 2);
  std::string folder;
  ASSERT_EQ(Copy(*d, &folder), 0);
  EXPECT_EQ(folder, vx::ToAnsi(vx::WindowsPath(DriverDir())) + "\\q");
  EXPECT_TRUE(fs::exists(DriverDir() + "/q/A.DLL"));
  EXPECT_TRUE(fs::exists(DriverDir() + "/q/B.DAT"));
  EXPECT_EQ(inst::LastInstallProgress(), 80);
  // Without a buffer the files land in the driver folder itself.
  ASSERT_EQ(Copy(*d, nullptr), 0);
  EXPECT_TRUE(fs::exists(DriverDir() + "/A.DLL"));
}

TEST_F(FileCopy, FailuresKeepTheirAnswers) {
  // A Needs section that cannot be queued: what was queued is copied, and
  // the answer still tells of the failure.
  auto d = Record("[S]\nCopyFiles=F\nNeeds=NOSUCH\n[F]\nA.DLL\n");
  ASSERT_NE(d, nullptr);
  std::string folder;
  EXPECT_EQ(Copy(*d, &folder), inst::kCopySetupFailed);
  EXPECT_TRUE(fs::exists(DriverDir() + "/q/A.DLL"));

  // A missing source whose media request the user cancels.
  d = Record("[S]\nCopyFiles=F\n[F]\nMISSING.DLL\n");
  vx::SetDefaultQueueAnswers(FILEOP_ABORT, FILEOP_ABORT);
  EXPECT_EQ(Copy(*d, &folder), inst::kCopyCancelled);

  // A full disk, and a copy that fails otherwise.
  d = Record("[S]\nCopyFiles=F\n[F]\nA.DLL\n");
  vx::SetFileCopyFault([](const std::u16string&) { return DWORD(ERROR_DISK_FULL); });
  EXPECT_EQ(Copy(*d, &folder), inst::kCopyDiskFull);
  vx::SetFileCopyFault([](const std::u16string&) { return DWORD(ERROR_ACCESS_DENIED); });
  EXPECT_EQ(Copy(*d, &folder), inst::kCopySetupFailed);
  vx::SetFileCopyFault(nullptr);

  // An INF that does not open.
  inst::DriverData none;
  DWORD reboot = 0;
  EXPECT_EQ(inst::JXcopyFilesByInfFile(Win(src_), Win(src_) + "\\none.inf", none, &reboot, nullptr),
            inst::kCopyInfNotOpened);
}

TEST_F(FileCopy, ProgressWithoutAFileCount) {
  auto d = Record("[S]\nCopyFiles=F\n[F]\nA.DLL\nB.DAT\n");
  ASSERT_NE(d, nullptr);
  d->fileCount = 0;
  std::string folder;
  ASSERT_EQ(Copy(*d, &folder), 0);
  EXPECT_EQ(inst::LastInstallProgress(), 80);
  // The callback's answers to the notifications it takes.
  EXPECT_EQ(inst::fileQueueCallback(nullptr, SPFILENOTIFY_COPYERROR, 0, 0), static_cast<UINT>(FILEOP_ABORT));
  EXPECT_EQ(inst::LastInstallProgress(), -1);
  SOURCE_MEDIA_A media{};
  EXPECT_EQ(inst::fileQueueCallback(nullptr, SPFILENOTIFY_NEEDMEDIA, reinterpret_cast<UINT_PTR>(&media), 0),
            static_cast<UINT>(FILEOP_SKIP));
  const std::string source = Win(src_);
  media.SourcePath = source.c_str();
  media.SourceFile = "A.DLL";
  EXPECT_EQ(inst::fileQueueCallback(nullptr, SPFILENOTIFY_NEEDMEDIA, reinterpret_cast<UINT_PTR>(&media), 0),
            static_cast<UINT>(FILEOP_DOIT));
}

}  // namespace
