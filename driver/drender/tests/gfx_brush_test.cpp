// Brush realization and set-up, pens, the colour rules, and pattern
// definitions read back by the reader.
#include <gtest/gtest.h>

#include "ddi_entries.h"
#include "gfx/gfx_brush.h"
#include "gfx/gfx_ops.h"
#include "gfx/gfx_path.h"
#include "gfx_fixture.h"
#include "vx/ddi.h"
#include "windows.h"

namespace vx::render {
namespace {

using test::CountOp;
using test::GfxPdev;
using test::Ops;

// The gray level (or RGB) of the last SetBrushSource.
std::vector<double> BrushValue(const std::vector<uint8_t>& bytes) {
  std::vector<double> v;
  for (const auto& o : Ops(bytes))
    if (o.code == xlop::SetBrushSource) {
      if (auto* g = o.Get(pxl::attr::GrayLevel)) v = g->v;
      if (auto* c = o.Get(pxl::attr::RGBColor)) v = c->v;
    }
  return v;
}

TEST(GfxBrush, GrayLevelsAndPrintBlack) {
  struct Case {
    uint32_t colour;
    uint8_t printBlack, printBlackMode;
    uint32_t flags;
    uint32_t uiDrawing;
    double gray;
  };
  const Case cases[] = {
      {0xC0C0C0, 0, 0, kGfxPrintBlack, 0, 192},
      {0xC0C0C0, 1, 1, kGfxPrintBlack, 0, 0},
      {0xC0C0C0, 1, 1, 0, 0, 192},                                   // the caller did not ask
      {0xFFFFFF, 1, 1, kGfxPrintBlack, 0, 255},                      // white stays white
      {0xC0C0C0, 1, 2, kGfxPrintBlack, 0, 192},                      // mode 2 needs the second bit
      {0xC0C0C0, 1, 2, kGfxPrintBlack | kGfxPrintBlackMode2, 0, 0},
      {0xC0C0C0, 1, 1, kGfxPrintBlack, 1, 192},                      // never while the UI core draws
      {0x0000FF, 0, 0, 0, 0, 76},                                    // red: 30 x 255 / 100
  };
  for (const auto& c : cases) {
    GfxPdev p(true);
    p->settings.docDMode.oemDev.bPrintBlack = c.printBlack;
    p->settings.docDMode.oemDev.nPrintBlack = c.printBlackMode;
    p->uiDrawing = c.uiDrawing;
    BRUSHOBJ bo{};
    bo.iSolidColor = c.colour;
    EXPECT_EQ(Gfx_SetBrush(p.get(), &bo, c.flags), 1);
    EXPECT_EQ(BrushValue(p.Take()), (std::vector<double>{c.gray})) << std::hex << c.colour;
  }
}

TEST(GfxBrush, RepeatedColourWrittenOnceAndNullBrush) {
  GfxPdev p;
  BRUSHOBJ bo{};
  bo.iSolidColor = 0x123456;
  Gfx_SetBrush(p.get(), &bo, 0);
  Gfx_SetBrush(p.get(), &bo, 0);
  auto bytes = p.Take();
  EXPECT_EQ(CountOp(bytes, xlop::SetBrushSource), 1u);
  EXPECT_EQ(BrushValue(bytes), (std::vector<double>{0x56, 0x34, 0x12}));
  EXPECT_EQ(Gfx_SetBrush(p.get(), nullptr, 0), 0);
  bo.iSolidColor = 0x1000000;  // no colour: the null brush
  EXPECT_EQ(Gfx_SetBrush(p.get(), &bo, 0), 1);
  bytes = p.Take();
  EXPECT_EQ(CountOp(bytes, xlop::SetBrushSource), 1u);
  EXPECT_EQ(p->gfx.brushKind, 1);
}

TEST(GfxBrush, RoundOffOfNearGrays) {
  EXPECT_EQ(Gfx_RoundOffColor(0x807D78, 10), 0x7B7B7Bu);  // (120, 125, 128) -> 123
  EXPECT_EQ(Gfx_RoundOffColor(0x837D78, 10), 0x837D78u);  // (120, 125, 131) left alone
}

struct Brush {
  ddi::BrushObj b;
  ULONG table[2];
  XLATEOBJ xo{};
  Brush(ULONG fg0, ULONG fg1) : table{fg0, fg1} {
    b.bo.iSolidColor = 0xFFFFFFFF;
    xo.flXlate = XO_TABLE;
    xo.cEntries = 2;
    xo.pulXlate = table;
  }
};

TEST(GfxBrush, HatchDefinedEveryTimeItIsSet) {
  GfxPdev p;
  Brush h(0xFFFFFF, 0x0000FF);  // index 1 is the hatch colour
  auto pattern = ddi::NewBitmap(8, 8, BMF_1BPP, true);
  ASSERT_TRUE(DrvRealizeBrush(&h.b.bo, &p.so, &pattern->so, nullptr, &h.xo, HS_FDIAGONAL));
  const auto* rb = static_cast<const RealizedBrush*>(h.b.bo.pvRbrush);
  ASSERT_TRUE(rb);
  EXPECT_EQ(rb->kind, kBrushHatch);
  EXPECT_EQ(rb->hatchStyle, 4);
  EXPECT_EQ(rb->foreground, 0x0000FFu);
  Gfx_SetBrush(p.get(), &h.b.bo, 0);
  Gfx_SetBrush(p.get(), &h.b.bo, 0);
  const auto bytes = p.Take();
  EXPECT_EQ(CountOp(bytes, xlop::BeginRastPattern), 2u);
  for (const auto& o : Ops(bytes))
    if (o.code == xlop::ReadRastPattern) {
      ASSERT_EQ(o.dataLength, 32u);
      const uint8_t expected[8] = {0x3F, 0x9F, 0xCF, 0xE7, 0xF3, 0xF9, 0xFC, 0x7E};
      for (int r = 0; r < 8; ++r) EXPECT_EQ(bytes[o.dataOffset + 4 * r], expected[r]);
    }
}

TEST(GfxBrush, PatternBrushesRenderAsTheirPixels) {
  // A 32-bit pattern in the RGB model goes out as 24-bit R, G, B.
  auto pat = ddi::NewBitmap(8, 8, BMF_32BPP, true);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pat->Set(x, y, x < 4 ? 0x0000FF : 0x00FF00);  // red left, green right (RGB palette)
  ddi::Palette rgb;
  rgb.mode = PAL_RGB;
  ddi::XlateObj same;
  same.Set(rgb, rgb);
  GfxPdev p;
  p->devInfo.resoH = p->devInfo.resoV = 75;
  ddi::BrushObj b;
  b.bo.iSolidColor = 0xFFFFFFFF;
  ASSERT_TRUE(DrvRealizeBrush(&b.bo, &p.so, &pat->so, nullptr, &same.xo, 6));
  const auto* rb = static_cast<const RealizedBrush*>(b.bo.pvRbrush);
  EXPECT_EQ(rb->format, BMF_24BPP);
  ASSERT_EQ(Gfx_SetBrush(p.get(), &b.bo, 0), 1);
  XL_Rectangle(p.get(), 0, RECTL{0, 0, 64, 64});
  std::string notes;
  const auto bytes = p.Take();
  const pxl::Image img = test::RenderPage(bytes, &notes);
  std::string dump;
  pxl::Builder job;
  job.JobStart().Session(75).Page().Raw(bytes).EndPage().JobEnd();
  pxl::Dump(job.bytes, dump);
  auto at = [&](int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; };
  SCOPED_TRACE(notes + dump);
  // Tiles of 8 x 8 from the page origin (no pattern scaling asked).
  EXPECT_EQ(at(1, 4), 0xFF0000u);
  EXPECT_EQ(at(6, 4), 0x00FF00u);
  EXPECT_EQ(at(17, 12), 0xFF0000u);

  // The same pattern in the gray model: an 8-bit gray pattern without palette.
  GfxPdev g(true);
  ddi::BrushObj gb;
  gb.bo.iSolidColor = 0xFFFFFFFF;
  ASSERT_TRUE(DrvRealizeBrush(&gb.bo, &g.so, &pat->so, nullptr, &same.xo, 6));
  EXPECT_EQ(static_cast<const RealizedBrush*>(gb.bo.pvRbrush)->format, BMF_8BPP);
  ASSERT_EQ(Gfx_SetBrush(g.get(), &gb.bo, 0), 1);
  const auto ops = Ops(g.Take());
  for (const auto& o : ops) {
    if (o.code == xlop::SetColorSpace) {
      EXPECT_FALSE(o.Get(pxl::attr::PaletteData));
    }
    if (o.code == xlop::BeginRastPattern) {
      EXPECT_EQ((*o.Get(pxl::attr::ColorDepth))[0], 2);
    }
  }
}

TEST(GfxBrush, BottomUpOneBitPatternGoesOutTopRowFirst) {
  auto pat = ddi::NewBitmap(8, 8, BMF_1BPP, false);  // bottom-up
  for (int x = 0; x < 8; ++x) pat->Set(x, 0, 1);      // only the top row set
  GfxPdev p;
  Brush b(0x000000, 0xFFFFFF);
  ASSERT_TRUE(DrvRealizeBrush(&b.b.bo, &p.so, &pat->so, nullptr, &b.xo, 6));
  ASSERT_EQ(Gfx_SetBrush(p.get(), &b.b.bo, 0), 1);
  const auto bytes = p.Take();
  for (const auto& o : Ops(bytes))
    if (o.code == xlop::ReadRastPattern) {
      // The first delta row replaces the whole first row: FF.
      ASSERT_GE(o.dataLength, 4u);
      EXPECT_EQ(bytes[o.dataOffset + 2], 0x00);  // command: 1 byte at offset 0
      EXPECT_EQ(bytes[o.dataOffset + 3], 0xFF);
    }
}

TEST(GfxBrush, PenWidths) {
  GfxPdev p;
  ddi::XformObj twice;
  twice.m[0] = twice.m[3] = 2.0;
  LINEATTRS geo{};
  geo.fl = LA_GEOMETRIC;
  geo.elWidth.e = 2.5f;
  BRUSHOBJ bo{};
  bo.iSolidColor = 0;
  Gfx_SetLineAttributes(p.get(), &geo, &bo, &twice.xo, 0);
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = -1;
  Gfx_SetLineAttributes(p.get(), &cosmetic, &bo, nullptr, 0);
  std::vector<double> widths;
  const auto bytes = p.Take();
  for (const auto& o : Ops(bytes))
    if (o.code == xlop::SetPenWidth) widths.push_back((*o.Get(pxl::attr::PenWidth))[0]);
  EXPECT_EQ(widths, (std::vector<double>{4, 8}));
  EXPECT_EQ(CountOp(bytes, xlop::SetLineCap), 1u);  // cap and join once until a reset
  EXPECT_EQ(CountOp(bytes, xlop::SetLineJoin), 1u);
}

// A wide line's cap, join and miter limit reach the device as the line
// has them; each is written only when it changes; a one-dot cosmetic line
// keeps round ends.
TEST(GfxBrush, LineCapsJoinsAndMiterLimitsAreWrittenAsTheyChange) {
  GfxPdev p;
  BRUSHOBJ bo{};
  bo.iSolidColor = 0;
  struct Case {
    FLONG fl;
    ULONG cap, join;
    FLOATL miter;
    std::vector<double> want;  // cap, join and miter values written, in order
  } cases[] = {
      {LA_GEOMETRIC, ENDCAP_BUTT, JOIN_MITER, 4, {0, 0, 4}},
      {LA_GEOMETRIC, ENDCAP_BUTT, JOIN_MITER, 4, {}},  // nothing changed
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_BEVEL, 4, {2, 2}},
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 0.5f, {0, 1}},  // a limit below 1 is 1
      // Whole numbers: a limit between two takes the one whose cut-off
      // angle is nearer (1.5 cuts at 84 degrees, 2 at 60, 1 at 180).
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 1.5f, {2}},
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 1.1f, {1}},
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 10, {10}},
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 4.5f, {5}},
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 100.4f, {100}},
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 300, {300}},
      {LA_GEOMETRIC, ENDCAP_SQUARE, JOIN_MITER, 1e6f, {65535}},
      {LA_GEOMETRIC, ENDCAP_ROUND, JOIN_ROUND, 4, {1, 1}},
      {LA_GEOMETRIC, ENDCAP_BUTT, JOIN_BEVEL, 4, {0, 2}},
      {0, ENDCAP_BUTT, JOIN_BEVEL, 4, {1, 1}},  // cosmetic
  };
  for (const Case& c : cases) {
    LINEATTRS la{};
    la.fl = c.fl;
    if (c.fl & LA_GEOMETRIC)
      la.elWidth.e = 6;
    else
      la.elWidth.l = 1;
    la.iEndCap = c.cap;
    la.iJoin = c.join;
    la.eMiterLimit = c.miter;
    Gfx_SetLineAttributes(p.get(), &la, &bo, nullptr, 0);
    std::vector<double> got;
    const auto bytes = p.Take();
    for (const auto& o : Ops(bytes)) {
      if (o.code == xlop::SetLineCap) got.push_back((*o.Get(pxl::attr::LineCapStyle))[0]);
      if (o.code == xlop::SetLineJoin) got.push_back((*o.Get(pxl::attr::LineJoinStyle))[0]);
      if (o.code == xlop::SetMiterLimit) {
        const pxl::Value& v = *o.Get(pxl::attr::MiterLength);
        got.push_back(v[0]);
        // The protocol takes the length as ubyte or uint16 only.
        EXPECT_EQ(v.type, v[0] <= 255 ? pxl::Type::UByte : pxl::Type::UInt16);
      }
    }
    EXPECT_EQ(got, c.want) << "cap " << c.cap << " join " << c.join << " limit " << c.miter;
  }
}

TEST(GfxBrush, DashesFollowTheTransformOfAGeometricPen) {
  // A pen in world units of a sixteenth of a dot, as a program drawing at
  // sub-pixel precision gives it.
  ddi::XformObj sixteenth;
  sixteenth.m[0] = sixteenth.m[3] = 1.0 / 16;
  BRUSHOBJ bo{};
  bo.iSolidColor = 0;
  struct Case {
    const char* what;
    FLONG fl;
    std::vector<float> style;
    XFORMOBJ* xo;
    double width;
    std::vector<double> dash;
  };
  const Case cases[] = {
      {"geometric under a scale", LA_GEOMETRIC | LA_STYLED, {1600, 800}, &sixteenth.xo, 4, {100, 50}},
      {"a gap below one dot keeps one", LA_GEOMETRIC | LA_STYLED, {1600, 8}, &sixteenth.xo, 4, {100, 1}},
      {"geometric without a transform", LA_GEOMETRIC | LA_STYLED, {20, 10}, nullptr, 67, {20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GfxPdev p;
    std::vector<FLOAT_LONG> style;
    for (float v : c.style) {
      FLOAT_LONG e;
      e.e = v;
      style.push_back(e);
    }
    LINEATTRS la{};
    la.fl = c.fl;
    la.elWidth.e = 67.0f;  // 4.2 dots
    la.cstyle = static_cast<ULONG>(style.size());
    la.pstyle = style.data();
    Gfx_SetLineAttributes(p.get(), &la, &bo, c.xo, 0);
    const auto bytes = p.Take();
    std::vector<double> dash;
    double width = -1;
    for (const auto& o : Ops(bytes)) {
      if (o.code == xlop::SetPenWidth) width = (*o.Get(pxl::attr::PenWidth))[0];
      if (o.code == xlop::SetLineDash) dash = o.Get(pxl::attr::LineDashStyle)->v;
    }
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(dash, c.dash);
  }
}

TEST(GfxBrush, PrintableBrushes) {
  GfxPdev p;
  BRUSHOBJ solid{};
  solid.iSolidColor = 0x123456;
  EXPECT_EQ(Brush_IsPrintable(nullptr), 0);
  EXPECT_EQ(Brush_IsPrintable(&solid), 1);
  // A pattern brush is realized on the spot, then judged by its record.
  Brush h(0xFFFFFF, 0);
  auto pattern = ddi::NewBitmap(8, 8, BMF_1BPP, true);
  ASSERT_TRUE(DrvRealizeBrush(&h.b.bo, &p.so, &pattern->so, nullptr, &h.xo, HS_CROSS));
  EXPECT_EQ(Brush_IsPrintable(&h.b.bo), 1);
  struct Case {
    uint32_t valid;
    int16_t kind;
    int printable;
  };
  const Case cases[] = {{1, 1, 1}, {1, 11, 1}, {1, 21, 1}, {1, 22, 1}, {1, 5, 0}, {0, 22, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.valid << "/" << c.kind);
    RealizedBrush rb{};
    rb.valid = c.valid;
    rb.kind = c.kind;
    BRUSHOBJ bo{};
    bo.iSolidColor = 0xFFFFFFFF;
    bo.pvRbrush = &rb;
    EXPECT_EQ(Brush_IsPrintable(&bo), c.printable);
  }
  // A pattern brush that cannot be realized may still print.
  BRUSHOBJ unrealizable{};
  unrealizable.iSolidColor = 0xFFFFFFFF;
  EXPECT_EQ(Brush_IsPrintable(&unrealizable), 1);
}

TEST(GfxBrush, InvalidPdevRefusesRealization) {
  GfxPdev p;
  p->size = 1;
  Brush b(0, 0xFFFFFF);
  SetLastError(0);
  EXPECT_FALSE(DrvRealizeBrush(&b.b.bo, &p.so, nullptr, nullptr, &b.xo, 6));
  EXPECT_EQ(GetLastError(), 87u);
}

}  // namespace
}  // namespace vx::render
