// Paper geometry of the job: the document page's size, printable area and
// margins in tenths of a millimetre and in dots at the job's resolution.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "records/oemdev.h"

namespace vx::render {

// Tenths of a millimetre to dots: margins round to the nearest
// hundredth of an inch first, paper sizes are cut.
int32_t Geo_MarginDots(int32_t tenthMm, int32_t dpi);
int32_t Geo_SizeDots(int32_t tenthMm, int32_t dpi);

// The margins (left, top, right, bottom) in dots of paper `code` at the
// settings' resolutions.
void Job_GetPaperMarginDots(const OEMDEV* s, int code, int32_t out[4]);

// The printer's default paper (asked of the device-dependent module when
// the model is first enabled), or -1 when there is none.
int32_t Job_DefaultPaperCode();

// The document page as the application sees it, for orientation 1
// (portrait) or 2 (landscape); the 16-byte area is cleared.  Settings with
// a zero resolution give an empty record.
void Job_GetPageGeometryRecord(PageGeometry* out, void* area16, const OEMDEV* s, int orientation);

}  // namespace vx::render
