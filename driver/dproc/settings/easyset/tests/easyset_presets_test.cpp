// The model's presets stored for a printer: a model database fixture naming
// preset files in a temporary driver folder, and a stand-in printer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cipher/tests/cipher_fixture.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "easyset/easyset_presets.h"
#include "easyset/easyset_store.h"
#include "model_texts/system_texts.h"
#include "qmdc/qmdc.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_header.h"
#include "vx/paths.h"

using namespace cipher_test;

namespace {

std::u16string Text(const WCHAR* s) { return s; }

class EasySetPresets : public KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    block_ = CtxHeap_Alloc(Ctx_BlockBytes());
    slot_.context = static_cast<ModelContext*>(block_);
    Ctx_InitDefaults(&slot_);
    Ctx_SetCurrent(slot_.context);
    // Paper size 9 and copies 1 differ from the 11 and 7 that WritePreset puts in its files, so a
    // test can tell whether the model's or the preset's values won.
    OEMDEV& def = slot_.context->defaultOEMDEV;
    def.nPaperSize = 9;
    def.nOrientation = 1;
    def.nCopies = 1;
    printer_ = AddStandInPrinter("EZP");
    ASSERT_NE(printer_, nullptr);
    dir_ = root_->path() + "/drv/";
    std::filesystem::create_directories(dir_);
  }
  // Undoes SetUp in reverse. The context stops being current before its slot is released and its
  // block freed, so the current pointer is not left on freed memory. The printer is checked for
  // null because gtest runs TearDown even after a fatal failure in SetUp.
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    Ctx_SetCurrent(nullptr);
    Ctx_Release(&slot_);
    CtxHeap_Free(block_);
    KeyFileTest::TearDown();
  }
  // A preset file: its own name and comment (may be empty), model, language,
  // and copies and paper size differing from the model's.
  void WritePreset(const std::string& file, const WCHAR* name, const WCHAR* comment, const WCHAR* model,
                   const WCHAR* language) {
    SettingsDoc* doc = SetDoc_Create();
    SettingsHeader h{};
    SetIO_FillHeader(&h, name, comment, model, language);
    ASSERT_TRUE(SetIO_WriteHeader(doc, &h));
    OEMDEV dev = slot_.context->defaultOEMDEV;
    dev.nCopies = 7;
    dev.nPaperSize = 11;
    ASSERT_TRUE(SetIO_WriteOEMDEV(doc, &dev));
    ASSERT_TRUE(SetDoc_Save(doc, vx::WindowsPath(dir_ + file).c_str()));
    SetDoc_Free(doc);
  }
  void WriteModel(const std::string& nodes) {
    const qmdc::Bytes bytes = qmdc::CompileText("layout nodes\nleading\n" + nodes + "end\n");
    // Binary mode keeps the compiled bytes unchanged. The stream is a temporary, closed at the end
    // of the statement, so the file is complete before Store opens it; a second call replaces the
    // earlier database.
    std::ofstream(dir_ + "VORDEX_D.QMD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  int Store() {
    return EasySetPreset_Store(printer_, vx::WindowsPath(dir_ + "VORDEX_D.QMD").c_str(),
                               vx::WindowsPath(dir_).c_str());
  }
  std::vector<std::u16string> SharedNames() {
    EasySetList* list = EasySet_CreateList();
    EasySet_ReadSharedList(printer_, list);
    std::vector<std::u16string> out;
    for (EasySetRecord* r = list->first; r; r = r->next) out.push_back(r->header.name);
    EasySet_FreeList(list);
    return out;
  }
  // A failed read leaves v at 0, so a missing mark and a stored 0 give the same answer.
  DWORD Done() {
    DWORD v = 0, type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(u"SetEasySetPreset"), &type, reinterpret_cast<BYTE*>(&v), 4,
                    &needed);
    return v;
  }

  void* block_ = nullptr;
  ModelInstanceSlot slot_{};
  HANDLE printer_ = nullptr;
  std::string dir_;
};

TEST_F(EasySetPresets, StoresAcceptedPresetsAndTheDefaultAsFirstSettings) {
  const std::u16string lang = Lang_GetUiLanguageCode();
  std::u16string lower = lang;
  for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
  WritePreset("office.qze", u"Office", u"Own comment", u"EZP Driver", lower.c_str());  // case only differs
  WritePreset("draft.qze", u"", u"", u"EZP Driver", u"");
  WritePreset("other.qze", u"Other model", u"", u"Someone Else", u"");
  WritePreset("twice.qze", u"Office", u"", u"EZP Driver", u"");
  std::filesystem::create_directories(root_->path() + "/x");
  // This lands beside the driver folder and really exists, so the "Evil" item can only be kept out
  // by its name, not by a missing file.
  WritePreset("../x.qze", u"Escaped", u"", u"EZP Driver", u"");
  // Of the six items only Office and Draft are accepted: Other is for another model, Twice repeats
  // the name Office, Evil holds a path and Missing has no file. Draft's file has no name or
  // comment, so both come from the EasySetName_Draft node.
  WriteModel(
      "node \"EasySet\" default=\"Draft\"\n"
      "  item key=\"Office\" text=\"office.qze\"\n"
      "  item key=\"Draft\" text=\"draft.qze\"\n"
      "  item key=\"Other\" text=\"other.qze\"\n"
      "  item key=\"Twice\" text=\"twice.qze\"\n"
      "  item key=\"Evil\" text=\"..\\\\x.qze\"\n"
      "  item key=\"Missing\" text=\"none.qze\"\n"
      "end\n"
      "node \"EasySetName_Draft\"\n"
      "  item key=\"NAME\" text=\"Draft print\"\n"
      "  item key=\"comment\" text=\"a\\\\nb \\\\\\\\ \\\\q\\\\r.\"\n"
      "end\n");

  // A set an administrator saved before stays; an old built-in one goes.
  EasySetList* before = EasySet_CreateList();
  for (auto [name, locked] : {std::pair{u"Saved by admin", 0}, {u"Old preset", 1}}) {
    EasySetRecord prefix{};
    memcpy(prefix.header.magic, kSettingsMagic, 4);
    prefix.header.versionnum = 1;
    prefix.header.locked = static_cast<WORD>(locked);
    // The terminator is not copied; the zeroed prefix supplies it. "Saved by admin" has 14
    // characters, so 28 bytes are copied.
    memcpy(prefix.header.name, name, std::char_traits<char16_t>::length(name) * 2);
    ASSERT_TRUE(EasySet_Append(before, EasySet_NewRecord(prefix, u"x", 2), 0));
  }
  ASSERT_EQ(EasySet_WriteSharedList(before, printer_), 1);
  EasySet_FreeList(before);

  ASSERT_EQ(Store(), 1);
  EXPECT_EQ(Done(), 1u);
  // Presets come first, in database order, then the unlocked set saved before. "Old preset" was
  // locked and is dropped.
  EXPECT_EQ(SharedNames(), (std::vector<std::u16string>{u"Office", u"Draft print", u"Saved by admin"}));

  EasySetList* list = EasySet_CreateList();
  EasySet_ReadSharedList(printer_, list);
  const EasySetRecord* office = EasySet_Find(list, u"Office", 0);
  const EasySetRecord* draft = EasySet_Find(list, u"Draft print", 0);
  ASSERT_TRUE(office && draft);
  EXPECT_EQ(office->header.locked, 1);
  EXPECT_EQ(Text(office->header.comment), u"Own comment");
  EXPECT_EQ(Text(office->header.language), lower);  // its own language kept
  // Backslashes are halved twice, by the C++ literal and by the database text, which leaves \n,
  // \\, \q and \r for the translation: a line break, one backslash, a plain q and nothing.
  EXPECT_EQ(Text(draft->header.comment), u"a\r\nb \\ q.");
  EXPECT_EQ(Text(draft->header.language), lang);
  for (BYTE f : draft->header.restoreItems.item) EXPECT_EQ(f, 0);
  EasySet_FreeList(list);

  // The default preset as first settings: its copies and paper size give
  // way to the model's.
  OEMDEV first{};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), &type,
                            reinterpret_cast<BYTE*>(&first), sizeof first, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(needed, sizeof(OEMDEV));
  EXPECT_EQ(first.byEasySetKind, 1);
  EXPECT_EQ(Text(first.szEasySetName), u"Draft print");
  EXPECT_EQ(first.nCopies, 1);
  EXPECT_EQ(first.nPaperSize, 9);

  // Done: a second run changes nothing, even a shared set saved since stays.
  WriteModel("node \"EasySet\"\nend\n");
  EXPECT_EQ(Store(), 1);
  EXPECT_EQ(SharedNames().size(), 3u);
}

TEST_F(EasySetPresets, WithoutPresetsTheStoreEmptiesAndAMissingDatabaseMarksNothing) {
  EXPECT_EQ(Store(), 0);  // no database yet
  EXPECT_EQ(Done(), 0u);
  // A database without an EasySet node still counts as success and sets the mark, unlike a
  // database that cannot be found.
  WriteModel("node \"Other\"\n  item key=\"a\" text=\"b\"\nend\n");
  EXPECT_EQ(Store(), 1);
  EXPECT_EQ(Done(), 1u);
  EXPECT_TRUE(SharedNames().empty());
}

TEST(EasySetPresetTexts, CommentEscapesAndPlainNames) {
  struct {
    const WCHAR* in;
    const WCHAR* out;
  } comments[] = {
      {u"one\\ntwo", u"one\r\ntwo"}, {u"a\\\\b", u"a\\b"}, {u"\\q\\r", u"q"}, {u"end\\", u"end\\"},
  };
  for (const auto& c : comments) {
    WCHAR out[256];
    EasySetPreset_TranslateComment(c.in, out);
    EXPECT_EQ(Text(out), Text(c.out));
  }
  // "\n" at the limit ends the comment instead of splitting CR from LF.
  std::u16string longText(254, u'x');
  longText += u"\\nmore";
  WCHAR out[256];
  EasySetPreset_TranslateComment(longText.c_str(), out);
  EXPECT_EQ(Text(out), std::u16string(254, u'x'));

  for (const WCHAR* bad : {u"", u"..", u".", u"..\\x", u"a/b", u"C:x", u"sub\\f.qze"})
    EXPECT_FALSE(EasySetPreset_IsPlainFileName(bad)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  EXPECT_TRUE(EasySetPreset_IsPlainFileName(u"office.qze"));
  // Leading dots alone do not disqualify a name; only the exact names "." and ".." are refused,
  // besides empty names and those with a slash, backslash or colon.
  EXPECT_TRUE(EasySetPreset_IsPlainFileName(u"..hidden.qze"));
}

}  // namespace
