// Character and font operators: glyph download blocks, font headers, font
// selection and the Text operator, with the small helpers the text code uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "winddi.h"

namespace vx::render {

struct PDEV;

// The font record SetFont reads: a 64-byte name, the character size, the symbol set.
struct XlFontSelection {
  char name[64];
  uint16_t charSize;
  uint16_t symbolSet;
};

// Outline glyph information: two metrics (already big-endian), two flags, the glyph index.
struct XlOutlineInfo {
  uint16_t metric[2];
  uint32_t flag[2];
  uint16_t glyphIndex;
};

// Bitmap glyph information.
struct XlBitmapInfo {
  int16_t left, top;
  uint16_t width, height;  // width: the glyph's row width in pixels
  uint16_t sourceWidth;    // pixels in each source row
};

void XL_RemoveFont(PDEV* pdev, const char* fontName, size_t nameLength);
void XL_EndChar(PDEV* pdev);
void XL_DownloadBitmapChar(PDEV* pdev, const char* fontName, size_t nameLength, const uint8_t* data, uint32_t length,
                           uint16_t charCode, const XlOutlineInfo* outline, const XlBitmapInfo* bitmap,
                           bool isBitmap);
void XL_ReadFontHeader(PDEV* pdev, const uint8_t* data, uint16_t length);
void XL_SetFont(PDEV* pdev, const XlFontSelection& font);
// Text of `count` characters (16-bit when wide); counts beyond 16 bits go
// out in several Text operators.
void XL_Text(PDEV* pdev, bool isWide, bool always, bool fullWidthBlanks, const void* text, const int16_t* xSpacing,
             const int16_t* ySpacing, uint32_t count);

int Txt_HasVisibleChars(bool isWide, bool always, bool fullWidthBlanks, const void* text, uint32_t count);
uint32_t Txt_SwapBytes32(uint32_t value);
uint32_t Txt_IntHypot(int32_t a, int32_t b);

}  // namespace vx::render
