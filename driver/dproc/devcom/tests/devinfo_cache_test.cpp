// The per-user DeviceInfo cache: framing of the values, validity by the
// renewal stamps of the groups holding each kind, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/tests/cipher_fixture.h"
#include "context/model_context.h"
#include "devcom/caches/devinfo_cache.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "windows.h"
#include "winreg.h"

namespace {

const WCHAR* kVendor = u"Vordex";
// The connection name of the printer; the client-side rendering test must arrive at the same key
// by another name.
const WCHAR* kPrinter = u"\\\\server\\Office";
const WCHAR* kDriver = u"VX-C Series";

// The index of a record is its group number, and a kind of value is valid as long as the stamps of
// its groups are the ones stored with it. The tests rely on starting with nothing stored for the
// user.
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
  // Changes one stamp and writes the complete set again. The change stays in records, so renewals
  // add up within a test.
  void Renew(int group) {
    std::snprintf(records[group].stamp, sizeof records[group].stamp, "stamp-%d-2", group);
    ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, kPrinter, kDriver, records));
  }
  // A configuration answer stored while "RenewalInfo" is as it stands.
  void RlvaLikeConfiguration() {
    uint8_t cfg[344] = {1, 2, 3};
    ASSERT_TRUE(DevInfo_WriteConfiguration(kVendor, kPrinter, kDriver, cfg));
  }
  // Gives 0 for a missing value. DevInfo_OpenKey creates the key if needed, so this helper is no
  // use for showing that no key exists.
  DWORD ValueSize(const WCHAR* value) {
    HKEY key = DevInfo_OpenKey(kVendor, kPrinter, kDriver);
    DWORD size = 0;
    RegQueryValueExW(key, value, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return size;
  }
};

// A value is stored together with the current stamps, and without RenewalInfo there are none to
// store, so the write is refused.
TEST_F(Cache, NothingIsWrittenBeforeRenewalInfo) {
  uint8_t entries[24] = {1};
  EXPECT_FALSE(DevInfo_WriteMemoryCapacity(kVendor, kPrinter, kDriver, 2, entries));
  EXPECT_EQ(ValueSize(u"MemoryCapacity"), 0u);
  EXPECT_EQ(DevInfo_ReadMemoryCapacity(kVendor, kPrinter, kDriver), nullptr);
}

TEST_F(Cache, ValuesStayValidWhileTheirGroupsStampsDo) {
  ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, kPrinter, kDriver, records));
  // A count of 4 bytes and six records of 324: 4 + 1944 = 1948.
  EXPECT_EQ(ValueSize(u"RenewalInfo"), 1948u);
  uint8_t memory[24];
  for (int i = 0; i < 24; ++i) memory[i] = uint8_t(i);
  ASSERT_TRUE(DevInfo_WriteMemoryCapacity(kVendor, kPrinter, kDriver, 2, memory));
  // The value has its own count and entries first, then the record count and the records: 4 + 2 *
  // 12 + 4 + 1944 = 1976.
  EXPECT_EQ(ValueSize(u"MemoryCapacity"), 1976u);
  std::vector<uint8_t> options(3 * 72, 7), auth(744, 9);
  ASSERT_TRUE(DevInfo_WriteOptionInfo(kVendor, kPrinter, kDriver, 3, options.data()));
  ASSERT_TRUE(DevInfo_WriteAuthCapability(kVendor, kPrinter, kDriver, auth.data()));
  // An empty list is a valid answer that can be cached. Reading it gives a list with count 0,
  // which is different from the null of a value that is not available.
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

// The id is resolved to the printer's name on that server, so what is written under the rendering
// name is read back under the connection name.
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
  // Group 1 alone is marked. Option answers also depend on group 1, yet their first group, 0,
  // decides, so they are not asked again.
  int32_t status[kRenewalGroups] = {0, 2, 0, 0, 0, 0};
  EXPECT_FALSE(DevInfo_IsGroupToQuery(status, kKindOptionInfo));  // group 0 decides
  EXPECT_TRUE(DevInfo_IsGroupToQuery(status, kKindName));
  // Without a status, or for an unknown kind, the answer is to ask the device.
  EXPECT_TRUE(DevInfo_IsGroupToQuery(nullptr, kKindName));
  EXPECT_TRUE(DevInfo_IsGroupToQuery(status, 99));
}

// Every group of a kind must match: Configuration fails when either group 3 or group 4 changes,
// Overlay only by group 4. Kind 22 belongs to no group and does not match even with nothing
// changed.
TEST(CacheGroups, StampsDecideByEveryGroupOfTheKind) {
  RenewalRecord current[kRenewalGroups] = {};
  std::vector<uint8_t> stored(kRenewalGroups * kRenewalRecordSize, 0);
  for (int g = 0; g < kRenewalGroups; ++g) {
    std::snprintf(current[g].stamp, sizeof current[g].stamp, "20240101000000%d", g);
    // Copies all 64 bytes of the stamp with the zeros after its text, since the comparison covers
    // them too.
    std::memcpy(&stored[g * kRenewalRecordSize + kRenewalStampOffset], current[g].stamp, 64);
  }
  struct Case {
    uint32_t kind;
    int changedGroup;  // -1: none
    bool match;
  } cases[] = {
      {kKindConfiguration, -1, true},  {kKindConfiguration, 3, false}, {kKindConfiguration, 4, false},
      {kKindConfiguration, 0, true},   {kKindOverlay, 3, true},        {kKindOverlay, 4, false},
      {kKindOptionInfo, 1, false},     {kKindEncryptionInfo, 4, true}, {22, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " group " << c.changedGroup);
    std::vector<uint8_t> copy = stored;
    // Only the 64 stamp bytes count, including what follows the text.
    if (c.changedGroup >= 0) copy[c.changedGroup * kRenewalRecordSize + kRenewalStampOffset + 40] = 'x';
    EXPECT_EQ(DevInfo_StampsMatch(current, kRenewalGroups, copy.data(), kRenewalGroups, c.kind), c.match);
  }
  // Fewer stored records than the kind's groups need: no match.
  EXPECT_FALSE(DevInfo_StampsMatch(current, kRenewalGroups, stored.data(), 4, kKindConfiguration));
  // "Configuration" asks by group 3 alone although group 4 also holds it.
  int32_t status[kRenewalGroups] = {0, 0, 0, 1, 2, 0};
  EXPECT_FALSE(DevInfo_IsGroupToQuery(status, kKindConfiguration));
  EXPECT_TRUE(DevInfo_IsGroupToQuery(status, kKindOverlay));
  EXPECT_TRUE(DevInfo_IsGroupToQuery(status, 22));
}

// Nothing may be written or opened for writing before the last check. That check looks at the
// vendor level, so a reader that created just the upper part of the path would be noticed too.
TEST_F(Cache, ReadersNeverCreateTheKey) {
  EXPECT_EQ(DevInfo_ReadConfiguration(kVendor, kPrinter, kDriver), nullptr);
  EXPECT_EQ(DevInfo_ReadRenewalInfo(kVendor, kPrinter, kDriver), nullptr);
  EXPECT_EQ(DevInfo_ReadOverlay(kVendor, kPrinter, kDriver, nullptr, 18404), nullptr);
  EXPECT_EQ(DevInfo_OpenKeyForReading(kVendor, kPrinter, kDriver), nullptr);
  HKEY software = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vordex", 0, KEY_READ, &software), ERROR_SUCCESS);
}

TEST_F(Cache, RenewalInfoIsReadBySizeAndAShortOneHoldsNothing) {
  HKEY key = DevInfo_OpenKey(kVendor, kPrinter, kDriver);
  ASSERT_NE(key, nullptr);
  // Four records behind a count that claims six: the size decides.
  std::vector<uint8_t> value(4 + 4 * kRenewalRecordSize, 0);
  uint32_t six = 6;
  std::memcpy(value.data(), &six, 4);
  std::memcpy(value.data() + 4, records, 4 * kRenewalRecordSize);
  RegSetValueExW(key, u"RenewalInfo", 0, REG_BINARY, value.data(), DWORD(value.size()));
  RenewalInfo* info = DevInfo_ReadRenewalInfo(kVendor, kPrinter, kDriver);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->count, 4u);
  EXPECT_STREQ(info->records[3].group, "AuthSetting");
  DevInfo_FreeRenewalInfo(info);
  // The value written carries the four records; a kind of group 4 cannot be
  // checked against them.
  RlvaLikeConfiguration();
  // Configuration needs groups 3 and 4, and four records end at group 3. Storing succeeds, but
  // reading cannot confirm the stamps.
  EXPECT_EQ(DevInfo_ReadConfiguration(kVendor, kPrinter, kDriver), nullptr);
  // Input trays depend on group 2, which is among the four records, so this value is served.
  uint8_t tray[108] = {};
  ASSERT_TRUE(DevInfo_WriteInputTrayInfo(kVendor, kPrinter, kDriver, 1, tray));
  EXPECT_EQ(ValueSize(u"InputTrayInfo"), 4 + 108 + 4 + 4 * kRenewalRecordSize);
  DevInfoList* list = DevInfo_ReadInputTrayInfo(kVendor, kPrinter, kDriver);
  ASSERT_NE(list, nullptr);
  DevInfo_FreeList(list);

  // Fewer than 328 bytes: no records, so nothing is written or served.
  RegSetValueExW(key, u"RenewalInfo", 0, REG_BINARY, value.data(), 327);
  RegCloseKey(key);
  EXPECT_EQ(DevInfo_ReadRenewalInfo(kVendor, kPrinter, kDriver), nullptr);
  EXPECT_FALSE(DevInfo_WriteInputTrayInfo(kVendor, kPrinter, kDriver, 1, tray));
  EXPECT_EQ(DevInfo_ReadInputTrayInfo(kVendor, kPrinter, kDriver), nullptr);
}

// The enciphered kinds under a model of each cipher type.
class EncipheredCache : public cipher_test::KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    ctx_ = std::make_unique<ModelContext>();
    ctx_->encKeyId = 1;  // key text 1 of the key file
    // The read and write functions find cipher and key through the current context, which is why
    // each test just sets the encryption type on ctx_.
    Ctx_SetCurrent(ctx_.get());
    const char* names[] = {"Option", "Equipment", "InputTray", "AuthSetting", "Overlay", "Abbreviation"};
    for (int g = 0; g < kRenewalGroups; ++g) {
      std::strcpy(records_[g].group, names[g]);
      std::snprintf(records_[g].stamp, sizeof records_[g].stamp, "stamp-%d-1", g);
    }
    // Written here because every value stored by the tests needs stamps to go with it.
    ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, kPrinter, kDriver, records_));
  }
  void TearDown() override {
    Ctx_SetCurrent(nullptr);
    KeyFileTest::TearDown();
  }
  // Asks for the size first and then reads the bytes as they stand in the registry, without
  // deciphering. A missing value gives an empty result.
  std::vector<uint8_t> Stored(const WCHAR* value) {
    HKEY key = DevInfo_OpenKey(kVendor, kPrinter, kDriver);
    DWORD size = 0;
    std::vector<uint8_t> out;
    if (RegQueryValueExW(key, value, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      out.resize(size);
      RegQueryValueExW(key, value, nullptr, nullptr, out.data(), &size);
    }
    RegCloseKey(key);
    return out;
  }
  static bool Contains(const std::vector<uint8_t>& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
  }
  std::unique_ptr<ModelContext> ctx_;
  RenewalRecord records_[kRenewalGroups] = {};
};

TEST_F(EncipheredCache, AesKeepsEveryKindEncipheredUntilItsGroupChanges) {
  ctx_->encryptionType = CipherType_Aes;
  std::vector<uint8_t> overlay(18404, 0), key(64, 0), header(20004, 0);
  std::memcpy(&overlay[9], "Letterhead", 10);
  std::memcpy(key.data(), "UserDefined", 11);
  std::memcpy(&key[32], "K3y-0f-th3-d3v1c3", 17);
  std::memcpy(&header[100], "Confidential", 12);
  ASSERT_TRUE(DevInfo_WriteOverlay(kVendor, kPrinter, kDriver, overlay.data(), nullptr, overlay.size()));
  ASSERT_TRUE(DevInfo_WriteEncryptionInfo(kVendor, kPrinter, kDriver, key.data(), nullptr, key.size()));
  ASSERT_TRUE(DevInfo_WriteHeaderFooter(kVendor, kPrinter, kDriver, header.data(), nullptr, header.size()));
  EXPECT_FALSE(Contains(Stored(u"Overlay"), "Letterhead"));
  EXPECT_FALSE(Contains(Stored(u"EncryptionInfo"), "K3y-0f"));
  // The stamps are enciphered along with the content, so a reader must decipher a value before it
  // can judge whether it is still valid.
  EXPECT_FALSE(Contains(Stored(u"HeaderFooter"), "stamp-4-1"));
  EXPECT_EQ(Stored(u"Overlay").size() % 16, 0u);

  void* back = DevInfo_ReadOverlay(kVendor, kPrinter, kDriver, nullptr, overlay.size());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(back, overlay.data(), overlay.size()), 0);
  DevInfo_Free(back);
  back = DevInfo_ReadEncryptionInfo(kVendor, kPrinter, kDriver, nullptr, key.size());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(back, key.data(), key.size()), 0);
  DevInfo_Free(back);

  // A new overlay stamp makes the overlay kinds stale, not the key.
  std::snprintf(records_[4].stamp, sizeof records_[4].stamp, "stamp-4-2");
  ASSERT_TRUE(DevInfo_WriteRenewalInfo(kVendor, kPrinter, kDriver, records_));
  EXPECT_EQ(DevInfo_ReadOverlay(kVendor, kPrinter, kDriver, nullptr, overlay.size()), nullptr);
  EXPECT_EQ(DevInfo_ReadHeaderFooter(kVendor, kPrinter, kDriver, nullptr, header.size()), nullptr);
  back = DevInfo_ReadEncryptionInfo(kVendor, kPrinter, kDriver, nullptr, key.size());
  EXPECT_NE(back, nullptr);
  DevInfo_Free(back);

  // Without the key the stored bytes give nothing.
  RemoveKeys();
  CipherKeys_SetFile(keyFile_.c_str());
  EXPECT_EQ(DevInfo_ReadEncryptionInfo(kVendor, kPrinter, kDriver, nullptr, key.size()), nullptr);
}

// Without a cipher, lists such as the tint block are stored readable, but the device key is
// refused and no value appears for it.
TEST_F(EncipheredCache, OtherModelsStoreListsPlainAndNeverTheDeviceKey) {
  ctx_->encryptionType = CipherType_None;
  std::vector<uint8_t> tint(388, 0), key(64, 0);
  std::memcpy(&tint[9], "Gray", 4);
  std::memcpy(&key[32], "K3y-0f-th3-d3v1c3", 17);
  ASSERT_TRUE(DevInfo_WriteTintBlock(kVendor, kPrinter, kDriver, tint.data(), nullptr, tint.size()));
  const std::vector<uint8_t> stored = Stored(u"TintBlock");
  // The content is followed by the record count, the six records and 32 zero bytes: 388 + 4 + 1944
  // + 32 = 2368.
  ASSERT_EQ(stored.size(), 388 + 4 + 6 * kRenewalRecordSize + 32);
  EXPECT_EQ(std::memcmp(stored.data(), tint.data(), tint.size()), 0);
  EXPECT_EQ(std::count(stored.end() - 32, stored.end(), 0), 32);
  void* back = DevInfo_ReadTintBlock(kVendor, kPrinter, kDriver, nullptr, tint.size());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(back, tint.data(), tint.size()), 0);
  DevInfo_Free(back);
  EXPECT_FALSE(DevInfo_WriteEncryptionInfo(kVendor, kPrinter, kDriver, key.data(), nullptr, key.size()));
  EXPECT_TRUE(Stored(u"EncryptionInfo").empty());
}

}  // namespace
