// The per-user DeviceInfo cache: framing of the values, validity by the
// renewal stamps of the groups holding each kind, and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devcom/devinfo_cache.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "windows.h"
#include "winreg.h"

namespace {

const WCHAR* kVendor = u"Vordex";
const WCHAR* kPrinter = u"\\\\server\\Office";
const WCHAR* kDriver = u"VX-C Series";

struct Cache : ::testing::Test {
  vx::test::TempSysRoot root;
  RenewalRecord records[kRenewalGroups] = {};
  void SetUp() override {
    const char* names[] = {"Option", "Equipment", "InputTray", "AuthSetting", "Overlay", "Abbreviation"};
    for (int g = 0; g < kRenewalGroups; ++g) {
      std::strcpy(records[g].group, names[g]);
      std::snprintf(records[g].stamp, sizeof records[g].stamp, "stamp-%d-1", g);
    }
  }
  void Renew(int group) {
    std::snprintf(records[group].stamp, sizeof records[group].stamp, "stamp-%d-2", group);
    ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, kPrinter, kDriver, records));
  }
  DWORD ValueSize(const WCHAR* value) {
    HKEY key = DevInfo_OpenKey(kVendor, kPrinter, kDriver);
    DWORD size = 0;
    RegQueryValueExW(key, value, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return size;
  }
};

TEST_F(Cache, NothingIsWrittenBeforeRenewalInfo) {
  uint8_t entries[24] = {1};
  EXPECT_FALSE(DevInfo_WriteMemoryCapacity(kVendor, kPrinter, kDriver, 2, entries));
  EXPECT_EQ(ValueSize(u"MemoryCapacity"), 0u);
  EXPECT_EQ(DevInfo_ReadMemoryCapacity(kVendor, kPrinter, kDriver), nullptr);
}

TEST_F(Cache, ValuesStayValidWhileTheirGroupsStampsDo) {
  ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, kPrinter, kDriver, records));
  EXPECT_EQ(ValueSize(u"RenewalInfo"), 1948u);
  uint8_t memory[24];
  for (int i = 0; i < 24; ++i) memory[i] = uint8_t(i);
  ASSERT_TRUE(DevInfo_WriteMemoryCapacity(kVendor, kPrinter, kDriver, 2, memory));
  EXPECT_EQ(ValueSize(u"MemoryCapacity"), 1976u);
  std::vector<uint8_t> options(3 * 72, 7), auth(744, 9);
  ASSERT_TRUE(DevInfo_WriteOptionInfo(kVendor, kPrinter, kDriver, 3, options.data()));
  ASSERT_TRUE(DevInfo_WriteAuthCapability(kVendor, kPrinter, kDriver, auth.data()));
  ASSERT_TRUE(DevInfo_WriteSimpleLogin(kVendor, kPrinter, kDriver, 0, nullptr));

  DevInfoList* list = DevInfo_ReadMemoryCapacity(kVendor, kPrinter, kDriver);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2u);
  EXPECT_EQ(std::memcmp(list->entries, memory, 24), 0);
  DevInfo_FreeList(list);
  list = DevInfo_ReadSimpleLogin(kVendor, kPrinter, kDriver);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(list->entries, nullptr);
  DevInfo_FreeList(list);

  // A new input-tray stamp touches none of them.
  Renew(2);
  list = DevInfo_ReadOptionInfo(kVendor, kPrinter, kDriver);
  ASSERT_NE(list, nullptr);
  DevInfo_FreeList(list);
  // Option answers belong to groups 0 and 1, so a new equipment stamp makes
  // them stale, as it does the memory capacity.
  Renew(1);
  EXPECT_EQ(DevInfo_ReadOptionInfo(kVendor, kPrinter, kDriver), nullptr);
  EXPECT_EQ(DevInfo_ReadMemoryCapacity(kVendor, kPrinter, kDriver), nullptr);
  void* a = DevInfo_ReadAuthCapability(kVendor, kPrinter, kDriver);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::memcmp(a, auth.data(), 744), 0);
  DevInfo_Free(a);
  // Authentication capability belongs to groups 3 and 4.
  Renew(4);
  EXPECT_EQ(DevInfo_ReadAuthCapability(kVendor, kPrinter, kDriver), nullptr);
}

TEST_F(Cache, DamagedValuesAndMissingKeysAreNotAvailable) {
  ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, kPrinter, kDriver, records));
  HKEY key = DevInfo_OpenKey(kVendor, kPrinter, kDriver);
  ASSERT_NE(key, nullptr);
  // A list whose count claims far more entries than the value holds.
  std::vector<uint8_t> bad(4 + 12 + 4 + 6 * 324, 0);
  uint32_t huge = 0x40000000;
  std::memcpy(bad.data(), &huge, 4);
  RegSetValueExW(key, u"MemoryCapacity", 0, REG_BINARY, bad.data(), DWORD(bad.size()));
  // A fixed value shorter than its payload and records.
  RegSetValueExW(key, u"Name", 0, REG_BINARY, bad.data(), 100);
  RegCloseKey(key);
  EXPECT_EQ(DevInfo_ReadMemoryCapacity(kVendor, kPrinter, kDriver), nullptr);
  EXPECT_EQ(DevInfo_ReadName(kVendor, kPrinter, kDriver), nullptr);
  // A printer name that cannot name a key: not available, never zeros.
  EXPECT_EQ(DevInfo_ReadName(kVendor, u"\\\\", kDriver), nullptr);
  EXPECT_EQ(DevInfo_ReadEncryptionSetting(kVendor, u"", kDriver), nullptr);
}

TEST_F(Cache, AClientSideRenderingPrinterStoresUnderItsServerAndName) {
  vx::test::AddClientSideRenderingPrinter(u"server", u"{0042}", u"Office");
  // The same key as the connection's own name.
  ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, u"CSR|server\\{0042}", kDriver, records));
  RenewalRecord back[kRenewalGroups] = {};
  ASSERT_TRUE(DevInfo_GetRenewalRecords(kVendor, kPrinter, kDriver, back));
  EXPECT_STREQ(back[2].stamp, "stamp-2-1");
  // An id without its entry, or one that would add key levels, names no key.
  for (const WCHAR* bad : {u"CSR|server\\{0043}", u"CSR|server\\{0042}\\x", u"CSR|server", u"CSR|\\{0042}"})
    EXPECT_EQ(DevInfo_OpenKey(kVendor, bad, kDriver), nullptr);
}

TEST(CacheGroups, TheFirstGroupOfAKindDecidesWhetherToAsk) {
  int32_t status[kRenewalGroups] = {0, 2, 0, 0, 0, 0};
  EXPECT_FALSE(DevInfo_IsGroupToQuery(status, kKindOptionInfo));  // group 0 decides
  EXPECT_TRUE(DevInfo_IsGroupToQuery(status, kKindName));
  EXPECT_TRUE(DevInfo_IsGroupToQuery(nullptr, kKindName));
  EXPECT_TRUE(DevInfo_IsGroupToQuery(status, 99));
}

}  // namespace
