// Scan conversion for the renderer: polygons to coverage masks, strokes to
// polygons, and the affine matrices of the user space.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace pxl {

struct Pt {
  double x = 0, y = 0;
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Mat {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Pt Apply(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Pt ApplyVector(Pt p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // (*this * m)(p) == this->Apply(m.Apply(p))
  Mat operator*(const Mat& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
            b * m.e + d * m.f + f};
  }
  double Det() const { return a * d - b * c; }
  bool Invert(Mat& out) const {
    double det = Det();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    out = {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
    return true;
  }
  static Mat Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Mat Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  static Mat Rotate(double degrees);
};

struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  Rect Intersect(const Rect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Coverage of one drawing operation over the rectangle `box`.
struct Mask {
  Rect box;
  std::vector<uint8_t> m;  // (box.x1 - box.x0) * (box.y1 - box.y0), 1 = covered
  bool At(int x, int y) const {
    return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1 &&
           m[static_cast<size_t>(y - box.y0) * (box.x1 - box.x0) + (x - box.x0)];
  }
};

using Polygon = std::vector<Pt>;

// Fills the polygons (each closed implicitly) with the non-zero or even-odd
// rule, sampling pixel centres, within `limit`.
Mask FillPolygons(const std::vector<Polygon>& polys, bool evenOdd, const Rect& limit);

struct StrokeStyle {
  double width = 1;  // device pixels
  int cap = 0;       // 0 butt, 1 round, 2 square, 3 triangle
  int join = 0;      // 0 miter, 1 round, 2 bevel, 3 none
  double miterLimit = 10;
  std::vector<double> dash;  // device pixels, on/off pairs
  double dashOffset = 0;
};

// Polygons of a stroked path (device coordinates), all wound the same way so
// that they fill as one with the non-zero rule.  `maxPieces` bounds the work
// (a dash pattern too fine for it is drawn solid and `dashDropped` is set).
std::vector<Polygon> StrokePolygons(const std::vector<Polygon>& paths, const std::vector<bool>& closed,
                                    const StrokeStyle& st, bool& dashDropped, size_t maxPieces = 200000);

// Points of a cubic curve after `p0` (excluding p0), flattened in device space.
void FlattenCubic(Pt p0, Pt p1, Pt p2, Pt p3, std::vector<Pt>& out);

}  // namespace pxl
