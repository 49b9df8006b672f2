// Where tab paper texts go: the strip, its cells and the text block in a
// cell, for the three ways a sheet can lie.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "job/per_page_list.h"
#include "marks/tab_text.h"

namespace {

std::vector<uint8_t> ListWithTabPaper(std::initializer_list<int32_t> tab) {
  std::vector<uint8_t> list(kPerPageHeaderBytes, 0);
  std::memcpy(list.data() + 46, tab.begin(), tab.size() * 4);
  return list;
}

// A4 tab paper: 223 x 297 mm, strip from 210 mm, five tabs, 1 cm above and
// below, 2 mm gaps; the sheet's margins differ so each shows where it goes.
TEST(TabGeometry, StripCellsAndOffsetsPerSheetPosition) {
  const auto list = ListWithTabPaper({9, 2230, 2970, 2100, 5, 10, 10, 2, 3});
  const int32_t margins[4] = {10, 20, 30, 40};
  struct Case {
    bool portrait, side;
    TabPoint o, d, g, e, horizontal2, vertical2, step2;
  } cases[] = {
      {true, true, {170, 0}, {0, 538}, {10, 20}, {130, 0}, {2100, 1196}, {2230, 658}, {0, 558}},
      {false, true, {0, 170}, {538, 0}, {40, 10}, {0, 130}, {1774, 2100}, {2312, 2230}, {1674, 0}},
      {false, false, {0, -170}, {538, 0}, {20, -10}, {0, -130}, {1196, 130}, {658, 0}, {558, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "portrait " << c.portrait << " side " << c.side);
    TabGeometry g;
    ASSERT_TRUE(Udc_TabGeometry(list.data(), margins, 2100, c.portrait, c.side, &g));
    EXPECT_EQ(g.tw, 130);
    EXPECT_EQ(g.th, 538);
    EXPECT_EQ(g.o, c.o);
    EXPECT_EQ(g.d, c.d);
    EXPECT_EQ(g.g, c.g);
    EXPECT_EQ(g.e, c.e);
    EXPECT_EQ(Udc_TabCellOrigin(g, 2, true), c.horizontal2);
    EXPECT_EQ(Udc_TabCellOrigin(g, 2, false), c.vertical2);
    EXPECT_EQ(Udc_TabCellStep(g, 2), c.step2);
  }
}

// Paper with no tab positions, or whose spaces leave no room for a cell,
// places nothing (and never divides by the count).
TEST(TabGeometry, NoRoomForACellPlacesNothing) {
  const int32_t margins[4] = {};
  TabGeometry g;
  for (auto tab : {ListWithTabPaper({9, 2230, 2970, 2100, 0, 10, 10, 2, 3}),
                   ListWithTabPaper({9, 2230, 2970, 2100, -3, 10, 10, 2, 3}),
                   ListWithTabPaper({9, 2230, 150, 2100, 5, 10, 10, 2, 3})})
    EXPECT_FALSE(Udc_TabGeometry(tab.data(), margins, 2100, true, true, &g));
}

// The block's start in its cell (130 across, 538 along; block 300 x 60).
TEST(TabGeometry, BlockStartByPositionAndDirection) {
  const auto list = ListWithTabPaper({9, 2230, 2970, 2100, 5, 10, 10, 2, 3});
  const int32_t margins[4] = {};
  TabGeometry g;
  ASSERT_TRUE(Udc_TabGeometry(list.data(), margins, 2100, true, true, &g));
  struct Case {
    bool horizontal;
    int32_t posV, posH;
    int64_t along, across;
  } cases[] = {
      {true, 1, 1, 119, 35 + 30},   {false, 1, 1, 119, 35 - 30}, {true, 2, 2, 0, 70 + 30},
      {false, 2, 2, 238, 0 - 30},   {true, 0, 0, 238, 0 + 30},   {false, 0, 0, 0, 70 - 30},
  };
  for (const Case& c : cases) {
    const TabBlockStart s = Udc_TabBlockStart(g, c.horizontal, c.posV, c.posH, 300, 60);
    EXPECT_EQ(s.along, c.along) << c.horizontal << c.posV << c.posH;
    EXPECT_EQ(s.across, c.across) << c.horizontal << c.posV << c.posH;
  }
}

TEST(TabGeometry, PagesPerSheet) {
  OEMDEV dev{};
  EXPECT_EQ(Udc_PagesPerSheet(&dev), 1);
  dev.bNup = 1;
  const int expected[] = {1, 2, 4, 6, 9, 16, 1, 1, 1, 1};
  for (int n = 0; n < 10; ++n) {
    dev.nNup = static_cast<BYTE>(n);
    EXPECT_EQ(Udc_PagesPerSheet(&dev), expected[n]) << n;
  }
}

}  // namespace
