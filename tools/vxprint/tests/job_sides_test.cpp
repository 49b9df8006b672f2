// What the check expects a job to hold with a per-page list: the tab sheets
// the driver prints as sheets of their own, by the model's tab paper mode.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "job_sides.h"
#include "per_page/per_page_records.h"

namespace {

struct Entry {
  const char16_t* pages;
  int32_t type;  // 0 blank after, 1 one-sided, 3 as the job, 4 inserted before
  int32_t tab;   // on tab paper
  const char16_t* text;
};

// A list as the interface module hands it over: header, then the entries.
std::vector<uint8_t> List(const std::vector<Entry>& entries, uint32_t tabs = 5) {
  std::vector<uint8_t> list(kPerPageHeaderSize + entries.size() * kPerPageEntrySize, 0);
  const uint32_t count = static_cast<uint32_t>(entries.size());
  std::memcpy(list.data() + 34, &count, 4);
  const std::array<uint32_t, 9> a4Tab = {9, 2100, 2970, 1950, tabs, 10, 10, 2, 0};
  std::memcpy(list.data() + 46, a4Tab.data(), sizeof a4Tab);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* e = list.data() + kPerPageHeaderSize + i * kPerPageEntrySize;
    std::memcpy(e, entries[i].pages, std::char_traits<char16_t>::length(entries[i].pages) * 2);
    std::memcpy(e + 66, &entries[i].type, 4);
    std::memcpy(e + 82, &entries[i].tab, 4);
    std::memcpy(e + 86, entries[i].text, std::char_traits<char16_t>::length(entries[i].text) * 2);
  }
  return list;
}

TEST(JobSides, TabSheetsOfAPerPageList) {
  // Page 1 on tab paper itself, a blank tab sheet after page 2, a tab
  // sheet inserted before page 3; an inserted and a blank sheet that are
  // not tab paper come from the device's inserter.
  const std::vector<Entry> mixed = {{u"1", 1, 1, u"Intro"}, {u"2", 0, 1, u"Part 2"}, {u"3", 4, 1, u"Index"},
                                    {u"4", 4, 0, u""},      {u"5", 0, 0, u""}};
  // Two inserted tab entries for page 2 and a tab entry without a text.
  const std::vector<Entry> twice = {{u"2", 4, 1, u"A"}, {u"2", 4, 1, u"B"}, {u"4", 0, 1, u""}};
  const struct {
    const char* what;
    std::vector<uint8_t> list;
    int32_t mode;
    int nup;  // nNup, 0 for one page a side
    uint8_t duplex;
    int pages, sides;
  } cases[] = {
      {"the graphics module prints the tab sheets", List(mixed), 2, 0, 1, 6, 8},
      {"the interface module draws them", List(mixed), 1, 0, 1, 6, 8},
      {"tab paper mode off", List(mixed), 0, 0, 1, 6, 8},
      {"a list beyond the document", List(mixed), 2, 0, 1, 1, 1},
      // The graphics module prints a sheet per entry, with or without a
      // text; the interface module one per sheet, for the texts it draws.
      {"two inserted for one sheet, mode 2", List(twice), 2, 0, 1, 6, 9},
      {"two inserted for one sheet, mode 1", List(twice), 1, 0, 1, 6, 7},
      {"no room for a tab, mode 1", List(twice, 0), 1, 0, 1, 6, 6},
      {"no room for a tab, mode 2", List(twice, 0), 2, 0, 1, 6, 9},
      // The entries name sheets: 2-up makes 3 sheets of the 6 pages.
      {"2-up", List(mixed), 2, 1, 1, 6, 5},
      {"two-sided", List(mixed), 2, 0, 2, 6, 8},
      {"a booklet takes none", List(mixed), 2, 0, 3, 8, 4},
      {"tab paper, mode 3", List(mixed), 3, 0, 1, 6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OEMDEV s{};
    s.nDuplex = c.duplex;
    s.bNup = c.nup != 0;
    s.nNup = static_cast<uint8_t>(c.nup);
    s.CoverMFP.bUsePerPageSet = 1;
    s.CoverMFP.nPerPageList = 1;
    vx::tools::PerPageUse use{c.list, c.mode};
    const vx::tools::JobSides sides = vx::tools::SidesOfJob(s, c.pages, use);
    EXPECT_EQ(sides.most, c.sides);
    EXPECT_EQ(sides.least, c.sides);
    // Without the per-page switch the list is not the job's.
    s.CoverMFP.bUsePerPageSet = 0;
    EXPECT_EQ(vx::tools::SidesOfJob(s, c.pages, use).tabSheets, 0);
  }
}

}  // namespace
