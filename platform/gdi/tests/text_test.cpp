// Fonts and text: metrics that do not change from run to run, extents that
// agree with character widths, and DrawTextW's layout flags.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "vx/gdi_surface.h"
#include "wingdi.h"

namespace {

struct TextDc {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ oldBm;
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
  TextDc(int w, int h) {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bm = CreateCompatibleBitmap(screen, w, h);
    DeleteDC(screen);
    oldBm = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  void Use(const char16_t* face, int height, int weight = FW_NORMAL, int escapement = 0) {
    HFONT f = CreateFontW(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ prev = SelectObject(dc, f);
    if (!oldFont) oldFont = prev;
    if (font) DeleteObject(font);
    font = f;
  }
  ~TextDc() {
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
    SelectObject(dc, oldBm);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // Columns and rows that hold non-white pixels.
  RECT Ink(int w, int h) const {
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
};

TEST(Text, MetricsAreFixedByFontSizeAndWeight) {
  // The values every layout in the system depends on: pinned so that a
  // change of font or rounding shows up here first.
  struct Case {
    const char16_t* face;
    int height, weight;
    LONG tmHeight, tmAscent, aveWidth, helloWidth;
  } cases[] = {
      {u"MS Shell Dlg", -11, FW_NORMAL, 14, 11, 7, 28},
      {u"MS Shell Dlg", -11, FW_BOLD, 14, 11, 7, 32},
      {u"Times New Roman", -16, FW_NORMAL, 19, 15, 9, 43},
      {u"Courier New", -13, FW_NORMAL, 17, 13, 8, 40},
      {u"Arial", 20, FW_NORMAL, 20, 16, 10, 43},  // a cell height is kept exactly
  };
  TextDc t(8, 8);
  for (const Case& c : cases) {
    t.Use(c.face, c.height, c.weight);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(t.dc, &tm));
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32W(t.dc, u"Hello", 5, &sz));
    EXPECT_EQ(tm.tmHeight, c.tmHeight) << c.height;
    EXPECT_EQ(tm.tmAscent, c.tmAscent) << c.height;
    EXPECT_EQ(tm.tmAveCharWidth, c.aveWidth) << c.height;
    EXPECT_EQ(sz.cx, c.helloWidth) << c.height;
    EXPECT_EQ(sz.cy, tm.tmHeight);
    // The extent is the sum of the character widths.
    INT widths[5];
    ASSERT_TRUE(GetCharWidth32W(t.dc, u'H', u'H', &widths[0]));
    ASSERT_TRUE(GetCharWidth32W(t.dc, u'e', u'e', &widths[1]));
    ASSERT_TRUE(GetCharWidth32W(t.dc, u'l', u'l', &widths[2]));
    ASSERT_TRUE(GetCharWidth32W(t.dc, u'o', u'o', &widths[4]));
    EXPECT_EQ(widths[0] + widths[1] + 2 * widths[2] + widths[4], sz.cx);
    // The ABC widths of a glyph add up to its width.
    ABC abc[2]{};
    ASSERT_TRUE(GetCharABCWidthsW(t.dc, u'H', u'I', abc));
    EXPECT_EQ(abc[0].abcA + int(abc[0].abcB) + abc[0].abcC, widths[0]);
  }
  ABC none{};
  EXPECT_FALSE(GetCharABCWidthsW(nullptr, u'A', u'A', &none));
  // A fixed-pitch face answers one width for every character.
  t.Use(u"Courier New", -13);
  INT w[3];
  GetCharWidth32W(t.dc, u'i', u'i', &w[0]);
  GetCharWidth32W(t.dc, u'W', u'W', &w[1]);
  EXPECT_EQ(w[0], w[1]);
}

TEST(Text, TextOutPaintsInsideItsCellWithTheTextColour) {
  TextDc t(60, 30);
  t.Use(u"MS Shell Dlg", -11);
  SetTextColor(t.dc, RGB(200, 0, 0));
  SetBkMode(t.dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(t.dc, 5, 7, u"Hello", 5));
  RECT ink = t.Ink(60, 30);
  SIZE sz;
  GetTextExtentPoint32W(t.dc, u"Hello", 5, &sz);
  EXPECT_GE(ink.left, 5);
  EXPECT_GE(ink.top, 7);
  EXPECT_LE(ink.right, 5 + sz.cx + 1);
  EXPECT_LE(ink.bottom, 7 + sz.cy);
  EXPECT_GT(ink.right - ink.left, sz.cx / 2);
  bool red = false;
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x) red = red || GetPixel(t.dc, x, y) == RGB(200, 0, 0);
  EXPECT_TRUE(red);
  // Baseline alignment puts the glyphs above y.
  PatBlt(t.dc, 0, 0, 60, 30, WHITENESS);
  SetTextAlign(t.dc, TA_BASELINE | TA_LEFT);
  TextOutW(t.dc, 5, 20, u"Hello", 5);
  EXPECT_LE(t.Ink(60, 30).bottom, 21);
}

TEST(Text, DrawTextLayoutFlags) {
  TextDc t(200, 100);
  t.Use(u"MS Shell Dlg", -11);
  SIZE one;
  GetTextExtentPoint32W(t.dc, u"Apply", 5, &one);

  // Calculating a rectangle draws nothing and answers the text's size.
  RECT r{10, 10, 10, 10};
  EXPECT_EQ(DrawTextW(t.dc, u"&Apply", -1, &r, DT_SINGLELINE | DT_CALCRECT), one.cy);
  EXPECT_EQ(r.right - r.left, one.cx);  // the prefix is not counted
  EXPECT_EQ(t.Ink(200, 100).right, -1);

  // Word break wraps at spaces to the rectangle's width.
  RECT wrap{0, 0, one.cx + 4, 0};
  int h = DrawTextW(t.dc, u"Apply Apply Apply", -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 3 * one.cy);
  EXPECT_EQ(wrap.bottom, 3 * one.cy);

  // Centred on both axes.
  RECT box{0, 0, 200, 100};
  SetBkMode(t.dc, TRANSPARENT);
  DrawTextW(t.dc, u"Apply", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  RECT ink = t.Ink(200, 100);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 4);

  // An end ellipsis keeps the text inside a rectangle too small for it.
  PatBlt(t.dc, 0, 0, 200, 100, WHITENESS);
  RECT small{0, 0, one.cx * 2, 20};
  DrawTextW(t.dc, u"Apply Apply Apply Apply", -1, &small, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_LE(t.Ink(200, 100).right, small.right);
  PatBlt(t.dc, 0, 0, 200, 100, WHITENESS);
  DrawTextW(t.dc, u"Apply Apply Apply Apply", -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(t.Ink(200, 100).right, small.right);
}

// An end ellipsis keeps the longest start of the text that fits with "..."
// after it, however long the text (a caption of 100,000 characters too).
TEST(Text, EndEllipsisKeepsTheLongestStartThatFits) {
  for (size_t length : {size_t{23}, size_t{100000}}) {
    SCOPED_TRACE(length);
    std::u16string caption;
    while (caption.size() < length) caption += u"Apply ";
    caption.resize(length);
    TextDc t(200, 20), want(200, 20);
    t.Use(u"MS Shell Dlg", -11);
    want.Use(u"MS Shell Dlg", -11);
    SetBkMode(t.dc, TRANSPARENT);
    SetBkMode(want.dc, TRANSPARENT);
    RECT box{0, 0, 97, 20};
    DrawTextW(t.dc, caption.c_str(), static_cast<int>(caption.size()), &box, DT_SINGLELINE | DT_END_ELLIPSIS);
    // The expected text, found by measuring each start.
    std::u16string fits = u"...";
    for (size_t n = 1; n < 40; ++n) {
      std::u16string s = caption.substr(0, n) + u"...";
      SIZE sz;
      GetTextExtentPoint32W(t.dc, s.c_str(), static_cast<int>(s.size()), &sz);
      if (sz.cx > box.right) break;
      fits = s;
    }
    ASSERT_GT(fits.size(), 6u);
    DrawTextW(want.dc, fits.c_str(), -1, &box, DT_SINGLELINE);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_EQ(GetPixel(t.dc, x, y), GetPixel(want.dc, x, y)) << x << "," << y;
  }
}

TEST(Text, EscapementTurnsTheRunCounterClockwise) {
  TextDc t(120, 120);
  HFONT up = CreateFontW(-16, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Times New Roman");
  HGDIOBJ old = SelectObject(t.dc, up);
  SetBkMode(t.dc, TRANSPARENT);
  SetTextAlign(t.dc, TA_BASELINE | TA_LEFT);
  ASSERT_TRUE(TextOutW(t.dc, 60, 110, u"********", 8));
  RECT ink = t.Ink(120, 120);
  // Read upwards from (60,110): tall and narrow, above the start, left of x.
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
  EXPECT_LE(ink.bottom, 111);
  EXPECT_LE(ink.right, 61);
  SelectObject(t.dc, old);
  DeleteObject(up);
}

TEST(Text, LogicalUnitsFollowTheMapMode) {
  TextDc t(8, 8);
  t.Use(u"MS Shell Dlg", -11);
  SIZE px;
  GetTextExtentPoint32W(t.dc, u"Hello", 5, &px);
  SetMapMode(t.dc, MM_ANISOTROPIC);
  SetWindowExtEx(t.dc, 2, 2, nullptr);
  SetViewportExtEx(t.dc, 1, 1, nullptr);
  // Two logical units per pixel: the font's height is logical too.
  t.Use(u"MS Shell Dlg", -22);
  SIZE lg;
  GetTextExtentPoint32W(t.dc, u"Hello", 5, &lg);
  EXPECT_NEAR(lg.cx, 2 * px.cx, 1);
  EXPECT_NEAR(lg.cy, 2 * px.cy, 1);
}

}  // namespace

namespace {

TEST(Text, OutlineMetricsAgreeWithTextMetrics) {
  TextDc t(8, 8);
  t.Use(u"Times New Roman", -16);
  EXPECT_EQ(GetOutlineTextMetricsW(t.dc, 0, nullptr), sizeof(OUTLINETEXTMETRICW));
  OUTLINETEXTMETRICW o{};
  EXPECT_EQ(GetOutlineTextMetricsW(t.dc, sizeof o - 1, &o), 0u);  // too small a buffer
  ASSERT_EQ(GetOutlineTextMetricsW(t.dc, sizeof o, &o), sizeof o);
  TEXTMETRICW tm{};
  GetTextMetricsW(t.dc, &tm);
  EXPECT_EQ(o.otmTextMetrics.tmHeight, tm.tmHeight);
  EXPECT_EQ(o.otmAscent, tm.tmAscent);
  // The font box holds every glyph: at least the ascent above the baseline.
  EXPECT_GE(o.otmrcFontBox.top, o.otmAscent - 1);
  EXPECT_LT(o.otmrcFontBox.bottom, 0);
  EXPECT_GT(o.otmrcFontBox.right, o.otmrcFontBox.left);
  EXPECT_LT(o.otmsUnderscorePosition, 0);
}

// Glyph outlines: contours of lines and quadratic splines in device units.
TEST(Text, GlyphOutlinesAsContours) {
  TextDc t(10, 10);
  t.Use(u"Arial", -100);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  struct Summary {
    int contours = 0, lines = 0, splines = 0;
    double minY = 1e9, maxY = -1e9;
  };
  auto read = [&](char16_t ch, Summary* s) {
    const DWORD size = GetGlyphOutlineW(t.dc, ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR) return false;
    std::vector<uint8_t> buf(size);
    if (size && GetGlyphOutlineW(t.dc, ch, GGO_NATIVE, &gm, size, buf.data(), &identity) != size) return false;
    size_t at = 0;
    while (at < size) {
      TTPOLYGONHEADER h;
      std::memcpy(&h, buf.data() + at, sizeof h);
      EXPECT_EQ(h.dwType, DWORD(TT_POLYGON_TYPE));
      EXPECT_LE(at + h.cb, size);
      ++s->contours;
      for (size_t r = at + sizeof h; r < at + h.cb;) {
        WORD type, count;
        std::memcpy(&type, buf.data() + r, 2);
        std::memcpy(&count, buf.data() + r + 2, 2);
        (type == TT_PRIM_LINE ? s->lines : s->splines)++;
        for (WORD k = 0; k < count; ++k) {
          POINTFX p;
          std::memcpy(&p, buf.data() + r + 4 + 8 * k, sizeof p);
          s->minY = std::min<double>(s->minY, p.y.value);
          s->maxY = std::max<double>(s->maxY, p.y.value);
        }
        r += 4 + 8 * size_t(count);
      }
      at += h.cb;
    }
    return true;
  };
  Summary i, o, space;
  ASSERT_TRUE(read(u'I', &i));
  EXPECT_EQ(i.contours, 1);
  EXPECT_EQ(i.splines, 0);
  EXPECT_NEAR(i.maxY, 73, 2);  // the cap height of a 100-pixel em
  EXPECT_NEAR(i.minY, 0, 1);
  ASSERT_TRUE(read(u'O', &o));
  EXPECT_EQ(o.contours, 2);
  EXPECT_GT(o.splines, 0);
  ASSERT_TRUE(read(u' ', &space));
  EXPECT_EQ(space.contours, 0);
  EXPECT_GT(gm.gmCellIncX, 20);
  const MAT2 turned{{0, 0}, {0, 1}, {0, -1}, {0, 0}};
  EXPECT_EQ(GetGlyphOutlineW(t.dc, u'I', GGO_NATIVE, &gm, 0, nullptr, &turned), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(nullptr, u'I', GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);
}

// Glyph bitmaps: one bit per inked pixel in DWORD rows, turned with the
// font; a blank has no bitmap but still advances.
TEST(Text, GlyphBitmapsFollowTheEscapement) {
  TextDc t(10, 10);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  struct Shot {
    GLYPHMETRICS gm{};
    std::vector<uint8_t> bits;
    int ink = 0;
  };
  auto shoot = [&](int escapement, char16_t ch) {
    t.Use(u"Arial", -100, FW_NORMAL, escapement);
    Shot s;
    const DWORD size = GetGlyphOutlineW(t.dc, ch, GGO_BITMAP, &s.gm, 0, nullptr, &identity);
    EXPECT_NE(size, GDI_ERROR);
    s.bits.resize(size);
    if (size) {
      EXPECT_EQ(GetGlyphOutlineW(t.dc, ch, GGO_BITMAP, &s.gm, size, s.bits.data(), &identity), size);
    }
    for (uint8_t b : s.bits) s.ink += std::popcount(b);
    return s;
  };
  const Shot upright = shoot(0, u'L'), turned = shoot(900, u'L'), blank = shoot(0, u' ');
  EXPECT_EQ(upright.bits.size(), (upright.gm.gmBlackBoxX + 31) / 32 * 4 * upright.gm.gmBlackBoxY);
  EXPECT_GT(upright.gm.gmBlackBoxY, upright.gm.gmBlackBoxX);  // an L stands taller than wide
  EXPECT_GT(upright.ink, 500);
  EXPECT_NEAR(upright.gm.gmptGlyphOrigin.y, 73, 2);
  // Rows run top-down: the top row of an L is its stem, in the box's left half.
  int topInk = 0, topRight = 0;
  for (UINT x = 0; x < upright.gm.gmBlackBoxX; ++x)
    if (upright.bits[x / 8] & (0x80 >> (x % 8))) (x < upright.gm.gmBlackBoxX / 2 ? topInk : topRight)++;
  EXPECT_GT(topInk, 3);
  EXPECT_EQ(topRight, 0);
  // Turned a quarter left: the box lies down, the ink stays, and the next
  // character sits above.
  EXPECT_NEAR(turned.gm.gmBlackBoxX, upright.gm.gmBlackBoxY, 1);
  EXPECT_NEAR(turned.gm.gmBlackBoxY, upright.gm.gmBlackBoxX, 1);
  EXPECT_NEAR(turned.ink, upright.ink, upright.ink / 20);
  EXPECT_EQ(turned.gm.gmCellIncX, 0);
  EXPECT_EQ(turned.gm.gmCellIncY, -upright.gm.gmCellIncX);
  EXPECT_TRUE(blank.bits.empty());
  EXPECT_GT(blank.gm.gmCellIncX, 20);
}

TEST(Text, GlyphIndicesMarkMissingCharacters) {
  TextDc t(10, 10);
  t.Use(u"Arial", -20);
  const char16_t text[] = u"A\u4E00";
  WORD idx[2] = {};
  ASSERT_EQ(GetGlyphIndicesW(t.dc, text, 2, idx, GGI_MARK_NONEXISTING_GLYPHS), 2u);
  EXPECT_NE(idx[0], 0);
  EXPECT_NE(idx[0], 0xFFFF);
  EXPECT_EQ(idx[1], 0xFFFF);
  ASSERT_EQ(GetGlyphIndicesW(t.dc, text, 2, idx, 0), 2u);
  EXPECT_EQ(idx[1], 0);
  EXPECT_EQ(GetGlyphIndicesW(nullptr, text, 2, idx, 0), GDI_ERROR);
}

// A font turned by its escapement gives turned outlines: an upright "I"
// of a font at 90 degrees lies along the x axis, to the left of its origin.
TEST(Text, GlyphOutlinesTurnWithTheEscapement) {
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (int escapement : {0, 900}) {
    SCOPED_TRACE(escapement);
    TextDc t(10, 10);
    HFONT f = CreateFontW(-100, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(t.dc, f);
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineW(t.dc, u'I', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    std::vector<uint8_t> buf(size);
    ASSERT_EQ(GetGlyphOutlineW(t.dc, u'I', GGO_NATIVE, &gm, size, buf.data(), &identity), size);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    TTPOLYGONHEADER h;
    std::memcpy(&h, buf.data(), sizeof h);
    for (size_t r = sizeof h; r < h.cb;) {
      WORD count;
      std::memcpy(&count, buf.data() + r + 2, 2);
      for (WORD k = 0; k < count; ++k) {
        POINTFX p;
        std::memcpy(&p, buf.data() + r + 4 + 8 * k, sizeof p);
        minX = std::min<double>(minX, p.x.value), maxX = std::max<double>(maxX, p.x.value);
        minY = std::min<double>(minY, p.y.value), maxY = std::max<double>(maxY, p.y.value);
      }
      r += 4 + 8 * size_t(count);
    }
    if (escapement == 0) {
      EXPECT_NEAR(maxY, 73, 2);
      EXPECT_GT(minX, 0);
    } else {
      EXPECT_NEAR(minX, -73, 2);
      EXPECT_LT(maxY - minY, 20);
    }
    SelectObject(t.dc, old);
    DeleteObject(f);
  }
}

}  // namespace
