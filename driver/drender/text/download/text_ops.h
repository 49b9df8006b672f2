// PCL XL writers of the text output: font headers, characters, font
// selection, character attributes and the Text operator.  The download
// writers charge what they send against the printer's font memory.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "text_state.h"

namespace vx::render {

void XL_RemoveFont(PDEV* pdev, std::string_view fontName);
// Closes an open character block (EndChar).
void XL_EndChar(PDEV* pdev);
// FontHeaderLength and ReadFontHeader with the data embedded (four-byte length).
void XL_ReadFontHeader(PDEV* pdev, std::span<const uint8_t> data);
// One character of a downloaded font; opens the character block when needed.
// `data` is the whole character data including its 10-byte header.  Bitmap
// characters use the short embedded length below 256 bytes, TrueType
// characters always the four-byte form.
void XL_DownloadChar(PDEV* pdev, std::string_view fontName, uint16_t charCode, std::span<const uint8_t> data,
                     bool isBitmap);

// Font selection record handed to SetFont.
struct FontSelection {
  char name[64];
  uint16_t charSize;
  uint16_t symbolSet;
};
void XL_SetFont(PDEV* pdev, const FontSelection& font);

// A character other than blanks among `count` characters: two bytes each
// when `wide`, else one; `always` (glyph indices) always draws;
// `fullWidthBlanks` (Shift-JIS text) also skips the full-width blank.
bool Txt_HasVisibleChars(bool wide, bool always, bool fullWidthBlanks, const void* data, uint32_t count);

// Text with its spacing: spacing arrays that are all zero, and all spacing
// of a single character, are left out.  With blank-page removal, text with a
// visible character in a brush that does not paint white marks the page.
void XL_Text(PDEV* pdev, bool wide, bool always, bool fullWidthBlanks, std::span<const uint8_t> narrow,
             std::span<const uint16_t> wideText, std::span<const int16_t> xSpacing, std::span<const int16_t> ySpacing);

}  // namespace vx::render
