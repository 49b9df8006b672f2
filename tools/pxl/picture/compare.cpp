// Comparing two pictures of a page.
#include <algorithm>
#include <cstdlib>

#include "render.h"

namespace pxl {

namespace {

// Box blur of one channel set over the area w x h of `img`, radius r.
std::vector<uint32_t> Blur(const Image& img, int w, int h, int r) {
  // The result is packed w pixels to a row while the source keeps its own row length. Pictures of
  // different widths can then be compared at the same index.
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  if (r <= 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = img.pixels[static_cast<size_t>(y) * img.width + x];
    return out;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // `n` counts only the neighbours inside the area, so borders are not darkened: with radius 1
      // a corner averages 4 pixels, not 9. The pixel itself is inside, so n is at least 1.
      int sum[3] = {0, 0, 0}, n = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          int xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          uint32_t p = img.pixels[static_cast<size_t>(yy) * img.width + xx];
          sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
          ++n;
        }
      out[static_cast<size_t>(y) * w + x] =
          static_cast<uint32_t>(sum[0] / n) << 16 | static_cast<uint32_t>(sum[1] / n) << 8 | static_cast<uint32_t>(sum[2] / n);
    }
  return out;
}

}  // namespace

double Similarity(const Image& a, const Image& b, int tolerance, int blurRadius) {
  if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return 0;
  // Blur finds pixels from the width and height, so a picture whose pixel count does not match
  // them scores 0 before it is read.
  if (a.pixels.size() != static_cast<size_t>(a.width) * a.height ||
      b.pixels.size() != static_cast<size_t>(b.width) * b.height)
    return 0;
  int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  auto ba = Blur(a, w, h, blurRadius), bb = Blur(b, w, h, blurRadius);
  auto close = [&](uint32_t p, uint32_t q) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF)) > tolerance) return false;
    return true;
  };
  // A pixel matches when a pixel of the other picture within the blur
  // radius is close to it, both ways, so that edges one pixel apart pass.
  auto matches = [&](const std::vector<uint32_t>& p, const std::vector<uint32_t>& q, int x, int y) {
    // One direction is not enough: a lone dark dot has white neighbours, so a blank picture
    // matches all around it. Only the search starting from the dot finds nothing close.
    uint32_t v = p[static_cast<size_t>(y) * w + x];
    for (int dy = -blurRadius; dy <= blurRadius; ++dy)
      for (int dx = -blurRadius; dx <= blurRadius; ++dx) {
        int xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < w && yy < h && close(v, q[static_cast<size_t>(yy) * w + xx])) return true;
      }
    return false;
  };
  size_t same = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) same += matches(ba, bb, x, y) && matches(bb, ba, x, y);
  // Dividing by the larger extents makes the area outside the common part count as different: 100
  // x 100 against 100 x 200 reaches 0.5 at best.
  double total = static_cast<double>(std::max(a.width, b.width)) * std::max(a.height, b.height);
  return static_cast<double>(same) / total;
}

std::optional<double> SimilarityOfFiles(const std::string& a, const std::string& b, int tolerance, int blurRadius) {
  Image ia, ib;
  // No value means a file could not be read, which a caller can tell from a similarity of 0.
  if (!vx::gdi::ReadPng(a, ia) || !vx::gdi::ReadPng(b, ib)) return std::nullopt;
  return Similarity(ia, ib, tolerance, blurRadius);
}

}  // namespace pxl
