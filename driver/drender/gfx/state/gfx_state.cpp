// The graphics-state cache: every setter compares with the value last
// written and writes only a change.
#include "gfx_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "output/job_bytes.h"
#include "pdev.h"

namespace vx::render {

namespace {

// A copy of `length` bytes in a zeroed block; null for no data.
uint8_t* CopyOf(const void* data, size_t length) {
  // A null result means either no data or no memory; callers tell the two apart by testing data
  // and length again.
  if (!data || length == 0) return nullptr;
  auto* p = static_cast<uint8_t*>(std::calloc(1, length));
  if (p) std::memcpy(p, data, length);
  return p;
}

// The kinds are left alone here, so a caller has to set them unknown as well, or the cache would
// still claim the old kind.
void FreeSources(GfxState& g) {
  std::free(g.brushData);
  std::free(g.penData);
  std::free(g.csPalette);
  std::free(g.dashData);
  g.brushData = g.penData = g.csPalette = nullptr;
  g.dashData = nullptr;
  g.brushLen = g.penLen = g.csPaletteLen = g.dashCount = 0;
}

void FreeBlankPatterns(GfxState& g) {
  std::free(g.blankPatterns);
  g.blankPatterns = nullptr;
  g.blankCount = 0;
}

void FreeClipMemory(GfxState& g) {
  Gfx_FreeClipPath(g);
  g.clipUniq = 0;
  std::memset(g.clipComplexity, 0, sizeof g.clipComplexity);
  g.clipBounds = RECTL{0, 0, 0, 0};
}

// The sentinels force the next write: -1, for example, equals no 16-bit pen width and no ROP byte.
// Character attributes, clip memory and mark flags are not touched.
void Unknown(GfxState& g) {
  FreeSources(g);
  g.brushKind = g.penKind = g.csKind = g.csValue = g.dashKind = kSrcUnknown;
  g.penIsWhite = 0;
  g.paletteHasColor = 0;
  g.rop = -1;
  g.penWidth = -1;
  g.paintTx = g.sourceTx = g.fillMode = g.clipMode = g.capWritten = g.joinWritten = 0xFF;
  g.miterWritten = -1;
  g.clipState = 0xFFFF;
  g.patternId = 1;
  FreeBlankPatterns(g);
}

bool SameFloat(float a, float b) { return !std::isunordered(a, b) && a == b; }

}  // namespace

// Going through this call is what makes a page change take effect: when one of the three page
// counters differs from the stored key, the cached values are dropped before the caller sees them.
// The PDEV must start zeroed, because even the first use frees the remembered pointers.
GfxState& Gfx_State(PDEV* pdev) {
  GfxState& g = pdev->gfx;
  const uint32_t key[3] = {pdev->pagesInJob, pdev->pageSide, pdev->pagesSinceEnable};
  if (!g.initialized || std::memcmp(key, g.pageKey, sizeof key) != 0) {
    // The printer starts every page with its default state and clip, and
    // the page's marks start empty.
    const bool newPage = g.initialized;
    g.initialized = 1;
    std::memcpy(g.pageKey, key, sizeof key);
    Unknown(g);
    // The first use leaves clip memory and mark flags as they are; only a later change of the key
    // clears them.
    if (newPage) {
      FreeClipMemory(g);
      g.markFlags = 0;
    }
  }
  return g;
}

void Gfx_FreeClipPath(GfxState& g) {
  // Each sub-path's points are an allocation of their own, so they go before the array that holds
  // them. Clearing the pointers and the count afterwards allows repeated calls.
  for (uint32_t i = 0; g.clipPathPoints && i < g.clipPathCount; ++i) std::free(g.clipPathPoints[i]);
  std::free(g.clipPathPoints);
  std::free(g.clipPathSizes);
  g.clipPathPoints = nullptr;
  g.clipPathSizes = nullptr;
  g.clipPathCount = 0;
}

void GfxOut::Write(const void* bytes, size_t length) {
  if (pdev_->gfx.sink) {
    pdev_->gfx.sink->Write(bytes, length);
    return;
  }
  XL_WriteAll(pdev_, bytes, length);
}

void GfxOut::ResetStateCache() { Job_GfxResetStateCache(pdev_); }

void Job_GfxResetStateCache(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  Unknown(g);
}

void Job_GfxResetPageState(PDEV* pdev, bool nupLayout, bool multiPageLayout) {
  GfxState& g = Gfx_State(pdev);
  // With 0 remembered, a request for 0 writes nothing, whereas the -1 of N-up layouts makes the
  // same request go to the stream.
  const float v = nupLayout ? -1.0f : 0.0f;
  g.charScale[0] = g.charScale[1] = g.charShear[0] = g.charShear[1] = g.charBold = v;
  g.charAngle = nupLayout ? -1 : 0;
  if (!multiPageLayout) g.fillMode = g.clipMode = 0;
}

// Differs from Unknown in that fill and clip mode are taken to be 0, so a request for mode 0
// writes nothing, and in that the clip memory is dropped too.
void Job_GfxEnableState(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  FreeSources(g);
  FreeBlankPatterns(g);
  g.brushKind = g.penKind = g.csKind = g.csValue = g.dashKind = kSrcUnknown;
  g.paintTx = g.sourceTx = g.capWritten = g.joinWritten = 0xFF;
  g.miterWritten = -1;
  g.rop = 0x00FC008A;  // equal to no ROP3 byte
  g.penWidth = -1;
  g.clipState = 0xFFFF;
  g.patternId = 1;
  g.fillMode = g.clipMode = 0;
  g.charScale[0] = g.charScale[1] = 0.0f;
  g.charAngle = 0;
  FreeClipMemory(g);
}

void Gfx_FreeState(PDEV* pdev) {
  // Takes the field directly, because Gfx_State could set the state up again just before it is
  // freed. With initialized back at 0, a later use starts over as in a fresh PDEV.
  GfxState& g = pdev->gfx;
  FreeSources(g);
  FreeBlankPatterns(g);
  FreeClipMemory(g);
  g.initialized = 0;
}

bool Gfx_IsGrayModel(const PDEV* pdev) { return pdev->settings.docDMode.oemDev.nColorMode == 1; }

// ---- cache primitives ----

void XL_CacheBrushSource(PDEV* pdev, uint8_t kind, const void* data, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  // The copy is taken before the old block is freed, so data may point at the cached bytes
  // themselves.
  uint8_t* copy = CopyOf(data, length);
  std::free(g.brushData);
  g.brushData = copy;
  // A copy that could not be made leaves the item unknown, so the next use writes.
  g.brushKind = (data && length && !copy) ? kSrcUnknown : kind;
  g.brushLen = copy ? length : 0;
}

int XL_IsBrushSourceCached(PDEV* pdev, uint8_t kind, const void* data, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  // Kind 0 and unknown never match. A null brush and a pattern being defined match on the kind
  // alone; the rest need equal length and bytes.
  if (kind == 0 || kind == kSrcUnknown || kind != g.brushKind) return 0;
  if (kind <= 1 || kind == kSrcPatternDefine) return 1;
  if (length != g.brushLen) return 0;
  return length == 0 || (data && g.brushData && std::memcmp(data, g.brushData, length) == 0);
}

void XL_CachePenSource(PDEV* pdev, uint8_t kind, const void* data, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  uint8_t* copy = CopyOf(data, length);
  std::free(g.penData);
  g.penData = copy;
  g.penKind = (data && length && !copy) ? kSrcUnknown : kind;
  g.penLen = copy ? length : 0;
  // Caching clears the white flag, so XL_SetPenColor sets it after this call, not before.
  g.penIsWhite = 0;
}

int XL_IsPenSourceCached(PDEV* pdev, uint8_t kind, const void* data, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  if (kind == 0 || kind == kSrcUnknown || kind != g.penKind) return 0;
  if (kind <= 1) return 1;
  if (length != g.penLen) return 0;
  return length == 0 || (data && g.penData && std::memcmp(data, g.penData, length) == 0);
}

void XL_ResetColorSpaceCache(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  std::free(g.csPalette);
  g.csPalette = nullptr;
  g.csPaletteLen = 0;
  g.csKind = g.csValue = kSrcUnknown;
}

void XL_CacheColorSpace(PDEV* pdev, uint8_t kind, uint8_t value, const uint8_t* palette, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  uint8_t* copy = CopyOf(palette, length);
  std::free(g.csPalette);
  g.csPalette = copy;
  g.csPaletteLen = copy ? length : 0;
  // Without the copy a later palette could not be compared, so kind and value become unknown and
  // the next XL_SetColorSpace writes again.
  if (palette && length && !copy) {
    g.csKind = g.csValue = kSrcUnknown;
    return;
  }
  g.csKind = kind;
  g.csValue = value;
}

int XL_IsColorSpaceCached(PDEV* pdev, uint8_t kind, uint8_t value, const uint8_t* palette, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  if (kind == 0 || kind == kSrcUnknown || kind != g.csKind || value != g.csValue) return 0;
  // Kind 1 is a colour space without a palette and is settled here; kind 2 has to compare the
  // palette bytes too.
  if (kind != 2) return 1;
  if (length != g.csPaletteLen) return 0;
  return length == 0 || (palette && g.csPalette && std::memcmp(palette, g.csPalette, length) == 0);
}

void XL_CacheLineDash(PDEV* pdev, uint8_t kind, const uint16_t* elements, uint16_t count) {
  GfxState& g = Gfx_State(pdev);
  auto* copy = reinterpret_cast<uint16_t*>(CopyOf(elements, size_t{count} * 2));
  std::free(g.dashData);
  g.dashData = copy;
  g.dashCount = copy ? count : 0;
  g.dashKind = (elements && count && !copy) ? kSrcUnknown : kind;
}

// Kind 1 is the solid line, kind 2 a list of elements. The dash offset takes no part in the
// comparison, since XL_SetLineDash writes 0 for it with every list.
int XL_IsLineDashCached(PDEV* pdev, uint8_t kind, const uint16_t* elements, uint16_t count) {
  GfxState& g = Gfx_State(pdev);
  if (kind == 0 || kind == kSrcUnknown || kind != g.dashKind) return 0;
  if (kind != 2) return 1;
  if (count != g.dashCount) return 0;
  return count == 0 || (elements && g.dashData && std::memcmp(elements, g.dashData, size_t{count} * 2) == 0);
}

// ---- cached setters ----

int XL_PaletteIsWhite(PDEV*, uint8_t colourSpace, const uint8_t* palette, uint16_t length) {
  if (!palette || length == 0) return 0;
  const size_t step = colourSpace == 2 ? 3 : 1;
  // A partial entry at the end is ignored: 7 bytes of RGB are tested as two entries. Only 0xFF
  // counts as white here, not 0xFE as in the raster tests.
  for (size_t i = 0; i + step <= length; i += step)
    for (size_t k = 0; k < step; ++k)
      if (palette[i + k] != 0xFF) return 1;
  return 0;
}

// Each value goes out before its attribute id, and the operator comes last; the other setters keep
// the same order. The cache is updated after the write, so that it describes what has been sent.
void XL_SetColorSpace(PDEV* pdev, uint8_t colourSpace, const uint8_t* palette, uint16_t length) {
  GfxState& g = Gfx_State(pdev);
  GfxOut s(pdev);
  if (palette && length) {
    if (XL_IsColorSpaceCached(pdev, 2, colourSpace, palette, length)) return;
    XL_WriteUByte(s, colourSpace);
    XL_WriteAttrId(s, xlattr::ColorSpace, true);
    XL_WriteUByte(s, 2);  // e8Bit palette entries
    XL_WriteAttrId(s, xlattr::PaletteDepth, true);
    XL_WriteUByteArray(s, palette, length);
    XL_WriteAttrId(s, xlattr::PaletteData, true);
    XL_WriteOperator(s, xlop::SetColorSpace);
    XL_CacheColorSpace(pdev, 2, colourSpace, palette, length);
    g.paletteHasColor = static_cast<uint8_t>(XL_PaletteIsWhite(pdev, colourSpace, palette, length));
    return;
  }
  if (XL_IsColorSpaceCached(pdev, 1, colourSpace, nullptr, 0)) return;
  XL_WriteUByte(s, colourSpace);
  XL_WriteAttrId(s, xlattr::ColorSpace, true);
  XL_WriteOperator(s, xlop::SetColorSpace);
  XL_ResetColorSpaceCache(pdev);
  XL_CacheColorSpace(pdev, 1, colourSpace, nullptr, 0);
  g.paletteHasColor = 0;
}

// Gray models use only colour[0], which must already hold the gray level; the others use three
// bytes. A white pen is remembered for XL_CountsAsMark, which treats it as blank.
void XL_SetPenColor(PDEV* pdev, const uint8_t* colour, bool isNull) {
  GfxState& g = Gfx_State(pdev);
  GfxOut s(pdev);
  if (isNull || !colour) {
    if (g.penKind == kSrcNull) return;
    XL_WriteUByte(s, 0);
    XL_WriteAttrId(s, xlattr::NullPen, true);
    XL_WriteOperator(s, xlop::SetPenSource);
    XL_CachePenSource(pdev, kSrcNull, nullptr, 0);
    return;
  }
  if (Gfx_IsGrayModel(pdev)) {
    if (XL_IsPenSourceCached(pdev, kSrcGray, colour, 1)) return;
    XL_WriteUByte(s, colour[0]);
    XL_WriteAttrId(s, xlattr::GrayLevel, true);
    XL_WriteOperator(s, xlop::SetPenSource);
    XL_CachePenSource(pdev, kSrcGray, colour, 1);
    g.penIsWhite = colour[0] == 255;
    return;
  }
  if (XL_IsPenSourceCached(pdev, kSrcRgb, colour, 3)) return;
  XL_WriteUByteArray(s, colour, 3);
  XL_WriteAttrId(s, xlattr::RGBColor, true);
  XL_WriteOperator(s, xlop::SetPenSource);
  XL_CachePenSource(pdev, kSrcRgb, colour, 3);
  g.penIsWhite = colour[0] == 255 && colour[1] == 255 && colour[2] == 255;
}

void XL_SetLineDash(PDEV* pdev, const uint16_t* elements, int32_t count) {
  GfxOut s(pdev);
  if (count == -1) {
    if (XL_IsLineDashCached(pdev, 1, nullptr, 0)) return;
    XL_WriteUByte(s, 0);
    XL_WriteAttrId(s, xlattr::SolidLine, true);
    XL_WriteOperator(s, xlop::SetLineDash);
    XL_CacheLineDash(pdev, 1, nullptr, 0);
    return;
  }
  // Unusable input leaves the current dash as it is; 0xFFFF is the most that the 16-bit dashCount
  // can hold.
  if (!elements || count <= 0 || count > 0xFFFF) return;
  const auto n = static_cast<uint16_t>(count);
  if (XL_IsLineDashCached(pdev, 2, elements, n)) return;
  XL_WriteUInt16Array(s, elements, n);
  XL_WriteAttrId(s, xlattr::LineDashStyle, true);
  XL_WriteUInt16(s, 0);
  XL_WriteAttrId(s, xlattr::DashOffset, true);
  XL_WriteOperator(s, xlop::SetLineDash);
  XL_CacheLineDash(pdev, 2, elements, n);
}

void XL_SetLineDashByStyle(PDEV* pdev, int32_t penStyle, const uint16_t* elements, int32_t count) {
  if (elements || count > 0) {
    XL_SetLineDash(pdev, elements, count);
    return;
  }
  // Alternating dash and gap lengths for styles 1 to 4 at a resoH of 600; a style outside that
  // range gives a solid line.
  static const uint16_t kStyles[4][6] = {{60, 30}, {15, 30}, {15, 30, 60, 30}, {60, 30, 15, 30, 15, 30}};
  static const int kCounts[4] = {2, 2, 4, 6};
  if (penStyle < 1 || penStyle > 4) {
    XL_SetLineDash(pdev, nullptr, -1);
    return;
  }
  // The factor is a percentage: resoH 1200 gives 200, so 60 becomes 120, and 300 gives 50, so 15
  // becomes 7 after truncation.
  const uint32_t factor = pdev->devInfo.resoH * 100 / 600;
  uint16_t pattern[6];
  const int n = kCounts[penStyle - 1];
  for (int i = 0; i < n; ++i) pattern[i] = static_cast<uint16_t>(kStyles[penStyle - 1][i] * factor / 100);
  XL_SetLineDash(pdev, pattern, n);
}

void XL_SetPenWidth(PDEV* pdev, uint16_t width) {
  GfxState& g = Gfx_State(pdev);
  if (g.penWidth == width) return;
  GfxOut s(pdev);
  XL_WriteUInt16(s, width);
  XL_WriteAttrId(s, xlattr::PenWidth, true);
  XL_WriteOperator(s, xlop::SetPenWidth);
  g.penWidth = width;
}

namespace {
// A one-byte mode written only when it differs from the remembered one.
void SetCachedMode(PDEV* pdev, uint8_t& cached, uint8_t mode, uint8_t attr, uint8_t op) {
  // cached refers to the field inside GfxState, so the assignment at the end updates the state
  // itself. 0xFF stands for unknown and so cannot serve as a mode: after a reset it would pass as
  // already written.
  if (cached == mode) return;
  GfxOut s(pdev);
  XL_WriteUByte(s, mode);
  XL_WriteAttrId(s, attr, true);
  XL_WriteOperator(s, op);
  cached = mode;
}
}  // namespace

void XL_SetFillMode(PDEV* pdev, uint8_t mode) {
  SetCachedMode(pdev, Gfx_State(pdev).fillMode, mode, xlattr::FillMode, xlop::SetFillMode);
}

void XL_SetClipMode(PDEV* pdev, uint8_t mode) {
  SetCachedMode(pdev, Gfx_State(pdev).clipMode, mode, xlattr::ClipMode, xlop::SetClipMode);
}

// Writes without comparing or remembering. A direct caller has to keep g.paintTx in step, or
// XL_SetDefaultGraphicsState may skip a write that is needed.
void XL_SetPaintTxMode(PDEV* pdev, uint8_t mode) {
  GfxOut s(pdev);
  XL_WriteUByte(s, mode);
  XL_WriteAttrId(s, xlattr::TxMode, true);
  XL_WriteOperator(s, xlop::SetPaintTxMode);
}

// Same contract as XL_SetPaintTxMode, with g.sourceTx as the remembered value.
void XL_SetSourceTxMode(PDEV* pdev, uint8_t mode) {
  GfxOut s(pdev);
  XL_WriteUByte(s, mode);
  XL_WriteAttrId(s, xlattr::TxMode, true);
  XL_WriteOperator(s, xlop::SetSourceTxMode);
}

void XL_SetROP(PDEV* pdev, uint8_t rop3) {
  GfxOut s(pdev);
  XL_WriteUByte(s, rop3);
  XL_WriteAttrId(s, xlattr::ROP3, true);
  XL_WriteOperator(s, xlop::SetROP);
}

// Brings both modes to 0 and the ROP to rop3. Each is compared on its own, so after a reset all
// three are written and later calls send only what differs.
void XL_SetDefaultGraphicsState(PDEV* pdev, uint8_t rop3) {
  GfxState& g = Gfx_State(pdev);
  if (g.paintTx != 0) {
    XL_SetPaintTxMode(pdev, 0);
    g.paintTx = 0;
  }
  if (g.sourceTx != 0) {
    XL_SetSourceTxMode(pdev, 0);
    g.sourceTx = 0;
  }
  if (g.rop != rop3) {
    XL_SetROP(pdev, rop3);
    g.rop = rop3;
  }
}

void XL_SetCharScale(PDEV* pdev, float x, float y) {
  GfxState& g = Gfx_State(pdev);
  if (!SameFloat(x, g.charScale[0]) || !SameFloat(y, g.charScale[1])) {
    GfxOut s(pdev);
    XL_WriteReal32XY(s, x, y);
    XL_WriteAttrId(s, xlattr::CharScale, true);
    XL_WriteOperator(s, xlop::SetCharScale);
    // A new scale makes the remembered angle unknown, so the next XL_SetCharAngle writes an angle
    // such as 90 even if it was sent before. The scale therefore has to be set before the angle.
    g.charAngle = -1;
  }
  g.charScale[0] = x;
  g.charScale[1] = y;
}

void XL_SetCharShear(PDEV* pdev, float x, float y) {
  GfxState& g = Gfx_State(pdev);
  if (!SameFloat(x, g.charShear[0]) || !SameFloat(y, g.charShear[1])) {
    GfxOut s(pdev);
    XL_WriteReal32XY(s, x, y);
    XL_WriteAttrId(s, xlattr::CharShear, true);
    XL_WriteOperator(s, xlop::SetCharShear);
  }
  g.charShear[0] = x;
  g.charShear[1] = y;
}

void XL_SetCharBoldValue(PDEV* pdev, float value) {
  GfxState& g = Gfx_State(pdev);
  if (!SameFloat(value, g.charBold)) {
    GfxOut s(pdev);
    XL_WriteReal32(s, value);
    XL_WriteAttrId(s, xlattr::CharBoldValue, true);
    XL_WriteOperator(s, xlop::SetCharBoldValue);
  }
  g.charBold = value;
}

void XL_SetCharAngle(PDEV* pdev, int16_t angle) {
  GfxState& g = Gfx_State(pdev);
  if (g.charAngle != angle) {
    GfxOut s(pdev);
    XL_WriteSInt16(s, angle);
    XL_WriteAttrId(s, xlattr::CharAngle, true);
    XL_WriteOperator(s, xlop::SetCharAngle);
  }
  g.charAngle = angle;
}

namespace {
int32_t Clamp16(int64_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : static_cast<int32_t>(v)); }
}  // namespace

void XL_SetCursor(PDEV* pdev, int32_t x, int32_t y) {
  GfxOut s(pdev);
  // The point 100000, 10 goes out as SetCursor 32767, 10 and then relative steps of 32767, 32767
  // and 1699 in x with 0 in y.
  const int32_t cx = Clamp16(x), cy = Clamp16(y);
  XL_WriteSInt16XY(s, static_cast<int16_t>(cx), static_cast<int16_t>(cy));
  XL_WriteAttrId(s, xlattr::Point, true);
  XL_WriteOperator(s, xlop::SetCursor);
  int64_t rx = int64_t{x} - cx, ry = int64_t{y} - cy;
  // Each pass takes off the clamped part, which has the sign of the remainder and is never larger,
  // so both remainders reach exactly 0. A point that fits in 16 bits skips the loop.
  while (rx != 0 || ry != 0) {
    const int32_t dx = Clamp16(rx), dy = Clamp16(ry);
    XL_WriteSInt16XY(s, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
    XL_WriteAttrId(s, xlattr::Point, true);
    XL_WriteOperator(s, xlop::SetCursorRel);
    rx -= dx;
    ry -= dy;
  }
}

}  // namespace vx::render
