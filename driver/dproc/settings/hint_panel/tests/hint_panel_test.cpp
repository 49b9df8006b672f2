// The hint panel's text: the dialog's own lines by their rules (and their
// cut), the engine's lines after them, and the text helpers of the panel.
#include <gtest/gtest.h>

#include <string>

#include "hint_panel/hint_panel.h"
#include "page_hooks/tests/page_fixture.h"
#include "text_blocks/text_block.h"

namespace {

class HintPanel : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Cap();
    ASSERT_NE(Ctx_AllocHintText(&ctx->hintStrBlock), nullptr);
    Ctx_AllocPageHintLists(ctx->pageHintEntries);
    for (int n : {13, 54, 55, 56, 57, 58, 75, 306, 314, 322, 318}) Hint(n, u"H" + Number(n));
  }
  void TearDown() override {
    Ctx_FreePageHintLists(ctx->pageHintEntries);
    Ctx_FreeHintText(&ctx->hintStrBlock);
    PageTest::TearDown();
  }
  static std::u16string Number(int n) {
    std::u16string s;
    for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
    return s;
  }
  // Hint text n; a text of 290 characters fills the entry without an end.
  void Hint(int n, const std::u16string &text) {
    auto *block = static_cast<WCHAR *>(GlobalLock(ctx->hintStrBlock));
    WCHAR *slot = Ctx_TextEntrySlot(block, static_cast<DWORD>(n));
    std::fill(slot, slot + kTextBlockEntryUnits, u'\0');
    std::copy(text.begin(), text.begin() + static_cast<long>(std::min<size_t>(text.size(), kTextBlockEntryUnits)), slot);
    GlobalUnlock(ctx->hintStrBlock);
  }
  std::u16string Build(uint16_t id) {
    WCHAR buffer[kHintPanelUnits] = {};
    produced = Hint_BuildDialogHint(page, &context, id, buffer);
    return buffer;
  }
  int produced = 0;
};

TEST_F(HintPanel, DialogLinesFollowTheirRules) {
  Oem().nDuplex = 3;
  EXPECT_EQ(Build(101), u"H75");
  Oem().nDuplex = 1;
  EXPECT_EQ(Build(101), u"");
  EXPECT_EQ(produced, 0);

  Oem().bStaple = 1;
  Oem().bFolding = 1;
  Oem().nFoldingMode = 19;
  EXPECT_EQ(Build(110), u"H322\r\nH314");
  Oem().nFoldingMode = 20;
  EXPECT_EQ(Build(110), u"H322");

  EXPECT_EQ(Build(151), u"H306");  // the core sheet skips the other host's line
  Hint(306, u"");
  EXPECT_EQ(Build(151), u"");
  EXPECT_EQ(produced, 0);

  EXPECT_EQ(Build(199), u"H54\r\nH55");
  Work().services.dwUserSettingReason = 1;
  EXPECT_EQ(Build(132), u"H56");
  Work().services.dwUserSettingReason = 0;
  EXPECT_EQ(Build(132), u"H58");

  Cap()->nCapWakeOnCall = 3;
  EXPECT_EQ(Build(3501), u"H318");
  Hint(318, u"");
  EXPECT_EQ(Build(3501), u"");
  EXPECT_EQ(Build(2531), u"");  // no rule for this id
}

TEST_F(HintPanel, DialogLinesAreCutAt289Or349Characters) {
  Oem().nDuplex = 3;
  Hint(75, std::u16string(300, u'a'));
  EXPECT_EQ(Build(101).size(), 289u);
  Hint(54, std::u16string(280, u'b'));
  Hint(55, std::u16string(200, u'c'));
  const std::u16string both = Build(199);
  EXPECT_EQ(both.size(), 349u);
  EXPECT_EQ(both.substr(280, 2), u"\r\n");
}

TEST_F(HintPanel, EngineLinesFollowTheDialogLinesAndAZeroEndsTheList) {
  HWND text = Control(kHintTextControl, u"Edit", ES_MULTILINE, {10, 200, 300, 240});
  Control(kHintIconControl, u"Button", BS_OWNERDRAW, {0, 200, 10, 210});
  Hint(1, u"One\\nline");
  Hint(2, u"Two");
  Hint(3, u"Three");
  PageHintEntry *entry = nullptr;
  for (PageHintEntry *e = ctx->pageHintEntries; e->id; ++e)
    if (e->id == 101) entry = e;
  ASSERT_NE(entry, nullptr);
  auto *list = static_cast<int32_t *>(GlobalLock(entry->hintList));
  list[0] = 1, list[1] = 2, list[2] = 0, list[3] = 3;
  GlobalUnlock(entry->hintList);
  entry->count = 4;
  entry->flag = 1;
  Oem().nDuplex = 3;
  Hint_ShowPageHint(page, &context, 101, 1);
  WCHAR shown[256] = {};
  GetWindowTextW(text, shown, 256);
  EXPECT_EQ(std::u16string(shown), u"H75\r\nOne\r\nline\r\nTwo");

  // Inside an active My Tab the page leaves its panel to My Tab.
  MyTabBlock block{};
  block.dwMarker = kMyTabMarker;
  Work().pMyTabBlock = &block;
  Oem().nDuplex = 1;
  Hint_ShowPageHint(page, &context, 101, 1);
  GetWindowTextW(text, shown, 256);
  EXPECT_EQ(std::u16string(shown), u"H75\r\nOne\r\nline\r\nTwo");
  Work().pMyTabBlock = nullptr;
  // With nothing to say the panel collapses and keeps its old text.
  entry->flag = 0;
  Hint_ShowPageHint(page, &context, 101, 1);
  RECT r{};
  GetWindowRect(text, &r);
  EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(HintPanel, TextHelpers) {
  // A hint text is read from its own entry only, however large the buffer.
  Hint(40, std::u16string(290, u'x'));
  Hint(41, u"NEXT");
  std::u16string buffer(700, u'?');
  HintText_Load(40, buffer.data(), buffer.size());
  EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(290, u'x'));
  Hint(42, u"a\\nb");
  HintText_Load(42, buffer.data(), 10);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"a \nb");
  HintText_Load(42, buffer.data(), 2);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"a");

  HWND edit = Control(2229, u"Edit", ES_MULTILINE);
  Hint_SetItemText(page, 2229, u"one\\ntwo", 64);
  WCHAR shown[32] = {};
  GetWindowTextW(edit, shown, 32);
  EXPECT_EQ(std::u16string(shown), u"one\r\ntwo");
  Hint_SetItemText(page, 2229, u"abcdef", 8);  // four units: three characters and the end
  GetWindowTextW(edit, shown, 32);
  EXPECT_EQ(std::u16string(shown), u"abc");

  struct {
    const char16_t *text;
    int n, blank;
  } blanks[] = {{u"   ", 3, 1}, {u"  x", 3, 0}, {u"  x", 2, 1}, {u"", 0, 0}, {nullptr, 3, 0}};
  for (auto &b : blanks) EXPECT_EQ(Text_IsBlank(b.text, b.n), b.blank) << b.n;
}

}  // namespace
