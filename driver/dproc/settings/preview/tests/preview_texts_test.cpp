// The preview's texts and its care for the settings: decimal sizes, the
// watermark placeholder, the caption lines, pending values, failures and
// out-of-range codes.
#include "preview/preview_internal.h"
#include "preview_fixture.h"
#include "records/by_feature/paper_list.h"

namespace preview_test {
namespace {

// The buffer is zeroed and holds 32 characters; size is what the formatter is told and must not
// exceed that.
std::u16string Fixed(int value, int divisor, int size = 32) {
  WCHAR text[32] = {};
  Preview_FormatFixed(value, divisor, text, size);
  return text;
}

TEST(PreviewFormat, DecimalTextWithoutTrailingZeros) {
  struct Case {
    int value, divisor, size;
    const char16_t* text;
  } cases[] = {{2100, 10, 32, u"210"},  {2105, 10, 32, u"210.5"}, {8500, 1000, 32, u"8.5"},
               {2970, 10, 32, u"297"},  {8270, 1000, 32, u"8.27"}, {5, 1, 32, u"5"},
               {1005, 100, 32, u"10.05"}, {3544, 1000, 32, u"3.544"}, {2105, 10, 3, u"21"}};
  for (const Case& c : cases) EXPECT_EQ(Fixed(c.value, c.divisor, c.size), c.text) << c.value << "/" << c.divisor;
  Preview_FormatFixed(2105, 10, nullptr, 0);  // computes only
}

// The escapement is in tenths of a degree, and a negative angle first gets a full turn: -45 + 360
// = 315, so 3150. The rows also fix the ends of the range: 360 stays 3600 instead of becoming 0,
// and 400 comes back as it is.
TEST(PreviewWatermark, EscapementAndTrigonometry) {
  struct Case {
    int degrees, tenths;
  } cases[] = {{-45, 3150}, {0, 0}, {360, 3600}, {90, 900}, {-360, 0}, {400, 400}};
  for (const Case& c : cases) EXPECT_EQ(preview::WatermarkEscapement(c.degrees), c.tenths) << c.degrees;
  // The arguments are tenths of a degree and the results thousandths. The values are not the exact
  // ones: the sine of 0 is 8 and the cosine of 0 is 999, and the test holds on to that. An angle
  // past 3600 wraps, so 3601 equals 1.
  EXPECT_EQ(preview::Sin1000(0), 8);
  EXPECT_EQ(preview::Cos1000(0), 999);
  EXPECT_EQ(preview::Sin1000(3601), preview::Sin1000(1));
  EXPECT_EQ(preview::Sin1000(900), 999);
}

class PreviewTexts : public Fixture {
 protected:
  // Picks the text calls out of a recording in drawing order; without a text to look for it
  // returns all of them.
  std::vector<vx::gdi::Call> Texts(const vx::gdi::Recorder& r, const std::u16string& only = {}) {
    std::vector<vx::gdi::Call> out;
    for (const auto& c : r.calls)
      if (c.op == "ExtTextOutW" && (only.empty() || c.text == only)) out.push_back(c);
    return out;
  }
};

TEST_F(PreviewTexts, WatermarkPlaceholderInEveryCellWithItsColourAndShift) {
  OEMDEV& s = Settings();
  s.bWmk = 1;
  s.bNup = 1;
  s.nNup = 2;  // 4-up: four cells
  s.WmkInfo.crColor = RGB(200, 100, 0);
  s.WmkInfo.nAngle = -45;
  // A background watermark is lightened by halving each channel and adding 125: 200, 100, 0 become
  // 225, 175, 125. With colour mode 1 the mark turns gray, and 119 is 30 % of 200 plus 59 % of
  // 100.
  struct Case {
    BYTE background, colorMode;
    COLORREF colour;
  } cases[] = {{0, 0, RGB(200, 100, 0)}, {1, 0, RGB(225, 175, 125)}, {0, 1, RGB(119, 119, 119)}};
  for (const Case& c : cases) {
    s.WmkInfo.bBkGrnd = c.background;
    s.nColorMode = c.colorMode;
    const auto marks = Texts(*Paint(), u"********");
    // One mark for each of the four cells; the loop after it then checks the colour of every one.
    ASSERT_EQ(marks.size(), 4u);
    for (const auto& m : marks) EXPECT_EQ(m.color, c.colour);
  }
  // A position from 34 moves the placeholder by a third of the cell.
  s.nColorMode = 0;
  // The last value that still leaves the mark centred, which makes this paint the reference for
  // the shifted one.
  s.WmkInfo.ptWmkPos.x = 33;
  const auto centred = Texts(*Paint(), u"********");
  s.WmkInfo.ptWmkPos.x = 34;
  // The vertical position counts upwards while the screen counts downwards, so a negative value
  // moves the mark down and the difference checked below is positive.
  s.WmkInfo.ptWmkPos.y = -34;
  const auto moved = Texts(*Paint(), u"********");
  Save("watermark_4up_shifted");
  ASSERT_EQ(centred.size(), moved.size());
  for (size_t i = 0; i < moved.size(); ++i) {
    // In the recorded call, args 0 and 1 are the text's place, 2 the options and 3 to 6 the clip
    // rectangle, here the cell. A cell 30 pixels wide expects a shift of 10.
    const LONG cellWidth = centred[i].args[5] - centred[i].args[3], cellHeight = centred[i].args[6] - centred[i].args[4];
    EXPECT_EQ(moved[i].args[0] - centred[i].args[0], cellWidth / 3);
    EXPECT_EQ(moved[i].args[1] - centred[i].args[1], cellHeight / 3);
    // The shifted text is still clipped to its own cell and cannot run into the neighbouring one.
    EXPECT_EQ(moved[i].args[2], ETO_CLIPPED);
  }
  s.bWmk = 0;
  EXPECT_TRUE(Texts(*Paint(), u"********").empty());
}

TEST_F(PreviewTexts, CaptionNamesThePapersTheirCustomSizesAndTheCopies) {
  OEMDEV& s = Settings();
  // A custom paper of the sheet at the model's minimum size, in inches.
  std::vector<PaperListEntry> customs(2);
  std::strcpy(customs[0].head.keyword, "Custom1");
  // Ten bytes are the four characters and the terminator.
  std::memcpy(customs[0].name, u"Mine", 10);
  customs[0].paperId = 513;
  customs[0].width = 900;
  customs[0].height = 1480;
  customs[0].extra = 1;
  // The work area keeps a raw pointer to this local list, hence the reset to null at the end of
  // the test.
  Work().customPapers = customs.data();
  Work().customPaperCount = 1;
  // The three lines are the paper, the output paper and the copies. Millimetre sizes are stored in
  // tenths, 2105 giving 210.5, and inches in hundredths, 850 giving 8.5. The minimum custom paper
  // is converted and rounded up: 900 / 254 = 3.5433 becomes 3.544, and 1480 / 254 = 5.8268 becomes
  // 5.827. Unknown papers leave their lines empty, but the line itself is still drawn.
  struct Case {
    const char* name;
    std::function<void(OEMDEV&, CmnDevCap&)> set;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"same_paper", [](OEMDEV& o, CmnDevCap&) { o.nCopies = 3; o.nOutPaperSize = 356; }, {u"A4", u"A4", u"x3"}},
      {"output_paper", [](OEMDEV& o, CmnDevCap&) { o.nOutPaperSize = 8; }, {u"A4", u"A3", u"x1"}},
      {"custom_mm",
       [](OEMDEV& o, CmnDevCap&) { o.nPaperSize = 256; o.sizInUserDefPaperMM = {2105, 2970}; },
       {u"Custom (210.5x297mm)", u"Custom (210.5x297mm)", u"x1"}},
      {"custom_inch",
       [](OEMDEV& o, CmnDevCap&) { o.nPaperSize = 256; o.byUnitInUserDefPaper = 1; o.sizInUserDefPaperIN = {850, 1100}; },
       {u"Custom (8.5x11\")", u"Custom (8.5x11\")", u"x1"}},
      {"custom_minimum_rounds_up",
       [](OEMDEV& o, CmnDevCap& c) { o.nPaperSize = 513; c.bPaperSizeFigureMFP = 1; },
       {u"Mine (3.544x5.827\")", u"Mine (3.544x5.827\")", u"x1"}},
      {"unknown_paper", [](OEMDEV& o, CmnDevCap&) { o.nPaperSize = 77; o.nOutPaperSize = 99; }, {u"", u"", u"x1"}},
  };
  const OEMDEV base = s;
  const CmnDevCap baseCap = *cap_;
  for (const Case& c : cases) {
    s = base;
    *cap_ = baseCap;
    c.set(s, *cap_);
    const auto texts = Texts(*Paint());
    std::vector<std::u16string> lines;
    for (const auto& t : texts) lines.push_back(t.text);
    EXPECT_EQ(lines, c.lines) << c.name;
    if (texts.size() == 3) {
      EXPECT_EQ(texts[0].args[0], 4);  // inner left + 2
      EXPECT_EQ(texts[0].args[1], 4);
      EXPECT_GT(texts[1].args[1], texts[0].args[1]);  // below the arrow
    }
    Save(std::string("caption_") + c.name);
  }
  // A name too long for a narrow picture ends in an ellipsis within it.
  s = base;
  s.nPaperSize = 513;
  std::memcpy(customs[0].name, u"A very long paper name here", 56);
  const auto texts = Texts(*Paint(RECT{0, 0, 90, 200}));
  ASSERT_GE(texts.size(), 1u);
  const std::u16string& first = texts[0].text;
  // Needed before the substr: with fewer than three characters the subtraction would wrap around
  // and substr would throw.
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first.substr(first.size() - 3), u"...");
  SIZE extent{};
  GetTextExtentPoint32W(target_, first.c_str(), int(first.size()), &extent);
  Save("caption_ellipsis");
  Work().customPapers = nullptr;
  Work().customPaperCount = 0;
}

TEST_F(PreviewTexts, PendingValuesShowForOnePaintAndLeaveTheSettingsAsTheyWere) {
  OEMDEV& s = Settings();
  // An override is a flag with the raw bytes of the pending value. The settings keep portrait, so
  // a landscape sheet can only come from here.
  PreviewOverrideEntry& o = Work().previewOverrides.entries[kOvrOrientation];
  o.bSet = 1;
  o.abValue[0] = 2;
  PreviewOverrideEntry& size = Work().previewOverrides.entries[kOvrInUserSizeMM];
  size.bSet = 1;
  const OemSize16 pending{1000, 2000};
  // The size goes in as bytes because the entry holds a plain byte array for values of any type.
  std::memcpy(size.abValue, &pending, sizeof pending);
  const OEMDEV before = s;
  auto list = DrawList(*Paint());
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].id, 215);  // the previous orientation: landscape
  EXPECT_EQ(std::memcmp(&before, &s, sizeof before), 0);
  // With the flags cleared the portrait sheet 213 returns, which shows that the paint before left
  // nothing behind.
  o.bSet = 0;
  size.bSet = 0;
  list = DrawList(*Paint());
  EXPECT_EQ(list[0].id, 213);

  // Without a memory DC nothing is drawn and the settings still come back.
  o.bSet = 1;
  const RECT rect{0, 0, kWidth, kHeight};
  // The made-up handle names no DC. The override is set again so that settings left changed by the
  // failed paint would show in the comparison.
  Preview_DrawPage(reinterpret_cast<HDC>(uintptr_t(0x7777)), &rect, &page_, FALSE);
  EXPECT_EQ(std::memcmp(&before, &s, sizeof before), 0);
  o.bSet = 0;
}

// Watermark, duplex, staple and two-colour printing are switched on together so that one paint
// runs through many of the drawing steps. The first paint is not counted, as it creates objects
// that are meant to stay; after the second the count must be exactly the same.
TEST_F(PreviewTexts, NoGdiObjectOutlivesAPaint) {
  OEMDEV& s = Settings();
  s.bWmk = 1;
  s.nDuplex = 2;
  s.bStaple = 1;
  s.nStapleMode = 1;
  s.nColorMode = 2;
  Paint();  // the stock objects and the font face exist from now on
  const size_t live = vx::gdi::LiveObjectCount();
  Paint();
  EXPECT_EQ(vx::gdi::LiveObjectCount(), live);
}

TEST_F(PreviewTexts, CodesOutOfRangeOrAnImageModuleWithoutThePicturesDrawWhatTheyCan) {
  OEMDEV& s = Settings();
  s.bNup = 1;
  s.nNup = 200;
  s.nPageLayout = 99;
  s.nColorMode = 2;
  s.nSelectTwoColors = 50;
  s.nBinding = 99;
  s.bStaple = 1;
  s.nStapleMode = 99;
  s.bPunch = 1;
  s.nPunchNum = 99;
  s.nBookletOrder = 99;
  s.nDuplex = 2;
  s.nLayoutMode = 77;
  s.bLayout = 1;
  s.bOverlay = 1;
  s.nOverlay_Switch_op = 200;
  const OEMDEV before = s;
  auto list = DrawList(*Paint());
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].id, 213);
  // Every picture must be one of these ids, so a bad code may drop a picture or fall back to a
  // plain one, but may not lead to the id of some other bitmap.
  for (const Blit& b : list) EXPECT_TRUE(b.id == 213 || b.id == 217 || b.id == 307 || b.id == 331 || b.id == 332) << b;
  EXPECT_EQ(std::memcmp(&before, &s, sizeof before), 0);

  // The dialog module carries none of the pictures.
  s.nDuplex = 3;
  s.bWmk = 1;
  HMODULE dialogs = LoadLibraryW(u"VORDEX_S.DLL");
  ASSERT_NE(dialogs, nullptr);
  Module_SetImageResModule(dialogs);
  auto recorder = Paint();
  EXPECT_TRUE(DrawList(*recorder).empty());
  // The caption needs no bitmap, so its copies line appears even when no picture can be loaded.
  EXPECT_FALSE(Texts(*recorder, u"x1").empty());
  // The image module goes back before the dialog module is freed, so that the module setting never
  // holds a freed handle.
  Module_SetImageResModule(images_);
  FreeLibrary(dialogs);
}

}  // namespace
}  // namespace preview_test
