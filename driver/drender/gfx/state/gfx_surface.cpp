/*
 * Reads single pixels from GDI surfaces of 1 to 32 bits per pixel, and manages a temporary
 * top-down bitmap that is locked on creation and released on destruction.
 */
#include "gfx_surface.h"

namespace vx::render {

uint32_t Gfx_BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

uint32_t Gfx_ReadPixel(const SURFOBJ* so, LONG x, LONG y) {
  const uint8_t* row = Gfx_Row(so, y);
  switch (so->iBitmapFormat) {
    case BMF_1BPP: return (row[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP: return (x % 2) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return row[2 * x] | row[2 * x + 1] << 8;
    case BMF_24BPP: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    case BMF_32BPP:
      return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | static_cast<uint32_t>(row[4 * x + 3]) << 24;
    default: return 0;
  }
}

// Unlocks before deleting, as the lock must not outlive the surface; either member may be null
// after a failed Create.
TempSurface::~TempSurface() {
  if (so) EngUnlockSurface(so);
  if (h) EngDeleteSurface(h);
}

bool TempSurface::Create(LONG width, LONG height, ULONG format) {
  if (width <= 0 || height <= 0) return false;
  HBITMAP bm = EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr);
  if (!bm) return false;
  h = reinterpret_cast<HSURF>(bm);
  // If the lock fails, h stays set and the destructor still deletes the bitmap.
  so = EngLockSurface(h);
  return so != nullptr;
}

}  // namespace vx::render
