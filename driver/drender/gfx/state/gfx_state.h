// The drawing state of a PDEV: the last value of every graphics-state
// setting written to the stream (so that a setting is written only when it
// changes), the clip memory, the page's mark flags and the list of raster
// patterns known to be white.  It lives inside the PDEV (GfxState).
#pragma once
#include <cstddef>
#include <cstdint>

#include <type_traits>

#include "winddi.h"
#include "output/xl_encoder.h"

namespace vx::render {

struct PDEV;

// Cached source kinds.
constexpr uint8_t kSrcUnknown = 0xFF;
constexpr uint8_t kSrcNull = 1;
constexpr uint8_t kSrcGray = 2;
constexpr uint8_t kSrcRgb = 3;
constexpr uint8_t kSrcPatternId = 4;      // brush only: a pattern selected by id
constexpr uint8_t kSrcPatternDefine = 5;  // brush only: a pattern being defined

// Mark-flag bits: what kind of visible output the page received.
enum : uint32_t {
  kMarkText = 0x1,
  kMarkRaster = 0x2,
  kMarkCloseSubPath = 0x4,
  kMarkPaintPath = 0x8,
  kMarkBezierPath = 0x20,
  kMarkLinePath = 0x40,
  kMarkBezierRelPath = 0x80,
  kMarkLineRelPath = 0x100,
  kMarkRectanglePath = 0x400,
  kMarkRectangle = 0x1000,
};

struct GfxState {
  uint8_t initialized;  // 0 in a fresh PDEV: the first use sets everything unknown
  uint8_t brushKind;
  uint16_t brushLen;
  uint8_t penKind;
  uint8_t penIsWhite;
  uint16_t penLen;
  uint8_t* brushData;
  uint8_t* penData;
  uint8_t csKind, csValue;
  uint8_t paletteHasColor;
  uint8_t dashKind;
  uint16_t csPaletteLen;
  uint16_t dashCount;
  uint8_t* csPalette;
  uint16_t* dashData;
  int32_t penWidth;
  int32_t rop;
  uint8_t paintTx, sourceTx;
  uint8_t fillMode, clipMode;
  uint8_t capWritten, joinWritten;  // the cap and join styles written; 0xFF unknown
  uint8_t brushPaintsWhite;
  uint8_t openCharBlock;
  uint32_t clipState;
  float charScale[2];
  float charShear[2];
  float charBold;
  int32_t charAngle;
  int16_t patternId;
  uint16_t blankCount;
  uint32_t markFlags;
  float miterWritten;  // the miter limit written; negative when unknown
  uint8_t reserved100[4];
  uint16_t* blankPatterns;
  // The last clip path written: its sub-path records' point copies.
  uint32_t clipPathCount;
  uint8_t reserved116[4];
  uint8_t** clipPathPoints;
  uint32_t* clipPathSizes;
  // The last CLIPOBJ written.
  ULONG clipUniq;
  uint8_t clipComplexity[4];
  RECTL clipBounds;
  uint32_t downloadCounter;
  // Where the drawing writers send their bytes; null is the PDEV's own
  // output (the printer output buffer).
  XlSink* sink;
  // The page counters seen last: a new page starts with every value unknown.
  uint32_t pageKey[3];
};
// The PDEV keeps 512 bytes for it.
static_assert(sizeof(GfxState) <= 512);
static_assert(std::is_standard_layout_v<GfxState>);

GfxState& Gfx_State(PDEV* pdev);

// The sink every drawing writer of a PDEV writes to.
class GfxOut : public XlSink {
 public:
  explicit GfxOut(PDEV* pdev) : pdev_(pdev) {}
  void Write(const void* bytes, size_t length) override;
  void ResetStateCache() override;

 private:
  PDEV* pdev_;
};

// Forget every remembered graphics-state value: after PopGS, at page
// boundaries and at job events.  Frees the remembered copies.
void Job_GfxResetStateCache(PDEV* pdev);
// Frees the remembered clip path and forgets it.
void Gfx_FreeClipPath(GfxState& g);
// At a new page: character attributes (0 outside N-up layouts, unknown in
// them) and, outside multi-page layouts, fill and clip mode 0.
void Job_GfxResetPageState(PDEV* pdev, bool nupLayout, bool multiPageLayout);
// When a PDEV or its surface is enabled.
void Job_GfxEnableState(PDEV* pdev);
// Frees everything the drawing state owns (at DrvDisablePDEV).
void Gfx_FreeState(PDEV* pdev);

// ---- cache primitives ----
void XL_CacheBrushSource(PDEV* pdev, uint8_t kind, const void* data, uint16_t length);
int XL_IsBrushSourceCached(PDEV* pdev, uint8_t kind, const void* data, uint16_t length);
void XL_CachePenSource(PDEV* pdev, uint8_t kind, const void* data, uint16_t length);
int XL_IsPenSourceCached(PDEV* pdev, uint8_t kind, const void* data, uint16_t length);
void XL_ResetColorSpaceCache(PDEV* pdev);
void XL_CacheColorSpace(PDEV* pdev, uint8_t kind, uint8_t value, const uint8_t* palette, uint16_t length);
int XL_IsColorSpaceCached(PDEV* pdev, uint8_t kind, uint8_t value, const uint8_t* palette, uint16_t length);
void XL_CacheLineDash(PDEV* pdev, uint8_t kind, const uint16_t* elements, uint16_t count);
int XL_IsLineDashCached(PDEV* pdev, uint8_t kind, const uint16_t* elements, uint16_t count);

// ---- cached setters ----
// colourSpace 1 eGray, 2 eRGB; palette of 8-bit entries (3 bytes each for RGB).
void XL_SetColorSpace(PDEV* pdev, uint8_t colourSpace, const uint8_t* palette, uint16_t length);
// 0 when every palette entry is white (or there is none), else 1.
int XL_PaletteIsWhite(PDEV* pdev, uint8_t colourSpace, const uint8_t* palette, uint16_t length);
void XL_SetPenColor(PDEV* pdev, const uint8_t* colour, bool isNull);
// count -1 selects a solid line.
void XL_SetLineDash(PDEV* pdev, const uint16_t* elements, int32_t count);
void XL_SetLineDashByStyle(PDEV* pdev, int32_t penStyle, const uint16_t* elements, int32_t count);
void XL_SetPenWidth(PDEV* pdev, uint16_t width);
void XL_SetFillMode(PDEV* pdev, uint8_t mode);
void XL_SetClipMode(PDEV* pdev, uint8_t mode);
void XL_SetDefaultGraphicsState(PDEV* pdev, uint8_t rop3);
void XL_SetPaintTxMode(PDEV* pdev, uint8_t mode);
void XL_SetSourceTxMode(PDEV* pdev, uint8_t mode);
void XL_SetROP(PDEV* pdev, uint8_t rop3);
void XL_SetCharScale(PDEV* pdev, float x, float y);
void XL_SetCharShear(PDEV* pdev, float x, float y);
void XL_SetCharBoldValue(PDEV* pdev, float value);
void XL_SetCharAngle(PDEV* pdev, int16_t angle);
// Moves the cursor to a 32-bit device point: one SetCursor when it fits in
// 16 bits, else SetCursor to the clamped point and relative steps.
void XL_SetCursor(PDEV* pdev, int32_t x, int32_t y);

// Settings the drawing code reads.
bool Gfx_IsGrayModel(const PDEV* pdev);

}  // namespace vx::render
