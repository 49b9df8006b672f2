// Tone curve and saturation of the Color Adjust samples over small DIBs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "color_adjust/sample_adjust.h"
#include "temp_sysroot.h"
#include "vx/module.h"

namespace {

// A packed DIB of `w` x `h` pixels with `colours` table entries.
std::vector<BYTE> MakeDib(int w, int h, int bits, int colours) {
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + stride * h);
  auto *hdr = reinterpret_cast<BITMAPINFOHEADER *>(dib.data());
  hdr->biSize = sizeof(BITMAPINFOHEADER);
  hdr->biWidth = w;
  hdr->biHeight = h;
  hdr->biPlanes = 1;
  hdr->biBitCount = static_cast<WORD>(bits);
  hdr->biClrUsed = static_cast<DWORD>(colours);
  return dib;
}

DibLayout Layout(std::vector<BYTE> &dib) {
  DibLayout d{};
  EXPECT_TRUE(ColorAdj_DibLayout(reinterpret_cast<BITMAPINFOHEADER *>(dib.data()), dib.size(), &d));
  return d;
}

TEST(SampleAdjust, PercentOfTheLargerBound) {
  struct Case {
    int value, minimum, maximum, expected;
  } cases[] = {{9, -9, 9, 100}, {3, -3, 9, 33}, {-3, -3, 9, -33}, {-12, -9, 9, -100}, {2, -3, 3, 67}, {1, 0, 0, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(ColorAdj_ScalePercent(c.value, c.minimum, c.maximum), c.expected) << c.value << " " << c.maximum;
}

TEST(SampleAdjust, ToneCurves) {
  struct Case {
    int brightness, contrast, median;
    int at[4];        // inputs
    int expected[4];  // outputs
  } cases[] = {
      {0, 0, 128, {0, 77, 200, 255}, {0, 77, 200, 255}},        // identity
      {20, 0, 128, {0, 77, 240, 255}, {20, 97, 255, 255}},      // brightness adds and clips
      {-150, 0, 128, {0, 99, 100, 255}, {0, 0, 0, 155}},        // at most -100
      {0, 50, 100, {0, 50, 177, 255}, {0, 0, 255, 255}},        // stretched around the median
      {0, 100, 128, {0, 127, 128, 255}, {0, 0, 255, 255}},      // hi = lo: a step at the median
      {0, -100, 128, {0, 100, 200, 255}, {128, 128, 128, 128}}, // flattened to the median
      {0, -50, 100, {0, 255, 128, 64}, {50, 177, 114, 82}},
  };
  for (const Case &c : cases) {
    BYTE curve[256];
    ColorAdj_BuildToneCurve(c.brightness, c.contrast, c.median, curve);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(curve[c.at[i]], c.expected[i]) << c.brightness << "/" << c.contrast << " at " << c.at[i];
  }
}

TEST(SampleAdjust, MedianOfEightAndTwentyFourBitPictures) {
  auto pal = MakeDib(2, 2, 8, 3);
  DibLayout d = Layout(pal);
  d.colours[0] = {10, 10, 10, 0};
  d.colours[1] = {0, 0, 200, 0};    // lightness 100
  d.colours[2] = {250, 250, 250, 0};
  const BYTE pixels[2][2] = {{0, 1}, {2, 7}};  // 7 lies outside the table: not counted
  for (int y = 0; y < 2; ++y) memcpy(d.bits + y * d.stride, pixels[y], 2);
  EXPECT_EQ(ColorAdj_MedianLevel(d), 250);  // the running count passes 2 only at 250

  auto rgb = MakeDib(3, 1, 24, 0);
  DibLayout t = Layout(rgb);
  memset(t.bits, 255, 9);
  EXPECT_EQ(ColorAdj_MedianLevel(t), 254);  // never passed up to 253
  memset(t.bits, 40, 6);
  EXPECT_EQ(ColorAdj_MedianLevel(t), 40);

  // The curve goes to the table of an 8-bit picture and to the pixels of a
  // 24-bit one.
  BYTE curve[256];
  ColorAdj_BuildToneCurve(10, 0, 128, curve);
  ColorAdj_ApplyToneCurve(d, curve);
  EXPECT_EQ(d.colours[0].rgbRed, 20);
  EXPECT_EQ(d.bits[0], 0);
  ColorAdj_ApplyToneCurve(t, curve);
  EXPECT_EQ(t.bits[0], 50);
  EXPECT_EQ(t.bits[8], 255);
}

TEST(SampleAdjust, LayoutsThatDoNotFitAreRefused) {
  auto ok = MakeDib(4, 4, 8, 16);
  auto *hdr = reinterpret_cast<BITMAPINFOHEADER *>(ok.data());
  DibLayout d{};
  EXPECT_TRUE(ColorAdj_DibLayout(hdr, ok.size(), &d));
  EXPECT_FALSE(ColorAdj_DibLayout(hdr, ok.size() - 1, &d));  // last row cut
  hdr->biClrUsed = 300;
  EXPECT_FALSE(ColorAdj_DibLayout(hdr, ok.size(), &d));
  hdr->biClrUsed = 16;
  hdr->biBitCount = 4;
  EXPECT_FALSE(ColorAdj_DibLayout(hdr, ok.size(), &d));
  hdr->biBitCount = 8;
  hdr->biSize = 100000;
  EXPECT_FALSE(ColorAdj_DibLayout(hdr, ok.size(), &d));
}

TEST(SampleAdjust, OwnHsvSaturation) {
  struct Case {
    RGBQUAD in;  // blue, green, red
    int percent;
    RGBQUAD out;
  } cases[] = {
      {{0, 0, 255, 0}, -100, {255, 255, 255, 0}},   // fully desaturated red keeps its value
      {{64, 64, 128, 0}, 100, {0, 0, 128, 0}},      // full saturation
      {{0, 255, 0, 0}, -50, {127, 255, 127, 0}},    // green
      {{200, 100, 100, 0}, 0, {200, 100, 100, 0}},  // blue maximum, unchanged hue
      {{0, 0, 0, 0}, 50, {0, 0, 0, 0}},             // black stays black
  };
  for (const Case &c : cases) {
    const RGBQUAD got = ColorAdj_SaturateHsv(c.in, c.percent);
    EXPECT_EQ(got.rgbRed, c.out.rgbRed) << c.percent;
    EXPECT_EQ(got.rgbGreen, c.out.rgbGreen) << c.percent;
    EXPECT_EQ(got.rgbBlue, c.out.rgbBlue) << c.percent;
  }
}

// System conversions that report a fixed saturation of 120 and record the
// saturation they are asked to convert back.
WORD g_asked = 0;
void WINAPI FixedToHls(COLORREF, WORD *h, WORD *l, WORD *s) { *h = 80, *l = 120, *s = 120; }
COLORREF WINAPI RecordFromHls(WORD, WORD, WORD s) {
  g_asked = s;
  return RGB(1, 2, 3);
}

TEST(SampleAdjust, SaturationThroughTheSystemConversions) {
  const HlsConversions hls{FixedToHls, RecordFromHls, nullptr};
  struct Case {
    int percent;
    int asked;  // 0: the conversion is not run
  } cases[] = {{50, 180}, {100, 240}, {-50, 60}, {-100, 1}, {0, 0}};
  for (const Case &c : cases) {
    auto dib = MakeDib(1, 1, 8, 1);
    DibLayout d = Layout(dib);
    d.colours[0] = {50, 100, 150, 0};
    g_asked = 0;
    ColorAdj_ApplySaturation(d, c.percent, &hls);
    EXPECT_EQ(g_asked, c.asked) << c.percent;
    if (c.asked) {
      EXPECT_EQ(d.colours[0].rgbRed, 1);
    }
  }
  // A 24-bit picture has no table to change.
  auto rgb = MakeDib(1, 1, 24, 0);
  DibLayout t = Layout(rgb);
  g_asked = 0;
  ColorAdj_ApplySaturation(t, 50, &hls);
  EXPECT_EQ(g_asked, 0);
}

TEST(SampleAdjust, SystemConversionsAreFoundInTheSystemDirectoryOnly) {
  vx::test::TempSysRoot root;
  HlsConversions hls{};
  EXPECT_FALSE(ColorAdj_FindSystemHls(&hls));
  EXPECT_EQ(hls.toHls, nullptr);
  {
    // Only one of the two: not used.
    vx::ScopedStandInModule half(u"shlwapi.dll", {{"ColorRGBToHLS", reinterpret_cast<void *>(FixedToHls)}});
    EXPECT_FALSE(ColorAdj_FindSystemHls(&hls));
  }
  vx::ScopedStandInModule both(u"shlwapi.dll", {{"ColorRGBToHLS", reinterpret_cast<void *>(FixedToHls)},
                                                {"ColorHLSToRGB", reinterpret_cast<void *>(RecordFromHls)}});
  ASSERT_TRUE(ColorAdj_FindSystemHls(&hls));
  EXPECT_EQ(hls.toHls, FixedToHls);
  ColorAdj_ReleaseSystemHls(&hls);
  EXPECT_EQ(hls.module, nullptr);
}

TEST(SampleAdjust, WithoutSystemConversionsThePageConvertsItself) {
  auto dib = MakeDib(1, 1, 8, 1);
  DibLayout d = Layout(dib);
  d.colours[0] = {64, 64, 128, 0};
  ColorAdj_ApplySaturation(d, 100, nullptr);
  EXPECT_EQ(d.colours[0].rgbRed, 128);
  EXPECT_EQ(d.colours[0].rgbGreen, 0);
}

}  // namespace
