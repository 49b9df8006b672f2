// The drawn-area record of the drawing entries: the bounds of what a call
// draws go to the page's coverage list for the blank-page ratio check.
#pragma once
#include <cstdint>

#include "winddi.h"

namespace vx::render {

struct PDEV;

enum class DrawnAreaKind {
  kStroke,  // lines and stroked paths: also skipped for a null or white pen
  kFill,    // filled paths
  kBlit,    // brush blits and images
};

// 1 when the job records drawn areas for calls of this kind: the ratio check
// is on, no form is being made or printed, the device option allows it (and,
// for strokes, the pen paints).
bool Gfx_RecordsDrawnArea(PDEV* pdev, DrawnAreaKind kind);
// Path bounds in 28.4 as the device pixels they touch.
RECTL Gfx_FixBoundsToDevice(const RECTFX& bounds);
// The rectangle recorded for an object drawn over `drawn` (corners in any
// order): within the clip's bounds when a clip is given.  A stroke without
// width or height (a straight line) takes the clip's bounds, or
// `lineBounds`, alone.  false when nothing is left to record.
bool Gfx_DrawnAreaRect(DrawnAreaKind kind, const RECTL& drawn, const CLIPOBJ* clip, const RECTL* lineBounds,
                       RECTL* out);
// Both together: records the rectangle of a call of `kind` when the job
// records drawn areas.
void Gfx_RecordDrawnArea(PDEV* pdev, DrawnAreaKind kind, const RECTL& drawn, const CLIPOBJ* clip,
                         const RECTL* lineBounds = nullptr);

}  // namespace vx::render
