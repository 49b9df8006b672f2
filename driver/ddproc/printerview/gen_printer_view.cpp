// Draws the bitmaps of the printer view: the layers of the four machine
// families (body, base, paper-feed units, input-tray units, output units),
// the highlight pairs of the input trays and output destinations, the
// hard-disk marks and the version-tab logo.  Every layer is 200 x 200 with a
// white background and is drawn around the same centre, so the layers of one
// family compose into one printer.  Highlight images are the highlight colour
// on black, their masks black on white.
//
//   vordex_d_printer_view OUTPUT_DIR
//
// The 8-bit layers are stored run-length encoded (they are mostly white).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/bmp_file.h"

namespace {

// Draws the printer's parts as filled rectangles on palette-indexed canvases and writes them out
// as bitmap files. The geometry functions turn a family's body rectangle into the place of each
// drawer, tray and output unit, and both the layers and the highlights use them, so a highlight
// lands exactly on the part it marks. Two tables pair resource numbers with a family and a drawing
// or region function. The main routine walks the tables, writes the files, and collects a resource
// script naming them, which it writes last.
struct Rect {
  int l, t, r, b;
};

// The layer palette: index -> 0xRRGGBB.
enum Ink : uint8_t { kBlack, kWhite, kLight, kMid, kDark, kPanel, kTray, kGlow };
// The order must follow Ink, because canvas pixels hold Ink values that index this table.
const uint32_t kPalette[] = {0x000000, 0xFFFFFF, 0xDCDCDC, 0xB4B4B4, 0x505050, 0x3A6EA5, 0xC8C8C8, 0xFF8C00};

constexpr int kSide = 200;

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;  // top-down
  Canvas(int width, int height, uint8_t fill) : w(width), h(height), px(size_t(width) * height, fill) {}
  // Right and bottom are exclusive, and the rectangle is clipped to the canvas, so parts may reach
  // past the edge. An empty or inverted rectangle paints nothing.
  void Fill(Rect r, uint8_t c) {
    for (int y = r.t < 0 ? 0 : r.t; y < r.b && y < h; ++y)
      for (int x = r.l < 0 ? 0 : r.l; x < r.r && x < w; ++x) px[size_t(y) * w + x] = c;
  }
  // A filled box with a dark outline.
  void Box(Rect r, uint8_t c) {
    Fill(r, kDark);
    // The inside is one pixel smaller on each side, so a box 2 pixels high or less is all outline.
    Fill({r.l + 1, r.t + 1, r.r - 1, r.b - 1}, c);
  }
};

// An 8-bit layer, run-length encoded, rows bottom-up.
bool WriteLayer(const std::string& path, const Canvas& c) {
  // Each run becomes a count byte and a colour byte. Runs stop at the end of the row, so a blank
  // white row of 200 pixels is the pair 200, 1 followed by the two end-of-line bytes.
  std::vector<uint8_t> bits;
  for (int y = c.h - 1; y >= 0; --y) {
    const uint8_t* row = &c.px[size_t(y) * c.w];
    for (int x = 0; x < c.w;) {
      // The count starts at 1 and stops at 255 to fit its byte. It must not be 0, since a zero
      // count introduces an escape code in this encoding.
      int n = 1;
      while (x + n < c.w && n < 255 && row[x + n] == row[x]) ++n;
      bits.push_back(uint8_t(n));
      bits.push_back(row[x]);
      x += n;
    }
    bits.push_back(0);
    bits.push_back(0);  // end of line
  }
  bits.push_back(0);
  bits.push_back(1);  // end of bitmap
  std::vector<uint32_t> pal(std::begin(kPalette), std::end(kPalette));
  return bmp_file::Write(path, bmp_file::Make(c.w, c.h, 8, 1 /* BI_RLE8 */, pal, bits));
}

// A 4-bit bitmap of palette indexes below 16.
bool WriteNibbles(const std::string& path, const Canvas& c) {
  // Bitmap rows are padded to a multiple of 4 bytes. A row of 39 pixels takes 156 bits, which
  // rounds up to 5 words or 20 bytes.
  const size_t stride = ((size_t(c.w) * 4 + 31) / 32) * 4;
  std::vector<uint8_t> bits(stride * c.h, 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      uint8_t v = c.px[size_t(y) * c.w + x] & 0x0F;
      // The left pixel of each pair goes into the high half of the byte. The byte starts at zero,
      // so OR can add the two halves one after the other.
      bits[size_t(c.h - 1 - y) * stride + x / 2] |= uint8_t(x % 2 ? v : v << 4);
    }
  std::vector<uint32_t> pal(std::begin(kPalette), std::end(kPalette));
  // The eight inks are filled up with white to the 16 entries of a 4-bit colour table.
  pal.resize(16, 0xFFFFFF);
  return bmp_file::Write(path, bmp_file::Make(c.w, c.h, 4, 0, pal, bits));
}

// ---- The machine families.  Coordinates are pixels of the 200 x 200 layer.
struct Family {
  Rect body;  // machine body below the scanner lid
  int drawerH;
};
// The tables below refer to these rows by index, 0 to 3, so the order must not change. All four
// bodies are centred on x = 100, for example 62 to 138.
const Family kFamilies[] = {
    {{62, 52, 138, 104}, 12},  // class 1
    {{56, 46, 144, 104}, 12},  // class 11
    {{52, 42, 148, 104}, 12},  // class 13
    {{58, 48, 142, 104}, 12},  // the other classes
};

Rect Drawer(const Family& f, int n) {  // n = 0 for tray 1
  // Drawers stack downwards from the bottom of the body. For the first family tray 3 has n = 2 and
  // starts at 104 + 2 * 12 = 128.
  int t = f.body.b + n * f.drawerH;
  return {f.body.l + 2, t, f.body.r - 2, t + f.drawerH};
}
Rect BigDrawer(const Family& f) {  // a tandem tray in place of trays 3 and 4
  // Covers the space of both drawers, 128 to 152 in the first family, so the base keeps the height
  // it has with four single trays.
  Rect a = Drawer(f, 2), b = Drawer(f, 3);
  return {a.l, a.t, a.r, b.b};
}
Rect Manual(const Family& f) { return {f.body.l - 16, f.body.t + 30, f.body.l, f.body.t + 36}; }
Rect Lct(const Family& f, bool large) {
  // The bottom is level with that of a fourth drawer. In the third family the small unit spans 18
  // to 50 across and 116 to 152 down; the large one starts at 8 and 104.
  return {f.body.l - (large ? 44 : 34), f.body.b + (large ? 0 : 12), f.body.l - 2, f.body.b + 4 * f.drawerH};
}

// Output units sit right of the body.
Rect Inner(const Family& f) { return {f.body.l + 12, f.body.t + 12, f.body.r - 12, f.body.t + 20}; }
Rect CompactBox(const Family& f) { return {f.body.r, f.body.t + 10, f.body.r + 20, f.body.t + 52}; }
Rect CompactTray(const Family& f, int i) {
  return {f.body.r + 20, f.body.t + 14 + i * 20, f.body.r + 34, f.body.t + 20 + i * 20};
}
Rect FinisherBox(const Family& f) { return {f.body.r, f.body.t + 4, f.body.r + 36, f.body.b + 44}; }
Rect FinisherTray(const Family& f, int i, int trays) {
  // Four trays need a closer pitch than three: with the body top at 42 they start at 52, 68, 84
  // and 100, against 52, 72 and 92.
  int step = trays > 3 ? 16 : 20;
  // The right edge is held at 199 so that the outline stays on the canvas if a wider body is
  // added. The widest body now gives 148 + 50 = 198.
  return {f.body.r + 36, f.body.t + 10 + i * step, f.body.r + 50 > 199 ? 199 : f.body.r + 50, f.body.t + 17 + i * step};
}
Rect Booklet(const Family& f) { return {f.body.r + 36, f.body.b + 30, f.body.r + 50 > 199 ? 199 : f.body.r + 50, f.body.b + 38}; }
Rect Inserter(const Family& f) { return {f.body.r + 2, f.body.t - 14, f.body.r + 34, f.body.t + 4}; }
// Both trays lie inside the Inserter box: they start 12 and 4 pixels above the body top, while the
// box runs from 14 above to 4 below.
Rect PiTray(const Family& f, int i) { return {f.body.r + 4, f.body.t - 12 + i * 8, f.body.r + 32, f.body.t - 7 + i * 8}; }
Rect Relay(const Family& f) { return {f.body.r - 24, f.body.t - 6, f.body.r + 2, f.body.t + 4}; }

void DrawBody(Canvas& c, const Family& f) {
  c.Box({f.body.l - 2, f.body.t - 10, f.body.r + 2, f.body.t}, kMid);  // scanner lid
  c.Box(f.body, kLight);
  c.Fill({f.body.r - 24, f.body.t + 4, f.body.r - 6, f.body.t + 10}, kPanel);  // control panel
  c.Box(Manual(f), kTray);
}
void DrawDrawer(Canvas& c, Rect d) {
  c.Box(d, kLight);
  int cx = (d.l + d.r) / 2;
  c.Fill({cx - 8, (d.t + d.b) / 2, cx + 8, (d.t + d.b) / 2 + 2}, kDark);  // handle
}
// Trays 1 and 2 plus `extra` more (-1: one tandem tray).
void DrawBase(Canvas& c, const Family& f, int extra) {
  DrawDrawer(c, Drawer(f, 0));
  DrawDrawer(c, Drawer(f, 1));
  // A negative `extra` draws the tandem tray here, and the loop that follows then does not run.
  if (extra < 0) DrawDrawer(c, BigDrawer(f));
  for (int i = 0; i < extra; ++i) DrawDrawer(c, Drawer(f, 2 + i));
  // The tandem tray counts as two drawers, so the plinth sits at the same height for -1 and 2.
  // With the body bottom at 104 that is 104 + 4 * 12 = 152.
  int bottom = Drawer(f, 2 + (extra < 0 ? 2 : extra)).t;
  c.Box({f.body.l, bottom, f.body.r, bottom + 6}, kMid);  // plinth
}
void DrawLct(Canvas& c, const Family& f, bool large) {
  Rect r = Lct(f, large);
  c.Box(r, kLight);
  c.Fill({r.l + 4, (r.t + r.b) / 2, r.r - 4, (r.t + r.b) / 2 + 2}, kDark);
}
enum class Out { kInner, kCompact, kFinisher, kBig };
// Later boxes paint over earlier ones, so the housing comes before its trays. `saddle` and `cover`
// matter only to the two finisher kinds.
void DrawOutput(Canvas& c, const Family& f, Out kind, bool saddle, bool cover) {
  switch (kind) {
    case Out::kInner: c.Box(Inner(f), kMid); break;
    case Out::kCompact:
      c.Box(CompactBox(f), kLight);
      for (int i = 0; i < 2; ++i) c.Box(CompactTray(f, i), kTray);
      break;
    case Out::kFinisher:
    case Out::kBig: {
      int trays = kind == Out::kBig ? 4 : 3;
      Rect box = FinisherBox(f);
      // The four-tray housing is 6 pixels taller; its trays and the booklet tray are still placed
      // from the body.
      if (kind == Out::kBig) box.b += 6;
      c.Box(box, kLight);
      for (int i = 0; i < trays; ++i) c.Box(FinisherTray(f, i, trays), kTray);
      if (saddle) c.Box(Booklet(f), kMid);
      if (cover) {
        c.Box(Inserter(f), kLight);
        for (int i = 0; i < 2; ++i) c.Box(PiTray(f, i), kTray);
      }
      break;
    }
  }
}

struct Layer {
  int id;
  int family;
  void (*draw)(Canvas&, const Family&);
};

// A highlight pair: the region of the tray or destination it marks.
struct Glow {
  // The image takes this number and its mask the next one, so id + 1 must stay free in both
  // tables.
  int id;
  int family;
  Rect (*where)(const Family&);
};

// The lambda captures nothing, which lets it convert to the plain function pointer that Layer
// holds.
#define L(body) [](Canvas& c, const Family& f) { body; }
const Layer kLayers[] = {
    {102, 0, L(DrawBody(c, f))}, {111, 1, L(DrawBody(c, f))}, {115, 2, L(DrawBody(c, f))}, {104, 3, L(DrawBody(c, f))},
    {103, 0, L(DrawBase(c, f, 0))}, {112, 1, L(DrawBase(c, f, 0))}, {116, 2, L(DrawBase(c, f, 0))},
    {161, 0, L(DrawBase(c, f, 1))}, {162, 0, L(DrawBase(c, f, 2))}, {163, 0, L(DrawBase(c, f, -1))},
    {153, 1, L(DrawBase(c, f, 1))}, {154, 1, L(DrawBase(c, f, 2))}, {155, 1, L(DrawBase(c, f, -1))},
    {167, 2, L(DrawBase(c, f, 1))}, {168, 2, L(DrawBase(c, f, 2))}, {169, 2, L(DrawBase(c, f, -1))},
    {105, 3, L(DrawBase(c, f, 2))},
    {152, 1, L(DrawLct(c, f, false))}, {160, 2, L(DrawLct(c, f, false))}, {159, 2, L(DrawLct(c, f, true))},
    {165, 3, L(DrawLct(c, f, false))}, {166, 3, L(DrawLct(c, f, true))},
    {250, 0, L(DrawOutput(c, f, Out::kInner, false, false))}, {261, 0, L(DrawOutput(c, f, Out::kFinisher, false, false))},
    {262, 0, L(DrawOutput(c, f, Out::kFinisher, true, false))}, {284, 0, L(DrawOutput(c, f, Out::kCompact, false, false))},
    {501, 1, L(DrawOutput(c, f, Out::kInner, false, false))}, {504, 1, L(DrawOutput(c, f, Out::kCompact, false, false))},
    {502, 1, L(DrawOutput(c, f, Out::kFinisher, false, false))}, {503, 1, L(DrawOutput(c, f, Out::kFinisher, true, false))},
    {509, 2, L(DrawOutput(c, f, Out::kInner, false, false))}, {510, 2, L(DrawOutput(c, f, Out::kCompact, false, false))},
    {511, 2, L(DrawOutput(c, f, Out::kFinisher, false, false))}, {512, 2, L(DrawOutput(c, f, Out::kFinisher, true, false))},
    {513, 2, L(DrawOutput(c, f, Out::kBig, false, false))}, {514, 2, L(DrawOutput(c, f, Out::kBig, true, false))},
    {515, 2, L(DrawOutput(c, f, Out::kBig, false, true))}, {516, 2, L(DrawOutput(c, f, Out::kBig, true, true))},
    {517, 2, L(DrawOutput(c, f, Out::kBig, false, false))}, {518, 2, L(DrawOutput(c, f, Out::kBig, true, false))},
    {519, 2, L(c.Box(Relay(f), kMid))},
    {265, 3, L(DrawOutput(c, f, Out::kFinisher, false, false))}, {266, 3, L(DrawOutput(c, f, Out::kFinisher, true, false))},
    {267, 3, L(DrawOutput(c, f, Out::kBig, false, false))}, {268, 3, L(DrawOutput(c, f, Out::kBig, true, false))},
    {269, 3, L(DrawOutput(c, f, Out::kBig, false, true))}, {270, 3, L(DrawOutput(c, f, Out::kBig, true, true))},
    // Drawn with AND over the body: kept light so the body shows through.
    {271, 3, L(DrawOutput(c, f, Out::kBig, false, false))}, {272, 3, L(DrawOutput(c, f, Out::kBig, true, false))},
};
#undef L

#define W(expr) [](const Family& f) -> Rect { return expr; }
const auto kT1 = W(Drawer(f, 0));
const auto kT2 = W(Drawer(f, 1));
const auto kT3 = W(Drawer(f, 2));
const auto kT4 = W(Drawer(f, 3));
const auto kBigT3 = W(BigDrawer(f));
const auto kManual = W(Manual(f));
const auto kLct = W(Lct(f, false));
const auto kLctLarge = W(Lct(f, true));
const auto kInner = W(Inner(f));
const auto kC0 = W(CompactTray(f, 0));
const auto kC1 = W(CompactTray(f, 1));
// The last argument must equal the tray count the unit was drawn with. The second tray starts 30
// pixels below the body top among three trays but 26 among four, so mixing the sets would put the
// glow beside its tray.
const auto kF0 = W(FinisherTray(f, 0, 3));
const auto kF1 = W(FinisherTray(f, 1, 3));
const auto kF2 = W(FinisherTray(f, 2, 3));
const auto kB0 = W(FinisherTray(f, 0, 4));
const auto kB1 = W(FinisherTray(f, 1, 4));
const auto kB2 = W(FinisherTray(f, 2, 4));
const auto kB3 = W(FinisherTray(f, 3, 4));
const auto kBooklet = W(Booklet(f));
const auto kPi1 = W(PiTray(f, 0));
const auto kPi2 = W(PiTray(f, 1));
#undef W

// One region can appear under several numbers, as with the booklet tray of the third family at 653
// and 661, because the viewer picks the number by output unit.
const Glow kGlows[] = {
    // Input trays.
    {211, 0, kT1}, {213, 0, kT2}, {215, 0, kT3}, {217, 0, kT4}, {219, 0, kManual}, {231, 0, kBigT3},
    {1305, 1, kT1}, {1307, 1, kT2}, {1309, 1, kT3}, {1311, 1, kT4}, {1313, 1, kManual}, {1315, 1, kBigT3},
    {1303, 1, kLct},
    {1345, 2, kT1}, {1347, 2, kT2}, {1349, 2, kT3}, {1351, 2, kT4}, {1353, 2, kManual}, {1355, 2, kBigT3},
    {343, 2, kLct}, {341, 2, kLctLarge},
    {221, 3, kT1}, {223, 3, kT2}, {225, 3, kT3}, {227, 3, kT4}, {229, 3, kManual}, {233, 3, kLct}, {235, 3, kLctLarge},
    // Output destinations.
    {300, 0, kInner}, {350, 0, kF0}, {352, 0, kF1}, {404, 0, kF2}, {354, 0, kBooklet}, {550, 0, kC0}, {552, 0, kC1},
    {1601, 1, kInner}, {611, 1, kC0}, {613, 1, kC1}, {603, 1, kF0}, {605, 1, kF1}, {607, 1, kF2}, {609, 1, kBooklet},
    {641, 2, kInner}, {643, 2, kC0}, {645, 2, kC1}, {647, 2, kF0}, {649, 2, kF1}, {651, 2, kF2}, {653, 2, kBooklet},
    {655, 2, kB0}, {657, 2, kB1}, {659, 2, kB2}, {663, 2, kB3}, {661, 2, kBooklet}, {1357, 2, kPi1}, {1359, 2, kPi2},
    {408, 3, kF0}, {410, 3, kF1}, {412, 3, kBooklet}, {237, 3, kPi1}, {239, 3, kPi2},
    {414, 3, kB0}, {416, 3, kB1}, {420, 3, kB3}, {418, 3, kBooklet},
};

// The version-tab logo: a panel with a printer glyph.
Canvas Logo() {
  Canvas c(176, 120, kWhite);
  c.Box({0, 0, 176, 120}, kPanel);
  c.Box({48, 26, 128, 40}, kMid);    // lid
  c.Box({40, 40, 136, 82}, kLight);  // body
  c.Box({52, 82, 124, 98}, kTray);   // paper tray
  c.Fill({108, 48, 128, 54}, kGlow); // panel light
  return c;
}

bool WriteLogo(const std::string& path) {
  Canvas c = Logo();
  // Rows of 176 pixels at 3 bytes are 528 bytes, already a multiple of 4, so no padding is added
  // at this size.
  const size_t stride = ((size_t(c.w) * 24 + 31) / 32) * 4;
  std::vector<uint8_t> bits(stride * c.h, 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      uint32_t rgb = kPalette[c.px[size_t(y) * c.w + x]];
      uint8_t* p = &bits[size_t(c.h - 1 - y) * stride + size_t(x) * 3];
      // Pixels are stored blue first: 0xFF8C00 is written as 00, 8C, FF.
      p[0] = uint8_t(rgb);
      p[1] = uint8_t(rgb >> 8);
      p[2] = uint8_t(rgb >> 16);
    }
  return bmp_file::Write(path, bmp_file::Make(c.w, c.h, 24, 0, {}, bits));
}

// The hard-disk mark: a drive outline, filled when a disk is installed.
Canvas DiskMark(bool installed) {
  Canvas c(39, 17, kWhite);
  c.Box({2, 2, 37, 15}, installed ? kMid : kWhite);
  // The small lamp also changes colour, so the two marks differ in more than their fill.
  c.Fill({28, 7, 33, 10}, installed ? kGlow : kMid);
  return c;
}

}  // namespace

constexpr char kUsage[] = "usage: vordex_d_printer_view OUTPUT_DIR\n";

// Exits with 0 on success or for --help, 2 for a wrong number of arguments and 1 when a file could
// not be written.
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
  auto name = [&](int id) { return dir + "/pv" + std::to_string(id) + ".bmp"; };
  bool ok = true;
  std::string script = "// Written by vordex_d_printer_view: the printer view's bitmaps.\n";
  // Adds a line such as 211 BITMAP "pv211.bmp". The names carry no directory, because the script
  // is written beside the bitmaps.
  auto listed = [&](int id) { script += std::to_string(id) + " BITMAP \"pv" + std::to_string(id) + ".bmp\"\n"; };
  for (const Layer& l : kLayers) {
    listed(l.id);
    Canvas c(kSide, kSide, kWhite);
    l.draw(c, kFamilies[l.family]);
    // The write stands before `&& ok` so that it still runs after an earlier failure; the other
    // way round, one failed file would skip the rest.
    ok = WriteLayer(name(l.id), c) && ok;
  }
  for (const Glow& g : kGlows) {
    Rect r = g.where(kFamilies[g.family]);
    // The mask is white outside the region, where AND keeps the picture, and black inside, where
    // it clears it. XOR with the image then sets the glow colour in the cleared area and changes
    // nothing elsewhere.
    Canvas image(kSide, kSide, kBlack), mask(kSide, kSide, kWhite);
    image.Fill(r, kGlow);
    mask.Fill(r, kBlack);
    listed(g.id);
    listed(g.id + 1);
    ok = WriteLayer(name(g.id), image) && ok;
    ok = WriteLayer(name(g.id + 1), mask) && ok;
  }
  ok = WriteNibbles(name(601), DiskMark(false)) && ok;
  ok = WriteNibbles(name(602), DiskMark(true)) && ok;
  ok = WriteLogo(name(801)) && ok;
  for (int id : {601, 602, 801}) listed(id);
  ok = bmp_file::Write(dir + "/printer_view.rc", std::vector<uint8_t>(script.begin(), script.end())) && ok;
  if (!ok) {
    std::fprintf(stderr, "vordex_d_printer_view: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
