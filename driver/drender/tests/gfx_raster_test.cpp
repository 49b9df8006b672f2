// Row encoders against the reader's decoders, white tests, the blank-pattern
// list and the mark rule.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec.h"
#include "gfx/state/gfx_raster.h"
#include "gfx_fixture.h"

namespace vx::render {
namespace {

using Bytes = std::vector<uint8_t>;

// Gives the encoder a buffer of its worst-case size, then cuts it to the length returned. The
// encoder is not told the buffer size, so XL_RleBound has to be right for every input.
Bytes Rle(const Bytes& in) {
  Bytes out(XL_RleBound(in.size()));
  out.resize(XL_CompressRLE(out.data(), in.data(), in.size()));
  return out;
}

// A control byte up to 0x7F means that many literals plus one; above 0x80 it is negative and means
// a repeat. 130 sevens become 0x81, 128 times, and 0xFF, twice. In A B C C D the pair gets no run
// of its own but splits the literals into three and two. Empty input gives empty output.
TEST(GfxRle, Examples) {
  EXPECT_EQ(Rle({0x42}), (Bytes{0x00, 0x42}));
  EXPECT_EQ(Rle(Bytes(130, 7)), (Bytes{0x81, 7, 0xFF, 7}));
  EXPECT_EQ(Rle({'A', 'B', 'C', 'C', 'D'}), (Bytes{2, 'A', 'B', 'C', 1, 'C', 'D'}));
  EXPECT_TRUE(Rle({}).empty());
}

TEST(GfxRle, RoundTripsAndStaysInsideItsBound) {
  std::mt19937 rng(7);
  // The lengths surround 128, the most one control byte can cover, where a new command has to
  // begin. The fixed seed makes a failure repeatable.
  for (size_t len : {1u, 2u, 3u, 127u, 128u, 129u, 255u, 1000u, 4099u}) {
    for (int kind = 0; kind < 3; ++kind) {
      Bytes row(len);
      // Kind 0 is random, kind 1 holds only zeros and ones and so has many short runs, and kind 2
      // is mostly zero. Kind 2 rows longer than three bytes are overwritten below with three equal
      // bytes and three rising ones in turn.
      for (auto& b : row) b = static_cast<uint8_t>(kind == 0 ? rng() : kind == 1 ? rng() % 2 : (rng() % 5 ? 0 : rng()));
      // The worst case for the bound: pairs that split literals.
      if (kind == 2 && len > 3)
        for (size_t i = 0; i < len; ++i) row[i] = static_cast<uint8_t>((i / 3) % 2 ? i : i / 3);
      const Bytes enc = Rle(row);
      EXPECT_LE(enc.size(), XL_RleBound(len));
      Bytes dec;
      pxl::DecodeRle(enc, dec, len);
      EXPECT_EQ(dec, row) << "length " << len << " kind " << kind;
    }
  }
}

Bytes Full(const Bytes& row) {
  Bytes out(XL_DeltaRowBound(row.size()));
  out.resize(XL_DeltaRowFull(row.data(), out.data(), row.size()));
  return out;
}
// Encodes only what differs from the seed row, whereas Full encodes the whole row without one.
// Both seed and row must have the same length, since just the row's is passed.
Bytes Diff(const Bytes& row, const Bytes& seed) {
  Bytes out(XL_DeltaRowBound(row.size()));
  out.resize(XL_DeltaRowDiff(row.data(), seed.data(), out.data(), static_cast<long>(row.size())));
  return out;
}

// The top three bits of a command hold the number of replaced bytes less one, the low five the
// bytes to skip. Ten bytes need 0xE0 for eight and 0x20 for two, together 10 + 2 = 12.
TEST(GfxDeltaRow, Examples) {
  Bytes ten(10);
  for (int i = 0; i < 10; ++i) ten[i] = static_cast<uint8_t>(i + 1);
  const Bytes full = Full(ten);
  ASSERT_EQ(full.size(), 12u);
  EXPECT_EQ(full[0], 0xE0);
  EXPECT_EQ(full[9], 0x20);

  Bytes seed(64, 0), row(64, 0);
  row[40] = 0x55;
  // A skip of 31 means that another offset byte follows, so 40 is written as 31 + 9: 0x1F, 0x09,
  // then the new byte.
  EXPECT_EQ(Diff(row, seed), (Bytes{0x1F, 0x09, 0x55}));
  row.assign(64, 0);
  // Nine changed bytes are one more than a command can replace: 0xE0 with eight, then 0x00 with
  // one, 11 bytes in all.
  for (int i = 0; i <= 8; ++i) row[i] = 1;
  const Bytes d = Diff(row, seed);
  ASSERT_EQ(d.size(), 11u);
  EXPECT_EQ(d[0], 0xE0);
  EXPECT_EQ(d[9], 0x00);
  EXPECT_TRUE(Diff(seed, seed).empty());
}

// Rows that grow when encoded, long skips and changes everywhere, decoded
// by the reader against the same seed.
TEST(GfxDeltaRow, RoundTripsThroughTheReader) {
  std::mt19937 rng(11);
  for (size_t len : {1u, 8u, 9u, 31u, 32u, 300u, 800u, 5000u}) {
    // Both sides start from a zero row. The decoder updates dseed in place and the encoder's seed
    // is set to the row afterwards, so the two stay in step and an error in one row shows at once.
    Bytes seed(len, 0), dseed(len, 0);
    for (int r = 0; r < 6; ++r) {
      // Rows 4 and 5 stay equal to their seed and test the empty encoding. For length 1, row 1 is
      // unchanged too.
      Bytes row = seed;
      if (r == 0 || r == 3)
        for (auto& b : row) b = static_cast<uint8_t>(rng());  // every byte changes: the row grows
      else if (r == 1 && len > 1)
        row[len - 1] ^= 0xFF;  // one byte after a long skip
      else if (r == 2)
        for (size_t i = 0; i < len; i += 2) row[i] ^= 1;
      const Bytes enc = r == 0 ? Full(row) : Diff(row, seed);
      EXPECT_LE(enc.size(), XL_DeltaRowBound(len));
      // The reader expects a two-byte length, low byte first, before each row; even an empty row
      // has one.
      Bytes framed{static_cast<uint8_t>(enc.size()), static_cast<uint8_t>(enc.size() >> 8)};
      framed.insert(framed.end(), enc.begin(), enc.end());
      size_t pos = 0;
      ASSERT_TRUE(pxl::DecodeDeltaRow(framed, pos, dseed.data(), len));
      EXPECT_EQ(dseed, row) << "length " << len << " row " << r;
      seed = row;
    }
  }
}

// The result is 0 for white and 1 for anything else. The last argument of XL_IsWhiteData is the
// row's width in bits, for example 48 for two 24-bit pixels.
TEST(GfxWhite, DirectAndPaletteRows) {
  test::GfxPdev p;
  const Bytes white8(16, 0xFF);
  Bytes last = white8;
  last[15] = 0x80;
  EXPECT_EQ(XL_IsWhiteData(p.get(), white8.data(), 8, 16 * 8), 0);
  EXPECT_EQ(XL_IsWhiteData(p.get(), last.data(), 8, 16 * 8), 1);
  // A white 16-bit pixel is 0x7FFF, stored low byte first. With the top bit set as well, 0xFFFF
  // does not count as white.
  const Bytes w16{0xFF, 0x7F, 0xFF, 0x7F}, n16{0xFF, 0x7F, 0xFF, 0xFF};
  EXPECT_EQ(XL_IsWhiteData(p.get(), w16.data(), 16, 32), 0);
  EXPECT_EQ(XL_IsWhiteData(p.get(), n16.data(), 16, 32), 1);
  const Bytes w24{0xFF, 0xFE, 0xFF, 0xFE, 0xFE, 0xFE}, n24{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
  EXPECT_EQ(XL_IsWhiteData(p.get(), w24.data(), 24, 48), 0);
  EXPECT_EQ(XL_IsWhiteData(p.get(), n24.data(), 24, 48), 1);  // FE FF FF is not white
  // The fourth byte of a 32-bit pixel is ignored: zero there still leaves the pixel white, zero in
  // the first byte does not.
  const Bytes w32{0xFF, 0xFF, 0xFF, 0x00}, n32{0x00, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(XL_IsWhiteData(p.get(), w32.data(), 32, 32), 0);
  EXPECT_EQ(XL_IsWhiteData(p.get(), n32.data(), 32, 32), 1);

  const uint8_t pal[] = {0xFF, 0x00};  // index 1 black
  const Bytes idxWhite{0x00, 0x00}, idxBlack{0x00, 0x01};
  EXPECT_EQ(XL_IsWhitePaletteData(p.get(), idxWhite.data(), 2, 1, pal, 2, 3, 16), 0);
  EXPECT_EQ(XL_IsWhitePaletteData(p.get(), idxBlack.data(), 2, 1, pal, 2, 3, 16), 1);
  const Bytes bits{0x00};
  EXPECT_EQ(XL_IsWhitePaletteData(p.get(), bits.data(), 1, 1, pal, 2, 1, 8), 0);
  const uint8_t allWhite[] = {0xFF, 0xFE};
  // Index 1 is used here as well, but its entry 0xFE counts as white, so the palette's colours
  // decide and not the index values.
  EXPECT_EQ(XL_IsWhitePaletteData(p.get(), idxBlack.data(), 2, 1, allWhite, 2, 3, 16), 0);
  // Once the raster mark is set, even white data is reported as 1.
  p->gfx.markFlags |= kMarkRaster;
  EXPECT_EQ(XL_IsWhitePaletteData(p.get(), idxWhite.data(), 2, 1, pal, 2, 3, 16), 1);
}

// Pattern 0 is turned down, a second 5 adds no duplicate, and taking 5 out moves 7 down into the
// first slot so that the list has no gaps.
TEST(GfxMarks, BlankPatternListAndTheMarkRule) {
  test::GfxPdev p;
  PDEV* d = p.get();
  EXPECT_EQ(XL_TrackPattern(d, 0, true), 0);
  EXPECT_EQ(XL_TrackPattern(d, 5, true), 1);
  EXPECT_EQ(XL_TrackPattern(d, 5, true), 1);
  EXPECT_EQ(d->gfx.blankCount, 1);
  EXPECT_EQ(XL_TrackPattern(d, 7, true), 1);
  EXPECT_EQ(XL_TrackPattern(d, 5, false), 1);
  ASSERT_EQ(d->gfx.blankCount, 1);
  EXPECT_EQ(d->gfx.blankPatterns[0], 7);

  struct Case {
    uint8_t brush, pen, brushWhite, penWhite;
    int16_t pattern;
    int expected;
  };
  const Case cases[] = {
      {kSrcUnknown, kSrcUnknown, 0, 0, 1, 0},  // nothing known
      {kSrcUnknown, kSrcRgb, 0, 1, 1, 0},      // white pen only
      {kSrcUnknown, kSrcRgb, 0, 0, 1, 1},      // a visible pen
      {kSrcNull, kSrcUnknown, 0, 0, 1, 0},
      {kSrcNull, kSrcNull, 0, 0, 1, 0},
      {kSrcRgb, kSrcNull, 1, 0, 1, 0},         // a white brush and no pen
      {kSrcRgb, kSrcNull, 0, 0, 1, 1},
      {kSrcPatternDefine, kSrcNull, 0, 0, 7, 0},  // a pattern known white
      {kSrcPatternDefine, kSrcNull, 0, 0, 8, 1},
  };
  for (const auto& c : cases) {
    d->gfx.brushKind = c.brush;
    d->gfx.penKind = c.pen;
    d->gfx.brushPaintsWhite = c.brushWhite;
    d->gfx.penIsWhite = c.penWhite;
    // The last two cases rely on the list left by the calls above: 7 is still in it as blank, 8
    // never was.
    d->gfx.patternId = c.pattern;
    EXPECT_EQ(XL_CountsAsMark(d), c.expected) << int(c.brush) << "/" << int(c.pen) << " " << c.pattern;
  }
  // The state is still that of the last case, which did count as a mark, so the 0 comes from
  // uiDrawing alone.
  d->uiDrawing = 1;
  EXPECT_EQ(XL_CountsAsMark(d), 0);
}

}  // namespace
}  // namespace vx::render
