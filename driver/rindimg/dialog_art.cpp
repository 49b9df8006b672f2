// The pictures of the pages' and dialogs' own items, each at the size of
// the place that shows it: the Basics page's offset, collation, orientation
// and original tiles, the output-method rows, the Style Setting strips, the
// binding-shift and print-position pictures, the tab sheets of the per-page
// dialogs, the copy-protect strips, the index-paper summary, the colour
// swatches, the stamp-position strip and the hint balloons; and the few
// pictures no code shows, drawn as the subjects of their neighbours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "art_canvas.h"

namespace art {
namespace {

// ---- Shared pieces.
// A sheet of paper: black outline, white inside.
void Paper(Canvas& c, int x0, int y0, int x1, int y1, uint8_t fill = kWhite) { c.Framed(x0, y0, x1, y1, fill, kBlack); }
// Grey lines of text inside a box, every `step` pixels.
void TextLines(Canvas& c, int x0, int y0, int x1, int y1, int step = 3, uint8_t colour = kGrey) {
  for (int y = y0; y < y1; y += step) c.HLine(x0, x1 - ((y / step) % 3 == 2 ? (x1 - x0) / 3 : 0), y, colour);
}
// The top right corner of a sheet folded over by `f` pixels.
void DogEar(Canvas& c, int x1, int y0, int f) {
  c.Erase([=](double x, double y) { return x > x1 - f && x < x1 && y >= y0 && y < y0 + f && (x - (x1 - f)) > (y - y0); });
  c.Fill([=](double x, double y) { return x > x1 - f && x < x1 && y >= y0 && y < y0 + f && (x - (x1 - f)) <= (y - y0); },
         kSilver);
  c.Line(x1 - f + 0.5, y0, x1, y0 + f - 0.5, 1, kBlack);
  c.VLine(x1 - f, y0, y0 + f, kBlack);
  c.HLine(x1 - f, x1, y0 + f - 1, kBlack);
}
// A page's content: a coloured heading, lines of text and a picture.
void Content(Canvas& c, int x0, int y0, int x1, int y1, bool deep = false) {
  const int w = x1 - x0, h = y1 - y0;
  if (w < 6 || h < 6) return;
  const uint8_t heading = deep ? Cube(0, 2, 4) : uint8_t(kBlue), figure = deep ? Cube(5, 3, 0) : uint8_t(kOlive);
  c.Rect(x0, y0, x1, y0 + std::max(2, h / 10), heading);
  const int step = std::max(2, h / 12);
  TextLines(c, x0, y0 + h / 6, x1, y0 + h / 2, step);
  c.Rect(x0, y0 + h * 11 / 20, x0 + w / 2, y1, figure);
  TextLines(c, x0 + w / 2 + 2, y0 + h * 11 / 20, x1, y1, step);
}
// A digit of the 3 x 5 font, centred on (cx, cy).
void Digit(Canvas& c, double cx, double cy, int digit, uint8_t colour) {
  Label(c, int(std::lround(cx - 1.5)), int(std::lround(cy - 2.5)), digit, colour);
}
// A padlock: shackle and body.
void Padlock(Canvas& c, int x, int y) {
  c.Ring(x + 5, y + 5, 4, 1.6, kBlack);
  c.Framed(x, y + 5, x + 11, y + 13, kYellow, kBlack);
  c.Rect(x + 5, y + 7, x + 6, y + 11, kBlack);
}
// A small printer: body, paper on top, output slot.
void SmallPrinter(Canvas& c, int x, int y) {
  c.Framed(x + 3, y, x + 15, y + 7, kWhite, kBlack);
  c.Framed(x, y + 6, x + 18, y + 17, kSilver, kBlack);
  c.Rect(x + 3, y + 12, x + 15, y + 14, kGrey);
  c.Rect(x + 14, y + 8, x + 16, y + 10, kLime);
}
// A lidless box (the device's user box) seen from the front.
void UserBox(Canvas& c, int x0, int y0, int x1, int y1) {
  c.Framed(x0, y0, x1, y1, kTeal, kBlack);
  c.Rect(x0 + 3, y0 + 3, x1 - 3, y0 + 5, kNavy);
  c.Rect((x0 + x1) / 2 - 2, y0 + 7, (x0 + x1) / 2 + 2, y0 + 9, kSilver);
}

// ---- The Basics page.
// The Basics page shows its 32-pixel tiles from four pixels into a place
// about 35 pixels wide, so their subjects keep to the first 30 columns.
//
// Job offset: sets of sheets on the output tray, shifted from set to set
// when offset is on, squared when it is off.
Canvas Offset(bool shifted) {
  Canvas c(32, 32);
  c.Fill([](double x, double y) { return y >= 27 && y < 31 && x >= 1 && x < 30 - (y - 27); }, kGrey);
  c.HLine(1, 30, 27, kBlack);
  const uint8_t edge[3] = {kBlue, kGreen, kRed};
  for (int k = 0; k < 3; ++k) {
    const int y1 = 27 - 8 * k, x0 = shifted ? (k % 2 ? 9 : 3) : 6;
    Paper(c, x0, y1 - 8, x0 + 20, y1);
    c.HLine(x0 + 1, x0 + 19, y1 - 6, kSilver);
    c.HLine(x0 + 1, x0 + 19, y1 - 4, kSilver);
    c.Rect(x0 + 1, y1 - 7, x0 + 3, y1 - 1, edge[k]);
  }
  return c;
}

// Collation: two sets of pages 1-2-3 (collated), or the copies of each
// page together (not collated).
Canvas Collate(bool collated) {
  Canvas c(32, 32);
  const int stacks = collated ? 2 : 3, sheets = collated ? 3 : 2, w = collated ? 10 : 7;
  for (int s = 0; s < stacks; ++s) {
    const int x = collated ? 1 + 15 * s : 10 * s;
    for (int k = sheets - 1; k >= 0; --k) {
      const int x0 = x + 2 * k, y0 = 12 - 3 * k;
      Paper(c, x0, y0, x0 + w, y0 + 16);
      if (k == 0) Digit(c, x0 + w / 2.0, y0 + 8, collated ? 1 : s + 1, kNavy);
    }
  }
  c.Rect(1, 30, 30, 31, kGrey);
  return c;
}

// Orientation: an upright or a lying sheet with a letter A standing on it.
Canvas Orientation(bool portrait) {
  Canvas c(32, 32);
  const int x0 = portrait ? 6 : 2, y0 = portrait ? 2 : 6, x1 = portrait ? 26 : 30, y1 = portrait ? 30 : 26;
  Paper(c, x0, y0, x1, y1);
  DogEar(c, x1, y0, 7);
  const double cx = (x0 + x1) / 2.0, top = y0 + 4, bottom = y1 - 4;
  c.Line(cx - 6, bottom, cx, top, 2.4, kBlue);
  c.Line(cx, top, cx + 6, bottom, 2.4, kBlue);
  c.Line(cx - 3.5, (top + bottom) / 2 + 2, cx + 3.5, (top + bottom) / 2 + 2, 2, kBlue);
  return c;
}

// The original document of the original-size row.
Canvas Original(int size) {
  Canvas c(size, size);
  const int x0 = size / 6, x1 = size - size / 6, fold = size / 4;
  Paper(c, x0, 0, x1, size);
  DogEar(c, x1, 0, fold);
  TextLines(c, x0 + 2, fold + 2, x1 - 2, size - 2, 3, kBlue);
  return c;
}

// ---- Output methods (a row of 32 pixels).
Canvas OutputMethod(int method) {
  Canvas c(32, 32);
  switch (method) {
    case 3:  // secure print: the printer holds the job behind a lock
      SmallPrinter(c, 1, 8);
      Padlock(c, 19, 14);
      break;
    case 7:  // save in the user box
      Paper(c, 9, 1, 21, 15);
      TextLines(c, 11, 4, 19, 13);
      c.Arrow(15, 12, 15, 20, 2, 5, kBlue);
      UserBox(c, 5, 19, 27, 31);
      break;
    case 8:  // save in the user box and print: the sheet goes to both
      Paper(c, 10, 0, 21, 12);
      TextLines(c, 12, 3, 19, 11);
      SmallPrinter(c, 0, 15);
      UserBox(c, 19, 20, 31, 31);
      c.Arrow(11, 11, 7, 15, 1.4, 3, kBlue);
      c.Arrow(20, 11, 25, 19, 1.4, 3, kBlue);
      break;
    case 9:  // print and hold: the job waits in the printer
      SmallPrinter(c, 1, 12);
      c.Disc(24, 9, 7.5, kBlack);
      c.Disc(24, 9, 6.3, kWhite);
      c.Line(24, 9, 24, 4.5, 1.4, kBlack);
      c.Line(24, 9, 27, 11, 1.4, kBlack);
      break;
    case 10:  // proof and print: one checked copy before the rest
      for (int k = 2; k >= 1; --k) Paper(c, 14 + 3 * k, 2 + 3 * k, 28 + 3 * k > 31 ? 31 : 28 + 3 * k, 20 + 3 * k);
      Paper(c, 2, 6, 18, 28);
      TextLines(c, 4, 9, 16, 26);
      c.Line(6, 19, 10, 24, 2.4, kRed);
      c.Line(10, 24, 20, 10, 2.4, kRed);
      break;
    case 11:  // store on the device's disk
      SmallPrinter(c, 1, 14);
      c.Framed(19, 3, 31, 15, kSilver, kBlack);
      c.Disc(25, 9, 4, kGrey);
      c.Disc(25, 9, 1.2, kBlack);
      c.Arrow(12, 12, 19, 8, 1.6, 4, kBlue);
      break;
    default:  // print
      SmallPrinter(c, 2, 14);
      Paper(c, 6, 1, 18, 15);
      TextLines(c, 8, 4, 16, 13);
      c.Arrow(24, 8, 24, 1, 2, 5, kBlue);
      break;
  }
  return c;
}

// ---- Style Setting: page order and border kinds, 32 x 32 cells stacked.
struct Cell {
  int x0, y0, x1, y1;
};
Cell SheetCell(int cell, bool upright) {
  const int y = 32 * cell;
  return upright ? Cell{6, y + 2, 26, y + 30} : Cell{2, y + 6, 30, y + 26};
}
// A sheet of cols x rows pages numbered in `order` (row by row; 0 = none),
// the first page tinted.
void NumberedSheet(Canvas& c, const Cell& s, int cols, int rows, const std::vector<int>& order) {
  Paper(c, s.x0, s.y0, s.x1, s.y1);
  const double w = double(s.x1 - s.x0 - 2) / cols, h = double(s.y1 - s.y0 - 2) / rows;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const int n = order[size_t(j * cols + i)];
      const int x0 = s.x0 + 1 + int(i * w), y0 = s.y0 + 1 + int(j * h);
      const int x1 = s.x0 + 1 + int((i + 1) * w), y1 = s.y0 + 1 + int((j + 1) * h);
      c.Framed(x0, y0, x1, y1, n == 1 ? kYellow : kWhite, kGrey);
      Digit(c, (x0 + x1) / 2.0, (y0 + y1) / 2.0, n, kNavy);
    }
}

Canvas PageOrderStrip() {
  Canvas c(32, 512);
  // Two pages: top to bottom, left to right, bottom to top, right to left.
  NumberedSheet(c, SheetCell(0, true), 1, 2, {1, 2});
  NumberedSheet(c, SheetCell(1, false), 2, 1, {1, 2});
  NumberedSheet(c, SheetCell(2, true), 1, 2, {2, 1});
  NumberedSheet(c, SheetCell(3, false), 2, 1, {2, 1});
  // Four pages on an upright sheet, six on a lying one: from the upper
  // left by rows, from the upper right by rows, from the upper left by
  // columns, from the upper right by columns.
  const std::vector<int> upright[4] = {{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 3, 2, 4}, {3, 1, 4, 2}};
  const std::vector<int> lying[4] = {{1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, {1, 3, 5, 2, 4, 6}, {5, 3, 1, 6, 4, 2}};
  for (int k = 0; k < 4; ++k) {
    NumberedSheet(c, SheetCell(4 + 2 * k, true), 2, 2, upright[k]);
    NumberedSheet(c, SheetCell(5 + 2 * k, false), 3, 2, lying[k]);
  }
  return c;
}

// Border kinds: a frame round each page, or a line between the pages, on
// an upright and on a lying sheet.
Canvas BorderStrip() {
  Canvas c(32, 128);
  for (int k = 0; k < 4; ++k) {
    const bool upright = k % 2 == 0, frame = k < 2;
    const Cell s = SheetCell(k, upright);
    Paper(c, s.x0, s.y0, s.x1, s.y1);
    const int mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
    const Cell halves[2] = {upright ? Cell{s.x0 + 3, s.y0 + 3, s.x1 - 3, my - 1} : Cell{s.x0 + 3, s.y0 + 3, mx - 1, s.y1 - 3},
                            upright ? Cell{s.x0 + 3, my + 2, s.x1 - 3, s.y1 - 3} : Cell{mx + 2, s.y0 + 3, s.x1 - 3, s.y1 - 3}};
    for (const Cell& h : halves) {
      TextLines(c, h.x0 + 2, h.y0 + 2, h.x1 - 2, h.y1 - 1, 2);
      if (frame) {
        c.HLine(h.x0, h.x1, h.y0, kRed); c.HLine(h.x0, h.x1, h.y1 - 1, kRed);
        c.VLine(h.x0, h.y0, h.y1, kRed); c.VLine(h.x1 - 1, h.y0, h.y1, kRed);
      }
    }
    if (!frame) {
      if (upright) c.Rect(s.x0 + 2, my, s.x1 - 2, my + 1, kRed);
      else c.Rect(mx, s.y0 + 2, mx + 1, s.y1 - 2, kRed);
    }
  }
  return c;
}

// ---- Binding Margin Setting: the page moved away from the bound edge
// (parallel shift) or made smaller to leave room for it (reduce).
enum Side { kLeft, kRight, kTop, kBottom };
Canvas BindingShift(bool portrait, Side side, bool reduce) {
  const int w = portrait ? 83 : 109, h = portrait ? 109 : 83;
  Canvas c(w, h);
  const int x0 = 1, y0 = 1, x1 = w - 5, y1 = h - 5, band = 12, m = 7;
  c.Rect(x0 + 4, y0 + 4, x1 + 4, y1 + 4, kGrey);
  Paper(c, x0, y0, x1, y1);
  // The binding margin: a hatched band with two holes along the edge.
  Cell b = side == kLeft ? Cell{x0 + 1, y0 + 1, x0 + 1 + band, y1 - 1}
           : side == kRight ? Cell{x1 - 1 - band, y0 + 1, x1 - 1, y1 - 1}
           : side == kTop ? Cell{x0 + 1, y0 + 1, x1 - 1, y0 + 1 + band}
                          : Cell{x0 + 1, y1 - 1 - band, x1 - 1, y1 - 1};
  c.Fill([&](double x, double y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }, kSilver);
  c.Fill([&](double x, double y) {
    return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1 && int(std::floor(x + y)) % 4 == 0;
  }, kGrey);
  const bool across = side == kLeft || side == kRight;
  for (int k = 1; k <= 2; ++k) {
    const double along = across ? y0 + (y1 - y0) * k / 3.0 : x0 + (x1 - x0) * k / 3.0;
    const double mid = across ? (b.x0 + b.x1) / 2.0 : (b.y0 + b.y1) / 2.0;
    c.Disc(across ? mid : along, across ? along : mid, 3, kBlack);
    c.Disc(across ? mid : along, across ? along : mid, 1.8, kWhite);
  }
  // Where the page would sit without the margin: a dotted outline.
  const Cell ghost{x0 + m, y0 + m, x1 - m, y1 - m};
  for (int x = ghost.x0; x < ghost.x1; x += 3) { c.Set(x, ghost.y0, kGrey); c.Set(x, ghost.y1 - 1, kGrey); }
  for (int y = ghost.y0; y < ghost.y1; y += 3) { c.Set(ghost.x0, y, kGrey); c.Set(ghost.x1 - 1, y, kGrey); }
  // Where it sits: moved by the band, or shrunk to the rest of the sheet.
  Cell page = ghost;
  const int dx = side == kLeft ? band : side == kRight ? -band : 0, dy = side == kTop ? band : side == kBottom ? -band : 0;
  if (!reduce) {
    page = {ghost.x0 + dx, ghost.y0 + dy, ghost.x1 + dx, ghost.y1 + dy};
  } else {
    const double gw = ghost.x1 - ghost.x0, gh = ghost.y1 - ghost.y0;
    const double s = across ? (gw - band) / gw : (gh - band) / gh;
    const double nw = gw * s, nh = gh * s;
    const double left = side == kLeft ? ghost.x1 - nw : side == kRight ? ghost.x0 : (ghost.x0 + ghost.x1 - nw) / 2;
    const double top = side == kTop ? ghost.y1 - nh : side == kBottom ? ghost.y0 : (ghost.y0 + ghost.y1 - nh) / 2;
    page = {int(left), int(top), int(left + nw), int(top + nh)};
  }
  Canvas content(w, h);
  Content(content, page.x0, page.y0, page.x1, page.y1);
  for (int y = y0 + 1; y < y1 - 1; ++y)
    for (int x = x0 + 1; x < x1 - 1; ++x)
      if (content.shown[size_t(y) * w + x]) c.Set(x, y, content.px[size_t(y) * w + x]);
  // The move: one arrow away from the edge (parallel), or arrows from the
  // outline's corners on the bound side to the smaller page's (reduce).
  const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
  if (!reduce) {
    const double ax = across ? (side == kLeft ? b.x0 + 1 : b.x1 - 1) : cx;
    const double ay = across ? cy : (side == kTop ? b.y0 + 1 : b.y1 - 1);
    c.Arrow(ax, ay, ax + dx * 1.8, ay + dy * 1.8, 3, 8, kRed);
  } else {
    const auto corner = [&](double gx, double gy, double px, double py) { c.Arrow(gx, gy, px, py, 2, 6, kRed); };
    switch (side) {
      case kLeft: corner(ghost.x0, ghost.y0, page.x0, page.y0); corner(ghost.x0, ghost.y1, page.x0, page.y1); break;
      case kRight: corner(ghost.x1, ghost.y0, page.x1, page.y0); corner(ghost.x1, ghost.y1, page.x1, page.y1); break;
      case kTop: corner(ghost.x0, ghost.y0, page.x0, page.y0); corner(ghost.x1, ghost.y0, page.x1, page.y0); break;
      case kBottom: corner(ghost.x0, ghost.y1, page.x0, page.y1); corner(ghost.x1, ghost.y1, page.x1, page.y1); break;
    }
  }
  return c;
}

// ---- Print position: the page image on a lying sheet at the leading
// (top) edge, the centre or the trailing (back) edge; the arrow is the
// direction the sheet travels.
Canvas PrintPosition(int position) {
  Canvas c(109, 83);
  const int x0 = 16, y0 = 3, x1 = 104, y1 = 77;
  c.Rect(x0 + 4, y0 + 4, x1 + 4, y1 + 4, kGrey);
  Paper(c, x0, y0, x1, y1);
  c.Arrow(7, 70, 7, 8, 3, 8, kBlue);
  if (position < 0) return c;
  const int pw = 56, ph = 36, px = (x0 + x1 - pw) / 2;
  const int py = position == 0 ? y0 + 3 : position == 1 ? (y0 + y1 - ph) / 2 : y1 - 3 - ph;
  Content(c, px, py, px + pw, py + ph);
  // The edge (or centre line) the image keeps to.
  const int ry = position == 0 ? y0 + 1 : position == 1 ? (y0 + y1) / 2 : y1 - 2;
  for (int x = x0 + 2; x < x1 - 2; x += 6) c.Rect(x, ry, x + 3, ry + 1, kRed);
  return c;
}

// A small sheet and the way it moves: up (the sheet beside the
// print-position picture, travelling) or to the right (turned over).
Canvas SheetMoving(int h, bool up) {
  Canvas c(19, h);
  Paper(c, 0, std::max(0, h - 15), 11, h);
  TextLines(c, 2, h - 12, 9, h - 2);
  if (up) c.Arrow(15, h - 1, 15, 1, 2, 5, kBlue);
  else c.Arrow(12, h / 2.0, 18, h / 2.0, 1.6, 4, kBlue);
  return c;
}

// ---- Tab sheets.  The tab sticks out at the right; its caption area is
// left clear (a short mark on the small ones), for the caption the dialog
// writes onto it.
Canvas SmallTabSheet(bool printed) {
  Canvas c(33, 46);
  Paper(c, 1, 1, 27, 45);
  c.Framed(26, 6, 32, 19, Cube(5, 5, 3), kBlack);
  c.VLine(26, 7, 18, Cube(5, 5, 3));
  c.Rect(28, 9, 30, 16, kNavy);
  if (printed) Content(c, 4, 5, 24, 41, true);
  return c;
}

Canvas LargeTabSheet(bool printed, bool deep) {
  Canvas c(183, 166);
  const int x0 = 14, y0 = 8, x1 = 146, y1 = 158;
  c.Rect(x0 + 4, y0 + 4, x1 + 4, y1 + 4, deep ? uint8_t(240) : uint8_t(kGrey));
  Paper(c, x0, y0, x1, y1);
  const uint8_t tab = deep ? Cube(5, 5, 3) : uint8_t(kYellow);
  c.Framed(x1 - 1, 26, 178, 92, tab, kBlack);
  c.VLine(x1 - 1, 27, 91, tab);
  c.Framed(x1 + 3, 30, 174, 88, kWhite, deep ? uint8_t(247) : uint8_t(kSilver));
  if (printed) Content(c, x0 + 12, y0 + 12, x1 - 12, y1 - 12, deep);
  return c;
}

// The background tiled behind the per-page summary: a dark weave that
// white text reads on.
Canvas SummaryBackground() {
  Canvas c(214, 186);
  c.Fill([](double x, double y) { return (int(x) + int(y)) % 6 != 0; }, Cube(1, 1, 2));
  c.Fill([](double x, double y) { return (int(x) + int(y)) % 6 == 0; }, Cube(1, 2, 2));
  return c;
}

// ---- Index Paper Setting summary: the edge of a tab sheet with its tabs
// and the measures the dialog writes beside them (top space, gap, bottom
// space, text position).  n is the number of tabs; above five the third
// place stands for the tabs left out.
Canvas IndexSummary(int n) {
  Canvas c(174, 183);
  c.Rect(0, 0, 174, 183, kWhite);
  const int sheetTop = 8, sheetBottom = 135, edge = 48;
  Paper(c, 0, sheetTop, edge + 1, sheetBottom);
  c.Rect(0, sheetTop + 1, 1, sheetBottom - 1, kWhite);
  const int step = n == 2 ? 50 : n == 3 ? 30 : n == 4 ? 22 : 18;
  const int tabH = step - (n == 2 ? 22 : 4);
  const uint8_t face = Cube(5, 5, 3), measure = Cube(0, 1, 4);
  int first = 0, last = 0;
  for (int i = 0; i < std::min(n, 5); ++i) {
    const int top = 31 + step * i;
    if (n >= 6 && i == 2) {
      for (int k = 0; k < 3; ++k) c.Disc(edge + 20, top + 3 + 4 * k, 1.2, kBlack);
      continue;
    }
    c.Framed(edge, top, edge + 44, top + tabH, face, kBlack);
    c.VLine(edge, top + 1, top + tabH - 1, face);
    if (i == 0) first = top;
    last = top + tabH;
  }
  // Measures: vertical arrows at the right of the tabs, the text position
  // under the first tab.
  const int mx = 108;
  auto span = [&](int from, int to) {
    c.HLine(mx - 4, mx + 5, from, measure);
    c.HLine(mx - 4, mx + 5, to, measure);
    if (to - from >= 10) {
      c.Arrow(mx, (from + to) / 2.0, mx, from + 1, 1, 4, measure);
      c.Arrow(mx, (from + to) / 2.0, mx, to - 1, 1, 4, measure);
    }
  };
  span(sheetTop, first);
  span(first + tabH, first + step);
  span(last, sheetBottom);
  for (int x = edge + 44; x < mx - 4; x += 3) {
    c.Set(x, sheetTop, measure);
    c.Set(x, first, measure);
    c.Set(x, first + tabH, measure);
    c.Set(x, first + step, measure);
    c.Set(x, last, measure);
  }
  for (int x = edge + 1; x < mx - 4; x += 3) c.Set(x, sheetBottom - 1, measure);
  c.VLine(edge, sheetBottom, 148, measure);
  c.VLine(edge + 6, sheetBottom, 148, measure);
  c.Arrow(edge - 8, 144, edge, 144, 1, 4, measure);
  c.Arrow(edge + 14, 144, edge + 6, 144, 1, 4, measure);
  return c;
}

// ---- Copy protect and copy security.
// A sheet of a 32-pixel cell with its background pattern of dots.
void PatternSheet(Canvas& c, int x0, int y0, int x1, int y1, uint8_t dots) {
  Paper(c, x0, y0, x1, y1);
  for (int y = y0 + 2; y < y1 - 1; y += 3)
    for (int x = x0 + 2 + (y / 3) % 2; x < x1 - 1; x += 3) c.Set(x, y, dots);
}
// A bold letter C: the hidden word's first letter.
void LetterC(Canvas& c, double cx, double cy, double r, uint8_t colour) {
  c.Fill([=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy);
    return d <= r && d >= r * 0.55 && !(x > cx && std::abs(y - cy) < r * 0.35);
  }, colour);
}

// The text angle: -45, 0 and +45 degrees, from the top cell down.
Canvas AngleStrip() {
  Canvas c(32, 96);
  for (int k = 0; k < 3; ++k) {
    const int y = 32 * k;
    Paper(c, 6, y + 2, 26, y + 30);
    const double slope = k == 0 ? 1 : k == 1 ? 0 : -1;
    for (int i = -2; i <= 2; ++i) c.Disc(16 + 3.6 * i, y + 16 + 3.6 * i * slope, 1.6, kRed);
  }
  return c;
}

// The copy-protect text in front of the background pattern, or behind it.
Canvas PlacementStrip() {
  Canvas c(32, 64);
  for (int k = 0; k < 2; ++k) {
    const int y = 32 * k;
    auto text = [&](int x0, int y0) {
      Paper(c, x0, y0, x0 + 18, y0 + 22);
      LetterC(c, x0 + 9, y0 + 11, 7, kRed);
    };
    if (k == 0) {
      PatternSheet(c, 11, y + 1, 29, y + 23, kBlue);
      text(3, y + 8);
    } else {
      text(3, y + 1);
      PatternSheet(c, 11, y + 8, 29, y + 30, kBlue);
    }
  }
  return c;
}

// The effect of the hidden text on copies: the letter raised out of the
// pattern (embossed text) or the pattern raised round the letter
// (embossed background).
Canvas EffectStrip() {
  Canvas c(32, 64);
  for (int k = 0; k < 2; ++k) {
    const int y = 32 * k;
    Paper(c, 4, y + 2, 28, y + 30);
    Canvas letter(32, 32), shade(32, 32);
    LetterC(letter, 16, 16, 10, kWhite);
    LetterC(shade, 17.5, 17.5, 10, kBlack);
    for (int j = 3; j < 29; ++j)
      for (int i = 5; i < 27; ++i) {
        const size_t at = size_t(j) * 32 + i;
        const bool inLetter = letter.shown[at], inShade = shade.shown[at] && !inLetter;
        if (k == 0) {
          if (inShade) c.Set(i, y + j, kGrey);
          else if (!inLetter && (i + j) % 3 == 0) c.Set(i, y + j, kNavy);
        } else {
          if (inLetter && (i + j) % 3 == 0) c.Set(i, y + j, kNavy);
          else if (inShade) c.Set(i, y + j, kGrey);
        }
      }
  }
  return c;
}

// The copy-protect modes (copy guard, password copy, copy protect,
// repeatable stamp), then the same greyed for when they are forbidden.
Canvas ModeStrip() {
  Canvas c(32, 256);
  for (int k = 0; k < 8; ++k) {
    const int y = 32 * k, mode = k % 4;
    const bool off = k >= 4;
    Canvas cell(32, 32);
    Paper(cell, 6, 2, 26, 30);
    switch (mode) {
      case 0:  // copy guard: a shield over the sheet
        TextLines(cell, 8, 5, 24, 28);
        cell.Fill([](double x, double yy) { return yy >= 9 && yy < 27 && std::abs(x - 16) < 7 - std::max(0.0, yy - 19) * 0.8; },
                  kBlue);
        cell.Line(13, 17, 15.5, 20, 1.6, kWhite);
        cell.Line(15.5, 20, 19.5, 14, 1.6, kWhite);
        break;
      case 1:  // password copy: a padlock
        TextLines(cell, 8, 5, 24, 14);
        Padlock(cell, 11, 14);
        break;
      case 2:  // copy protect: the hidden letter in the pattern
        for (int yy = 4; yy < 29; yy += 3)
          for (int x = 8 + (yy / 3) % 2; x < 25; x += 3) cell.Set(x, yy, kGrey);
        LetterC(cell, 16, 16, 7, kRed);
        break;
      default:  // repeatable stamp: the stamp over and over
        for (int r = 0; r < 3; ++r)
          for (int q = 0; q < 2; ++q) cell.Ring(11.5 + 9 * q, 8 + 8 * r, 3.2, 1.2, kRed);
        break;
    }
    if (off)
      for (size_t i = 0; i < cell.px.size(); ++i)
        if (cell.shown[i] && cell.px[i] != kWhite) cell.px[i] = cell.px[i] == kBlack ? uint8_t(kGrey) : uint8_t(kSilver);
    c.Paste(cell, 0, y);
  }
  return c;
}

// Two further copy-protect strips of two cells that no dialog shows: the
// pattern light and dark, and the contrast of the letter low and high.
Canvas DensityStrip() {
  Canvas c(32, 64);
  for (int k = 0; k < 2; ++k) PatternSheet(c, 6, 32 * k + 2, 26, 32 * k + 30, k ? kBlack : kSilver);
  return c;
}
Canvas ContrastStrip() {
  Canvas c(32, 64);
  for (int k = 0; k < 2; ++k) {
    PatternSheet(c, 6, 32 * k + 2, 26, 32 * k + 30, kSilver);
    LetterC(c, 16, 32 * k + 16, 7, k ? kBlack : kGrey);
  }
  return c;
}

// ---- Colour swatches: a square of the colour in a black edge, one mask
// for all.
Canvas Swatch(uint8_t colour) {
  Canvas c(16, 16);
  c.Framed(1, 1, 15, 15, colour, kBlack);
  return c;
}

// The stamp positions: a mark at one of nine places of an upright sheet
// (even cells) and of a lying sheet (odd cells), position 1 top left to 9
// bottom right.
Canvas PositionStrip() {
  Canvas c(32, 576);
  for (int k = 0; k < 18; ++k) {
    const Cell s = SheetCell(k, k % 2 == 0);
    Paper(c, s.x0, s.y0, s.x1, s.y1);
    const int p = k / 2, col = p % 3, row = p / 3;
    const int mw = 6, mh = 4;
    const int x = s.x0 + 2 + col * (s.x1 - s.x0 - 4 - mw) / 2, y = s.y0 + 2 + row * (s.y1 - s.y0 - 4 - mh) / 2;
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q)
        if (r != row || q != col)
          c.Rect(s.x0 + 2 + q * (s.x1 - s.x0 - 4 - mw) / 2 + 2, s.y0 + 2 + r * (s.y1 - s.y0 - 4 - mh) / 2 + 1,
                 s.x0 + 2 + q * (s.x1 - s.x0 - 4 - mw) / 2 + 4, s.y0 + 2 + r * (s.y1 - s.y0 - 4 - mh) / 2 + 3, kSilver);
    c.Rect(x, y, x + mw, y + mh, kRed);
  }
  return c;
}

// ---- Hint balloons: a white balloon with a blue information mark; its
// tail points down, up or to the right.
enum class Tail { kDown, kUp, kRight };
Canvas Balloon(int w, int h, Tail tail, bool second) {
  Canvas c(w, h);
  const double bx0 = 0.5, by0 = tail == Tail::kUp ? 5.5 : 0.5;
  const double bx1 = tail == Tail::kRight ? w - 6.5 : w - 0.5, by1 = tail == Tail::kDown ? h - 5.5 : h - 0.5;
  const double r = 4;
  auto body = [=](double x, double y, double inset) {
    const double cx = std::clamp(x, bx0 + r, bx1 - r), cy = std::clamp(y, by0 + r, by1 - r);
    return x >= bx0 + inset && x <= bx1 - inset && y >= by0 + inset && y <= by1 - inset &&
           std::hypot(x - cx, y - cy) <= r - inset;
  };
  const double tx = second ? bx1 - 6 : bx0 + 6;
  auto tailShape = [=](double x, double y) {
    switch (tail) {
      case Tail::kDown: return y > by1 - 1 && y < h && x > tx - 2 + (y - by1) * (second ? 0.6 : -0.2) && x < tx + 3 - (y - by1) * (second ? -0.2 : 0.6);
      case Tail::kUp: return y < by0 + 1 && y >= 0 && x > tx - 2 + (by0 - y) * 0.1 && x < tx + 3 - (by0 - y) * 0.6;
      default: return x > bx1 - 1 && x < w && std::abs(y - (by0 + by1) / 2) < 3 - (x - bx1) * 0.5;
    }
  };
  c.Fill([&](double x, double y) { return body(x, y, 0) || tailShape(x, y); }, kBlack);
  c.Fill([&](double x, double y) { return body(x, y, 1) || (tailShape(x, y) && !body(x, y, 0) && false); }, kWhite);
  // The tail's inside, one pixel in from its outline.
  c.Fill([&](double x, double y) {
    return tailShape(x, y) && tailShape(x - 1, y) && tailShape(x + 1, y) && tailShape(x, y - 1) && tailShape(x, y + 1);
  }, kWhite);
  const int mx = int((bx0 + bx1) / 2), top = int(by0) + 3, bottom = int(by1) - 2;
  c.Rect(mx - 1, top, mx + 1, top + 2, kBlue);
  c.Rect(mx - 1, top + 3, mx + 1, bottom, kBlue);
  return c;
}

// ---- Pictures no code shows, drawn as their neighbours' subjects.
// A strip of three separator sheets: none, a blank one, a printed one.
Canvas SlipSheetStrip() {
  Canvas c(32, 96);
  for (int k = 0; k < 3; ++k) {
    const int y = 32 * k;
    Paper(c, 4, y + 2, 20, y + 24);
    TextLines(c, 6, y + 5, 18, y + 22);
    if (k > 0) Paper(c, 8, y + 5, 24, y + 27, kAqua);
    if (k == 2) TextLines(c, 10, y + 8, 22, y + 25, 3, kNavy);
    Paper(c, 12, y + 8, 28, y + 30);
    TextLines(c, 14, y + 11, 26, y + 28);
  }
  return c;
}
// A small grey colour profile: three overlapping discs.
Canvas ProfileIcon(bool colour) {
  Canvas c(16, 16);
  c.Disc(5.5, 6, 4.5, colour ? kRed : kGrey);
  c.Disc(10.5, 6, 4.5, colour ? kLime : kSilver);
  c.Disc(8, 10.5, 4.5, colour ? kBlue : kBlack);
  return c;
}
// A small information tag.
Canvas InfoTag() {
  Canvas c(26, 13);
  c.Framed(0, 0, 26, 13, kWhite, kBlack);
  c.Rect(5, 2, 7, 4, kBlue);
  c.Rect(5, 5, 7, 11, kBlue);
  TextLines(c, 12, 3, 23, 11, 3, kGrey);
  return c;
}
// Output trays: face up or face down, one tray or two, 41 x 31.
Canvas OutputTray(int kind) {
  Canvas c(41, 31);
  c.Fill([](double x, double y) { return y >= 22 && y < 26 && x >= 2 && x < 39; }, kGrey);
  c.HLine(2, 39, 22, kBlack);
  const bool faceUp = kind % 2 == 0;
  for (int k = 0; k < 3; ++k) {
    Paper(c, 6 + 2 * k, 16 - 3 * k, 34 + 2 * k > 40 ? 40 : 34 + 2 * k, 22 - 3 * k);
    if (faceUp && k == 2) TextLines(c, 10, 11, 32, 15, 2, kBlue);
  }
  if (kind >= 2) c.Arrow(20, 2, 20, 8, 2, 4, kRed);
  return c;
}
// A frame of two pages, for the preview sizes that no preview uses.
Canvas TwoPageFrame(int w, int h) {
  Canvas c(w, h);
  c.Rect(0, 0, w, h, kWhite);
  auto outline = [&](int x0, int y0, int x1, int y1) {
    c.HLine(x0, x1, y0, kBlack); c.HLine(x0, x1, y1 - 1, kBlack);
    c.VLine(x0, y0, y1, kBlack); c.VLine(x1 - 1, y0, y1, kBlack);
  };
  if (w > h) { outline(0, 0, w / 2, h); outline(w / 2, 0, w, h); }
  else { outline(0, 0, w, h / 2); outline(0, h / 2, w, h); }
  return c;
}
Canvas Divider(int w, int h) {
  Canvas c(w, h);
  c.Rect(0, 0, w, h, kBlack);
  return c;
}
// Colour-mode panel tiles: full colour, gray scale, two colours.
Canvas ColourModeTile(int kind) {
  Canvas c(39, 34);
  Paper(c, 9, 2, 31, 32);
  const uint8_t a[3][3] = {{Cube(5, 0, 0), Cube(0, 4, 0), Cube(0, 1, 5)},
                           {uint8_t(240), uint8_t(247), uint8_t(234)},
                           {Cube(5, 0, 0), Cube(5, 0, 0), uint8_t(232)}};
  c.Disc(16, 13, 5.5, a[kind][0]);
  c.Disc(24, 13, 5.5, a[kind][1]);
  c.Disc(20, 21, 5.5, a[kind][2]);
  return c;
}
// Paper-size tiles of the preview: a sheet of a growing size.
Canvas SizeTile(int k) {
  Canvas c(39, 34);
  const int h = 12 + 2 * k, w = h * 7 / 10;
  Paper(c, (39 - w) / 2, 33 - h, (39 - w) / 2 + w, 33);
  TextLines(c, (39 - w) / 2 + 2, 35 - h, (39 - w) / 2 + w - 2, 31, 3);
  return c;
}
// Binding-margin bars: a hatched band along the long or the short edge.
Canvas MarginBar(int w, int h) {
  Canvas c(w, h);
  c.Fill([](double x, double y) { return int(std::floor(x + y)) % 3 == 0; }, kGrey);
  c.Fill([](double x, double y) { return int(std::floor(x + y)) % 3 != 0; }, kSilver);
  return c;
}

// ---- The catalogue.
struct Entry {
  std::function<Canvas()> draw;
  int bpp;
  // A picture, the mask of one or more pictures (all of one outline), or
  // a picture without a mask.
  enum Kind { kPicture, kMask, kSingle } kind;
};

const std::map<int, Entry>& Table() {
  static const std::map<int, Entry> table = [] {
    std::map<int, Entry> t;
    auto pair = [&](int picture, int mask, int bpp, std::function<Canvas()> draw) {
      t[picture] = {draw, bpp, Entry::kPicture};
      t[mask] = {draw, bpp, Entry::kMask};
    };
    auto single = [&](int id, int bpp, std::function<Canvas()> draw) { t[id] = {draw, bpp, Entry::kSingle}; };
    auto picture = [&](int id, int bpp, std::function<Canvas()> draw) { t[id] = {draw, bpp, Entry::kPicture}; };
    // The Basics page.
    pair(6073, 6074, 4, [] { return Offset(true); });
    pair(6075, 6076, 4, [] { return Offset(false); });
    single(6077, 4, [] { return Offset(false); });
    pair(194, 195, 4, [] { return Collate(true); });
    pair(196, 197, 4, [] { return Collate(false); });
    pair(192, 193, 4, [] { return Orientation(true); });
    pair(408, 409, 4, [] { return Orientation(false); });
    pair(431, 432, 4, [] { return Original(24); });
    // Output methods, one picture per method value.
    const int methods[7][3] = {{767, 768, 0}, {769, 770, 3}, {771, 772, 7}, {773, 774, 8},
                               {775, 776, 9}, {777, 778, 10}, {781, 782, 11}};
    for (const auto& m : methods) {
      const int method = m[2];
      pair(m[0], m[1], 4, [method] { return OutputMethod(method); });
    }
    // Style Setting.
    pair(5191, 5190, 4, [] { return PageOrderStrip(); });
    pair(1008, 1007, 4, [] { return BorderStrip(); });
    // Binding margin: parallel then reduce, portrait then landscape, the
    // bound edge left, right, top; the bottom edge has pictures of its own.
    for (int reduce = 0; reduce < 2; ++reduce)
      for (int land = 0; land < 2; ++land) {
        for (int side = 0; side < 3; ++side) {
          const int id = 1024 + 6 * reduce + 3 * land + side;
          pair(id, id + 12, 4, [=] { return BindingShift(!land, Side(side), reduce); });
        }
        const int bottom = 1074 + 4 * reduce + 2 * land;
        pair(bottom, bottom + 1, 4, [=] { return BindingShift(!land, kBottom, reduce); });
      }
    // Print position.
    pair(469, 470, 4, [] { return PrintPosition(0); });
    pair(1020, 1021, 4, [] { return PrintPosition(1); });
    pair(1022, 1023, 4, [] { return PrintPosition(2); });
    single(1019, 4, [] { return PrintPosition(-1); });
    pair(471, 472, 4, [] { return SheetMoving(17, true); });
    // Tab sheets: Caption Detail's small ones (copied whole), the per-page
    // summary's large ones with one mask, and the background under them.
    single(1118, 24, [] { return SmallTabSheet(true); });
    single(1119, 24, [] { return SmallTabSheet(false); });
    picture(1120, 8, [] { return LargeTabSheet(false, true); });
    picture(1121, 8, [] { return LargeTabSheet(true, true); });
    pair(1015, 1016, 4, [] { return LargeTabSheet(false, false); });
    single(1012, 8, [] { return SummaryBackground(); });
    // Index paper summary: 2, 3, 4 and 5 tabs, more; one mask.
    const int index[5][2] = {{463, 2}, {466, 3}, {467, 4}, {468, 5}, {464, 6}};
    for (const auto& p : index) {
      const int n = p[1];
      picture(p[0], 8, [n] { return IndexSummary(n); });
    }
    t[465] = {[] { return IndexSummary(2); }, 8, Entry::kMask};
    // Copy protect and copy security.
    pair(11100, 11101, 4, [] { return AngleStrip(); });
    pair(11104, 11105, 4, [] { return PlacementStrip(); });
    pair(11106, 11107, 4, [] { return EffectStrip(); });
    pair(11142, 11143, 4, [] { return ModeStrip(); });
    pair(11140, 11141, 4, [] { return DensityStrip(); });
    pair(11144, 11145, 4, [] { return ContrastStrip(); });
    pair(11146, 11147, 4, [] { return PlacementStrip(); });
    // Colour swatches: the caption colours, the stamp colours and the
    // further colours of the run, all under mask 1063.
    const std::pair<int, uint8_t> swatches[] = {
        {1124, kBlack}, {1125, kBlue},   {1126, kAqua},   {1127, kGrey},   {1128, kGreen},  {1129, kLime},
        {1130, kFuchsia}, {1131, kMaroon}, {1132, kNavy},  {1133, kOlive},  {1134, kPurple}, {1135, kRed},
        {1136, kSilver}, {1137, kTeal},  {1138, kYellow}, {1067, kBlue},   {1068, kBlack},  {1069, kAqua},
        {1070, kGreen}, {1071, kFuchsia}, {1072, kRed},   {1073, kYellow}, {1066, kWhite},  {1048, kSilver},
        {1049, kGrey},  {1050, kMaroon}, {1051, kPurple}, {1052, kOlive},  {1053, kNavy},   {1089, kTeal}};
    for (const auto& [id, colour] : swatches) {
      const uint8_t col = colour;
      picture(id, 4, [col] { return Swatch(col); });
    }
    t[1063] = {[] { return Swatch(kBlack); }, 4, Entry::kMask};
    pair(1064, 1065, 4, [] { return PositionStrip(); });
    t[1065].bpp = 1;
    // Hint balloons.
    pair(198, 199, 4, [] { return Balloon(21, 22, Tail::kDown, false); });
    pair(202, 203, 4, [] { return Balloon(26, 17, Tail::kRight, false); });
    pair(403, 404, 4, [] { return Balloon(21, 22, Tail::kUp, false); });
    pair(405, 406, 4, [] { return Balloon(21, 22, Tail::kDown, true); });
    pair(200, 201, 4, [] { return InfoTag(); });
    // The colour-profile rows' icon.
    pair(188, 189, 4, [] { return ProfileIcon(true); });
    pair(190, 191, 4, [] { return ProfileIcon(false); });
    // Pictures no code shows.
    picture(179, 4, [] { return SlipSheetStrip(); });
    t[185] = {[] { return SlipSheetStrip(); }, 4, Entry::kMask};
    for (int k = 0; k < 4; ++k) pair(205 + 2 * k, 206 + 2 * k, 4, [k] { return OutputTray(k); });
    single(333, 4, [] { return TwoPageFrame(67, 97); });
    single(335, 4, [] { return TwoPageFrame(97, 67); });
    single(336, 4, [] { return TwoPageFrame(67, 97); });
    single(338, 4, [] { return TwoPageFrame(97, 67); });
    single(347, 4, [] { return Divider(1, 67); });
    single(349, 4, [] { return Divider(1, 67); });
    single(484, 4, [] { return SheetMoving(13, false); });
    for (int k = 0; k < 3; ++k) {
      const int id = 901 + 2 * k;
      if (id == 905) single(id, 8, [k] { return ColourModeTile(k); });
      else pair(id, id + 1, 8, [k] { return ColourModeTile(k); });
    }
    for (int k = 0; k < 10; ++k) pair(10036 + 2 * k, 10037 + 2 * k, 4, [k] { return SizeTile(k); });
    single(10056, 4, [] { return MarginBar(115, 9); });
    single(10057, 4, [] { return MarginBar(9, 115); });
    single(10058, 4, [] { return MarginBar(115, 9); });
    single(10059, 4, [] { return MarginBar(9, 115); });
    single(10060, 4, [] { return MarginBar(115, 9); });
    single(10061, 4, [] { return MarginBar(9, 115); });
    for (int id : {456, 458, 460}) {
      const uint8_t col = id == 456 ? kRed : id == 458 ? kLime : kBlue;
      single(id, 4, [col] {
        Canvas c(32, 32);
        c.Rect(0, 0, 32, 32, kGrey);
        c.Rect(1, 1, 31, 31, col);
        return c;
      });
    }
    pair(11148, 11149, 4, [] { return Orientation(true); });
    pair(11154, 11155, 4, [] { return Orientation(false); });
    return t;
  }();
  return table;
}

}  // namespace

bool DialogPicture(int id, Canvas* out, int* bpp, bool* mask, bool* single) {
  const auto& t = Table();
  const auto it = t.find(id);
  if (it == t.end()) return false;
  const Entry& e = it->second;
  *out = e.draw();
  *bpp = e.bpp;
  *mask = e.kind == Entry::kMask;
  *single = e.kind == Entry::kSingle;
  return true;
}

std::vector<int> DialogIds() {
  std::vector<int> ids;
  for (const auto& [id, entry] : Table()) ids.push_back(id);
  return ids;
}

}  // namespace art
