// Draws the image module's pictures, icons, cursors and waiting animation.
// Every picture is described here in shapes on a fixed palette, so the
// artwork is read and changed in this file; the build runs it and compiles
// the files.
//
//   vordex_r_art OUTPUT_DIR
//
// Besides the pictures drawn one by one (the hint bulb, the EasySet strips,
// the check states), the inventory of runs below draws each id of the
// module from a family of pictures (pages, setting tiles, strips, marks,
// balloons, printers, bars, frames) with its id on it, and writes
// inventory.rci, the script lines that name them all.
//
// Owner-drawn items come in pairs: the picture, and at the next id its mask
// (black where the picture shows, white where the background stays), drawn
// by painting the mask with AND and the picture with XOR.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "art_canvas.h"
#include "art_files.h"

using namespace art;

namespace {

// The hint bulb: a yellow glass with a shine, a grey screw base.
Canvas Bulb() {
  Canvas c(32, 32);
  c.Disc(16, 12, 9.5, kBlack);
  c.Disc(16, 12, 8.5, kYellow);
  c.Rect(12, 19, 21, 23, kYellow);
  c.Line(12, 19, 12, 23, 1, kBlack);
  c.Line(20.5, 19, 20.5, 23, 1, kBlack);
  c.Disc(13, 9, 2.2, kWhite);
  c.Line(14, 14, 16, 18, 1, kOlive);
  c.Line(18, 14, 16, 18, 1, kOlive);
  for (int i = 0; i < 3; ++i) {
    c.Rect(12, 23 + 2 * i, 21, 24 + 2 * i, kGrey);
    c.Rect(12, 24 + 2 * i, 21, 25 + 2 * i, kSilver);
  }
  c.Rect(14, 29, 19, 31, kBlack);
  return c;
}

// The EasySet icons side by side, 16 pixels each (80 favourite icons, 4
// personal marks): a sheet with a star
// (the driver's presets) and a sheet with a pencil (the user's own sets).
Canvas EasySetStrip(bool user, int count) {
  Canvas c(16 * count, 16);
  for (int i = 0; i < count; ++i) {
    int x = 16 * i;
    c.Rect(x + 2, 1, x + 12, 15, kBlack);
    c.Rect(x + 3, 2, x + 11, 14, kWhite);
    for (int l = 0; l < 4; ++l) c.Rect(x + 4, 4 + 2 * l, x + 10, 5 + 2 * l, kGrey);
    const uint8_t accent[4] = {kBlue, kGreen, kRed, kTeal};
    if (user) {
      c.Line(x + 14.5, 6, x + 8.5, 14, 2, accent[i % 4]);
      c.Set(x + 8, 15, kBlack);
    } else {
      c.Disc(x + 12, 11, 3.5, accent[i % 4]);
      c.Disc(x + 12, 11, 1.5, kYellow);
    }
  }
  return c;
}

// Three 15 x 15 check states stacked from the top: no mark (fully
// transparent), an empty box and a ticked box; black and white, as the
// pictures are kept at 1 bit per pixel.
Canvas CheckStates() {
  Canvas c(15, 45);
  for (int i = 1; i < 3; ++i) {
    int y = 15 * i;
    c.Rect(1, y + 1, 14, y + 14, kBlack);
    c.Rect(2, y + 2, 13, y + 13, kWhite);
    if (i == 2) {
      c.Line(4, y + 7.5, 6.5, y + 10.5, 2, kBlack);
      c.Line(6.5, y + 10.5, 11.5, y + 4, 2, kBlack);
    }
  }
  return c;
}

// A glyph picked by the id: disc, square, triangle, ring, cross or bars.
void Glyph(Canvas& c, double cx, double cy, double r, int id, uint8_t colour) {
  switch (id % 6) {
    case 0: c.Disc(cx, cy, r, colour); break;
    case 1: c.Rect(int(cx - r), int(cy - r), int(cx + r), int(cy + r), colour); break;
    case 2: c.Line(cx - r, cy + r, cx, cy - r, r / 2, colour); c.Line(cx, cy - r, cx + r, cy + r, r / 2, colour);
            c.Line(cx - r, cy + r, cx + r, cy + r, r / 2, colour); break;
    case 3: c.Ring(cx, cy, r, r / 2.5, colour); break;
    case 4: c.Line(cx - r, cy - r, cx + r, cy + r, r / 2, colour); c.Line(cx - r, cy + r, cx + r, cy - r, r / 2, colour); break;
    default:
      for (int i = 0; i < 3; ++i) c.Rect(int(cx - r), int(cy - r + i * r * 0.8), int(cx + r), int(cy - r + i * r * 0.8 + r * 0.45), colour);
  }
}

const uint8_t kAccents[6] = {kBlue, kRed, kGreen, kTeal, kPurple, kOlive};
uint8_t Accent(int id) { return kAccents[(id / 2) % 6]; }

enum class Family { Page, Tile, Strip, Mark, Balloon, Printer, Bar, Frame };

// A sheet of paper: a white page with a folded corner, lines of text and a
// coloured figure; 8-bit and deeper pictures get a soft shadow.
Canvas DrawPage(int w, int h, int id, int bpp) {
  Canvas c(w, h);
  const int s = bpp >= 8 && w > 40 && h > 40 ? 3 : 0;
  if (s) c.Rect(s, s, w, h, bpp >= 8 ? uint8_t(240) : uint8_t(kGrey));
  const int x1 = w - s, y1 = h - s, fold = std::max(3, std::min(w, h) / 6);
  c.Rect(0, 0, x1, y1, kBlack);
  c.Rect(1, 1, x1 - 1, y1 - 1, kWhite);
  c.Fill([=](double x, double y) { return x > x1 - fold && y < fold && (x - (x1 - fold)) > y; }, kSilver);
  c.Line(x1 - fold, 0, x1 - fold, fold, 1, kGrey);
  c.Line(x1 - fold, fold, x1, fold, 1, kGrey);
  const int margin = std::max(2, w / 8);
  for (int y = std::max(3, h / 10); y < y1 / 2; y += std::max(3, h / 12))
    c.Rect(margin, y, x1 - margin - (y % 2 ? w / 6 : 0), y + 1, kGrey);
  const double r = std::min(x1, y1) / 6.0;
  if (r >= 2) Glyph(c, x1 / 2.0, y1 * 0.68, r, id, bpp >= 8 ? Cube(1 + id % 4, 2 + (id / 4) % 3, 4) : Accent(id));
  if (LabelWidth(id) + 4 < x1 && y1 > 12) Label(c, x1 - LabelWidth(id) - 3, y1 - 8, id, kNavy);
  return c;
}

// A setting icon: a rounded tile in the id's colour with a white figure.
Canvas DrawTile(int w, int h, int id, int bpp) {
  Canvas c(w, h);
  const double rr = std::min(w, h) / 5.0;
  const uint8_t face = bpp >= 8 ? Cube(id % 5, (id / 5) % 4 + 1, 5 - id % 4) : Accent(id);
  c.Fill([=](double x, double y) {
    const double dx = std::max({rr - x, x - (w - rr), 0.0}), dy = std::max({rr - y, y - (h - rr), 0.0});
    return dx * dx + dy * dy <= rr * rr;
  }, kBlack);
  c.Fill([=](double x, double y) {
    const double dx = std::max({rr + 1 - x, x - (w - rr - 1), 0.0}), dy = std::max({rr + 1 - y, y - (h - rr - 1), 0.0});
    return dx * dx + dy * dy <= rr * rr;
  }, face);
  const bool room = h >= 24 && LabelWidth(id) + 4 <= w;
  Glyph(c, w / 2.0, room ? h * 0.4 : h / 2.0, std::min(w, h) / 5.0, id, kWhite);
  if (room) Label(c, (w - LabelWidth(id)) / 2, h - 8, id, kWhite);
  return c;
}

// Icons of one kind side by side (or stacked) in a strip.
Canvas DrawStrip(int w, int h, int id, int bpp) {
  Canvas c(w, h);
  const bool tall = h > w;
  const int cell = tall ? w : h, count = (tall ? h : w) / std::max(cell, 1);
  for (int i = 0; i < count; ++i) {
    const Canvas t = DrawTile(cell, cell, id + i * 7, bpp);
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x)
        if (t.shown[size_t(y) * cell + x])
          c.Set(tall ? x : x + i * cell, tall ? y + i * cell : y, t.px[size_t(y) * cell + x]);
  }
  return c;
}

// A small mark: a tick, an arrow or a dot, in the id's colour.
Canvas DrawMark(int w, int h, int id, int) {
  Canvas c(w, h);
  const uint8_t col = Accent(id);
  switch (id % 3) {
    case 0: c.Line(w * 0.15, h * 0.55, w * 0.4, h * 0.8, std::max(1.5, w / 6.0), col);
            c.Line(w * 0.4, h * 0.8, w * 0.85, h * 0.2, std::max(1.5, w / 6.0), col); break;
    case 1: c.Line(w * 0.2, h * 0.5, w * 0.8, h * 0.5, std::max(1.5, h / 6.0), col);
            c.Line(w * 0.55, h * 0.2, w * 0.85, h * 0.5, std::max(1.5, h / 6.0), col);
            c.Line(w * 0.55, h * 0.8, w * 0.85, h * 0.5, std::max(1.5, h / 6.0), col); break;
    default: c.Disc(w / 2.0, h / 2.0, std::min(w, h) / 3.0, col);
  }
  return c;
}

// A hint balloon: a yellow rounded box with a tail and an exclamation mark.
Canvas DrawBalloon(int w, int h, int id, int) {
  Canvas c(w, h);
  const double bh = h * 0.75;
  c.Fill([=](double x, double y) { return y < bh && x > 0 && x < w; }, kBlack);
  c.Fill([=](double x, double y) { return y > 1 && y < bh - 1 && x > 1 && x < w - 1; }, id % 4 < 2 ? kYellow : kAqua);
  c.Line(w * 0.25, bh - 1, w * 0.2, h - 0.5, 2, kBlack);
  c.Rect(w / 2 - 1, 3, w / 2 + 1, int(bh) - 6, kRed);
  c.Rect(w / 2 - 1, int(bh) - 4, w / 2 + 1, int(bh) - 2, kRed);
  return c;
}

// A printer: body, paper trays (one more for each step of the id), an
// output tray with a sheet, and a small panel.
Canvas DrawPrinter(int w, int h, int id, int) {
  Canvas c(w, h);
  const int trays = 1 + id % 4, top = h / 5, body = h - h / 12;
  c.Rect(w / 8, top, w - w / 8, body, kBlack);
  c.Rect(w / 8 + 2, top + 2, w - w / 8 - 2, body - 2, uint8_t(250));
  c.Rect(w / 4, top - h / 10, w - w / 4, top, uint8_t(247));
  c.Rect(w / 4 + 6, top - h / 10 - 6, w - w / 4 - 6, top - h / 10, kWhite);
  const int trayH = (body - top - h / 4) / 4;
  for (int i = 0; i < trays; ++i) {
    const int y = body - (i + 1) * trayH - 2;
    c.Rect(w / 8 + 6, y + 2, w - w / 8 - 6, y + trayH - 1, uint8_t(245));
    c.Rect(w / 2 - 8, y + trayH / 2, w / 2 + 8, y + trayH / 2 + 2, kBlack);
  }
  c.Rect(w - w / 8 - 24, top + 6, w - w / 8 - 8, top + 16, kTeal);
  c.Disc(w - w / 8 - 30, top + 11, 3, id % 2 ? kLime : kRed);
  Label(c, w / 8 + 6, top + 6, id, kNavy);
  return c;
}

// A bar shading from the id's colour to white.
Canvas DrawBar(int w, int h, int id, int bpp) {
  Canvas c(w, h);
  const bool wide = w >= h;
  const int n = wide ? w : h;
  for (int i = 0; i < n; ++i) {
    const int step = bpp >= 8 ? 5 - i * 6 / std::max(n, 1) : 0;
    const uint8_t col = bpp >= 8 ? Cube(id % 2 ? 5 : step, step, id % 2 ? step : 5) : (i < n / 2 ? Accent(id) : uint8_t(kWhite));
    if (wide) c.Rect(i, 0, i + 1, h, col);
    else c.Rect(0, i, w, i + 1, col);
  }
  return c;
}

// A frame: a border of the given size with an inner bevel.
Canvas DrawFrame(int w, int h, int id, int) {
  Canvas c(w, h);
  c.Rect(0, 0, w, h, kGrey);
  if (w > 4 && h > 4) {
    c.Rect(1, 1, w - 1, h - 1, kWhite);
    c.Rect(2, 2, w - 2, h - 2, kSilver);
    if (w > 8 && h > 8) c.Rect(4, 4, w - 4, h - 4, kWhite);
    if (w > 40 && h > 20) Label(c, 6, 6, id, kGrey);
  }
  return c;
}

Canvas Draw(Family f, int w, int h, int id, int bpp) {
  switch (f) {
    case Family::Page: return DrawPage(w, h, id, bpp);
    case Family::Tile: return DrawTile(w, h, id, bpp);
    case Family::Strip: return DrawStrip(w, h, id, bpp);
    case Family::Mark: return DrawMark(w, h, id, bpp);
    case Family::Balloon: return DrawBalloon(w, h, id, bpp);
    case Family::Printer: return DrawPrinter(w, h, id, bpp);
    case Family::Bar: return DrawBar(w, h, id, bpp);
    default: return DrawFrame(w, h, id, bpp);
  }
}

// ---- The inventory: runs of ids with their size, depth and kind.  In a
// paired run the picture sits at the lower id and its mask at the next; a
// run whose second size is set alternates the two sizes from pair to pair
// (portrait and landscape pictures).  Ids drawn by hand above are not here.
struct Run {
  int first, last;
  int w, h;
  int bpp;
  Family family;
  bool paired;
  int w2 = 0, h2 = 0;
};
const Run kRuns[] = {
    {178, 185, 32, 96, 4, Family::Strip, true},
    {188, 197, 16, 16, 4, Family::Tile, true},
    {198, 199, 21, 22, 4, Family::Balloon, true},
    {200, 201, 26, 13, 4, Family::Mark, true},
    {202, 203, 26, 17, 4, Family::Balloon, true},
    {204, 204, 204, 200, 4, Family::Frame, false},
    {205, 212, 41, 31, 4, Family::Tile, true},
    {213, 216, 96, 138, 8, Family::Page, true, 138, 96},
    {217, 220, 32, 160, 4, Family::Strip, true},
    {221, 230, 65, 93, 4, Family::Page, true, 93, 65},
    {231, 231, 16, 16, 4, Family::Mark, false},
    {236, 285, 65, 93, 4, Family::Page, true, 93, 65},
    {287, 306, 11, 13, 4, Family::Mark, true},
    {307, 326, 65, 93, 4, Family::Page, true, 93, 65},
    {331, 342, 97, 67, 4, Family::Page, true, 67, 97},
    {343, 346, 97, 1, 4, Family::Frame, false},
    {347, 350, 1, 67, 4, Family::Frame, false},
    {369, 402, 144, 135, 8, Family::Printer, false},
    {403, 406, 21, 22, 4, Family::Balloon, true},
    {408, 409, 32, 32, 4, Family::Tile, true},
    {415, 422, 32, 128, 4, Family::Strip, true},
    {423, 434, 24, 95, 4, Family::Page, true, 28, 95},
    {435, 448, 123, 25, 4, Family::Frame, true},
    {449, 452, 16, 16, 4, Family::Mark, false},
    {456, 456, 32, 32, 4, Family::Tile, false},
    {458, 458, 32, 32, 4, Family::Tile, false},
    {460, 460, 32, 32, 4, Family::Tile, false},
    {463, 464, 33, 46, 4, Family::Page, true},
    {467, 468, 174, 183, 8, Family::Page, true},
    {469, 470, 109, 83, 4, Family::Page, true},
    {471, 472, 19, 17, 4, Family::Mark, true},
    {484, 484, 19, 13, 4, Family::Mark, false},
    {491, 498, 19, 13, 4, Family::Mark, true},
    {499, 499, 19, 13, 4, Family::Mark, false},
    {500, 515, 11, 13, 4, Family::Mark, true},
    {516, 523, 121, 93, 4, Family::Page, true},
    {525, 540, 93, 121, 4, Family::Page, true},
    {551, 782, 95, 65, 4, Family::Page, true, 65, 95},
    {801, 900, 39, 34, 4, Family::Tile, true},
    {901, 956, 39, 34, 8, Family::Tile, true},
    {957, 957, 39, 34, 8, Family::Tile, false},
    {963, 990, 32, 32, 4, Family::Tile, true},
    {991, 1008, 32, 128, 4, Family::Strip, true},
    {1012, 1012, 214, 186, 8, Family::Page, false},
    {1015, 1016, 183, 166, 4, Family::Page, true},
    {1019, 1019, 109, 83, 4, Family::Page, false},
    // The print-position pictures: 1020/1021 and 1022/1023.
    {1020, 1023, 109, 83, 4, Family::Page, true},
    {1048, 1053, 16, 16, 4, Family::Tile, false},
    {1063, 1073, 16, 16, 4, Family::Tile, false},
    // The last four shift-mode pictures sit each beside its mask.
    {1074, 1081, 83, 109, 4, Family::Page, true, 109, 83},
    {1082, 1085, 16, 16, 4, Family::Tile, false},
    {1086, 1087, 16, 16, 4, Family::Tile, true},
    {1089, 1089, 16, 16, 4, Family::Tile, false},
    {1093, 1102, 39, 34, 8, Family::Tile, true},
    {1118, 1119, 33, 46, 24, Family::Page, true},
    {1120, 1121, 183, 166, 8, Family::Page, true},
    {1124, 1138, 16, 16, 4, Family::Tile, false},
    {5190, 5191, 32, 512, 4, Family::Strip, true},
    {6050, 6051, 896, 32, 4, Family::Strip, true},
    {6069, 6070, 256, 32, 4, Family::Strip, true},
    {6071, 6072, 41, 31, 4, Family::Tile, false},
    {6073, 6076, 41, 31, 4, Family::Tile, true},
    {6077, 6077, 41, 31, 4, Family::Tile, false},
    {9956, 9975, 21, 27, 4, Family::Mark, true},
    {9976, 9995, 10, 115, 4, Family::Bar, false},
    {9996, 10031, 121, 93, 4, Family::Page, true, 93, 121},
    {10036, 10055, 39, 34, 4, Family::Tile, true},
    {10056, 10061, 115, 9, 4, Family::Bar, false, 9, 115},
    {11000, 11029, 36, 36, 4, Family::Tile, true},
    {11030, 11059, 60, 91, 4, Family::Page, true, 91, 60},
    {11060, 11065, 24, 95, 4, Family::Page, false},
    {11100, 11101, 32, 96, 4, Family::Strip, true},
    {11104, 11139, 39, 34, 4, Family::Tile, true},
    {11140, 11147, 32, 64, 4, Family::Strip, false},
    {11148, 11157, 32, 32, 4, Family::Tile, false},
    {19988, 19991, 115, 10, 4, Family::Bar, false, 10, 115},
};

// The shift-mode pictures of the Binding Margin dialog: twelve pictures
// (1024 to 1035, six portrait then six landscape, parallel before stretch)
// whose masks follow as a block of twelve (1036 to 1047).
struct OffsetRun {
  int first, count;
  int w, h;
};
const OffsetRun kOffsetRuns[] = {{1024, 12, 109, 83}};

// The picture behind a paired id (its lower id) with the size of its place
// in the run.
Canvas RunPicture(const Run& r, int id) {
  const int pair = r.paired ? (id - r.first) / 2 : id - r.first;
  const bool second = r.w2 && pair % 2 == 1;
  const int pictureId = r.paired ? r.first + 2 * pair : id;
  return Draw(r.family, second ? r.w2 : r.w, second ? r.h2 : r.h, pictureId, r.bpp);
}

// ---- The Color Adjust samples: three small photographs (brightness,
// saturation, contrast) inside a rounded frame, and the colour swatches of
// the balance rows.
Canvas Photo(int id) {
  Canvas c(48, 48);
  auto rounded = [](double x, double y) {
    const double r = 6, lo = 1, hi = 47;
    const double cx = x < lo + r ? lo + r : x > hi - r ? hi - r : x;
    const double cy = y < lo + r ? lo + r : y > hi - r ? hi - r : y;
    return x >= lo && x <= hi && y >= lo && y <= hi && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
  auto inside = [&](const std::function<bool(double, double)>& f) {
    return [&, f](double x, double y) { return rounded(x, y) && f(x, y); };
  };
  if (id == 485) {
    // A landscape: sky getting lighter to the horizon, the sun, two hills
    // and a tree.
    for (int band = 0; band < 6; ++band)
      c.Fill(inside([=](double, double y) { return y >= band * 5 && y < band * 5 + 5; }),
             Cube(band < 3 ? 1 + band / 2 : 2 + band / 3, 3 + band / 3, 5));
    c.Fill(inside([](double x, double y) { return (x - 35) * (x - 35) + (y - 11) * (y - 11) <= 36; }), Cube(5, 5, 1));
    c.Fill(inside([](double x, double y) { return y >= 30 - 8 * std::exp(-(x - 12) * (x - 12) / 120.0); }),
           Cube(1, 4, 1));
    c.Fill(inside([](double x, double y) { return y >= 36 - 6 * std::exp(-(x - 36) * (x - 36) / 90.0); }),
           Cube(0, 3, 0));
    c.Fill(inside([](double x, double y) { return x >= 20 && x < 23 && y >= 24 && y < 36; }), Cube(2, 1, 0));
    c.Fill(inside([](double x, double y) { return (x - 21.5) * (x - 21.5) + (y - 20) * (y - 20) <= 30; }),
           Cube(0, 2, 0));
  } else if (id == 487) {
    // Flowers: red, yellow and blue blossoms on leaves.
    c.Fill(inside([](double, double) { return true; }), Cube(1, 3, 1));
    c.Fill(inside([](double x, double y) { return std::fmod(x + y, 9.0) < 3; }), Cube(0, 2, 0));
    const struct { double x, y; uint8_t petal, heart; } flowers[] = {
        {14, 14, Cube(5, 0, 0), Cube(5, 5, 0)}, {34, 18, Cube(5, 5, 0), Cube(5, 2, 0)},
        {22, 34, Cube(1, 1, 5), Cube(5, 5, 4)}, {39, 38, Cube(5, 0, 3), Cube(5, 5, 0)}};
    for (const auto& f : flowers) {
      for (int k = 0; k < 5; ++k) {
        const double a = k * 2 * 3.14159265 / 5;
        const double px = f.x + 5 * std::cos(a), py = f.y + 5 * std::sin(a);
        c.Fill(inside([=](double x, double y) { return (x - px) * (x - px) + (y - py) * (y - py) <= 12; }), f.petal);
      }
      c.Fill(inside([=](double x, double y) { return (x - f.x) * (x - f.x) + (y - f.y) * (y - f.y) <= 7; }), f.heart);
    }
  } else {
    // A house against a cloudy sky: light and dark tones side by side.
    c.Fill(inside([](double, double) { return true; }), uint8_t(232 + 18));
    c.Fill(inside([](double x, double y) { return (x - 12) * (x - 12) / 60 + (y - 10) * (y - 10) / 12 <= 1; }),
           uint8_t(255));
    c.Fill(inside([](double, double y) { return y >= 38; }), uint8_t(232 + 7));
    c.Fill(inside([](double x, double y) { return x >= 12 && x < 38 && y >= 22 && y < 40; }), Cube(4, 3, 2));
    c.Fill(inside([](double x, double y) { return y >= 10 && y < 22 && std::abs(x - 25) <= (y - 10) * 15 / 12.0; }),
           Cube(2, 0, 0));
    c.Fill(inside([](double x, double y) { return x >= 15 && x < 21 && y >= 26 && y < 32; }), uint8_t(232 + 2));
    c.Fill(inside([](double x, double y) { return x >= 29 && x < 35 && y >= 26 && y < 32; }), uint8_t(232 + 2));
    c.Fill(inside([](double x, double y) { return x >= 22 && x < 28 && y >= 31 && y < 40; }), Cube(1, 0, 0));
  }
  return c;
}

Canvas Swatch(uint8_t colour) {
  Canvas c(32, 32);
  c.Rect(0, 0, 32, 32, kGrey);
  c.Rect(1, 1, 31, 31, colour);
  return c;
}

// ---- Icons, cursors and the waiting animation.
struct IconGroup {
  int id;
  std::vector<std::pair<int, int>> sizes;  // (size, depth); size 108 is 108 x 63
};

Canvas IconPicture(int size, int id, int bpp) {
  if (size == 108) return DrawPage(108, 63, id, bpp);
  Canvas c = DrawTile(size, size, id, bpp);
  return c;
}

// A 32 x 32 monochrome cursor: an arrow with its point at the hot spot
// (12, 6), with a mark that tells the two apart.
Canvas CursorPicture(bool second) {
  Canvas c(32, 32);
  c.Fill([](double x, double y) { return y >= 6 && x >= 12 && (x - 12) <= (y - 6) * 0.6 && y <= 24; }, kBlack);
  c.Fill([](double x, double y) { return y >= 9 && x >= 13.5 && (x - 13.5) <= (y - 9) * 0.5 && y <= 21; }, kWhite);
  if (second) c.Rect(20, 22, 28, 30, kBlack);
  else c.Disc(24, 26, 4, kBlack);
  return c;
}

// An uncompressed 8-bit AVI of a turning wheel, padded with a JUNK chunk to
// exactly `size` bytes.
std::vector<uint8_t> WaitAnimation(uint32_t size) {
  const int w = 32, h = 32, frames = 12;
  const uint32_t frameBytes = w * h;
  Out movi;
  std::vector<uint32_t> offsets;
  for (int f = 0; f < frames; ++f) {
    Canvas c(w, h);
    c.Fill([](double, double) { return true; }, kWhite);
    for (int k = 0; k < 8; ++k) {
      const double a = (k + f) * 3.14159265 / 4;
      const uint8_t col = k == 0 ? kBlue : k < 3 ? kNavy : kSilver;
      c.Disc(16 + 10 * std::cos(a), 16 + 10 * std::sin(a), 3, col);
    }
    uint32_t stride = 0;
    offsets.push_back(uint32_t(movi.b.size()) + 4);
    movi.U8('0'); movi.U8('0'); movi.U8('d'); movi.U8('b'); movi.U32(frameBytes);
    movi.Add(Rows(c, 8, &stride));
  }
  auto fourcc = [](Out& o, const char* t) { for (int i = 0; i < 4; ++i) o.U8(uint8_t(t[i])); };
  Out strf;
  Canvas any(w, h);
  InfoHeader(strf, any, 8, h, frameBytes);
  Out hdrl;
  fourcc(hdrl, "hdrl");
  fourcc(hdrl, "avih"); hdrl.U32(56);
  hdrl.U32(100000); hdrl.U32(0); hdrl.U32(0); hdrl.U32(0x10); hdrl.U32(frames); hdrl.U32(0); hdrl.U32(1);
  hdrl.U32(frameBytes); hdrl.U32(w); hdrl.U32(h); hdrl.U32(0); hdrl.U32(0); hdrl.U32(0); hdrl.U32(0);
  Out strl;
  fourcc(strl, "strl");
  fourcc(strl, "strh"); strl.U32(56);
  fourcc(strl, "vids"); strl.U32(0); strl.U32(0); strl.U16(0); strl.U16(0); strl.U32(0); strl.U32(1); strl.U32(10);
  strl.U32(0); strl.U32(frames); strl.U32(frameBytes); strl.U32(0xFFFFFFFF); strl.U32(0);
  strl.U16(0); strl.U16(0); strl.U16(uint32_t(w)); strl.U16(uint32_t(h));
  fourcc(strl, "strf"); strl.U32(uint32_t(strf.b.size())); strl.Add(strf.b);
  fourcc(hdrl, "LIST"); hdrl.U32(uint32_t(strl.b.size())); hdrl.Add(strl.b);
  Out idx;
  for (uint32_t o : offsets) { fourcc(idx, "00db"); idx.U32(0x10); idx.U32(o); idx.U32(frameBytes); }
  Out body;
  fourcc(body, "AVI ");
  fourcc(body, "LIST"); body.U32(uint32_t(hdrl.b.size())); body.Add(hdrl.b);
  fourcc(body, "LIST"); body.U32(uint32_t(movi.b.size() + 4)); fourcc(body, "movi"); body.Add(movi.b);
  fourcc(body, "idx1"); body.U32(uint32_t(idx.b.size())); body.Add(idx.b);
  const uint32_t used = 8 + uint32_t(body.b.size()) + 8;
  if (used <= size) {
    fourcc(body, "JUNK"); body.U32(size - used);
    body.b.resize(body.b.size() + (size - used), 0);
  }
  Out file;
  fourcc(file, "RIFF"); file.U32(uint32_t(body.b.size())); file.Add(body.b);
  return file.b;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vordex_r_art OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  auto check = [&](bool written, const std::string& name) {
    if (!written) std::fprintf(stderr, "vordex_r_art: cannot write %s in %s\n", name.c_str(), dir.c_str());
    ok = ok && written;
  };
  struct Pair {
    const char* name;
    Canvas picture;
  };
  const Pair pairs[] = {{"bulb", Bulb()},
                        {"easyset", EasySetStrip(false, 80)},
                        {"easyset_user", EasySetStrip(true, 4)},
                        {"check_states", CheckStates()}};
  for (const Pair& p : pairs) {
    const int bpp = std::string(p.name) == "check_states" ? 1 : 4;
    check(WriteBmp(dir + "/" + p.name + ".bmp", p.picture, bpp), p.name);
    check(WriteBmp(dir + "/" + p.name + "_mask.bmp", p.picture.Mask(), bpp), p.name);
  }

  // The generated inventory and the script lines that name it.
  std::string script =
      "// Written by vordex_r_art: the generated pictures, icons, cursors and\n"
      "// animation of the image module, by id.\n";
  // The preview's pictures replace the family pictures at their ids and
  // add the ids no run covers.
  auto writeBitmap = [&](int id, Canvas picture, int bpp, bool asMask, bool single) {
    if (single)
      for (size_t i = 0; i < picture.px.size(); ++i)
        if (!picture.shown[i]) picture.px[i] = kWhite;
    const std::string name = "b" + std::to_string(id) + ".bmp";
    check(WriteBmp(dir + "/" + name, asMask ? picture.Mask() : picture, bpp), name);
    script += std::to_string(id) + " BITMAP \"" + name + "\"\n";
  };
  std::vector<int> covered;
  for (const Run& r : kRuns) {
    for (int id = r.first; id <= r.last; ++id) {
      covered.push_back(id);
      Canvas special(1, 1);
      int bpp = 4;
      bool asMask = false, single = false;
      if (PreviewPicture(id, &special, &bpp, &asMask, &single)) {
        writeBitmap(id, special, bpp, asMask, single);
        continue;
      }
      if (LayoutPicture(id, &special, &asMask)) {
        writeBitmap(id, special, 4, asMask, false);
        continue;
      }
      const bool mask = r.paired && (id - r.first) % 2 == 1;
      writeBitmap(id, RunPicture(r, id), r.bpp, mask, !r.paired);
    }
  }
  for (const OffsetRun& r : kOffsetRuns)
    for (int k = 0; k < r.count; ++k) {
      const int id = r.first + k;
      const bool landscape = k % 6 >= 3;
      const Canvas picture = Draw(Family::Page, landscape ? r.w : r.h, landscape ? r.h : r.w, id, 4);
      writeBitmap(id, picture, 4, false, false);
      writeBitmap(id + r.count, picture, 4, true, false);
      covered.insert(covered.end(), {id, id + r.count});
    }
  // The Color Adjust samples and swatches.
  for (int id : {485, 487, 489}) {
    const Canvas photo = Photo(id);
    const std::string name = "b" + std::to_string(id) + ".bmp", mask = "b" + std::to_string(id + 1) + ".bmp";
    check(WriteBmp(dir + "/" + name, photo, 8), name);
    check(WriteBmp(dir + "/" + mask, photo.Mask(), 1), mask);
    script += std::to_string(id) + " BITMAP \"" + name + "\"\n";
    script += std::to_string(id + 1) + " BITMAP \"" + mask + "\"\n";
    covered.insert(covered.end(), {id, id + 1});
  }
  const struct { int id; uint8_t colour; } swatches[] = {{455, kBlack}, {457, kAqua}, {459, kFuchsia}, {461, kYellow}};
  for (const auto& sw : swatches) {
    const std::string name = "b" + std::to_string(sw.id) + ".bmp";
    check(WriteBmp(dir + "/" + name, Swatch(sw.colour), 4), name);
    script += std::to_string(sw.id) + " BITMAP \"" + name + "\"\n";
    covered.push_back(sw.id);
  }
  for (int id : PreviewIds()) {
    if (std::find(covered.begin(), covered.end(), id) != covered.end()) continue;
    Canvas special(1, 1);
    int bpp = 4;
    bool asMask = false, single = false;
    if (PreviewPicture(id, &special, &bpp, &asMask, &single)) writeBitmap(id, special, bpp, asMask, single);
  }
  std::vector<IconGroup> icons;
  for (int id : {135, 136, 137, 138, 143, 144, 145, 146, 1091, 1092}) icons.push_back({id, {{32, 4}}});
  for (int id : {140, 142}) icons.push_back({id, {{32, 4}, {108, 4}}});
  for (int id : {147, 148, 149, 150, 151, 152, 154, 155}) icons.push_back({id, {{16, 8}}});
  icons.push_back({153, {{16, 4}, {24, 4}, {32, 4}, {16, 8}, {24, 8}, {32, 8}, {16, 32}, {32, 32}, {48, 32}}});
  for (int id : {453, 454, 456, 458, 460, 477, 478, 479, 1054, 1055, 1056, 1057, 1058}) icons.push_back({id, {{16, 4}}});
  for (int id : {473, 474}) icons.push_back({id, {{32, 4}, {16, 4}}});
  for (int id : {1122, 1123}) icons.push_back({id, {{32, 8}}});
  for (const IconGroup& g : icons) {
    std::vector<IconImage> images;
    for (auto [size, bpp] : g.sizes) images.push_back({IconPicture(size, g.id, bpp), bpp});
    const std::string name = "i" + std::to_string(g.id) + ".ico";
    check(WriteIconFile(dir + "/" + name, images), name);
    script += std::to_string(g.id) + " ICON \"" + name + "\"\n";
  }
  for (int id : {10032, 10033}) {
    const std::string name = "c" + std::to_string(id) + ".cur";
    check(WriteIconFile(dir + "/" + name, {{CursorPicture(id == 10033), 1}}, true, 12, 6), name);
    script += std::to_string(id) + " CURSOR \"" + name + "\"\n";
  }
  check(WriteFile(dir + "/wait.avi", WaitAnimation(39424)), "wait.avi");
  script += "11141 AVI \"wait.avi\"\n";
  check(WriteFile(dir + "/inventory.rci", std::vector<uint8_t>(script.begin(), script.end())), "inventory.rci");
  return ok ? 0 : 1;
}
