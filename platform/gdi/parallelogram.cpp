// Mapping a bitmap onto a parallelogram: the box the parallelogram covers and
// the pixels of the source each pixel inside it takes.
#include <algorithm>
#include <cmath>

#include "gdi_internal.h"

namespace vx::gdi {

bool ParallelogramBox(const RECT& srcRect, const double a[2], const double b[2], const double c[2], RECT* box) {
  const double ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0], vy = c[1] - a[1];
  const double det = ux * vy - uy * vx;
  if (!(std::fabs(det) > 1e-9) || srcRect.right == srcRect.left || srcRect.bottom == srcRect.top) return false;
  const double xs[4] = {a[0], b[0], c[0], b[0] + vx}, ys[4] = {a[1], b[1], c[1], b[1] + vy};
  const double x0 = std::floor(*std::min_element(xs, xs + 4)), x1 = std::ceil(*std::max_element(xs, xs + 4));
  const double y0 = std::floor(*std::min_element(ys, ys + 4)), y1 = std::ceil(*std::max_element(ys, ys + 4));
  if (!(x1 - x0 <= 32768 && y1 - y0 <= 32768) || (x1 - x0) * (y1 - y0) > 64.0 * 1024 * 1024) return false;
  if (x0 < -1e9 || y0 < -1e9) return false;
  *box = RECT{static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1), static_cast<LONG>(y1)};
  return true;
}

namespace {

// The pixel indices [first, last] of a row whose centres may give
// lo <= f0 + fs * i < hi, widened by one on each side; empty when first > last.
void CandidateRange(double f0, double fs, double lo, double hi, int* first, int* last) {
  if (fs == 0) {
    if (!(f0 >= lo && f0 < hi)) *first = 1, *last = 0;
    return;
  }
  double p = (lo - f0) / fs, q = (hi - f0) / fs;
  if (p > q) std::swap(p, q);
  const double from = std::max<double>(*first, std::floor(p) - 1), to = std::min<double>(*last, std::ceil(q) + 1);
  if (from > to) {
    *first = 1, *last = 0;
    return;
  }
  *first = static_cast<int>(from), *last = static_cast<int>(to);
}

}  // namespace

void MapParallelogramInto(Bitmap& out, const Bitmap& src, const RECT& srcRect, const double a[2], const double b[2],
                          const double c[2], const Bitmap* mask, POINT maskAt, const RECT& box,
                          std::vector<RECT>* inside) {
  inside->clear();
  const double ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0], vy = c[1] - a[1];
  const double det = ux * vy - uy * vx;
  const LONG sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const double x0 = box.left, y0 = box.top;
  const int w = static_cast<int>(box.right - box.left), h = static_cast<int>(box.bottom - box.top);
  // Each target pixel whose centre lies in the parallelogram takes the
  // source pixel its centre maps back to; a row looks only at the pixels
  // near the parallelogram's crossing of it.
  for (int j = 0; j < h; ++j) {
    const double py = y0 + j + 0.5 - a[1];
    const double px0 = x0 + 0.5 - a[0];
    int first = 0, last = w - 1;
    CandidateRange((px0 * vy - py * vx) / det, vy / det, 0, 1, &first, &last);
    CandidateRange((ux * py - uy * px0) / det, -uy / det, 0, 1, &first, &last);
    if (first > last) continue;
    int spanStart = -1;
    for (int i = first; i <= last + 1; ++i) {
      bool in = false;
      if (i <= last) {
        const double px = x0 + i + 0.5 - a[0];
        const double u = (px * vy - py * vx) / det, v = (ux * py - uy * px) / det;
        if (u >= 0 && u < 1 && v >= 0 && v < 1) {
          const LONG sx = srcRect.left + static_cast<LONG>(std::floor(u * sw)) - (sw < 0 ? 1 : 0);
          const LONG sy = srcRect.top + static_cast<LONG>(std::floor(v * sh)) - (sh < 0 ? 1 : 0);
          in = sx >= 0 && sy >= 0 && sx < src.width && sy < src.height;
          if (in && mask) {
            const LONG mx = maskAt.x + (sx - std::min(srcRect.left, srcRect.right));
            const LONG my = maskAt.y + (sy - std::min(srcRect.top, srcRect.bottom));
            in = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height && mask->Get(mx, my) != 0;
          }
          if (in) out.Set(i, j, src.bpp >= 24 ? src.Get(sx, sy) & 0xFFFFFFu : out.ValueOf(src.ColorOf(src.Get(sx, sy))));
        }
      }
      if (in && spanStart < 0) spanStart = i;
      if (!in && spanStart >= 0) {
        const RECT r{box.left + spanStart, box.top + j, box.left + i, box.top + j + 1};
        // A span under the one above it with the same ends joins it.
        RECT* above = nullptr;
        for (auto it = inside->rbegin(); it != inside->rend() && it->bottom >= r.top; ++it)
          if (it->bottom == r.top && it->left == r.left && it->right == r.right) above = &*it;
        if (above)
          above->bottom = r.bottom;
        else
          inside->push_back(r);
        spanStart = -1;
      }
    }
  }
}

}  // namespace vx::gdi
