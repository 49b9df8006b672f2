// The tab picture as recorded drawing calls: tab length and scale, the
// outline, the caption lines' places, cut and colour, the caption font,
// and the inputs that leave nothing to draw.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "per_page/tab_preview.h"
#include "records/oemdev.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"

namespace {

// Drives the tab preview and checks it through recorded GDI calls, so points, colours and text
// origins are compared as numbers and not as pixels. Entry builds a caption record, Canvas
// supplies a white bitmap whose DC records what is drawn on it, and TabPaper_DrawPreview draws
// there and moves the passed area to the picture's origin. The expected coordinates are worked out
// again from TabPreview_Scale with the same tab length, box height and font size. The area has to
// be set afresh before another draw, because the last one changed it.
constexpr uint64_t kA4Tab = 2230ull | (2970ull << 32);
// The good paper that the failing cases vary: the fourth value is the tab count, and 34, 34, 10
// are the spaces. At a paper length of 2970 the tab length comes to 437, in tenths of a
// millimetre.
constexpr TabPaper kFiveTabs{9, {2100, 2970}, 1860, 5, 34, 34, 10, 0};

// Owns both GDI handles and frees them in the destructor, so a copy would free them twice. The
// white fill happens before recording starts and so stays out of the recorded calls.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  std::shared_ptr<vx::gdi::Recorder> rec;
  Canvas(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    // A new memory DC holds a one-pixel monochrome bitmap; without this selection there would be
    // no surface of the wanted size to draw on.
    SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    rec = vx::gdi::StartRecording(dc);
  }
  ~Canvas() {
    // The DC goes first, because a bitmap cannot be deleted while it is still selected into a DC.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Keeps the order of drawing, so index 0 is the first call of that kind. An operation that was
  // not recorded gives an empty vector, which the tests use as proof that nothing was drawn.
  std::vector<vx::gdi::Call> Calls(const std::string &op) const {
    std::vector<vx::gdi::Call> out;
    for (const auto &c : rec->calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
};

// The record starts zeroed, so a caption shorter than kTabTextChars is terminated by the zeros
// behind it; a longer one is cut at that count.
PerPageEntry Entry(const std::u16string &caption, DWORD orient, DWORD v, DWORD h) {
  PerPageEntry e{};
  std::memcpy(e.tabText.szText, caption.data(), std::min(caption.size(), kTabTextChars) * sizeof(WCHAR));
  e.tabText.nOrient = orient;
  e.tabText.nPositionV = v;
  e.tabText.nPositionH = h;
  std::memcpy(e.tabText.szFontName, u"Arial", sizeof u"Arial");
  e.tabText.dwSize = 12;
  return e;
}

TEST(TabPreview, LengthAndScale) {
  EXPECT_EQ(TabPreview_TabLength(kFiveTabs, 2970), 437);
  // Every scale fits its box and a step larger would not.
  for (int tabLen : {437, 378, 1000})
    for (int h : {120, 300, 480}) {
      const TabPreviewScale s = TabPreview_Scale(tabLen, h, 12);
      ASSERT_TRUE(s.ok) << tabLen << " " << h;
      EXPECT_LE(s.th + 2 * s.a + 2 * s.b, h);
      // Integer bounds: for a box of 300 the height must be above 210 and at most 270, which
      // catches a search that stops too early.
      EXPECT_GT(s.th, h * 70 / 100) << tabLen << " " << h;
      EXPECT_LE(s.th, h * 9 / 10);
      // The sheet strip is 3 mm wide, the tab protrudes 12.7 mm.
      EXPECT_NEAR(s.w1 - s.w2, s.th * 30.0 / tabLen, 1.5);
      // Lengths are tenths of a millimetre, so th / tabLen is pixels per tenth. With th 240 and
      // tabLen 437 the expected value is 240 * 127 / 437, about 69.7; the tolerance absorbs
      // rounding to whole pixels.
      EXPECT_NEAR(s.w2, s.th * 127.0 / tabLen, 1.0);
    }
  // A 20 mm tab is drawn in about the share 200/378 of a 37.8 mm one.
  const TabPreviewScale full = TabPreview_Scale(378, 300, 12), short20 = TabPreview_Scale(200, 300, 12);
  ASSERT_TRUE(short20.ok);
  // With full.th between 211 and 270, as the loop above demands, the expected height lies between
  // 111 and 142.
  EXPECT_NEAR(short20.th, full.th * 200 / 378, 2);
  // Nothing to scale, and a box of one pixel still ends the search.
  EXPECT_FALSE(TabPreview_Scale(0, 300, 12).ok);
  EXPECT_FALSE(TabPreview_Scale(-5, 300, 12).ok);
  EXPECT_FALSE(TabPreview_Scale(437, 0, 12).ok);
  // The result is not checked: returning at all is the test, since an endless search would hang
  // here.
  TabPreview_Scale(437, 1, 12);
}

// Each case spoils one input and keeps the others good, so an empty recording can be put down to
// that input.
TEST(TabPreview, NothingToDrawLeavesTheAreaAlone) {
  struct Case {
    const char *name;
    TabPaper paper;
    // Width sits in the low 32 bits and length in the high 32 bits, so a plain 2230 is a paper
    // with length 0.
    uint64_t size;
    DWORD points;
  } cases[] = {
      {"no font size", kFiveTabs, kA4Tab, 0},
      {"no paper length", kFiveTabs, 2230, 12},
      {"no tabs", TabPaper{9, {2100, 2970}, 1860, 0, 34, 34, 10, 0}, kA4Tab, 12},
      {"spaces longer than the paper", TabPaper{9, {2100, 2970}, 1860, 5, 150, 150, 20, 0}, kA4Tab, 12},
  };
  for (const Case &c : cases) {
    Canvas canvas(200, 300);
    PerPageEntry e = Entry(u"AB", 0, 0, 0);
    e.tabText.dwSize = c.points;
    RECT area{0, 0, 200, 300};
    TabPaper_DrawPreview(canvas.dc, nullptr, &e.tabText, &c.paper, &e, &area, c.size);
    EXPECT_TRUE(canvas.Calls("Polygon").empty()) << c.name;
    EXPECT_TRUE(canvas.Calls("ExtTextOutW").empty()) << c.name;
    // A drawn picture moves left and top to its origin, so values still at 0 show that the routine
    // gave up before placing anything.
    EXPECT_EQ(area.left, 0) << c.name;
    EXPECT_EQ(area.top, 0) << c.name;
  }
}

TEST(TabPreview, OutlineAndCaptionPlaces) {
  Canvas canvas(200, 300);
  // The trailing line break must not produce a third, empty line: two text calls are expected
  // below.
  const PerPageEntry e = Entry(u"AB\r\nCD\r\n", 0, 0, 2);
  RECT area{0, 0, 200, 300};
  TabPaper_DrawPreview(canvas.dc, nullptr, &e.tabText, &kFiveTabs, &e, &area, kA4Tab);
  const TabPreviewScale s = TabPreview_Scale(437, 300, 12);
  // A third of the spare width goes to the left of the picture and half of the spare height above
  // it, both in integer division. With w1 at 86, L0 is (200 - 86) / 3 = 38.
  const int d = s.w1 - s.w2, L0 = (200 - s.w1) / 3, T0 = (300 - s.th - 2 * s.a - 2 * s.b) / 2;
  EXPECT_EQ(area.left, L0);
  EXPECT_EQ(area.top, T0);
  const auto polygons = canvas.Calls("Polygon");
  // ASSERT and not EXPECT, because the code below indexes the vector and must not run when it is
  // empty.
  ASSERT_EQ(polygons.size(), 1u);
  const int bottom = T0 + s.th + 2 * s.a + 2 * s.b;
  // Eight x, y pairs, starting at the strip's top left corner and going down, across the bottom
  // and back up the tab side. The slanted corners are the steps where x and y change together.
  const std::vector<LONG> outline{L0, T0, L0, bottom, L0 + d, bottom, L0 + d, bottom - s.b,
                                  L0 + d + s.w2, bottom - s.b - s.a, L0 + d + s.w2, bottom - s.b - s.a - s.th,
                                  L0 + d, T0 + s.b, L0 + d, T0};
  EXPECT_EQ(polygons[0].args, outline);
  // The tab's own edges in black, the strip's edges in the tab colour.
  const auto lines = canvas.Calls("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].color, 0u);
  // Skipping four values drops the first two points, the strip's left edge, and leaves the six
  // points from the strip's bottom right corner to its top right one.
  EXPECT_EQ(lines[0].args, std::vector<LONG>(outline.begin() + 4, outline.end()));
  // A COLORREF is stored as blue, green, red from the high byte down, so this is red F2, green D7,
  // blue A6.
  EXPECT_EQ(lines[1].color, 0xA6D7F2u);
  // Two lines from the right edge, the first rightmost, both at the top.
  const auto texts = canvas.Calls("ExtTextOutW");
  ASSERT_EQ(texts.size(), 2u);
  const LONG right = L0 + d + s.w2, top = bottom - s.b - s.a - s.th;
  EXPECT_EQ(texts[0].text, u"AB");
  EXPECT_EQ(texts[0].args[0], right);
  EXPECT_EQ(texts[0].args[1], top + s.a);
  EXPECT_EQ(texts[1].text, u"CD");
  EXPECT_EQ(texts[1].args[0], right - s.fontHeight);
  // The clip of the tab's outer part stays on the DC.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn needs an existing region to fill, hence the dummy one. It returns 1 when the DC has
  // a clip region and 0 when it has none.
  EXPECT_EQ(GetClipRgn(canvas.dc, clip), 1);
  EXPECT_TRUE(PtInRegion(clip, L0 + d + s.w2 / 2, top + s.th / 2));
  EXPECT_FALSE(PtInRegion(clip, L0 + 1, T0 + 1));
  DeleteObject(clip);
  // Does nothing when the folder exists, so repeated runs just write the picture again. The path
  // is relative to the working directory.
  std::filesystem::create_directories("pictures");
  EXPECT_TRUE(vx::gdi::WritePng(canvas.bitmap, "pictures/tab_preview.png"));
}

TEST(TabPreview, LinePlacementsByOrientationAndPosition) {
  // x of the two lines relative to the text box, y and which placements.
  struct Case {
    // Orientation 1 stacks lines from left to right, the others from right to left. For v and h, 0
    // is top or left, 2 is bottom or right, and 1 is the centre.
    DWORD orient, v, h;
  } cases[] = {{1, 0, 0}, {1, 2, 2}, {1, 1, 1}, {0, 0, 0}, {2, 2, 2}, {0, 1, 1}};
  for (const Case &c : cases) {
    Canvas canvas(200, 300);
    const PerPageEntry e = Entry(u"AB\r\nCD", c.orient, c.v, c.h);
    RECT area{0, 0, 200, 300};
    TabPaper_DrawPreview(canvas.dc, nullptr, &e.tabText, &kFiveTabs, &e, &area, kA4Tab);
    const TabPreviewScale s = TabPreview_Scale(437, 300, 12);
    const int d = s.w1 - s.w2;
    // Read after the draw, when area already holds the picture's origin and no longer 0, 0.
    const LONG left = area.left + d, right = left + s.w2;
    const LONG bottom = area.top + s.th + 2 * s.a + 2 * s.b, rb = bottom - s.b - s.a, rt = rb - s.th;
    const LONG cx = left + (right - left) / 2, cy = rt + (rb - rt) / 2, fh = s.fontHeight;
    LONG x0 = 0, x1 = 0;
    if (c.orient == 1) {
      // The two lines form a block 2 * fh wide. Centred at cx 100 with fh 12 they start at 88 and
      // 100.
      if (c.h == 0) x0 = left, x1 = left + fh;
      else if (c.h == 2) x0 = right - 2 * fh, x1 = right - fh;
      else x0 = cx - fh, x1 = cx;
    } else {
      // Here x is the right side of a line's column, so the first line starts one fh further right
      // than in the other direction: with cx 100 and fh 12, 112 and then 100.
      if (c.h == 0) x0 = left + 2 * fh, x1 = left + fh;
      else if (c.h == 2) x0 = right, x1 = right - fh;
      else x0 = cx + fh, x1 = cx;
    }
    const LONG y = c.v == 0 ? rt + s.a : c.v == 2 ? rb - s.a : cy;
    const auto texts = canvas.Calls("ExtTextOutW");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].args[0], x0) << c.orient << c.v << c.h;
    EXPECT_EQ(texts[1].args[0], x1) << c.orient << c.v << c.h;
    EXPECT_EQ(texts[0].args[1], y) << c.orient << c.v << c.h;
    // Each line is clipped to the tab's straight part.
    EXPECT_EQ(std::vector<LONG>(texts[0].args.begin() + 3, texts[0].args.end()),
              (std::vector<LONG>{left, rt, right, rb}));
  }
}

TEST(TabPreview, LongLinesAreCutAndEmptyCaptionsSetNoClip) {
  Canvas canvas(200, 300);
  const std::u16string eighty(80, u'x');
  PerPageEntry e = Entry(eighty, 0, 1, 1);
  RECT area{0, 0, 200, 300};
  TabPaper_DrawPreview(canvas.dc, nullptr, &e.tabText, &kFiveTabs, &e, &area, kA4Tab);
  const auto texts = canvas.Calls("ExtTextOutW");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, std::u16string(64, u'x'));

  // A caption field without its terminator is read within the field.
  Canvas full(200, 300);
  for (WCHAR &c : e.tabText.szText) c = u'y';
  // The draw above moved this rectangle, so it is reset to the full canvas before it is used
  // again.
  area = RECT{0, 0, 200, 300};
  TabPaper_DrawPreview(full.dc, nullptr, &e.tabText, &kFiveTabs, &e, &area, kA4Tab);
  ASSERT_EQ(full.Calls("ExtTextOutW").size(), 1u);
  EXPECT_EQ(full.Calls("ExtTextOutW")[0].text.size(), 64u);

  Canvas empty(200, 300);
  const PerPageEntry none = Entry(u"", 0, 1, 1);
  area = RECT{0, 0, 200, 300};
  TabPaper_DrawPreview(empty.dc, nullptr, &none.tabText, &kFiveTabs, &none, &area, kA4Tab);
  EXPECT_EQ(empty.Calls("Polygon").size(), 1u);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // The outline is still drawn for an empty caption, but 0 here means that no clip region was set
  // on the DC.
  EXPECT_EQ(GetClipRgn(empty.dc, clip), 0);
  DeleteObject(clip);
}

// Style is a set of bits: 1 is bold, 2 is italic, 3 is both. Escapement counts tenths of a degree,
// so 2700 is 270 degrees and 900 is 90.
TEST(TabPreview, CaptionFont) {
  struct Case {
    DWORD orient, style;
    LONG escapement, weight;
    BYTE italic;
  } cases[] = {{0, 0, 2700, FW_NORMAL, 0}, {1, 1, 900, FW_BOLD, 0}, {2, 2, 2700, FW_NORMAL, 1}, {1, 3, 900, FW_BOLD, 1}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Case &c : cases) {
    PerPageEntry e = Entry(u"", c.orient, 0, 0);
    e.tabText.nStyle = c.style;
    // Left uninitialised on purpose of the check: the fields compared below hold sensible values
    // just when the routine sets them itself.
    LOGFONTW lf;
    TabText_MakeLogFont(dc, &e.tabText, &lf, -40);
    EXPECT_EQ(lf.lfHeight, -40);
    EXPECT_EQ(lf.lfEscapement, c.escapement);
    EXPECT_EQ(lf.lfOrientation, c.escapement);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
  }
  // Vertical writing: the at sign and the first 30 characters of a
  // 31-character name.
  PerPageEntry e = Entry(u"", 2, 0, 0);
  // lfFaceName holds 32 characters with the terminator. The at sign plus all 31 letters would
  // leave no room for it, so the last letter is dropped; without the at sign the whole name fits.
  const std::u16string name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde";
  std::memcpy(e.tabText.szFontName, name.data(), name.size() * sizeof(WCHAR));
  LOGFONTW lf;
  TabText_MakeLogFont(dc, &e.tabText, &lf, 10);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"@" + name.substr(0, 30));
  e.tabText.nOrient = 0;
  TabText_MakeLogFont(dc, &e.tabText, &lf, 10);
  EXPECT_EQ(std::u16string(lf.lfFaceName), name);
  DeleteDC(dc);
}

TEST(TabPreview, GreyscaleJobsDrawTheCaptionGrey) {
  vx::test::SampleModel sample;
  vx::test::SampleSheet sheet;
  ASSERT_TRUE(sample.Select());
  ASSERT_TRUE(sheet.Init(sample.printer, false));
  // Mode 1 is the greyscale job and mode 0 the colour one; the same red caption is drawn in both.
  for (BYTE mode : {BYTE(0), BYTE(1)}) {
    Sheet_GetPrivateDevMode(&sheet.context)->nColorMode = mode;
    Canvas canvas(200, 300);
    PerPageEntry e = Entry(u"AB", 0, 1, 1);
    e.tabText.TextColor = 0x0000FF;
    RECT area{0, 0, 200, 300};
    TabPaper_DrawPreview(canvas.dc, &sheet.context, &e.tabText, &kFiveTabs, &e, &area, kA4Tab);
    ASSERT_EQ(canvas.Calls("ExtTextOutW").size(), 1u);
    // 0x0000FF is pure red. Its usual luminance weight of about 0.30 gives 0.30 * 255, about 76,
    // which is 0x4C in all three channels.
    EXPECT_EQ(canvas.Calls("ExtTextOutW")[0].color, mode == 1 ? 0x4C4C4Cu : 0x0000FFu);
    // The DC's colours come back.
    EXPECT_EQ(GetTextColor(canvas.dc), 0u);
  }
}

}  // namespace
