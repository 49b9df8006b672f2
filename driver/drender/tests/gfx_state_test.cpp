// The graphics-state cache: which repeated settings are suppressed, what a
// reset forgets, and the split cursor move.
#include <gtest/gtest.h>

#include <functional>

#include "gfx/state/gfx_state.h"
#include "gfx_fixture.h"

namespace vx::render {
namespace {

using test::CountOp;
using test::GfxPdev;

// Both calls of a case run on one fresh PDEV and the operators are counted together: 1 means that
// the repeat was suppressed, 2 that it was written.
TEST(GfxStateCache, SuppressionTable) {
  struct Case {
    const char* name;
    std::function<void(PDEV*)> first, second;
    uint8_t op;
    size_t expected;  // operators written by both calls
  };
  // The pairs agree in their first element and differ later, so a comparison that stops early
  // would wrongly suppress the second call.
  const uint16_t dashA[] = {10, 20}, dashB[] = {10, 21};
  const uint8_t red[] = {255, 0, 0}, redOtherTail[] = {255, 1, 1};
  const uint8_t pal[] = {0, 255}, pal2[] = {0, 254};
  // The case with ROP 0 guards the untouched cache: its initial value must not pass for a ROP 0
  // already sent. The NaN case counts 2 because a NaN never equals itself, so the cache cannot
  // recognise the repeat.
  const Case cases[] = {
      {"same dash twice", [&](PDEV* p) { XL_SetLineDash(p, dashA, 2); }, [&](PDEV* p) { XL_SetLineDash(p, dashA, 2); },
       xlop::SetLineDash, 1},
      {"dash differing in the second element", [&](PDEV* p) { XL_SetLineDash(p, dashA, 2); },
       [&](PDEV* p) { XL_SetLineDash(p, dashB, 2); }, xlop::SetLineDash, 2},
      {"solid twice", [](PDEV* p) { XL_SetLineDash(p, nullptr, -1); },
       [](PDEV* p) { XL_SetLineDash(p, nullptr, -1); }, xlop::SetLineDash, 1},
      {"pen width 300 twice", [](PDEV* p) { XL_SetPenWidth(p, 300); }, [](PDEV* p) { XL_SetPenWidth(p, 300); },
       xlop::SetPenWidth, 1},
      {"pen width changes", [](PDEV* p) { XL_SetPenWidth(p, 300); }, [](PDEV* p) { XL_SetPenWidth(p, 301); },
       xlop::SetPenWidth, 2},
      {"same RGB pen", [&](PDEV* p) { XL_SetPenColor(p, red, false); },
       [&](PDEV* p) { XL_SetPenColor(p, red, false); }, xlop::SetPenSource, 1},
      {"RGB pen differing in later bytes", [&](PDEV* p) { XL_SetPenColor(p, red, false); },
       [&](PDEV* p) { XL_SetPenColor(p, redOtherTail, false); }, xlop::SetPenSource, 2},
      {"null pen twice", [](PDEV* p) { XL_SetPenColor(p, nullptr, true); },
       [](PDEV* p) { XL_SetPenColor(p, nullptr, true); }, xlop::SetPenSource, 1},
      {"fill mode repeated", [](PDEV* p) { XL_SetFillMode(p, 1); }, [](PDEV* p) { XL_SetFillMode(p, 1); },
       xlop::SetFillMode, 1},
      {"clip mode changes", [](PDEV* p) { XL_SetClipMode(p, 1); }, [](PDEV* p) { XL_SetClipMode(p, 0); },
       xlop::SetClipMode, 2},
      {"same ROP", [](PDEV* p) { XL_SetDefaultGraphicsState(p, 0xCC); },
       [](PDEV* p) { XL_SetDefaultGraphicsState(p, 0xCC); }, xlop::SetROP, 1},
      {"first ROP 0 is written", [](PDEV*) {}, [](PDEV* p) { XL_SetDefaultGraphicsState(p, 0x00); }, xlop::SetROP,
       1},
      {"transfer modes once", [](PDEV* p) { XL_SetDefaultGraphicsState(p, 0xCC); },
       [](PDEV* p) { XL_SetDefaultGraphicsState(p, 0xF0); }, xlop::SetPaintTxMode, 1},
      {"same colour space", [](PDEV* p) { XL_SetColorSpace(p, 2, nullptr, 0); },
       [](PDEV* p) { XL_SetColorSpace(p, 2, nullptr, 0); }, xlop::SetColorSpace, 1},
      {"same palette", [&](PDEV* p) { XL_SetColorSpace(p, 1, pal, 2); },
       [&](PDEV* p) { XL_SetColorSpace(p, 1, pal, 2); }, xlop::SetColorSpace, 1},
      {"palette changes", [&](PDEV* p) { XL_SetColorSpace(p, 1, pal, 2); },
       [&](PDEV* p) { XL_SetColorSpace(p, 1, pal2, 2); }, xlop::SetColorSpace, 2},
      {"palette after plain space", [](PDEV* p) { XL_SetColorSpace(p, 1, nullptr, 0); },
       [&](PDEV* p) { XL_SetColorSpace(p, 1, pal, 2); }, xlop::SetColorSpace, 2},
      {"char angle repeated", [](PDEV* p) { XL_SetCharAngle(p, 90); }, [](PDEV* p) { XL_SetCharAngle(p, 90); },
       xlop::SetCharAngle, 1},
      {"char scale forces the angle again",
       [](PDEV* p) {
         XL_SetCharAngle(p, 90);
         // Setting the scale makes the cache forget the angle, so the same 90 has to be sent again
         // after it.
         XL_SetCharScale(p, 2.0f, 2.0f);
       },
       [](PDEV* p) { XL_SetCharAngle(p, 90); }, xlop::SetCharAngle, 2},
      {"NaN bold value always differs", [](PDEV* p) { XL_SetCharBoldValue(p, __builtin_nanf("")); },
       [](PDEV* p) { XL_SetCharBoldValue(p, __builtin_nanf("")); }, xlop::SetCharBoldValue, 2},
      {"everything again after PopGS",
       [](PDEV* p) {
         XL_SetPenWidth(p, 5);
         GfxOut s(p);
         // Popping gives the printer back an earlier graphics state, so the remembered width no
         // longer describes it. Suppressing the second 5 would leave the line drawn with the old
         // width.
         XL_PopGS(s);
       },
       [](PDEV* p) { XL_SetPenWidth(p, 5); }, xlop::SetPenWidth, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GfxPdev p;
    c.first(p.get());
    c.second(p.get());
    EXPECT_EQ(CountOp(p.Take(), c.op), c.expected);
  }
}

// On a gray device the first byte alone goes out, as GrayLevel. 128, 1, 2 and 128, 9, 9 are
// therefore the same pen, whereas an RGB pen has to compare all three bytes.
TEST(GfxStateCache, GrayPenComparesTheFirstByteOnly) {
  GfxPdev p(true);
  const uint8_t a[] = {128, 1, 2}, b[] = {128, 9, 9};
  XL_SetPenColor(p.get(), a, false);
  XL_SetPenColor(p.get(), b, false);
  const auto ops = test::Ops(p.Take());
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ((*ops[0].Get(pxl::attr::GrayLevel))[0], 128);
}

TEST(GfxStateCache, PenWhiteFlagAndPaletteColourFlag) {
  GfxPdev p;
  const uint8_t white[] = {255, 255, 255};
  XL_SetPenColor(p.get(), white, false);
  // The mark rule reads this flag, so that strokes in white do not count as marks.
  EXPECT_EQ(p->gfx.penIsWhite, 1);
  const uint8_t whitePal[] = {255, 255, 255, 255, 255, 255}, colourPal[] = {255, 255, 255, 0, 0, 0};
  // Here 0 means that every entry is white and 1 that a colour was found. Having no palette at all
  // also gives 0.
  EXPECT_EQ(XL_PaletteIsWhite(p.get(), 2, whitePal, 6), 0);
  EXPECT_EQ(XL_PaletteIsWhite(p.get(), 2, colourPal, 6), 1);
  EXPECT_EQ(XL_PaletteIsWhite(p.get(), 1, nullptr, 0), 0);
}

TEST(GfxStateCache, DashByPenStyleScalesToTheResolution) {
  GfxPdev p;  // 600 dpi: factor 100
  XL_SetLineDashByStyle(p.get(), 3, nullptr, 0);
  auto ops = test::Ops(p.Take());
  ASSERT_EQ(ops.size(), 1u);
  const pxl::Value* d = ops[0].Get(pxl::attr::LineDashStyle);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->v, (std::vector<double>{15, 30, 60, 30}));
  // Half the resolution halves the factor to 50, so that dashes keep their length on paper: the 30
  // and 15 here cover as much as 60 and 30 at 600 dpi.
  p->devInfo.resoH = 300;
  XL_SetLineDashByStyle(p.get(), 1, nullptr, 0);
  ops = test::Ops(p.Take());
  EXPECT_EQ(ops[0].Get(pxl::attr::LineDashStyle)->v, (std::vector<double>{30, 15}));
  // Style 9 has no dash pattern and falls back to a solid line.
  XL_SetLineDashByStyle(p.get(), 9, nullptr, 0);
  ops = test::Ops(p.Take());
  EXPECT_TRUE(ops[0].Get(pxl::attr::SolidLine));
}

// A cursor coordinate is a signed 16-bit value, so the first operator goes as far as it can and
// relative ones cover the rest: 100000 = 3 * 32767 + 1699. The y of 5 fits at once, which is why
// the steps have 0 there.
TEST(GfxStateCache, LongCursorMovesSplitIntoRelativeSteps) {
  GfxPdev p;
  XL_SetCursor(p.get(), 100000, 5);
  const auto ops = test::Ops(p.Take());
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].code, xlop::SetCursor);
  EXPECT_EQ(ops[0].Get(pxl::attr::Point)->v, (std::vector<double>{32767, 5}));
  const double steps[3] = {32767, 32767, 1699};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ops[1 + i].code, xlop::SetCursorRel);
    EXPECT_EQ(ops[1 + i].Get(pxl::attr::Point)->v, (std::vector<double>{steps[i], 0}));
  }
  // The negative side reaches one further, to -32768, which leaves -7232 for a single relative
  // step.
  XL_SetCursor(p.get(), -40000, -7);
  const auto neg = test::Ops(p.Take());
  ASSERT_EQ(neg.size(), 2u);
  EXPECT_EQ(neg[1].Get(pxl::attr::Point)->v, (std::vector<double>{-7232, 0}));
}

TEST(GfxStateCache, OperatorGoldens) {
  GfxPdev p;
  XL_SetPenWidth(p.get(), 300);
  // The first call on a new state also writes both transfer modes, and it puts them before the
  // ROP.
  XL_SetDefaultGraphicsState(p.get(), 0xF0);
  const std::vector<uint8_t> expected = {
      0xC1, 0x2C, 0x01, 0xF8, 75, 0x7A,  // uint16 300 PenWidth SetPenWidth
      0xC0, 0x00, 0xF8, 45, 0x78,        // ubyte 0 TxMode SetPaintTxMode
      0xC0, 0x00, 0xF8, 45, 0x7C,        // SetSourceTxMode
      0xC0, 0xF0, 0xF8, 44, 0x7B,        // ubyte F0 ROP3 SetROP
  };
  EXPECT_EQ(p.Take(), expected);
}

}  // namespace
}  // namespace vx::render
