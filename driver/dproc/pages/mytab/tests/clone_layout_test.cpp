// My Tab's template scan and the two-column layout over small fixture
// templates, and the scrolling arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "mytab/clones/clone_layout.h"
#include "mytab/clones/template_scan.h"
#include "template_fixture.h"
#include "windows.h"

namespace {

using vx::test::Template;

std::vector<MyTabControlRecord> Records(std::initializer_list<int32_t> ids) {
  std::vector<MyTabControlRecord> r;
  for (int32_t id : ids) r.push_back({id, nullptr});
  return r;
}

TEST(MyTabScan, MarksClassesAndPlacesAndHandsOutItems) {
  Template t;
  t.Item(1208, 0x80, 10, 20, 100, 10);                                 // key, left column
  t.Item(1280, 0x83, 10, 32, 120, 40, 0, nullptr, 6);                  // list, with creation data
  t.Item(1164, 0x80, 150, 20, 100, 10);                                // key, right column
  t.Item(2113, 0, 150, 40, 50, 12, 0, u"msctls_updown32");             // a common control
  t.Item(2114, 0, 150, 60, 50, 12, 0, u"SomeOtherClass");              // no clone
  t.Item(9999, 0x80, 0, 0, 10, 10);                                    // in no group
  t.Item(1280, 0x81, 0, 0, 10, 10);                                    // the id again: first item kept
  const int32_t arrangement[] = {1208, -1, 1164, 0};
  auto records = Records({1208, 1280, 1164, 2113, 2114});
  ASSERT_EQ(MyTab_ScanTemplate(t.bytes.data(), t.bytes.size(), arrangement, 4, records.data(), records.size()), 7);

  struct Expect {
    int32_t id;
    bool item;
    WORD ordinal, flags;
    SHORT x, cy;
  } expect[] = {
      {1208, true, 0x80, kMyTabGroupKey, 10, 10},
      {1280, true, 0x83, kMyTabRightColumn, 10, 40},
      {1164, true, 0x80, kMyTabGroupKey | kMyTabRightColumn, 150, 10},
      {2113, true, 0x90, kMyTabRightColumn, 150, 12},
      {2114, false, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(expect[i].id);
    ASSERT_EQ(records[i].item != nullptr, expect[i].item);
    if (!records[i].item) continue;
    const MyTabItem item = MyTab_ReadItem(records[i].item);
    EXPECT_EQ(item.id, expect[i].id);
    EXPECT_EQ(item.classOrdinal, expect[i].ordinal);
    EXPECT_EQ(item.flags, expect[i].flags);
    EXPECT_EQ(item.x, expect[i].x);
    EXPECT_EQ(item.cy, expect[i].cy);
    // The item's own text, read within the template's bytes only.
    const size_t room = static_cast<size_t>(t.bytes.data() + t.bytes.size() - records[i].item);
    EXPECT_EQ(MyTab_ItemTitle(records[i].item, room), u"caption");
    EXPECT_EQ(MyTab_ItemTitle(records[i].item, 26), u"") << "cut inside the text";
  }
}

// A clone's help id comes from the first page table that lists its id; an
// id no table lists, and an id that only follows a table's end, get none.
TEST(MyTabScan, HelpIdFromTheFirstPageThatListsTheControl) {
  const DWORD first[] = {1131, 9570, 1208, DWORD(-1), 0, 0, 1500, 7};
  const DWORD second[] = {1208, 5010, 1600, 4020, 1131, 1, 0, 0};
  const DWORD *const tables[] = {first, nullptr, second};
  const struct {
    int id;
    DWORD help;
  } cases[] = {
      {1131, 9570},       // in both: the first table wins
      {1208, DWORD(-1)},  // listed without help in the first: no help, the second is not asked
      {1600, 4020},       // only in the second
      {1500, DWORD(-1)},  // after the first table's end
      {4242, DWORD(-1)},  // nowhere
  };
  for (const auto &c : cases) EXPECT_EQ(MyTab_LookupHelpId(tables, std::size(tables), c.id), c.help) << c.id;
  EXPECT_EQ(MyTab_LookupHelpId(tables, 0, 1131), DWORD(-1));
}

// A template that ends inside an item, or claims more items or creation data
// than it holds, stops the scan without reading past its end.
TEST(MyTabScan, DamagedTemplatesStopInsideTheirBytes) {
  Template t;
  t.Item(1208, 0x80, 10, 20, 100, 10);
  t.Item(1280, 0x83, 10, 32, 120, 40, 0, nullptr, 4);
  const int32_t arrangement[] = {1208, -1, 0};
  for (size_t cut = 0; cut < t.bytes.size(); ++cut) {
    std::vector<BYTE> part(t.bytes.begin(), t.bytes.begin() + cut);
    auto records = Records({1208, 1280});
    EXPECT_EQ(MyTab_ScanTemplate(part.data(), part.size(), arrangement, 3, records.data(), 2), -1) << cut;
  }
  // An extended template is not scanned.
  std::vector<BYTE> ex = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(MyTab_ScanTemplate(ex.data(), ex.size(), arrangement, 3, nullptr, 0), -1);
}

// Scans `t` over the arrangement and lays the records out.
MyTabLayout Lay(Template &t, const std::vector<int32_t> &arrangement, std::vector<MyTabControlRecord> &records,
                bool notice = false, std::function<bool(int32_t)> available = nullptr) {
  EXPECT_GE(MyTab_ScanTemplate(t.bytes.data(), t.bytes.size(), arrangement.data(), arrangement.size(),
                               records.data(), records.size()),
            0);
  MyTabLayoutInput in;
  in.records = records.data();
  in.count = records.size();
  in.notice = notice;
  in.available = std::move(available);
  return MyTab_LayoutClones(in);
}

std::string Rect(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(MyTabLayout, GroupsStackInTheirColumns) {
  Template t;
  t.Item(1208, 0x80, 164, 30, 110, 10);   // group 1 key
  t.Item(1280, 0x83, 164, 42, 128, 44);   // group 1: 12 below its key
  t.Item(1164, 0x80, 302, 30, 110, 10);   // group 2 key (right)
  t.Item(3175, 0x85, 302, 42, 112, 120);  // a combo: 16 of its height count
  t.Item(2113, 0x80, 302, 80, 200, 10);   // group 3 key (right), wider than the column
  std::vector<int32_t> arrangement = {1208, -1, 1164, 2113, 0};
  auto records = Records({1208, 1280, 1164, 3175, 2113});
  const MyTabLayout l = Lay(t, arrangement, records);
  std::vector<std::string> rects;
  for (const auto &p : l.places) rects.push_back(p.placed ? Rect(p.units) : "-");
  EXPECT_EQ(rects, (std::vector<std::string>{"17,5,127,15", "17,17,132,61", "149,5,259,15", "149,17,261,137",
                                              "149,37,264,47"}));
  EXPECT_EQ(l.contentBottom, 61);
  EXPECT_EQ(l.contentHeight, 65);
  EXPECT_EQ(Rect(l.separator), "139,4,1,61");

  // With the notice the columns start 68 lower.
  Template n;
  n.Item(1208, 0x80, 164, 30, 110, 10);
  std::vector<int32_t> one = {1208, -1, 0};
  auto r1 = Records({1208});
  const MyTabLayout ln = Lay(n, one, r1, true);
  EXPECT_EQ(Rect(ln.places[0].units), "17,73,127,83");
  EXPECT_EQ(Rect(ln.separator), "139,72,1,15");
}

// Controls the model lacks take no height: the controls after them move up,
// and the column shrinks at the next group.
TEST(MyTabLayout, UnavailableControlsTakeNoHeight) {
  Template t;
  t.Item(2113, 0x80, 0, 0, 100, 10);
  t.Item(2114, 0x80, 0, 12, 100, 10);   // missing
  t.Item(2115, 0x80, 0, 24, 100, 14);   // moves up by 12
  t.Item(1202, 0x80, 0, 100, 100, 10);  // next group: starts below 2115
  std::vector<int32_t> arrangement = {2113, 1202, -1, 0};
  auto records = Records({2113, 2114, 2115, 1202});
  const MyTabLayout l = Lay(t, arrangement, records, false, [](int32_t id) { return id != 2114; });
  EXPECT_EQ(Rect(l.places[1].units), "17,5,117,15");  // hidden by its page anyway
  EXPECT_EQ(Rect(l.places[2].units), "17,17,117,31");
  EXPECT_EQ(Rect(l.places[3].units), "17,35,117,45");
  EXPECT_EQ(l.contentBottom, 45);
}

TEST(MyTabLayout, GroupAndControlOffsets) {
  struct Case {
    const char *what;
    WORD key;
    bool firstOfColumn;
    const char *keyRect;
  } cases[] = {
      {"1036 moves right", 1036, true, "29,5,79,15"},
      {"1014 moves right and down", 1014, true, "63,10,113,20"},
      {"1298 moves down as first group", 1298, true, "17,10,67,20"},
      {"1298 stays as a later group", 1298, false, "17,19,67,29"},
      {"1295 meets the column's edge", 1295, true, "82,5,132,15"},
      {"2264 own offset", 2264, true, "22,6,72,16"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Template t;
    if (!c.firstOfColumn) t.Item(1208, 0x80, 0, 0, 50, 10);
    t.Item(c.key, 0x80, 0, 0, 50, 10);
    std::vector<int32_t> arrangement = {c.key, -1, 0};
    if (!c.firstOfColumn) arrangement.insert(arrangement.begin(), 1208);
    auto records = c.firstOfColumn ? Records({c.key}) : Records({1208, c.key});
    const MyTabLayout l = Lay(t, arrangement, records);
    EXPECT_EQ(Rect(l.places.back().units), c.keyRect);
  }
}

TEST(MyTabScroll, RangeStepsAndFocus) {
  const auto px = [](int units) { return units * 2; };  // two pixels a unit
  EXPECT_FALSE(MyTab_ScrollRangeFor(195, px).shown);
  const MyTabScrollRange r = MyTab_ScrollRangeFor(300, px);
  ASSERT_TRUE(r.shown);
  EXPECT_EQ(r.pageSize, 390);
  EXPECT_EQ(r.maximum, 604);
  EXPECT_EQ(r.pageStep, 214);  // min(604 - 390, 390 - 78)

  struct Step {
    int code, thumb, from, to;
  } steps[] = {
      {SB_LINEDOWN, 0, 0, 20}, {SB_LINEUP, 0, 40, 20},    {SB_PAGEDOWN, 0, 0, 214}, {SB_PAGEUP, 0, 214, 0},
      {SB_THUMBTRACK, 77, 0, 77}, {SB_TOP, 0, 90, 0},    {SB_BOTTOM, 0, 0, 604},
  };
  for (const Step &s : steps) EXPECT_EQ(MyTab_ScrollRequest(s.code, s.thumb, s.from, r), s.to) << s.code;
  EXPECT_EQ(MyTab_ClampScroll(-5, r), 0);
  EXPECT_EQ(MyTab_ClampScroll(604, r), 214);  // the last page
  EXPECT_EQ(MyTab_WheelRequest(120, 100), 70);
  EXPECT_EQ(MyTab_WheelRequest(-120, 100), 130);

  const RECT viewport{0, 100, 500, 500};
  EXPECT_EQ(MyTab_FocusScroll(0, viewport, RECT{0, 600, 10, 650}, 604), 154);  // below: bottom 4 inside
  EXPECT_EQ(MyTab_FocusScroll(200, viewport, RECT{0, 50, 10, 80}, 604), 146);  // above: top 4 inside
  EXPECT_EQ(MyTab_FocusScroll(10, viewport, RECT{0, 200, 10, 300}, 604), 10);  // inside: stays
  EXPECT_EQ(MyTab_FocusScroll(0, viewport, RECT{0, 2000, 10, 2100}, 604), 604);
}

}  // namespace
