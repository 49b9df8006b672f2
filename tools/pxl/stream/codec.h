// Raster data of images and raster patterns: run-length, delta-row and JPEG
// decoding (and the matching encoders, which tests and benchmarks use to
// make jobs).  Every decoder is bounded by its input and its output size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pxl {

// Run-length (PackBits) data: appends decoded bytes to `out` until it holds
// `want` bytes or the input ends; answers the input bytes used.
size_t DecodeRle(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t want);

// One delta-row row: a 16-bit little-endian byte count, then commands that
// change `seed` (rowBytes long) in place.  Answers false when the row's
// bytes run past the input; `pos` moves past the row.
bool DecodeDeltaRow(std::span<const uint8_t> in, size_t& pos, uint8_t* seed, size_t rowBytes);

// A JPEG picture of 1 (gray) or 3 (RGB) components, rows top-down, bounded
// by `maxPixels`.  On failure `err` says why.
bool DecodeJpeg(std::span<const uint8_t> in, int& width, int& height, int& components, std::vector<uint8_t>& pixels,
                std::string& err, size_t maxPixels);

std::vector<uint8_t> EncodeRle(std::span<const uint8_t> row);
// The row against the seed (all of it against zeros for the first row),
// with its 16-bit count in front.
std::vector<uint8_t> EncodeDeltaRow(std::span<const uint8_t> row, std::span<const uint8_t> seed);
std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, int width, int height, int components, int quality);

}  // namespace pxl
