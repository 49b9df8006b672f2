// Page numbers typed as text: parsing, codes, merging, conflicts and totals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page_ranges/page_ranges.h"

namespace {

// Runs the page-range functions against the static model context. SetUp replaces its capability
// record, tray table and limits with known values, and TearDown puts the saved ones back, so no
// test leaks settings into the next.
class PageRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = Ctx_Static();
    savedCap_ = ctx_->devCap;
    savedTrays_ = ctx_->trayRecords;
    savedPage_ = ctx_->pageRangeMaxPage;
    savedTotal_ = ctx_->pageRangeMaxTotal;
    // The null call is used for the size in bytes, which the division turns into records. The
    // extra record is value-initialised, so its empty name ends the walk over the table.
    trays_.resize(Builtin_TrayRecords(nullptr) / sizeof(TrayRecord) + 1);
    Builtin_TrayRecords(trays_.data());
    ctx_->trayRecords = trays_.data();
    // The record starts out zeroed, so the tab paper setting is 0 unless a test changes it, and
    // overlaps conflict only within the same classes.
    ctx_->devCap = &cap_;
    PageRange_SetMaxPage(9999);
    PageRange_SetMaxTotal(9999);
  }
  void TearDown() override {
    ctx_->devCap = savedCap_;
    ctx_->trayRecords = savedTrays_;
    ctx_->pageRangeMaxPage = savedPage_;
    ctx_->pageRangeMaxTotal = savedTotal_;
  }
  // The normalised text, or the conflict text, and the code.
  static std::pair<int, std::u16string> Normalize(const std::u16string& in, size_t capacity = 64) {
    // One element more than the stated capacity, so an input that fills the capacity can be passed
    // in and the cut left to the function itself.
    std::vector<WCHAR> buffer(capacity + 1, 0);
    for (size_t i = 0; i < in.size() && i + 1 < buffer.size(); ++i) buffer[i] = in[i];
    WCHAR* conflict = nullptr;
    // All ranges get kind 1 and tray 1. They share their classes, so any overlap within the text
    // is a conflict.
    const int code = PageRange_Normalize(buffer.data(), capacity, 1, 1, &conflict);
    std::u16string out = code == 0 ? std::u16string(buffer.data()) : conflict ? std::u16string(conflict) : u"";
    PageRange_Free(conflict);
    return {code, out};
  }
  ModelContext* ctx_ = nullptr;
  CmnDevCap cap_{};
  CmnDevCap* savedCap_ = nullptr;
  TrayRecord* savedTrays_ = nullptr;
  int32_t savedPage_ = 0, savedTotal_ = 0;
  std::vector<TrayRecord> trays_;
};

// The empty text gives code 2 here, although PageRange_Parse alone accepts it: the normaliser then
// sorts a null list.
TEST_F(PageRanges, TextsNormaliseOrGiveTheirCode) {
  struct Case {
    const char16_t* text;
    int code;
    const char16_t* result;  // normalised text, or the conflict text for code 5
  } cases[] = {
      {u"2,4,6-10", 0, u"2,4,6-10"},
      {u"10-6", 0, u"6-10"},
      {u"1-3,4-6", 0, u"1-6"},  // adjacent ranges join without conflict
      {u"1,", 0, u"1"},         // a trailing comma closes the list
      {u"1-5,3-7", 5, u"3-5"},
      {u"3,3", 5, u"3"},
      {u",1", 10, u""},
      {u"1,,2", 10, u""},
      {u"-3", 8, u""},
      {u"3-", 8, u""},
      {u"1-2-3", 11, u""},
      {u"1 2", 9, u""},
      {u"0", 7, u""},
      {u"05", 7, u""},
      {u"10000", 6, u""},
      // Long digit strings must not wrap into range.
      {u"4294967297", 6, u""},
      {u"999999999999", 6, u""},
      {u"", 2, u""},
  };
  for (const Case& c : cases) {
    const auto [code, text] = Normalize(c.text);
    EXPECT_EQ(code, c.code) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(text, c.result) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

TEST_F(PageRanges, TextIsReadAndWrittenWithinItsCapacity) {
  // With a capacity of 6 the terminator goes to index 5, so only "1,3,5" is parsed and ",7,9" is
  // lost.
  const auto [code, text] = Normalize(u"1,3,5,7,9", 6);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text, u"1,3,5");
}

TEST_F(PageRanges, SinglePageEntriesRefuseListsAndRanges) {
  PageRangeItem* list = nullptr;
  uint32_t count = 0;
  // The two refused calls leave `list` null and `count` 0, so only the successful third call has
  // something to release.
  EXPECT_EQ(PageRange_Parse(u"4-5", 0, 1, 1, &list, &count), 13);
  EXPECT_EQ(PageRange_Parse(u"4,5", 0, 1, 1, &list, &count), 13);
  ASSERT_EQ(PageRange_Parse(u"4", 0, 1, 1, &list, &count), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(list[0].first, 4u);
  EXPECT_EQ(list[0].flag, 1u);
  PageRange_Free(list);
}

TEST_F(PageRanges, FormattingHoldsTheLargestPageNumbers) {
  // Both limits of the first range have ten digits, the most a uint32_t can need. The second item
  // has first equal to last and must come out as a single number after the comma.
  const PageRangeItem items[] = {{4000000000u, 4294967295u, 0, 0, 0}, {4294967295u, 4294967295u, 0, 0, 0}};
  WCHAR* text = nullptr;
  ASSERT_EQ(PageRange_Format(items, 2, &text), 0);
  EXPECT_EQ(std::u16string(text), u"4000000000-4294967295,4294967295");
  PageRange_Free(text);
}

// Per-page entries: page text at 0, print type at 66, paper source at 70.
std::vector<uint8_t> Entries(std::initializer_list<std::tuple<const char16_t*, uint32_t, uint32_t>> rows) {
  // Zero-filled bytes give each text its terminator and leave the single-page flag at offset 82 at
  // 0, so lists and ranges are accepted.
  std::vector<uint8_t> bytes(rows.size() * 578, 0);
  size_t i = 0;
  for (const auto& [text, kind, tray] : rows) {
    uint8_t* e = bytes.data() + i++ * 578;
    // Two bytes per character, without a terminator; a text must stay within 32 characters to keep
    // clear of the print type at 66.
    memcpy(e, text, std::char_traits<char16_t>::length(text) * 2);
    memcpy(e + 66, &kind, 4);
    memcpy(e + 70, &tray, 4);
  }
  return bytes;
}

TEST_F(PageRanges, EntriesConflictOnlyWithSettingsThatCannotBeCombined) {
  struct Case {
    int setting;  // "PPS_TabPaperSetting"
    uint32_t secondKind, secondTray;
    int code;
    const char16_t* conflict;
  } cases[] = {
      {0, 4, 257, 0, u""},     // another print-type class
      {0, 0, 1001, 0, u""},    // a post-inserter tray
      {1, 0, 257, 5, u"5"},    // same classes
      {3, 4, 257, 5, u"5"},    // any overlap with other switch values
  };
  for (const Case& c : cases) {
    cap_.nCapPPS_TabPaperSetting = c.setting;
    // "10-1" is read as 1-10 and so covers page 5 of the second entry. Every row therefore has an
    // overlap, and the setting and classes alone decide the code.
    auto bytes = Entries({{u"10-1", 0, 257}, {u"5", c.secondKind, c.secondTray}});
    WCHAR* conflict = nullptr;
    EXPECT_EQ(PageRange_CheckTexts(bytes.data(), 2, &conflict), c.code) << c.setting;
    EXPECT_EQ(std::u16string(conflict ? conflict : u""), c.conflict) << c.setting;
    // On success the reversed range must have been written back in its normal order.
    if (c.code == 0) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data())), u"1-10");
    }
    PageRange_Free(conflict);
  }
}

TEST_F(PageRanges, TotalAboveTheLimitAndEmptyEntries) {
  PageRange_SetMaxTotal(30);
  // The entries hold 20 and 16 pages without overlap, so 36 exceeds the limit of 30 and gives code
  // 12. That code names no pages, hence the null conflict text.
  auto bytes = Entries({{u"1-20", 0, 257}, {u"25-40", 0, 257}});
  WCHAR* conflict = nullptr;
  EXPECT_EQ(PageRange_CheckTexts(bytes.data(), 2, &conflict), 12);
  EXPECT_EQ(conflict, nullptr);
  // An empty page text names no page: the list is valid and the other
  // entries are still written in their normal form.
  PageRange_SetMaxTotal(9999);
  auto empty = Entries({{u"3,1-2", 0, 257}, {u"", 0, 257}});
  EXPECT_EQ(PageRange_CheckTexts(empty.data(), 2, &conflict), 0);
  EXPECT_EQ(conflict, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(empty.data())), u"1-3");
  // With no page named by any entry the check ends before it sorts or totals, and the answer is 0.
  auto none = Entries({{u"", 0, 257}});
  EXPECT_EQ(PageRange_CheckTexts(none.data(), 1, &conflict), 0);
}

TEST_F(PageRanges, MergeCollapsesChainsAndClearsFreedSlots) {
  // Traced from the right: 5-9 and 20 stay apart, 3-4 joins 5-9 to 3-9, and 1-2 joins that to 1-9.
  // Kind 7 survives because the leftmost item keeps its fields, and the two joins leave two zeroed
  // slots at the end.
  PageRangeItem items[] = {{1, 2, 7, 0, 0}, {3, 4, 8, 0, 0}, {5, 9, 9, 0, 0}, {20, 20, 1, 0, 0}};
  uint32_t count = 4;
  ASSERT_EQ(PageRange_Merge(items, &count), 0);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(items[0].first, 1u);
  EXPECT_EQ(items[0].last, 9u);
  EXPECT_EQ(items[0].kind, 7u);
  EXPECT_EQ(items[1].first, 20u);
  EXPECT_EQ(items[2].first, 0u);
  EXPECT_EQ(items[3].first, 0u);
}

}  // namespace
