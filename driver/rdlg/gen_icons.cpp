// Draws the template library's small icons as .ico files (256 colours, one
// image each).  Every icon is described here in shapes; the build runs this
// and compiles the files.
//
//   vordex_s_icons OUTPUT_DIR
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A picture of palette indices; index 0 is transparent.
struct Icon {
  int w, h;
  std::vector<uint8_t> px;
  Icon(int width, int height) : w(width), h(height), px(size_t(width) * height, 0) {}
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
  }
  void Rect(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  // A filled triangle.
  void Tri(double ax, double ay, double bx, double by, double cx, double cy, uint8_t c) {
    auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
      return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double px_ = x + 0.5, py_ = y + 0.5;
        double d1 = side(px_, py_, ax, ay, bx, by), d2 = side(px_, py_, bx, by, cx, cy),
               d3 = side(px_, py_, cx, cy, ax, ay);
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) Set(x, y, c);
      }
  }
  void Line(double x0, double y0, double x1, double y1, double width, uint8_t c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        double ex = x0 + t * dx - x - 0.5, ey = y0 + t * dy - y - 0.5;
        if (ex * ex + ey * ey <= width * width / 4) Set(x, y, c);
      }
  }
};

enum : uint8_t { kClear = 0, kBlack, kGrey, kWhite, kBlue, kGreen, kRed, kYellow };
const uint8_t kColours[8][3] = {{0, 0, 0},     {0, 0, 0},   {128, 128, 128}, {255, 255, 255},
                                {40, 90, 200}, {30, 150, 60}, {210, 40, 40},  {250, 210, 40}};

bool WriteIco(const std::string& path, const Icon& icon) {
  const uint32_t xorStride = (uint32_t(icon.w) + 3) & ~3u;
  const uint32_t andStride = ((uint32_t(icon.w) + 31) / 32) * 4;
  const uint32_t imageBytes = 40 + 256 * 4 + xorStride * icon.h + andStride * icon.h;
  std::vector<uint8_t> out;
  auto u8 = [&](uint32_t v) { out.push_back(uint8_t(v)); };
  auto u16 = [&](uint32_t v) { u8(v); u8(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  u16(0); u16(1); u16(1);
  u8(uint32_t(icon.w)); u8(uint32_t(icon.h)); u8(0); u8(0); u16(1); u16(8); u32(imageBytes); u32(6 + 16);
  u32(40); u32(uint32_t(icon.w)); u32(uint32_t(icon.h) * 2); u16(1); u16(8); u32(0);
  u32(xorStride * icon.h + andStride * icon.h); u32(0); u32(0); u32(256); u32(0);
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = i < 8 ? kColours[i] : kColours[0];
    u8(c[2]); u8(c[1]); u8(c[0]); u8(0);
  }
  for (int y = icon.h - 1; y >= 0; --y) {
    for (int x = 0; x < icon.w; ++x) u8(icon.px[size_t(y) * icon.w + x]);
    for (uint32_t x = uint32_t(icon.w); x < xorStride; ++x) u8(0);
  }
  for (int y = icon.h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(andStride, 0);
    for (int x = 0; x < icon.w; ++x)
      if (icon.px[size_t(y) * icon.w + x] == kClear) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

// My Tab's tab: a page with a folder tab and a diamond mark.
Icon MyTab() {
  Icon i(16, 16);
  i.Rect(1, 3, 7, 5, kBlue);
  i.Rect(1, 5, 15, 15, kBlue);
  i.Rect(2, 6, 14, 14, kWhite);
  i.Tri(8, 6.5, 4.5, 10, 11.5, 10, kYellow);
  i.Tri(8, 13.5, 4.5, 10, 11.5, 10, kYellow);
  return i;
}
Icon Arrow(bool left) {
  Icon i(16, 16);
  if (left) {
    i.Tri(2, 8, 8, 2, 8, 14, kGreen);
    i.Rect(8, 5, 14, 11, kGreen);
  } else {
    i.Tri(14, 8, 8, 2, 8, 14, kGreen);
    i.Rect(2, 5, 8, 11, kGreen);
  }
  return i;
}
Icon Delete() {
  Icon i(16, 16);
  i.Line(3, 3, 13, 13, 3, kRed);
  i.Line(13, 3, 3, 13, 3, kRed);
  return i;
}
Icon Settings() {
  Icon i(16, 16);
  for (int y = 0; y < 3; ++y) {
    i.Rect(2, 3 + 4 * y, 14, 4 + 4 * y, kGrey);
    i.Rect(4 + 3 * y, 2 + 4 * y, 7 + 3 * y, 6 + 4 * y, kBlue);
  }
  return i;
}
// 14 x 11 marks of the edit dialog: up and down.
Icon Small(bool up) {
  Icon i(14, 11);
  if (up) i.Tri(7, 1.5, 1.5, 9.5, 12.5, 9.5, kBlack);
  else i.Tri(7, 9.5, 1.5, 1.5, 12.5, 1.5, kBlack);
  return i;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vordex_s_icons OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    Icon icon;
  } icons[] = {{"mytab", MyTab()},         {"left", Arrow(true)},     {"right", Arrow(false)}, {"delete", Delete()},
               {"settings", Settings()},   {"up", Small(true)},       {"down", Small(false)}};
  for (const auto& i : icons)
    if (!WriteIco(dir + "/" + i.name + ".ico", i.icon)) {
      std::fprintf(stderr, "vordex_s_icons: cannot write %s in %s\n", i.name, dir.c_str());
      return 1;
    }
  return 0;
}
