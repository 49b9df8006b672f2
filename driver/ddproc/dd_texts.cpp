// Small services of the module for its dialogs and device queries: the path
// of the dialog module beside this one, and the enciphering of short texts
// stored in printer data.
#include <cstring>

#include "cipher/cipher.h"
#include "cipher/ciphra.h"
#include "dd_internal.h"
#include "text_blocks/text_block.h"

namespace {
constexpr char16_t kOwnFile[] = u"VORDEX_D.DLL";
constexpr char16_t kDialogFile[] = u"VORDEX_U.DLL";
constexpr size_t kFileNameLength = std::size(kOwnFile) - 1;
// Texts of this many bytes or more (with their padding) are not enciphered.
constexpr uint32_t kMaxCipherLength = 64;
}  // namespace

WCHAR* DD_GetUModulePath(WCHAR* out) {
  if (!out) return out;
  WCHAR path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(Module_GetInstance(), path, MAX_PATH - 1);
  if (length >= MAX_PATH) length = MAX_PATH - 1;
  // A name shorter than the file name itself has no folder to keep.
  if (length < kFileNameLength) return out;
  memcpy(path + length - kFileNameLength, kDialogFile, kFileNameLength * sizeof(WCHAR));
  memcpy(out, path, length * sizeof(WCHAR));
  return out;
}

int32_t DD_EncryptText(char* text, unsigned bufferSize, const uint8_t* keyText, int32_t keyId, int32_t modelId) {
  if (!text) return 0;
  const uint32_t length = static_cast<uint32_t>(strnlen(text, kMaxCipherLength));
  const uint32_t padded = (length / 16 + 1) * 16;
  if (padded > kMaxCipherLength) return 0;
  // The padding is written into the caller's buffer: it must hold it.
  if (bufferSize < padded) return 0;
  uint8_t key[kKeyTextSize];
  if (keyText) memcpy(key, keyText, sizeof key);
  else if (!CipherKeys_BuiltinKeyText(key)) return 0;
  uint32_t outLength = 0;
  const bool ok = Ciphra_AesEncryptWithKeyText(reinterpret_cast<uint8_t*>(text), length, key, &outLength, keyId,
                                               modelId);
  Cipher_Wipe(key, sizeof key);
  if (!ok || static_cast<int32_t>(outLength) <= 0) return 0;
  return static_cast<int32_t>(outLength);
}
