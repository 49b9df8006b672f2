// Driver-information files: the names a file belongs to, its date, version
// text, language code and update type, read within bounds whatever the
// file holds.
#include <gtest/gtest.h>

#include "inst_fixture.h"
#include "unf/unf_info.h"

namespace {

class Unf : public InstTest {
 protected:
  int Load(const std::string& text, const std::string& name, inst::UnfInfo& out) {
    Put(Path("d.unf"), text);
    return inst::JXloadUnf(name, WinPath("d.unf"), out, 0x804100);
  }
};

TEST_F(Unf, ValuesOfTheFile) {
  struct Case {
    const char* what;
    const char* version;
    const char* code;
    const char* update;
    int date;
    const char* versionText;
    unsigned language;
    int updateType;
  } cases[] = {
      {"full", "06/15/2015,2.7.0.0", "0409", "1", 20150615, "2.7.0.0", 0x0409, 1},
      {"two codes", "06/15/2015", "0409-0411", "2", 20150615, "-", 0x04110409, 2},
      {"not hexadecimal", "6/15", "04x9", "3", 1, "-", 0, 0},
      {"too many digits", " 06/15/2015 , 1.0 ", "12345", "-1", 20150615, " 1.0", 0, 0},
      {"absent", nullptr, nullptr, nullptr, 1, "-", 0, 0},
  };
  for (const Case& c : cases) {
    std::string text = "[Version]\n";
    if (c.version) text += std::string("DriverVer=") + c.version + "\n";
    text += "[DriverInfo]\nDriverName=VX-C Series\n";
    if (c.code) text += std::string("DriverCode=") + c.code + "\n";
    if (c.update) text += std::string("UpdateType=") + c.update + "\n";
    inst::UnfInfo info;
    ASSERT_EQ(Load(text, "vx-c series", info), 1) << c.what;
    EXPECT_EQ(info.date, c.date) << c.what;
    EXPECT_EQ(info.version, c.versionText) << c.what;
    EXPECT_EQ(info.language, c.language) << c.what;
    EXPECT_EQ(info.updateType, c.updateType) << c.what;
    EXPECT_EQ(info.osCode, 0x804100) << c.what;
    EXPECT_EQ(info.path, WinPath("d.unf")) << c.what;
  }
}

TEST_F(Unf, NamesAndTheirKeys) {
  inst::UnfInfo info;
  EXPECT_EQ(Load("[DriverInfo]\nDriverName=A\nDriverName2=B\n", "b", info), 1);
  EXPECT_EQ(info.names, (std::vector<std::string>{"A", "B"}));
  // A key spelled otherwise is no name key.
  EXPECT_EQ(Load("[DriverInfo]\ndrivername=A\n", "A", info), 0);
  EXPECT_EQ(Load("[DriverInfo]\nDriverName=A\n", "C", info), 0);
}

TEST_F(Unf, OversizedFilesAreReadWithinBounds) {
  // Thirty names of 600 characters with long key names: the record keeps
  // twenty, each cut to its room, and a name beyond them still matches.
  std::string text = "[DriverInfo]\n";
  for (int i = 0; i < 30; ++i)
    text += "DriverName" + std::string(80, 'k') + std::to_string(i) + "=" + std::string(600, char('a' + i % 26)) + "\n";
  text += "DriverNameLast=Wanted\n";
  inst::UnfInfo info;
  ASSERT_EQ(Load(text, "wanted", info), 1);
  EXPECT_EQ(info.names.size(), inst::kUnfMaxNames);
  for (const std::string& n : info.names) EXPECT_LE(n.size(), inst::kUnfNameChars);
  EXPECT_EQ(Load("[Version]\nDriverVer=01/02/2003," + std::string(511, 'v') + "\n[DriverInfo]\nDriverName=A\n", "A",
                 info),
            1);
  EXPECT_EQ(info.version.size(), 99u);
}

}  // namespace
