// Arbitrary bytes as stored cipher texts and as a key file: the first byte
// chooses. Cipher texts come from printer data, the user's registry and
// DEVMODEs: deciphering must stay inside the buffer whatever their length
// claims. The key file is parsed whole; a damaged one gives no key.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "vx/paths.h"
#include "temp_folder.h"

namespace {

const char kKeys[] =
    "vxkeys 1\n"
    "builtin 12345678901234567890\n"
    "des 1 0 0123456789abcdef\n"
    "des 1 2 fedcba9876543210\n"
    "text 1 0 000102030405060708090a0b0c0d0e0f10111213\n"
    "text 2 3 4142434445464748494a4b4c4d4e4f5051525354\n";

std::string& Folder() {
  static std::string dir = Fuzz_TempFolder("vxfuzz-cipher");
  return dir;
}

void UseKeys(const uint8_t* data, size_t size, const char* name) {
  const std::string path = Folder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  static std::u16string windowsPath;
  windowsPath = vx::WindowsPath(path);
  CipherKeys_SetFile(windowsPath.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  if (data[0] & 0x80) {
    UseKeys(data + 1, size - 1, "fuzzed.keys");
    uint8_t key[kKeyTextSize], des[kDesKeySize];
    CipherKeys_BuiltinKeyText(key);
    CipherKeys_FindKeyText(data[1], data[2] & 7, key);
    CipherKeys_FindDesKey(data[1], data[2] & 7, des);
    return 0;
  }
  UseKeys(reinterpret_cast<const uint8_t*>(kKeys), sizeof kKeys - 1, "good.keys");
  const int32_t type = data[0] % 3, keyId = data[1] % 4, subId = data[2] % 4;
  const DWORD claimed = data[3];
  // The buffer is exactly the rest of the input, so reads past it are seen.
  std::vector<BYTE> buffer(data + 4, data + size);
  Cipher_DecryptPasswordAs(nullptr, buffer.data(), claimed, static_cast<DWORD>(buffer.size()), type, keyId, subId);
  std::vector<BYTE> again(data + 4, data + size);
  Cipher_DecryptPasswordAs(nullptr, again.data(), static_cast<DWORD>(again.size()), static_cast<DWORD>(again.size()),
                           type, keyId, subId);
  return 0;
}
