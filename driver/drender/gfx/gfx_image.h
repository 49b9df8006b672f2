// The image writer: a region of a surface as one PCL XL image, raster rows
// compressed row by row, or JPEG through the encoder module VORDEX_J.
#pragma once
#include <cstdint>

#include "winddi.h"

namespace vx::render {

struct PDEV;

// The image compression code of the job: 0 none, 1 RLE, 2 JPEG, 3 delta row, -1 other.
int32_t Gfx_ImageCompressionCode(const PDEV* pdev);
// The compression mode an image of this size takes (before the 24-bit rule).
int32_t Gfx_ImageMode(PDEV* pdev, uint32_t width, uint32_t height, bool force);

// 1 when written (or nothing to write), 0 when it could not be written.
int Gfx_WriteImage(PDEV* pdev, CLIPOBJ* clip, SURFOBJ* src, LONG width, LONG height, POINTL from,
                   const RECTL& destination, XLATEOBJ* xo, bool force, bool gradient);

// Releases the encoder module a PDEV loaded.
void Gfx_ReleaseJpegModule(PDEV* pdev);
// Loads the encoder module for a JPEG job before its first image: one that
// is there but is no module is noted as damaged (file_damage), so that the
// job stops before it starts rather than print its images otherwise.
void Gfx_LoadJpegModule(PDEV* pdev);

}  // namespace vx::render
