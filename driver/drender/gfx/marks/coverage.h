// Blank-page coverage: the drawing entries record the bounds of what they
// draw, and at page end the covered fraction of the page goes into the page's
// spooled-page record, where the interface module reads it for its
// blank-page check.
#pragma once
#include <cstdint>

#include "winddi.h"

namespace vx::render {

struct PDEV;

// Appends a drawn rectangle (device pixels) when the coverage check runs for
// this job; 0 when it does not run, for a null rectangle or without memory.
int32_t Cov_AddRegion(PDEV* pdev, const RECTL* rect);
// The bounds of a text call that marks the page: its string's background
// within its clip (either one alone when the other is missing); 0 without
// both, for an empty area or when the check does not run.
int32_t Cov_AddTextBounds(PDEV* pdev, const CLIPOBJ* clip, const STROBJ* str);
// At page end, after the page is ended: measures and stores the coverage and
// empties the rectangle list.
int32_t Cov_MeasurePageCoverage(PDEV* pdev);
// Frees the rectangles of an unfinished page (the PDEV goes away).
void Cov_FreeRegions(PDEV* pdev);

}  // namespace vx::render
