// Blank-page coverage: the drawing entries record the bounds of what they
// draw, and at page end the covered fraction of the page goes into the page's
// spooled-page record, where the interface module reads it for its
// blank-page check. Also the restriction record that switches features off.
#pragma once
#include <cstdint>

#include "winddi.h"
#include "records/oemdev.h"

namespace vx::render {

struct PDEV;

// Appends a drawn rectangle (device pixels) when the coverage check runs for
// this job; 0 when it does not run, for a null rectangle or without memory.
int32_t Cov_AddRegion(PDEV* pdev, const RECTL* rect);
// DrvTextOut's share: the text as handed to the printer (form 0 one byte per
// character, else 16-bit characters; glyph indices, which always draw;
// Shift-JIS codes, whose full-width blank draws nothing; the data and its
// character count), its clip and string objects.
int32_t Cov_AddTextRegion(PDEV* pdev, int form, bool glyphIndex, bool shiftJis, const void* data,
                          uint32_t count, CLIPOBJ* clip, STROBJ* str);
// At page end, after the page is ended: measures and stores the coverage and
// empties the rectangle list.
int32_t Cov_MeasurePageCoverage(PDEV* pdev);
// Frees the rectangles of an unfinished page (the PDEV goes away).
void Cov_FreeRegions(PDEV* pdev);
// Switches the restricted features of a 7,644-byte restriction record off in
// the settings; 0 when either pointer is null.
int32_t Stamp_ApplyDisableRecord(const void* record, OEMDEV* settings);

}  // namespace vx::render
