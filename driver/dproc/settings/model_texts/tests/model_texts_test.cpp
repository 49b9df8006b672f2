// Result messages per model and the version texts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "lookup_misses/lookup_misses.h"
#include "model_texts/model_texts.h"
#include "model_texts/system_texts.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"

namespace {

// The image is opened over the bytes held here, so their order matters: bytes is built before
// file, and the destructor closes the file while the bytes still exist.
struct File {
  qmdc::Bytes bytes;
  QmdFile* file;
  explicit File(const std::string& nodes, const char* layout = "nodes")
      : bytes(qmdc::CompileText(std::string("layout ") + layout + "\nleading\n" + nodes + "end\n")),
        file(Qmd_OpenImage(bytes.data(), bytes.size(), u"")) {}
  ~File() { Qmd_Close(file); }
};

// A model context of its own for a test, with default values and no texts loaded.
struct Ctx {
  ModelInstanceSlot slot{};
  void* block = CtxHeap_Alloc(Ctx_BlockBytes());
  Ctx() {
    slot.context = static_cast<ModelContext*>(block);
    Ctx_InitDefaults(&slot);
  }
  ~Ctx() {
    // Must come before the block is freed: the message tables are keyed by the context's address,
    // and a later context given the same block would inherit these texts.
    Qmd_FreeMessageStrFor(slot.context);
    Ctx_Release(&slot);
    CtxHeap_Free(block);
  }
  ModelContext* get() { return slot.context; }
};

// Tells a row that was never filled from one with an empty text.
std::u16string TextOf(const PrintStartMessageRow* rows, int i) { return rows[i].text ? rows[i].text : u"(none)"; }

TEST(ResultMessages, RowsTakeTheirNumbersTexts) {
  File f(
      "node \"MessageStr\"\n"
      " item key=\"MSG_424\" text=\"Could not connect.\\\\nTry again.\"\n"
      " item key=\"MSG_431\" text=\"Server error\"\n"
      " item key=\"MSG_422\" text=\"The printer gave an answer the driver does not know.\"\n"
      " item key=\"MSG_448\" text=\"Print now?\"\n"
      " item key=\"NoNumber\" text=\"Unnumbered\"\n"
      "end\n");
  Ctx ctx;
  ASSERT_EQ(Qmd_LoadMessageStrFor(ctx.get(), f.file), 1);
  const RlvaErrorMessageRow* rows = Rlva_MessageRows(ctx.get());
  int with424 = 0;
  for (int i = 0; i < kRlvaMessageRows; ++i) {
    if (rows[i].number != 424) continue;
    ASSERT_NE(rows[i].text, nullptr);
    // The backslash and n of the item have become a space and a line feed, hence the space after
    // the full stop.
    EXPECT_EQ(std::u16string(rows[i].text), u"Could not connect. \nTry again.");
    ++with424;
  }
  // Codes 1 and 6 and two of the Track names share message 424.
  EXPECT_EQ(with424, 4);
  EXPECT_NE(rows[1].text, rows[2].text) << "each row owns its copy";
  // Code 99 fits no code row, so the detail decides, and its case does not matter: the
  // AuthServerError row leads to message 431.
  EXPECT_EQ(std::u16string(Rlva_MessageText(ctx.get(), 99, "authservererror")), u"Server error");
  // A result no row names takes the rows without match flags: message 422.
  EXPECT_EQ(std::u16string(Rlva_MessageText(ctx.get(), 99, "Unheard")),
            u"The printer gave an answer the driver does not know.");
  EXPECT_EQ(std::u16string(Rlva_MessageText(ctx.get(), 0, nullptr)), u"Could not connect. \nTry again.")
      << "code 0 has message 420, not loaded: message 424 stands in";
  bool missed420 = false;
  for (const LookupMiss& m : Lookup_Misses()) missed420 |= m.node == "MessageStr" && m.key == "420";
  EXPECT_TRUE(missed420) << "the stand-in does not hide that message 420 is missing";
  const PrintStartMessageRow* ps = PrintStart_MessageRows(ctx.get());
  EXPECT_EQ(TextOf(ps, 0), u"Print now?");
  EXPECT_EQ(TextOf(ps, 1), u"(none)");
  EXPECT_EQ(TextOf(ps, 2), u"Could not connect. \nTry again.") << "any other result: message 424";
}

// Both files use the same number, so a table shared between contexts would show the second text in
// the first model.
TEST(ResultMessages, EachModelKeepsItsOwnTexts) {
  File a("node \"MessageStr\"\n item key=\"MSG_424\" text=\"Model A\"\nend\n");
  File b("node \"MessageStr\"\n item key=\"MSG_424\" text=\"Model B\"\nend\n");
  Ctx first, second;
  ASSERT_EQ(Qmd_LoadMessageStrFor(first.get(), a.file), 1);
  ASSERT_EQ(Qmd_LoadMessageStrFor(second.get(), b.file), 1);
  EXPECT_EQ(std::u16string(Rlva_MessageTextByNumber(first.get(), 424)), u"Model A");
  EXPECT_EQ(std::u16string(Rlva_MessageTextByNumber(second.get(), 424)), u"Model B");
  Qmd_FreeMessageStrFor(second.get());
  EXPECT_EQ(std::u16string(Rlva_MessageTextByNumber(first.get(), 424)), u"Model A");
  // Without an entry the second context gets the built-in rows, which have no texts, so the answer
  // is empty and not null.
  EXPECT_EQ(std::u16string(Rlva_MessageTextByNumber(second.get(), 424)), u"");

  File none("node \"Other\"\n item key=\"x\"\nend\n");
  // The first context still has its text from above. The failed load has to remove it, which the
  // null text of row 1, a 424 row, then shows.
  EXPECT_EQ(Qmd_LoadMessageStrFor(first.get(), none.file), 0);
  EXPECT_EQ(Rlva_MessageRows(first.get())[1].text, nullptr) << "a failed load frees the texts";
}

TEST(ResultMessages, LongTextsStayInTheirBlock) {
  const std::string longText(290, 'x');  // with its NUL one unit more than a block
  File f("node \"MessageStr\"\n item key=\"MSG_448\" text=\"" + longText + "\"\nend\n");
  Ctx ctx;
  ASSERT_EQ(Qmd_LoadMessageStrFor(ctx.get(), f.file), 1);
  const PrintStartMessageRow* ps = PrintStart_MessageRows(ctx.get());
  ASSERT_NE(ps[0].text, nullptr);
  // Of the 290 characters 289 are kept, and the last unit of the block holds the terminator.
  EXPECT_EQ(std::u16string(ps[0].text).size(), kMessageTextUnits - 1);
}

TEST(VersionTexts, FromTheThreeFilesAndTheConstraintHeader) {
  // The version texts belong to the whole module, so the test starts from the built-in values and
  // puts them back at the end for the tests that follow.
  Qmd_ResetVersionTexts();
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerDriver)), u"1.2.6");
  // The upper-case key shows that case is ignored. Ver_Localize is left out, so its built-in "6"
  // has to survive the load.
  File d("node \"Version\"\n item key=\"VER_BASIC\" text=\"7\"\n item key=\"Ver_UISetup\" text=\"3\"\nend\n");
  Qmd_LoadVersionInfo(d.file);
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerBasic)), u"7");
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerUISetup)), u"3");
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerLocalize)), u"6");
  // The command version is looked up through the old-node functions, so this file needs the old
  // layout.
  File m("node \"Version\"\n item key=\"Ver_Command\" text=\"12\"\nend\n", "old-nodes");
  Qmd_LoadCommandVersionFrom(m.file);
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerCommand)), u"12");
  File u("node \"Version\"\n item key=\"Ver_driver\" text=\"2.0.1\"\nend\n");
  Qmd_LoadDriverVersionFrom(u.file);
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerDriver)), u"2.0.1");

  // 240 bytes reach exactly to the end of the version field, 112 + 128. The zeros end both texts,
  // which are copied in without terminators.
  unsigned char header[240] = {};
  std::memcpy(header + 48, "VER_CST", 7);
  std::memcpy(header + 112, "5.3", 3);
  Qmd_TakeCstVersion(header, sizeof header);
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerConstraint)), u"5.3");
  // Six bytes include the terminator. With five the rest of the earlier tag would stay and the
  // text would read "OtherST".
  std::memcpy(header + 48, "Other", 6);
  std::memcpy(header + 112, "9.9", 3);
  Qmd_TakeCstVersion(header, sizeof header);
  // A header with another tag is ignored, so the version taken before stays and 9.9 is not read.
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerConstraint)), u"5.3");
  Qmd_ResetVersionTexts();
}

}  // namespace

namespace {

TEST(SystemTexts, LanguageCodes) {
  ModelContext* ctx = Ctx_Current();
  CmnDevCap* saved = ctx->devCap;
  CmnDevCap cap{};
  // Points the current context at a local object, so the saved pointer has to be put back before
  // the test returns.
  ctx->devCap = &cap;
  struct Case {
    int32_t id;
    const char16_t* code;
  } cases[] = {{1033, u"EN-US"}, {17, u"JA"}, {3082, u"0C0A"}, {1069, u"EU-ES"}, {18, u"KO"}, {0, u"0000"}};
  for (const Case& c : cases) {
    cap.nCountry = c.id;
    EXPECT_EQ(std::u16string(Lang_GetUiLanguageCode()), c.code) << c.id;
  }
  ctx->devCap = saved;
  EXPECT_EQ(Lang_FindByLangId(99999), nullptr);
}

TEST(SystemTexts, SplitsAndFileNames) {
  // Small on purpose: three characters and the terminator fit, so "abcdef" is cut to "abc". Only
  // the first comma splits, and the second stays in "1,2".
  WCHAR first[4], second[8];
  Text_SplitAtComma(u",rest", first, 4, second, 8);
  EXPECT_EQ(std::u16string(first), u"");
  EXPECT_EQ(std::u16string(second), u"rest");
  Text_SplitAtComma(u"abcdef,1,2", first, 4, second, 8);
  EXPECT_EQ(std::u16string(first), u"abc");
  EXPECT_EQ(std::u16string(second), u"1,2");
  Text_SplitAtComma(u"none", first, 4, second, 8);
  EXPECT_EQ(std::u16string(first) + std::u16string(second), u"");

  WCHAR name[8];
  EXPECT_EQ(std::u16string(Text_CopyFileName(name, u"C:\\dir\\FILE.VFM", 8, 2)), u"FILE.VF");
  EXPECT_EQ(std::u16string(Text_CopyFileName(name, u"PLAIN", 8, 2)), u"PLAIN");
  EXPECT_EQ(std::u16string(Text_CopyFileName(name, u"C:\\dir\\x", 8, 0)), u"C:\\dir\\");
  EXPECT_EQ(Text_CopyFileName(name, nullptr, 8, 0), nullptr);

  // The duplicate is freed by the join, so only the joined text is left to free.
  WCHAR* joined = Str_ConcatW(Str_DupW(u"ab"), u"cd");
  EXPECT_EQ(std::u16string(joined), u"abcd");
  Mem_LocalFree(joined);
  EXPECT_EQ(Str_ConcatW(nullptr, u"x"), nullptr);
  EXPECT_EQ(std::u16string(GetEnvironmentName()), u"Windows NT x64");
}

TEST(SystemTexts, IniKeysWhateverTheirValue) {
  vx::test::TempSysRoot root;
  const std::string file = root.path() + "/set.ini";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read. A holds the very default of the first probe and B is empty; both must count as present,
  // and only C is missing.
  std::ofstream(file) << "[S]\nA=Default01\nB=\n";
  const std::u16string path = u"Z:" + std::u16string(file.begin(), file.end());
  EXPECT_EQ(Ini_HasKey(u"S", u"A", path.c_str()), 1);
  EXPECT_EQ(Ini_HasKey(u"S", u"B", path.c_str()), 1);
  EXPECT_EQ(Ini_HasKey(u"S", u"C", path.c_str()), 0);
}

}  // namespace
