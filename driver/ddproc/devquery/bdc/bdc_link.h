// The binding of the bidirectional device library VORDEX_B.DLL, the device
// object of one query call, and one wrapper per library query that sizes,
// fetches and keeps the answer in the object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vx/bdc_exports.h"
#include "vx/bdc_records.h"
#include "windows.h"

using BdcDeviceRecord = vx::bdc::DeviceRecord;
// Every query the driver calls has the type the library declares for it.
using BdcListFn = decltype(&BdcGetDevFirmwareVersion);

constexpr int kBdcEntryPoints = 40;

// The library's entry points in their fixed slot order.  All must resolve
// for a binding to count, also those the driver never calls.
struct BdcBinding {
  HMODULE module;
  decltype(&BdcGetLibVersion) GetLibVersion;        // 1
  FARPROC GetDevIpAddress, GetDevCommInfo, GetDevName, GetDevNameEx, GetDevMemoryCapacity;  // 2-6
  BdcListFn GetDevFirmwareVersion;                  // 7
  FARPROC GetDevOptionInfo, GetDevInputTrayInfo, GetDevInputTrayInfoEx;  // 8-10
  BdcListFn GetDevOutputTrayInfo;                   // 11
  FARPROC GetDevMediaPathInfo, GetDevFinisherInfo, GetDevStatus, BeginDevEventNotify, EndDevEventNotify,
      BeginNotifyPrint, GetDevJobHistoryList, EndNotifyPrint, BeginNotifyJobCompletion, GetReceiveAddress,
      EndNotifyJobCompletion;                       // 12-22
  decltype(&BdcGetDevCommInfoEx) GetDevCommInfoEx;  // 23
  decltype(&BdcGetDevNameEx2) GetDevNameEx2;        // 24
  BdcListFn GetDevMemoryCapacity2;                  // 25
  BdcListFn GetDevOptionInfo2;                      // 26
  decltype(&BdcGetDevInputTrayInfoEx2) GetDevInputTrayInfoEx2;  // 27
  decltype(&BdcGetDevMediaPathInfo2) GetDevMediaPathInfo2;  // 28
  BdcListFn GetDevFinisherInfo2;                    // 29
  BdcListFn GetDevRenewalInfo;                      // 30
  decltype(&BdcGetDevRelvaneConf) GetDevRelvaneConf;  // 31
  decltype(&BdcGetDevAuthCapability) GetDevAuthCapability;  // 32
  FARPROC GetDevAuthCapabilityEx;                   // 33
  decltype(&BdcGetDevEncryptionSetting) GetDevEncryptionSetting;  // 34
  BdcListFn GetDevEntryPaperName2;                  // 35
  BdcListFn GetDevNetGeneralInfo;                   // 36
  decltype(&BdcSendWOL) SendWOL;                    // 37
  BdcListFn GetDevOptionalFunction;                 // 38
  decltype(&BdcGetDevNetWakeup) GetDevNetWakeup;    // 39
  decltype(&BdcGetAuthCapSimpleLoginEnable) GetAuthCapSimpleLoginEnable;  // 40
};
static_assert(sizeof(BdcBinding) == 8 * (1 + kBdcEntryPoints));

// An answer array: the entries as the library handed them, `count` of
// `entrySize` bytes each.  `held` tells an answer that is there (possibly
// with no entries) from one never fetched.
struct BdcAnswer {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
  bool held = false;
  template <class T>
  const T* As() const {
    return reinterpret_cast<const T*>(bytes.data());
  }
  void Clear() { *this = BdcAnswer(); }
};

struct BdcDevice {
  BdcBinding* binding = nullptr;
  uint32_t requestVersion = 2;
  uint32_t recordConstants[2] = {2, 1};
  char address[64] = {};
  char text[64] = {};
  char community[64] = {};
  BdcDeviceRecord record{};
  vx::bdc::LibVersionAnswer libVersion{};
  vx::bdc::CommAnswer comm{};
  vx::bdc::NameAnswer name{};
  BdcAnswer firmware, memory, options, inputTrays, entryPapers, outputTrays, mediaPath, finishers;
  uint32_t answerVersion = 0;
  BdcAnswer renewals;
  vx::bdc::RelvaneConfAnswer relvane{};
  vx::bdc::AuthCapabilityAnswer auth{};
  vx::bdc::EncryptionSettingAnswer encryption{};
  BdcAnswer net, optionalFunctions, simpleLogin;
  // Which of the fixed answers are there.
  bool hasLibVersion = false, hasComm = false, hasName = false, hasRelvane = false, hasAuth = false,
       hasEncryption = false;
};

// The library path for a folder: the folder, one backslash unless it ends in
// one, then "VORDEX_B.DLL"; false when it exceeds MAX_PATH - 1 characters.
bool BdcLink_LibraryPath(const WCHAR* folder, WCHAR (&path)[MAX_PATH]);
int BdcLink_Bind(const WCHAR* path, BdcBinding* table);
// 1 when VORDEX_B in `folder` binds with all its entry points and the
// system's socket libraries are there.
int BdcLink_IsAvailable(const WCHAR* folder);
BdcDevice* BdcLink_CreateDevice(const char* address, const char* community, const WCHAR* folder);
int BdcLink_ReleaseDevice(BdcDevice* device);

// The query wrappers: 1 when the answer is kept in the object, else 0.
int BdcLink_GetLibVersion(BdcDevice* d);
int BdcLink_GetCommInfo(BdcDevice* d, const char* address, const char* community, int* rawResult);
int BdcLink_GetName(BdcDevice* d);
int BdcLink_GetFirmware(BdcDevice* d);
int BdcLink_GetMemory(BdcDevice* d);
int BdcLink_GetOptionInfo1(BdcDevice* d);
int BdcLink_GetOptionInfo2(BdcDevice* d);
int BdcLink_GetInputTrays(BdcDevice* d);
int BdcLink_GetOutputTrays(BdcDevice* d);
int BdcLink_GetMediaPath(BdcDevice* d);
int BdcLink_GetFinisher(BdcDevice* d);
int BdcLink_GetRenewalInfo(BdcDevice* d);
int BdcLink_GetRelvaneConf(BdcDevice* d, int kind);
int BdcLink_GetAuthCapability(BdcDevice* d);
int BdcLink_GetEncryptionSetting(BdcDevice* d);
int BdcLink_GetNetGeneralInfo(BdcDevice* d);
int BdcLink_GetOptionalFunctions(BdcDevice* d);
int BdcLink_GetSimpleLoginEnable(BdcDevice* d);
int BdcLink_GetEntryPaperNames(BdcDevice* d);

// Entry sizes of the answer arrays.
constexpr size_t kBdcOptionEntry1 = sizeof(vx::bdc::OptionEntry1);
constexpr size_t kBdcOptionEntry2 = sizeof(vx::bdc::OptionEntry2);
// Most entries a device answer may bring; a larger count is refused before
// anything is allocated.
constexpr uint32_t kBdcMaxEntries = 4096;
