// INF files read line by line and field by field: the text rules, opening
// errors, appended INFs, the line searches and the field readers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "setupapi.h"
#include "temp_sysroot.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"

namespace {

// Writes small INF files to the C: drive of a temporary system root and checks what the SetupAPI
// INF calls make of them. Write goes through the host file system, while the calls open the same
// file by its Windows path. Opening gives a handle, a line search fills an INFCONTEXT from it, and
// the field readers work from that context, so the tests close the INF only after the last read.
class Inf : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so root_ has to stand first: drive_c_
  // is then asked for with the temporary root already in place.
  vx::test::TempSysRoot root_;
  std::string drive_c_ = vx::SysRootDriveC();

  void Write(const std::string& rel, const std::string& bytes) {
    // Runs on every call; once the folder exists the call fails, and that result is ignored on
    // purpose.
    CreateDirectoryW(u"C:\\drv", nullptr);
    // Binary mode keeps line ends and encoded bytes exactly as given. The temporary stream closes
    // at the end of the statement, so the file is complete before it is opened as an INF.
    std::ofstream(drive_c_ + "/" + rel, std::ios::binary) << bytes;
  }
  HINF OpenAt(const char16_t* path, const char16_t* cls = nullptr) {
    UINT line = 0;
    return SetupOpenInfFileW(path, cls, INF_STYLE_WIN4, &line);
  }
  // Every field of a line, the key first.
  static std::vector<std::u16string> Fields(INFCONTEXT* ctx) {
    std::vector<std::u16string> out;
    // The count leaves out the key, which is field 0, so the loop runs up to and including n:
    // "plain = a, b ,c" has n = 3 and gives four entries.
    const DWORD n = SetupGetFieldCount(ctx);
    for (DWORD i = 0; i <= n; ++i) {
      DWORD need = 0;
      EXPECT_TRUE(SetupGetStringFieldW(ctx, i, nullptr, 0, &need));
      // need counts the terminating null, which the resize below cuts off. The '#' filling would
      // show up in the comparison if the call wrote less than it announced.
      std::u16string v(need, u'#');
      EXPECT_TRUE(SetupGetStringFieldW(ctx, i, v.data(), need, nullptr));
      v.resize(need - 1);
      out.push_back(v);
    }
    return out;
  }
};

// The lines of [Lines] stand in the same order as the expected fields in TextRules, so both change
// together. The second header, [lines], differs only in case, and the line below it ends in a bare
// \n where the others end in \r\n. Other tests use this text as a valid signed INF of class
// Printer.
constexpr char kRules[] =
    "; A printer INF\r\n"
    "[Version]\r\n"
    "Signature = \"$Windows NT$\"\r\n"
    "Class=Printer\r\n"
    "Provider=%Maker%\r\n"
    "\r\n"
    "[Lines]\r\n"
    "plain = a, b ,c   ; comment\r\n"
    "quoted = \"x, y; z\", \"say \"\"hi\"\"\",\"  kept  \"\r\n"
    "empty = a,,b,\r\n"
    "nothing =\r\n"
    "no key, second\r\n"
    "joined = one, \\\r\n"
    "   two\r\n"
    "strings = %Maker% Model, %unknown%, 100%%, %maker%s\r\n"
    "\"quoted key\" = v\r\n"
    "   ; only a comment\r\n"
    "[lines]\r\n"
    "later = merged into the section above\n"
    "[Strings]\r\n"
    "Maker = \"Vordex Works\"\r\n";

TEST_F(Inf, TextRules) {
  Write("drv/rules.inf", kRules);
  // The class is passed in lower case although the file says Printer, so the match has to ignore
  // case.
  HINF inf = OpenAt(u"C:\\drv\\rules.inf", u"printer");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE) << std::hex << GetLastError();
  // A line without a key has an empty field 0, and a trailing comma adds an empty last field. An
  // unknown %name% stays as written, %% becomes one percent sign, and %maker%s finds Maker
  // whatever its case and keeps the s, which gives "Vordex Workss".
  const std::vector<std::vector<std::u16string>> expect = {
      {u"plain", u"a", u"b", u"c"},
      {u"quoted", u"x, y; z", u"say \"hi\"", u"  kept  "},
      {u"empty", u"a", u"", u"b", u""},
      {u"nothing"},
      {u"", u"no key", u"second"},
      {u"joined", u"one", u"two"},
      {u"strings", u"Vordex Works Model", u"%unknown%", u"100%", u"Vordex Workss"},
      {u"quoted key", u"v"},
      {u"later", u"merged into the section above"},
  };
  // Nine lines: the one holding only a comment does not count, and the two joined by a backslash
  // count as one.
  EXPECT_EQ(SetupGetLineCountW(inf, u"LINES"), LONG(expect.size()));
  INFCONTEXT ctx;
  ASSERT_TRUE(SetupFindFirstLineW(inf, u"Lines", nullptr, &ctx));
  for (size_t i = 0; i < expect.size(); ++i) {
    EXPECT_EQ(Fields(&ctx), expect[i]) << "line " << i;
    // The same context serves as input and output. Moving on works for i = 0 to 7 and must fail at
    // i = 8, the last line.
    EXPECT_EQ(SetupFindNextLine(&ctx, &ctx), i + 1 < expect.size());
  }
  EXPECT_EQ(GetLastError(), DWORD(ERROR_LINE_NOT_FOUND));
  SetupCloseInfFile(inf);
}

TEST_F(Inf, OpeningErrors) {
  Write("drv/good.inf", kRules);
  Write("drv/nosig.inf", "[Version]\nClass=Printer\n");
  Write("drv/badsec.inf", "[Version]\nSignature=$Chicago$\n\n[Broken\n");
  Write("drv/early.inf", "key = value\n[Version]\nSignature=$Chicago$\n");
  struct Case {
    const char16_t* path;
    const char16_t* cls;
    DWORD error;  // 0: opens
    // Line number expected with the error, counted from 1 with blank lines included: "[Broken"
    // follows an empty third line, so it is 4. 0 leaves the number unchecked.
    UINT line;
  } cases[] = {
      {u"C:\\drv\\good.inf", u"Printer", 0, 0},
      {u"C:\\drv\\good.inf", u"Net", ERROR_CLASS_MISMATCH, 0},
      {u"C:\\drv\\missing.inf", nullptr, ERROR_FILE_NOT_FOUND, 0},
      {u"C:\\drv\\nosig.inf", nullptr, ERROR_WRONG_INF_STYLE, 0},
      {u"C:\\drv\\badsec.inf", nullptr, ERROR_BAD_SECTION_NAME_LINE, 4},
      {u"C:\\drv\\early.inf", nullptr, ERROR_EXPECTED_SECTION_NAME, 1},
  };
  for (const Case& c : cases) {
    // Differs from the expected 1 and 4, so a call that leaves the line number untouched is
    // noticed.
    UINT line = 99;
    HINF inf = SetupOpenInfFileW(c.path, c.cls, INF_STYLE_WIN4, &line);
    if (!c.error) {
      EXPECT_NE(inf, INVALID_HANDLE_VALUE);
      SetupCloseInfFile(inf);
      continue;
    }
    EXPECT_EQ(inf, INVALID_HANDLE_VALUE) << vx::ToUtf8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << vx::ToUtf8(c.path);
    if (c.line) {
      EXPECT_EQ(line, c.line) << vx::ToUtf8(c.path);
    }
  }
  // The old style needs no signature.
  HINF old = SetupOpenInfFileW(u"C:\\drv\\nosig.inf", nullptr, INF_STYLE_OLDNT, nullptr);
  // The table above has the same file refused under INF_STYLE_WIN4, so only the style makes the
  // difference.
  EXPECT_NE(old, INVALID_HANDLE_VALUE);
  SetupCloseInfFile(old);
}

TEST_F(Inf, AppendedLayoutAndSearches) {
  Write("drv/main.inf",
        "[Version]\nSignature=$Windows NT$\nLayoutFile=layout.inf\n"
        "[Files]\nA.DLL=1\nB.DLL=1\n[Only]\n[Models]\nModel One = Inst1, HWID1\nModel Two = Inst2\n");
  // b.dll repeats a key of main.inf in another case and with another value, 3 instead of 1, which
  // lets the searches below tell which file a line came from.
  Write("drv/layout.inf", "[Version]\nSignature=$Windows NT$\n[Files]\nC.DLL=2\nb.dll=3\n");
  HINF inf = OpenAt(u"C:\\drv\\main.inf");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SetupGetLineCountA(inf, "Files"), 2);
  // Without a file name the INF to append comes from the LayoutFile entry of main.inf. Its [Files]
  // lines join the section of that name, so the count goes from 2 to 4.
  ASSERT_TRUE(SetupOpenAppendInfFileA(nullptr, inf, nullptr));
  EXPECT_EQ(SetupGetLineCountA(inf, "Files"), 4);
  EXPECT_EQ(SetupGetLineCountA(inf, "Only"), 0);
  // An empty section counts 0 and an absent one -1; callers can tell the two apart.
  EXPECT_EQ(SetupGetLineCountA(inf, "None"), -1);

  INFCONTEXT ctx, next;
  // The key search looks at the first line too, then goes on into the
  // appended file.
  ASSERT_TRUE(SetupFindFirstLineA(inf, "files", "a.dll", &ctx));
  // The search starts behind the line in ctx, A.DLL, and stops at B.DLL in main.inf, whose value
  // is 1.
  ASSERT_TRUE(SetupFindNextMatchLineA(&ctx, "B.DLL", &next));
  INT n = 0;
  ASSERT_TRUE(SetupGetIntField(&next, 1, &n));
  EXPECT_EQ(n, 1);
  // Input and output are the same context, so each match becomes the start of the next search.
  // This one crosses into layout.inf and finds b.dll.
  ASSERT_TRUE(SetupFindNextMatchLineA(&next, "B.DLL", &next));
  ASSERT_TRUE(SetupGetIntField(&next, 1, &n));
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(SetupFindNextMatchLineA(&next, "B.DLL", &next));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_LINE_NOT_FOUND));

  // The index counts from 0 across both files: 0 and 1 are in main.inf, so 2 is the first line of
  // layout.inf.
  ASSERT_TRUE(SetupGetLineByIndexA(inf, "Files", 2, &ctx));
  char text[16];
  DWORD need = 0;
  ASSERT_TRUE(SetupGetStringFieldA(&ctx, 0, text, sizeof text, &need));
  EXPECT_STREQ(text, "C.DLL");
  EXPECT_EQ(need, 6u);
  // "C.DLL" needs 6 bytes with its null, so a size of 5 is one too short.
  EXPECT_FALSE(SetupGetStringFieldA(&ctx, 0, text, 5, &need));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // The line has a single value, so field 2 lies past its end; that is a wrong parameter, not a
  // short buffer.
  EXPECT_FALSE(SetupGetStringFieldA(&ctx, 2, text, sizeof text, &need));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  EXPECT_FALSE(SetupGetLineByIndexA(inf, "Files", 4, &ctx));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_LINE_NOT_FOUND));
  EXPECT_FALSE(SetupFindFirstLineA(inf, "Only", nullptr, &ctx));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_LINE_NOT_FOUND));
  EXPECT_FALSE(SetupFindFirstLineA(inf, "None", nullptr, &ctx));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SECTION_NOT_FOUND));
  SetupCloseInfFile(inf);

  // A closed INF is no handle any more.
  EXPECT_EQ(SetupGetLineCountA(inf, "Files"), -1);
  EXPECT_FALSE(SetupFindFirstLineA(inf, "Files", nullptr, &ctx));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Inf, IntegerFields) {
  Write("drv/ints.inf", "[Version]\nSignature=$Windows NT$\n[I]\nv = 10, 0x1F, -5, +7, abc, , 0x, 4294967295, 4294967296\n");
  HINF inf = OpenAt(u"C:\\drv\\ints.inf");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT ctx;
  ASSERT_TRUE(SetupFindFirstLineW(inf, u"I", u"v", &ctx));
  // Field 8 is 4294967295, which fits 32 bits and reads as -1, while field 9 is one more and
  // fails. The empty field 6 and the bare "0x" in field 7 are invalid data. The line has nine
  // values, so field 10 does not exist and gets a different error.
  struct Case {
    DWORD field;
    bool ok;
    INT value;
  } cases[] = {{1, true, 10},  {2, true, 31},  {3, true, -5},  {4, true, 7},  {5, false, 0},
               {6, false, 0},  {7, false, 0},  {8, true, -1},  {9, false, 0}, {10, false, 0}};
  for (const Case& c : cases) {
    // No case expects this value, so a call that reports success without writing is caught.
    INT v = 12345;
    EXPECT_EQ(SetupGetIntField(&ctx, c.field, &v), BOOL(c.ok)) << c.field;
    if (c.ok)
      EXPECT_EQ(v, c.value) << c.field;
    else
      EXPECT_EQ(GetLastError(), DWORD(c.field == 10 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_DATA)) << c.field;
  }
  SetupCloseInfFile(inf);
}

TEST_F(Inf, EncodingsOfTheFile) {
  // ANSI (code page 1252 here), UTF-8 with its mark and UTF-16 with its mark.
  const std::string ansi = "[Version]\nSignature=$Windows NT$\n[S]\nname = Caf\xE9\n";
  Write("drv/ansi.inf", ansi);
  Write("drv/utf8.inf", "\xEF\xBB\xBF[Version]\nSignature=$Windows NT$\n[S]\nname = Caf\xC3\xA9\n");
  // The mark is the first code unit of the string, so it is written in the same byte order as the
  // text after it.
  std::u16string wide = u"\uFEFF[Version]\nSignature=$Windows NT$\n[S]\nname = Caf\u00E9\n";
  Write("drv/utf16.inf", std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
  for (const char16_t* p : {u"C:\\drv\\ansi.inf", u"C:\\drv\\utf8.inf", u"C:\\drv\\utf16.inf"}) {
    HINF inf = OpenAt(p);
    ASSERT_NE(inf, INVALID_HANDLE_VALUE) << vx::ToUtf8(p);
    INFCONTEXT ctx;
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"S", u"name", &ctx));
    WCHAR w[16];
    ASSERT_TRUE(SetupGetStringFieldW(&ctx, 1, w, 16, nullptr));
    EXPECT_EQ(std::u16string(w), u"Caf\u00E9") << vx::ToUtf8(p);
    char a[16];
    ASSERT_TRUE(SetupGetStringFieldA(&ctx, 1, a, 16, nullptr));
    // The narrow reader converts back to the ANSI code page, so the accented letter is the single
    // byte E9 whichever encoding the file had.
    EXPECT_STREQ(a, "Caf\xE9");
    SetupCloseInfFile(inf);
  }
}

TEST_F(Inf, InfFilesOfAFolder) {
  Write("drv/printer.inf", kRules);
  // Has no [Version] section and so no signature, which makes it old style. notes.txt holds valid
  // INF text, but its extension keeps it out of every list.
  Write("drv/old.inf", "[Strings]\nx=1\n");
  Write("drv/notes.txt", kRules);
  struct Case {
    DWORD style;
    std::vector<std::string> names;
  } cases[] = {
      {INF_STYLE_WIN4, {"printer.inf"}},
      {INF_STYLE_OLDNT, {"old.inf"}},
      {INF_STYLE_NONE, {"old.inf", "printer.inf"}},
  };
  for (const Case& c : cases) {
    DWORD need = 0;
    // need covers each name with its null plus one null ending the list: "printer.inf" alone takes
    // 11 + 1 + 1 = 13.
    ASSERT_TRUE(SetupGetInfFileListA("C:\\drv", c.style, nullptr, 0, &need));
    std::string buf(need, '#');
    // An empty list is just its closing null. The short-buffer check is left out then, as need - 1
    // would be a size of 0.
    if (need > 1) {
      EXPECT_FALSE(SetupGetInfFileListA("C:\\drv", c.style, buf.data(), need - 1, nullptr));
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    }
    ASSERT_TRUE(SetupGetInfFileListA("C:\\drv", c.style, buf.data(), need, nullptr));
    std::vector<std::string> names;
    // Steps over each name and its null until it meets the empty string that ends the list: after
    // "printer.inf" at 0, i is 12 and buf[12] is null.
    for (size_t i = 0; i < buf.size() && buf[i]; i += names.back().size() + 1) names.emplace_back(buf.c_str() + i);
    // The order of the list is not part of the check; the expected names are written in sorted
    // order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << c.style;
  }
  EXPECT_FALSE(SetupGetInfFileListA("C:\\nowhere", INF_STYLE_WIN4, nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

}  // namespace
