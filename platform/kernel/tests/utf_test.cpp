/*
 * Checks UTF-8 and UTF-16 conversion in both directions, the U+FFFD replacement of malformed
 * input, and a case-insensitive compare that folds ASCII letters alone.
 */
#include <gtest/gtest.h>

#include "vx/text.h"

TEST(Utf, RoundTripsAndReplacesBrokenInput) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"A4 Paper", "A4 Paper"},
      {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
      {u"\u7528\u7d19", "\xe7\x94\xa8\xe7\xb4\x99"},
      {u"\U0001F5A8", "\xf0\x9f\x96\xa8"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(vx::ToUtf8(c.wide), c.utf8);
    EXPECT_EQ(vx::FromUtf8(c.utf8), c.wide);
  }
  EXPECT_EQ(vx::FromUtf8("a\xff"), u"a\xFFFD");
  // A three-byte sequence cut off after two bytes is expected to give one U+FFFD per byte, not one
  // for the sequence.
  EXPECT_EQ(vx::FromUtf8("\xe7\x94"), u"\xFFFD\xFFFD");
  EXPECT_EQ(vx::ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(Utf, AsciiFoldingIgnoresOtherLetters) {
  EXPECT_TRUE(vx::EqualsNoCaseAscii(u"PaperSize", u"papersize"));
  EXPECT_FALSE(vx::EqualsNoCaseAscii(u"\u00c9", u"\u00e9"));
  EXPECT_FALSE(vx::EqualsNoCaseAscii(u"Paper", u"Papers"));
}
