// The stream reader: values of every type read back exactly, the byte
// sequences the driver writes, the job framing and malformed streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder.h"
#include "pxl.h"

namespace pxl {
namespace {

// Taking int lets the cases list tags above 0x7F and characters side by side without a cast for
// each.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}

std::vector<uint8_t> Filled(size_t n) {
  std::vector<uint8_t> d(n);
  // The pattern runs 3, 10, 17 and so on and wraps within a byte: at i = 37, 262 becomes 6. It
  // repeats after 256 bytes, so data read from a place shifted by fewer bytes than that does not
  // compare equal.
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(i * 7 + 3);
  return d;
}

struct RoundTrip {
  const char* name;
  std::vector<std::pair<uint16_t, Value>> attrs;
  size_t dataLength;  // SIZE_MAX: no data
  // Asks for the long form of the data length even where the short form would do.
  bool longForm;
};

std::vector<double> Seq(size_t n, double from, double step) {
  std::vector<double> v;
  for (size_t i = 0; i < n; ++i) v.push_back(from + step * static_cast<double>(i));
  return v;
}

// Each case becomes a ReadImage with its attributes and data, followed by EndImage, and the reader
// has to give both back. ReadImage can carry attributes that are not its own here, because
// StreamReader takes the stream apart without judging it by the protocol's rules.
TEST(PxlReader, ValuesAndDataReadBackExactly) {
  const size_t none = SIZE_MAX;
  const std::vector<RoundTrip> cases = {
      {"ubyte", {{attr::ColorSpace, UB(255)}}, none, false},
      {"uint16", {{attr::PenWidth, U16(65535)}}, none, false},
      {"uint32", {{attr::CharDataSize, U32(4294967295.0)}}, none, false},
      {"sint16", {{attr::PageAngle, S16(-32768)}}, none, false},
      {"sint32", {{attr::PatternSelectID, S32(-2147483647.0 - 1)}}, none, false},
      {"real32", {{attr::CharBoldValue, R32(0.1)}}, none, false},
      {"xy of each type",
       {{attr::Point, XY(Type::UByte, 1, 255)}, {attr::PageOrigin, XY(Type::UInt16, 0, 65535)},
        {attr::EndPoint, XY(Type::UInt32, 70000, 4000000000.0)}, {attr::StartPoint, XY(Type::SInt16, -5, 32767)},
        {attr::ControlPoint1, XY(Type::SInt32, -100000, 100000)}, {attr::PageScale, XY(Type::Real32, 1.5, -0.25)}},
       none, false},
      {"box of each type",
       {{attr::BoundingBox, Box(Type::SInt16, -1, -2, 3, 4)}, {attr::DestinationBox, Box(Type::UInt16, 0, 1, 65535, 2)}},
       none, false},
      {"boxes of the other types",
       {{attr::BoundingBox, Box(Type::UByte, 1, 2, 3, 4)}, {attr::DestinationBox, Box(Type::Real32, 0.5, 1, 2, 3.25)}},
       none, false},
      {"arrays of each type",
       {{attr::TextData, Array(Type::UByte, {72, 105})}, {attr::LineDashStyle, Array(Type::UInt16, {1, 65535})},
        {attr::PaletteData, Array(Type::UInt32, {0, 4294967295.0})},
        {attr::XSpacingData, Array(Type::SInt16, {-32768, 0, 32767})},
        {attr::YSpacingData, Array(Type::SInt32, {-7})}, {attr::RGBColor, Array(Type::Real32, {0, 0.5, 1})}},
       none, false},
      {"empty array", {{attr::FontName, Array(Type::UByte, {})}}, none, false},
      {"long array", {{attr::TextData, Array(Type::UInt16, [] {
                                     // 70000 elements are more than a 16-bit count can hold, so
                                     // this array needs a wider length.
                                     auto v = Seq(70000, 0, 1);
                                     // Brings the numbers back into the range of uint16 and out of
                                     // plain ascending order: the last, 69999, becomes 489993 %
                                     // 65536 = 31241.
                                     for (double& d : v) d = static_cast<double>(static_cast<int>(d) * 7 % 65536);
                                     return v;
                                   }())}}, none, false},
      {"attribute id above 255", {{300, UB(1)}}, none, false},
      {"no data", {}, none, false},
      {"empty data", {}, 0, false},
      {"255 bytes of data", {{attr::StartLine, U16(0)}}, 255, false},
      {"256 bytes of data", {{attr::StartLine, U16(0)}}, 256, false},
      {"long form for short data", {{attr::StartLine, U16(0)}}, 10, true},
      {"large data", {}, 300000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data = c.dataLength == none ? std::vector<uint8_t>{} : Filled(c.dataLength);
    Builder b;
    for (const auto& [id, v] : c.attrs) b.Attr(id, v);
    b.Op(op::ReadImage);
    // Data of zero bytes is still written and reads back as hasData with length 0, while the cases
    // marked none write nothing and read back without data.
    if (c.dataLength != none) b.Data(data, c.longForm);
    // A second operator shows that the reader goes on right behind the data; a length misread by
    // even one byte would land it elsewhere.
    b.Op(op::EndImage);
    StreamReader r(b.bytes, 0);
    Operator o;
    ASSERT_EQ(r.Next(o), StreamReader::kOperator) << r.error().reason;
    EXPECT_EQ(o.code, op::ReadImage);
    // An assertion that ends the test, since the loop below indexes o.attrs by the number of
    // attributes written.
    ASSERT_EQ(o.attrs.size(), c.attrs.size());
    for (size_t i = 0; i < c.attrs.size(); ++i) {
      EXPECT_EQ(o.attrs[i].id, c.attrs[i].first);
      EXPECT_TRUE(o.attrs[i].value == c.attrs[i].second) << i;
    }
    EXPECT_EQ(o.hasData, c.dataLength != none);
    if (o.hasData) {
      // One byte of length reaches 255, so from 256 bytes on the long form is expected even where
      // the case did not ask for it.
      EXPECT_EQ(o.longLength, c.longForm || c.dataLength >= 256);
      ASSERT_EQ(o.dataLength, c.dataLength);
      // dataOffset counts from the start of the buffer given to the reader, so the data is
      // compared where it lies in the stream.
      EXPECT_TRUE(std::equal(data.begin(), data.end(), b.bytes.begin() + static_cast<std::ptrdiff_t>(o.dataOffset)));
    }
    ASSERT_EQ(r.Next(o), StreamReader::kOperator);
    EXPECT_EQ(o.code, op::EndImage);
    EXPECT_EQ(r.Next(o), StreamReader::kEnd);
  }
}

// Byte sequences as the driver writes them, and how they are listed.
TEST(PxlReader, DriverSequencesAreListed) {
  // Numbers are little-endian: 58 02 is 0x0258 = 600, and F6 FF as sint16 is -10. A null line
  // marks the ReadImage case, whose data is added in the loop.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* line;
  } cases[] = {
      {Bytes({0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x02, 0xF8, 0x8F, 0x41}),
       "BeginSession UnitsPerMeasure=uint16_xy(600,600) Measure=ubyte(0) ErrorReport=ubyte(2)"},
      {Bytes({0xC8, 0xC1, 0x00, 0x00, 0xF8, 0xA8, 0x55}), "RemoveFont FontName=ubyte_array[0]()"},
      {Bytes({0xC8, 0xC1, 0x02, 0x00, 0x41, 0x42, 0xF8, 0xA8, 0x55}), "RemoveFont FontName=ubyte_array[2]\"AB\""},
      {Bytes({0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x01, 0x00, 0xF8, 0x63, 0xC0, 0x03, 0xF8, 0x65, 0xB1, 0xFB, 0xFF}),
       nullptr},
      {Bytes({0xD5, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0x2B, 0x77}),
       "SetPageScale PageScale=real32_xy(1.5,1)"},
      {Bytes({0xC8, 0xC1, 0x03, 0x00, 0xFF, 0x00, 0x10, 0xF8, 0x0B, 0x63}),
       "SetBrushSource RGBColor=ubyte_array[3](255,0,16)"},
      {Bytes({0xC3, 0xF6, 0xFF, 0xF8, 0x08, 0x63}), "SetBrushSource PatternSelectID=sint16(-10)"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    if (!c.line) {
      // ReadImage with 255 bytes of data in the one-byte length form.
      std::vector<uint8_t> d(255, 0xAB);
      // The sequence ends in FB FF, a one-byte length of 255, so exactly that many bytes have to
      // follow it.
      bytes.insert(bytes.end(), d.begin(), d.end());
    }
    StreamReader r(bytes, 0);
    Operator o;
    ASSERT_EQ(r.Next(o), StreamReader::kOperator) << r.error().reason;
    if (c.line) {
      EXPECT_EQ(DescribeOperator(o), c.line);
    } else {
      EXPECT_EQ(DescribeOperator(o), "ReadImage StartLine=uint16(0) BlockHeight=uint16(1) CompressMode=ubyte(3) data8=255");
    }
    EXPECT_EQ(r.Next(o), StreamReader::kEnd);
  }
}

std::string DumpOf(const std::vector<uint8_t>& job, int& rc) {
  std::string out;
  rc = Dump(job, out);
  return out;
}

TEST(PxlReader, DumpListsFramingAndOperators) {
  Builder b;
  // The PJL lines differ on purpose in form: one with nothing after the prefix, one with a
  // setting, and one with blanks around the equals sign, which still has to be understood as
  // entering the language.
  b.Raw("\x1B%-12345X@PJL \r\n@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE = PCLXL\r\n) HP-PCL XL;2;1;Comment\n");
  // The first argument of Page comes out as MediaSize and the second as Orientation, in the
  // opposite order to the listing.
  b.Session(600).Page(2, 1);
  b.Attr(attr::BoundingBox, Box(Type::SInt16, 0, 0, 10, 10)).Op(op::Rectangle);
  b.EndPage().JobEnd();
  int rc = -1;
  std::string out = DumpOf(b.bytes, rc);
  EXPECT_EQ(rc, 0);
  // The listing is compared whole, so the lines that EndPage and JobEnd add, from PageCopies to
  // the last UEL, are part of what is checked.
  EXPECT_EQ(out,
            "UEL\n"
            "PJL @PJL \n"
            "PJL @PJL SET RESOLUTION=600\n"
            "PJL @PJL ENTER LANGUAGE = PCLXL\n"
            "HEADER ) HP-PCL XL;2;1;Comment\n"
            "BeginSession UnitsPerMeasure=uint16_xy(600,600) Measure=ubyte(0) ErrorReport=ubyte(2)\n"
            "OpenDataSource SourceType=ubyte(0) DataOrg=ubyte(1)\n"
            "BeginPage Orientation=ubyte(1) MediaSize=ubyte(2)\n"
            "Rectangle BoundingBox=sint16_box(0,0,10,10)\n"
            "EndPage PageCopies=uint16(1)\n"
            "CloseDataSource\n"
            "EndSession\n"
            "UEL\n"
            "PJL @PJL EOJ\n"
            "UEL\n");
}

// A job around a stream body: header, session and page.
std::vector<uint8_t> InPage(const std::vector<uint8_t>& body, bool endJob = true) {
  Builder b;
  b.JobStart().Session(600).Page();
  b.Raw(body);
  // Without the ending the stream stops right behind the body, so the bytes a message says are
  // left are the body's own: 85 FA 00 10 00 00 01 02 declares 4096 bytes and has 2.
  if (endJob) b.EndPage().JobEnd();
  return b.bytes;
}

// Makes the same calls as InPage does ahead of the body. The two have to stay alike, or every
// offset written as body + n is wrong.
size_t PageBodyStart() {
  Builder b;
  b.JobStart().Session(600).Page();
  return b.bytes.size();
}

TEST(PxlReader, MalformedStreamsSayWhereAndWhy) {
  const size_t body = PageBodyStart();
  Builder hdr;
  hdr.JobStart();
  const size_t afterHeader = hdr.bytes.size();
  struct Case {
    const char* name;
    std::vector<uint8_t> job;
    // 0 means that the offset is not checked; the reason then has to occur somewhere in the last
    // line instead of making up all of it.
    size_t offset;
    const char* reason;
  };
  // A wrong value is reported at its tag, a wrong data length at the length's tag, and a wrong
  // order at the operator. In the image case SetCursor and BeginImage with their attributes take
  // 34 bytes, so NewPath is at body + 34. In the array case FF 7F is 32767 elements of two bytes,
  // 65534 in all.
  std::vector<Case> cases = {
      {"unknown tag", InPage(Bytes({0x9A})), body, "unknown tag 0x9A"},
      {"unknown tag after values", InPage(Bytes({0xC0, 0x01, 0xF8, 0x03, 0xEF})), body + 4, "unknown tag 0xEF"},
      {"enumeration as uint16", InPage(Bytes({0xC1, 0x02, 0x00, 0xF8, 0x03, 0x6A})), body,
       "IllegalAttributeDataType: SetColorSpace ColorSpace of type uint16 (the protocol allows ubyte)"},
      {"box as xy", InPage(Bytes({0xD3, 0, 0, 1, 0, 0xF8, 0x42, 0xA0})), body,
       "IllegalAttributeDataType: Rectangle BoundingBox of type sint16_xy (the protocol allows ubyte_box, uint16_box, "
       "sint16_box or real32_box)"},
      {"array where a number belongs", InPage(Bytes({0xC8, 0xC1, 1, 0, 5, 0xF8, 0x4B, 0x7A})), body,
       "IllegalAttributeDataType: SetPenWidth PenWidth of type ubyte_array (the protocol allows ubyte, uint16 or "
       "real32)"},
      {"data length past the end", InPage(Bytes({0x85, 0xFA, 0x00, 0x10, 0x00, 0x00, 1, 2}), false), body + 1,
       "data length 4096 past the end (2 bytes left)"},
      {"short data length past the end", InPage(Bytes({0x85, 0xFB, 0x09, 1}), false), body + 1,
       "data length 9 past the end (1 bytes left)"},
      {"array past the end", InPage(Bytes({0xC9, 0xC1, 0xFF, 0x7F, 1, 2}), false), body,
       "uint16_array of 65534 bytes past the end (2 bytes left)"},
      {"value without attribute id", InPage(Bytes({0xC0, 0x01, 0x85})), body,
       "value without an attribute id before NewPath"},
      {"attribute id without value", InPage(Bytes({0xF8, 0x03, 0x6A})), body, "attribute id 3 without a value"},
      {"value cut off", InPage(Bytes({0xC2, 0x01}), false), body, "uint32 of 4 bytes past the end (1 bytes left)"},
      {"rectangle outside a page",
       [] {
         // Built by hand, since InPage would open the page whose absence is tested.
         Builder b;
         b.JobStart().Session(600).Attr(attr::BoundingBox, Box(Type::SInt16, 0, 0, 1, 1)).Op(op::Rectangle);
         return b.bytes;
       }(),
       0, "Rectangle outside a page"},
      {"page outside a session",
       [] {
         Builder b;
         b.JobStart().Page();
         return b.bytes;
       }(),
       0, "BeginPage outside a session"},
      {"EndPage twice", InPage(Bytes({0x44, 0x44})), body + 1, "IllegalOperatorSequence: EndPage outside a page"},
      {"ReadImage without BeginImage", InPage(Bytes({0xB1, 0xFB, 0x00})), body, "IllegalOperatorSequence: ReadImage without BeginImage"},
      {"drawing inside an image",
       InPage(Bytes({0xD3, 0, 0, 0, 0, 0xF8, 0x4C, 0x6B, 0xC0, 0, 0xF8, 0x64, 0xC0, 2, 0xF8, 0x62, 0xC1, 1, 0, 0xF8,
                     0x6C, 0xC1, 1, 0, 0xF8, 0x6B, 0xD1, 1, 0, 1, 0, 0xF8, 0x67, 0xB0, 0x85})),
       body + 34, "IllegalOperatorSequence: NewPath inside an image (EndImage missing)"},
      {"PopGS without PushGS", InPage(Bytes({0x60})), body, "IllegalOperatorSequence: PopGS without PushGS"},
      {"session not ended", InPage(Bytes({0x44}), false), 0, "job ends inside a session (EndSession missing)"},
      {"UEL inside attributes", InPage(Bytes({0xC0, 0x01, 0x1B, '%', '-', '1', '2', '3', '4', '5', 'X'}), false),
       body + 2, "UEL inside an operator's attributes"},
      {"other language",
       [] {
         Builder b;
         // The UEL is 9 bytes long, so the line that names the language starts at 9.
         b.Raw("\x1B%-12345X@PJL ENTER LANGUAGE=PCL\r\n");
         return b.bytes;
       }(),
       9, "language PCL is not read"},
      {"big-endian binding",
       [] {
         Builder b;
         // The opening parenthesis at the start of the header marks the big-endian binding. It
         // stands at 9 + 27 = 36, behind the UEL and the PJL line.
         b.Raw("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n( HP-PCL XL;2;1;\n");
         return b.bytes;
       }(),
       36, "only the little-endian binding is read; this stream uses the big-endian binding"},
      {"no stream after ENTER LANGUAGE",
       [] {
         Builder b;
         b.Raw("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n@PJL EOJ\r\n");
         return b.bytes;
       }(),
       36, "ENTER LANGUAGE is not followed by the stream header"},
      {"data without an operator", InPage(Bytes({0x85, 0x20, 0xFB, 0x00})), body + 2, "embedded data without an operator"},
  };
  (void)afterHeader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 0 so that the 1 expected below has to come from Dump.
    int rc = 0;
    std::string out = DumpOf(c.job, rc);
    EXPECT_EQ(rc, 1);
    std::string last = out.substr(out.rfind("error at "));
    if (c.offset) {
      EXPECT_EQ(last, "error at " + std::to_string(c.offset) + ": " + c.reason + "\n");
    } else {
      EXPECT_NE(last.find(c.reason), std::string::npos) << last;
    }
  }
}

TEST(PxlReader, DumpListsTheOperatorsOfDefinedStreams) {
  for (bool broken : {false, true}) {
    Builder inner;
    inner.Raw(") HP-PCL XL;2;1\n").Op(op::PushGS).Op(op::PopGS);
    // The header is 16 bytes and PushGS and PopGS are one byte each, so the bad byte is at 18 of
    // the inner stream.
    if (broken) inner.Raw("\x9A");
    Builder b;
    b.JobStart().Session(600);
    b.Attr(attr::StreamName, Text("P1")).Op(op::BeginStream);
    b.Attr(attr::StreamDataLength, U32(static_cast<double>(inner.bytes.size()))).Op(op::ReadStream).Data(inner.bytes, true);
    // The offset just behind the stream's data, which is that of EndStream. An error in the
    // contents is reported there, since they are listed once the definition is complete.
    size_t end = b.bytes.size();
    b.Op(op::EndStream).JobEnd();
    int rc = -1;
    std::string out = DumpOf(b.bytes, rc);
    // This holds with and without the bad byte: the operators ahead of it are still listed,
    // indented by two blanks under the EndStream that completes the definition.
    EXPECT_NE(out.find("ReadStream StreamDataLength=uint32(" + std::to_string(inner.bytes.size()) + ") data32=" +
                       std::to_string(inner.bytes.size()) + "\nEndStream\n  HEADER ) HP-PCL XL;2;1\n  PushGS\n  PopGS\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(rc, broken ? 1 : 0);
    if (broken) {
      EXPECT_NE(out.find("error at " + std::to_string(end) + ": in the stream defined here, at its byte 18: unknown tag 0x9A"),
                std::string::npos)
          << out;
    }
  }
}

TEST(PxlReader, WhitespaceBetweenTokensIsSkipped) {
  // The skipped bytes are 20 before the value, 0A between the value and its attribute id, 00
  // before the operator and 09 behind it.
  std::vector<uint8_t> s = Bytes({0x20, 0xC0, 0x01, 0x0A, 0xF8, 0x03, 0x00, 0x6A, 0x09});
  StreamReader r(s, 0);
  Operator o;
  ASSERT_EQ(r.Next(o), StreamReader::kOperator);
  EXPECT_EQ(DescribeOperator(o), "SetColorSpace ColorSpace=ubyte(1)");
  // The tab left at the end counts as the end of the stream and not as an operator cut short.
  EXPECT_EQ(r.Next(o), StreamReader::kEnd);
}

TEST(PxlReader, NamesAndIdsMatch) {
  // These fixed pairs tie the names to their numbers. The loops below could not do that alone,
  // since two lookups that are wrong in the same way still agree with each other.
  EXPECT_EQ(OperatorCode("ReadRastPattern"), op::ReadRastPattern);
  EXPECT_STREQ(OperatorName(0xB4), "ReadRastPattern");
  EXPECT_EQ(OperatorName(0x9A), nullptr);
  EXPECT_EQ(AttributeId("CharBoldValue"), attr::CharBoldValue);
  EXPECT_STREQ(AttributeName(137), "UnitsPerMeasure");
  // Every listed operator and attribute maps back to itself.
  for (int c = 0; c < 256; ++c)
    if (const char* n = OperatorName(static_cast<uint8_t>(c))) {
      // This also fails when two codes share a name, because the name can lead back to just one of
      // them.
      EXPECT_EQ(OperatorCode(n), c);
    }
  for (int id = 0; id < 256; ++id)
    if (const char* n = AttributeName(static_cast<uint16_t>(id))) {
      EXPECT_EQ(AttributeId(n), id);
    }
}

}  // namespace
}  // namespace pxl
