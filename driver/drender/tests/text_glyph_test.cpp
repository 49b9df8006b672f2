// Texts drawn as glyph outlines: paths per glyph, point sizes, spaces that
// only move the pen, the TrueType font lookup, and the result read back.
#include <gtest/gtest.h>

#include "text/glyph_outline.h"
#include "text_fixture.h"

namespace vx::render {
namespace {

using testing::TextTest;

// A screen device context in 0.1 mm units for a 600-dpi page.
struct ScreenDc {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
  explicit ScreenDc(int heightTenthMm) {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    DeleteDC(screen);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 254, 254, nullptr);
    SetViewportExtEx(dc, 600, 600, nullptr);
    LOGFONTW lf{};
    if (Font_FindTrueType(dc, u"DejaVu Sans", FALSE, &lf)) {
      lf.lfHeight = -heightTenthMm;
      font = CreateFontIndirectW(&lf);
      old = SelectObject(dc, font);
    }
  }
  ~ScreenDc() {
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
    DeleteDC(dc);
  }
};

TEST_F(TextTest, RunOfGlyphOutlines) {
  ScreenDc s(50);  // 5 mm
  ASSERT_NE(s.font, nullptr);
  EXPECT_EQ(Glyph_LogicalToDevice(s.dc, 254), 600);
  ASSERT_EQ(Glyph_DrawRun(pdev(), s.dc, u"AB O", 4, 100, 0, 300, 300), 1);
  auto ops = Ops();
  EXPECT_EQ(Count(ops, pxl::op::PaintPath), 3u);  // the space draws nothing
  EXPECT_EQ(Count(ops, pxl::op::SetCursor), 2u + 3u + 2u);  // a cursor per contour: A 2, B 3, O 2
}

TEST_F(TextTest, SpacesMoveThePenOnly) {
  ScreenDc s(50);
  ASSERT_EQ(Glyph_DrawRun(pdev(), s.dc, u"   ", 3, 100, 0, 300, 300), 1);
  EXPECT_TRUE(out_.empty());
  EXPECT_EQ(Glyph_DrawRun(pdev(), s.dc, nullptr, 3, 100, 0, 300, 300), 0);
}

TEST_F(TextTest, PointSizeFollowsTheLargestOffset) {
  for (int height : {8, 200}) {
    SCOPED_TRACE(height);
    out_.clear();
    ScreenDc s(height);
    ASSERT_EQ(Glyph_DrawOutline(pdev(), s.dc, u'L', 100, 300, 300), 1);
    bool any = false;
    for (const auto& o : Ops()) {
      if (o.code != pxl::op::LineRelPath) continue;
      any = true;
      // 0.8 mm: offsets of a few dots; 2 cm: some beyond a signed byte.
      EXPECT_EQ((*o.Get(pxl::attr::PointType))[0], height == 8 ? 1 : 3) << pxl::DescribeOperator(o);
    }
    EXPECT_TRUE(any);
  }
}

TEST_F(TextTest, OutlineTextReadsBackWhereItWasPlaced) {
  ScreenDc s(100);  // 1 cm: about 236 dots
  ASSERT_EQ(Glyph_DrawRun(pdev(), s.dc, u"HOLD", 4, 200, 0, 600, 600), 1);
  pxl::Image img;
  std::vector<std::string> notes;
  ASSERT_TRUE(Render(&img, &notes, 150));
  // Base line at 600 + 200 dots; the letters stand above it (150 dpi: a quarter).
  EXPECT_GT(testing::DarkPixels(img, 150, 150, 450, 200), 1000);
  EXPECT_LT(testing::DarkPixels(img, 0, 205, img.width, img.height), 10);
  EXPECT_LT(testing::DarkPixels(img, 0, 0, img.width, 140), 10);
  if (const char* dir = std::getenv("VX_TEXT_PNG_DIR")) vx::gdi::WritePng(img, std::string(dir) + "/outline_run.png");
}

TEST(GlyphFont, TrueTypeFaceLookup) {
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  LOGFONTW lf{};
  ASSERT_EQ(Font_FindTrueType(screen, u"DejaVu Serif", TRUE, &lf), 1);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"DejaVu Serif");
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfWeight, 0);
  EXPECT_EQ(Font_FindTrueType(screen, u"No Such Face", FALSE, &lf), 0);
  DeleteDC(screen);
}

}  // namespace
}  // namespace vx::render
