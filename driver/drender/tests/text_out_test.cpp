// Text output: the path decision, printer-font substitution, font selection
// written once, character attributes, text that falls back to bitmaps, and
// text read back and rendered through the PCL XL reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "ddi_entries.h"
#include "devcap/devcap.h"
#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"
#include "text/fonts/cp932.h"
#include "text/device_fonts.h"
#include "text/fonts/glyph_set.h"
#include "text/download/font_download.h"
#include "text/download/text_ops.h"
#include "text/text_out.h"
#include "text/fonts/truetype.h"
#include "windows.h"
#include "text_fixture.h"
#include "vx/paths.h"
#include "vx/text.h"

namespace vx::render {
namespace {

using testing::TextTest;

// A device-font table with the fonts a test adds.
struct DeviceFonts {
  // Each inner vector holds one font's metrics block, and the records point into it. When the
  // outer vector grows it moves the inner ones, whose heap buffers keep their addresses, so
  // pointers handed out earlier stay good.
  std::vector<std::vector<uint8_t>> ifis;
  // Sized once and not resized afterwards: the device object keeps a pointer to this array, and
  // Add returns references into it.
  std::vector<DeviceFontRecord> recs = std::vector<DeviceFontRecord>(kMaxDeviceFonts);
  std::vector<std::vector<uint16_t>> widths;
  // A record that no test fills keeps a null metrics pointer, which is how a printer font counts
  // as missing in the bold case of PathDecision.
  DeviceFonts() { std::memset(recs.data(), 0, recs.size() * sizeof(DeviceFontRecord)); }
  // Builds the metrics as one block, the structure followed by the zero-ended UTF-16 family name,
  // and stores a pointer to it in the record. The figures are fixed so that tests can calculate
  // with them: 1000 units to the em, an average width of 500 and a largest advance of 1000.
  DeviceFontRecord& Add(uint32_t index, const std::u16string& family, uint8_t charset, const char* name,
                        uint16_t symbolSet) {
    std::vector<uint8_t> blob(sizeof(IFIMETRICS) + 2 * (family.size() + 1), 0);
    auto* ifi = reinterpret_cast<IFIMETRICS*>(blob.data());
    ifi->cjThis = static_cast<ULONG>(blob.size());
    // The family name is found by its byte offset from the start of the block, so it begins right
    // behind the structure.
    ifi->dpwszFamilyName = sizeof(IFIMETRICS);
    std::memcpy(blob.data() + sizeof(IFIMETRICS), family.c_str(), 2 * (family.size() + 1));
    ifi->jWinCharSet = charset;
    ifi->fwdUnitsPerEm = 1000;
    ifi->fwdAveCharWidth = 500;
    ifi->fwdMaxCharInc = 1000;
    ifi->chFirstChar = 0x20;
    ifi->chLastChar = 0x7E;
    // The default character is the second one, not the first, so a width taken for it (index 1)
    // can be told from one taken at index 0.
    ifi->chDefaultChar = 0x21;
    ifi->rclFontBox = RECTL{0, 800, 1000, -200};
    ifis.push_back(std::move(blob));
    DeviceFontRecord& r = recs[index];
    r.metrics = reinterpret_cast<IFIMETRICS*>(ifis.back().data());
    // The record's name is 16 bytes filled up with spaces and has no terminator; a longer name is
    // cut. "Helvetica" becomes nine letters and seven spaces, the form the SetFont operator later
    // carries.
    std::memset(r.name, ' ', 16);
    std::memcpy(r.name, name, std::min<size_t>(16, std::strlen(name)));
    r.symbolSet = symbolSet;
    return r;
  }
  // The device object only borrows the table, so this object must outlive each call that reads
  // fonts. The count goes into the job settings; clearing those settings afterwards would lose it,
  // which is why PathDecision clears them first.
  void Attach(PDEV* pdev, uint8_t count = 128) {
    pdev->deviceFonts = recs.data();
    pdev->settings.docDMode.oemDev.abReserved8127[0] = count;
  }
};

// Fills one row of the job's substitution table, TrueType name to printer font. The ordinal counts
// from one in steps of four records: ordinal 2 leads to record 4 and ordinal 4 to record 12, as
// PathDecision expects.
void AddRow(OEMDEV& o, int row, const char* ttName, uint8_t ordinal) {
  std::memset(o.SubTTFontName[row], 0, 32);
  std::strncpy(o.SubTTFontName[row], ttName, 31);
  o.bySubPrnFontIndex[row] = ordinal;
  // The number stored with the name is the plain sum of its bytes, so two names with the same
  // letters in another order share it. PathDecision uses "DejaVu Snas" to check that the name
  // itself is compared as well.
  uint32_t sum = 0;
  for (const char* p = ttName; *p; ++p) sum += static_cast<uint8_t>(*p);
  o.SubTTFontNameNumber[row] = static_cast<LONG>(sum);
  // The entry count only grows, so rows may be added in any order.
  if (o.SubFontEntryNum < row + 1) o.SubFontEntryNum = static_cast<WORD>(row + 1);
}

// Views the font object's own metrics bytes as the structure. Writes go straight into the font, so
// a test makes them before it draws.
IFIMETRICS* Ifi(ddi::FontObj* f) { return reinterpret_cast<IFIMETRICS*>(f->ifi.data()); }

// Each case starts from the same table of three printer fonts and two substitution rows, changes
// one circumstance through its setup function, and compares the chosen path. The same text is then
// really drawn, so a path that is chosen but writes nothing fails too.
TEST_F(TextTest, PathDecision) {
  struct Case {
    const char* what;
    const char* fontFile;
    const char* family;  // as GDI names the face ("" = the font's own)
    std::u16string text;
    // Runs after the table, the font and the string exist and before the path is chosen, so it can
    // change the job, the font or the string.
    std::function<void(PDEV*, ddi::FontObj*, ddi::StrObj*)> setup;
    TextPath path;
    // Compared only when the expected path is the device font; the other cases leave it at 0.
    uint32_t deviceIndex;
  };
  auto none = [](PDEV*, ddi::FontObj*, ddi::StrObj*) {};
  const Case cases[] = {
      {"substituted by the row's printer font", testing::kDejaVuSans, "", u"Hi", none, TextPath::kDevice, 4},
      {"equal byte sum, other name (not substituted)", testing::kDejaVuSans, "DejaVu Snas", u"Hi", none,
       TextPath::kOutline, 0},
      {"TrueType fonts kept as TrueType", testing::kDejaVuSans, "", u"Hi",
       [](PDEV* p, ddi::FontObj*, ddi::StrObj*) { p->settings.docDMode.oemDev.nTTFont = 1; }, TextPath::kOutline, 0},
      {"glyph-index text", testing::kDejaVuSans, "", u"Hi",
       [](PDEV*, ddi::FontObj*, ddi::StrObj* s) { s->so.flAccel |= SO_GLYPHINDEX_TEXTOUT; }, TextPath::kOutline, 0},
      {"character above 0xFF outside code page 1252", testing::kDejaVuSans, "", u"HΩ",
       [](PDEV*, ddi::FontObj* f, ddi::StrObj*) { f->codePage = 0; }, TextPath::kOutline, 0},
      {"bold style whose printer font is missing", testing::kDejaVuSans, "", u"Hi",
       [](PDEV*, ddi::FontObj* f, ddi::StrObj*) { f->fo.flFontType |= FO_SIM_BOLD; }, TextPath::kOutline, 0},
      {"bitmap download chosen", testing::kDejaVuSans, "", u"Hi",
       [](PDEV* p, ddi::FontObj*, ddi::StrObj*) {
         // Row 0 would otherwise send this font to the printer's Helvetica, as the first case
         // shows. Keeping TrueType fonts takes substitution out of play, so the download setting
         // decides.
         p->settings.docDMode.oemDev.nTTFont = 1;
         p->settings.docDMode.oemDev.nFontDownLoad = 2;
       }, TextPath::kBitmap, 0},
      {"vertical face", testing::kDejaVuSans, "@DejaVu Sans", u"Hi",
       [](PDEV* p, ddi::FontObj*, ddi::StrObj*) { p->settings.docDMode.oemDev.nTTFont = 1; }, TextPath::kBitmap, 0},
      {"vertical face substituted", testing::kDejaVuSans, "@DejaVu Sans", u"Hi", none, TextPath::kDevice, 4},
      {"PostScript outlines", testing::kDejaVuSans, "", u"Hi",
       [](PDEV* p, ddi::FontObj* f, ddi::StrObj*) {
         // Substitution is switched off here too, so that the case turns on the kind of outline
         // alone.
         p->settings.docDMode.oemDev.nTTFont = 1;
         f->fo.flFontType |= FO_POSTSCRIPT;
       }, TextPath::kBitmap, 0},
      {"raster font goes as bitmaps, not lost", testing::kDejaVuSans, "", u"Hi",
       [](PDEV*, ddi::FontObj* f, ddi::StrObj*) { f->fo.flFontType = RASTER_FONTTYPE; }, TextPath::kBitmap, 0},
      {"native device font", testing::kDejaVuSans, "", u"Hi",
       [](PDEV*, ddi::FontObj* f, ddi::StrObj*) {
         f->fo.flFontType = DEVICE_FONTTYPE;
         // Face numbers count from one and records from zero, so face 9 is record 8.
         f->fo.iFace = 9;
       }, TextPath::kDevice, 8},
      {"Japanese text inside the printer's repertoire", testing::kDroidFallback, "MS Mincho", u"日本語ｶﾅ",
       [](PDEV*, ddi::FontObj* f, ddi::StrObj*) {
         // The font file is only opened under the name MS Mincho, so the character set and code
         // page of a Japanese font are put in by hand. Row 1 then leads to record 12.
         Ifi(f)->jWinCharSet = SHIFTJIS_CHARSET;
         f->codePage = 932;
       }, TextPath::kDevice, 12},
      {"Japanese text with a character outside it", testing::kDroidFallback, "MS Mincho", u"日本〜",
       [](PDEV*, ddi::FontObj* f, ddi::StrObj*) {
         // Same font and settings as the case before; only the text differs. The wave dash U+301C
         // is not in the printer's repertoire, and this one character takes the whole text off the
         // printer font.
         Ifi(f)->jWinCharSet = SHIFTJIS_CHARSET;
         f->codePage = 932;
       }, TextPath::kOutline, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the previous case's setup wrote. It has to come before Attach and AddRow, which
    // store their data in these settings.
    std::memset(&pdev()->settings, 0, sizeof pdev()->settings);
    DeviceFonts dev;
    dev.Add(4, u"Helvetica", 0, "Helvetica", 629);
    dev.Add(8, u"Times", 0, "Times", 629);
    dev.Add(12, u"Mincho", SHIFTJIS_CHARSET, "Mincho", 619);
    dev.Attach(pdev());
    AddRow(pdev()->settings.docDMode.oemDev, 0, "DejaVu Sans", 2);
    AddRow(pdev()->settings.docDMode.oemDev, 1, "MS Mincho", 4);
    auto font = Font(c.fontFile, 40, 0, c.family);
    ASSERT_TRUE(font);
    auto s = Str(font.get(), c.text);
    c.setup(pdev(), font.get(), s.get());
    // The path decision takes the characters as UTF-16 units beside the string object; both come
    // from the same text.
    std::vector<uint16_t> chars(c.text.begin(), c.text.end());
    TextPathChoice choice = Txt_ChooseTextPath(pdev(), &font->fo, &s->so, chars);
    EXPECT_EQ(choice.path, c.path);
    if (c.path == TextPath::kDevice) {
      EXPECT_EQ(choice.deviceIndex, c.deviceIndex);
    }
    // Whatever the path, the call writes the text.
    out_.clear();
    EXPECT_TRUE(Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, 0x0D0D));
    EXPECT_EQ(Count(Ops(), pxl::op::Text), 1u);
    // Font and text state go after each case, so that no downloaded font or remembered selection
    // reaches the next one.
    DrvDestroyFont(&font->fo);
    Txt_FreeState(pdev());
  }
}

// Text longer than an array holds (65,535 elements) goes out as consecutive
// Text operators that carry every character and its spacing once.
TEST_F(TextTest, LongTextGoesOutInArraysOfTheLengthTheyHold) {
  DeviceFonts dev;
  dev.Add(4, u"Helvetica", 0, "Helvetica", 629);
  dev.Attach(pdev());
  AddRow(pdev()->settings.docDMode.oemDev, 0, "DejaVu Sans", 2);
  auto font = Font(testing::kDejaVuSans, 40);
  std::u16string text;
  // Neighbouring characters differ, so a character lost or sent twice where the arrays meet shifts
  // the pattern and shows in the comparison below.
  for (int i = 0; i < 70000; ++i) text.push_back(i % 2 ? u'i' : u'W');
  auto str = Str(font.get(), text);
  ASSERT_TRUE(Txt_TextOut(pdev(), nullptr, &str->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          0x0D0D));
  std::vector<size_t> pieces, spacing;
  std::vector<double> sent;
  for (const auto& o : Ops()) {
    if (o.code != pxl::op::Text) continue;
    const pxl::Value* t = o.Get(pxl::attr::TextData);
    ASSERT_NE(t, nullptr);
    pieces.push_back(t->size());
    sent.insert(sent.end(), t->v.begin(), t->v.end());
    const pxl::Value* x = o.Get(pxl::attr::XSpacingData);
    // A missing spacing array is noted as length 0, so it fails the comparison with the pieces
    // instead of being passed over.
    spacing.push_back(x ? x->size() : 0);
  }
  // 70,000 characters make one full array of 65,535 and a rest of 4,465.
  EXPECT_EQ(pieces, (std::vector<size_t>{65535, 4465}));
  EXPECT_EQ(spacing, pieces);
  ASSERT_EQ(sent.size(), text.size());
  // The step is odd, so the samples alternate between W and i: index 0 is W, 9999 is i, 19998 is
  // W. The last sample, 69993, lies in the second array and would be wrong if that array started
  // one character off.
  for (size_t i = 0; i < text.size(); i += 9999) EXPECT_EQ(sent[i], text[i]) << i;
  DrvDestroyFont(&font->fo);
  Txt_FreeState(pdev());
}

// Follows the substitution through to the operators: the printer font is named, not downloaded,
// and the codes are those of its symbol set, one byte each for Latin text and two for Japanese.
TEST_F(TextTest, SubstitutedTextInThePrinterFont) {
  DeviceFonts dev;
  dev.Add(4, u"Helvetica", 0, "Helvetica", 629);
  dev.Add(12, u"Mincho", SHIFTJIS_CHARSET, "Mincho", 619);
  dev.Attach(pdev());
  AddRow(pdev()->settings.docDMode.oemDev, 0, "DejaVu Sans", 2);
  AddRow(pdev()->settings.docDMode.oemDev, 1, "MS Mincho", 4);
  auto font = Font(testing::kDejaVuSans, 40);
  auto s = Str(font.get(), u"Hé");
  Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  auto ops = Ops();
  // A printer font needs no download, so no font header may be written.
  EXPECT_EQ(Count(ops, pxl::op::BeginFontHeader), 0u);
  for (const auto& o : ops) {
    if (o.code == pxl::op::SetFont) {
      const pxl::Value* n = o.Get(pxl::attr::FontName);
      std::string name;
      for (double ch : n->v) name.push_back(static_cast<char>(ch));
      EXPECT_EQ(name, "Helvetica       ");
      EXPECT_EQ((*o.Get(pxl::attr::SymbolSet))[0], 629);
    }
    if (o.code == pxl::op::Text) {
      const pxl::Value* t = o.Get(pxl::attr::TextData);
      EXPECT_EQ(t->type, pxl::Type::UByte);
      // The accented letter is a single byte, 0xE9, in the Latin symbol set.
      EXPECT_EQ(t->v, (std::vector<double>{'H', 0xE9}));
    }
  }

  // Japanese: Shift-JIS codes, 16 bits each.
  out_.clear();
  // The leading @ asks for the vertical face. The row is stored as "MS Mincho" without it and must
  // still match, and the mark has to reappear in front of the printer font's name.
  auto jp = Font(testing::kDroidFallback, 40, 0, "@MS Mincho");
  Ifi(jp.get())->jWinCharSet = SHIFTJIS_CHARSET;
  jp->codePage = 932;
  auto sj = Str(jp.get(), u"日A");
  Txt_TextOut(pdev(), nullptr, &sj->so, &jp->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  for (const auto& o : Ops()) {
    if (o.code == pxl::op::Text) {
      const pxl::Value* t = o.Get(pxl::attr::TextData);
      EXPECT_EQ(t->type, pxl::Type::UInt16);
      // The array has one element size for all its characters, so the Latin A (0x41) also takes 16
      // bits beside the two-byte code 0x93FA.
      EXPECT_EQ(t->v, (std::vector<double>{0x93FA, 0x41}));
    }
    if (o.code == pxl::op::SetFont) {
      std::string name;
      for (double ch : o.Get(pxl::attr::FontName)->v) name.push_back(static_cast<char>(ch));
      EXPECT_EQ(name, "@Mincho         ");  // '@' and the first 15 bytes
      EXPECT_EQ((*o.Get(pxl::attr::SymbolSet))[0], 619);
    }
  }
}

// The output is not cleared between the draws, so the counts run on: two draws on one page give
// one SetFont, and the new page and the removal of the fonts add one each.
TEST_F(TextTest, SetFontWrittenOncePerFontAndPage) {
  auto font = Font(testing::kDejaVuSans, 40);
  auto s = Str(font.get(), u"One");
  auto draw = [&] {
    Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  };
  draw();
  draw();
  EXPECT_EQ(Count(Ops(), pxl::op::SetFont), 1u);
  EXPECT_EQ(Count(Ops(), pxl::op::Text), 2u);
  // A new page starts without a font in the printer.
  ++pdev()->pagesInJob;
  draw();
  EXPECT_EQ(Count(Ops(), pxl::op::SetFont), 2u);
  // Removing the downloaded fonts forgets the selection.
  Job_FreeDownloadedFonts(pdev());
  draw();
  EXPECT_EQ(Count(Ops(), pxl::op::SetFont), 3u);
  DrvDestroyFont(&font->fo);
}

// With blank-page removal the Text operator marks the page when something of
// it shows: a visible character in a brush that does not paint white, outside
// the interface's own drawing.
TEST_F(TextTest, TextMarksThePageWhenItShows) {
  // The tab is among the blanks for byte text, whereas the table below expects a tab in 16-bit
  // text to mark the page.
  const uint8_t narrowBlanks[] = {' ', '\t', '\r', '\n'}, narrowText[] = {'A', ' '};
  // 0x8140 is the full-width space of Shift-JIS. It is a blank only when the caller says the codes
  // are of that kind; otherwise it counts as a visible character.
  const uint16_t wideBlanks[] = {32, 13}, wideTab[] = {9}, sjisBlanks[] = {0x8140, 32};
  struct Case {
    const char* what;
    bool wide, always, fullWidthBlanks;
    std::span<const uint8_t> narrow;
    std::span<const uint16_t> wideText;
    uint8_t stopBlank, white;
    uint32_t uiDrawing;
    bool marks;
    bool whitePattern = false;  // the brush is a pattern known to be all white
  } cases[] = {
      {"visible text", false, false, false, narrowText, {}, 1, 0, 0, true},
      {"blanks only", false, false, false, narrowBlanks, {}, 1, 0, 0, false},
      {"wide blanks", true, false, false, {}, wideBlanks, 1, 0, 0, false},
      {"a wide tab shows", true, false, false, {}, wideTab, 1, 0, 0, true},
      {"full-width blanks of Shift-JIS", true, false, true, {}, sjisBlanks, 1, 0, 0, false},
      {"the same codes as other text", true, false, false, {}, sjisBlanks, 1, 0, 0, true},
      {"glyph indices always show", true, true, false, {}, wideBlanks, 1, 0, 0, true},
      {"white brush", false, false, false, narrowText, {}, 1, 1, 0, false},
      {"interface drawing", false, false, false, narrowText, {}, 1, 0, 1, false},
      {"no blank-page removal", false, false, false, narrowText, {}, 0, 0, 0, false},
      {"white pattern brush", false, false, false, narrowText, {}, 1, 0, 0, false, true},
  };
  // Makes pattern 7 known as white before the loop, because the last case selects it by this
  // number.
  ASSERT_EQ(XL_TrackPattern(pdev(), 7, 1), 1);
  for (const Case& c : cases) {
    GfxState& g = Gfx_State(pdev());
    // Cleared for each case, so that a mark left by an earlier one cannot pass for its result.
    g.markFlags = 0;
    // The brush as the text output sets it: a colour, or a pattern; no pen.
    g.brushKind = c.whitePattern ? kSrcPatternId : kSrcRgb;
    g.patternId = c.whitePattern ? 7 : 1;
    g.penKind = kSrcNull;
    g.brushPaintsWhite = c.white;
    pdev()->uiDrawing = c.uiDrawing;
    pdev()->settings.docDMode.oemDev.bStopBlankPaper = c.stopBlank;
    // Calls the operator writer directly, below the path decision, so the flags normally worked
    // out by the text output can be set case by case. The two empty arguments leave out the
    // spacing.
    XL_Text(pdev(), c.wide, c.always, c.fullWidthBlanks, c.narrow, c.wideText, {}, {});
    EXPECT_EQ(g.markFlags, c.marks ? uint32_t{kMarkText} : 0u) << c.what;
  }
  // Marking and writing are separate: a text that leaves the page unmarked is still sent, so there
  // is one Text operator per case.
  EXPECT_EQ(Count(Ops(), pxl::op::Text), std::size(cases));
}

// Checks the order of operators when the text is both turned and emboldened: the angle goes back
// to zero, the bold value is set, and then the angle is turned again.
TEST_F(TextTest, RotatedBoldTextSetsTheAngleAroundTheBoldValue) {
  auto file = ddi::LoadFontFile(testing::kDejaVuSans, "");
  const double m[4] = {0, -40, 40, 0};  // a quarter turn
  // Turned text before it leaves the printer's character angle turned.
  auto plain = ddi::OpenFont(file, m, 0);
  auto before = Str(plain.get(), u"Up");
  Txt_TextOut(pdev(), nullptr, &before->so, &plain->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  // Only the bytes are dropped. The driver still remembers the turned angle from the plain text,
  // and that is why the bold text has to begin with an angle of 0.
  out_.clear();
  auto font = ddi::OpenFont(file, m, FO_SIM_BOLD);
  auto s = Str(font.get(), u"Up");
  Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  std::vector<std::pair<uint8_t, double>> attrs;
  for (const auto& o : Ops()) {
    if (o.code == pxl::op::SetCharAngle) attrs.push_back({o.code, (*o.Get(pxl::attr::CharAngle))[0]});
    if (o.code == pxl::op::SetCharBoldValue) attrs.push_back({o.code, (*o.Get(pxl::attr::CharBoldValue))[0]});
  }
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0], (std::pair<uint8_t, double>{pxl::op::SetCharAngle, 0}));
  EXPECT_EQ(attrs[1].first, pxl::op::SetCharBoldValue);
  EXPECT_NEAR(attrs[1].second, 0.015, 1e-6);
  EXPECT_EQ(attrs[2].first, pxl::op::SetCharAngle);
  // Only the fact that the text is turned again is checked here; the size of the angle is the
  // matter of the TextAngle test.
  EXPECT_NE(attrs[2].second, 0);
  DrvDestroyFont(&font->fo);
  DrvDestroyFont(&plain->fo);
}

// The model and job settings the text output reads, in a model context of
// the test's own.
class TextModelTest : public TextTest {
 protected:
  // The base class must set up first, since it provides the device object. The context and
  // capabilities are zeroed, so each test switches on just the capability it needs. The current
  // context is kept, to be put back at the end.
  void SetUp() override {
    TextTest::SetUp();
    saved_ = Ctx_Current();
    ctx_ = static_cast<ModelContext*>(std::calloc(1, sizeof(ModelContext)));
    cap_ = static_cast<CmnDevCap*>(std::calloc(1, sizeof(CmnDevCap)));
    ctx_->devCap = cap_;
    pdev()->modelContext = ctx_;
  }
  // The earlier context becomes current again before this one is freed, so that the current
  // context cannot point to freed memory. The base class is taken down last, as it was set up
  // first.
  void TearDown() override {
    Ctx_SetCurrent(saved_);
    std::free(cap_);
    std::free(ctx_);
    TextTest::TearDown();
  }
  // The values of one attribute of every operator `code` written.
  std::vector<std::vector<double>> Values(uint8_t code, uint16_t attr) const {
    std::vector<std::vector<double>> v;
    for (const auto& o : Ops())
      if (o.code == code && o.Get(attr)) v.push_back(o.Get(attr)->v);
    return v;
  }
  ModelContext* saved_ = nullptr;
  ModelContext* ctx_ = nullptr;
  CmnDevCap* cap_ = nullptr;
};

// The special raster operation 0xA8 needs three things at once: the interface's own drawing, a
// watermark behind the page, and draw type 2. The first case has them all; each of the others
// changes one and gets the usual 252.
TEST_F(TextModelTest, WatermarkTextBehindThePageOnlyPaintsWhite) {
  struct Case {
    uint32_t uiDrawing;
    uint8_t behind;
    int32_t drawType;
    double rop;
  };
  const Case cases[] = {{1, 1, 2, 0xA8}, {0, 1, 2, 252}, {1, 0, 2, 252}, {1, 1, 1, 252}};
  auto font = Font(testing::kDejaVuSans, 40);
  auto s = Str(font.get(), u"W");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.uiDrawing << int(c.behind) << c.drawType);
    out_.clear();
    ++pdev()->pagesInJob;  // a new page: nothing cached
    pdev()->uiDrawing = c.uiDrawing;
    pdev()->settings.docDMode.oemDev.WmkInfo.bBkGrnd = c.behind;
    cap_->nCapWatermark_DrawType = c.drawType;
    Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
    const auto rops = Values(pxl::op::SetROP, pxl::attr::ROP3);
    // The raster operation is written once per page. Without the page step above, a case with the
    // same value as the one before could find nothing to write.
    ASSERT_EQ(rops.size(), 1u);
    EXPECT_EQ(rops[0][0], c.rop);
  }
  DrvDestroyFont(&font->fo);
}

// Rounding needs the model's capability and the job's switch. The capability stays on for all
// cases; the colour and the job's switch vary.
TEST_F(TextModelTest, NearGrayTextColourIsRoundedToGray) {
  auto font = Font(testing::kDejaVuSans, 40);
  auto s = Str(font.get(), u"G");
  SURFOBJ surface{};
  // DrvTextOut finds the device object through the surface, unlike Txt_TextOut, which is handed it
  // directly.
  surface.dhpdev = reinterpret_cast<DHPDEV>(pdev());
  cap_->bCapRoundOffColorValue = 1;
  pdev()->settings.docDMode.oemDev.nRoundOffCol_ThresholdVal = 4;
  struct Case {
    uint8_t jobSwitch;
    // Colours have red in the lowest byte: 0x828080 is red 0x80, green 0x80, blue 0x82. Its
    // components differ by 2, inside the threshold of 4, while those of 0x908080 differ by 16.
    ULONG colour;
    std::vector<double> rgb;
  };
  const Case cases[] = {
      {1, 0x828080, {0x80, 0x80, 0x80}},  // within the threshold: gray
      {1, 0x908080, {0x80, 0x80, 0x90}},  // beyond it: kept
      {0, 0x828080, {0x80, 0x80, 0x82}},  // the job does not ask for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    out_.clear();
    ++pdev()->pagesInJob;
    pdev()->settings.docDMode.oemDev.bRoundOffColorValue = c.jobSwitch;
    ddi::BrushObj fore;
    fore.bo.iSolidColor = c.colour;
    ASSERT_TRUE(DrvTextOut(&surface, &s->so, &font->fo, nullptr, nullptr, nullptr, &fore.bo, nullptr, nullptr, 0x0D0D));
    const auto colours = Values(pxl::op::SetBrushSource, pxl::attr::RGBColor);
    ASSERT_FALSE(colours.empty());
    // The brush may be set more than once on the way; the last colour is the one the text is drawn
    // with.
    EXPECT_EQ(colours.back(), c.rgb);
  }
  DrvDestroyFont(&font->fo);
}

// The font's scale is 60 to 40, so 1.5 across and 1 up. A page turned by 90 or 270 degrees swaps
// the two, 180 degrees does not, and with the job flag set they stay unswapped even at 90.
TEST_F(TextTest, CharacterScaleFollowsThePageTurn) {
  auto file = ddi::LoadFontFile(testing::kDejaVuSans, "");
  const double m[4] = {60, 0, 0, 40};  // half as wide again as high
  auto font = ddi::OpenFont(file, m, 0);
  auto s = Str(font.get(), u"S");
  struct Case {
    int32_t rotation;
    uint32_t jobFlag;
    std::vector<double> scale;
  };
  const Case cases[] = {{0, 0, {1.5, 1}}, {90, 0, {1, 1.5}}, {180, 0, {1.5, 1}}, {270, 0, {1, 1.5}},
                        {90, 1, {1.5, 1}}, {0, 1, {1.5, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rotation << "/" << c.jobFlag);
    out_.clear();
    ++pdev()->pagesInJob;
    // No real scale is zero, so the remembered one cannot match and the operator is written even
    // when a case repeats the scale before it.
    Gfx_State(pdev()).charScale[0] = Gfx_State(pdev()).charScale[1] = 0;
    pdev()->layout.rotation = c.rotation;
    pdev()->textOutput = c.jobFlag;
    Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
    std::vector<double> got;
    for (const auto& o : Ops())
      if (o.code == pxl::op::SetCharScale) got = o.Get(pxl::attr::CharScale)->v;
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0], c.scale[0], 1e-5);
    EXPECT_NEAR(got[1], c.scale[1], 1e-5);
  }
  DrvDestroyFont(&font->fo);
}

// Glyph bitmaps on a landscape page: read back through the reader, a word
// runs along the page, not across it; on a page a layout turns on its sheet
// the font says how far it turns, and a page crosswise to the document's
// first one has its resolutions crosswise.
TEST_F(TextTest, BitmapTextOnTurnedPages) {
  // With no substitution rows in this test the font stays a TrueType font, and this setting sends
  // it as bitmaps.
  pdev()->settings.docDMode.oemDev.nFontDownLoad = 2;
  pdev()->settings.docDMode.oemDev.nOrientation = 2;
  pdev()->job.docOrientation = 1;
  auto font = Font(testing::kDejaVuSans, 40);
  auto s = Str(font.get(), u"Landscape line", 300, 400);
  Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  pxl::Builder b;
  // The driver wrote only what belongs inside a page, so a job, a 600-dpi session and a page are
  // put around it before the reader can take it.
  b.JobStart().Session(600).Page(0, 1);
  b.Raw(out_);
  b.EndPage().JobEnd();
  pxl::Renderer r(pxl::RenderOptions{});
  pxl::Error err;
  pxl::Image img;
  ASSERT_TRUE(r.Render(b.bytes, [&](const pxl::Image& page, int) { img = page; return true; }, err)) << err.reason;
  ASSERT_GT(img.width, img.height);  // a landscape sheet
  // The box starts inside out, so the first dark pixel sets all four edges. If the page is blank
  // the right edge stays at -1, which the check after the loop catches.
  int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (testing::DarkPixels(img, x, y, x + 1, y + 1)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, 0);
  EXPECT_GT(x1 - x0, 4 * (y1 - y0));  // upright: far wider than high
  // The text was placed at dot 300 of a sheet 6600 dots wide (11 inches at 600 dpi), and the image
  // is scaled down from that.
  EXPECT_NEAR(x0, 300 * img.width / 6600, 8);  // where the application put it

  struct Case {
    int32_t rotation;
    uint32_t jobFlag;
    uint8_t orientation;
  };
  // The font's orientation counts quarter turns against the layout's: 90 degrees gives 3, 180
  // gives 2 and 270 gives 1. With the job flag set, the turn of the layout is not counted.
  for (const Case& c : {Case{0, 0, 0}, Case{90, 0, 3}, Case{180, 0, 2}, Case{270, 0, 1}, Case{90, 1, 0}}) {
    pdev()->layout.rotation = c.rotation;
    pdev()->textOutput = c.jobFlag;
    EXPECT_EQ(Txt_BitmapFontOrientation(pdev()), c.orientation) << c.rotation << "/" << c.jobFlag;
  }
  // Turned back so that the sheet cases below depend on the orientations alone.
  pdev()->layout.rotation = 0;
  pdev()->textOutput = 0;
  // On the first page of a 2-up or 4-up sheet a page lying otherwise than the
  // sheet's first turns its bitmaps by the difference, one way or the other.
  struct Sheet {
    uint8_t nNup;
    uint16_t logicalPage;
    uint8_t orientation;
    uint8_t expected;
  };
  OEMDEV& o = pdev()->settings.docDMode.oemDev;
  // The sheet's first page is remembered with orientation 1, so pages of orientation 2 lie
  // otherwise and those of orientation 1 do not.
  pdev()->job.orientRemembered = 1;
  pdev()->job.orientCode = 1;
  // Type 1 turns the bitmaps by 3 and type 2 by 1. Page 2 of type 1 is no longer first on its
  // sheet and gives 0, while page 5 of type 2 begins the second sheet of four and is turned like
  // page 1.
  for (const Sheet& c : {Sheet{1, 1, 2, 3}, Sheet{2, 1, 2, 1}, Sheet{1, 1, 1, 0}, Sheet{1, 2, 2, 0}, Sheet{2, 5, 2, 1}}) {
    o.bNup = 1;
    o.nNup = c.nNup;
    o.nOrientation = c.orientation;
    pdev()->logicalPage = c.logicalPage;
    EXPECT_EQ(Txt_BitmapFontOrientation(pdev()), c.expected)
        << "type " << int(c.nNup) << " page " << c.logicalPage << " orientation " << int(c.orientation);
  }
  // Takes the sheet layout away again, so that the resolution cases compare only the page with the
  // document's first one.
  o.bNup = 0;
  o.nOrientation = 1;
  pdev()->logicalPage = 0;
  pdev()->job.orientRemembered = 0;
  struct Res {
    int16_t h, v;
    uint8_t orientation, first;
    uint16_t x, y;
  };
  // A 600 by 1200 job gives 1200 by 600 when the page's orientation differs from the first page's,
  // and keeps its order when they agree. Equal resolutions look the same either way.
  for (const Res& c : {Res{600, 1200, 2, 1, 1200, 600}, Res{600, 1200, 1, 1, 600, 1200}, Res{600, 600, 2, 1, 600, 600}}) {
    pdev()->settings.docDMode.oemDev.nResoH = c.h;
    pdev()->settings.docDMode.oemDev.nResoV = c.v;
    pdev()->settings.docDMode.oemDev.nOrientation = c.orientation;
    pdev()->job.docOrientation = c.first;
    uint16_t x = 0, y = 0;
    Txt_BitmapFontResolution(pdev(), &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  DrvDestroyFont(&font->fo);
}

// Works on bare transforms without a device object. The angle comes out in whole degrees from 0
// upwards, so -45 is expected as 315, and a difference of one degree is allowed.
TEST(TextAngle, BaselineAngleOfTransforms) {
  struct Case {
    double degrees;
    uint16_t angle;
  };
  // Turned counter-clockwise on the page (y down) by the given angle.
  const Case cases[] = {{30, 30}, {45, 45}, {-45, 315}, {120, 120}, {200, 200}};
  for (const auto& c : cases) {
    const double r = c.degrees * M_PI / 180, k = 0.05;  // 2048 units: about 100 pixels
    ddi::XformObj x;
    // The y axis points down, so a counter-clockwise turn has the negative sine in the second
    // place.
    const double m[4] = {k * std::cos(r), -k * std::sin(r), k * std::sin(r), k * std::cos(r)};
    std::copy(m, m + 4, x.m);
    EXPECT_NEAR(Txt_BaselineAngle(nullptr, &x.xo, 2048), c.angle, 1) << c.degrees;
    // The em height is a length, so the turn must not change it: 2000 units times 0.05 are 100
    // pixels at each angle.
    EXPECT_NEAR(Txt_EmHeightPixels(nullptr, &x.xo, 2000), 100, 1);
  }
}

TEST_F(TextTest, FontsWithoutUsableOutlinesGoAsBitmaps) {
  // No font file image: the outline path has nothing to send.
  auto font = Font(testing::kDejaVuSans, 40);
  font->file->truetype = false;
  auto s = Str(font.get(), u"Hi");
  Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  // Tells the two kinds of download apart by the header data: a bitmap font's is 10 bytes long and
  // begins with B. The offset counts into the current output, so it has to be called before that
  // is cleared.
  auto bitmapFont = [&] {
    for (const auto& o : Ops())
      if (o.code == pxl::op::ReadFontHeader && o.dataLength == 10 && out_[o.dataOffset] == 'B') return true;
    return false;
  };
  EXPECT_TRUE(bitmapFont());
  // One character download for each of the two glyphs.
  EXPECT_EQ(Count(Ops(), pxl::op::ReadChar), 2u);

  // A glyph whose loca entries are broken.
  out_.clear();
  Txt_FreeState(pdev());
  auto data = testing::ReadAll(testing::kDejaVuSans);
  // The intact font only serves to find the glyph number of A, before the data is damaged.
  auto good = FontFromMemory(data, "");
  const HGLYPH bad = good->GlyphOf('A');
  TrueTypeTableCache probe;
  Tt_PrepareCache(probe, TtImage{data.data(), data.size(), 0});
  // Format 1 means four-byte loca entries. With the two-byte format the offset calculated below
  // would hit the wrong glyph.
  ASSERT_EQ(probe.indexToLocFormat, 1);
  // A glyph ends where the next one begins, so the entry after A's own holds its end.
  const size_t at = probe.locaOffset + 4 * (bad + 1);
  // The entries have their highest byte first, so this one byte moves the end to around two
  // thousand million.
  data[at] = 0x7F;  // the glyph's end far beyond glyf
  auto spoilt = FontFromMemory(data, "");
  auto s2 = Str(spoilt.get(), u"AB");
  Txt_TextOut(pdev(), nullptr, &s2->so, &spoilt->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  EXPECT_TRUE(bitmapFont());
  DrvDestroyFont(&spoilt->fo);
}

// Text through the reader: every character found, and the outline and bitmap
// downloads of the same text look alike.
TEST_F(TextTest, TextRendersBackInLatinGreekAndJapanese) {
  struct Case {
    const char* file;
    std::u16string text;
  };
  const Case cases[] = {{testing::kDejaVuSans, u"Hello, Wörld"},
                        {testing::kDejaVuSerif, u"Καλημέρα κόσμε"},
                        {testing::kDroidFallback, u"日本語のテキスト"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    pxl::Image images[2];
    // Mode 0 sends the text as outlines and mode 1 as bitmaps. The text state is freed before
    // each, so the second mode cannot go on using the fonts downloaded by the first.
    for (int mode = 0; mode < 2; ++mode) {
      out_.clear();
      Txt_FreeState(pdev());
      pdev()->settings.docDMode.oemDev.nTTFont = 1;
      pdev()->settings.docDMode.oemDev.nFontDownLoad = mode == 0 ? 0 : 2;
      auto font = Font(c.file, 100);
      auto s = Str(font.get(), c.text, 300, 600);
      ASSERT_TRUE(Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0x0D0D));
      std::vector<std::string> notes;
      ASSERT_TRUE(Render(&images[mode], &notes));
      // The reader reports a character that is used without having been downloaded; one such note
      // means the font went out incomplete.
      for (const auto& n : notes) EXPECT_EQ(n.find("not downloaded"), std::string::npos) << n;
      // Ink along the base line, from the first glyph to the last (150 dpi: a quarter of the 600-dpi places).
      const int x0 = 300 / 4, x1 = static_cast<int>(s->pos.back().ptl.x / 4) + 20;
      EXPECT_GT(testing::DarkPixels(images[mode], x0, 600 / 4 - 30, x1, 600 / 4 + 8), 200) << "mode " << mode;
      // Nothing may stand above the line of text, which would show glyphs placed or scaled
      // wrongly.
      EXPECT_LT(testing::DarkPixels(images[mode], 0, 0, images[mode].width, 600 / 4 - 40), 10);
      // Each visible character has ink in its own cell.
      for (size_t i = 0; i < s->pos.size(); ++i) {
        if (c.text[i] == u' ') continue;
        // The cell runs from one pen position to the next, drawn in by a pixel on both sides to
        // keep out a neighbour's ink. The last character has no next position and is taken as 60
        // dots wide, 15 pixels in the image.
        const int a = s->pos[i].ptl.x / 4 + 1;
        const int b = (i + 1 < s->pos.size() ? s->pos[i + 1].ptl.x : s->pos[i].ptl.x + 60) / 4 - 1;
        EXPECT_GT(testing::DarkPixels(images[mode], a, 600 / 4 - 30, b, 600 / 4 + 8), 5)
            << "character " << i << " mode " << mode;
      }
      DrvDestroyFont(&font->fo);
    }
    // The two forms are rasterised in different ways, so they are compared for likeness and not
    // for equal pixels.
    EXPECT_GT(pxl::Similarity(images[0], images[1]), 0.97);
    if (const char* dir = std::getenv("VX_TEXT_PNG_DIR"))
      for (int mode = 0; mode < 2; ++mode)
        vx::gdi::WritePng(images[mode], std::string(dir) + "/text_" + std::to_string(c.text[0]) + "_" +
                                            std::to_string(mode) + ".png");
  }
}

TEST_F(TextTest, OneGlyphHasNoSpacingAndOpaqueBoxesComeFirst) {
  auto font = Font(testing::kDejaVuSans, 40);
  auto s = Str(font.get(), u"X");
  // The list of extra rectangles ends with an empty one, so just one is drawn from it.
  RECTL extra[2] = {{100, 210, 140, 214}, {0, 0, 0, 0}};
  RECTL opaque{90, 150, 150, 215};
  ddi::BrushObj fore, back;
  fore.bo.iSolidColor = 0x0000FF;
  back.bo.iSolidColor = 0xFFFFFF;
  Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, extra, &opaque, &fore.bo, &back.bo, nullptr, 0x0D0D);
  std::vector<uint8_t> order;
  for (const auto& o : Ops()) {
    if (o.code == pxl::op::Rectangle || o.code == pxl::op::Text) order.push_back(o.code);
    if (o.code == pxl::op::Text) {
      EXPECT_EQ(o.Get(pxl::attr::XSpacingData), nullptr);
      EXPECT_EQ(o.Get(pxl::attr::YSpacingData), nullptr);
    }
  }
  // One rectangle is the opaque box and one the extra. Were the box to follow the text, it would
  // cover it.
  EXPECT_EQ(order, (std::vector<uint8_t>{pxl::op::Rectangle, pxl::op::Rectangle, pxl::op::Text}));
  DrvDestroyFont(&font->fo);
}

TEST_F(TextTest, DeviceFontQueries) {
  DeviceFonts dev;
  // The family names run from FaceA to FaceZ and begin again, so record 0 is FaceA, the font asked
  // for further down.
  for (uint32_t i = 0; i < 128; ++i) dev.Add(i, u"Face" + std::u16string(1, char16_t(u'A' + i % 26)), 0, "F", 629);
  dev.Attach(pdev(), 100);
  auto dh = reinterpret_cast<DHPDEV>(pdev());
  // Set to a value other than zero, so that the check can see the call write it.
  ULONG_PTR id = 7;
  EXPECT_EQ(DrvQueryFont(dh, 0, 0, &id), nullptr);
  EXPECT_EQ(id, 0u);
  // The records are packed: their pointers are read as values, not bound.
  const IFIMETRICS* const m99 = dev.recs[99].metrics;
  const IFIMETRICS* const m127 = dev.recs[127].metrics;
  // Face 100 is record 99, the last one within the count of 100. Face 101 is refused although the
  // table has a record there.
  EXPECT_EQ(DrvQueryFont(dh, 0, 100, &id), m99);
  EXPECT_EQ(DrvQueryFont(dh, 0, 101, &id), nullptr);
  pdev()->settings.docDMode.oemDev.abReserved8127[0] = 200;  // held to 128
  EXPECT_EQ(DrvQueryFont(dh, 0, 128, &id), m127);
  EXPECT_EQ(DrvQueryFont(dh, 0, 129, &id), nullptr);
  id = 7;
  EXPECT_EQ(DrvQueryFontTree(dh, 0, 1, QFT_KERNPAIRS, &id), nullptr);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(DrvQueryFont(nullptr, 0, 1, &id), nullptr);
  // 87 is the system's code for an invalid parameter.
  EXPECT_EQ(GetLastError(), 87u);
  EXPECT_EQ(DrvGetGlyphMode(nullptr, nullptr), 1u);
  EXPECT_EQ(DrvQueryTrueTypeOutline(dh, nullptr, 0, FALSE, nullptr, 0, nullptr), 0);

  // Widths: codes below the first character take the default character's.
  std::vector<uint16_t> widths(0x7E - 0x20 + 2);
  for (size_t i = 0; i < widths.size(); ++i) widths[i] = static_cast<uint16_t>(100 + i);
  // The record borrows the widths, so the vector must live as long as the queries. Their size is
  // given in bytes, two for each entry.
  dev.recs[0].widths = widths.data();
  dev.recs[0].widthBytes = static_cast<uint16_t>(2 * widths.size());
  auto font = Font(testing::kDejaVuSans, 50, 0, "FaceA");
  font->fo.flFontType = DEVICE_FONTTYPE;
  font->fo.iFace = 1;
  font->xform.m[0] = font->xform.m[3] = 0.05;  // 1000 units = 50 pixels
  GLYPHDATA gd{};
  ASSERT_EQ(DrvQueryFontData(dh, &font->fo, QFD_GLYPHANDBITMAP, 0x10, &gd, nullptr, 0), 0);
  // Index 1 has width 101; at 50 pixels to 1000 units that is 5 whole pixels. Widths are in
  // sixteenths of a pixel, so 80, and rounding to a full pixel leaves it at 80.
  EXPECT_EQ(gd.fxD, (101 * 50 / 1000 * 16 + 8) & ~15);  // chDefaultChar 0x21 -> index 1
  ASSERT_EQ(DrvQueryFontData(dh, &font->fo, QFD_GLYPHANDBITMAP, 0x300, &gd, nullptr, 0), 0);
  // 500 units make 25 pixels, or 400 sixteenths.
  EXPECT_EQ(gd.fxD, 500 * 50 / 1000 * 16);  // beyond 255: the average width
  FD_DEVICEMETRICS dm{};
  Ifi(font.get())->jWinPitchAndFamily = 1;
  dev.recs[0].metrics->jWinPitchAndFamily = 1;  // fixed pitch
  ASSERT_EQ(DrvQueryFontData(dh, &font->fo, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  EXPECT_EQ(dm.lD, static_cast<LONG>(dm.cxMax));
  // The largest advance of 1000 units is 50 pixels at this scale.
  EXPECT_EQ(dm.cxMax, 50u);
  EXPECT_EQ(dm.lNonLinearExtLeading, 0);
  // A face that is not one of the printer's.
  auto other = Font(testing::kDejaVuSans, 50, 0, "Unknown");
  other->fo.iFace = 1;
  EXPECT_EQ(DrvQueryFontData(dh, &other->fo, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), -1);
}

TEST(DeviceRepertoire, CodePage932AsThePrinterShowsIt) {
  // Several of these have a lookalike in the refused list below: U+FF5E is taken but the wave dash
  // U+301C is not, and the full-width yen U+FFE5 is taken but U+00A5 is not.
  for (char16_t in : std::u16string(u"\u0020\u0041\u007E\u005C\uFF61\uFF9F\u3042\u4E00\u2460\uFA11\uFF5E\uFFE5"))
    EXPECT_EQ(Txt_IsCharInDeviceRepertoireHigh(in), 1) << std::hex << int(in);
  for (char16_t out : std::u16string(u"\u000D\u007F\u00A5\u301C\u2016\uE000\uE757\uFFA0\uFFE6\uFFFF"))
    EXPECT_EQ(Txt_IsCharInDeviceRepertoireHigh(out), 0) << std::hex << int(out);
  int n = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) n += Txt_IsCharInDeviceRepertoireHigh(static_cast<uint16_t>(c));
  // The same number of glyphs that the font module's own glyph set holds, checked further down;
  // the two must describe the same repertoire.
  EXPECT_EQ(n, 7484);
  EXPECT_EQ(Txt_IsCharInDeviceRepertoire(0x9000), 0);  // the lower half only
  EXPECT_EQ(Txt_UnicodeToShiftJis(0xFF5E), 0x8160);
  EXPECT_EQ(Txt_UnicodeToShiftJis(0x65E5), 0x93FA);
  // Half-width katakana are single bytes in Shift-JIS, so the result is below 0x100.
  EXPECT_EQ(Txt_UnicodeToShiftJis(0xFF71), 0xB1);
}

// The font module's own glyph set of its Japanese fonts, as GDI takes it.
TEST(DeviceGlyphSet, FontModuleResourceConverted) {
  const char* dir = std::getenv("VX_MODULE_DIR");
  if (!dir) GTEST_SKIP() << "VX_MODULE_DIR is not set";
  HMODULE module = LoadLibraryW(vx::WindowsPath(std::string(dir) + "/VORDEX_F.DLL").c_str());
  ASSERT_NE(module, nullptr);
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), u"GLYPHSET");
  ASSERT_NE(res, nullptr);
  // The pointer leads into the loaded module, so the module stays loaded until the checks are
  // done.
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
  FD_GLYPHSET* gs = Txt_GlyphSetFromResource(data, SizeofResource(module, res));
  ASSERT_NE(gs, nullptr);
  EXPECT_EQ(gs->cGlyphsSupported, 7484u);
  HGLYPH found = 0;
  for (ULONG r = 0; r < gs->cRuns; ++r) {
    const WCRUN& run = gs->awcrun[r];
    // The end of a run is exclusive: its first character plus its count is no longer part of it.
    if (0x3042 >= run.wcLow && 0x3042 < run.wcLow + run.cGlyphs) found = run.phg[0x3042 - run.wcLow];
  }
  // The glyph handles of this set are Shift-JIS codes, and 0x82A0 is the code of U+3042.
  EXPECT_EQ(found, 0x82A0u);
  EngFreeMem(gs);
  FreeLibrary(module);
}

TEST(DeviceGlyphSet, FontModuleLayoutConverted) {
  // Head (size of head and runs, flags, glyphs, runs), runs of 8 bytes, then handles.
  auto le = [](std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> r;
  // 16 bytes of head and two runs of 8 make 32, where the handles begin; then come no flags, 5
  // glyphs and 2 runs.
  le(r, 16 + 16, 4), le(r, 0, 4), le(r, 5, 4), le(r, 2, 4);
  // A run holds its first character, its number of characters and the index of its first handle.
  // This one takes handles 0 to 2, so the next starts at 3.
  le(r, 0x20, 2), le(r, 3, 2), le(r, 0, 4);
  le(r, 0x3042, 2), le(r, 2, 2), le(r, 3, 4);
  for (uint32_t h : {0x20u, 0x21u, 0x22u, 0x82A0u, 0x82A1u}) le(r, h, 4);
  FD_GLYPHSET* gs = Txt_GlyphSetFromResource(r.data(), r.size());
  ASSERT_NE(gs, nullptr);
  EXPECT_EQ(gs->cRuns, 2u);
  EXPECT_EQ(gs->cGlyphsSupported, 5u);
  EXPECT_EQ(gs->awcrun[1].wcLow, 0x3042);
  EXPECT_EQ(gs->awcrun[1].cGlyphs, 2);
  EXPECT_EQ(gs->awcrun[1].phg[1], 0x82A1u);
  EXPECT_EQ(gs->awcrun[0].phg[2], 0x22u);
  // The converted set is a separate block that belongs to the caller.
  EngFreeMem(gs);
  // A run whose handles lie beyond the resource, and a cut head.
  std::vector<uint8_t> bad = r;
  // Byte 28 is the handle index of the second run. Starting at 4, its two characters would need
  // handles 4 and 5, but only 0 to 4 exist.
  bad[16 + 8 + 4] = 4;
  EXPECT_EQ(Txt_GlyphSetFromResource(bad.data(), bad.size()), nullptr);
  // 20 bytes hold the head but not the 32 bytes that it gives for itself and the runs.
  EXPECT_EQ(Txt_GlyphSetFromResource(r.data(), 20), nullptr);
}

}  // namespace
}  // namespace vx::render
