// Images of a PDF page as the rows a printer DC takes: upright images as
// they are, turned or sheared ones mapped onto their box at the resolution
// their pixels need.
#pragma once
#include <mupdf/fitz.h>

#include <cstddef>
#include <vector>

#include "windows.h"

namespace vx::pdf {

// A 24-bit bottom-up DIB.
struct DibRows {
  int w = 0, h = 0;
  size_t stride = 0;
  std::vector<BYTE> bits;
};

// Device pixels per image pixel that a turned or sheared image is mapped
// at, at least: its pixels' edges, which cross the device's rows at a
// slant, step no coarser than this fraction of an image pixel.
constexpr double kTurnedPixelSteps = 8.0;

// The share of device resolution (at most 1) that an image of `w` x `h`
// pixels drawn on the unit square by `ctm` (device pixels) needs when it is
// turned or sheared: kTurnedPixelSteps pixels across each of its pixels
// along its denser side.
double TurnedScale(int w, int h, fz_matrix ctm);

// The pixmap `pix` (RGB, no alpha) drawn on the unit square by `ctm`,
// mapped onto `box` (device pixels) at `scale` times device resolution:
// each pixel takes the image pixel its centre maps back to.  Pixels just
// outside the image take its nearest edge pixel (the parallelogram, clipped
// at device resolution, cuts through them), pixels beyond that are white.
DibRows MapTurned(const fz_pixmap* pix, fz_matrix ctm, fz_irect box, double scale);

}  // namespace vx::pdf
