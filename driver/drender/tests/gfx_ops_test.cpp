// Image and raster-pattern operator goldens.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx_ops.h"
#include "gfx_fixture.h"

namespace vx::render {
namespace {

using test::GfxPdev;
using test::Ops;

TEST(GfxOps, ImageOperatorGoldens) {
  GfxPdev p;
  XL_BeginImage(p.get(), 100, 50, BMF_24BPP, kXlDirectPixel, RECTL{10, 20, 210, 120});
  const std::vector<uint8_t> begin = {
      0xC0, 0, 0xF8, 100,               // ColorMapping eDirectPixel
      0xC0, 2, 0xF8, 98,                // ColorDepth e8Bit for 24-bit sources
      0xC1, 100, 0, 0xF8, 108,          // SourceWidth
      0xC1, 50, 0, 0xF8, 107,           // SourceHeight
      0xD1, 200, 0, 100, 0, 0xF8, 103,  // DestinationSize
      0xB0};
  EXPECT_EQ(p.Take(), begin);

  std::vector<uint8_t> data(256, 7);
  XL_ReadImage(p.get(), data.data(), 3, 4, 255, kXlRle);
  auto bytes = p.Take();
  EXPECT_EQ(bytes.size(), 15u + 2 + 255);
  EXPECT_EQ(bytes[15], 0xFB);  // one-byte length below 256
  XL_ReadImage(p.get(), data.data(), 3, 4, 256, kXlRle);
  bytes = p.Take();
  EXPECT_EQ(bytes.size(), 15u + 5 + 256);
  EXPECT_EQ(bytes[15], 0xFA);

  XL_BeginRastPattern(p.get(), 9, 8, 8, 32, 32, BMF_1BPP, kXlIndexedPixel);
  EXPECT_EQ(p.Take().size(), 35u);
  EXPECT_EQ(p->gfx.brushKind, kSrcPatternDefine);
  XL_ReadRastPattern(p.get(), data.data(), 0, 1, 3, 254);
  const auto ops = Ops(p.Take());
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ((*ops[0].Get(pxl::attr::CompressMode))[0], 3);
}

TEST(GfxOps, PatternSelectionIsCached) {
  GfxPdev p;
  XL_SetBrushPattern(p.get(), 4);
  XL_SetBrushPattern(p.get(), 4);
  XL_SetBrushPattern(p.get(), 5);
  EXPECT_EQ(test::CountOp(p.Take(), xlop::SetBrushSource), 2u);
}

}  // namespace
}  // namespace vx::render
