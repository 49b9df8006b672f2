// Information icons: texts named by the rules' hint actions (heading once,
// each text once per icon) and the built-in hint rules of the pages.
#include "constraint/cst_binding.h"
#include "constraint/cst_hints.h"
#include "cst_fixture.h"
#include "rules.h"
#include "text_blocks/text_block.h"
#include "commctrl.h"
#include "windows.h"

#include <cstring>
#include <functional>

namespace {

using csttest::Cond;
using csttest::CstTest;
using csttest::Rule;
using csttest::RuleSet;

class Hints : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    LoadSample(u"VX-C4030");
    Build();
    ASSERT_NE(Ctx_AllocToolTipText(&ctx->toolTipStrBlock), nullptr);
    auto* b = static_cast<LPWSTR>(GlobalLock(ctx->toolTipStrBlock));
    const std::pair<DWORD, const char16_t*> texts[] = {
        {1, u"Why:\\nXX"}, {20, u"Stapled sets are collated."}, {21, u"Collate is fixed."},
        {154, u"The application makes the booklet."}, {304, u"Not with EMF spooling."}};
    for (auto [n, s] : texts) std::memcpy(Ctx_TextEntrySlot(b, n), s, std::char_traits<char16_t>::length(s) * 2);
    GlobalUnlock(ctx->toolTipStrBlock);
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
    page = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    sheet = {page, &dm, &options, nullptr, 0, nullptr};
  }
  void TearDown() override {
    DestroyWindow(page);
    Ctx_FreeToolTipText(&ctx->toolTipStrBlock);
    CstTest::TearDown();
  }
  void Child(int id) {
    CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  OEMDEV dm{};
  DevOption options{};
  CstPage sheet{};
  HWND page = nullptr;
};

TEST_F(Hints, HintActionsOfHoldingRulesFillTheShownIcons) {
  ConstraintItem& collate = Item("Collate");
  collate.nHintId = 2600;
  RuleSet rules({{1022, u"Collate", u"", u"Collate", u"Collate_On", {{u"Staple", u"StapleON"}}, {0, 1017},
                  {{1031, 20}, {1031, 21}, {1031, 20}}},
                 {1022, u"Collate", u"", u"Collate", u"Collate_On", {{u"Staple", u"StapleON"}}, {0, 1017},
                  {{1031, 20}}}});
  ctx->cstRun.records = rules.data();
  ctx->cstRun.recordCount = rules.size();
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options, nullptr, nullptr);
  Child(static_cast<int>(collate.nCtrlId));
  Child(2600);
  HintRecord records[3] = {};
  records[0].controlId = 2600;
  records[1].controlId = 2601;  // not on the page
  auto build = [&](int staple, int shown) {
    dm.bStaple = static_cast<BYTE>(staple);
    for (HintRecord& r : records) r.shown = shown, r.reserved[0] = 0, r.text[0] = 0;
    records[2].controlId = 0;
    Cst_BuildHints(&sheet, 0, 0, records);
    return std::u16string(records[0].text);
  };
  EXPECT_EQ(build(1, 1), u"Why: \nXXStapled sets are collated.\r\nCollate is fixed.");
  EXPECT_EQ(build(0, 1), u"");  // the rule does not hold
  EXPECT_EQ(build(1, 0), u"");  // the icon is not shown
  EXPECT_EQ(std::u16string(records[1].text), u"");
  ctx->cstRun.records = nullptr;
  ctx->cstRun.recordCount = 0;
}

TEST_F(Hints, BuiltInRulesByIconAndFacts) {
  ctx->devCap->bCapBookletPrint = 1;
  Child(1113);
  Child(2214);
  struct Case {
    const char* what;
    int uiCore;
    std::function<void(OEMDEV&)> setup;
    std::u16string text1113;
  } cases[] = {
      {"booklet on a host sheet", 0, [](OEMDEV& d) { d.nDuplex = 4; }, u"The application makes the booklet."},
      {"booklet on the driver's sheet", 1, [](OEMDEV& d) { d.nDuplex = 4; }, u""},
      {"no booklet", 0, [](OEMDEV& d) { d.nDuplex = 1; }, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup(dm);
    ctx->cstRun.uiCoreSheet = c.uiCore;
    HintRecord records[3] = {};
    records[0].controlId = 1113;
    records[1].controlId = 2214;
    EXPECT_EQ(Cst_HintRules(&sheet, records), 1);
    EXPECT_EQ(std::u16string(records[0].text), c.text1113);
    EXPECT_EQ(records[0].shown, c.text1113.empty() ? 0 : 1);
    EXPECT_EQ(records[1].shown, 0);  // not through the 64-bit print host
  }
}

TEST_F(Hints, RefreshShowsTheIconsOfShownRecordsWithTheirTips) {
  InitCommonControls();
  HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP, 0, 0, 0, 0, page, nullptr, nullptr, nullptr);
  Child(2600);
  Child(2601);
  HintRecord records[3] = {};
  records[0].controlId = 2600;
  records[0].shown = 1;
  static const char16_t kTip[] = u"Why:\\nBecause.";
  std::memcpy(records[0].text, kTip, sizeof kTip);
  records[1].controlId = 2601;
  Cst_RefreshHints(&sheet, tooltip, 0, 0, records);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 2600)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 2601)));
  ASSERT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = page;
  ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(page, 2600));
  WCHAR tip[64] = {};
  ti.lpszText = tip;
  SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(std::u16string(tip), u"Why: \nBecause.");
  // The next run hides the icon whose record is no longer shown and drops
  // its tip.
  records[0].shown = 0;
  Cst_RefreshHints(&sheet, tooltip, 0, 0, records);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 2600)));
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
  DestroyWindow(tooltip);
}

}  // namespace
