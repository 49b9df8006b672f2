// Text output: how one GDI text call reaches the printer (a resident font,
// a downloaded TrueType font or downloaded glyph bitmaps) and the operators
// that place it.
#pragma once
#include <cstdint>
#include <vector>

#include "pdev.h"
#include "winddi.h"

namespace vx::render {

enum class TextPath : uint8_t { kNone, kDevice, kOutline, kBitmap };

struct TextPathChoice {
  TextPath path = TextPath::kNone;
  bool nativeDevice = false;     // GDI realized one of the printer's fonts
  bool substituted = false;      // a TrueType font replaced by a printer font
  uint32_t deviceIndex = 0;      // device path: the device font (from 0)
  uint16_t symbolSet = 0;
  uint8_t charset = 0;
  uint8_t simulation = 0;        // 4 bold italic, 2 italic, 1 bold
  uint8_t style = 0;             // the same from the font's own style
  bool vertical = false;         // family name begins with '@'
  bool postscript = false;       // the realization has PostScript outlines
  bool glyphIndex = false;       // the text is glyph indices
  char family[64] = {};          // family name in the font's code page
};

// The path decision for a text call (no output).  `chars` are the text's
// character codes.
TextPathChoice Txt_ChooseTextPath(PDEV* pdev, FONTOBJ* fo, STROBJ* so, const std::vector<uint16_t>& chars);

BOOL Txt_TextOut(PDEV* pdev, SURFOBJ* so, STROBJ* stro, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* org, MIX mix);

// 2n advances (x then y) for n glyphs; empty on failure.
std::vector<int16_t> Txt_ComputeAdvances(PDEV* pdev, FONTOBJ* fo, STROBJ* so, const std::vector<GLYPHPOS>& pos,
                                         uint16_t angle);
int Txt_EmHeightPixels(FONTOBJ* fo, XFORMOBJ* xo, int16_t unitsPerEm);
uint16_t Txt_BaselineAngle(FONTOBJ* fo, XFORMOBJ* xo, int16_t unitsPerEm);

// DrvTextOut's share of the page's drawn area: the text as handed to the
// printer (form 0 one byte per character, else 16-bit characters; glyph
// indices, which always draw; Shift-JIS codes, whose full-width blank draws
// nothing; the data and its character count), its clip and string objects.
// 1 when the text's bounds were recorded.
int32_t Cov_AddTextRegion(PDEV* pdev, int form, bool glyphIndex, bool shiftJis, const void* data,
                          uint32_t count, CLIPOBJ* clip, STROBJ* str);

}  // namespace vx::render
