// Checks around a job: other computers' jobs, blank pages, and the stored
// per-page setting list as the graphics module gets it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "temp_sysroot.h"
#include "uc_jobchecks.h"
#include "uc_jobdata.h"
#include "uc_perpage.h"
#include "windows.h"
#include "winreg.h"

namespace {

TEST(JobChecks, ComputerNamesCompareWithoutCase) {
  struct Case {
    const char16_t *job, *server, *self;
    BOOL other;
  } cases[] = {
      {u"\\\\Office-PC", u"\\\\OFFICE-PC", u"X", FALSE},  // the printer's server, another case
      {u"\\\\office-pc", nullptr, u"OFFICE-PC", FALSE},   // a local printer, this computer
      {u"\\\\laptop", nullptr, u"OFFICE-PC", TRUE},
      {u"\\\\laptop", u"\\\\server", u"LAPTOP", TRUE},    // the server counts, not this computer
      {u"", u"\\\\server", u"X", FALSE},                  // no computer named
      {nullptr, nullptr, u"X", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(Udc_IsOtherHost(c.job, c.server, c.self), c.other);
}

TEST(JobChecks, BlankPagesAreListedByTheirBlankShare) {
  std::vector<uint8_t> pages(3 * 544);
  const float drawn[] = {0.05f, 0.2f, 0.0f};
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t number = 2 * i + 1;
    std::memcpy(pages.data() + i * 544 + 4, &number, 4);
    std::memcpy(pages.data() + i * 544 + 540, &drawn[i], 4);
  }
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 3, 90), "1,5");
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 3, 100), "5");
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 3, 0), "1,3,5");
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 0, 0), "");
}

// The stored count is a claim: the list holds the entries that are there.
TEST(PerPageList, CountFollowsTheStoredEntries) {
  vx::test::TempSysRoot root;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\T\\D\\P\\InterSheetList1", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char16_t name[] = u"Chapters";
  RegSetValueExW(key, u"InterSheetListName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
  DWORD claimed = 0xFFFFFFFF;  // would wrap the block's size
  RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&claimed), 4);
  std::vector<uint8_t> entry(578, 0);
  std::memcpy(entry.data(), u"1-3", 8);
  RegSetValueExW(key, u"ISPageListData1", 0, REG_BINARY, entry.data(), 578);
  RegSetValueExW(key, u"ISPageListData2", 0, REG_BINARY, entry.data(), 577);  // torn: ends the list
  const uint32_t tab[9] = {1, 2230, 2970, 130, 5, 10, 10, 2, 3};
  RegSetValueExW(key, u"TabSettingData", 0, REG_BINARY, reinterpret_cast<const BYTE*>(tab), sizeof tab);

  std::vector<uint8_t> list = Udc_ReadPerPageList(key);
  RegCloseKey(key);
  ASSERT_EQ(list.size(), 82u + 578u);
  uint32_t count;
  std::memcpy(&count, list.data() + 34, 4);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(std::memcmp(list.data(), name, sizeof name), 0);
  EXPECT_EQ(std::memcmp(list.data() + 46, tab, sizeof tab), 0);
  EXPECT_EQ(std::memcmp(list.data() + 82, entry.data(), 578), 0);
}

}  // namespace

namespace {

// The record takes the credentials byte for byte, as the settings hold them
// (passwords stay enciphered), and nothing past its fields.
TEST(JobUserData, AuthRecordCopiesTheSettingsFields) {
  std::vector<uint8_t> oem(8256);
  for (size_t i = 0; i < oem.size(); ++i) oem[i] = static_cast<uint8_t>(i * 7 + 3);
  std::vector<uint8_t> rec(1146, 0xEE);
  Udc_BuildAuthInfoRecord(oem.data(), rec.data());
  EXPECT_EQ(rec[0], oem[7552]);
  EXPECT_EQ(std::memcmp(rec.data() + 1, oem.data() + 7554, 162), 0);    // user name
  EXPECT_EQ(std::memcmp(rec.data() + 163, oem.data() + 7716, 162), 0);  // password as stored
  EXPECT_EQ(std::memcmp(rec.data() + 519, oem.data() + 1364, 162), 0);  // department
  EXPECT_EQ(std::memcmp(rec.data() + 699, oem.data() + 1544, 146), 0);
  EXPECT_EQ(rec[847], oem[8076]);
  EXPECT_EQ(rec[848], oem[8075]);
  EXPECT_EQ(std::memcmp(rec.data() + 853, oem.data() + 8084, 37), 0);
  EXPECT_EQ(std::vector<uint8_t>(rec.begin() + 890, rec.end()), std::vector<uint8_t>(256, 0));
}

}  // namespace
