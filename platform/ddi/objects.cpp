// The per-call objects: clips, paths, transforms, colour translations and
// brushes, with the services a graphics module enumerates them through.
#include <cmath>
#include <cstring>
#include <set>

#include "ddi_internal.h"
#include "errhandlingapi.h"
#include "winerror.h"

namespace vx::ddi {

namespace {
// Never freed, so a brush destroyed during program exit can still remove itself.
std::set<BrushObj*>& Brushes() {
  static auto* s = new std::set<BrushObj*>;
  return *s;
}
// Paths handed out to a module. Membership is what entitles EngDeletePath to free one.
std::set<PathObj*>& Paths() {
  static auto* s = new std::set<PathObj*>;
  return *s;
}
// Starts at 1, which leaves 0 to trivial clips.
ULONG NextClipUniq() {
  static ULONG n = 0;
  return ++n;
}
}  // namespace

// ---- clips ---------------------------------------------------------------------------------

const std::vector<RECTL>& ClipObj::Rects() const {
  // A clip without a list yields a shared empty one, so the returned reference is valid either
  // way.
  static const std::vector<RECTL> none;
  return rects ? *rects : none;
}

// Keeps no rectangles at all; readers recognise DC_TRIVIAL and use the bounds or their own area
// instead.
void ClipObj::SetTrivial(const RECTL& bounds) {
  rects.reset();
  path = nullptr;
  co.iUniq = 0;
  co.rclBounds = bounds;
  co.iDComplexity = DC_TRIVIAL;
  co.iFComplexity = FC_RECT;
  co.iMode = TC_RECTANGLES;
  co.fjOptions = 0;
}

namespace {

// Orders by top edge, then left edge: a rectangle at top 0, left 50 precedes one at top 10, left
// 0.
bool BandsBefore(const RECTL& a, const RECTL& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; }

void Grow(RECTL& box, const RECTL& r) {
  box.left = std::min(box.left, r.left);
  box.top = std::min(box.top, r.top);
  box.right = std::max(box.right, r.right);
  box.bottom = std::max(box.bottom, r.bottom);
}

// Whether every rectangle lies whole inside `limit`, with their bounds and
// whether they come in bands order: a pass that only reads them.
bool WholeInside(const std::vector<RECTL>& in, const RECTL& limit, RECTL& box, bool& sorted) {
  // An empty list counts as not whole, which sends it through the cutting path of SetRects.
  bool whole = !in.empty();
  sorted = true;
  box = whole ? in[0] : RECTL{0, 0, 0, 0};
  // Stops at the first rectangle that is empty or sticks out, so `box` and `sorted` mean something
  // only when the result is true.
  for (size_t i = 0; i < in.size() && whole; ++i) {
    const RECTL& r = in[i];
    whole = !Empty(r) && r.left >= limit.left && r.top >= limit.top && r.right <= limit.right && r.bottom <= limit.bottom;
    if (i > 0 && BandsBefore(r, in[i - 1])) sorted = false;
    Grow(box, r);
  }
  return whole;
}

}  // namespace

void ClipObj::SetRects(std::vector<RECTL> in, const RECTL& limit) {
  RECTL box;
  bool sorted;
  if (!WholeInside(in, limit, box, sorted)) {
    // Each rectangle cut to the limit, the empty ones dropped, in place.
    size_t kept = 0;
    sorted = true;
    box = RECTL{0, 0, 0, 0};
    // Compacts in place: `kept` never runs ahead of the element being read, so no unread rectangle
    // is overwritten. With limit {0,0,25,25}, {0,0,10,10} stays, {20,0,30,10} becomes
    // {20,0,25,10}, {30,0,40,10} is dropped, and the box ends as {0,0,25,10}.
    for (const RECTL& r : in) {
      RECTL c = Intersect(r, limit);
      if (Empty(c)) continue;
      if (kept == 0) box = c;
      // Cutting can change the order, because tops above the limit all become the limit's top;
      // hence the check is made on the cut rectangles.
      if (kept > 0 && BandsBefore(c, in[kept - 1])) sorted = false;
      Grow(box, c);
      in[kept++] = c;
    }
    in.resize(kept);
  }
  // Bands top to bottom, left to right, as a region keeps them.
  if (!sorted) std::sort(in.begin(), in.end(), BandsBefore);
  Take(std::make_shared<const std::vector<RECTL>>(std::move(in)), box);
}

void ClipObj::SetRects(std::shared_ptr<const std::vector<RECTL>> in, const RECTL& limit) {
  RECTL box;
  bool sorted;
  // The shared list is adopted without a copy only if it needs neither cutting nor sorting.
  // Otherwise a copy goes to the other overload, since other holders may be reading the original.
  if (!in || !WholeInside(*in, limit, box, sorted) || !sorted) {
    SetRects(in ? *in : std::vector<RECTL>{}, limit);
    return;
  }
  Take(std::move(in), box);
}

// Expects rectangles already cut, sorted and bounded by `box`. Zero or one gives DC_RECT, two to
// four FC_RECT4, five or more FC_COMPLEX. An empty list is therefore a DC_RECT with empty bounds,
// and readers that fall back to the bounds still see nothing.
void ClipObj::Take(std::shared_ptr<const std::vector<RECTL>> in, const RECTL& box) {
  path = nullptr;
  // Counted before the move below empties `in`.
  const size_t n = in->size();
  rects = std::move(in);
  co.iUniq = NextClipUniq();
  co.rclBounds = box;
  co.iDComplexity = n <= 1 ? DC_RECT : DC_COMPLEX;
  co.iFComplexity = n <= 1 ? FC_RECT : n <= 4 ? FC_RECT4 : FC_COMPLEX;
  co.iMode = TC_RECTANGLES;
  co.fjOptions = 0;
}

// Shares the rectangle list instead of copying it. A non-trivial clip gets its own iUniq, so it is
// not taken for the clip it was made from, and any enumeration state starts afresh.
void ClipObj::SetSameAs(const ClipObj& made) {
  rects = made.rects;
  path = made.path;
  co = made.co;
  if (co.iDComplexity != DC_TRIVIAL) co.iUniq = NextClipUniq();
  order.clear();
  next = 0;
}

// A plain cast with no lookup: the pointer must be the `co` of a ClipObj, or null.
ClipObj* ClipOf(CLIPOBJ* co) { return reinterpret_cast<ClipObj*>(co); }

// Cuts the clip to `area` and leaves out empty results, keeping the clip's order. No clip or a
// trivial one means the whole area.
std::vector<RECTL> VisibleRects(CLIPOBJ* co, const RECTL& area) {
  std::vector<RECTL> out;
  if (!co || co->iDComplexity == DC_TRIVIAL) {
    if (!Empty(area)) out.push_back(area);
    return out;
  }
  // A single-rectangle clip may carry only its bounds, with no list behind it.
  if (co->iDComplexity == DC_RECT && ClipOf(co)->Rects().empty()) {
    RECTL r = Intersect(co->rclBounds, area);
    if (!Empty(r)) out.push_back(r);
    return out;
  }
  for (const RECTL& r : ClipOf(co)->Rects()) {
    RECTL c = Intersect(r, area);
    if (!Empty(c)) out.push_back(c);
  }
  return out;
}

// ---- paths ---------------------------------------------------------------------------------

void PathObj::MoveTo(POINTFIX p) {
  // Ends the open figure without closing it. No run is made for the move itself; the next LineTo
  // or BezierTo starts one from `current`, so repeated moves leave nothing behind.
  if (open && !runs.empty()) runs.back().flags |= PD_ENDSUBPATH;
  current = p;
  open = false;
}

// A run holds either lines or curves. The first run of a figure begins with the current point; a
// run added because the kind changes does not, as it goes on from the last point of the run
// before. MoveTo A, LineTo B, LineTo C, BezierTo gives {A,B,C} and then {c1,c2,p}.
void PathObj::LineTo(POINTFIX p) {
  if (!open) {
    runs.push_back(Run{PD_BEGINSUBPATH, {current}});
    open = true;
  } else if (runs.back().flags & PD_BEZIERS) {
    runs.push_back(Run{0, {}});
  }
  runs.back().pts.push_back(p);
  current = p;
}

void PathObj::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX p) {
  if (!open) {
    runs.push_back(Run{PD_BEGINSUBPATH | PD_BEZIERS, {current}});
    open = true;
  } else if (!(runs.back().flags & PD_BEZIERS)) {
    runs.push_back(Run{PD_BEZIERS, {}});
  }
  // Points are added in threes, which Finish and Flatten count on when they divide a run into
  // curves.
  runs.back().pts.insert(runs.back().pts.end(), {c1, c2, p});
  current = p;
}

void PathObj::Close() {
  if (!open) return;
  runs.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
  // The figure's start is the next current point.
  for (size_t i = runs.size(); i-- > 0;)
    if (runs[i].flags & PD_BEGINSUBPATH) {
      current = runs[i].pts.front();
      break;
    }
  open = false;
}

// Recomputes the totals from the runs, so it can be called after each change. It also rewinds
// enumeration and marks an open figure as ended; callers that want to go on with the figure must
// undo that.
void PathObj::Finish() {
  if (open && !runs.empty()) runs.back().flags |= PD_ENDSUBPATH;
  open = false;
  ULONG curves = 0;
  bool beziers = false, integers = true;
  for (const Run& r : runs) {
    // The start point of a figure is no segment: {A,B,C} counts 2 lines, and a starting Bezier run
    // of 4 points counts 1 curve.
    size_t n = r.pts.size() - ((r.flags & PD_BEGINSUBPATH) ? 1 : 0);
    curves += static_cast<ULONG>((r.flags & PD_BEZIERS) ? n / 3 : n);
    if (r.flags & PD_BEZIERS) beziers = true;
    // Coordinates are in sixteenths of a pixel, so any of the low four bits set means a fraction.
    // 32 is pixel 2 exactly, 40 is 2.5.
    for (const POINTFIX& p : r.pts)
      if ((p.x & 15) || (p.y & 15)) integers = false;
  }
  po.cCurves = curves;
  po.fl = (beziers ? PO_BEZIERS : 0) | (integers ? PO_ALL_INTEGERS : 0);
  next = 0;
}

// Includes Bezier control points, so the box may be larger than the curve itself. An empty path
// gives all zeros.
RECTFX PathObj::Bounds() const {
  RECTFX b{0, 0, 0, 0};
  bool first = true;
  for (const Run& r : runs)
    for (const POINTFIX& p : r.pts) {
      if (first) {
        b = RECTFX{p.x, p.y, p.x, p.y};
        first = false;
      }
      b.xLeft = std::min(b.xLeft, p.x);
      b.yTop = std::min(b.yTop, p.y);
      b.xRight = std::max(b.xRight, p.x);
      b.yBottom = std::max(b.yBottom, p.y);
    }
  return b;
}

// Turns the runs into one list of points per figure, in pixels. A run that begins a subpath opens
// a new figure and the others extend the last one. `closed`, when given, has one entry for each
// figure.
std::vector<std::vector<std::pair<double, double>>> PathObj::Flatten(std::vector<bool>* closed) const {
  std::vector<std::vector<std::pair<double, double>>> figs;
  if (closed) closed->clear();
  auto pt = [](POINTFIX p) { return std::pair<double, double>{p.x / 16.0, p.y / 16.0}; };
  for (const Run& r : runs) {
    size_t i = 0;
    if (r.flags & PD_BEGINSUBPATH) {
      figs.push_back({pt(r.pts[0])});
      if (closed) closed->push_back(false);
      i = 1;
    }
    // A run that continues a figure is skipped when there is none to continue.
    if (figs.empty()) continue;
    auto& f = figs.back();
    if (r.flags & PD_BEZIERS) {
      for (; i + 2 < r.pts.size(); i += 3) {
        // Taken by value, because the points pushed below may move the storage of `f`.
        auto p0 = f.back();
        auto p1 = pt(r.pts[i]), p2 = pt(r.pts[i + 1]), p3 = pt(r.pts[i + 2]);
        double len = std::hypot(p1.first - p0.first, p1.second - p0.second) +
                     std::hypot(p2.first - p1.first, p2.second - p1.second) +
                     std::hypot(p3.first - p2.first, p3.second - p2.second);
        // One step for every two pixels of control polygon, within 2 to 256: a length of 100 gives
        // 50 steps, a length of 1 gives 2.
        int steps = std::clamp(static_cast<int>(len / 2.0), 2, 256);
        // Starts at 1 since p0 is already in the figure. At the last step t is 1, the first three
        // weights vanish and the point is p3.
        for (int s = 1; s <= steps; ++s) {
          double t = static_cast<double>(s) / steps, u = 1 - t;
          double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          f.push_back({a * p0.first + b * p1.first + c * p2.first + d * p3.first,
                       a * p0.second + b * p1.second + c * p2.second + d * p3.second});
        }
      }
    } else {
      for (; i < r.pts.size(); ++i) f.push_back(pt(r.pts[i]));
    }
    // The close flag sits on the figure's last run, which may be a different one from the run that
    // opened it.
    if (closed && (r.flags & PD_CLOSEFIGURE)) closed->back() = true;
  }
  return figs;
}

PathObj* PathOf(PATHOBJ* po) { return reinterpret_cast<PathObj*>(po); }

// ---- colour translation ------------------------------------------------------------------------

void XlateObj::Set(const Palette& s, const Palette& d) {
  src = s;
  dst = d;
  table.clear();
  xo = XLATEOBJ{};
  xo.iSrcType = static_cast<USHORT>(s.mode);
  xo.iDstType = static_cast<USHORT>(d.mode);
  if (s.mode == PAL_INDEXED) {
    // Palette entries keep red in bits 16 to 23, while a COLORREF keeps it in the low byte: the
    // entry 0xFF0000 becomes RGB(255, 0, 0), which is 0x0000FF.
    for (ULONG c : s.colors) table.push_back(d.FromColorRef(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)));
    xo.flXlate = XO_TABLE;
    xo.cEntries = static_cast<ULONG>(table.size());
    // Points into `table`, so the vector must not change without this field being set again.
    xo.pulXlate = table.data();
    bool identity = d.mode == PAL_INDEXED;
    for (size_t i = 0; identity && i < table.size(); ++i) identity = table[i] == i;
    // Trivial needs both: each index maps to itself and the two palettes hold the same colours.
    if (identity && d.colors == s.colors) xo.flXlate |= XO_TRIVIAL;
  } else if (s.mode == d.mode && s.red == d.red && s.green == d.green && s.blue == d.blue) {
    xo.flXlate = XO_TRIVIAL;
  }
  if (d.mode == PAL_INDEXED && d.colors.size() == 2) xo.flXlate |= XO_TO_MONO;
}

ULONG XlateObj::Xlate(ULONG v) const {
  // The table is tested first because an identity table carries both flags. An index past its end
  // gives 0.
  if (xo.flXlate & XO_TABLE) return v < table.size() ? table[v] : 0;
  if (xo.flXlate & XO_TRIVIAL) return v;
  return dst.FromColorRef(src.ToColorRef(v));
}

// ---- brushes ------------------------------------------------------------------------------

BrushObj::BrushObj() {
  // Registration lets BrushOf recognise the BRUSHOBJ pointers a module passes back.
  std::lock_guard lk(EngineLock());
  Brushes().insert(this);
}
BrushObj::~BrushObj() {
  std::lock_guard lk(EngineLock());
  Brushes().erase(this);
}

// The pointer is only compared, not followed, until it is found in the set, so an unknown or null
// one gives null. The lock ends on return; the caller must keep the brush alive.
BrushObj* BrushOf(BRUSHOBJ* bo) {
  std::lock_guard lk(EngineLock());
  auto* b = reinterpret_cast<BrushObj*>(bo);
  return Brushes().count(b) ? b : nullptr;
}

// Gives the device value to paint at a point, or false where nothing is painted. A pattern brush
// needs PrepareBrush first, as that fills `engine`.
bool BrushObj::ValueAt(LONG x, LONG y, const POINTL* org, ULONG* v) {
  if (kind == kSolid || bo.iSolidColor != 0xFFFFFFFF) {
    *v = bo.iSolidColor;
    return true;
  }
  if (kind == kNull || engineW == 0 || engineH == 0) return false;
  LONG ox = org ? org->x : 0, oy = org ? org->y : 0;
  // Adding the width before the second remainder keeps positions left of the origin in range: with
  // width 8 and x - ox = -3, the remainder -3 becomes 5.
  LONG px = ((x - ox) % static_cast<LONG>(engineW) + engineW) % engineW;
  LONG py = ((y - oy) % static_cast<LONG>(engineH) + engineH) % engineH;
  size_t i = (static_cast<size_t>(py) * engineW + px) * 5;
  // Only 0 means unpainted; both marks PrepareBrush writes, 1 and 2, let the value through.
  if (!engine[i + 4]) return false;
  std::memcpy(v, &engine[i], 4);
  return true;
}

// Builds the hatch pattern (8x8, 1 bpp: 1 = hatch line, 0 = background); the
// translation maps index 0 to the background colour and 1 to the hatch colour.
std::shared_ptr<Surface> HatchSurface(int hatch) {
  auto bm = NewBitmap(8, 8, BMF_1BPP, true);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 4; break;
        case HS_VERTICAL: on = x == 4; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x == 7 - y; break;
        case HS_CROSS: on = x == 4 || y == 4; break;
        // Takes the diagonal cross and also any unknown hatch number.
        default: on = x == y || x == 7 - y; break;
      }
      bm->Set(x, y, on ? 1 : 0);
    }
  Surface* raw = bm.release();
  // The surface is given up through its handle, so the deleter calls EngDeleteSurface rather than
  // `delete`.
  return std::shared_ptr<Surface>(raw, [](Surface* p) { EngDeleteSurface(p->so.hsurf); });
}

// Binds the brush to a device and target. Clearing pvRbrush drops the earlier realisation, so the
// next BRUSHOBJ_pvGetRbrush asks the module again.
void PrepareBrush(BrushObj& b, Device* dev, SURFOBJ* target) {
  b.device = dev;
  b.target = target;
  b.bo.pvRbrush = nullptr;
  b.bo.flColorType = 0;
  const Palette& pal = dev ? dev->palette() : Palette{};
  Palette devPal = pal;
  if (b.kind == BrushObj::kSolid) {
    b.bo.iSolidColor = devPal.FromColorRef(b.color);
    return;
  }
  if (b.kind == BrushObj::kNull) {
    b.bo.iSolidColor = 0xFFFFFFFF;
    return;
  }
  // All ones marks a brush with no single colour; ValueAt tests for the same value.
  b.bo.iSolidColor = 0xFFFFFFFF;
  if (b.kind == BrushObj::kHatch) {
    b.pattern = HatchSurface(b.hatch);
    Palette mono;
    mono.mode = PAL_INDEXED;
    // Packs red into bits 16 to 23, the layout XlateObj::Set reads palette entries in.
    auto rgb = [](COLORREF c) { return (static_cast<ULONG>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    mono.colors = {rgb(b.back), rgb(b.color)};
    b.patternXlate.Set(mono, devPal);
  }
  // The engine's own copy of the pattern in device pixels (5 bytes: value, shown).
  if (b.pattern) {
    Surface& p = *b.pattern;
    b.engineW = static_cast<uint32_t>(p.so.sizlBitmap.cx);
    b.engineH = static_cast<uint32_t>(p.so.sizlBitmap.cy);
    b.engine.assign(static_cast<size_t>(b.engineW) * b.engineH * 5, 0);
    for (uint32_t y = 0; y < b.engineH; ++y)
      for (uint32_t x = 0; x < b.engineW; ++x) {
        uint32_t raw = p.Get(static_cast<int>(x), static_cast<int>(y));
        // For a hatch the translation was set just above; for any other pattern it is used as it
        // stands, so it must have been set before this call.
        ULONG v = b.patternXlate.Xlate(raw);
        size_t i = (static_cast<size_t>(y) * b.engineW + x) * 5;
        // Copied bytewise because a stride of 5 leaves most values unaligned.
        std::memcpy(&b.engine[i], &v, 4);
        b.engine[i + 4] = 1;
        if (b.kind == BrushObj::kHatch && raw == 0) b.engine[i + 4] = 2;  // background
      }
  }
}

}  // namespace vx::ddi

using namespace vx::ddi;

// ---- BRUSHOBJ ---------------------------------------------------------------------------------

PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  BrushObj* b = BrushOf(pbo);
  // Refuses zero bytes and anything over 64 MiB.
  if (!b || cj == 0 || cj > (64u << 20)) return nullptr;
  // The brush owns this zeroed memory. Another allocation for the same brush replaces it, and
  // pointers from the earlier one must no longer be used.
  b->rbrush.assign(cj, 0);
  return b->rbrush.data();
}

// Returns the cached realisation, or has the module's DrvRealizeBrush make one. That entry is
// expected to call BRUSHOBJ_pvAllocRbrush on this brush, which fills `rbrush`.
PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (!pbo) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  BrushObj* b = BrushOf(pbo);
  if (!b || !b->device || b->kind == BrushObj::kNull) return nullptr;
  auto realize = b->device->module().Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
  if (!realize) return nullptr;
  std::shared_ptr<Surface> pattern = b->pattern;
  if (!pattern) {
    // A solid brush realised on request: an 8x8 pattern of its colour.
    auto bm = NewBitmap(8, 8, BMF_24BPP, true);
    Palette bgr;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) bm->Set(x, y, bgr.FromColorRef(b->color));
    Surface* raw = bm.release();
    pattern = std::shared_ptr<Surface>(raw, [](Surface* p) { EngDeleteSurface(p->so.hsurf); });
    // The pattern holds plain RGB values rather than device ones, so the module needs this
    // translation to the device palette.
    b->patternXlate.Set(bgr, b->device->palette());
  }
  ULONG hatch = b->kind == BrushObj::kHatch ? static_cast<ULONG>(b->hatch) : 6;  // HS_DDI_MAX: not a hatch
  // Emptied first, so that a filled buffer after the call proves the module allocated one during
  // it. Success without an allocation counts as failure.
  b->rbrush.clear();
  if (!realize(pbo, b->target, &pattern->so, nullptr, &b->patternXlate.xo, hatch) || b->rbrush.empty()) return nullptr;
  pbo->pvRbrush = b->rbrush.data();
  return pbo->pvRbrush;
}

ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  BrushObj* b = BrushOf(pbo);
  if (!b) return pbo ? pbo->iSolidColor : 0xFFFFFFFF;
  // For a solid brush this is the RGB colour, not the device value kept in iSolidColor; patterned
  // and null brushes give all ones.
  return b->kind == BrushObj::kSolid ? (b->color & 0xFFFFFF) : 0xFFFFFFFF;
}

// ---- CLIPOBJ ----------------------------------------------------------------------------------

ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG cLimit) {
  if (!pco || iType != CT_RECTANGLES) return 0xFFFFFFFF;
  ClipObj* c = ClipOf(pco);
  // Works on a copy, since the clip's own list may be shared and must keep its order.
  c->order = c->Rects();
  if (pco->iDComplexity == DC_TRIVIAL || (pco->iDComplexity == DC_RECT && c->order.empty()))
    c->order = {pco->rclBounds};
  // Up and left reverse the vertical and horizontal comparison separately. CD_ANY skips the sort
  // and keeps the stored order.
  auto cmp = [iDirection](const RECTL& a, const RECTL& b) {
    bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
    bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
    if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
    return left ? a.left > b.left : a.left < b.left;
  };
  if (iDirection != CD_ANY) std::stable_sort(c->order.begin(), c->order.end(), cmp);
  c->next = 0;
  ULONG n = static_cast<ULONG>(c->order.size());
  // A count above a nonzero cLimit is reported as all ones: 10 rectangles with limit 4 give
  // 0xFFFFFFFF, with limit 0 they give 10. The enumeration is ready in both cases.
  return cLimit && n > cLimit ? 0xFFFFFFFF : n;
}

// Hands out the next batch that fits the buffer. The return value says whether more remain, so the
// last batch comes with FALSE and still has to be used. With 100 bytes there is room for (100 - 4)
// / 16 = 6: ten rectangles arrive as 6 with TRUE, then 4 with FALSE.
BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  if (!pco || !pul || cj < sizeof(ULONG) + sizeof(RECTL)) return FALSE;
  ClipObj* c = ClipOf(pco);
  auto* er = reinterpret_cast<ENUMRECTS*>(pul);
  size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  // `next` is held to the list size so that the unsigned subtraction cannot wrap.
  size_t n = std::min(room, c->order.size() - std::min(c->next, c->order.size()));
  for (size_t i = 0; i < n; ++i) er->arcl[i] = c->order[c->next + i];
  er->c = static_cast<ULONG>(n);
  c->next += n;
  return c->next < c->order.size();
}

// The caller receives a new path and must return it through EngDeletePath. A complex clip with a
// path gives a copy of it; otherwise each rectangle becomes a closed four-sided figure.
PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  if (!pco) return nullptr;
  ClipObj* c = ClipOf(pco);
  if (c->path && pco->iDComplexity == DC_COMPLEX) {
    PathObj* p = new PathObj(*c->path);
    p->next = 0;
    p->Finish();
    std::lock_guard lk(EngineLock());
    Paths().insert(p);
    return &p->po;
  }
  PathObj* p = new PathObj;
  std::vector<RECTL> rects = c->Rects();
  // Trivial clips and those without a list are described by their bounds.
  if (rects.empty()) rects.push_back(pco->rclBounds);
  for (const RECTL& r : rects) {
    p->MoveTo(POINTFIX{LTOFX(r.left), LTOFX(r.top)});
    p->LineTo(POINTFIX{LTOFX(r.right), LTOFX(r.top)});
    p->LineTo(POINTFIX{LTOFX(r.right), LTOFX(r.bottom)});
    p->LineTo(POINTFIX{LTOFX(r.left), LTOFX(r.bottom)});
    p->Close();
  }
  p->Finish();
  std::lock_guard lk(EngineLock());
  Paths().insert(p);
  return &p->po;
}

CLIPOBJ* APIENTRY EngCreateClip(VOID) {
  auto* c = new ClipObj;
  // The largest bound times 16 is 0x7FFFFFF0, which still fits a signed 32-bit value, so
  // CLIPOBJ_ppoGetPath can convert it to fixed point.
  c->SetTrivial(RECTL{0, 0, 0x7FFFFFF, 0x7FFFFFF});
  return &c->co;
}

VOID APIENTRY EngDeleteClip(CLIPOBJ* pco) { delete ClipOf(pco); }

// ---- PATHOBJ ----------------------------------------------------------------------------------

PATHOBJ* APIENTRY EngCreatePath(VOID) {
  auto* p = new PathObj;
  std::lock_guard lk(EngineLock());
  Paths().insert(p);
  return &p->po;
}

VOID APIENTRY EngDeletePath(PATHOBJ* ppo) {
  auto* p = PathOf(ppo);
  std::lock_guard lk(EngineLock());
  // Null, and paths the engine keeps for itself, are not in the set and are left alone.
  if (Paths().erase(p)) delete p;  // only paths the module was given to free
}

VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (ppo) PathOf(ppo)->next = 0;
}

// Gives one run per call. The final run comes with FALSE, and a call after it gives an empty
// PATHDATA.
BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (!ppo || !ppd) return FALSE;
  PathObj* p = PathOf(ppo);
  if (p->next >= p->runs.size()) {
    *ppd = PATHDATA{0, 0, nullptr};
    return FALSE;
  }
  PathObj::Run& r = p->runs[p->next++];
  ppd->flags = r.flags;
  ppd->count = static_cast<ULONG>(r.pts.size());
  // Points into the path's own storage, so it holds only until the path is changed or deleted.
  ppd->pptfx = r.pts.data();
  return p->next < p->runs.size();
}

VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  if (!ppo || !prectfx) return;
  *prectfx = PathOf(ppo)->Bounds();
}

BOOL APIENTRY PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
  if (!ppo) return FALSE;
  PathOf(ppo)->MoveTo(ptfx);
  PathOf(ppo)->Finish();
  return TRUE;
}

BOOL APIENTRY PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  if (!ppo || (!pptfx && cptfx)) return FALSE;
  PathObj* p = PathOf(ppo);
  // A last run without PD_ENDSUBPATH also counts as open, so the new lines continue that figure
  // instead of starting another.
  bool wasOpen = p->open || (!p->runs.empty() && !(p->runs.back().flags & PD_ENDSUBPATH));
  p->open = wasOpen;
  for (ULONG i = 0; i < cptfx; ++i) p->LineTo(pptfx[i]);
  bool open = p->open;
  p->Finish();
  // Finish has just ended the figure. Taking the flag off and restoring `open` lets the next call
  // add to the same figure, while the totals stay up to date.
  if (open && !p->runs.empty()) p->runs.back().flags &= ~PD_ENDSUBPATH;
  p->open = open;
  return TRUE;
}

BOOL APIENTRY PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  // Each curve takes two control points and an end point, so a count that is no multiple of 3 is
  // refused before the path is touched.
  if (!ppo || (!pptfx && cptfx) || cptfx % 3) return FALSE;
  PathObj* p = PathOf(ppo);
  p->open = p->open || (!p->runs.empty() && !(p->runs.back().flags & PD_ENDSUBPATH));
  for (ULONG i = 0; i + 2 < cptfx; i += 3) p->BezierTo(pptfx[i], pptfx[i + 1], pptfx[i + 2]);
  bool open = p->open;
  p->Finish();
  if (open && !p->runs.empty()) p->runs.back().flags &= ~PD_ENDSUBPATH;
  p->open = open;
  return TRUE;
}

BOOL APIENTRY PATHOBJ_bCloseFigure(PATHOBJ* ppo) {
  if (!ppo) return FALSE;
  PathObj* p = PathOf(ppo);
  // Close does nothing unless `open` is set, so an unended last run is reopened first.
  p->open = p->open || (!p->runs.empty() && !(p->runs.back().flags & PD_ENDSUBPATH));
  p->Close();
  p->Finish();
  return TRUE;
}

// ---- XFORMOBJ ---------------------------------------------------------------------------------

ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  if (!pxo) return DDI_ERROR;
  const double* m = reinterpret_cast<XformObj*>(pxo)->m;
  if (pxform)
    *pxform = XFORML{static_cast<FLOATL>(m[0]), static_cast<FLOATL>(m[1]), static_cast<FLOATL>(m[2]),
                     static_cast<FLOATL>(m[3]), static_cast<FLOATL>(m[4]), static_cast<FLOATL>(m[5])};
  bool noOffset = m[4] == 0 && m[5] == 0;
  // Tested from the most general form down: any cross term is general, unit scale leaves identity
  // or offset, and the rest is scale, with or without an offset. {1,0,0,1,5,0} gives GX_OFFSET and
  // {2,0,0,2,5,0} gives GX_SCALE.
  if (m[1] != 0 || m[2] != 0) return GX_GENERAL;
  if (m[0] == 1 && m[3] == 1) return noOffset ? GX_IDENTITY : GX_OFFSET;
  return GX_SCALE;
}

// Each point is read before its result is written, so both pointers may name the same array. On
// failure, the points before the failing one have already been written.
BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  if (!pxo || !pvIn || !pvOut) return FALSE;
  const double* m = reinterpret_cast<XformObj*>(pxo)->m;
  double det = m[0] * m[3] - m[1] * m[2];
  auto* in = static_cast<POINTL*>(pvIn);
  auto* out = static_cast<POINTL*>(pvOut);
  for (ULONG i = 0; i < cPoints; ++i) {
    double x = in[i].x, y = in[i].y;
    if (iMode == XF_INV_FXTOL) {
      x /= 16.0;
      y /= 16.0;
    }
    double rx, ry;
    if (iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL) {
      // A matrix with determinant 0 has no inverse.
      if (det == 0) return FALSE;
      x -= m[4];
      y -= m[5];
      // Inverse of the forward formula below, after removing the offset. With m = {2,0,0,2,10,0},
      // the point (30, 0) gives (20 * 2) / 4 = 10, and forward 10 * 2 + 10 is 30 again.
      rx = (x * m[3] - y * m[2]) / det;
      ry = (y * m[0] - x * m[1]) / det;
    } else if (iMode == XF_LTOL || iMode == XF_LTOFX) {
      rx = x * m[0] + y * m[2] + m[4];
      ry = x * m[1] + y * m[3] + m[5];
      if (iMode == XF_LTOFX) {
        rx *= 16.0;
        ry *= 16.0;
      }
    } else {
      return FALSE;
    }
    // Written as a negated comparison so that NaN fails too. The limit lies below 2^31, so the
    // rounded value fits a LONG.
    if (!(std::fabs(rx) < 2.0e9) || !(std::fabs(ry) < 2.0e9)) return FALSE;
    out[i] = POINTL{static_cast<LONG>(std::lround(rx)), static_cast<LONG>(std::lround(ry))};
  }
  return TRUE;
}

// ---- XLATEOBJ ---------------------------------------------------------------------------------

ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  // No translation object means the colours are already the same.
  if (!pxlo) return iColor;
  return reinterpret_cast<XlateObj*>(pxlo)->Xlate(iColor);
}

ULONG* APIENTRY XLATEOBJ_piVector(XLATEOBJ* pxlo) { return pxlo && (pxlo->flXlate & XO_TABLE) ? pxlo->pulXlate : nullptr; }

ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  if (!pxlo) return 0;
  auto* x = reinterpret_cast<XlateObj*>(pxlo);
  const Palette& p = iPal == XO_SRCPALETTE ? x->src : x->dst;
  // Bit masks are a separate request: it needs room for three values and a bitfield palette, and
  // gives red, green and blue in that order.
  if (iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS) {
    const Palette& b = iPal == XO_SRCBITFIELDS ? x->src : x->dst;
    if (b.mode != PAL_BITFIELDS || cPal < 3 || !pPal) return 0;
    pPal[0] = b.red;
    pPal[1] = b.green;
    pPal[2] = b.blue;
    return 3;
  }
  if (p.mode != PAL_INDEXED) return 0;
  // Without a buffer the full entry count is returned, so a caller can size one; with a buffer, at
  // most cPal entries are copied.
  if (!pPal) return static_cast<ULONG>(p.colors.size());
  ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(p.colors.size()));
  for (ULONG i = 0; i < n; ++i) pPal[i] = p.colors[i];
  return n;
}
