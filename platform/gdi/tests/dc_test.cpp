// Device-context state: clipping, map modes, saved states, window surfaces,
// shapes, recording and pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "vx/gdi_follow.h"
#include "vx/gdi_surface.h"
#include "wingdi.h"

namespace {

// A memory DC with its own bitmap, white at the start, for the length of a scope. It owns raw
// handles that the destructor frees, so keep it as a local and hand on its dc or bm, not a copy of
// the whole.
struct Canvas {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  Canvas(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    // A bitmap compatible with a fresh memory DC would be monochrome, since such a DC starts with
    // a one-bit bitmap. Asking the display DC instead gives one that can hold the colours the
    // tests compare.
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    bm = CreateCompatibleBitmap(screen, w, h);
    DeleteDC(screen);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Canvas() {
    // The old bitmap goes back first: a bitmap that is still selected into a DC must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // Reads through GetPixel, so the DC's current clip counts too: a pixel outside it answers
  // CLR_INVALID and matches no colour asked for.
  int Count(COLORREF c, int w, int h) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += GetPixel(dc, x, y) == c;
    return n;
  }
};

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

TEST(DcState, ClipRegionsLimitFillsAndSaveDcRestoresThem) {
  Canvas c(10, 10);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 10, 10};
  // The clip and the text colour set below both belong to this saved state, so one RestoreDC must
  // undo the two together.
  int saved = SaveDC(c.dc);
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 2, 6, 6), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc, 3, 3, 5, 5), COMPLEXREGION);
  SetTextColor(c.dc, RGB(1, 2, 3));
  FillRect(c.dc, &all, black);
  // The clip is a 4x4 square (2 to 6) with a 2x2 hole (3 to 5), so 16 - 4 = 12 pixels can turn
  // black. The clip is still in force while they are counted.
  EXPECT_EQ(c.Count(kBlack, 10, 10), 16 - 4);
  EXPECT_EQ(GetPixel(c.dc, 3, 3), CLR_INVALID);  // outside the clip
  RECT box;
  // The box is the bounding rectangle, so the hole does not show in it, though the kind returned
  // is still complex. Its right and bottom edges are exclusive, hence 6.
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 6);
  ASSERT_TRUE(RestoreDC(c.dc, saved));
  EXPECT_EQ(GetTextColor(c.dc), kBlack);
  FillRect(c.dc, &all, black);
  EXPECT_EQ(c.Count(kBlack, 10, 10), 100);
  EXPECT_FALSE(RestoreDC(c.dc, 1));  // nothing saved any more
}

TEST(DcState, RegionsCombine) {
  // a and b share the square from 5 to 10. CombineRgn needs an existing region to write to, so d
  // starts out empty and is overwritten by each mode in turn.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  // One point that must be inside the result and one that must not. For RGN_OR the outside point
  // (12,2) lies in the result's bounding box but in neither square, so a result that was just the
  // box would fail.
  struct Case {
    int mode;
    int kind;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
      {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind) << k.mode;
    EXPECT_TRUE(PtInRegion(d, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(d, k.out.x, k.out.y)) << k.mode;
  }
  RECT r{20, 20, 30, 30};
  EXPECT_FALSE(RectInRegion(a, &r));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(d);
}

TEST(DcState, PolygonRegionsFollowTheFillRule) {
  // A slanted quadrilateral: inside near its middle, outside beyond its
  // slanted edge; bad input makes no region.
  const POINT quad[] = {{0, 0}, {20, 10}, {20, 30}, {0, 40}};
  HRGN q = CreatePolygonRgn(quad, 4, WINDING);
  ASSERT_NE(q, nullptr);
  // The upper slanted edge is y = x / 2, which is 9 at x = 18: (18,12) lies below it and is
  // inside, (18,3) lies above it and is outside. (21,20) is past the vertical side at x = 20.
  EXPECT_TRUE(PtInRegion(q, 10, 20));
  EXPECT_TRUE(PtInRegion(q, 18, 12));
  EXPECT_FALSE(PtInRegion(q, 18, 3));
  EXPECT_FALSE(PtInRegion(q, 21, 20));
  RECT box{};
  EXPECT_EQ(GetRgnBox(q, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  DeleteObject(q);
  // A figure that runs twice round its centre: the centre is inside by the
  // winding rule only.
  const POINT twice[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {30, 0}, {30, 30}, {0, 30}};
  // The path winds twice round (15,15). Two is not zero, so WINDING takes the point in; two is
  // even, so ALTERNATE leaves it out.
  HRGN w = CreatePolygonRgn(twice, 8, WINDING), a = CreatePolygonRgn(twice, 8, ALTERNATE);
  EXPECT_TRUE(PtInRegion(w, 15, 15));
  EXPECT_FALSE(PtInRegion(a, 15, 15));
  DeleteObject(w);
  DeleteObject(a);
  // Three kinds of bad input: no points at all, too few points for a figure, and a fill mode that
  // is neither ALTERNATE nor WINDING.
  EXPECT_EQ(CreatePolygonRgn(nullptr, 4, WINDING), nullptr);
  EXPECT_EQ(CreatePolygonRgn(quad, 1, WINDING), nullptr);
  EXPECT_EQ(CreatePolygonRgn(quad, 4, 7), nullptr);
}

TEST(DcState, RegionsOfOverlappingRectanglesCombinePixelForPixel) {
  // Regions made of rectangles that overlap within each region, combined
  // by every mode and checked against the pixels of the two regions.
  std::mt19937 rng(7);
  // The largest right or bottom edge is 40 + 15 = 55, so the 58 by 58 grid checked below covers
  // both regions with a margin. The seed is fixed, so a failing round comes back when the test is
  // run again.
  std::uniform_int_distribution<LONG> pos(0, 40), len(1, 15);
  for (int round = 0; round < 20; ++round) {
    HRGN sets[2];
    std::vector<RECT> rects[2];
    for (int k = 0; k < 2; ++k) {
      sets[k] = CreateRectRgn(0, 0, 0, 0);
      for (int i = 0; i < 6; ++i) {
        const LONG x = pos(rng), y = pos(rng);
        const RECT r{x, y, x + len(rng), y + len(rng)};
        rects[k].push_back(r);
        HRGN one = CreateRectRgnIndirect(&r);
        // The destination is also the first source: the region grows in place from the empty one,
        // and the small region can be freed at once.
        CombineRgn(sets[k], sets[k], one, RGN_OR);
        DeleteObject(one);
      }
    }
    // The yardstick: it asks the plain list of rectangles and no region code. Right and bottom are
    // exclusive, as they are in a region.
    auto in = [](const std::vector<RECT>& set, LONG x, LONG y) {
      for (const RECT& r : set)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
      return false;
    };
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
      HRGN d = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(d, sets[0], sets[1], mode);
      for (LONG y = 0; y < 58; ++y)
        for (LONG x = 0; x < 58; ++x) {
          const bool a = in(rects[0], x, y), b = in(rects[1], x, y);
          const bool want = mode == RGN_AND ? a && b : mode == RGN_OR ? a || b : mode == RGN_XOR ? a != b : a && !b;
          // PtInRegion returns a BOOL, so it is compared with FALSE to get a real bool before it
          // is matched with the wanted one.
          ASSERT_EQ(PtInRegion(d, x, y) != FALSE, want) << "round " << round << " mode " << mode << " at " << x << ","
                                                        << y;
        }
      DeleteObject(d);
    }
    DeleteObject(sets[0]);
    DeleteObject(sets[1]);
  }
}

// A saw-tooth whose closing edge crosses every spike, as a clip under both
// fill rules: the pixels that a fill inside it reaches are the pixels whose
// centres the path winds around (odd times, or any number of times).
TEST(DcState, SelfCrossingClipPathKeepsThePixelsItWindsAround) {
  const int w = 64, h = 48;
  std::vector<POINT> pts{{2, 44}};
  // Odd steps go up to y = 4 and even ones down to y = 44, for example (8,4), (14,44), (20,4). The
  // tenth stays at y = 4, so the closing edge runs from (62,4) back to (2,44), right across the
  // teeth.
  for (int i = 1; i <= 10; ++i) pts.push_back(POINT{2 + 6 * i, i % 2 || i == 10 ? 4 : 44});
  // Counts the edges that cross a ray going right from the point, +1 for an edge running down the
  // screen and -1 for one running up. The test with <= on both ends counts a shared corner once
  // and skips level edges, so the division never meets a zero height.
  auto winding = [&](double x, double y) {
    int wn = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
      const POINT a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.y <= y) != (b.y <= y)) {
        const double cx = a.x + (y - a.y) * (b.x - a.x) / double(b.y - a.y);
        if (cx > x) wn += b.y > a.y ? 1 : -1;
      }
    }
    return wn;
  };
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c(w, h);
    BeginPath(c.dc);
    Polygon(c.dc, pts.data(), static_cast<int>(pts.size()));
    EndPath(c.dc);
    // The fill mode matters when the path is turned into a region, so it has to be set before
    // SelectClipPath. Polygon above merely added to the open path and painted nothing.
    SetPolyFillMode(c.dc, mode);
    ASSERT_TRUE(SelectClipPath(c.dc, RGN_COPY));
    RECT all{0, 0, w, h};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Drops the clip before the pixels are read, because GetPixel answers CLR_INVALID outside it
    // and that would hide a stray fill.
    SelectClipRgn(c.dc, nullptr);
    int inside = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Sampled at the pixel's centre. A negative winding number works in both rules, as -1 % 2
        // is -1 and not zero.
        const int wn = winding(x + 0.5, y + 0.5);
        const bool want = mode == ALTERNATE ? wn % 2 != 0 : wn != 0;
        inside += want;
        ASSERT_EQ(GetPixel(c.dc, x, y) == kBlack, want) << "mode " << mode << " at " << x << "," << y;
      }
    // Guards against an empty pass: if the path enclosed next to nothing, the comparison above
    // would prove little.
    EXPECT_GT(inside, 200);
  }
}

TEST(DcState, MapModesMapLogicalToDevice) {
  Canvas c(4, 4);
  // The logical points are chosen to come out at an inch or half an inch at 96 dpi: 254 tenths of
  // a millimetre, 1000 thousandths of an inch and 1440 twips each give 96 pixels. In the metric,
  // English and twips modes y points up, so its sign turns over.
  struct Case {
    int mode;
    POINT logical, device;
  } cases[] = {
      {MM_TEXT, {10, 20}, {10, 20}},
      {MM_LOMETRIC, {254, -254}, {96, 96}},  // a tenth of a millimetre, y up
      {MM_HIENGLISH, {1000, 500}, {96, -48}},
      {MM_TWIPS, {1440, -720}, {96, 48}},
  };
  for (const Case& k : cases) {
    SetMapMode(c.dc, k.mode);
    POINT p = k.logical;
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, k.device.x) << k.mode;
    EXPECT_EQ(p.y, k.device.y) << k.mode;
  }
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 100, 100, nullptr);
  SetViewportExtEx(c.dc, 50, -200, nullptr);
  SetViewportOrgEx(c.dc, 10, 300, nullptr);
  // x is 40 * 50 / 100 + 10 = 30 and y is 30 * -200 / 100 + 300 = 240. The way back must undo the
  // negative scale and the origin.
  POINT p{40, 30};
  LPtoDP(c.dc, &p, 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 240);
  DPtoLP(c.dc, &p, 1);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 30);
  // Isotropic keeps one scale: the smaller of the two.
  SetMapMode(c.dc, MM_ISOTROPIC);
  // The window extent must be set before the viewport extent, since the viewport is fitted to it:
  // the scales asked for are 0.5 and 2, so 50 by 200 is cut to 50 by 50.
  SetWindowExtEx(c.dc, 100, 100, nullptr);
  SetViewportExtEx(c.dc, 50, 200, nullptr);
  SIZE vp;
  GetViewportExtEx(c.dc, &vp);
  EXPECT_EQ(vp.cx, 50);
  EXPECT_EQ(vp.cy, 50);
}

TEST(DcState, ShapesUseThePenForOutlinesAndTheBrushInside) {
  Canvas c(12, 12);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(c.dc, pen);
  SelectObject(c.dc, brush);
  Rectangle(c.dc, 1, 1, 6, 5);  // 5x4 outline, 3x2 inside
  EXPECT_EQ(c.Count(RGB(255, 0, 0), 12, 12), 14);
  EXPECT_EQ(c.Count(RGB(0, 0, 255), 12, 12), 6);
  EXPECT_EQ(GetPixel(c.dc, 6, 1), kWhite);  // the right edge is excluded
  PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
  const POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Polygon(c.dc, tri, 3);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 8, 8), kWhite);
  PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
  SelectObject(c.dc, pen);
  // Covers x = 0 to 4, five pixels, yet the current position still moves on to 5.
  MoveToEx(c.dc, 0, 3, nullptr);
  LineTo(c.dc, 5, 3);
  EXPECT_EQ(c.Count(RGB(255, 0, 0), 12, 12), 5);  // the end point is not drawn
  POINT cur;
  GetCurrentPositionEx(c.dc, &cur);
  EXPECT_EQ(cur.x, 5);
  // A dotted pen leaves gaps along the outline; the inside is still filled.
  PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
  HPEN dots = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  SelectObject(c.dc, dots);
  SelectObject(c.dc, brush);
  Rectangle(c.dc, 0, 0, 12, 12);
  // An unbroken outline of a 12x12 box has 4 * 11 = 44 pixels, so fewer than 44 red ones means
  // there are gaps. The inside is 10 * 10 = 100.
  int red = c.Count(RGB(255, 0, 0), 12, 12);
  EXPECT_GT(red, 10);
  EXPECT_LT(red, 44);
  EXPECT_EQ(c.Count(RGB(0, 0, 255), 12, 12), 100);
  SelectObject(c.dc, pen);
  DeleteObject(dots);
  // A focus rectangle drawn twice leaves nothing behind.
  RECT fr{2, 2, 9, 9};
  PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
  DrawFocusRect(c.dc, &fr);
  EXPECT_GT(c.Count(kBlack, 12, 12), 0);
  DrawFocusRect(c.dc, &fr);
  EXPECT_EQ(c.Count(kWhite, 12, 12), 144);
  // Stock objects take the place of pen and brush, which can then be deleted while the canvas
  // lives on.
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(DcState, ExtremeCoordinatesAreClippedNotWalked) {
  Canvas c(16, 16);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(c.dc, pen);
  // A line from far outside to far outside crosses the bitmap's diagonal.
  MoveToEx(c.dc, -2000000000, -2000000000, nullptr);
  // The two ends are 4,000,000,000 apart, more than a signed 32-bit value holds, and far too many
  // steps to walk one pixel at a time.
  LineTo(c.dc, 2000000000, 2000000000);
  EXPECT_EQ(GetPixel(c.dc, 7, 7), RGB(255, 0, 0));
  const POINT huge[3] = {{-2000000000, -5}, {2000000000, -5}, {0, 2000000000}};
  Polygon(c.dc, huge, 3);
  // From here to the text there are no checks: the calls just have to come back. INT32_MIN as a
  // font height is the awkward case, as its negative does not fit in 32 bits.
  Rectangle(c.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  Ellipse(c.dc, -1000000000, -1000000000, 1000000000, 1000000000);
  HFONT font = CreateFontW(INT32_MIN, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  SelectObject(c.dc, font);
  TextOutW(c.dc, INT32_MAX - 5, INT32_MIN + 5, u"far", 3);
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 1, 1, nullptr);
  SetViewportExtEx(c.dc, 1000000, 1000000, nullptr);
  // 100000 * 1000000 is far beyond 32 bits. A product that wrapped round could miss the bitmap;
  // the fill has to cover it.
  RECT r{-100000, -100000, 100000, 100000};
  FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), kBlack);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(font);
  DeleteObject(pen);
}

TEST(DcState, SurfaceDcsDrawOnlyInsideTheirWindow) {
  HBITMAP surface = vx::gdi::CreateSurface(20, 20);
  RECT limit{5, 5, 15, 15};
  // Surface pixel (5,5) becomes the DC's (0,0) and limit is given in surface coordinates, so the
  // oversized fill may change just the pixels from 5 to 14.
  HDC dc = vx::gdi::CreateSurfaceDC(surface, POINT{5, 5}, limit);
  RECT all{-10, -10, 40, 40};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  vx::gdi::Image img;
  ASSERT_TRUE(vx::gdi::Snapshot(surface, img));
  // Captures img by reference, so it reads the newest Snapshot. The index is row times the
  // surface's width of 20.
  auto at = [&](int x, int y) { return img.pixels[static_cast<size_t>(y) * 20 + x]; };
  EXPECT_EQ(at(4, 4), 0xFFFFFFu);
  EXPECT_EQ(at(5, 5), 0u);
  EXPECT_EQ(at(14, 14), 0u);
  EXPECT_EQ(at(15, 15), 0xFFFFFFu);
  // (0,0) of the DC is the window's corner; clip regions are window-relative.
  HRGN r = CreateRectRgn(0, 0, 2, 2);
  SelectClipRgn(dc, r);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(vx::gdi::Snapshot(surface, img));
  EXPECT_EQ(at(6, 6), 0xFFFFFFu);
  EXPECT_EQ(at(7, 7), 0u);
  DeleteObject(r);
  DeleteDC(dc);
  DeleteObject(surface);
}

TEST(DcState, RecordingNamesBitmapsTextAndColours) {
  Canvas c(40, 20);
  Canvas src(4, 4);
  vx::gdi::SetBitmapResourceId(src.bm, 204);
  auto rec = vx::gdi::StartRecording(c.dc);
  BitBlt(c.dc, 1, 2, 3, 4, src.dc, 0, 16, SRCAND);
  SetTextColor(c.dc, RGB(0x12, 0x34, 0x56));
  RECT r{0, 0, 40, 20};
  DrawTextW(c.dc, u"Hi", -1, &r, DT_SINGLELINE | DT_VCENTER);
  FillRect(c.dc, &r, static_cast<HBRUSH>(reinterpret_cast<void*>(static_cast<uintptr_t>(5 + 1))));
  // The flags print as a number: DT_SINGLELINE (32) plus DT_VCENTER (4) is 36. Colours print as a
  // COLORREF with red in the low byte, so 12,34,56 reads 563412. The 5 + 1 brush is a system
  // colour index plus one and is logged as the colour it stands for.
  std::vector<std::string> expect = {
      "BitBlt 1,2,3,4,0,16 rop=8800C6 id=204",
      "DrawTextW 0,0,40,20,36 \"Hi\" color=563412",
      "FillRect 0,0,40,20 color=FFFFFF",
  };
  EXPECT_EQ(rec->Lines(), expect);
  vx::gdi::SetRecorder(c.dc, nullptr);
  FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(rec->calls.size(), 3u);
}

// Off-screen work is followed unless the recorder turns it off.
TEST(DcState, CompatibleDcsRecordUnlessTurnedOff) {
  Canvas c(8, 8);
  auto rec = vx::gdi::StartRecording(c.dc);
  RECT r{0, 0, 2, 2};
  // The choice is made before the memory DC is created, and both values run on one recorder, so
  // Clear has to empty it between them.
  for (bool follow : {false, true}) {
    rec->Clear();
    ASSERT_TRUE(vx::gdi::FollowCompatibleDcs(c.dc, follow));
    HDC mem = CreateCompatibleDC(c.dc);
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DeleteDC(mem);
    EXPECT_EQ(rec->calls.size(), follow ? 1u : 0u) << follow;
  }
}

TEST(DcState, PngRoundTripKeepsEveryPixel) {
  Canvas c(7, 5);
  // Red follows x, green follows y and blue their product, so swapped channels or a flipped or
  // transposed image would show up as a difference.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) SetPixel(c.dc, x, y, RGB(x * 30, y * 50, (x * y) % 256));
  std::string path = ::testing::TempDir() + "gdi_roundtrip.png";
  ASSERT_TRUE(vx::gdi::WritePng(c.bm, path));
  vx::gdi::Image a, b;
  ASSERT_TRUE(vx::gdi::Snapshot(c.bm, a));
  ASSERT_TRUE(vx::gdi::ReadPng(path, b));
  EXPECT_EQ(vx::gdi::MaxChannelDifference(a, b), 0);
  EXPECT_FALSE(vx::gdi::ReadPng(path + ".missing", b));
  std::remove(path.c_str());
}

}  // namespace

namespace {

TEST(DcState, WorldTransformComesBeforeTheMapMode) {
  Canvas c(4, 4);
  // Doubles x and adds 10, triples y and adds 20. The viewport origin is added afterwards, so
  // (5,5) lands on (120,35).
  XFORM scale{2, 0, 0, 3, 10, 20};
  EXPECT_FALSE(SetWorldTransform(c.dc, &scale));  // only in the advanced mode
  SetGraphicsMode(c.dc, GM_ADVANCED);
  ASSERT_TRUE(SetWorldTransform(c.dc, &scale));
  SetViewportOrgEx(c.dc, 100, 0, nullptr);
  POINT p{5, 5};
  LPtoDP(c.dc, &p, 1);
  EXPECT_EQ(p.x, 100 + 2 * 5 + 10);
  EXPECT_EQ(p.y, 3 * 5 + 20);
  DPtoLP(c.dc, &p, 1);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
  XFORM shift{1, 0, 0, 1, 1, 1};
  ASSERT_TRUE(ModifyWorldTransform(c.dc, &shift, MWT_RIGHTMULTIPLY));  // shift after scaling
  XFORM now{};
  GetWorldTransform(c.dc, &now);
  // The shift came after the scaling: 10 + 1 = 11. Multiplied from the left it would have been
  // scaled first, giving 2 * 1 + 10 = 12.
  EXPECT_EQ(now.eDx, 11);
  ASSERT_TRUE(ModifyWorldTransform(c.dc, nullptr, MWT_IDENTITY));
  GetWorldTransform(c.dc, &now);
  EXPECT_EQ(now.eM11, 1);
  EXPECT_EQ(now.eDy, 0);
}

TEST(DcState, OtherDevicesComeFromTheFactoryWithTheirOwnCapabilities) {
  HBITMAP page = vx::gdi::CreateSurface(60, 60);
  auto rec = std::make_shared<vx::gdi::Recorder>();
  auto caps = [](int index) {
    switch (index) {
      case LOGPIXELSX:
      case LOGPIXELSY: return 600;
      case TECHNOLOGY: return DT_RASPRINTER;
      default: return 0;
    }
  };
  std::u16string asked;
  // The factory holds references to locals of this test, so it is taken out again right after the
  // one CreateDCW call that needs it.
  vx::gdi::SetDeviceDcFactory([&](LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW*) -> HDC {
    asked = device;
    return vx::gdi::CreateDeviceDC(page, caps, rec);
  });
  HDC dc = CreateDCW(nullptr, u"Office Printer", nullptr, nullptr);
  vx::gdi::SetDeviceDcFactory(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(asked, u"Office Printer");
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  SetMapMode(dc, MM_LOENGLISH);  // a hundredth of an inch is six pixels here
  POINT p{5, -5};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 30);
  // With y pointing up, the bottom edge is the negative one. At six pixels a unit the fill covers
  // 0 to 30, so pixel 29 is black and pixel 30 is still white.
  RECT r{0, 0, 5, -5};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ASSERT_EQ(rec->calls.size(), 1u);
  vx::gdi::Image img;
  ASSERT_TRUE(vx::gdi::Snapshot(page, img));
  EXPECT_EQ(img.pixels[29 * 60 + 29], 0u);
  EXPECT_EQ(img.pixels[30 * 60 + 30], 0xFFFFFFu);
  EXPECT_EQ(CreateDCW(nullptr, u"Office Printer", nullptr, nullptr), nullptr);  // no factory now
  DeleteDC(dc);
  DeleteObject(page);
}

}  // namespace

// What is composed off screen for a recorded DC shows in its recording, and
// text turned by the font's escapement lands on a memory bitmap.
TEST(MemoryDc, RecordsWithItsDcAndDrawsTurnedText) {
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = vx::gdi::CreateSurface(60, 60);
  HGDIOBJ old = SelectObject(target, bitmap);
  // Recording has to start before the work DC is made from target, or there would be no recorder
  // for the new DC to follow.
  auto recorder = vx::gdi::StartRecording(target);
  HDC work = CreateCompatibleDC(target);
  HBITMAP workBitmap = CreateCompatibleBitmap(target, 60, 60);
  HGDIOBJ oldWork = SelectObject(work, workBitmap);
  PatBlt(work, 0, 0, 60, 60, WHITENESS);
  LOGFONTW lf{};
  lf.lfHeight = -20;
  // Escapement is in tenths of a degree, so 900 is a quarter turn anticlockwise.
  lf.lfEscapement = lf.lfOrientation = 900;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(work, font);
  SetBkMode(work, TRANSPARENT);
  ExtTextOutW(work, 20, 50, 0, nullptr, u"WW", 2, nullptr);
  BitBlt(target, 0, 0, 60, 60, work, 0, 0, SRCCOPY);
  bool text = false, blit = false;
  for (const auto& c : recorder->calls) {
    text = text || (c.op == "ExtTextOutW" && c.text == u"WW");
    blit = blit || c.op == "BitBlt";
  }
  EXPECT_TRUE(text && blit);
  // Turned by 90 degrees the text runs upwards: ink above the origin, none
  // to the right of the first line.
  int above = 0, right = 0;
  // The text starts at (20,50) and its 20-pixel line spreads to the right of x = 20, so its ink
  // belongs above y = 50 and left of x = 45. Ink anywhere else, also below the start, is counted
  // in right.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (GetPixel(target, x, y) != RGB(255, 255, 255)) (y < 50 && x < 45 ? above : right)++;
  EXPECT_GT(above, 10);
  EXPECT_EQ(right, 0);
  SelectObject(work, oldFont);
  DeleteObject(font);
  SelectObject(work, oldWork);
  DeleteObject(workBitmap);
  DeleteDC(work);
  SelectObject(target, old);
  DeleteObject(bitmap);
  DeleteDC(target);
}
