// Raster operations, colour conversions between bitmap formats, DIBs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "vx/gdi_surface.h"
#include "wingdi.h"

namespace {

// A memory DC with a bitmap selected, released at the end of a test.
struct MemDc {
  // SelectObject returns the bitmap it replaces. It is kept here because the destructor must put
  // it back before it can delete bm.
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  MemDc(int w, int h, int bpp) {
    dc = CreateCompatibleDC(nullptr);
    // No initial bits are passed, so a test has to paint the pixels before it can rely on their
    // values.
    bm = CreateBitmap(w, h, 1, static_cast<UINT>(bpp), nullptr);
    old = SelectObject(dc, bm);
  }
  ~MemDc() {
    // The order matters: a bitmap still selected into a DC cannot be deleted, so the old one goes
    // back first, then bm is deleted, then the DC.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

TEST(RasterOps, TernaryOperationsOnColourPixels) {
  // The green bytes (P 0x99, S 0xAA, D 0x0F) hold all eight combinations of pattern, source and
  // destination bit, so one pixel checks the whole truth table of an operation. Keep that property
  // when changing the colours.
  const COLORREF D = RGB(0xF0, 0x0F, 0x33), S = RGB(0xCC, 0xAA, 0x55), P = RGB(0x3C, 0x99, 0x0F);
  // The inverting lambdas also set the top byte, which GetPixel returns as zero. For NOTSRCCOPY,
  // ~0x0055AACC is 0xFFAA5533, and the mask reduces it to 0xAA5533.
  auto bits = [](COLORREF c) { return c & 0xFFFFFF; };
  struct Case {
    const char* name;
    DWORD rop;
    std::function<COLORREF(COLORREF, COLORREF, COLORREF)> expect;  // (p, s, d)
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return s; }},
      {"SRCPAINT", SRCPAINT, [](COLORREF, COLORREF s, COLORREF d) { return s | d; }},
      {"SRCAND", SRCAND, [](COLORREF, COLORREF s, COLORREF d) { return s & d; }},
      {"SRCINVERT", SRCINVERT, [](COLORREF, COLORREF s, COLORREF d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](COLORREF, COLORREF s, COLORREF d) { return s & ~d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return ~s; }},
      {"NOTSRCERASE", NOTSRCERASE, [](COLORREF, COLORREF s, COLORREF d) { return ~(s | d); }},
      {"MERGECOPY", MERGECOPY, [](COLORREF p, COLORREF s, COLORREF) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](COLORREF, COLORREF s, COLORREF d) { return ~s | d; }},
      {"PATCOPY", PATCOPY, [](COLORREF p, COLORREF, COLORREF) { return p; }},
      {"PATPAINT", PATPAINT, [](COLORREF p, COLORREF s, COLORREF d) { return p | ~s | d; }},
      {"PATINVERT", PATINVERT, [](COLORREF p, COLORREF, COLORREF d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](COLORREF, COLORREF, COLORREF d) { return ~d; }},
      {"BLACKNESS", BLACKNESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0); }},
      {"WHITENESS", WHITENESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0xFFFFFF); }},
  };
  for (const Case& c : cases) {
    // Both colour depths must give the same result, so the expected values do not depend on bpp.
    for (int bpp : {24, 32}) {
      MemDc dst(3, 2, bpp), src(3, 2, bpp);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          SetPixel(dst.dc, x, y, D);
          SetPixel(src.dc, x, y, S);
        }
      // The selected brush supplies the pattern operand P, which MERGECOPY, PATCOPY, PATPAINT and
      // PATINVERT read.
      HBRUSH brush = CreateSolidBrush(P);
      HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
      // Only the 2x1 block at (1,1) is touched.
      ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 1, src.dc, 0, 0, c.rop)) << c.name;
      // The brush is deselected before it is deleted, while dst.dc is still alive; MemDc restores
      // the bitmap but knows nothing of brushes.
      SelectObject(dst.dc, oldBrush);
      DeleteObject(brush);
      EXPECT_EQ(GetPixel(dst.dc, 1, 1), bits(c.expect(P, S, D))) << c.name << " " << bpp;
      EXPECT_EQ(GetPixel(dst.dc, 2, 1), bits(c.expect(P, S, D))) << c.name << " " << bpp;
      // The pixels to the left of and above the block must keep D, which catches a blit that
      // ignores its origin or writes too much.
      EXPECT_EQ(GetPixel(dst.dc, 0, 1), D) << c.name;
      EXPECT_EQ(GetPixel(dst.dc, 1, 0), D) << c.name;
    }
  }
}

TEST(RasterOps, MaskThenImageDrawsOnlyTheShape) {
  // The transparent-picture protocol: a monochrome mask (white outside the
  // shape) with SRCAND, then the image (black outside) with SRCINVERT.
  MemDc dst(4, 1, 32), mask(4, 1, 1), image(4, 1, 32);
  const COLORREF back = RGB(10, 200, 30), shape = RGB(250, 40, 7);
  for (int x = 0; x < 4; ++x) {
    SetPixel(dst.dc, x, 0, back);
    bool inside = x == 1 || x == 2;
    SetPixel(mask.dc, x, 0, inside ? RGB(0, 0, 0) : RGB(255, 255, 255));
    SetPixel(image.dc, x, 0, inside ? shape : RGB(0, 0, 0));
  }
  // The destination's text and background colours colour the mask's bits.
  SetTextColor(dst.dc, RGB(0, 0, 0));
  // Black for 0 bits and white for 1 bits turn the mask into plain AND operands: 0 clears a pixel
  // and 0xFFFFFF keeps it. Other colours here would tint the destination.
  SetBkColor(dst.dc, RGB(255, 255, 255));
  // The AND must come before the XOR. Inside the shape, back & 0 gives 0 and 0 ^ shape gives
  // shape; outside, back & white gives back and back ^ 0 leaves it. With the two swapped, the AND
  // would wipe out the shape just drawn.
  BitBlt(dst.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
  BitBlt(dst.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), back);
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), shape);
  EXPECT_EQ(GetPixel(dst.dc, 2, 0), shape);
  EXPECT_EQ(GetPixel(dst.dc, 3, 0), back);
}

TEST(RasterOps, ColourToMonochromeUsesTheSourceBackground) {
  MemDc src(3, 1, 32), dst(3, 1, 1);
  SetPixel(src.dc, 0, 0, RGB(1, 2, 3));
  SetPixel(src.dc, 1, 0, RGB(255, 255, 255));
  SetPixel(src.dc, 2, 0, RGB(1, 2, 3));
  // The colour is set on the source DC, not on the destination. White in column 1 comes out black
  // because it differs from this colour, so equality decides and not brightness.
  SetBkColor(src.dc, RGB(1, 2, 3));
  BitBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
  // Pixels of the background colour become white (1), all others black.
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(255, 255, 255));
}

TEST(RasterOps, CompatibleBitmapOfAFreshMemoryDcIsMonochrome) {
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  // A new memory DC holds a 1 x 1 monochrome bitmap, and CreateCompatibleBitmap follows the bitmap
  // selected in the DC it is given. That is why fromMem has 1 bit per pixel while fromScreen has
  // 32.
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP fromMem = CreateCompatibleBitmap(mem, 8, 8);
  HBITMAP fromScreen = CreateCompatibleBitmap(screen, 8, 8);
  BITMAP a{}, b{};
  // On success GetObjectW returns the number of bytes it stored, so comparing with the structure's
  // size shows that it was filled completely.
  ASSERT_EQ(GetObjectW(fromMem, sizeof a, &a), static_cast<int>(sizeof a));
  ASSERT_EQ(GetObjectW(fromScreen, sizeof b, &b), static_cast<int>(sizeof b));
  EXPECT_EQ(a.bmBitsPixel, 1);
  EXPECT_EQ(b.bmBitsPixel, 32);
  // 8 pixels of 4 bytes each make a row of 32 bytes.
  EXPECT_EQ(b.bmWidthBytes, 32);
  // A bitmap selected into a DC cannot be deleted, nor selected elsewhere.
  HGDIOBJ old = SelectObject(mem, fromScreen);
  EXPECT_FALSE(DeleteObject(fromScreen));
  HDC other = CreateCompatibleDC(screen);
  EXPECT_EQ(SelectObject(other, fromScreen), nullptr);
  // Restoring the old bitmap releases fromScreen, so the same DeleteObject call that failed above
  // now succeeds.
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(fromScreen));
  EXPECT_TRUE(DeleteObject(fromMem));
  DeleteDC(other);
  DeleteDC(mem);
  DeleteDC(screen);
}

TEST(RasterOps, PatBltWithHatchAndPatternBrushes) {
  MemDc dst(8, 8, 32);
  PatBlt(dst.dc, 0, 0, 8, 8, WHITENESS);
  // In transparent mode the gaps between the hatch lines keep the white painted above and are not
  // filled with the background colour.
  SetBkMode(dst.dc, TRANSPARENT);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
  RECT all{0, 0, 8, 8};
  FillRect(dst.dc, &all, hatch);
  int red = 0, white = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) (GetPixel(dst.dc, x, y) == RGB(255, 0, 0) ? red : white)++;
  // The row and the column cross in one pixel, so 8 + 8 - 1 = 15 are red and 64 - 15 = 49 stay
  // white.
  EXPECT_EQ(red, 15);  // one row and one column of the 8x8 cell
  EXPECT_EQ(white, 49);
  DeleteObject(hatch);

  // A monochrome pattern takes the DC's text (0 bits) and background (1 bits) colours.
  const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  // Each 8-pixel row takes one byte padded to two, so the 16 bytes are eight rows. The high bit is
  // the leftmost pixel: 0xAA starts with 1, giving the background green at (0,0) and the text blue
  // at (1,0), while 0x55 starts with 0, giving blue at (0,1).
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH patBrush = CreatePatternBrush(pat);
  SetTextColor(dst.dc, RGB(0, 0, 255));
  SetBkColor(dst.dc, RGB(0, 255, 0));
  HGDIOBJ old = SelectObject(dst.dc, patBrush);
  PatBlt(dst.dc, 0, 0, 8, 8, PATCOPY);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 0, 1), RGB(0, 0, 255));
  // The brush must leave the DC before it is deleted. Deleting the brush does not delete the
  // pattern bitmap, so pat needs its own call.
  SelectObject(dst.dc, old);
  DeleteObject(patBrush);
  DeleteObject(pat);
}

TEST(RasterOps, StretchDIBitsFromABottomUpPalettedDib) {
  // A 2x2 8-bpp DIB stored bottom-up: the first row in memory is the bottom.
  struct {
    // BITMAPINFO declares room for a single colour, so this layout places a four-entry table
    // directly behind the header, where the call expects it.
    BITMAPINFOHEADER h;
    RGBQUAD colors[4];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 2;
  info.h.biHeight = 2;
  info.h.biPlanes = 1;
  info.h.biBitCount = 8;
  // A zero here would mean the full 256 entries for 8 bits per pixel, far more than the four that
  // follow the header.
  info.h.biClrUsed = 4;
  // RGBQUAD stores blue, green, red, reserved, so 255 in the third place is red.
  info.colors[0] = {0, 0, 255, 0};    // red
  info.colors[1] = {0, 255, 0, 0};    // green
  info.colors[2] = {255, 0, 0, 0};    // blue
  info.colors[3] = {255, 255, 255, 0};
  // DIB rows are padded to 4 bytes, hence two zeros after each pair of indices.
  const BYTE bits[8] = {0, 1, 0, 0, 2, 3, 0, 0};  // bottom row: red green; top row: blue white
  MemDc dst(4, 4, 32);
  // The result counts source scan lines, so it is 2 although 4 target rows are written.
  ASSERT_EQ(StretchDIBits(dst.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          SRCCOPY),
            2);
  // Each source pixel becomes a 2 x 2 block. The target's top left comes from the second row in
  // memory, where index 2 is blue.
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 3, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst.dc, 0, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 3, 3), RGB(0, 255, 0));

  // GetDIBits answers the same picture as a top-down 24-bpp DIB.
  BITMAPINFO out{};
  out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  out.bmiHeader.biWidth = 4;
  // The negative height asks for top-down rows, so rows[0] belongs to the top left pixel.
  out.bmiHeader.biHeight = -4;
  out.bmiHeader.biPlanes = 1;
  out.bmiHeader.biBitCount = 24;
  // 4 pixels of 3 bytes make 12, already a multiple of 4, so the rows have no padding.
  BYTE rows[4 * 12] = {};
  ASSERT_EQ(GetDIBits(dst.dc, dst.bm, 0, 4, rows, &out, DIB_RGB_COLORS), 4);
  EXPECT_EQ(rows[0], 255);  // blue, stored B G R
  EXPECT_EQ(rows[2], 0);
  EXPECT_EQ(rows[3 * 12 + 0], 0);  // bottom-left is red...
  EXPECT_EQ(rows[3 * 12 + 2], 255);
  // The offset is row 3 (36), column 3 (9) and the green byte (1), 46 in all.
  EXPECT_EQ(rows[3 * 12 + 9 + 1], 255);  // ...bottom-right green
}

TEST(RasterOps, DibSectionBitsAreLiveAndGetObjectDescribesThem) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  // The bitmap owns the memory that bits points to, so the pointer is good only until
  // DeleteObject.
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  // 32-bit rows need no padding, so a row is 3 values long and the index is 5. The value holds red
  // in bits 16 to 23, whereas a COLORREF holds red in its low byte; the check below therefore goes
  // through RGB().
  static_cast<uint32_t*>(bits)[3 + 2] = 0x00123456;  // row 1, column 2
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0x12, 0x34, 0x56));
  DIBSECTION ds{};
  // Asking with the size of a DIBSECTION, not of a BITMAP, also yields the header, whose height
  // must still have its minus sign.
  ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, -2);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(RasterOps, BitmapBitsAreWordAlignedRows) {
  const BYTE in[4] = {0xF0, 0x00, 0x0F, 0x00};  // 2 rows of 12 one-bit pixels
  HBITMAP bm = CreateBitmap(12, 2, 1, 1, in);
  // A zero count with a null buffer asks for the size: 12 bits round up to 2 bytes per row, times
  // 2 rows.
  ASSERT_EQ(GetBitmapBits(bm, 0, nullptr), 4);
  BYTE out[4] = {};
  EXPECT_EQ(GetBitmapBits(bm, sizeof out, out), 4);
  EXPECT_EQ(0, std::memcmp(in, out, 4));
  DeleteObject(bm);
}

}  // namespace

namespace {

TEST(RasterOps, ParallelogramBlitTurnsMirrorsAndMasks) {
  // A 2 x 2 source: red, green on top; blue, white below.
  const COLORREF R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255), W = RGB(255, 255, 255),
                 K = RGB(0, 0, 0);
  MemDc src(2, 2, 24);
  SetPixel(src.dc, 0, 0, R);
  SetPixel(src.dc, 1, 0, G);
  SetPixel(src.dc, 0, 1, B);
  SetPixel(src.dc, 1, 1, W);
  struct Case {
    const char* what;
    // The points say where the source's top left, top right and bottom left corners go; the fourth
    // follows from them. In the quarter turn, the top edge runs from (4,0) down to (4,4), so red
    // lands at the top right and green below it.
    POINT pts[3];
    bool masked;
    COLORREF expect[4][4];  // rows of the 4 x 4 target (each source pixel a 2 x 2 block)
  };
  const Case cases[] = {
      {"upright", {{0, 0}, {4, 0}, {0, 4}}, false, {{R, R, G, G}, {R, R, G, G}, {B, B, W, W}, {B, B, W, W}}},
      {"quarter turn clockwise", {{4, 0}, {4, 4}, {0, 0}}, false,
       {{B, B, R, R}, {B, B, R, R}, {W, W, G, G}, {W, W, G, G}}},
      {"mirrored", {{4, 0}, {0, 0}, {4, 4}}, false, {{G, G, R, R}, {G, G, R, R}, {W, W, B, B}, {W, W, B, B}}},
      {"masked to the diagonal", {{0, 0}, {4, 0}, {0, 4}}, true,
       {{R, R, K, K}, {R, R, K, K}, {K, K, W, W}, {K, K, W, W}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemDc dst(4, 4, 24);
    // The black fill is what the masked case expects as K: a pixel whose mask bit is 0 keeps the
    // destination's colour.
    PatBlt(dst.dc, 0, 0, 4, 4, BLACKNESS);
    HBITMAP mask = nullptr;
    if (c.masked) {
      const BYTE rows[4] = {0x80, 0, 0x40, 0};  // 1-bit rows padded to 16 bits: (0,0) and (1,1) set
      mask = CreateBitmap(2, 2, 1, 1, rows);
    }
    EXPECT_TRUE(PlgBlt(dst.dc, c.pts, src.dc, 0, 0, 2, 2, mask, 0, 0));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst.dc, x, y), c.expect[y][x]) << x << "," << y;
    if (mask) DeleteObject(mask);
  }
  // A colour mask is refused.
  MemDc dst(4, 4, 24);
  HBITMAP colour = CreateBitmap(2, 2, 1, 24, nullptr);
  const POINT up[3] = {{0, 0}, {4, 0}, {0, 4}};
  EXPECT_FALSE(PlgBlt(dst.dc, up, src.dc, 0, 0, 2, 2, colour, 0, 0));
  DeleteObject(colour);
}

TEST(RasterOps, ParallelogramBlitPicksTheSourcePixelOfEveryCentre) {
  // Each target pixel whose centre maps into the source takes the source
  // pixel it maps to, as the mapping computes it for that pixel alone: also
  // where centres fall exactly on source pixel edges (halving), in runs
  // longer than a row's steps, mirrored, and on a sliver.
  struct Case {
    const char* what;
    int sw, sh, bpp;
    POINT pts[3];
  };
  const double pi = 3.14159265358979323846;
  // Builds the three corners of a square with its first corner at (x, y), turned by deg, clockwise
  // on screen since y grows downwards. turned(30, 60, 40, 2) gives c = 52 and s = 30, so the
  // corners are (40,2), (92,32) and (10,54).
  auto turned = [&](double deg, double side, LONG x, LONG y) {
    const LONG c = static_cast<LONG>(std::lround(side * std::cos(deg * pi / 180)));
    const LONG s = static_cast<LONG>(std::lround(side * std::sin(deg * pi / 180)));
    return std::array<POINT, 3>{POINT{x, y}, POINT{x + c, y + s}, POINT{x - s, y + c}};
  };
  // t100 has its third corner at (16,-3), above the target, so that case also covers clipping at
  // the edge.
  const auto t30 = turned(30, 60, 40, 2), t7 = turned(7, 300, 40, 2), t100 = turned(100, 45, 60, 5);
  const Case cases[] = {
      {"turned 30 degrees, magnified", 5, 4, 24, {t30[0], t30[1], t30[2]}},
      {"turned 7 degrees, wider than a run", 16, 16, 24, {t7[0], t7[1], t7[2]}},
      {"turned 100 degrees, 32-bit source", 6, 7, 32, {t100[0], t100[1], t100[2]}},
      {"halved", 8, 8, 24, {{0, 0}, {4, 0}, {0, 4}}},
      {"halved, mirrored both ways", 8, 8, 24, {{4, 4}, {0, 4}, {4, 0}}},
      {"sheared and shrunk", 12, 9, 24, {{20, 3}, {50, 15}, {10, 30}}},
      {"a sliver", 4, 4, 24, {{10, 10}, {110, 11}, {109, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemDc src(c.sw, c.sh, c.bpp);
    // Each source pixel gets its own colour, so a miss by one pixel shows. Coordinates go up to
    // 15, and 15 * 15 + 1 = 226 still fits a byte; the blue of 77 keeps every colour distinct from
    // the black background.
    auto colour = [](int x, int y) { return RGB(x * 15 + 1, y * 15 + 1, 77); };
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) SetPixel(src.dc, x, y, colour(x, y));
    // The 7 degree case reaches x = 338 and y = 337, so it just fits.
    const int W = 360, H = 340;
    MemDc dst(W, H, 24);
    PatBlt(dst.dc, 0, 0, W, H, BLACKNESS);
    ASSERT_TRUE(PlgBlt(dst.dc, c.pts, src.dc, 0, 0, c.sw, c.sh, nullptr, 0, 0));
    const double ax = c.pts[0].x, ay = c.pts[0].y;
    const double ux = c.pts[1].x - ax, uy = c.pts[1].y - ay, vx = c.pts[2].x - ax, vy = c.pts[2].y - ay;
    // The determinant is the signed area of the parallelogram. It must not be zero, since the
    // mapping below divides by it; for the sliver it is 100 * 1 - 1 * 99 = 1.
    const double det = ux * vy - uy * vx;
    // The loops stop after five wrong pixels, so a broken mapping does not flood the log.
    int wrong = 0, inside = 0;
    for (int y = 0; y < H && wrong < 5; ++y)
      for (int x = 0; x < W && wrong < 5; ++x) {
        const double px = x + 0.5 - ax, py = y + 0.5 - ay;
        // Solves p = u * (ux, uy) + v * (vx, vy) for the pixel's centre; u and v are the fractions
        // along the source's width and height. In the halved case, pixel (0,0) gives u = 0.5 * 4 /
        // 16 = 0.125, and 0.125 * 8 is exactly 1, so source column 1 is expected.
        const double u = (px * vy - py * vx) / det, v = (ux * py - uy * px) / det;
        COLORREF expect = RGB(0, 0, 0);
        // The range includes 0 and excludes 1, which keeps the source index below sw and sh and
        // gives a centre on a shared edge to one side.
        if (u >= 0 && u < 1 && v >= 0 && v < 1) {
          expect = colour(static_cast<int>(std::floor(u * c.sw)), static_cast<int>(std::floor(v * c.sh)));
          ++inside;
        }
        const COLORREF got = GetPixel(dst.dc, x, y);
        if (got != expect) {
          ++wrong;
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " for " << expect;
        }
      }
    // Guards against a case that passes because no centre falls inside. The sliver has a single
    // such pixel, (59,10), with u = 0 and v = 0.5.
    EXPECT_GT(inside, 0);
  }
}

TEST(RasterOps, ParallelogramBlitAtAnAngleCoversTheParallelogramExactly) {
  // A one-colour source turned by 30 and sheared by -20 degrees: every
  // target pixel whose centre lies well inside takes the colour, every one
  // well outside keeps the background, and the count matches the area.
  const COLORREF R = RGB(255, 0, 0), K = RGB(0, 0, 0);
  MemDc src(3, 3, 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(src.dc, x, y, R);
  const double pi = 3.14159265358979323846;
  const double ax = 40, ay = 10, ux = 60 * std::cos(pi / 6), uy = 60 * std::sin(pi / 6);
  const double vx = -30 * std::sin(pi / 9), vy = 30 * std::cos(pi / 9);
  const POINT pts[3] = {{40, 10}, {static_cast<LONG>(std::lround(ax + ux)), static_cast<LONG>(std::lround(ay + uy))},
                        {static_cast<LONG>(std::lround(ax + vx)), static_cast<LONG>(std::lround(ay + vy))}};
  MemDc dst(120, 90, 24);
  PatBlt(dst.dc, 0, 0, 120, 90, BLACKNESS);
  ASSERT_TRUE(PlgBlt(dst.dc, pts, src.dc, 0, 0, 3, 3, nullptr, 0, 0));
  // The edges are taken from the rounded points that PlgBlt received, not from ux to vy, or the
  // expected area would be slightly off. They are (52,30) and (-10,28), so det is 52 * 28 + 30 *
  // 10 = 1756.
  const double bx = pts[1].x - ax, by = pts[1].y - ay, cx = pts[2].x - ax, cy = pts[2].y - ay;
  const double det = bx * cy - by * cx;
  int coloured = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      const double px = x + 0.5 - ax, py = y + 0.5 - ay;
      const double u = (px * cy - py * cx) / det, v = (bx * py - by * px) / det;
      const COLORREF got = GetPixel(dst.dc, x, y);
      if (got == R) ++coloured;
      // Centres within 0.02 of an edge are left unjudged by these two checks, so rounding at the
      // border cannot fail them; the count below still includes those pixels.
      if (u > 0.02 && u < 0.98 && v > 0.02 && v < 0.98) {
        EXPECT_EQ(got, R) << x << "," << y;
      }
      if (u < -0.02 || u > 1.02 || v < -0.02 || v > 1.02) {
        EXPECT_EQ(got, K) << x << "," << y;
      }
    }
  // The count may differ from the area of 1756 by 3 percent, about 52 pixels. This needs the whole
  // shape inside the target: its furthest corner is (82,68), within 120 x 90.
  EXPECT_NEAR(coloured, std::fabs(det), std::fabs(det) * 0.03);
}

}  // namespace
