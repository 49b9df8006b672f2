// Small helpers over GDI surfaces that the brush and image code share.
#pragma once
#include <cstdint>
#include <memory>

#include "winddi.h"

namespace vx::render {

uint32_t Gfx_BitsPerPixel(ULONG format);  // 0 for unknown formats
// The raw pixel value at (x, y); the caller keeps (x, y) inside the surface.
uint32_t Gfx_ReadPixel(const SURFOBJ* so, LONG x, LONG y);
// Row y of a surface (top row 0).
inline const uint8_t* Gfx_Row(const SURFOBJ* so, LONG y) {
  return static_cast<const uint8_t*>(so->pvScan0) + static_cast<intptr_t>(y) * so->lDelta;
}

// A bitmap made with EngCreateBitmap and locked; unlocked and deleted with the holder.
struct TempSurface {
  HSURF h = nullptr;
  SURFOBJ* so = nullptr;
  TempSurface() = default;
  TempSurface(const TempSurface&) = delete;
  TempSurface& operator=(const TempSurface&) = delete;
  ~TempSurface();
  // Top-down bitmap; false when it cannot be made.
  bool Create(LONG width, LONG height, ULONG format);
};

}  // namespace vx::render
