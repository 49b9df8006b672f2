// Lines, shapes, paths, rectangle helpers, edges and icons.
#include <algorithm>
#include <cmath>
#include <functional>

#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "winerror.h"

namespace vx::gdi {

namespace {

// Reads the DC's own pen colour at draw time when the pen is flagged dcPen, so a later change of
// that colour shows without selecting the pen again. The pen is dereferenced unchecked; callers
// test PenVisible first.
COLORREF PenColor(Dc& dc) {
  const Pen& p = *dc.st.pen;
  return p.dcPen ? dc.st.dcPenColor : p.color;
}

// Widths 0 and 1 are one pixel at any scale. Wider pens scale by ScaleX in both directions and
// stay within 1 to 256: width 3 at scale 2.0 gives 6, width 2 at scale 0.1 rounds to 0 and becomes
// 1.
int PenPixels(Dc& dc) {
  const Pen& p = *dc.st.pen;
  if (p.width <= 1) return 1;
  return static_cast<int>(std::clamp(std::lround(p.width * ScaleX(dc)), 1L, 256L));
}

bool PenVisible(Dc& dc) { return dc.st.pen && dc.st.pen->style != PS_NULL; }

// `step` counts the pixels walked since the start of the line. PS_DASHDOT repeats over 24 steps as
// 9 on, 6 off, 3 on, 6 off; styles not listed here draw solid.
bool DashOn(int style, int step) {
  switch (style) {
    case PS_DASH: return step % 24 < 18;
    case PS_DOT: return step % 6 < 3;
    case PS_DASHDOT: {
      int s = step % 24;
      return s < 9 || (s >= 15 && s < 18);
    }
    case PS_DASHDOTDOT: {
      int s = step % 24;
      return s < 9 || (s >= 12 && s < 15) || (s >= 18 && s < 21);
    }
    case PS_ALTERNATE: return step % 2 == 0;
    default: return true;
  }
}

// A pen line between pixel points, the end point excluded.
void PenLine(Dc& dc, const Clip& clip, POINT a, POINT b) {
  Bitmap* bm = dc.Target();
  if (!bm || !PenVisible(dc)) return;
  uint32_t v = PenValue(dc, *bm, PenColor(dc));
  int w = PenPixels(dc);
  // Dashes apply to one-pixel pens; a wider pen is drawn solid whatever its style.
  int style = w > 1 ? PS_SOLID : dc.st.pen->style;
  // Only the part of the line near the bitmap is walked.
  {
    // The line is cut in parametric form, t running from 0 at a to 1 at b. The box is the bitmap
    // grown by the pen width plus 2, because a wide pen centred just off the bitmap still reaches
    // pixels on it, and so that rounding the cut ends happens out of sight.
    double lo = -w - 2.0, hiX = bm->width + w + 2.0, hiY = bm->height + w + 2.0;
    double t0 = 0, t1 = 1, ax = a.x, ay = a.y, ddx = double(b.x) - a.x, ddy = double(b.y) - a.y;
    // Narrows [t0, t1] to the part where p * t <= q. A negative p means the line enters through
    // this side and raises t0, a positive p means it leaves and lowers t1, and zero means it runs
    // parallel, so it is either wholly in or wholly out.
    auto edge = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!edge(-ddx, ax - lo) || !edge(ddx, hiX - ax) || !edge(-ddy, ay - lo) || !edge(ddy, hiY - ay) || t0 > t1) return;
    // An uncut line keeps its exact integer ends. For a line from (-1000, 0) to (100, 0) with a
    // one-pixel pen, lo is -3, t0 is 997/1100 and the walk starts at x = -3 instead of -1000.
    if (t0 > 0 || t1 < 1) {
      POINT na{static_cast<LONG>(std::lround(ax + t0 * ddx)), static_cast<LONG>(std::lround(ay + t0 * ddy))};
      POINT nb{static_cast<LONG>(std::lround(ax + t1 * ddx)), static_cast<LONG>(std::lround(ay + t1 * ddy))};
      a = na;
      b = nb;
    }
  }
  // Bresenham's walk with dy held negative, so one error term serves all directions. From (0, 0)
  // to (3, 1) err starts at 2 and the pixels are (0, 0), (1, 0) and (2, 1); the end (3, 1) stops
  // the loop before it is plotted, and a line with equal ends plots nothing.
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y, step = 0;
  while (!(x == b.x && y == b.y)) {
    if (DashOn(style, step)) {
      // The pen is a w by w square around the point, with the odd pixel to the right and below for
      // even widths: w = 4 covers offsets -1 to 2, w = 3 covers -1 to 1.
      for (int oy = -(w - 1) / 2; oy <= w / 2; ++oy)
        for (int ox = -(w - 1) / 2; ox <= w / 2; ++ox)
          if (clip.Contains(x + ox, y + oy)) PlotPixel(*bm, x + ox, y + oy, v, dc.st.rop2);
    }
    ++step;
    // Taken once before either update, since both tests must see the error of the same step; a
    // diagonal move passes both.
    int e2 = 2 * err;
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

// Fills a shape given by a test on pixel centres inside box `r`: the part
// `inner` accepts with the brush, the rest with the pen.
void FillShape(Dc& dc, const RECT& r, const std::function<bool(double, double, int)>& inside, bool pen) {
  Bitmap* bm = dc.Target();
  if (!bm) return;
  Clip clip = ClipOf(dc);
  // When no clip rectangle meets the shape, the box becomes empty and the loops below do nothing.
  RECT box = CombineRects(clip.rects, {r}, RGN_AND).empty() ? RECT{0, 0, 0, 0} : r;
  int w = pen ? PenPixels(dc) : 0;
  uint32_t pv = pen ? PenValue(dc, *bm, PenColor(dc)) : 0;
  const Brush* brush = dc.st.brush.get();
  for (int y = std::max<LONG>(box.top, 0); y < std::min<LONG>(box.bottom, bm->height); ++y)
    for (int x = std::max<LONG>(box.left, 0); x < std::min<LONG>(box.right, bm->width); ++x) {
      // The tests run on pixel centres, so with strict comparisons a box from 0 to 10 covers
      // exactly pixels 0 to 9.
      double px = x + 0.5, py = y + 0.5;
      if (!inside(px, py, 0) || !clip.Contains(x, y)) continue;
      // The last argument of `inside` is an inset. A pixel inside the shape but outside its
      // version shrunk by w belongs to the outline, so the pen grows inwards: with w = 1 and a
      // left side at 0, pixel 0 (centre 0.5) is pen and pixel 1 (centre 1.5) is brush.
      if (pen && !inside(px, py, w)) {
        PlotPixel(*bm, x, y, pv, dc.st.rop2);
      } else if (brush && brush->style != BS_NULL) {
        // Pixels the brush reports as transparent keep what the target already holds.
        bool transparent = false;
        uint32_t v = BrushValueAt(dc, *bm, *brush, x, y, &transparent);
        if (!transparent) PlotPixel(*bm, x, y, v, dc.st.rop2);
      }
    }
}

// Does nothing without a recorder. Callers pass their arguments in logical units as received; with
// no visible pen, the colour and width keep the defaults of Call.
void RecordShape(Dc& dc, const char* op, std::vector<LONG> args) {
  if (!Recording(dc)) return;
  Call c;
  c.op = op;
  c.args = std::move(args);
  if (PenVisible(dc)) {
    c.color = PenColor(dc);
    c.penWidth = dc.st.pen->width;
  }
  Record(dc, std::move(c));
}

using PathState = Dc::Path;
PathState& PathOf(Dc& dc) { return dc.path; }

// Scanline fill: for each pixel row it collects where the edges cross the row's centre, sorts the
// crossings by x and fills between neighbours as the fill rule says. Figures count as closed
// whether or not their last point repeats the first. The polygons go in together, so overlaps and
// holes between them obey the rule.
void FillPolygonPixels(Dc& dc, const std::vector<std::vector<POINT>>& polys, bool winding) {
  Bitmap* bm = dc.Target();
  const Brush* brush = dc.st.brush.get();
  if (!bm || !brush || brush->style == BS_NULL) return;
  // The extremes start crossed over, so a set without points leaves top > bottom and returns
  // before any row is visited.
  LONG top = INT32_MAX, bottom = INT32_MIN;
  for (auto& poly : polys)
    for (const POINT& p : poly) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  if (top > bottom) return;
  Clip clip = ClipOf(dc);
  for (LONG y = std::max<LONG>(top, 0); y < std::min<LONG>(bottom, bm->height); ++y) {
    double cy = y + 0.5;
    std::vector<std::pair<double, int>> xs;
    for (auto& poly : polys)
      for (size_t i = 0; i < poly.size(); ++i) {
        POINT a = poly[i], b = poly[(i + 1) % poly.size()];
        // A horizontal edge has no single crossing with a row and would divide by zero below.
        if (a.y == b.y) continue;
        bool up = a.y > b.y;
        // Puts the upper end first for the interpolation, while `up` keeps the original direction
        // for the winding count.
        if (up) std::swap(a, b);
        // Vertices have whole coordinates and cy ends in .5, so a row never passes through a
        // vertex and two edges meeting there are not both counted by mistake.
        if (cy < a.y || cy >= b.y) continue;
        // The edge (0, 0) to (10, 4) on row 1 has cy = 1.5 and crosses at 0 + 1.5 * 10 / 4 = 3.75.
        xs.push_back({a.x + (cy - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y), up ? -1 : 1});
      }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size() + 1 && i < xs.size(); ++i) {
      wind += xs[i].second;
      // For two nested squares drawn in the same direction the count goes 1, 2, 1, 0: winding
      // fills straight across, while the alternate rule fills from even crossings only and leaves
      // the inner square open.
      bool in = winding ? wind != 0 : (i % 2 == 0);
      if (!in || i + 1 >= xs.size()) continue;
      // Rounds a crossing to the first pixel whose centre is not left of it: 3.75 gives 4, since
      // pixel 3 has its centre at 3.5, and 3.5 itself gives 3.
      int x0 = static_cast<int>(std::ceil(xs[i].first - 0.5)), x1 = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
      FillSpan(dc, clip, y, x0, x1, *brush, dc.st.rop2);
    }
  }
}

// Fills first so that the outline ends up on top. Each edge leaves out its end point, which the
// next edge draws as its start; the modulo adds the edge back to the first point.
void PolygonPixels(Dc& dc, std::vector<std::vector<POINT>> polys) {
  FillPolygonPixels(dc, polys, dc.st.polyFill == WINDING);
  Clip clip = ClipOf(dc);
  for (auto& poly : polys)
    for (size_t i = 0; i < poly.size(); ++i) {
      POINT a = poly[i], b = poly[(i + 1) % poly.size()];
      PenLine(dc, clip, a, b);
    }
}

std::vector<POINT> ToPixels(Dc& dc, const POINT* pts, int count) {
  std::vector<POINT> out;
  for (int i = 0; i < count; ++i) out.push_back(ToDevice(dc, pts[i].x, pts[i].y));
  return out;
}

// A null brush paints nothing, so the record gets CLR_INVALID instead of the unused colour field.
COLORREF BrushColorForRecord(const Brush& b) { return b.style == BS_NULL ? CLR_INVALID : b.color; }

// Paints a strip one logical unit thick along the inside of one side of r; any side other than
// left, top or right is taken as the bottom.
void EdgeLine(Dc& dc, const RECT& r, int side, COLORREF c) {
  Brush b;
  b.color = c;
  RECT s = r;
  switch (side) {
    case BF_LEFT: s.right = s.left + 1; break;
    case BF_TOP: s.bottom = s.top + 1; break;
    case BF_RIGHT: s.left = s.right - 1; break;
    default: s.top = s.bottom - 1; break;
  }
  // Emptiness must be tested before the conversion: ToDeviceRect normalises, so an inverted strip
  // would come out as a real rectangle and be painted.
  if (s.left < s.right && s.top < s.bottom) FillDeviceRect(dc, ToDeviceRect(dc, s), b, PATCOPY);
}

}  // namespace

}  // namespace vx::gdi

using namespace vx::gdi;

BOOL WINAPI MoveToEx(HDC h, int x, int y, LPPOINT old) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  // The old position has to be handed out before the next line replaces it.
  if (old) *old = dc->st.cur;
  dc->st.cur = POINT{x, y};
  if (dc->printer) return PrinterMoveTo(*dc, POINT{x, y}) ? TRUE : FALSE;
  PathState& path = PathOf(*dc);
  // In an open path a move starts a new open figure, to which later LineTo calls append. Points
  // are stored in pixels at once, so a later change of mapping does not shift them.
  if (path.open) {
    path.figures.push_back({ToDevice(*dc, x, y)});
    path.closed.push_back(false);
  }
  return TRUE;
}

BOOL WINAPI LineTo(HDC h, int x, int y) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  POINT from = dc->st.cur;
  if (dc->printer) {
    POINT to{x, y};
    // The current position is still the old one while the printer draws, and it advances even when
    // drawing fails.
    bool ok = PrinterLines(*dc, &to, 1, false, true);
    dc->st.cur = to;
    return ok ? TRUE : FALSE;
  }
  PathState& path = PathOf(*dc);
  if (path.open) {
    // With no figure yet, as right after BeginPath, the line starts from the current position, so
    // that point has to open the figure first.
    if (path.figures.empty()) {
      path.figures.push_back({ToDevice(*dc, from.x, from.y)});
      path.closed.push_back(false);
    }
    path.figures.back().push_back(ToDevice(*dc, x, y));
  } else {
    PenLine(*dc, ClipOf(*dc), ToDevice(*dc, from.x, from.y), ToDevice(*dc, x, y));
    RecordShape(*dc, "LineTo", {from.x, from.y, x, y});
  }
  dc->st.cur = POINT{x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC h, const POINT* pts, int count) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !pts || count < 2) return FALSE;
  if (dc->printer) return PrinterLines(*dc, pts, count, false, false) ? TRUE : FALSE;
  auto px = ToPixels(*dc, pts, count);
  PathState& path = PathOf(*dc);
  if (path.open) {
    path.figures.push_back(px);
    path.closed.push_back(false);
    return TRUE;
  }
  Clip clip = ClipOf(*dc);
  // Each segment omits its end, which the next one draws as its start; the last point of the whole
  // line therefore stays unpainted.
  for (int i = 0; i + 1 < count; ++i) PenLine(*dc, clip, px[static_cast<size_t>(i)], px[static_cast<size_t>(i + 1)]);
  std::vector<LONG> args;
  for (int i = 0; i < count; ++i) {
    args.push_back(pts[i].x);
    args.push_back(pts[i].y);
  }
  RecordShape(*dc, "Polyline", std::move(args));
  return TRUE;
}

// Made of LineTo calls, so it moves the current position, extends an open path and records one
// LineTo per point. A failure part way leaves the earlier segments in place.
BOOL WINAPI PolylineTo(HDC h, const POINT* pts, DWORD count) {
  if (!pts || count == 0) return FALSE;
  for (DWORD i = 0; i < count; ++i)
    if (!LineTo(h, pts[i].x, pts[i].y)) return FALSE;
  return TRUE;
}

BOOL WINAPI Polygon(HDC h, const POINT* pts, int count) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !pts || count < 2) return FALSE;
  if (dc->printer) return PrinterLines(*dc, pts, count, true, false) ? TRUE : FALSE;
  auto px = ToPixels(*dc, pts, count);
  PathState& path = PathOf(*dc);
  if (path.open) {
    path.figures.push_back(px);
    // The closed flag stands for the side back to the first point, which is not stored a second
    // time; FinishPath draws that side.
    path.closed.push_back(true);
    return TRUE;
  }
  PolygonPixels(*dc, {px});
  std::vector<LONG> args;
  for (int i = 0; i < count; ++i) {
    args.push_back(pts[i].x);
    args.push_back(pts[i].y);
  }
  RecordShape(*dc, "Polygon", std::move(args));
  return TRUE;
}

BOOL WINAPI PolyPolygon(HDC h, const POINT* pts, const INT* counts, int polygons) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !pts || !counts || polygons <= 0) return FALSE;
  // Counts are checked up front, so a bad one fails the call before anything is drawn or sent to
  // the printer.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) return FALSE;
  if (dc->printer) return PrinterPolyPolygon(*dc, pts, counts, polygons) ? TRUE : FALSE;
  std::vector<std::vector<POINT>> polys;
  const POINT* p = pts;
  std::vector<LONG> args;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    polys.push_back(ToPixels(*dc, p, counts[i]));
    for (int k = 0; k < counts[i]; ++k) {
      args.push_back(p[k].x);
      args.push_back(p[k].y);
    }
    // The points of the polygons lie end to end: with counts 3 and 4 the second polygon starts at
    // pts[3].
    p += counts[i];
  }
  PolygonPixels(*dc, polys);
  RecordShape(*dc, "PolyPolygon", std::move(args));
  return TRUE;
}

BOOL WINAPI Rectangle(HDC h, int l, int t, int r, int b) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterRectangle(*dc, RECT{l, t, r, b}) ? TRUE : FALSE;
  RECT d = ToDeviceRect(*dc, RECT{l, t, r, b});
  bool pen = PenVisible(*dc);
  // Without a pen the shape loses its last column and row: 0, 0, 10, 10 at one pixel per unit then
  // fills pixels 0 to 8 each way.
  if (!pen) {
    d.right -= 1;
    d.bottom -= 1;
  }
  PathState& path = PathOf(*dc);
  if (path.open) {
    path.figures.push_back({{d.left, d.top}, {d.right, d.top}, {d.right, d.bottom}, {d.left, d.bottom}});
    path.closed.push_back(true);
    return TRUE;
  }
  auto inside = [&](double x, double y, int in) {
    return x > d.left + in && x < d.right - in && y > d.top + in && y < d.bottom - in;
  };
  // One-pixel dashed pens take this branch because FillShape's outline is a solid band. The brush
  // fills one pixel in, with the pen off, so the gaps between dashes show the old background.
  if (pen && PenPixels(*dc) == 1 && dc->st.pen->style != PS_SOLID && dc->st.pen->style != PS_INSIDEFRAME) {
    // A styled pen walks the outline so its dashes show.
    FillShape(*dc, d, [&](double x, double y, int) { return inside(x, y, 1); }, false);
    Clip clip = ClipOf(*dc);
    // The right and bottom of d are exclusive, so the outline runs through right - 1 and bottom -
    // 1. Each side leaves its end corner to the next, and its dash pattern starts afresh.
    POINT c[4] = {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
    for (int i = 0; i < 4; ++i) PenLine(*dc, clip, c[i], c[(i + 1) % 4]);
  } else {
    FillShape(*dc, d, inside, pen);
  }
  RecordShape(*dc, "Rectangle", {l, t, r, b});
  return TRUE;
}

BOOL WINAPI Ellipse(HDC h, int l, int t, int r, int b) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterEllipse(*dc, RECT{l, t, r, b}) ? TRUE : FALSE;
  RECT d = ToDeviceRect(*dc, RECT{l, t, r, b});
  double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
  double rx = (d.right - d.left) / 2.0, ry = (d.bottom - d.top) / 2.0;
  FillShape(
      *dc, d,
      [&](double x, double y, int in) {
        double ax = rx - in, ay = ry - in;
        // Once the pen is as wide as a radius there is no interior, so the whole ellipse becomes
        // outline; this also keeps zero out of the divisions below.
        if (ax <= 0 || ay <= 0) return false;
        // For a box 0 to 10 both ways, pixel (0, 5) gives u = -0.9 and v = 0.1, sum 0.82, so it is
        // inside. Inset by 1, u is -1.125 and it falls outside, which makes it a pen pixel.
        double u = (x - cx) / ax, v = (y - cy) / ay;
        return u * u + v * v <= 1.0;
      },
      PenVisible(*dc));
  RecordShape(*dc, "Ellipse", {l, t, r, b});
  return TRUE;
}

BOOL WINAPI RoundRect(HDC h, int l, int t, int r, int b, int ew, int eh) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterRoundRect(*dc, RECT{l, t, r, b}, ew, eh) ? TRUE : FALSE;
  RECT d = ToDeviceRect(*dc, RECT{l, t, r, b});
  // ew and eh are full corner diameters, so they are halved, with their sign ignored. Limiting
  // them to half the box keeps opposite corners from overlapping; at the limit both ways the shape
  // is an ellipse.
  double rx = std::min(std::fabs(ew * ScaleX(*dc)) / 2.0, (d.right - d.left) / 2.0);
  double ry = std::min(std::fabs(eh * ScaleY(*dc)) / 2.0, (d.bottom - d.top) / 2.0);
  FillShape(
      *dc, d,
      [&](double x, double y, int in) {
        double L = d.left + in, T = d.top + in, R = d.right - in, B = d.bottom - in;
        if (x <= L || x >= R || y <= T || y >= B) return false;
        double ax = std::max(rx - in, 0.0), ay = std::max(ry - in, 0.0);
        // When the inset uses up the corner radius, the inner shape has square corners and the box
        // test above is enough.
        if (ax <= 0 || ay <= 0) return true;
        // Picks the nearest point of the inner box that the corner circles are centred on. With a
        // box 0 to 100 and radius 10, x = 3.5 is measured from 10, while x = 50.5 is measured from
        // itself, so u is 0 and only the other axis counts.
        double ccx = x < L + ax ? L + ax : (x > R - ax ? R - ax : x);
        double ccy = y < T + ay ? T + ay : (y > B - ay ? B - ay : y);
        double u = (x - ccx) / ax, v = (y - ccy) / ay;
        return u * u + v * v <= 1.0;
      },
      PenVisible(*dc));
  RecordShape(*dc, "RoundRect", {l, t, r, b, ew, eh});
  return TRUE;
}

BOOL WINAPI BeginPath(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterPathBracket(*dc, 0) ? TRUE : FALSE;
  PathState& p = PathOf(*dc);
  // Starting a bracket throws away the figures of an earlier path, finished or not.
  p = PathState{};
  p.open = true;
  return TRUE;
}

BOOL WINAPI EndPath(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterPathBracket(*dc, 1) ? TRUE : FALSE;
  // The figures stay in the DC for FinishPath to use; closing the bracket merely stops further
  // capture.
  PathOf(*dc).open = false;
  return TRUE;
}

BOOL WINAPI AbortPath(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterPathBracket(*dc, 2) ? TRUE : FALSE;
  PathOf(*dc) = PathState{};
  return TRUE;
}

namespace {
// Shared by the three calls below: takes the captured figures out of the DC, fills them, then
// strokes them so the pen lies on top.
BOOL FinishPath(HDC h, bool fill, bool stroke, const char* op) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterFinishPath(*dc, fill, stroke) ? TRUE : FALSE;
  // The path is taken out before the check, so it is used up in either case: a call made while the
  // bracket is still open fails and also drops the figures.
  PathState p = PathOf(*dc);
  PathOf(*dc) = PathState{};
  if (p.open) return FALSE;
  if (fill) FillPolygonPixels(*dc, p.figures, dc->st.polyFill == WINDING);
  if (stroke) {
    Clip clip = ClipOf(*dc);
    for (size_t f = 0; f < p.figures.size(); ++f) {
      auto& fig = p.figures[f];
      for (size_t i = 0; i + 1 < fig.size(); ++i) PenLine(*dc, clip, fig[i], fig[i + 1]);
      // Filling closes open figures as well, so their outline is closed to match. With two points
      // the closing side would just retrace the line.
      if ((fill || p.closed[f]) && fig.size() > 2) PenLine(*dc, clip, fig.back(), fig.front());
    }
  }
  RecordShape(*dc, op, {});
  return TRUE;
}
}  // namespace

BOOL WINAPI StrokePath(HDC h) { return FinishPath(h, false, true, "StrokePath"); }
BOOL WINAPI FillPath(HDC h) { return FinishPath(h, true, false, "FillPath"); }
BOOL WINAPI StrokeAndFillPath(HDC h) { return FinishPath(h, true, true, "StrokeAndFillPath"); }

// ---- rectangles, regions and edges ----------------------------------------------------

int WINAPI FillRect(HDC h, const RECT* rc, HBRUSH hb) {
  GDI_LOCK;
  auto dc = FindDc(h);
  auto brush = BrushFromHandle(hb);
  if (!dc || !rc || !brush) return FALSE;
  if (dc->printer) return PrinterFillRect(*dc, *rc, brush.get(), PATCOPY) ? TRUE : FALSE;
  // ToDeviceRect normalises, so a rectangle with swapped sides is filled too.
  FillDeviceRect(*dc, ToDeviceRect(*dc, *rc), *brush, PATCOPY);
  if (Recording(*dc)) {
    Call c;
    c.op = "FillRect";
    c.args = {rc->left, rc->top, rc->right, rc->bottom};
    c.color = BrushColorForRecord(*brush);
    Record(*dc, std::move(c));
  }
  return TRUE;
}

int WINAPI FrameRect(HDC h, const RECT* rc, HBRUSH hb) {
  GDI_LOCK;
  auto dc = FindDc(h);
  auto brush = BrushFromHandle(hb);
  if (!dc || !rc || !brush) return FALSE;
  // An empty rectangle on a printer falls through; the same test below skips the painting, and the
  // call still succeeds.
  if (dc->printer && rc->left < rc->right && rc->top < rc->bottom) {
    RECT sides[4] = {{rc->left, rc->top, rc->right, rc->top + 1},
                     {rc->left, rc->bottom - 1, rc->right, rc->bottom},
                     {rc->left, rc->top, rc->left + 1, rc->bottom},
                     {rc->right - 1, rc->top, rc->right, rc->bottom}};
    bool ok = true;
    // The call stands before `&& ok` so that the remaining sides are still attempted after one
    // fails.
    for (const RECT& s : sides) ok = PrinterFillRect(*dc, s, brush.get(), PATCOPY) && ok;
    return ok ? TRUE : FALSE;
  }
  if (rc->left < rc->right && rc->top < rc->bottom) {
    // Four strips one logical unit thick, inside the rectangle. They overlap at the corners, which
    // does no harm because PATCOPY gives the same result twice.
    RECT sides[4] = {{rc->left, rc->top, rc->right, rc->top + 1},
                     {rc->left, rc->bottom - 1, rc->right, rc->bottom},
                     {rc->left, rc->top, rc->left + 1, rc->bottom},
                     {rc->right - 1, rc->top, rc->right, rc->bottom}};
    for (const RECT& s : sides) FillDeviceRect(*dc, ToDeviceRect(*dc, s), *brush, PATCOPY);
  }
  if (Recording(*dc)) {
    Call c;
    c.op = "FrameRect";
    c.args = {rc->left, rc->top, rc->right, rc->bottom};
    c.color = BrushColorForRecord(*brush);
    Record(*dc, std::move(c));
  }
  return TRUE;
}

BOOL WINAPI InvertRect(HDC h, const RECT* rc) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !rc) return FALSE;
  if (dc->printer) return PrinterFillRect(*dc, *rc, nullptr, DSTINVERT) ? TRUE : FALSE;
  // DSTINVERT uses no pattern, so a default brush merely fills the parameter.
  Brush none;
  FillDeviceRect(*dc, ToDeviceRect(*dc, *rc), none, DSTINVERT);
  if (Recording(*dc)) {
    Call c;
    c.op = "InvertRect";
    c.args = {rc->left, rc->top, rc->right, rc->bottom};
    Record(*dc, std::move(c));
  }
  return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC h, const RECT* rc) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !rc) return FALSE;
  Bitmap* bm = dc->Target();
  RECT d = ToDeviceRect(*dc, *rc);
  if (bm && d.left < d.right && d.top < d.bottom) {
    Clip clip = ClipOf(*dc);
    auto dot = [&](int x, int y) {
      // The pattern follows target coordinates, not the rectangle's corner, and dots invert, so
      // drawing the same rectangle again restores the pixels. The bounds are tested here because
      // the loops limit just the running coordinate, while the fixed side may lie off the bitmap.
      if (((x + y) & 1) == 0 && clip.Contains(x, y) && x >= 0 && y >= 0 && x < bm->width && y < bm->height)
        bm->Set(x, y, (~bm->Get(x, y)) & bm->Mask());
    };
    for (int x = std::max<LONG>(d.left, 0); x < std::min<LONG>(d.right, bm->width); ++x) {
      dot(x, d.top);
      // A rectangle one pixel high has the same top and bottom row; inverting it twice would make
      // it vanish.
      if (d.bottom - 1 > d.top) dot(x, d.bottom - 1);
    }
    // The corners belong to the horizontal sides, so this loop leaves out the first and last row.
    for (int y = std::max<LONG>(d.top + 1, 0); y < std::min<LONG>(d.bottom - 1, bm->height); ++y) {
      dot(d.left, y);
      if (d.right - 1 > d.left) dot(d.right - 1, y);
    }
  }
  if (Recording(*dc)) {
    Call c;
    c.op = "DrawFocusRect";
    c.args = {rc->left, rc->top, rc->right, rc->bottom};
    Record(*dc, std::move(c));
  }
  return TRUE;
}

BOOL WINAPI DrawEdge(HDC h, LPRECT rc, UINT edge, UINT flags) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !rc) return FALSE;
  // Recorded before drawing, because BF_ADJUST overwrites the caller's rectangle at the end.
  if (Recording(*dc)) {
    Call c;
    c.op = "DrawEdge";
    c.args = {rc->left, rc->top, rc->right, rc->bottom, static_cast<LONG>(edge), static_cast<LONG>(flags)};
    Record(*dc, std::move(c));
  }
  RECT r = *rc;
  // Colours of the outer and inner borders: {top-left, bottom-right}.
  struct Layer {
    bool on;
    // Indexes for SysColor, not colours.
    int tl, br;
  };
  Layer layers[2] = {{(edge & BDR_OUTER) != 0, 0, 0}, {(edge & BDR_INNER) != 0, 0, 0}};
  // If the raised and sunken bits of one layer are both set, the sunken colours win, being
  // assigned later.
  if (edge & BDR_RAISEDOUTER) layers[0] = {true, 22, 21};
  if (edge & BDR_SUNKENOUTER) layers[0] = {true, 16, 20};
  if (edge & BDR_RAISEDINNER) layers[1] = {true, 20, 16};
  if (edge & BDR_SUNKENINNER) layers[1] = {true, 21, 22};
  // Flat and mono change the colours but keep which layers are on; flat takes precedence when both
  // flags are given.
  if (flags & BF_FLAT) {
    layers[0] = {layers[0].on, 16, 16};
    layers[1] = {layers[1].on, 15, 15};
  } else if (flags & BF_MONO) {
    layers[0] = {layers[0].on, 6, 6};
    layers[1] = {layers[1].on, 5, 5};
  }
  for (const Layer& l : layers) {
    if (!l.on) continue;
    // The order settles the corners: right and bottom come last, so the top-right and bottom-left
    // corners take the br colour.
    if (flags & BF_LEFT) EdgeLine(*dc, r, BF_LEFT, SysColor(l.tl));
    if (flags & BF_TOP) EdgeLine(*dc, r, BF_TOP, SysColor(l.tl));
    if (flags & BF_RIGHT) EdgeLine(*dc, r, BF_RIGHT, SysColor(l.br));
    if (flags & BF_BOTTOM) EdgeLine(*dc, r, BF_BOTTOM, SysColor(l.br));
    // Steps inside the layer just drawn, on the requested sides only. With both layers and four
    // sides, 0 to 100 becomes 1 to 99 and then 2 to 98, which is also what BF_ADJUST returns.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if ((flags & BF_MIDDLE) && r.left < r.right && r.top < r.bottom) {
    Brush b;
    b.color = SysColor((flags & (BF_FLAT | BF_MONO)) ? 5 : 15);
    FillDeviceRect(*dc, ToDeviceRect(*dc, r), b, PATCOPY);
  }
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

BOOL WINAPI FillRgn(HDC h, HRGN rgn, HBRUSH hb) {
  GDI_LOCK;
  auto dc = FindDc(h);
  auto r = FindAs<Region>(rgn);
  auto brush = BrushFromHandle(hb);
  if (!dc || !r || !brush) return FALSE;
  if (dc->printer) return PrinterFillRegion(*dc, r->rects, brush.get()) ? TRUE : FALSE;
  for (const RECT& rc : r->rects) {
    RECT d{rc.left + dc->origin.x, rc.top + dc->origin.y, rc.right + dc->origin.x, rc.bottom + dc->origin.y};
    POINT a = ToDevice(*dc, rc.left, rc.top), b = ToDevice(*dc, rc.right, rc.bottom);
    // The mapping may flip an axis, so the two converted corners are put back in order.
    d = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    FillDeviceRect(*dc, d, *brush, PATCOPY);
  }
  // The record holds the region's bounding box, not its separate rectangles.
  if (Recording(*dc)) {
    RECT box = r->Box();
    Call c;
    c.op = "FillRgn";
    c.args = {box.left, box.top, box.right, box.bottom};
    c.color = BrushColorForRecord(*brush);
    Record(*dc, std::move(c));
  }
  return TRUE;
}

BOOL WINAPI PaintRgn(HDC h, HRGN rgn) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  // The nested call takes the lock again, which works because it is recursive. The operation is
  // recorded as FillRgn.
  return FillRgn(h, rgn, static_cast<HBRUSH>(dc->st.hBrush));
}

// ---- icons -------------------------------------------------------------------------------

HICON WINAPI CreateIconIndirect(PICONINFO info) {
  GDI_LOCK;
  if (!info) return nullptr;
  auto mask = FindAs<Bitmap>(info->hbmMask);
  // The mask is required; the colour bitmap may be absent, and then the mask holds both images,
  // one above the other.
  if (!mask) return nullptr;
  auto icon = std::make_shared<Icon>();
  icon->mask = std::make_shared<Bitmap>(*mask);
  // Copying a Bitmap copies its `bits` pointer, which still refers to the source's pixels. The
  // pixels are therefore copied into the icon's own storage and `bits` is pointed there, so the
  // icon outlives the caller's bitmaps.
  icon->mask->storage.assign(mask->bits, mask->bits + static_cast<size_t>(mask->stride) * mask->height);
  icon->mask->bits = icon->mask->storage.data();
  if (auto color = FindAs<Bitmap>(info->hbmColor)) {
    icon->color = std::make_shared<Bitmap>(*color);
    icon->color->storage.assign(color->bits, color->bits + static_cast<size_t>(color->stride) * color->height);
    icon->color->bits = icon->color->storage.data();
  }
  icon->isIcon = info->fIcon != FALSE;
  icon->hotX = info->xHotspot;
  icon->hotY = info->yHotspot;
  return static_cast<HICON>(AddObject(icon));
}

BOOL WINAPI GetIconInfo(HICON h, PICONINFO out) {
  GDI_LOCK;
  auto icon = FindAs<Icon>(h);
  if (!icon || !out) return FALSE;
  // Makes an independent bitmap with a new handle on each call, which the caller must delete. A
  // missing bitmap gives a null handle, the sign of an icon without colour.
  auto copy = [](const std::shared_ptr<Bitmap>& b) -> HBITMAP {
    if (!b) return nullptr;
    auto c = std::make_shared<Bitmap>(*b);
    c->storage.assign(b->bits, b->bits + static_cast<size_t>(b->stride) * b->height);
    c->bits = c->storage.data();
    // The copy is handed out as an ordinary bitmap even when the source was a DIB section.
    c->dib = false;
    return static_cast<HBITMAP>(AddObject(c));
  };
  out->fIcon = icon->isIcon;
  out->xHotspot = icon->hotX;
  out->yHotspot = icon->hotY;
  out->hbmMask = copy(icon->mask);
  out->hbmColor = copy(icon->color);
  return TRUE;
}

BOOL WINAPI DestroyIcon(HICON h) {
  GDI_LOCK;
  auto icon = FindAs<Icon>(h);
  if (!icon) return FALSE;
  // A shared icon stays in the handle table; the call is just counted and still succeeds.
  if (icon->shared) vx::gdi::NoteSharedIconDestroyed();
  else RemoveObject(h);
  return TRUE;
}

HICON WINAPI CopyIcon(HICON h) {
  GDI_LOCK;
  auto icon = FindAs<Icon>(h);
  if (!icon) return nullptr;
  // The new icon has its own handle but holds the same bitmaps through shared pointers, so the
  // pixels live as long as either icon does.
  return static_cast<HICON>(AddObject(std::make_shared<Icon>(*icon)));
}

BOOL WINAPI DrawIconEx(HDC h, int x, int y, HICON hi, int cx, int cy, UINT, HBRUSH, UINT flags) {
  GDI_LOCK;
  auto dc = FindDc(h);
  auto icon = FindAs<Icon>(hi);
  if (!dc || !icon || !icon->mask) return FALSE;
  int iw = icon->mask->width;
  // Without a colour bitmap the mask is twice the icon's height: a 32 by 64 mask is a 32 by 32
  // icon, with the AND image in rows 0 to 31 and the XOR image in rows 32 to 63.
  int ih = icon->color ? icon->color->height : icon->mask->height / 2;
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : iw;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : ih;
  if (flags == 0) flags = DI_NORMAL;
  POINT a = ToDevice(*dc, x, y), b = ToDevice(*dc, x + cx, y + cy);
  // GDI turns 0 bits of a monochrome source into the text colour and 1 bits into the background
  // colour. The masks need black and white for that, so the DC's own colours are put aside and
  // restored after the blits.
  COLORREF text = dc->st.textColor, bk = dc->st.bkColor;
  dc->st.textColor = 0;
  dc->st.bkColor = 0xFFFFFF;
  Dc plain;
  // The mask must go first. Where it is white, AND keeps the target and XOR with black leaves it
  // alone; where it is black, AND clears the target and XOR puts in the image. Drawn alone, either
  // part is simply copied.
  if ((flags & DI_MASK)) BlitBitmap(*dc, a, b, icon->mask.get(), &plain, 0, 0, iw, ih, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
  if (flags & DI_IMAGE) {
    if (icon->color)
      BlitBitmap(*dc, a, b, icon->color.get(), &plain, 0, 0, iw, ih, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    else
      BlitBitmap(*dc, a, b, icon->mask.get(), &plain, 0, ih, iw, ih, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  }
  dc->st.textColor = text;
  dc->st.bkColor = bk;
  if (Recording(*dc)) {
    Call c;
    c.op = "DrawIconEx";
    // Holds the size after the defaults were applied, so a call with cx = 0 is recorded with the
    // width really used.
    c.args = {x, y, cx, cy};
    c.sourceId = icon->resourceId;
    Record(*dc, std::move(c));
  }
  return TRUE;
}

// Zero sizes with DI_DEFAULTSIZE make the icon 32 by 32, whatever the size of its bitmaps.
BOOL WINAPI DrawIcon(HDC h, int x, int y, HICON icon) { return DrawIconEx(h, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }
