// Character download, font header, font selection and Text operators.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx_chars.h"
#include "gfx_fixture.h"

namespace vx::render {
namespace {

using test::GfxPdev;
using test::Ops;

// Runs the glyph, font and text writers on a PDEV that writes to memory, then checks the decoded
// operators or, for the short font sequence, the exact bytes. Take empties the sink, so each
// decoded list holds only what was written since the previous Take. State on p->gfx is checked
// beside the stream: the download counter and the mark flags carry over from call to call within a
// test.
TEST(GfxChars, BitmapAndOutlineGlyphBlocks) {
  GfxPdev p;
  std::vector<uint8_t> bits(246, 0xAA);
  XlBitmapInfo info{1, 20, 16, 123, 16};
  XL_DownloadBitmapChar(p.get(), "F1", 2, bits.data(), 246, 65, nullptr, &info, true);
  XlOutlineInfo outline{{0x0100, 0x0200}, {0, 0}, 7};
  std::vector<uint8_t> glyf(12, 1);
  XL_DownloadBitmapChar(p.get(), "F1", 2, glyf.data(), 12, 66, &outline, nullptr, false);
  XlOutlineInfo composite{{0, 0}, {1, 0}, 9};
  XL_DownloadBitmapChar(p.get(), "F1", 2, glyf.data(), 12, 67, &composite, nullptr, false);
  XL_EndChar(p.get());
  XL_EndChar(p.get());  // no block open: nothing
  const auto bytes = p.Take();
  const auto ops = Ops(bytes);
  std::vector<uint8_t> codes;
  for (const auto& o : ops) codes.push_back(o.code);
  EXPECT_EQ(codes, (std::vector<uint8_t>{xlop::BeginChar, xlop::ReadChar, xlop::ReadChar, xlop::ReadChar,
                                         xlop::EndChar}));
  EXPECT_TRUE(ops[1].longLength);  // 246 + 10 = 256 bytes
  EXPECT_EQ(ops[1].dataLength, 256u);
  EXPECT_EQ(bytes[ops[1].dataOffset + 5], 20);  // big-endian top offset
  EXPECT_TRUE(ops[2].longLength);               // outlines always use the long form
  EXPECT_EQ(bytes[ops[2].dataOffset], 1);
  EXPECT_EQ(bytes[ops[2].dataOffset + 3], 20);  // 12 + 8
  EXPECT_EQ(bytes[ops[2].dataOffset + 9], 7);
  // Code 67 was passed, yet the composite glyph goes out under 0xFFFF.
  EXPECT_EQ((*ops[3].Get(pxl::attr::CharCode))[0], 0xFFFF);
  EXPECT_EQ(bytes[ops[3].dataOffset + 9], 0);   // glyph index 0 for the first flag
  // The counter covers operator and header bytes as well as glyph data: 277 for the bitmap, 43 for
  // each outline and a final 1, 364 in total. The repeated XL_EndChar adds nothing.
  EXPECT_EQ(p->gfx.downloadCounter, 3 + 13 + 5 + 10 + 246 + 3 + 13 + 5 + 10 + 12 + 3 + 13 + 5 + 10 + 12 + 1u);
}

TEST(GfxChars, TextSpacingMarksAndLongStrings) {
  GfxPdev p;
  p->settings.docDMode.oemDev.bStopBlankPaper = 1;
  const int16_t zeros[3] = {0, 0, 0}, step[3] = {10, 10, 10};
  XL_Text(p.get(), false, false, false, "A", step, step, 1);
  XL_Text(p.get(), false, false, false, "ABC", zeros, step, 3);
  auto ops = Ops(p.Take());
  ASSERT_EQ(ops.size(), 2u);
  // A single character gets no XSpacingData even with a step of 10; for three characters the
  // all-zero X steps are left out and the Y steps of 10 are kept.
  EXPECT_FALSE(ops[0].Get(pxl::attr::XSpacingData));
  EXPECT_FALSE(ops[1].Get(pxl::attr::XSpacingData));
  EXPECT_TRUE(ops[1].Get(pxl::attr::YSpacingData));
  EXPECT_EQ(p->gfx.markFlags, kMarkText);

  // Cleared by hand so the next call's effect shows: byte text of blanks alone sets no mark, while
  // the 16-bit tabs after it do.
  p->gfx.markFlags = 0;
  XL_Text(p.get(), false, false, false, " \t\r\n", nullptr, nullptr, 4);
  EXPECT_EQ(p->gfx.markFlags, 0u);
  const uint16_t tabs[2] = {9, 9};
  XL_Text(p.get(), true, false, false, tabs, nullptr, nullptr, 2);
  EXPECT_EQ(p->gfx.markFlags, kMarkText);

  std::vector<uint16_t> longText(70000, u'x');
  XL_Text(p.get(), true, false, false, longText.data(), nullptr, nullptr, 70000);
  ops = Ops(p.Take());
  // The blanks, the tabs and two pieces of the long string: 70,000 characters split into 65,535
  // and 4,465.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[2].Get(pxl::attr::TextData)->size(), 65535u);
  EXPECT_EQ(ops[3].Get(pxl::attr::TextData)->size(), 70000u - 65535u);
}

TEST(GfxChars, FontHeaderFontSelectionAndHelpers) {
  GfxPdev p;
  const uint8_t header[3] = {1, 2, 3};
  XL_ReadFontHeader(p.get(), header, 3);
  XlFontSelection font{};
  std::memcpy(font.name, "Courier", 7);
  font.charSize = 50;
  font.symbolSet = 629;
  XL_SetFont(p.get(), font);
  // Multi-byte values go out low byte first: symbol set 629 is 0x0275, written 0x75, 0x02.
  const std::vector<uint8_t> expected = {
      0xC1, 3, 0, 0xF8, 167, 0x50, 0xFA, 3, 0, 0, 0, 1, 2, 3,                           // ReadFontHeader
      0xC8, 0xC1, 7, 0, 'C', 'o', 'u', 'r', 'i', 'e', 'r', 0xF8, 168, 0xC1, 50, 0, 0xF8, 166,
      0xC1, 0x75, 0x02, 0xF8, 170, 0x6F,                                                  // SetFont
  };
  EXPECT_EQ(p.Take(), expected);
  EXPECT_EQ(Txt_SwapBytes32(0x11223344), 0x44332211u);
  EXPECT_EQ(Txt_IntHypot(3, 4), 5u);
  // The root of 2 is about 1.41, so a result of 2 shows rounding up rather than to nearest.
  EXPECT_EQ(Txt_IntHypot(1, 1), 2u);
  EXPECT_EQ(Txt_IntHypot(0, -7), 7u);
  EXPECT_EQ(Txt_IntHypot(-5, 0), 5u);
}

}  // namespace
}  // namespace vx::render
