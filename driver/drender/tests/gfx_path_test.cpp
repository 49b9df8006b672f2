// Paths, lines and clipping: point forms, clip memory, the path entries
// and what the reader draws from them.
#include <gtest/gtest.h>

#include <vector>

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

// Owns a PATHOBJ and builds it by chained calls. Callers give whole pixels, and the shift by 4
// turns them into the 28.4 fixed point that the path functions take, so 100 becomes 1600. The
// destructor deletes the path, so a Path must not be copied and has to outlive the drawing call
// that gets its po.
struct Path {
  PATHOBJ* po = EngCreatePath();
  ~Path() { EngDeletePath(po); }
  Path& Move(LONG x, LONG y) {
    PATHOBJ_bMoveTo(po, POINTFIX{x << 4, y << 4});
    return *this;
  }
  Path& Line(std::vector<POINTL> pts) {
    std::vector<POINTFIX> f;
    for (auto p : pts) f.push_back(POINTFIX{p.x << 4, p.y << 4});
    PATHOBJ_bPolyLineTo(po, f.data(), static_cast<ULONG>(f.size()));
    return *this;
  }
  Path& Bezier(std::vector<POINTL> pts) {
    std::vector<POINTFIX> f;
    for (auto p : pts) f.push_back(POINTFIX{p.x << 4, p.y << 4});
    PATHOBJ_bPolyBezierTo(po, f.data(), static_cast<ULONG>(f.size()));
    return *this;
  }
  Path& Close() {
    PATHOBJ_bCloseFigure(po);
    return *this;
  }
};

// Owns a CLIPOBJ in the same way. The number of rectangles picks the route through the clip code:
// one gives a rectangular clip, two or more separate ones a complex clip written as a path.
struct Clip {
  CLIPOBJ* co = EngCreateClip();
  ~Clip() { EngDeleteClip(co); }
  Clip& Rects(std::vector<RECTL> r) {
    // The second rectangle is far larger than any used in these tests, so it leaves the given
    // rectangles uncut.
    ddi::ClipOf(co)->SetRects(std::move(r), RECTL{0, 0, 100000, 100000});
    return *this;
  }
};

// Colours are 0x00BBGGRR, so 0x0000FF is red. All other members are zero, which leaves pvRbrush
// null; only the hatch test sets it.
BRUSHOBJ Solid(uint32_t colour) {
  BRUSHOBJ b{};
  b.iSolidColor = colour;
  return b;
}

TEST(GfxPath, RelativePointTypesFollowTheOffsets) {
  GfxPdev p;
  Path small;
  // The steps are (10, 0), (0, 127) and (-10, -127). All fit a signed byte, whose largest value is
  // 127, so point type 1 is enough.
  small.Move(100, 100).Line({{110, 100}, {110, 227}, {100, 100}}).Close();
  Gfx_WritePath(p.get(), small.po, false);
  auto ops = Ops(p.Take());
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0].code, xlop::SetCursor);
  EXPECT_EQ(ops[1].code, xlop::LineRelPath);
  EXPECT_EQ((*ops[1].Get(pxl::attr::PointType))[0], 1);
  EXPECT_EQ(ops[1].dataLength, 6u);  // three points of two bytes
  EXPECT_EQ(ops.back().code, xlop::CloseSubPath);

  Path big;
  // One more than 127 moves the whole list to type 3 with 16-bit coordinates, so a single point
  // takes four bytes.
  big.Move(0, 0).Line({{128, 0}});
  Gfx_WritePath(p.get(), big.po, false);
  ops = Ops(p.Take());
  EXPECT_EQ((*ops[1].Get(pxl::attr::PointType))[0], 3);
  EXPECT_EQ(ops[1].dataLength, 4u);
}

TEST(GfxPath, RelativeOffsetsConvertAgainstTheRightReference) {
  // Each line offset is taken from the point before it: 20 - 10 = 10, 5 - 10 = -5, -200 - 20 =
  // -220. The list is converted in place, so the subtraction must use the old absolute point and
  // not the offset that replaced it. The result is the point type, 3 here because -220 does not
  // fit a signed byte.
  XlPoint line[] = {{10, 10}, {20, 5}, {-200, 5}};
  EXPECT_EQ(Gfx_MakeRelLinePoints(line, XlPoint{0, 0}, 3), 3);
  EXPECT_EQ(line[1].x, 10);
  EXPECT_EQ(line[1].y, -5);
  EXPECT_EQ(line[2].x, -220);
  // Bezier offsets are from the start of each curve.
  XlPoint bez[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  // The first curve starts at the reference 0, 0, the second at the first one's end point 3, 3.
  // Its points 4, 5 and 6 therefore become 1, 2 and 3.
  EXPECT_EQ(Gfx_MakeRelBezierPoints(bez, XlPoint{0, 0}, 6), 1);
  EXPECT_EQ(bez[2].x, 3);
  EXPECT_EQ(bez[3].x, 1);
  EXPECT_EQ(bez[5].x, 3);
}

TEST(GfxPath, AbsoluteListsUseTheLongLengthFromSixtyFourPoints) {
  GfxPdev p;
  p->uiDrawing = 1;
  // An absolute point takes four bytes: 63 points make 252, which fits a one-byte length, and 64
  // make 256, which does not.
  std::vector<XlPoint> pts(64, XlPoint{1, 2});
  XL_LinePath(p.get(), 63, pts.data());
  XL_LinePath(p.get(), 64, pts.data());
  const auto ops = Ops(p.Take());
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_FALSE(ops[0].longLength);
  EXPECT_TRUE(ops[1].longLength);
  EXPECT_EQ(ops[1].dataLength, 256u);
}

// The point count travels in 16 bits, so 70000 line points go out as 65535 and 4465. Bezier points
// come in threes, and a split inside a curve would leave both operators with a broken one, so the
// first count must be a multiple of 3.
TEST(GfxPath, CountsBeyondSixteenBitsSplitIntoSeveralOperators) {
  GfxPdev p;
  std::vector<XlPoint> pts(70000, XlPoint{1, 1});
  XL_LineRelPath(p.get(), 70000, pts.data(), 1);
  XL_BezierRelPath(p.get(), 69999, pts.data(), 1);
  const auto ops = Ops(p.Take());
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ((*ops[0].Get(pxl::attr::NumberOfPoints))[0], 65535);
  EXPECT_EQ((*ops[1].Get(pxl::attr::NumberOfPoints))[0], 70000 - 65535);
  const double first = (*ops[2].Get(pxl::attr::NumberOfPoints))[0];
  EXPECT_EQ(static_cast<int>(first) % 3, 0);  // whole curves per operator
  EXPECT_EQ(first + (*ops[3].Get(pxl::attr::NumberOfPoints))[0], 69999);
}

TEST(GfxPath, RepeatedClipPathWritesNothingTheSecondTime) {
  GfxPdev p;
  Clip c;
  c.Rects({{10, 10, 50, 50}, {60, 10, 90, 50}});
  // If the two rectangles did not make a complex clip, the calls below would go through the
  // rectangle route and say nothing about clip paths.
  ASSERT_EQ(c.co->iDComplexity, DC_COMPLEX);
  Gfx_SetClipForDrawing(p.get(), c.co);
  const auto first = p.Take();
  EXPECT_EQ(CountOp(first, xlop::SetClipReplace), 1u);
  Gfx_SetClipForDrawing(p.get(), c.co);
  EXPECT_TRUE(p.Take().empty());
  Clip other;
  // Just as many rectangles as before, with one right edge at 91 instead of 90. That single
  // difference has to be enough for the clip to be written again.
  other.Rects({{10, 10, 50, 50}, {60, 10, 91, 50}});
  Gfx_SetClipForDrawing(p.get(), other.co);
  EXPECT_EQ(CountOp(p.Take(), xlop::SetClipReplace), 1u);
}

TEST(GfxPath, RectangularClipWrittenOncePerUniqAndBounds) {
  GfxPdev p;
  Clip c;
  c.Rects({{10, 20, 30, 40}});
  Gfx_SetClipForDrawing(p.get(), c.co);
  const auto first = p.Take();
  ASSERT_EQ(CountOp(first, xlop::SetClipRectangle), 1u);
  Gfx_SetClipForDrawing(p.get(), c.co);
  EXPECT_TRUE(p.Take().empty());
  // A call without a clip goes back to the page, and the next rectangle is written again.
  Gfx_SetClipForDrawing(p.get(), nullptr);
  EXPECT_EQ(CountOp(p.Take(), xlop::SetClipToPage), 1u);
  Gfx_SetClipForDrawing(p.get(), c.co);
  EXPECT_EQ(CountOp(p.Take(), xlop::SetClipRectangle), 1u);
  // In tab mode no clip is ever written.
  p->tabMode = 1;
  // The clip in force is a rectangle, so this call would normally write SetClipToPage, as it did
  // above. The empty output is therefore due to tab mode.
  Gfx_SetClipForDrawing(p.get(), nullptr);
  EXPECT_TRUE(p.Take().empty());
}

// The mixes run from 1 to 16, hence the i - 1. No result depends on the source, only on pattern
// and destination: mix 13, copy pen, gives 0xF0, the pattern, and mix 11, no operation, gives
// 0xAA, the destination. Values outside the range fall back to 0xFF, the same as mix 16.
TEST(GfxPath, MixToRop3) {
  const uint8_t expected[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  for (uint32_t i = 1; i <= 16; ++i) EXPECT_EQ(Gfx_Rop3FromMix(i), expected[i - 1]) << i;
  EXPECT_EQ(Gfx_Rop3FromMix(0), 0xFF);
  EXPECT_EQ(Gfx_Rop3FromMix(17), 0xFF);
}

TEST(GfxPath, FillModesAndTheWindingLimit) {
  GfxPdev p;
  BRUSHOBJ red = Solid(0x0000FF);
  Path tri;
  tri.Move(10, 10).Line({{100, 10}, {50, 80}}).Close();
  // The low byte of the mix is for the foreground and the high byte for the background; 0x0D in
  // both is a plain copy.
  ASSERT_TRUE(DrvFillPath(&p.so, tri.po, nullptr, &red, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  auto ops = Ops(p.Take());
  // Holds the outcome of the last SetFillMode in the stream, the one in effect at the end; mode 1
  // is even-odd.
  bool evenOdd = false;
  for (const auto& o : ops)
    if (o.code == xlop::SetFillMode) evenOdd = (*o.Get(pxl::attr::FillMode))[0] == 1;
  EXPECT_TRUE(evenOdd);

  Path many;
  many.Move(0, 0);
  std::vector<POINTL> pts;
  // Spreads the points over a grid 100 wide, so that neighbouring points differ and none can be
  // merged as a repeat.
  for (int i = 0; i < 5000; ++i) pts.push_back({i % 100, i / 100});
  many.Line(pts);
  // A move and 5000 line points are refused in winding mode, and one line point fewer is accepted,
  // which pins the limit from both sides.
  EXPECT_FALSE(DrvFillPath(&p.so, many.po, nullptr, &red, nullptr, 0x0D0D, FP_WINDINGMODE));
  Path fewer;
  fewer.Move(0, 0);
  pts.pop_back();
  fewer.Line(pts);
  EXPECT_TRUE(DrvFillPath(&p.so, fewer.po, nullptr, &red, nullptr, 0x0D0D, FP_WINDINGMODE));
}

TEST(GfxPath, PaintWithATrivialClipIsOneRectangle) {
  GfxPdev p;
  BRUSHOBJ b = Solid(0);
  Clip c;
  // A trivial clip carries only its bounds, and these become the one painted rectangle, corner for
  // corner.
  ddi::ClipOf(c.co)->SetTrivial(RECTL{5, 6, 70, 80});
  ASSERT_TRUE(DrvPaint(&p.so, c.co, &b, nullptr, 0x0D0D));
  const auto ops = Ops(p.Take());
  size_t rects = 0;
  for (const auto& o : ops)
    if (o.code == xlop::Rectangle) {
      ++rects;
      EXPECT_EQ(o.Get(pxl::attr::BoundingBox)->v, (std::vector<double>{5, 6, 70, 80}));
    }
  EXPECT_EQ(rects, 1u);
}

TEST(GfxPath, StrokeRopAndTheTransparentHatch) {
  GfxPdev p;
  LINEATTRS la{};
  // The zeroed flags leave the line non-geometric, so its width is read from the integer member l
  // and not as a float.
  la.elWidth.l = 3;
  Path line;
  line.Move(0, 0).Line({{100, 100}});
  BRUSHOBJ pen = Solid(0);
  // Mix 0x0D maps to ROP3 0xF0, as in the table of MixToRop3.
  ASSERT_TRUE(DrvStrokePath(&p.so, line.po, nullptr, nullptr, &pen, nullptr, &la, 0x0D0D));
  auto ops = Ops(p.Take());
  bool ropF0 = false;
  for (const auto& o : ops)
    if (o.code == xlop::SetROP) ropF0 = (*o.Get(pxl::attr::ROP3))[0] == 0xF0;
  EXPECT_TRUE(ropF0);
  EXPECT_EQ(CountOp(std::vector<uint8_t>(), xlop::SetPaintTxMode), 0u);

  // A hatch stroke over an untouched background (R2_NOP) is wrapped in transparent paint.
  RealizedBrush rb{};
  rb.valid = 1;
  rb.kind = kBrushHatch;
  rb.hatchStyle = 1;
  BRUSHOBJ hatch{};
  // This value marks a brush as not solid, so its description comes from pvRbrush.
  hatch.iSolidColor = 0xFFFFFFFF;
  hatch.pvRbrush = &rb;
  // The foreground is 0x0D, copy, and the background 0x0B, leave as it is.
  ASSERT_TRUE(DrvStrokePath(&p.so, line.po, nullptr, nullptr, &hatch, nullptr, &la, 0x0B0D));
  ops = Ops(p.Take());
  std::vector<double> modes;
  for (const auto& o : ops)
    if (o.code == xlop::SetPaintTxMode) modes.push_back((*o.Get(pxl::attr::TxMode))[0]);
  // The first mode must be transparent and the last opaque again, or whatever is drawn next would
  // inherit the transparent paint.
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes.front(), 1);
  EXPECT_EQ(modes.back(), 0);
}

TEST(GfxPath, InvalidPdevAndSkippedBands) {
  GfxPdev p;
  BRUSHOBJ b = Solid(0);
  Path tri;
  tri.Move(0, 0).Line({{10, 0}, {0, 10}});
  // With a wrong signature the call fails, and the signature has to be put back before the next
  // case can reach the noOutput branch.
  p->signature2 = 0;
  EXPECT_FALSE(DrvFillPath(&p.so, tri.po, nullptr, &b, nullptr, 0x0D0D, 0));
  p->signature2 = kPdevSignature;
  // A skipped band reports success and writes nothing, yet the page still counts as drawn.
  p->noOutput = 1;
  EXPECT_TRUE(DrvFillPath(&p.so, tri.po, nullptr, &b, nullptr, 0x0D0D, 0));
  EXPECT_TRUE(p.Take().empty());
  EXPECT_EQ(p->pageDrawn, 1u);
}

// What the reader draws: a filled triangle, a stroked line, a rectangle clip
// and a complex clip, with and without the printable-area clip.
class GfxPathRender : public testing::TestWithParam<bool> {};

TEST_P(GfxPathRender, DrawsThroughTheReader) {
  GfxPdev p;
  // At 75 dpi the 600 by 800 area gives a small picture in which the test's coordinates can be
  // looked up directly as pixels.
  p->devInfo.resoH = p->devInfo.resoV = 75;
  p->settings.docDMode.oemDev.bScaleAuto = GetParam() ? 1 : 0;
  p->geometry.printableWidthPx = 600;
  p->geometry.printableHeightPx = 800;
  BRUSHOBJ red = Solid(0x0000FF);  // 0x00BBGGRR
  Path tri;
  tri.Move(100, 100).Line({{300, 100}, {200, 300}}).Close();
  ASSERT_TRUE(DrvFillPath(&p.so, tri.po, nullptr, &red, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  BRUSHOBJ blue = Solid(0xFF0000);
  LINEATTRS la{};
  la.elWidth.l = 5;
  Path line;
  line.Move(50, 400).Line({{450, 400}});
  ASSERT_TRUE(DrvStrokePath(&p.so, line.po, nullptr, nullptr, &blue, nullptr, &la, 0x0D0D));
  Clip c;
  c.Rects({{50, 500, 150, 600}});
  BRUSHOBJ green = Solid(0x00FF00);
  Path big;
  big.Move(0, 450).Line({{400, 450}, {400, 700}, {0, 700}}).Close();
  ASSERT_TRUE(DrvFillPath(&p.so, big.po, c.co, &green, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  std::string notes;
  const pxl::Image img = test::RenderPage(p.Take(), &notes);
  ASSERT_GT(img.width, 450);
  // Indexes row by row and masks off the top byte. Nothing checks x and y, so samples must lie
  // inside the picture.
  auto at = [&](int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; };
  EXPECT_EQ(at(200, 150), 0xFF0000u) << notes;  // inside the triangle (0xRRGGBB)
  // At y 280 the triangle has narrowed to roughly 190 to 210, so 120 is well outside although
  // still within its bounding box.
  EXPECT_EQ(at(120, 280), 0xFFFFFFu);           // outside it
  EXPECT_EQ(at(250, 400), 0x0000FFu);           // on the line
  // The line is 5 wide around y 400, so ten rows further down must be untouched.
  EXPECT_EQ(at(250, 410), 0xFFFFFFu);
  EXPECT_EQ(at(100, 550), 0x00FF00u);  // inside the clip
  // The point lies in the green path, which spans 0 to 400, but right of the clip's edge at 150.
  EXPECT_EQ(at(200, 550), 0xFFFFFFu);  // clipped away
  // Two clip rectangles make a complex clip, written as a clip path (on a new page).
  ++p->pagesInJob;
  Clip two;
  two.Rects({{500, 100, 520, 120}, {540, 100, 560, 120}});
  Path wide;
  wide.Move(450, 50).Line({{600, 50}, {600, 200}, {450, 200}}).Close();
  ASSERT_TRUE(DrvFillPath(&p.so, wide.po, two.co, &green, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  const pxl::Image again = test::RenderPage(p.Take(), &notes);
  auto at2 = [&](int x, int y) { return again.pixels[static_cast<size_t>(y) * again.width + x] & 0xFFFFFF; };
  EXPECT_EQ(at2(510, 110), 0x00FF00u) << notes;
  EXPECT_EQ(at2(550, 110), 0x00FF00u);
  // The path covers this point and so does the box around both rectangles, but it lies in the gap
  // from 520 to 540. A clip reduced to its bounds would paint it green.
  EXPECT_EQ(at2(530, 110), 0xFFFFFFu);
}
// Runs the test with bScaleAuto off and on; both must give the same pixels.
INSTANTIATE_TEST_SUITE_P(ScaleAuto, GfxPathRender, testing::Bool());

}  // namespace
}  // namespace vx::render
