// Downloading fonts to the printer: the table of fonts sent in this job, their
// names, the font memory they take, font headers with their segments, and
// glyphs as bitmaps or as TrueType outlines, each sent once per realization.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/devoption.h"
#include "text_state.h"
#include "text/fonts/truetype.h"
#include "winddi.h"

namespace vx::render {

// "BP%08ld%s" of the font key and the family name, cut to 63 characters.
void Txt_MakeFontName(uint32_t fontKey, const char* family, char out[64]);

bool Txt_IsFontDownloaded(PDEV* pdev, const char* fontName, uint32_t fontKey, uint8_t style, uint32_t glyphIndex,
                          bool bitmap);
// 1 when font and realization are known (and now current); 0 when they were
// just registered (or registration failed: no current record).
bool Txt_SelectDownloadedFont(PDEV* pdev, const char* fontName, uint32_t fontKey, uint8_t style, uint32_t glyphIndex,
                              bool bitmap);
bool Txt_AddFontRecord(PDEV* pdev, const char* fontName, uint32_t fontKey, uint8_t style, uint32_t glyphIndex,
                       uint16_t entry, bool bitmap);
// Whether the code was sent in the current realization; in mark mode an
// unsent code is marked (and 0 answered).
bool Txt_TestGlyphSent(PDEV* pdev, uint16_t code, bool testOnly);

// The TrueType image of an outline download (the font of a collection chosen).
struct TtSource {
  TtImage img;
  TrueTypeTableCache* cache = nullptr;
};

// The orientation byte of a bitmap font's header (0-3): the page's turn on
// its sheet, unless the job draws its text unturned.
uint8_t Txt_BitmapFontOrientation(const PDEV* pdev);
// The resolutions of a bitmap font's glyphs (x, y).
void Txt_BitmapFontResolution(PDEV* pdev, uint16_t* x, uint16_t* y);
// Font header; in estimate mode the bytes it will charge, else 0.
uint32_t Txt_DownloadFontHeader(PDEV* pdev, const char* fontName, const TtSource* tt, bool bitmap, bool estimate);
// One bitmap glyph; answers its bitmap bytes (0 when GDI has no bits).
uint32_t Txt_DownloadBitmapGlyph(PDEV* pdev, HGLYPH hg, FONTOBJ* fo, const char* fontName, uint16_t code,
                                 bool estimate);
// The GT segment; answers 114 plus the tables' padded lengths, or 0.
uint32_t Txt_WriteTrueTypeSegment(PDEV* pdev, const TtImage& img, bool estimate);
// One TrueType glyph with the components of a composite glyph; answers the
// glyf bytes.  `ok` becomes false when the glyph data is malformed (nothing
// is sent then).
uint32_t Txt_DownloadTrueTypeGlyph(PDEV* pdev, const TtSource& tt, const char* fontName, uint16_t code,
                                   HGLYPH hg, bool isDefault, bool glyphIndexText, bool estimate, bool* ok);

// The printer's font memory in bytes: the "FontMemorySize" of the machine
// the device options select, 0 (no limit) when the model names none.
uint32_t Txt_ReadFontMemorySize(const DevOption* devOption);
// A fresh font table at the start of a job (nothing written: the printer
// holds none of the job's fonts yet) with the machine's font memory budget.
void Txt_ResetFontTable(PDEV* pdev);

// Test hook: the next registration fails as on exhaustion.
void Txt_FailNextRegistrationForTest();

}  // namespace vx::render
