// Turned images mapped upright onto their box: which image pixel each
// pixel takes, and the resolution the mapping needs.
#include "image_rows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vx::pdf::DibRows;
using vx::pdf::MapTurned;
using vx::pdf::TurnedScale;

struct Ctx {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
  ~Ctx() { fz_drop_context(ctx); }
};

// The colour (0xRRGGBB) of the pixel at column x, row y counted from the top.
uint32_t At(const DibRows& d, int x, int y) {
  const BYTE* p = d.bits.data() + d.stride * static_cast<size_t>(d.h - 1 - y) + 3 * static_cast<size_t>(x);
  return p[0] | p[1] << 8 | p[2] << 16;
}

TEST(ImageRows, TurnedImageTakesThePixelItsCentreMapsBackTo) {
  Ctx c;
  // 2 x 2: red, green over blue, grey.
  fz_pixmap* pix = fz_new_pixmap(c.ctx, fz_device_rgb(c.ctx), 2, 2, nullptr, 0);
  const unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128};
  for (int i = 0; i < 12; ++i) pix->samples[(i / 6) * pix->stride + i % 6] = rgb[i];
  const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, grey = 0x808080, white = 0xFFFFFF;
  // A quarter turn: the image's rows run down the page from x = 100 leftwards.
  const fz_matrix turned = fz_make_matrix(0, 100, -100, 0, 100, 0);
  struct Case {
    fz_irect box;
    double scale;
    int x, y;  // pixel of the mapping
    uint32_t want;
  } cases[] = {
      {{0, 0, 100, 100}, 1.0, 75, 25, red},    {{0, 0, 100, 100}, 1.0, 75, 75, green},
      {{0, 0, 100, 100}, 1.0, 25, 25, blue},   {{0, 0, 100, 100}, 1.0, 25, 75, grey},
      // At a tenth of the resolution each pixel stands for ten device pixels.
      {{0, 0, 100, 100}, 0.1, 7, 2, red},      {{0, 0, 100, 100}, 0.1, 2, 7, grey},
      // Just past the image's edge the edge pixel goes on; further out is white.
      {{-20, 0, 100, 100}, 1.0, 19, 10, blue}, {{-20, 0, 100, 100}, 1.0, 5, 10, white},
      // Only the box is mapped: its first pixel is the page's x = 50.
      {{50, 0, 100, 100}, 1.0, 0, 0, red},     {{50, 0, 100, 100}, 1.0, 49, 99, green},
  };
  for (const Case& k : cases) {
    const DibRows d = MapTurned(pix, turned, k.box, k.scale);
    ASSERT_EQ(d.w, static_cast<int>((k.box.x1 - k.box.x0) * k.scale + 0.999));
    ASSERT_EQ(d.stride % 4, 0u);
    EXPECT_EQ(At(d, k.x, k.y), k.want) << k.box.x0 << " scale " << k.scale << " at " << k.x << "," << k.y;
  }
  // No area, or no image plane: nothing.
  EXPECT_TRUE(MapTurned(pix, fz_make_matrix(1, 1, 1, 1, 0, 0), {0, 0, 10, 10}, 1.0).bits.empty());
  EXPECT_TRUE(MapTurned(pix, turned, {0, 0, 0, 10}, 1.0).bits.empty());
  fz_drop_pixmap(c.ctx, pix);
}

TEST(ImageRows, TurnedScaleFollowsTheImagesDensity) {
  // 60 pixels across 1250 device pixels turned by 45 degrees: 8 pixels for each.
  const double d = 1250 / std::sqrt(2.0);
  EXPECT_NEAR(TurnedScale(60, 40, fz_make_matrix(d, d, -d * 2 / 3, d * 2 / 3, 0, 0)), 8 * 60 / 1250.0, 1e-6);
  // The denser side rules.
  EXPECT_NEAR(TurnedScale(10, 100, fz_make_matrix(0, 1000, -1000, 0, 0, 0)), 0.8, 1e-6);
  // An image as dense as the device, or denser, keeps device resolution.
  EXPECT_EQ(TurnedScale(600, 400, fz_make_matrix(0, 1000, -800, 0, 0, 0)), 1.0);
  EXPECT_EQ(TurnedScale(10, 10, fz_make_matrix(0, 0, 0, 0, 0, 0)), 1.0);
}

}  // namespace
