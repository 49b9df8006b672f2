// The Color Adjust frame: which pages it makes and which page a tab stands
// for (a table over sheet kind, model type, profiles and figure mode), and
// the frame opened modally over sample sheets with its real pages, driven by
// scripted clicks.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "color_adjust/color_adjust_pages.h"
#include "quality/color_adjust_frame.h"
#include "quality_fixture.h"
#include "records/sheet_state.h"
#include "vx/ui_script.h"

namespace {

using quality_test::Picture;
using quality_test::SampleVariant;
using quality_test::Sheet;
using quality_test::SheetOptions;
using quality_test::Text;
namespace ui = vx::ui;

constexpr int kAll = 1740, kEach = 1741, kObjects = 1739, kTab = 1877, kBox = 1890, kManage = 1528;
constexpr int kCorner = 1878, kDefault = 1032, kFigureMatch = 1887;

struct KindCase {
  const char *name;
  ColorAdjFrameKind kind;
  std::vector<int> pages;
  int tabs[4];  // pages at tab indexes 0..3
  bool tabsInUse;
};

ColorAdjFrameKind K(bool core, bool icc, bool type2, bool figure, bool mono = false, bool type3 = false) {
  ColorAdjFrameKind k{};
  k.uiCore = core;
  k.mfp = true;
  k.icc = icc;
  k.type2 = type2;
  k.type3 = type3;
  k.mono = mono;
  k.figure = figure;
  return k;
}

TEST(ColorAdjustFrameKinds, PagesAndTabTableFollowSheetModelAndMode) {
  const KindCase cases[] = {
      {"core plain", K(true, false, false, false), {147, 148, 149}, {147, 148, 149, 147}, true},
      {"core figure no icc", K(true, false, false, true), {147, 148, 149}, {147, 148, 149, 147}, false},
      {"core icc", K(true, true, false, false), {147, 148, 149}, {147, 148, 149, 147}, true},
      {"core type2 mono", K(true, false, true, false, true), {147, 149}, {147, 149, 147, 147}, true},
      {"core type3", K(true, false, false, false, false, true), {147, 149}, {147, 148, 149, 147}, true},
      {"host no icc", K(false, false, false, false), {147, 149}, {147, 149, 147, 147}, true},
      {"host no icc figure", K(false, false, false, true), {147, 149}, {147, 149, 147, 147}, false},
      {"host icc", K(false, true, false, false), {147, 189, 149}, {147, 189, 149, 147}, true},
      {"host icc figure", K(false, true, false, true), {189, 162}, {189, 162, 189, 189}, true},
      {"host icc type2 figure", K(false, true, true, true), {147, 189, 149}, {147, 189, 149, 147}, true},
      {"host icc type2 mono", K(false, true, true, false, true), {149}, {149, 149, 149, 149}, true},
      {"host type2 mono", K(false, false, true, false, true), {149}, {149, 149, 149, 149}, true},
  };
  for (const KindCase &c : cases) {
    SCOPED_TRACE(c.name);
    int pages[5] = {};
    const int n = ColorAdj_PageSet(c.kind, pages);
    EXPECT_EQ(std::vector<int>(pages, pages + n), c.pages);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(ColorAdj_PageAtTab(c.kind, g), c.tabs[g]) << "tab " << g;
    EXPECT_EQ(ColorAdj_PageAtTab(c.kind, 7), c.tabs[0]);
    EXPECT_EQ(ColorAdj_TabsInUse(c.kind), c.tabsInUse);
  }
}

class Frame : public ::testing::Test {
 protected:
  // Opens the dialog over `sheet`, runs `steps` and closes it with `close`.
  static INT_PTR Run(Sheet &sheet, std::function<void(HWND frame)> steps, int close) {
    ui::AnswerDialog({ui::Do(steps), ui::Press(close)});
    return sheet.Run(146, ColorAdjustDlg_Proc);
  }
  static std::vector<std::u16string> Tabs(HWND frame) {
    std::vector<std::u16string> out;
    HWND tab = GetDlgItem(frame, kTab);
    const LRESULT n = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR text[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      out.push_back(text);
    }
    return out;
  }
  static bool Visible(HWND frame, int id) { return IsWindowVisible(GetDlgItem(frame, id)) != 0; }
  void SetUp() override { ColorAdjustFrame_Install(); }
  void TearDown() override { ui::ResetScript(); }
};

TEST_F(Frame, DocumentSheetTabsPerObjectFigureAndCancelRestoresExactly) {
  SheetOptions o;
  o.model = u"VX-C4030";
  Sheet sheet(o);
  ASSERT_TRUE(sheet.ready());
  OEMDEV &oem = sheet.settings();
  oem.ColorAdjustMFP.nMatchSettings = 0;
  oem.ColorAdjustMFP.nMatchType = 0;
  std::vector<BYTE> before(reinterpret_cast<BYTE *>(&oem), reinterpret_cast<BYTE *>(&oem) + sizeof oem);
  bool seen = false;
  const INT_PTR r = Run(
      sheet,
      [&](HWND frame) {
        seen = true;
        EXPECT_EQ(HWND(sheet.work().colorAdjust.hColAdjFrame), frame);
        EXPECT_EQ(Tabs(frame), (std::vector<std::u16string>{u"Color Matching", u"Color Balance", u"Gray and Screen"}));
        EXPECT_EQ(IsDlgButtonChecked(frame, kAll), static_cast<UINT>(BST_CHECKED));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(frame, kObjects)));
        EXPECT_TRUE(IsWindowVisible(sheet.work().colorAdjust.hColAdjPage147));
        Picture(frame, "color_adjust_146_tabs");
        // Per object, then the figure: the sample's dialog is of type 2,
        // whose figure set keeps the tabs (the standalone page is made but
        // stays hidden).
        ui::Click(GetDlgItem(frame, kEach));
        EXPECT_EQ(+sheet.settings().ColorAdjustMFP.nMatchSettings, 1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(frame, kObjects)));
        ui::Pick(GetDlgItem(frame, kObjects), 2);
        EXPECT_EQ(+sheet.settings().ColorAdjustMFP.nMatchType, 2);
        EXPECT_TRUE(Visible(frame, kTab));
        EXPECT_FALSE(Visible(frame, kBox));
        EXPECT_FALSE(IsWindowVisible(sheet.work().colorAdjust.hColAdjPage162));
        // Text again: the tabs come back.
        ui::Pick(GetDlgItem(frame, kObjects), 0);
        EXPECT_TRUE(Visible(frame, kTab));
        EXPECT_FALSE(Visible(frame, kBox));
      },
      IDCANCEL);
  EXPECT_TRUE(seen);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(std::memcmp(before.data(), &sheet.settings(), before.size()), 0) << "Cancel restores every byte";
  // Gone with the dialog: nothing reaches a destroyed frame or page.
  EXPECT_EQ(HWND(sheet.work().colorAdjust.hColAdjFrame), nullptr);
  EXPECT_EQ(HWND(sheet.work().colorAdjust.hColAdjPage147), nullptr);
  EXPECT_EQ(HWND(sheet.work().colorAdjust.hColAdjPage162), nullptr);
  ColorAdj_UpdateControls(nullptr, sheet.context());  // no frame: nothing happens
}

// The sample's document-sheet printer with the Color Adjust dialog of type 1
// (the sample's own is type 2, whose figure set keeps the tabs): without
// profiles the figure's page stands alone in the frame's box.
SheetOptions TypeOneSheet() {
  SheetOptions o;
  o.model = u"VX-C4030";
  o.variant = SampleVariant("group switches\n", {{"pair key=\"Dlg_ColorAdjust\" value=\"TYPE2\"",
                                                   "pair key=\"Dlg_ColorAdjust\" value=\"Enable\""}});
  return o;
}

TEST_F(Frame, FigureSetStandsAloneWithoutProfilesOrTypeTwo) {
  const SheetOptions o = TypeOneSheet();
  ASSERT_FALSE(o.variant.empty());
  Sheet sheet(o);
  ASSERT_TRUE(sheet.ready());
  OEMDEV &oem = sheet.settings();
  oem.ColorAdjustMFP.nMatchSettings = 0;
  oem.ColorAdjustMFP.nMatchType = 0;
  const INT8 figureMatch = oem.ColorAdjustMFP.EachEtc.nMatchBalance;
  const ColorAdjustSlots &slots = sheet.work().colorAdjust;
  INT8 picked = figureMatch;
  bool seen = false;
  const INT_PTR r = Run(
      sheet,
      [&](HWND frame) {
        seen = true;
        // All objects: the three pages of a document sheet in tabs, the
        // figure page made but hidden.
        EXPECT_EQ(Tabs(frame), (std::vector<std::u16string>{u"Color Matching", u"Color Balance", u"Gray and Screen"}));
        HWND alone = slots.hColAdjPage162;
        ASSERT_TRUE(alone);
        EXPECT_FALSE(IsWindowVisible(alone));
        EXPECT_FALSE(Visible(frame, kBox));

        // Per object with the figure: the tabs and every tab page go, the
        // box and the figure page come, at the corner mark.
        ui::Click(GetDlgItem(frame, kEach));
        ui::Pick(GetDlgItem(frame, kObjects), 2);
        EXPECT_EQ(+sheet.settings().ColorAdjustMFP.nMatchSettings, 1);
        EXPECT_EQ(+sheet.settings().ColorAdjustMFP.nMatchType, 2);
        EXPECT_FALSE(Visible(frame, kTab));
        EXPECT_TRUE(Visible(frame, kBox));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(frame, kBox)));
        for (HWND tabPage : {slots.hColAdjPage147, slots.hColAdjPage148, slots.hColAdjPage149}) {
          ASSERT_TRUE(tabPage);
          EXPECT_FALSE(IsWindowVisible(tabPage));
        }
        EXPECT_EQ(HWND(slots.hColAdjPage162), alone) << "the standalone page lives through the rebuilds";
        EXPECT_TRUE(IsWindowVisible(alone));
        EXPECT_TRUE(IsWindowEnabled(alone));
        RECT corner{}, own{};
        GetWindowRect(GetDlgItem(frame, kCorner), &corner);
        GetWindowRect(alone, &own);
        EXPECT_EQ(own.left, corner.left);
        EXPECT_EQ(own.top, corner.top);
        Picture(frame, "color_adjust_146_figure");

        // The figure page edits the figure set; Default reaching the frame
        // goes on to it.
        ASSERT_TRUE(ui::Pick(GetDlgItem(alone, kFigureMatch), 1));
        picked = sheet.settings().ColorAdjustMFP.EachEtc.nMatchBalance;
        EXPECT_NE(+picked, +figureMatch);
        SendMessageW(frame, WM_COMMAND, MAKEWPARAM(kDefault, 0), 0);
        EXPECT_EQ(+sheet.settings().ColorAdjustMFP.EachEtc.nMatchBalance, +figureMatch);
        ASSERT_TRUE(ui::Pick(GetDlgItem(alone, kFigureMatch), 1));

        // Text again: the tabs come back on the gray and screen page, which
        // stands for the figure page among the tabs.
        ui::Pick(GetDlgItem(frame, kObjects), 0);
        EXPECT_TRUE(Visible(frame, kTab));
        EXPECT_FALSE(Visible(frame, kBox));
        EXPECT_FALSE(IsWindowVisible(alone));
        EXPECT_EQ(SendDlgItemMessageW(frame, kTab, TCM_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(+slots.nColAdjCurPage, 149);
        EXPECT_TRUE(IsWindowVisible(slots.hColAdjPage149));
      },
      IDOK);
  EXPECT_TRUE(seen);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+sheet.settings().ColorAdjustMFP.EachEtc.nMatchBalance, +picked) << "OK keeps the figure set";
  EXPECT_EQ(HWND(slots.hColAdjPage162), nullptr);
}

TEST_F(Frame, OpenedInFigureModeShowsTheStandalonePageAndCancelRestores) {
  Sheet sheet(TypeOneSheet());
  ASSERT_TRUE(sheet.ready());
  OEMDEV &oem = sheet.settings();
  oem.ColorAdjustMFP.nMatchSettings = 1;
  oem.ColorAdjustMFP.nMatchType = 2;
  std::vector<BYTE> before(reinterpret_cast<BYTE *>(&oem), reinterpret_cast<BYTE *>(&oem) + sizeof oem);
  const ColorAdjustSlots &slots = sheet.work().colorAdjust;
  const INT_PTR r = Run(
      sheet,
      [&](HWND frame) {
        EXPECT_FALSE(Visible(frame, kTab));
        EXPECT_TRUE(Visible(frame, kBox));
        ASSERT_TRUE(HWND(slots.hColAdjPage162));
        EXPECT_TRUE(IsWindowVisible(slots.hColAdjPage162));
        EXPECT_FALSE(IsWindowVisible(slots.hColAdjPage147));
        EXPECT_EQ(SendMessageW(GetDlgItem(frame, kObjects), LB_GETCURSEL, 0, 0), 2);
        ASSERT_TRUE(ui::Pick(GetDlgItem(slots.hColAdjPage162, kFigureMatch), 1));
        // All objects: the tabs come back on the gray and screen page.
        ui::Click(GetDlgItem(frame, kAll));
        EXPECT_EQ(+sheet.settings().ColorAdjustMFP.nMatchSettings, 0);
        EXPECT_TRUE(Visible(frame, kTab));
        EXPECT_FALSE(IsWindowVisible(slots.hColAdjPage162));
        EXPECT_EQ(+slots.nColAdjCurPage, 149);
      },
      IDCANCEL);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(std::memcmp(before.data(), &sheet.settings(), before.size()), 0) << "Cancel restores every byte";
}

// Where a control stands in `dialog`'s client area.
RECT Place(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// The black-only sample has one set for every object: the mode buttons and
// the object list are hidden, and the tabs, the pages and the buttons move
// up into their place, the frame losing that height; the pages' own rows
// close up where the matching type and the gray compensation are gone, and
// the tabs carry the model's captions.
TEST_F(Frame, OneSetInBlackLeavesNoEmptyBand) {
  SheetOptions o;
  o.model = u"VX-M4030";
  Sheet sheet(o);
  ASSERT_TRUE(sheet.ready());
  bool seen = false;
  Run(
      sheet,
      [&](HWND frame) {
        seen = true;
        EXPECT_EQ(Tabs(frame), (std::vector<std::u16string>{u"Brightness and Contrast", u"Screen"}));
        for (int id : {kAll, kEach, kObjects, kManage}) EXPECT_FALSE(Visible(frame, id)) << id;
        RECT client{};
        GetClientRect(frame, &client);
        const RECT tabs = Place(frame, GetDlgItem(frame, kTab));
        const RECT ok = Place(frame, GetDlgItem(frame, IDOK));
        RECT margin{7, 7, 7, 7};
        MapDialogRect(frame, &margin);
        EXPECT_EQ(tabs.top, margin.top) << "the tabs start where the mode buttons stood";
        EXPECT_GT(ok.top, tabs.bottom);
        EXPECT_LE(ok.bottom, client.bottom);
        EXPECT_LT(client.bottom - ok.bottom, margin.top) << "no band below the buttons either";
        const ColorAdjustSlots &slots = sheet.work().colorAdjust;
        ASSERT_TRUE(HWND(slots.hColAdjPage147));
        ASSERT_TRUE(HWND(slots.hColAdjPage149));
        EXPECT_GT(Place(frame, slots.hColAdjPage147).top, tabs.top);
        EXPECT_EQ(Place(slots.hColAdjPage147, GetDlgItem(slots.hColAdjPage147, 1733)).top -
                      Place(slots.hColAdjPage147, GetDlgItem(slots.hColAdjPage147, 1452)).top,
                  Place(slots.hColAdjPage147, GetDlgItem(slots.hColAdjPage147, 1734)).top -
                      Place(slots.hColAdjPage147, GetDlgItem(slots.hColAdjPage147, 1458)).top)
            << "a row moves whole";
        RECT row{0, 7, 0, 9};
        MapDialogRect(slots.hColAdjPage147, &row);
        EXPECT_LE(Place(slots.hColAdjPage147, GetDlgItem(slots.hColAdjPage147, 1452)).top, row.bottom)
            << "brightness stands where the matching type stood";
        EXPECT_LE(Place(slots.hColAdjPage149, GetDlgItem(slots.hColAdjPage149, 1748)).top, row.bottom + 1)
            << "the screen stands where the gray compensation stood";
        Picture(frame, "color_adjust_146_black_only");
      },
      IDCANCEL);
  EXPECT_TRUE(seen);
}

TEST_F(Frame, AnInvalidPageKeepsTabModeAndDialog) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  sheet.settings().ColorAdjustMFP.nMatchSettings = 0;
  for (int i = 0; i < 3; ++i) ui::AnswerMessageBox(IDOK);  // the page's range message at each refusal
  INT_PTR r = Run(
      sheet,
      [&](HWND frame) {
        HWND page = sheet.work().colorAdjust.hColAdjPage147;
        ASSERT_TRUE(page);
        SetDlgItemTextW(page, 1453, u"x");  // brightness no number
        ui::ClickTab(GetDlgItem(frame, kTab), 1);
        EXPECT_EQ(SendDlgItemMessageW(frame, kTab, TCM_GETCURSEL, 0, 0), 0) << "tab kept";
        EXPECT_TRUE(IsWindowVisible(page));
        ui::Click(GetDlgItem(frame, kEach));
        EXPECT_EQ(+sheet.settings().ColorAdjustMFP.nMatchSettings, 0) << "mode kept";
        EXPECT_EQ(IsDlgButtonChecked(frame, kAll), static_cast<UINT>(BST_CHECKED));
        ui::Click(GetDlgItem(frame, IDOK));
        EXPECT_TRUE(IsWindow(frame)) << "OK refused";
        // A valid value lets the tab change and OK end the dialog.
        SetDlgItemTextW(page, 1453, u"3");
        ui::ClickTab(GetDlgItem(frame, kTab), 2);
        EXPECT_EQ(SendDlgItemMessageW(frame, kTab, TCM_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(+sheet.work().colorAdjust.nColAdjCurPage, 149);
        EXPECT_FALSE(IsWindowVisible(page));
      },
      IDOK);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(ui::MessageBoxes().size(), 3u);
}

TEST_F(Frame, OtherHostWithProfilesShowsProfilePagesAndManageButton) {
  SheetOptions o;
  o.model = u"VX-C3020";
  o.otherHost = true;
  Sheet sheet(o);
  ASSERT_TRUE(sheet.ready());
  sheet.settings().ColorAdjustMFP.nMatchSettings = 0;
  const INT_PTR r = Run(
      sheet,
      [&](HWND frame) {
        EXPECT_TRUE(Visible(frame, kManage));
        const std::vector<std::u16string> tabs = Tabs(frame);
        const auto profiles = std::find(tabs.begin(), tabs.end(), u"Color Profiles");
        ASSERT_NE(profiles, tabs.end());
        EXPECT_EQ(std::find(tabs.begin(), tabs.end(), u"Color Balance"), tabs.end());
        // The picture shows the profiles page itself.
        const int at = static_cast<int>(profiles - tabs.begin());
        ui::ClickTab(GetDlgItem(frame, kTab), at);
        EXPECT_EQ(SendDlgItemMessageW(frame, kTab, TCM_GETCURSEL, 0, 0), at);
        Picture(frame, "color_adjust_146_profiles");
      },
      IDOK);
  EXPECT_EQ(r, IDOK);
}

}  // namespace
