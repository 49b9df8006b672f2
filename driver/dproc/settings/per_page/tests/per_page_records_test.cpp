// What a stored per-page list may claim: entry counts bounded by the model's
// edit lines and by 256, tab counts held to 1..15, texts ended in their
// fields, and the job's read leaving out entries that conflict with it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devcap/devcap.h"
#include "per_page/per_page_lists.h"
#include "temp_sysroot.h"
#include "user_helpers/user_helpers.h"

namespace {

// Ends in list number 4, the number that the load through PerPageList_LoadCurrentUser has to name
// to reach the same key.
const std::u16string kListKey = u"Software\\Vendor\\Driver X\\Office\\InterSheetList4";

// Builds the entry through the struct and returns its raw bytes. The copy stops at 32 characters,
// so the zeroed last one still ends the page text. A nonzero `conflict` marks the entry as one
// that a job's read leaves out.
std::vector<BYTE> EntryBytes(const char16_t* pages, WORD conflict = 0) {
  PerPageEntry e{};
  for (size_t i = 0; pages[i] && i < kPageNumberChars; ++i) e.szPageNumber[i] = pages[i];
  e.nPrintType = kPpsTypeOneSided;
  e.nListInsertPage = 2;
  e.fgConflict = conflict;
  std::vector<BYTE> out(sizeof e);
  std::memcpy(out.data(), &e, sizeof e);
  return out;
}

// Copies the entry out first because the byte array need not be aligned. `i` must be below the
// count, and the page text must be ended in its field.
std::u16string PageText(const PerPageList* list, DWORD i) {
  PerPageEntry e;
  std::memcpy(&e, list->entries + size_t{i} * kPerPageEntrySize, sizeof e);
  return std::u16string(e.szPageNumber);
}

class StoredLists : public ::testing::Test {
 protected:
  // TRUE creates the key when it is absent, so a test can store values straight away. The caller
  // closes it.
  HKEY Key() {
    HKEY key = nullptr;
    EXPECT_EQ(Reg_OpenUserKey(nullptr, TRUE, kListKey.c_str(), &key), ERROR_SUCCESS);
    return key;
  }
  // Stores exactly the vector's size.
  static void Put(HKEY key, const std::u16string& name, const std::vector<BYTE>& data) {
    RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
  }
  static void PutCount(HKEY key, DWORD n) {
    RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
  }
  static std::u16string DataName(DWORD n) {
    const std::string s = "ISPageListData" + std::to_string(n);
    return std::u16string(s.begin(), s.end());
  }
  vx::test::TempSysRoot root_;
};

// The cases lie on and just past both bounds; the negative one would come out as 256 if it were
// compared unsigned.
TEST(PerPageRecords, EntryLimitFollowsTheModelWithinTwentyAnd256) {
  auto cap = std::make_unique<CmnDevCap>();
  const struct {
    int32_t lines;
    DWORD limit;
  } cases[] = {{0, 20}, {-5, 20}, {7, 20}, {20, 20}, {100, 100}, {256, 256}, {257, 256}, {0x7FFFFFFF, 256}};
  for (const auto& c : cases) {
    cap->nCapPPS_LVEditLines = c.lines;
    EXPECT_EQ(PerPage_EntryLimit(cap.get()), c.limit) << c.lines;
  }
  EXPECT_EQ(PerPage_EntryLimit(nullptr), 20u);
}

TEST_F(StoredLists, HostileCountsAndTextsLoadBounded) {
  HKEY key = Key();
  // The stored count, the 300 values written below and the limit of 100000 passed to the read all
  // exceed 256, so only the fixed maximum can stop the read there.
  PutCount(key, 0xFFFFFFFF);
  for (DWORD n = 1; n <= 300; ++n) Put(key, DataName(n), EntryBytes(u"1"));
  // Texts that fill their fields without an end.
  std::vector<BYTE> open(kPerPageEntrySize, 'A');
  Put(key, DataName(2), open);
  RegCloseKey(key);

  key = Key();
  PerPageList* list = PerPageList_ReadKey(key, 100000);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(+list->count, kPerPageMaxEntries) << "no list holds more than 256 entries";
  PerPageEntry e;
  // Index 1 holds "ISPageListData2", the entry overwritten above. Each text must come back one
  // short of its field: 32, 192 and 31 characters.
  std::memcpy(&e, list->entries + kPerPageEntrySize, sizeof e);
  EXPECT_EQ(std::u16string(e.szPageNumber).size(), kPageNumberChars);
  EXPECT_EQ(std::u16string(e.tabText.szText).size(), kTabTextChars);
  EXPECT_EQ(std::u16string(e.tabText.szFontName).size(), kTabFontChars);
  PerPageList_Free(list);

  // Without a model the property sheet's load takes the default 20 lines.
  PerPageList* sheet = PerPageList_LoadCurrentUser(u"Vendor", u"Office", u"Driver X", 4, 0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(+sheet->count, 20u);
  PerPageList_Free(sheet);
  RegCloseKey(key);
}

TEST_F(StoredLists, TabCountsAreHeldToOneToFifteen) {
  const struct {
    DWORD stored;
    DWORD loaded;
  } cases[] = {{0, 1}, {1, 1}, {7, 7}, {15, 15}, {16, 15}, {0xFFFFFFFF, 15}};
  for (const auto& c : cases) {
    HKEY key = Key();
    TabPaper tab{};
    // Nonzero so that the settings count as present even with a stored tab count of 0; all zero
    // they would be left alone and the count would stay 0 instead of becoming 1.
    tab.nPaperSize = 9;
    tab.nNumberOfTab = c.stored;
    Put(key, u"TabSettingData", std::vector<BYTE>(reinterpret_cast<BYTE*>(&tab), reinterpret_cast<BYTE*>(&tab + 1)));
    // The key has no entry count here: tab settings load for a list without entries too.
    PerPageList* list = PerPageList_ReadKey(key);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(+list->tab.nNumberOfTab, c.loaded) << c.stored;
    EXPECT_EQ(+list->tab.nPaperSize, 9u);
    PerPageList_Free(list);
    RegCloseKey(key);
  }
  // A list without tab settings keeps them empty: the sheet gives it the
  // model's tab paper.
  HKEY key = Key();
  // The last case left its value under this key, so it has to go before the read.
  RegDeleteValueW(key, u"TabSettingData");
  PerPageList* list = PerPageList_ReadKey(key);
  EXPECT_EQ(+list->tab.nNumberOfTab, 0u);
  PerPageList_Free(list);
  RegCloseKey(key);
}

TEST_F(StoredLists, TheJobLeavesOutConflictingEntries) {
  HKEY key = Key();
  PutCount(key, 3);
  Put(key, DataName(1), EntryBytes(u"1-2"));
  Put(key, DataName(2), EntryBytes(u"3", 1));
  Put(key, DataName(3), EntryBytes(u"5"));
  RegCloseKey(key);
  key = Key();
  PerPageList* sheet = PerPageList_ReadKey(key);
  // Reads the same stored values as the line above; only `forJob` differs.
  PerPageList* job = PerPageList_ReadKey(key, kPerPageMaxEntries, true);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(+sheet->count, 3u) << "the sheet keeps the entry to show its conflict";
  ASSERT_EQ(+job->count, 2u);
  EXPECT_EQ(PageText(job, 0), u"1-2");
  // The kept entries close up: "5" was stored third and is now at index 1, with no gap where "3"
  // was.
  EXPECT_EQ(PageText(job, 1), u"5");
  PerPageList_Free(sheet);
  PerPageList_Free(job);
  RegCloseKey(key);
}

}  // namespace
