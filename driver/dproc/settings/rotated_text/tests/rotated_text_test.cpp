// The rotation tables, point rotation and the tiled fit test.
#include <gtest/gtest.h>

#include <memory>

#include "rotated_text/rotated_text.h"
#include "temp_sysroot.h"

namespace {

TEST(RotatedText, TablesAndRotation) {
  struct Case {
    int angle;
    int32_t cosine, sine;
  } cases[] = {
      {0, 1000000, 0},        {90, 0, 1000000},      {-90, 0, -1000000}, {180, -1000000, 0},
      {-180, -1000000, 0},    {30, 866025, 500000},  {60, 500000, 866025}, {45, 707106, 707106},
      {-45, 707106, -707106}, {540, -1000000, 0},    {-200, -939692, 342020},  // brought into -180 .. 180
      {-1000000000, Cmn_CosMillionths(-1000000000 % 360), Cmn_SinMillionths(-1000000000 % 360)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cmn_CosMillionths(c.angle), c.cosine) << c.angle;
    EXPECT_EQ(Cmn_SinMillionths(c.angle), c.sine) << c.angle;
  }
  POINT p = Cmn_RotatePoint(10, 20, 0, 50, 70);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 70);
  p = Cmn_RotatePoint(0, 0, 90, 100, 0);  // x = px·c + py·s, y = -px·s + py·c
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, -100);
  EXPECT_EQ(Cmn_RotatePoint(5, 5, 180, 15, 5).x, Cmn_RotatePoint(5, 5, -180, 15, 5).x);
  EXPECT_EQ(Cmn_FrameHalfExtentX(100, 10), 78);  // (100 + 5) × 0.75
  EXPECT_EQ(Cmn_FrameHalfExtentY(40, 3), 30);
}

TEST(RotatedText, TileLayout) {
  TEXTMETRICW tm{};
  tm.tmHeight = 40;
  tm.tmDescent = 8;
  // Angle 0, no frame: w = 100, h = 20, margins 2 × int(0.167 × 600 + 0.5) = 200.
  RotatedTiles t = Cmn_RotatedTileLayout(600, 600, &tm, 200, 0, 0, 0, 0, 0, 1000, 800);
  EXPECT_EQ(t.tileWidth, 200 + 200);
  EXPECT_EQ(t.tileHeight, 40 + 200);
  EXPECT_LE(t.firstX, 0);
  EXPECT_LE(t.firstY, 0);
  EXPECT_GT(t.rows, 0);
  EXPECT_GT(t.columns, 0);
  // A taller text widens the box to a square.
  t = Cmn_RotatedTileLayout(0, 0, &tm, 10, 0, 0, 0, 0, 0, 1000, 800);
  EXPECT_EQ(t.tileWidth, 40);
  // No extent and no resolution: no tiles.
  TEXTMETRICW flat{};
  t = Cmn_RotatedTileLayout(0, 0, &flat, 0, 0, 0, 0, 0, 0, 1000, 800);
  EXPECT_EQ(t.tileWidth, 0);
  // An area that ends before the first tile holds none.
  t = Cmn_RotatedTileLayout(600, 600, &tm, 200, 30, 2, 4, 50, 50, -5000, -5000);
  EXPECT_EQ(t.rows, 0);
  // Tiny tiles over a huge area are counted, not walked.
  t = Cmn_RotatedTileLayout(0, 0, &tm, 2, 0, 0, 0, 0, 0, 2000000000, 2000000000);
  EXPECT_GT(t.rows * t.columns, 1000000000000LL);
}

TEST(RotatedText, FitTestNeedsTheWidthsOfEveryCharacter) {
  vx::test::TempSysRoot root;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HFONT font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"SAMPLE", 6, &extent);
  struct Case {
    HDC dc;
    const char16_t* text;
    int angle, frame, areaW, areaH;
    int expected;
  } cases[] = {
      {dc, u"SAMPLE", 45, 0, 4960, 7016, 1},
      {dc, u"SAMPLE", -200, 2, 4960, 7016, 1},  // out-of-table angle: normalised
      {dc, u"", 0, 0, 4960, 7016, 1},           // empty text
      {dc, u"SAMPLE", 30, 3, -100000, -100000, 1},  // no tile in the area
      {nullptr, u"SAMPLE", 0, 0, 4960, 7016, 0},    // no ABC widths
      {dc, u"SAMPLE", 0, 0, 2000000000, 2000000000, 1},  // huge area, answered at once
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cmn_MeasureRotatedText(c.dc, 600, 600, &tm, extent.cx, c.text, c.angle, c.frame, 8, 10, 20, c.areaW,
                                     c.areaH),
              c.expected)
        << c.angle << " " << c.areaW;
  TEXTMETRICW flat{};
  EXPECT_EQ(Cmn_MeasureRotatedText(dc, 0, 0, &flat, 0, u"x", 0, 0, 0, 0, 0, 100, 100), 0);  // zero tile size
  EXPECT_EQ(Cmn_MeasureRotatedText(dc, 600, 600, nullptr, 10, u"x", 0, 0, 0, 0, 0, 100, 100), 0);
  EXPECT_EQ(Cmn_MeasureTextRun(dc, u"abc", 99), 1);  // never past the text's end
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

}  // namespace
