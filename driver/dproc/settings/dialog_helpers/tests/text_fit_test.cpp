// Shortening a text with "..." to fit its room, in a real device context.
#include <gtest/gtest.h>

#include <string>

#include "dialog_helpers/text_fit.h"
#include "windows.h"

namespace {

int Width(HDC dc, const std::u16string &s) {
  SIZE size{};
  GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// The result fits its room and keeps a prefix; a room narrower than the
// dots leaves the dots alone; a width that gives no per-character estimate
// (a text reported 0 pixels wide) does not divide by zero.
TEST(TextFit, FitsItsRoomWithDots) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const std::u16string full = u"Engine and Interim Server Authentication";
  const int fullWidth = Width(dc, full);
  const int dots = Width(dc, u"...");
  struct Case {
    int available;
    int width;  // as the caller measured it
  } cases[] = {{fullWidth / 2, fullWidth}, {dots + 1, fullWidth}, {dots - 1, fullWidth}, {0, fullWidth},
               {-20, fullWidth}, {fullWidth / 2, 0}, {fullWidth / 2, 1}};
  for (const Case &c : cases) {
    WCHAR text[64] = {};
    full.copy(text, full.size());
    Text_FitWithEllipsis(dc, text, static_cast<int>(full.size()), c.width, c.available);
    const std::u16string out(text);
    ASSERT_GE(out.size(), 3u) << c.available;
    EXPECT_EQ(out.substr(out.size() - 3), u"...") << c.available;
    const std::u16string kept = out.substr(0, out.size() - 3);
    EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << c.available;
    if (c.available < dots) {
      EXPECT_EQ(out, u"...") << c.available;
    }
    if (!kept.empty()) {
      EXPECT_LE(Width(dc, out), c.available) << c.available;
    }
  }
  // Nothing to shorten: the text stays.
  WCHAR empty[4] = {};
  Text_FitWithEllipsis(dc, empty, 0, 0, 10);
  EXPECT_EQ(empty[0], 0);
  DeleteDC(dc);
}

}  // namespace
