// Printing where the disk has no room: the failure is said as one, and a
// document whose spooling fails leaves the queue (the job's row is gone from
// the system root's store when the run ends, as after a cancelled document).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "small_disk.h"
#include "temp_sysroot.h"

namespace {

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool CopyFile(const char* from, const char* to) {
  const int in = open(from, O_RDONLY);
  if (in < 0) return false;
  const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  static char buf[65536];
  ssize_t n = 0;
  while (out >= 0 && (n = read(in, buf, sizeof buf)) > 0)
    if (write(out, buf, static_cast<size_t>(n)) != n) n = -1;
  close(in);
  if (out >= 0) close(out);
  return out >= 0 && n == 0;
}

// The full disk is a small disk of the test's own: the driver is installed there,
// the disk is filled but for a few hundred KiB, and a document of large
// images fails on its first page.  The store is copied out for the test to
// read, without the looks at the queue that drop the rows of ended runs.
TEST(FailedJob, DocumentThatFindsNoRoomLeavesTheQueue) {
  for (const off_t kib : {100, 200, 400}) {
  SCOPED_TRACE(std::to_string(kib) + " KiB left");
  vx::test::TempSysRoot root;
  const std::string disk = root.path() + "/disk", sysroot = disk + "/root", log = root.path() + "/run.log",
                    stored = root.path() + "/after.db";
  std::filesystem::create_directories(disk);
  std::string exe = VXPRINT_EXE, out = "--out", first = disk + "/first.prn", second = disk + "/second.prn",
              vector = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf",
              images = std::string(VX_DOCUMENTS_DIR) + "/images.pdf", envRoot = "VX_SYSROOT=" + sysroot,
              envPath = "PATH=/usr/bin:/bin", db = sysroot + "/system.db", wal = sysroot + "/system.db-wal",
              storedWal = stored + "-wal", filler = disk + "/filler";
  char* install[] = {exe.data(), out.data(), first.data(), vector.data(), nullptr};
  char* print[] = {exe.data(), out.data(), second.data(), images.data(), nullptr};
  char* env[] = {envRoot.data(), envPath.data(), nullptr};
  const int rc = vx::test::OnSmallDisk(disk, "300m", [&] {
    mkdir(sysroot.c_str(), 0755);
    if (vx::test::RunProcess(install, env, log.c_str()) != 0) return 70;
    struct statvfs fs {};
    if (statvfs(disk.c_str(), &fs) != 0) return 71;
    const off_t room = static_cast<off_t>(fs.f_bavail) * static_cast<off_t>(fs.f_frsize);
    const int fill = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fill < 0 || posix_fallocate(fill, 0, room - (kib << 10)) != 0) return 71;
    close(fill);
    const int printed = vx::test::RunProcess(print, env, log.c_str());
    if (!CopyFile(db.c_str(), stored.c_str())) return 72;
    CopyFile(wal.c_str(), storedWal.c_str());
    return printed;
  });
  if (rc == vx::test::kNoSmallDisk) GTEST_SKIP() << "no folder of limited size can be made here";
  ASSERT_EQ(rc, 1) << Text(log);
  // The job fails while it is spooled, or finds no room to be spooled at all.
  EXPECT_TRUE(Text(log).find("There is not enough space on the disk.") != std::string::npos ||
              Text(log).find("Space to store the file waiting to be printed is not available") != std::string::npos)
      << Text(log);

  sqlite3* store = nullptr;
  ASSERT_EQ(sqlite3_open(stored.c_str(), &store), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(store, "SELECT count(*) FROM spl_jobs", -1, &q, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q, 0), 0) << "the failed document's job is still queued";
  sqlite3_finalize(q);
  sqlite3_close(store);
  }
}

// The jobs in a root's store, read directly (no look at the queue, which
// would drop the rows of ended runs); -1 when it cannot be read.
int StoredJobs(const std::string& db) {
  sqlite3* store = nullptr;
  sqlite3_stmt* q = nullptr;
  int n = -1;
  if (sqlite3_open_v2(db.c_str(), &store, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(store, "SELECT count(*) FROM spl_jobs", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW)
    n = sqlite3_column_int(q, 0);
  sqlite3_finalize(q);
  sqlite3_close(store);
  return n;
}

// Under a file-size limit smaller than the root's store, the store's log
// reaches the limit while a page of large images is spooled.  The run ends
// with the failure said, and the document's job has left the store by then.
TEST(FailedJob, DocumentStoppedByTheFileSizeLimitLeavesTheQueue) {
  for (const rlim_t kib : {150, 200, 250}) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    vx::test::TempSysRoot root;
    const std::string log = root.path() + "/run.log";
    std::string exe = VXPRINT_EXE, out = "--out", first = root.path() + "/first.prn",
                second = root.path() + "/second.prn", vector = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf",
                images = std::string(VX_DOCUMENTS_DIR) + "/images.pdf", envRoot = "VX_SYSROOT=" + root.path(),
                envPath = "PATH=/usr/bin:/bin";
    char* install[] = {exe.data(), out.data(), first.data(), vector.data(), nullptr};
    char* print[] = {exe.data(), out.data(), second.data(), images.data(), nullptr};
    char* env[] = {envRoot.data(), envPath.data(), nullptr};
    ASSERT_EQ(vx::test::RunProcess(install, env, log.c_str()), 0) << Text(log);
    const pid_t pid = fork();
    if (pid == 0) {
      const struct rlimit limit {kib << 10, kib << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
      _exit(vx::test::RunProcess(print, env, log.c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << Text(log);
    EXPECT_EQ(StoredJobs(root.path() + "/system.db"), 0) << "the failed document's job is still queued";
  }
}

}  // namespace

// A system root on a disk too small for the driver: the install fails as
// one on a full disk, and says so.
TEST(FailedJob, DriverThatFindsNoRoomIsSaidToFindNone) {
  vx::test::TempSysRoot root;
  const std::string disk = root.path() + "/disk", log = root.path() + "/run.log";
  std::filesystem::create_directories(disk);
  std::string exe = VXPRINT_EXE, out = "--out", job = disk + "/job.prn",
              vector = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf", envRoot = "VX_SYSROOT=" + disk + "/root",
              envPath = "PATH=/usr/bin:/bin", sysroot = disk + "/root";
  char* install[] = {exe.data(), out.data(), job.data(), vector.data(), nullptr};
  char* env[] = {envRoot.data(), envPath.data(), nullptr};
  const int rc = vx::test::OnSmallDisk(disk, "2m", [&] {
    mkdir(sysroot.c_str(), 0755);
    return vx::test::RunProcess(install, env, log.c_str());
  });
  if (rc == vx::test::kNoSmallDisk) GTEST_SKIP() << "no folder of limited size can be made here";
  EXPECT_EQ(rc, 1) << Text(log);
  EXPECT_NE(Text(log).find("vxprint: cannot install the sample driver (error 112: There is not enough space on the "
                           "disk.)"),
            std::string::npos)
      << Text(log);
}
