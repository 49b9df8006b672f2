// Draws the Confirm Package dialog's strip of six 16x16 status images
// (white is the transparent colour) as a 24-bit bitmap file:
// 0 blue badge, 1 blue badge with text lines, 2 yellow warning triangle,
// 3 red badge with a white cross, 4 and 5 red balls.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Six cells of 16 pixels side by side give a strip 96 pixels wide.
constexpr int kSize = 16, kCount = 6, kWidth = kSize * kCount;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kWhite{255, 255, 255}, kBlue{24, 84, 200}, kDarkBlue{10, 40, 120}, kRed{200, 24, 24},
    kDarkRed{110, 10, 10}, kYellow{250, 200, 20}, kBlack{0, 0, 0}, kShine{250, 150, 150};

// Rows run from the top down, each across the whole strip; starting white leaves undrawn pixels
// transparent.
std::vector<Rgb> pixels(kWidth * kSize, kWhite);

void Put(int image, int x, int y, Rgb c) {
  // Clipping to the cell keeps a shape out of its neighbours. Image 2, x 3, y 1 lands at 96 + 32 +
  // 3 = 131.
  if (x >= 0 && x < kSize && y >= 0 && y < kSize) pixels[y * kWidth + image * kSize + x] = c;
}

void Badge(int image, Rgb fill, Rgb rim, double radius) {
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The centre 7.5 lies between pixels 7 and 8, so the disc is symmetric. Radius 7.5 fills up
      // to distance 6.5 and rims the rest.
      const double d = std::hypot(x - 7.5, y - 7.5);
      if (d <= radius - 1.0) Put(image, x, y, fill);
      else if (d <= radius) Put(image, x, y, rim);
    }
}

void Triangle(int image) {
  for (int y = 1; y < 15; ++y) {
    // The half width grows by half a pixel per row: 0.5 at y 1 colours x 7 and 8, 7.0 at y 14
    // colours x 1 to 14.
    const double half = (y - 1) * 0.5 + 0.5;
    for (int x = 0; x < kSize; ++x) {
      const double dx = std::fabs(x - 7.5);
      if (dx <= half - 1.0 && y < 14) Put(image, x, y, kYellow);
      else if (dx <= half) Put(image, x, y, kBlack);
    }
  }
  // The exclamation mark: a bar here, then a dot after a one-row gap.
  for (int y = 5; y <= 10; ++y)
    for (int x = 7; x <= 8; ++x) Put(image, x, y, kBlack);
  for (int x = 7; x <= 8; ++x) Put(image, x, 12, kBlack);
}

bool WriteBmp(const std::string& path) {
  // A row takes 288 bytes, already a multiple of 4 as the format demands; another width may need
  // padding.
  const uint32_t row = kWidth * 3, imageSize = row * kSize, fileSize = 54 + imageSize;
  std::vector<uint8_t> out(fileSize, 0);
  auto put16 = [&](size_t at, uint32_t v) { out[at] = v & 0xff, out[at + 1] = (v >> 8) & 0xff; };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xffff), put16(at + 2, v >> 16); };
  out[0] = 'B', out[1] = 'M';
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
  put32(2, fileSize), put32(10, 54), put32(14, 40), put32(18, kWidth), put32(22, kSize);
  put16(26, 1), put16(28, 24), put32(34, imageSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // A positive height means bottom-up storage, so the first file row takes y 15.
      const Rgb c = pixels[(kSize - 1 - y) * kWidth + x];
      uint8_t* p = &out[54 + y * row + x * 3];
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing comes first in the test, so the file is closed even after a short write, and a failed
  // close counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

constexpr char kUsage[] = "usage: parcelor2_art OUTPUT.bmp\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  Badge(0, kBlue, kDarkBlue, 7.5);
  Badge(1, kBlue, kDarkBlue, 7.5);
  // The last text line is shorter: it ends at x 8 instead of 11.
  for (int y : {5, 8, 11})
    for (int x = 4; x <= 11 - (y == 11 ? 3 : 0); ++x) Put(1, x, y, kWhite);
  Triangle(2);
  Badge(3, kRed, kDarkRed, 7.5);
  // Two mirrored diagonals, each two pixels wide: row 4 sets x 4, 5 and 11, 10.
  for (int i = 4; i <= 11; ++i)
    for (int t = 0; t < 2; ++t) Put(3, i + t, i, kWhite), Put(3, 15 - i - t, i, kWhite);
  for (int image : {4, 5}) {
    Badge(image, kRed, kDarkRed, 6.5);
    Put(image, 5, 5, kShine), Put(image, 6, 5, kShine), Put(image, 5, 6, kShine);
  }
  return WriteBmp(argv[1]) ? 0 : 1;
}
