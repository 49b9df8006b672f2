// Draws the monochrome tiles of the copy-protect pattern that the device
// module carries: the two background textures in three strengths each (one
// for black, magenta and cyan ink) and the eight background patterns.  A set
// bit is white, a clear bit is ink, as in every monochrome bitmap.
//
//   vordex_d_tiles OUTPUT_DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bmp_file.h"

namespace {

constexpr int kSize = 16;

// ink(x, y) of a 16 x 16 tile.
using Ink = std::function<bool(int, int)>;

bool WriteTile(const std::string& path, const Ink& ink) {
  const uint32_t stride = 4;  // 16 pixels, padded to a whole 32-bit word
  std::vector<uint8_t> rows;
  for (int y = kSize - 1; y >= 0; --y) {  // bottom-up
    uint8_t row[stride] = {0xFF, 0xFF, 0, 0};
    for (int x = 0; x < kSize; ++x)
      if (ink(x, y)) row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    rows.insert(rows.end(), row, row + stride);
  }
  return bmp_file::Write(path, bmp_file::Make(kSize, kSize, 1, 0, {0x000000, 0xFFFFFF}, rows));
}

}  // namespace

constexpr char kUsage[] = "usage: vordex_d_tiles OUTPUT_DIR\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = argv[1];
  struct Tile {
    int id;
    Ink ink;
  };
  // Texture A: square blocks on a checker (block side b); texture B: single
  // dots on a staggered grid (step s).  Lighter inks get denser textures.
  auto blocks = [](int b) { return [b](int x, int y) { return (x % 16 < b && y % 16 < b) || (x % 16 >= 8 && x % 16 < 8 + b && y % 16 >= 8 && y % 16 < 8 + b); }; };
  auto dots = [](int s) { return [s](int x, int y) { return y % s == 0 && (x + (y / s % 2) * (s / 2)) % s == 0; }; };
  const Tile tiles[] = {
      {1001, blocks(4)}, {1002, blocks(5)}, {1003, blocks(5)},
      {1004, dots(4)},   {1005, dots(2)},   {1006, dots(2)},
      // Background patterns: ink with white lines of their own figure.
      {1011, [](int, int) { return true; }},
      {1012, [](int x, int y) { return (x + y) % 8 != 0; }},
      {1013, [](int, int y) { return y % 8 != 0; }},
      {1014, [](int x, int) { return x % 8 != 0; }},
      {1015, [](int x, int y) { return x % 8 != 0 && y % 8 != 0; }},
      {1016, [](int x, int y) { int dx = x - 8, dy = y - 8, d = dx * dx + dy * dy; return d < 30 || d > 42; }},
      {1017, [](int x, int y) { int dx = x < 8 ? 8 - x : x - 8, dy = y < 8 ? 8 - y : y - 8; return dx + dy != 6; }},
      {1018, [](int x, int y) { return (x + y) % 8 != 0 && (x - y + 16) % 8 != 0; }},
  };
  for (const Tile& t : tiles) {
    const std::string path = dir + "/cp" + std::to_string(t.id) + ".bmp";
    if (!WriteTile(path, t.ink)) {
      std::fprintf(stderr, "vordex_d_tiles: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
