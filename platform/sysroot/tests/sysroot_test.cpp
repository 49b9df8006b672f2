#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "../sysdb.h"
#include "temp_sysroot.h"
#include "vx/sysroot.h"

namespace {

int CountRows() {
  vx::SysStmt q("SELECT COUNT(*) FROM t");
  if (q.Step() != SQLITE_ROW) return -1;
  return sqlite3_column_int(q.get(), 0);
}

TEST(SysRoot, FollowsTheEnvironmentAndSeparatesRoots) {
  vx::SysDbSchema("CREATE TABLE IF NOT EXISTS t(v INTEGER)");
  std::string first;
  {
    vx::test::TempSysRoot root;
    first = vx::SysRootDir();
    EXPECT_EQ(first, root.path());
    vx::SysStmt("INSERT INTO t VALUES(1)").Step();
    EXPECT_EQ(CountRows(), 1);
  }
  vx::test::TempSysRoot other;
  EXPECT_NE(vx::SysRootDir(), first);
  EXPECT_EQ(CountRows(), 0);
  EXPECT_EQ(vx::SysRootDriveC(), other.path() + "/drive_c");
}

TEST(SysRoot, UncommittedTransactionLeavesNoTrace) {
  vx::test::TempSysRoot root;
  vx::SysDbSchema("CREATE TABLE IF NOT EXISTS t(v INTEGER)");
  {
    vx::SysDbTxn txn;
    ASSERT_TRUE(txn.ok());
    vx::SysStmt("INSERT INTO t VALUES(1)").Step();
  }
  EXPECT_EQ(CountRows(), 0);
  {
    vx::SysDbTxn txn;
    vx::SysStmt("INSERT INTO t VALUES(2)").Step();
    EXPECT_TRUE(txn.Commit());
  }
  EXPECT_EQ(CountRows(), 1);
}

// A connection already open and in use still gets a schema registered
// after it opened, before its next statement.
TEST(SysRoot, SchemaRegisteredLaterReachesAnOpenConnection) {
  vx::test::TempSysRoot root;
  vx::SysDbSchema("CREATE TABLE IF NOT EXISTS t(v INTEGER)");
  ASSERT_EQ(CountRows(), 0);
  vx::SysDbSchema("CREATE TABLE IF NOT EXISTS later(v INTEGER)");
  EXPECT_EQ(vx::SysStmt("INSERT INTO later VALUES(3)").Step(), SQLITE_DONE);
  vx::SysStmt q("SELECT v FROM later");
  ASSERT_EQ(q.Step(), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q.get(), 0), 3);
}

TEST(SysRoot, AnotherProcessSeesCommittedWrites) {
  vx::test::TempSysRoot root;
  vx::SysDbSchema("CREATE TABLE IF NOT EXISTS t(v INTEGER)");
  ASSERT_EQ(CountRows(), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // A connection must not cross fork: the child opens its own.
    sqlite3* db = nullptr;
    sqlite3_open((root.path() + "/system.db").c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    int rc = sqlite3_exec(db, "INSERT INTO t VALUES(7)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(rc == SQLITE_OK ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(CountRows(), 1);
}

// Writes `value` for setting `key` from a process of its own, through a
// connection of the database library alone.
void SetInAnotherProcess(const std::string& root, const char* key, const char* value) {
  pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open((root + "/system.db").c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE settings SET value=? WHERE key=?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, value, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, key, -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
    _exit(rc == SQLITE_DONE ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Reads kept while the database is unchanged give way to a change made by
// another process, and to one made by another thread of this process.
TEST(SysRoot, KeptReadsFollowChangesOfOtherProcessesAndThreads) {
  vx::test::TempSysRoot root;
  ASSERT_TRUE(vx::SetSysSetting("k", "1"));
  EXPECT_EQ(vx::SysSetting("k", ""), "1");
  const vx::SysDbStamp before = vx::CurrentSysDbStamp();
  EXPECT_TRUE(vx::CurrentSysDbStamp() == before);  // nothing changed
  SetInAnotherProcess(root.path(), "k", "2");
  EXPECT_FALSE(vx::CurrentSysDbStamp() == before);
  EXPECT_EQ(vx::SysSetting("k", ""), "2");
  std::thread([] { vx::SetSysSetting("k", "3"); }).join();
  EXPECT_EQ(vx::SysSetting("k", ""), "3");
}

// A read made while a statement of the same connection is still under way
// sees the database as that statement does; once the statement is over, the
// newer state is read, not what was kept during it.
TEST(SysRoot, ReadsKeptDuringAnOpenStatementAreNotTrustedAfterIt) {
  vx::test::TempSysRoot root;
  ASSERT_TRUE(vx::SetSysSetting("a", "x"));
  ASSERT_TRUE(vx::SetSysSetting("k", "1"));
  EXPECT_EQ(vx::SysSetting("a", ""), "x");  // the connection has looked at the database before
  {
    vx::SysStmt outer("SELECT key FROM settings");
    ASSERT_EQ(outer.Step(), SQLITE_ROW);  // holds its view of the database
    SetInAnotherProcess(root.path(), "k", "2");
    EXPECT_EQ(vx::SysSetting("k", ""), "1");
  }
  EXPECT_EQ(vx::SysSetting("k", ""), "2");
}

}  // namespace
