// The version block the Version dialog and page show, built from a
// control-text table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "version/version.h"

namespace {

ControlTextRecord Record(const char *key, const char16_t *text) {
  ControlTextRecord r{};
  std::strncpy(r.key, key, sizeof r.key - 1);
  std::u16string_view t(text);
  t.copy(r.text, std::size(r.text) - 1);
  return r;
}

TEST(VersionBlock, LinesAndTabStop) {
  struct Case {
    std::vector<ControlTextRecord> table;
    std::u16string block;
    int tabStop;
  } cases[] = {
      {{Record("Version_Core", u"Core"), Record("Version_Sub", u"Sub"), Record("Version_QMD", u"QMD")},
       u"Core\t: 2.06.40-0.12\r\nSub\t: 1.0.0\r\nQMD\t: 6.6.6.6.5",
       4 * 4 + 4},
      // No sub-version record: two lines; keys compare without case; the
      // longest label sets the tab stop; a later record replaces an earlier.
      {{Record("version_core", u"Core"), Record("Other", u"A much longer text"), Record("Version_QMD", u"x"),
        Record("VERSION_QMD", u"Model database")},
       u"Core\t: 2.06.40-0.12\r\nModel database\t: 6.6.6.6.5",
       14 * 4 + 4},
      {{Record("Other", u"Text")}, u"", 4},
  };
  for (Case &c : cases) {
    c.table.push_back(ControlTextRecord{});
    WCHAR block[290];
    int tabStop = -1;
    Version_BuildBlock(c.table.data(), block, 290, &tabStop);
    EXPECT_EQ(std::u16string(block), c.block);
    EXPECT_EQ(tabStop, c.tabStop);
  }
  // A small buffer is filled and terminated, never passed.
  std::vector<ControlTextRecord> table = {Record("Version_Core", u"Core"), ControlTextRecord{}};
  WCHAR small[8];
  Version_BuildBlock(table.data(), small, 8, nullptr);
  EXPECT_EQ(std::u16string(small), u"Core\t: ");
}

}  // namespace
