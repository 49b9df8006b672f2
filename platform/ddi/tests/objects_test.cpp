// The GDI objects a graphics module enumerates: paths, clips, transforms,
// colour translations, fonts and strings.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vx/ddi.h"
#include "vx/text.h"

using namespace vx::ddi;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Whole pixels to FIX: 10 becomes 160.
POINTFIX P(LONG x, LONG y) { return POINTFIX{LTOFX(x), LTOFX(y)}; }

struct Run {
  FLONG flags;
  std::vector<POINTFIX> pts;
};

// PATHOBJ_bEnum says whether more follows, so the last batch arrives together with false and has
// to be stored before the loop ends. The points are copied because `pd` merely points at them. An
// empty batch adds no run.
std::vector<Run> Enumerate(PATHOBJ* po) {
  std::vector<Run> out;
  PATHOBJ_vEnumStart(po);
  PATHDATA pd;
  bool more = true;
  while (more) {
    more = PATHOBJ_bEnum(po, &pd);
    if (pd.count) out.push_back(Run{pd.flags, std::vector<POINTFIX>(pd.pptfx, pd.pptfx + pd.count)});
  }
  return out;
}

TEST(PathObj, EnumeratesSubPathsWithLinesAndBeziers) {
  PathObj p;
  p.MoveTo(P(10, 10));
  p.LineTo(P(20, 10));
  p.LineTo(P(20, 20));
  p.Close();
  p.MoveTo(P(0, 0));
  p.BezierTo(P(1, 5), P(5, 9), P(10, 10));
  p.LineTo(P(30, 30));
  p.Finish();
  auto runs = Enumerate(&p.po);
  struct Want {
    FLONG flags;
    size_t count;
  };
  // A run holds segments of one kind. The first figure has its start and two line ends; the
  // closing edge is a flag, not a point. The second splits where the curve turns into a line: the
  // start plus three Bézier points, then one line end. The begin flag sits on its first run and
  // the end flag on its last.
  std::vector<Want> want{{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3},
                         {PD_BEGINSUBPATH | PD_BEZIERS, 4},
                         {PD_ENDSUBPATH, 1}};
  ASSERT_EQ(runs.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(runs[i].flags, want[i].flags) << i;
    EXPECT_EQ(runs[i].pts.size(), want[i].count) << i;
  }
  EXPECT_EQ(runs[1].pts[0].x, LTOFX(0));
  EXPECT_EQ(runs[1].pts[3].y, LTOFX(10));
  EXPECT_EQ(p.po.cCurves, 4u);  // two lines, one Bézier, one line
  // PO_ALL_INTEGERS holds because each coordinate is a whole number of pixels; one fraction would
  // clear it.
  EXPECT_EQ(p.po.fl, static_cast<FLONG>(PO_BEZIERS | PO_ALL_INTEGERS));
  RECTFX b;
  PATHOBJ_vGetBounds(&p.po, &b);
  EXPECT_EQ(b.xLeft, 0);
  EXPECT_EQ(b.yBottom, LTOFX(30));
  // A second enumeration starts over.
  EXPECT_EQ(Enumerate(&p.po).size(), 3u);
}

TEST(PathObj, ModuleBuiltPathAndClipPath) {
  PATHOBJ* po = EngCreatePath();
  POINTFIX pts[] = {P(5, 0), P(5, 5)};
  ASSERT_TRUE(PATHOBJ_bMoveTo(po, P(0, 0)));
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(po, pts, 2));
  POINTFIX bez[] = {P(4, 8), P(2, 9), P(0, 5)};
  ASSERT_TRUE(PATHOBJ_bPolyBezierTo(po, bez, 3));
  // Bézier points come in threes: two controls and an end. The refused call must not add a run, as
  // the count of two below confirms.
  EXPECT_FALSE(PATHOBJ_bPolyBezierTo(po, bez, 2));  // not a whole curve
  ASSERT_TRUE(PATHOBJ_bCloseFigure(po));
  auto runs = Enumerate(po);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].flags, static_cast<FLONG>(PD_BEGINSUBPATH));
  EXPECT_EQ(runs[1].flags, static_cast<FLONG>(PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE));
  // The module made this path and has to free it. The same goes for the one from
  // CLIPOBJ_ppoGetPath below.
  EngDeletePath(po);

  ClipObj c;
  c.SetRects({RECTL{0, 0, 10, 10}, RECTL{20, 0, 30, 10}}, RECTL{0, 0, 100, 100});
  PATHOBJ* cp = CLIPOBJ_ppoGetPath(&c.co);
  auto cr = Enumerate(cp);
  // Each rectangle becomes a figure of its own, so the second run starts at the second rectangle's
  // left edge.
  ASSERT_EQ(cr.size(), 2u);
  EXPECT_EQ(cr[1].pts[0].x, LTOFX(20));
  EngDeletePath(cp);
}

TEST(ClipObj, ComplexityAndEnumeration) {
  RECTL page{0, 0, 100, 100};
  // One rectangle gives FC_RECT, three fit FC_RECT4 and six need FC_COMPLEX. Empty rectangles are
  // dropped before the clip is classed, so "an empty one" counts as a single rectangle. `shared`
  // is false where the list must change: a cut at the page edge, a sort, or an empty entry
  // removed.
  struct Case {
    const char* name;
    std::vector<RECTL> rects;
    bool trivial;
    BYTE dc, fc;
    ULONG count;
    bool shared;  // handed over shared, the list is kept as it is
  } cases[] = {
      {"none", {}, true, DC_TRIVIAL, FC_RECT, 1, false},
      {"one", {{10, 10, 20, 20}}, false, DC_RECT, FC_RECT, 1, true},
      {"cut by the page", {{90, 90, 120, 120}}, false, DC_RECT, FC_RECT, 1, false},
      {"three", {{0, 50, 10, 60}, {0, 0, 10, 10}, {20, 0, 30, 10}}, false, DC_COMPLEX, FC_RECT4, 3, false},
      {"six", {{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {0, 2, 1, 3}, {2, 2, 3, 3}, {4, 2, 5, 3}}, false, DC_COMPLEX,
       FC_COMPLEX, 6, true},
      {"an empty one", {{0, 0, 1, 1}, {5, 5, 5, 9}}, false, DC_RECT, FC_RECT, 1, false},
  };
  for (auto& c : cases) {
    ClipObj clip;
    if (c.trivial)
      clip.SetTrivial(page);
    else
      clip.SetRects(c.rects, page);
    EXPECT_EQ(clip.co.iDComplexity, c.dc) << c.name;
    EXPECT_EQ(clip.co.iFComplexity, c.fc) << c.name;
    // A limit of 0 means no limit, so the full count comes back.
    EXPECT_EQ(CLIPOBJ_cEnumStart(&clip.co, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0), c.count) << c.name;
    if (c.trivial) continue;
    // The same clip from a shared list, which is kept only where it needs
    // no cut and no sort.
    auto list = std::make_shared<const std::vector<RECTL>>(c.rects);
    ClipObj same;
    same.SetRects(list, page);
    // Compares pointers, not contents: the very same list must have been kept.
    EXPECT_EQ(same.rects == list, c.shared) << c.name;
    ASSERT_EQ(same.Rects().size(), clip.Rects().size()) << c.name;
    // RECTL is four LONGs without padding, so comparing bytes compares the coordinates.
    EXPECT_EQ(std::memcmp(same.Rects().data(), clip.Rects().data(), clip.Rects().size() * sizeof(RECTL)), 0) << c.name;
    EXPECT_EQ(std::memcmp(&same.co.rclBounds, &clip.co.rclBounds, sizeof(RECTL)), 0) << c.name;
    EXPECT_EQ(same.co.iDComplexity, c.dc) << c.name;
    EXPECT_EQ(same.co.iFComplexity, c.fc) << c.name;
  }
  // Enumerated in small batches, in the order asked for.
  ClipObj clip;
  clip.SetRects({{0, 50, 10, 60}, {0, 0, 10, 10}, {20, 0, 30, 10}}, page);
  // The bounds enclose the rectangles, not the page, whose bottom is 100.
  EXPECT_EQ(clip.co.rclBounds.bottom, 60);
  // Left and up reverses both directions: first the rectangle at y = 50, then on the top row the
  // one at x = 20 before the one at x = 0.
  CLIPOBJ_cEnumStart(&clip.co, FALSE, CT_RECTANGLES, CD_LEFTUP, 0);
  // A count followed by rectangles, as the enumeration writes it. The 36 bytes hold two of the
  // three rectangles, so a second call is needed; it returns false but still delivers the last
  // one.
  struct {
    ULONG c;
    RECTL r[2];
  } e;
  EXPECT_TRUE(CLIPOBJ_bEnum(&clip.co, sizeof e, reinterpret_cast<ULONG*>(&e)));
  ASSERT_EQ(e.c, 2u);
  EXPECT_EQ(e.r[0].top, 50);
  EXPECT_EQ(e.r[1].left, 20);
  EXPECT_FALSE(CLIPOBJ_bEnum(&clip.co, sizeof e, reinterpret_cast<ULONG*>(&e)));
  EXPECT_EQ(e.c, 1u);
  EXPECT_EQ(e.r[0].left, 0);
  // A limit below the count answers "too many"; a buffer without room enumerates nothing.
  EXPECT_EQ(CLIPOBJ_cEnumStart(&clip.co, FALSE, CT_RECTANGLES, CD_ANY, 2), 0xFFFFFFFFu);
  // Four bytes hold the count and no rectangle.
  EXPECT_FALSE(CLIPOBJ_bEnum(&clip.co, 4, reinterpret_cast<ULONG*>(&e)));
}

TEST(XformObj, ComplexityAndApply) {
  // The matrix is in XFORML order: eM11, eM12, eM21, eM22, eDx, eDy. The last case is a quarter
  // turn, whose off-diagonal terms make it general.
  struct Case {
    double m[6];
    ULONG kind;
  } cases[] = {{{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
               {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
               {{2, 0, 0, 3, 0, 0}, GX_SCALE},
               {{0, 1, -1, 0, 0, 0}, GX_GENERAL}};
  for (auto& c : cases) {
    XformObj x;
    std::copy(c.m, c.m + 6, x.m);
    XFORML xf;
    EXPECT_EQ(XFORMOBJ_iGetXform(&x.xo, &xf), c.kind);
    EXPECT_FLOAT_EQ(xf.eM11, static_cast<float>(c.m[0]));
  }
  XformObj x;
  // Scale, then offset: x = 10 * 2 + 1 = 21 and y = 10 * 3 + 1 = 31.
  double m[6] = {2, 0, 0, 3, 1, 1};
  std::copy(m, m + 6, x.m);
  POINTL in{10, 10}, out;
  ASSERT_TRUE(XFORMOBJ_bApplyXform(&x.xo, XF_LTOL, 1, &in, &out));
  EXPECT_EQ(out.x, 21);
  EXPECT_EQ(out.y, 31);
  ASSERT_TRUE(XFORMOBJ_bApplyXform(&x.xo, XF_LTOFX, 1, &in, &out));
  EXPECT_EQ(out.x, 21 * 16);
  POINTL back;
  // Takes the fixed-point result of the call above as input. 336 / 16 = 21 and (21 - 1) / 2 = 10;
  // likewise 496 / 16 = 31 and (31 - 1) / 3 = 10.
  ASSERT_TRUE(XFORMOBJ_bApplyXform(&x.xo, XF_INV_FXTOL, 1, &out, &back));
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, 10);
}

TEST(XlateObj, PaletteClasses) {
  Palette rgb, bgr, indexed, mono;
  rgb.mode = PAL_RGB;
  bgr.mode = PAL_BGR;
  indexed.mode = PAL_INDEXED;
  indexed.colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};  // 0x00RRGGBB entries
  mono.mode = PAL_INDEXED;
  mono.colors = {0x000000, 0xFFFFFF};
  // Entry 1 of the indexed palette is red, stored as 0xFF0000, and becomes 0x0000FF in a format
  // with red in the low byte. For the monochrome target the result is an index: 0xF0F0F0 is
  // nearest to white, entry 1.
  struct Case {
    const char* name;
    const Palette &src, &dst;
    FLONG flags;
    ULONG probe, want;
  } cases[] = {
      {"same format", bgr, bgr, XO_TRIVIAL, 0x0000FF, 0x0000FF},
      {"blue low to red low", bgr, rgb, 0, 0x0000FF, 0xFF0000},
      {"red low to blue low", rgb, bgr, 0, 0xFF000000 & 0x0000FF, 0},
      {"indexed source", indexed, rgb, XO_TABLE, 1, 0x0000FF},
      {"to monochrome", rgb, mono, XO_TO_MONO, 0xF0F0F0, 1},
  };
  for (auto& c : cases) {
    XlateObj x;
    x.Set(c.src, c.dst);
    EXPECT_EQ(x.xo.flXlate, c.flags) << c.name;
    EXPECT_EQ(XLATEOBJ_iXlate(&x.xo, c.probe), c.want) << c.name;
  }
  XlateObj x;
  x.Set(indexed, rgb);
  ASSERT_NE(XLATEOBJ_piVector(&x.xo), nullptr);
  EXPECT_EQ(x.xo.cEntries, 4u);
  EXPECT_EQ(XLATEOBJ_piVector(&x.xo)[2], 0x00FF00u);
  ULONG pal[4];
  EXPECT_EQ(XLATEOBJ_cGetPalette(&x.xo, XO_SRCPALETTE, 4, pal), 4u);
  // The source palette comes back untranslated: blue is still 0x0000FF, where the translation
  // vector would hold it as 0xFF0000.
  EXPECT_EQ(pal[3], 0x0000FFu);
  EXPECT_EQ(XLATEOBJ_iXlate(&x.xo, 99), 0u);  // outside the table
}

// Opens a font with an em of `em` pixels on both axes. The result is null when the file cannot be
// loaded.
std::unique_ptr<FontObj> Font(const char* path, double em) {
  auto file = LoadFontFile(path, "");
  double m[4] = {em, 0, 0, em};
  return file ? OpenFont(file, m, 0) : nullptr;
}

TEST(FontObj, TrueTypeFileMetricsAndGlyphs) {
  auto f = Font(kDejaVu, 100);
  ASSERT_NE(f, nullptr);
  ULONG size = 0;
  auto* data = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(&f->fo, &size));
  ASSERT_NE(data, nullptr);
  // The module gets the whole font file, byte for byte as long as the one on disk.
  EXPECT_EQ(size, std::filesystem::file_size(kDejaVu));
  // A TrueType file opens with the big-endian version 0x00010000.
  EXPECT_EQ(data[0] << 24 | data[1] << 16 | data[2] << 8 | data[3], 0x00010000);
  EXPECT_TRUE(f->fo.flFontType & TRUETYPE_FONTTYPE);

  IFIMETRICS* ifi = FONTOBJ_pifi(&f->fo);
  ASSERT_NE(ifi, nullptr);
  EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
  // `dpwszFamilyName` is an offset in bytes from the start of the structure, hence the detour over
  // BYTE*.
  EXPECT_EQ(vx::ToUtf8(vx::WView(reinterpret_cast<const WCHAR*>(reinterpret_cast<BYTE*>(ifi) + ifi->dpwszFamilyName))),
            "DejaVu Sans");
  EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
  EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));

  // 'H' at 100 px: a bitmap about the cap height tall, standing on the base line.
  HGLYPH h = f->GlyphOf('H');
  // Glyph 0 stands for a character the font does not have.
  ASSERT_NE(h, 0u);
  GLYPHDATA* gd = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(&f->fo, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&gd)), 1u);
  GLYPHBITS* gb = gd->gdf.pgb;
  EXPECT_NEAR(gb->sizlBitmap.cy, 73, 2);
  // The origin is the bitmap's top-left corner relative to the base line. Device y grows
  // downwards, so a letter standing on the line starts at a negative y.
  EXPECT_NEAR(gb->ptlOrigin.y, -73, 2);
  // The advance is in sixteenths of a pixel.
  EXPECT_NEAR(gd->fxD / 16.0, 75.2, 0.5);
  int ink = 0;
  // Glyph rows have one bit per pixel and are padded to bytes, not to four bytes as in a bitmap: 9
  // pixels take 2 bytes.
  LONG row = (gb->sizlBitmap.cx + 7) / 8;
  for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
    for (LONG x = 0; x < row; ++x) ink += __builtin_popcount(gb->aj[y * row + x]);
  EXPECT_GT(ink, 500);

  // Outlines: 'H' is one closed figure of lines, 'O' two closed figures of curves.
  struct Case {
    char ch;
    size_t figures;
    bool beziers;
  } cases[] = {{'H', 1, false}, {'O', 2, true}};
  for (auto& c : cases) {
    HGLYPH g = f->GlyphOf(c.ch);
    ASSERT_EQ(FONTOBJ_cGetGlyphs(&f->fo, FO_PATHOBJ, 1, &g, reinterpret_cast<PVOID*>(&gd)), 1u);
    auto runs = Enumerate(gd->gdf.ppo);
    size_t figures = 0;
    bool beziers = false, closed = true;
    for (auto& r : runs) {
      if (r.flags & PD_BEGINSUBPATH) ++figures;
      if (r.flags & PD_BEZIERS) beziers = true;
      // A figure may be split over several runs, so closure is judged on the run that ends it.
      if ((r.flags & PD_ENDSUBPATH) && !(r.flags & PD_CLOSEFIGURE)) closed = false;
    }
    EXPECT_EQ(figures, c.figures) << c.ch;
    EXPECT_EQ(beziers, c.beziers) << c.ch;
    EXPECT_TRUE(closed) << c.ch;
    RECTFX b;
    PATHOBJ_vGetBounds(gd->gdf.ppo, &b);
    EXPECT_LT(b.yTop, 0) << c.ch;  // above the base line: device y grows downwards
  }
}

TEST(FontObj, CjkGlyphOutline) {
  // This font is optional, so its absence skips the test, while the tests on the other font fail
  // without it.
  if (!std::filesystem::exists(kDroid)) GTEST_SKIP() << "no CJK font installed";
  auto f = Font(kDroid, 64);
  ASSERT_NE(f, nullptr);
  HGLYPH g = f->GlyphOf(U'漢');
  ASSERT_NE(g, 0u);
  GLYPHDATA* gd = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(&f->fo, FO_PATHOBJ, 1, &g, reinterpret_cast<PVOID*>(&gd)), 1u);
  EXPECT_GT(gd->gdf.ppo->cCurves, 20u);
  // No character is assigned to the last code point, so the lookup has to give 0.
  EXPECT_EQ(f->GlyphOf(U'\U0010FFFF'), 0u);
  // Without an array to write to, no glyph is delivered.
  EXPECT_EQ(FONTOBJ_cGetGlyphs(&f->fo, FO_GLYPHBITS, 1, &g, nullptr), 0u);
}

TEST(StrObj, EnumeratesGlyphsWithPositionsAndBits) {
  auto f = Font(kDejaVu, 40);
  ASSERT_NE(f, nullptr);
  StrObj s;
  s.font = f.get();
  s.text = u"Hi!";
  LONG x = 100;
  for (char16_t ch : s.text) {
    HGLYPH g = f->GlyphOf(ch);
    s.pos.push_back(GLYPHPOS{g, nullptr, POINTL{x, 200}});
    x += static_cast<LONG>(f->Advance(g));
  }
  s.so.cGlyphs = 3;
  // `pgp` points into the vector, which must not grow from here on.
  s.so.pgp = s.pos.data();
  s.so.pwszOrg = s.text.data();
  ULONG n = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(&s.so);
  EXPECT_FALSE(STROBJ_bEnum(&s.so, &n, &gp));  // all in one batch
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(gp[0].ptl.x, 100);
  // 'H' advances about 0.75 em, 30 pixels at this size, so the second glyph starts near 130.
  EXPECT_GT(gp[1].ptl.x, 120);
  for (ULONG i = 0; i < n; ++i) {
    // The pointers were null when the positions were pushed; the enumeration filled them in.
    ASSERT_NE(gp[i].pgdf, nullptr);
    EXPECT_GT(gp[i].pgdf->pgb->sizlBitmap.cy, 0);
  }
  EXPECT_FALSE(STROBJ_bEnum(&s.so, &n, &gp));
  // Once the string is used up, a further call gives no glyphs instead of starting over.
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(STROBJ_dwGetCodePage(&s.so), 1252u);
}

}  // namespace
