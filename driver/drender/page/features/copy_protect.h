// The copy-protect pattern: a text spread over every page in a light raster
// that a copy shows.  One tile of it is built as a two-colour image and kept
// for the job as the stream "CP0"; each page executes it in a grid of tiles
// at its start (the page's drawing covers it) or at its end (over the page).
#pragma once
#include <cstdint>

#include "pdev.h"
#include "records/oemdev.h"
#include "windows.h"

namespace vx::render {

// A monochrome bitmap: a set bit is white, a clear bit ink; rows of
// `rowBytes` bytes, top row first.  `bits` is a std::malloc block.
struct MonoBitmap {
  int32_t width = 0, height = 0;
  int32_t rowBytes = 0;
  uint8_t* bits = nullptr;
};
void Stamp_FreeBitmap(MonoBitmap* bitmap);

// Called by BeginPage (placement 1, right after the operator) and EndPage
// (placement 0, before it): the tiles of the page when the model draws the
// pattern itself, the job asks for it at this placement and the sheet is the
// document's own.  0 only when tiles were due but could not be written.
int32_t XL_TileCopyProtectStream(PDEV* pdev, int placement);
// Builds the tile and defines the stream "CP0" on the job's output; sets
// the tile step.  0 when a part of it is missing (the device module, the
// background pattern, a font for the text).
int32_t Stamp_BuildCopyProtectStream(PDEV* pdev, const OEMDEV* settings);
// The text of the pattern as ink bits (`text`, 1 where the glyphs are) on a
// tile whose size is a multiple of the background pattern's, and its
// inverse.  0 without a screen device context or a font that has every
// character of the text.
int32_t Stamp_BuildCopyProtectTextMask(PDEV* pdev, const MonoBitmap& pattern, MonoBitmap* text,
                                       MonoBitmap* inverse);
// The text the pattern shows: the user's own, the model's fixed stamp of
// the chosen id, or "Copy Protect" when that is empty or missing.
void Stamp_CopyProtectText(const OEMDEV* settings, char16_t* out, size_t capacity);
// A monochrome bitmap resource of `module` by id, its bits copied; the byte
// count, or 0 when the bitmap does not exist, is not monochrome or gives no bits.
uint32_t Stamp_LoadBitmapResource(HMODULE module, MonoBitmap* out, int id);
// ORs `source`, repeated in both directions, into every byte of
// `destination` (byte column j takes source byte j modulo its row bytes, row
// i source row i modulo its height); without a source the built-in fill of
// `kind` (1 coarse blocks, 2 fine dots) stands in.
void Stamp_OrBitmap(MonoBitmap* destination, const MonoBitmap* source, int kind);

}  // namespace vx::render
