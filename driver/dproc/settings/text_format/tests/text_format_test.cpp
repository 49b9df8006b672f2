#include <gtest/gtest.h>

#include <string>

#include "text_format/text_format.h"

TEST(TextFormat, SubstitutesOnlyTheSuppliedConversions) {
  struct Case {
    const char16_t *format;
    std::u16string expected;
  } cases[] = {
      {u"%d/%d", u"3/-4"},
      {u"%u-%u", u"3-4294967292"},
      {u"+%d", u"+3"},
      {u"%+d", u"+3"},
      {u"[%4d][%-4d][%04d]", u"[   3][-4  ][%04d]"},  // a third number is not given
      {u"%s %n %x %p", u"%s %n %x %p"},                    // text and pointer conversions are data here
      {u"100%% %d", u"100% 3"},
      {u"%", u"%"},
      {u"only text", u"only text"},
      {u"%d", u"3"},                                        // values left over are ignored
  };
  for (const Case &c : cases) {
    char16_t out[64];
    Fmt_Text(out, c.format, {3, -4});
    EXPECT_EQ(std::u16string(out), c.expected) << std::string(c.expected.begin(), c.expected.end());
  }
}

TEST(TextFormat, TextValuesAndCapacity) {
  char16_t out[64];
  Fmt_Text(out, u"%d/%s", {7, u"Page"});
  EXPECT_EQ(std::u16string(out), u"7/Page");
  Fmt_Text(out, u"%s", {7});
  EXPECT_EQ(std::u16string(out), u"%s");  // a number never feeds a text conversion

  char16_t small[6];
  for (char16_t &c : small) c = u'#';
  EXPECT_EQ(Fmt_Text(small, u"%d and more", {123456}), 5u);
  EXPECT_EQ(std::u16string(small), u"12345");
  char16_t one[1] = {u'#'};
  EXPECT_EQ(Fmt_Text(one, u"%d", {1}), 0u);
  EXPECT_EQ(one[0], u'\0');
  // A huge width is capped, never runs past the buffer.
  char16_t wide[200];
  EXPECT_EQ(Fmt_Text(wide, u"%999999d", {1}), 64u);
}

// A cut that would fall inside a surrogate pair drops the whole character;
// a pair that fits stays.
TEST(TextFormat, CutKeepsWholeCharacters) {
  const char16_t clef[] = {u'a', 0xD834, 0xDD1E, 0};  // "a" and one character outside the basic plane
  char16_t three[3];
  EXPECT_EQ(Fmt_Text(three, u"%s", {clef}), 1u);
  EXPECT_EQ(std::u16string(three), u"a");
  char16_t four[4];
  EXPECT_EQ(Fmt_Text(four, u"%s", {clef}), 3u);
  EXPECT_EQ(std::u16string(four), std::u16string(clef));
}
