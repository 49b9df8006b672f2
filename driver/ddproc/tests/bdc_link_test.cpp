// The binding of the bidirectional library and the size-then-fetch rules of
// its query wrappers, against a library whose answers the test scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "devquery/bdc/bdc_link.h"
#include "temp_sysroot.h"
#include "vx/module.h"

namespace {

// What the scripted library answers to the sizing and the fetch call.
struct Script {
  // The case table below fills these six fields by position, so their order matters: {0, 3, 2, 0,
  // 2, 0} is a sizing that succeeds with 3 entries at version 2, then a fetch that succeeds with
  // 2.
  int sizingResult = 0;
  uint32_t sizingCount = 0;
  uint32_t sizingVersion = 2;
  int fetchResult = 0;
  uint32_t fetchCount = 0;
  int fetches = 0;
} g_script;

// Stands behind the names the test does not script, so that each of them still resolves to an
// address.
int WINAPI Unused() { return -1; }
int WINAPI LibVersion(uint32_t* version, void* out) {
  *version = 2;
  std::memset(out, 0, 16);
  return 0;
}
// A null buffer marks the sizing call and any other buffer the fetch. The incoming count is
// ignored and the buffer left as it came, so a script can claim more entries than there is room
// for without a write past the end.
int WINAPI List(const BdcDeviceRecord*, uint32_t* count, uint32_t* version, void* buffer) {
  *version = g_script.sizingVersion;
  if (!buffer) {
    *count = g_script.sizingCount;
    return g_script.sizingResult;
  }
  // Sizing calls are not counted, so a count of 0 proves that the wrapper stopped after the
  // sizing.
  ++g_script.fetches;
  *count = g_script.fetchCount;
  return g_script.fetchResult;
}
// Renewal entries whose group names and stamps fill their whole fields.
int WINAPI Renewals(const BdcDeviceRecord* record, uint32_t* count, uint32_t* version, void* buffer) {
  auto* e = static_cast<vx::bdc::RenewalEntry*>(buffer);
  // The loop stays within both the scripted count and the room the caller passed in. It has to run
  // before List, which overwrites *count with the scripted answer; a sizing call fills nothing.
  for (uint32_t i = 0; buffer && i < g_script.fetchCount && i < *count; ++i) {
    std::memset(e[i].group, 'G', sizeof e[i].group);
    std::memset(e[i].stamp, '7', sizeof e[i].stamp);
  }
  return List(record, count, version, buffer);
}

class BdcLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The binding wants the full set of 40 names, not just those a wrapper calls, so leaving one
    // out would make the device creation below fail.
    const char* names[] = {"BdcGetLibVersion", "BdcGetDevIpAddress", "BdcGetDevCommInfo", "BdcGetDevName",
                           "BdcGetDevNameEx", "BdcGetDevMemoryCapacity", "BdcGetDevFirmwareVersion",
                           "BdcGetDevOptionInfo", "BdcGetDevInputTrayInfo", "BdcGetDevInputTrayInfoEx",
                           "BdcGetDevOutputTrayInfo", "BdcGetDevMediaPathInfo", "BdcGetDevFinisherInfo",
                           "BdcGetDevStatus", "BdcBeginDevEventNotify", "BdcEndDevEventNotify", "BdcBeginNotifyPrint",
                           "BdcGetDevJobHistoryList", "BdcEndNotifyPrint", "BdcBeginNotifyJobCompletion",
                           "BdcGetReceiveAddress", "BdcEndNotifyJobCompletion", "BdcGetDevCommInfoEx",
                           "BdcGetDevNameEx2", "BdcGetDevMemoryCapacity2", "BdcGetDevOptionInfo2",
                           "BdcGetDevInputTrayInfoEx2", "BdcGetDevMediaPathInfo2", "BdcGetDevFinisherInfo2",
                           "BdcGetDevRenewalInfo", "BdcGetDevRelvaneConf", "BdcGetDevAuthCapability",
                           "BdcGetDevAuthCapabilityEx", "BdcGetDevEncryptionSetting", "BdcGetDevEntryPaperName2",
                           "BdcGetDevNetGeneralInfo", "BdcSendWOL", "BdcGetDevOptionalFunction", "BdcGetDevNetWakeup",
                           "BdcGetAuthCapSimpleLoginEnable"};
    vx::ModuleExports exports;
    for (const char* n : names) {
      void* p = reinterpret_cast<void*>(&Unused);
      if (!std::strcmp(n, "BdcGetLibVersion")) p = reinterpret_cast<void*>(&LibVersion);
      if (!std::strcmp(n, "BdcGetDevMemoryCapacity2") || !std::strcmp(n, "BdcGetDevOptionInfo2") ||
          !std::strcmp(n, "BdcGetDevNetGeneralInfo"))
        p = reinterpret_cast<void*>(&List);
      if (!std::strcmp(n, "BdcGetDevRenewalInfo")) p = reinterpret_cast<void*>(&Renewals);
      exports.emplace_back(n, p);
    }
    library_ = std::make_unique<vx::ScopedStandInModule>(u"VORDEX_B.DLL", exports);
    device_ = BdcLink_CreateDevice("192.0.2.7", "public", u"C:\\Drivers");
    ASSERT_NE(device_, nullptr);
    // Reset last, so that a test starts from a clean script whatever the creation of the device
    // asked.
    g_script = {};
  }
  void TearDown() override { EXPECT_EQ(BdcLink_ReleaseDevice(device_), 1); }

  vx::test::TempSysRoot root_;
  std::unique_ptr<vx::ScopedStandInModule> library_;
  BdcDevice* device_ = nullptr;
};

TEST(BdcLinkPath, FolderWithOrWithoutItsBackslash) {
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(BdcLink_LibraryPath(u"C:\\Drivers\\3", path));
  EXPECT_EQ(std::u16string(path), u"C:\\Drivers\\3\\VORDEX_B.DLL");
  ASSERT_TRUE(BdcLink_LibraryPath(u"C:\\Drivers\\3\\", path));
  EXPECT_EQ(std::u16string(path), u"C:\\Drivers\\3\\VORDEX_B.DLL");
  // The whole path must stay within 259 characters.
  std::u16string folder(259 - 13, u'a');
  // 246 characters of folder, one backslash and the 12 of the file name make 259, which with the
  // terminator fills MAX_PATH exactly.
  EXPECT_TRUE(BdcLink_LibraryPath(folder.c_str(), path));
  folder += u'a';
  EXPECT_FALSE(BdcLink_LibraryPath(folder.c_str(), path));
  EXPECT_FALSE(BdcLink_LibraryPath(u"", path));
  EXPECT_EQ(BdcLink_CreateDevice(nullptr, "public", u"C:\\Drivers"), nullptr);
  EXPECT_EQ(BdcLink_CreateDevice(std::string(64, '1').c_str(), "public", u"C:\\Drivers"), nullptr)
      << "an address must fit its field with its terminator";
  EXPECT_EQ(BdcLink_ReleaseDevice(nullptr), 0);
}

TEST_F(BdcLink, SizingAndFetchRules) {
  struct Case {
    const char* what;
    Script script;
    int (*wrapper)(BdcDevice*);
    int result;
    uint32_t stored;
    int fetches;
  };
  // Each script reads sizing result, count and version, then fetch result, count and the call
  // counter. A fetch may lower the stored count (3 sized, 2 fetched, 2 stored) but never raise it
  // (2 sized, 9 claimed, 2 stored), since the buffer was made for the sized count.
  const Case cases[] = {
      {"nothing to answer", {0, 0, 2, 0, 0, 0}, BdcLink_GetMemory, 1, 0, 0},
      {"sizing fails", {-1, 3, 2, 0, 3, 0}, BdcLink_GetMemory, 0, 0, 0},
      {"sizing says more", {1, 3, 2, 0, 3, 0}, BdcLink_GetMemory, 1, 3, 1},
      {"fetch answers 1", {0, 3, 2, 1, 3, 0}, BdcLink_GetMemory, 0, 0, 1},
      {"fetch answers 1, network", {0, 3, 2, 1, 3, 0}, BdcLink_GetNetGeneralInfo, 1, 3, 1},
      {"fetch of fewer entries", {0, 3, 2, 0, 2, 0}, BdcLink_GetMemory, 1, 2, 1},
      {"fetch of more entries than asked", {0, 2, 2, 0, 9, 0}, BdcLink_GetMemory, 1, 2, 1},
      {"older answer version", {0, 3, 1, 0, 3, 0}, BdcLink_GetOptionInfo2, 0, 0, 0},
      {"count beyond any device", {0, kBdcMaxEntries + 1, 2, 0, 1, 0}, BdcLink_GetMemory, 0, 0, 0},
      {"renewal fetch of none", {0, 2, 2, 0, 0, 0}, BdcLink_GetRenewalInfo, 0, 0, 1},
  };
  for (const Case& c : cases) {
    g_script = c.script;
    // One device serves all the rows, so an answer left by the row before would pass for a stored
    // count where the wrapper should store nothing.
    device_->memory.Clear();
    device_->options.Clear();
    device_->net.Clear();
    device_->renewals.Clear();
    EXPECT_EQ(c.wrapper(device_), c.result) << c.what;
    const BdcAnswer& a = c.wrapper == BdcLink_GetOptionInfo2     ? device_->options
                         : c.wrapper == BdcLink_GetNetGeneralInfo ? device_->net
                         : c.wrapper == BdcLink_GetRenewalInfo    ? device_->renewals
                                                                  : device_->memory;
    EXPECT_EQ(a.count, c.stored) << c.what;
    EXPECT_EQ(g_script.fetches, c.fetches) << c.what;
  }
}

TEST_F(BdcLink, RenewalTextsEndTerminated) {
  g_script = {0, 2, 2, 0, 2, 0};
  ASSERT_EQ(BdcLink_GetRenewalInfo(device_), 1);
  ASSERT_EQ(device_->renewals.count, 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const auto& e = device_->renewals.As<vx::bdc::RenewalEntry>()[i];
    // strnlen would return the whole field size if no terminator were found. The library filled
    // each field to its last byte, so one less shows that the wrapper ended the text itself.
    EXPECT_EQ(strnlen(e.group, sizeof e.group), 255u);
    EXPECT_EQ(strnlen(e.stamp, sizeof e.stamp), 63u);
  }
}

}  // namespace
