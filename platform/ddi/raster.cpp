// The engine's own drawing on bitmap surfaces: what a graphics module falls
// back on, and what GDI does for calls a module does not hook.  On a device
// surface (no bits) the engine draws into a temporary bitmap and hands the
// result to the module's DrvBitBlt (with a mask of what it drew) or
// DrvCopyBits.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ddi_internal.h"

namespace vx::ddi {

namespace {

RECTL SurfaceRect(const Surface& s) { return RECTL{0, 0, s.so.sizlBitmap.cx, s.so.sizlBitmap.cy}; }

// Runs `draw` on the surface; a device surface gets a temporary bitmap of
// `bounds` that is then sent to the module.
template <class F>
BOOL OnSurface(SURFOBJ* pso, RECTL bounds, F&& draw) {
  // The callback gets the surface to draw on and the device position of that surface's top left
  // pixel. It works in device coordinates and subtracts the offset at each pixel access. On a
  // surface with bits the offset is zero, so both systems agree; on the temporary bitmap, device
  // pixel (105, 40) with bounds starting at (100, 30) lands at (5, 10).
  Surface* s = SurfaceOf(pso);
  if (!s) return FALSE;
  if (s->so.pvScan0) return draw(*s, POINTL{0, 0}) ? TRUE : FALSE;
  Device* dev = s->device;
  // Trimming first keeps the temporary bitmap no larger than the surface. Bounds that end up empty
  // count as success, since there is nothing to draw.
  bounds = Intersect(bounds, SurfaceRect(*s));
  if (Empty(bounds) || !dev) return TRUE;
  LONG w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  auto tmp = NewBitmap(w, h, s->so.iBitmapFormat, true);
  if (!tmp) return FALSE;
  // One byte per pixel, row after row, with w bytes to a row. It is attached only after the erase
  // below, so that the erase is not taken for drawing.
  std::vector<uint8_t> touched(static_cast<size_t>(w) * h, 0);
  RECTL all{0, 0, w, h};
  EngEraseSurface(&tmp->so, &all, 0xFFFFFFFF);
  tmp->touched = &touched;
  bool ok = draw(*tmp, POINTL{bounds.left, bounds.top});
  // Detached before anything else happens to tmp, because the vector is a local that is destroyed
  // before tmp is.
  tmp->touched = nullptr;
  if (!ok) return FALSE;
  POINTL zero{0, 0};
  XlateObj ident;
  // The temporary bitmap has the surface's own format and already holds device colours, so the
  // translation runs from the device palette to itself.
  ident.Set(dev->palette(), dev->palette());
  // DrvBitBlt is preferred because it can take a mask. In the ROP4 0xAACC the low byte CC copies
  // the source where the mask is 1, and the high byte AA keeps the destination where it is 0, so
  // pixels the callback left alone survive on the device. No clip is passed on: the callback has
  // already clipped what it drew. The two zero points pair tmp's first pixel with the top left of
  // bounds.
  if (s->hooks & HOOK_BITBLT) {
    auto mask = NewBitmap(w, h, BMF_1BPP, true);
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) mask->Set(x, y, touched[static_cast<size_t>(y) * w + x]);
    auto blt = dev->module().Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    return blt(pso, &tmp->so, &mask->so, nullptr, &ident.xo, &bounds, &zero, &zero, nullptr, nullptr, 0xAACC);
  }
  if (s->hooks & HOOK_COPYBITS) {
    auto copy = dev->module().Get<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
    return copy(pso, &tmp->so, nullptr, &ident.xo, &bounds, &zero);
  }
  return TRUE;  // the module takes no pixels: nothing to show
}

// Device pixel -> pixel of the surface drawn on.
struct Target {
  Surface& s;
  POINTL off;
  RECTL rect;  // surface pixels
  bool Map(LONG x, LONG y, int* px, int* py) const {
    LONG sx = x - off.x, sy = y - off.y;
    if (sx < 0 || sy < 0 || sx >= s.so.sizlBitmap.cx || sy >= s.so.sizlBitmap.cy) return false;
    *px = sx;
    *py = sy;
    return true;
  }
};

ULONG PixelMask(const Surface& s) {
  int bpp = s.Bpp();
  // Shifting a 32-bit value by 32 is undefined, so full depth is a case of its own. At 8 bits per
  // pixel the result is 0xFF, at 1 it is 1.
  return bpp >= 32 ? 0xFFFFFFFF : (1u << bpp) - 1;
}

void PlotMix(Surface& s, int x, int y, ULONG v, int r2) {
  // Takes surface coordinates, so callers subtract the offset first. The mask matters for mixes
  // that invert: they set bits above the pixel's depth, which must not reach Set.
  ULONG d = s.Get(x, y);
  s.Set(x, y, Rop2(r2, v, d) & PixelMask(s));
}

// Device rectangles visible through the clip on the target, in device coordinates.
std::vector<RECTL> Visible(CLIPOBJ* pco, const Surface& s, POINTL off, const RECTL& area) {
  // The part of the device that this surface covers. Cutting to it is what lets callers write
  // pixels without a bounds check of their own, as long as they stay inside the returned
  // rectangles.
  RECTL surf{off.x, off.y, off.x + s.so.sizlBitmap.cx, off.y + s.so.sizlBitmap.cy};
  return VisibleRects(pco, Intersect(area, surf));
}

// Fills spans of a flattened path (device pixels) with the brush.
void FillFigures(Surface& s, POINTL off, CLIPOBJ* pco, BrushObj* brush, BRUSHOBJ* pbo, const POINTL* org, MIX mix,
                 const std::vector<std::vector<std::pair<double, double>>>& figs, bool winding) {
  // The starting values are inverted, so after the loop top is still greater than bottom only if
  // there was no point at all.
  double top = 1e18, bottom = -1e18, left = 1e18, right = -1e18;
  for (auto& f : figs)
    for (auto& p : f) {
      top = std::min(top, p.second);
      bottom = std::max(bottom, p.second);
      left = std::min(left, p.first);
      right = std::max(right, p.first);
    }
  if (top > bottom) return;
  // The outer ends are cut off at 1e9 before the cast, because converting a double beyond LONG's
  // range is undefined. The extra 1 gives slack on the exclusive right and bottom sides.
  RECTL area{static_cast<LONG>(std::floor(std::max(left, -1e9))), static_cast<LONG>(std::floor(std::max(top, -1e9))),
             static_cast<LONG>(std::ceil(std::min(right, 1e9))) + 1,
             static_cast<LONG>(std::ceil(std::min(bottom, 1e9))) + 1};
  auto vis = Visible(pco, s, off, area);
  if (vis.empty()) return;
  // A MIX carries two ROP2 codes: the low byte for the foreground, the next byte for the
  // background of a hatch.
  int fore = mix & 0xFF, back = (mix >> 8) & 0xFF;
  // Only rows between the highest and lowest visible rectangle are scanned, so a large figure with
  // a small clip costs little.
  RECTL box = vis[0];
  for (auto& r : vis) {
    box.top = std::min(box.top, r.top);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  std::vector<std::pair<double, int>> xs;
  for (LONG y = box.top; y < box.bottom; ++y) {
    // Each row is sampled along the line through its pixel centres.
    double cy = y + 0.5;
    xs.clear();
    for (auto& f : figs)
      for (size_t i = 0; i < f.size(); ++i) {
        // The modulo joins the last point to the first, so open figures are filled as if closed.
        auto a = f[i], b = f[(i + 1) % f.size()];
        // A horizontal edge adds no crossing, and skipping it also keeps the slope division below
        // from dividing by zero.
        if (a.second == b.second) continue;
        int dir = a.second < b.second ? 1 : -1;
        if (dir < 0) std::swap(a, b);
        // The edge owns its upper end but not its lower one, so a vertex shared by two edges going
        // the same way is counted once. With edges from 0 to 10.5 and from 10.5 to 20, the row at
        // 10.5 crosses only the second.
        if (cy < a.second || cy >= b.second) continue;
        // The edge from (0, 0) to (10, 20) crosses row 5, centre 5.5, at 5.5 * 10 / 20 = 2.75. The
        // direction goes along for the winding count.
        xs.push_back({a.first + (cy - a.second) * (b.first - a.first) / (b.second - a.second), dir});
      }
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // The sum of directions so far is the winding number of the span to the right of crossing i.
      // For two nested squares drawn the same way it runs 1, 2, 1, 0: the winding rule fills the
      // three spans, while the alternate rule fills the first and third and leaves a hole.
      wind += xs[i].second;
      bool in = winding ? wind != 0 : (i % 2 == 0);
      if (!in) continue;
      // A pixel belongs to the span if its centre lies at or right of the left crossing and left
      // of the right one. A crossing at 2.75 gives ceil(2.25) = 3, one at 2.5 gives 2. Both ends
      // round the same way and x1 is exclusive, so spans that meet at a crossing neither overlap
      // nor leave a gap, which matters for mixes such as XOR.
      LONG x0 = static_cast<LONG>(std::ceil(xs[i].first - 0.5)), x1 = static_cast<LONG>(std::ceil(xs[i + 1].first - 0.5));
      for (auto& r : vis) {
        if (y < r.top || y >= r.bottom) continue;
        for (LONG x = std::max(x0, r.left); x < std::min(x1, r.right); ++x) {
          ULONG v = pbo ? pbo->iSolidColor : 0;
          int r2 = fore;
          if (brush && !brush->ValueAt(x, y, org, &v)) {
            if (brush->kind == BrushObj::kHatch) {
              size_t pi = 0;
              (void)pi;
              ULONG bv = 0;
              // Background of a hatch: the background mix with the back colour.
              bv = brush->patternXlate.Xlate(0);
              // With R2_NOP the gaps of the hatch are transparent. The pixel is skipped rather
              // than written back, so it is not handled as drawn.
              if (back == R2_NOP) continue;
              v = bv;
              r2 = back;
            } else {
              continue;
            }
          } else if (brush && brush->kind == BrushObj::kHatch) {
            // ValueAt answers true for both: check which pixel of the hatch this is.
            LONG ox = org ? org->x : 0, oy = org ? org->y : 0;
            // C++'s remainder takes the sign of the dividend, so 8 is added to get an index from 0
            // to 7 left of or above the origin too: an offset of -3 gives 5.
            LONG px = ((x - ox) % 8 + 8) % 8, py = ((y - oy) % 8 + 8) % 8;
            // The pattern is read as 8 by 8 cells of 5 bytes, row by row, and the fifth byte tells
            // which mix applies: 2 selects the background mix, other values keep the foreground
            // mix. Column 5 of row 1 is cell 13, so its mark is byte 69.
            if (brush->engine[(static_cast<size_t>(py) * 8 + px) * 5 + 4] == 2) {
              if (back == R2_NOP) continue;
              r2 = back;
            }
          }
          PlotMix(s, static_cast<int>(x - off.x), static_cast<int>(y - off.y), v, r2);
        }
      }
    }
  }
}

using Poly = std::vector<std::pair<double, double>>;

// Adds a polygon turned to one orientation, so that the pieces of a stroke
// fill as their union under the winding rule.
void AddTurned(std::vector<Poly>& out, Poly p) {
  // The shoelace sum is twice the signed area, and its sign gives the orientation: (0,0), (1,0),
  // (1,1), (0,1) sums to 2 and stays as it is. Without the turn, two overlapping pieces of
  // opposite direction would add up to winding 0 and leave a hole where they overlap.
  double area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    area += a.first * b.second - b.first * a.second;
  }
  if (area < 0) std::reverse(p.begin(), p.end());
  out.push_back(std::move(p));
}

Poly Disc(std::pair<double, double> c, double r) {
  // The number of sides grows with the radius: 8 up to a radius of 4, 20 at radius 10, and 64 from
  // radius 32 on.
  const int n = std::clamp(static_cast<int>(r * 2), 8, 64);
  Poly p;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    p.push_back({c.first + r * std::cos(t), c.second + r * std::sin(t)});
  }
  return p;
}

// A wide stroke as filled polygons: a quadrilateral per segment, the line's
// join at each corner (round, bevel, or miter within the miter limit, else
// bevel) and its cap at each open end (butt: none; square: half a width
// further; round: a half disc).
std::vector<Poly> WideStroke(const std::vector<Poly>& figs, const std::vector<bool>& closed, double width,
                             const LINEATTRS* la) {
  std::vector<Poly> out;
  const double hw = width / 2;
  // Without line attributes the stroke gets round caps and joins. A miter limit below 1 is
  // replaced by 10.
  const ULONG cap = la ? la->iEndCap : ENDCAP_ROUND, join = la ? la->iJoin : JOIN_ROUND;
  const double limit = la && la->eMiterLimit >= 1 ? la->eMiterLimit : 10.0;
  for (size_t f = 0; f < figs.size(); ++f) {
    Poly pts;
    // Repeated neighbouring points are dropped, because dirOf divides by the segment length and a
    // zero length would give no direction.
    for (const auto& p : figs[f])
      if (pts.empty() || p != pts.back()) pts.push_back(p);
    const bool isClosed = closed[f] && pts.size() > 2;
    // The segment loop wraps round to the first point by itself, so a repeated start point at the
    // end would make a segment of length zero.
    if (isClosed && pts.front() == pts.back()) pts.pop_back();
    if (pts.empty()) continue;
    if (pts.size() == 1) {
      // A dot: what its caps make of it.
      auto p = pts[0];
      // A butt cap adds nothing, so a single point with butt caps draws nothing. The square has no
      // direction to follow and lies along the axes.
      if (cap == ENDCAP_ROUND) AddTurned(out, Disc(p, hw));
      if (cap == ENDCAP_SQUARE)
        AddTurned(out, {{p.first - hw, p.second - hw}, {p.first + hw, p.second - hw}, {p.first + hw, p.second + hw},
                        {p.first - hw, p.second + hw}});
      continue;
    }
    // A closed figure of 4 points has 4 segments, an open one 3.
    const size_t segs = isClosed ? pts.size() : pts.size() - 1;
    // Unit direction of segment i. It relies on neighbouring points being different, which the
    // filtering above ensures.
    auto dirOf = [&](size_t i) {
      auto a = pts[i % pts.size()], b = pts[(i + 1) % pts.size()];
      double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
      return std::pair<double, double>{dx / len, dy / len};
    };
    for (size_t i = 0; i < segs; ++i) {
      auto a = pts[i], b = pts[(i + 1) % pts.size()];
      auto [ux, uy] = dirOf(i);
      // The segment's direction turned by a right angle and scaled to half the width; adding and
      // subtracting it gives the two long sides of the quadrilateral.
      const double nx = -uy * hw, ny = ux * hw;
      // Only the two outer ends of an open figure are pushed out. Inner ends stay on the corner,
      // where the join takes over.
      if (!isClosed && cap == ENDCAP_SQUARE) {
        if (i == 0) a = {a.first - ux * hw, a.second - uy * hw};
        if (i + 1 == segs) b = {b.first + ux * hw, b.second + uy * hw};
      }
      AddTurned(out, {{a.first + nx, a.second + ny}, {b.first + nx, b.second + ny}, {b.first - nx, b.second - ny},
                      {a.first - nx, a.second - ny}});
    }
    // Whole discs are added; the inner half falls on the stroke itself and disappears in the
    // union.
    if (!isClosed && cap == ENDCAP_ROUND) {
      AddTurned(out, Disc(pts.front(), hw));
      AddTurned(out, Disc(pts.back(), hw));
    }
    // Joins at the corners between segment i - 1 and segment i.
    for (size_t i = isClosed ? 0 : 1; i < segs; ++i) {
      auto v = pts[i];
      auto [ux, uy] = dirOf((i + segs - 1) % segs);
      auto [ex, ey] = dirOf(i);
      if (join == JOIN_ROUND) {
        AddTurned(out, Disc(v, hw));
        continue;
      }
      const double cross = ux * ey - uy * ex;
      // Parallel segments leave no wedge to fill: going straight on, the two outer points
      // coincide, and turning straight back, they lie opposite each other with the corner between
      // them.
      if (std::fabs(cross) < 1e-12) continue;
      const double side = cross > 0 ? -1 : 1;  // the outer side of the turn
      // p1 and p2 are the outer corners of the two quadrilaterals at v; the gap between them is
      // what the join fills. With directions (1, 0) then (0, 1), v at (0, 0) and hw 2, cross is 1,
      // side is -1, and the points are (0, -2) and (2, 0).
      std::pair<double, double> p1{v.first - side * uy * hw, v.second + side * ux * hw};
      std::pair<double, double> p2{v.first - side * ey * hw, v.second + side * ex * hw};
      // Miter length over line width, which is one over the cosine of half the turning angle. A
      // right angle gives 1.414; the sharper the corner, the larger the ratio. The lower bound
      // keeps the root from reaching zero when the line nearly turns back on itself.
      const double ratio = 1 / std::sqrt(std::max(1e-12, (1 + ux * ex + uy * ey) / 2));
      if (join == JOIN_MITER && ratio <= limit) {
        double bx = p1.first + p2.first - 2 * v.first, by = p1.second + p2.second - 2 * v.second;
        const double bl = std::hypot(bx, by);
        if (bl > 1e-12) {
          // The tip lies on the bisector of p1 and p2, hw * ratio away from the corner. In the
          // right angle example above that is 2 * 1.414 along (0.707, -0.707), which gives (2,
          // -2).
          std::pair<double, double> tip{v.first + bx / bl * hw * ratio, v.second + by / bl * hw * ratio};
          AddTurned(out, {v, p1, tip, p2});
          continue;
        }
      }
      AddTurned(out, {v, p1, p2});
    }
  }
  return out;
}

// A one-pixel line, the end point excluded.
void CosmeticLine(Surface& s, POINTL off, const std::vector<RECTL>& vis, LONG x0, LONG y0, LONG x1, LONG y1, ULONG v,
                  int r2) {
  // Bresenham's line with one error term for all directions; dy is kept negative so that both step
  // tests use the same err.
  LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  LONG err = dx + dy, x = x0, y = y0;
  // The test comes before the plot, so the end point is left out and a line of length zero draws
  // nothing. The guard bounds the walk at 2^24 steps.
  for (int guard = 0; guard < 1 << 24 && !(x == x1 && y == y1); ++guard) {
    // Stops at the first rectangle that holds the pixel, so it is mixed once even if rectangles
    // overlap; a second XOR would undo the first.
    for (auto& r : vis)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        PlotMix(s, static_cast<int>(x - off.x), static_cast<int>(y - off.y), v, r2);
        break;
      }
    // Both steps may happen in one round, which makes a diagonal move. From (0, 0) to (4, 2) err
    // starts at 2, and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
    LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

RECTL PathArea(PATHOBJ* ppo, double pad) {
  // Path bounds are in sixteenths of a pixel: an xLeft of 40 is 2.5, which with no padding gives 2
  // - 1 = 1. The margins leave room for rounding, and one more pixel on the right and bottom
  // because those sides are exclusive.
  RECTFX b = PathOf(ppo)->Bounds();
  return RECTL{static_cast<LONG>(std::floor(b.xLeft / 16.0 - pad)) - 1, static_cast<LONG>(std::floor(b.yTop / 16.0 - pad)) - 1,
               static_cast<LONG>(std::ceil(b.xRight / 16.0 + pad)) + 2,
               static_cast<LONG>(std::ceil(b.yBottom / 16.0 + pad)) + 2};
}

double StrokeWidth(XFORMOBJ* pxo, LINEATTRS* la) {
  // Cosmetic lines and calls without attributes are one pixel wide, whatever the transform.
  if (!la || !(la->fl & LA_GEOMETRIC)) return 1.0;
  double w = la->elWidth.e;
  if (pxo) {
    const double* m = reinterpret_cast<XformObj*>(pxo)->m;
    // The root of the determinant is the transform's mean scale, so a stretch of 2 by 8 widens the
    // pen by 4 in all directions. Rotation leaves it unchanged, and the absolute value covers
    // mirroring.
    w *= std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
  }
  return std::max(w, 1.0);
}

// Cuts figures into the dashes of a line style (lengths in device pixels, on first).
std::vector<std::vector<std::pair<double, double>>> Dashes(const std::vector<std::vector<std::pair<double, double>>>& figs,
                                                           std::vector<bool>* closed, const std::vector<double>& style,
                                                           bool startGap) {
  std::vector<std::vector<std::pair<double, double>>> out;
  double total = 0;
  for (double d : style) total += d;
  // A style without any length could not advance along the line, so the figures stay solid and
  // their closed flags are kept.
  if (total <= 0) return figs;
  for (size_t f = 0; f < figs.size(); ++f) {
    auto pts = figs[f];
    // The closing segment is made explicit, since the loop below walks only between neighbouring
    // points.
    if ((*closed)[f] && pts.size() > 2) pts.push_back(pts.front());
    size_t idx = 0;
    // The style starts afresh for each figure but runs on across that figure's corners.
    double left = style[0];
    bool on = !startGap;
    if (on) out.push_back({pts.empty() ? std::pair<double, double>{0, 0} : pts[0]});
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      auto a = pts[i], b = pts[i + 1];
      double len = std::hypot(b.first - a.first, b.second - a.second), pos = 0;
      int guard = 0;
      // Cuts the segment wherever the current dash or gap ends. With the style {3, 2} and a length
      // of 7, the pieces are 0 to 3 on, 3 to 5 off and 5 to 7 on, and 1 unit of the last dash is
      // left for the next segment.
      while (len - pos > left && ++guard < 100000) {
        pos += left;
        double t = pos / len;
        std::pair<double, double> p{a.first + t * (b.first - a.first), a.second + t * (b.second - a.second)};
        if (on) out.back().push_back(p);
        // On and off flip apart from the style index, so with an odd number of entries the roles
        // swap on each pass: {3} gives 3 on and 3 off.
        on = !on;
        if (on) out.push_back({p});
        idx = (idx + 1) % style.size();
        // An entry of zero still moves forward a little, so the loop makes progress.
        left = std::max(style[idx], 0.01);
      }
      left -= len - pos;
      // A dash that goes round a corner keeps the corner point, so a wide stroke gets a join
      // there.
      if (on) out.back().push_back(b);
    }
  }
  // Each dash is an open figure, so a wide stroke puts caps on both its ends. The flags must match
  // the new list, as callers index both together.
  closed->assign(out.size(), false);
  return out;
}

BOOL Stroke(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* org, LINEATTRS* la,
            MIX mix) {
  if (!ppo || !pbo) return FALSE;
  double width = StrokeWidth(pxo, la);
  std::vector<bool> closed;
  auto figs = PathOf(ppo)->Flatten(&closed);
  // Styles with more than 64 entries are ignored and the line is drawn solid.
  if (la && la->cstyle > 0 && la->cstyle <= 64 && la->pstyle) {
    // Geometric styles are in world units; cosmetic ones in style steps of a pixel.
    double scale = 1;
    if ((la->fl & LA_GEOMETRIC) && pxo) {
      const double* m = reinterpret_cast<XformObj*>(pxo)->m;
      scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
    }
    // Each style entry is a union: geometric lines read the float member, cosmetic ones the
    // integer. The scale stays 1 unless the line is geometric and has a transform.
    std::vector<double> style;
    for (ULONG i = 0; i < la->cstyle; ++i)
      style.push_back(((la->fl & LA_GEOMETRIC) ? la->pstyle[i].e : static_cast<double>(la->pstyle[i].l)) * scale);
    figs = Dashes(figs, &closed, style, (la->fl & LA_STARTGAP) != 0);
  }
  return OnSurface(pso, PathArea(ppo, width), [&](Surface& s, POINTL off) {
    if (width <= 1.0) {
      // Practically unlimited, so only the clip and the surface bound the line.
      auto vis = Visible(pco, s, off, RECTL{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
      ULONG v = pbo->iSolidColor;
      BrushObj* b = BrushOf(pbo);
      // A brush with no solid colour is sampled once at (0, 0), so a thin line has one colour
      // along its whole length.
      if (b && v == 0xFFFFFFFF) b->ValueAt(0, 0, org, &v);
      for (size_t f = 0; f < figs.size(); ++f) {
        auto pts = figs[f];
        if (closed[f] && pts.size() > 1) pts.push_back(pts.front());
        // Each piece leaves out its end point and the next one starts there, so corners are
        // plotted once and XOR lines have no holes at them. The last point of an open figure is
        // not drawn.
        for (size_t i = 0; i + 1 < pts.size(); ++i)
          CosmeticLine(s, off, vis, std::lround(pts[i].first), std::lround(pts[i].second), std::lround(pts[i + 1].first),
                       std::lround(pts[i + 1].second), v, mix & 0xFF);
      }
      return true;
    }
    // The pieces overlap at joins and caps, so the winding rule is needed here; the alternate rule
    // would punch holes in the overlaps.
    FillFigures(s, off, pco, BrushOf(pbo), pbo, org, mix, WideStroke(figs, closed, width, la), true);
    return true;
  });
}

ULONG SourcePixel(const Surface& src, LONG x, LONG y, XLATEOBJ* pxlo) {
  // Positions outside the source repeat its nearest edge pixel. The surface must have at least one
  // pixel, or the clamp has no valid range.
  x = std::clamp<LONG>(x, 0, src.so.sizlBitmap.cx - 1);
  y = std::clamp<LONG>(y, 0, src.so.sizlBitmap.cy - 1);
  ULONG v = src.Get(static_cast<int>(x), static_cast<int>(y));
  return pxlo ? XLATEOBJ_iXlate(pxlo, v) : v;
}

BOOL Blt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, const RECTL& dst,
         const RECTL* srcRect, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  // The low byte of a ROP4 applies where the mask is 1 or there is no mask, the high byte where
  // the mask is 0.
  uint8_t fg = rop4 & 0xFF, bg = (rop4 >> 8) & 0xFF;
  bool needSrc = RopUsesSource(fg) || RopUsesSource(bg);
  Surface* src = needSrc ? SurfaceOf(psoSrc) : nullptr;
  // A source is demanded only if one of the two operations reads it, so pattern fills work without
  // one. Its pixels are read directly, so a source without bits fails here.
  if (needSrc && (!src || !src->so.pvScan0)) return FALSE;
  Surface* mask = SurfaceOf(psoMask);
  // dst may run right to left or bottom to top, which asks for a mirrored copy. d is the same area
  // in normal order, used for clipping and for finding the mask pixel.
  RECTL d{std::min(dst.left, dst.right), std::min(dst.top, dst.bottom), std::max(dst.left, dst.right),
          std::max(dst.top, dst.bottom)};
  BrushObj* brush = BrushOf(pbo);
  return OnSurface(psoTrg, d, [&](Surface& s, POINTL off) {
    auto vis = Visible(pco, s, off, d);
    double dw = static_cast<double>(dst.right - dst.left), dh = static_cast<double>(dst.bottom - dst.top);
    for (auto& r : vis)
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
          ULONG sv = 0;
          if (needSrc) {
            // Maps the pixel centre back into the source. Stretching 2 pixels to 4, x = 1 gives
            // 0.375 * 2 = 0.75, so source pixel 0, and x = 2 gives 1.25, so pixel 1. The signed
            // width does the mirroring: with left 10 and right 0, x = 0 gives 0.95, near the far
            // end of the source. At equal sizes the half keeps the result in the middle of a
            // pixel, away from rounding trouble.
            double fx = (x + 0.5 - dst.left) / (dw ? dw : 1), fy = (y + 0.5 - dst.top) / (dh ? dh : 1);
            LONG sx = static_cast<LONG>(std::floor(srcRect->left + fx * (srcRect->right - srcRect->left)));
            LONG sy = static_cast<LONG>(std::floor(srcRect->top + fy * (srcRect->bottom - srcRect->top)));
            sv = SourcePixel(*src, sx, sy, pxlo);
          }
          ULONG pv = pbo ? pbo->iSolidColor : 0;
          // The brush overwrites the solid colour where it has a value; where it has none, the
          // pixel takes entry 1 of the brush's translation.
          if (brush && !brush->ValueAt(x, y, pptlBrush, &pv)) pv = brush->patternXlate.Xlate(1);
          uint8_t rop = fg;
          if (mask) {
            LONG mx = x - d.left + (pptlMask ? pptlMask->x : 0), my = y - d.top + (pptlMask ? pptlMask->y : 0);
            // Positions outside the mask count as 0 and so take the background operation.
            bool on = mx >= 0 && my >= 0 && mx < mask->so.sizlBitmap.cx && my < mask->so.sizlBitmap.cy &&
                      mask->Get(static_cast<int>(mx), static_cast<int>(my));
            rop = on ? fg : bg;
          }
          int px = static_cast<int>(x - off.x), py = static_cast<int>(y - off.y);
          // 0xAA leaves the destination alone. Skipping the write, instead of storing the same
          // value, keeps the pixel out of the record of drawn pixels when the target is a device.
          if (rop == 0xAA) continue;  // destination unchanged
          ULONG dv = s.Get(px, py);
          s.Set(px, py, Rop3(rop, pv, sv, dv) & PixelMask(s));
        }
    return true;
  });
}

}  // namespace

}  // namespace vx::ddi

using namespace vx::ddi;

BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  if (!psoTrg || !prclTrg) return FALSE;
  POINTL sp = pptlSrc ? *pptlSrc : POINTL{0, 0};
  // The source rectangle gets the size of the target, so the stretching code copies pixel for
  // pixel: 3 pixels in, with a width of 10, it computes 3.5 and takes source pixel 3.
  RECTL src{sp.x, sp.y, sp.x + (prclTrg->right - prclTrg->left), sp.y + (prclTrg->bottom - prclTrg->top)};
  return Blt(psoTrg, psoSrc, psoMask, pco, pxlo, *prclTrg, &src, pptlMask, pbo, pptlBrush, rop4);
}

BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  // Both bytes are CC, a plain source copy, so the result does not depend on a mask.
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG) {
  if (!psoDest || !prclDest || !prclSrc) return FALSE;
  // With a mask only the pixels it marks are copied and the rest stay; without one everything is.
  return Blt(psoDest, psoSrc, psoMask, pco, pxlo, *prclDest, prclSrc, pptlMask, nullptr, nullptr,
             psoMask ? 0xAACC : 0xCCCC);
}

BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG,
                               BRUSHOBJ* pbo, DWORD rop4) {
  if (!psoDest || !prclDest || !prclSrc) return FALSE;
  return Blt(psoDest, psoSrc, psoMask, pco, pxlo, *prclDest, prclSrc, pptlMask, pbo, nullptr, rop4);
}

BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (!pso || !pbo) return FALSE;
  RECTL area = pco ? pco->rclBounds : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  std::vector<std::vector<std::pair<double, double>>> figs;
  // Each visible rectangle becomes a four-point figure. Its edges lie on whole numbers, so the
  // fill covers left to right - 1 and top to bottom - 1 exactly. All run in the same direction,
  // which the winding rule below turns into their union.
  for (const RECTL& r : VisibleRects(pco, area))
    figs.push_back({{double(r.left), double(r.top)}, {double(r.right), double(r.top)}, {double(r.right), double(r.bottom)},
                    {double(r.left), double(r.bottom)}});
  return OnSurface(pso, area, [&](Surface& s, POINTL off) {
    FillFigures(s, off, pco, BrushOf(pbo), pbo, pptlBrushOrg, mix, figs, true);
    return true;
  });
}

BOOL APIENTRY EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*,
                        MIX mix) {
  if (!pso || !pbo) return FALSE;
  // The 1 added to the larger ends makes the exclusive sides take in the last row and column;
  // without it a horizontal line would have an empty area and not be drawn.
  RECTL area{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  return OnSurface(pso, area, [&](Surface& s, POINTL off) {
    auto vis = Visible(pco, s, off, area);
    CosmeticLine(s, off, vis, x1, y1, x2, y2, pbo->iSolidColor, mix & 0xFF);
    return true;
  });
}

BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  return Stroke(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  if (!pso || !ppo || !pbo) return FALSE;
  auto figs = PathOf(ppo)->Flatten();
  return OnSurface(pso, PathArea(ppo, 0), [&](Surface& s, POINTL off) {
    // Without FP_WINDINGMODE the alternate rule applies, and overlapping parts of the path become
    // holes.
    FillFigures(s, off, pco, BrushOf(pbo), pbo, pptlBrushOrg, mix, figs, (flOptions & FP_WINDINGMODE) != 0);
    return true;
  });
}

BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  // The fill goes first so that the outline lies on top of it. If it fails, the outline is not
  // drawn. Either brush may be null to leave out its part.
  if (pboFill && !EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions)) return FALSE;
  // mixFill is for the interior only; the outline is copied with R2_COPYPEN in both foreground and
  // background.
  return pboStroke ? Stroke(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, R2_COPYPEN | (R2_COPYPEN << 8))
                   : TRUE;
}

BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (!pso || !pstro || !pfo || !pboFore) return FALSE;
  RECTL area = pstro->rclBkGround;
  if (prclOpaque) area = RECTL{std::min(area.left, prclOpaque->left), std::min(area.top, prclOpaque->top),
                               std::max(area.right, prclOpaque->right), std::max(area.bottom, prclOpaque->bottom)};
  // Glyph boxes may reach past the background box.
  area.left -= 64;
  area.top -= 64;
  area.right += 64;
  area.bottom += 64;
  return OnSurface(pso, area, [&](Surface& s, POINTL off) {
    // The background rectangle must come before the glyphs, which are drawn over it. It is stored
    // directly, without the mix.
    if (prclOpaque && pboOpaque) {
      for (auto& r : Visible(pco, s, off, *prclOpaque))
        for (LONG y = r.top; y < r.bottom; ++y)
          for (LONG x = r.left; x < r.right; ++x)
            s.Set(static_cast<int>(x - off.x), static_cast<int>(y - off.y), pboOpaque->iSolidColor);
    }
    ULONG v = pboFore->iSolidColor;
    // Glyph dots are clipped to the widened area too, so a dot beyond the margin is dropped.
    auto vis = Visible(pco, s, off, area);
    // Takes device coordinates and does the clipping itself, so glyph code can pass any position.
    // It returns after the first matching rectangle, so a dot is mixed once. A foreground mix of 0
    // is taken as a plain copy.
    auto plot = [&](LONG x, LONG y) {
      for (auto& r : vis)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
          PlotMix(s, static_cast<int>(x - off.x), static_cast<int>(y - off.y), v, mix & 0xFF ? mix & 0xFF : R2_COPYPEN);
          return;
        }
    };
    // Rewinds the string, so that the glyphs are enumerated from the first one.
    STROBJ_vEnumStart(pstro);
    ULONG n = 0;
    GLYPHPOS* gp = nullptr;
    bool more = true;
    while (more) {
      // Glyphs come in batches, and a false return still delivers the last one. That is why the
      // batch is drawn before the loop tests the result.
      more = STROBJ_bEnum(pstro, &n, &gp);
      for (ULONG i = 0; i < n; ++i) {
        // Glyphs without a bitmap are skipped.
        if (!gp[i].pgdf || !gp[i].pgdf->pgb) continue;
        GLYPHBITS* gb = gp[i].pgdf->pgb;
        // The glyph's position is its reference point on the baseline; ptlOrigin leads from there
        // to the top left of the bitmap.
        LONG bx = gp[i].ptl.x + gb->ptlOrigin.x, by = gp[i].ptl.y + gb->ptlOrigin.y;
        // Rows are padded to whole bytes, so a glyph 13 pixels wide takes 2 bytes per row. The
        // leftmost pixel is the highest bit: x = 10 is bit 0x20 of the row's second byte.
        LONG row = (gb->sizlBitmap.cx + 7) / 8;
        for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
          for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
            if (gb->aj[y * row + x / 8] & (0x80 >> (x & 7))) plot(bx + x, by + y);
      }
    }
    // The extra rectangles are a list ended by one that is all zeros, and they are drawn in the
    // text's own colour and mix.
    for (RECTL* e = prclExtra; e && !(e->left == 0 && e->top == 0 && e->right == 0 && e->bottom == 0); ++e)
      for (LONG y = e->top; y < e->bottom; ++y)
        for (LONG x = e->left; x < e->right; ++x) plot(x, y);
    (void)pptlOrg;
    return true;
  });
}

BOOL APIENTRY EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                              PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL*, ULONG ulMode) {
  if (!psoDest || !pVertex || !pMesh || !prclExtents) return FALSE;
  // Vertex colours have 16 bits per channel, so dividing by 256 brings them to 8: 0xFF00 becomes
  // 255. The clamp guards the conversion to BYTE.
  auto color = [&](double r, double g, double b) {
    COLORREF c = RGB(static_cast<BYTE>(std::clamp(r / 256.0, 0.0, 255.0)), static_cast<BYTE>(std::clamp(g / 256.0, 0.0, 255.0)),
                     static_cast<BYTE>(std::clamp(b / 256.0, 0.0, 255.0)));
    return pxlo ? XLATEOBJ_iXlate(pxlo, c) : c;
  };
  return OnSurface(psoDest, *prclExtents, [&](Surface& s, POINTL off) {
    // Does no clipping, so it may be called only for pixels inside the rectangles from Visible.
    auto put = [&](LONG x, LONG y, ULONG v) { s.Set(static_cast<int>(x - off.x), static_cast<int>(y - off.y), v); };
    if (ulMode == GRADIENT_FILL_TRIANGLE) {
      auto* tri = static_cast<GRADIENT_TRIANGLE*>(pMesh);
      for (ULONG m = 0; m < nMesh; ++m) {
        // A bad index ends the whole call. On a device surface nothing is sent then, since
        // OnSurface stops at a failed callback; on a bitmap the triangles already drawn remain.
        if (tri[m].Vertex1 >= nVertex || tri[m].Vertex2 >= nVertex || tri[m].Vertex3 >= nVertex) return false;
        const TRIVERTEX &a = pVertex[tri[m].Vertex1], &b = pVertex[tri[m].Vertex2], &c = pVertex[tri[m].Vertex3];
        // Twice the signed area. Zero means the three points lie on one line, and the weights
        // below could not be computed.
        double det = double(b.y - c.y) * (a.x - c.x) + double(c.x - b.x) * (a.y - c.y);
        if (det == 0) continue;
        LONG l = std::min({a.x, b.x, c.x}), t = std::min({a.y, b.y, c.y});
        LONG r = std::max({a.x, b.x, c.x}), btm = std::max({a.y, b.y, c.y});
        RECTL box = Intersect(RECTL{l, t, r + 1, btm + 1}, *prclExtents);
        if (Empty(box)) continue;
        // Only the visible parts of the triangle's box are walked.
        for (const RECTL& v : Visible(pco, s, off, box))
          for (LONG y = v.top; y < v.bottom; ++y)
            for (LONG x = v.left; x < v.right; ++x) {
              double px = x + 0.5, py = y + 0.5;
              // Weights of the three corners at the pixel centre, adding up to 1. For a (0, 0), b
              // (10, 0), c (0, 10), det is 100 and pixel (2, 3) gets 0.4, 0.25 and 0.35. Dividing
              // by the signed det makes this work for either order of the corners.
              double w1 = (double(b.y - c.y) * (px - c.x) + double(c.x - b.x) * (py - c.y)) / det;
              double w2 = (double(c.y - a.y) * (px - c.x) + double(a.x - c.x) * (py - c.y)) / det;
              double w3 = 1 - w1 - w2;
              // A negative weight means the centre is outside the triangle. Zero counts as inside,
              // so a centre on an edge shared by two triangles is painted by both and the later
              // one stays.
              if (w1 < 0 || w2 < 0 || w3 < 0) continue;
              put(x, y, color(w1 * a.Red + w2 * b.Red + w3 * c.Red, w1 * a.Green + w2 * b.Green + w3 * c.Green,
                              w1 * a.Blue + w2 * b.Blue + w3 * c.Blue));
            }
      }
      return true;
    }
    auto* rects = static_cast<GRADIENT_RECT*>(pMesh);
    bool vertical = ulMode == GRADIENT_FILL_RECT_V;
    for (ULONG m = 0; m < nMesh; ++m) {
      if (rects[m].UpperLeft >= nVertex || rects[m].LowerRight >= nVertex) return false;
      const TRIVERTEX &a = pVertex[rects[m].UpperLeft], &b = pVertex[rects[m].LowerRight];
      RECTL box = Intersect(RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                            *prclExtents);
      if (Empty(box)) continue;
      // The span keeps its sign, so the colour runs from the UpperLeft vertex to the LowerRight
      // one even if their positions are swapped. From 10 down to 0, x = 0 gives -9.5 / -10 = 0.95,
      // close to the second colour.
      double span = vertical ? double(b.y - a.y) : double(b.x - a.x);
      for (const RECTL& v : Visible(pco, s, off, box))
        for (LONG y = v.top; y < v.bottom; ++y)
          for (LONG x = v.left; x < v.right; ++x) {
            double t = span ? ((vertical ? y - a.y : x - a.x) + 0.5) / span : 0;
            t = std::clamp(t, 0.0, 1.0);
            put(x, y, color(a.Red + t * (b.Red - a.Red), a.Green + t * (b.Green - a.Green), a.Blue + t * (b.Blue - a.Blue)));
          }
    }
    return true;
  });
}

BOOL APIENTRY EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                            RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  Surface* src = SurfaceOf(psoSrc);
  if (!psoDest || !src || !src->so.pvScan0 || !prclDest || !prclSrc || !pBlendObj) return FALSE;
  const BLENDFUNCTION& bf = pBlendObj->BlendFunction;
  auto* x = reinterpret_cast<XlateObj*>(pxlo);
  Surface* dstSurf = SurfaceOf(psoDest);
  // Blending needs real colours, so destination pixels are converted through a palette and back:
  // the device's own if there is one, else the target side of the translation.
  Palette devPal = dstSurf && dstSurf->device ? dstSurf->device->palette() : (x ? x->dst : Palette{});
  RECTL d = *prclDest;
  return OnSurface(psoDest, d, [&](Surface& s, POINTL off) {
    auto vis = Visible(pco, s, off, d);
    double dw = d.right - d.left, dh = d.bottom - d.top;
    for (auto& r : vis)
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG xx = r.left; xx < r.right; ++xx) {
          LONG sx = static_cast<LONG>(prclSrc->left + (xx + 0.5 - d.left) / dw * (prclSrc->right - prclSrc->left));
          LONG sy = static_cast<LONG>(prclSrc->top + (y + 0.5 - d.top) / dh * (prclSrc->bottom - prclSrc->top));
          sx = std::clamp<LONG>(sx, 0, src->so.sizlBitmap.cx - 1);
          sy = std::clamp<LONG>(sy, 0, src->so.sizlBitmap.cy - 1);
          ULONG raw = src->Get(static_cast<int>(sx), static_cast<int>(sy));
          // The constant alpha and the pixel's own alpha multiply: 128 and 128 give about 0.502 *
          // 0.502 = 0.25. Only 32-bit sources carry a pixel alpha, in their top byte.
          double a = bf.SourceConstantAlpha / 255.0;
          if ((bf.AlphaFormat & AC_SRC_ALPHA) && src->Bpp() == 32) a *= (raw >> 24) / 255.0;
          COLORREF sc = x ? x->src.ToColorRef(raw) : raw & 0xFFFFFF;
          // A pixel with nothing to add leaves the destination as it is
          // (and untouched, when the engine draws for a device).
          if (a <= 0.0 && (!(bf.AlphaFormat & AC_SRC_ALPHA) || (sc & 0xFFFFFF) == 0)) continue;
          int px = static_cast<int>(xx - off.x), py = static_cast<int>(y - off.y);
          COLORREF dc = devPal.ToColorRef(s.Get(px, py));
          bool premultiplied = (bf.AlphaFormat & AC_SRC_ALPHA) != 0;
          auto mixc = [&](int sv, int dv) {
            // With AC_SRC_ALPHA the source colour is already multiplied by its pixel alpha, so
            // only the constant alpha is applied to it, while the destination is still weighted by
            // the full 1 - a. A source of 128 with pixel alpha 128 and constant alpha 255 over 200
            // gives 128 + 99.6, and the 0.5 rounds it to 228.
            double sOut = premultiplied ? sv * (bf.SourceConstantAlpha / 255.0) : sv * a;
            return static_cast<BYTE>(std::clamp(sOut + dv * (1 - a) + 0.5, 0.0, 255.0));
          };
          COLORREF out = RGB(mixc(GetRValue(sc), GetRValue(dc)), mixc(GetGValue(sc), GetGValue(dc)),
                             mixc(GetBValue(sc), GetBValue(dc)));
          s.Set(px, py, devPal.FromColorRef(out));
        }
    return true;
  });
}
