// Arbitrary bytes as the description of a device (devices/<address>.bdc of
// the system root) and of the library itself, as the bidirectional library's
// stand-in reads them at every call: each query fills no more than the
// caller's record, or the entries the caller made room for.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "temp_folder.h"
#include "vx/bdc_exports.h"

namespace {

using namespace vx::bdc;

// A list query: its count, then that many entries (at most 64) into a
// buffer of exactly their size.
template <class Entry, class Call>
void List(Call call) {
  uint32_t count = 0, version = 0;
  if (call(&count, &version, nullptr) != 0) return;
  count = count > 64 ? 64 : count;
  auto buffer = std::make_unique<Entry[]>(count ? count : 1);
  call(&count, &version, count ? buffer.get() : nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Fuzz_TempFolder("vxfuzz-devices", true);
  const std::string devices = root + "/devices";
  mkdir(devices.c_str(), 0755);
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A device's pause (up to a minute) is its own pace, not a reader's bound.
  if (text.find("delay") != std::string::npos) return 0;
  unlink((root + "/bdc-calls.log").c_str());
  std::ofstream(devices + "/fz.bdc", std::ios::binary | std::ios::trunc) << text;
  // Every other input describes the library as well (its option format).
  std::ofstream(devices + "/library.bdc", std::ios::binary | std::ios::trunc) << (size % 2 ? text : "");

  DeviceRecord record{};
  record.constant1 = 2;
  record.constant2 = 1;
  std::strcpy(record.address, "fz");
  std::strcpy(record.community, "public");
  const DeviceRecord* r = &record;
  uint32_t version = 0;
  LibVersionAnswer lib{};
  BdcGetLibVersion(&version, &lib);
  CommAnswer comm{};
  BdcGetDevCommInfoEx("fz", "public", &version, &comm);
  NameAnswer name{};
  BdcGetDevNameEx2(r, 0, &version, &name);
  MediaPathAnswer media{};
  BdcGetDevMediaPathInfo2(r, &version, &media);
  RelvaneConfAnswer relvane{};
  BdcGetDevRelvaneConf(r, 1, &version, &relvane);
  AuthCapabilityAnswer auth{};
  BdcGetDevAuthCapability(r, &version, &auth);
  EncryptionSettingAnswer encryption{};
  BdcGetDevEncryptionSetting(r, &version, &encryption);
  List<FirmwareEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevFirmwareVersion(r, c, v, b); });
  List<MemoryEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevMemoryCapacity2(r, c, v, b); });
  List<OptionEntry2>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevOptionInfo2(r, c, v, b); });
  List<InputTrayEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevInputTrayInfoEx2(r, c, 0, v, b); });
  List<OutputTrayEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevOutputTrayInfo(r, c, v, b); });
  List<FinisherEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevFinisherInfo2(r, c, v, b); });
  List<RenewalEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevRenewalInfo(r, c, v, b); });
  List<EntryPaperEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevEntryPaperName2(r, c, v, b); });
  List<NetGeneralEntry>([&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevNetGeneralInfo(r, c, v, b); });
  List<OptionalFunctionEntry>(
      [&](uint32_t* c, uint32_t* v, void* b) { return BdcGetDevOptionalFunction(r, c, v, b); });
  List<SimpleLoginEntry>(
      [&](uint32_t* c, uint32_t* v, void* b) { return BdcGetAuthCapSimpleLoginEnable(r, c, 0, v, b); });
  return 0;
}
