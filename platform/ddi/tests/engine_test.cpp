// Engine services: surfaces, palettes and the engine's own drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vx/ddi.h"

using namespace vx::ddi;

namespace {

// Converts pixels to FIX, which counts sixteenths of a pixel, so 10.5 becomes 168. The cast drops
// finer fractions.
POINTFIX P(double x, double y) { return POINTFIX{static_cast<FIX>(x * 16), static_cast<FIX>(y * 16)}; }

// Compares raw pixel values, so `v` must be in the surface's own format: white is 0xFF on an 8 bpp
// surface and 1 on a monochrome one.
int Count(SURFOBJ* so, ULONG v) {
  Surface* s = SurfaceOf(so);
  int n = 0;
  for (int y = 0; y < so->sizlBitmap.cy; ++y)
    for (int x = 0; x < so->sizlBitmap.cx; ++x) n += s->Get(x, y) == v;
  return n;
}

// Holds a bitmap and its lock for one scope. The destructor unlocks before it deletes, the reverse
// of the constructor's order.
struct Bitmap {
  Bitmap(LONG w, LONG h, ULONG fmt = BMF_24BPP, FLONG fl = BMF_TOPDOWN) {
    // The 0 after the size is the stride argument, which leaves the row length to the engine.
    hbm = EngCreateBitmap(SIZEL{w, h}, 0, fmt, fl, nullptr);
    so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  }
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
  }
  HBITMAP hbm;
  SURFOBJ* so;
};

TEST(EngSurface, BitmapLayoutAndErase) {
  // Rows are padded to four bytes. Ten pixels take 2 bytes at 1 bpp, 10 at 8 bpp, 30 at 24 bpp and
  // 40 at 32 bpp, which gives strides of 4, 12, 32 and 40.
  struct Case {
    ULONG fmt;
    FLONG fl;
    LONG stride;
  } cases[] = {{BMF_1BPP, BMF_TOPDOWN, 4}, {BMF_8BPP, 0, 12}, {BMF_24BPP, BMF_TOPDOWN, 32}, {BMF_32BPP, 0, 40}};
  for (auto& c : cases) {
    Bitmap b(10, 5, c.fmt, c.fl);
    ASSERT_NE(b.so, nullptr);
    EXPECT_EQ(b.so->iType, STYPE_BITMAP);
    // `lDelta` is the step from one scan line to the next one down, so it is negative for
    // bottom-up bitmaps, while `cjBits` stays positive.
    EXPECT_EQ(b.so->lDelta, (c.fl & BMF_TOPDOWN) ? c.stride : -c.stride) << c.fmt;
    EXPECT_EQ(b.so->cjBits, static_cast<ULONG>(c.stride * 5));
    // Bottom-up: the first row is the last in memory.
    EXPECT_EQ(b.so->pvScan0, (c.fl & BMF_TOPDOWN) ? b.so->pvBits
                                                   : static_cast<BYTE*>(b.so->pvBits) + c.stride * 4);
    // Right and bottom are exclusive: columns 2 and 3 of rows 1 and 2, hence the four pixels
    // counted below.
    RECTL r{2, 1, 4, 3};
    ASSERT_TRUE(EngEraseSurface(b.so, &r, 0xFFFFFFFF));
    // The erase colour is cut to the width of a pixel, so the value to look for depends on the
    // format.
    EXPECT_EQ(Count(b.so, c.fmt == BMF_32BPP ? 0xFFFFFFFF : c.fmt == BMF_24BPP ? 0xFFFFFF : c.fmt == BMF_8BPP ? 0xFF : 1), 4);
  }
  // Requests that must give null: an empty size, a size needing 40,000,000,000 bytes, which does
  // not fit the 32-bit `cjBits`, an unknown format, and a lock on a handle that was not handed
  // out.
  EXPECT_EQ(EngCreateBitmap(SIZEL{0, 5}, 0, BMF_24BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap(SIZEL{100000, 100000}, 0, BMF_32BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap(SIZEL{10, 10}, 0, 99, 0, nullptr), nullptr);
  EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(0x1234)), nullptr);
}

TEST(EngSurface, PalettesAndSemaphores) {
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE mono = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  ASSERT_NE(mono, nullptr);
  // The colour is not in the palette, so the lookup has to settle on the nearest entry, white at
  // index 1.
  EXPECT_EQ(PaletteOf(mono)->FromColorRef(RGB(250, 250, 250)), 1u);
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
  HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  // RGB() puts red in the low byte, so the COLORREF is 0x332211. A PAL_BGR palette wants blue low
  // and swaps the ends; PAL_RGB below keeps the value as it is.
  EXPECT_EQ(PaletteOf(bgr)->FromColorRef(RGB(0x11, 0x22, 0x33)), 0x112233u);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  EXPECT_EQ(PaletteOf(rgb)->FromColorRef(RGB(0x11, 0x22, 0x33)), 0x332211u);
  EXPECT_TRUE(EngDeletePalette(mono));
  // The first delete ended the handle, so a second one must report failure.
  EXPECT_FALSE(EngDeletePalette(mono));
  EngDeletePalette(bgr);
  EngDeletePalette(rgb);

  HSEMAPHORE s = EngCreateSemaphore();
  EngAcquireSemaphore(s);
  EngAcquireSemaphore(s);  // the same thread may enter again
  EngReleaseSemaphore(s);
  EngReleaseSemaphore(s);
  EngDeleteSemaphore(s);
}

TEST(EngDraw, FillPathAlternateAndWinding) {
  // Two nested squares drawn the same way round: alternate leaves a hole, winding does not.
  PathObj p;
  // The outer square runs from 10 to 30 and covers 400 pixels, the inner one from 15 to 25 and
  // covers 100. Inside the inner one the winding number is 2: even, so alternate skips it, but not
  // zero, so winding fills it.
  for (double r : {10.0, 5.0}) {
    p.MoveTo(P(20 - r, 20 - r));
    p.LineTo(P(20 + r, 20 - r));
    p.LineTo(P(20 + r, 20 + r));
    p.LineTo(P(20 - r, 20 + r));
    p.Close();
  }
  p.Finish();
  BrushObj brush;
  brush.bo.iSolidColor = 0x0000FF;
  struct Case {
    FLONG mode;
    int want;
  } cases[] = {{FP_ALTERNATEMODE, 400 - 100}, {FP_WINDINGMODE, 400}};
  for (auto& c : cases) {
    Bitmap b(40, 40);
    // A MIX carries the foreground raster operation in its low byte and the background one in the
    // next byte.
    ASSERT_TRUE(EngFillPath(b.so, &p.po, nullptr, &brush.bo, nullptr, R2_COPYPEN | (R2_COPYPEN << 8), c.mode));
    EXPECT_EQ(Count(b.so, 0x0000FF), c.want) << c.mode;
  }
  // Clipped to a rectangle; a Bézier fills a curved area.
  Bitmap b(40, 40);
  ClipObj clip;
  // The clip keeps columns below 20, so 10 columns by 20 rows of the outer square remain: 200
  // pixels.
  clip.SetRects({RECTL{0, 0, 20, 40}}, RECTL{0, 0, 40, 40});
  ASSERT_TRUE(EngFillPath(b.so, &p.po, &clip.co, &brush.bo, nullptr, R2_COPYPEN, FP_WINDINGMODE));
  EXPECT_EQ(Count(b.so, 0x0000FF), 200);
  PathObj curve;
  curve.MoveTo(P(0, 40));
  // Both control points lie on row 0, but the curve climbs just to y = 10 at its middle. The area
  // under it is 3/5 of the 40 by 40 square, 960 pixels.
  curve.BezierTo(P(0, 0), P(40, 0), P(40, 40));
  curve.Close();
  curve.Finish();
  Bitmap c(40, 40);
  ASSERT_TRUE(EngFillPath(c.so, &curve.po, nullptr, &brush.bo, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
  int n = Count(c.so, 0x0000FF);
  EXPECT_GT(n, 900);   // 3/4 of the 1600 under a parabola-like arch (about 1200)
  EXPECT_LT(n, 1400);
}

TEST(EngDraw, StrokeLineAndRops) {
  Bitmap b(20, 20);
  BrushObj pen;
  pen.bo.iSolidColor = 0x123456;
  ASSERT_TRUE(EngLineTo(b.so, nullptr, &pen.bo, 0, 5, 10, 5, nullptr, R2_COPYPEN));
  EXPECT_EQ(Count(b.so, 0x123456), 10);  // the end point is not drawn
  PathObj p;
  // The half pixel puts the line on the centre of row 10. Four pixels wide, it stays clear of the
  // thin line on row 5, so the two counts add up: 10 + 16 * 4 = 74.
  p.MoveTo(P(2, 10.5));
  p.LineTo(P(18, 10.5));
  p.Finish();
  LINEATTRS la{};
  // `elWidth` is a union. With LA_GEOMETRIC the float member `e` is the one to set; the styled,
  // cosmetic lines further down set the integer `l`.
  la.fl = LA_GEOMETRIC;
  la.elWidth.e = 4;
  la.iEndCap = ENDCAP_BUTT;
  ASSERT_TRUE(EngStrokePath(b.so, &p.po, nullptr, nullptr, &pen.bo, nullptr, &la, R2_COPYPEN));
  EXPECT_GE(Count(b.so, 0x123456), 10 + 16 * 4);
  // XOR twice restores the destination.
  RECTL r{0, 0, 20, 20};
  BrushObj white;
  white.bo.iSolidColor = 0xFFFFFF;
  // 0x5A is pattern XOR destination, given for both foreground and background. It reads neither
  // source nor mask, so those arguments may be null.
  ASSERT_TRUE(EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &white.bo, nullptr, 0x5A5A));
  // XOR with all ones equals subtraction from 0xFFFFFF: 0x123456 becomes 0xEDCBA9.
  EXPECT_EQ(Count(b.so, 0xFFFFFF - 0x123456), 10 + 16 * 4);
  ASSERT_TRUE(EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &white.bo, nullptr, 0x5A5A));
  EXPECT_EQ(Count(b.so, 0x123456), 10 + 16 * 4);
}

// Wide lines end with their caps and turn with their joins: an open corner
// from (20,50) over (50,50) to (50,20), 12 pixels wide.
TEST(EngDraw, WideLinesTakeTheirCapsAndJoins) {
  PathObj p;
  p.MoveTo(P(20, 50));
  p.LineTo(P(50, 50));
  p.LineTo(P(50, 20));
  p.Finish();
  // Half the width is 6. A square cap reaches x = 14 and covers both points near the start; a
  // round one covers (16.5, 50.5) but not (15.5, 55.5), which is 7.1 away. The mitred tip lies at
  // (56, 56), while a bevel cuts from (50, 56) to (56, 50) and a round join ends 6 from the
  // corner, both short of (55.5, 55.5). A miter beyond its limit falls back to a bevel.
  struct Case {
    ULONG cap, join;
    FLOATL miterLimit;
    bool beforeStart;  // (16.5, 50.5): 3.5 pixels before the start, on the line
    bool capCorner;    // (15.5, 55.5): beside the start, past the line's side
    bool outerTip;     // (55.5, 55.5): the corner's outer tip
  } cases[] = {
      {ENDCAP_BUTT, JOIN_MITER, 10, false, false, true},
      {ENDCAP_SQUARE, JOIN_BEVEL, 10, true, true, false},
      {ENDCAP_ROUND, JOIN_ROUND, 10, true, false, false},
      {ENDCAP_BUTT, JOIN_MITER, 1.2f, false, false, false},  // a right angle needs a limit of 1.42
  };
  for (const Case& c : cases) {
    Bitmap b(80, 80);
    RECTL all{0, 0, 80, 80};
    // The pen is 0, so the ground is made white first; otherwise painted and untouched pixels
    // could not be told apart.
    EngEraseSurface(b.so, &all, 0xFFFFFF);
    BrushObj pen;
    pen.bo.iSolidColor = 0;
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.elWidth.e = 12;
    la.iEndCap = c.cap;
    la.iJoin = c.join;
    la.eMiterLimit = c.miterLimit;
    ASSERT_TRUE(EngStrokePath(b.so, &p.po, nullptr, nullptr, &pen.bo, nullptr, &la, R2_COPYPEN));
    Surface* s = SurfaceOf(b.so);
    // Names the case in a failure message, since the checks below share their lines between cases.
    SCOPED_TRACE(testing::Message() << "cap " << c.cap << " join " << c.join << " limit " << c.miterLimit);
    EXPECT_EQ(s->Get(30, 50), 0u);  // on the line
    EXPECT_EQ(s->Get(20, 50), 0u);  // the start itself
    EXPECT_EQ(s->Get(16, 50) == 0, c.beforeStart);
    EXPECT_EQ(s->Get(15, 55) == 0, c.capCorner);
    EXPECT_EQ(s->Get(55, 55) == 0, c.outerTip);
    // (50.5, 15.5) is 4.5 pixels past the end at (50, 20): within the 6 pixels of a square or
    // round cap, outside a butt end.
    EXPECT_EQ(s->Get(50, 15) == 0, c.cap != ENDCAP_BUTT);  // past the far end
  }
}

TEST(EngDraw, StyledLinesAreDashed) {
  PathObj p;
  p.MoveTo(P(0, 2));
  p.LineTo(P(32, 2));
  p.Finish();
  BrushObj pen;
  pen.bo.iSolidColor = 0x000001;
  FLOAT_LONG dash[2];
  // Four pixels on and four off make a period of 8, so a 32-pixel line has four periods and 16 lit
  // pixels. The cosmetic style uses the integer members.
  dash[0].l = 4;
  dash[1].l = 4;
  struct Case {
    FLONG fl;
    int want;
    ULONG firstPixel;
  } cases[] = {{0, 16, 0x000001}, {LA_STARTGAP, 16, 0}};
  for (auto& c : cases) {
    Bitmap b(40, 5);
    LINEATTRS la{};
    la.fl = LA_STYLED | c.fl;
    la.elWidth.l = 1;
    la.cstyle = 2;
    la.pstyle = dash;
    ASSERT_TRUE(EngStrokePath(b.so, &p.po, nullptr, nullptr, &pen.bo, nullptr, &la, R2_COPYPEN));
    EXPECT_NEAR(Count(b.so, 0x000001), c.want, 2) << c.fl;
    // Pixel 1 lies within the first four-pixel element, which is a dash by default and a gap with
    // LA_STARTGAP. The count is the same in both cases, so this check is what tells them apart.
    EXPECT_EQ(SurfaceOf(b.so)->Get(1, 2), c.firstPixel) << c.fl;
  }
}

TEST(EngDraw, BlitStretchAndGradient) {
  Bitmap src(2, 2, BMF_8BPP);
  // Index 1 is set on the diagonal. Stretched from 2 by 2 to 8 by 8, each source pixel becomes a 4
  // by 4 block, so the two set ones give 32 pixels.
  SurfaceOf(src.so)->Set(0, 0, 1);
  SurfaceOf(src.so)->Set(1, 1, 1);
  Palette pal, dst;
  pal.mode = PAL_INDEXED;
  pal.colors = {0x000000, 0xFF0000};
  dst.mode = PAL_BGR;
  XlateObj x;
  x.Set(pal, dst);
  Bitmap b(8, 8);
  RECTL to{0, 0, 8, 8}, from{0, 0, 2, 2};
  ASSERT_TRUE(EngStretchBlt(b.so, src.so, nullptr, nullptr, &x.xo, nullptr, nullptr, &to, &from, nullptr, COLORONCOLOR));
  EXPECT_EQ(Count(b.so, 0xFF0000), 32);
  EXPECT_EQ(SurfaceOf(b.so)->Get(0, 0), 0xFF0000u);
  EXPECT_EQ(SurfaceOf(b.so)->Get(7, 0), 0u);
  // Mirrored: the source's top-left lands top-right.
  RECTL mirror{8, 0, 0, 8};
  ASSERT_TRUE(EngStretchBlt(b.so, src.so, nullptr, nullptr, &x.xo, nullptr, nullptr, &mirror, &from, nullptr, COLORONCOLOR));
  // The blit before left this pixel at 0, so the value must come from the mirrored one.
  EXPECT_EQ(SurfaceOf(b.so)->Get(7, 0), 0xFF0000u);

  Bitmap g(10, 1);
  // Vertex colours have 16 bits with the 8-bit value in the high byte, so 0xFF00 is full
  // intensity. Over ten pixels sampled at their centres the ramp starts near 0.05 * 255 = 12 and
  // ends near 0.95 * 255 = 242.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {10, 1, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT gr{0, 1};
  RECTL ext{0, 0, 10, 1};
  ASSERT_TRUE(EngGradientFill(g.so, nullptr, nullptr, v, 2, &gr, 1, &ext, nullptr, GRADIENT_FILL_RECT_H));
  ULONG first = SurfaceOf(g.so)->Get(0, 0) & 0xFF, last = SurfaceOf(g.so)->Get(9, 0) & 0xFF;
  EXPECT_LT(first, 20u);
  EXPECT_GT(last, 230u);
  // Vertex 7 does not exist in an array of two, so the mesh must be refused.
  GRADIENT_RECT bad{0, 7};
  EXPECT_FALSE(EngGradientFill(g.so, nullptr, nullptr, v, 2, &bad, 1, &ext, nullptr, GRADIENT_FILL_RECT_H));
}

TEST(EngDraw, TextOutRendersGlyphBits) {
  auto file = LoadFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "");
  ASSERT_NE(file, nullptr);
  // A 2 by 2 matrix that scales the em to 30 pixels on both axes.
  double m[4] = {30, 0, 0, 30};
  auto font = OpenFont(file, m, 0);
  StrObj s;
  s.font = font.get();
  s.text = u"Ag";
  LONG x = 5;
  for (char16_t ch : s.text) {
    HGLYPH g = font->GlyphOf(ch);
    // The base line is y = 30. The glyph data pointer starts out null, and the advance is cut to
    // whole pixels before the next position is taken.
    s.pos.push_back(GLYPHPOS{g, nullptr, POINTL{x, 30}});
    x += static_cast<LONG>(font->Advance(g));
  }
  s.so.cGlyphs = 2;
  // `pgp` points into the vector, so no position may be added after this; growth could move the
  // storage.
  s.so.pgp = s.pos.data();
  s.so.rclBkGround = RECTL{5, 5, x, 40};
  Bitmap b(60, 45);
  RECTL all{0, 0, 60, 45};
  EngEraseSurface(b.so, &all, 0xFFFFFF);
  BrushObj fore;
  fore.bo.iSolidColor = 0;
  ASSERT_TRUE(EngTextOut(b.so, &s.so, &font->fo, nullptr, nullptr, nullptr, &fore.bo, nullptr, nullptr, R2_COPYPEN));
  int ink = Count(b.so, 0);
  EXPECT_GT(ink, 80);
  // Nothing below the descender of 'g' or above the 'A'.
  for (int xx = 0; xx < 60; ++xx) {
    // A cap height of about 0.73 em puts the top of 'A' near row 8, well below row 2.
    EXPECT_EQ(SurfaceOf(b.so)->Get(xx, 44), 0xFFFFFFu);
    EXPECT_EQ(SurfaceOf(b.so)->Get(xx, 2), 0xFFFFFFu);
  }
}

TEST(EngModule, ResourcesAndMappedFiles) {
  EXPECT_EQ(EngLoadModule(const_cast<LPWSTR>(u"NO_SUCH_MODULE.DLL")), nullptr);
  ULONG_PTR file = 0;
  EXPECT_EQ(EngMapFile(const_cast<LPWSTR>(u"Z:\\no\\such\\file"), 0, &file), nullptr);
  char tmpl[] = "/tmp/vxmapXXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "hello", 5), 5);
  close(fd);
  // Puts the host's path behind drive Z: to form the name the engine is given. Widening char by
  // char is enough because the template is ASCII.
  std::u16string path = u"Z:" + std::u16string(tmpl, tmpl + std::strlen(tmpl));
  void* p = EngMapFile(path.data(), 0, &file);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "hello", 5), 0);
  EXPECT_TRUE(EngUnmapFile(file));
  // The first call ended the mapping, so its token must not work again.
  EXPECT_FALSE(EngUnmapFile(file));
  unlink(tmpl);
}

}  // namespace
