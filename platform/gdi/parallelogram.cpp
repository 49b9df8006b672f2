// Mapping a bitmap onto a parallelogram: the box the parallelogram covers and
// the pixels of the source each pixel inside it takes.
#include <algorithm>
#include <cmath>
#include <cstring>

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

// Where the centre of each pixel of a row maps in the source: u and v, its
// place across the parallelogram's two sides (inside when both lie in
// [0, 1)), and the source pixel they pick.  Exact() is the reference; Next()
// gives the same answers faster by stepping u and v along the row from an
// exact start every few pixels, and falls back on Exact() for a pixel whose
// stepped values lie too near a decision (a side, or an edge between source
// pixels) for the small difference between the two to be ruled out.
// Where the centres of a row's pixels map in the source: u and v, their
// place across the parallelogram's two sides (inside when both lie in
// [0, 1)), and the source pixel they pick.  Each run of pixels starts with
// the exact mapping of its first pixel; the pixels after it that pick the
// same source pixel beyond doubt (u and v step evenly along the row, and
// stay clear of every decision by far more than the rounding of the exact
// mapping could move them) join the run without being mapped one by one.
class RowMapper {
 public:
  RowMapper(const RECT& srcRect, const double a[2], const double b[2], const double c[2], const RECT& box)
      : ax_(a[0]), ay_(a[1]), ux_(b[0] - a[0]), uy_(b[1] - a[1]), vx_(c[0] - a[0]), vy_(c[1] - a[1]),
        det_(ux_ * vy_ - uy_ * vx_), x0_(box.left), y0_(box.top), sw_(srcRect.right - srcRect.left),
        sh_(srcRect.bottom - srcRect.top), left_(srcRect.left), top_(srcRect.top) {
    // The exact mapping's rounding moves u and v by a few units of the
    // terms' size relative to the determinant: runs are used only where
    // that stays far below the guards.
    const double reach = std::fabs(box.left - ax_) + std::fabs(box.right - ax_) + std::fabs(box.top - ay_) +
                         std::fabs(box.bottom - ay_) + 2;
    const double sides = std::fabs(ux_) + std::fabs(uy_) + std::fabs(vx_) + std::fabs(vy_);
    const double spread = reach * sides / std::fabs(det_);
    runs_ = std::isfinite(spread) && spread < 1e4;
    guardU_ = 1e-8 * (std::fabs(static_cast<double>(sw_)) + 1);
    guardV_ = 1e-8 * (std::fabs(static_cast<double>(sh_)) + 1);
    du_ = vy_ / det_;
    dv_ = -uy_ / det_;
    dtu_ = du_ * sw_;
    dtv_ = dv_ * sh_;
  }

  void StartRow(int j) { py_ = y0_ + j + 0.5 - ay_; }

  // The run of pixels from i (at most to `last`) with one answer: its
  // length, whether its pixels lie inside and, if so, their source pixel.
  int Run(int i, int last, bool* in, LONG* sx, LONG* sy) const {
    const double px = x0_ + i + 0.5 - ax_;
    const double u = (px * vy_ - py_ * vx_) / det_, v = (ux_ * py_ - uy_ * px) / det_;
    *in = u >= 0 && u < 1 && v >= 0 && v < 1;
    if (!*in) return 1;
    const double tu = u * sw_, tv = v * sh_;
    const double fu = std::floor(tu), fv = std::floor(tv);
    *sx = left_ + static_cast<LONG>(fu) - (sw_ < 0 ? 1 : 0);
    *sy = top_ + static_cast<LONG>(fv) - (sh_ < 0 ? 1 : 0);
    if (!runs_ || i >= last) return 1;
    int more = std::min(kLongestRun - 1, last - i);
    more = Steps(u, du_, kGuard, 1 - kGuard, more);
    more = Steps(v, dv_, kGuard, 1 - kGuard, more);
    more = Steps(tu, dtu_, fu + guardU_, fu + 1 - guardU_, more);
    more = Steps(tv, dtv_, fv + guardV_, fv + 1 - guardV_, more);
    return 1 + more;
  }

 private:
  // How many steps k (at most `cap`) keep lo < x + k * d < hi, given x
  // itself there: none when x is not.  x + k * d moves one way, so both
  // ends inside keep every step between inside.
  static int Steps(double x, double d, double lo, double hi, int cap) {
    if (!(x > lo && x < hi)) return 0;
    if (d == 0 || cap == 0) return cap;
    const double room = d > 0 ? (hi - x) / d : (lo - x) / d;
    int k = room >= cap ? cap : static_cast<int>(room);
    while (k > 0 && !(x + k * d > lo && x + k * d < hi)) --k;
    return k;
  }

  static constexpr int kLongestRun = 256;
  static constexpr double kGuard = 1e-9;
  double ax_, ay_, ux_, uy_, vx_, vy_, det_, x0_, y0_;
  LONG sw_, sh_, left_, top_;
  bool runs_ = false;
  double guardU_ = 0, guardV_ = 0, du_ = 0, dv_ = 0, dtu_ = 0, dtv_ = 0;
  double py_ = 0;
};

}  // namespace

void MapParallelogramInto(Bitmap& out, const Bitmap& src, const RECT& srcRect, const double a[2], const double b[2],
                          const double c[2], const Bitmap* mask, POINT maskAt, const RECT& box,
                          std::vector<RECT>* inside) {
  inside->clear();
  const double ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0], vy = c[1] - a[1];
  const double det = ux * vy - uy * vx;
  const double x0 = box.left, y0 = box.top;
  const int w = static_cast<int>(box.right - box.left), h = static_cast<int>(box.bottom - box.top);
  RowMapper map(srcRect, a, b, c, box);
  // Colour pixels onto a colour target are copied as they are.
  const bool direct = !mask && (out.bpp == 24 || out.bpp == 32) && (src.bpp == 24 || src.bpp == 32);
  const int srcBytes = src.bpp / 8, outBytes = out.bpp / 8;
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
    map.StartRow(j);
    uint8_t* target = out.Row(j);
    int spanStart = -1;
    // A span of inside pixels ends at the first pixel outside (or past the
    // candidates); a span under the one above it with the same ends joins it.
    auto endSpan = [&](int end) {
      const RECT r{box.left + spanStart, box.top + j, box.left + end, box.top + j + 1};
      RECT* above = nullptr;
      for (auto it = inside->rbegin(); it != inside->rend() && it->bottom >= r.top; ++it)
        if (it->bottom == r.top && it->left == r.left && it->right == r.right) above = &*it;
      if (above)
        above->bottom = r.bottom;
      else
        inside->push_back(r);
      spanStart = -1;
    };
    for (int i = first; i <= last;) {
      bool in = false;
      LONG sx = 0, sy = 0;
      const int n = map.Run(i, last, &in, &sx, &sy);
      if (in) in = sx >= 0 && sy >= 0 && sx < src.width && sy < src.height;
      if (in && mask) {
        const LONG mx = maskAt.x + (sx - std::min(srcRect.left, srcRect.right));
        const LONG my = maskAt.y + (sy - std::min(srcRect.top, srcRect.bottom));
        in = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height && mask->Get(mx, my) != 0;
      }
      if (in) {
        if (direct) {
          const uint8_t* p = src.Row(sy) + static_cast<size_t>(sx) * srcBytes;
          const uint8_t pixel[4] = {p[0], p[1], p[2], 0};
          uint8_t* o = target + static_cast<size_t>(i) * outBytes;
          uint8_t* const end = o + static_cast<size_t>(n) * outBytes;
          if (outBytes == 4)
            for (; o < end; o += 4) std::memcpy(o, pixel, 4);
          else
            for (; o < end; o += 3) std::memcpy(o, pixel, 3);
        } else {
          const uint32_t value =
              src.bpp >= 24 ? src.Get(sx, sy) & 0xFFFFFFu : out.ValueOf(src.ColorOf(src.Get(sx, sy)));
          for (int k = 0; k < n; ++k) out.Set(i + k, j, value);
        }
        if (spanStart < 0) spanStart = i;
      } else if (spanStart >= 0) {
        endSpan(i);
      }
      i += n;
    }
    if (spanStart >= 0) endSpan(last + 1);
  }
}

}  // namespace vx::gdi
