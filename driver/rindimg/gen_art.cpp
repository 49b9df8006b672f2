// Draws the image module's pictures as 4-bit BMP files.  Every picture is
// described here in shapes on the 16-colour palette, so the artwork is read
// and changed in this file; the build runs it and compiles the files.
//
//   vordex_r_art OUTPUT_DIR
//
// Owner-drawn items come in pairs: the picture, and at the next id its mask
// (black where the picture shows, white where the background stays), drawn
// by painting the mask with AND and the picture with XOR.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

enum Colour : uint8_t {
  kBlack = 0, kMaroon, kGreen, kOlive, kNavy, kPurple, kTeal, kSilver,
  kGrey, kRed, kLime, kYellow, kBlue, kFuchsia, kAqua, kWhite
};
const uint8_t kPalette[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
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
  Canvas Mask() const {
    Canvas m(w, h);
    for (size_t i = 0; i < px.size(); ++i) m.px[i] = shown[i] ? kBlack : kWhite;
    return m;
  }
};

bool WriteBmp(const std::string& path, const Canvas& c) {
  const uint32_t stride = ((uint32_t(c.w) * 4 + 31) / 32) * 4;
  const uint32_t bits = stride * uint32_t(c.h), offset = 14 + 40 + 16 * 4;
  std::vector<uint8_t> out;
  auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  out.push_back('B');
  out.push_back('M');
  u32(offset + bits); u32(0); u32(offset);
  u32(40); u32(uint32_t(c.w)); u32(uint32_t(c.h)); u16(1); u16(4); u32(0); u32(bits); u32(3780); u32(3780);
  u32(16); u32(0);
  for (const auto& p : kPalette) { out.push_back(p[2]); out.push_back(p[1]); out.push_back(p[0]); out.push_back(0); }
  for (int y = c.h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < c.w; ++x) {
      uint8_t v = c.px[size_t(y) * c.w + x];
      row[x / 2] |= (x % 2) ? v : uint8_t(v << 4);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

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

// The EasySet icons side by side, 16 pixels each: a sheet with a star
// (the driver's presets) and a sheet with a pencil (the user's own sets).
Canvas EasySetStrip(bool user) {
  Canvas c(16 * 4, 16);
  for (int i = 0; i < 4; ++i) {
    int x = 16 * i;
    c.Rect(x + 2, 1, x + 12, 15, kBlack);
    c.Rect(x + 3, 2, x + 11, 14, kWhite);
    for (int l = 0; l < 4; ++l) c.Rect(x + 4, 4 + 2 * l, x + 10, 5 + 2 * l, kGrey);
    const uint8_t accent[4] = {kBlue, kGreen, kRed, kTeal};
    if (user) {
      c.Line(x + 14.5, 6, x + 8.5, 14, 2, accent[i]);
      c.Set(x + 8, 15, kBlack);
    } else {
      c.Disc(x + 12, 11, 3.5, accent[i]);
      c.Disc(x + 12, 11, 1.5, kYellow);
    }
  }
  return c;
}

// Three 15 x 15 check states stacked from the top: no mark (fully
// transparent), an empty box and a ticked box.
Canvas CheckStates() {
  Canvas c(15, 45);
  for (int i = 1; i < 3; ++i) {
    int y = 15 * i;
    c.Rect(1, y + 1, 14, y + 14, kGrey);
    c.Rect(2, y + 2, 13, y + 13, kWhite);
    if (i == 2) {
      c.Line(4, y + 7.5, 6.5, y + 10.5, 2, kBlack);
      c.Line(6.5, y + 10.5, 11.5, y + 4, 2, kBlack);
    }
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vordex_r_art OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Pair {
    const char* name;
    Canvas picture;
  };
  const Pair pairs[] = {{"bulb", Bulb()},
                        {"easyset", EasySetStrip(false)},
                        {"easyset_user", EasySetStrip(true)},
                        {"check_states", CheckStates()}};
  for (const Pair& p : pairs) {
    if (!WriteBmp(dir + "/" + p.name + ".bmp", p.picture) ||
        !WriteBmp(dir + "/" + p.name + "_mask.bmp", p.picture.Mask())) {
      std::fprintf(stderr, "vordex_r_art: cannot write %s in %s\n", p.name, dir.c_str());
      return 1;
    }
  }
  return 0;
}
