// Image and raster-pattern operators.
#include "gfx_ops.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "gfx/state/gfx_colour.h"
#include "gfx/state/gfx_caps.h"
#include "gfx/state/gfx_state.h"
#include "jobinfo/job_state.h"
#include "jobinfo/geometry.h"
#include "jobinfo/sheet_scale.h"
#include "../pdev.h"

namespace vx::render {

uint8_t XL_DepthOfFormat(ULONG bitmapFormat) {
  switch (bitmapFormat) {
    case BMF_1BPP: return 0;
    case BMF_4BPP: return 1;
    // A 24-bit row is three components of eight bits, so it takes the same depth as an 8-bit row:
    // the depth counts bits per component, not per pixel.
    default: return 2;
  }
}

namespace {

// Writes only the attribute list that images and raster patterns share, each value before its
// attribute id. No operator is written here: the caller adds its own attributes first, because in
// PCL XL the attributes come before the operator that uses them.
void ImageHeader(GfxOut& s, uint16_t w, uint16_t h, ULONG format, uint8_t mapping, uint16_t dw, uint16_t dh) {
  XL_WriteUByte(s, mapping);
  XL_WriteAttrId(s, xlattr::ColorMapping, true);
  XL_WriteUByte(s, XL_DepthOfFormat(format));
  XL_WriteAttrId(s, xlattr::ColorDepth, true);
  XL_WriteUInt16(s, w);
  XL_WriteAttrId(s, xlattr::SourceWidth, true);
  XL_WriteUInt16(s, h);
  XL_WriteAttrId(s, xlattr::SourceHeight, true);
  XL_WriteUInt16XY(s, dw, dh);
  XL_WriteAttrId(s, xlattr::DestinationSize, true);
}

// The order is fixed by the stream: attributes, operator, data length, raw bytes. A length of zero
// still writes the length field, and no bytes follow it.
void BlockData(GfxOut& s, uint8_t op, const uint8_t* data, uint16_t startLine, uint16_t blockHeight,
               uint32_t length, uint8_t compressMode) {
  XL_WriteUInt16(s, startLine);
  XL_WriteAttrId(s, xlattr::StartLine, true);
  XL_WriteUInt16(s, blockHeight);
  XL_WriteAttrId(s, xlattr::BlockHeight, true);
  XL_WriteUByte(s, compressMode);
  XL_WriteAttrId(s, xlattr::CompressMode, true);
  XL_WriteOperator(s, op);
  XL_WriteDataLength(s, length, false);
  if (length && data) s.Write(data, length);
}

// Saturates instead of wrapping: 70000 becomes 65535, and the -5 of a reversed rectangle becomes 0
// rather than 65531.
uint16_t Dim(LONG v) { return static_cast<uint16_t>(std::clamp<LONG>(v, 0, 0xFFFF)); }

}  // namespace

// Only the size of the destination goes into the stream. Its left and top are not written, so the
// cursor has to be at the image's position before this call.
void XL_BeginImage(PDEV* pdev, uint16_t sourceWidth, uint16_t sourceHeight, ULONG bitmapFormat,
                   uint8_t colourMapping, const RECTL& d) {
  GfxOut s(pdev);
  ImageHeader(s, sourceWidth, sourceHeight, bitmapFormat, colourMapping, Dim(d.right - d.left), Dim(d.bottom - d.top));
  XL_WriteOperator(s, xlop::BeginImage);
}

void XL_ReadImage(PDEV* pdev, const uint8_t* data, uint16_t startLine, uint16_t blockHeight, uint32_t length,
                  uint8_t compressMode) {
  GfxOut s(pdev);
  BlockData(s, xlop::ReadImage, data, startLine, blockHeight, length, compressMode);
}

void XL_EndImage(PDEV* pdev) {
  GfxOut s(pdev);
  XL_WriteOperator(s, xlop::EndImage);
}

void XL_BeginRastPattern(PDEV* pdev, int16_t patternId, uint16_t sourceWidth, uint16_t sourceHeight,
                         uint16_t destinationWidth, uint16_t destinationHeight, ULONG bitmapFormat,
                         uint8_t colourMapping) {
  GfxOut s(pdev);
  ImageHeader(s, sourceWidth, sourceHeight, bitmapFormat, colourMapping, destinationWidth, destinationHeight);
  XL_WriteSInt16(s, patternId);
  XL_WriteAttrId(s, xlattr::PatternDefineID, true);
  XL_WriteUByte(s, 1);  // ePagePattern
  XL_WriteAttrId(s, xlattr::PatternPersistence, true);
  XL_WriteOperator(s, xlop::BeginRastPattern);
  // The definition is noted under a kind of its own and without key bytes, where
  // XL_SetBrushPattern notes kSrcPatternId with the two bytes of the id.
  XL_CacheBrushSource(pdev, kSrcPatternDefine, nullptr, 0);
}

// Defines the pattern under the id held in the graphics state, so that id has to be set before the
// call. Without nColorPattern the pattern is drawn at its source size.
void XL_BeginRastPatternScaled(PDEV* pdev, uint16_t sourceWidth, uint16_t sourceHeight, ULONG bitmapFormat,
                               uint8_t colourMapping) {
  uint32_t dw = sourceWidth, dh = sourceHeight;
  if (pdev->settings.docDMode.oemDev.nColorPattern != 0) {
    const uint32_t f = XL_PatternFactor(pdev);
    // With a factor of 4 a width of 16 becomes 64, and 20000 is held at 65535. Both operands are
    // at most 16 bits wide, so the product cannot overflow 32 bits before the limit is applied.
    dw = std::min<uint32_t>(dw * f, 0xFFFF);
    dh = std::min<uint32_t>(dh * f, 0xFFFF);
  }
  XL_BeginRastPattern(pdev, Gfx_State(pdev).patternId, sourceWidth, sourceHeight, static_cast<uint16_t>(dw),
                      static_cast<uint16_t>(dh), bitmapFormat, colourMapping);
}

void XL_ReadRastPattern(PDEV* pdev, const uint8_t* data, uint16_t startLine, uint16_t blockHeight, uint32_t length,
                        uint8_t compressMode) {
  GfxOut s(pdev);
  BlockData(s, xlop::ReadRastPattern, data, startLine, blockHeight, length,
            compressMode == 254 ? kXlDeltaRow : compressMode);
}

// Selects the id in the graphics state, not the one given to XL_BeginRastPattern. The two have to
// be equal, as they are when the pattern was begun by XL_BeginRastPatternScaled or by the
// watermark brush.
void XL_EndRastPatternAndSelect(PDEV* pdev) {
  GfxOut s(pdev);
  XL_WriteOperator(s, xlop::EndRastPattern);
  XL_WriteSInt16(s, Gfx_State(pdev).patternId);
  XL_WriteAttrId(s, xlattr::PatternSelectID, true);
  XL_WriteOperator(s, xlop::SetBrushSource);
}

void XL_SetBrushPattern(PDEV* pdev, int16_t patternId) {
  if (XL_IsBrushSourceCached(pdev, kSrcPatternId, &patternId, 2)) return;
  GfxOut s(pdev);
  XL_WriteSInt16(s, patternId);
  XL_WriteAttrId(s, xlattr::PatternSelectID, true);
  XL_WriteOperator(s, xlop::SetBrushSource);
  XL_CacheBrushSource(pdev, kSrcPatternId, &patternId, 2);
}

// Writes begin, data and end in one go but does not select the pattern; XL_SetBrushPattern does
// that. Null data or a height of zero writes nothing, which also keeps the division by
// sourceHeight below valid.
void XL_BeginRastPatternData(PDEV* pdev, int16_t patternId, const uint8_t* data, uint32_t length,
                             uint16_t sourceWidth, uint16_t sourceHeight) {
  if (!data || sourceHeight == 0) return;
  uint16_t dest = 8;
  if (pdev->settings.docDMode.oemDev.nColorPattern != 0) dest = static_cast<uint16_t>(8 * XL_PatternFactor(pdev));
  GfxOut s(pdev);
  ImageHeader(s, sourceWidth, sourceHeight, BMF_1BPP, kXlIndexedPixel, dest, dest);
  XL_WriteSInt16(s, patternId);
  XL_WriteAttrId(s, xlattr::PatternDefineID, true);
  XL_WriteUByte(s, 1);
  XL_WriteAttrId(s, xlattr::PatternPersistence, true);
  XL_WriteOperator(s, xlop::BeginRastPattern);
  // Rows padded to four bytes.
  const uint32_t rowBytes = length / sourceHeight;
  // Eight bytes for eight rows give rowBytes 1 and padded 4, so 32 bytes are announced and sent.
  const uint32_t padded = (rowBytes + 3) / 4 * 4;
  XL_WriteUInt16(s, 0);
  XL_WriteAttrId(s, xlattr::StartLine, true);
  XL_WriteUInt16(s, sourceHeight);
  XL_WriteAttrId(s, xlattr::BlockHeight, true);
  XL_WriteUByte(s, kXlNoCompression);
  XL_WriteAttrId(s, xlattr::CompressMode, true);
  XL_WriteOperator(s, xlop::ReadRastPattern);
  // The announced length must equal what the loop writes, padding included, or the reader would
  // take the following operator for pixel data.
  XL_WriteDataLength(s, padded * sourceHeight, false);
  static const uint8_t kZeros[4] = {};
  for (uint32_t r = 0; r < sourceHeight; ++r) {
    s.Write(data + r * rowBytes, rowBytes);
    // The padding is 0 to 3 bytes, so the four zeros are enough.
    s.Write(kZeros, padded - rowBytes);
  }
  XL_WriteOperator(s, xlop::EndRastPattern);
}

namespace {

// In these layouts the watermark screen leaves the page scale alone.
bool PosterJob(const OEMDEV& dm) { return dm.bNup && (dm.nNup == 7 || dm.nNup == 8 || dm.nNup == 9); }

}  // namespace

// The cases are tried in order, and the binding scale wins over the others. 1000000 stands for one
// to one.
int32_t Gfx_PageContentScale(PDEV* pdev) {
  const OEMDEV& dm = pdev->settings.docDMode.oemDev;
  if (dm.bBinding && dm.nBindingMode == 1) return Job_GetBindingScale(pdev);
  if (Job_IsMultiPageLayout(pdev) && dm.bScaleAuto) return pdev->layout.scale;
  if (!dm.bScaleAuto) {
    const int32_t user = dm.nScale > 0 ? dm.nScale : 100;
    // The division comes first and cuts to a whole percent: a user scale of 100 over a layout
    // scale of 141 gives 70, then 700000. The lower limit of 1 keeps a layout scale of zero from
    // dividing by zero.
    return user * 100 / std::max(Job_GetLayoutScale(pdev), 1) * 10000;
  }
  // Fitted to the paper: the smaller ratio of the document's printable size
  // to the device page's.
  PageGeometry g;
  Job_GetPageGeometryRecord(&g, nullptr, &dm, dm.nOrientation == 1 ? 1 : 2);
  const int64_t w = pdev->geometry.printableWidthPx, h = pdev->geometry.printableHeightPx;
  // Without a usable size on either side there is no ratio to take, so the content stays at one to
  // one.
  if (w <= 0 || h <= 0 || g.printableWidthPx <= 0 || g.printableHeightPx <= 0) return 1000000;
  // A printable width of 2400 against a document width of 4800 gives 5000, then 500000.
  const int64_t sx = int64_t{g.printableWidthPx} * 10000 / w * 100, sy = int64_t{g.printableHeightPx} * 10000 / h * 100;
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(sx, sy), 0, INT32_MAX));
}

// The palette holds the watermark colour at index 0 and white at index 1, and the one-bit pattern
// picks between them. The colour space is set before the pattern that indexes it is defined.
int XL_SetWatermarkScreenBrush(PDEV* pdev) {
  const auto& dm = pdev->settings.docDMode.oemDev;
  const uint32_t c = dm.WmkInfo.crColor;
  if (Gfx_IsGrayModel(pdev)) {
    const uint8_t pal[2] = {Gfx_GrayOf(c), 255};
    XL_SetColorSpace(pdev, 1, pal, 2);
  } else {
    const uint8_t pal[6] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                            255, 255, 255};
    XL_SetColorSpace(pdev, 2, pal, 6);
  }
  const int32_t type = Gfx_WatermarkDrawType(pdev);
  const bool pageScaled = type == 3 && !PosterJob(dm);
  if (pageScaled) {
    // The screen is defined in device pixels, whatever the page's scale.
    GfxOut s(pdev);
    // This drops the page's origin as well as its scale, which is why both are written again after
    // the pattern is selected.
    XL_WriteOperator(s, xlop::SetPageDefaultCTM);
    XL_SetPageScale(s, 1000000, 1000000);
  }
  XL_BeginRastPattern(pdev, Gfx_State(pdev).patternId, 16, 16, 16, 16, BMF_1BPP, kXlIndexedPixel);
  if (type == 2) {
    // Each row is 16 bits padded to four bytes, and 16 rows make 64 bytes. All bits are zero, so
    // every pixel takes palette index 0, the watermark colour.
    static const uint8_t kSolid[64] = {};
    XL_ReadRastPattern(pdev, kSolid, 0, 16, sizeof kSolid, kXlNoCompression);
  } else {
    uint8_t block[44];
    static const uint8_t kRows[4][2] = {{0xF0, 0xF0}, {0x0F, 0x0F}, {0xF0, 0xF0}, {0x0F, 0x0F}};
    size_t n = 0;
    for (const auto& r : kRows) {
      // Four groups of 11 bytes fill the 44-byte block. The block is 16 rows high, so each group
      // covers four of them.
      const uint8_t group[11] = {3, 0, 0x20, r[0], r[1], 0, 0, 0, 0, 0, 0};
      for (uint8_t b : group) block[n++] = b;
    }
    XL_ReadRastPattern(pdev, block, 0, 16, sizeof block, kXlDeltaRow);
  }
  XL_EndRastPatternAndSelect(pdev);
  if (pageScaled) {
    // Back to the page's own origin and scale for what is drawn with it.
    GfxOut s(pdev);
    // The origin is set before the scale, so that it is not itself scaled.
    XL_SetPageOrigin(s, pdev->pageOrigin[0], pdev->pageOrigin[1]);
    const int32_t scale = Gfx_PageContentScale(pdev);
    XL_SetPageScale(s, scale, scale);
  }
  // Both modes are still set on return; whoever draws opaquely afterwards has to set them back.
  XL_SetPaintTxMode(pdev, 1);
  XL_SetSourceTxMode(pdev, 1);
  return 1;
}

}  // namespace vx::render
