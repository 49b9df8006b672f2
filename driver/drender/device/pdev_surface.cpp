// The drawing surface of a PDEV: band geometry, the work area with the
// output buffer, and the device surface GDI draws into.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ddi_entries.h"
#include "output/out_buffer.h"
#include "job.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

namespace {
// Cuts the printable area into strips, creates a GDI surface the size of one strip, and allocates
// the buffers that go with it. DrvEnableSurface drives this through Pdev_CreateBandSurface, which
// calls Pdev_ComputeBands for each strip count it tries and leaves the band table, surface and
// buffers in the PDEV. The page entry points later walk that table and act on the banded flag set
// here. Failures after the surface exists go through Pdev_DeleteBandSurface, which also serves
// DrvDisableSurface.
constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                                HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS |
                                HOOK_STRETCHBLTROP | HOOK_GRADIENTFILL;
// Each flag makes GDI send that drawing call to the driver's own function, so the set has to agree
// with the functions the driver provides.
static_assert(kSurfaceHooks == 0x225FB);

// Works for any granule, not just powers of two; 0 and 1 leave the value as it is. A row of 3003
// bytes with granule 4 becomes 3004.
uint32_t RoundUp(uint32_t v, uint32_t granule) { return granule > 1 ? (v + granule - 1) / granule * granule : v; }
// A zero divisor gives 0, which Pdev_ComputeBands relies on when an empty page makes a strip of no
// width or height.
uint32_t CeilDiv(uint32_t a, uint32_t b) { return b ? (a + b - 1) / b : 0; }

void FreeExtraBuffers(PDEV* pdev) {
  for (int i = 0; i < 5; ++i) {
    std::free(pdev->extraBuffers[i]);
    pdev->extraBuffers[i] = nullptr;
    pdev->extraSizes[i] = 0;
  }
}
}  // namespace

// Lays out about n equal strips. The count is worked out again from the rounded strip size, so it
// may differ from n.
void Pdev_ComputeBands(PDEV* pdev, uint32_t n) {
  const uint32_t W = static_cast<uint32_t>(std::max(0, pdev->bandGeometry.printableWidthPx));
  const uint32_t H = static_cast<uint32_t>(std::max(0, pdev->bandGeometry.printableHeightPx));
  const uint32_t g = pdev->bandParams[2], h = pdev->bandParams[3], order = pdev->bandParams[4];
  n = std::max<uint32_t>(n, 1);
  uint32_t count;
  if (order & 1) {  // horizontal strips
    pdev->bandWidth = W;
    pdev->bandStride = RoundUp(3 * W, g);
    // With 7015 rows and n = 4 each strip gets 1754 rows, so the last one reaches one row past the
    // printable area.
    pdev->bandHeight = RoundUp(CeilDiv(H, n), h);
    count = CeilDiv(H, pdev->bandHeight);
  } else {  // vertical strips
    pdev->bandStride = RoundUp(CeilDiv(3 * W, n), g);
    // Whole pixels only: 1000 pixels with n = 3 give a stride of 1000 bytes and a width of 333, so
    // four strips are needed to cover the page.
    pdev->bandWidth = pdev->bandStride / 3;
    pdev->bandHeight = RoundUp(H, h);
    count = CeilDiv(W, pdev->bandWidth);
  }
  pdev->bandHeight2 = pdev->bandHeight;
  // An empty page still gets one strip, and strips beyond kMaxBands are dropped.
  count = std::clamp<uint32_t>(count, 1, kMaxBands);
  std::memset(pdev->bands, 0, sizeof pdev->bands);
  for (uint32_t i = 0; i < count; ++i) {
    // Code 34 lists the stripes in reverse: the first stripe in the last entry.
    BandEntry& e = pdev->bands[order == 34 ? count - 1 - i : i];
    if (order & 1) {
      e.x = 0;
      e.y = static_cast<int32_t>(i * pdev->bandHeight);
    } else {
      e.x = static_cast<int32_t>(i * pdev->bandWidth);
      e.y = 0;
    }
    e.width = static_cast<int32_t>(pdev->bandWidth);
    e.height = static_cast<int32_t>(pdev->bandHeight);
    // Marks the strip placed last on the page, which order 34 has put in entry 0; the page code
    // looks for this flag when it keeps the band's bits.
    if (i == count - 1) e.flags |= 1;
  }
  if (pdev->devInfo.capWord2 & 1) {
    if (count == 1) {
      pdev->bands[0].flags |= 2;
    } else {
      // Follows the strips with an entry for the whole printable area, its origin left at 0,0 by
      // the clearing above. The index can reach kMaxBands, so the table needs one entry more than
      // that.
      BandEntry& whole = pdev->bands[count];
      whole.width = static_cast<int32_t>(W);
      whole.height = static_cast<int32_t>(H);
      whole.flags = 2;
    }
    ++count;
  }
  pdev->bandCount = count;
}

// Makes one zeroed block of three fixed areas followed by the output buffer; a block that already
// exists is kept.
int32_t Pdev_AllocWorkBuffers(PDEV* pdev) {
  if (pdev->workArea) return 1;
  const uint32_t capacity = pdev->devInfo.outputCapacity;
  // Rounds the buffer's header and data up to a multiple of 64 KB, so a sum of 70000 bytes takes
  // 131072.
  const size_t outBlock = RoundUp(capacity + kOutBufferDataOffset, 64 * 1024);
  const size_t total = 64 * 1024 + 64 * 1024 + 256 * 1024 + outBlock;
  auto* area = static_cast<uint8_t*>(std::calloc(1, total));
  if (!area) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  pdev->workArea = area;
  // Skips the 64, 64 and 256 KB areas in front. The pointer lies inside workArea, so it must never
  // be freed by itself.
  pdev->outBuffer = area + 384 * 1024;
  pdev->outCapacity = capacity;
  pdev->outWaiting = 0;
  return 1;
}

void Pdev_FreeWorkBuffers(PDEV* pdev) {
  std::free(pdev->workArea);
  pdev->workArea = nullptr;
  pdev->outBuffer = nullptr;
  pdev->outCapacity = 0;
  pdev->outWaiting = 0;
}

// Copes with a half-built state and with repeated calls, since every pointer is cleared once its
// object is released.
void Pdev_DeleteBandSurface(PDEV* pdev) {
  if (pdev->surface) EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
  Pdev_FreeWorkBuffers(pdev);
  FreeExtraBuffers(pdev);
}

int32_t Pdev_CreateBandSurface(PDEV* pdev) {
  uint32_t n = 0;
  if (!pdev->surface) {
    const uint32_t kind = pdev->devInfo.surfaceKind, mode = pdev->devInfo.paletteMode;
    const uint32_t high = std::min<uint32_t>(pdev->bandParams[1], kMaxBands);
    // Each further try uses more strips and so asks for a smaller surface, until one can be
    // created.
    for (n = std::max<uint32_t>(1, pdev->bandParams[0]); n <= high && !pdev->surface; ++n) {
      Pdev_ComputeBands(pdev, n);
      if ((kind != 1 && kind != 2) || (mode != 2 && mode != 3)) continue;
      SIZEL size{static_cast<LONG>(pdev->bandWidth), static_cast<LONG>(pdev->bandHeight)};
      // Kind 1 lets GDI allocate the bitmap's memory with the computed stride; kind 2 has no bits
      // of its own and passes the PDEV as its handle.
      pdev->surface = kind == 1 ? reinterpret_cast<HSURF>(EngCreateBitmap(size, static_cast<LONG>(pdev->bandStride),
                                                                          BMF_24BPP, BMF_TOPDOWN, nullptr))
                                : EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
      // Leaves before n is raised; otherwise a success with one strip would end with n = 2 and be
      // marked as banded below.
      if (pdev->surface) break;
    }
    if (!pdev->surface) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  if (!EngAssociateSurface(pdev->surface, pdev->hdev, kSurfaceHooks)) {
    Pdev_DeleteBandSurface(pdev);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (n <= 1 && pdev->bandParams[5] == 0) {
    // Decides who opens the page: DrvStartPage does it for an unbanded surface, DrvNextBand for a
    // banded one.
    pdev->banded = 0;
  } else {
    if (!EngMarkBandingSurface(pdev->surface)) {
      Pdev_DeleteBandSurface(pdev);
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    pdev->banded = 1;
  }
  pdev->paletteMode = pdev->devInfo.paletteMode;
  pdev->bandBits = nullptr;
  if (!Pdev_AllocWorkBuffers(pdev)) {
    Pdev_DeleteBandSurface(pdev);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  for (int i = 0; i < 5; ++i) {
    const uint32_t size = pdev->devInfo.extraBufferSizes[i];
    if (!size) continue;
    pdev->extraBuffers[i] = std::calloc(1, size);
    if (!pdev->extraBuffers[i]) {
      // Also frees the buffers made in earlier rounds, so the caller is left with either the whole
      // set or nothing.
      Pdev_DeleteBandSurface(pdev);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    pdev->extraSizes[i] = size;
  }
  return 1;
}

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  PDEV* pdev = Pdev_Enter(dhpdev);
  if (!pdev) return nullptr;
  if (!Pdev_CreateBandSurface(pdev)) return nullptr;
  Job_Event(pdev, kEventEnableSurface);
  return pdev->surface;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  if (PDEV* pdev = Pdev_Enter(dhpdev)) {
    // Has to come before the deletion, which frees the output buffer together with any bytes still
    // waiting in it.
    XL_OutFlush(pdev);
    Pdev_DeleteBandSurface(pdev);
    Job_Event(pdev, kEventDisableSurface);
  }
}

}  // namespace vx::render
