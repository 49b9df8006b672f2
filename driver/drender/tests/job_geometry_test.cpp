// The document page's geometry in tenths of a millimetre and in dots.
#include <gtest/gtest.h>

#include <cstring>

#include "jobinfo/geometry.h"

namespace vx::render {
namespace {

OEMDEV Settings(int16_t cx, int16_t cy, OemRect16 margins, int16_t resoH, int16_t resoV) {
  OEMDEV s;
  std::memset(&s, 0, sizeof s);
  s.nPaperSize = 9;
  s.sizPaper = {cx, cy};
  s.rcMargin = margins;
  s.nResoH = resoH;
  s.nResoV = resoV;
  return s;
}

TEST(JobGeometry, DocumentPageInBothOrientations) {
  struct Case {
    const char* what;
    OEMDEV s;
    int orientation;
    PageGeometry want;
  };
  // Without a model the paper's dot margins are 0; the printable size in
  // tenths of a millimetre is the paper less the settings' margins.
  const Case cases[] = {
      {"A4 portrait at 600 dpi", Settings(2100, 2970, {42, 42, 42, 42}, 600, 600), 1,
       {2100, 2970, 2016, 2886, 4960, 7015, 4960, 7015, 0, 0}},
      {"A4 landscape", Settings(2100, 2970, {10, 20, 30, 40}, 600, 600), 2,
       {2970, 2100, 2910, 2060, 7015, 4960, 7015, 4960, 0, 0}},
      {"600 x 1200 dpi", Settings(2100, 2970, {}, 600, 1200), 1, {2100, 2970, 2100, 2970, 4960, 14031, 4960, 14031, 0, 0}},
      {"no resolution", Settings(2100, 2970, {}, 0, 600), 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageGeometry g;
    uint8_t area[16];
    std::memset(area, 0xAB, sizeof area);
    Job_GetPageGeometryRecord(&g, area, &c.s, c.orientation);
    EXPECT_EQ(std::memcmp(&g, &c.want, sizeof g), 0)
        << g.paperWidthTenthMm << " " << g.paperHeightTenthMm << " " << g.printableWidthTenthMm << " "
        << g.printableHeightTenthMm << " " << g.paperWidthPx << " " << g.paperHeightPx << " " << g.printableWidthPx
        << " " << g.printableHeightPx << " " << g.originXPx << " " << g.originYPx;
    for (uint8_t b : area) EXPECT_EQ(b, 0);
  }
}

TEST(JobGeometry, UnitConversions) {
  EXPECT_EQ(Geo_SizeDots(2100, 600), 4960);
  EXPECT_EQ(Geo_MarginDots(42, 600), 99);   // 4.2 mm rounds to 0.165 in
  EXPECT_EQ(Geo_MarginDots(42, 1200), 198);
  EXPECT_EQ(Geo_SizeDots(32767, 1200), 154804);  // no overflow of the product
}

}  // namespace
}  // namespace vx::render
