// The installer log: lines appended with CR LF, developer lines dropped,
// long texts cut, nothing written without a path.
#include "inst_fixture.h"
#include "log/install_log.h"

namespace {

class InstallLogTest : public InstTest {};

TEST_F(InstallLogTest, LinesAppendAndJoin) {
  Put(Path("log.txt"), "earlier\r\n");
  inst::InstallLog log;
  log.SetFile(WinPath("log.txt").c_str());
  ASSERT_TRUE(log.IsOpen());
  log.Write("Setting printer-info: ");
  log.Write("Succeeded\n");
  log.Write("DEBUG: Setwright CMD[%s] PRT[%s] PATH[%s]\n", "a", "b", "c");
  log.Write("%s", "");
  log.Write("A new printer [%s] is installed.\n", "P1");
  log.Write("two\nlines\n");
  EXPECT_EQ(Bytes(Path("log.txt")),
            "earlier\r\nSetting printer-info: Succeeded\r\nA new printer [P1] is installed.\r\ntwo\r\nlines\r\n");
}

TEST_F(InstallLogTest, LongTextIsCutWithoutLineEnd) {
  inst::InstallLog log;
  log.SetFile(WinPath("long.txt").c_str());
  const std::string text(3000, 'x');
  log.Write("%s\n", text.c_str());
  EXPECT_EQ(Bytes(Path("long.txt")), std::string(2047, 'x'));
}

TEST_F(InstallLogTest, NoPathNoFile) {
  inst::InstallLog log;
  log.SetFile("");
  log.Write("text\n");
  EXPECT_FALSE(log.IsOpen());
  // A path that cannot be opened leaves the log closed.
  log.SetFile(WinPath("no/such/folder/log.txt").c_str());
  EXPECT_FALSE(log.IsOpen());
  log.Write("text\n");
  struct stat st;
  EXPECT_NE(stat(Path("no").c_str(), &st), 0);
}

}  // namespace
