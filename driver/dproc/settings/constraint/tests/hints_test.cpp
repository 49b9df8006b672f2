// Information icons: texts named by the rules' hint actions (heading once,
// each text once per icon) and the built-in hint rules of the pages.
#include "constraint/engine/cst_binding.h"
#include "constraint/run/cst_hints.h"
#include "constraint/engine/cst_lookup.h"
#include "cst_fixture.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "item_tips/item_tips.h"
#include "overlay_forms/overlay_forms.h"
#include "temp_sysroot.h"
#include "transfer/easyset_record.h"
#include "watermark_list/watermark_list.h"
#include "winreg.h"
#include "features/builtin_list_ids.h"
#include "features/vocabulary.h"
#include "rules.h"
#include "text_blocks/text_block.h"
#include "commctrl.h"
#include "windows.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

namespace {

using csttest::Cond;
using csttest::CstTest;
using csttest::Rule;
using csttest::RuleSet;

// Fixture for the information icons. It puts a set of model texts into the context and opens a
// page window. `sheet` joins that page with the fixture's own copies of the settings, so a test
// changes `dm`, `options` or `work`, runs the hint code on `sheet` and reads the texts back from
// its HintRecord array.
class Hints : public CstTest {
 protected:
  // The order matters: the item table is built from the rows LoadSample puts into the context, and
  // the default DEVMODE and device options are copied after that load. The copies let a test
  // change settings while the defaults in the context stay as loaded.
  void SetUp() override {
    CstTest::SetUp();
    LoadSample(u"VX-C4030");
    Build();
    ASSERT_NE(Ctx_AllocToolTipText(&ctx->toolTipStrBlock), nullptr);
    auto* b = static_cast<LPWSTR>(GlobalLock(ctx->toolTipStrBlock));
    // The `\\n` in heading 1 is two characters, a backslash and an n, as a model text holds it.
    // The trailing XX makes it visible whether a rule takes the heading whole or drops its last
    // two characters.
    const std::pair<DWORD, const char16_t*> texts[] = {
        {1, u"Why:\\nXX"}, {20, u"Stapled sets are collated."}, {21, u"Collate is fixed."},
        {154, u"The application makes the booklet."}, {304, u"Not with EMF spooling."}};
    // This copies the characters without a terminator, so it relies on the rest of the slot being
    // zero in the new block. Code that writes a slot again has to copy the terminator as well.
    for (auto [n, s] : texts) std::memcpy(Ctx_TextEntrySlot(b, n), s, std::char_traits<char16_t>::length(s) * 2);
    GlobalUnlock(ctx->toolTipStrBlock);
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
    // The page itself has to be visible: IsWindowVisible is true for a child only while its
    // parents are visible too, and the refresh test asks that of the icons.
    page = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    // `sheet` holds the addresses of the fixture's members, so a change to `dm`, `options` or
    // `work` reaches the next call without building `sheet` again.
    sheet = {page, &dm, &options, &work, 0, nullptr, nullptr};
  }
  void TearDown() override {
    // Destroying the page destroys its child controls too, so icons made by Child need no cleanup
    // of their own. The text block goes before the base TearDown, which releases the context that
    // holds its handle.
    DestroyWindow(page);
    Ctx_FreeToolTipText(&ctx->toolTipStrBlock);
    CstTest::TearDown();
  }
  // An information icon (an owner-drawn button), or a control of `style`.
  void Child(int id, DWORD style = BS_OWNERDRAW) {
    // For a child window the menu argument carries the control id, the number by which GetDlgItem
    // and the hint records find the control.
    CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, page,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  OEMDEV dm{};
  DevOption options{};
  PageWorkArea work{};
  CstPage sheet{};
  HWND page = nullptr;
};

// Two rules hold under the same condition and name text 20 three times between them. The icon must
// still show the heading once, text 20 once and text 21 once, in the order in which the actions
// first name them.
TEST_F(Hints, HintActionsOfHoldingRulesFillTheShownIcons) {
  ConstraintItem& collate = Item("Collate");
  // This ties the setting to its icon: the texts of rules that set Collate go to the record whose
  // controlId is 2600.
  collate.nHintId = 2600;
  RuleSet rules({{1022, u"Collate", u"", u"Collate", u"Collate_On", {{u"Staple", u"StapleON"}}, {0, 1017},
                  {{1031, 20}, {1031, 21}, {1031, 20}}},
                 {1022, u"Collate", u"", u"Collate", u"Collate_On", {{u"Staple", u"StapleON"}}, {0, 1017},
                  {{1031, 20}}}});
  ctx->cstRun.records = rules.data();
  ctx->cstRun.recordCount = rules.size();
  // Resolving looks up the rules' names in the item table and the capability record; binding then
  // connects the items with this test's `dm` and `options`. Both must be done before the
  // conditions can read the staple setting.
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options, nullptr, nullptr);
  Child(static_cast<int>(collate.nCtrlId));
  Child(2600);
  HintRecord records[3] = {};
  records[0].controlId = 2600;
  records[1].controlId = 2601;  // not on the page
  // Runs the hint build once from a clean state. Text and flags are reset first, so nothing of the
  // previous run can pass for a result of this one. The call takes no count, so the entry with
  // control id 0 ends the list.
  auto build = [&](int staple, int shown) {
    dm.bStaple = static_cast<BYTE>(staple);
    for (HintRecord& r : records) r.shown = shown, r.reserved[0] = 0, r.text[0] = 0;
    records[2].controlId = 0;
    Cst_BuildHints(&sheet, 0, 0, records);
    return std::u16string(records[0].text);
  };
  // The two characters backslash and n of the heading come out as a space and a line feed, so its
  // length stays the same. The XX is kept here and the first text follows it directly; the next
  // text starts after a CR LF.
  EXPECT_EQ(build(1, 1), u"Why: \nXXStapled sets are collated.\r\nCollate is fixed.");
  EXPECT_EQ(build(0, 1), u"");  // the rule does not hold
  EXPECT_EQ(build(1, 0), u"");  // the icon is not shown
  EXPECT_EQ(std::u16string(records[1].text), u"");
  // The context points into the local rule set, which is gone by the time TearDown runs, so the
  // pointer and the count are cleared here.
  ctx->cstRun.records = nullptr;
  ctx->cstRun.recordCount = 0;
}

// Built-in rules need no records: Cst_HintRules decides from the icon's id, the settings and the
// run state. The same booklet job explains itself on a host's sheet and stays silent on the
// driver's own.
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
    // `dm` is not restored between these cases, because nDuplex is the one field they touch and
    // each of them writes it.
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

// Follows the icons through several refreshes with the same records. A refresh has to undo what
// the one before it showed, and must tell an icon it hid itself from one the page hid.
TEST_F(Hints, RefreshShowsTheIconsOfShownRecordsWithTheirTips) {
  // Registers the common control classes; without it the tooltip window below may have no class to
  // be created from.
  InitCommonControls();
  HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP, 0, 0, 0, 0, page, nullptr, nullptr, nullptr);
  Child(2600);
  Child(2601);
  Child(2602, BS_GROUPBOX);  // a frame of the page that shares a record's id
  HintRecord records[4] = {};
  records[0].controlId = 2600;
  records[0].shown = 1;
  static const char16_t kTip[] = u"Why:\\nBecause.";
  std::memcpy(records[0].text, kTip, sizeof kTip);
  // This record keeps shown at 0 while its button was created visible, so the refresh has to hide
  // the button. Record 2 has the same flag but names a group box, which must be left alone.
  records[1].controlId = 2601;
  records[2].controlId = 2602;
  Cst_RefreshHints(&sheet, tooltip, 0, 0, records);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 2600)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 2601)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 2602))) << "not an icon: left as the page shows it";
  ASSERT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // The tooltip finds a tool by its owner window together with its id. The id looked up here is
  // the icon's window handle, not its control number, so the refresh must have registered the tool
  // in the same way.
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = page;
  ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(page, 2600));
  WCHAR tip[64] = {};
  ti.lpszText = tip;
  SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
  // The record still holds backslash and n as two characters; the refresh turns them into a space
  // and a line feed when it makes the tip.
  EXPECT_EQ(std::u16string(tip), u"Why: \nBecause.");
  // The next run hides the icon whose record is no longer shown and drops
  // its tip.
  records[0].shown = 0;
  Cst_RefreshHints(&sheet, tooltip, 0, 0, records);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 2600)));
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
  // An icon its page hid (the setting is not offered) stays hidden while its
  // record is shown, until the page shows it again.
  records[0].shown = 1;
  // The refresh just above has already hidden this icon. What this call adds is that the page now
  // wants it hidden, and that has to outweigh a record with shown set to 1.
  Cmn_ShowWindowEnable(GetDlgItem(page, 2600), 0);
  Cst_RefreshHints(&sheet, tooltip, 0, 0, records);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 2600)));
  Cmn_ShowWindowEnable(GetDlgItem(page, 2600), 1);
  // Once the page has allowed the icon again, a full hide and show by the record alone must bring
  // it back. This is the opposite of the case above, where the page did the hiding.
  records[0].shown = 0;
  Cst_RefreshHints(&sheet, tooltip, 0, 0, records);
  records[0].shown = 1;
  Cst_RefreshHints(&sheet, tooltip, 0, 0, records);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 2600)));
  DestroyWindow(tooltip);
}

// A table of built-in rules, one icon per case. It checks the raw record text, so a backslash and
// n in a heading is still two characters here; turning it into a line break is left to the
// refresh.
TEST_F(Hints, BuiltInRulesOfPagesAndDialogs) {
  auto* b = static_cast<LPWSTR>(GlobalLock(ctx->toolTipStrBlock));
  // Texts with %u or %s are formats the rules fill in, such as the font size and resolution in 164
  // and the folder path in 334.
  const std::pair<DWORD, const char16_t*> texts[] = {
      {2, u"Note:XX"},          {90, u"Same margin."},        {91, u"One-sided."},
      {164, u"Font %u at %u dpi is not available."},           {170, u"Chapters off."},
      {171, u"Chapters on."},   {152, u"Colour watermark."},  {254, u"Colour only."},
      {271, u"Black text."},    {304, u"Not with EMF spooling."}, {312, u"No watermark."},
      {334, u"Cannot write to %s."}, {282, u"No address."}, {292, u"The list is full."}};
  for (auto [n, s] : texts)
    std::memcpy(Ctx_TextEntrySlot(b, n), s, (std::char_traits<char16_t>::length(s) + 1) * 2);
  GlobalUnlock(ctx->toolTipStrBlock);
  CmnDevCap* cap = ctx->devCap;
  // 24 bytes are the 11 characters of the path plus its terminator, two bytes each. A longer path
  // needs a larger count.
  std::memcpy(options.szSharedFormFolder, u"\\\\srv\\forms", 24);
  // `setup` changes the facts for one case, `text` is the whole expected record text, and `shown`
  // is listed apart from it because the two need not agree with a rule's own line: the blank ratio
  // icon is shown with nothing but the heading.
  struct Case {
    const char* what;
    int icon;
    std::function<void(OEMDEV&, DevOption&, CmnDevCap&, CstRunState&)> setup;
    std::u16string text;
    int shown;
  } cases[] = {
      {"print black: the heading whole", 2354,
       [](OEMDEV& d, DevOption&, CmnDevCap& c, CstRunState&) { c.bCapPrintWithBlack = 1, d.nColorMode = 2; },
       u"Why:\\nXX\r\nBlack text.", 1},
      {"print black in black and white", 2354,
       [](OEMDEV& d, DevOption&, CmnDevCap& c, CstRunState&) { c.bCapPrintWithBlack = 1, d.nColorMode = 1; }, u"", 0},
      {"pattern: heading 2 without its last two characters", 2544,
       [](OEMDEV& d, DevOption&, CmnDevCap& c, CstRunState& r) {
         // Heading 2 is "Note:XX". Without its last two characters it is "Note:", then come CR LF
         // and text 254, which gives "Note:\r\nColour only.".
         r.uiCoreSheet = 1, r.mono = 0, c.nCapImageCompression = 1, d.nColorMode = 1;
       },
       u"Note:\r\nColour only.", 1},
      {"pattern on a monochrome printer", 2544,
       [](OEMDEV& d, DevOption&, CmnDevCap& c, CstRunState& r) {
         // The same facts as in the case before except `mono`, so the missing text can be put down
         // to the monochrome printer alone.
         r.uiCoreSheet = 1, r.mono = 1, c.nCapImageCompression = 1, d.nColorMode = 1;
       },
       u"", 0},
      {"blank ratio: shown with the heading alone", 2596,
       [](OEMDEV& d, DevOption& o, CmnDevCap&, CstRunState& r) { r.uiCoreSheet = 1, o.EMFSpool = 0, d.bWmk = 0; },
       u"Why:\\n", 1},
      {"blank ratio on a host sheet", 2596, [](OEMDEV&, DevOption&, CmnDevCap&, CstRunState& r) { r.uiCoreSheet = 0; },
       u"", 0},
      {"watermark font not available: the sheet's size and resolution", 2216,
       [this](OEMDEV&, DevOption&, CmnDevCap&, CstRunState&) { work.nWmkFitSize = 72, work.nWmkFitResolution = 600; },
       u"Font 72 at 600 dpi is not available.", 1},
      {"colour watermark: the reduced pair only counts when both are set", 2216,
       [this](OEMDEV& d, DevOption&, CmnDevCap& c, CstRunState& r) {
         // A size of 72 with a resolution of 0 is no complete pair, so the font line must not
         // appear. The icon falls through to its other reason, the colour watermark, for which the
         // next line sets the facts.
         work.nWmkFitSize = 72, work.nWmkFitResolution = 0;
         c.bCapBookletPrint = 0, r.mono = 0, d.nColorMode = 1;
       },
       u"Colour watermark.", 1},
      {"shared folder not writable: its path", 3286,
       [](OEMDEV&, DevOption& o, CmnDevCap& c, CstRunState&) {
         // An access value of 1 brings the line, with the folder from `options` put in for %s.
         c.bCapOverlay_Shared = 1, o.OverlayShared = 1, o.nSharedFormFolderAccess = 1;
       },
       u"Cannot write to \\\\srv\\forms.", 1},
      {"shared folder writable", 3286,
       [](OEMDEV&, DevOption& o, CmnDevCap& c, CstRunState&) {
         // Only the access value differs from the case before, 17 in place of 1, and the line goes
         // away.
         c.bCapOverlay_Shared = 1, o.OverlayShared = 1, o.nSharedFormFolderAccess = 17;
       },
       u"", 0},
      {"binding margin, one-sided", 1399, [](OEMDEV& d, DevOption&, CmnDevCap&, CstRunState&) { d.nDuplex = 1; },
       u"One-sided.", 1},
      {"binding margin, same on both sides", 1399,
       [](OEMDEV& d, DevOption&, CmnDevCap&, CstRunState&) { d.nDuplex = 2, d.bBindingSame = 1; }, u"Same margin.", 1},
      {"chapter preview: always shown", 2563, [](OEMDEV&, DevOption&, CmnDevCap&, CstRunState&) {}, u"Chapters on.",
       1},
      {"device service without an address", 2222, [](OEMDEV&, DevOption& o, CmnDevCap&, CstRunState&) { o.Lumenvist = 0; },
       u"No address.", 1},
      {"device service started", 2222, [](OEMDEV&, DevOption& o, CmnDevCap&, CstRunState&) { o.Lumenvist = 1; }, u"",
       0},
  };
  // The settings, device options and capability record are put back after each case, but
  // ctx->cstRun is not. A value such as uiCoreSheet or mono stays for the cases that follow, so a
  // new case has to set the run state it depends on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OEMDEV savedDm = dm;
    const DevOption savedOptions = options;
    const CmnDevCap savedCap = *cap;
    c.setup(dm, options, *cap, ctx->cstRun);
    // The icon lives for one case only. Several cases use the same id, and a leftover button would
    // be a second child with that id on the page.
    HWND icon = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.icon)), nullptr, nullptr);
    HintRecord records[2] = {};
    records[0].controlId = c.icon;
    EXPECT_EQ(Cst_HintRules(&sheet, records), 1);
    EXPECT_EQ(std::u16string(records[0].text), c.text);
    EXPECT_EQ(records[0].shown, c.shown);
    DestroyWindow(icon);
    dm = savedDm, options = savedOptions, *cap = savedCap;
    // `work` is not among the saved copies, so the two fields the watermark cases set are cleared
    // by hand.
    work.nWmkFitSize = work.nWmkFitResolution = 0;
  }
  // The custom paper list holds nine papers in this build.
  HWND papers = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, page,
                                reinterpret_cast<HMENU>(1547), nullptr, nullptr);
  Child(1548);
  // The list grows by one row per turn and the record is new each time. The line is expected at
  // exactly nine rows: eight give none, and neither do ten.
  for (int n = 1; n <= 10; ++n) {
    SendMessageW(papers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Paper"));
    HintRecord records[2] = {};
    records[0].controlId = 1548;
    Cst_HintRules(&sheet, records);
    EXPECT_EQ(std::u16string(records[0].text), n == 9 ? u"The list is full." : u"") << n;
  }
  // A model text that takes other arguments than the rule passes adds no line.
  for (const char16_t* bad : {u"Cannot write to %d.", u"%s and %s", u"%n"}) {
    // The three formats disagree with the one string the rule passes: %d wants a number, the
    // second wants two strings, and %n would write through a pointer. An empty text shows that the
    // rule compared the format with its arguments before using it.
    b = static_cast<LPWSTR>(GlobalLock(ctx->toolTipStrBlock));
    std::memcpy(Ctx_TextEntrySlot(b, 334), bad, (std::char_traits<char16_t>::length(bad) + 1) * 2);
    GlobalUnlock(ctx->toolTipStrBlock);
    cap->bCapOverlay_Shared = 1, options.OverlayShared = 1, options.nSharedFormFolderAccess = 1;
    Child(3286);
    HintRecord records[2] = {};
    records[0].controlId = 3286;
    Cst_HintRules(&sheet, records);
    // The first two characters are enough to tell the formats apart in a failure message: "Ca",
    // "%s" and "%n".
    EXPECT_EQ(std::u16string(records[0].text), u"") << std::string(bad, bad + 2);
  }
}

// These rules look beyond the settings: at the tray list, at marks on options, at another control
// of the page and at the device option table. The test changes some of these in the loaded model,
// so it puts them back at the end.
TEST_F(Hints, BuiltInRulesOfTraysBookletsMailAndFixedSignIn) {
  auto* b = static_cast<LPWSTR>(GlobalLock(ctx->toolTipStrBlock));
  const std::pair<DWORD, const char16_t*> texts[] = {
      {40, u"Tray paper."},  {73, u"Booklet edge."}, {74, u"Booklet margin."}, {131, u"Back cover."},
      {301, u"Mail."},       {338, u"Password fixed."}, {349, u"User fixed."}};
  for (auto [n, s] : texts)
    std::memcpy(Ctx_TextEntrySlot(b, n), s, (std::char_traits<char16_t>::length(s) + 1) * 2);
  GlobalUnlock(ctx->toolTipStrBlock);
  ASSERT_NE(ctx->trayRecords, nullptr);
  // The cases take the first tray record as the automatic tray. Adding 1 gives a source value that
  // differs from it, which is all the rule needs to take it for a tray of its own.
  const SHORT autoTray = static_cast<SHORT>(ctx->trayRecords[0].value);
  // The booklet of the model's N-up list decides; the sample's list names
  // other layouts, so its first option stands in for it.
  OptionRecord* booklet = Option_At(Ctx_OptionList(ctx, BL_Nup_op), 0);
  ASSERT_NE(booklet, nullptr);
  char savedKeyword[sizeof booklet->keyword];
  std::memcpy(savedKeyword, booklet->keyword, sizeof savedKeyword);
  // The whole field is cleared first, so no end of a longer keyword stays behind the new
  // terminator.
  std::memset(booklet->keyword, 0, sizeof booklet->keyword);
  std::strcpy(booklet->keyword, "Booklet");
  // This is a different option with the same keyword: Booklet of the DoubleSides item, not of the
  // N-up list. Marking one and then the other shows which of them the binding rules ask.
  OptionRecord* duplexBooklet = Cst_FindItemOption(u"DoubleSides", "Booklet");
  ASSERT_NE(duplexBooklet, nullptr);
  // nOptionChoice[0] is an index into the values of this first entry: 0 is DevUserAuthentic_Dis, 2
  // is DevUserAuthentic_Engin and 3 is DevUserAuthentic_InterSV. The cases below depend on this
  // order.
  csttest::TestOptionTable table({{"DevUserAuthentication",
                                   {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV", "DevUserAuthentic_Engin",
                                    "DevUserAuthentic_InterSV", "DevUserAuthentic_EngineandGSV",
                                    "DevUserAuthentic_EngineandISV"}}});
  auto* const savedTable = ctx->deviceOptionTable;
  ctx->deviceOptionTable = table.table();
  CmnDevCap* cap = ctx->devCap;
  using Setup = std::function<void(OEMDEV&, DevOption&, CmnDevCap&)>;
  // A job for which all three booklet icons have something to say; the cases that expect no text
  // take one fact away from it.
  const Setup bookletJob = [](OEMDEV& d, DevOption&, CmnDevCap& c) {
    c.bCapBookletPrint = 1, c.bCapBCoverPrint = 1, d.nDuplex = 3, d.bFrontCover = 1, d.bBackCover = 1;
  };
  // A sign-in for which both icons have a text. The target mask 0x4 covers choice 2; the cases
  // below expect that it does not cover choice 0 or 3, and that a mask of 0 covers nothing.
  const Setup fixedSignIn = [](OEMDEV& d, DevOption& o, CmnDevCap& c) {
    d.nUserType = 1, c.bCapFixUserNamePassword = 1, c.wCapFixUserNamePasswordTargetAuth = 0x4;
    o.nOptionChoice[0] = 2;  // the engine's authentication
    o.ChkFixUserName = 1, o.ChkFixPassword = 1;
  };
  // Joins two setups. `more` runs last and so can overrule one fact of `first`: bookletJob sets
  // nDuplex to 3 and the "no booklet" case then makes it 2. Both are captured by copy because the
  // parameters are gone when the result is called.
  auto then = [](Setup first, Setup more) {
    return [=](OEMDEV& d, DevOption& o, CmnDevCap& c) { first(d, o, c), more(d, o, c); };
  };
  // The last three members have defaults, so a row names them only where it departs from an
  // allowed booklet and a page without the mail switch.
  struct Case {
    const char* what;
    int icon;
    Setup setup;
    std::u16string text;
    bool forbidBooklet = false;
    int mailSwitch = -1;  // control 1218: -1 absent, 0 disabled, 1 enabled
    bool forbidDuplexBooklet = false;
  } cases[] = {
      {"a tray of its own", 1108,
       [=](OEMDEV& d, DevOption&, CmnDevCap& c) { c.bCapPaperSourceTraySetting = 1, d.nDefaultSource = SHORT(autoTray + 1); },
       u"Tray paper."},
      {"the automatic tray", 1108,
       [=](OEMDEV& d, DevOption&, CmnDevCap& c) { c.bCapPaperSourceTraySetting = 1, d.nDefaultSource = autoTray; }, u""},
      {"tray settings not offered", 1108,
       [=](OEMDEV& d, DevOption&, CmnDevCap& c) { c.bCapPaperSourceTraySetting = 0, d.nDefaultSource = SHORT(autoTray + 1); },
       u""},
      {"booklet binding edge", 2223, bookletJob, u"Booklet edge."},
      {"booklet binding margin", 2224, bookletJob, u"Booklet margin."},
      {"booklet forbidden", 2223, bookletJob, u"", true},
      {"the two-sided booklet forbidden, the layout not", 2223, bookletJob, u"Booklet edge.", false, -1, true},
      {"no booklet", 2224, then(bookletJob, [](OEMDEV& d, DevOption&, CmnDevCap&) { d.nDuplex = 2; }), u""},
      {"booklet with both covers", 1153, bookletJob, u"Back cover."},
      {"booklet without a back cover", 1153, then(bookletJob, [](OEMDEV& d, DevOption&, CmnDevCap&) { d.bBackCover = 0; }),
       u""},
      {"forbidden booklet with both covers", 1153, bookletJob, u"", true},
      {"mail notification enabled", 2501, [](OEMDEV&, DevOption&, CmnDevCap& c) { c.bCapEmailNotify = 1; }, u"Mail.",
       false, 1},
      {"mail notification disabled", 2501, [](OEMDEV&, DevOption&, CmnDevCap& c) { c.bCapEmailNotify = 1; }, u"", false,
       0},
      {"mail notification not on the page", 2501, [](OEMDEV&, DevOption&, CmnDevCap& c) { c.bCapEmailNotify = 1; }, u""},
      {"user name fixed", 3321, fixedSignIn, u"User fixed."},
      {"password fixed", 3322, fixedSignIn, u"Password fixed."},
      {"password free to change", 3322,
       then(fixedSignIn, [](OEMDEV&, DevOption& o, CmnDevCap&) { o.ChkFixPassword = 0; }), u""},
      {"no authentication", 3321, then(fixedSignIn, [](OEMDEV&, DevOption& o, CmnDevCap&) { o.nOptionChoice[0] = 0; }),
       u""},
      {"internal server authentication", 3321,
       then(fixedSignIn, [](OEMDEV&, DevOption& o, CmnDevCap&) { o.nOptionChoice[0] = 3; }), u""},
      {"a public user", 3321, then(fixedSignIn, [](OEMDEV& d, DevOption&, CmnDevCap&) { d.nUserType = 0; }), u""},
      {"no target authentication", 3322,
       then(fixedSignIn, [](OEMDEV&, DevOption&, CmnDevCap& c) { c.wCapFixUserNamePasswordTargetAuth = 0; }), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OEMDEV savedDm = dm;
    const DevOption savedOptions = options;
    const CmnDevCap savedCap = *cap;
    c.setup(dm, options, *cap);
    // A mark of 1 makes the option forbidden. Both marks are written in every case, so a forbidden
    // booklet does not carry over to the next row.
    booklet->mark = c.forbidBooklet ? 1 : 0;
    duplexBooklet->mark = c.forbidDuplexBooklet ? 1 : 0;
    HWND icon = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.icon)), nullptr, nullptr);
    // The mail icon depends on control 1218 of the same page. With -1 the control is not created
    // at all, which the rule must treat like a disabled one: no text.
    HWND mail = c.mailSwitch < 0 ? nullptr
                                 : CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page,
                                                   reinterpret_cast<HMENU>(1218), nullptr, nullptr);
    if (mail) EnableWindow(mail, c.mailSwitch);
    HintRecord records[2] = {};
    records[0].controlId = c.icon;
    EXPECT_EQ(Cst_HintRules(&sheet, records), 1);
    EXPECT_EQ(std::u16string(records[0].text), c.text);
    EXPECT_EQ(records[0].shown, c.text.empty() ? 0 : 1);
    DestroyWindow(icon);
    if (mail) DestroyWindow(mail);
    dm = savedDm, options = savedOptions, *cap = savedCap;
  }
  // The keyword and the marks belong to the loaded model, and `table` ends with this test. All of
  // them go back before TearDown frees the model data through the context.
  booklet->mark = 0;
  duplexBooklet->mark = 0;
  std::memcpy(booklet->keyword, savedKeyword, sizeof savedKeyword);
  ctx->deviceOptionTable = savedTable;
}

// Rules of the form lists, transparencies, the download tool, the machine
// types and single sign-on, with model texts of their own.
class MoreHints : public Hints {
 protected:
  // Adds to the texts of the base fixture, which must run first because it allocates the block.
  // Entries 1 and 304 stay as set there, so the heading is still "Why:\\nXX".
  void SetUp() override {
    Hints::SetUp();
    auto* b = static_cast<LPWSTR>(GlobalLock(ctx->toolTipStrBlock));
    const std::pair<DWORD, const char16_t*> texts[] = {
        {132, u"No interleave."}, {155, u"c155"}, {156, u"c156"}, {157, u"c157"}, {158, u"c158"},
        {205, u"No tool."},       {298, u"Signed on."}, {317, u"Needs the server."}, {323, u"No forms."},
        {330, u"Type %s."},       {331, u"Type %s, phase %s."}, {333, u"No ticket."},
        {335, u"Import from %s."}};
    for (auto [n, t] : texts)
      std::memcpy(Ctx_TextEntrySlot(b, n), t, (std::char_traits<char16_t>::length(t) + 1) * 2);
    GlobalUnlock(ctx->toolTipStrBlock);
    std::memcpy(options.szSharedFormFolder, u"\\\\srv\\forms", 24);
  }
  // The text and shown flag the rules give one icon.
  std::pair<std::u16string, int> Run(int icon, int shown = 0, const char16_t* before = u"") {
    // Run makes the icon, calls the rules on a list of one record and an empty end record, and
    // removes the icon again, so one test can ask about the same id many times. `shown` and
    // `before` are the state the rules find, which shows whether they clear or replace it.
    HWND w = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(icon)), nullptr, nullptr);
    HintRecord records[2] = {};
    records[0].controlId = icon;
    records[0].shown = shown;
    std::memcpy(records[0].text, before, (std::char_traits<char16_t>::length(before) + 1) * 2);
    Cst_HintRules(&sheet, records);
    DestroyWindow(w);
    return {records[0].text, records[0].shown};
  }
  using Result = std::pair<std::u16string, int>;
};

// One icon can carry several lines, chosen by colour, booklet and whether the sheet has forms. The
// cases expect the lines in a fixed order, joined by CR LF.
TEST_F(MoreHints, FormListTellsWhatAFormNeeds) {
  CmnDevCap* cap = ctx->devCap;
  FormEntry local{};
  // Both pointers name the same entry, which gives the smallest list that is not empty.
  FormList forms{nullptr, &local, &local, nullptr, nullptr};
  const std::u16string heading = u"Why:\\n";
  struct Case {
    const char* what;
    int uiCore, connection, booklet, duplex, mono;
    bool haveForms;
    std::u16string text;
  } cases[] = {
      {"colour without forms", 0, 0, 0, 1, 0, false, u"c155\r\nc158"},
      {"colour with a form", 0, 0, 0, 1, 0, true, u"c155"},
      {"monochrome printer", 0, 0, 0, 1, 1, true, u""},
      {"booklet model, booklet with a form", 0, 0, 1, 3, 0, true, u"c156\r\nc157"},
      {"booklet model, booklet without forms", 0, 0, 1, 3, 0, false, u"c158"},
      {"booklet model, no booklet", 0, 0, 1, 1, 0, false, u"c156\r\nc158"},
      {"EMF spooling to a connection", 1, 1, 0, 1, 0, true,
       heading + u"\r\nNot with EMF spooling.\r\n\r\nc155"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CmnDevCap savedCap = *cap;
    // EMF spooling is on in all cases, here and in the options below. Yet its text is expected
    // only in the last one, where the sheet belongs to the UI core and the printer is a
    // connection.
    cap->nCapOverlay_DlgType = 1, cap->bCapBookletPrint = c.booklet, cap->bCapEMFSpool = 1;
    options.EMFSpool = 1;
    ctx->cstRun.uiCoreSheet = c.uiCore, ctx->cstRun.connection = c.connection, ctx->cstRun.mono = c.mono;
    ctx->cstRun.vistaOrLater = 0;
    dm.nColorMode = 1, dm.nDuplex = static_cast<BYTE>(c.duplex);
    // A null list stands for a sheet without forms.
    work.pFormList = c.haveForms ? &forms : nullptr;
    EXPECT_EQ(Run(1219), Result(c.text, c.text.empty() ? 0 : 1));
    *cap = savedCap;
  }
  // Host forms printed by the switch: without forms the overlay icon says so.
  cap->nCapOverlay_DlgType = 2, cap->bCapBookletPrint = 1;
  // The run state is still that of the last case above; only the type of the overlay dialog, the
  // booklet capability and this switch are set anew.
  dm.nOverlay_Switch_op = 2;
  work.pFormList = nullptr;
  EXPECT_EQ(Run(3105), Result(u"No forms.", 1));
  work.pFormList = &forms;
  EXPECT_EQ(Run(3105), Result(u"", 0));
  // `forms` is a local of this test, so the work area must not keep its address.
  work.pFormList = nullptr;
}

// Two dialogs show form lists, each with its own list box and icon. The rule goes by the selected
// row: its item data is the form, and a form from the shared folder can be imported.
TEST_F(MoreHints, ImportOnlyFormsOfTheSharedFolder) {
  CmnDevCap* cap = ctx->devCap;
  cap->bCapOverlay_Shared = 1;
  options.OverlayShared = 1;
  FormEntry shared{}, own{};
  shared.shared = 1;
  for (int listId : {1326, 3561}) {
    const int icon = listId == 1326 ? 3289 : 3562;
    SCOPED_TRACE(icon);
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(listId)), nullptr, nullptr);
    // The record comes in with shown at 1, so the result proves that the rule takes the flag back
    // and does not merely leave it unset.
    EXPECT_EQ(Run(icon, 1), Result(u"", 0));  // an empty list hides the icon
    // The list box is not sorted, so the rows keep this order: row 0 is the shared form and row 1
    // the user's own. The selections below count on it.
    for (FormEntry* f : {&shared, &own}) {
      const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Form"));
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(f));
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(Run(icon), Result(u"Import from \\\\srv\\forms.", 1));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(Run(icon, 1), Result(u"", 0));
    // The Overlay Information dialog with its own delete button imports nothing.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    cap->bCapOverlayInfoDelButton = 1;
    // With the delete button the dialog of list 1326 loses its icon 3289, while icon 3562 of the
    // other list is still shown.
    EXPECT_EQ(Run(icon).second, icon == 3289 ? 0 : 1);
    cap->bCapOverlayInfoDelButton = 0;
    DestroyWindow(list);
  }
}

// This rule does more than explain. Where the hint appears it also turns off interleaving in the
// DEVMODE and records in the context that it is not allowed.
TEST_F(MoreHints, TransparenciesWithUncollatedCopiesGetNoInterleave) {
  CmnDevCap* cap = ctx->devCap;
  ASSERT_NE(ctx->trayRecords, nullptr);
  std::vector<DevCapMediaType> media(3, DevCapMediaType{});
  const std::pair<const char*, LONG> kinds[] = {{"Plain", 257}, {"ohp", 260}};
  // The third entry gets its size but no keyword and no value, and so ends the list. "ohp" with
  // the value 260 is the transparency type in this test.
  for (size_t i = 0; i < 3; ++i) {
    media[i].h.dwSize = sizeof(DevCapMediaType);
    if (i < 2) std::strcpy(media[i].h.szKeyword, kinds[i].first), media[i].h.nValue = kinds[i].second;
  }
  DevCapMediaType* savedMedia = cap->pMediaType2;
  cap->pMediaType2 = media.data();
  cap->bCapOHP_Interleave = 1, cap->bCapOHPPrint = 1, cap->bCapMediaTypeDetail = 0;
  ctx->cstRun.uiCoreSheet = 1;
  dm.nDefaultSource = static_cast<SHORT>(ctx->trayRecords[0].value);  // the automatic tray: the job's media
  // The first row has everything the hint needs: transparency media, no collating, two copies and
  // a model that prints on transparencies. Each later row changes one of these facts, and the hint
  // must go.
  struct Case {
    SHORT media;
    BYTE collate;
    WORD copies;
    int ohpPrint;
    bool hint;
  } cases[] = {
      {260, 0, 2, 1, true}, {260, 1, 2, 1, false}, {260, 0, 1, 1, false}, {257, 0, 2, 1, false},
      {260, 0, 2, 0, false},  // a sheet of the UI core on a model without transparency printing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.media << " " << int(c.collate) << " " << c.copies << " " << c.ohpPrint);
    cap->bCapOHPPrint = c.ohpPrint;
    dm.nMediaType = c.media, dm.bCollate = c.collate, dm.nCopies = c.copies, dm.bOHP = 1;
    // -1 is neither of the two expected answers, so the check below can pass only if the rule has
    // written 0 or 1 in this run.
    ctx->ohpInterleaveAllowed = -1;
    EXPECT_EQ(Run(1154), Result(c.hint ? u"No interleave." : u"", c.hint ? 1 : 0));
    EXPECT_EQ(dm.bOHP, c.hint ? 0 : 1);
    EXPECT_EQ(ctx->ohpInterleaveAllowed, c.hint ? 0 : 1);
  }
  // A tray of its own: the media type of its slot.
  cap->bCapOHPPrint = 1;
  // The job's own media type is now plain, 257. If the hint still appears, the rule must have
  // taken the media type from the slot of tray 258, which is set to 260 below.
  dm.nMediaType = 257, dm.bCollate = 0, dm.nCopies = 3;
  dm.nDefaultSource = 258;
  PaperTypeInfo* slot = nullptr;
  for (PaperTypeInfo& p : dm.PTInfoEach)
    if (!slot && p.nValue == 258) slot = &p;
  // If no slot belongs to tray 258 yet, the fifth one is given that number.
  if (!slot) slot = &dm.PTInfoEach[4], slot->nValue = 258;
  slot->nPaperType2 = 260;
  EXPECT_EQ(Run(1154).first, u"No interleave.");
  // The capability record has to stop pointing at `media` before the vector goes away.
  cap->pMediaType2 = savedMedia;
}

TEST_F(MoreHints, DownloadToolThatIsNotInstalled) {
  vx::test::TempSysRoot root;
  CmnDevCap* cap = ctx->devCap;
  // The record starts with a text and shown at 1: the rule replaces what was there and does not
  // append to it.
  EXPECT_EQ(Run(1530, 1, u"earlier text"), Result(u"No tool.", 1));
  cap->bCapPrinterOverlay_DLMgr = 1;
  // For icon 1192 the missing tool matters with overlay dialog types 0 and 3; types 1 and 2 expect
  // no text although the tool is just as absent.
  for (int type : {0, 1, 2, 3}) {
    cap->nCapOverlay_DlgType = type;
    EXPECT_EQ(Run(1192).first, type == 1 || type == 2 ? u"" : u"No tool.") << type;
  }
  // Installed: nothing to say.
  HKEY key = nullptr;
  // The tool is looked up by its App Paths entry. This test gives it both the registry entry and a
  // file of that name in the folder, and then the hint has to go.
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VXPROFDL.EXE",
                  0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  std::u16string folder = u"Z:";
  for (char ch : root.path()) folder += static_cast<char16_t>(ch);
  // The size of a string value is given in bytes and includes the terminator, hence one more
  // character and two bytes for each.
  RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * 2));
  RegCloseKey(key);
  std::ofstream(root.path() + "/VXPROFDL.EXE") << "tool";
  EXPECT_EQ(Run(1530), Result(u"", 0));
  cap->nCapOverlay_DlgType = 0;
  EXPECT_EQ(Run(1192), Result(u"", 0));
}

// The versions decide which machine types are listed. TypeA has VERSION_3_0 and is left out, and
// TypeB has VERSION_6_0 and is named whole. TypeC has VERSION_4_0 and VERSION_6_2 for its two
// phases, so only its second phase, P2, is named.
TEST_F(MoreHints, MachineTypesThatTakeTheDriversRequests) {
  CmnDevCap* cap = ctx->devCap;
  csttest::TestOptionTable table({{"OpMachine", {"TypeA", "TypeB", "TypeC"}}, {"OpMachinePhase", {"P1", "P2"}}});
  // Each machine has two values, of which the second stays empty; valueCount still counts both.
  // The fourth machine is likewise an empty entry inside a count of 4, so the rule also has to
  // pass over blanks.
  std::vector<MachineInfoValue> a(2), b(2), c(2);
  std::strcpy(a[0].key, "RLVAVersion"), std::strcpy(a[0].text, "VERSION_3_0");
  std::strcpy(b[0].key, "RLVAVersion"), std::strcpy(b[0].text, "VERSION_6_0");
  std::strcpy(c[0].key, "RLVAVersion"), std::strcpy(c[0].text, "VERSION_4_0,VERSION_6_2");
  std::vector<MachineInfoEntry> machines(4);
  std::strcpy(machines[0].name, "TypeA"), std::strcpy(machines[1].name, "TypeB"), std::strcpy(machines[2].name, "TypeC");
  machines[0].values = a.data(), machines[1].values = b.data(), machines[2].values = c.data();
  for (int i = 0; i < 3; ++i) machines[i].valueCount = 2;
  MachineInfoEntry* savedMachines = cap->pMachineInfo;
  const int32_t savedCount = cap->nMachineInfoCount;
  void* savedTable = ctx->deviceOptionTable;
  cap->pMachineInfo = machines.data(), cap->nMachineInfoCount = 4;
  ctx->deviceOptionTable = table.table();
  cap->bCapRLVADriverUserPassword = 1;
  // The heading comes without its XX, and each machine type gets a line of its own.
  EXPECT_EQ(Run(3283), Result(u"Why:\\n\r\nType TypeB.\r\nType TypeC, phase P2.", 1));
  work.bDeviceDriverRequests = 1;  // the device takes them: nothing to explain
  EXPECT_EQ(Run(3283), Result(u"", 0));
  // Cleared again so that the last check has one reason for an empty text, the missing capability,
  // and not two.
  work.bDeviceDriverRequests = 0;
  cap->bCapRLVADriverUserPassword = 0;
  EXPECT_EQ(Run(3283), Result(u"", 0));
  // The table and the machine list are locals of this test, so the context and the capability
  // record get their own pointers back.
  ctx->deviceOptionTable = savedTable;
  cap->pMachineInfo = savedMachines, cap->nMachineInfoCount = savedCount;
}

// The icon is shown in all of these cases; what changes is which of three texts it gives. A
// missing authentication server is named even when the ticket would be good.
TEST_F(MoreHints, SingleSignOnNeedsTheDevicesAnswerAndATicket) {
  csttest::TestOptionTable table({{"DevUserAuthentication", {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV"}},
                                  {"DevSingleSignOn", {"DevSSO_Dis", "DevSSO_Ena"}}});
  void* savedTable = ctx->deviceOptionTable;
  ctx->deviceOptionTable = table.table();
  // The two callbacks below capture nothing, so the values of the current case reach them through
  // static variables.
  static const WCHAR* first = u"";
  static const WCHAR* second = u"";
  static int ticket = 0;
  const CstSignOnSource device{[](const PageWorkArea*, const WCHAR** a, const WCHAR** b) { *a = first, *b = second; },
                               [](const WCHAR*, const WCHAR*) { return ticket; }};
  // Signing on by hand works without the first text, but automatic acquisition needs both. Only
  // the low byte of the ticket answer counts: 0x100 has a low byte of 0 and so means no ticket,
  // although the whole number is not zero.
  struct Case {
    const char* what;
    int auth, sso, autoAcquire;
    const WCHAR* first;
    const WCHAR* second;
    int ticket;
    bool source;
    std::u16string text;
  } cases[] = {
      {"no authentication server", 0, 1, 0, u"id", u"token", 1, true, u"Why:\\n\r\nNeeds the server."},
      {"a printer without the service", 1, 1, 0, u"", u"", 0, false, u"No ticket."},
      {"signed on by hand", 1, 1, 0, u"", u"token", 1, true, u"Signed on."},
      {"single sign-on off", 1, 0, 0, u"", u"token", 1, true, u"No ticket."},
      {"no ticket", 1, 1, 0, u"", u"token", 0, true, u"No ticket."},
      {"ticket in the high byte only", 1, 1, 0, u"", u"token", 0x100, true, u"No ticket."},
      {"acquired from the device", 1, 0, 1, u"id", u"token", 1, true, u"Signed on."},
      {"acquired without its first text", 1, 1, 1, u"", u"token", 1, true, u"No ticket."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The choices are indexes into `table`, in its order: entry 0 is the authentication, entry 1
    // single sign-on, and the value 1 is the second option of each.
    options.nOptionChoice[0] = c.auth, options.nOptionChoice[1] = c.sso, options.AutoAcquisition = SHORT(c.autoAcquire);
    first = c.first, second = c.second, ticket = c.ticket;
    // A null source stands for a printer without the sign-on service.
    Cst_SetSignOnSource(c.source ? &device : nullptr);
    EXPECT_EQ(Run(3431), Result(c.text, 1));
  }
  // The source is held by pointer and `device` is a local, so it is taken out before the test
  // returns.
  Cst_SetSignOnSource(nullptr);
  ctx->deviceOptionTable = savedTable;
}

// The dialogs that keep lists of the user's and the printer's shared items:
// watermarks and EasySet favourites.
class ListHints : public MoreHints {
 protected:
  // Each text is named after its entry number, so an expected string such as t182 tells which
  // entry a rule picked.
  void SetUp() override {
    MoreHints::SetUp();
    auto* b = static_cast<LPWSTR>(GlobalLock(ctx->toolTipStrBlock));
    const std::pair<DWORD, const char16_t*> texts[] = {
        {4, u"t4"},     {20, u"t20"},   {21, u"t21"},   {22, u"t22"},   {151, u"t151"}, {160, u"t160"},
        {161, u"t161"}, {162, u"t162"}, {163, u"t163"}, {182, u"t182"}, {183, u"t183"}, {184, u"t184"},
        {185, u"t185"}, {186, u"t186"}};
    // The terminator is needed here: entry 20 already holds "Stapled sets are collated.", and
    // without it the slot would read "t20pled sets are collated.".
    for (auto [n, t] : texts)
      std::memcpy(Ctx_TextEntrySlot(b, n), t, (std::char_traits<char16_t>::length(t) + 1) * 2);
    GlobalUnlock(ctx->toolTipStrBlock);
  }
  // The resets come before the base TearDown because that one releases the context they write to.
  void TearDown() override {
    ctx->cstRun.canOpen = 0;
    ctx->easySetListSelection = -1;
    MoreHints::TearDown();
  }
  // A list box of the page whose rows carry the given item data.
  template <class T>
  HWND ListOf(int id, std::vector<T>& rows) {
    // The item data are addresses of the vector's elements. The vector must not grow or go away
    // while the list box is in use, which is why the tests destroy the list at the end of each
    // turn.
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    for (T& r : rows) {
      const LRESULT i = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    }
    return list;
  }
};

// Four icons of one dialog, judged by the user's rights, the sharing switch, the selected row and
// how full the lists are. The cases treat 30 shared and 20 own watermarks as full: an
// administrator can still add at 30 and 19, while a user is stopped by 20 own ones alone.
TEST_F(ListHints, WatermarkSettingByRightsSharingAndListCounts) {
  struct Case {
    const char* what;
    int admin, sharing, shared, own;
    int firstShared, firstBuiltIn;  // the selected first row
    std::u16string add, del, share, list;
  } cases[] = {
      {"administrator, both lists full, a shared built-in one", 1, 1, 30, 20, 1, 1, u"t182", u"t185", u"t186", u""},
      {"administrator, 30 shared and 19 own", 1, 1, 30, 19, 1, 0, u"", u"", u"", u""},
      {"administrator sharing one of his own with the own list full", 1, 1, 5, 20, 1, 0, u"", u"", u"t21", u""},
      {"administrator not sharing, shared list full", 1, 0, 30, 3, 0, 0, u"", u"", u"t22", u""},
      {"user, own list full, a shared one of a user", 0, 1, 2, 20, 1, 0, u"t183", u"t184", u"t20", u"t151"},
      {"user not sharing, one of his own", 0, 0, 1, 1, 0, 0, u"", u"", u"t20", u""},
      {"user, a built-in one", 0, 1, 1, 1, 1, 1, u"", u"t185", u"t20", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 0 is the selected one and gets its own flags; the others fill up the counts. With 30
    // shared, 3 own and an own first row, rows 1 to 30 become shared and rows 31 and 32 own, which
    // with row 0 makes three own ones.
    std::vector<WatermarkListEntry> rows(static_cast<size_t>(c.shared + c.own));
    rows[0].shared = c.firstShared;
    // This key makes the entry a built-in one for the rules.
    if (c.firstBuiltIn) std::strcpy(rows[0].record.szKey, "WM_Draft");
    int sharedLeft = c.shared - c.firstShared;
    for (size_t i = 1; i < rows.size(); ++i) rows[i].shared = sharedLeft-- > 0 ? 1 : 0;
    HWND list = ListOf(kWatermarkListId, rows);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    dm.wWmkListPos = 0;
    ctx->cstRun.canOpen = c.admin;
    work.bWatermarkSharing = c.sharing;
    EXPECT_EQ(Run(2217).first, c.add);
    EXPECT_EQ(Run(2218).first, c.del);
    EXPECT_EQ(Run(2219).first, c.share);
    EXPECT_EQ(Run(2547).first, c.list);
    // Without a selection only the counts speak.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // wWmkListPos is still 0 here, so the empty texts show that the rules for deleting and sharing
    // go by the selection of the list box. What remains is t20, which a user without rights gets
    // whatever is selected.
    EXPECT_EQ(Run(2218).first, u"");
    EXPECT_EQ(Run(2219).first, c.admin ? u"" : u"t20");
    DestroyWindow(list);
  }
}

// The same limits, 30 shared and 20 own, for the favourites. The rule goes by easySetListSelection
// and the item data of that row; the test sets no selection in the list box.
TEST_F(ListHints, EasySetDialogsByRightsAndListCounts) {
  struct Case {
    const char* what;
    int admin, shared, own;
    int editedPersonal, editedLocked, editedRow;  // row 0 is the edited one's
    std::u16string icon, importExport;
  } cases[] = {
      {"administrator, a shared one with the own list full", 1, 10, 20, 0, 0, 0, u"t21", u"t4"},
      {"administrator, a preset with the own list full", 1, 10, 20, 0, 1, 0, u"", u"t4"},
      {"administrator, one of his own with the shared list full", 1, 30, 5, 1, 0, 0, u"t22", u""},
      {"administrator, room on both sides", 1, 29, 19, 1, 0, 0, u"", u""},
      {"user, one of his own", 0, 2, 3, 1, 0, 0, u"t20", u""},
      {"user, a shared one", 0, 2, 3, 0, 0, 0, u"", u""},
      {"nothing edited", 1, 10, 20, 0, 0, -1, u"", u""},
      {"edited row past the list", 1, 10, 20, 0, 0, 40, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EasySetRecord> records(static_cast<size_t>(c.shared + c.own));
    std::vector<EasySetEditItem> rows(records.size());
    records[0].isPersonal = c.editedPersonal;
    records[0].header.locked = static_cast<WORD>(c.editedLocked);
    // The edited record counts towards its own side first. With 10 shared, 20 own and a shared
    // record edited, records 1 to 20 become personal and 21 to 29 shared, which with record 0
    // makes ten shared ones.
    int ownLeft = c.own - c.editedPersonal;
    for (size_t i = 0; i < records.size(); ++i) {
      if (i) records[i].isPersonal = ownLeft-- > 0 ? 1 : 0;
      rows[i].record = &records[i];
    }
    HWND list = ListOf(1907, rows);
    // The index may be -1 or lie past the end: 40 with 30 rows. Both must give no text, even
    // though the own list is full in those cases.
    ctx->easySetListSelection = c.editedRow;
    ctx->cstRun.canOpen = c.admin;
    EXPECT_EQ(Run(1927).first, c.icon);
    EXPECT_EQ(Run(1929).first, c.importExport);
    DestroyWindow(list);
  }
  // Save Easy Set: the sheet's list decides where a new favourite may go.
  struct SaveCase {
    // There is no edited row here; the counts come from the sheet's linked list. Without a list
    // nothing is said even to an administrator, while a user gets t20 with an empty list too.
    int admin, shared, own;
    bool haveList;
    std::u16string sharing;
  } saves[] = {
      {1, 30, 0, true, u"t22"}, {1, 29, 20, true, u"t21"}, {1, 29, 19, true, u""},
      {0, 0, 0, true, u"t20"},  {1, 30, 20, false, u""},
  };
  for (const SaveCase& c : saves) {
    SCOPED_TRACE(testing::Message() << c.admin << " " << c.shared << " " << c.own);
    std::vector<EasySetRecord> records(static_cast<size_t>(c.shared + c.own));
    EasySetList sets{};
    // Chains the records in both directions, shared ones first. The first record becomes the head,
    // and each later one is hung on the `next` of the last. The final `next` stays null from the
    // zeroed vector and ends the list.
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].isPersonal = static_cast<int>(i) >= c.shared;
      records[i].prev = sets.last;
      (sets.last ? sets.last->next : sets.first) = &records[i];
      sets.last = &records[i];
    }
    // Checks the chain itself before the rule uses it, so a wrong count is not mistaken for a
    // wrong hint.
    EXPECT_EQ(EasySet_CountShared(&sets), c.shared);
    EXPECT_EQ(EasySet_CountPersonal(&sets), c.own);
    work.pEasySetList = c.haveList ? &sets : nullptr;
    ctx->cstRun.canOpen = c.admin;
    EXPECT_EQ(Run(1995).first, c.sharing);
  }
  // The last list was a local of the loop, so its address must not stay in the work area.
  work.pEasySetList = nullptr;
}

// The flags are reached through pointers to members, so icons that share a fact name the same
// field: 2192 and 2195 both follow dateTimeHint.
TEST_F(ListHints, StampIconsFollowTheirContextFlags) {
  const std::pair<int, int32_t ModelContext::*> icons[] = {
      {2191, &ModelContext::copyProtectHint}, {2192, &ModelContext::dateTimeHint},
      {2195, &ModelContext::dateTimeHint},    {2193, &ModelContext::pageNumberHint},
      {2196, &ModelContext::pageNumberHint},  {2194, &ModelContext::headerFooterHint}};
  const std::map<int, std::u16string> texts = {{2191, u"t160"}, {2192, u"t161"}, {2195, u"t161"},
                                               {2193, u"t162"}, {2196, u"t162"}, {2194, u"t163"}};
  for (auto [icon, flag] : icons) {
    SCOPED_TRACE(icon);
    EXPECT_EQ(Run(icon), Result(u"", 0));
    ctx->*flag = 1;
    EXPECT_EQ(Run(icon), Result(texts.at(icon), 1));
    // The flag is cleared at once because the next icon may share it, and its first check expects
    // an empty text.
    ctx->*flag = 0;
  }
}

// A rule that forbids an option explains itself on the option in the combo box and not on an icon.
// The texts go to the item tips, found by the control's id and the option's value, and they come
// without a heading.
TEST_F(Hints, ProhibitionRulesExplainForbiddenComboItems) {
  ConstraintItem& staple = Item("Staple");
  OptionRecord* on = Cst_FindItemOption(u"Staple", "StapleON");
  ASSERT_NE(on, nullptr);
  RuleSet rules({{1023, u"Staple", u"", u"Staple", u"StapleON", {{u"Collate", u"Collate_Off"}}, {0, 1017},
                  {{1031, 20}, {1031, 21}}}});
  ctx->cstRun.records = rules.data();
  ctx->cstRun.recordCount = rules.size();
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options, nullptr, nullptr);
  Child(static_cast<int>(staple.nCtrlId));
  // The one record is empty and so ends the list at once: there are no icons to fill, and whatever
  // the run yields must be in the item tips.
  HintRecord records[1] = {};
  dm.bCollate = 0;
  // The rule holds in both turns, since collating stays off. Only the mark changes, so the missing
  // tip in the second turn is due to the option not being forbidden.
  for (uint32_t mark : {1u, 0u}) {
    // Without this the second turn could find the tip left by the first one.
    ItemTip_ResetCache();
    on->mark = mark;
    Cst_BuildHints(&sheet, 0, 0, records);
    const WCHAR* tip = ItemTip_FindText(static_cast<int32_t>(staple.nCtrlId), on->value);
    if (mark)
      EXPECT_EQ(std::u16string(tip ? tip : u"-"), u"Stapled sets are collated.\r\nCollate is fixed.");
    else
      EXPECT_EQ(tip, nullptr);  // an option that is not forbidden gets no tip
  }
  // The option belongs to the loaded model, the tips are kept outside this fixture and the rules
  // are a local, so all three are cleared before the test ends.
  on->mark = 0;
  ItemTip_ResetCache();
  ctx->cstRun.records = nullptr;
  ctx->cstRun.recordCount = 0;
}

}  // namespace
