// Draws the image module's pictures, icons, cursors and waiting animation.
// Every picture is described here in shapes on a fixed palette, so the
// artwork is read and changed in this file; the build runs it and compiles
// the files.
//
//   vordex_r_art OUTPUT_DIR
//
// Besides the pictures drawn here (the hint bulb, the EasySet strips, the
// check states, the Color Adjust samples), the pictures come from three
// catalogues: the preview's (preview_art.cpp), the layout combos'
// (layout_art.cpp) and the pages' and dialogs' own (dialog_art.cpp); the
// icons from icon_art.cpp.  inventory.rci, the script lines that name them
// all, is written with them.  An id that two catalogues draw stops the
// build.
//
// Owner-drawn items come in pairs: the picture, and at the next id its mask
// (black where the picture shows, white where the background stays), drawn
// by painting the mask with AND and the picture with XOR.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

constexpr char kUsage[] = "usage: vordex_r_art OUTPUT_DIR\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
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
  auto writeBitmap = [&](int id, Canvas picture, int bpp, bool asMask, bool single) {
    if (single)
      for (size_t i = 0; i < picture.px.size(); ++i)
        if (!picture.shown[i]) picture.px[i] = kWhite;
    const std::string name = "b" + std::to_string(id) + ".bmp";
    check(WriteBmp(dir + "/" + name, asMask ? picture.Mask() : picture, bpp), name);
    script += std::to_string(id) + " BITMAP \"" + name + "\"\n";
  };
  std::vector<int> ids = PreviewIds();
  for (const std::vector<int>& more : {LayoutIds(), DialogIds()}) ids.insert(ids.end(), more.begin(), more.end());
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i];
    if (i > 0 && ids[i - 1] == id) {
      std::fprintf(stderr, "vordex_r_art: picture %d is drawn twice\n", id);
      ok = false;
      continue;
    }
    Canvas picture(1, 1);
    int bpp = 4;
    bool asMask = false, single = false;
    if (PreviewPicture(id, &picture, &bpp, &asMask, &single) || DialogPicture(id, &picture, &bpp, &asMask, &single)) {
      writeBitmap(id, picture, bpp, asMask, single);
    } else if (LayoutPicture(id, &picture, &asMask)) {
      writeBitmap(id, picture, 4, asMask, false);
    }
  }
  // The Color Adjust samples and swatches.
  for (int id : {485, 487, 489}) {
    const Canvas photo = Photo(id);
    const std::string name = "b" + std::to_string(id) + ".bmp", mask = "b" + std::to_string(id + 1) + ".bmp";
    check(WriteBmp(dir + "/" + name, photo, 8), name);
    check(WriteBmp(dir + "/" + mask, photo.Mask(), 1), mask);
    script += std::to_string(id) + " BITMAP \"" + name + "\"\n";
    script += std::to_string(id + 1) + " BITMAP \"" + mask + "\"\n";
  }
  const struct { int id; uint8_t colour; } swatches[] = {{455, kBlack}, {457, kAqua}, {459, kFuchsia}, {461, kYellow}};
  for (const auto& sw : swatches) {
    const std::string name = "b" + std::to_string(sw.id) + ".bmp";
    check(WriteBmp(dir + "/" + name, Swatch(sw.colour), 4), name);
    script += std::to_string(sw.id) + " BITMAP \"" + name + "\"\n";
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
    for (auto [size, bpp] : g.sizes) images.push_back({IconPicture(g.id, size, bpp), bpp});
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
