/*
 * Decides whether a drawing call counts toward the page's coverage and reduces it to one non-empty
 * pixel rectangle. Gfx_RecordDrawnArea checks the job settings first, then clips the bounds, and
 * passes what is left to Cov_AddRegion, which owns the list.
 */
#include "gfx_drawn_area.h"

#include <algorithm>
#include <cstring>

#include "coverage.h"
#include "pdev.h"
#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"

namespace vx::render {

namespace {

// The device option that turns the drawn-area record off (the same switch
// the interface module reads before its blank-page check).
uint16_t NoDrawnAreaSwitch(const PDEV* pdev) {
  uint16_t v;
  // The offset must match kDevOptionBlankSwitchAt in coverage.cpp, where CheckRuns tests the same
  // field.
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&pdev->settings.devDMode.devOption) + 956, sizeof v);
  return v;
}

}  // namespace

bool Gfx_RecordsDrawnArea(PDEV* pdev, DrawnAreaKind kind) {
  const OEMDEV& dm = pdev->settings.docDMode.oemDev;
  if (NoDrawnAreaSwitch(pdev) != 0 || dm.bCreateForm || !dm.bChkBlankRatio) return false;
  if (dm.nOverlay_Switch_op == 1) return false;
  // Blits return before the overlay test for 4, so that value stops only strokes and fills.
  if (kind == DrawnAreaKind::kBlit) return true;
  if (dm.nOverlay_Switch_op == 4) return false;
  if (kind == DrawnAreaKind::kStroke) {
    const GfxState& g = Gfx_State(pdev);
    if (g.penKind == kSrcNull || g.penIsWhite == 1) return false;
  }
  return true;
}

RECTL Gfx_FixBoundsToDevice(const RECTFX& b) {
  // Left and top round down, right and bottom up: 17 to 33 becomes 1 to 3, pixels 1 and 2.
  return RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight + 15) >> 4, (b.yBottom + 15) >> 4};
}

bool Gfx_DrawnAreaRect(DrawnAreaKind kind, const RECTL& drawn, const CLIPOBJ* clip, const RECTL* lineBounds,
                       RECTL* out) {
  RECTL r{std::min(drawn.left, drawn.right), std::min(drawn.top, drawn.bottom), std::max(drawn.left, drawn.right),
          std::max(drawn.top, drawn.bottom)};
  // A line from (10,50) to (200,50) has no height and would fail the empty test below, so the
  // whole clip bounds stand in for it.
  if (kind == DrawnAreaKind::kStroke && (r.left == r.right || r.top == r.bottom)) {
    if (clip)
      r = clip->rclBounds;
    else if (lineBounds)
      r = *lineBounds;
    else
      return false;
  } else if (clip) {
    const RECTL& c = clip->rclBounds;
    r = RECTL{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
              std::min(r.bottom, c.bottom)};
  }
  // A clip that misses the object gives crossed edges here; out then stays unwritten.
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

void Gfx_RecordDrawnArea(PDEV* pdev, DrawnAreaKind kind, const RECTL& drawn, const CLIPOBJ* clip,
                         const RECTL* lineBounds) {
  if (!Gfx_RecordsDrawnArea(pdev, kind)) return;
  RECTL r;
  if (Gfx_DrawnAreaRect(kind, drawn, clip, lineBounds, &r)) Cov_AddRegion(pdev, &r);
}

}  // namespace vx::render
