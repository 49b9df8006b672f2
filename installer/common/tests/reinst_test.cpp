// The folders of saved printers: one per printer, named by the escaped
// driver name and index, walked back in full.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "inst_fixture.h"
#include "reinst/reinst_info.h"

namespace fs = std::filesystem;

namespace {

class Reinst : public InstTest {};

TEST_F(Reinst, SavedRecordsComeBack) {
  inst::ReinstInfoC none;
  inst::OprMangC r;
  r.driverName = "VX:C";
  std::string path;
  EXPECT_EQ(none.GetDirForOnePrinter(r, path), 0);  // no base folder: nothing made
  EXPECT_FALSE(none.SaveOperation(r));
  EXPECT_FALSE(none.ReadNext(r));

  inst::ReinstInfoC reinst;
  reinst.SetBaseFolder(Win(dir_));
  EXPECT_FALSE(reinst.ReadNext(r));  // empty
  Put(Path("file.txt"), "x");
  EXPECT_FALSE(reinst.ReadNext(r));  // files only

  for (int i = 0; i < 2; ++i) {
    inst::OprMangC s;
    s.driverName = "VX:C";
    s.printerName = "P" + std::to_string(i);
    s.folderIndex = i;
    ASSERT_TRUE(reinst.SaveOperation(s));
    std::string dir;
    reinst.GetDirForOnePrinter(s, dir);
    EXPECT_EQ(dir, Win(dir_) + "\\AVX%cC" + std::to_string(i));
    EXPECT_TRUE(fs::exists(Path("AVX%cC" + std::to_string(i)) + "/QVoprCnf.ini"));
  }
  // A folder whose record cannot be read is passed over; the walk goes on.
  fs::create_directories(Path("ABroken"));
  std::set<std::string> read;
  for (int walk = 0; walk < 2; ++walk) {
    read.clear();
    for (inst::OprMangC s; reinst.ReadNext(s); s = inst::OprMangC()) {
      EXPECT_EQ(s.driverName, "VX:C");
      read.insert(s.printerName);
    }
    EXPECT_EQ(read, (std::set<std::string>{"P0", "P1"})) << walk;  // a second walk starts anew
  }
}

}  // namespace
