// Option lookup: items by control, option indexes and values with the
// special texts, the run's option-name cache, and numeric rule texts.
#include "cst_fixture.h"
#include "winuser.h"

namespace {

using csttest::CstTest;

class Lookup : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    LoadSample(u"VX-C4030");
    Build();
  }
  int32_t Index(const char16_t* option, const char* keyword) { return Cst_OptionIndexOf(option, Find(keyword)); }
};

TEST(ParseOneDecimal, ThePointAddsItsDigitUnscaled) {
  struct Case {
    const char16_t* text;
    int32_t value;
  };
  for (const Case& c : {Case{u"12.5", 17}, Case{u"-1.5", -6}, Case{u"3", 3}, Case{u"3.", 3}, Case{u"-0.5", -5},
                        Case{u"7.x", 7}, Case{u"abc", 0}, Case{u"", 0}, Case{u"-40", -40}})
    EXPECT_EQ(Text_ParseOneDecimal(c.text), c.value) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

TEST_F(Lookup, OptionIndexesAndSpecialTexts) {
  struct Case {
    const char16_t* option;
    const char* keyword;
    int32_t index;
  };
  const Case cases[] = {
      {u"TwoStaplesLeft", "Staple_op", 2},
      {u"twostaplesleft", "Staple_op", 2},  // option keywords ignore case
      {u"NoSuchStaple", "Staple_op", CST_OPT_NONE},
      {u"", "Staple_op", CST_OPT_EMPTY},
      {u"UserPaper", "PaperSize", CST_OPT_USERPAPER},
      {u"UserLongLengthPaper", "PaperSize", CST_OPT_USERLONG},
      {u"UserLargePaper", "OutPaperSize", CST_OPT_USERLARGE},
      {u"DefaultPaper", "PaperSize", CST_OPT_DEFAULTPAPER},
      {u"userpaper", "PaperSize", 4},  // special texts keep their case: this is the list's entry
      {u"12.5", "Copies", 17},          // edit fields take the number itself
      {u"Anything", "UserSetting", CST_OPT_NONE},  // no option list
  };
  for (const Case& c : cases)
    EXPECT_EQ(Index(c.option, c.keyword), c.index) << c.keyword << " " << std::string(c.option, c.option + 5);
  EXPECT_EQ(Cst_OptionIndexOf(u"A4", 100000), CST_OPT_NONE);
}

TEST_F(Lookup, OptionValuesAndSpecialIndexes) {
  const int32_t staple = Find("Staple_op"), paper = Find("PaperSize");
  EXPECT_EQ(Cst_OptionValueOf(staple, 2), 5);  // TwoStaplesLeft
  EXPECT_EQ(Cst_OptionValueOf(Find("PaperSize"), 2), 8);  // A3
  EXPECT_EQ(Cst_OptionValueOf(Find("Copies"), 42), 42);
  for (int32_t special : {CST_OPT_USERPAPER, CST_OPT_USERLONG, CST_OPT_USERLARGE, CST_OPT_EMPTY})
    EXPECT_EQ(Cst_OptionValueOf(paper, special), CST_VAL_NONE);
  EXPECT_EQ(Cst_OptionValueOf(paper, CST_OPT_DEFAULTPAPER), ctx->defaultOEMDEV.nPaperSize);
  EXPECT_EQ(Cst_OptionValueOf(Find("UserSetting"), 0), CST_VAL_NOLIST);
  // Indexes outside the list never read past it.
  EXPECT_EQ(Cst_OptionValueOf(staple, 5), CST_VAL_NONE);
  EXPECT_EQ(Cst_OptionValueOf(staple, CST_OPT_NONE), CST_VAL_NONE);
  EXPECT_EQ(Cst_OptionValueOf(staple, -3), CST_VAL_NONE);
}

TEST_F(Lookup, CacheKeepsTheFirstKeywordOfABucketAndNoMisses) {
  ASSERT_TRUE(Cst_BeginOptionCache());
  auto* cache = static_cast<CstOptionCacheBucket*>(ctx->cstRun.workArea);
  const int32_t staple = Find("Staple_op");
  // "TwoStaplesTop" and "TwoStaplesTpo" have equal code-unit sums.
  EXPECT_EQ(Cst_HashOptionName(u"TwoStaplesTop", staple), Cst_HashOptionName(u"TwoStaplesTpo", staple));
  EXPECT_EQ(Cst_OptionIndexOf(u"twostaplestop", staple), 3);
  const uint32_t b = Cst_HashOptionName(u"twostaplestop", staple);
  EXPECT_EQ(std::u16string(cache[b].szName), u"twostaplestop");  // cached as written in the rule
  EXPECT_EQ(cache[b].nOption, 3);
  EXPECT_EQ(cache[b].cchName, 13u);
  // A miss is not cached.
  const uint32_t miss = Cst_HashOptionName(u"TwoStaplesTpo", staple);
  EXPECT_EQ(Cst_OptionIndexOf(u"TwoStaplesTpo", staple), CST_OPT_NONE);
  EXPECT_EQ(cache[miss].szName[0], 0);
  // Two names of one bucket: the second is still found through the list.
  const int32_t punch = Find("HolePunch_op");
  cache[Cst_HashOptionName(u"TwoHolesTop", punch)] = {{u'T', u'w', u'o'}, punch, 0, 3};
  EXPECT_EQ(Cst_OptionIndexOf(u"TwoHolesTop", punch), 1);
  Cst_EndOptionCache();
  EXPECT_EQ(ctx->cstRun.workArea, nullptr);
}

TEST_F(Lookup, ItemsByControlDialogListIndexAndColumn) {
  HWND page = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, reinterpret_cast<HMENU>(130), nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  SetWindowLongPtrW(page, GWLP_ID, 130);
  EXPECT_EQ(Cst_FindItemForControl(page, 1003), Find("MediaType"));
  SetWindowLongPtrW(page, GWLP_ID, 3154);
  EXPECT_EQ(Cst_FindItemForControl(page, 1003), Find("MediaType_Tray1"));
  EXPECT_EQ(Cst_FindItemForControl(page, 1013), CST_OPT_NONE);
  // A window without identifier matches items with an empty dialog slot.
  SetWindowLongPtrW(page, GWLP_ID, 0);
  EXPECT_EQ(Cst_FindItemForControl(page, 1138), Find("OutputMethod"));

  // The Configure page asks by list position (the option's value), the Per
  // Page Setting dialog by column.
  auto* options = static_cast<DeviceOptionEntry*>(ctx->deviceOptionTable);
  options[1].head.value = 5;
  ctx->cstListIndex = 5;
  EXPECT_EQ(Cst_FindItemForControl(page, 0), Find("DevHardDisk"));
  ctx->cstListIndex = 77;  // no such option: the first
  EXPECT_EQ(Cst_FindItemForControl(page, 0), Find("DevFinisher"));
  ctx->cstListIndex = -1;
  ctx->cstPerPageColumn = 5;
  EXPECT_EQ(Cst_FindItemForControl(page, 1610), Find("PerPageListHolePunch"));
  ctx->cstPerPageColumn = -2;
  DestroyWindow(page);
}

TEST_F(Lookup, ItemOptionsAndKeywordItems) {
  OptionRecord* e = Cst_FindItemOption(u"staple_OP", "twostapleSLEFT");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(+e->value, 5);
  EXPECT_EQ(Cst_FindItemOption(u"Staple_op", "Nothing"), nullptr);
  EXPECT_EQ(Cst_FindItemOption(u"UserSetting", "Anything"), nullptr);
  EXPECT_EQ(Cst_FindKeywordItem(u"Staple_op"), Find("Staple_op"));
  EXPECT_EQ(Cst_FindKeywordItem(u"staple_op"), CST_OPT_NONE);
}

}  // namespace
