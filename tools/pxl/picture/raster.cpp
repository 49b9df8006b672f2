// Scan conversion: polygon filling at pixel centres and stroke outlines.
#include "raster.h"

#include <algorithm>
#include <numbers>

namespace pxl {

// Turns polygons into pixel coverage, and stroked lines into polygons that can be filled.
// FillPolygons sweeps sorted edges row by row and marks the pixels whose centres fall inside;
// FlattenCubic supplies the line points of curves. StrokePolygons cuts each path with Dashes, then
// emits a rectangle for each segment and separate pieces for joins and caps. Those pieces overlap
// freely, so they pass through AddOriented to wind one way and must be filled with the non-zero
// rule. Mat::Rotate snaps tiny sines and cosines to zero.
Mat Mat::Rotate(double degrees) {
  double r = degrees * std::numbers::pi / 180.0;
  double cs = std::cos(r), sn = std::sin(r);
  // Rounded so that right angles stay exact.
  if (std::fabs(cs) < 1e-12) cs = 0;
  if (std::fabs(sn) < 1e-12) sn = 0;
  // Positive angles turn counterclockwise on the page (whose y axis points
  // down): the x axis turns towards the top of the page.
  return {cs, -sn, sn, cs, 0, 0};
}

namespace {

// A non-horizontal edge stored with y0 < y1; dir keeps the direction it was drawn in, 1 for
// growing y and -1 for falling y, for the winding count.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
};

bool Finite(Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Mask FillPolygons(const std::vector<Polygon>& polys, bool evenOdd, const Rect& limit) {
  Mask out;
  std::vector<Edge> edges;
  double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
  for (const auto& poly : polys) {
    size_t n = poly.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      Pt a = poly[i], b = poly[(i + 1) % n];
      // A NaN or infinite point takes out the two edges that touch it; the rest of the polygon is
      // still filled.
      if (!Finite(a) || !Finite(b)) continue;
      // Keep coordinates in a range where the arithmetic stays exact enough.
      a.x = std::clamp(a.x, -1e7, 1e7), a.y = std::clamp(a.y, -1e7, 1e7);
      b.x = std::clamp(b.x, -1e7, 1e7), b.y = std::clamp(b.y, -1e7, 1e7);
      minx = std::min({minx, a.x, b.x}), maxx = std::max({maxx, a.x, b.x});
      miny = std::min({miny, a.y, b.y}), maxy = std::max({maxy, a.y, b.y});
      // Horizontal edges widen the box but cross no row, and would divide by zero in the slope
      // below.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      else
        edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  if (edges.empty()) return out;
  Rect box{static_cast<int>(std::floor(minx)), static_cast<int>(std::floor(miny)),
           static_cast<int>(std::ceil(maxx)) + 1, static_cast<int>(std::ceil(maxy)) + 1};
  box = box.Intersect(limit);
  if (box.Empty()) return out;
  out.box = box;
  size_t w = static_cast<size_t>(box.x1 - box.x0);
  out.m.assign(w * static_cast<size_t>(box.y1 - box.y0), 0);
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<size_t> active;
  std::vector<std::pair<double, int>> xs;
  size_t next = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    // An edge counts for centres in [y0, y1), so where one edge ends and the next goes on in the
    // same direction, the row is crossed once and not twice. An edge from y 1.0 to 3.5 covers rows
    // 1 and 2.
    double yc = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= yc) active.push_back(next++);
    xs.clear();
    size_t keep = 0;
    for (size_t k = 0; k < active.size(); ++k) {
      const Edge& e = edges[active[k]];
      if (e.y1 <= yc) continue;
      active[keep++] = active[k];
      if (e.y0 > yc) continue;
      double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      xs.push_back({x, e.dir});
    }
    active.resize(keep);
    if (xs.empty()) continue;
    std::sort(xs.begin(), xs.end());
    uint8_t* row = out.m.data() + static_cast<size_t>(y - box.y0) * w;
    int wind = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      wind += evenOdd ? 1 : xs[k].second;
      bool inside = evenOdd ? (wind & 1) : wind != 0;
      if (!inside) continue;
      // Pixels whose centre lies in [xa, xb).
      double xa = xs[k].first, xb = xs[k + 1].first;
      // With xa 2.5 and xb 4.5 this gives pixels 2 and 3: a centre on the left edge is in, one on
      // the right edge is out, so shapes sharing an edge neither overlap nor leave a gap.
      int pa = static_cast<int>(std::ceil(xa - 0.5)), pb = static_cast<int>(std::ceil(xb - 0.5));
      pa = std::max(pa, box.x0), pb = std::min(pb, box.x1);
      for (int x = pa; x < pb; ++x) row[x - box.x0] = 1;
    }
  }
  return out;
}

void FlattenCubic(Pt p0, Pt p1, Pt p2, Pt p3, std::vector<Pt>& out) {
  auto dist = [](Pt a, Pt b) { return std::hypot(b.x - a.x, b.y - a.y); };
  double len = dist(p0, p1) + dist(p1, p2) + dist(p2, p3);
  // About one segment for three pixels of control polygon, within 1 to 128: 30 pixels give 10. At
  // t = 1 the curve ends on p3 itself.
  int n = std::isfinite(len) ? static_cast<int>(std::clamp(std::ceil(len / 3.0), 1.0, 128.0)) : 1;
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

namespace {

Polygon Circle(Pt c, double r) {
  int n = static_cast<int>(std::clamp(std::ceil(r * 2), 8.0, 64.0));
  Polygon p;
  for (int i = 0; i < n; ++i) {
    double t = 2 * std::numbers::pi * i / n;
    p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return p;
}

double SignedArea(const Polygon& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

void AddOriented(std::vector<Polygon>& out, Polygon p) {
  // Pieces wound opposite ways would cancel to zero where they overlap and leave holes under the
  // non-zero rule.
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  out.push_back(std::move(p));
}

// Splits a polyline into its dashes.
std::vector<Polygon> Dashes(const Polygon& line, const StrokeStyle& st, size_t maxPieces, bool& dropped) {
  double total = 0;
  for (double d : st.dash) total += d;
  // A pattern without usable length could keep the cutting loop from advancing, so the line stays
  // whole.
  if (st.dash.empty() || !(total > 0.01) || !std::isfinite(total)) return {line};
  double length = 0;
  for (size_t i = 1; i < line.size(); ++i) length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  // Estimates the cuts before making them: 1000 pixels with a two-entry pattern of total 10 make
  // 200.
  if (!std::isfinite(length) || length / total * st.dash.size() > static_cast<double>(maxPieces)) {
    dropped = true;
    return {line};
  }
  std::vector<Polygon> out;
  size_t k = 0;
  double left = st.dash[0];
  bool on = true;
  // Walks the offset into the pattern. Dashes of 6 on, 4 off with offset 8 use up the 6, then 2 of
  // the gap, so the line starts with 2 of gap left.
  double off = std::fmod(std::max(0.0, st.dashOffset), total);
  while (off > 0) {
    if (off >= left) {
      off -= left;
      k = (k + 1) % st.dash.size();
      left = st.dash[k];
      on = !on;
    } else {
      left -= off;
      off = 0;
    }
  }
  Polygon cur;
  if (on && !line.empty()) cur.push_back(line[0]);
  for (size_t i = 1; i < line.size(); ++i) {
    Pt a = line[i - 1], b = line[i];
    double seg = std::hypot(b.x - a.x, b.y - a.y), pos = 0;
    // What is left of a dash carries over a vertex, so a dash can bend round a corner as one
    // polyline and get a join there.
    while (seg - pos > left) {
      pos += left;
      double t = seg > 0 ? pos / seg : 0;
      Pt p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      if (on) {
        cur.push_back(p);
        out.push_back(std::move(cur));
        cur.clear();
      } else {
        cur = {p};
      }
      on = !on;
      k = (k + 1) % st.dash.size();
      left = st.dash[k];
    }
    left -= seg - pos;
    if (on) cur.push_back(b);
  }
  if (on && cur.size() > 1) out.push_back(std::move(cur));
  return out;
}

}  // namespace

std::vector<Polygon> StrokePolygons(const std::vector<Polygon>& paths, const std::vector<bool>& closed,
                                    const StrokeStyle& st, bool& dashDropped, size_t maxPieces) {
  std::vector<Polygon> out;
  // Widths below one pixel are raised to one, so that a thin line can't slip between pixel
  // centres.
  double hw = std::max(st.width, 1.0) / 2;
  if (!std::isfinite(hw) || hw > 1e7) return out;
  for (size_t pi = 0; pi < paths.size(); ++pi) {
    Polygon line = paths[pi];
    bool isClosed = pi < closed.size() && closed[pi];
    if (isClosed && line.size() > 1) line.push_back(line[0]);
    for (const Polygon& piece : Dashes(line, st, maxPieces, dashDropped)) {
      if (out.size() > maxPieces) return out;
      // A single point draws a dot with round caps.
      if (piece.size() == 1 || (piece.size() == 2 && piece[0].x == piece[1].x && piece[0].y == piece[1].y)) {
        if (st.cap == 1) AddOriented(out, Circle(piece[0], hw));
        continue;
      }
      for (size_t i = 1; i < piece.size(); ++i) {
        Pt a = piece[i - 1], b = piece[i];
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (!(len > 1e-9)) continue;
        double ux = dx / len, uy = dy / len, nx = -uy * hw, ny = ux * hw;
        bool first = i == 1, last = i + 1 == piece.size();
        // A closed, undashed path joins its end to its start and gets no caps; once dashed, its
        // pieces have ends of their own.
        bool openEnds = !(isClosed && st.dash.empty());
        if (st.cap == 2 && openEnds) {
          if (first) a = {a.x - ux * hw, a.y - uy * hw};
          if (last) b = {b.x + ux * hw, b.y + uy * hw};
        }
        AddOriented(out, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
        if (!last || (isClosed && st.dash.empty())) {
          // Join with the next segment.
          Pt c = last ? piece[1] : piece[i + 1];
          Pt v = piece[i];
          double ex = c.x - v.x, ey = c.y - v.y, el = std::hypot(ex, ey);
          if (st.join == 1) {
            AddOriented(out, Circle(v, hw));
          } else if (el > 1e-9 && st.join != 3) {
            double mx = -ey / el * hw, my = ex / el * hw;
            // One triangle lies on the outside of the turn and fills the notch; the other lies on
            // the inside, so no turn direction is needed here.
            AddOriented(out, {v, {v.x + nx, v.y + ny}, {v.x + mx, v.y + my}});
            AddOriented(out, {v, {v.x - nx, v.y - ny}, {v.x - mx, v.y - my}});
            if (st.join == 0) {
              // Miter: the tip where the two outer edges meet, within the limit.
              double cosT = ux * (ex / el) + uy * (ey / el);
              // Distance of the tip from the vertex in half widths, 1 / cos(half the turn): a
              // right angle gives 1.414. A full U-turn gives about a million, so under the default
              // limit it stays a bevel.
              double miter = 1 / std::sqrt(std::max(1e-12, (1 + cosT) / 2));
              if (miter <= st.miterLimit) {
                double bx = (nx + mx), by = (ny + my), bl = std::hypot(bx, by);
                if (bl > 1e-9) {
                  double side = (ux * ey - uy * ex) > 0 ? -1 : 1;
                  Pt tip{v.x + side * bx / bl * hw * miter, v.y + side * by / bl * hw * miter};
                  AddOriented(out, {v, {v.x + side * nx, v.y + side * ny}, tip, {v.x + side * mx, v.y + side * my}});
                }
              }
            }
          }
        }
        if (st.cap == 1 && openEnds) {
          if (first) AddOriented(out, Circle(piece[0], hw));
          if (last) AddOriented(out, Circle(piece.back(), hw));
        }
      }
    }
  }
  return out;
}

}  // namespace pxl
