// Blank-page coverage.  While a page is drawn the
// drawing entries hand over the bounds of what they draw; when the page has
// been ended the rectangles are set on a one-bit page surface and the share
// of set pixels is the page's coverage, kept in its spooled-page record.
#include "coverage.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "pdev.h"
#include "output/spool.h"

namespace vx::render {

namespace {

constexpr size_t kDevOptionBlankSwitchAt = 956;
constexpr size_t kCoverageAt = 516;  // in the page part of a spooled-page record (record byte 540)

const OEMDEV& Settings(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }

// The coverage check runs for this job.
bool CheckRuns(const PDEV* pdev) {
  uint16_t blankSwitch;
  std::memcpy(&blankSwitch, reinterpret_cast<const uint8_t*>(&pdev->settings.devDMode.devOption) + kDevOptionBlankSwitchAt,
              sizeof blankSwitch);
  const OEMDEV& s = Settings(pdev);
  return blankSwitch == 0 && !s.bCreateForm && s.nOverlay_Switch_op != 1 && s.bChkBlankRatio;
}

bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
               a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

void FreeRects(PDEV* pdev) {
  std::free(pdev->decor.coverageRects);
  pdev->decor.coverageRects = nullptr;
  pdev->decor.coverageCount = pdev->decor.coverageCapacity = 0;
}

}  // namespace

void Cov_FreeRegions(PDEV* pdev) {
  if (pdev) FreeRects(pdev);
}

int32_t Cov_AddRegion(PDEV* pdev, const RECTL* rect) {
  if (!pdev || !rect || !CheckRuns(pdev)) return 0;
  DecorState& d = pdev->decor;
  if (d.coverageCount == d.coverageCapacity) {
    // Room grows in steps; without memory the new rectangle is lost and the
    // ones recorded so far stay.
    const uint32_t capacity = d.coverageCapacity ? d.coverageCapacity * 2 : 64;
    if (capacity > (1u << 24)) return 0;
    auto* grown = static_cast<RECTL*>(std::realloc(d.coverageRects, size_t{capacity} * sizeof(RECTL)));
    if (!grown) return 0;
    d.coverageRects = grown;
    d.coverageCapacity = capacity;
  }
  d.coverageRects[d.coverageCount++] = *rect;
  return 1;
}

int32_t Cov_AddTextBounds(PDEV* pdev, const CLIPOBJ* clip, const STROBJ* str) {
  if (!pdev || !CheckRuns(pdev)) return 0;
  RECTL r;
  if (clip && str) r = Intersect(clip->rclBounds, str->rclBkGround);
  else if (clip) r = clip->rclBounds;
  else if (str) r = str->rclBkGround;
  else return 0;
  if (IsEmpty(r)) return 0;
  return Cov_AddRegion(pdev, &r);
}

int32_t Cov_MeasurePageCoverage(PDEV* pdev) {
  if (!pdev) return 0;
  if (!CheckRuns(pdev) || pdev->spooledPageCount == 0) {
    FreeRects(pdev);
    return 1;
  }
  LONG width = pdev->gdiGeometry.printableWidthPx, height = pdev->gdiGeometry.printableHeightPx;
  if (width <= 0 || height <= 0) {
    width = pdev->bandGeometry.printableWidthPx;
    height = pdev->bandGeometry.printableHeightPx;
  }
  HBITMAP bitmap = width > 0 && height > 0 ? EngCreateBitmap(SIZEL{width, height}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr)
                                           : nullptr;
  SURFOBJ* so = bitmap ? EngLockSurface(reinterpret_cast<HSURF>(bitmap)) : nullptr;
  if (!so) {
    if (bitmap) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    FreeRects(pdev);
    return 0;
  }
  const RECTL page{0, 0, width, height};
  for (uint32_t i = 0; i < pdev->decor.coverageCount; ++i) {
    RECTL r = Intersect(pdev->decor.coverageRects[i], page);
    if (IsEmpty(r)) continue;
    EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xFFFF);
  }
  // Every row counts its width rounded up to whole 32-bit words; the bits
  // past the width stay clear.
  size_t rowBytes = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t stride = static_cast<size_t>(so->lDelta < 0 ? -so->lDelta : so->lDelta);
  if (rowBytes > stride) rowBytes = stride;
  uint64_t set = 0;
  for (LONG y = 0; y < height; ++y) {
    const auto* row = static_cast<const uint8_t*>(so->pvScan0) + static_cast<intptr_t>(y) * so->lDelta;
    for (size_t b = 0; b < rowBytes; ++b) set += static_cast<uint64_t>(std::popcount(row[b]));
  }
  const float coverage = static_cast<float>(static_cast<double>(set) / (static_cast<double>(width) * height));
  // A page without any mark keeps what its record says when blank pages are
  // removed: the record then belongs to an earlier page.
  const bool keep = Settings(pdev).bStopBlankPaper && Gfx_State(pdev).markFlags == 0;
  if (!keep && pdev->spooledPages) {
    auto* rec = static_cast<SpooledPageRecord*>(pdev->spooledPages) + (pdev->spooledPageCount - 1);
    std::memcpy(rec->pageSettings + kCoverageAt, &coverage, sizeof coverage);
  }
  EngUnlockSurface(so);
  const BOOL deleted = EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  FreeRects(pdev);
  return deleted ? 1 : 0;
}

}  // namespace vx::render
