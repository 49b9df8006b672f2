// Gradient fills, long pattern blocks, page boundaries and the blit rules
// that decide whether anything is drawn.
#include <gtest/gtest.h>

#include <random>

#include "ddi_entries.h"
#include "gfx/gfx_brush.h"
#include "gfx/gfx_path.h"
#include "gfx_fixture.h"
#include "vx/ddi.h"

namespace vx::render {
namespace {

using test::CountOp;
using test::GfxPdev;
using test::Ops;

// Checks drawing calls whose result depends on clipping, size or what came earlier on the page:
// gradients, a large pattern brush, a page change and special blits. The tests draw on the
// fixture's surface, take the stream and count or inspect its operators; some also render it and
// sample pixels with At, which drops the top byte to leave 0xRRGGBB. Some calls are repeated on
// purpose, because the driver remembers the clip, the pen and whether the page has been drawn on.
uint32_t At(const pxl::Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; }

// COLOR16 channels are 16 bits wide, so each 8-bit value moves to the high byte: 255 becomes
// 0xFF00.
TRIVERTEX Vertex(LONG x, LONG y, COLORREF c) {
  return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) << 8), static_cast<COLOR16>(GetGValue(c) << 8),
                   static_cast<COLOR16>(GetBValue(c) << 8), 0};
}

TEST(GfxGradient, RectangleGradientIsOneClippedImage) {
  GfxPdev p;
  TRIVERTEX v[2] = {Vertex(300, 400, RGB(255, 0, 0)), Vertex(400, 450, RGB(0, 0, 255))};
  const TRIVERTEX copy[2] = {v[0], v[1]};
  GRADIENT_RECT rect{0, 1};
  RECTL ext{300, 400, 400, 450};
  POINTL dither{0, 0};
  ASSERT_TRUE(DrvGradientFill(&p.so, nullptr, nullptr, v, 2, &rect, 1, &ext, &dither, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(std::memcmp(v, copy, sizeof v), 0);  // GDI's vertices are left as they were
  EXPECT_EQ(ext.left, 300);
  const auto bytes = p.Take();
  size_t images = 0;
  for (const auto& o : Ops(bytes)) {
    if (o.code == xlop::BeginImage) {
      ++images;
      EXPECT_EQ(o.Get(pxl::attr::DestinationSize)->v, (std::vector<double>{100, 50}));
    }
    // The left edge of 300 picks out the gradient's own clip path from any other rectangle path in
    // the stream.
    if (o.code == xlop::RectanglePath && o.Get(pxl::attr::BoundingBox)->v[0] == 300) {
      EXPECT_EQ(o.Get(pxl::attr::BoundingBox)->v, (std::vector<double>{300, 400, 400, 450}));
    }
  }
  EXPECT_EQ(images, 1u);
  EXPECT_EQ(CountOp(bytes, xlop::SetClipReplace), 1u);
  const pxl::Image img = test::RenderPage(bytes);
  const uint32_t left = At(img, 302, 425), right = At(img, 397, 425);
  // Two pixels into 100, red has fallen by about 2 percent, to about 250, well above 0xE0; x = 397
  // mirrors this for blue.
  EXPECT_GT(left >> 16, 0xE0u);
  EXPECT_LT(left & 0xFF, 0x20u);
  EXPECT_GT(right & 0xFF, 0xE0u);
  EXPECT_EQ(At(img, 350, 455), 0xFFFFFFu);
}

// A shading extended far past the page (as documents' axial shadings are)
// renders only the part on the surface: the image is the page's size, not
// the vertices' box.
TEST(GfxGradient, VerticesFarPastThePageRenderOnlyThePage) {
  GfxPdev p;
  const LONG far = 40000000;
  // The box is 80,000,000 units on a side, still within a LONG, against a surface of 4960 by 7016.
  TRIVERTEX v[2] = {Vertex(-far, -far, RGB(255, 0, 0)), Vertex(far, far, RGB(0, 0, 255))};
  GRADIENT_RECT rect{0, 1};
  RECTL ext{-far, -far, far, far};
  POINTL dither{0, 0};
  ASSERT_TRUE(DrvGradientFill(&p.so, nullptr, nullptr, v, 2, &rect, 1, &ext, &dither, GRADIENT_FILL_RECT_H));
  size_t images = 0;
  for (const auto& o : Ops(p.Take()))
    if (o.code == xlop::BeginImage) {
      ++images;
      EXPECT_EQ(o.Get(pxl::attr::DestinationSize)->v,
                (std::vector<double>{static_cast<double>(p.so.sizlBitmap.cx), static_cast<double>(p.so.sizlBitmap.cy)}));
    }
  EXPECT_EQ(images, 1u);
}

TEST(GfxGradient, TriangleIsClippedToItsOutlineAndTheNextClipIsWrittenAgain) {
  GfxPdev p;
  TRIVERTEX v[3] = {Vertex(100, 100, RGB(0, 0, 0)), Vertex(200, 100, RGB(0, 0, 0)), Vertex(100, 200, RGB(0, 0, 0))};
  GRADIENT_TRIANGLE tri{0, 1, 2};
  RECTL ext{100, 100, 200, 200};
  POINTL dither{0, 0};
  CLIPOBJ* co = EngCreateClip();
  ddi::ClipOf(co)->SetRects({RECTL{0, 0, 500, 500}}, RECTL{0, 0, 1000, 1000});
  BRUSHOBJ bo{};
  bo.iSolidColor = 0;
  // A rectangle through the same clip first, so the clip is remembered.
  RECTL r{0, 0, 10, 10};
  ASSERT_TRUE(DrvBitBlt(&p.so, nullptr, nullptr, co, nullptr, &r, nullptr, nullptr, &bo, nullptr, 0xF0F0));
  ASSERT_TRUE(DrvGradientFill(&p.so, co, nullptr, v, 3, &tri, 1, &ext, &dither, GRADIENT_FILL_TRIANGLE));
  // Same clip as the first blit, but the gradient has put its own clip in between. Were the
  // remembered clip still taken as current, this rectangle would be limited to the triangle.
  ASSERT_TRUE(DrvBitBlt(&p.so, nullptr, nullptr, co, nullptr, &r, nullptr, nullptr, &bo, nullptr, 0xF0F0));
  const auto bytes = p.Take();
  EXPECT_GE(CountOp(bytes, xlop::SetClipRectangle), 3u);  // before, inside the gradient, and again after
  const pxl::Image img = test::RenderPage(bytes);
  // The slanted edge runs along x + y = 300: 120 + 120 lies inside it, 190 + 190 beyond.
  EXPECT_EQ(At(img, 120, 120), 0x000000u);  // inside the triangle
  EXPECT_EQ(At(img, 190, 190), 0xFFFFFFu);  // inside the extents, outside the triangle
  EngDeleteClip(co);
}

TEST(GfxGradient, WithoutDitherOriginGdiDoesTheWork) {
  GfxPdev p;
  TRIVERTEX v[2] = {Vertex(0, 0, 0), Vertex(10, 10, 0)};
  GRADIENT_RECT rect{0, 1};
  RECTL ext{0, 0, 10, 10};
  // Only the empty stream is checked; the return value is left unread.
  DrvGradientFill(&p.so, nullptr, nullptr, v, 2, &rect, 1, &ext, nullptr, GRADIENT_FILL_RECT_H);
  EXPECT_TRUE(p.Take().empty());
}

TEST(GfxPatterns, BlocksBeyondSixteenBitsKeepTheirWholeLength) {
  // 8,000 pixels of noise at 8 bits: 8 rows a block, each row growing when encoded.
  const LONG w = 8000, h = 9;
  // Eight raw rows take 64,000 bytes, just under 65,535, so it is the growth in encoding that
  // pushes the block past 16 bits. The ninth row is there to need a second block.
  auto pat = ddi::NewBitmap(w, h, BMF_8BPP, true);
  std::mt19937 rng(5);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) pat->Set(x, y, rng() & 0xFF);
  std::vector<ULONG> table(256);
  for (ULONG i = 0; i < 256; ++i) table[i] = i * 0x010101;
  XLATEOBJ xo{};
  xo.flXlate = XO_TABLE;
  xo.cEntries = 256;
  xo.pulXlate = table.data();
  GfxPdev p;
  ddi::BrushObj b;
  // In GDI this value marks a brush that is not a solid colour, so the realized pattern is used.
  b.bo.iSolidColor = 0xFFFFFFFF;
  ASSERT_TRUE(DrvRealizeBrush(&b.bo, &p.so, &pat->so, nullptr, &xo, 6));
  ASSERT_EQ(Gfx_SetBrush(p.get(), &b.bo, 0), 1);
  const auto bytes = p.Take();
  std::vector<uint32_t> lengths;
  std::vector<double> heights;
  for (const auto& o : Ops(bytes))
    if (o.code == xlop::ReadRastPattern) {
      lengths.push_back(o.dataLength);
      heights.push_back((*o.Get(pxl::attr::BlockHeight))[0]);
    }
  ASSERT_EQ(heights, (std::vector<double>{8, 1}));
  EXPECT_GT(lengths[0], 65535u);
  EXPECT_EQ(CountOp(bytes, xlop::EndRastPattern), 1u);
}

TEST(GfxPages, ANewPageForgetsTheStateAndTheClip) {
  GfxPdev p;
  XL_SetPenWidth(p.get(), 7);
  CLIPOBJ* co = EngCreateClip();
  ddi::ClipOf(co)->SetRects({RECTL{10, 10, 20, 20}}, RECTL{0, 0, 100, 100});
  Gfx_SetClipForDrawing(p.get(), co);
  p->gfx.markFlags = kMarkRectangle;
  // Drops the first page's output, so the counts below cover the second page alone.
  p.Take();
  // Raising this count is the only sign of a new page here; without it the same width and clip
  // would already be known and need no writing.
  ++p->pagesInJob;  // the next page
  XL_SetPenWidth(p.get(), 7);
  Gfx_SetClipForDrawing(p.get(), co);
  const auto bytes = p.Take();
  EXPECT_EQ(CountOp(bytes, xlop::SetPenWidth), 1u);
  EXPECT_EQ(CountOp(bytes, xlop::SetClipRectangle), 1u);
  EXPECT_EQ(p->gfx.markFlags, 0u);
  EngDeleteClip(co);
}

TEST(GfxBlt, CopyBitsFromTheDeviceErasesAndPresentationBackgroundsAreDropped) {
  GfxPdev p;
  auto target = ddi::NewBitmap(20, 20, BMF_24BPP, true);
  auto dev = ddi::NewBitmap(20, 20, BMF_24BPP, true);
  dev->so.iType = STYPE_DEVICE;
  // A black pixel on the target, so that the white found there afterwards proves the erase.
  target->Set(5, 5, 0);
  RECTL r{0, 0, 20, 20};
  POINTL pt{0, 0};
  EXPECT_TRUE(DrvCopyBits(&target->so, &dev->so, nullptr, nullptr, &r, &pt));
  EXPECT_EQ(target->Get(5, 5), 0xFFFFFFu);

  auto& dm = p->settings.docDMode.oemDev;
  const char16_t name[] = u"powerpnt.exe";
  std::memcpy(dm.szHostExeName, name, sizeof name);
  dm.bPPTRmvWhiteBkg = 1;
  dm.dwHostMajorVersion = 14;
  BRUSHOBJ white{};
  white.iSolidColor = 0xFFFFFF;
  RECTL page{0, 0, 100, 100};
  ASSERT_TRUE(DrvBitBlt(&p.so, nullptr, nullptr, nullptr, nullptr, &page, nullptr, nullptr, &white, nullptr, 0xF0F0));
  EXPECT_TRUE(p.Take().empty());  // the first call of the page: dropped
  ASSERT_TRUE(DrvBitBlt(&p.so, nullptr, nullptr, nullptr, nullptr, &page, nullptr, nullptr, &white, nullptr, 0xF0F0));
  EXPECT_EQ(CountOp(p.Take(), xlop::Rectangle), 1u);  // the second is drawn
  // Makes the next call the first of the page again, so the host version, 12 in place of 14, is
  // what sets it apart from the dropped call.
  p->pageDrawn = 0;
  dm.dwHostMajorVersion = 12;
  ASSERT_TRUE(DrvBitBlt(&p.so, nullptr, nullptr, nullptr, nullptr, &page, nullptr, nullptr, &white, nullptr, 0xF0F0));
  EXPECT_EQ(CountOp(p.Take(), xlop::Rectangle), 1u);
}

}  // namespace
}  // namespace vx::render
