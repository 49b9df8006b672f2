// The watermark drawing description, its preview and the integer tables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "temp_sysroot.h"
#include "vx/gdi_surface.h"
#include "watermark_draw/watermark_draw.h"
#include "windows.h"

namespace {

// Builds a record from zeroed memory, so the position, repeat and transparency stay 0 unless a
// test sets them. Text is copied as 16-bit units with its terminator: "DRAFT" takes 6 units, 12
// bytes. Colour is red and the frame kind 1, which the colour counts further down rely on.
WatermarkRecord Record(const char16_t* text, const char16_t* face, SHORT style, WORD size, SHORT angle) {
  WatermarkRecord r{};
  std::u16string t(text), f(face);
  std::memcpy(r.szWmkStr, t.c_str(), (std::min<size_t>(t.size(), 128) + 1) * 2);
  std::memcpy(r.szFontName, f.c_str(), (std::min<size_t>(f.size(), 31) + 1) * 2);
  r.nStyle = style;
  r.wSize = size;
  r.nAngle = angle;
  r.crColor = RGB(255, 0, 0);
  r.wFrame = 1;
  return r;
}

std::u16string Face(const LOGFONTW& lf) { return lf.lfFaceName; }

// Entry n holds the value for n/10 + 0.5 degrees in thousandths, cut towards zero. Entry 0 is
// therefore sin 0.5° = 0.0087, stored as 8, and entry 1795 stands for 180°, where the sine is 0.
// The peaks are 999, not 1000.
TEST(WatermarkTables, TenthDegreeTablesKeepTheirHalfDegreeOffset) {
  struct Case {
    uint16_t tenths;
    int16_t sine, cosine;
  } cases[] = {
      {0, 8, 999},        // half a degree: not 0 and 1000
      {3601, 10, 999},    // reduced modulo 3600: entry 1
      {1795, 0, -999},    // the sine reaches 0 here
      {895, 999, 0},      // and the cosine here
      {3600, 8, 999},     // the last entry is the first again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trig_SinTenths(c.tenths), c.sine) << c.tenths;
    EXPECT_EQ(Trig_CosTenths(c.tenths), c.cosine) << c.tenths;
  }
}

TEST(WatermarkTables, RotationByWholeDegrees) {
  struct Case {
    int angle, x, y, wantX, wantY;
  } cases[] = {
      {0, 600, 300, 600, 300},
      {90, 600, 300, 500, 200},     // (cx + 100, cy) turns to (cx, cy - 100)
      {-90, 600, 300, 500, 400},
      {180, 600, 300, 400, 300},
      {-500, 600, 300, 424, 364},   // as -140: stored angles outside -180..180 stay in the tables
      {270, 600, 300, 500, 400},
  };
  // Positive angles turn counterclockwise on a y-down surface. For -500, taken as -140, the offset
  // (100, 0) becomes about (-76, +64) after cutting, which gives (424, 364) around the centre
  // (500, 300).
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    WMark_RotatePoint(500, 300, c.angle, c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.wantX) << c.angle;
    EXPECT_EQ(y, c.wantY) << c.angle;
  }
}

TEST(WatermarkDescription, PageGeometryInThreeUnits) {
  WatermarkDrawInfo* info = WMark_AllocDrawInfo();
  ASSERT_NE(info, nullptr);
  // The size is in tenths of a millimetre. 2100 is 826.77 hundredths of an inch and is rounded to
  // 827, whereas the height of 2970 is 841.89 points and comes out as 841.
  WMark_SetPageGeometry(info, FALSE, SIZE{2100, 2970});
  EXPECT_EQ(info->rcPageMm10.right, 2100);
  EXPECT_EQ(info->rcPageMm10.bottom, 2970);
  EXPECT_EQ(info->rcPageIn100.right, 827);
  EXPECT_EQ(info->rcPageIn100.bottom, 1169);
  EXPECT_EQ(info->rcPagePt.right, 595);
  EXPECT_EQ(info->rcPagePt.bottom, 841);
  // The TRUE flag swaps width and height in all three rectangles; the size passed in stays
  // portrait.
  WMark_SetPageGeometry(info, TRUE, SIZE{2100, 2970});
  EXPECT_EQ(info->rcPageMm10.right, 2970);
  EXPECT_EQ(info->rcPageIn100.right, 1169);
  EXPECT_EQ(info->rcPagePt.bottom, 595);
  WMark_SetPageGeometry(nullptr, TRUE, SIZE{1, 1});  // nothing without a description
  // The description comes from WMark_AllocDrawInfo and the caller releases it with LocalFree.
  LocalFree(info);
}

TEST(WatermarkDescription, FromARecord) {
  vx::test::TempSysRoot root;
  WatermarkDrawInfo info{};
  LOGFONTW gui{};
  // The stock GUI font serves as the reference for faces that are not found, because those keep
  // its character set and pitch.
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  struct Case {
    const char16_t* face;
    const char16_t* wantFace;
    bool known;
  } faces[] = {
      {u"Courier", u"Courier New", true},
      {u"courier", u"courier", false},  // the substitution counts case
      {u"Arial", u"Arial", true},
      {u"No Such Face", u"No Such Face", false},
  };
  for (const Case& c : faces) {
    WatermarkRecord r = Record(u"DRAFT", c.face, 3, 72, -45);
    WMark_ToDrawInfo(&info, &r);
    EXPECT_EQ(Face(info.lfFont), c.wantFace);
    EXPECT_EQ(info.lfFont.lfHeight, 72);
    // The record holds whole degrees and LOGFONT wants tenths, so -45 becomes -450.
    EXPECT_EQ(info.lfFont.lfEscapement, -450);
    EXPECT_EQ(info.lfFont.lfWeight, FW_BOLD);
    EXPECT_EQ(info.lfFont.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    if (!c.known) {
      // Over the default GUI font's other fields.
      EXPECT_EQ(info.lfFont.lfCharSet, gui.lfCharSet);
      EXPECT_EQ(info.lfFont.lfPitchAndFamily, gui.lfPitchAndFamily);
    }
  }
  // The description is reused after the bold cases above, so FW_NORMAL below also shows that style
  // 2 clears an earlier bold. Of the 100 characters, 63 fit before the terminator.
  WatermarkRecord r = Record(std::u16string(100, u'x').c_str(), u"Arial", 2, 10, 0);
  r.ptWmkPos = {-20, 35};
  r.wFrame = 3;
  r.crColor = 0xFF0A141E;
  WMark_ToDrawInfo(&info, &r);
  EXPECT_EQ(std::u16string(info.szText), std::u16string(63, u'x'));
  EXPECT_EQ(info.lfFont.lfItalic, 1);
  EXPECT_EQ(info.lfFont.lfWeight, FW_NORMAL);
  EXPECT_EQ(info.crColor, 0xFF0A141Eu);
  EXPECT_EQ(info.nPosX, -20);
  EXPECT_EQ(info.nPosY, 35);
  EXPECT_EQ(info.nFrame, 3);
  // Styles outside 1..4 change nothing.
  for (int style : {0, 5, -1}) {
    WMark_SetStyle(&info, style);
    EXPECT_EQ(info.lfFont.lfItalic, 1);
    EXPECT_EQ(info.lfFont.lfWeight, FW_NORMAL);
  }
  WMark_SetStyle(&info, 4);
  EXPECT_EQ(info.lfFont.lfWeight, FW_BOLD);
}

TEST(WatermarkPreview, PageFitAndColours) {
  WatermarkDrawInfo info{};
  info.rcPageMm10 = {0, 0, 2100, 2970};
  // The page gets 80 percent of the limiting side: 80 of 100 in height, then 80 * 2100 / 2970 = 56
  // in width. Centring leaves (200 - 56) / 2 = 72 on the left and 10 on top.
  const RECT page = WMark_FitPreviewPage(&info, RECT{0, 0, 200, 100});
  EXPECT_EQ(page.left, 72);
  EXPECT_EQ(page.top, 10);
  EXPECT_EQ(page.right - page.left, 56);
  EXPECT_EQ(page.bottom - page.top, 80);
  info.rcPageMm10 = {0, 0, 2970, 2100};  // landscape: the width limits
  const RECT wide = WMark_FitPreviewPage(&info, RECT{0, 0, 200, 200});
  EXPECT_EQ(wide.right - wide.left, 160);
  info.rcPageMm10 = {0, 0, 0, 2970};  // no page: nothing to fit
  const RECT none = WMark_FitPreviewPage(&info, RECT{0, 0, 200, 100});
  EXPECT_EQ(none.right - none.left, 0);

  struct Case {
    DWORD color;
    bool transparent, mono;
    COLORREF want;
  } colours[] = {
      {RGB(255, 0, 0), true, false, RGB(252, 125, 125)},
      {RGB(255, 0, 0), false, true, RGB(76, 76, 76)},
      {0xFF00FF00, false, false, RGB(0, 255, 0)},  // a chosen colour's high byte is not drawn
      {RGB(255, 0, 0), true, true, RGB(163, 163, 163)}  // lightened first,
  };
  // Lightening halves a channel and adds 125, so 255 gives 252 and 0 gives 125. Grey weighs red by
  // about 0.3: 255 gives 76, and (252, 125, 125) gives 163.
  for (const Case& c : colours) EXPECT_EQ(WMark_PreviewColor(c.color, c.transparent, c.mono), c.want) << c.color;
}

class PreviewPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC, since a new memory DC holds a monochrome bitmap and
    // would yield another one, losing the colours that are counted.
    bmp_ = CreateCompatibleBitmap(screen, 200, 240);
    old_ = SelectObject(dc_, bmp_);
    ReleaseDC(nullptr, screen);
    WMark_SetPageGeometry(&info_, FALSE, SIZE{2100, 2970});
  }
  void TearDown() override {
    // The bitmap has to be selected out before it is deleted, because GDI does not delete a bitmap
    // still selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  // Pixels of `colour` inside and outside the previewed page.
  std::pair<int, int> Count(COLORREF colour) {
    vx::gdi::Image image;
    EXPECT_TRUE(vx::gdi::SnapshotDC(dc_, image));
    int in = 0, out = 0;
    // The page rectangle is the one the last paint used, so Count is meaningful only after
    // WMark_PaintPreview.
    const RECT& p = info_.rcPreview;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint32_t px = image.pixels[size_t(y) * image.width + x];
        // Snapshot pixels carry red in bits 16 to 23, the reverse of COLORREF, hence the rebuild
        // through RGB. Only exact matches count, so blended edge pixels are left out, and a match
        // on the page's left or top border line counts as outside.
        if (RGB(px >> 16 & 0xFF, px >> 8 & 0xFF, px & 0xFF) != colour) continue;
        (x > p.left && x < p.right && y > p.top && y < p.bottom ? in : out)++;
      }
    return {in, out};
  }
  vx::test::TempSysRoot root_;
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  WatermarkDrawInfo info_{};
  OEMDEV settings_{};
};

TEST_F(PreviewPaint, OnceRepeatedFramedAndTransparent) {
  struct Case {
    const char* what;
    int frame, angle;
    BYTE repeat, transparent, mono;
    COLORREF colour;
  } cases[] = {
      {"plain", 1, 0, 0, 0, 0, RGB(255, 0, 0)},
      {"circle at 45", 2, 45, 0, 0, 0, RGB(255, 0, 0)},
      {"tiled square", 3, 30, 1, 0, 0, RGB(255, 0, 0)},
      {"tiled once more", 1, 0, 1, 0, 0, RGB(255, 0, 0)},
      {"transparent", 1, 0, 0, 1, 0, RGB(252, 125, 125)},
      {"black and white", 1, 0, 0, 0, 1, RGB(76, 76, 76)},
  };
  for (const Case& c : cases) {
    // Repeated stamps use size 24 so that many tiles fit on the small page; single ones use 72 to
    // leave enough pixels to count.
    WatermarkRecord r = Record(u"CONFIDENTIAL", u"Arial", 3, c.repeat ? 24 : 72, static_cast<SHORT>(c.angle));
    r.wFrame = static_cast<WORD>(c.frame);
    r.bMultiStamp = c.repeat;
    r.bBkGrnd = c.transparent;
    // The paint takes both the description and the settings, so the record goes into each. The
    // repeat flag is read from the settings: changing it there alone, as done below, alters the
    // picture.
    std::memcpy(&settings_.WmkInfo, &r, sizeof r);
    settings_.nColorMode = c.mono ? 1 : 2;
    WMark_ToDrawInfo(&info_, &r);
    WMark_PaintPreview(&info_, dc_, RECT{0, 0, 200, 240}, &settings_);
    std::filesystem::create_directories("pictures");
    vx::gdi::Image image;
    // The picture is written for viewing only; no expectation depends on it.
    if (vx::gdi::SnapshotDC(dc_, image)) vx::gdi::WritePng(image, std::string("pictures/watermark_") + c.what + ".png");
    auto [in, out] = Count(c.colour);
    EXPECT_GT(in, 20) << c.what;
    EXPECT_EQ(out, 0) << c.what;  // clipped to the page
    if (c.repeat) {
      // The same stamp drawn once covers a fraction of the tiles.
      settings_.WmkInfo.bMultiStamp = 0;
      WMark_PaintPreview(&info_, dc_, RECT{0, 0, 200, 240}, &settings_);
      // This also needs the second paint to erase the first one's tiles, as leftovers would keep
      // the count high. With 400 pixels tiled, the single stamp must stay below 100.
      EXPECT_GT(in, 4 * Count(c.colour).first) << c.what;
    }
  }
}

TEST_F(PreviewPaint, ImportedRecordOutsideItsRangesStaysInItsTables) {
  // A record as an application's DEVMODE may carry it: texts without their
  // terminators, an angle beyond -180..180, size 0 and unknown kinds.
  WatermarkRecord r;
  // Every 16-bit unit becomes 0x4141, so neither text has a terminator and fields not set below
  // hold large values.
  std::memset(&r, 'A', sizeof r);
  r.nAngle = -500;
  r.wSize = 0;
  r.nStyle = 77;
  r.wFrame = 2;
  r.bMultiStamp = 1;
  r.ptWmkPos = {1000, -1000};
  std::memcpy(&settings_.WmkInfo, &r, sizeof r);
  WMark_ToDrawInfo(&info_, &r);
  const size_t objects = vx::gdi::LiveObjectCount();  // the stock GUI font made by now
  // Both texts are cut to their field less one unit, 63 and 31 characters, and terminated there.
  EXPECT_EQ(std::u16string(info_.szText).size(), 63u);
  EXPECT_EQ(std::u16string(info_.lfFont.lfFaceName).size(), 31u);
  WMark_PaintPreview(&info_, dc_, RECT{0, 0, 200, 240}, &settings_);
  // The second pass takes the opposite extreme, one stamp far larger than the preview, against
  // size 0 with repetition before.
  r.wSize = 600;
  r.bMultiStamp = 0;
  std::memcpy(&settings_.WmkInfo, &r, sizeof r);
  WMark_ToDrawInfo(&info_, &r);
  WMark_PaintPreview(&info_, dc_, RECT{0, 0, 200, 240}, &settings_);
  // An unchanged count after both paints means that each one deleted the GDI objects it created.
  EXPECT_EQ(vx::gdi::LiveObjectCount(), objects);  // nothing left behind
}

}  // namespace
