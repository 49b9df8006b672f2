// Arbitrary bytes as the per-user device caches hold them: the stored
// control information (decoded into the device's middle-server record) and
// the device-information values (behind "RenewalInfo" of any size), read
// back under each cipher setting.  The first byte chooses what is read and
// how; readers must stay inside their buffers whatever the stored counts and
// lengths claim.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcom/caches/control_info.h"
#include "devcom/caches/devinfo_cache.h"
#include "vx/paths.h"
#include "keyed_context.h"
#include "winreg.h"

namespace {

const WCHAR* kVendor = u"Vordex";
const WCHAR* kPrinter = u"Office";
const WCHAR* kDriver = u"VX-C Series";

ModelContext& Context() { return Fuzz_KeyedContext("vxfuzz-caches"); }

void Store(const WCHAR* name, const uint8_t* data, size_t size) {
  HKEY key = DevInfo_OpenKey(kVendor, kPrinter, kDriver);
  if (!key) return;
  RegSetValueExW(key, name, 0, REG_BINARY, data, DWORD(size));
  RegCloseKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ModelContext& ctx = Context();
  ctx.encryptionType = data[0] % 3;
  const uint8_t choice = data[1];
  data += 2;
  size -= 2;

  if ((choice & 1) == 0) {
    // The stored value as read: exactly its size, the input at its start; the
    // head is made valid on request so the items are reached.
    std::vector<uint8_t> value(kControlInfoSize, 0);
    std::memcpy(value.data(), data, size < value.size() ? size : value.size());
    if (choice & 2) {
      std::memcpy(value.data(), "QVCI", 4);
      std::memcpy(value.data() + 8, &kControlInfoVersion, 8);
    }
    std::vector<uint8_t> settings(kMiddleServerSettingsSize, 0xA5);
    CtrlInfo_Decode(nullptr, value.data(), (choice & 4) ? nullptr : settings.data());
    return 0;
  }

  // "RenewalInfo" takes the first part of the input, the value the rest.
  const size_t split = size ? (size_t(choice >> 1) * size / 128) % (size + 1) : 0;
  Store(u"RenewalInfo", data, split);
  static const struct {
    const WCHAR* name;
    uint32_t kind;
    size_t size;
  } kFixed[] = {{u"Configuration", kKindConfiguration, 344}, {u"AuthCapability", kKindAuthCapability, 744},
                {u"EncryptionInfo", kKindEncryptionInfo, 64}, {u"TintBlock", kKindTintBlock, 388}};
  const auto& f = kFixed[(choice >> 3) & 3];
  Store(f.name, data + split, size - split);
  if (f.kind >= kKindEncryptionInfo)
    DevInfo_Free(DevInfo_ReadEnciphered(kVendor, kPrinter, kDriver, f.name, f.kind, nullptr, f.size));
  else
    DevInfo_Free(DevInfo_ReadFixed(kVendor, kPrinter, kDriver, f.name, f.kind, f.size));
  Store(u"InputTrayInfo", data + split, size - split);
  DevInfo_FreeList(DevInfo_ReadInputTrayInfo(kVendor, kPrinter, kDriver));
  DevInfo_FreeRenewalInfo(DevInfo_ReadRenewalInfo(kVendor, kPrinter, kDriver));
  return 0;
}
