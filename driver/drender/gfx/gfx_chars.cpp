// Character and font operators.
#include "gfx_chars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "../pdev.h"
#include "gfx_raster.h"
#include "gfx_state.h"

namespace vx::render {

namespace {

// Puts font and glyph operators into the output stream through GfxOut, with operand values and
// their attribute ids ahead of the operator and embedded data after it. Glyph downloads share one
// piece of state, openCharBlock: the first glyph opens a block, later ones join it, and XL_EndChar
// closes it. Because the font name is written just at the opening, the block has to be closed
// before glyphs of another font are sent. downloadCounter is a running tally raised by hand beside
// the writes, so a change to what is written needs the matching change there. XL_Text also decides
// whether its characters mark the page.
std::string_view Name(const char* name, size_t length) {
  if (!name) return {};
  // The scan stops at the first NUL or at the given length, so a 64-byte name field filled to its
  // end needs no terminator.
  return std::string_view(name, strnlen(name, std::min<size_t>(length, 0xFFFF)));
}

// High byte first whatever the host order: 0x1234 is stored as 12 34.
void Be16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

}  // namespace

void XL_RemoveFont(PDEV* pdev, const char* fontName, size_t nameLength) {
  GfxOut s(pdev);
  XL_WriteName(s, Name(fontName, nameLength));
  XL_WriteAttrId(s, xlattr::FontName, true);
  XL_WriteOperator(s, xlop::RemoveFont);
}

void XL_EndChar(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  // With no block open nothing is written, so callers may end a block without checking first.
  if (!g.openCharBlock) return;
  GfxOut s(pdev);
  XL_WriteOperator(s, xlop::EndChar);
  g.openCharBlock = 0;
  g.downloadCounter += 1;
}

void XL_DownloadBitmapChar(PDEV* pdev, const char* fontName, size_t nameLength, const uint8_t* data, uint32_t length,
                           uint16_t charCode, const XlOutlineInfo* outline, const XlBitmapInfo* bitmap,
                           bool isBitmap) {
  GfxState& g = Gfx_State(pdev);
  GfxOut s(pdev);
  g.downloadCounter += 3;
  if (!g.openCharBlock) {
    XL_WriteName(s, Name(fontName, nameLength));
    XL_WriteAttrId(s, xlattr::FontName, true);
    XL_WriteOperator(s, xlop::BeginChar);
    g.openCharBlock = 1;
  }
  uint8_t header[10] = {};
  if (isBitmap) {
    XlBitmapInfo info = bitmap ? *bitmap : XlBitmapInfo{};
    XL_WriteUInt16(s, charCode);
    XL_WriteAttrId(s, xlattr::CharCode, true);
    // The declared size takes in the 10-byte header as well as the glyph data.
    XL_WriteUInt32(s, length + 10);
    XL_WriteAttrId(s, xlattr::CharDataSize, true);
    XL_WriteOperator(s, xlop::ReadChar);
    g.downloadCounter += 13;
    XL_WriteDataLength(s, length + 10, false);
    // The tally takes 2 for a length below 256 and 5 otherwise. A 100-byte bitmap glyph adds 3 +
    // 13 + 2 + 10 + 100 = 128 in all.
    g.downloadCounter += length + 10 < 256 ? 2 : 5;
    // Bytes 0 and 1 stay zero for a bitmap glyph; the outline branch sets both to 1. The cast
    // keeps the two's complement bits, so -3 goes out as FF FD.
    Be16(header + 2, static_cast<uint16_t>(info.left));
    Be16(header + 4, static_cast<uint16_t>(info.top));
    Be16(header + 6, info.width);
    Be16(header + 8, info.height);
    s.Write(header, 10);
    g.downloadCounter += 10;
    if (info.sourceWidth != info.width && info.width > info.sourceWidth && info.height) {
      // Source rows padded out to the glyph's row width; the padded size is `length`.
      const uint32_t srcRow = (info.sourceWidth + 7u) / 8u;
      // With 12 source pixels and a row width of 32, srcRow is 2 and pad is 2, giving 4-byte rows.
      // At height 10 the length is 40, of which 20 bytes are read from data.
      const uint32_t pad = (info.width - info.sourceWidth) / 8u;
      const std::vector<uint8_t> zeros(pad, 0);
      const uint32_t srcBytes = length >= info.height * pad ? length - info.height * pad : 0;
      uint32_t sent = 0;
      for (uint32_t r = 0; r < info.height && data; ++r) {
        // Clamped to what is left of the source, so short data ends in a partial row and then
        // empty ones rather than a read past the end.
        const uint32_t n = std::min(srcRow, srcBytes - std::min(srcBytes, r * srcRow));
        s.Write(data + r * srcRow, n);
        s.Write(zeros.data(), pad);
        sent += n + pad;
      }
      // The declared size is kept even when the rows fall short.
      const std::vector<uint8_t> fill(length > sent ? length - sent : 0, 0);
      if (!fill.empty()) s.Write(fill.data(), fill.size());
    } else if (data && length) {
      s.Write(data, length);
    }
    g.downloadCounter += length;
    return;
  }
  XlOutlineInfo info = outline ? *outline : XlOutlineInfo{};
  const bool composite = info.flag[0] || info.flag[1];
  // Either flag replaces the character code with 0xFFFF, while the glyph index further down is
  // zeroed by the first flag alone.
  XL_WriteUInt16(s, composite ? 0xFFFF : charCode);
  XL_WriteAttrId(s, xlattr::CharCode, true);
  XL_WriteUInt32(s, length + 10);
  XL_WriteAttrId(s, xlattr::CharDataSize, true);
  XL_WriteOperator(s, xlop::ReadChar);
  g.downloadCounter += 13;
  XL_WriteDataLength(s, length + 10, true);
  g.downloadCounter += 5;
  header[0] = 1;
  header[1] = 1;
  // Counts the data plus the header without its first two bytes: 100 gives 108. The field has 16
  // bits, so it can hold the size of glyphs up to 65527 bytes.
  Be16(header + 2, static_cast<uint16_t>(length + 8));
  // The metrics arrive big-endian, so they are copied as bytes; Be16 would swap them on a
  // little-endian host.
  std::memcpy(header + 4, &info.metric[0], 2);
  std::memcpy(header + 6, &info.metric[1], 2);
  Be16(header + 8, info.flag[0] ? 0 : info.glyphIndex);
  s.Write(header, 10);
  g.downloadCounter += 10;
  if (data && length) s.Write(data, length);
  g.downloadCounter += length;
}

// The length is 16 bits, so a larger font header has to be passed in several calls.
void XL_ReadFontHeader(PDEV* pdev, const uint8_t* data, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  g.downloadCounter += length;
  GfxOut s(pdev);
  XL_WriteUInt16(s, length);
  XL_WriteAttrId(s, xlattr::FontHeaderLength, true);
  XL_WriteOperator(s, xlop::ReadFontHeader);
  XL_WriteDataLength(s, length, true);
  if (data && length) s.Write(data, length);
}

void XL_SetFont(PDEV* pdev, const XlFontSelection& font) {
  GfxOut s(pdev);
  XL_WriteName(s, Name(font.name, sizeof font.name));
  XL_WriteAttrId(s, xlattr::FontName, true);
  XL_WriteUInt16(s, font.charSize);
  XL_WriteAttrId(s, xlattr::CharSize, true);
  XL_WriteUInt16(s, font.symbolSet);
  XL_WriteAttrId(s, xlattr::SymbolSet, true);
  XL_WriteOperator(s, xlop::SetFont);
}

// The two widths differ in what is blank: bytes 9 to 13 and 32 are skipped in narrow text, but
// just 13 and 32 in wide text, plus two more codes when fullWidthBlanks is set.
int Txt_HasVisibleChars(bool isWide, bool always, bool fullWidthBlanks, const void* text, uint32_t count) {
  if (always) return 1;
  if (!text) return 0;
  if (isWide) {
    const auto* w = static_cast<const uint16_t*>(text);
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t c = w[i];
      if (c == 13 || c == 32) continue;
      if (fullWidthBlanks && (c == 0x8140 || c == 0x0D0A)) continue;
      return 1;
    }
    return 0;
  }
  const auto* b = static_cast<const uint8_t*>(text);
  for (uint32_t i = 0; i < count; ++i)
    if (!(b[i] >= 9 && b[i] <= 13) && b[i] != 32) return 1;
  return 0;
}

void XL_Text(PDEV* pdev, bool isWide, bool always, bool fullWidthBlanks, const void* text, const int16_t* xSpacing,
             const int16_t* ySpacing, uint32_t count) {
  GfxState& g = Gfx_State(pdev);
  if (Gfx_TracksBlankPages(pdev) && !(g.markFlags & kMarkText) && !pdev->uiDrawing &&
      Txt_HasVisibleChars(isWide, always, fullWidthBlanks, text, count) && !g.brushPaintsWhite)
    g.markFlags |= kMarkText;
  if (!text) return;
  GfxOut s(pdev);
  const bool spaced = count > 1;
  // Looked up over the whole text, not per piece, so all pieces agree on carrying the array. A
  // single character gets no spacing at all.
  const bool anyX = spaced && xSpacing && std::any_of(xSpacing, xSpacing + count, [](int16_t v) { return v != 0; });
  const bool anyY = spaced && ySpacing && std::any_of(ySpacing, ySpacing + count, [](int16_t v) { return v != 0; });
  // 70000 characters go out as 65535 and then 4465. A count of zero still enters once and writes
  // one empty Text operator.
  for (uint32_t at = 0; at < count || (count == 0 && at == 0); at += 0xFFFF) {
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(count - at, 0xFFFF));
    if (isWide)
      XL_WriteUInt16Array(s, static_cast<const uint16_t*>(text) + at, n);
    else
      XL_WriteUByteArray(s, static_cast<const uint8_t*>(text) + at, n);
    XL_WriteAttrId(s, xlattr::TextData, true);
    if (anyX) {
      XL_WriteSInt16Array(s, xSpacing + at, n);
      XL_WriteAttrId(s, xlattr::XSpacingData, true);
    }
    if (anyY) {
      XL_WriteSInt16Array(s, ySpacing + at, n);
      XL_WriteAttrId(s, xlattr::YSpacingData, true);
    }
    XL_WriteOperator(s, xlop::Text);
    if (count == 0) break;
  }
}

// Reverses the byte order: 0x11223344 becomes 0x44332211.
uint32_t Txt_SwapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Length of the vector (a, b) rounded up: (3, 4) gives 5 and (1, 1) gives 2. Widening to 64 bits
// first lets the most negative 32-bit value through.
uint32_t Txt_IntHypot(int32_t a, int32_t b) {
  const uint64_t x = static_cast<uint64_t>(std::llabs(a)), y = static_cast<uint64_t>(std::llabs(b));
  if (x == 0) return static_cast<uint32_t>(y);
  if (y == 0) return static_cast<uint32_t>(x);
  const uint64_t sq = x * x + y * y;
  // The floating-point root is just an estimate; the loops then settle on the smallest r whose
  // square is not below the sum.
  auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(sq)));
  while (r * r < sq) ++r;
  while (r > 0 && (r - 1) * (r - 1) >= sq) --r;
  return static_cast<uint32_t>(r);
}

}  // namespace vx::render
