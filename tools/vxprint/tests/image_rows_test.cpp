// Turned images mapped upright onto their box: which image pixel each
// pixel takes, and the resolution the mapping needs.
#include "image_rows.h"
#include "picture_areas.h"
#include "pdf_context.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vx::pdf::DecodeRows;
using vx::pdf::DecodesAsRows;
using vx::pdf::DibRows;
using vx::pdf::PixmapRows;
using vx::pdf::MapTurned;
using vx::pdf::TurnedScale;
using vx::pdf::UprightPixels;

// The colour (0xRRGGBB) of the pixel at column x, row y counted from the top.
uint32_t At(const DibRows& d, int x, int y) {
  const BYTE* p = d.bits.get() + d.stride * static_cast<size_t>(d.h - 1 - y) + 3 * static_cast<size_t>(x);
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
  EXPECT_TRUE(MapTurned(pix, fz_make_matrix(1, 1, 1, 1, 0, 0), {0, 0, 10, 10}, 1.0).bits == nullptr);
  EXPECT_TRUE(MapTurned(pix, turned, {0, 0, 0, 10}, 1.0).bits == nullptr);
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

// An image of `w` x `h` pixels of varied colours (RGB unless `gray`) as a
// flate stream of its first `rows` rows (all when negative), the
// compressed data cut to `keep` of its length.
fz_image* FlateImage(fz_context* ctx, int w, int h, double keep = 1.0, bool gray = false, int rows = -1) {
  const int n = gray ? 1 : 3;
  std::vector<unsigned char> raw(static_cast<size_t>(w) * (rows < 0 ? h : rows) * n);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i * 7 + i / 5);
  uLongf size = compressBound(raw.size());
  std::vector<unsigned char> packed(size);
  compress(packed.data(), &size, raw.data(), raw.size());
  auto* cb = fz_malloc_struct(ctx, fz_compressed_buffer);
  cb->params.type = FZ_IMAGE_FLATE;
  cb->params.u.flate = {w, n, 1, 8};
  cb->buffer = fz_new_buffer_from_copied_data(ctx, packed.data(), static_cast<size_t>(size * keep));
  return fz_new_image_from_compressed_buffer(ctx, w, h, 8, gray ? fz_device_gray(ctx) : fz_device_rgb(ctx), 96, 96, 0, 0,
                                             nullptr, nullptr, cb, nullptr);
}

TEST(ImageRows, DecodedRowsAreThoseOfTheLibrarysOwnPicture) {
  Ctx c;
  struct Case {
    int w, h;
    double keep;
    int rows;
  } cases[] = {
      // Rows without padding are inflated whole, others row by row; a
      // stream cut short, or ending before the last row, leaves black rows.
      {40, 30, 1.0, -1}, {40, 7, 1.0, -1}, {37, 5, 1.0, -1}, {33, 20, 0.4, -1}, {32, 20, 0.4, -1}, {40, 30, 1.0, 12}, {1, 1, 1.0, -1},
      // Rows past 2 MB take pages of their own, partly large ones.
      {1000, 800, 1.0, -1}, {999, 800, 0.5, -1}, {1000, 1400, 1.0, 900},
  };
  for (const Case& k : cases) {
    fz_image* img = FlateImage(c.ctx, k.w, k.h, k.keep, false, k.rows);
    const fz_matrix ctm = fz_scale(4.0f * k.w, 4.0f * k.h);
    ASSERT_TRUE(DecodesAsRows(c.ctx, img, ctm));
    const DibRows rows = DecodeRows(c.ctx, img, fz_irect{0, 0, img->w, img->h});
    ASSERT_TRUE(rows.bits);
    fz_matrix m = ctm;
    fz_pixmap* pix = fz_get_pixmap_from_image(c.ctx, img, nullptr, &m, nullptr, nullptr);
    std::vector<BYTE> want(rows.stride * static_cast<size_t>(rows.h));
    PixmapRows(pix, nullptr, false, true, want.data(), rows.stride);
    EXPECT_EQ(std::vector<BYTE>(rows.bits.get(), rows.bits.get() + want.size()), want) << k.w << "x" << k.h << " " << k.keep << " " << k.rows;
    fz_drop_pixmap(c.ctx, pix);
    fz_drop_image(c.ctx, img);
  }
}

TEST(ImageRows, OnlyPlainRgbDrawnAtItsOwnResolutionIsDecodedAsRows) {
  Ctx c;
  // Scales of a 400 x 300 image drawn upright.
  struct Upright {
    float w, h;
    bool rows;
  } scales[] = {
      {1600, 1200, true}, {400, 300, true},
      // Drawn at less than half its size (less two pixels) the library halves it first.
      {198, 148, false}, {198, 149, true}, {10, 140, false},
  };
  for (const Upright& k : scales) {
    fz_image* img = FlateImage(c.ctx, 400, 300);
    const fz_matrix ctm = fz_scale(k.w, k.h);
    EXPECT_EQ(DecodesAsRows(c.ctx, img, ctm), k.rows) << k.w << " x " << k.h;
    // The library's own picture is at full resolution exactly then.
    fz_matrix m = ctm;
    fz_pixmap* own = fz_get_pixmap_from_image(c.ctx, img, nullptr, &m, nullptr, nullptr);
    EXPECT_EQ(own->w == 400, k.rows) << own->w << " for " << k.w << " x " << k.h;
    fz_drop_pixmap(c.ctx, own);
    fz_drop_image(c.ctx, img);
  }
  // Turned, without compressed data of its own, or not RGB: the library's way.
  fz_image* img = FlateImage(c.ctx, 400, 300);
  EXPECT_FALSE(DecodesAsRows(c.ctx, img, fz_make_matrix(0, 300, -400, 0, 0, 0)));
  fz_pixmap* pix = fz_new_pixmap(c.ctx, fz_device_rgb(c.ctx), 4, 4, nullptr, 0);
  fz_image* decoded = fz_new_image_from_pixmap(c.ctx, pix, nullptr);
  EXPECT_FALSE(DecodesAsRows(c.ctx, decoded, fz_scale(100, 100)));
  fz_image* gray = FlateImage(c.ctx, 4, 4, 1.0, true);
  EXPECT_FALSE(DecodesAsRows(c.ctx, gray, fz_scale(100, 100)));
  fz_drop_image(c.ctx, gray);
  fz_drop_image(c.ctx, decoded);
  fz_drop_pixmap(c.ctx, pix);
  fz_drop_image(c.ctx, img);
}

TEST(ImageRows, UprightPixelsKeepToWhatTheClipLetsThrough) {
  // 100 x 50 pixels over 1000 x 500 device pixels at (100, 200); the second
  // case has the rows upside down (as a PDF image is drawn).
  const fz_matrix down = fz_make_matrix(1000, 0, 0, 500, 100, 200), up = fz_make_matrix(1000, 0, 0, -500, 100, 700);
  struct Case {
    fz_matrix ctm;
    fz_rect visible;
    fz_irect want;
  } cases[] = {
      {down, {0, 0, 2000, 2000}, {0, 0, 100, 50}},
      // The top fifth of the picture, with a pixel's margin each way.
      {down, {100, 200, 1100, 300}, {0, 0, 100, 11}},
      {up, {100, 200, 1100, 300}, {0, 39, 100, 50}},
      {down, {355, 425, 595, 475}, {24, 21, 51, 29}},
      // Nine tenths: all of it.
      {down, {100, 200, 1000, 700}, {0, 0, 100, 50}},
      {down, {0, 0, 50, 50}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const fz_irect got = UprightPixels(100, 50, c.ctm, c.visible);
    EXPECT_TRUE(got.x0 == c.want.x0 && got.y0 == c.want.y0 && got.x1 == c.want.x1 && got.y1 == c.want.y1)
        << got.x0 << "," << got.y0 << " " << got.x1 << "," << got.y1 << " for " << c.visible.x0 << "," << c.visible.y0;
  }
}

}  // namespace
