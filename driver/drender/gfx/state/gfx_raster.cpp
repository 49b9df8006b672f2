// Run-length and delta-row encoding, white tests and the mark rule.
#include "gfx_raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pdev.h"

namespace vx::render {

// Walks the input in runs of at most 128 bytes: equal neighbours become a header and one byte,
// anything else a header and the bytes themselves. The caller provides XL_RleBound(length) bytes
// in out, as no size is checked here.
size_t XL_CompressRLE(uint8_t* out, const uint8_t* in, size_t length) {
  if (!out || !in || length == 0) return 0;
  size_t i = 0, n = 0;
  while (i + 1 < length) {
    const size_t end = std::min(length, i + 128);
    if (in[i] == in[i + 1]) {
      size_t count = 2;
      while (i + count < end && in[i + count] == in[i]) ++count;
      // A repeat header is 1 - count as a signed byte: a run of 2 gives 0xFF and a run of 128
      // gives 0x81.
      out[n++] = static_cast<uint8_t>(1 - static_cast<int>(count));
      out[n++] = in[i];
      i += count;
    } else {
      // A literal ends only where two neighbours match, so it takes in the first byte of the next
      // run: A B B B becomes 01 A B, then FF B.
      size_t count = 1;
      while (i + count < end && in[i + count] != in[i + count - 1]) ++count;
      out[n++] = static_cast<uint8_t>(count - 1);
      std::memcpy(out + n, in + i, count);
      n += count;
      i += count;
    }
  }
  // The loop needs two bytes to compare, so a single byte left over goes out as a literal of one.
  if (i == length - 1) {
    out[n++] = 0;
    out[n++] = in[i];
  }
  return n;
}

namespace {

// One replacement command of `count` (1..8) bytes at `offset` from the end of the previous one.
size_t PutCommand(uint8_t* out, size_t offset, const uint8_t* bytes, size_t count) {
  size_t n = 0;
  // The top three bits hold count - 1 and the low five the offset, where 31 announces further
  // offset bytes.
  const uint8_t top = static_cast<uint8_t>((count - 1) << 5);
  if (offset < 31) {
    out[n++] = static_cast<uint8_t>(top | offset);
  } else {
    out[n++] = static_cast<uint8_t>(top | 31);
    size_t r = offset - 31;
    // The last offset byte is below 255, which marks the end: offset 300 gives 31, 0xFF, 14 and
    // offset 286 gives 31, 0xFF, 0.
    while (r > 254) {
      out[n++] = 0xFF;
      r -= 255;
    }
    out[n++] = static_cast<uint8_t>(r);
  }
  std::memcpy(out + n, bytes, count);
  return n + count;
}

}  // namespace

size_t XL_DeltaRowFull(const uint8_t* row, uint8_t* out, size_t length) {
  size_t n = 0, i = 0;
  for (; i + 8 <= length; i += 8) n += PutCommand(out + n, 0, row + i, 8);
  if (i < length) n += PutCommand(out + n, 0, row + i, length - i);
  return n;
}

// Each stretch of up to 8 differing bytes becomes one command. Changes at bytes 5, 6 and 40 give
// 0x25 plus two bytes, then 0x1F 0x02 plus one byte, as 40 lies 33 past the end of the first
// command. The seed is only read; keeping it up to date is left to the caller.
size_t XL_DeltaRowDiff(const uint8_t* row, const uint8_t* seed, uint8_t* out, long length) {
  if (length <= 0) return 0;
  const auto len = static_cast<size_t>(length);
  size_t n = 0, last = 0;  // last: position just after the previous command's bytes
  size_t i = 0;
  while (i < len) {
    if (row[i] == seed[i]) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < len && i - start < 8 && row[i] != seed[i]) ++i;
    n += PutCommand(out + n, start - last, row + start, i - start);
    last = i;
  }
  return n;
}

namespace {

bool WhitePixel24(const uint8_t* p) {
  const uint8_t a = p[0], b = p[1], c = p[2];
  auto w = [](uint8_t v) { return v == 0xFF || v == 0xFE; };
  if (!w(a) || !w(b) || !w(c)) return false;
  // FF FF FF, FE FE FE, FF FE FF, FE FE FF, FF FF FE, FE FF FE
  const int k = (a == 0xFF) << 2 | (b == 0xFF) << 1 | (c == 0xFF);
  // The mixes FE FF FF (3) and FF FE FE (4) are the two that count as colour.
  return k == 7 || k == 0 || k == 5 || k == 1 || k == 6 || k == 2;
}

bool WhiteEntry(const uint8_t* e, bool rgb) { return rgb ? WhitePixel24(e) : (e[0] == 0xFF || e[0] == 0xFE); }

}  // namespace

int XL_IsWhiteData(PDEV*, const uint8_t* data, uint32_t bitsPerPixel, uint32_t rowBits) {
  if (!data || bitsPerPixel == 0) return 0;
  const uint32_t pixels = rowBits / bitsPerPixel;
  switch (bitsPerPixel) {
    case 8:
      for (uint32_t i = 0; i < pixels; ++i)
        if (data[i] != 0xFF && data[i] != 0xFE) return 1;
      return 0;
    case 16:
      for (uint32_t i = 0; i < pixels; ++i)
        if ((data[2 * i] | data[2 * i + 1] << 8) != 0x7FFF) return 1;
      return 0;
    case 24:
    case 32: {
      const uint32_t step = bitsPerPixel / 8;
      for (uint32_t i = 0; i < pixels; ++i)
        if (!WhitePixel24(data + i * step)) return 1;
      return 0;
    }
    default:
      return 1;
  }
}

int XL_IsWhitePaletteData(PDEV* pdev, const uint8_t* data, size_t dataBytes, uint8_t colourSpace,
                          const uint8_t* palette, size_t paletteBytes, int indexFormat, uint32_t rowBits) {
  if (pdev && (Gfx_State(pdev).markFlags & kMarkRaster)) return 1;
  if (!palette || paletteBytes == 0) return 1;
  const bool rgb = colourSpace == 2;
  const size_t entry = rgb ? 3 : 1;
  const size_t entries = paletteBytes / entry;
  size_t white = 0;
  for (size_t k = 0; k < entries; ++k) white += WhiteEntry(palette + k * entry, rgb);
  // A palette that is all white, or has no white at all, decides the answer without reading the
  // row.
  if (white == entries) return 0;
  if (white == 0) return 1;
  uint32_t pixels = indexFormat == 1 ? rowBits : indexFormat == 2 ? rowBits / 4 : rowBits / 8;
  const uint32_t bitsPer = indexFormat == 1 ? 1 : indexFormat == 2 ? 4 : 8;
  // Never read past the row's bytes.
  pixels = static_cast<uint32_t>(std::min<size_t>(pixels, dataBytes * 8 / bitsPer));
  for (uint32_t i = 0; i < pixels; ++i) {
    size_t idx;
    if (bitsPer == 1)
      idx = (data[i / 8] >> (7 - i % 8)) & 1;
    else if (bitsPer == 4)
      idx = (i % 2) ? data[i / 2] & 0x0F : data[i / 2] >> 4;
    else
      idx = data[i];
    if (idx < entries && !WhiteEntry(palette + idx * entry, rgb)) return 1;
  }
  return 0;
}

int XL_TrackPattern(PDEV* pdev, int16_t patternId, bool isWhite) {
  if (patternId == 0) return 0;
  GfxState& g = Gfx_State(pdev);
  const auto id = static_cast<uint16_t>(patternId);
  size_t at = g.blankCount;
  for (size_t i = 0; i < g.blankCount; ++i)
    if (g.blankPatterns[i] == id) at = i;
  if (isWhite) {
    if (at < g.blankCount) return 1;
    if (g.blankCount == 0xFFFF) return 0;
    // The old list stays valid when realloc fails, so the pointer is replaced only after success.
    auto* list = static_cast<uint16_t*>(std::realloc(g.blankPatterns, (size_t{g.blankCount} + 1) * 2));
    if (!list) return 0;
    list[g.blankCount++] = id;
    g.blankPatterns = list;
    return 1;
  }
  if (at == g.blankCount) return 1;
  // Closes the gap: forgetting 9 in {5, 9, 12} finds at = 1 and moves one id down.
  std::memmove(g.blankPatterns + at, g.blankPatterns + at + 1, (g.blankCount - at - 1) * 2);
  --g.blankCount;
  return 1;
}

// Brush and pen are judged together: one visible source is enough for a mark, while an unknown
// source beside a blank or unknown one is not.
int XL_CountsAsMark(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  if (pdev->uiDrawing) return 0;
  const bool brushBlank = g.brushKind == kSrcNull || g.brushPaintsWhite == 1;
  const bool penBlank = g.penKind == kSrcNull || g.penIsWhite == 1;
  if (g.brushKind == kSrcUnknown && (g.penKind == kSrcUnknown || penBlank)) return 0;
  if (g.penKind == kSrcUnknown && brushBlank) return 0;
  if (brushBlank && penBlank) return 0;
  // A brush pattern known to be white rules out a mark only if the pen is blank too.
  if ((g.brushKind == kSrcPatternId || g.brushKind == kSrcPatternDefine) && penBlank) {
    for (size_t i = 0; i < g.blankCount; ++i)
      if (g.blankPatterns[i] == static_cast<uint16_t>(g.patternId)) return 0;
  }
  return 1;
}

bool Gfx_TracksBlankPages(const PDEV* pdev) { return pdev->settings.docDMode.oemDev.bStopBlankPaper != 0; }

// Bits only add up here; Gfx_State clears them when the page changes.
void XL_MarkOperation(PDEV* pdev, uint32_t bit) {
  if (Gfx_TracksBlankPages(pdev) && XL_CountsAsMark(pdev)) Gfx_State(pdev).markFlags |= bit;
}

}  // namespace vx::render
