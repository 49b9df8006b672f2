/*
 * Checks the bounded copies, comparisons, searches and number conversions on 16-bit strings, and
 * MulDiv, against fixed inputs and results. The tests share no state and touch no files.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "windows.h"

TEST(Crt16, BoundedCopiesNeverOverrun) {
  struct Case {
    size_t cap;
    const WCHAR* src;
    size_t count;
    errno_t want;
    std::u16string result;
  } cases[] = {
      {6, u"Tray1", SIZE_MAX - 1, 0, u"Tray1"},
      {5, u"Tray1", SIZE_MAX - 1, ERANGE, u""},
      {5, u"Tray1", _TRUNCATE, STRUNCATE, u"Tray"},
      {5, u"Tray1", 3, 0, u"Tra"},
      {1, u"", SIZE_MAX - 1, 0, u""},
  };
  for (auto& c : cases) {
    WCHAR buf[8];
    // Filling with '#' lets the unit just past the capacity show a stray write, so each capacity
    // must stay below 8.
    for (auto& ch : buf) ch = u'#';
    EXPECT_EQ(wcsncpy_s(buf, c.cap, c.src, c.count), c.want) << c.cap;
    EXPECT_EQ(std::u16string(buf), c.result);
    EXPECT_EQ(buf[c.cap], u'#') << "wrote past the capacity";
  }
  WCHAR buf[8] = u"abc";
  EXPECT_EQ(wcscat_s(buf, 8, u"defg"), 0);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  // Seven characters and the terminator already fill the buffer; the refused append empties it.
  EXPECT_EQ(wcscat_s(buf, 8, u"h"), ERANGE);
  EXPECT_EQ(buf[0], 0);
}

TEST(Crt16, ComparesSearchesAndNumbers) {
  EXPECT_EQ(_wcsicmp(u"PaperSize", u"PAPERSIZE"), 0);
  EXPECT_LT(_wcsicmp(u"A3", u"a4"), 0);
  // Case folding stops at ASCII, so the accented pair differs.
  EXPECT_NE(_wcsicmp(u"\u00e9", u"\u00c9"), 0);
  EXPECT_EQ(_wcsnicmp(u"InTray1", u"intray2", 6), 0);
  EXPECT_GT(wcscmp(u"b", u"a"), 0);
  const WCHAR* s = u"C:\\Drv\\VORDEX_U.DLL";
  EXPECT_EQ(wcsrchr(s, u'\\'), s + 6);
  EXPECT_EQ(wcsstr(s, u"VORDEX"), s + 7);
  EXPECT_EQ(wcsstr(s, u"nope"), nullptr);
  WCHAR* end = nullptr;
  EXPECT_EQ(wcstol(u"  -42mm", &end, 10), -42);
  EXPECT_EQ(std::u16string(end), u"mm");
  EXPECT_EQ(wcstoul(u"ff", nullptr, 16), 255u);
  EXPECT_EQ(_wtoi(u"x"), 0);
  WCHAR num[4];
  EXPECT_EQ(_itow_s(-12, num, 4, 10), 0);
  EXPECT_EQ(std::u16string(num), u"-12");
  EXPECT_EQ(_itow_s(-123, num, 4, 10), ERANGE);
}

TEST(Crt16, MulDivRoundsAndRefuses) {
  // Halves round away from zero: 15 / 2 gives 8 and -15 / 2 gives -8. A zero divisor and an
  // oversized result both give -1.
  struct Case {
    int a, b, c, want;
  } cases[] = {
      {10, 254, 100, 25}, {5, 3, 2, 8}, {-5, 3, 2, -8}, {5, -3, 2, -8},
      {1, 1, 0, -1},      {INT_MAX, 2, 1, -1}, {297, 600, 254, 702},
  };
  for (auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}
