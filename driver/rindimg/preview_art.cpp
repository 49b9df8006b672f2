// The pictures of the page preview, the Quality sample pictures and the
// function-icon panel, each at the size and with the subject its users
// place by: sheets with their shadow, bound books, poster sheets, content
// pictures of 1 to 16 pages, page frames and dividers, overlay corners,
// binding, punch and staple strips, page curls, booklet marks, page-number
// glyphs, the quality samples and the panel icons.
#include <algorithm>
#include <cmath>
#include <map>

#include "art_canvas.h"
#include "records/nup_pages.h"

namespace art {

namespace {

// ---- Small drawing helpers.
void Box(Canvas& c, int x0, int y0, int x1, int y1, uint8_t fill, uint8_t border) {
  c.Rect(x0, y0, x1, y1, border);
  if (x1 - x0 > 2 && y1 - y0 > 2) c.Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
}
void HLine(Canvas& c, int x0, int x1, int y, uint8_t col) { c.Rect(x0, y, x1, y + 1, col); }
void VLine(Canvas& c, int x, int y0, int y1, uint8_t col) { c.Rect(x, y0, x + 1, y1, col); }

// A palette colour as its grey on the 24-step ramp (8-bit pictures) or the
// nearest of black, grey, silver and white (4-bit ones).
uint8_t Grey(uint8_t colour, int bpp) {
  uint8_t rgb[3];
  PaletteColour(colour, rgb);
  const int l = (rgb[0] * 30 + rgb[1] * 59 + rgb[2] * 11) / 100;
  if (bpp >= 8) return uint8_t(232 + std::clamp((l - 8) / 10, 0, 23));
  return l < 64 ? kBlack : l < 160 ? kGrey : l < 224 ? kSilver : kWhite;
}

Canvas Rotated180(const Canvas& c) {
  Canvas r(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const size_t from = size_t(y) * c.w + x, to = size_t(c.h - 1 - y) * c.w + (c.w - 1 - x);
      r.px[to] = c.px[from];
      r.shown[to] = c.shown[from];
    }
  return r;
}

// Letters of the 3 x 5 font for the few words the pictures carry.
uint16_t LetterBits(char ch) {
  switch (ch) {
    case 'A': return 0x2BED; case 'B': return 0x6BAE; case 'C': return 0x7927; case 'D': return 0x6B6E;
    case 'E': return 0x79A7; case 'P': return 0x6BA4; case 'T': return 0x7492; case 'W': return 0x5B7D;
    case 'a': return 0x0F6F; case 'X': return 0x5AB5;
    default: return ch >= '0' && ch <= '9' ? kDigits[ch - '0'] : 0;
  }
}
void Text(Canvas& c, int x, int y, const char* text, int scale, uint8_t col) {
  for (int i = 0; text[i]; ++i)
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (LetterBits(text[i]) & (1 << (14 - (r * 3 + k))))
          c.Rect(x + (i * 4 + k) * scale, y + r * scale, x + (i * 4 + k + 1) * scale, y + (r + 1) * scale, col);
}

// ---- The preview sheet and its relatives.
// A white sheet of w - 4 by h - 4 with a 4-pixel shadow at right and bottom.
Canvas Sheet(int w, int h) {
  Canvas c(w, h);
  c.Rect(4, 4, w, h, kGrey);
  Box(c, 0, 0, w - 4, h - 4, kWhite, kBlack);
  return c;
}

// A bound book: the paper with the stacked page edges in the inset.
Canvas Book(int w, int h, int right, int bottom) {
  Canvas c(w, h);
  const int pw = w - right, ph = h - bottom;
  for (int k = 6; k >= 1; --k) {
    const int dx = right ? right * k / 6 : 0, dy = bottom ? bottom * k / 6 : 0;
    Box(c, dx, dy, std::min(w, pw + dx), std::min(h, ph + dy), k % 2 ? kSilver : kWhite, kGrey);
  }
  Box(c, 0, 0, pw, ph, kWhite, kBlack);
  return c;
}

// A poster sheet of n x n tiles; with margin lines each tile shows its
// printable area.
Canvas Poster(int w, int h, int n, bool marginLines) {
  Canvas c = Sheet(w, h);
  const int pw = w - 4, ph = h - 4;
  for (int i = 1; i < n; ++i) {
    VLine(c, pw * i / n, 1, ph - 1, kSilver);
    HLine(c, 1, pw - 1, ph * i / n, kSilver);
  }
  if (marginLines)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const int x0 = pw * i / n + 3, x1 = pw * (i + 1) / n - 3, y0 = ph * j / n + 3, y1 = ph * (j + 1) / n - 3;
        for (int x = x0; x < x1; x += 2) { c.Set(x, y0, kGrey); c.Set(x, y1, kGrey); }
        for (int y = y0; y < y1; y += 2) { c.Set(x0, y, kGrey); c.Set(x1, y, kGrey); }
      }
  return c;
}

// The two-colour icon: a small sheet with a coloured dot above a black one.
Canvas TwoColour(uint8_t colour) {
  Canvas c(21, 27);
  Box(c, 1, 1, 20, 26, kWhite, kBlack);
  c.Disc(10.5, 9, 4.5, colour);
  c.Disc(10.5, 19, 4.5, kBlack);
  return c;
}

// ---- Content pictures: pages of text with a picture in the cells.
void PageContent(Canvas& c, int x0, int y0, int x1, int y1, bool colour, bool turned, int bpp) {
  const int w = x1 - x0, h = y1 - y0;
  if (w < 4 || h < 4) return;
  Canvas p(w, h);
  const int line = std::max(1, h / 14), m = std::max(1, w / 8);
  for (int y = m; y < h / 2; y += line * 2 + (h > 40 ? 1 : 0)) HLine(p, m, w - m - ((y / 2) % 3 ? 0 : w / 5), y, kGrey);
  const uint8_t figure = colour ? uint8_t(bpp >= 8 ? Cube(1, 3, 5) : uint8_t(kBlue)) : uint8_t(kGrey);
  const uint8_t second = colour ? uint8_t(bpp >= 8 ? Cube(5, 2, 1) : uint8_t(kRed)) : uint8_t(kSilver);
  p.Rect(m, h / 2 + line, w / 2, h - m, figure);
  p.Disc(w * 0.72, h * 0.72, std::min(w, h) * 0.14, second);
  if (turned) p = Rotated180(p);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (p.shown[size_t(y) * w + x]) c.Set(x0 + x, y0 + y, p.px[size_t(y) * w + x]);
}

// The cells of n pages on an area, row by row.
void NupGrid(int n, bool landscapeArea, int* cols, int* rows) {
  switch (n) {
    case 2: *cols = landscapeArea ? 2 : 1; *rows = landscapeArea ? 1 : 2; return;
    case 4: *cols = *rows = 2; return;
    case 6: *cols = landscapeArea ? 3 : 2; *rows = landscapeArea ? 2 : 3; return;
    case 9: *cols = *rows = 3; return;
    case 16: *cols = *rows = 4; return;
    default: *cols = *rows = 1;
  }
}

void Pages(Canvas& c, int x0, int y0, int x1, int y1, int n, bool colour, bool turned, int bpp) {
  int cols, rows;
  NupGrid(n, x1 - x0 > y1 - y0, &cols, &rows);
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k)
      PageContent(c, x0 + (x1 - x0) * k / cols + 1, y0 + (y1 - y0) * r / rows + 1, x0 + (x1 - x0) * (k + 1) / cols - 1,
                  y0 + (y1 - y0) * (r + 1) / rows - 1, colour, turned, bpp);
}

// One content picture: N-up n, table row (0, 1 single sheet; 2, 3 two
// halves; 4-7 two halves with one turned), column (0 normal, 1 enlarged,
// 2 reduced).
Canvas Content(int w, int h, int n, int row, int col, bool colour) {
  Canvas c(w, h);
  c.Rect(0, 0, w, h, kWhite);
  int inset = col == 1 ? 0 : col == 2 ? std::min(w, h) / 6 : 3;
  const int x0 = inset, y0 = inset, x1 = w - inset, y1 = h - inset;
  if (row < 2) {
    Pages(c, x0, y0, x1, y1, n, colour, false, 4);
    return c;
  }
  const bool sideBySide = w > h;
  const bool turnFirst = row == 4 || row == 6, turnSecond = row == 5 || row == 7;
  if (sideBySide) {
    Pages(c, x0, y0, w / 2 - 1, y1, n, colour, turnFirst, 4);
    Pages(c, w / 2 + 1, y0, x1, y1, n, colour, turnSecond, 4);
  } else {
    Pages(c, x0, y0, x1, h / 2 - 1, n, colour, turnFirst, 4);
    Pages(c, x0, h / 2 + 1, x1, y1, n, colour, turnSecond, 4);
  }
  return c;
}

// ---- Frames and dividers (white where they leave the picture alone).
Canvas Frame(int w, int h, bool two) {
  Canvas c(w, h);
  c.Rect(0, 0, w, h, kWhite);
  auto outline = [&](int x0, int y0, int x1, int y1) {
    HLine(c, x0, x1, y0, kBlack); HLine(c, x0, x1, y1 - 1, kBlack);
    VLine(c, x0, y0, y1, kBlack); VLine(c, x1 - 1, y0, y1, kBlack);
  };
  if (!two) outline(0, 0, w, h);
  else if (w > h) { outline(0, 0, w / 2, h); outline(w / 2, 0, w, h); }
  else { outline(0, 0, w, h / 2); outline(0, h / 2, w, h); }
  return c;
}

// Grid lines of n pages over one area (or each half of a double area).
Canvas Divider(int w, int h, int n, bool two) {
  Canvas c(w, h);
  c.Rect(0, 0, w, h, kWhite);
  auto grid = [&](int x0, int y0, int x1, int y1) {
    int cols, rows;
    NupGrid(n, x1 - x0 > y1 - y0, &cols, &rows);
    for (int k = 1; k < cols; ++k) VLine(c, x0 + (x1 - x0) * k / cols, y0, y1, kBlack);
    for (int r = 1; r < rows; ++r) HLine(c, x0, x1, y0 + (y1 - y0) * r / rows, kBlack);
  };
  if (w == 1 || h == 1) c.Rect(0, 0, w, h, kBlack);
  else if (!two) grid(0, 0, w, h);
  else if (w > h) { grid(0, 0, w / 2, h); grid(w / 2, 0, w, h); }
  else { grid(0, 0, w, h / 2); grid(0, h / 2, w, h); }
  return c;
}

// Blue corner brackets of an overlay form.
Canvas OverlayCorners(int w, int h, bool single) {
  Canvas c(w, h);
  if (single) c.Rect(0, 0, w, h, kWhite);
  const int a = std::min(w, h) / 5;
  for (int t = 0; t < 2; ++t) {
    c.Rect(t, t, a, t + 1, kBlue); c.Rect(t, t, t + 1, a, kBlue);
    c.Rect(w - a, t, w - t, t + 1, kBlue); c.Rect(w - t - 1, t, w - t, a, kBlue);
    c.Rect(t, h - t - 1, a, h - t, kBlue); c.Rect(t, h - a, t + 1, h - t, kBlue);
    c.Rect(w - a, h - t - 1, w - t, h - t, kBlue); c.Rect(w - t - 1, h - a, w - t, h - t, kBlue);
  }
  return c;
}

// ---- Finishing strips.
Canvas Hatched(int w, int h, bool dark, bool single) {
  Canvas c(w, h);
  if (single) c.Rect(0, 0, w, h, kWhite);
  c.Fill([&](double x, double y) { return int(std::floor(x + y)) % 3 == 0; }, dark ? kBlack : kGrey);
  if (dark) c.Fill([&](double x, double y) { return int(std::floor(x + y)) % 3 != 0; }, kSilver);
  return c;
}

Canvas PlainStrip(int w, int h) {
  Canvas c(w, h);
  c.Rect(0, 0, w, h, kWhite);
  if (w > h) HLine(c, 0, w, h / 2, kGrey);
  else VLine(c, w / 2, 0, h, kGrey);
  return c;
}

Canvas Punch(int w, int h, int holes) {
  Canvas c(w, h);
  const bool wide = w > h;
  const int length = wide ? w : h, thick = wide ? h : w;
  for (int i = 0; i < holes; ++i) {
    const double along = length * (i + 1.0) / (holes + 1);
    const double cx = wide ? along : thick / 2.0, cy = wide ? thick / 2.0 : along;
    c.Disc(cx, cy, thick / 2.0 - 0.2, kGrey);
    c.Disc(cx, cy, thick / 2.0 - 1.5, kBlack);
  }
  return c;
}

// A staple: a dark bar with lighter legs, straight or slanted.
void StapleAt(Canvas& c, double cx, double cy, bool along, int slant) {
  const double len = 8, s = slant * 2.5;
  if (along) c.Line(cx - len / 2, cy + s, cx + len / 2, cy - s, 2.2, kBlack);
  else c.Line(cx + s, cy - len / 2, cx - s, cy + len / 2, 2.2, kBlack);
}
Canvas Staples(int w, int h, int where) {
  // where: 0 one slanted at the start, 1 one slanted at the far end (right),
  // 2 one slanted at the start the other way, 3 one straight at the start,
  // 4 two along the strip, 5 two near the first side, 6 two near the other.
  Canvas c(w, h);
  const bool wide = w > h;
  const double mid = (wide ? h : w) / 2.0, length = wide ? w : h;
  auto at = [&](double along, double across, int slant) {
    if (wide) StapleAt(c, along, across, true, slant);
    else StapleAt(c, across, along, false, slant);
  };
  switch (where) {
    case 0: at(8, mid, 1); break;
    case 1: at(length - 8, mid, -1); break;
    case 2: at(8, mid, -1); break;
    case 3: at(8, mid, 0); break;
    case 4: at(length * 0.3, mid, 0); at(length * 0.7, mid, 0); break;
    case 5: at(length * 0.3, mid - 1, 0); at(length * 0.7, mid - 1, 0); break;
    default: at(length * 0.3, mid + 1, 0); at(length * 0.7, mid + 1, 0);
  }
  return c;
}

// A page curl: the arc along which the sheet turns over, with its arrow.
Canvas Curl(int w, int h, bool colour) {
  Canvas c(w, h);
  const bool tall = h > w;
  const double length = tall ? h : w, depth = tall ? w : h;
  const uint8_t col = colour ? kBlue : kGrey;
  auto at = [&](double t, double* x, double* y) {
    const double along = length * (0.08 + 0.84 * t), across = depth * (0.2 + 0.6 * std::sin(t * 3.14159));
    *x = tall ? across : along;
    *y = tall ? along : across;
  };
  double px, py;
  at(0, &px, &py);
  for (int i = 1; i <= 40; ++i) {
    double x, y;
    at(i / 40.0, &x, &y);
    c.Line(px, py, x, y, 2.2, col);
    px = x;
    py = y;
  }
  // The arrowhead at the end of the arc, pointing on along it.
  double ex, ey, bx, by;
  at(1.0, &ex, &ey);
  at(0.9, &bx, &by);
  const double dx = ex - bx, dy = ey - by, n = std::sqrt(dx * dx + dy * dy), ux = dx / n, uy = dy / n;
  const double head = std::min(6.0, depth * 0.35);
  c.Line(ex, ey, ex - head * (ux + uy * 0.7), ey - head * (uy - ux * 0.7), 2, col);
  c.Line(ex, ey, ex - head * (ux - uy * 0.7), ey - head * (uy + ux * 0.7), 2, col);
  return c;
}

// A booklet half with its first page's corner curled at `corner`
// (0 bottom-right, 1 bottom-left, 2 top-right, 3 bottom-right of a wide half).
Canvas BookletHalf(int w, int h, int corner) {
  Canvas c(w, h);
  Box(c, 0, 0, w, h, kWhite, kBlack);
  const int a = std::min(w, h) / 3;
  const bool right = corner != 1, bottom = corner != 2;
  c.Fill([&](double x, double y) {
    const double dx = right ? w - x : x, dy = bottom ? h - y : y;
    return dx + dy < a;
  }, kSilver);
  c.Line(right ? w - a : a, bottom ? h - 1 : 1, right ? w - 1 : 1, bottom ? h - a : a, 1, kGrey);
  return c;
}

// A booklet page-order icon: a folded sheet with the page numbers 8, 1,
// 6, 3 on its halves, the staples and the fold of finishing k.
Canvas OrderIcon(int side, int finish) {
  Canvas c(36, 36);
  const bool wide = side < 2;
  Box(c, 2, 5, 34, 31, kWhite, kBlack);
  const char* numbers[4] = {"8", "1", "6", "3"};
  if (side == 1 || side == 3) std::swap(numbers[0], numbers[1]), std::swap(numbers[2], numbers[3]);
  if (wide) {
    VLine(c, 18, 5, 31, finish >= 2 ? kRed : kGrey);
    Label(c, 8, 9, numbers[0][0] - '0', kBlack); Label(c, 25, 9, numbers[1][0] - '0', kBlack);
    Label(c, 8, 21, numbers[2][0] - '0', kBlack); Label(c, 25, 21, numbers[3][0] - '0', kBlack);
    if (finish == 1 || finish == 3) { c.Rect(17, 10, 20, 14, kNavy); c.Rect(17, 22, 20, 26, kNavy); }
  } else {
    HLine(c, 2, 34, 18, finish >= 2 ? kRed : kGrey);
    Label(c, 8, 9, numbers[0][0] - '0', kBlack); Label(c, 25, 9, numbers[2][0] - '0', kBlack);
    Label(c, 8, 22, numbers[1][0] - '0', kBlack); Label(c, 25, 22, numbers[3][0] - '0', kBlack);
    if (finish == 1 || finish == 3) { c.Rect(10, 17, 14, 20, kNavy); c.Rect(22, 17, 26, 20, kNavy); }
  }
  return c;
}

// A page-number glyph: black digits in a white outline on black ground.
Canvas NumberGlyph(int number, bool turned) {
  const std::string text = std::to_string(number);
  const int w = text.size() > 1 ? 19 : 11;
  Canvas c(w, 13);
  const int x0 = (w - (int(text.size()) * 8 - 2)) / 2;
  Canvas digits(w, 13);
  for (size_t i = 0; i < text.size(); ++i)
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (kDigits[text[i] - '0'] & (1 << (14 - (r * 3 + k))))
          digits.Rect(x0 + int(i) * 8 + 2 * k, 1 + 2 * r + 1, x0 + int(i) * 8 + 2 * k + 2, 1 + 2 * r + 3, kBlack);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < w; ++x) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < w && ny < 13 && digits.shown[size_t(ny) * w + nx];
        }
      if (digits.shown[size_t(y) * w + x]) c.Set(x, y, kBlack);
      else if (near) c.Set(x, y, kWhite);
    }
  return turned ? Rotated180(c) : c;
}

// ---- Quality samples (144 x 135, 8 bits) and their small panel versions.
struct Painter {
  Canvas& c;
  bool colour;
  int bpp;
  uint8_t P(uint8_t col) const { return colour ? col : Grey(col, bpp); }
};

void Subject(Painter p, int subject, int x0, int y0, int x1, int y1) {
  Canvas& c = p.c;
  const int w = x1 - x0, h = y1 - y0;
  const int s = std::max(1, std::min(w, h) / 40);
  const uint8_t red = uint8_t(p.bpp >= 8 ? Cube(5, 0, 0) : uint8_t(kRed)), green = uint8_t(p.bpp >= 8 ? Cube(0, 4, 0) : uint8_t(kGreen)),
                blue = uint8_t(p.bpp >= 8 ? Cube(0, 1, 5) : uint8_t(kBlue)), yellow = uint8_t(p.bpp >= 8 ? Cube(5, 5, 0) : uint8_t(kYellow)),
                cyan = uint8_t(p.bpp >= 8 ? Cube(0, 5, 5) : uint8_t(kAqua)), magenta = uint8_t(p.bpp >= 8 ? Cube(5, 0, 5) : uint8_t(kFuchsia));
  auto lines = [&](int from, int to, int count) {
    for (int i = 0; i < count; ++i) HLine(c, x0 + w / 10, x1 - w / 10 - (i % 3 == 2 ? w / 4 : 0), y0 + from + (to - from) * i / count, p.P(kGrey));
  };
  switch (subject) {
    case 0:  // document with a bar chart
      lines(h / 10, h / 2, 6);
      for (int i = 0; i < 4; ++i) {
        const uint8_t col[4] = {blue, red, green, yellow};
        const int bx = x0 + w / 8 + i * w / 5, top = y1 - h / 10 - (h / 3) * (i + 2) / 5;
        c.Rect(bx, top, bx + w / 7, y1 - h / 10, p.P(col[i]));
      }
      break;
    case 1:  // CAD drawing
      for (int i = 0; i < 3; ++i) c.Ring(x0 + w * (0.3 + 0.2 * i), y0 + h * 0.45, w * 0.12, std::max(1.0, s * 1.0), p.P(blue));
      c.Line(x0 + w * 0.1, y0 + h * 0.45, x0 + w * 0.9, y0 + h * 0.45, s, p.P(red));
      Text(c, x0 + w / 3, y1 - h / 4, "CAD", s * 2, p.P(kBlack));
      break;
    case 2:  // adjustment sliders
      lines(h / 10, h / 3, 4);
      for (int i = 0; i < 3; ++i) {
        const int y = y0 + h / 2 + i * h / 7;
        c.Rect(x0 + w / 8, y, x1 - w / 8, y + std::max(1, s), p.P(kGrey));
        c.Rect(x0 + w / 8 + (i + 1) * w / 5, y - 2 * s, x0 + w / 8 + (i + 1) * w / 5 + 3 * s, y + 3 * s, p.P(i == 0 ? red : i == 1 ? green : blue));
      }
      break;
    case 3:  // magazine page
      c.Rect(x0 + w / 10, y0 + h / 10, x1 - w / 10, y0 + h / 3, p.P(magenta));
      Text(c, x0 + w / 6, y0 + h / 7, "DTP", s * 2, p.P(kWhite));
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 5; ++i) HLine(c, x0 + w / 10 + k * w * 2 / 5, x0 + w / 10 + k * w * 2 / 5 + w / 3, y0 + h * 2 / 5 + i * h / 10, p.P(kGrey));
      break;
    case 4:  // ICM colour circles
      lines(h / 10, h / 3, 3);
      c.Disc(x0 + w * 0.4, y0 + h * 0.55, w * 0.16, p.P(red));
      c.Disc(x0 + w * 0.6, y0 + h * 0.55, w * 0.16, p.P(green));
      c.Disc(x0 + w * 0.5, y0 + h * 0.72, w * 0.16, p.P(blue));
      break;
    case 5:  // photograph
      c.Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, p.P(cyan));
      c.Disc(x0 + w * 0.75, y0 + h * 0.3, w * 0.1, p.P(yellow));
      c.Fill([&](double x, double y) { return x >= x0 && x < x1 && y < y1 - 1 && y > y0 + h * 0.6 + std::sin((x - x0) / w * 6) * h * 0.1; }, p.P(green));
      break;
    case 6:  // slide with a pie chart
      c.Rect(x0 + w / 10, y0 + h / 10, x1 - w / 10, y0 + h / 5, p.P(blue));
      c.Fill([&](double x, double y) {
        const double dx = x - (x0 + w * 0.5), dy = y - (y0 + h * 0.6), r = std::min(w, h) * 0.28;
        return dx * dx + dy * dy <= r * r && (dx > 0 || dy > 0);
      }, p.P(red));
      c.Fill([&](double x, double y) {
        const double dx = x - (x0 + w * 0.5), dy = y - (y0 + h * 0.6), r = std::min(w, h) * 0.28;
        return dx * dx + dy * dy <= r * r && dx <= 0 && dy <= 0;
      }, p.P(yellow));
      break;
    case 7:  // text with large lettering
      Text(c, x0 + w / 8, y0 + h / 10, "Aa", s * 4, p.P(kBlack));
      lines(h / 2, h - h / 8, 6);
      break;
    case 8:  // web page
      c.Rect(x0 + 1, y0 + 1, x1 - 1, y0 + h / 7, p.P(blue));
      Text(c, x0 + w / 4, y0 + h / 4, "WEB", s * 2, p.P(kBlack));
      c.Rect(x0 + w / 10, y0 + h / 2, x0 + w / 2, y1 - h / 10, p.P(yellow));
      lines(h / 2, h - h / 10, 5);
      break;
    default:  // three colour circles
      c.Disc(x0 + w * 0.35, y0 + h * 0.45, w * 0.15, p.P(cyan));
      c.Disc(x0 + w * 0.65, y0 + h * 0.45, w * 0.15, p.P(magenta));
      c.Disc(x0 + w * 0.5, y0 + h * 0.7, w * 0.15, p.P(yellow));
  }
}

Canvas QualitySample(int subject, bool colour) {
  Canvas c(144, 135);
  c.Rect(22, 10, 126, 130, Grey(kGrey, 8));
  Box(c, 18, 6, 122, 126, kWhite, kBlack);
  Subject(Painter{c, colour, 8}, subject, 19, 7, 121, 125);
  return c;
}

// ---- Panel icons (39 x 34).
struct Icon {
  Canvas c{39, 34};
  bool colour = true;
  int bpp = 4;
  uint8_t P(uint8_t col) const { return colour ? col : Grey(col, bpp); }
  void SheetAt(int x, int y, int w, int h, uint8_t fill = kWhite) { Box(c, x, y, x + w, y + h, P(fill), kBlack); }
  void TextLines(int x, int y, int w, int n) {
    for (int i = 0; i < n; ++i) HLine(c, x + 2, x + w - 2 - (i % 2) * 3, y + 3 + 2 * i, kGrey);
  }
  void Printer(int x, int y) {
    Box(c, x, y + 6, x + 18, y + 18, P(kSilver), kBlack);
    Box(c, x + 3, y, x + 15, y + 7, kWhite, kBlack);
    c.Rect(x + 3, y + 13, x + 15, y + 15, kGrey);
  }
  void Arrow(int x0, int y, int x1) {
    c.Line(x0, y, x1 - 2, y, 2, P(kBlue));
    c.Line(x1 - 5, y - 3, x1, y, 2, P(kBlue));
    c.Line(x1 - 5, y + 3, x1, y, 2, P(kBlue));
  }
  void Person(double x, double y, uint8_t col) {
    c.Disc(x, y, 3.5, P(col));
    c.Fill([&](double px, double py) { return py > y + 4 && py < y + 14 && std::abs(px - x) < (py - y) * 0.6; }, P(col));
  }
  void Stack(int x, int y, int n) {
    for (int i = n - 1; i >= 0; --i) SheetAt(x + 2 * i, y + 2 * i, 14, 18);
  }
};

// The panel icon drawn at `id` (the picture of a pair); false for others.
bool PanelIcon(int id, Canvas* out, int* bpp) {
  Icon i;
  i.bpp = (id >= 901 && id <= 957) || (id >= 1093 && id <= 1102) ? 8 : 4;
  Canvas& c = i.c;
  switch (id) {
    case 801: i.SheetAt(10, 3, 20, 27); c.Rect(13, 6, 27, 27, kBlue); c.Rect(14, 7, 26, 26, kWhite); i.TextLines(14, 8, 12, 4); break;
    case 803: i.Printer(1, 8); i.Arrow(20, 17, 27); i.SheetAt(27, 6, 11, 15); break;
    case 805: i.Printer(1, 8); i.Arrow(20, 17, 26); c.Rect(29, 9, 38, 24, kGrey); i.SheetAt(26, 6, 11, 15); break;
    case 807: i.Printer(1, 8); i.Arrow(20, 17, 25); for (int k = 2; k >= 0; --k) i.SheetAt(25 + 2 * k, 4 + 2 * k, 9, 14); break;
    case 809: Box(c, 2, 10, 16, 26, i.P(kTeal), kBlack); HLine(c, 2, 16, 15, kBlack); i.Arrow(18, 17, 26); i.SheetAt(27, 6, 11, 15); break;
    case 811: c.Disc(30, 26, 3.5, kYellow); c.Rect(20, 25, 28, 27, kYellow); c.Rect(21, 27, 23, 30, kYellow); break;
    case 813: c.Rect(0, 2, 2, 32, kNavy); c.Rect(0, 2, 5, 4, kNavy); c.Rect(0, 30, 5, 32, kNavy); break;
    case 815: c.Rect(30, 1, 33, 9, kRed); c.Rect(35, 1, 38, 9, kRed); break;
    case 1086: i.Person(8, 8, kBlue); i.Printer(19, 10); break;
    case 817: case 819: i.SheetAt(10, 3, 20, 27); i.TextLines(10, 6, 20, 5);
      if (id == 819) { i.Arrow(1, 29, 12); c.Line(31, 5, 37, 5, 2, kBlue); c.Line(34, 2, 37, 5, 2, kBlue); c.Line(34, 8, 37, 5, 2, kBlue); }
      break;
    case 821: case 823: i.SheetAt(4, 8, 16, 22); i.SheetAt(18, 3, 16, 22);
      if (id == 823) { Text(c, 23, 8, "1", 2, kRed); Text(c, 7, 14, "2", 2, kRed); } else { i.TextLines(18, 5, 16, 4); }
      break;
    case 825: i.Stack(8, 4, 4); break;
    case 827: i.Stack(2, 8, 3); i.Stack(20, 3, 3); break;
    case 833: case 837: case 839:
      i.colour = id != 833;
      c.Fill([&](double x, double y) { return x > 6 && x < 33 && y > 6 + (x < 19.5 ? (19.5 - x) * 0.3 : (x - 19.5) * 0.3) && y < 30; }, i.P(kSilver));
      VLine(c, 19, 6, 30, kBlack);
      if (id != 833) { c.Rect(18, 10, 21, 14, kNavy); c.Rect(18, 22, 21, 26, kNavy); }
      if (id == 839) { VLine(c, 31, 4, 32, kRed); }
      break;
    case 867: case 869: i.SheetAt(14, 10, 20, 22, kYellow); if (id == 869) i.TextLines(14, 14, 20, 4); break;
    case 871: case 873: case 875: i.Stack(10, 6, 3);
      if (id == 873) c.Rect(11, 7, 24, 24, i.P(kYellow));
      if (id == 875) c.Rect(13, 9, 24, 11, i.P(kRed));
      break;
    case 877: case 879: i.SheetAt(4, 2, 18, 22, kLime); if (id == 879) i.TextLines(4, 5, 18, 4); break;
    case 881: i.SheetAt(19, 12, 18, 20, kAqua); c.Rect(33, 14, 38, 18, kAqua); break;
    case 883: i.SheetAt(2, 1, 18, 20, kAqua); c.Rect(0, 3, 3, 7, kAqua); break;
    case 897: case 899: case 900:
      for (int k = 0; k < 3; ++k)
        i.SheetAt(8 + 4 * k, 3 + 4 * k, 18, 20, k == 1 ? (id == 899 ? kSilver : kAqua) : kWhite);
      if (id == 900) i.TextLines(12, 7, 18, 4);
      break;
    case 907: case 908: case 909:
      i.colour = id != 907;
      i.SheetAt(9, 2, 22, 30, id == 909 ? kYellow : kWhite);
      c.Line(12, 28, 28, 6, 2.5, i.P(kBlue));
      Text(c, 14, 12, "A", 2, i.P(kRed));
      break;
    case 948: case 950: i.colour = id == 950; i.Person(19, 7, kBlue); break;
    case 952: case 954: i.colour = id == 954; i.Person(12, 8, kBlue); i.Person(26, 8, kTeal); break;
    case 956: case 1093: case 1095: case 1097: case 1099: case 1101: case 11108: case 11110:
      i.colour = id != 956 && id != 1101;
      i.SheetAt(9, 2, 22, 30);
      i.TextLines(9, 4, 22, 4);
      if (id == 1093 || id == 1101) { c.Rect(15, 18, 25, 27, i.P(kOlive)); c.Ring(20, 18, 4, 1.5, i.P(kOlive)); }
      if (id == 1095) Text(c, 12, 18, "XXX", 2, i.P(kRed));
      if (id == 1099 || id == 11108) c.Ring(20, 22, 6, 2, i.P(kRed));
      if (id == 11110) for (int y = 16; y < 31; y += 3) HLine(c, 10, 30, y, i.P(kBlue));
      break;
    default: break;
  }
  if (id >= 829 && id <= 865 && id % 2 == 1 && id != 833 && id != 837 && id != 839) {
    // Folding pictures: the fold seen from the side, as the Finish page's
    // fold list draws it; 855 adds the trimmed edge.
    static const std::map<int, int> kFoldOf = {{829, 980}, {831, 982}, {841, 984}, {843, 986}, {845, 988},
                                               {847, 990}, {849, 992}, {851, 994}, {853, 996}, {855, 996},
                                               {857, 998}, {859, 1000}, {861, 1002}, {863, 1004}, {865, 1006}};
    const auto fold = kFoldOf.find(id);
    bool inwards = true;
    const auto path = FoldPath(fold == kFoldOf.end() ? 988 : fold->second, &inwards);
    for (size_t k = 1; k < path.size(); ++k)
      c.Line(path[k - 1].first + 3, path[k - 1].second + 1, path[k].first + 3, path[k].second + 1, 2.2,
             inwards ? kBlue : kRed);
    if (id == 855)
      for (int y = 2; y < 32; y += 4) VLine(c, 36, y, y + 2, kBlack);
  }
  if (id >= 910 && id <= 946 && id % 2 == 0) {
    // Colour-setting pictures: the quality samples in small, colour then gray.
    static const std::map<int, int> kSubject = {{910, 0}, {912, 1}, {914, 2}, {916, 9}, {918, 3}, {920, 4},
                                                {922, 5}, {924, 6}, {926, 7}, {928, 8}};
    const bool colour = id < 930;
    const auto it = kSubject.find(colour ? id : id - 20);
    i.colour = colour;
    Box(c, 5, 1, 34, 33, kWhite, kBlack);
    Subject(Painter{c, colour, 8}, it == kSubject.end() ? 0 : it->second, 6, 2, 33, 32);
  }
  if (id >= 11112 && id <= 11122 && id % 2 == 0) {
    const int k = (id - 11112) / 2;  // watermark (k >= 3) and overlay none, printing, form
    i.SheetAt(9, 2, 22, 30);
    if (k % 3 == 1) c.Rect(12, 5, 28, 29, kAqua), c.Rect(13, 6, 27, 28, kWhite);
    if (k % 3 == 2) { c.Rect(12, 5, 28, 29, kBlue); c.Rect(13, 6, 27, 28, kWhite); Text(c, 27, 22, "+", 1, kBlue); c.Rect(31, 24, 38, 26, kBlue); c.Rect(33, 21, 35, 29, kBlue); }
    if (k >= 3) c.Line(12, 28, 28, 6, 2.5, kBlue);
    if (k == 0) i.TextLines(9, 5, 22, 5);
  }
  if (id >= 11124 && id <= 11130 && id % 2 == 0) {
    i.colour = id != 11126;
    i.SheetAt(9, 2, 22, 30);
    if (id == 11124 || id == 11128) Text(c, 17, 24, "1", 1, kBlack);
    if (id == 11128 || id == 11130) { c.Ring(26, 9, 5, 1.5, i.P(kBlue)); VLine(c, 26, 6, 10, kBlack); HLine(c, 26, 29, 9, kBlack); }
    if (id == 11126) i.TextLines(9, 5, 22, 4);
  }
  if (id >= 11132 && id <= 11138 && id % 2 == 0) {
    i.colour = id != 11132;
    i.SheetAt(9, 2, 22, 30);
    i.TextLines(9, 9, 22, 6);
    if (id == 11136 || id == 11138) c.Rect(11, 4, 29, 7, kBlue);
    if (id == 11134 || id == 11138) c.Rect(11, 27, 29, 30, kBlue);
  }
  if (id == 11150 || id == 11152) {
    i.colour = id == 11150;
    i.SheetAt(4, 2, 20, 26);
    i.TextLines(4, 5, 20, 4);
    i.SheetAt(15, 7, 20, 26, kYellow);
    i.TextLines(15, 10, 20, 4);
  }
  if (c.px == Canvas(39, 34).px && std::none_of(c.shown.begin(), c.shown.end(), [](uint8_t v) { return v; }))
    return false;
  if (!i.colour)
    for (size_t k = 0; k < c.px.size(); ++k)
      if (c.shown[k]) c.px[k] = Grey(c.px[k], i.bpp);
  *out = c;
  *bpp = i.bpp;
  return true;
}

// ---- The catalogue: what each id is.
enum class Kind { Picture, Mask, Single };
struct Entry {
  Kind kind;
  int picture;  // the id whose picture this is (for a mask: its picture's id)
};

std::map<int, Entry>& Catalogue() {
  static std::map<int, Entry> table = [] {
    std::map<int, Entry> t;
    auto pair = [&](int picture, int mask) {
      t[picture] = {Kind::Picture, picture};
      t[mask] = {Kind::Mask, picture};
    };
    auto single = [&](int id) { t[id] = {Kind::Single, id}; };
    single(204);
    pair(213, 214); pair(215, 216);
    pair(9968, 9969); pair(9970, 9971); pair(9972, 9973); pair(9974, 9975);
    for (int k = 0; k < 3; ++k) {
      pair(9977 + 2 * k, 9976 + 2 * k); pair(9983 + 2 * k, 9982 + 2 * k);
      pair(530 + 2 * k, 529 + 2 * k); pair(536 + 2 * k, 535 + 2 * k);
    }
    for (int id : {9956, 9958, 9960, 9962, 9964, 9966, 11156}) pair(id, id + 1);
    for (int id = 217; id <= 294; ++id) single(id);
    for (int id = 551; id <= 766; ++id) single(id);
    for (int id = 295; id <= 306; ++id) single(id);
    for (int id : {331, 332, 334, 337, 348, 350}) single(id);
    for (int id = 339; id <= 346; ++id) single(id);
    pair(11018, 11019); pair(11020, 11021);
    for (int id = 433; id <= 447; id += 2) pair(id, id + 1);
    for (int id : {11022, 11023, 11062, 11063}) single(id);
    for (int id = 10008; id <= 10030; id += 2) pair(id, id + 1);
    for (int id : {9988, 9990, 9992, 9994, 9996, 9998, 10000, 10002, 10004, 10006, 11064, 19988, 19990}) pair(id, id + 1);
    for (int id : {415, 417, 419, 421, 423, 425, 427, 429, 11000, 11002, 11004, 11006, 11008, 11010, 11048, 11050})
      pair(id, id + 1);
    for (int id : {11012, 11014, 11016, 11052}) pair(id, id + 1);
    for (int id = 11024; id <= 11046; id += 2) pair(id, id + 1);
    for (int id = 11054; id <= 11060; id += 2) pair(id, id + 1);
    for (int id = 307; id <= 325; id += 2) pair(id, id + 1);
    for (int id = 491; id <= 527; id += 2) pair(id, id + 1);
    for (int id = 369; id <= 401; id += 2) pair(id, id + 1);
    pair(1082, 1083); pair(1084, 1085);
    // Panel icons: pairs, except the OHP and watermark pictures, which
    // share one mask each.
    for (int id = 801; id <= 895; id += 2) pair(id, id + 1);
    t[897] = {Kind::Picture, 897}; t[899] = {Kind::Picture, 899}; t[900] = {Kind::Picture, 900};
    t[898] = {Kind::Mask, 897};
    t[906] = {Kind::Mask, 907};
    for (int id : {907, 908, 909}) t[id] = {Kind::Picture, id};
    for (int id = 910; id <= 954; id += 2) pair(id, id + 1);
    pair(956, 957);
    pair(1086, 1087);
    for (int id = 1093; id <= 1101; id += 2) pair(id, id + 1);
    for (int id = 11108; id <= 11138; id += 2) pair(id, id + 1);
    pair(11150, 11151); pair(11152, 11153);
    return t;
  }();
  return table;
}

// The content table's picture at an id: colour or gray, N-up, row, column.
bool ContentOf(int id, int* n, int* row, int* col, bool* colour) {
  // One page, then the N-up codes' pages per sheet.
  static const int kPages[6] = {1, Nup_PagesPerSheet(1), Nup_PagesPerSheet(2), Nup_PagesPerSheet(3),
                                Nup_PagesPerSheet(4), Nup_PagesPerSheet(5)};
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 6; ++k)
      for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 3; ++x) {
          int v;
          const bool inColour = c == 0;
          if (r >= 2) v = (inColour ? 551 : 659) + 18 * k + 3 * (r - 2) + x;
          else if (!inColour) v = (x == 0 ? 259 : x == 1 ? 283 : 271) + 2 * k + r;
          else if (r == 0) v = x == 0 ? 219 + 2 * k : x == 1 ? (k == 5 ? 258 : 247 + 2 * k) : (k == 0 ? 231 : 235 + 2 * k);
          else v = x == 0 ? (k == 0 ? 217 : 218 + 2 * k) : x == 1 ? 246 + 2 * k : (k == 0 ? 230 : 234 + 2 * k);
          if (v == id) {
            *n = kPages[k]; *row = r; *col = x; *colour = inColour;
            return true;
          }
        }
  return false;
}

Canvas Draw(int id, int* bpp) {
  *bpp = 4;
  int n, row, col;
  bool colour;
  if ((id >= 217 && id <= 294) || (id >= 551 && id <= 766)) {
    if (!ContentOf(id, &n, &row, &col, &colour)) return Canvas(93, 65);  // a spare id of the tables
    // Landscape-sheet rows 0, 2, 4 and 5; the enlarged column is two pixels longer.
    const bool wide = row == 0 || row == 2 || row == 4 || row == 5;
    const int a = col == 1 ? 95 : 93;
    return Content(wide ? a : 65, wide ? 65 : a, n, row, col, colour);
  }
  if (id == 204) {
    Canvas c(204, 200);
    c.Fill([](double x, double y) { return (int(x) + int(y)) % 2 == 0; }, kGrey);
    c.Fill([](double x, double y) { return (int(x) + int(y)) % 2 == 1; }, kSilver);
    return c;
  }
  if (id == 213) return Sheet(93, 121);
  if (id == 215) return Sheet(121, 93);
  if (id == 9968) return Book(146, 96, 30, 0);
  if (id == 9972) return Book(96, 146, 0, 30);
  if (id == 9974) return Book(96, 146, 10, 30);
  if (id >= 9977 && id <= 9987) {
    const bool wide = id <= 9981;
    return Poster(wide ? 121 : 93, wide ? 93 : 121, 2 + (id - (wide ? 9977 : 9983)) / 2, false);
  }
  if (id >= 530 && id <= 540) {
    const bool wide = id <= 534;
    return Poster(wide ? 121 : 93, wide ? 93 : 121, 2 + (id - (wide ? 530 : 536)) / 2, true);
  }
  switch (id) {
    case 9956: return TwoColour(kRed);
    case 9964: return TwoColour(kLime);
    case 9960: return TwoColour(kBlue);
    case 9962: return TwoColour(kAqua);
    case 9966: return TwoColour(kFuchsia);
    case 9958: return TwoColour(kYellow);
    case 9970: return TwoColour(kGreen);
    case 11156: { Canvas c = TwoColour(kRed); c.Disc(10.5, 9, 4.5, kYellow); c.Disc(10.5, 9, 2.5, kRed); return c; }
    case 295: return Frame(95, 67, false);
    case 296: return Frame(67, 95, false);
    case 348: return Frame(97, 67, true);
    case 350: return Frame(67, 97, true);
    case 297: return Divider(1, 65, 2, false);
    case 298: return Divider(65, 1, 2, false);
    case 334: return Divider(97, 1, 2, true);
    case 337: return Divider(1, 97, 2, true);
    case 331: return OverlayCorners(99, 71, true);
    case 332: return OverlayCorners(71, 99, true);
    case 11018: return OverlayCorners(71, 51, false);
    case 11020: return OverlayCorners(51, 71, false);
    case 11022: return Hatched(85, 7, true, true);
    case 11023: return Hatched(7, 85, true, true);
    case 11062: return PlainStrip(85, 7);
    case 11063: return PlainStrip(7, 85);
    case 9988: return Staples(115, 10, 0);
    case 9992: return Staples(115, 10, 1);
    case 9990: return Staples(10, 115, 0);
    case 9994: return Staples(10, 115, 2);
    case 19988: return Staples(115, 10, 3);
    case 19990: return Staples(10, 115, 3);
    case 9996: return Staples(115, 10, 4);
    case 9998: return Staples(10, 115, 5);
    case 10000: return Staples(10, 115, 6);
    case 10002: return Staples(87, 10, 4);
    case 11064: return Staples(87, 10, 4);
    case 10004: return Staples(10, 87, 5);
    case 10006: return Staples(10, 87, 6);
    case 11012: return BookletHalf(60, 91, 0);
    case 11014: return BookletHalf(60, 91, 1);
    case 11016: return BookletHalf(91, 60, 2);
    case 11052: return BookletHalf(91, 60, 3);
    default: break;
  }
  if (id >= 299 && id <= 306) {
    static const int kPages[4] = {4, 6, 9, 16};
    const bool wide = id % 2 == 1;
    return Divider(wide ? 93 : 65, wide ? 65 : 93, kPages[(id - 299) / 2], false);
  }
  if (id >= 339 && id <= 346) {
    static const int kPages[4] = {4, 6, 9, 16};
    const bool wide = id % 2 == 1;
    return Divider(wide ? 97 : 67, wide ? 67 : 97, kPages[(id - 339) / 2], true);
  }
  if (id >= 433 && id <= 447) {
    // Long edge 115, short edge 87; horizontal then vertical; 5 then 7 thick.
    const int k = (id - 433) / 2, length = k < 4 ? 115 : 87, thick = k % 2 ? 7 : 5;
    const bool across = (k / 2) % 2 == 0;
    return Hatched(across ? length : thick, across ? thick : length, thick == 7, false);
  }
  if (id >= 10008 && id <= 10030) {
    const int k = (id - 10008) / 2, holes = 2 + (k % 6) / 2, length = k < 6 ? 115 : 87;
    return k % 2 ? Punch(9, length, holes) : Punch(length, 9, holes);
  }
  {
    struct CurlSize { int id, w, h; bool colour; };
    static const CurlSize kCurls[] = {{415, 24, 95, true},   {417, 28, 95, true},   {11000, 24, 95, false},
                                      {11002, 28, 95, false}, {419, 123, 25, true},  {421, 123, 29, true},
                                      {11048, 123, 25, false}, {11004, 123, 29, false}, {423, 25, 123, true},
                                      {425, 29, 123, true},  {11006, 25, 123, false}, {11008, 29, 123, false},
                                      {427, 95, 24, true},   {429, 95, 28, true},   {11050, 95, 24, false},
                                      {11010, 95, 28, false}};
    for (const CurlSize& k : kCurls)
      if (k.id == id) return Curl(k.w, k.h, k.colour);
  }
  if ((id >= 11024 && id <= 11046) || (id >= 11054 && id <= 11060)) {
    const int base = id >= 11054 ? 11054 : id >= 11040 ? 11040 : id >= 11032 ? 11032 : 11024;
    const int side = base == 11032 ? 0 : base == 11040 ? 1 : base == 11024 ? 2 : 3;
    return OrderIcon(side, (id - base) / 2);
  }
  {
    static const int kUpright[19][2] = {{307, 1},  {309, 2},  {311, 3},  {313, 4},  {315, 5},  {317, 6},  {319, 7},
                                        {491, 8},  {321, 9},  {493, 10}, {495, 11}, {497, 12}, {323, 13}, {325, 16},
                                        {499, 17}, {501, 18}, {503, 20}, {505, 29}, {507, 32}};
    static const int kTurned[10][2] = {{509, 1}, {511, 2}, {513, 3}, {515, 4}, {517, 5},
                                       {519, 6}, {521, 7}, {523, 9}, {525, 13}, {527, 16}};
    for (const auto& g : kUpright)
      if (g[0] == id) return NumberGlyph(g[1], false);
    for (const auto& g : kTurned)
      if (g[0] == id) return NumberGlyph(g[1], true);
  }
  if ((id >= 369 && id <= 401) || id == 1082 || id == 1084) {
    *bpp = 8;
    static const int kSubjects[10][2] = {{369, 0}, {373, 1}, {377, 2}, {381, 3}, {385, 4},
                                         {387, 5}, {391, 6}, {395, 7}, {399, 8}, {1082, 9}};
    for (const auto& s : kSubjects) {
      if (s[0] == id) return QualitySample(s[1], true);
      if (s[0] + 2 == id && id != 387) return QualitySample(s[1], false);
    }
    if (id == 389) return QualitySample(5, false);
    return QualitySample(0, false);
  }
  Canvas icon(39, 34);
  if (PanelIcon(id, &icon, bpp)) return icon;
  // A panel id no cell shows: a plain written sheet, so the panel never
  // shows a hole.
  Icon i;
  i.SheetAt(9, 2, 22, 30);
  i.TextLines(9, 4, 22, 6);
  *bpp = (id >= 901 && id <= 957) || (id >= 1093 && id <= 1102) ? 8 : 4;
  return i.c;
}

}  // namespace

bool PreviewPicture(int id, Canvas* out, int* bpp, bool* mask, bool* single) {
  const auto& table = Catalogue();
  const auto it = table.find(id);
  if (it == table.end()) return false;
  const Entry& e = it->second;
  *mask = e.kind == Kind::Mask;
  *single = e.kind == Kind::Single;
  Canvas picture = Draw(e.picture, bpp);
  if (id == 898 || id == 906) {
    // A mask shared by three pictures covers all of them.
    for (int other : id == 898 ? std::vector<int>{899, 900} : std::vector<int>{908, 909}) {
      int b = 0;
      const Canvas more = Draw(other, &b);
      for (size_t k = 0; k < picture.shown.size() && k < more.shown.size(); ++k) picture.shown[k] |= more.shown[k];
    }
  }
  *out = picture;
  return true;
}

std::vector<int> PreviewIds() {
  std::vector<int> ids;
  for (const auto& [id, entry] : Catalogue()) ids.push_back(id);
  return ids;
}

}  // namespace art
