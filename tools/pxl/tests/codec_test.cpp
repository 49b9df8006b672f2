// Raster compressions: the encodings the driver writes decode to the rows
// they stand for; broken data stops at its bounds.
#include <gtest/gtest.h>

#include <random>

#include "codec.h"

namespace pxl {
namespace {

// Checks the raster decoders against hand-built bytes and then the encoders against the decoders.
// The table tests fix the byte format itself, which a round trip alone could not, since an encoder
// and a decoder may share a mistake. Broken input is covered too: run-length data yields what
// could be decoded, while delta rows and JPEG data are refused.
std::vector<uint8_t> B(std::initializer_list<int> v) {
  std::vector<uint8_t> b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}

TEST(PxlCodec, RunLengthDecodes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> in;
    size_t want;
    std::vector<uint8_t> out;
  };
  // A control byte above 0x80 repeats the next byte 257 minus its value times: 0x81 gives 128 and
  // 0xFF gives 2, together 130. A value n below 0x80 copies n + 1 literal bytes.
  std::vector<uint8_t> run130(130, 'b');
  const std::vector<Case> cases = {
      {"single byte", B({0x00, 'A'}), 1, B({'A'})},
      {"130 equal bytes", B({0x81, 'b', 0xFF, 'b'}), 130, run130},
      {"literal then run then literal", B({0x02, 'A', 'B', 'C', 0x01, 'C', 'D'}), 5, B({'A', 'B', 'C', 'C', 'D'})},
      {"no-op byte 0x80", B({0x80, 0x00, 'Z'}), 1, B({'Z'})},
      {"stops at the wanted size", B({0xFD, 7}), 2, B({7, 7})},
      {"literal cut off by the input", B({0x05, 1, 2}), 6, B({1, 2})},
      {"run without its byte", B({0xFE}), 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out;
    DecodeRle(c.in, out, c.want);
    EXPECT_EQ(out, c.out);
  }
}

TEST(PxlCodec, DeltaRowDecodes) {
  std::vector<uint8_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<uint8_t> row0(64, 0x11);
  struct Case {
    const char* name;
    std::vector<uint8_t> seed;
    // In a command byte the top three bits are the byte count less one and the low five the offset
    // from the current place: 0xE0 replaces eight bytes at offset 0, 0x20 two.
    std::vector<uint8_t> in;  // without the count
    std::vector<uint8_t> row;
  };
  std::vector<uint8_t> at40 = row0;
  at40[40] = 0x99;
  std::vector<uint8_t> at0to8 = row0;
  for (int i = 0; i <= 8; ++i) at0to8[i] = static_cast<uint8_t>(0xA0 + i);
  std::vector<uint8_t> far = std::vector<uint8_t>(600, 0);
  // An offset of 31 goes on in further bytes, and 255 asks for one more: 31 + 255 + 10 = 296.
  far[31 + 255 + 10] = 5;
  const std::vector<Case> cases = {
      {"full row of ten bytes", std::vector<uint8_t>(10, 0), B({0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 0x20, 9, 10}), ten},
      {"one byte at 40", row0, B({0x1F, 0x09, 0x99}), at40},
      {"bytes 0 to 8", row0, B({0xE0, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0x00, 0xA8}), at0to8},
      {"offset of two continuation bytes", std::vector<uint8_t>(600, 0), B({0x1F, 0xFF, 0x0A, 5}), far},
      {"unchanged row", row0, {}, row0},
      {"bytes past the row end are dropped", B({0, 0}), B({0x41, 7, 8, 9}), B({0, 7})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> in;
    // The row's byte count comes first, low byte first; a count of 0 leaves the seed row as it is.
    in.push_back(static_cast<uint8_t>(c.in.size()));
    in.push_back(static_cast<uint8_t>(c.in.size() >> 8));
    for (uint8_t x : c.in) in.push_back(x);
    // The decoder works in place: the buffer goes in as the previous row and comes out as the new
    // one.
    std::vector<uint8_t> seed = c.seed;
    size_t pos = 0;
    ASSERT_TRUE(DecodeDeltaRow(in, pos, seed.data(), seed.size()));
    EXPECT_EQ(pos, in.size());
    EXPECT_EQ(seed, c.row);
  }
  // Rows whose bytes run past their count or the input.
  for (const auto& bad : {B({5, 0, 0x00}), B({3, 0, 0x40, 1, 2}), B({2, 0, 0x1F, 0xFF}), B({1})}) {
    std::vector<uint8_t> seed(8, 0);
    size_t pos = 0;
    EXPECT_FALSE(DecodeDeltaRow(bad, pos, seed.data(), seed.size()));
  }
}

TEST(PxlCodec, EncodersRoundTrip) {
  // A fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  // The lengths lie around the eight bytes that one delta command can replace, and beyond the
  // offsets that need continuation bytes.
  for (size_t len : {1u, 2u, 7u, 8u, 9u, 31u, 300u, 1000u}) {
    std::vector<uint8_t> prev(len, 0);
    for (int k = 0; k < 20; ++k) {
      std::vector<uint8_t> row = prev;
      // Runs, noise and long unchanged stretches.
      for (size_t i = 0; i < len; ++i)
        if (rng() % 5 == 0) row[i] = static_cast<uint8_t>(rng() % 3 ? rng() : 0x55);
      auto rle = EncodeRle(row);
      std::vector<uint8_t> out;
      EXPECT_EQ(DecodeRle(rle, out, len), rle.size());
      EXPECT_EQ(out, row);
      auto delta = EncodeDeltaRow(row, prev);
      size_t pos = 0;
      // Decoding turns prev into the new row, which then serves as the seed of the next pass, so
      // an error would carry forward.
      ASSERT_TRUE(DecodeDeltaRow(delta, pos, prev.data(), len));
      EXPECT_EQ(prev, row);
    }
  }
}

TEST(PxlCodec, JpegDecodesAndRefusesBadData) {
  std::vector<uint8_t> px(32 * 16 * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 3 == 0 ? 200 : 40);
  auto jpeg = EncodeJpeg(px.data(), 32, 16, 3, 95);
  int w = 0, h = 0, c = 0;
  std::vector<uint8_t> out;
  std::string err;
  ASSERT_TRUE(DecodeJpeg(jpeg, w, h, c, out, err, 1 << 20)) << err;
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(c, 3);
  // JPEG is lossy, so even a flat colour is compared with a tolerance.
  EXPECT_NEAR(out[0], 200, 6);
  EXPECT_NEAR(out[1], 40, 6);
  // The picture needs 32 * 16 * 3 = 1536 bytes, well over the limit of 100.
  EXPECT_FALSE(DecodeJpeg(jpeg, w, h, c, out, err, 100));
  EXPECT_NE(err.find("too large"), std::string::npos);
  // Begins with a valid start-of-image marker, so the refusal must come from what follows it.
  std::vector<uint8_t> junk = {0xFF, 0xD8, 0x12, 0x34};
  EXPECT_FALSE(DecodeJpeg(junk, w, h, c, out, err, 1 << 20));
  EXPECT_NE(err.find("JPEG data"), std::string::npos);
}

}  // namespace
}  // namespace pxl
