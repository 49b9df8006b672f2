// Scroll bars drawn by the window frame: arrow buttons at both ends and a
// thumb sized by the page against the range and placed by the position;
// lists keep their bars in step with the rows they show.
#include <gtest/gtest.h>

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
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 120, nullptr,
                              nullptr, nullptr, nullptr);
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

}  // namespace
