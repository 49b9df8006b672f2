// The driver's own INI reader: lines cut only at CR LF, headers and key
// lookups ignoring ASCII case, quotes removed, and the lines that end a
// section's key search.
#include <winnls.h>
#include <gtest/gtest.h>

#include <string>

#include "transfer/personal_info.h"
#include "transfer_fixture.h"

using namespace transfer_test;

namespace {

// The buffer starts as "untouched", so three outcomes stay apart: a found key gives its value, a
// missing key in a found section gives "<default>", and a missing section leaves the buffer as it
// was.
std::u16string Get(const IniTextFile& f, const char16_t* section, const char16_t* key) {
  WCHAR buf[260] = u"untouched";
  IniFile_GetValue(&f, section, key, u"<default>", buf, 260);
  return buf;
}

TEST(IniReader, KeysAreFoundUntilTheFirstLineThatEndsTheSection) {
  ScratchDir dir;
  // The header is indented and in lower case and its key is in upper case, so finding them needs
  // trimming and a case-blind match. "[Other]" comes first with the same key, so a search that
  // ignored sections would return "wrong".
  dir.Put("a.ini",
          "[Other]\r\nQVUserKey=wrong\r\n"
          "  [personalinfo]\r\n QVUSERKEY = \"s3cret pass\" \r\nLone\rCR=1\r\nAfter=1\r\n\r\nHidden=1\r\n"
          "[Second]\r\n;QVUserKey=x\r\nQVUserKey=y\r\n");
  IniTextFile f;
  ASSERT_TRUE(IniFile_Read(&f, dir.Win("a.ini").c_str(), CP_ACP));
  EXPECT_EQ(Get(f, u"PersonalInfo", u"QVUserKey"), u"s3cret pass");
  EXPECT_EQ(Get(f, u"PersonalInfo", u"Lone\rCR"), u"1");  // a lone CR does not end a line
  EXPECT_EQ(Get(f, u"PersonalInfo", u"After"), u"1");
  EXPECT_EQ(Get(f, u"PersonalInfo", u"Hidden"), u"<default>");  // behind an empty line
  EXPECT_EQ(Get(f, u"Second", u"QVUserKey"), u"<default>");     // behind a comment
  EXPECT_EQ(Get(f, u"Missing", u"QVUserKey"), u"untouched");

  // A file that is absent and a file of zero bytes both count as a failed read.
  IniTextFile none;
  EXPECT_FALSE(IniFile_Read(&none, dir.Win("nothing.ini").c_str(), CP_ACP));
  dir.Put("empty.ini", "");
  EXPECT_FALSE(IniFile_Read(&none, dir.Win("empty.ini").c_str(), CP_ACP));
}

TEST(IniReader, LineShapes) {
  struct Case {
    const char16_t* line;
    bool section;
    bool keyValue;
    const char16_t* key;
    const char16_t* value;
  };
  // "[]" is no section because its name is empty, while "=v" is still a pair with an empty key.
  // "k=a=b" splits at the first equals sign, giving "k" and "a=b". A lone quote as value yields an
  // empty text.
  for (const Case& c : {Case{u"[A]", true, false, u"", u""}, Case{u"[]", false, false, u"", u""},
                        Case{u"[A", false, false, u"", u""}, Case{u"a = \"", false, true, u"a", u""},
                        Case{u"\ta\t=\t\"x\"\t", false, true, u"a", u"x"}, Case{u"=v", false, true, u"", u"v"},
                        Case{u"k=a=b", false, true, u"k", u"a=b"}, Case{u"novalue", false, false, u"", u""}}) {
    IniTextLine line(c.line, std::char_traits<char16_t>::length(c.line));
    EXPECT_EQ(IniLine_IsSection(line, nullptr), c.section) << A(c.line);
    WCHAR k[16] = {}, v[16] = {};
    EXPECT_EQ(IniLine_SplitKeyValue(line, k, 16, v, 16), c.keyValue) << A(c.line);
    if (c.keyValue) {
      EXPECT_EQ(std::u16string(k), c.key);
      EXPECT_EQ(std::u16string(v), c.value);
    }
  }
  // The line is passed with its length, here 4 characters, two of them the blanks before the
  // semicolon.
  EXPECT_TRUE(IniLine_IsComment(IniTextLine(u"  ;x", 4)));
}

}  // namespace
