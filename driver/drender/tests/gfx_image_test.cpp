// The image writer and the blit entries: compression choice, blocks, the
// JPEG path and its fallback, and images read back by the reader.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "context/model_context.h"
#include "ddi_entries.h"
#include "devcap/devcap.h"
#include "gfx/gfx_blt.h"
#include "gfx/gfx_image.h"
#include "gfx_fixture.h"
#include "vx/ddi.h"
#include "vx/jpeg_block.h"
#include "windows.h"

namespace vx::render {
namespace {

using test::GfxPdev;
using test::Ops;

// A model whose PCL XL version and image compression class the test sets.
struct Model {
  std::unique_ptr<ModelContext> ctx = std::make_unique<ModelContext>();
  CmnDevCap cap{};
  Model(uint16_t major, uint16_t minor, int32_t imageClass = 0) {
    std::memset(static_cast<void*>(ctx.get()), 0, sizeof(ModelContext));
    cap.wDevInfo_PDLType1 = major;
    cap.wDevInfo_PDLType2 = minor;
    cap.nCapImageCompression = imageClass;
    ctx->devCap = &cap;
  }
  // A PDEV's entry makes its model the thread's current one: leave none
  // pointing at this model once it is gone.
  ~Model() {
    if (Ctx_Current() == ctx.get()) Ctx_SetCurrent(nullptr);
  }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
};

TEST(GfxImage, CompressionChoiceTable) {
  struct Case {
    uint8_t compress, sampling;
    uint32_t w, h;
    bool force;
    uint16_t pdlMajor;
    int32_t mode;
  };
  const Case cases[] = {
      {0, 0, 100, 100, false, 3, 0},   // none asked
      {0, 0, 100, 100, true, 3, 3},    // forced: delta row
      {0, 0, 100, 100, true, 2, 1},    // forced on PCL XL 2.0: RLE
      {2, 0, 100, 100, false, 3, 1},   // RLE
      {3, 0, 100, 100, false, 3, 3},   // delta row
      {3, 0, 100, 100, false, 2, 1},   // delta row is not there on 2.0
      {9, 0, 100, 100, false, 3, 1},   // unknown: RLE
      {4, 2, 100, 100, true, 3, 2},    // JPEG is not overridden by the force flag
      {4, 2, 100, 15, false, 3, 1},    // sampling code 0: 16 x 16 minimum, too low: RLE
      {4, 2, 15, 100, false, 3, 3},    // too narrow: delta row
      {4, 2, 15, 100, false, 2, 1},    // ... which is RLE on 2.0
      {4, 1, 16, 8, false, 3, 2},      // sampling code 1: 16 x 8
      {5, 0, 8, 8, false, 3, 2},       // sampling code 2: 8 x 8
      {5, 0, 8, 7, false, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.compress) << "/" << int(c.sampling) << " " << c.w << "x" << c.h);
    GfxPdev p;
    Model m(c.pdlMajor, 0);
    p->modelContext = m.ctx.get();
    p->settings.docDMode.oemDev.nCompressMode = c.compress;
    p->settings.docDMode.oemDev.nJpegSamplingRate = c.sampling;
    EXPECT_EQ(Gfx_ImageMode(p.get(), c.w, c.h, c.force), c.mode);
  }
}

// A bitmap filled by `fill(x, y)` (raw pixel values).
template <class F>
auto Bitmap(LONG w, LONG h, ULONG format, bool topDown, F fill) {
  auto bm = ddi::NewBitmap(w, h, format, topDown);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) bm->Set(x, y, fill(x, y));
  return bm;
}

uint32_t At(const pxl::Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; }

// 24-bit pixels with an identity translation: bytes 0, 1, 2 are red, green, blue.
uint32_t Rgb24(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// The compression mode of each image block of a job.
std::vector<double> CompressModes(const std::vector<uint8_t>& bytes) {
  std::vector<double> modes;
  for (const auto& o : Ops(bytes))
    if (o.code == xlop::ReadImage) modes.push_back((*o.Get(pxl::attr::CompressMode))[0]);
  return modes;
}

// Translations of 24- and 32-bit sources onto an RGB device: bytes taken
// in order (`identity`) or blue first (`swap`).
struct Translations {
  ddi::Palette rgb, bgr;
  ddi::XlateObj identity, swap;
  Translations() {
    rgb.mode = PAL_RGB;
    bgr.mode = PAL_BGR;
    identity.Set(rgb, rgb);
    swap.Set(bgr, rgb);
  }
};

TEST(GfxImage, RasterModesRoundTripThroughTheReader) {
  std::mt19937 rng(3);
  // Noise rows (that grow when encoded) next to flat rows.
  auto fill24 = [&](LONG x, LONG y) -> uint32_t {
    if (y % 3 == 0) return Rgb24(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF);
    return Rgb24(x < 20 ? 255 : 0, 0, y * 4);
  };
  auto fill8 = [&](LONG x, LONG y) -> uint32_t { return y % 3 == 0 ? rng() & 0xFF : (x < 20 ? 200 : 7); };
  auto rgb = Bitmap(40, 30, BMF_24BPP, true, fill24);
  auto idx = Bitmap(40, 30, BMF_8BPP, false, fill8);
  std::vector<ULONG> ramp(256);
  for (ULONG i = 0; i < 256; ++i) ramp[i] = i * 0x010101;
  XLATEOBJ table{};
  table.flXlate = XO_TABLE;
  table.cEntries = 256;
  table.pulXlate = ramp.data();
  struct Case {
    ddi::Surface* src;
    XLATEOBJ* xo;
    uint8_t compress;
    std::set<double> modes;
  };
  // 24-bit images always go out delta row; 8-bit ones as asked, RLE rows
  // that would grow going out raw (the row mode alternates, ending blocks).
  const Case cases[] = {{rgb.get(), nullptr, 0, {3}}, {rgb.get(), nullptr, 2, {3}}, {idx.get(), &table, 2, {0, 1}},
                        {idx.get(), &table, 3, {3}}, {idx.get(), &table, 0, {3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.src->so.iBitmapFormat << " " << int(c.compress));
    GfxPdev p;
    p->settings.docDMode.oemDev.nCompressMode = c.compress;
    ASSERT_EQ(Gfx_WriteImage(p.get(), nullptr, &c.src->so, 40, 30, POINTL{0, 0}, RECTL{10, 20, 50, 50}, c.xo, false,
                             false),
              1);
    const auto bytes = p.Take();
    std::set<double> modes;
    for (const auto& o : Ops(bytes))
      if (o.code == xlop::ReadImage) modes.insert((*o.Get(pxl::attr::CompressMode))[0]);
    EXPECT_EQ(modes, c.modes);
    const pxl::Image img = test::RenderPage(bytes);
    for (LONG y = 0; y < 30; ++y)
      for (LONG x = 0; x < 40; ++x) {
        const uint32_t v = c.src->Get(x, y);
        const uint32_t expect = c.xo ? v * 0x010101 : (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
        ASSERT_EQ(At(img, 10 + x, 20 + y), expect) << x << "," << y;
      }
  }
}

TEST(GfxImage, PalettedAndSubByteSources) {
  // A 1-bit bitmap read from x = 3 (a bit offset), with a two-colour table.
  auto src = Bitmap(37, 9, BMF_1BPP, false, [](LONG x, LONG y) { return uint32_t((x + y) % 3 == 0); });
  ULONG table[2] = {0xFFFFFF, 0x0000FF};  // white, red
  XLATEOBJ xo{};
  xo.flXlate = XO_TABLE;
  xo.cEntries = 2;
  xo.pulXlate = table;
  GfxPdev p;
  p->settings.docDMode.oemDev.nCompressMode = 2;
  ASSERT_EQ(Gfx_WriteImage(p.get(), nullptr, &src->so, 30, 9, POINTL{3, 0}, RECTL{0, 0, 30, 9}, &xo, false, false), 1);
  const pxl::Image img = test::RenderPage(p.Take());
  for (LONG y = 0; y < 9; ++y)
    for (LONG x = 0; x < 30; ++x) ASSERT_EQ(At(img, x, y), src->Get(x + 3, y) ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
}

TEST(GfxImage, BlocksFollowTheRowStride) {
  auto src = Bitmap(3000, 7, BMF_24BPP, true, [](LONG x, LONG) { return Rgb24(x & 0xFF, 0, 0); });  // S = 9,000
  GfxPdev p;
  p->settings.docDMode.oemDev.nCompressMode = 3;
  ASSERT_EQ(Gfx_WriteImage(p.get(), nullptr, &src->so, 3000, 7, POINTL{0, 0}, RECTL{0, 0, 3000, 7}, nullptr, false,
                           false),
            1);
  std::vector<double> heights;
  for (const auto& o : Ops(p.Take()))
    if (o.code == xlop::ReadImage) heights.push_back((*o.Get(pxl::attr::BlockHeight))[0]);
  EXPECT_EQ(heights, (std::vector<double>{3, 3, 1}));
}

TEST(GfxImage, JpegAndTheRasterFallback) {
  auto src = Bitmap(64, 48, BMF_24BPP, false, [](LONG x, LONG y) { return Rgb24(x < 32 ? 250 : 10, 10, y < 24 ? 10 : 240); });
  GfxPdev p;
  p->settings.docDMode.oemDev.nCompressMode = 4;
  p->settings.docDMode.oemDev.nJpegCompressRatio = 90;
  ASSERT_EQ(Gfx_WriteImage(p.get(), nullptr, &src->so, 64, 48, POINTL{0, 0}, RECTL{100, 100, 164, 148}, nullptr,
                           false, false),
            1);
  ASSERT_NE(p->jpegModule, nullptr) << "VORDEX_J.DLL not found";
  auto bytes = p.Take();
  EXPECT_EQ(CompressModes(bytes), (std::vector<double>{2}));
  pxl::Image img = test::RenderPage(bytes);
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 24) return false;
    return true;
  };
  EXPECT_TRUE(near(At(img, 110, 110), 0xFA0A0A)) << std::hex << At(img, 110, 110);
  EXPECT_TRUE(near(At(img, 150, 140), 0x0A0AF0)) << std::hex << At(img, 150, 140);
  Gfx_ReleaseJpegModule(p.get());

  // A module without the entry point: the image goes out as raster rows.
  Job_GfxResetStateCache(p.get());  // a new page for the reader
  p->jpegModule = LoadLibraryW(u"VXTESTMOD.DLL");
  ASSERT_NE(p->jpegModule, nullptr);
  ASSERT_EQ(Gfx_WriteImage(p.get(), nullptr, &src->so, 64, 48, POINTL{0, 0}, RECTL{100, 100, 164, 148}, nullptr,
                           false, false),
            1);
  bytes = p.Take();
  const std::vector<double> modes = CompressModes(bytes);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes[0], 3);
  img = test::RenderPage(bytes);
  EXPECT_EQ(At(img, 110, 110), 0xFA0A0Au);
  Gfx_ReleaseJpegModule(p.get());
}

TEST(GfxImage, JpegKeepsTheColoursOfEveryPixelLayout) {
  // One colour (red 240, green 120, blue 24) in each layout the encoder
  // takes, from rows in either order.
  Translations t;
  struct Case {
    const char* what;
    ULONG format;
    uint32_t raw;
    XLATEOBJ* xo;
  };
  const Case cases[] = {
      {"16 bits", BMF_16BPP, (30u << 10) | (15u << 5) | 3u, nullptr},
      {"24 bits, red first", BMF_24BPP, 0x1878F0, &t.identity.xo},
      {"24 bits, blue first", BMF_24BPP, 0xF07818, &t.swap.xo},
      {"32 bits, red first", BMF_32BPP, 0x1878F0, &t.identity.xo},
      {"32 bits, blue first", BMF_32BPP, 0xF07818, &t.swap.xo},
  };
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 12) return false;
    return true;
  };
  for (const Case& c : cases)
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (topDown ? ", top row first" : ", bottom row first"));
      auto src = Bitmap(32, 24, c.format, topDown, [&](LONG, LONG) { return c.raw; });
      GfxPdev p;
      p->settings.docDMode.oemDev.nCompressMode = 4;
      ASSERT_EQ(Gfx_WriteImage(p.get(), nullptr, &src->so, 32, 24, POINTL{0, 0}, RECTL{0, 0, 32, 24}, c.xo, false,
                               false),
                1);
      const auto bytes = p.Take();
      EXPECT_EQ(CompressModes(bytes), (std::vector<double>{2}));
      const uint32_t shown = At(test::RenderPage(bytes), 16, 12);
      EXPECT_TRUE(near(shown, 0xF07818)) << std::hex << shown;
      Gfx_ReleaseJpegModule(p.get());
    }

  // The encoder answers 2, and no length, when the JPEG data does not fit.
  HMODULE jpeg = LoadLibraryW(u"VORDEX_J.DLL");
  ASSERT_NE(jpeg, nullptr);
  auto encode = reinterpret_cast<JpegEncodeStartFn>(reinterpret_cast<void*>(GetProcAddress(jpeg, "Jpeg_EncodeStart")));
  ASSERT_NE(encode, nullptr);
  std::vector<uint8_t> pixels(64 * 3 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7919 % 251);
  for (uint32_t room : {100u, 65536u}) {
    std::vector<uint8_t> out(room);
    JpegEncodeBlock blk{};
    blk.input = pixels.data();
    blk.inputLength = static_cast<uint32_t>(pixels.size());
    blk.output = out.data();
    blk.outputSize = room;
    blk.width = blk.height = 64;
    blk.stride = 64 * 3;
    blk.bitsPerPixel = 24;
    blk.quality = 90;
    const uint16_t status = encode(&blk, 1);
    SCOPED_TRACE(room);
    if (room == 100) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(blk.outputSize, room);
    } else {
      ASSERT_EQ(status, 0);
      ASSERT_GT(blk.outputSize, 4u);
      EXPECT_EQ(out[0], 0xFF);
      EXPECT_EQ(out[1], 0xD8);
      EXPECT_EQ(out[blk.outputSize - 2], 0xFF);
      EXPECT_EQ(out[blk.outputSize - 1], 0xD9);
    }
  }
  FreeLibrary(jpeg);
}

TEST(GfxImage, TranslationClassesOf32BitSources) {
  auto src = Bitmap(4, 1, BMF_32BPP, true, [](LONG, LONG) { return 0x00112233u; });
  Translations t;
  struct Case {
    XLATEOBJ* xo;
    bool gradient;
    uint32_t shown;  // 0xRRGGBB on the page
  };
  const Case cases[] = {{&t.identity.xo, false, 0x332211}, {&t.swap.xo, false, 0x112233}, {&t.swap.xo, true, 0x332211}};
  for (const auto& c : cases) {
    GfxPdev p;
    p->settings.docDMode.oemDev.nCompressMode = 2;
    ASSERT_EQ(Gfx_WriteImage(p.get(), nullptr, &src->so, 4, 1, POINTL{0, 0}, RECTL{0, 0, 4, 1}, c.xo, false,
                             c.gradient),
              1);
    EXPECT_EQ(At(test::RenderPage(p.Take()), 1, 0), c.shown);
  }
}

TEST(GfxBlt, RopsChooseRectangleOrImage) {
  auto src = Bitmap(8, 8, BMF_24BPP, true, [](LONG, LONG) { return 0u; });
  struct Case {
    ROP4 rop;
    uint8_t op;
  };
  const Case cases[] = {{0x0000, xlop::Rectangle}, {0xF0F0, xlop::Rectangle}, {0x5A5A, xlop::Rectangle},
                        {0xCCCC, xlop::BeginImage}, {0x8888, xlop::BeginImage}, {0xEEEE, xlop::BeginImage}};
  for (const auto& c : cases) {
    GfxPdev p;
    BRUSHOBJ bo{};
    bo.iSolidColor = 0;
    RECTL r{10, 10, 18, 18};
    POINTL pt{0, 0};
    ASSERT_TRUE(DrvBitBlt(&p.so, &src->so, nullptr, nullptr, nullptr, &r, &pt, nullptr, &bo, nullptr, c.rop));
    const auto bytes = p.Take();
    EXPECT_EQ(test::CountOp(bytes, c.op), 1u) << std::hex << c.rop;
    bool rop = false;
    for (const auto& o : Ops(bytes))
      if (o.code == xlop::SetROP) rop = (*o.Get(pxl::attr::ROP3))[0] == (c.rop & 0xFF);
    EXPECT_TRUE(rop);
  }
}

TEST(GfxBlt, MaskedBlitsLeaveTheTargetWhereTheMaskIsClear) {
  // A white source over black, through a mask set on and above the diagonal,
  // the way the engine hands over what it drew itself; then an unmasked blit
  // beside it, which the mask no longer limits.
  GfxPdev p;
  BRUSHOBJ black{};
  black.iSolidColor = 0;
  RECTL all{0, 0, 60, 40};
  ASSERT_TRUE(DrvBitBlt(&p.so, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, &black, nullptr, 0xF0F0));
  auto white = Bitmap(8, 8, BMF_24BPP, true, [](LONG, LONG) { return 0xFFFFFFu; });
  auto mask = Bitmap(8, 8, BMF_1BPP, true, [](LONG x, LONG y) { return x >= y ? 1u : 0u; });
  RECTL r{10, 10, 18, 18};
  POINTL at{0, 0};
  ASSERT_TRUE(DrvBitBlt(&p.so, &white->so, &mask->so, nullptr, nullptr, &r, &at, &at, nullptr, nullptr, 0xAACC));
  RECTL beside{30, 10, 38, 18};
  ASSERT_TRUE(DrvBitBlt(&p.so, &white->so, nullptr, nullptr, nullptr, &beside, &at, nullptr, nullptr, nullptr, 0xCCCC));
  const pxl::Image img = test::RenderPage(p.Take());
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) {
      ASSERT_EQ(At(img, 10 + x, 10 + y), x >= y ? 0xFFFFFFu : 0u) << x << "," << y;
      ASSERT_EQ(At(img, 30 + x, 10 + y), 0xFFFFFFu) << x << "," << y;
    }
}

TEST(GfxBlt, NearGraySourcesGoOutGray) {
  GfxPdev p;
  Model m(3, 0);
  m.cap.bCapRoundOffColorValue = 1;
  p->modelContext = m.ctx.get();
  p->settings.docDMode.oemDev.bRoundOffColorValue = 1;
  p->settings.docDMode.oemDev.nRoundOffCol_ThresholdVal = 10;
  // An indexed source whose colours are all near gray.
  auto idx = Bitmap(4, 4, BMF_8BPP, true, [](LONG x, LONG) { return uint32_t(x % 2); });
  ULONG table[2] = {0x807D78, 0xFFFFFF};  // (120, 125, 128) and white
  XLATEOBJ xo{};
  xo.flXlate = XO_TABLE;
  xo.cEntries = 2;
  xo.pulXlate = table;
  RECTL r{0, 0, 4, 4};
  POINTL pt{0, 0};
  ASSERT_TRUE(DrvBitBlt(&p.so, &idx->so, nullptr, nullptr, &xo, &r, &pt, nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_EQ(table[0], 0x807D78u);  // GDI's table is left alone
  EXPECT_EQ(At(test::RenderPage(p.Take()), 0, 0), 0x7B7B7Bu);
  // A direct source whose pixels are all near gray goes out as 8-bit gray indices.
  Job_GfxResetStateCache(p.get());
  auto rgb = Bitmap(4, 4, BMF_24BPP, true, [](LONG, LONG) { return Rgb24(120, 125, 128); });
  ddi::Palette pal;
  pal.mode = PAL_RGB;
  ddi::XlateObj same;
  same.Set(pal, pal);
  ASSERT_TRUE(DrvBitBlt(&p.so, &rgb->so, nullptr, nullptr, &same.xo, &r, &pt, nullptr, nullptr, nullptr, 0xCCCC));
  const auto bytes = p.Take();
  for (const auto& o : Ops(bytes))
    if (o.code == xlop::BeginImage) {
      EXPECT_EQ((*o.Get(pxl::attr::ColorMapping))[0], 1);
    }
  const uint32_t g = At(test::RenderPage(bytes), 1, 1);
  EXPECT_EQ(g & 0xFF, (g >> 8) & 0xFF);
  EXPECT_EQ(g & 0xFF, (g >> 16) & 0xFF);
}

TEST(GfxBlt, FailedImageWriteFailsTheBlit) {
  auto src = Bitmap(8, 8, BMF_24BPP, true, [](LONG, LONG) { return 0u; });
  SURFOBJ odd = src->so;
  odd.iBitmapFormat = 99;  // no format the writer knows
  GfxPdev p;
  RECTL r{0, 0, 8, 8};
  POINTL pt{0, 0};
  EXPECT_FALSE(DrvBitBlt(&p.so, &odd, nullptr, nullptr, nullptr, &r, &pt, nullptr, nullptr, nullptr, 0xCCCC));
  RECTL s{0, 0, 8, 8};
  EXPECT_FALSE(DrvStretchBlt(&p.so, &odd, nullptr, nullptr, nullptr, nullptr, nullptr, &r, &s, nullptr, COLORONCOLOR));
  EXPECT_TRUE(DrvStretchBlt(&p.so, &src->so, nullptr, nullptr, nullptr, nullptr, nullptr, &r, &s, nullptr,
                            COLORONCOLOR));
}

TEST(GfxBlt, StretchMirrorsAndReducesWithoutTouchingGdiObjects) {
  // Left half red, right half blue, top rows green.
  auto src = Bitmap(20, 10, BMF_24BPP, true,
                    [](LONG x, LONG y) { return y < 2 ? Rgb24(0, 255, 0) : x < 10 ? Rgb24(255, 0, 0) : Rgb24(0, 0, 255); });
  GfxPdev p;
  RECTL dst{120, 110, 100, 100};  // right to left and bottom to top
  RECTL srcRect{0, 0, 20, 10};
  const RECTL dstCopy = dst, srcCopy = srcRect;
  ASSERT_TRUE(DrvStretchBlt(&p.so, &src->so, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &srcRect, nullptr,
                            COLORONCOLOR));
  EXPECT_EQ(std::memcmp(&dst, &dstCopy, sizeof dst), 0);
  EXPECT_EQ(std::memcmp(&srcRect, &srcCopy, sizeof srcRect), 0);
  const pxl::Image img = test::RenderPage(p.Take());
  EXPECT_EQ(At(img, 102, 105), 0x0000FFu);  // blue now on the left
  EXPECT_EQ(At(img, 118, 105), 0xFF0000u);
  EXPECT_EQ(At(img, 110, 109), 0x00FF00u);  // green now at the bottom

  // Shrinking 400 x 300 into 40 x 30 sends a 40 x 30 image.
  auto big = Bitmap(400, 300, BMF_24BPP, true, [](LONG, LONG) { return Rgb24(9, 9, 9); });
  RECTL small{0, 0, 40, 30}, all{0, 0, 400, 300};
  ASSERT_TRUE(DrvStretchBlt(&p.so, &big->so, nullptr, nullptr, nullptr, nullptr, nullptr, &small, &all, nullptr,
                            COLORONCOLOR));
  for (const auto& o : Ops(p.Take()))
    if (o.code == xlop::BeginImage) {
      EXPECT_EQ((*o.Get(pxl::attr::SourceWidth))[0], 40);
      EXPECT_EQ((*o.Get(pxl::attr::SourceHeight))[0], 30);
    }
}

}  // namespace
}  // namespace vx::render
