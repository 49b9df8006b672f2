// Brushes and pens: the realized brush record kept in GDI's brush object,
// the brush and pen set-up before every fill and stroke, and the colour
// rules every drawing part shares.
#pragma once
#include <cstdint>

#include "gfx/state/gfx_colour.h"
#include "winddi.h"

namespace vx::render {

struct PDEV;

// The record DrvRealizeBrush stores in the brush object (GDI owns and frees it).
struct RealizedBrush {
  uint32_t valid;
  int16_t patternId;
  int16_t kind;        // 1 or 11 solid, 21 hatch, 22 bitmap pattern
  int16_t hatchStyle;  // 1..6 for hatches
  uint8_t reserved10[2];
  uint32_t foreground;
  uint32_t background;
  uint32_t tableCount;
  uint32_t tableOffset;
  int32_t width, height;
  int32_t format;
  uint32_t flags;  // bit 0: rows stored top row first
  // pixel rows (each padded to 32 bits), then the colour table
};
static_assert(sizeof(RealizedBrush) == 44);

enum : int16_t { kBrushSolidDark = 1, kBrushSolid = 11, kBrushHatch = 21, kBrushPattern = 22 };

// Flag bits of the brush and pen set-up.
constexpr uint32_t kGfxPrintBlack = 1, kGfxPrintBlackMode2 = 2;

// Whether print black applies to a call with these flags.
bool Gfx_PrintBlackApplies(PDEV* pdev, uint32_t flags);
// The print-black test of brush realization.
bool Gfx_RealizePrintBlack(PDEV* pdev);

int Gfx_SetBrush(PDEV* pdev, BRUSHOBJ* bo, uint32_t flags);
// A solid brush through the brush cache: grey level `gray` in the grey
// colour space, or `rgb` in the RGB one (nothing is written when it is the
// current brush already).
void Gfx_WriteGrayBrush(PDEV* pdev, uint8_t gray);
void Gfx_WriteRgbBrush(PDEV* pdev, const uint8_t rgb[3]);
int Gfx_SetLineAttributes(PDEV* pdev, LINEATTRS* la, BRUSHOBJ* bo, XFORMOBJ* xo, uint32_t flags);
int Gfx_GetBrushKind(BRUSHOBJ* bo);
// 1 when the brush can print: a solid colour, or a realized record of a
// known kind (realized through GDI first when it is not yet); 0 for no brush
// or a record that is not filled in.
int Brush_IsPrintable(BRUSHOBJ* bo);
const RealizedBrush* Gfx_GetRealized(BRUSHOBJ* bo);

// Near-gray round-off (threshold T): the solid colour of a brush.
void Gfx_RoundOffBrushColor(BRUSHOBJ* bo, uint32_t threshold);
bool Gfx_RoundOffEnabled(PDEV* pdev);
uint32_t Gfx_RoundOffColor(uint32_t colour, uint32_t threshold);

// 8-bit gray conversion of a source region into an 8-bit destination.
int Gfx_ConvertToGray8(PDEV* pdev, SURFOBJ* src, SIZEL size, POINTL from, XLATEOBJ* xo, SURFOBJ* dst);
int Gfx_ConvertToGray8Black(PDEV* pdev, SURFOBJ* src, SIZEL size, POINTL from, XLATEOBJ* xo, SURFOBJ* dst);

// Hatch rows of driver styles 1..6 (8 one-byte rows, 0 bits foreground).
const uint8_t* Gfx_HatchRows(int style);

}  // namespace vx::render
