// Raster row encoders (run-length and delta row), the white-data tests
// and the rule that decides whether a drawing operation marks the page.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vx::render {

struct PDEV;

// Worst-case output sizes of the encoders for `length` input bytes.
constexpr size_t XL_RleBound(size_t length) { return 3 * length / 2 + 2; }
// Delta row: 9 bytes per 8 input bytes, plus offset continuation bytes
// (at most one per 255 skipped bytes, plus one).
constexpr size_t XL_DeltaRowBound(size_t length) { return (length + 7) / 8 * 9 + length / 255 + 2; }

// PackBits: answers the bytes written (0 for no buffers or no input).
size_t XL_CompressRLE(uint8_t* out, const uint8_t* in, size_t length);
// A whole row as delta-row replacement commands.
size_t XL_DeltaRowFull(const uint8_t* row, uint8_t* out, size_t length);
// The row against its seed; 0 when they are equal.
size_t XL_DeltaRowDiff(const uint8_t* row, const uint8_t* seed, uint8_t* out, long length);

// 1 when a pixel of the row is not white (8, 16, 24 or 32 bits per pixel).
int XL_IsWhiteData(PDEV* pdev, const uint8_t* data, uint32_t bitsPerPixel, uint32_t rowBits);
// 1 when the row uses a non-white palette entry (or the page already has
// raster marks).  indexFormat 1: 1-bit, 2: 4-bit, 3: 8-bit indices.
int XL_IsWhitePaletteData(PDEV* pdev, const uint8_t* data, size_t dataBytes, uint8_t colourSpace,
                          const uint8_t* palette, size_t paletteBytes, int indexFormat, uint32_t rowBits);
// Records (isWhite) or forgets a pattern id as white; 0 for id 0 or no memory.
int XL_TrackPattern(PDEV* pdev, int16_t patternId, bool isWhite);
// 1 when the current drawing operation counts as a visible mark.
int XL_CountsAsMark(PDEV* pdev);
// Sets a mark bit when blank-page tracking is on and the operation marks.
void XL_MarkOperation(PDEV* pdev, uint32_t bit);
bool Gfx_TracksBlankPages(const PDEV* pdev);

}  // namespace vx::render
