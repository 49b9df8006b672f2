// The PCL XL encoder: exact bytes of the session, values, arrays, embedded
// data and vendor-unique sequences, and every form read back by the reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pxl.h"
#include "output/xl_encoder.h"

namespace vx::render {
namespace {

// Checks the encoder by collecting what it writes in memory and comparing that with expected
// bytes. Where a complete operator results, several tests also run the bytes through the stream
// reader and look at the values, lengths and payload it finds. VecSink appends each write in call
// order and counts cache resets, so output and resets can both be examined. Sinks are local to a
// test, so nothing carries over between tests, but calls on the same sink add up and their order
// is part of the result.
struct VecSink : XlSink {
  std::vector<uint8_t> b;
  int resets = 0;
  void Write(const void* p, size_t n) override {
    auto c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  void ResetStateCache() override { ++resets; }
};

// Takes ints so that hex bytes, small decimals and character literals can share one list; each is
// cut to its low eight bits.
std::vector<uint8_t> B(std::initializer_list<int> v) {
  std::vector<uint8_t> r;
  for (int x : v) r.push_back(static_cast<uint8_t>(x));
  return r;
}

// Reads every operator of a fragment; fails the test on a reader error.
std::vector<pxl::Operator> ReadBack(const std::vector<uint8_t>& bytes) {
  pxl::StreamReader r(bytes, 0);
  std::vector<pxl::Operator> ops;
  pxl::Operator op;
  for (;;) {
    auto res = r.Next(op);
    if (res == pxl::StreamReader::kEnd) break;
    // A non-fatal check is used because gtest's fatal assertions need a function that returns
    // void. After a reader error the loop stops and the operators read so far are returned.
    EXPECT_EQ(res, pxl::StreamReader::kOperator) << r.error().reason << " at " << r.error().offset;
    if (res != pxl::StreamReader::kOperator) break;
    ops.push_back(op);
  }
  return ops;
}

TEST(XlEncoder, SessionBytesAndOrientation) {
  VecSink s;
  XL_WriteStreamHeader(s, 2, 1);
  XL_BeginSession(s, 600, 300, true);
  XL_OpenDataSource(s);
  // The leading bracket is PCL XL's mark for little-endian binary data. This header ends in a
  // semicolon, which the header inside a stream definition further down does not have.
  std::string header(") HP-PCL XL;2;1;\n");
  std::vector<uint8_t> want(header.begin(), header.end());
  // D1 tags a pair of unsigned 16-bit numbers, low byte first: 600 is 0x0258 and comes as 58 02,
  // 300 is 0x012C and comes as 2C 01. Operators follow their attributes, so 41 closes the session
  // group and 48 the data source group.
  auto tail = B({0xD1, 0x58, 0x02, 0x2C, 0x01, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x02, 0xF8, 0x8F, 0x41,
                 0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48});
  want.insert(want.end(), tail.begin(), tail.end());
  EXPECT_EQ(s.b, want);

  VecSink land;
  XL_BeginSession(land, 600, 300, false);  // vertical resolution first
  // Only the tag and the two numbers are compared, as these five bytes are where the orientation
  // flag swaps the resolutions.
  EXPECT_EQ(std::vector<uint8_t>(land.b.begin(), land.b.begin() + 5), B({0xD1, 0x2C, 0x01, 0x58, 0x02}));

  VecSink end;
  XL_EndSession(end);
  // A single call closes both levels, the data source (49) before the session (42), the reverse of
  // the order in which they were opened.
  EXPECT_EQ(end.b, B({0x49, 0x42}));

  // The whole session reads as a job in order.
  VecSink job;
  XL_WriteStreamHeader(job, 3, 0);
  XL_BeginSession(job, 600, 600, true);
  XL_OpenDataSource(job);
  XL_EndSession(job);
  struct V : pxl::JobVisitor {
    std::string header;
    std::vector<uint8_t> ops;
    // The view is copied into a string of the visitor's own, so it can still be read after the
    // scan has ended.
    void StreamHeader(size_t, std::string_view h) override { header = h; }
    bool Op(const pxl::Operator& o) override {
      ops.push_back(o.code);
      return true;
    }
  } v;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(job.b, v, err)) << err.reason;
  EXPECT_NE(v.header.find("HP-PCL XL;3;0"), std::string::npos);
  EXPECT_EQ(v.ops, B({0x41, 0x48, 0x49, 0x42}));
}

TEST(XlEncoder, ValueFormsGoldenAndReadBack) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*write)(XlSink&);
    std::vector<uint8_t> bytes;
  };
  // Each value is a tag byte and then its numbers, low byte first: -2 is 0xFFFE and comes as C3 FE
  // FF. Arrays put a count with its own C1 tag before the elements, so the name AB is C8, C1 02
  // 00, then the two letters. An empty name still carries its zero count.
  const std::vector<Case> cases = {
      {"ubyte", [](XlSink& s) { XL_WriteAttrId(s, 7, false); }, B({0xC0, 0x07})},
      {"attr id", [](XlSink& s) { XL_WriteAttrId(s, 177, true); }, B({0xF8, 0xB1})},
      {"uint16", [](XlSink& s) { XL_WriteUInt16(s, 0xBEEF); }, B({0xC1, 0xEF, 0xBE})},
      {"uint32", [](XlSink& s) { XL_WriteUInt32(s, 0x01020304); }, B({0xC2, 0x04, 0x03, 0x02, 0x01})},
      {"sint16", [](XlSink& s) { XL_WriteSInt16(s, -2); }, B({0xC3, 0xFE, 0xFF})},
      {"real32", [](XlSink& s) { XL_WriteReal32(s, 1.0f); }, B({0xC5, 0x00, 0x00, 0x80, 0x3F})},
      {"uint16_xy", [](XlSink& s) { XL_WriteUInt16XY(s, 1, 0x0203); }, B({0xD1, 0x01, 0x00, 0x03, 0x02})},
      {"sint16_xy", [](XlSink& s) { XL_WriteSInt16XY(s, -1, 5); }, B({0xD3, 0xFF, 0xFF, 0x05, 0x00})},
      {"real32_xy", [](XlSink& s) { XL_WriteReal32XY(s, 0.5f, -2.0f); },
       B({0xD5, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0})},
      {"uint16_box", [](XlSink& s) { XL_WriteUInt16Box(s, 1, 2, 3, 4); },
       B({0xE1, 1, 0, 2, 0, 3, 0, 4, 0})},
      {"sint16_box", [](XlSink& s) { XL_WriteSInt16Box(s, -1, 2, 3, -4); },
       B({0xE3, 0xFF, 0xFF, 2, 0, 3, 0, 0xFC, 0xFF})},
      {"ubyte_array", [](XlSink& s) { XL_WriteName(s, "AB"); }, B({0xC8, 0xC1, 0x02, 0x00, 'A', 'B'})},
      {"empty name", [](XlSink& s) { XL_WriteName(s, ""); }, B({0xC8, 0xC1, 0x00, 0x00})},
      {"uint16_array",
       [](XlSink& s) {
         const uint16_t v[] = {60, 0x1234};
         XL_WriteUInt16Array(s, v, 2);
       },
       B({0xC9, 0xC1, 0x02, 0x00, 60, 0, 0x34, 0x12})},
      {"sint16_array",
       [](XlSink& s) {
         const int16_t v[] = {-1, 300};
         XL_WriteSInt16Array(s, v, 2);
       },
       B({0xCB, 0xC1, 0x02, 0x00, 0xFF, 0xFF, 0x2C, 0x01})},
  };
  for (const auto& c : cases) {
    VecSink s;
    c.write(s);
    EXPECT_EQ(s.b, c.bytes) << c.name;
    // Read back as an attribute of a vendor-unique operator, which takes any.
    s.b.push_back(0xF8);
    // The pair F8 250 names the value just written, so that value, id and operator together make
    // one complete fragment for the reader.
    s.b.push_back(250);
    s.b.push_back(xlop::VendorUnique);
    // The bytes of this case have already been compared above; only the read-back is left out.
    if (c.bytes[0] == 0xF8) continue;  // an id alone is no value
    auto ops = ReadBack(s.b);
    ASSERT_EQ(ops.size(), 1u) << c.name;
    EXPECT_EQ(ops[0].attrs.size(), 1u) << c.name;
  }

  // Values come back with their numbers.
  VecSink s;
  // Both ends of the signed range: a reader or writer that dropped the sign would give 32768 for
  // the first element.
  const int16_t arr[] = {-32768, 0, 32767};
  XL_WriteSInt16Array(s, arr, 3);
  // The id comes after the value it names, and the operator after all its attributes.
  XL_WriteAttrId(s, xlattr::XSpacingData, true);
  XL_WriteReal32XY(s, 0.25f, 3.0f);
  XL_WriteAttrId(s, xlattr::CharScale, true);
  XL_WriteOperator(s, xlop::SetCharScale);
  auto ops = ReadBack(s.b);
  ASSERT_EQ(ops.size(), 1u);
  const pxl::Value* xs = ops[0].Get(xlattr::XSpacingData);
  ASSERT_NE(xs, nullptr);
  EXPECT_EQ(xs->v, (std::vector<double>{-32768, 0, 32767}));
  const pxl::Value* sc = ops[0].Get(xlattr::CharScale);
  ASSERT_NE(sc, nullptr);
  // 0.25 and 3.0 are exact in a 32-bit float, so they can be compared with doubles without a
  // tolerance.
  EXPECT_EQ(sc->v, (std::vector<double>{0.25, 3.0}));
}

TEST(XlEncoder, LongArraysKeepEveryElement) {
  std::vector<uint16_t> v(1000);
  // The largest element is 999 * 65 = 64935, which still fits in 16 bits, so all elements differ
  // and a lost or repeated one shows.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>(i * 65);
  VecSink s;
  XL_WriteUInt16Array(s, v.data(), static_cast<uint16_t>(v.size()));
  // Four bytes of array tag and count, then two for each element, 2004 in all. The check is fatal
  // because the loop below reads up to index 2003.
  ASSERT_EQ(s.b.size(), 4 + 2 * v.size());
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(s.b[4 + 2 * i] | (s.b[5 + 2 * i] << 8), v[i]);
}

TEST(XlEncoder, EmbeddedDataLengthForms) {
  struct Case {
    uint32_t length;
    bool alwaysLong;
    std::vector<uint8_t> prefix;
  };
  // 255 is the last length that fits the one-byte form FB; from 256 on the FA form with four
  // length bytes is needed. 70000 is 0x00011170, hence 70 11 01 00. The case of length 10 shows
  // the long form being forced on data that would fit the short one.
  const std::vector<Case> cases = {
      {0, false, B({0xFB, 0x00})},
      {255, false, B({0xFB, 0xFF})},
      {256, false, B({0xFA, 0x00, 0x01, 0x00, 0x00})},
      {10, true, B({0xFA, 0x0A, 0x00, 0x00, 0x00})},
      {70000, false, B({0xFA, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> data(c.length);
    // Multiplying by 3 gives a pattern that repeats only after 256 bytes, so data shifted by a few
    // bytes would not compare equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3);
    VecSink s;
    // A stream of image data as the reader expects it.
    XL_WriteUInt16(s, 0);
    XL_WriteAttrId(s, xlattr::StartLine, true);
    XL_WriteUInt16(s, 1);
    XL_WriteAttrId(s, xlattr::BlockHeight, true);
    XL_WriteUByte(s, 0);
    XL_WriteAttrId(s, xlattr::CompressMode, true);
    XL_WriteOperator(s, xlop::ReadImage);
    // Remembers where the embedded data starts, since the attributes and operator before it are
    // not what this test compares.
    size_t at = s.b.size();
    XL_WriteData(s, data, c.alwaysLong);
    EXPECT_EQ(std::vector<uint8_t>(s.b.begin() + at, s.b.begin() + at + c.prefix.size()), c.prefix) << c.length;
    ASSERT_EQ(s.b.size(), at + c.prefix.size() + c.length);
    auto ops = ReadBack(s.b);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_TRUE(ops[0].hasData);
    EXPECT_EQ(ops[0].dataLength, c.length);
    EXPECT_EQ(ops[0].longLength, c.prefix[0] == 0xFA);
    // The data pointer of an empty vector may be null, which memcmp must not be given even for
    // zero bytes.
    if (c.length) {
      EXPECT_EQ(0, std::memcmp(s.b.data() + ops[0].dataOffset, data.data(), c.length));
    }
  }
}

TEST(XlEncoder, PageTransformsAndStreams) {
  VecSink s;
  XL_SetPageOrigin(s, -100, 200);
  XL_SetPageRotation(s, 90);
  XL_SetPageScale(s, 500000, 2000000);
  XL_PopGS(s);
  // One reset is expected over the four calls together; the count does not tell which of them
  // caused it.
  EXPECT_EQ(s.resets, 1);
  // -100 is 0xFF9C, written 9C FF, and 90 is 5A 00. Scales are given in millionths, so 500000
  // becomes the float 0.5 (3F000000) and 2000000 becomes 2.0 (40000000), each with its low byte
  // first.
  EXPECT_EQ(s.b, B({0xD3, 0x9C, 0xFF, 0xC8, 0x00, 0xF8, 0x2A, 0x75,  //
                    0xC3, 0x5A, 0x00, 0xF8, 0x29, 0x76,              //
                    0xD5, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x40, 0xF8, 0x2B, 0x77, 0x60}));
  EXPECT_EQ(Cmn_MicroToFloatBits(1000000), 0x3F800000u);
  // -250000 millionths is -0.25: the pattern of 0.25, 3E800000, with the sign bit set.
  EXPECT_EQ(Cmn_MicroToFloatBits(-250000), 0xBE800000u);

  VecSink x;
  XL_ExecStream(x, "P1");
  XL_RemoveStream(x, "P1");
  EXPECT_EQ(x.b, B({0xC8, 0xC1, 0x02, 0x00, 'P', '1', 0xF8, 0x8B, 0x5E,  //
                    0xC8, 0xC1, 0x02, 0x00, 'P', '1', 0xF8, 0x8B, 0x5F}));

  // Definitions: empty and large captures, read back with their payload.
  for (size_t n : {size_t(0), size_t(5), size_t(200000)}) {
    std::vector<uint8_t> captured(n);
    // 251 is prime, so the pattern does not line up with chunks whose size is a power of two, and
    // a repeated or misplaced chunk shows.
    for (size_t i = 0; i < n; ++i) captured[i] = static_cast<uint8_t>(i % 251);
    VecSink d;
    ASSERT_TRUE(XL_DefineStream(d, "O1", captured));
    auto ops = ReadBack(d.b);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].code, xlop::BeginStream);
    EXPECT_EQ(ops[1].code, xlop::ReadStream);
    EXPECT_EQ(ops[2].code, xlop::EndStream);
    const pxl::Value* len = ops[1].Get(xlattr::StreamDataLength);
    ASSERT_NE(len, nullptr);
    // The definition puts a 16-byte stream header before the capture, so a capture of 5 bytes is
    // announced as 21.
    EXPECT_EQ((*len)[0], double(n + 16));
    // The long length form is expected even for the empty capture, whose 16 bytes would fit the
    // short one.
    EXPECT_TRUE(ops[1].longLength);
    ASSERT_EQ(ops[1].dataLength, n + 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.b.data() + ops[1].dataOffset), 16), ") HP-PCL XL;2;1\n");
    if (n) {
      EXPECT_EQ(0, std::memcmp(d.b.data() + ops[1].dataOffset + 16, captured.data(), n));
    }
  }

  // A capture that cannot be read back reports the failure.
  struct Broken : XlChunkSource {
    uint32_t Size() const override { return 10000; }
    // Fails at offset 0 but succeeds at later offsets, so a later good read must not hide the
    // first failure.
    bool Read(uint32_t off, void*, uint32_t) override { return off == 0 ? false : true; }
  } broken;
  VecSink f;
  EXPECT_FALSE(XL_DefineStream(f, "CP0", broken));
}

TEST(XlEncoder, ParseDecimal) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  // The results fit a rule where a character that is no digit counts as 0 but keeps its place: -5
  // gives 0 * 10 + 5, and 1: gives 1 * 10 + 0. Both eleven-character texts, even 00000000001, are
  // expected to give the maximum.
  const Case cases[] = {{nullptr, 0},         {"", 0},           {"120", 120},          {"-5", 5},
                        {"1:", 10},           {"007", 7},        {"4294967295", 4294967295u},
                        // Only the last ten characters count.
                        // Numbers beyond 32 bits saturate.
                        {"4294967296", 4294967295u}, {"9999999999", 4294967295u},
                        {"99999999991", 4294967295u}, {"00000000001", 4294967295u}};
  for (const auto& c : cases) EXPECT_EQ(XL_ParseDecimal(c.text), c.value) << (c.text ? c.text : "null");
}

TEST(XlEncoder, VendorUniqueSequences) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  };
  // The number before the underscore picks the form: 248 an attribute id, 194 a 32-bit value, 200
  // a name. Thus 248_145 gives F8 91 and 194_70000 gives C2 70 11 01 00. Kind 7 writes nothing, an
  // item without its closing slash is left out, and 46 ends the output in each case.
  const std::vector<Case> cases = {
      {"VDU/248_145/194_2/", B({0xF8, 0x91, 0xC2, 0x02, 0x00, 0x00, 0x00, 0x46})},
      {"VDU/", B({0x46})},
      {"VDU/248_145", B({0x46})},
      {"VDU/200_AB/", B({0xC8, 0xC1, 0x02, 0x00, 'A', 'B', 0x46})},
      {"VDU/7_1/194_70000/", B({0xC2, 0x70, 0x11, 0x01, 0x00, 0x46})},
      // Over-long kinds and values are skipped, later items still count.
      {"VDU/0248_1/248_2/", B({0xF8, 0x02, 0x46})},
      {"VDU/200_0123456789012345678901234567890123/248_3/", B({0xF8, 0x03, 0x46})},
      {"XYZ/248_1/", B({0x46})},
  };
  for (const auto& c : cases) {
    VecSink s;
    XL_WriteVendorUnique(s, c.text);
    EXPECT_EQ(s.b, c.bytes) << c.text;
  }
  EXPECT_TRUE(XL_IsVendorUniqueText("VDU/"));
  // The slash belongs to the prefix, so the three letters alone are not enough.
  EXPECT_FALSE(XL_IsVendorUniqueText("VDU"));
  EXPECT_FALSE(XL_IsVendorUniqueText(nullptr));
  EXPECT_FALSE(XL_IsVendorUniqueText("eA4Paper"));
}

}  // namespace
}  // namespace vx::render
