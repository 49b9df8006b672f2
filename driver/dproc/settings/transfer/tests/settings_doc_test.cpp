// The settings document: line grammar, text and file forms, raw values and
// the two value codings.
#include <errhandlingapi.h>
#include <stringapiset.h>
#include <winerror.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <vector>
#include <cstring>

#include "transfer/document/settings_doc.h"
#include "transfer_fixture.h"

using namespace transfer_test;

namespace {

// ---------------------------------------------------------------------------
// Grammar: one line after a header, classified.

struct LineCase {
  const char* name;
  std::u16string line;
  int kind;  // -1: the line is a section header
  std::u16string key;
  std::u16string value;
};

class Grammar : public ::testing::TestWithParam<LineCase> {};

TEST_P(Grammar, ClassifiesLine) {
  const LineCase& c = GetParam();
  DocPtr doc(Parse(u"[S]\r\n" + c.line + u"\r\n"));
  ASSERT_TRUE(doc.get());
  if (c.kind < 0) {
    ASSERT_TRUE(doc->first->next) << "no second section";
    EXPECT_EQ(std::u16string(doc->first->next->name, doc->first->next->nameLen), c.key);
    EXPECT_EQ(doc->first->first, nullptr);
    return;
  }
  ASSERT_EQ(doc->first->next, nullptr) << "line taken for a header";
  const SettingsEntry* e = doc->first->first;
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, c.kind);
  EXPECT_EQ(std::u16string(e->raw, e->rawLen), c.line);
  if (c.kind == kSetDocComment) {
    EXPECT_EQ(e->key, nullptr);
    return;
  }
  EXPECT_EQ(std::u16string(e->key, e->keyLen), c.key);
  EXPECT_EQ(std::u16string(e->value, e->valueLen), c.value);
}

const std::u16string kLongKey(2000, u'k');
const std::u16string kLongName(300, u'n');

INSTANTIATE_TEST_SUITE_P(
    Lines, Grammar,
    ::testing::Values(
        LineCase{"HeaderWithBlanksAndTrailing", u"  \t[Paper]  trailing", -1, u"Paper", u""},
        LineCase{"HeaderNameKeepsBlanks", u"[ Paper ]", -1, u" Paper ", u""},
        LineCase{"HeaderNameCut", u"[" + kLongName + u"]", -1, std::u16string(255, u'n'), u""},
        LineCase{"EmptyBracketsAreAKey", u"[]", kSetDocKeyValue, u"[]", u""},
        LineCase{"OpenBracketIsAKey", u"[Paper", kSetDocKeyValue, u"[Paper", u""},
        LineCase{"KeyValueTrimmed", u"key = value", kSetDocKeyValue, u"key", u"value"},
        LineCase{"ValueHoldsEquals", u"a=b=c", kSetDocKeyValue, u"a", u"b=c"},
        LineCase{"LeadingEqualsHasNoKey", u"=value", kSetDocNoKey, u"", u"value"},
        LineCase{"EmptyLine", u"", kSetDocNoKey, u"", u""},
        LineCase{"Comment", u"  \t; a note=1", kSetDocComment, u"", u""},
        LineCase{"NoEqualsKeepsWholeLine", u"  word\t", kSetDocKeyValue, u"  word\t", u""},
        LineCase{"QuotesStayRaw", u"t=\"a\\\"b\"", kSetDocKeyValue, u"t", u"\"a\\\"b\""},
        LineCase{"LongKeyCut", kLongKey + u"=v", kSetDocKeyValue, std::u16string(1023, u'k'), u"v"},
        LineCase{"LongValueCut", u"k=" + kLongKey, kSetDocKeyValue, u"k", std::u16string(1023, u'k')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsDoc, CutsLinesOnlyAtCrLf) {
  DocPtr doc(Parse(u"a=1\rb\nc\r\nd=2"));
  ASSERT_TRUE(doc.get());
  const SettingsEntry* e = doc->first->first;
  ASSERT_TRUE(e && e->next);
  EXPECT_EQ(std::u16string(e->raw, e->rawLen), u"a=1\rb\nc");
  EXPECT_EQ(std::u16string(e->value, e->valueLen), u"1\rb\nc");
  EXPECT_EQ(std::u16string(e->next->raw, e->next->rawLen), u"d=2");
  EXPECT_EQ(e->next->next, nullptr);
  // Lines before the first header sit in the unnamed first section.
  EXPECT_EQ(doc->first->nameLen, 0u);
  EXPECT_EQ(doc->first->next, nullptr);
}

// A lone line end anywhere marks the document as broken, a header line's
// included: its rest after the "]" (the lines of a file that ends its lines
// in LF alone) is not kept.
TEST(SettingsDoc, ALoneLineEndIsABrokenLineWhereverItIs) {
  const struct {
    const char16_t* text;
    bool broken;
  } cases[] = {
      {u"[A]\r\nk=1\r\n[B]\r\nx=2\r\n", false},
      {u"[A]\r\nk=1\nj=2\r\n", true},
      {u"[A]\nk=1\nj=2\n", true},
      {u"[A]\r\r\nk=1\r\n", true},
      {u"k=1\rj=2", true},
  };
  for (const auto& c : cases) {
    DocPtr doc(Parse(c.text));
    ASSERT_TRUE(doc.get());
    EXPECT_EQ(SetDoc_HasBrokenLine(doc.get()), c.broken) << A(c.text);
  }
}

TEST(SettingsDoc, ParseRejectsNothingToParse) {
  SetLastError(0);
  EXPECT_EQ(SetDoc_ParseText(u"x", 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetDoc_ParseText(nullptr, 3), nullptr);
  EXPECT_EQ(SetDoc_ParseBuffer(u"x", 1), nullptr);  // half a character
}

TEST(SettingsDoc, ParseBufferTakesTextAtAnyByte) {
  // A stored favourite's text may follow a header at an odd offset.
  const std::u16string text = u"[S]\r\nk=1\r\n";
  std::vector<char> blob(1 + text.size() * 2 + 1);
  memcpy(blob.data() + 1, text.data(), text.size() * 2);
  DocPtr doc(SetDoc_ParseBuffer(blob.data() + 1, DWORD(text.size() * 2 + 1)));  // odd last byte ignored
  ASSERT_TRUE(doc.get());
  EXPECT_EQ(Text(doc.get()), text);
}

// ---------------------------------------------------------------------------
// Text form.

// A document as the driver writes one and people edit one: leading lines
// without a header, comments, a line without a key, duplicate keys and
// sections, quoted texts with escapes, texts beyond ASCII.
const std::u16string kDocument =
    u"; exported settings\r\n"
    u"loose line\r\n"
    u"\r\n"
    u"[DriverInfo]\r\n"
    u"model=\"Vordex C5 \\\"Office\\\"\"\r\n"
    u"versionnum=1\r\n"
    u"versionnum=2\r\n"
    u"\r\n"
    u"[EasySetName]\r\n"
    u"  ; a comment inside\r\n"
    u"name=\"\u65e5\u672c\u8a9e\u306e\u540d\u524d\"\r\n"
    u"=orphan value\r\n"
    u"comment=\"line1\\nline2\\\\\"\r\n"
    u"\r\n"
    u"[OEMDEV]\r\n"
    u"nCopies = 3\r\n"
    u"\r\n"
    u"[OEMDEV]\r\n"
    u"nCopies=4\r\n";

TEST(SettingsDoc, ParseThenWriteIsIdentical) {
  DocPtr doc(Parse(kDocument));
  ASSERT_TRUE(doc.get());
  EXPECT_EQ(Text(doc.get()), kDocument);
  // Lookups take the first of equal sections and keys.
  LONG v = 0;
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"OEMDEV", u"nCopies", &v));
  EXPECT_EQ(v, 3);
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"DriverInfo", u"versionnum", &v));
  EXPECT_EQ(v, 1);
}

TEST(SettingsDoc, LoadThenSaveIsByteIdentical) {
  ScratchDir dir;
  // The file form: byte-order mark, then UTF-8.
  int n = WideCharToMultiByte(CP_UTF8, 0, kDocument.data(), int(kDocument.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, kDocument.data(), int(kDocument.size()), utf8.data(), n, nullptr, nullptr);
  const std::string file = "\xEF\xBB\xBF" + utf8;
  dir.Put("in.ini", file);
  DocPtr doc(SetDoc_Load(dir.Win("in.ini").c_str()));
  ASSERT_TRUE(doc.get());
  ASSERT_TRUE(SetDoc_Save(doc.get(), dir.Win("out.ini").c_str()));
  EXPECT_EQ(dir.Get("out.ini"), file);
  // The mark is optional on reading.
  dir.Put("nobom.ini", utf8);
  DocPtr plain(SetDoc_Load(dir.Win("nobom.ini").c_str()));
  ASSERT_TRUE(plain.get());
  EXPECT_EQ(Text(plain.get()), kDocument);
}

TEST(SettingsDoc, SectionsWrittenAfterKeyLinesAreSeparated) {
  const std::u16string file = u"[A]\r\nk=1\r\n\r\n[B]\r\nx=2\r\n";
  DocPtr parsed(Parse(file));
  EXPECT_EQ(Text(parsed.get()), file);
  DocPtr built(SetDoc_Create());
  ASSERT_TRUE(SetDoc_SetRaw(built.get(), u"A", u"k", u"1"));
  ASSERT_TRUE(SetDoc_SetRaw(built.get(), u"B", u"x", u"2"));
  EXPECT_EQ(Text(built.get()), file);
  // A section whose last line is a comment gets no separator; an empty
  // section after a key line gets one.
  DocPtr mixed(Parse(u"[A]\r\n;c\r\n[B]\r\n[C]\r\nk=1\r\n[D]\r\n[E]\r\n"));
  EXPECT_EQ(Text(mixed.get()), u"[A]\r\n;c\r\n[B]\r\n[C]\r\nk=1\r\n\r\n[D]\r\n\r\n[E]\r\n");
}

TEST(SettingsDoc, SetRawPlacesLines) {
  DocPtr doc(Parse(u"[A]\r\nk=1\r\nm=2\r\n\r\n[B]\r\nx=2\r\n"));
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"A", u"k", u"9"));    // in place
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"A", u"new", u"3"));  // after the empty line
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"C", u"y", u"4"));    // new section at the end
  EXPECT_EQ(Text(doc.get()), u"[A]\r\nk=9\r\nm=2\r\n\r\nnew=3\r\n\r\n[B]\r\nx=2\r\n\r\n[C]\r\ny=4\r\n");
  // Empty values, sections and keys are refused.
  SetLastError(0);
  EXPECT_FALSE(SetDoc_SetRaw(doc.get(), u"A", u"k", u""));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetDoc_SetRaw(doc.get(), u"", u"k", u"1"));
  EXPECT_FALSE(SetDoc_SetRaw(doc.get(), u"A", u"", u"1"));
}

TEST(SettingsDoc, LookupsAreExact) {
  DocPtr doc(Parse(u"[Paper]\r\nnDuplex=1\r\n[ Tray ]\r\nk=1\r\n"));
  EXPECT_TRUE(SetDoc_HasValue(doc.get(), u"Paper", u"nDuplex"));
  EXPECT_FALSE(SetDoc_HasValue(doc.get(), u"paper", u"nDuplex"));
  EXPECT_FALSE(SetDoc_HasValue(doc.get(), u"Paper", u"NDUPLEX"));
  EXPECT_FALSE(SetDoc_HasValue(doc.get(), u"Tray", u"k"));
  EXPECT_TRUE(SetDoc_HasValue(doc.get(), u" Tray ", u"k"));
  // A missing section reads like a missing key.
  EXPECT_EQ(SetDoc_FindSection(doc.get(), u"Missing"), nullptr);
  EXPECT_FALSE(SetDoc_HasValue(doc.get(), u"Missing", u"nDuplex"));
  LONG v = 3;
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"Missing", u"nDuplex", &v));
  EXPECT_EQ(v, 0);
  WCHAR buf[8] = u"keep";
  ASSERT_TRUE(SetDoc_ReadString(doc.get(), u"Missing", u"nDuplex", buf, 8));
  EXPECT_EQ(std::u16string(buf), u"keep");
}

TEST(SettingsDoc, LargeSectionsKeepFirstKeySemantics) {
  std::u16string text = u"[S]\r\n";
  for (int i = 0; i < 40; ++i) text += u"k" + U(std::to_string(i)) + u"=" + U(std::to_string(i)) + u"\r\n";
  text += u"k5=second\r\n  word\r\n";
  DocPtr doc(Parse(text));
  LONG v = 0;
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"k39", &v));
  EXPECT_EQ(v, 39);
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"k5", &v));
  EXPECT_EQ(v, 5);
  // Replacing the first of two equal keys keeps it first; a new key is found.
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"S", u"k5", u"55"));
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"S", u"new", u"7"));
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"k5", &v));
  EXPECT_EQ(v, 55);
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"new", &v));
  EXPECT_EQ(v, 7);
  // A line without "=" is found by its whole text; set again, its key is
  // parsed anew from the line built.
  EXPECT_FALSE(SetDoc_HasValue(doc.get(), u"S", u"  word"));
  EXPECT_TRUE(SetDoc_FindKey(SetDoc_FindSection(doc.get(), u"S"), u"  word"));
  ASSERT_TRUE(SetDoc_SetRaw(doc.get(), u"S", u"  word", u"9"));
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"word", &v));
  EXPECT_EQ(v, 9);
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"k6", &v));
  EXPECT_EQ(v, 6);
  const std::u16string out = Text(doc.get());
  EXPECT_NE(out.find(u"k5=55\r\nk6=6"), std::u16string::npos);
  EXPECT_NE(out.find(u"k5=second\r\n  word=9\r\nnew=7\r\n"), std::u16string::npos);
}

TEST(SettingsDoc, GetRawCutsAndDefaults) {
  DocPtr doc(Parse(u"[S]\r\nk=abcdef\r\ne=\r\n"));
  WCHAR buf[4];
  ASSERT_TRUE(SetDoc_GetRaw(doc.get(), u"S", u"k", nullptr, buf, 4));
  EXPECT_EQ(std::u16string(buf), u"abc");
  ASSERT_TRUE(SetDoc_GetRaw(doc.get(), u"S", u"e", u"dflt", buf, 4));  // empty value: the default
  EXPECT_EQ(std::u16string(buf), u"dfl");
  ASSERT_TRUE(SetDoc_GetRaw(doc.get(), u"S", u"none", nullptr, buf, 4));
  EXPECT_EQ(std::u16string(buf), u"");
  EXPECT_FALSE(SetDoc_GetRaw(doc.get(), u"S", u"k", nullptr, buf, 0));
}

// ---------------------------------------------------------------------------
// Value codings.

TEST(SettingsDoc, TextCodingRoundTrips) {
  DocPtr doc(SetDoc_Create());
  const std::u16string text = u"a\"b\n\\\r'\t\u00e9\u4e2d";
  ASSERT_TRUE(SetDoc_WriteString(doc.get(), u"S", u"t", text.c_str()));
  WCHAR raw[64];
  ASSERT_TRUE(SetDoc_GetRaw(doc.get(), u"S", u"t", nullptr, raw, 64));
  EXPECT_EQ(std::u16string(raw), u"\"a\\\"b\\n\\\\\\r\\'\t\u00e9\u4e2d\"");
  WCHAR back[64];
  ASSERT_TRUE(SetDoc_ReadString(doc.get(), u"S", u"t", back, 64));
  EXPECT_EQ(std::u16string(back), text);
  // An empty text is written as two quotes and read back empty.
  ASSERT_TRUE(SetDoc_WriteString(doc.get(), u"S", u"e", u""));
  back[0] = u'x';
  ASSERT_TRUE(SetDoc_ReadString(doc.get(), u"S", u"e", back, 64));
  EXPECT_EQ(back[0], 0);
}

struct ReadCase {
  std::u16string raw;
  DWORD cch;
  std::u16string expect;
};

TEST(SettingsDoc, ReadStringDecodesRawValues) {
  const ReadCase cases[] = {
      {u"plain text", 64, u"plain text"},
      {u"\"open only", 64, u"open only"},
      {u"\"", 64, u""},
      {u"\"a\\tb\"", 64, u"ab"},          // unknown escape: both dropped
      {u"\"end\\", 64, u"end"},           // lone backslash at the end
      {u"\"" + std::u16string(40, u'x') + u"\"", 32, std::u16string(31, u'x')},
  };
  for (const ReadCase& c : cases) {
    DocPtr doc(Parse(u"[S]\r\nk=" + c.raw + u"\r\n"));
    WCHAR buf[64];
    std::fill(std::begin(buf), std::end(buf), u'#');
    ASSERT_TRUE(SetDoc_ReadString(doc.get(), u"S", u"k", buf, c.cch));
    EXPECT_EQ(std::u16string(buf), c.expect) << A(c.raw);
  }
}

TEST(SettingsDoc, AbsentTextsLeaveOrClearBuffers) {
  DocPtr doc(Parse(u"[S]\r\nk=\r\n"));
  WCHAR wbuf[8] = u"keep";
  ASSERT_TRUE(SetDoc_ReadString(doc.get(), u"S", u"k", wbuf, 8));
  ASSERT_TRUE(SetDoc_ReadString(doc.get(), u"S", u"none", wbuf, 8));
  EXPECT_EQ(std::u16string(wbuf), u"keep");
  char abuf[8] = "keep";
  ASSERT_TRUE(SetDoc_ReadStringA(doc.get(), u"S", u"none", abuf, 8));
  EXPECT_STREQ(abuf, "");
}

TEST(SettingsDoc, AnsiTextThatDoesNotFitLeavesBuffer) {
  DocPtr doc(SetDoc_Create());
  ASSERT_TRUE(SetDoc_WriteStringA(doc.get(), u"S", u"fits", "caf\xe9"));
  ASSERT_TRUE(SetDoc_WriteStringA(doc.get(), u"S", u"long", "0123456789"));
  char buf[8] = "old";
  ASSERT_TRUE(SetDoc_ReadStringA(doc.get(), u"S", u"fits", buf, 8));
  EXPECT_STREQ(buf, "caf\xe9");
  memcpy(buf, "old\0junk", 8);
  SetLastError(0);
  EXPECT_FALSE(SetDoc_ReadStringA(doc.get(), u"S", u"long", buf, 8));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(buf, 8), std::string("old\0junk", 8));
  // A buffer without a terminator is terminated within its size.
  memcpy(buf, "ABCDEFGH", 8);
  EXPECT_FALSE(SetDoc_ReadStringA(doc.get(), u"S", u"long", buf, 8));
  EXPECT_EQ(std::string(buf), "ABCDEFG");
}

TEST(SettingsDoc, ReadIntTable) {
  const struct {
    std::u16string raw;
    LONG expect;
  } cases[] = {
      {u"12abc", 12},       {u" -7", -7},           {u"abc", 0},          {u"\"5\"", 0},
      {u"+42", 42},         {u"-2147483648", INT_MIN}, {u"99999999999", INT_MAX},
      {u"-99999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    DocPtr doc(Parse(u"[S]\r\nk=" + c.raw + u"\r\n"));
    LONG v = 12345;
    ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"k", &v));
    EXPECT_EQ(v, c.expect) << A(c.raw);
  }
  DocPtr doc(SetDoc_Create());
  LONG v = 5;
  ASSERT_TRUE(SetDoc_ReadInt(doc.get(), u"S", u"absent", &v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(SetDoc_WriteInt(doc.get(), u"S", u"min", INT_MIN));
  WCHAR raw[16];
  SetDoc_GetRaw(doc.get(), u"S", u"min", nullptr, raw, 16);
  EXPECT_EQ(std::u16string(raw), u"-2147483648");
}

// ---------------------------------------------------------------------------
// Files.

TEST(SettingsDoc, LoadFailures) {
  ScratchDir dir;
  dir.Put("empty.ini", "");
  dir.Put("bom.ini", "\xEF\xBB\xBF");
  dir.Put("zero.ini", std::string("\xEF\xBB\xBF\0[S]\r\n", 9));
  // A FIFO nobody writes: refused at once instead of waited on.
  ASSERT_EQ(mkfifo(dir.Path("fifo.ini").c_str(), 0600), 0);
  for (const char* name : {"empty.ini", "bom.ini", "zero.ini", "missing.ini", "fifo.ini"}) {
    SetLastError(0);
    EXPECT_EQ(SetDoc_Load(dir.Win(name).c_str()), nullptr) << name;
    EXPECT_NE(GetLastError(), 0u) << name;
  }
  EXPECT_EQ(SetDoc_Load(u""), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // Broken UTF-8 is replaced, not refused.
  dir.Put("broken.ini", "[S]\r\nk=\xff\xfe!\r\n");
  DocPtr doc(SetDoc_Load(dir.Win("broken.ini").c_str()));
  ASSERT_TRUE(doc.get());
  WCHAR buf[16];
  SetDoc_GetRaw(doc.get(), u"S", u"k", nullptr, buf, 16);
  EXPECT_EQ(buf[std::char_traits<char16_t>::length(buf) - 1], u'!');
}

TEST(SettingsDoc, SaveWritesWideTextsWhole) {
  // Texts of three-byte UTF-8 characters are larger in UTF-8 than in UTF-16.
  ScratchDir dir;
  DocPtr doc(SetDoc_Create());
  const std::u16string cjk(400, u'\u6f22');
  ASSERT_TRUE(SetDoc_WriteString(doc.get(), u"EasySetName", u"comment", cjk.c_str()));
  ASSERT_TRUE(SetDoc_Save(doc.get(), dir.Win("cjk.ini").c_str()));
  // Mark, "[EasySetName]" CR LF, "comment=", the quoted text, CR LF.
  EXPECT_EQ(dir.Get("cjk.ini").size(), 3u + 15 + 8 + 2 + 400 * 3 + 2);
  DocPtr back(SetDoc_Load(dir.Win("cjk.ini").c_str()));
  WCHAR buf[512];
  ASSERT_TRUE(SetDoc_ReadString(back.get(), u"EasySetName", u"comment", buf, 512));
  EXPECT_EQ(std::u16string(buf), cjk);
}

TEST(SettingsDoc, FailedSaveKeepsTheOldFile) {
  ScratchDir dir;
  dir.Put("keep.ini", "old contents");
  // A document without sections has nothing to save.
  DocPtr empty(SetDoc_Create());
  EXPECT_FALSE(SetDoc_Save(empty.get(), dir.Win("keep.ini").c_str()));
  EXPECT_EQ(dir.Get("keep.ini"), "old contents");
  // A target that cannot be replaced (a folder) fails after the document was
  // written out, and leaves no temporary file behind.
  ASSERT_EQ(mkdir(dir.Path("sub").c_str(), 0700), 0);
  DocPtr doc(Parse(u"[S]\r\nk=1\r\n"));
  EXPECT_FALSE(SetDoc_Save(doc.get(), dir.Win("sub").c_str()));
  std::vector<std::string> files = dir.Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"keep.ini", "sub"}));
  rmdir(dir.Path("sub").c_str());
  // A successful save replaces the file.
  ASSERT_TRUE(SetDoc_Save(doc.get(), dir.Win("keep.ini").c_str()));
  EXPECT_EQ(dir.Get("keep.ini"), "\xEF\xBB\xBF[S]\r\nk=1\r\n");
}

TEST(SettingsDoc, PathThatDoesNotFitFails) {
  WCHAR out[8];
  ASSERT_TRUE(SetDoc_PathFromAnsi("C:\\a.in", out, 8));
  EXPECT_EQ(std::u16string(out), u"C:\\a.in");
  SetLastError(0);
  EXPECT_FALSE(SetDoc_PathFromAnsi("C:\\ab.ini", out, 8));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
}

}  // namespace
