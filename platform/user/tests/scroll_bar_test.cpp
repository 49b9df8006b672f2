// Scroll bars drawn by the window frame: arrow buttons at both ends and a
// thumb sized by the page against the range and placed by the position;
// lists keep their bars in step with the rows they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "vx/gdi_surface.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

struct Thumb {
  int start = -1, length = 0;  // along the track; start -1: no thumb
};

// Reads the thumb of a window's bar from its picture: whatever along the
// middle of the track is not track colour.
Thumb ReadThumb(HWND h, bool vertical) {
  vx::gdi::Image picture;
  EXPECT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(h), picture));
  RECT wr;
  GetWindowRect(h, &wr);
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  const int bar = GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
  const int arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  const int other = GetSystemMetrics(vertical ? SM_CYHSCROLL : SM_CXVSCROLL);
  const bool both = (GetWindowLongW(h, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL);
  const int track = (vertical ? height : width) - 2 * arrow - (both ? other : 0);
  const uint32_t trackColour = Rgb(GetSysColor(COLOR_SCROLLBAR));
  Thumb t;
  for (int i = 0; i < track; ++i) {
    const int x = vertical ? width - bar / 2 - 1 : arrow + i, y = vertical ? arrow + i : height - bar / 2 - 1;
    if (picture.pixels[static_cast<size_t>(y) * picture.width + x] == trackColour) continue;
    if (t.start < 0) t.start = i;
    t.length = i - t.start + 1;
  }
  return t;
}

TEST(ScrollBar, TheThumbFollowsRangePageAndPosition) {
  // A 17 x 200 bar: arrows of 17 at each end leave a track of 166.
  struct Case {
    int min, max;
    UINT page;
    int pos;
    Thumb want;
  } cases[] = {
      {0, 99, 50, 0, {0, 83}},      // half the range shows: half the track
      {0, 99, 50, 50, {83, 83}},    // at the end of the range
      {0, 99, 50, 25, {41, 83}},    // in between, in proportion
      {0, 99, 50, 90, {83, 83}},    // past the end: held at the end
      {0, 999, 10, 0, {0, 17}},     // a tiny page: the thumb keeps its least size
      {0, 999, 10, 990, {149, 17}},
      {0, 9, 0, 9, {149, 17}},      // no page: a thumb of the least size
      {10, 19, 5, 15, {83, 83}},    // the range need not start at zero
      {0, 99, 100, 0, {}},          // everything shows: no thumb
      {0, 0, 0, 0, {}},             // an empty range: no thumb
  };
  for (bool vertical : {true, false}) {
    HWND h = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE | (vertical ? WS_VSCROLL : WS_HSCROLL), 0, 0,
                             vertical ? 40 : 200, vertical ? 200 : 40, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(h);
    for (const Case& c : cases) {
      SCROLLINFO si{sizeof si, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
      SetScrollInfo(h, vertical ? SB_VERT : SB_HORZ, &si, TRUE);
      const Thumb got = ReadThumb(h, vertical);
      EXPECT_EQ(got.start, c.want.start) << vertical << " " << c.max << "/" << c.page << "@" << c.pos;
      EXPECT_EQ(got.length, c.want.length) << vertical << " " << c.max << "/" << c.page << "@" << c.pos;
    }
    DestroyWindow(h);
  }
}

TEST(ScrollBar, AListBoxBarFollowsItsTopRow) {
  // Exactly 120 pixels tall, whatever its rows.
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0, 100,
                              120, nullptr, nullptr, nullptr, nullptr);
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  const int rows = 4 * (120 / row);  // a page is a quarter of the rows
  for (int i = 0; i < rows; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray"));
  const Thumb first = ReadThumb(list, true);
  EXPECT_EQ(first.start, 0);
  EXPECT_NEAR(first.length, (120 - 34) / 4, 1);
  SendMessageW(list, LB_SETTOPINDEX, rows - 120 / row, 0);
  const Thumb last = ReadThumb(list, true);
  EXPECT_EQ(last.start + last.length, 120 - 34);
  DestroyWindow(list);
}

// The scroll bar control: what its parent hears of a user's clicks.
std::vector<std::pair<int, int>> g_heard;  // (code, position)
LRESULT CALLBACK BarParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_VSCROLL) {
    g_heard.emplace_back(LOWORD(wp), static_cast<short>(HIWORD(wp)));
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

class ScrollBarControl : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BarParentProc;
    wc.lpszClassName = u"VxBarParent";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"VxBarParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(parent_);
    // 17 x 200: arrows of 17 at each end leave a track of 166.
    bar_ = CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 20, 10, 17, 200, parent_, nullptr,
                           nullptr, nullptr);
    ASSERT_TRUE(bar_);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 50, 25, 0};
    SetScrollInfo(bar_, SB_CTL, &si, TRUE);
    g_heard.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }
  // The thumb along the middle of the bar's track, read from its picture.
  Thumb ReadControlThumb() {
    vx::gdi::Image picture;
    EXPECT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(parent_), picture));
    const uint32_t trackColour = Rgb(GetSysColor(COLOR_SCROLLBAR));
    Thumb t;
    for (int i = 0; i < 166; ++i) {
      if (picture.pixels[static_cast<size_t>(10 + 17 + i) * picture.width + 28] == trackColour) continue;
      if (t.start < 0) t.start = i;
      t.length = i - t.start + 1;
    }
    return t;
  }
  // The colours inside the first arrow button.
  size_t ArrowColours() {
    vx::gdi::Image picture;
    EXPECT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(parent_), picture));
    std::vector<uint32_t> seen;
    for (int y = 10; y < 27; ++y)
      for (int x = 20; x < 37; ++x) {
        const uint32_t p = picture.pixels[static_cast<size_t>(y) * picture.width + x];
        if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
      }
    return seen.size();
  }
  HWND parent_ = nullptr, bar_ = nullptr;
};

// The control paints its arrows, track and thumb; disabled, its arrows are
// greyed and it shows no thumb.
TEST_F(ScrollBarControl, PaintsItsPartsAndItsGreyedState) {
  const Thumb live = ReadControlThumb();
  EXPECT_EQ(live.start, 41);
  EXPECT_EQ(live.length, 83);
  EXPECT_GE(ArrowColours(), 3u) << "face, edges and the arrow";
  vx::gdi::Image picture;
  ASSERT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(parent_), picture));
  const uint32_t arrowLive = picture.pixels[static_cast<size_t>(10 + 8) * picture.width + 28];
  EnableWindow(bar_, FALSE);
  EXPECT_EQ(ReadControlThumb().start, -1) << "no thumb while greyed";
  ASSERT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(parent_), picture));
  const uint32_t arrowGreyed = picture.pixels[static_cast<size_t>(10 + 8) * picture.width + 28];
  EXPECT_EQ(arrowLive, Rgb(GetSysColor(COLOR_BTNTEXT)));
  EXPECT_EQ(arrowGreyed, Rgb(GetSysColor(COLOR_GRAYTEXT)));
  EXPECT_FALSE(vx::ui::ClickAt(bar_, POINT{8, 8})) << "a greyed bar takes no click";
  EXPECT_TRUE(g_heard.empty());
}

// Clicks on the arrows and the track step by lines and pages; the thumb
// dragged along the track tracks the position it stands for.
TEST_F(ScrollBarControl, ClicksAndDragsTellTheParent) {
  using Heard = std::vector<std::pair<int, int>>;
  const struct {
    POINT from, to;
    Heard want;
  } cases[] = {
      {{8, 8}, {8, 8}, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
      {{8, 192}, {8, 192}, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {{8, 30}, {8, 30}, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
      {{8, 170}, {8, 170}, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      // The thumb (41..123 along the track) taken at its top and moved to
      // the track's end: the last position, 50.
      {{8, 17 + 41}, {8, 17 + 83 + 40}, {{SB_THUMBTRACK, 50}, {SB_THUMBPOSITION, 25}, {SB_ENDSCROLL, 0}}},
      // Moved half way back up.
      {{8, 17 + 41}, {8, 17 + 20}, {{SB_THUMBTRACK, 12}, {SB_THUMBPOSITION, 25}, {SB_ENDSCROLL, 0}}},
  };
  for (const auto& c : cases) {
    g_heard.clear();
    EXPECT_TRUE(vx::ui::DragAt(bar_, c.from, c.to));
    EXPECT_EQ(g_heard, c.want) << c.from.y << " to " << c.to.y;
  }
  g_heard.clear();
  SetFocus(bar_);
  EXPECT_TRUE(vx::ui::PressKey(bar_, VK_NEXT));
  EXPECT_EQ(g_heard, (Heard{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

}  // namespace
