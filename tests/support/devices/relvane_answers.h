// The answer records tests script the test device's web service with: the
// authentication capability and the print-encryption setting.  Header only:
// include it where the device-communication headers are on the path.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "devcom/rlva_client.h"
#include "relvane_device.h"

namespace vx::test {

// The device authenticates by `authKind` ("Device", "Server", ...), keeps
// no account track and lets public users in when `publicUser` is 1.
inline void ScriptAuthCapability(RelvaneDevice& device, const char* authKind, uint8_t publicUser) {
  RlvaAuthCapability capability{};
  std::strncpy(capability.authKind, authKind, sizeof capability.authKind - 1);
  std::strcpy(capability.accountTrackKind, "None");
  capability.publicUser = publicUser;
  device.Script("GetAuthCapability",
                {0, "", std::string(reinterpret_cast<const char*>(&capability), sizeof capability), 0});
}

// The device's print-encryption key of kind `kind` ("UserDefined", ...).
inline void ScriptEncryptionKey(RelvaneDevice& device, const char* kind, const char* key,
                                const char* operation = "GetPrinterEncryptionSetting") {
  RlvaEncryptionSetting setting{};
  std::strncpy(setting.kind, kind, sizeof setting.kind - 1);
  std::strncpy(setting.key, key, sizeof setting.key - 1);
  device.Script(operation,
                {0, "", std::string(reinterpret_cast<const char*>(&setting), sizeof setting), 0});
}

}  // namespace vx::test
