// A dialog template of a module, rewritten to use the system's UI font.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

// The UI font a template is rewritten to.
struct DlgUiFont {
  uint16_t pointSize;
  uint16_t weight;
  uint8_t italic;
  uint8_t charSet;
  WCHAR face[33];  // at most 32 characters
};
// The system's UI font: the face of DEFAULT_GUI_FONT and its height in
// points on the display.
DlgUiFont DlgTemplate_GetUiFont();

// Converts template bytes that name a font (DS_SETFONT) to `font`: the font
// fields are rewritten and the item templates moved to the 4-byte boundary
// after the new face name.  Every read stays inside `source`.  Answers the
// bytes the result takes, 0 when the template is damaged; writes only when
// `out` holds that many (a template without a font is copied unchanged).
size_t DlgTemplate_Convert(const BYTE *source, size_t size, const DlgUiFont &font, BYTE *out, size_t capacity);

// The template `templateId` of `module` with the UI font, into `buffer`.
// Answers the buffer size it needs: twice the resource size, or more when
// the rewritten template takes more; 0 when the template is missing or
// damaged.  Writes nothing when `buffer` is null or smaller than that.
uint32_t DlgTemplate_LoadWithUiFont(HINSTANCE module, int templateId, void *buffer, uint32_t bufferSize);
