// The drawing surface of the image module's artwork: a picture on a fixed
// palette with the plane of what it shows (from which its mask is made),
// and the small digit font of the numbers some pictures show (page numbers,
// page orders).
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace art {

enum Colour : uint8_t {
  kBlack = 0, kMaroon, kGreen, kOlive, kNavy, kPurple, kTeal, kSilver,
  kGrey, kRed, kLime, kYellow, kBlue, kFuchsia, kAqua, kWhite
};
inline const uint8_t kPalette[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                 {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// A picture with an optional "shown" plane from which its mask is made.
struct Canvas {
  int w, h;
  std::vector<uint8_t> px, shown;
  Canvas(int width, int height) : w(width), h(height), px(size_t(width) * height, kBlack), shown(px.size(), 0) {}
  void Set(int x, int y, uint8_t c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    px[size_t(y) * w + x] = c;
    shown[size_t(y) * w + x] = 1;
  }
  void Fill(const std::function<bool(double, double)>& inside, uint8_t c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5, y + 0.5)) Set(x, y, c);
  }
  void Rect(int x0, int y0, int x1, int y1, uint8_t c) {
    Fill([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, c);
  }
  void Disc(double cx, double cy, double r, uint8_t c) {
    Fill([=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c);
  }
  void Ring(double cx, double cy, double r, double width, uint8_t c) {
    Fill([=](double x, double y) {
      double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      return d <= r && d >= r - width;
    }, c);
  }
  void Line(double x0, double y0, double x1, double y1, double width, uint8_t c) {
    Fill([=](double x, double y) {
      double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      double px_ = x0 + t * dx - x, py_ = y0 + t * dy - y;
      return px_ * px_ + py_ * py_ <= width * width / 4;
    }, c);
  }
  // A filled triangle.
  void Tri(double ax, double ay, double bx, double by, double cx, double cy, uint8_t c) {
    auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
      return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    Fill([=](double x, double y) {
      const double d1 = side(x, y, ax, ay, bx, by), d2 = side(x, y, bx, by, cx, cy), d3 = side(x, y, cx, cy, ax, ay);
      return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    }, c);
  }
  // Takes back what the picture shows inside a shape.
  void Erase(const std::function<bool(double, double)>& inside) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5, y + 0.5)) px[size_t(y) * w + x] = kBlack, shown[size_t(y) * w + x] = 0;
  }
  void HLine(int x0, int x1, int y, uint8_t c) { Rect(x0, y, x1, y + 1, c); }
  void VLine(int x, int y0, int y1, uint8_t c) { Rect(x, y0, x + 1, y1, c); }
  // A rectangle with a one-pixel border.
  void Framed(int x0, int y0, int x1, int y1, uint8_t fill, uint8_t border) {
    Rect(x0, y0, x1, y1, border);
    if (x1 - x0 > 2 && y1 - y0 > 2) Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
  }
  // A line ending in a filled arrowhead at (x1, y1).
  void Arrow(double x0, double y0, double x1, double y1, double width, double head, uint8_t c) {
    const double dx = x1 - x0, dy = y1 - y0, n = std::sqrt(dx * dx + dy * dy);
    if (n <= 0) return;
    const double ux = dx / n, uy = dy / n;
    Line(x0, y0, x1 - ux * head * 0.8, y1 - uy * head * 0.8, width, c);
    Tri(x1, y1, x1 - ux * head - uy * head * 0.6, y1 - uy * head + ux * head * 0.6, x1 - ux * head + uy * head * 0.6,
        y1 - uy * head - ux * head * 0.6, c);
  }
  // Another picture's shown pixels, placed with its top left at (x, y).
  void Paste(const Canvas& from, int x, int y) {
    for (int j = 0; j < from.h; ++j)
      for (int i = 0; i < from.w; ++i)
        if (from.shown[size_t(j) * from.w + i]) Set(x + i, y + j, from.px[size_t(j) * from.w + i]);
  }
  Canvas Mask() const {
    Canvas m(w, h);
    for (size_t i = 0; i < px.size(); ++i) m.px[i] = shown[i] ? kBlack : kWhite;
    return m;
  }
};

// The colour of a palette index: the 16 base colours, a 6 x 6 x 6 cube and
// 24 greys, so 4-bit pictures use the first 16 and 8-bit ones all 256.
inline void PaletteColour(int i, uint8_t rgb[3]) {
  if (i < 16) {
    for (int k = 0; k < 3; ++k) rgb[k] = kPalette[i][k];
  } else if (i < 232) {
    const int n = i - 16, levels[6] = {0, 51, 102, 153, 204, 255};
    rgb[0] = uint8_t(levels[n / 36]);
    rgb[1] = uint8_t(levels[(n / 6) % 6]);
    rgb[2] = uint8_t(levels[n % 6]);
  } else {
    rgb[0] = rgb[1] = rgb[2] = uint8_t(8 + (i - 232) * 10);
  }
}
// A cube colour of (r, g, b) in 0..5.
inline uint8_t Cube(int r, int g, int b) { return uint8_t(16 + 36 * r + 6 * g + b); }

// ---- Digits of a 3 x 5 font, for the numbers that are part of a picture.
inline const uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
inline void Label(Canvas& c, int x, int y, int number, uint8_t colour) {
  const std::string text = std::to_string(number);
  for (size_t i = 0; i < text.size(); ++i)
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (kDigits[text[i] - '0'] & (1 << (14 - (r * 3 + k)))) c.Set(x + int(i) * 4 + k, y + r, colour);
}
inline int LabelWidth(int number) { return int(std::to_string(number).size()) * 4 - 1; }


// The pictures of the page preview, the quality sample, the function-icon
// panel and their marks, by id (preview_art.cpp).  False for an id that is
// not one of them; `mask` tells the mask of a pair from its picture.
bool PreviewPicture(int id, Canvas* out, int* bpp, bool* mask, bool* single);
// Every id PreviewPicture draws.
std::vector<int> PreviewIds();
// The pictures of the layout and finishing combos (layout_art.cpp): strips
// whose cells lie side by side, combination and fold pictures, and the
// forbidden-option cross.
bool LayoutPicture(int id, Canvas* out, bool* mask);
std::vector<int> LayoutIds();
// The side view of the fold of a fold picture of the layout combos (its
// points in a 32 x 32 cell, and whether it folds inwards), empty for other
// ids.
std::vector<std::pair<double, double>> FoldPath(int id, bool* inwards);
// The pictures of the pages' and dialogs' own items (dialog_art.cpp): the
// Basics page's tiles, the output methods, the style, binding-shift and
// print-position pictures, the tab sheets, the copy-protect strips, the
// index-paper summary, the colour swatches and the hint balloons.  `bpp`
// is the depth to write, `single` a picture without a mask (white where it
// shows nothing).
bool DialogPicture(int id, Canvas* out, int* bpp, bool* mask, bool* single);
std::vector<int> DialogIds();
// The image of icon group `id` at `size` pixels (icon_art.cpp); size 108 is
// the 108 x 63 picture of the two wide icons.
Canvas IconPicture(int id, int size, int bpp);

}  // namespace art
