// GDI objects: the handle table, stock objects, bitmaps' pixel formats, pens,
// brushes, palettes, regions, and the object queries.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::gdi {

namespace {

// Maps handle values to objects. It has no lock of its own, and neither do AddObject, Find and
// RemoveObject, so their callers must hold Lock() around each use and around any sequence that has
// to be seen as one step.
struct Table {
  std::unordered_map<uintptr_t, std::shared_ptr<GdiObj>> objects;
  // Handles run 0x10000, 0x10004, 0x10008 and so on. Starting this high keeps them clear of the
  // values 1 to 31, which BrushFromHandle reads as system colours. The counter only grows, so the
  // value of a deleted object is not handed out again.
  uintptr_t next = 0x10000;
};
Table& TheTable() {
  // Allocated once and not freed, so the table can still be used while other static objects are
  // being destroyed at exit. The hook and the mutex below follow the same pattern.
  static Table* t = new Table;
  return *t;
}

// Holds the function that overrides the default system colours. It is empty until
// SetSysColorSource fills it, and the readers test for that before they call it.
std::function<COLORREF(int)>& SysColorHook() {
  static auto* f = new std::function<COLORREF(int)>;
  return *f;
}

}  // namespace

// The mutex is recursive, so a thread that already holds it can call another function here that
// locks again without blocking itself.
std::recursive_mutex& Lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Gives the table a reference to the object and returns its new handle. Set up fields that others
// rely on, such as `stock`, before or under the same lock as this call, since the object can be
// found from here on.
HGDIOBJ AddObject(std::shared_ptr<GdiObj> obj) {
  Table& t = TheTable();
  uintptr_t h = t.next;
  t.next += 4;
  t.objects[h] = std::move(obj);
  return reinterpret_cast<HGDIOBJ>(h);
}

// Returns a shared reference, so the object outlives a later RemoveObject for as long as the
// caller keeps the pointer. An unknown or null handle gives nullptr.
std::shared_ptr<GdiObj> Find(const void* handle) {
  Table& t = TheTable();
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

void RemoveObject(const void* handle) { TheTable().objects.erase(reinterpret_cast<uintptr_t>(handle)); }

std::shared_ptr<Dc> FindDc(HDC dc) { return FindAs<Dc>(dc); }

// Counts what is in the table, including stock objects, which enter it the first time each is
// asked for. A count taken before and after some work can therefore differ without a leak.
size_t LiveObjectCount() {
  GDI_LOCK;
  return TheTable().objects.size();
}

namespace {
// Atomic because the two functions below touch it without taking the lock.
std::atomic<size_t> g_sharedIconDestroys{0};
}  // namespace
void NoteSharedIconDestroyed() { ++g_sharedIconDestroys; }
size_t SharedIconDestroyCount() { return g_sharedIconDestroys; }

// Walks the whole table and looks at each DC's current state as well as its saved ones, since a
// saved state holds on to its bitmap too. The comparison is by object address, not by handle. The
// cost grows with the number of live objects, and the caller must hold the lock.
bool BitmapSelectedAnywhere(const Bitmap* bm) {
  for (auto& [h, obj] : TheTable().objects) {
    auto* dc = dynamic_cast<Dc*>(obj.get());
    if (!dc) continue;
    if (dc->st.bitmap.get() == bm) return true;
    for (const DcState& s : dc->saved)
      if (s.bitmap.get() == bm) return true;
  }
  return false;
}

// ---- bitmaps ---------------------------------------------------------------

COLORREF Bitmap::ColorOf(uint32_t value) const {
  // A pixel of 24 or 32 bits is 0xRRGGBB while a COLORREF keeps red in the low byte, so the
  // channels swap places: 0xFF8000 becomes RGB(255, 128, 0). The top byte of a 32-bit pixel is
  // dropped.
  if (bpp >= 24) return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  // At lower depths the value is an index into the colour table. An index past its end reads as
  // black.
  if (value < colors.size()) {
    const RGBQUAD& q = colors[value];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  return 0;
}

// The reverse of ColorOf: packs the colour for deep bitmaps, and otherwise searches the table for
// the entry with the smallest squared distance. With black and white as the table, RGB(200, 200,
// 200) is 120000 from black and 9075 from white, so it gives index 1.
uint32_t Bitmap::ValueOf(COLORREF c) const {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (bpp >= 24) return static_cast<uint32_t>((r << 16) | (g << 8) | b);
  uint32_t best = 0;
  // -1 means no entry has been measured yet, which lets the first one win whatever its distance.
  // An empty table leaves the answer at 0.
  long bestD = -1;
  for (size_t i = 0; i < colors.size(); ++i) {
    long dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when two entries are equally near.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<uint32_t>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// Gives 2, 16 or 256 entries for depths of 1, 4 and 8 bits, and an empty table for any other
// depth.
std::vector<RGBQUAD> DefaultColorTable(int bpp) {
  std::vector<RGBQUAD> t;
  auto add = [&](int r, int g, int b) {
    // RGBQUAD stores blue first, so the arguments go in reversed.
    t.push_back(RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0});
  };
  if (bpp == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (bpp == 4) {
    static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (auto& c : vga) add(c[0], c[1], c[2]);
  } else if (bpp == 8) {
    // A 6x6x6 colour cube, then a ramp of greys.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
    // The cube fills 216 entries, with r, g, b at index 36r + 6g + b, which puts white at 215.
    // These 40 greys bring the table to 256; i = 39 gives exactly 255, so black and white occur in
    // both parts.
    for (int i = 0; i < 40; ++i) add(i * 255 / 39, i * 255 / 39, i * 255 / 39);
  }
  return t;
}

// Builds a zero-filled bitmap that owns its pixels but has no handle yet; a caller that wants one
// passes it to AddObject. A size outside 1 to 32768 or an unlisted depth gives nullptr.
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool dib, bool bottomUp) {
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  auto bm = std::make_shared<Bitmap>();
  bm->width = width;
  bm->height = height;
  bm->bpp = bpp;
  // Rows are padded to whole 32-bit units. A 1-bit row of 33 pixels gives (33 + 31) / 32 = 2
  // units, so 8 bytes; a 24-bit row of 3 pixels needs 72 bits, so 3 units or 12 bytes.
  bm->stride = ((width * bpp + 31) / 32) * 4;
  bm->dib = dib;
  bm->bottomUp = bottomUp;
  // The cast comes before the multiplication because the largest bitmap, 131072 bytes by 32768
  // rows, does not fit in an int.
  bm->storage.assign(static_cast<size_t>(bm->stride) * height, 0);
  // `bits` points into this object's own storage. A copied Bitmap still points at the source's
  // pixels until it is redirected, as CreatePatternBrush does.
  bm->bits = bm->storage.data();
  if (bpp <= 8) bm->colors = DefaultColorTable(bpp);
  return bm;
}

// A single 1x1 monochrome bitmap shared by all callers, so a change to it is seen by each of them.
std::shared_ptr<Bitmap> StockBitmap() {
  static std::shared_ptr<Bitmap> bm = NewBitmap(1, 1, 1, false, false);
  return bm;
}

// ---- regions -----------------------------------------------------------------

RECT Region::Box() const {
  // A region without rectangles has no extent to grow from, so it answers an all-zero box.
  if (rects.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects[0];
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// Right and bottom edges are outside: a rectangle from 0 to 10 contains 9 but not 10. Two
// rectangles that touch therefore never both claim a pixel.
bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

namespace {

using Spans = std::vector<std::pair<LONG, LONG>>;

// One set of rectangles walked from top to bottom: the rectangles that
// cover the current band, kept as the band moves down.
class BandWalk {
 public:
  // Keeps pointers into the caller's vector, so that vector must neither change nor go away while
  // the walk is in use. Empty rectangles are dropped here, which lets the rest of the walk assume
  // a positive width and height.
  explicit BandWalk(const std::vector<RECT>& set) {
    for (const RECT& r : set)
      if (r.left < r.right && r.top < r.bottom) byTop_.push_back(&r);
    auto above = [](const RECT* a, const RECT* b) { return a->top < b->top; };
    // Sets that came from CombineRects or FiguresToRects are already ordered by top, and for them
    // one check replaces the sort.
    if (!std::is_sorted(byTop_.begin(), byTop_.end(), above)) std::sort(byTop_.begin(), byTop_.end(), above);
  }
  // The next band edge at or below y (INT32_MAX when none).
  LONG NextEdge(LONG y) const {
    LONG e = INT32_MAX;
    // Only the first waiting rectangle matters, since the others start no higher. A top above y
    // counts as y, so the answer does not move back up.
    if (at_ < byTop_.size()) e = std::max(byTop_[at_]->top, y);
    for (const RECT* r : active_) e = std::min(e, r->bottom);
    return e;
  }
  // Moves to the band starting at y and answers the columns covered there:
  // sorted, overlaps and touching spans joined.
  void Enter(LONG y, Spans& spans) {
    active_.erase(std::remove_if(active_.begin(), active_.end(), [y](const RECT* r) { return r->bottom <= y; }),
                  active_.end());
    while (at_ < byTop_.size() && byTop_[at_]->top <= y) {
      if (byTop_[at_]->bottom > y) active_.push_back(byTop_[at_]);
      ++at_;
    }
    spans.clear();
    for (const RECT* r : active_) spans.push_back({r->left, r->right});
    if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
    size_t n = 0;
    // Compacts in place. The write position never passes the read position, so no span is
    // overwritten before it is read. Sorted spans {0,5}, {5,8}, {10,12} become {0,8}, {10,12}.
    for (const auto& s : spans) {
      if (n && s.first <= spans[n - 1].second)
        spans[n - 1].second = std::max(spans[n - 1].second, s.second);
      else
        spans[n++] = s;
    }
    spans.resize(n);
  }

 private:
  std::vector<const RECT*> byTop_;
  size_t at_ = 0;
  std::vector<const RECT*> active_;
};

// The columns of a band after the operation, by merging the sorted spans of both sets.
void CombineSpans(const Spans& a, const Spans& b, int mode, Spans& out) {
  out.clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false;
  LONG startX = 0;
  bool was = false;
  auto inside = [mode](bool x, bool y) {
    switch (mode) {
      case RGN_AND: return x && y;
      case RGN_OR: return x || y;
      case RGN_XOR: return x != y;
      case RGN_DIFF: return x && !y;
      default: return x;
    }
  };
  while (i < 2 * a.size() || j < 2 * b.size()) {
    // Counter i numbers the ends: even is the left end of span i / 2 and odd its right end. A set
    // that has run out answers INT32_MAX, so the other one decides the next position.
    LONG xa = i < 2 * a.size() ? (i % 2 ? a[i / 2].second : a[i / 2].first) : INT32_MAX;
    LONG xb = j < 2 * b.size() ? (j % 2 ? b[j / 2].second : b[j / 2].first) : INT32_MAX;
    LONG x = std::min(xa, xb);
    // When both sets have an end at the same x, both flags change before the result is tested.
    // Otherwise two equal spans under RGN_XOR would seem to differ for an instant at their edges.
    if (xa == x) {
      inA = !inA;
      ++i;
    }
    if (xb == x) {
      inB = !inB;
      ++j;
    }
    bool is = inside(inA, inB);
    if (is && !was) startX = x;
    if (!is && was && x > startX) {
      if (!out.empty() && out.back().second == startX)
        out.back().second = x;
      else
        out.push_back({startX, x});
    }
    was = is;
  }
}

// Whether rectangles are already in the form CombineRects gives: bands
// from the top down, the rectangles of a band sharing its top and bottom,
// left to right with gaps between them, and a band that touches the one
// above it differing from it in its columns.
bool Banded(const std::vector<RECT>& rs) {
  size_t above = 0, aboveEnd = 0;  // the band above: rs[above, aboveEnd)
  for (size_t i = 0; i < rs.size();) {
    const RECT& first = rs[i];
    if (first.left >= first.right || first.top >= first.bottom) return false;
    size_t end = i + 1;
    for (; end < rs.size() && rs[end].top == first.top; ++end) {
      // The comparison with the previous right edge also rejects rectangles that merely touch,
      // because the band form joins those into one.
      const RECT& r = rs[end];
      if (r.bottom != first.bottom || r.left <= rs[end - 1].right || r.left >= r.right) return false;
    }
    if (aboveEnd > 0) {
      if (first.top < rs[above].bottom) return false;
      // Two touching bands with identical columns should be one taller band. For example {0,0,5,2}
      // followed by {0,2,5,4} is refused, since the walk would give {0,0,5,4}.
      if (first.top == rs[above].bottom && end - i == aboveEnd - above) {
        bool same = true;
        for (size_t k = 0; same && k < end - i; ++k)
          same = rs[i + k].left == rs[above + k].left && rs[i + k].right == rs[above + k].right;
        if (same) return false;
      }
    }
    above = i;
    aboveEnd = end;
    i = end;
  }
  return true;
}

// Whether every rectangle of `set` lies inside `r`.
bool Inside(const std::vector<RECT>& set, const RECT& r) {
  for (const RECT& s : set)
    if (s.left < r.left || s.top < r.top || s.right > r.right || s.bottom > r.bottom) return false;
  return true;
}

// The first pixel whose centre lies at or right of x, within +-1e9.
inline __attribute__((always_inline)) LONG PixelAt(double x) {
  const double v = x - 0.5;
  if (v > -1e9 && v < 1e9) {
    const double t = static_cast<double>(static_cast<int64_t>(v));  // v rounded toward zero
    return static_cast<LONG>(t < v ? t + 1 : t);
  }
  // Clamps before the cast, because converting a double outside the range of LONG is undefined.
  return static_cast<LONG>(std::clamp(std::ceil(v), -1e9, 1e9));
}

}  // namespace

// Combines two sets of rectangles band by band: both sets are walked from
// the top down, each band's columns come from the rectangles covering it,
// and a band with the same columns as the one above extends it.  The cost
// follows the rectangles of the two sets, not their product.
std::vector<RECT> CombineRects(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  // The usual clip: one rectangle (the page, the clip so far) around a set
  // already in bands, which the walk would give back as it is.
  if (mode == RGN_AND) {
    if (a.size() == 1 && Inside(b, a[0]) && Banded(b)) return b;
    if (b.size() == 1 && Inside(a, b[0]) && Banded(a)) return a;
  }
  // As an example, RGN_OR of {0,0,10,10} and {5,5,15,15} has band edges at 0, 5, 10 and 15, and
  // yields {0,0,10,5}, {0,5,15,10} and {5,10,15,15}.
  std::vector<RECT> out;
  BandWalk wa(a), wb(b);
  Spans sa, sb, cur, prev;
  size_t prevStart = 0;  // where the band above starts in `out`
  // Starting from the lowest value makes the first NextEdge answer the highest top of either set.
  LONG y = INT32_MIN;
  for (;;) {
    LONG top = std::min(wa.NextEdge(y), wb.NextEdge(y));
    if (top == INT32_MAX) break;
    wa.Enter(top, sa);
    wb.Enter(top, sb);
    // After Enter, the rectangles still active end below `top` and the waiting ones start below
    // it, so this finds a strictly lower edge and the loop makes progress.
    LONG bottom = std::min(wa.NextEdge(top + 1), wb.NextEdge(top + 1));
    // No edge remains below, so nothing covers the rows from `top` on and the walk is complete.
    if (bottom == INT32_MAX) break;
    CombineSpans(sa, sb, mode, cur);
    if (!cur.empty()) {
      // Equal columns are not enough to extend a band: it must also end where this one starts, or
      // rows between the two would be filled in.
      if (cur == prev && !out.empty() && out.back().bottom == top) {
        for (size_t k = prevStart; k < out.size(); ++k) out[k].bottom = bottom;
      } else {
        prevStart = out.size();
        for (const auto& s : cur) out.push_back(RECT{s.first, top, s.second, bottom});
        prev = cur;
      }
    } else {
      prev.clear();
    }
    y = bottom;
  }
  return out;
}

// The inside of closed figures as banded rectangles: pixel centres are
// sampled row by row, with only the edges that cross a row looked at (the
// edges sorted by their top), and rows with the same spans share a band.
// A row costs a pass over its crossings: the lists of a row are reused for
// the next, and a band's bottom is written once, when the band ends.
std::vector<RECT> FiguresToRects(const Figures& figs, bool winding, const RECT& limit, bool* multiWound,
                                 RECT* bounds) {
  // One side of a figure, stored from its upper end (x0, y0) down to y1. `dir` remembers the way
  // it was drawn: 1 for downward, -1 for upward. Since level sides are left out, dy is above zero
  // and can be divided by.
  struct Edge {
    double x0, y0, dx, dy, y1;
    int dir;
  };
  std::vector<Edge> edges;
  size_t points = 0;
  for (const auto& f : figs) points += f.size();
  edges.reserve(points);
  for (const auto& f : figs)
    for (size_t i = 0; i < f.size(); ++i) {
      // The last point connects back to the first, so figures need not repeat their starting
      // point.
      auto a = f[i], c = f[i + 1 < f.size() ? i + 1 : 0];
      // A level side crosses no row centre from one side to the other and adds nothing. Summing
      // the four coordinates catches a NaN or an infinity in any of them with one test.
      if (a.second == c.second || !std::isfinite(a.first + a.second + c.first + c.second)) continue;
      int dir = a.second < c.second ? 1 : -1;
      if (dir < 0) std::swap(a, c);
      edges.push_back(Edge{a.first, a.second, c.first - a.first, c.second - a.second, c.second, dir});
    }
  // The order by y0 lets the row loop take new edges with a single index that only moves forward.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  // Both optional results are set before the early return below, so callers can read them even
  // when no rectangle comes back.
  if (multiWound) *multiWound = false;
  if (bounds) *bounds = RECT{0, 0, 0, 0};
  std::vector<RECT> rects;
  if (edges.empty() || limit.left >= limit.right || limit.top >= limit.bottom) return rects;
  double lowest = edges[0].y1;
  for (const Edge& e : edges) lowest = std::max(lowest, e.y1);
  // The rows run from just above the highest edge to just below the lowest, cut to `limit`. The
  // bounds of 1e9 apply before the cast so that huge coordinates still fit a LONG.
  LONG top = std::max<LONG>(limit.top, static_cast<LONG>(std::max(std::floor(edges[0].y0) - 1, -1e9)));
  LONG bottom = std::min<LONG>(limit.bottom, static_cast<LONG>(std::min(std::ceil(lowest) + 1, 1e9)));
  // A row has at most half its crossings as spans: room for that many
  // rectangles (up to 16 MB, of which only what is written is touched)
  // spares the list its moves.
  double most = 0;
  // Estimates the total number of crossings: each edge adds the height it has within the sampled
  // rows, plus one for rounding. This only sizes the reservation, so being off costs no
  // correctness.
  for (const Edge& e : edges)
    most += std::max(0.0, std::min<double>(e.y1, bottom) - std::max<double>(e.y0, top)) + 1;
  rects.reserve(static_cast<size_t>(std::min(most / 2 + 1, 1048576.0)));
  // The edges crossing the row, with their crossing (x, direction), kept in
  // the order of the row above: edges seldom cross, so sorting the row
  // anew is mostly a pass over an ordered list.
  struct Crossing {
    double x;
    int32_t dir;
    // An index into `edges`, which is not reordered once the row loop starts.
    uint32_t edge;
  };
  auto before = [](const Crossing& a, const Crossing& b) { return a.x < b.x || (a.x == b.x && a.dir < b.dir); };
  std::vector<Crossing> xs;
  xs.reserve(edges.size());
  std::vector<std::pair<LONG, LONG>> spans, prev;
  size_t bandStart = 0;  // the rectangles of the band above: [bandStart, rects.size())
  bool bandOpen = false;
  LONG bandBottom = 0;
  auto endBand = [&] {
    for (size_t i = bandStart; i < rects.size(); ++i) rects[i].bottom = bandBottom;
  };
  // The span of pixel centres between two crossings, joined to the one
  // before where they touch.
  auto span = [&spans, &limit](double from, double to) __attribute__((always_inline)) {
    const LONG x0 = std::max<LONG>(PixelAt(from), limit.left);
    const LONG x1 = std::min<LONG>(PixelAt(to), limit.right);
    if (x1 <= x0) return;
    if (!spans.empty() && spans.back().second >= x0)
      spans.back().second = std::max(spans.back().second, x1);
    else
      spans.push_back({x0, x1});
  };
  size_t next = 0;
  for (LONG y = top; y < bottom; ++y) {
    const double cy = y + 0.5;
    // The edges that end above the row leave; the others cross it anew.
    size_t kept = 0;
    for (const Crossing& c : xs) {
      const Edge& e = edges[c.edge];
      // An edge covers centres from its top up to but not including its bottom; the loop for new
      // edges uses the same rule. Where two sides meet exactly on a row centre, a line passing
      // through the corner is thus counted once rather than twice.
      if (e.y1 <= cy) continue;
      // Computed from the edge's start for each row instead of adding a step to the last x, so
      // rounding errors do not build up down a long edge.
      xs[kept++] = Crossing{e.x0 + (cy - e.y0) * e.dx / e.dy, e.dir, c.edge};
    }
    xs.resize(kept);
    // Edges that began above the first sampled row are all picked up on that row. One that starts
    // and ends between two centres fails the test inside and is passed over for good.
    for (; next < edges.size() && edges[next].y0 <= cy; ++next) {
      const Edge& e = edges[next];
      if (e.y1 > cy) xs.push_back(Crossing{e.x0 + (cy - e.y0) * e.dx / e.dy, e.dir, static_cast<uint32_t>(next)});
    }
    // The kept edges by insertion, as long as few of them changed places
    // (a sort otherwise); the new ones sorted and merged in.
    size_t moves = 0;
    // With 10 kept edges the budget is 56 swaps. It is checked between elements, so the element in
    // progress is still finished. Giving up midway leaves the crossings shuffled but all present,
    // and the sort below puts them in order.
    const size_t budget = 4 * kept + 16;
    for (size_t i = 1; i < kept && moves <= budget; ++i)
      for (size_t j = i; j > 0 && before(xs[j], xs[j - 1]); --j, ++moves) std::swap(xs[j], xs[j - 1]);
    if (moves > budget) std::sort(xs.begin(), xs.begin() + static_cast<ptrdiff_t>(kept), before);
    if (kept < xs.size()) {
      std::sort(xs.begin() + static_cast<ptrdiff_t>(kept), xs.end(), before);
      // Both halves are in order under `before` by now, as inplace_merge requires.
      std::inplace_merge(xs.begin(), xs.begin() + static_cast<ptrdiff_t>(kept), xs.end(), before);
    }
    spans.clear();
    const size_t n = xs.size();
    int wind = 0;
    // Take crossings at 0 and 2 going down and at 8 and 10 going up. By winding the sums are 1, 2,
    // 1, so the three pieces join into 0 to 10 and `multiWound` is set. By the alternate rule the
    // pairs are 0 to 2 and 8 to 10, which leaves the middle open.
    if (winding) {
      for (size_t i = 0; i + 1 < n; ++i) {
        wind += xs[i].dir;
        if (wind == 0) continue;
        if (multiWound && (wind > 1 || wind < -1)) *multiWound = true;
        span(xs[i].x, xs[i + 1].x);
      }
    } else {
      for (size_t i = 0; i + 1 < n; i += 2) span(xs[i].x, xs[i + 1].x);
      // The alternate rule does not need the winding sum, so this pass runs only when the caller
      // asked to know whether figures overlap in the same direction.
      if (multiWound)
        for (size_t i = 0; i + 1 < n; ++i) {
          wind += xs[i].dir;
          if (wind > 1 || wind < -1) *multiWound = true;
        }
    }
    // Same spans as the row above: only the remembered bottom moves, and `prev` stays valid for
    // the next row. The rectangles themselves are updated by endBand.
    if (bandOpen && spans == prev) {
      bandBottom = y + 1;
      continue;
    }
    if (bandOpen) endBand();
    bandStart = rects.size();
    for (const auto& sp : spans) rects.push_back(RECT{sp.first, y, sp.second, y + 1});
    if (bounds && !spans.empty()) {
      // A row's spans run left to right.
      RECT& b = *bounds;
      // No rectangle existed before this band, so the box starts here and fixes its top. Later
      // bands can only widen it; its bottom is filled in after the loop.
      if (bandStart == 0) b = RECT{spans.front().first, y, spans.back().second, y + 1};
      b.left = std::min(b.left, spans.front().first);
      b.right = std::max(b.right, spans.back().second);
    }
    // An empty row closes the band, so equal spans below a gap start new rectangles.
    bandOpen = !spans.empty();
    bandBottom = y + 1;
    // The row just handled becomes the one to compare with, and the old list's memory is reused
    // after the next clear.
    std::swap(prev, spans);
  }
  // A figure that reaches the last sampled row still has its band open, with its rectangles only
  // one row high until this runs.
  if (bandOpen) endBand();
  if (bounds && !rects.empty()) bounds->bottom = rects.back().bottom;
  return rects;
}

// ---- system colours ----------------------------------------------------------

COLORREF SysColorDefault(int index) {
  // Indices are the Windows COLOR_ values. One without its own case, such as 10, 11 or 12, gets
  // the light grey at the end.
  switch (index) {
    case 0: return RGB(200, 200, 200);   // scroll bar
    case 1: return RGB(0, 0, 0);         // background
    case 2: return RGB(153, 180, 209);   // active caption
    case 3: return RGB(191, 205, 219);   // inactive caption
    case 4: return RGB(240, 240, 240);   // menu
    case 5: return RGB(255, 255, 255);   // window
    case 6: return RGB(100, 100, 100);   // window frame
    case 7: return RGB(0, 0, 0);         // menu text
    case 8: return RGB(0, 0, 0);         // window text
    case 9: return RGB(0, 0, 0);         // caption text
    case 13: return RGB(0, 120, 215);    // highlight
    case 14: return RGB(255, 255, 255);  // highlight text
    case 15: return RGB(240, 240, 240);  // button face
    case 16: return RGB(160, 160, 160);  // button shadow
    case 17: return RGB(109, 109, 109);  // grey text
    case 18: return RGB(0, 0, 0);        // button text
    case 19: return RGB(0, 0, 0);        // inactive caption text
    case 20: return RGB(255, 255, 255);  // button highlight
    case 21: return RGB(105, 105, 105);  // 3D dark shadow
    case 22: return RGB(227, 227, 227);  // 3D light
    case 23: return RGB(0, 0, 0);        // info text
    case 24: return RGB(255, 255, 225);  // info background
    default: return RGB(240, 240, 240);
  }
}

// Passing an empty function restores the defaults, since SysColor falls back whenever the hook is
// empty.
void SetSysColorSource(std::function<COLORREF(int)> source) {
  GDI_LOCK;
  SysColorHook() = std::move(source);
}

COLORREF SysColor(int index) {
  std::function<COLORREF(int)> f;
  {
    GDI_LOCK;
    // The function is copied under the lock and called after it is released, so this call adds no
    // hold on the GDI lock while the source runs.
    f = SysColorHook();
  }
  return f ? f(index) : SysColorDefault(index);
}

// Windows lets a colour index plus one stand in for a brush handle: value 6 is index 5, white by
// default. Such a brush is made fresh on each call and is not in the table. This function takes no
// lock, so the caller must hold it.
std::shared_ptr<Brush> BrushFromHandle(HBRUSH h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v >= 1 && v <= 31) {
    auto b = std::make_shared<Brush>();
    b->color = SysColorDefault(static_cast<int>(v - 1));
    if (SysColorHook()) b->color = SysColorHook()(static_cast<int>(v - 1));
    return b;
  }
  return FindAs<Brush>(h);
}

// ---- stock objects -------------------------------------------------------------

namespace {

// Makes a new object for a stock index without registering it; StockHandle does that and keeps the
// handle. An index with no case, such as 9, gives nullptr.
std::shared_ptr<GdiObj> MakeStock(int index) {
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = c;
    return b;
  };
  auto pen = [](int style, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = c;
    return p;
  };
  auto font = [](const char16_t* face, LONG height, LONG weight, BYTE pitch) {
    auto f = std::make_shared<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfPitchAndFamily = pitch;
    f->lf.lfCharSet = ANSI_CHARSET;
    std::u16string_view s(face);
    // Copies just the characters of the name, without a terminator or a length check. Names used
    // here must stay shorter than the 32 units of lfFaceName.
    std::copy(s.begin(), s.end(), f->lf.lfFaceName);
    return f;
  };
  switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, 0);
    case NULL_PEN: return pen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return font(u"Courier", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    case ANSI_VAR_FONT: return font(u"MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(u"System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    // In a LOGFONT a negative height measures the characters, while the positive heights above
    // measure the whole cell.
    case DEFAULT_GUI_FONT: return font(u"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    case DEFAULT_PALETTE: {
      auto p = std::make_shared<Palette>();
      static const int c[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                   {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                   {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
      for (auto& e : c)
        p->entries.push_back(PALETTEENTRY{static_cast<BYTE>(e[0]), static_cast<BYTE>(e[1]), static_cast<BYTE>(e[2]), 0});
      return p;
    }
    case DC_BRUSH: {
      auto b = brush(BS_SOLID, RGB(255, 255, 255));
      // The flag tells this brush from the plain WHITE_BRUSH, which has the same style and colour.
      // DC_PEN is set apart from BLACK_PEN in the same way.
      b->dcBrush = true;
      return b;
    }
    case DC_PEN: {
      auto p = pen(PS_SOLID, 0);
      p->dcPen = true;
      return p;
    }
    default: return nullptr;
  }
}

}  // namespace

// Creates each stock object on first request and returns the same handle from then on. The array
// is not guarded here, so callers hold the lock, as GetStockObject does.
HGDIOBJ StockHandle(int index) {
  static HGDIOBJ handles[20] = {};
  if (index < 0 || index >= 20) return nullptr;
  if (!handles[index]) {
    auto obj = MakeStock(index);
    if (!obj) return nullptr;
    // DeleteObject leaves objects with this flag in the table, which is what keeps the cached
    // handles valid.
    obj->stock = true;
    handles[index] = AddObject(obj);
  }
  return handles[index];
}

// ---- recording -----------------------------------------------------------------

std::string Call::Describe() const {
  std::ostringstream o;
  o << op;
  for (size_t i = 0; i < args.size(); ++i) o << (i ? "," : " ") << args[i];
  if (!text.empty()) o << " \"" << vx::ToUtf8(text) << "\"";
  if (color != CLR_INVALID) {
    char buf[16];
    snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(color & 0xFFFFFF));
    o << " color=" << buf;
  }
  if (penWidth) o << " width=" << penWidth;
  if (rop) {
    char buf[16];
    snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(rop));
    o << " rop=" << buf;
  }
  if (sourceId) o << " id=" << sourceId;
  return o.str();
}

std::vector<std::string> Recorder::Lines() const {
  std::vector<std::string> out;
  for (const Call& c : calls) out.push_back(c.Describe());
  return out;
}

// Does nothing for a DC without a recorder, so drawing code can call it unconditionally. It takes
// no lock itself.
void Record(Dc& dc, Call call) {
  if (dc.recorder) dc.recorder->calls.push_back(std::move(call));
}

std::shared_ptr<Recorder> StartRecording(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return nullptr;
  // Each start gives the DC a new, empty recorder. Whoever still holds the previous one keeps its
  // calls but receives no more from this DC. The returned pointer is shared with the DC, so later
  // calls show up in it.
  dc->recorder = std::make_shared<Recorder>();
  return dc->recorder;
}

// A null recorder stops the recording. Giving the same recorder to several DCs collects their
// calls in one list, in the order they were made.
void SetRecorder(HDC h, std::shared_ptr<Recorder> recorder) {
  GDI_LOCK;
  if (auto dc = FindDc(h)) dc->recorder = std::move(recorder);
}

std::shared_ptr<Recorder> RecorderOf(HDC h) {
  GDI_LOCK;
  auto dc = FindDc(h);
  return dc ? dc->recorder : nullptr;
}

void SetBitmapResourceId(HBITMAP h, UINT id) {
  GDI_LOCK;
  if (auto bm = FindAs<Bitmap>(h)) bm->resourceId = id;
}

void MarkIconShared(HICON h) {
  GDI_LOCK;
  if (auto icon = FindAs<Icon>(h)) icon->shared = true;
}

void SetIconResourceId(HICON h, UINT id) {
  GDI_LOCK;
  if (auto icon = FindAs<Icon>(h)) icon->resourceId = id;
}

}  // namespace vx::gdi

using namespace vx::gdi;

// ---- the Windows calls -------------------------------------------------------------

HGDIOBJ WINAPI GetStockObject(int index) {
  GDI_LOCK;
  return StockHandle(index);
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
  GDI_LOCK;
  auto obj = Find(h);
  // DCs share the handle table but are not deleted through this call; they are refused like an
  // unknown handle.
  if (!obj || std::dynamic_pointer_cast<Dc>(obj)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Reports success but keeps the object, so code that deletes a stock handle does not break other
  // users of it.
  if (obj->stock) return TRUE;
  // A bitmap selected into a DC cannot be deleted.
  if (obj->type == OBJ_BITMAP && BitmapSelectedAnywhere(static_cast<Bitmap*>(obj.get()))) return FALSE;
  // Drops only the table's reference. The handle stops working at once, while the object itself
  // lives until the last shared pointer to it is gone.
  RemoveObject(h);
  return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  GDI_LOCK;
  auto obj = Find(h);
  if (!obj) return 0;
  // DCs and pens each cover two Windows types, so a flag on the object decides which is reported.
  if (auto dc = std::dynamic_pointer_cast<Dc>(obj)) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  if (auto pen = std::dynamic_pointer_cast<Pen>(obj)) return pen->ext ? OBJ_EXTPEN : OBJ_PEN;
  // Type numbers above the last Windows one are reported as 0, the same answer as for an unknown
  // handle.
  return obj->type <= OBJ_ENHMETAFILE ? obj->type : 0;
}

int WINAPI GetObjectW(HANDLE h, int size, LPVOID out) {
  GDI_LOCK;
  auto obj = Find(h);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Shared ending for all object kinds. Without a buffer it answers the size needed; with a short
  // one it copies the leading part and returns that many bytes. A size of zero or less copies
  // nothing.
  auto give = [&](const void* data, int n) {
    if (!out) return n;
    int c = std::min(size, n);
    if (c <= 0) return 0;
    std::memcpy(out, data, static_cast<size_t>(c));
    return c;
  };
  if (auto bm = std::dynamic_pointer_cast<Bitmap>(obj)) {
    BITMAP b{};
    b.bmWidth = bm->width;
    b.bmHeight = bm->height;
    // Device bitmaps report rows padded to 16 bits although their storage is padded to 32. A 1-bit
    // bitmap one pixel wide reports 2 bytes here while its stride is 4, so use `stride` to step
    // through the stored pixels.
    b.bmWidthBytes = bm->dib ? bm->stride : ((bm->width * bm->bpp + 15) / 16) * 2;
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<WORD>(bm->bpp);
    b.bmBits = bm->dib ? bm->bits : nullptr;
    // The longer structure is given only when the buffer has room for all of it. A size query
    // without a buffer gets the size of BITMAP, even for a DIB.
    if (bm->dib && out && size >= static_cast<int>(sizeof(DIBSECTION))) {
      DIBSECTION ds{};
      ds.dsBm = b;
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = bm->width;
      // A negative height is how BITMAPINFOHEADER marks rows stored from the top down.
      ds.dsBmih.biHeight = bm->bottomUp ? bm->height : -bm->height;
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = static_cast<WORD>(bm->bpp);
      ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->stride * bm->height);
      ds.dsBmih.biClrUsed = static_cast<DWORD>(bm->colors.size());
      return give(&ds, sizeof ds);
    }
    return give(&b, sizeof b);
  }
  if (auto pen = std::dynamic_pointer_cast<Pen>(obj)) {
    LOGPEN lp{};
    lp.lopnStyle = static_cast<UINT>(pen->style);
    lp.lopnWidth.x = pen->width;
    lp.lopnColor = pen->color;
    return give(&lp, sizeof lp);
  }
  if (auto br = std::dynamic_pointer_cast<Brush>(obj)) {
    LOGBRUSH lb{};
    lb.lbStyle = br->style;
    lb.lbColor = br->color;
    lb.lbHatch = static_cast<ULONG_PTR>(br->hatch);
    return give(&lb, sizeof lb);
  }
  if (auto font = std::dynamic_pointer_cast<Font>(obj)) return give(&font->lf, sizeof font->lf);
  if (auto pal = std::dynamic_pointer_cast<Palette>(obj)) {
    // For a palette the answer is only the number of entries; the colours come from
    // GetPaletteEntries.
    WORD n = static_cast<WORD>(pal->entries.size());
    return give(&n, sizeof n);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  GDI_LOCK;
  auto p = std::make_shared<Pen>();
  p->style = style & PS_STYLE_MASK;
  // A negative width is stored as 0.
  p->width = width < 0 ? 0 : width;
  p->color = color;
  return static_cast<HPEN>(AddObject(p));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return nullptr;
  // A custom dash pattern needs 1 to 16 lengths and a pointer to them. The check comes before
  // anything is allocated or registered.
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE && (styleCount == 0 || styleCount > 16 || !styles)) return nullptr;
  GDI_LOCK;
  auto p = std::make_shared<Pen>();
  p->fullStyle = style;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) p->userStyle.assign(styles, styles + styleCount);
  p->style = static_cast<int>(style & PS_STYLE_MASK);
  // Only geometric pens take the width passed in; a cosmetic pen is one unit wide whatever was
  // asked.
  p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? static_cast<int>(width) : 1;
  p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
  // A null brush turns the pen into one that draws nothing, whatever line style was given.
  // `fullStyle` still holds the caller's value.
  if (brush->lbStyle == BS_NULL) p->style = PS_NULL;
  p->ext = true;
  return static_cast<HPEN>(AddObject(p));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  GDI_LOCK;
  auto b = std::make_shared<Brush>();
  b->color = color;
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  GDI_LOCK;
  auto b = std::make_shared<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  GDI_LOCK;
  auto src = FindAs<Bitmap>(bitmap);
  if (!src) return nullptr;
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  b->pattern = std::make_shared<Bitmap>(*src);  // the brush keeps its own copy
  // Copying the Bitmap copied its pointer as well, which still refers to the source's pixels. It
  // must be moved to the brush's own storage, or it would dangle once the source is gone.
  b->pattern->bits = b->pattern->storage.empty() ? nullptr : b->pattern->storage.data();
  // True when the source's pixels live outside its own storage. They are then copied in whole,
  // stride times height bytes, and the pointer is set again because the assignment may have moved
  // the storage.
  if (src->bits != src->storage.data()) {
    b->pattern->storage.assign(src->bits, src->bits + static_cast<size_t>(src->stride) * src->height);
    b->pattern->bits = b->pattern->storage.data();
  }
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    // The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle
    // here.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
      GDI_LOCK;
      auto b = std::make_shared<Brush>();
      b->style = BS_NULL;
      return static_cast<HBRUSH>(AddObject(b));
    }
    default: return nullptr;
  }
}

// ---- palettes ----------------------------------------------------------------------

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp) {
  // Accepts 1 to 1024 entries, which also keeps the count within the WORD that GetObjectW returns.
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) return nullptr;
  GDI_LOCK;
  auto p = std::make_shared<Palette>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(AddObject(p));
}

UINT WINAPI GetPaletteEntries(HPALETTE h, UINT start, UINT count, LPPALETTEENTRY out) {
  GDI_LOCK;
  auto p = FindAs<Palette>(h);
  if (!p) return 0;
  // Without a buffer this answers the full number of entries, ignoring `start` and `count`.
  if (!out) return static_cast<UINT>(p->entries.size());
  UINT n = 0;
  // Stops at whichever ends first, the request or the palette: with 16 entries, start 14 and count
  // 5 copy 2. A start past the end copies none.
  for (UINT i = start; i < p->entries.size() && n < count; ++i) out[n++] = p->entries[i];
  return n;
}

UINT WINAPI SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  GDI_LOCK;
  auto p = FindAs<Palette>(h);
  if (!p || !in) return 0;
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i) p->entries[i] = in[n++];
  return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
  GDI_LOCK;
  auto p = FindAs<Palette>(h);
  // No palette or no entries means no nearest index; CLR_INVALID cannot be mistaken for a real
  // one.
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  long bestD = -1;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    long dr = p->entries[i].peRed - GetRValue(c), dg = p->entries[i].peGreen - GetGValue(c),
         db = p->entries[i].peBlue - GetBValue(c);
    long d = dr * dr + dg * dg + db * db;
    // As in Bitmap::ValueOf, the first of equally near entries wins. In the 20-colour default
    // palette, RGB(200, 200, 200) is 192 from entry 7 and 528 from entry 8, so the answer is 7.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// ---- regions -------------------------------------------------------------------------

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  GDI_LOCK;
  auto r = std::make_shared<Region>();
  // Corners may come in any order: (10, 10, 0, 0) gives {0, 0, 10, 10}. A rectangle without area
  // still yields a valid handle, to a region with no rectangles.
  RECT rc{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (rc.left < rc.right && rc.top < rc.bottom) r->rects.push_back(rc);
  return static_cast<HRGN>(AddObject(r));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// The inside of one closed polygon, by the alternate or the winding rule.
HRGN WINAPI CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  if (!pts || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  Figures figs(1);
  for (int i = 0; i < count; ++i) figs[0].push_back({double(pts[i].x), double(pts[i].y)});
  const RECT limit{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};
  // Works only on the local figure, so it runs before the lock is taken. A square with corners at
  // 0 and 4 gives {0,0,4,4}, right and bottom excluded as in other regions. Two points enclose
  // nothing and give an empty region.
  std::vector<RECT> rects = FiguresToRects(figs, fillMode == WINDING, limit);
  GDI_LOCK;
  auto r = std::make_shared<Region>();
  r->rects = std::move(rects);
  return static_cast<HRGN>(AddObject(r));
}

BOOL WINAPI SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
  GDI_LOCK;
  auto r = FindAs<Region>(h);
  if (!r) return FALSE;
  // Replaces the contents in place, so the handle stays the same. Corners are ordered and an empty
  // rectangle dropped as in CreateRectRgn.
  r->rects.clear();
  RECT rc{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (rc.left < rc.right && rc.top < rc.bottom) r->rects.push_back(rc);
  return TRUE;
}

int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  GDI_LOCK;
  auto d = FindAs<Region>(dest);
  auto ra = FindAs<Region>(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // A copy is settled before the second source is looked up, so `b` may be null or invalid for
  // RGN_COPY.
  if (mode == RGN_COPY) {
    d->rects = ra->rects;
    return d->Kind();
  }
  auto rb = FindAs<Region>(b);
  if (!rb) return ERROR;
  // The result is built in a new vector before it is assigned, so the destination may also be one
  // of the sources.
  d->rects = CombineRects(ra->rects, rb->rects, mode);
  return d->Kind();
}

int WINAPI OffsetRgn(HRGN h, int x, int y) {
  GDI_LOCK;
  auto r = FindAs<Region>(h);
  if (!r) return ERROR;
  // Moving all rectangles by the same amount keeps their order and gaps, so a banded region stays
  // banded.
  for (RECT& rc : r->rects) {
    rc.left += x;
    rc.right += x;
    rc.top += y;
    rc.bottom += y;
  }
  return r->Kind();
}

int WINAPI GetRgnBox(HRGN h, LPRECT out) {
  GDI_LOCK;
  auto r = FindAs<Region>(h);
  if (!r || !out) return ERROR;
  *out = r->Box();
  return r->Kind();
}

BOOL WINAPI PtInRegion(HRGN h, int x, int y) {
  GDI_LOCK;
  auto r = FindAs<Region>(h);
  return r && r->Contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN h, const RECT* rc) {
  GDI_LOCK;
  auto r = FindAs<Region>(h);
  if (!r || !rc) return FALSE;
  // Rectangles that only share an edge do not meet, and an empty rectangle meets nothing.
  return !CombineRects(r->rects, {*rc}, RGN_AND).empty();
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  GDI_LOCK;
  auto ra = FindAs<Region>(a);
  auto rb = FindAs<Region>(b);
  if (!ra || !rb) return FALSE;
  // Compares the pixels covered, not the lists: regions cut into different rectangles are equal
  // when no pixel belongs to just one of them. Two empty regions are equal.
  return CombineRects(ra->rects, rb->rects, RGN_XOR).empty();
}
