// Béziers, figures, clip paths, gradients and alpha blending, on screen and
// memory DCs (drawn by the pixel engine) and on printer DCs (sent to the
// graphics module).
#include <algorithm>
#include <cmath>

#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "winerror.h"

namespace vx::gdi {
namespace {

// A cubic curve from `p0` as points, the start left out.
std::vector<POINT> Flatten(POINT p0, const POINT* c) {
  std::vector<POINT> out;
  // The polygon through the control points is at least as long as the curve, so its length sets
  // the number of steps: one per 4 units, from 2 to 128. A length of 100 gives 25 steps, and 1000
  // is held at 128.
  double len = std::hypot(c[0].x - p0.x, c[0].y - p0.y) + std::hypot(c[1].x - c[0].x, c[1].y - c[0].y) +
               std::hypot(c[2].x - c[1].x, c[2].y - c[1].y);
  int steps = std::clamp(static_cast<int>(len / 4), 2, 128);
  for (int s = 1; s <= steps; ++s) {
    // The last step has t = 1 and u = 0, which yields exactly c[2], so the next curve joins
    // without a gap.
    double t = static_cast<double>(s) / steps, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
    out.push_back(POINT{static_cast<LONG>(std::lround(a * p0.x + b * c[0].x + cc * c[1].x + d * c[2].x)),
                        static_cast<LONG>(std::lround(a * p0.y + b * c[0].y + cc * c[1].y + d * c[2].y))});
  }
  return out;
}

}  // namespace
}  // namespace vx::gdi

using namespace vx::gdi;

BOOL WINAPI PolyBezier(HDC h, const POINT* pts, DWORD count) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // One start plus three points per curve: 4, 7, 10 and so on. Testing for fewer than 4 first
  // keeps `count - 1` from wrapping at 0.
  if (!dc || !pts || count < 4 || (count - 1) % 3) return FALSE;
  if (dc->printer) return PrinterBeziers(*dc, pts, count, false) ? TRUE : FALSE;
  std::vector<POINT> line{pts[0]};
  for (DWORD i = 1; i + 2 < count; i += 3) {
    // `line.back()` is the end of the previous curve, and Flatten leaves its start out, so joints
    // are not doubled.
    auto seg = Flatten(line.back(), pts + i);
    line.insert(line.end(), seg.begin(), seg.end());
  }
  return Polyline(h, line.data(), static_cast<int>(line.size()));
}

BOOL WINAPI PolyBezierTo(HDC h, const POINT* pts, DWORD count) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // The start is the current position and not part of the array, so the count is a plain multiple
  // of three.
  if (!dc || !pts || count < 3 || count % 3) return FALSE;
  if (dc->printer) {
    bool ok = PrinterBeziers(*dc, pts, count, true);
    // On a printer DC the current position moves to the last point whatever the drawing returned.
    // The other branch leaves that to PolylineTo.
    dc->st.cur = pts[count - 1];
    return ok ? TRUE : FALSE;
  }
  std::vector<POINT> line;
  POINT from = dc->st.cur;
  for (DWORD i = 0; i + 2 < count; i += 3) {
    auto seg = Flatten(from, pts + i);
    line.insert(line.end(), seg.begin(), seg.end());
    from = pts[i + 2];
  }
  return PolylineTo(h, line.data(), static_cast<DWORD>(line.size()));
}

BOOL WINAPI CloseFigure(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (dc->printer) return PrinterPathBracket(*dc, 3) ? TRUE : FALSE;
  // Needs an open path with at least one figure. Closing just marks the last figure; no point is
  // added to it.
  if (!dc->path.open || dc->path.closed.empty()) return FALSE;
  dc->path.closed.back() = true;
  return TRUE;
}

BOOL WINAPI SelectClipPath(HDC h, int mode) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // The combine modes run from RGN_AND to RGN_COPY without gaps, so a range check is enough.
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return FALSE;
  if (dc->printer) return PrinterClipPath(*dc, mode) ? TRUE : FALSE;
  Dc::Path p = dc->path;
  // The path is taken out of the DC before the check below, so it is gone even when the call fails
  // because the path is still open.
  dc->path = Dc::Path{};
  if (p.open) return FALSE;
  // The figures' inside as banded rectangles of device pixels.
  Figures figs;
  for (auto& f : p.figures) {
    figs.emplace_back();
    // The clip is kept relative to the DC's origin, so the origin is subtracted here and from the
    // limit below. With an origin of 100 on a bitmap 800 wide, the limit runs from -100 to 700.
    for (const POINT& q : f) figs.back().push_back({double(q.x - dc->origin.x), double(q.y - dc->origin.y)});
  }
  // Only the rows of the DC's bitmap can show.
  RECT limit{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};
  if (Bitmap* bm = dc->Target())
    limit = RECT{-dc->origin.x, -dc->origin.y, bm->width - dc->origin.x, bm->height - dc->origin.y};
  std::vector<RECT> rects = FiguresToRects(figs, dc->st.polyFill == WINDING, limit);
  // Without a clip, a huge rectangle stands for the whole plane, so RGN_AND then gives the path
  // itself. RGN_COPY ignores the current clip.
  std::vector<RECT> current =
      dc->st.hasClip ? dc->st.ClipRects() : std::vector<RECT>{RECT{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27}};
  SetClip(*dc, true, mode == RGN_COPY ? std::move(rects) : CombineRects(current, rects, mode));
  return TRUE;
}

BOOL WINAPI GradientFill(HDC h, PTRIVERTEX v, ULONG nVertex, PVOID mesh, ULONG nMesh, ULONG mode) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // The caps on both counts bound the work done while the lock is held.
  if (!dc || !v || !mesh || nVertex == 0 || nVertex > 1000000 || nMesh > 1000000) return FALSE;
  if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V && mode != GRADIENT_FILL_TRIANGLE) return FALSE;
  // Every vertex index must name a vertex.
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* t = static_cast<GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < nMesh; ++i)
      if (t[i].Vertex1 >= nVertex || t[i].Vertex2 >= nVertex || t[i].Vertex3 >= nVertex) return FALSE;
  } else {
    auto* r = static_cast<GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < nMesh; ++i)
      if (r[i].UpperLeft >= nVertex || r[i].LowerRight >= nVertex) return FALSE;
  }
  if (dc->printer) return PrinterGradient(*dc, v, nVertex, mesh, nMesh, mode) ? TRUE : FALSE;
  Bitmap* bm = dc->Target();
  // With no bitmap to draw on there is nothing to do, which counts as success.
  if (!bm) return TRUE;
  Clip clip = ClipOf(*dc);
  // Drops pixels outside the bitmap or the clip and brings the 16-bit channels down to 8 bits:
  // 0xFF00 / 256 = 255.
  auto put = [&](int x, int y, double r, double g, double b) {
    if (x < 0 || y < 0 || x >= bm->width || y >= bm->height || !clip.Contains(x, y)) return;
    bm->Set(x, y, bm->ValueOf(RGB(static_cast<BYTE>(std::clamp(r / 256, 0.0, 255.0)),
                                  static_cast<BYTE>(std::clamp(g / 256, 0.0, 255.0)),
                                  static_cast<BYTE>(std::clamp(b / 256, 0.0, 255.0)))));
  };
  std::vector<POINT> dv;
  // Converted once, under the same indices as `v`, so a mesh entry finds both position and colour.
  for (ULONG i = 0; i < nVertex; ++i) dv.push_back(ToDevice(*dc, v[i].x, v[i].y));
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* t = static_cast<GRADIENT_TRIANGLE*>(mesh);
    for (ULONG m = 0; m < nMesh; ++m) {
      ULONG k[3] = {t[m].Vertex1, t[m].Vertex2, t[m].Vertex3};
      POINT a = dv[k[0]], b = dv[k[1]], c = dv[k[2]];
      // Twice the signed area of the triangle. Zero means its corners lie on one line, and the
      // weights would divide by it.
      double det = double(b.y - c.y) * (a.x - c.x) + double(c.x - b.x) * (a.y - c.y);
      if (det == 0) continue;
      for (LONG y = std::max<LONG>(0, std::min({a.y, b.y, c.y})); y < std::min<LONG>(bm->height, std::max({a.y, b.y, c.y}));
           ++y)
        for (LONG x = std::max<LONG>(0, std::min({a.x, b.x, c.x})); x < std::min<LONG>(bm->width, std::max({a.x, b.x, c.x}));
             ++x) {
          // Weights of the three corners at the pixel's centre; they add up to 1, and a negative
          // one means outside. For corners (0,0), (10,0) and (0,10), pixel (2,3) gets 0.4, 0.25
          // and 0.35. Dividing by the signed `det` makes either turning direction work. A centre
          // on a shared edge belongs to both triangles, and the later one wins.
          double px = x + 0.5, py = y + 0.5;
          double w1 = (double(b.y - c.y) * (px - c.x) + double(c.x - b.x) * (py - c.y)) / det;
          double w2 = (double(c.y - a.y) * (px - c.x) + double(a.x - c.x) * (py - c.y)) / det;
          double w3 = 1 - w1 - w2;
          if (w1 < 0 || w2 < 0 || w3 < 0) continue;
          const TRIVERTEX &va = v[k[0]], &vb = v[k[1]], &vc = v[k[2]];
          put(x, y, w1 * va.Red + w2 * vb.Red + w3 * vc.Red, w1 * va.Green + w2 * vb.Green + w3 * vc.Green,
              w1 * va.Blue + w2 * vb.Blue + w3 * vc.Blue);
        }
    }
    return TRUE;
  }
  auto* r = static_cast<GRADIENT_RECT*>(mesh);
  for (ULONG m = 0; m < nMesh; ++m) {
    const TRIVERTEX &a = v[r[m].UpperLeft], &b = v[r[m].LowerRight];
    POINT pa = dv[r[m].UpperLeft], pb = dv[r[m].LowerRight];
    // The corners may come in either order; the box is sorted and cut to the bitmap.
    LONG l = std::max<LONG>(0, std::min(pa.x, pb.x)), t = std::max<LONG>(0, std::min(pa.y, pb.y));
    LONG rr = std::min<LONG>(bm->width, std::max(pa.x, pb.x)), bb = std::min<LONG>(bm->height, std::max(pa.y, pb.y));
    // Keeps its sign, unlike the box, so that the colour of `a` stays at its own corner when the
    // two are swapped: from 10 to 0, pixel 9 gives (9 - 10 + 0.5) / -10 = 0.05.
    double span = mode == GRADIENT_FILL_RECT_V ? double(pb.y - pa.y) : double(pb.x - pa.x);
    for (LONG y = t; y < bb; ++y)
      for (LONG x = l; x < rr; ++x) {
        double f = span ? ((mode == GRADIENT_FILL_RECT_V ? y - pa.y : x - pa.x) + 0.5) / span : 0;
        f = std::clamp(f, 0.0, 1.0);
        put(x, y, a.Red + f * (b.Red - a.Red), a.Green + f * (b.Green - a.Green), a.Blue + f * (b.Blue - a.Blue));
      }
  }
  return TRUE;
}

BOOL WINAPI AlphaBlend(HDC hd, int x, int y, int w, int h, HDC hs, int xs, int ys, int ws, int hsrc, BLENDFUNCTION bf) {
  GDI_LOCK;
  auto dst = FindDc(hd);
  auto src = FindDc(hs);
  // Negative sizes are refused, so this call cannot mirror. The source needs a bitmap to read
  // from.
  if (!dst || !src || !src->Target() || w < 0 || h < 0 || ws < 0 || hsrc < 0 || bf.BlendOp != AC_SRC_OVER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Bitmap* sb = src->Target();
  POINT sa = ToDevice(*src, xs, ys), sz = ToDevice(*src, Add(xs, ws), Add(ys, hsrc));
  // The source must lie wholly inside its bitmap; it is not clipped.
  if (sa.x < 0 || sa.y < 0 || sz.x > sb->width || sz.y > sb->height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dst->printer)
    return PrinterAlpha(*dst, RECT{x, y, Add(x, w), Add(y, h)}, *sb, RECT{sa.x, sa.y, sz.x, sz.y}, bf) ? TRUE : FALSE;
  Bitmap* db = dst->Target();
  if (!db) return TRUE;
  Clip clip = ClipOf(*dst);
  POINT a = ToDevice(*dst, x, y), b = ToDevice(*dst, Add(x, w), Add(y, h));
  double sw = sz.x - sa.x, sh = sz.y - sa.y;
  for (LONG py = std::max<LONG>(0, a.y); py < std::min<LONG>(db->height, b.y); ++py)
    for (LONG px = std::max<LONG>(0, a.x); px < std::min<LONG>(db->width, b.x); ++px) {
      if (!clip.Contains(px, py)) continue;
      // Takes the source pixel under the centre of the target pixel. From 2 pixels to 8, pixel 3
      // gives 3.5 * 2 / 8 = 0.875, so 0, and pixel 4 gives 1.125, so 1.
      int sx = sa.x + static_cast<int>((px - a.x + 0.5) * sw / std::max<LONG>(1, b.x - a.x));
      int sy = sa.y + static_cast<int>((py - a.y + 0.5) * sh / std::max<LONG>(1, b.y - a.y));
      // An empty source at the right or bottom edge passes the check above with `sa` one past the
      // last pixel; the clamp brings it back inside.
      sx = std::clamp(sx, 0, sb->width - 1);
      sy = std::clamp(sy, 0, sb->height - 1);
      COLORREF sc = sb->ColorOf(sb->Get(sx, sy));
      double alpha = bf.SourceConstantAlpha / 255.0;
      // The fourth byte of a pixel exists at 32 bpp alone, so other depths use just the constant
      // alpha.
      bool perPixel = (bf.AlphaFormat & AC_SRC_ALPHA) && sb->bpp == 32;
      if (perPixel) alpha *= sb->Row(sy)[4 * sx + 3] / 255.0;
      COLORREF dcol = db->ColorOf(db->Get(px, py));
      auto mix = [&](int s, int d) {
        // With per-pixel alpha the source colours are already multiplied by it, so only the
        // constant is applied here. With a constant of 255, a source of 128 at alpha 128 over 200
        // gives 128 + 200 * 127 / 255 = 227.6, stored as 228.
        double so = perPixel ? s * (bf.SourceConstantAlpha / 255.0) : s * alpha;
        return static_cast<BYTE>(std::clamp(so + d * (1 - alpha) + 0.5, 0.0, 255.0));
      };
      db->Set(px, py, db->ValueOf(RGB(mix(GetRValue(sc), GetRValue(dcol)), mix(GetGValue(sc), GetGValue(dcol)),
                                      mix(GetBValue(sc), GetBValue(dcol)))));
    }
  return TRUE;
}
