// Images of a PDF page as the rows a printer DC takes: upright images as
// they are, turned or sheared ones mapped onto their box at the resolution
// their pixels need.
#pragma once
#include <mupdf/fitz.h>

#include <cstddef>
#include <memory>

#include "windows.h"

namespace vx::pdf {

// Frees a DIB's memory: mapped pages when `mapped` is their length, else
// the heap's.
struct DibMemory {
  size_t mapped = 0;
  void operator()(BYTE* p) const;
};

// A 24-bit bottom-up DIB; no bits when it could not be made.
struct DibRows {
  int w = 0, h = 0;
  size_t stride = 0;
  std::unique_ptr<BYTE[], DibMemory> bits;
  // Room for `width` x `height` pixels, left as it comes (every byte is
  // written once by its maker); false when too large or out of memory.
  bool Make(int width, int height);
};

// Whether `img`, drawn upright by `ctm` (its unit square onto device
// pixels), is RGB samples of 8 bits in a plain compressed stream that the
// library would decode at full resolution, so that DecodeRows gives the
// pixels the library's own decoding would.
bool DecodesAsRows(fz_context* ctx, fz_image* img, fz_matrix ctm);

// The pixels (x0, y0 to x1, y1, counted from the top) of a picture of
// `w` x `h` pixels drawn upright by `ctm` that fall in `visible` (device
// pixels), widened by a pixel each way: all of them unless the clip in
// force leaves a good part out.  Empty when none is visible.
fz_irect UprightPixels(int w, int h, fz_matrix ctm, fz_rect visible);

// The samples of such an image, the pixels of `part` (the whole image, or
// a part UprightPixels gives), decoded straight into the rows of a DIB with
// no picture of the library's own in between: rows the data does not reach
// are black, as the library pads them.  Throws as the library's decoding
// does.
DibRows DecodeRows(fz_context* ctx, fz_image* img, fz_irect part);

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
