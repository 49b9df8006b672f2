// Rendering PCL XL jobs into pictures: one RGB picture per page.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pxl.h"
#include "vx/gdi_surface.h"

namespace pxl {

using Image = vx::gdi::Image;

struct RenderOptions {
  int dpi = 75;
  // Bounds on what one page, image or pattern may take (pixels and bytes).
  size_t maxPagePixels = size_t(200) << 20;
  size_t maxRasterBytes = size_t(256) << 20;
  // The drawing work a page may ask for: every pixel a fill, clip, image,
  // pattern or glyph covers, every row an edge crosses, every point and
  // every four raster bytes unpacked count one.  A page may take so many
  // times its own pixels, and the base whatever its size (points and raster
  // data do not shrink with the resolution).  A page over it is refused, so
  // that a small job cannot keep the renderer busy for hours; the driver's
  // pages take a small part of it.
  size_t maxPageWork = 64;
  size_t pageWorkBase = size_t(1) << 28;
  // The drawing work the whole job may ask for, as so many times what a
  // letter page may take at the resolution (0: no bound beyond the pages'
  // own).  Without it a small job of many pages, each near its bound, keeps
  // the renderer busy for the pages' bound times their count.
  size_t maxJobWork = 0;
  // The work each pixel of a page counts for the page itself: clearing it,
  // and what the caller does with the finished page (encoding and writing
  // a picture of it costs many times a pixel of drawing).  It counts
  // against the job's bound, not against the page's own drawing.
  size_t pagePixelWork = 1;
  // Pages rendered at most; a job with more is refused (0: no bound).
  int maxPages = 0;
};

// Renders every page of a job.  `onPage` receives each finished page and its
// number (from 1); answering false stops the walk at once (Render then
// answers false, `err` saying it stopped).  Answers false with `err` set when
// the job is malformed or a page cannot be rendered.  What the renderer
// does not support is listed in notes() (once each) and left undrawn.
class Renderer {
 public:
  explicit Renderer(RenderOptions options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool Render(std::span<const uint8_t> job, const std::function<bool(const Image&, int)>& onPage, Error& err);
  const std::vector<std::string>& notes() const;

 private:
  struct State;
  State* s_;
  RenderOptions opt_;
};

// Similarity of two pictures of a page: after a small box blur of both, the
// share (0..1) of pixels whose channels all differ by at most `tolerance`
// from a pixel of the other picture within `blurRadius`, both ways.
// Pictures of different sizes are compared over their common area, and the
// rest counts as different.
double Similarity(const Image& a, const Image& b, int tolerance = 48, int blurRadius = 1);
// The same for two PNG files; nothing when either cannot be read.
std::optional<double> SimilarityOfFiles(const std::string& a, const std::string& b, int tolerance = 48,
                                        int blurRadius = 1);

}  // namespace pxl
