// Downloaded fonts: names, headers and segments, glyph data, the font table
// (reuse after 200 fonts, the font memory), and a failed registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddi_entries.h"
#include "text/download/font_download.h"
#include "text/download/text_ops.h"
#include "text/text_out.h"
#include "text_fixture.h"

namespace vx::render {
namespace {

using testing::TextTest;
using Bytes = std::vector<uint8_t>;

// The attribute holds the name as an array of numbers, so each one is narrowed back to a
// character. An operator without a FontName gives an empty string, which then fails the comparison
// in the test.
std::string Name(const pxl::Operator& o) {
  const pxl::Value* v = o.Get(pxl::attr::FontName);
  std::string s;
  if (v)
    for (double c : v->v) s.push_back(static_cast<char>(c));
  return s;
}

// The key is padded with zeros to eight digits but never cut: 12345 becomes 00012345, while
// 4294967295 keeps its ten digits. The family takes what room is left in the 64-byte buffer, so 80
// letters after the ten characters of "BP00000001" end at 63 characters and the terminator.
TEST(FontName, KeyAndFamily) {
  char out[64];
  Txt_MakeFontName(12345, "Arial", out);
  EXPECT_STREQ(out, "BP00012345Arial");
  Txt_MakeFontName(4294967295u, "Arial", out);
  EXPECT_STREQ(out, "BP4294967295Arial");
  Txt_MakeFontName(1, std::string(80, 'x').c_str(), out);
  EXPECT_EQ(std::string(out).size(), 63u);
}

// Pins the header of a bitmap font byte for byte, so a change in attribute order or in a length
// form shows up here even if a reader would still accept the stream.
TEST_F(TextTest, BitmapFontHeaderGolden) {
  Txt_DownloadFontHeader(pdev(), "BP1", nullptr, true, false);
  const Bytes want = {
      0xC8, 0xC1, 3, 0, 'B', 'P', '1', 0xF8, 168,  // FontName
      0xC0, 0, 0xF8, 169,                           // FontFormat 0
      0x4F,                                         // BeginFontHeader
      0xC1, 8, 0, 0xF8, 167, 0x50, 0xFA, 8, 0, 0, 0, 0, 0, 0, 0, 254, 0, 4, 0,
      0xC1, 10, 0, 0xF8, 167, 0x50, 0xFA, 10, 0, 0, 0, 'B', 'R', 0, 0, 0, 4, 0x02, 0x58, 0x02, 0x58,
      0xC1, 6, 0, 0xF8, 167, 0x50, 0xFA, 6, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0,
      0x51,  // EndFontHeader
  };
  EXPECT_EQ(out_, want);
  // The returned size is 8 more than the header data itself: the blocks above hold 8 + 10 + 6 = 24
  // bytes, and the result is 32. The TrueType header below follows the same sum.
  EXPECT_EQ(Txt_DownloadFontHeader(pdev(), "BP1", nullptr, true, true), 32u);
}

TEST_F(TextTest, TrueTypeHeaderSegmentsAndGlyphClasses) {
  const Bytes sans = testing::ReadAll(testing::kDejaVuSans);
  TrueTypeTableCache cache;
  TtSource tt{TtImage{sans.data(), sans.size(), 0}, &cache};
  Txt_DownloadFontHeader(pdev(), "BPtt", &tt, false, false);
  std::vector<std::string> segments;
  size_t gtSize = 0;
  for (const auto& o : Ops()) {
    // Blocks under six bytes cannot hold a segment head, and skipping them keeps the reads of d[0]
    // to d[5] inside the block.
    if (o.code != pxl::op::ReadFontHeader || o.dataLength < 6) continue;
    const uint8_t* d = out_.data() + o.dataOffset;
    // The eight-byte block is the fixed font header, which carries no segment name, so it is
    // checked and left out of the segment list.
    if (o.dataLength == 8) {
      EXPECT_EQ(Bytes(d, d + 8), (Bytes{0, 0, 0, 0, 1, 0, 4, 0}));
      continue;
    }
    // The segment size is stored high byte first. The length test matters because font data in a
    // later block could also begin with the letters GT.
    if (d[0] == 'G' && d[1] == 'T' && o.dataLength == 6) gtSize = uint32_t(d[2] << 24 | d[3] << 16 | d[4] << 8 | d[5]);
    if (d[0] == 'G' && d[1] == 'C') {
      EXPECT_EQ(Bytes(d, d + o.dataLength), (Bytes{'G', 'C', 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0, 0}));
    }
    // Segment heads: "GT" alone in its block, "GC" with its 6 bytes, the null segment.
    const std::string id(d, d + 2);
    // A head counts only with its exact block length; the blocks of table data that follow GT
    // would otherwise be able to add false entries to the list.
    if ((id == "GT" && o.dataLength == 6) || (id == "GC" && o.dataLength == 12) ||
        (id == "\xFF\xFF" && o.dataLength == 6))
      segments.push_back(id == "\xFF\xFF" ? "null" : id);
  }
  EXPECT_EQ(segments, (std::vector<std::string>{"GT", "GC", "null"}));
  EXPECT_EQ(gtSize, 108 + Txt_TrueTypeSubsetSize(tt.img));
  // The total is built from the parts: 8 header bytes, 12 for GC, 6 for the null segment and the
  // extra 8 make 34; the 6-byte GT head and the 108 bytes counted in gtSize make 114; the subset's
  // size is added to both.
  EXPECT_EQ(Txt_DownloadFontHeader(pdev(), "BPtt", &tt, false, true), 34 + 114 + Txt_TrueTypeSubsetSize(tt.img));

  // A TrueType character: CharDataSize covers the 10-byte class-1 header,
  // the embedded length is always the four-byte form.
  out_.clear();
  bool ok = false;
  // The result counts the glyph data alone, without the class-1 header, which is why the checks
  // below add to n.
  const uint32_t n = Txt_DownloadTrueTypeGlyph(pdev(), tt, "BPtt", 'A', 0, false, false, false, &ok);
  ASSERT_TRUE(ok);
  auto ops = Ops();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].code, pxl::op::BeginChar);
  EXPECT_EQ(ops[1].code, pxl::op::ReadChar);
  EXPECT_TRUE(ops[1].longLength);
  EXPECT_EQ(ops[1].dataLength, n + 10);
  EXPECT_EQ((*ops[1].Get(pxl::attr::CharDataSize))[0], n + 10);
  EXPECT_EQ((*ops[1].Get(pxl::attr::CharCode))[0], 'A');
  const uint8_t* d = out_.data() + ops[1].dataOffset;
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 1);
  // The length inside the character header leaves out the two bytes before it, so it is n + 10 - 2
  // = n + 8, again high byte first.
  EXPECT_EQ(uint32_t(d[2] << 8 | d[3]), n + 8);
}

// Compares the sent glyph with the bitmap the font engine delivers. The glyph has to be narrower
// than 32 dots, so that each row takes exactly one four-byte group and the padding can be checked.
TEST_F(TextTest, BitmapGlyphRowsArePaddedTo32Bits) {
  auto font = Font(testing::kDejaVuSans, 24);
  ASSERT_TRUE(font);
  const HGLYPH hg = font->GlyphOf('i');  // a narrow glyph
  const uint32_t size = Txt_DownloadBitmapGlyph(pdev(), hg, &font->fo, "BPb", 'i', false);
  auto ops = Ops();
  ASSERT_EQ(ops.size(), 2u);
  const uint8_t* d = out_.data() + ops[1].dataOffset;
  const int width = d[6] << 8 | d[7], height = d[8] << 8 | d[9];
  GLYPHDATA* gd = nullptr;
  // FONTOBJ_cGetGlyphs takes a pointer to non-const handles, so it gets a copy of hg.
  HGLYPH h = hg;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&gd)), 1u);
  const GLYPHBITS* gb = gd->gdf.pgb;
  ASSERT_LT(gb->sizlBitmap.cx, 32);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, gb->sizlBitmap.cy);
  // The returned size covers the padded rows only, not the ten header bytes in front of them.
  EXPECT_EQ(size, uint32_t(height) * 4);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 0);
  EXPECT_EQ(int16_t(d[2] << 8 | d[3]), gb->ptlOrigin.x);
  // The vertical offset changes sign: glyph bitmaps measure their origin downwards from the
  // baseline, the character header upwards.
  EXPECT_EQ(int16_t(d[4] << 8 | d[5]), -gb->ptlOrigin.y);
  // The source rows are padded only to whole bytes: a glyph 5 dots wide has 1 byte a row there and
  // 4 in the stream, the last 3 of them zero.
  const int rowIn = (gb->sizlBitmap.cx + 7) / 8;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = d + 10 + 4 * y;
    EXPECT_EQ(Bytes(row, row + rowIn), Bytes(gb->aj + y * rowIn, gb->aj + (y + 1) * rowIn));
    for (int k = rowIn; k < 4; ++k) EXPECT_EQ(row[k], 0);
  }
}

// Fills all 200 slots and then asks for one more font. Selection returns false when the caller
// still has to send the font, and true when the printer already holds it.
TEST_F(TextTest, TwoHundredAndFirstFontReusesTheFirstSlot) {
  char name[64];
  for (uint32_t i = 0; i < 201; ++i) {
    Txt_MakeFontName(i, "F", name);
    EXPECT_FALSE(Txt_SelectDownloadedFont(pdev(), name, i, 0, 0, true));
  }
  TextState* st = Txt_State(pdev());
  EXPECT_EQ(st->fonts.size(), 200u);
  EXPECT_EQ(st->cursor, 1u);
  EXPECT_EQ(st->currentEntry, 0u);
  EXPECT_STREQ(st->fonts[0].name, "BP00000200F");
  auto ops = Ops();
  // The first 200 selections write nothing. The last one takes slot 0 and must remove that slot's
  // old font from the printer, or the font would stay there with no entry left to remove it by.
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].code, pxl::op::RemoveFont);
  EXPECT_EQ(Name(ops[0]), "BP00000000F");
  // Known fonts are selected again without being sent.
  Txt_MakeFontName(5, "F", name);
  EXPECT_TRUE(Txt_SelectDownloadedFont(pdev(), name, 5, 0, 0, true));
  EXPECT_EQ(st->currentEntry, 5u);
  // Another realization of a bitmap font is a new record of the same entry.
  EXPECT_FALSE(Txt_SelectDownloadedFont(pdev(), name, 6, 0, 0, true));
  EXPECT_EQ(st->fonts[5].records.size(), 2u);
}

TEST_F(TextTest, RepeatedCharacterIsSentOnce) {
  auto font = Font(testing::kDejaVuSans, 30);
  auto s = Str(font.get(), u"aaaba");
  ASSERT_TRUE(Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          0x0D0D));
  auto ops = Ops();
  std::vector<double> codes;
  for (const auto& o : ops)
    if (o.code == pxl::op::ReadChar) codes.push_back((*o.Get(pxl::attr::CharCode))[0]);
  // The default character, then a and b once each.
  EXPECT_EQ(codes, (std::vector<double>{0xFFFF, 'a', 'b'}));
  // A second call with the same font sends nothing new.
  out_.clear();
  auto s2 = Str(font.get(), u"ab");
  // The glyph record outlives the single call: both letters are already known under this font, so
  // only text is written.
  Txt_TextOut(pdev(), nullptr, &s2->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  EXPECT_EQ(Count(Ops(), pxl::op::ReadChar), 0u);
  FONTOBJ* fo = &font->fo;
  // Destroying the font must also clear the pointer the driver keeps in the FONTOBJ.
  DrvDestroyFont(fo);
  EXPECT_EQ(fo->pvConsumer, nullptr);
}

// The memory counter runs only while a limit is set. The test therefore measures the first font
// under a limit first, then sets one that the second font is bound to reach.
TEST_F(TextTest, FontMemoryLimit) {
  auto a = Font(testing::kDejaVuSans, 30), b = Font(testing::kDejaVuSerif, 30);
  auto sa = Str(a.get(), u"Hello"), sb = Str(b.get(), u"World");
  auto draw = [&](ddi::FontObj* f, ddi::StrObj* s) {
    Txt_TextOut(pdev(), nullptr, &s->so, &f->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  };
  // Without a limit nothing is removed and the counter stays 0.
  draw(a.get(), sa.get());
  draw(b.get(), sb.get());
  EXPECT_EQ(Txt_State(pdev())->memoryUsed, 0u);
  EXPECT_EQ(Count(Ops(), pxl::op::RemoveFont), 0u);

  // A limit that the second font reaches: the first leaves before the second is defined.
  Txt_FreeState(pdev());
  out_.clear();
  // Even a limit of 1 lets the first font through, and memoryUsed then tells what it took.
  Txt_SetFontMemoryLimit(pdev(), 1);
  draw(a.get(), sa.get());
  const uint32_t first = Txt_State(pdev())->memoryUsed;
  EXPECT_GT(first, 0u);
  Txt_SetFontMemoryLimit(pdev(), first + 100);
  draw(b.get(), sb.get());
  auto ops = Ops();
  size_t remove = 0, secondHeader = 0, headers = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].code == pxl::op::RemoveFont) remove = i;
    if (ops[i].code == pxl::op::BeginFontHeader && ++headers == 2) secondHeader = i;
  }
  ASSERT_EQ(headers, 2u);
  // Index 0 is also the starting value, so this shows that a RemoveFont was found at all.
  EXPECT_GT(remove, 0u);
  EXPECT_LT(remove, secondHeader);
  EXPECT_EQ(Txt_State(pdev())->fonts.size(), 1u);
  DrvDestroyFont(&a->fo);
  DrvDestroyFont(&b->fo);
}

// Fonts that leave the printer for memory take no text with them: each word
// renders, also one whose font had to be sent again.
TEST_F(TextTest, TextOutlivesFontsRemovedForMemory) {
  // The baselines at 200, 400 and 600 dots keep the words apart, so each can be looked for on its
  // own. At 150 dots per inch they fall on rows 50, 100 and 150.
  auto a = Font(testing::kDejaVuSans, 40), b = Font(testing::kDejaVuSerif, 40);
  auto first = Str(a.get(), u"Hello", 100, 200), second = Str(b.get(), u"World", 100, 400),
       third = Str(a.get(), u"Again", 100, 600);
  auto draw = [&](ddi::FontObj* f, ddi::StrObj* s) {
    Txt_TextOut(pdev(), nullptr, &s->so, &f->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  };
  Txt_SetFontMemoryLimit(pdev(), 1);
  draw(a.get(), first.get());
  // Room for about one font: each new one removes those before it.
  Txt_SetFontMemoryLimit(pdev(), Txt_State(pdev())->memoryUsed + 200);
  draw(b.get(), second.get());
  draw(a.get(), third.get());
  const auto ops = Ops();
  EXPECT_GE(Count(ops, pxl::op::RemoveFont), 2u);
  // Three headers for two fonts: the first font was removed to make room for the second and has to
  // be defined again for the third word.
  EXPECT_EQ(Count(ops, pxl::op::BeginFontHeader), 3u);
  pxl::Image img;
  std::vector<std::string> notes;
  ASSERT_TRUE(Render(&img, &notes));
  // The renderer's notes are searched too, so a word drawn with a font the stream no longer holds
  // is reported by its note.
  for (const std::string& n : notes) EXPECT_EQ(n.find("not downloaded"), std::string::npos) << n;
  // 600 dots per inch rendered at 150: a word of 40 dots sits 10 pixels above its baseline.
  for (int baseline : {50, 100, 150}) EXPECT_GT(testing::DarkPixels(img, 20, baseline - 12, 100, baseline + 3), 20) << baseline;
  DrvDestroyFont(&a->fo);
  DrvDestroyFont(&b->fo);
}

TEST_F(TextTest, FailedRegistrationTakesTheFontBackOff) {
  auto font = Font(testing::kDejaVuSans, 30);
  auto s = Str(font.get(), u"Hi");
  // The failure applies to one registration only: the second call defines the font again and no
  // second RemoveFont follows.
  Txt_FailNextRegistrationForTest();
  Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  Txt_TextOut(pdev(), nullptr, &s->so, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
  // Header, glyphs, text, RemoveFont; then the font defined afresh.
  std::vector<uint8_t> order;
  for (const auto& o : Ops())
    if (o.code == pxl::op::BeginFontHeader || o.code == pxl::op::RemoveFont || o.code == pxl::op::Text)
      order.push_back(o.code);
  EXPECT_EQ(order, (std::vector<uint8_t>{pxl::op::BeginFontHeader, pxl::op::Text, pxl::op::RemoveFont,
                                         pxl::op::BeginFontHeader, pxl::op::Text}));
  // The whole stream reads and renders: no font is defined twice.
  pxl::Image img;
  std::vector<std::string> notes;
  EXPECT_TRUE(Render(&img, &notes));
  DrvDestroyFont(&font->fo);
}

// Keys 1 and 2 share the name F and so one table entry with two records, while G has one.
// RemoveFont goes out per record, hence three for two entries.
TEST_F(TextTest, EndOfJobRemovesEveryRealization) {
  char name[64];
  Txt_MakeFontName(1, "F", name);
  Txt_SelectDownloadedFont(pdev(), name, 1, 0, 0, true);
  Txt_SelectDownloadedFont(pdev(), name, 2, 0, 0, true);
  Txt_MakeFontName(3, "G", name);
  Txt_SelectDownloadedFont(pdev(), name, 3, 0, 0, true);
  Job_FreeDownloadedFonts(pdev());
  EXPECT_EQ(Count(Ops(), pxl::op::RemoveFont), 3u);
  EXPECT_TRUE(Txt_State(pdev())->fonts.empty());
  // The current font name is emptied as well, so the state names no font that has just been
  // removed.
  EXPECT_EQ(Txt_State(pdev())->fontName[0], 0);
}

}  // namespace
}  // namespace vx::render
