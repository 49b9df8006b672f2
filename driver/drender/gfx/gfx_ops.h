// The PCL XL writers that carry raster data: images, raster patterns and
// the watermark screen brush.
#pragma once
#include <cstddef>
#include <cstdint>

#include "winddi.h"

namespace vx::render {

struct PDEV;

constexpr uint8_t kXlDirectPixel = 0, kXlIndexedPixel = 1;
constexpr uint8_t kXlNoCompression = 0, kXlRle = 1, kXlJpeg = 2, kXlDeltaRow = 3;

// ColorDepth of a bitmap format: 0 e1Bit, 1 e4Bit, 2 e8Bit (8 and 24 bits).
uint8_t XL_DepthOfFormat(ULONG bitmapFormat);

void XL_BeginImage(PDEV* pdev, uint16_t sourceWidth, uint16_t sourceHeight, ULONG bitmapFormat,
                   uint8_t colourMapping, const RECTL& destination);
// Block data of any length: the four-byte length form from 256 bytes on.
void XL_ReadImage(PDEV* pdev, const uint8_t* data, uint16_t startLine, uint16_t blockHeight, uint32_t length,
                  uint8_t compressMode);
void XL_EndImage(PDEV* pdev);

void XL_BeginRastPattern(PDEV* pdev, int16_t patternId, uint16_t sourceWidth, uint16_t sourceHeight,
                         uint16_t destinationWidth, uint16_t destinationHeight, ULONG bitmapFormat,
                         uint8_t colourMapping);
void XL_BeginRastPatternScaled(PDEV* pdev, uint16_t sourceWidth, uint16_t sourceHeight, ULONG bitmapFormat,
                               uint8_t colourMapping);
// compressMode 254 is written as delta row.  The full 32-bit length is kept.
void XL_ReadRastPattern(PDEV* pdev, const uint8_t* data, uint16_t startLine, uint16_t blockHeight, uint32_t length,
                        uint8_t compressMode);
void XL_EndRastPatternAndSelect(PDEV* pdev);
void XL_SetBrushPattern(PDEV* pdev, int16_t patternId);
// A whole one-bit pattern of one-byte rows (the hatch brushes).
void XL_BeginRastPatternData(PDEV* pdev, int16_t patternId, const uint8_t* data, uint32_t length,
                             uint16_t sourceWidth, uint16_t sourceHeight);
int XL_SetWatermarkScreenBrush(PDEV* pdev);
// The scale the page's content is drawn at, in millionths: the layout's cell
// scale, the user's scale against the paper change, or the fit to the paper.
int32_t Gfx_PageContentScale(PDEV* pdev);
// The destination factor of pattern definitions (4, or the resolution's 8).
uint16_t XL_PatternFactor(PDEV* pdev);

}  // namespace vx::render
