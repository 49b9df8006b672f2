// The pictures of the Layout, Finish and Cover Page pages' combos: pages
// per sheet and posters, the binding edges, one- and two-sided printing and
// booklets, the combination of two pages into one, the fold modes, the
// covers and the transparency interleave, and the cross that marks a
// forbidden option.  Strips hold 32 x 32 cells side by side (cell k starts
// at x = 32k), except the cover and interleave strips, whose cells are
// stacked top to bottom.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "art_canvas.h"

namespace art {
namespace {

constexpr int kCell = 32;

// A sheet: black outline, white inside.
void Sheet(Canvas& c, int x0, int y0, int x1, int y1, uint8_t face = kWhite) {
  c.Rect(x0, y0, x1, y1, kBlack);
  c.Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
}
// The sheet of a cell: upright (20 x 28) or lying (28 x 20).
struct Box {
  int x0, y0, x1, y1;
};
Box SheetBox(int cell, bool upright) {
  const int x = cell * kCell;
  return upright ? Box{x + 6, 2, x + 26, 30} : Box{x + 2, 6, x + 30, 26};
}
void TextLines(Canvas& c, const Box& b, uint8_t colour) {
  for (int y = b.y0 + 4; y + 2 < b.y1 - 2; y += 4) c.Rect(b.x0 + 3, y, b.x1 - 3, y + 2, colour);
}
// Pages laid out cols x rows inside a sheet.
void Pages(Canvas& c, const Box& b, int cols, int rows, uint8_t colour) {
  const double w = double(b.x1 - b.x0 - 2) / cols, h = double(b.y1 - b.y0 - 2) / rows;
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      const int x0 = b.x0 + 1 + int(i * w), y0 = b.y0 + 1 + int(j * h);
      const int x1 = b.x0 + 1 + int((i + 1) * w), y1 = b.y0 + 1 + int((j + 1) * h);
      c.Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, colour);
    }
}

// Pages per sheet: 1, 2, 4, 6, 9 and 16 pages on an upright and a lying
// sheet; posters 2 x 2, 3 x 3 and 4 x 4 (one picture cut over the sheets),
// then the posters greyed for when they are forbidden.
Canvas NupStrip() {
  Canvas c(28 * kCell, kCell);
  const int grid[6][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {4, 4}};
  for (int n = 0; n < 6; ++n)
    for (int side = 0; side < 2; ++side) {
      const bool upright = side == 0;
      const Box b = SheetBox(2 * n + side, upright);
      Sheet(c, b.x0, b.y0, b.x1, b.y1);
      if (n == 0) {
        TextLines(c, b, kGrey);
        continue;
      }
      int cols = grid[n][0], rows = grid[n][1];
      if (!upright) std::swap(cols, rows);
      Pages(c, b, cols, rows, kBlue);
    }
  for (int k = 12; k < 16; ++k) {
    const Box b = SheetBox(k, true);
    Sheet(c, b.x0, b.y0, b.x1, b.y1);
  }
  for (int alt = 0; alt < 2; ++alt)
    for (int p = 0; p < 3; ++p)
      for (int side = 0; side < 2; ++side) {
        const int cell = (alt ? 22 : 16) + 2 * p + side;
        const Box b = SheetBox(cell, side == 0);
        const uint8_t ink = alt ? kSilver : kTeal, cut = alt ? kGrey : kRed;
        Sheet(c, b.x0, b.y0, b.x1, b.y1);
        const double cx = (b.x0 + b.x1) / 2.0, cy = (b.y0 + b.y1) / 2.0;
        c.Disc(cx, cy, 7.5, ink);
        const int parts = p + 2;
        for (int i = 1; i < parts; ++i) {
          const int x = b.x0 + (b.x1 - b.x0) * i / parts, y = b.y0 + (b.y1 - b.y0) * i / parts;
          c.Rect(x, b.y0 + 1, x + 1, b.y1 - 1, cut);
          c.Rect(b.x0 + 1, y, b.x1 - 1, y + 1, cut);
        }
      }
  return c;
}

// Binding edges: the bound edge as a thick bar with two staples, on an
// upright sheet (long left, long right, short top, short bottom) and a
// lying one (long top, long bottom, short left, short right).  Two-sided
// pictures show the back sheet behind.
Canvas BindingStrip(bool twoSided) {
  Canvas c(8 * kCell, kCell);
  enum Edge { kLeft, kRight, kTop, kBottom };
  const struct {
    bool upright;
    Edge edge;
  } cells[8] = {{true, kLeft},  {true, kRight},  {true, kTop},  {true, kBottom},
                {false, kTop},  {false, kBottom}, {false, kLeft}, {false, kRight}};
  for (int k = 0; k < 8; ++k) {
    Box b = SheetBox(k, cells[k].upright);
    if (twoSided) {
      Sheet(c, b.x0 + 3, b.y0 - 1 < 0 ? 0 : b.y0 - 1, b.x1 + 1 > (k + 1) * kCell ? (k + 1) * kCell : b.x1 + 1,
            b.y1 - 3, kSilver);
      b = {b.x0, b.y0 + 1, b.x1 - 2, b.y1};
    }
    Sheet(c, b.x0, b.y0, b.x1, b.y1);
    TextLines(c, b, kSilver);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    switch (cells[k].edge) {
      case kLeft:
        c.Rect(b.x0 + 1, b.y0 + 1, b.x0 + 4, b.y1 - 1, kBlue);
        c.Rect(b.x0 + 5, b.y0 + h / 4, b.x0 + 6, b.y0 + h / 4 + 4, kBlack);
        c.Rect(b.x0 + 5, b.y1 - h / 4 - 4, b.x0 + 6, b.y1 - h / 4, kBlack);
        break;
      case kRight:
        c.Rect(b.x1 - 4, b.y0 + 1, b.x1 - 1, b.y1 - 1, kBlue);
        c.Rect(b.x1 - 6, b.y0 + h / 4, b.x1 - 5, b.y0 + h / 4 + 4, kBlack);
        c.Rect(b.x1 - 6, b.y1 - h / 4 - 4, b.x1 - 5, b.y1 - h / 4, kBlack);
        break;
      case kTop:
        c.Rect(b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y0 + 4, kBlue);
        c.Rect(b.x0 + w / 4, b.y0 + 5, b.x0 + w / 4 + 4, b.y0 + 6, kBlack);
        c.Rect(b.x1 - w / 4 - 4, b.y0 + 5, b.x1 - w / 4, b.y0 + 6, kBlack);
        break;
      case kBottom:
        c.Rect(b.x0 + 1, b.y1 - 4, b.x1 - 1, b.y1 - 1, kBlue);
        c.Rect(b.x0 + w / 4, b.y1 - 6, b.x0 + w / 4 + 4, b.y1 - 5, kBlack);
        c.Rect(b.x1 - w / 4 - 4, b.y1 - 6, b.x1 - w / 4, b.y1 - 5, kBlack);
        break;
    }
  }
  return c;
}

// Print sides: one sheet, two sheets (front and back), an open booklet, and
// the booklet greyed when it is forbidden; for an upright or a lying sheet.
Canvas SidesStrip(bool lying) {
  Canvas c(4 * kCell, kCell);
  for (int k = 0; k < 4; ++k) {
    const Box b = SheetBox(k, !lying);
    if (k == 0) {
      Sheet(c, b.x0, b.y0, b.x1, b.y1);
      TextLines(c, b, kGrey);
    } else if (k == 1) {
      Sheet(c, b.x0 + 3, b.y0, b.x1, b.y1 - 3, kSilver);
      Sheet(c, b.x0, b.y0 + 3, b.x1 - 3, b.y1);
      TextLines(c, {b.x0, b.y0 + 3, b.x1 - 3, b.y1}, kGrey);
      c.Line(b.x1 - 6, b.y0 + 8, b.x1 - 2, b.y0 + 4, 1.5, kBlue);
    } else {
      const uint8_t ink = k == 3 ? kSilver : kBlue, edge = k == 3 ? kGrey : kBlack;
      const int mid = (b.x0 + b.x1) / 2;
      c.Rect(b.x0, b.y0 + 2, b.x1, b.y1 - 2, edge);
      c.Rect(b.x0 + 1, b.y0 + 3, mid, b.y1 - 3, kWhite);
      c.Rect(mid + 1, b.y0 + 3, b.x1 - 1, b.y1 - 3, kWhite);
      c.Rect(mid, b.y0 + 1, mid + 1, b.y1 - 1, ink);
      for (int y = b.y0 + 6; y < b.y1 - 6; y += 4) {
        c.Rect(b.x0 + 3, y, mid - 2, y + 1, ink);
        c.Rect(mid + 3, y, b.x1 - 3, y + 1, ink);
      }
    }
  }
  return c;
}

// Two pages combined on one sheet: the halves in two colours (two in one)
// or the same colour (repeated), an arrow for the turned repeats.
enum class Turn { kNone, kLeft, kRight, kUp, kDown };
Canvas Combination(bool upright, bool same, Turn turn) {
  Canvas c(kCell, kCell);
  const Box b = SheetBox(0, upright);
  Sheet(c, b.x0, b.y0, b.x1, b.y1);
  const uint8_t first = kBlue, second = same ? kBlue : kGreen;
  if (upright) {
    const int mid = (b.y0 + b.y1) / 2;
    c.Rect(b.x0 + 3, b.y0 + 3, b.x1 - 3, mid - 1, first);
    c.Rect(b.x0 + 3, mid + 1, b.x1 - 3, b.y1 - 3, second);
  } else {
    const int mid = (b.x0 + b.x1) / 2;
    c.Rect(b.x0 + 3, b.y0 + 3, mid - 1, b.y1 - 3, first);
    c.Rect(mid + 1, b.y0 + 3, b.x1 - 3, b.y1 - 3, second);
  }
  const double cx = 16, cy = 16, r = 5;
  switch (turn) {
    case Turn::kLeft: c.Tri(cx - r, cy, cx + r, cy - r, cx + r, cy + r, kYellow); break;
    case Turn::kRight: c.Tri(cx + r, cy, cx - r, cy - r, cx - r, cy + r, kYellow); break;
    case Turn::kUp: c.Tri(cx, cy - r, cx - r, cy + r, cx + r, cy + r, kYellow); break;
    case Turn::kDown: c.Tri(cx, cy + r, cx - r, cy - r, cx + r, cy - r, kYellow); break;
    case Turn::kNone: break;
  }
  return c;
}

// A fold seen from the side: the folded sheet as a line through the points,
// blue for folds inwards, red for folds outwards.
struct FoldShape {
  int image, mask;
  bool inwards;
  std::vector<std::pair<double, double>> points;
};
// Z fold, centre fold, half fold, letter (tri) fold, zigzag, double
// parallel, gate, multi letter and multi half folds.
const std::vector<FoldShape> &Folds() {
  static const std::vector<FoldShape> folds = {
      {1002, 1003, true, {{4, 8}, {28, 8}, {4, 16}, {28, 24}}},
      {988, 979, true, {{4, 6}, {16, 26}, {28, 6}}},
      {990, 991, false, {{6, 8}, {26, 8}, {28, 16}, {26, 24}, {6, 24}}},
      {992, 993, true, {{8, 14}, {24, 14}, {28, 19}, {24, 24}, {4, 24}, {2, 16}, {4, 8}, {24, 8}}},
      {994, 995, false, {{4, 6}, {26, 6}, {28, 11}, {26, 16}, {6, 16}, {4, 21}, {6, 26}, {28, 26}}},
      {1004, 1005, true, {{4, 6}, {28, 12}, {4, 18}, {28, 24}, {4, 30}}},
      {1006, 999, false, {{28, 6}, {4, 12}, {28, 18}, {4, 24}, {28, 30}}},
      {980, 981, true, {{6, 12}, {26, 12}, {28, 16}, {26, 20}, {6, 20}, {4, 24}, {6, 28}, {26, 28}}},
      {982, 983, false, {{6, 4}, {26, 4}, {28, 8}, {26, 12}, {6, 12}, {4, 16}, {6, 20}, {26, 20}}},
      {984, 985, true, {{4, 24}, {4, 8}, {16, 8}, {28, 8}, {28, 24}, {16, 24}}},
      {986, 987, false, {{16, 24}, {4, 24}, {4, 8}, {28, 8}, {28, 24}, {16, 24}}},
      {998, 989, true, {{10, 12}, {22, 12}, {26, 16}, {22, 20}, {6, 20}, {2, 16}, {6, 8}, {26, 8}}},
      {1000, 1001, false, {{6, 8}, {26, 8}, {30, 13}, {26, 18}, {6, 18}, {2, 23}, {6, 28}, {26, 28}}},
      {996, 997, true, {{6, 10}, {26, 10}, {29, 16}, {26, 22}, {6, 22}}},
  };
  return folds;
}
Canvas Fold(const FoldShape &f) {
  Canvas c(kCell, kCell);
  for (size_t i = 1; i < f.points.size(); ++i)
    c.Line(f.points[i - 1].first, f.points[i - 1].second, f.points[i].first, f.points[i].second, 2.2,
           f.inwards ? kBlue : kRed);
  return c;
}

// The mark of a forbidden option, drawn over an item's picture: a red cross
// in the lower right corner.
Canvas Cross() {
  Canvas c(kCell, kCell);
  c.Disc(24, 24, 7.5, kWhite);
  c.Line(19, 19, 29, 29, 3, kRed);
  c.Line(29, 19, 19, 29, 3, kRed);
  return c;
}

// Covers, in 32 x 32 cells stacked top to bottom: a plain job; a blank
// cover in front of it; a printed cover the printer adds; a cover printed
// on one side; a cover printed on both sides.  A back cover lies behind the
// job instead of in front.
Canvas CoverStrip(bool back) {
  Canvas c(kCell, 5 * kCell);
  for (int k = 0; k < 5; ++k) {
    const int y = k * kCell;
    const Box job = back ? Box{4, y + 2, 22, y + 27} : Box{10, y + 5, 28, y + 30};
    const Box cover = back ? Box{10, y + 5, 28, y + 30} : Box{4, y + 2, 22, y + 27};
    if (k == 0) {
      Sheet(c, 7, y + 3, 25, y + 29);
      TextLines(c, {7, y + 3, 25, y + 29}, kGrey);
      continue;
    }
    if (back) {
      Sheet(c, cover.x0, cover.y0, cover.x1, cover.y1, kAqua);
      Sheet(c, job.x0, job.y0, job.x1, job.y1);
      TextLines(c, job, kGrey);
      if (k >= 2) c.Rect(job.x1 + 1, cover.y1 - 6, cover.x1 - 2, cover.y1 - 4, kNavy);
      if (k == 4) c.Rect(job.x1 + 1, cover.y0 + 3, cover.x1 - 2, cover.y0 + 5, kNavy);
    } else {
      Sheet(c, job.x0, job.y0, job.x1, job.y1);
      TextLines(c, job, kGrey);
      Sheet(c, cover.x0, cover.y0, cover.x1, cover.y1, kAqua);
      if (k >= 2) TextLines(c, {cover.x0, cover.y0, cover.x1, cover.y0 + 12}, kNavy);
      if (k == 4) c.Rect(cover.x1 - 5, cover.y1 - 5, cover.x1 - 2, cover.y1 - 2, kNavy);
    }
  }
  return c;
}

// Transparency interleave, stacked as the covers: plain transparencies, a
// blank sheet between them, a printed sheet between them.
Canvas InterleaveStrip() {
  Canvas c(kCell, 3 * kCell);
  for (int k = 0; k < 3; ++k) {
    const int y = k * kCell;
    Sheet(c, 3, y + 2, 21, y + 24, kSilver);
    if (k > 0) {
      Sheet(c, 7, y + 5, 25, y + 27);
      if (k == 2) TextLines(c, {7, y + 5, 25, y + 27}, kGrey);
    }
    Sheet(c, 11, y + 8, 29, y + 30, k == 0 ? kSilver : kAqua);
    TextLines(c, {11, y + 8, 29, y + 30}, kNavy);
  }
  return c;
}

struct Entry {
  std::function<Canvas()> draw;
  bool mask;
};
const std::map<int, Entry> &Table() {
  static const std::map<int, Entry> table = [] {
    std::map<int, Entry> t;
    auto pair = [&](int image, int mask, std::function<Canvas()> draw) {
      t[image] = {draw, false};
      t[mask] = {draw, true};
    };
    pair(6050, 6051, [] { return NupStrip(); });
    pair(6069, 6070, [] { return BindingStrip(false); });
    pair(6071, 6072, [] { return BindingStrip(true); });
    pair(449, 450, [] { return SidesStrip(true); });
    pair(451, 452, [] { return SidesStrip(false); });
    pair(779, 780, [] { return Cross(); });
    pair(178, 180, [] { return CoverStrip(false); });
    pair(181, 182, [] { return CoverStrip(true); });
    pair(183, 184, [] { return InterleaveStrip(); });
    pair(963, 964, [] { return Combination(false, false, Turn::kNone); });
    pair(965, 966, [] { return Combination(true, false, Turn::kNone); });
    pair(967, 968, [] { return Combination(false, true, Turn::kNone); });
    pair(969, 970, [] { return Combination(false, true, Turn::kLeft); });
    pair(971, 972, [] { return Combination(false, true, Turn::kRight); });
    pair(973, 974, [] { return Combination(true, true, Turn::kNone); });
    pair(975, 976, [] { return Combination(true, true, Turn::kDown); });
    pair(978, 977, [] { return Combination(true, true, Turn::kUp); });
    for (const FoldShape &f : Folds()) pair(f.image, f.mask, [&f] { return Fold(f); });
    return t;
  }();
  return table;
}

}  // namespace

bool LayoutPicture(int id, Canvas *out, bool *mask) {
  const auto &t = Table();
  const auto found = t.find(id);
  if (found == t.end()) return false;
  *out = found->second.draw();
  *mask = found->second.mask;
  return true;
}

std::vector<std::pair<double, double>> FoldPath(int id, bool *inwards) {
  for (const FoldShape &f : Folds())
    if (f.image == id) {
      *inwards = f.inwards;
      return f.points;
    }
  return {};
}

std::vector<int> LayoutIds() {
  std::vector<int> ids;
  for (const auto &e : Table()) ids.push_back(e.first);
  return ids;
}

}  // namespace art
