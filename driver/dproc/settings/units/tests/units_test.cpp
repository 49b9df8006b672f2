// Unit conversions with their rounding (negative values included), the
// fixed-point texts and their parsers.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "temp_sysroot.h"
#include "units/units.h"
#include "vx/sysroot.h"

namespace {

// Pins how each conversion treats remainders. 2100 tenths of a millimetre are 826.77 hundredths of
// an inch: 826 truncated, 827 rounded or rounded up. The negative cases fit adding first and then
// truncating toward zero: -25 gives (-25 + 5) / 10 = -2, while 25 gives 3, so rounding is not
// symmetric around zero.
TEST(Units, ConversionsAndTheirRounding) {
  struct Case {
    int32_t (*convert)(int32_t);
    int32_t in, out;
  } cases[] = {
      {Unit_Mm10ToIn100Round, 2100, 827}, {Unit_Mm10ToIn100, 2100, 826},    {Unit_Mm10ToIn100Ceil, 2100, 827},
      {Unit_Mm10ToIn100Ceil, 2970, 1170}, {Unit_Mm10ToIn100Round, 2970, 1169},
      {Unit_Div10Round, -25, -2},         {Unit_Div10Round, 25, 3},          {Unit_Div10Round, -2100, -209},
      {Unit_Div10Ceil, -20, -1},          {Unit_Div10Ceil, -15, 0},          {Unit_Mm10ToIn100Round, -2100, -826},
      {Unit_Div10, -25, -2},              {Unit_InchToMm, 1000, 25400},      {Unit_In1000ToMm10Round, 8500, 2159},
      {Unit_MmToIn1000, 297, 11692},      {Unit_Div100Round, 150, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.convert(c.in), c.out) << c.in;
  // Products beyond 32 bits neither wrap nor misbehave: the exact quotient
  // when it fits, the end of the range when it does not.
  EXPECT_EQ(Unit_MulDivTrunc(100000000, 100, 1000), 10000000);
  EXPECT_EQ(Unit_InchToMm(INT_MAX), INT_MAX);
  EXPECT_EQ(Unit_InchToMm(INT_MIN), INT_MIN);
  // A zero divisor is expected to give 0 instead of trapping.
  EXPECT_EQ(Unit_MulDivRound(5, 5, 0), 0);
  // The ratios are 141.43 and 141.41 percent; the smaller one is taken and truncated. A zero
  // source side has no ratio and gives -1.
  EXPECT_EQ(Unit_MinPercent({2100, 2970}, {2970, 4200}), 141);
  EXPECT_EQ(Unit_MinPercent({0, 2970}, {2970, 4200}), -1);
}

TEST(Units, FixedPointTexts) {
  // `capacity` can be set below the real buffer size, to test truncation without risking an
  // overrun.
  auto format = [](void (*f)(int32_t, WCHAR*, size_t), int32_t v, size_t capacity = 36) {
    WCHAR out[36];
    f(v, out, capacity);
    return std::u16string(out);
  };
  // The sign has to survive although the whole part is 0.
  EXPECT_EQ(format(Text_FormatTenths, -5), u"-0.5");
  EXPECT_EQ(format(Text_FormatHundredths, 7), u"0.07");
  EXPECT_EQ(format(Text_FormatThousandths, 1125), u"1.125");
  EXPECT_EQ(format(Text_FormatHundredths, -100), u"-1.00");
  // INT_MIN has no positive counterpart in 32 bits, so this fails if the formatter simply negates
  // its input.
  EXPECT_EQ(format(Text_FormatTenths, INT_MIN), u"-214748364.8");
  // Capacity counts characters including the terminator: 4 leaves room for three.
  EXPECT_EQ(format(Text_FormatTenths, 12345, 4), u"123");

  struct Parse {
    const char16_t* text;
    int32_t hundredths;
  } parses[] = {{u"  -1.5", -150}, {u"1.259", 125}, {u"1.x5", 105}, {u"1.", 100}, {u"+.5", 50},
                {u"abc", 0},       {u"\t5", 0},      {u"99999999999", INT_MAX}};
  // Extra decimals are cut, not rounded (1.259 gives 125). A non-digit after the point holds its
  // place as zero, so "1.x5" gives 105. Leading spaces are skipped but a tab is not.
  for (const Parse& p : parses) EXPECT_EQ(Text_ParseHundredths(p.text), p.hundredths);
  EXPECT_EQ(Text_ParseTenths(u"1.29"), 12);
  EXPECT_EQ(Text_ParseTenths(u"-1.29"), -12);
  EXPECT_EQ(Text_ParseThousandths(u"2.5"), 2500);
  // The minus sign takes a place: "-10" needs 3.
  EXPECT_EQ(Num_MaxDigits(-10, 5), 3);
  EXPECT_EQ(Num_MaxDigits(1, 9999), 4);
  EXPECT_EQ(Text_ParseIntA("  -42x"), -42);
  EXPECT_EQ(Text_ParseIntA(nullptr), 0);
  EXPECT_EQ(Text_ParseIntA("-99999999999"), INT_MIN);
}

}  // namespace

namespace {

// A valid name has one dot, one to eight characters before it and one to three after. A space is
// allowed; a semicolon or an asterisk is not.
TEST(Units, EightDotThreeNames) {
  struct Case {
    const char16_t* name;
    int valid;
  } cases[] = {
      {u"ABCDEFGH.TXT", 1}, {u"A.B", 1},          {u"ABCDEFGHI.TXT", 0}, {u"NODOT", 0},   {u"A.B.C", 0},
      {u".TXT", 0},         {u"NAME.", 0},        {u"SEMI;.TXT", 0},     {u"A*.TXT", 0},  {u"SP ACE.TXT", 1},
      {u"NAME.TEXT", 0},    {u"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Text_Is83FileName(c.name), c.valid) << std::u16string(c.name).size();
  EXPECT_EQ(Text_Is83FileName(nullptr), 0);
}

TEST(Units, DoubleByteCharactersCountTwiceInEightDotThreeNames) {
  vx::test::TempSysRoot root;
  vx::SetSysSetting("nls.acp", "932");
  // Under code page 932 the kana takes two bytes: 6 + 2 fills the eight places, 7 + 2 exceeds
  // them. In the extension 1 + 2 fits and 2 + 2 does not.
  EXPECT_EQ(Text_Is83FileName(u"ABCDEF\u3042.TXT"), 1);
  EXPECT_EQ(Text_Is83FileName(u"ABCDEFG\u3042.TXT"), 0);
  EXPECT_EQ(Text_Is83FileName(u"A.\u3042\u3042"), 0);
  EXPECT_EQ(Text_Is83FileName(u"A.B\u3042"), 1);
}

TEST(Units, Utf8Texts) {
  WCHAR wide[8];
  // The size is given in bytes, not characters, so the 8 passed below means four WCHARs, one of
  // them the terminator.
  Text_Utf8ToWide("A\xC3\xA9\xE3\x81\x82Z", wide, sizeof wide);
  EXPECT_EQ(std::u16string(wide), u"A\u00e9\u3042Z");
  Text_Utf8ToWide("ABCDEFGHIJ", wide, 8);  // room for three characters
  EXPECT_EQ(std::u16string(wide), u"ABC");
  const std::string tooLong(300, 'x');
  Text_Utf8ToWide(tooLong.c_str(), wide, sizeof wide);
  EXPECT_EQ(wide[0], 0) << "more than the work buffer holds is not converted";
  char utf8[8];
  // The result includes the terminator: one byte for A, two for the accented letter and one zero.
  EXPECT_EQ(Text_WideToUtf8(u"A\u00e9", utf8, sizeof utf8), 4);
  EXPECT_STREQ(utf8, "A\xC3\xA9");
  // Three kana need nine bytes and a terminator; a buffer too small gives 0, not a shortened text.
  EXPECT_EQ(Text_WideToUtf8(u"\u3042\u3042\u3042", utf8, 4), 0);
}

}  // namespace
