// The INI engine: exact matching, lines kept as written, the free slots the
// setters fill, and the static one-value readers.
#include "ini/ini_file.h"
#include "inst_fixture.h"

namespace {

using inst::INIfileC;

class Ini : public InstTest {};

TEST_F(Ini, LinesReadAsTheyStand) {
  Put(Path("a.ini"),
      "[A]\r\nx=1\r\nx=2\r\n y = 2 \r\n=dropped\r\nno equals\r\n;k=v\r\n[B] \r\nk=b\r\n[Printer]\r\nName=P\r\n");
  INIfileC ini;
  ASSERT_TRUE(ini.Load(WinPath("a.ini").c_str(), true));
  struct Case {
    const char *section, *key, *want;
  } cases[] = {
      {"A", "x", "1"},          // duplicates kept, the first wins
      {"A", " y ", " 2 "},      // names and values untrimmed
      {"A", ";k", "v"},         // no comment syntax
      {"B]", "k", "b"},         // header = line less first and last character
      {"Printer", "Name", "P"}, {"printer", "Name", "<none>"},  // case-sensitive
      {"A", "y", "<none>"},     {"A", "", "<none>"},
  };
  for (const Case& c : cases) {
    std::string v;
    ini.GetString(c.section, c.key, "<none>", v);
    EXPECT_EQ(v, c.want) << c.section << "/" << c.key;
  }
  EXPECT_FALSE(ini.HasSection("B"));
  EXPECT_TRUE(ini.HasSection("B]"));
  // Blank, comment-less and nameless lines are gone when written back;
  // duplicates stay.
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Bytes(Path("a.ini")),
            "[A]\r\nx=1\r\nx=2\r\n y = 2 \r\n;k=v\r\n[B]]\r\nk=b\r\n[Printer]\r\nName=P\r\n");
  EXPECT_FALSE(ini.HasSection("A"));  // the lists are empty after saving
}

TEST_F(Ini, IntegersAndDefaults) {
  Put(Path("i.ini"), "[S]\r\nn=42\r\nneg=-7\r\ntext=abc\r\nmixed=12abc\r\nempty=\r\n");
  INIfileC ini;
  ASSERT_TRUE(ini.Load(WinPath("i.ini").c_str(), true));
  EXPECT_EQ(ini.GetInt("S", "n", 5), 42);
  EXPECT_EQ(ini.GetInt("S", "neg", 5), -7);
  EXPECT_EQ(ini.GetInt("S", "text", 5), 0);
  EXPECT_EQ(ini.GetInt("S", "mixed", 5), 12);
  EXPECT_EQ(ini.GetInt("S", "missing", 5), 5);
  EXPECT_EQ(ini.GetInt("T", "n", 5), 5);
  std::string v = "x";
  ini.GetString("S", "empty", "dflt", v);
  EXPECT_EQ(v, "");
  EXPECT_EQ(INIfileC::ReadIntFromFile(WinPath("i.ini").c_str(), "S", "n", 1), 42);
  EXPECT_EQ(INIfileC::ReadIntFromFile(WinPath("i.ini").c_str(), "S", "nn", 1), 1);
  EXPECT_EQ(INIfileC::ReadIntFromFile(WinPath("none.ini").c_str(), "S", "n", 9), 9);
}

TEST_F(Ini, SettersFillSlotsAndWriteInOrder) {
  // A section read without keys gets its first key; new sections and keys
  // go to the end.
  Put(Path("s.ini"), "[Empty]\r\n[Kept]\r\na=1\r\n");
  INIfileC ini;
  ASSERT_TRUE(ini.Load(WinPath("s.ini").c_str(), true));
  EXPECT_TRUE(ini.SetString("Empty", "first", "v"));
  EXPECT_TRUE(ini.SetInt("Kept", "b", -3));
  EXPECT_TRUE(ini.SetString("Kept", "a", "changed"));
  EXPECT_TRUE(ini.SetString("New", "k", ""));
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Bytes(Path("s.ini")), "[Empty]\r\nfirst=v\r\n[Kept]\r\na=changed\r\nb=-3\r\n[New]\r\nk=\r\n");
}

TEST_F(Ini, KeysBeforeAnyHeader) {
  // Keys without a header are written under an empty header, which reads
  // back the same way; keys before a first header belong to it.
  Put(Path("k.ini"), "k=v\r\n");
  INIfileC ini;
  ASSERT_TRUE(ini.Load(WinPath("k.ini").c_str(), true));
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Bytes(Path("k.ini")), "[]\r\nk=v\r\n");
  ASSERT_TRUE(ini.Load(WinPath("k.ini").c_str(), true));
  std::string v;
  ini.GetString("", "k", "", v);
  EXPECT_EQ(v, "v");

  Put(Path("h.ini"), "k=v\r\n[A]\r\nx=1\r\n");
  ASSERT_TRUE(ini.Load(WinPath("h.ini").c_str(), true));
  ini.GetString("A", "k", "", v);
  EXPECT_EQ(v, "v");
}

TEST_F(Ini, LoadMissingFiles) {
  INIfileC ini;
  EXPECT_FALSE(ini.Load(WinPath("missing.ini").c_str(), true));
  EXPECT_TRUE(ini.Load(WinPath("made.ini").c_str(), false));
  struct stat st;
  EXPECT_EQ(stat(Path("made.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  // A new file written from nothing has no stray header.
  ini.SetString("S", "k", "v");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Bytes(Path("made.ini")), "[S]\r\nk=v\r\n");
  // Loading without the must-exist flag does not truncate.
  ASSERT_TRUE(ini.Load(WinPath("made.ini").c_str(), false));
  EXPECT_TRUE(ini.HasSection("S"));
}

TEST_F(Ini, StaticReaderMatchesExactly) {
  Put(Path("r.ini"), "[PARAMETER]\r\nINIFILEX=no\r\nINIFILE=C:\\a=b.ini\r\nINIFILE=second\r\n[PARAMETER2]\r\nLOGFILE=x\r\n");
  std::string v;
  INIfileC::ReadStringFromFile(WinPath("r.ini").c_str(), "PARAMETER", "INIFILE", "d", v);
  EXPECT_EQ(v, "C:\\a=b.ini");
  INIfileC::ReadStringFromFile(WinPath("r.ini").c_str(), "PARAMETER", "LOGFILE", "d", v);
  EXPECT_EQ(v, "d");
  INIfileC::ReadStringFromFile(WinPath("r.ini").c_str(), "parameter", "INIFILE", "d", v);
  EXPECT_EQ(v, "d");
}

}  // namespace
