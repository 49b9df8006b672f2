// The per-page list store: its registry layout, loads of damaged or missing
// lists, saves over longer lists, and the list operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "per_page/per_page_lists.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"
#include "vx/sysroot.h"

namespace {

constexpr const char16_t* kVendor = u"Vendor";
constexpr const char16_t* kDriver = u"Driver X";
constexpr const char16_t* kPrinter = u"Office";
// Must spell out the three names above plus list number 2, which the tests pass to the store; it
// lets them look at the registry without going through the store's own path building.
const std::u16string kListKey = u"Software\\Vendor\\Driver X\\Office\\InterSheetList2";

// Writes the fields at literal byte offsets, so the stored layout is checked independently of the
// struct: page text at 0, the tab paper flag at 82, the caption text at 86. The zero fill ends
// both texts. Lengths are not checked; more than 32 page characters would lose their terminator or
// run into the print type.
std::vector<BYTE> Entry(const char16_t* pages, uint32_t useTab = 0, const char16_t* tabText = u"") {
  std::vector<BYTE> e(kPerPageEntrySize, 0);
  memcpy(e.data(), pages, std::char_traits<char16_t>::length(pages) * 2);
  memcpy(e.data() + 82, &useTab, 4);
  memcpy(e.data() + 86, tabText, std::char_traits<char16_t>::length(tabText) * 2);
  return e;
}

// Allocated with calloc because PerPageList_Free releases it, and because Append needs to start
// from a zero count and a null array. The name may have at most 16 characters. The caller frees
// the list.
PerPageList* ListOf(const char16_t* name, std::initializer_list<std::vector<BYTE>> entries) {
  auto* list = static_cast<PerPageList*>(calloc(1, sizeof(PerPageList)));
  memcpy(list->name, name, std::char_traits<char16_t>::length(name) * 2);
  // Distinct values per slot show a mix-up of fields. Slot 4 overlays nNumberOfTab, so its 104 is
  // beyond the 15 tabs that a sanitised list may have.
  for (int i = 0; i < 9; ++i) list->tabPaper[i] = 100 + i;
  for (const auto& e : entries) EXPECT_TRUE(PerPageList_Append(list, e.data()));
  return list;
}

class PerPageStore : public ::testing::Test {
 protected:
  // The user's list key as the registry holds it, or null.
  HKEY OpenUserListKey() {
    HKEY key = nullptr;
    // FALSE opens the key without creating it; otherwise the check for a missing key would itself
    // make the key.
    return Reg_OpenUserKey(nullptr, FALSE, kListKey.c_str(), &key) == ERROR_SUCCESS ? key : nullptr;
  }
  static bool HasValue(HKEY key, const char16_t* name) {
    // With no buffer and no size the query only tells whether the value exists.
    return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }
  vx::test::TempSysRoot root_;
};

TEST_F(PerPageStore, LoadOfANeverSavedListIsEmptyAndCreatesNothing) {
  PerPageList* list = PerPageList_LoadCurrentUser(kVendor, kPrinter, kDriver, 2, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->name[0], 0);
  // Packed record fields are compared by value (+), never bound to a reference.
  EXPECT_EQ(+list->count, 0u);
  EXPECT_EQ(+list->tabPaper[0], 0);
  PerPageList_Free(list);
  EXPECT_EQ(OpenUserListKey(), nullptr) << "a load must not create the key";
}

TEST_F(PerPageStore, SaveOverALongerListLeavesNoStaleEntries) {
  // Set before the first save, so that the hive path opened below is known in advance.
  vx::SetSysSetting("user.sid", "S-1-5-21-4-5-6-1001");
  PerPageList* five = ListOf(u"Long", {Entry(u"1"), Entry(u"2"), Entry(u"3"), Entry(u"4"), Entry(u"5")});
  // Saved as "\\Office" and below as "Office": the second save has a longer list to replace only
  // because both spellings lead to the same key.
  ASSERT_TRUE(PerPageList_SaveCurrentUser(kVendor, u"\\\\Office", kDriver, 2, five));
  PerPageList* two = ListOf(u"Chapters", {Entry(u"1-3"), Entry(u"7", 1, u"Tab")});
  ASSERT_TRUE(PerPageList_SaveCurrentUser(kVendor, kPrinter, kDriver, 2, two));

  // The list lies in the calling user's hive, under the user's SID.
  HKEY key = nullptr;
  const std::u16string sid = u"S-1-5-21-4-5-6-1001\\" + kListKey;
  // Goes through HKEY_USERS and the SID instead of the helper, which proves whose hive was
  // written.
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_TRUE(HasValue(key, u"ISPageListData2"));
  EXPECT_FALSE(HasValue(key, u"ISPageListData3"));
  EXPECT_FALSE(HasValue(key, u"ISPageListData5"));
  RegCloseKey(key);

  PerPageList* back = PerPageList_LoadCurrentUser(kVendor, kPrinter, kDriver, 2, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back->name), u"Chapters");
  ASSERT_EQ(+back->count, 2u);
  EXPECT_EQ(memcmp(back->entries, two->entries, 2 * kPerPageEntrySize), 0);
  // Slot 8 is nTextPosition, which sanitising leaves alone. Slot 4 would not compare equal, as its
  // 104 is clamped to 15.
  EXPECT_EQ(+back->tabPaper[8], 108);
  PerPageList_Free(back);
  PerPageList_Free(two);
  PerPageList_Free(five);
}

TEST_F(PerPageStore, DamagedListsLoadWhatIsThere) {
  HKEY key = nullptr;
  ASSERT_EQ(Reg_OpenUserKey(nullptr, TRUE, kListKey.c_str(), &key), ERROR_SUCCESS);
  const DWORD three = 3;
  const std::vector<BYTE> e = Entry(u"4");
  RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4);
  RegSetValueExW(key, u"ISPageListData1", 0, REG_BINARY, e.data(), kPerPageEntrySize);
  // One byte short of an entry, so reading stops here: the intact third entry is not taken either,
  // although the count says 3.
  RegSetValueExW(key, u"ISPageListData2", 0, REG_BINARY, e.data(), kPerPageEntrySize - 1);  // short
  RegSetValueExW(key, u"ISPageListData3", 0, REG_BINARY, e.data(), kPerPageEntrySize);
  // A name without a terminator and a tab setting of the wrong size.
  const char16_t longName[20] = u"ABCDEFGHIJKLMNOPQRS";
  // 40 bytes against a name field of 34.
  RegSetValueExW(key, u"InterSheetListName", 0, REG_BINARY, reinterpret_cast<const BYTE*>(longName), 40);
  // 20 bytes instead of 36. The data starts with the character "4", so a partial copy would show
  // up as a nonzero first slot.
  RegSetValueExW(key, u"TabSettingData", 0, REG_BINARY, e.data(), 20);
  RegCloseKey(key);

  PerPageList* list = PerPageList_LoadCurrentUser(kVendor, kPrinter, kDriver, 2, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(+list->count, 1u) << "entries are read up to the first one that can't be";
  EXPECT_EQ(std::u16string(list->name).size(), 0u) << "a name that does not fit is not taken";
  EXPECT_EQ(+list->tabPaper[0], 0);
  PerPageList_Free(list);
}

TEST_F(PerPageStore, ListOperations) {
  PerPageList* list = ListOf(u"", {Entry(u"1"), Entry(u"2", 1), Entry(u"3")});
  PerPageList* copy = PerPageList_Clone(list);
  ASSERT_NE(copy, nullptr);
  // The clone needs its own array: it serves below as the unchanged reference for the swaps, and
  // both lists are freed.
  ASSERT_NE(+copy->entries, +list->entries);
  EXPECT_EQ(memcmp(copy->entries, list->entries, 3 * kPerPageEntrySize), 0);

  // Neither an entry swapped with itself nor an index equal to the count may change a byte.
  PerPageList_Swap(list, 1, 1);
  PerPageList_Swap(list, 0, 3);  // beyond the count
  EXPECT_EQ(memcmp(copy->entries, list->entries, 3 * kPerPageEntrySize), 0);
  PerPageList_Swap(list, 0, 2);
  // The first byte of an entry is the low byte of its first page character, enough to tell these
  // entries apart.
  EXPECT_EQ(list->entries[0], '3');

  // The order is now 3, 2, 1, and the middle entry still has its tab paper flag with an empty
  // caption.
  EXPECT_TRUE(PerPageList_HasEntries(list, 0));
  EXPECT_FALSE(PerPageList_HasEntries(list, 1)) << "the tab-paper entry has no tab text";
  // Index 3 equals the count, so nothing goes. The next two calls remove the last entry each time,
  // first "1" and then the tab paper entry, which is why no tab paper is found afterwards.
  EXPECT_EQ(PerPageList_Delete(list, 3), 3u);
  EXPECT_EQ(PerPageList_Delete(list, 2), 2u);
  EXPECT_EQ(PerPageList_Delete(list, 1), 1u);
  EXPECT_FALSE(PerPageList_HasEntries(list, 0));
  PerPageList_Free(list);
  PerPageList_Free(copy);
  PerPageList_Free(nullptr);
}

// The settings export and import keep the lists in the same layout.
TEST_F(PerPageStore, SettingsTransferReadsAndWritesTheStoreLayout) {
  const std::u16string userKey = u"Software\\Vendor\\Driver X\\Office";
  PerPageList* saved = ListOf(u"Export", {Entry(u"2,4"), Entry(u"9")});
  ASSERT_TRUE(PerPageList_SaveCurrentUser(kVendor, kPrinter, kDriver, 2, saved));
  SettingsImage image{};
  // Takes the printer's key, not a list's key; list 2 arrives in slot 1, as the array counts from
  // zero.
  Store_LoadPerPageLists(userKey.c_str(), &image);
  ASSERT_NE(image.perPage[1], nullptr);
  ASSERT_EQ(+image.perPage[1]->count, 2u);
  EXPECT_EQ(memcmp(image.perPage[1]->entries, saved->entries, 2 * kPerPageEntrySize), 0);

  // Shrinks the list from two entries to one before it is written back, so the load below must
  // find the new count and "9" moved to the front.
  PerPageList_Delete(image.perPage[1], 0);
  ASSERT_TRUE(Store_SavePerPageLists(userKey.c_str(), &image));
  PerPageList* back = PerPageList_LoadCurrentUser(kVendor, kPrinter, kDriver, 2, 0);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(+back->count, 1u);
  EXPECT_EQ(back->entries[0], '9');
  PerPageList_Free(back);
  PerPageList_Free(saved);
  SetImage_Clear(&image);
}

}  // namespace
