// The parts of a PDF page that reach the printer as pictures.  A printer
// paints every mark opaque; where a page blends marks with what lies under
// them (constant alpha below 1, soft masks, blend modes, knockout groups)
// and where a shading covers only part of its box, the page is flattened:
// the PDF library renders the area, with every mark under and over it, at
// device resolution, and the area goes out as an image.  A shading that
// covers all its box goes out alone as an image under the clip in force,
// rendered at a lower resolution that its smooth colours allow.  The rest
// of the page stays vectors and text.
#pragma once
#include <mupdf/fitz.h>

#include <vector>

#include "windows.h"

namespace vx::pdf {

// Where the drawing stands as a device goes through a page: the box of the
// clip in force, whether marks land inside a soft mask's definition (not on
// the page), and whether they blend with what lies under them.
class DrawScopes {
 public:
  explicit DrawScopes(fz_rect page) : page_(page) {}
  fz_rect Clip() const { return clips_.empty() ? page_ : clips_.back().box; }
  // `box` cut to the clip in force.
  fz_rect Visible(fz_rect box) const { return fz_intersect_rect(box, Clip()); }
  void PushClip(fz_rect box) { clips_.push_back({Visible(box), false}); }
  // A clip by an image's coverage (a soft mask or a stencil): what it
  // clips blends with what lies under it, up to the matching pop_clip.
  void PushMaskClip(fz_rect box) {
    clips_.push_back({Visible(box), true});
    ++blending_;
  }
  void PopClip();
  void BeginMask() { ++maskDefinitions_; }
  // The soft mask is made; what follows up to the matching pop_clip is masked.
  void EndMask();
  void BeginGroup(int knockout, int blendmode, float alpha);
  void EndGroup();
  bool InMaskDefinition() const { return maskDefinitions_ > 0; }
  bool Blending() const { return blending_ > 0; }

 private:
  struct ClipEntry {
    fz_rect box;
    bool masked;
  };
  fz_rect page_;
  std::vector<ClipEntry> clips_;
  std::vector<bool> groups_;  // whether each open group blends
  int maskDefinitions_ = 0;
  int blending_ = 0;
};

// How much of the plane an axial or radial shading without a bounding box
// or background of its own paints: every point (axial extended both ways,
// radial extended both ways around circles one inside the other), a region
// a path can say (axial: a strip or a half plane; radial around circles one
// inside the other: a disc, a ring, or the plane without a disc), or what
// no path here says (other shadings).
enum class ShadingReach { kPlane, kRegion, kUnknown };
// With `region`, a region's path (device space by `ctm`, even-odd; the
// plane stands for `box`) is made for the caller to drop.
ShadingReach ShadingCover(fz_context* ctx, const fz_shade* shade, fz_matrix ctm, fz_rect box, fz_path** region);
// The resolution, in dots per inch, shadings whose reach is known are
// rendered at (at most the device's).
constexpr float kShadingDpi = 150.0f;

// The device box of a stroked path: tight for strokes without joins (lines
// and open single segments), whose ends grow by half the line width (times
// the square root of 2 for square caps); the library's own box otherwise.
fz_rect StrokeBounds(fz_context* ctx, const fz_path* path, const fz_stroke_state* st, fz_matrix ctm);

// Whether a mark painted with `alpha` blends with what lies under it.
inline bool Translucent(float alpha) { return alpha < 0.999f; }
// Whether an image blends: translucent, or with a soft mask or colour key.
bool ImageBlends(const fz_image* img, float alpha);

// The device pixel rectangles of the page (drawn by `ctm` into `page`)
// that go out as pictures; they do not overlap.
std::vector<fz_irect> FindPictureAreas(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_rect page);

// Whether `box` lies wholly inside one of `areas`.
bool InsideAreas(const std::vector<fz_irect>& areas, fz_rect box);

// Renders each area with the library's own renderer at device resolution
// and draws it opaque on `dc` (in device pixels), in bands of bounded size.
void DrawPictureAreas(fz_context* ctx, fz_display_list* list, fz_matrix ctm, const std::vector<fz_irect>& areas,
                      HDC dc);

// Draws a shading whose reach is known over `box` (device pixels) on `dc`,
// rendered at `scale` times device resolution and stretched back, in
// bands; the clip in force on `dc` shapes it.  The shading is rendered
// extended both ways, which changes no colour inside its reach and paints
// every pixel of the band.
void DrawShading(fz_context* ctx, fz_shade* shade, fz_matrix ctm, fz_color_params cp, fz_rect box, float scale,
                 HDC dc);

// A pixmap's rows as DIB rows (blue, green, red, and alpha when `blend`;
// a stencil's coverage in `maskColor` when given) at `out`, `stride` bytes
// apart, each row's padding cleared; the last row first when `bottomUp`,
// the order a printer's graphics module takes a picture in without copying it.
void PixmapRows(const fz_pixmap* pix, const COLORREF* maskColor, bool blend, bool bottomUp, BYTE* out, size_t stride);

// Adds `r` to `areas`, joining it with every rectangle it overlaps or
// touches until none do; past `cap` rectangles everything becomes one.
void AddArea(std::vector<fz_irect>& areas, fz_irect r, size_t cap = 256);

}  // namespace vx::pdf
