// Small hand-made jobs: the reference pictures of the tests, the benchmark's
// many-page job and the fuzz seeds are made from them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pxl {

// All jobs: letter pages, 600 units per inch.
std::vector<uint8_t> RectangleJob();
std::vector<uint8_t> ClippedPathJob();
// A 64 x 64 RGB picture sent with CompressMode `mode` (0 none, 1 RLE,
// 2 JPEG, 3 delta row); with `indexed`, 8-bit palette indices instead.
std::vector<uint8_t> ImageJob(int mode, bool indexed = false);
// `text` (Latin-1 codes) in the TrueType font file at `fontPath`, sent as a
// downloaded font (global tables, then each glyph with its components).
// Empty when the font file cannot be read.
std::vector<uint8_t> TrueTypeJob(const std::string& fontPath, std::string_view text);
// Pages of vector drawing, text of a downloaded bitmap font, images in each
// compression and a raster pattern brush.
std::vector<uint8_t> MixedJob(int pages);

// The font file the tests use.
constexpr const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace pxl
