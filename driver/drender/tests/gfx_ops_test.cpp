// Image and raster-pattern operator goldens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "gfx/gfx_ops.h"
#include "gfx_fixture.h"

namespace vx::render {
namespace {

using test::GfxPdev;
using test::Ops;

// The goldens spell out whole operators: a type tag and little-endian value, then 0xF8 and the
// attribute id, with the operator byte last. Take hands over what was written since the previous
// Take, so each check sees only the calls just above it.
TEST(GfxOps, ImageOperatorGoldens) {
  GfxPdev p;
  // The destination goes out as a size, 210 - 10 = 200 by 120 - 20 = 100. The rectangle's left and
  // top, 10 and 20, appear nowhere in the expected bytes.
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
  // Attributes and operator take 15 bytes, then comes the embedded data: tag 0xFB, one length byte
  // and 255 bytes of data.
  XL_ReadImage(p.get(), data.data(), 3, 4, 255, kXlRle);
  auto bytes = p.Take();
  EXPECT_EQ(bytes.size(), 15u + 2 + 255);
  EXPECT_EQ(bytes[15], 0xFB);  // one-byte length below 256
  // 256 no longer fits in one length byte, so the tag changes to 0xFA with a four-byte length,
  // five bytes ahead of the data instead of two.
  XL_ReadImage(p.get(), data.data(), 3, 4, 256, kXlRle);
  bytes = p.Take();
  EXPECT_EQ(bytes.size(), 15u + 5 + 256);
  EXPECT_EQ(bytes[15], 0xFA);

  // Beginning a pattern also changes the cached brush kind, which the mark rule in XL_CountsAsMark
  // reads.
  XL_BeginRastPattern(p.get(), 9, 8, 8, 32, 32, BMF_1BPP, kXlIndexedPixel);
  EXPECT_EQ(p.Take().size(), 35u);
  EXPECT_EQ(p->gfx.brushKind, kSrcPatternDefine);
  XL_ReadRastPattern(p.get(), data.data(), 0, 1, 3, 254);
  const auto ops = Ops(p.Take());
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ((*ops[0].Get(pxl::attr::CompressMode))[0], 3);
}

// The repeated 4 is suppressed and the change to 5 is written, so three calls leave two operators.
TEST(GfxOps, PatternSelectionIsCached) {
  GfxPdev p;
  XL_SetBrushPattern(p.get(), 4);
  XL_SetBrushPattern(p.get(), 4);
  XL_SetBrushPattern(p.get(), 5);
  EXPECT_EQ(test::CountOp(p.Take(), xlop::SetBrushSource), 2u);
}

// A model with the "Pattern" switch, the watermark drawing type and a
// resolution list whose entries carry their pattern factor.
struct Model {
  std::unique_ptr<ModelContext> ctx = std::make_unique<ModelContext>();
  CmnDevCap cap{};
  DevCapResolution reso[3]{};
  // levels0 and levels1 become the pattern factors of the "600dpi" and "1200dpi" entries, whose
  // nValue of 0 and 1 is what a job's byResolution is matched with. The third entry stays zero; no
  // count is handed over along with pResolution.
  Model(int32_t pattern, int32_t watermarkType, WORD levels0, WORD levels1) {
    // The context is wiped as raw memory, so this has to come before devCap is set below, or the
    // pointer would be cleared again.
    std::memset(static_cast<void*>(ctx.get()), 0, sizeof(ModelContext));
    const WORD levels[2] = {levels0, levels1};
    for (int i = 0; i < 2; ++i) {
      std::snprintf(reso[i].h.szKeyword, sizeof reso[i].h.szKeyword, "%ddpi", 600 * (i + 1));
      reso[i].h.nValue = i;
      reso[i].wLevels = levels[i];
    }
    cap.bCapPattern = pattern;
    cap.nCapWatermark_DrawType = watermarkType;
    cap.pResolution = reso;
    // The context points into this object, through cap to reso, so a Model must stay in place and
    // alive while the PDEV uses it.
    ctx->devCap = &cap;
  }
  ~Model() {
    // If a call made this context the current one, it is withdrawn before the memory goes, so that
    // a later test cannot pick up a dangling pointer.
    if (Ctx_Current() == ctx.get()) Ctx_SetCurrent(nullptr);
  }
};

TEST(GfxOps, PatternFactorFromTheJobsResolution) {
  struct Case {
    int32_t pattern;
    uint8_t colorPattern, resolution;
    WORD levels1;
    uint16_t factor;
  };
  const Case cases[] = {
      {1, 1, 1, 8, 8},  // the 1200 dpi entry names 8
      {1, 1, 0, 8, 4},  // the 600 dpi entry names 4
      {1, 1, 1, 6, 4},  // neither 4 nor 8: 4
      {1, 1, 2, 8, 4},  // no such entry
      {0, 1, 1, 8, 4},  // the model has no pattern switch
      {1, 2, 1, 8, 4},  // the job asks for another pattern resolution
  };
  // Each case gets its own PDEV and model, so that nothing remembered from one combination can
  // answer for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << "/" << int(c.colorPattern) << "/" << int(c.resolution));
    GfxPdev p;
    Model m(c.pattern, 0, 4, c.levels1);
    p->modelContext = m.ctx.get();
    p->settings.docDMode.oemDev.nColorPattern = c.colorPattern;
    p->settings.docDMode.oemDev.byResolution = c.resolution;
    EXPECT_EQ(XL_PatternFactor(p.get()), c.factor);
  }
  // The factor scales the hatch definitions' destination.
  GfxPdev p;
  Model m(1, 0, 4, 8);
  p->modelContext = m.ctx.get();
  p->settings.docDMode.oemDev.nColorPattern = 1;
  p->settings.docDMode.oemDev.byResolution = 1;
  const uint8_t rows[8] = {};
  // The 8 by 8 hatch with the 1200 dpi entry's factor 8 gives a destination of 8 * 8 = 64 in both
  // directions.
  XL_BeginRastPatternData(p.get(), 3, rows, 8, 8, 8);
  const auto ops = Ops(p.Take());
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].Get(pxl::attr::DestinationSize)->v, (std::vector<double>{64, 64}));
}

// The screen pattern for type 3 is defined at scale 1, after which the page's 50 percent has to
// return as 0.5. The table holds every page scale expected in order, so an extra or missing
// SetPageScale fails as well.
TEST(GfxOps, DeviceScaledWatermarkScreenRestoresThePageScale) {
  struct Case {
    const char* what;
    int32_t type;
    bool poster;
    size_t defaultCtm;
    std::vector<std::vector<double>> scales;
  };
  const Case cases[] = {
      {"type 3", 3, false, 1, {{1, 1}, {0.5, 0.5}}},
      {"type 3 poster: the page keeps its scale", 3, true, 0, {}},
      {"type 1", 1, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GfxPdev p;
    Model m(0, c.type, 4, 4);
    p->modelContext = m.ctx.get();
    auto& dm = p->settings.docDMode.oemDev;
    dm.bScaleAuto = 0;
    dm.nScale = 50;
    dm.bNup = c.poster ? 1 : 0;
    dm.nNup = c.poster ? 8 : 0;
    // An origin away from zero, negative in y, tells a real restore of the page's origin from a
    // plain reset to 0, 0.
    p->pageOrigin[0] = 120;
    p->pageOrigin[1] = -40;
    XL_SetWatermarkScreenBrush(p.get());
    const auto ops = Ops(p.Take());
    size_t ctm = 0;
    std::vector<std::vector<double>> scales;
    std::vector<double> origin;
    size_t scaleAt = 0, patternAt = 0, originAt = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
      if (ops[i].code == xlop::SetPageDefaultCTM) ++ctm;
      if (ops[i].code == xlop::SetPageScale) {
        std::vector<double> v = ops[i].Get(pxl::attr::PageScale)->v;
        // Rounded to three decimals because the vectors are compared exactly below, where a tiny
        // error in a computed scale would otherwise fail the test.
        for (double& x : v) x = std::round(x * 1000) / 1000;
        scales.push_back(v);
        // Each later match overwrites the index, so after the loop scaleAt belongs to the
        // restoring scale and not to the first {1, 1}.
        scaleAt = i;
      }
      if (ops[i].code == xlop::SetPageOrigin) {
        origin = ops[i].Get(pxl::attr::PageOrigin)->v;
        originAt = i;
      }
      if (ops[i].code == xlop::BeginRastPattern) patternAt = i;
    }
    EXPECT_EQ(ctm, c.defaultCtm);
    EXPECT_EQ(scales, c.scales);
    // Without scale operators the positions may all still be 0, and the strict order below would
    // have nothing to compare.
    if (!c.scales.empty()) {
      // Defined at device scale, then the page's own origin and scale again.
      EXPECT_EQ(origin, (std::vector<double>{120, -40}));
      EXPECT_LT(patternAt, originAt);
      EXPECT_LT(originAt, scaleAt);
    }
  }
}

}  // namespace
}  // namespace vx::render
