/*
 * Finds the parts of a PDF page that blend and sends them to a GDI device context as rendered
 * pictures. A display list is first run through a device that draws nothing: it tracks clips,
 * masks and groups and collects the boxes of blending marks, merged into rectangles that do not
 * touch. The list is then replayed into small pixmaps, band by band, and each band is copied over
 * its device pixels. Helpers judge whether a shading's reach can be described, how far a stroke
 * extends and whether an image lets the page show through.
 */
#include "picture_areas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

namespace vx::pdf {

// ---- scopes ---------------------------------------------------------------------------------------

void DrawScopes::PopClip() {
  // A pop without a matching push is ignored. An entry flagged `masked` had added one to
  // `blending_`, so its pop takes that one back.
  if (clips_.empty()) return;
  if (clips_.back().masked && blending_ > 0) --blending_;
  clips_.pop_back();
}

// The finished mask becomes a clip entry with the same bounds as the clip around it, but flagged
// as masked. Marks up to the matching PopClip therefore count as blending: from 0, `blending_`
// goes to 1 here and back to 0 there.
void DrawScopes::EndMask() {
  if (maskDefinitions_ > 0) --maskDefinitions_;
  clips_.push_back({Clip(), true});
  ++blending_;
}

// The blend mode is masked because the library packs flags into the same integer. Groups that do
// not blend are pushed too, as false, so that each EndGroup pops the entry of its own group.
void DrawScopes::BeginGroup(int knockout, int blendmode, float alpha) {
  const bool blends = Translucent(alpha) || knockout || (blendmode & FZ_BLEND_MODEMASK) != FZ_BLEND_NORMAL;
  groups_.push_back(blends);
  if (blends) ++blending_;
}

void DrawScopes::EndGroup() {
  if (groups_.empty()) return;
  if (groups_.back() && blending_ > 0) --blending_;
  groups_.pop_back();
}

namespace {

// A circle of shading space as four curves, through `ctm`.
void AddCircle(fz_context* ctx, fz_path* path, float cx, float cy, float r, fz_matrix ctm) {
  // 0.5523 is about 4/3 * (sqrt(2) - 1), the handle length that makes a cubic curve follow a
  // quarter circle. Transforming the control points is enough, since an affine map of such a curve
  // is the curve of the mapped points; a skewing `ctm` gives an ellipse.
  const float k = 0.5523f * r;
  auto at = [&](float x, float y) { return fz_transform_point_xy(x, y, ctm); };
  const fz_point start = at(cx + r, cy);
  fz_moveto(ctx, path, start.x, start.y);
  const float arcs[4][6] = {{cx + r, cy + k, cx + k, cy + r, cx, cy + r},
                            {cx - k, cy + r, cx - r, cy + k, cx - r, cy},
                            {cx - r, cy - k, cx - k, cy - r, cx, cy - r},
                            {cx + k, cy - r, cx + r, cy - k, cx + r, cy}};
  for (const auto& a : arcs) {
    const fz_point p1 = at(a[0], a[1]), p2 = at(a[2], a[3]), p3 = at(a[4], a[5]);
    fz_curveto(ctx, path, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
  }
  fz_closepath(ctx, path);
}

void AddPolygon(fz_context* ctx, fz_path* path, const std::vector<fz_point>& points) {
  // Fewer than three points enclose nothing, so the path is left as it was.
  if (points.size() < 3) return;
  fz_moveto(ctx, path, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) fz_lineto(ctx, path, points[i].x, points[i].y);
  fz_closepath(ctx, path);
}

// The part of `polygon` where `side` (affine) is at least 0.
std::vector<fz_point> Cut(const std::vector<fz_point>& polygon, const std::function<float(fz_point)>& side) {
  // Walks the edges, keeps corners on the wanted side and adds a point where an edge crosses over.
  // A result with fewer than three points means that nothing of the polygon is left.
  std::vector<fz_point> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const fz_point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const float sa = side(a), sb = side(b);
    if (sa >= 0) out.push_back(a);
    if ((sa >= 0) != (sb >= 0)) {
      // The signs differ here, so the divisor cannot be 0. With `sa` = 3 and `sb` = -1, `f` is
      // 0.75, three quarters of the way from `a` to `b`.
      const float f = sa / (sa - sb);
      out.push_back(fz_make_point(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)));
    }
  }
  return out;
}

// A new path made by `add`, or null when the library fails.
fz_path* MakePath(fz_context* ctx, const std::function<void(fz_path*)>& add) {
  // Volatile because fz_try rests on setjmp: a plain local changed inside the block could hold a
  // stale value in fz_catch, and the half-built path would not be dropped. The error ends here;
  // callers see only null.
  fz_path* volatile path = nullptr;
  fz_try(ctx) {
    path = fz_new_path(ctx);
    add(path);
  }
  fz_catch(ctx) {
    fz_drop_path(ctx, path);
    path = nullptr;
  }
  return path;
}

std::vector<fz_point> Corners(fz_rect box) {
  return {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
}

}  // namespace

// A null `region` asks only for the kind of reach, and no path is built. Otherwise a path is
// handed over with kRegion alone, and the caller must drop it; with the other answers `*region`
// stays null.
ShadingReach ShadingCover(fz_context* ctx, const fz_shade* shade, fz_matrix ctm, fz_rect box, fz_path** region) {
  if (region) *region = nullptr;
  // A shading with its own bounds or a background colour paints an area that the geometry below
  // does not describe.
  if (!shade || !fz_is_infinite_rect(shade->bbox) || shade->use_background) return ShadingReach::kUnknown;
  if (shade->type != FZ_LINEAR && shade->type != FZ_RADIAL) return ShadingReach::kUnknown;
  // This member of the union holds data only for linear and radial shadings, so the type check has
  // to come first.
  const auto& l = shade->u.l_or_r;
  const bool e0 = l.extend[0], e1 = l.extend[1];
  const float x0 = l.coords[0][0], y0 = l.coords[0][1], x1 = l.coords[1][0], y1 = l.coords[1][1];
  if (shade->type == FZ_RADIAL) {
    const float r0 = l.coords[0][2], r1 = l.coords[1][2];
    // Only circles one inside the other sweep a ring; the extension past
    // the larger circle covers the plane beyond it, past the smaller one
    // the disc inside it.
    if (r0 < 0 || r1 < 0 || std::hypot(x1 - x0, y1 - y0) > std::fabs(r1 - r0)) return ShadingReach::kUnknown;
    if (e0 && e1) return ShadingReach::kPlane;
    // Sorts the two ends by size, as either may be the larger. With radii 5 and 2 and only the
    // first end extended, `beyondLarge` is true and `insideSmall` false: the region is the box
    // with a hole of radius 2.
    const bool firstLarger = r0 > r1;
    const bool beyondLarge = firstLarger ? e0 : e1, insideSmall = firstLarger ? e1 : e0;
    const float large = std::max(r0, r1), small = std::min(r0, r1);
    // The box matters only when the region runs beyond the larger circle, because it then serves
    // as the outer edge and must be finite.
    if (!(large > 0) || (beyondLarge && (fz_is_empty_rect(box) || fz_is_infinite_rect(box))))
      return ShadingReach::kUnknown;
    if (!region) return ShadingReach::kRegion;
    *region = MakePath(ctx, [&](fz_path* path) {
      if (beyondLarge)
        AddPolygon(ctx, path, Corners(box));
      else
        AddCircle(ctx, path, firstLarger ? x0 : x1, firstLarger ? y0 : y1, large, ctm);
      // The hole is a second subpath. Both circles run in the same direction, so the path has to
      // be filled by the even-odd rule; a nonzero winding fill would close the ring.
      if (!insideSmall && small > 0) AddCircle(ctx, path, firstLarger ? x1 : x0, firstLarger ? y1 : y0, small, ctm);
    });
    return *region ? ShadingReach::kRegion : ShadingReach::kUnknown;
  }
  if (e0 && e1) return ShadingReach::kPlane;
  const float ax = x1 - x0, ay = y1 - y0, len2 = ax * ax + ay * ay;
  // Coinciding end points give no axis and would divide by 0 in `along`. The negated comparison
  // turns away NaN as well.
  if (!(len2 > 0) || fz_is_empty_rect(box) || fz_is_infinite_rect(box)) return ShadingReach::kUnknown;
  const fz_matrix inverse = fz_invert_matrix(ctm);
  // A matrix that flattens the plane has no usable inverse, so this check must stand before the
  // first use of `inverse`.
  if (!(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c) > 1e-12f)) return ShadingReach::kUnknown;
  if (!region) return ShadingReach::kRegion;
  // The position along the axis of a device point: 0 at the start, 1 at the end.
  auto along = [&](fz_point p) {
    // Projects the point onto the axis in shading space. For an axis from (0,0) to (10,0), the
    // point (5,7) gives 50 / 100 = 0.5.
    const fz_point q = fz_transform_point(p, inverse);
    return ((q.x - x0) * ax + (q.y - y0) * ay) / len2;
  };
  // Starts from the whole box and cuts it at each end that is not extended. With only the start
  // extended, the part at positions up to 1 remains.
  std::vector<fz_point> strip = Corners(box);
  if (!e0) strip = Cut(strip, [&](fz_point p) { return along(p); });
  if (!e1) strip = Cut(strip, [&](fz_point p) { return 1 - along(p); });
  if (strip.size() < 3) return ShadingReach::kUnknown;
  *region = MakePath(ctx, [&](fz_path* path) { AddPolygon(ctx, path, strip); });
  return *region ? ShadingReach::kRegion : ShadingReach::kUnknown;
}

// Gives a tighter box than the library's for strokes without joins. Where segments meet, a mitre
// can stick out far beyond half the line width, so those paths are left to fz_bound_path.
fz_rect StrokeBounds(fz_context* ctx, const fz_path* path, const fz_stroke_state* st, fz_matrix ctm) {
  // Segments per subpath; a closed subpath or a second segment makes a join.
  struct Joins {
    // `segments` restarts at each moveto, while `any` stays set once true. Two separate lines
    // count 1 and 1 and have no join; a moveto followed by two linetos counts 2 and has one.
    int segments = 0;
    bool any = false;
  } joins;
  // The slots are moveto, lineto, curveto and closepath. For the null ones the library falls back
  // on these four, so a rectangle arrives as lines with a close and counts as joined.
  static const fz_path_walker walker = {
      [](fz_context*, void* a, float, float) { static_cast<Joins*>(a)->segments = 0; },
      [](fz_context*, void* a, float, float) {
        auto* j = static_cast<Joins*>(a);
        j->any = j->any || ++j->segments > 1;
      },
      [](fz_context*, void* a, float, float, float, float, float, float) {
        auto* j = static_cast<Joins*>(a);
        j->any = j->any || ++j->segments > 1;
      },
      [](fz_context*, void* a) { static_cast<Joins*>(a)->any = true; },
      nullptr, nullptr, nullptr, nullptr};
  fz_walk_path(ctx, path, &walker, &joins);
  if (!st || joins.any) return fz_bound_path(ctx, path, st, ctm);
  const bool square = st->start_cap == FZ_LINECAP_SQUARE || st->end_cap == FZ_LINECAP_SQUARE;
  // A square cap's corner lies sqrt(2) times half the width from the line's end, and 1.4143 is
  // just above that. Width 4 under a uniform scale of 3 grows the box by 6, or by about 8.5 with
  // square caps. Widths below 1 count as 1, so a zero-width line still gets a box.
  const float grow = std::max(st->linewidth, 1.0f) / 2 * fz_matrix_expansion(ctm) * (square ? 1.4143f : 1.0f);
  return fz_expand_rect(fz_bound_path(ctx, path, nullptr, ctm), grow);
}

// A mask or colour key can leave pixels of the image see-through even at full alpha. With a null
// image only the alpha decides.
bool ImageBlends(const fz_image* img, float alpha) {
  return Translucent(alpha) || (img && (img->mask || img->use_colorkey));
}

// ---- areas ----------------------------------------------------------------------------------------

namespace {

// Shared edges count as touching: columns 0 to 10 and 10 to 20 are joined.
bool Touch(const fz_irect& a, const fz_irect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

fz_irect Join(const fz_irect& a, const fz_irect& b) {
  return fz_irect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

// Keeps the rule that no two areas in the list touch, so no pixel is rendered for two areas. Empty
// rectangles are dropped. The order of the list is not kept.
void AddArea(std::vector<fz_irect>& areas, fz_irect r, size_t cap) {
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
  // A grown `r` may reach areas already passed over, so the search restarts after each join. With
  // 0-10 and 20-30 in the same rows, adding 10-20 takes two joins and leaves 0-30. Each join
  // shortens the list, so the loop ends.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < areas.size(); ++i)
      if (Touch(areas[i], r)) {
        r = Join(areas[i], r);
        areas[i] = areas.back();
        areas.pop_back();
        joined = true;
        break;
      }
  }
  areas.push_back(r);
  // Every area costs at least one replay of the display list. Past the cap, one bounding rectangle
  // is used instead, which renders more pixels in fewer runs.
  if (areas.size() > cap) {
    fz_irect all = areas[0];
    for (const fz_irect& a : areas) all = Join(all, a);
    areas.assign(1, all);
  }
}

// One area must hold the whole box. As areas do not touch, a box reaching into two of them also
// covers ground outside both.
bool InsideAreas(const std::vector<fz_irect>& areas, fz_rect box) {
  if (fz_is_infinite_rect(box)) return false;
  for (const fz_irect& a : areas)
    if (box.x0 >= a.x0 && box.y0 >= a.y0 && box.x1 <= a.x1 && box.y1 <= a.y1) return true;
  return false;
}

// ---- the finding pass -----------------------------------------------------------------------------

namespace {

// `super` must stay the first member, because the library hands back a pointer to it and Of()
// casts that to the Finder.
struct Finder {
  fz_device super;
  DrawScopes scopes;
  fz_rect page;
  std::vector<fz_irect> areas;
};

Finder* Of(fz_device* d) { return reinterpret_cast<Finder*>(d); }

// A mark over `box`: an area when it blends (or is a shading).
void Mark(Finder* f, fz_rect box, bool picture) {
  // Marks inside a mask definition shape the mask and do not land on the page themselves. Opaque
  // marks outside any blending scope need no picture.
  if (f->scopes.InMaskDefinition() || !(picture || f->scopes.Blending())) return;
  box = fz_intersect_rect(f->scopes.Visible(box), f->page);
  if (fz_is_empty_rect(box)) return;
  // A pixel of room for the renderer's smoothing of the edges.
  fz_irect r = fz_round_rect(box);
  fz_irect p = fz_round_rect(f->page);
  // Clamped to the page after growing. A box from 10.2 to 20.7 rounds to 10 to 21 and becomes 9 to
  // 22 if the page reaches that far.
  r = fz_irect{std::max(r.x0 - 1, p.x0), std::max(r.y0 - 1, p.y0), std::min(r.x1 + 1, p.x1), std::min(r.y1 + 1, p.y1)};
  AddArea(f->areas, r);
}

fz_device* NewFinder(fz_context* ctx, fz_rect page) {
  // The library allocates this as raw C memory, so the C++ members are constructed in place below
  // before anything uses them.
  auto* f = reinterpret_cast<Finder*>(fz_new_device_of_size(ctx, sizeof(Finder)));
  new (&f->scopes) DrawScopes(page);
  new (&f->areas) std::vector<fz_irect>;
  f->page = page;
  fz_device& s = f->super;
  // Runs when the last reference goes. The library frees the memory itself, so only the
  // destructors are called here.
  s.drop_device = [](fz_context*, fz_device* d) {
    Of(d)->areas.~vector();
    Of(d)->scopes.~DrawScopes();
  };
  s.fill_path = [](fz_context* ctx, fz_device* d, const fz_path* path, int, fz_matrix ctm, fz_colorspace*, const float*,
                   float alpha, fz_color_params) {
    Mark(Of(d), fz_bound_path(ctx, path, nullptr, ctm), Translucent(alpha));
  };
  s.stroke_path = [](fz_context* ctx, fz_device* d, const fz_path* path, const fz_stroke_state* st, fz_matrix ctm,
                     fz_colorspace*, const float*, float alpha, fz_color_params) {
    Mark(Of(d), StrokeBounds(ctx, path, st, ctm), Translucent(alpha));
  };
  s.fill_text = [](fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_colorspace*, const float*,
                   float alpha, fz_color_params) {
    Mark(Of(d), fz_bound_text(ctx, text, nullptr, ctm), Translucent(alpha));
  };
  s.stroke_text = [](fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state* st, fz_matrix ctm,
                     fz_colorspace*, const float*, float alpha, fz_color_params) {
    Mark(Of(d), fz_bound_text(ctx, text, st, ctm), Translucent(alpha));
  };
  s.fill_shade = [](fz_context* ctx, fz_device* d, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params) {
    // Only the kind of reach matters here, hence the null region. An opaque shading with a known
    // reach becomes a picture only inside a blending scope.
    const bool known = ShadingCover(ctx, shade, ctm, Of(d)->page, nullptr) != ShadingReach::kUnknown;
    Mark(Of(d), fz_bound_shade(ctx, shade, ctm), Translucent(alpha) || !known);
  };
  s.fill_image = [](fz_context*, fz_device* d, fz_image* img, fz_matrix ctm, float alpha, fz_color_params) {
    Mark(Of(d), fz_transform_rect(fz_unit_rect, ctm), ImageBlends(img, alpha));
  };
  // A stencil paints a single colour through its shape, so the alpha alone decides.
  s.fill_image_mask = [](fz_context*, fz_device* d, fz_image*, fz_matrix ctm, fz_colorspace*, const float*,
                         float alpha, fz_color_params) {
    Mark(Of(d), fz_transform_rect(fz_unit_rect, ctm), Translucent(alpha));
  };
  // Clips are tracked by their bounding boxes, so an area may come out larger than the visible
  // part of a mark.
  s.clip_path = [](fz_context* ctx, fz_device* d, const fz_path* path, int, fz_matrix ctm, fz_rect) {
    Of(d)->scopes.PushClip(fz_bound_path(ctx, path, nullptr, ctm));
  };
  s.clip_stroke_path = [](fz_context* ctx, fz_device* d, const fz_path* path, const fz_stroke_state* st, fz_matrix ctm,
                          fz_rect) { Of(d)->scopes.PushClip(fz_bound_path(ctx, path, st, ctm)); };
  s.clip_text = [](fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_rect) {
    Of(d)->scopes.PushClip(fz_bound_text(ctx, text, nullptr, ctm));
  };
  s.clip_stroke_text = [](fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state* st, fz_matrix ctm,
                          fz_rect) { Of(d)->scopes.PushClip(fz_bound_text(ctx, text, st, ctm)); };
  s.clip_image_mask = [](fz_context*, fz_device* d, fz_image*, fz_matrix ctm, fz_rect) {
    Of(d)->scopes.PushMaskClip(fz_transform_rect(fz_unit_rect, ctm));
  };
  s.pop_clip = [](fz_context*, fz_device* d) { Of(d)->scopes.PopClip(); };
  s.begin_mask = [](fz_context*, fz_device* d, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
    Of(d)->scopes.BeginMask();
  };
  s.end_mask = [](fz_context*, fz_device* d) { Of(d)->scopes.EndMask(); };
  s.begin_group = [](fz_context*, fz_device* d, fz_rect, fz_colorspace*, int, int knockout, int blendmode,
                     float alpha) { Of(d)->scopes.BeginGroup(knockout, blendmode, alpha); };
  s.end_group = [](fz_context*, fz_device* d) { Of(d)->scopes.EndGroup(); };
  // Callbacks not set above stay null and the library skips them; ignored text, for one, leaves no
  // area.
  return &f->super;
}

}  // namespace

// Library errors leave through fz_rethrow, so the call belongs inside a caller's fz_try. `page`
// also serves as the scissor of the run, in device pixels.
std::vector<fz_irect> FindPictureAreas(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_rect page) {
  std::vector<fz_irect> areas;
  fz_device* dev = NewFinder(ctx, page);
  fz_try(ctx) {
    fz_run_display_list(ctx, list, dev, ctm, page, nullptr);
    fz_close_device(ctx, dev);
    // Copied before the drop below, which destroys the device's own vector.
    areas = Of(dev)->areas;
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return areas;
}

// ---- drawing the areas ----------------------------------------------------------------------------

namespace {

// Pixels a band holds at most: a few megabytes, whatever the area.
constexpr long kBandPixels = 1L << 19;

// Renders `band` (pixels of a raster at `scale` times device resolution)
// with `paint` on white (or, when `covers`, with `paint` alone, which
// paints every pixel) and draws it on `dc` over the device pixels it
// stands for.
void DrawBand(fz_context* ctx, fz_irect band, float scale, HDC dc, std::vector<BYTE>& dib, bool covers,
              const std::function<void(fz_device*)>& paint) {
  fz_pixmap* pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), band, nullptr, 0);
  fz_device* dev = nullptr;
  // `dev` is assigned inside the try block, and without this its value could be lost when an error
  // jumps to fz_always.
  fz_var(dev);
  fz_try(ctx) {
    // The pixmap has no alpha and starts with undefined samples. Skipping the clear is right only
    // if `paint` sets every pixel.
    if (!covers) fz_clear_pixmap_with_value(ctx, pix, 255);
    dev = fz_new_draw_device(ctx, fz_scale(scale, scale), pix);
    paint(dev);
    fz_close_device(ctx, dev);
    const int w = band.x1 - band.x0, h = band.y1 - band.y0;
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, so the stride is 16.
    // The buffer only grows and is reused by later bands.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    if (dib.size() < stride * h) dib.resize(stride * h);
    // Written bottom row first, since a positive height in the header below means a bottom-up DIB.
    PixmapRows(pix, nullptr, false, true, dib.data(), stride);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Edges are rounded one by one and sizes taken from the rounded edges, so neighbouring bands
    // meet without gap or overlap. At scale 2, rows 0-101 and 101-200 land on 0-51 and 51-100.
    auto at = [scale](int v) { return static_cast<int>(std::lround(v / scale)); };
    StretchDIBits(dc, at(band.x0), at(band.y0), at(band.x1) - at(band.x0), at(band.y1) - at(band.y0), 0, 0, w, h,
                  dib.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// `area` (pixels of a raster at `scale`) in bands, each rendered by `paint`.
void DrawInBands(fz_context* ctx, fz_irect area, float scale, HDC dc, bool covers,
                 const std::function<void(fz_device*, fz_irect)>& paint) {
  const int w = area.x1 - area.x0;
  if (w <= 0 || area.y1 <= area.y0) return;
  // Makes the coordinates given to StretchDIBits plain device pixels. This needs the DC in
  // GM_ADVANCED mode, and the transform is still identity on return, so a caller that uses another
  // must set it again.
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  std::vector<BYTE> dib;
  // A width of 4960 gives 105 rows. Above 32768 pixels the minimum of 16 rows applies and a band
  // exceeds kBandPixels. The width check above also keeps this division from 0.
  const int rows = static_cast<int>(std::max(16L, kBandPixels / w));
  for (int y = area.y0; y < area.y1; y += rows) {
    const fz_irect band{area.x0, y, area.x1, std::min(area.y1, y + rows)};
    DrawBand(ctx, band, scale, dc, dib, covers, [&](fz_device* dev) { paint(dev, band); });
  }
}

}  // namespace

// Writes BGR, or BGRA with `blend`. `maskColor` must come with `blend` true: its pixels take 4
// bytes, and `used` counts 4 only then. `stride` must be at least `used`.
void PixmapRows(const fz_pixmap* pix, const COLORREF* maskColor, bool blend, bool bottomUp, BYTE* out, size_t stride) {
  const int w = pix->w, h = pix->h, n = pix->n;
  const size_t used = static_cast<size_t>(w) * (blend ? 4 : 3);
  // A stencil's coverage in the mask colour: one table per channel.
  BYTE scaled[3][256];
  if (maskColor)
    for (int a = 0; a < 256; ++a) {
      // Colours are multiplied by the coverage, the premultiplied form AlphaBlend expects: a
      // channel of 200 at coverage 128 becomes 100.
      scaled[0][a] = static_cast<BYTE>(GetBValue(*maskColor) * a / 255);
      scaled[1][a] = static_cast<BYTE>(GetGValue(*maskColor) * a / 255);
      scaled[2][a] = static_cast<BYTE>(GetRValue(*maskColor) * a / 255);
    }
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = pix->samples + static_cast<ptrdiff_t>(y) * pix->stride;
    BYTE* o = out + stride * static_cast<size_t>(bottomUp ? h - 1 - y : y);
    if (maskColor) {
      for (int x = 0; x < w; ++x, s += n, o += 4) {
        const BYTE a = s[0];
        o[0] = scaled[0][a];
        o[1] = scaled[1][a];
        o[2] = scaled[2][a];
        o[3] = a;
      }
    } else if (blend) {
      // Samples are copied unscaled because the library's pixmaps are already premultiplied.
      // Without an alpha channel each pixel is written as opaque.
      const bool alpha = pix->alpha;
      for (int x = 0; x < w; ++x, s += n, o += 4) {
        o[0] = s[2];
        o[1] = s[1];
        o[2] = s[0];
        o[3] = alpha ? s[3] : 255;
      }
    } else {
      for (int x = 0; x < w; ++x, s += n, o += 3) {
        o[0] = s[2];
        o[1] = s[1];
        o[2] = s[0];
      }
    }
    // `o` now stands just past the last pixel, so this clears the row's padding and nothing left
    // in a reused buffer goes out with it.
    if (stride > used) std::memset(o, 0, stride - used);
  }
}

// Replays the whole list, opaque marks included, so blending marks meet the backdrop they were
// meant for. The result replaces whatever the DC already holds there. At scale 1 raster and device
// pixels are the same, and the band as scissor skips marks outside it.
void DrawPictureAreas(fz_context* ctx, fz_display_list* list, fz_matrix ctm, const std::vector<fz_irect>& areas,
                      HDC dc) {
  for (const fz_irect& a : areas)
    DrawInBands(ctx, a, 1.0f, dc, false, [&](fz_device* dev, fz_irect band) {
      fz_run_display_list(ctx, list, dev, ctm, fz_rect_from_irect(band), nullptr);
    });
}

// Only for linear and radial shadings, whose union member it changes. Both ends are extended so
// that every pixel gets painted, which lets DrawBand skip the white fill; the DC's clip must
// therefore already limit the output to the shading's real reach.
void DrawShading(fz_context* ctx, fz_shade* shade, fz_matrix ctm, fz_color_params cp, fz_rect box, float scale,
                 HDC dc) {
  if (fz_is_empty_rect(box) || fz_is_infinite_rect(box) || !(scale > 0.0f)) return;
  auto& extend = shade->u.l_or_r.extend;
  // The shade is changed in place, so nothing else may use it during the call. The old flags come
  // back in fz_always, also when drawing fails.
  const int kept[2] = {extend[0], extend[1]};
  extend[0] = extend[1] = 1;
  fz_try(ctx) {
    // `box` is in device pixels and the raster in scaled ones: at scale 0.5, a box 100 wide is
    // rendered 50 wide and stretched back.
    DrawInBands(ctx, fz_round_rect(fz_transform_rect(box, fz_scale(scale, scale))), scale, dc, true,
                [&](fz_device* dev, fz_irect) { fz_fill_shade(ctx, dev, shade, ctm, 1.0f, cp); });
  }
  fz_always(ctx) {
    extend[0] = kept[0];
    extend[1] = kept[1];
  }
  fz_catch(ctx) fz_rethrow(ctx);
}

}  // namespace vx::pdf
