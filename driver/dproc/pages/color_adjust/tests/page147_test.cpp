// Page 147 in the test frame with scripted input: which set the page edits,
// the range checks and their message, the type-3 copies and ranges, a
// refused type change, Default and the locked sheet.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "color_adjust/color_adjust_pages.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page_frame.h"
#include "page_framework/page_framework.h"
#include "vx/ui_script.h"

namespace {

using coladj_test::PageFrame;
using coladj_test::Selected;
using coladj_test::Text;

constexpr int kType = 1744, kBrightness = 1453, kContrast = 1459, kSaturation = 1478;

void SetKind(int type) {
  ModelContext* ctx = Ctx_Current();
  ctx->devCap->bCapDlg_ColorAdjust = 1;
  ctx->devCap->nCapDlg_ColorAdjustType = type;
}

TEST(ColorAdjustPage147, EditsTheSetOfTheFramesModeAndObject) {
  struct Case {
    int mode, object, type;
    int expectedSet;  // 0 all, 1 text, 2 photo, 3 figure, -1 none
  } cases[] = {
      {0, 2, 2, 0}, {1, 0, 2, 1}, {1, 1, 2, 2}, {1, 2, 2, 3}, {1, 2, 1, -1}, {2, 0, 2, -1}, {1, 5, 2, -1},
  };
  for (const Case& c : cases) {
    PageFrame f;
    ASSERT_TRUE(f.ready());
    SetKind(c.type);
    f.SetMode(c.mode, c.object);
    OemColorAdjustMFP& m = f.settings().ColorAdjustMFP;
    OemColorMatch* sets[4] = {&m.MatchAll, &m.EachText.Match, &m.EachPhoto.Match, &m.EachEtcType2.Match};
    for (OemColorMatch* s : sets) s->nBrightness = 0, s->nType = 1;
    HWND page = f.Open(147, ColorAdjPage147_Proc);
    ASSERT_NE(page, nullptr);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " object " << c.object << " type " << c.type);
    // No current set: no type selected and nothing written.
    EXPECT_EQ(SendMessageW(f.item(page, kType), CB_GETCURSEL, 0, 0) >= 0, c.expectedSet >= 0);
    ASSERT_TRUE(vx::ui::Type(f.item(page, kBrightness), u"4"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sets[i]->nBrightness, i == c.expectedSet ? 4 : 0) << "set " << i;
    const LRESULT slider = SendMessageW(f.item(page, 1733), TBM_GETPOS, 0, 0);
    EXPECT_EQ(slider, c.expectedSet >= 0 ? 4 : 0);
  }
}

TEST(ColorAdjustPage147, ValuesOutOfRangeWaitForTheFramesCheck) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  f.SetMode(0, 0);
  f.settings().ColorAdjustMFP.MatchAll.nBrightness = 3;
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SendMessageW(f.item(page, 1733), TBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(Text(f.item(page, 1456)), u"-9");
  EXPECT_EQ(Text(f.item(page, 1457)), u"+9");

  ASSERT_TRUE(vx::ui::Type(f.item(page, kBrightness), u"12"));
  EXPECT_EQ(f.settings().ColorAdjustMFP.MatchAll.nBrightness, 3);
  EXPECT_EQ(SendMessageW(f.item(page, 1733), TBM_GETPOS, 0, 0), 3);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());

  SetFocus(f.item(page, kSaturation));
  EXPECT_EQ(SendMessageW(page, WM_COLORADJ_VALIDATE, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 0);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const auto& box = vx::ui::MessageBoxes()[0];
  EXPECT_EQ(box.caption, u"Settings");
  EXPECT_EQ(box.text, u"The value entered is not valid. Enter a brightness from -9 to +9.");
  EXPECT_TRUE(box.type & MB_ICONEXCLAMATION);
  EXPECT_EQ(GetFocus(), f.item(page, kBrightness));

  // A text cut at its first foreign character keeps its leading number.
  ASSERT_TRUE(vx::ui::Type(f.item(page, kBrightness), u"1x5"));
  EXPECT_EQ(Text(f.item(page, kBrightness)), u"1");
  EXPECT_EQ(f.settings().ColorAdjustMFP.MatchAll.nBrightness, 1);
  EXPECT_EQ(SendMessageW(page, WM_COLORADJ_VALIDATE, 0, 0), 1);
  // The slider moves the value through the spin button and the edit.
  ASSERT_TRUE(vx::ui::Slide(f.item(page, 1734), -7));
  EXPECT_EQ(Text(f.item(page, kContrast)), u"-7");
  EXPECT_EQ(f.settings().ColorAdjustMFP.MatchAll.nContrast, -7);
  // A value edit runs no constraints and tells the frame nothing.
  EXPECT_TRUE(PageFrame::Runs().size() == 1 && PageFrame::Runs()[0] == 0);
  EXPECT_EQ(PageFrame::Changed(), 0);
}

TEST(ColorAdjustPage147, TypeThreeCopiesTheTextSetAndNarrowsTheRanges) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  SetKind(3);
  f.SetMode(1, 0);
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(f.item(page, 1456)), u"-3");
  EXPECT_EQ(Text(f.item(page, 1457)), u"+3");
  for (int id : {2026, 2233, 1470, 1472, 1474, 1476, 1478, 1479}) EXPECT_FALSE(IsWindowVisible(f.item(page, id))) << id;
  // The frame's state call shows the hint icons of the rows in use only.
  ColorAdjPage147_SetState(page, f.context(), SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(f.item(page, 2231)));
  EXPECT_FALSE(IsWindowVisible(f.item(page, 2233)));

  ASSERT_TRUE(vx::ui::Type(f.item(page, kBrightness), u"2"));
  const OemColorAdjustMFP& m = f.settings().ColorAdjustMFP;
  EXPECT_EQ(m.EachText.Match.nBrightness, 2);
  EXPECT_EQ(m.EachPhoto.Match.nBrightness, 2);
  EXPECT_EQ(m.EachEtcType2.Match.nBrightness, 2);
  ASSERT_TRUE(vx::ui::Type(f.item(page, kContrast), u"4"));  // beyond +3
  EXPECT_EQ(m.EachText.Match.nContrast, 0);

  // A refused type change puts back every field it wrote, the copies too.
  ASSERT_TRUE(vx::ui::Type(f.item(page, kContrast), u"1"));
  const BYTE before = m.EachText.Match.nType;
  const int other = before == 0 ? 1 : 0;
  f.Refuse(kType, 101);
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kType), other));
  EXPECT_EQ(m.EachText.Match.nType, before);
  EXPECT_EQ(m.EachPhoto.Match.nType, before);
  EXPECT_EQ(m.EachEtcType2.Match.nType, before);
  EXPECT_EQ(PageFrame::Changed(), 0);
  // Accepted, the type goes to all three and the frame hears of it.
  f.Refuse(kType, kCstCompleted);
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kType), other));
  EXPECT_EQ(m.EachPhoto.Match.nType, other);
  EXPECT_EQ(m.EachEtcType2.Match.nType, other);
  EXPECT_EQ(PageFrame::Changed(), 1);
  EXPECT_GE(PageFrame::FrameUpdates(), 2);
}

TEST(ColorAdjustPage147, TypeChangeWithAnInvalidValueKeepsTheStoredType) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  f.SetMode(0, 0);
  f.settings().ColorAdjustMFP.MatchAll.nType = 0;
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  const std::u16string stored = Selected(f.item(page, kType));
  ASSERT_TRUE(vx::ui::Type(f.item(page, kContrast), u"-"));
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kType), 2));
  EXPECT_EQ(f.settings().ColorAdjustMFP.MatchAll.nType, 0);
  EXPECT_EQ(Selected(f.item(page, kType)), stored);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"contrast"), std::u16string::npos);
  EXPECT_EQ(GetFocus(), f.item(page, kContrast));
}

TEST(ColorAdjustPage147, DefaultFollowsTheFramesObjectList) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  f.SetMode(1, 1);
  f.settings().ColorAdjustMFP.EachPhoto.Match.nSaturation = 5;
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  // Nothing selected in the object list: nothing changes, the frame still
  // updates.
  f.SelectObject(-1);
  const int updates = PageFrame::FrameUpdates();
  ASSERT_TRUE(vx::ui::Click(f.item(page, 1032)));
  EXPECT_EQ(f.settings().ColorAdjustMFP.EachPhoto.Match.nSaturation, 5);
  EXPECT_EQ(PageFrame::Changed(), 0);
  EXPECT_EQ(PageFrame::FrameUpdates(), updates + 1);
  // The photo selected: its set goes back to the defaults.
  f.SelectObject(1);
  ASSERT_TRUE(vx::ui::Click(f.item(page, 1032)));
  EXPECT_EQ(f.settings().ColorAdjustMFP.EachPhoto.Match.nSaturation, 0);
  EXPECT_EQ(Text(f.item(page, kSaturation)), u"0");
  EXPECT_EQ(PageFrame::Changed(), 1);
}

TEST(ColorAdjustPage147, LockedSheetDisablesEveryValueControl) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  f.LockSheet();
  ColorAdjPage147_SetState(page, f.context(), SW_SHOW);
  for (int id : {1744, 1733, 1453, 1454, 1734, 1459, 1472, 1478, 1032}) EXPECT_FALSE(IsWindowEnabled(f.item(page, id))) << id;
  EXPECT_TRUE(IsWindowVisible(f.item(page, 2231)));
  ColorAdjPage147_SetState(page, f.context(), SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(f.item(page, 2231)));
}

// The page keeps its hint icons' places, so that a hint shows its icon where
// the template put it rather than in an empty spot.
TEST(ColorAdjustPage147, HintIconsKeepTheirPlaces) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  for (HintRecord *r = Ctx_HintRecords(Ctx_Current()); r && r->controlId; ++r)
    r->state[0] = r->state[1] = r->state[2] = r->state[3] = 0;
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  int icons = 0;
  for (const HintRecord *r = Ctx_HintRecords(Ctx_Current()); r && r->controlId; ++r) {
    if (r->controlId != 2231 && r->controlId != 2232 && r->controlId != 2233 && r->controlId != 2281) continue;
    if (!GetDlgItem(page, r->controlId)) continue;
    ++icons;
    EXPECT_GT(r->state[2] - r->state[0], 0) << r->controlId;
    EXPECT_GT(r->state[3] - r->state[1], 0) << r->controlId;
  }
  EXPECT_GT(icons, 0);
}

TEST(ColorAdjustPage147, SamplesShowTheirValueAndThePageIsPictured) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  f.SetMode(0, 0);
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  // The brightness sample painted at 0 and at +9 differs; the saturation
  // sample does not follow brightness.
  // The pixels of one control, cut from the frame's picture.
  auto paint = [&](int id) {
    HWND control = f.item(page, id);
    HBITMAP b = vx::ui::PaintWindow(control);
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetAncestor(control, GA_ROOT), reinterpret_cast<POINT*>(&r), 2);
    std::vector<COLORREF> px;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) px.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return px;
  };
  const auto brightness0 = paint(2024), saturation0 = paint(2026);
  ASSERT_TRUE(vx::ui::Type(f.item(page, kBrightness), u"9"));
  EXPECT_NE(paint(2024), brightness0);
  EXPECT_EQ(paint(2026), saturation0);
  ASSERT_TRUE(vx::ui::Type(f.item(page, kSaturation), u"-9"));
  EXPECT_NE(paint(2026), saturation0);
  EXPECT_TRUE(f.Picture("page147"));
}

TEST(ColorAdjustPages, ComboItemsOfTwentyOrLessDrawSixteenHigh) {
  PageFrame f;
  ASSERT_TRUE(f.ready());
  HWND page = f.Open(147, ColorAdjPage147_Proc);
  ASSERT_NE(page, nullptr);
  for (auto [in, out] : {std::pair{20u, 16u}, std::pair{21u, 21u}, std::pair{8u, 16u}}) {
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_COMBOBOX;
    m.CtlID = kType;
    m.itemHeight = in;
    SendMessageW(page, WM_MEASUREITEM, kType, reinterpret_cast<LPARAM>(&m));
    EXPECT_EQ(m.itemHeight, out);
  }
  MEASUREITEMSTRUCT other{};
  other.CtlID = kBrightness;
  other.itemHeight = 20;
  SendMessageW(page, WM_MEASUREITEM, kBrightness, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(other.itemHeight, 20u);
}

}  // namespace
