// Bit-block transfers: unscaled blits become a filled rectangle or an
// image; scaled ones an image in the destination rectangle.
#pragma once
#include <cstdint>
#include <vector>

#include "winddi.h"

namespace vx::render {

struct PDEV;

bool Gfx_RopUsesSource(uint8_t rop3);

int Gfx_BitBltToDevice(PDEV* pdev, SURFOBJ* target, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xo,
                       RECTL* rclTarget, POINTL* ptlSrc, POINTL* ptlMask, BRUSHOBJ* bo, POINTL* ptlBrush, ROP4 rop4);
// A blit whose one-bit mask keeps the target where it is clear (background
// raster operation 0xAA): drawn with the foreground operation through a clip
// of the mask's set pixels.  Other masked operations go to
// Gfx_BitBltToDevice as they are.
int Gfx_MaskedBitBltToDevice(PDEV* pdev, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xo,
                             RECTL* rclTarget, POINTL* ptlSrc, POINTL* ptlMask, BRUSHOBJ* bo, ROP4 rop4);
// 1 when the image was written, 0 when the clip, a temporary surface,
// GDI's stretching or the image write failed (GDI then falls back).
int Gfx_BltToDevice(PDEV* pdev, CLIPOBJ* clip, SURFOBJ* src, SIZEL size, POINTL from, const RECTL& dest,
                    XLATEOBJ* xo, COLORADJUSTMENT* ca, POINTL* htOrg, BRUSHOBJ* bo, ROP4 rop4, bool skipClip,
                    bool gradient);
// The surface's rows mirrored (bit 0 vertical, bit 1 horizontal); empty for unknown formats.
std::vector<uint8_t> Gfx_MirrorBits(const uint8_t* bits, LONG width, LONG height, ULONG format, LONG stride,
                                    uint32_t flags, uint32_t* paddingBits);

}  // namespace vx::render
