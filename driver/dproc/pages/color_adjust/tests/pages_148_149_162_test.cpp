// Pages 148 (colour balance), 149 (gray compensation, screen, smoothing)
// and 162 (the figure object's borrowed settings) in the test frame.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "color_adjust/color_adjust_pages.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page_frame.h"
#include "vx/ui_script.h"

namespace {

using coladj_test::PageFrame;
using coladj_test::Selected;
using coladj_test::Text;

// Drives three dialog pages with simulated typing, sliding and picking, then compares the live
// settings, the controls and the frame's counters. Each test builds a PageFrame first, because
// SetKind writes into the capabilities of the current model; mode, object and starting values are
// then set, usually before the page is opened. Mode 0 edits the settings for all objects, mode 1
// those of one object: 0 text, 1 photo, 2 figure. The counters are static members of PageFrame,
// and the tests count on them being zero when a frame has just been built.
void SetKind(int type) {
  ModelContext* ctx = Ctx_Current();
  ctx->devCap->bCapDlg_ColorAdjust = 1;
  ctx->devCap->nCapDlg_ColorAdjustType = type;
}

TEST(ColorAdjustPage148, BalanceRowsStoreValidNumbersOnly) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  f.SetMode(1, 1);
  HWND page = f.Open(148, ColorAdjPage148_Proc);
  ASSERT_NE(page, nullptr);
  // A reference into the live settings, so each check below reads what the page has stored by
  // then.
  const OemColorBalance& photo = f.settings().ColorAdjustMFP.EachPhoto.Balance;
  // Cyan: "5" then a letter keeps 5.
  ASSERT_TRUE(vx::ui::Type(f.item(page, 1756), u"5a"));
  EXPECT_EQ(Text(f.item(page, 1756)), u"5");
  EXPECT_EQ(photo.nCyan, 5);
  // 1755 is the slider beside the edit 1756: a number accepted in the edit has to move it as well.
  EXPECT_EQ(SendMessageW(f.item(page, 1755), TBM_GETPOS, 0, 0), 5);
  // Magenta: a lone minus stores nothing and leaves the slider.
  ASSERT_TRUE(vx::ui::Slide(f.item(page, 1760), 2));
  // Starting from 2 gives the lone minus something to spoil; with 0 here, a stray write of 0 would
  // go unnoticed.
  EXPECT_EQ(photo.nMagenta, 2);
  ASSERT_TRUE(vx::ui::Type(f.item(page, 1761), u"-"));
  EXPECT_EQ(photo.nMagenta, 2);
  EXPECT_EQ(SendMessageW(f.item(page, 1760), TBM_GETPOS, 0, 0), 2);
  // Yellow: 12 fits the edit but not the range; the frame's check names it.
  ASSERT_TRUE(vx::ui::Type(f.item(page, 1761), u"1"));
  // Magenta has just been given a valid 1, so yellow is the one bad entry left and the single
  // message must be about it.
  ASSERT_TRUE(vx::ui::Type(f.item(page, 1771), u"12"));
  EXPECT_EQ(photo.nYellow, 0);
  // The focus is parked on another control first, so finding it on 1771 afterwards proves that the
  // check moved it there.
  SetFocus(f.item(page, 1032));
  EXPECT_EQ(SendMessageW(page, WM_COLORADJ_VALIDATE, 0, 0), 0);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"The value entered is not valid. Enter a yellow balance from -9 to +9.");
  EXPECT_EQ(GetFocus(), f.item(page, 1771));
  // The other objects' balance is untouched, and no change notice went out.
  EXPECT_EQ(f.settings().ColorAdjustMFP.EachText.Balance.nCyan, 0);
  EXPECT_EQ(PageFrame::Changed(), 0);
  // Only the result of writing the picture is tested; no pixels are compared.
  EXPECT_TRUE(f.Picture("page148"));
}

TEST(ColorAdjustPage148, FigureWithoutItsOwnSetShowsAndStoresNothing) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  // Type 1 leaves the figure (object 2) without its own set, so the slider has no group to write
  // to.
  SetKind(1);
  f.SetMode(1, 2);
  HWND page = f.Open(148, ColorAdjPage148_Proc);
  ASSERT_NE(page, nullptr);
  // A full copy taken after opening, so that only the slider move can make a difference, in
  // whichever field.
  const OEMDEV before = f.settings();
  ASSERT_TRUE(vx::ui::Slide(f.item(page, 1483), 6));
  EXPECT_EQ(memcmp(&before, &f.settings(), sizeof before), 0);
  EXPECT_EQ(SendMessageW(page, WM_COLORADJ_VALIDATE, 0, 0), 1);
}

TEST(ColorAdjustPage148, DefaultEqualToTheSettingsSendsNoNotice) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  f.SetMode(0, 0);
  HWND page = f.Open(148, ColorAdjPage148_Proc);
  ASSERT_NE(page, nullptr);
  // Opening the page may already have updated the frame, so the click is measured against this
  // count.
  const int updates = PageFrame::FrameUpdates();
  ASSERT_TRUE(vx::ui::Click(f.item(page, 1032)));
  EXPECT_EQ(PageFrame::Changed(), 0);
  EXPECT_EQ(PageFrame::Runs().size(), 0u);
  EXPECT_EQ(PageFrame::FrameUpdates(), updates + 1);
  // Written past the page, so no notice or run is counted for it; Default then has one difference
  // to undo, 4 back to 0.
  f.settings().ColorAdjustMFP.BalanceAll.nBlack = 4;
  ASSERT_TRUE(vx::ui::Click(f.item(page, 1032)));
  EXPECT_EQ(f.settings().ColorAdjustMFP.BalanceAll.nBlack, 0);
  EXPECT_EQ(PageFrame::Changed(), 1);
  EXPECT_EQ(PageFrame::Runs().size(), 1u);
}

TEST(ColorAdjustPage149, CombosEditTheTargetGroup) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  f.SetMode(1, 1);
  // Set before the page opens, since the first check expects the combo to show this stored value.
  f.settings().ColorAdjustMFP.EachPhoto.Others.nScreen = 2;
  HWND page = f.Open(149, ColorAdjPage149_Proc);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Selected(f.item(page, 1748)), u"Resolution");
  EXPECT_FALSE(IsWindowVisible(f.item(page, 3571)));
  ASSERT_TRUE(vx::ui::Pick(f.item(page, 1748), 3));
  EXPECT_EQ(f.settings().ColorAdjustMFP.EachPhoto.Others.nScreen, 3);
  EXPECT_EQ(PageFrame::Changed(), 1);
  // A refused choice goes back.
  f.Refuse(1748, 100);
  ASSERT_TRUE(vx::ui::Pick(f.item(page, 1748), 1));
  EXPECT_EQ(f.settings().ColorAdjustMFP.EachPhoto.Others.nScreen, 3);
  EXPECT_EQ(Selected(f.item(page, 1748)), u"High Resolution");
  // Still 1 from the accepted choice: a refused one is not reported to the frame.
  EXPECT_EQ(PageFrame::Changed(), 1);
  // The frame's state call shows the smoothing row where it applies.
  ColorAdjPage149_SetState(page, f.context(), SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(f.item(page, 1752)));
  EXPECT_TRUE(f.Picture("page149"));
}

TEST(ColorAdjustPage149, TypeThreeGrayCompensationCopiesAndARefusalRestoresThemAll) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  SetKind(3);
  f.SetMode(1, 0);
  HWND page = f.Open(149, ColorAdjPage149_Proc);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(IsWindowVisible(f.item(page, 3571)));
  EXPECT_FALSE(IsWindowVisible(f.item(page, 1752)));
  // The frame's state call keeps the smoothing row away from the second
  // screen's place, smoothing switch on or not.
  for (int smoothing : {1, 0}) {
    // Changed while the page is open: the state call has to give the right result without the page
    // being created again.
    Ctx_Current()->devCap->bCapColAdj_Smoothing = smoothing;
    ColorAdjPage149_SetState(page, f.context(), SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(f.item(page, 1752))) << smoothing;
    EXPECT_FALSE(IsWindowVisible(f.item(page, 2221))) << smoothing;
    EXPECT_TRUE(IsWindowVisible(f.item(page, 3571))) << smoothing;
  }
  EXPECT_TRUE(f.Picture("page149_type3"));
  OemColorAdjustMFP& m = f.settings().ColorAdjustMFP;
  ASSERT_TRUE(vx::ui::Pick(f.item(page, 1777), 2));
  // The text object is being edited, yet with type 3 the one choice lands in three groups.
  EXPECT_EQ(m.EachText.Others.nPureBlack, 2);
  EXPECT_EQ(m.EachPhoto.Others.nPureBlack, 2);
  EXPECT_EQ(m.EachEtcType2.Others.nPureBlack, 2);
  f.Refuse(1777, 101);
  ASSERT_TRUE(vx::ui::Pick(f.item(page, 1777), 1));
  // The refused 1 must be gone from all three groups; putting back only the text group would leave
  // them unequal.
  EXPECT_EQ(m.EachText.Others.nPureBlack, 2);
  EXPECT_EQ(m.EachPhoto.Others.nPureBlack, 2);
  EXPECT_EQ(m.EachEtcType2.Others.nPureBlack, 2);
  // The second screen belongs to the text object.
  ASSERT_TRUE(vx::ui::Pick(f.item(page, 3571), 1));
  EXPECT_EQ(m.EachText.Others.nScreen2, 1);
}

TEST(ColorAdjustPage149, SmoothingRowFollowsTheSwitchModeAndObject) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  HWND page = f.Open(149, ColorAdjPage149_Proc);
  ASSERT_NE(page, nullptr);
  // The first four fields are the setup, `listed` is the row selected in the frame's list (-1:
  // none), and the last two are the expected state of 1752. The third and fourth cases differ only
  // in type: 2 hides and disables the row, 1 shows and enables it.
  struct Case {
    int smoothingSwitch, type, mode, object, listed;
    bool shown, enabled;
  } cases[] = {
      {1, 2, 1, 1, 1, true, true},    // the switch on
      {0, 2, 0, 1, -1, true, true},   // all objects
      {0, 2, 1, 2, 2, false, false},  // figure with its own set
      {0, 1, 1, 2, 2, true, true},    // figure borrowing another's
      {0, 1, 1, 0, 0, false, false},  // text
      {1, 2, 1, 0, 0, true, false},   // text selected in the frame: shown, not enabled
  };
  for (const Case& c : cases) {
    // Names a failing case by its digits run together: 0112 is switch 0, type 1, mode 1, object 2.
    SCOPED_TRACE(testing::Message() << c.smoothingSwitch << c.type << c.mode << c.object);
    Ctx_Current()->devCap->bCapColAdj_Smoothing = c.smoothingSwitch;
    SetKind(c.type);
    f.SetMode(c.mode, c.object);
    f.SelectObject(c.listed);
    // Hidden but enabled before each case, so that a row found shown or disabled is the work of
    // the state call and not left over from the case before.
    ShowWindow(f.item(page, 1752), SW_HIDE);
    EnableWindow(f.item(page, 1752), TRUE);
    ColorAdjPage149_SetState(page, f.context(), SW_SHOW);
    EXPECT_EQ(IsWindowVisible(f.item(page, 1752)) != 0, c.shown);
    EXPECT_EQ(IsWindowEnabled(f.item(page, 1752)) != 0, c.enabled);
  }
  ColorAdjPage149_SetState(page, f.context(), SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(f.item(page, 2221)));
}

TEST(ColorAdjustPage162, BorrowedSettingsOfTheFigure) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  SetKind(1);
  f.SetMode(0, 0);
  f.settings().ColorAdjustMFP.EachEtc.nMatchBalance = 0;  // no such option
  f.settings().ColorAdjustMFP.EachEtc.nScreenSmooth = 3;
  HWND page = f.Open(162, ColorAdjPage162_Proc);
  ASSERT_NE(page, nullptr);
  // A stored value that no row stands for leaves the combo without a selection instead of falling
  // back to the first row.
  EXPECT_EQ(SendMessageW(f.item(page, 1887), CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(Selected(f.item(page, 1889)), u"As Photo");
  EXPECT_EQ(Text(f.item(page, 1883)), u"Matching and Balance");
  ASSERT_TRUE(vx::ui::Pick(f.item(page, 1887), 1));
  // Row and stored value differ here: picking row 1 stores 2.
  EXPECT_EQ(f.settings().ColorAdjustMFP.EachEtc.nMatchBalance, 2);
  EXPECT_EQ(PageFrame::Changed(), 1);
  // Default in all-objects mode, or with the text object, copies nothing.
  ASSERT_TRUE(vx::ui::Click(f.item(page, 1032)));
  f.SetMode(1, 0);
  f.SelectObject(0);
  ASSERT_TRUE(vx::ui::Click(f.item(page, 1032)));
  EXPECT_EQ(f.settings().ColorAdjustMFP.EachEtc.nMatchBalance, 2);
  EXPECT_EQ(PageFrame::Changed(), 1);
  // With the figure selected it does.
  f.SelectObject(2);
  ASSERT_TRUE(vx::ui::Click(f.item(page, 1032)));
  // Only the list selection changed since the last click; SetMode still names object 0. Default
  // therefore goes by the selected row. The check asks only that the picked 2 is gone, without
  // fixing the default's value.
  EXPECT_NE(f.settings().ColorAdjustMFP.EachEtc.nMatchBalance, 2);
  EXPECT_EQ(PageFrame::Changed(), 2);
  EXPECT_EQ(SendMessageW(page, WM_COLORADJ_VALIDATE, 0, 0), 1);
  EXPECT_TRUE(f.Picture("page162"));
  f.LockSheet();
  // The lock is checked after a state call with SW_SHOW: showing the page must not enable its
  // controls, the Default button included.
  ColorAdjPage162_SetState(page, f.context(), SW_SHOW);
  for (int id : {1883, 1885, 1887, 1889, 1032}) EXPECT_FALSE(IsWindowEnabled(f.item(page, id))) << id;
}

}  // namespace
