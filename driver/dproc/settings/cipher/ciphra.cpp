// Ciphra over OpenSSL's libcrypto.  The single-DES primitive exists only in
// the library's low-level interface, which is kept for compatibility; this
// file opts into it deliberately.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "cipher/ciphra.h"

#include <openssl/des.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

const char kCiphraVersion[] = "SHA256 part of Ciphra 1.0.0 20-Sep-2000";

namespace {

// Stored order of the tables: stored byte i holds key byte k[i].
constexpr uint8_t kDesStoredOrder[kDesKeySize] = {3, 6, 0, 5, 1, 7, 4, 2};
constexpr uint8_t kKeyTextStoredOrder[kKeyTextSize] = {7, 13, 2, 18, 10, 0, 15, 5, 11, 19,
                                                       3, 8, 16, 1, 12, 6, 17, 4, 14, 9};

template <size_t N>
constexpr bool IsPermutation(const uint8_t (&p)[N]) {
  bool seen[N] = {};
  for (uint8_t v : p) {
    if (v >= N || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
static_assert(IsPermutation(kDesStoredOrder) && IsPermutation(kKeyTextStoredOrder));

// Wipes a local secret when it goes out of scope.
template <class T>
struct WipeOnExit {
  T& secret;
  ~WipeOnExit() { Cipher_Wipe(&secret, sizeof secret); }
};

bool AesCbc(uint8_t* buffer, uint32_t length, const uint8_t key[kAesKeySize], const uint8_t iv[kAesBlockSize],
            bool encipher) {
  if (length == 0) return true;
  if (length > INT_MAX || length % kAesBlockSize) return false;
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  if (!c) return false;
  int n = 0, tail = 0;
  bool ok = EVP_CipherInit_ex(c, EVP_aes_256_cbc(), nullptr, key, iv, encipher ? 1 : 0) == 1 &&
            EVP_CIPHER_CTX_set_padding(c, 0) == 1 &&
            EVP_CipherUpdate(c, buffer, &n, buffer, static_cast<int>(length)) == 1 &&
            EVP_CipherFinal_ex(c, buffer + n, &tail) == 1 && static_cast<uint32_t>(n + tail) == length;
  EVP_CIPHER_CTX_free(c);  // clears the key schedule
  return ok;
}

}  // namespace

void Ciphra_DesKeyUnpack(uint8_t destination[kDesKeySize], const uint8_t stored[kDesKeySize]) {
  for (size_t i = 0; i < kDesKeySize; ++i) destination[kDesStoredOrder[i]] = stored[i];
}

void Ciphra_KeyTableUnpack(uint8_t destination[kKeyTextSize], const uint8_t stored[kKeyTextSize]) {
  for (size_t i = 0; i < kKeyTextSize; ++i) destination[kKeyTextStoredOrder[i]] = stored[i];
}

bool Ciphra_KeyTableLookup(int32_t keyId, int32_t subId, uint8_t keyText[kKeyTextSize]) {
  uint8_t stored[kKeyTextSize];
  WipeOnExit<decltype(stored)> w{stored};
  if (!CipherKeys_FindKeyText(keyId, subId, stored)) return false;
  Ciphra_KeyTableUnpack(keyText, stored);
  return true;
}

void Ciphra_DesEcb(const uint8_t key[kDesKeySize], uint8_t* blocks, size_t length, bool encipher) {
  DES_cblock k;
  memcpy(k, key, sizeof k);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&k, &schedule);  // parity bits are ignored
  for (size_t at = 0; at + kDesKeySize <= length; at += kDesKeySize) {
    DES_cblock block;
    memcpy(block, blocks + at, sizeof block);
    DES_ecb_encrypt(&block, reinterpret_cast<DES_cblock*>(blocks + at), &schedule,
                    encipher ? DES_ENCRYPT : DES_DECRYPT);
    Cipher_Wipe(block, sizeof block);
  }
  Cipher_Wipe(&schedule, sizeof schedule);
  Cipher_Wipe(k, sizeof k);
}

namespace {

bool DesKey(int32_t keyId, int32_t modelId, uint8_t key[kDesKeySize]) {
  uint8_t stored[kDesKeySize];
  WipeOnExit<decltype(stored)> w{stored};
  if (!CipherKeys_FindDesKey(keyId, modelId, stored)) return false;
  Ciphra_DesKeyUnpack(key, stored);
  return true;
}

}  // namespace

bool Ciphra_DesEncrypt(uint8_t* buffer, uint32_t length, uint32_t* outLength, int32_t keyId, int32_t modelId) {
  if (!buffer || !outLength || length > UINT32_MAX - kDesKeySize) return false;
  uint8_t key[kDesKeySize];
  WipeOnExit<decltype(key)> w{key};
  if (!DesKey(keyId, modelId, key)) return false;
  const uint32_t p = kDesKeySize - length % kDesKeySize;
  memset(buffer + length, static_cast<int>(p), p);
  Ciphra_DesEcb(key, buffer, length + p, true);
  *outLength = length + p;
  return true;
}

bool Ciphra_DesDecrypt(uint8_t* buffer, uint32_t length, int32_t keyId, int32_t modelId) {
  if (!buffer || length < kDesKeySize) return false;
  uint8_t key[kDesKeySize];
  WipeOnExit<decltype(key)> w{key};
  if (!DesKey(keyId, modelId, key)) return false;
  const uint32_t whole = length / kDesKeySize * kDesKeySize;
  Ciphra_DesEcb(key, buffer, whole, false);
  const uint8_t v = buffer[whole - 1];
  if (v >= 1 && v <= kDesKeySize) buffer[whole - v] = 0;
  return true;
}

bool Ciphra_Sha256(const void* data, size_t length, uint8_t digest[kSha256Size]) {
  unsigned int size = 0;
  return EVP_Digest(data, length, digest, &size, EVP_sha256(), nullptr) == 1 && size == kSha256Size;
}

void Ciphra_DeriveKeyAndIv(const uint8_t keyText[kKeyTextSize], uint8_t key[kAesKeySize],
                           uint8_t iv[kAesBlockSize]) {
  uint8_t digest[kSha256Size];
  Ciphra_Sha256(keyText, 10, key);
  Ciphra_Sha256(keyText + 10, 10, digest);
  memcpy(iv, digest, kAesBlockSize);
  Cipher_Wipe(digest, sizeof digest);
}

bool Ciphra_AesCbcEncryptPad(uint8_t* buffer, uint32_t length, const uint8_t key[kAesKeySize],
                             const uint8_t iv[kAesBlockSize], uint32_t* outLength) {
  if (!buffer || !outLength || length > INT_MAX - 2 * kAesBlockSize) return false;
  const uint32_t padded = length / kAesBlockSize * kAesBlockSize + kAesBlockSize;
  const uint32_t p = padded - length;
  memset(buffer + length, static_cast<int>(p - 1), p);
  if (!AesCbc(buffer, padded, key, iv, true)) return false;
  *outLength = padded;
  return true;
}

bool Ciphra_AesCbcDecryptUnpad(uint8_t* buffer, uint32_t length, const uint8_t key[kAesKeySize],
                               const uint8_t iv[kAesBlockSize], uint32_t* outLength) {
  if (!buffer || !outLength || length == 0 || length > INT_MAX) return false;
  // A trailing part shorter than a block stays as it is.
  if (!AesCbc(buffer, length / kAesBlockSize * kAesBlockSize, key, iv, false)) return false;
  const uint32_t v = buffer[length - 1];
  if (v >= length - 1) {
    Cipher_Wipe(buffer, length);
    *outLength = 0;
    return true;
  }
  const uint32_t plain = length - 1 - v;
  memset(buffer + plain, 0, length - plain);
  *outLength = plain;
  return true;
}

bool Ciphra_AesEncryptKeyText(uint8_t* buffer, uint32_t length, const uint8_t keyText[kKeyTextSize],
                              uint32_t* outLength) {
  uint8_t key[kAesKeySize], iv[kAesBlockSize];
  WipeOnExit<decltype(key)> wk{key};
  WipeOnExit<decltype(iv)> wi{iv};
  Ciphra_DeriveKeyAndIv(keyText, key, iv);
  return Ciphra_AesCbcEncryptPad(buffer, length, key, iv, outLength);
}

bool Ciphra_AesDecryptKeyText(uint8_t* buffer, uint32_t length, const uint8_t keyText[kKeyTextSize],
                              uint32_t* outLength) {
  uint8_t key[kAesKeySize], iv[kAesBlockSize];
  WipeOnExit<decltype(key)> wk{key};
  WipeOnExit<decltype(iv)> wi{iv};
  Ciphra_DeriveKeyAndIv(keyText, key, iv);
  return Ciphra_AesCbcDecryptUnpad(buffer, length, key, iv, outLength);
}

namespace {

// The key text an AES operation uses: the table's with a key id, else the
// caller's.
bool ChooseKeyText(const uint8_t* callerText, int32_t keyId, int32_t subId, uint8_t keyText[kKeyTextSize]) {
  if (keyId != 0) return Ciphra_KeyTableLookup(keyId, subId, keyText);
  memcpy(keyText, callerText, kKeyTextSize);
  return true;
}

}  // namespace

bool Ciphra_AesEncryptWithKeyText(uint8_t* buffer, uint32_t length, const uint8_t* keyText, uint32_t* outLength,
                                  int32_t keyId, int32_t subId) {
  if (!buffer || !keyText || !outLength) return false;
  uint8_t chosen[kKeyTextSize];
  WipeOnExit<decltype(chosen)> w{chosen};
  return ChooseKeyText(keyText, keyId, subId, chosen) && Ciphra_AesEncryptKeyText(buffer, length, chosen, outLength);
}

bool Ciphra_AesDecryptWithKeyText(uint8_t* buffer, uint32_t length, const uint8_t* keyText, uint32_t* outLength,
                                  int32_t keyId, int32_t subId) {
  if (!buffer || !keyText || !outLength) return false;
  uint8_t chosen[kKeyTextSize];
  WipeOnExit<decltype(chosen)> w{chosen};
  return ChooseKeyText(keyText, keyId, subId, chosen) && Ciphra_AesDecryptKeyText(buffer, length, chosen, outLength);
}
