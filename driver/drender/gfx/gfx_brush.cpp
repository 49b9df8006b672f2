// Brush realization, brush and pen set-up, and the colour rules.
#include "gfx_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/state/gfx_caps.h"
#include "gfx_ops.h"
#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"
#include "gfx/state/gfx_surface.h"
#include "../pdev.h"
#include "../pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

namespace {

// Turns GDI brushes and line attributes into PCL XL brush and pen settings and holds the gray,
// print-black and round-off rules that the image code shares. DrvRealizeBrush packs a hatch,
// bitmap or solid colour into a RealizedBrush in memory allocated through GDI; Gfx_SetBrush later
// reads it and writes the matching brush source. Gfx_SetLineAttributes does the same for pens.
// Both work against the per-device GfxState, which remembers what the printer was last told, so
// code that writes an attribute must update that state or later calls will skip or repeat output.
const OEMDEV& Dm(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }
// Colours hold red in the lowest byte, then green, then blue.
uint8_t R(uint32_t c) { return static_cast<uint8_t>(c); }
uint8_t G(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
uint8_t B(uint32_t c) { return static_cast<uint8_t>(c >> 16); }

// Print-black keeps pure white and turns other levels black, so even 254 becomes 0.
uint8_t GrayAfterBlack(uint32_t colour, bool printBlack) {
  const uint8_t g = Gfx_GrayOf(colour);
  return printBlack && g != 255 ? 0 : g;
}

// The device takes a miter limit in whole numbers (1 to 65535).  A limit
// between two of them becomes the one whose cut-off angle lies nearer to
// its own (joins sharper than 2 asin(1 / limit) are beveled); a limit
// below 1 is 1.
uint16_t MiterLengthOf(float limit) {
  // Written as a negated test so that a NaN limit also ends up as 1.
  if (!(limit > 1)) return 1;
  if (limit >= 65535) return 65535;
  // For 1.4 the candidates are 1 and 2, with angles of 90 and 30 degrees; its own is about 45.6,
  // which lies nearer to 30, so the result is 2 although 1.4 is numerically closer to 1.
  const double lo = std::floor(limit), hi = lo + 1, own = std::asin(1 / static_cast<double>(limit));
  return static_cast<uint16_t>(std::fabs(std::asin(1 / lo) - own) <= std::fabs(std::asin(1 / hi) - own) ? lo : hi);
}

// The iSolidColor value of a brush that has no single colour and must be realized to be used.
constexpr ULONG kNoColour = 0xFFFFFFFF;
constexpr ULONG kHatchStyles = 6;  // HS_HORIZONTAL .. HS_DIAGCROSS

}  // namespace

// Print-black affects gray models only, and not the driver's own drawing while uiDrawing is set.
// With nPrintBlack 2 the caller must also pass kGfxPrintBlackMode2, so objects that do not ask for
// that mode keep their shades.
bool Gfx_PrintBlackApplies(PDEV* pdev, uint32_t flags) {
  const OEMDEV& dm = Dm(pdev);
  return dm.bPrintBlack && (flags & kGfxPrintBlack) && Gfx_IsGrayModel(pdev) && !pdev->uiDrawing &&
         (dm.nPrintBlack != 2 || (flags & kGfxPrintBlackMode2));
}

// Mode 1 only, and without a look at the colour model: callers either test for a gray model
// themselves or pass the result as a flag to a function that does.
bool Gfx_RealizePrintBlack(PDEV* pdev) {
  const OEMDEV& dm = Dm(pdev);
  return dm.bPrintBlack && dm.nPrintBlack == 1 && !pdev->uiDrawing;
}

// Colours whose channels differ by more than the threshold come back unchanged. Others get one
// gray level in all three channels, so a level of 0x7C gives 0x7C7C7C.
uint32_t Gfx_RoundOffColor(uint32_t c, uint32_t threshold) {
  const uint8_t hi = std::max({R(c), G(c), B(c)}), lo = std::min({R(c), G(c), B(c)});
  if (static_cast<uint32_t>(hi - lo) > threshold) return c;
  const uint32_t g = Gfx_GrayOf(c);
  return g | g << 8 | g << 16;
}

// Needs both the model's capability and the job's setting.
bool Gfx_RoundOffEnabled(PDEV* pdev) {
  return Gfx_ModelCaps(pdev).roundOffColorValue && Dm(pdev).bRoundOffColorValue == 1;
}

// Changes the BRUSHOBJ in place. Brushes without a solid colour are skipped, as rounding their
// marker value would make them look solid.
void Gfx_RoundOffBrushColor(BRUSHOBJ* bo, uint32_t threshold) {
  if (bo && bo->iSolidColor != kNoColour) bo->iSolidColor = Gfx_RoundOffColor(bo->iSolidColor, threshold);
}

// Styles count from 1, as stored by DrvRealizeBrush, and have eight one-byte rows. Other numbers
// give null, which the caller must handle.
const uint8_t* Gfx_HatchRows(int style) {
  static const uint8_t kRows[6][8] = {
      {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F},
      {0x7E, 0xFC, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x3F}, {0x3F, 0x9F, 0xCF, 0xE7, 0xF3, 0xF9, 0xFC, 0x7E},
      {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F}, {0x7E, 0x3C, 0x99, 0xC3, 0xC3, 0x99, 0x3C, 0x7E}};
  return style >= 1 && style <= 6 ? kRows[style - 1] : nullptr;
}

// ---- gray conversion ----

namespace {

// Converts the pixels at `from` to the same coordinates in `dst`, not to its origin, so both
// surfaces limit the area. Returns 0 when nothing is left to convert, which callers treat as
// failure.
int ConvertGray(PDEV*, SURFOBJ* src, SIZEL size, POINTL from, XLATEOBJ* xo, SURFOBJ* dst, bool black) {
  if (!src || !dst || !src->pvScan0 || !dst->pvScan0 || dst->iBitmapFormat != BMF_8BPP) return 0;
  LONG x0 = from.x, y0 = from.y, w = size.cx, h = size.cy;
  // A negative origin is cut off the size: x = -5 with a width of 20 leaves 15 pixels from x = 0.
  if (x0 < 0) w += x0, x0 = 0;
  if (y0 < 0) h += y0, y0 = 0;
  w = std::min({w, src->sizlBitmap.cx - x0, dst->sizlBitmap.cx - x0});
  h = std::min({h, src->sizlBitmap.cy - y0, dst->sizlBitmap.cy - y0});
  if (w <= 0 || h <= 0) return 0;
  const uint32_t bpp = Gfx_BitsPerPixel(src->iBitmapFormat);
  if (bpp == 0) return 0;
  std::vector<uint8_t> table;
  if (bpp <= 8) {
    if (!xo || !(xo->flXlate & XO_TABLE) || !xo->pulXlate) return 0;
    // Sized for the full index range of the depth and filled with white, so an index beyond a
    // short colour table reads as white instead of running past the end.
    table.assign(size_t{1} << bpp, 255);
    for (ULONG i = 0; i < std::min<ULONG>(xo->cEntries, static_cast<ULONG>(table.size())); ++i)
      table[i] = Gfx_GrayOf(xo->pulXlate[i]);
  }
  for (LONG y = y0; y < y0 + h; ++y) {
    auto* out = const_cast<uint8_t*>(Gfx_Row(dst, y));
    for (LONG x = x0; x < x0 + w; ++x) {
      const uint32_t px = Gfx_ReadPixel(src, x, y);
      uint8_t g;
      if (bpp <= 8) {
        g = table[px];
      } else if (xo) {
        g = Gfx_GrayOf(XLATEOBJ_iXlate(xo, px));
      } else if (bpp == 16) {
        const uint32_t c = ((px & 0x1F) << 3) | (((px >> 5) & 0x1F) << 11) | (((px >> 10) & 0x1F) << 19);
        g = Gfx_GrayOf(c);
      } else {
        g = Gfx_GrayOf(px & 0xFFFFFF);
      }
      out[x] = black ? (g == 255 ? 255 : 0) : g;
    }
  }
  return 1;
}

}  // namespace

int Gfx_ConvertToGray8(PDEV* pdev, SURFOBJ* src, SIZEL size, POINTL from, XLATEOBJ* xo, SURFOBJ* dst) {
  return ConvertGray(pdev, src, size, from, xo, dst, false);
}
int Gfx_ConvertToGray8Black(PDEV* pdev, SURFOBJ* src, SIZEL size, POINTL from, XLATEOBJ* xo, SURFOBJ* dst) {
  return ConvertGray(pdev, src, size, from, xo, dst, true);
}

// ---- realization ----

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* bo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xo, ULONG hatch) {
  PDEV* pdev = Pdev_Enter(target);
  if (!pdev || !bo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool hasTable = xo && (xo->flXlate & XO_TABLE) && xo->cEntries && xo->pulXlate;
  // Patterns are identified by the low 16 bits of iUniq. Zero is reserved for having no pattern,
  // so a surface whose low word is 0, such as 0x10000, gets -2 instead.
  auto pid = [](SURFOBJ* so) -> int16_t {
    if (!so) return 0;
    const auto id = static_cast<int16_t>(so->iUniq & 0xFFFF);
    return (so->iUniq & 0xFFFF) == 0 ? -2 : id;
  };
  RealizedBrush* rb = nullptr;
  if (hatch < kHatchStyles) {
    rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(bo, sizeof(RealizedBrush)));
    if (!rb) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memset(rb, 0, sizeof *rb);
    // Maps GDI's index to the rows of Gfx_HatchRows. The two diagonals change places: index 2
    // becomes style 4 and index 3 style 3.
    static const int16_t kStyle[6] = {1, 2, 4, 3, 5, 6};
    rb->kind = kBrushHatch;
    rb->patternId = pid(pattern);
    rb->hatchStyle = kStyle[hatch];
    // Hatches take the foreground from entry 1 and the background from entry 0, the reverse of the
    // bitmap case below. Without a table they are black on white.
    rb->foreground = hasTable && xo->cEntries > 1 ? xo->pulXlate[1] : 0;
    rb->background = hasTable ? xo->pulXlate[0] : 0xFFFFFF;
  } else if (pattern) {
    SURFOBJ* src = pattern;
    XLATEOBJ* table = hasTable ? xo : nullptr;
    uint32_t bpp = Gfx_BitsPerPixel(src->iBitmapFormat);
    if (bpp == 0 || !src->pvScan0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    TempSurface gray;
    // Gray models store direct-colour patterns as 8-bit levels, already blackened if print-black
    // applies at this point. The temporary surface only has to live until its rows are copied
    // below.
    if (Gfx_IsGrayModel(pdev) && bpp >= 16) {
      if (!gray.Create(src->sizlBitmap.cx, src->sizlBitmap.cy, BMF_8BPP)) return FALSE;
      const auto conv = Gfx_RealizePrintBlack(pdev) ? Gfx_ConvertToGray8Black : Gfx_ConvertToGray8;
      if (!conv(pdev, src, src->sizlBitmap, POINTL{0, 0}, xo, gray.so)) return FALSE;
      src = gray.so;
      bpp = 8;
      table = nullptr;  // gray levels, no palette
    }
    const LONG w = src->sizlBitmap.cx, h = src->sizlBitmap.cy;
    const uint32_t outBpp = bpp >= 16 ? 24 : bpp;
    // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, which gives 32 bytes.
    // WritePattern computes the same stride from width and format, so the two formulas must stay
    // in step.
    const size_t stride = (static_cast<size_t>(w) * outBpp + 31) / 32 * 4;
    const size_t dataSize = stride * static_cast<size_t>(h);
    const size_t tableBytes = table ? size_t{table->cEntries} * 4 : 0;
    // One block holds the header, then the rows, then the colour table. The rows are found
    // directly behind the header and the table through tableOffset, so the brush needs no pointers
    // of its own.
    rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(bo, static_cast<ULONG>(sizeof(RealizedBrush) + dataSize + tableBytes)));
    if (!rb) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memset(rb, 0, sizeof *rb);
    rb->kind = kBrushPattern;
    rb->patternId = pid(pattern);
    rb->foreground = hasTable ? xo->pulXlate[0] : 0;
    rb->background = hasTable && xo->cEntries > 1 ? xo->pulXlate[1] : 0;
    rb->width = w;
    rb->height = h;
    rb->tableCount = table ? table->cEntries : 0;
    rb->tableOffset = static_cast<uint32_t>(sizeof(RealizedBrush) + dataSize);
    auto* bits = reinterpret_cast<uint8_t*>(rb + 1);
    if (bpp == 16 || bpp == 32) {
      // Translated to device colours, stored blue, green, red from the top row down.
      for (LONG y = 0; y < h; ++y) {
        uint8_t* out = bits + static_cast<size_t>(y) * stride;
        for (LONG x = 0; x < w; ++x) {
          const uint32_t px = Gfx_ReadPixel(src, x, y);
          const uint32_t c = xo ? XLATEOBJ_iXlate(xo, px) : px;
          out[3 * x] = B(c);
          out[3 * x + 1] = G(c);
          out[3 * x + 2] = R(c);
        }
      }
      rb->format = BMF_24BPP;
      rb->flags = 1;
    } else {
      // As the rows lie in memory; bit 0 tells whether the top row comes first.
      const size_t srcStride = static_cast<size_t>(std::abs(src->lDelta));
      const auto* base = static_cast<const uint8_t*>(src->pvBits ? src->pvBits : src->pvScan0);
      // With a negative stride pvScan0 is the top row at the highest address, so the start moves
      // to the lowest one. The rows are then stored bottom first and flag bit 0 stays clear; in a
      // pattern 8 rows high the top row is stored row 7.
      if (src->lDelta < 0) base = static_cast<const uint8_t*>(src->pvScan0) + static_cast<intptr_t>(h - 1) * src->lDelta;
      for (LONG y = 0; y < h; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * stride, base + static_cast<size_t>(y) * srcStride,
                    std::min(stride, srcStride));
      rb->format = static_cast<int32_t>(src->iBitmapFormat);
      rb->flags = src->lDelta > 0 ? 1 : 0;
    }
    if (table) std::memcpy(reinterpret_cast<uint8_t*>(rb) + rb->tableOffset, table->pulXlate, tableBytes);
  } else {
    rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(bo, sizeof(RealizedBrush)));
    if (!rb) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memset(rb, 0, sizeof *rb);
    rb->foreground = xo && xo->pulXlate && xo->cEntries ? xo->pulXlate[0] : 0x000000;
    rb->background = xo && xo->pulXlate && xo->cEntries > 1 ? xo->pulXlate[1] : 0xFFFFFF;
    const uint32_t c = rb->foreground;
    // A weighted brightness of at most 7 marks the colour as dark: gray level 7 is dark, level 8
    // is not. Gfx_SetBrush treats the two kinds alike.
    rb->kind = (5u * R(c) + 9u * G(c) + 2u * B(c)) / 16u <= 7 ? kBrushSolidDark : kBrushSolid;
  }
  // Set once the contents are complete, because readers refuse a brush whose `valid` is not 1.
  rb->valid = 1;
  // Hatch and pattern set-up read the id from the graphics state. A solid brush has id 0 and
  // leaves the stored one alone.
  if (rb->patternId != 0) Gfx_State(pdev).patternId = rb->patternId;
  bo->pvRbrush = rb;
  return TRUE;
}

// For a brush without a solid colour this may make GDI call DrvRealizeBrush. For a solid one it
// returns just what is already attached, which can be null, so callers need to fall back to
// iSolidColor.
const RealizedBrush* Gfx_GetRealized(BRUSHOBJ* bo) {
  if (!bo) return nullptr;
  return static_cast<const RealizedBrush*>(bo->iSolidColor == kNoColour ? BRUSHOBJ_pvGetRbrush(bo) : bo->pvRbrush);
}

// Besides answering, it makes GDI realize a patterned brush, and BitBltToDevice calls it for that
// effect alone. The answer is 0 for a null brush, or a realized one that is invalid or of an
// unknown kind; a failed realization still gives 1.
int Brush_IsPrintable(BRUSHOBJ* bo) {
  if (!bo) return 0;
  if (!bo->pvRbrush && bo->iSolidColor != kNoColour) return 1;
  // GDI realizes the brush now when it has not yet done so; a brush it
  // cannot realize is left to print as it may.
  const auto* rb = static_cast<const RealizedBrush*>(bo->pvRbrush ? bo->pvRbrush : BRUSHOBJ_pvGetRbrush(bo));
  if (!rb) return 1;
  const bool known = rb->kind == kBrushSolidDark || rb->kind == kBrushSolid || rb->kind == kBrushHatch ||
                     rb->kind == kBrushPattern;
  return rb->valid != 0 && known ? 1 : 0;
}

// Gives -1 when the brush has no valid realization, which includes a solid brush that never got
// one.
int Gfx_GetBrushKind(BRUSHOBJ* bo) {
  const RealizedBrush* rb = Gfx_GetRealized(bo);
  if (!rb || rb->valid != 1) return -1;
  return rb->kind;
}

// ---- brush set-up ----

void Gfx_WriteGrayBrush(PDEV* pdev, uint8_t gray) {
  // The colour space comes before the cache test, so the gray level is compared and written under
  // the space it belongs to. When the source is already current, brushPaintsWhite still holds from
  // the call that wrote it.
  XL_SetColorSpace(pdev, 1, nullptr, 0);
  if (XL_IsBrushSourceCached(pdev, kSrcGray, &gray, 1)) return;
  GfxOut s(pdev);
  XL_WriteUByte(s, gray);
  XL_WriteAttrId(s, xlattr::GrayLevel, true);
  XL_WriteOperator(s, xlop::SetBrushSource);
  XL_CacheBrushSource(pdev, kSrcGray, &gray, 1);
  Gfx_State(pdev).brushPaintsWhite = gray == 255;
}

// Follows the same order as the gray brush: colour space, cache test, value, attribute, operator.
// In PCL XL the operands precede their operator, so these writes cannot be rearranged.
void Gfx_WriteRgbBrush(PDEV* pdev, const uint8_t rgb[3]) {
  XL_SetColorSpace(pdev, 2, nullptr, 0);
  if (XL_IsBrushSourceCached(pdev, kSrcRgb, rgb, 3)) return;
  GfxOut s(pdev);
  XL_WriteUByteArray(s, rgb, 3);
  XL_WriteAttrId(s, xlattr::RGBColor, true);
  XL_WriteOperator(s, xlop::SetBrushSource);
  XL_CacheBrushSource(pdev, kSrcRgb, rgb, 3);
  Gfx_State(pdev).brushPaintsWhite = rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255;
}

namespace {

// Selects a brush that paints nothing. The white flag is cleared even when the null brush is
// already current.
void WriteNullBrush(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  if (g.brushKind != kSrcNull) {
    GfxOut s(pdev);
    XL_WriteUByte(s, 0);
    XL_WriteAttrId(s, xlattr::NullBrush, true);
    XL_WriteOperator(s, xlop::SetBrushSource);
    XL_CacheBrushSource(pdev, kSrcNull, nullptr, 0);
  }
  g.brushPaintsWhite = 0;
}

// Print-black matters only on the gray path; Gfx_PrintBlackApplies is false for colour models
// anyway.
void WriteSolid(PDEV* pdev, uint32_t colour, bool printBlack) {
  if (Gfx_IsGrayModel(pdev)) {
    Gfx_WriteGrayBrush(pdev, GrayAfterBlack(colour, printBlack));
    return;
  }
  const uint8_t rgb[3] = {R(colour), G(colour), B(colour)};
  Gfx_WriteRgbBrush(pdev, rgb);
}

bool WatermarkScreen(PDEV* pdev) { return pdev->uiDrawing && Dm(pdev).WmkInfo.bBkGrnd; }

void WriteHatch(PDEV* pdev, const RealizedBrush& rb, bool printBlack) {
  GfxState& g = Gfx_State(pdev);
  bool white;
  if (Gfx_IsGrayModel(pdev)) {
    // Palette entry 0 is the foreground and entry 1 the background, the order in which the one-bit
    // hatch rows refer to them. The palette must be set before the pattern is defined.
    const uint8_t pal[2] = {GrayAfterBlack(rb.foreground, printBlack), GrayAfterBlack(rb.background, printBlack)};
    XL_SetColorSpace(pdev, 1, pal, 2);
    white = pal[0] == 255 && pal[1] == 255;
  } else {
    const uint8_t pal[6] = {R(rb.foreground), G(rb.foreground), B(rb.foreground),
                            R(rb.background), G(rb.background), B(rb.background)};
    XL_SetColorSpace(pdev, 2, pal, 6);
    white = std::all_of(pal, pal + 6, [](uint8_t v) { return v == 255; });
  }
  const uint8_t* rows = Gfx_HatchRows(rb.hatchStyle);
  // An unknown style prints as style 1 rather than failing.
  if (!rows) rows = Gfx_HatchRows(1);
  XL_BeginRastPatternData(pdev, g.patternId, rows, 8, 8, 8);
  GfxOut s(pdev);
  XL_WriteSInt16(s, g.patternId);
  XL_WriteAttrId(s, xlattr::PatternSelectID, true);
  XL_WriteOperator(s, xlop::SetBrushSource);
  XL_CacheBrushSource(pdev, kSrcPatternDefine, nullptr, 0);
  g.brushPaintsWhite = white;
}

// A bitmap pattern: colour space, definition in delta-row blocks, selection.
int WritePattern(PDEV* pdev, const RealizedBrush& rb, bool printBlack) {
  GfxState& g = Gfx_State(pdev);
  const uint32_t bpp = Gfx_BitsPerPixel(static_cast<ULONG>(rb.format));
  // 16 and 32 bits cannot occur in a brush made here, as realization turns them into 24. Larger
  // sides are refused because width and height are sent as 16-bit numbers.
  if (bpp == 0 || bpp == 16 || bpp == 32 || rb.width <= 0 || rb.height <= 0 || rb.width > 0xFFFF ||
      rb.height > 0xFFFF)
    return 0;
  const bool gray = Gfx_IsGrayModel(pdev);
  const bool hasTable = bpp <= 8 && rb.tableCount > 0;
  // S is the padded row as stored, D the bytes that hold pixels: 10 pixels at 24 bits give S = 32
  // and D = 30. Rows are stepped through by S, but only D bytes are encoded.
  const size_t S = (static_cast<size_t>(rb.width) * bpp + 31) / 32 * 4;
  const size_t D = (static_cast<size_t>(rb.width) * bpp + 7) / 8;
  // Encoded rows carry a 16-bit count: wider rows cannot be sent.
  if (XL_DeltaRowBound(D) > 0xFFFF) return 0;
  const auto* bits = reinterpret_cast<const uint8_t*>(&rb + 1);
  const auto* table = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(&rb) + rb.tableOffset);
  std::vector<uint8_t> palette;
  if (bpp <= 8) {
    if (hasTable) {
      // The palette is filled up to the full index range with white. A 4-bit pattern with 2
      // colours gets 16 entries, 14 of them white, so no pixel can point past its end.
      const size_t entries = size_t{1} << bpp;
      for (size_t i = 0; i < entries; ++i) {
        const uint32_t c = i < rb.tableCount ? table[i] : 0xFFFFFF;
        if (gray) {
          palette.push_back(GrayAfterBlack(c, printBlack));
        } else {
          palette.push_back(R(c));
          palette.push_back(G(c));
          palette.push_back(B(c));
        }
      }
      XL_SetColorSpace(pdev, gray ? 1 : 2, palette.data(), static_cast<uint16_t>(palette.size()));
    } else {
      XL_SetColorSpace(pdev, gray ? 1 : 2, nullptr, 0);
    }
  } else {
    // Direct R, G, B pixels: whatever colour space came before would misread them.
    XL_SetColorSpace(pdev, 2, nullptr, 0);
  }
  // Limits how many rows go into one block, judged by their unencoded size: with S = 32 that is
  // 2047 rows, so a pattern of 3000 rows is sent as 2047 and 953. Very wide rows still get one row
  // per block.
  const size_t R_ = std::max<size_t>(1, 65532 / S);
  const size_t encodedMax = XL_DeltaRowBound(D) + 2;
  std::vector<uint8_t> work(S), seed(S), encoded(encodedMax), block;
  block.reserve(std::min<size_t>(R_ * encodedMax, size_t{4} << 20));
  XL_BeginRastPatternScaled(pdev, static_cast<uint16_t>(rb.width), static_cast<uint16_t>(rb.height),
                            static_cast<ULONG>(rb.format), hasTable ? kXlIndexedPixel : kXlDirectPixel);
  const bool track = Gfx_TracksBlankPages(pdev);
  bool marks = false;
  uint32_t written = 0, inBlock = 0;
  const auto h = static_cast<uint32_t>(rb.height);
  for (uint32_t i = 0; i < h; ++i) {
    // Sends the top row first whichever way the rows are stored, using the order flag set at
    // realization.
    const uint32_t stored = (rb.flags & 1) ? i : h - 1 - i;
    const uint8_t* row = bits + stored * S;
    if (bpp == 24) {
      // Swaps the stored blue, green, red to the red, green, blue order that is sent. The bound on
      // whole pixels keeps the loop out of the padding.
      for (size_t x = 0; x + 3 <= D; x += 3) {
        work[x] = row[x + 2];
        work[x + 1] = row[x + 1];
        work[x + 2] = row[x];
      }
    } else {
      std::memcpy(work.data(), row, S);
    }
    // Once a row has counted as marked, the rest are not tested. Direct pixels of fewer than 8
    // bits have no palette to judge them by and count as marks.
    if (track && !marks) {
      const uint32_t rowBits = static_cast<uint32_t>(rb.width) * bpp;
      if (hasTable)
        marks = XL_IsWhitePaletteData(nullptr, work.data(), D, gray ? 1 : 2, palette.data(), palette.size(),
                                      bpp == 1 ? 1 : bpp == 4 ? 2 : 3, rowBits);
      else if (bpp >= 8)
        marks = XL_IsWhiteData(pdev, work.data(), bpp, rowBits);
      else
        marks = true;
    }
    // The first row is encoded on its own, later ones as differences from the row before, which is
    // why `seed` is refreshed after each row.
    const size_t n = i == 0 ? XL_DeltaRowFull(work.data(), encoded.data(), D)
                            : XL_DeltaRowDiff(work.data(), seed.data(), encoded.data(), static_cast<long>(D));
    // The encoded length precedes its data, low byte first: 300 is sent as 0x2C, 0x01.
    block.push_back(static_cast<uint8_t>(n));
    block.push_back(static_cast<uint8_t>(n >> 8));
    block.insert(block.end(), encoded.begin(), encoded.begin() + static_cast<long>(n));
    std::memcpy(seed.data(), work.data(), S);
    if (++inBlock == R_) {
      XL_ReadRastPattern(pdev, block.data(), static_cast<uint16_t>(written), static_cast<uint16_t>(inBlock),
                         static_cast<uint32_t>(block.size()), kXlDeltaRow);
      written += inBlock;
      inBlock = 0;
      block.clear();
    }
  }
  // Sends the rows left over from the last full block; when the height is an exact multiple of the
  // block size there are none.
  if (inBlock)
    XL_ReadRastPattern(pdev, block.data(), static_cast<uint16_t>(written), static_cast<uint16_t>(inBlock),
                       static_cast<uint32_t>(block.size()), kXlDeltaRow);
  XL_EndRastPatternAndSelect(pdev);
  if (track) XL_TrackPattern(pdev, g.patternId, !marks);
  return 1;
}

}  // namespace

// Writes the brush that later drawing fills with. Returns 0 for a null brush object, after
// selecting the null brush, and when a pattern cannot be sent.
int Gfx_SetBrush(PDEV* pdev, BRUSHOBJ* bo, uint32_t flags) {
  const bool printBlack = Gfx_PrintBlackApplies(pdev, flags);
  if (!bo) {
    WriteNullBrush(pdev);
    return 0;
  }
  const RealizedBrush* rb = Gfx_GetRealized(bo);
  if (!rb || bo->iSolidColor != kNoColour) {
    if (WatermarkScreen(pdev)) return XL_SetWatermarkScreenBrush(pdev);
    // Also catches a brush that should have been realized but was not: its iSolidColor is still
    // 0xFFFFFFFF, and it must not be printed as a colour.
    if (bo->iSolidColor > 0xFFFFFF) {
      WriteNullBrush(pdev);
      return 1;
    }
    WriteSolid(pdev, bo->iSolidColor, printBlack);
    return 1;
  }
  // An invalid realization leaves the printer's current brush in place.
  if (rb->valid != 1) return 1;
  switch (rb->kind) {
    case kBrushSolidDark:
    case kBrushSolid:
      if (WatermarkScreen(pdev)) return XL_SetWatermarkScreenBrush(pdev);
      WriteSolid(pdev, rb->foreground, printBlack);
      return 1;
    case kBrushHatch:
      WriteHatch(pdev, *rb, printBlack);
      return 1;
    case kBrushPattern:
      return WritePattern(pdev, *rb, printBlack);
    default:
      return 1;
  }
}

int Gfx_SetLineAttributes(PDEV* pdev, LINEATTRS* la, BRUSHOBJ* bo, XFORMOBJ* xo, uint32_t flags) {
  GfxState& g = Gfx_State(pdev);
  const bool printBlack = Gfx_PrintBlackApplies(pdev, flags);
  // No line attributes means no pen: fills and images use this so that the rectangle gets no
  // outline.
  if (!la) {
    XL_SetPenColor(pdev, nullptr, true);
    return 0;
  }
  const bool gray = Gfx_IsGrayModel(pdev);
  XL_SetColorSpace(pdev, gray ? 1 : 2, nullptr, 0);
  // Stays black when there is no brush or it has no valid realization. Hatched and patterned
  // brushes give the line their foreground colour.
  uint32_t colour = 0;
  if (bo) {
    if (bo->iSolidColor != kNoColour) {
      colour = bo->iSolidColor;
    } else if (const RealizedBrush* rb = Gfx_GetRealized(bo); rb && rb->valid == 1) {
      colour = rb->foreground;
    }
  }
  if (gray) {
    const uint8_t v = GrayAfterBlack(colour, printBlack);
    const uint8_t c[3] = {v, v, v};
    XL_SetPenColor(pdev, c, false);
  } else {
    const uint8_t c[3] = {R(colour), G(colour), B(colour)};
    XL_SetPenColor(pdev, c, false);
  }
  // Geometric widths and dashes are in world units: a pure scale takes them
  // to device dots, truncated first as the printer's units are whole dots.
  float scale = 0;
  // Stays 0 when the transform is missing or more than a scale, and toDevice then passes values
  // through unchanged. The horizontal factor serves for widths and dashes in both directions.
  if (XFORML m; (la->fl & LA_GEOMETRIC) && xo && XFORMOBJ_iGetXform(xo, &m) == GX_SCALE) scale = m.eM11;
  // Works in 1/256 dots and drops the fraction: 5 units at a scale of 2.5 are 1280 * 2.5 = 3200,
  // and 3200 >> 8 gives 12.
  auto toDevice = [scale](int64_t v) {
    return scale != 0 ? static_cast<int64_t>(static_cast<float>(v * 256) * scale) >> 8 : v;
  };
  int32_t width;
  if (la->fl & LA_GEOMETRIC) {
    // The width is a union: geometric lines keep a float in `e`, cosmetic ones an integer in `l`,
    // so the flag must be tested before reading it.
    width = static_cast<int32_t>(toDevice(static_cast<int32_t>(la->elWidth.e)));
  } else {
    width = la->elWidth.l;
  }
  // A negative width, as a negative scale factor would produce, is replaced by a fixed one before
  // the cast to 16 bits could turn it into a huge value.
  if (width < 0) width = pdev->devInfo.resoH == 300 ? 4 : 8;
  XL_SetPenWidth(pdev, static_cast<uint16_t>(std::min(width, 0xFFFF)));
  // Wide lines end and join as the application asked; one-dot cosmetic
  // lines keep round ends and joins.
  uint8_t cap = kXlRoundCap, join = kXlRoundJoin;
  if (la->fl & LA_GEOMETRIC) {
    cap = la->iEndCap == ENDCAP_BUTT ? kXlButtCap : la->iEndCap == ENDCAP_SQUARE ? kXlSquareCap : kXlRoundCap;
    join = la->iJoin == JOIN_MITER ? kXlMiterJoin : la->iJoin == JOIN_BEVEL ? kXlBevelJoin : kXlRoundJoin;
  }
  GfxOut s(pdev);
  // Cap, join and miter limit are sent only when they differ from what the state says was last
  // written, so the state has to be updated together with the output.
  if (g.capWritten != cap) {
    XL_WriteUByte(s, cap);
    XL_WriteAttrId(s, xlattr::LineCapStyle, true);
    XL_WriteOperator(s, xlop::SetLineCap);
    g.capWritten = cap;
  }
  if (g.joinWritten != join) {
    XL_WriteUByte(s, join);
    XL_WriteAttrId(s, xlattr::LineJoinStyle, true);
    XL_WriteOperator(s, xlop::SetLineJoin);
    g.joinWritten = join;
  }
  // The limit is left alone for other joins, and miterWritten keeps the last value sent. Values up
  // to 255 go out as one byte, larger ones as two.
  if (join == kXlMiterJoin) {
    const uint16_t miter = MiterLengthOf(la->eMiterLimit);
    if (g.miterWritten != miter) {
      if (miter <= 0xFF)
        XL_WriteUByte(s, static_cast<uint8_t>(miter));
      else
        XL_WriteUInt16(s, miter);
      XL_WriteAttrId(s, xlattr::MiterLength, true);
      XL_WriteOperator(s, xlop::SetMiterLimit);
      g.miterWritten = miter;
    }
  }
  // A style array made up of zeros alone would draw nothing sensible as dashes, so such a line is
  // set up as solid.
  bool styled = false;
  if (la->pstyle && la->cstyle > 0)
    for (ULONG i = 0; i < la->cstyle; ++i)
      if ((la->fl & LA_GEOMETRIC) ? la->pstyle[i].e != 0 : la->pstyle[i].l != 0) styled = true;
  if (styled) {
    uint16_t dash[20];
    // At most 20 entries are passed on; the rest of a longer style is dropped.
    const ULONG n = std::min<ULONG>(la->cstyle, 20);
    for (ULONG i = 0; i < n; ++i) {
      // A dash or gap that the scale makes shorter than a dot keeps one dot.
      const int64_t world = static_cast<int64_t>(la->pstyle[i].e);
      // At a scale of 0.25 a dash of 2 units would come to 0 dots and is raised to 1, while an
      // entry that was zero to begin with stays zero. Cosmetic styles are multiplied by 12
      // instead, so 3 becomes 36.
      const int64_t v = (la->fl & LA_GEOMETRIC) ? (world != 0 ? std::max<int64_t>(toDevice(world), 1) : 0)
                                                : int64_t{la->pstyle[i].l} * 12;
      dash[i] = static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF));
    }
    XL_SetLineDashByStyle(pdev, -1, dash, static_cast<int32_t>(n));
  } else {
    XL_SetLineDashByStyle(pdev, 0, nullptr, -1);
  }
  return 1;
}

}  // namespace vx::render
