#include "image_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx::pdf {

double TurnedScale(int w, int h, fz_matrix ctm) {
  const double across = std::hypot(ctm.a, ctm.b), down = std::hypot(ctm.c, ctm.d);
  if (!(across > 0) || !(down > 0)) return 1.0;
  const double density = std::max(w / across, h / down);  // image pixels per device pixel
  return std::clamp(kTurnedPixelSteps * density, 1e-3, 1.0);
}

DibRows MapTurned(const fz_pixmap* pix, fz_matrix ctm, fz_irect box, double scale) {
  DibRows out;
  const int bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  const double det = static_cast<double>(ctm.a) * ctm.d - static_cast<double>(ctm.b) * ctm.c;
  if (bw <= 0 || bh <= 0 || pix->w <= 0 || pix->h <= 0 || pix->n < 3 || !(std::fabs(det) > 1e-9)) return out;
  out.w = std::max(1, static_cast<int>(std::ceil(bw * scale)));
  out.h = std::max(1, static_cast<int>(std::ceil(bh * scale)));
  out.stride = (static_cast<size_t>(out.w) * 3 + 3) & ~size_t(3);
  out.bits.resize(out.stride * static_cast<size_t>(out.h));
  const double sx = static_cast<double>(bw) / out.w, sy = static_cast<double>(bh) / out.h;  // device pixels per pixel
  // How far past each side (in the side's own units) a pixel still takes
  // the edge: two pixels and one device pixel, measured across the side.
  const double reach = 2 * std::max(sx, sy) + 1;
  const double mu = reach * std::hypot(ctm.c, ctm.d) / std::fabs(det);
  const double mv = reach * std::hypot(ctm.a, ctm.b) / std::fabs(det);
  // A device point's place across the image's two sides, u and v (inside
  // when both lie in [0, 1)); they step evenly along a row.
  const double du = ctm.d / det * sx, dv = -ctm.b / det * sx;
  const int w = pix->w, h = pix->h, n = pix->n;
  for (int j = 0; j < out.h; ++j) {
    const double py = box.y0 + (j + 0.5) * sy - ctm.f, px = box.x0 + 0.5 * sx - ctm.e;
    double u = (px * ctm.d - py * ctm.c) / det, v = (ctm.a * py - ctm.b * px) / det;
    BYTE* o = out.bits.data() + out.stride * static_cast<size_t>(out.h - 1 - j);
    for (int i = 0; i < out.w; ++i, u += du, v += dv, o += 3) {
      if (u < -mu || u >= 1 + mu || v < -mv || v >= 1 + mv) {
        o[0] = o[1] = o[2] = 255;
        continue;
      }
      const int x = std::clamp(static_cast<int>(std::floor(u * w)), 0, w - 1);
      const int y = std::clamp(static_cast<int>(std::floor(v * h)), 0, h - 1);
      const unsigned char* s = pix->samples + static_cast<ptrdiff_t>(y) * pix->stride + static_cast<ptrdiff_t>(x) * n;
      o[0] = s[2];
      o[1] = s[1];
      o[2] = s[0];
    }
  }
  return out;
}

}  // namespace vx::pdf
