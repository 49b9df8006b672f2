// Ciphra over OpenSSL's libcrypto.  The single-DES primitive exists only in
// the library's low-level interface, which is kept for compatibility; this
// file opts into it deliberately.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "cipher/ciphra.h"

#include <dlfcn.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <climits>
#include <cstring>
#include <type_traits>

// Enciphers and deciphers a caller's buffer in place. A DES operation fetches a stored key by its
// ids and restores its byte order; an AES operation picks a key text, from the table or from the
// caller, and hashes its two halves into key and IV. Enciphering then pads and runs the block
// loop, while deciphering runs the loop and strips the padding. The OpenSSL functions are reached
// through one shared table of pointers, filled on first use. The DES steps and the AES block
// functions use that table unchecked, so the library must have been found loaded before they run.
const char kCiphraVersion[] = "SHA256 part of Ciphra 1.0.0 20-Sep-2000";

namespace {

// Two macros are needed because # does not expand its operand: the outer one expands the version
// macro first, so a value of 3 gives "libcrypto.so.3" and not the macro's name.
#define VX_CIPHRA_TEXT(x) #x
#define VX_CIPHRA_SONAME(v) "libcrypto.so." VX_CIPHRA_TEXT(v)

// The cipher library, loaded by the first operation that needs it rather
// than with the module: most jobs and dialogs never encipher anything, and
// loading it costs a print more than its page.  Only the types of its
// functions are named here, so nothing binds to it at load time.
struct Crypto {
  decltype(&::AES_set_encrypt_key) aesEncryptKey = nullptr;
  decltype(&::AES_set_decrypt_key) aesDecryptKey = nullptr;
  decltype(&::AES_encrypt) aesEncrypt = nullptr;
  decltype(&::AES_decrypt) aesDecrypt = nullptr;
  decltype(&::DES_set_key_unchecked) desKey = nullptr;
  decltype(&::DES_ecb_encrypt) desEcb = nullptr;
  decltype(&::EVP_Digest) digest = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
};

const Crypto* CryptoLib() {
  // The static initialiser runs once, even when several threads arrive together. A failure is
  // remembered too: after a null result no later call tries to load again.
  static const Crypto* const lib = []() -> const Crypto* {
    void* h = dlopen(VX_CIPHRA_SONAME(OPENSSL_SHLIB_VERSION), RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    // Static, because the pointer returned below must outlive this lambda. The library handle is
    // not closed on success, which keeps the bound function addresses valid.
    static Crypto c;
    auto bind = [h](auto& fn, const char* name) {
      // Casts the untyped address to the exact type of the field being filled, so each name must
      // match its field; the compiler cannot check that pairing.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
      return fn != nullptr;
    };
    const bool all = bind(c.aesEncryptKey, "AES_set_encrypt_key") && bind(c.aesDecryptKey, "AES_set_decrypt_key") &&
                     bind(c.aesEncrypt, "AES_encrypt") && bind(c.aesDecrypt, "AES_decrypt") &&
                     bind(c.desKey, "DES_set_key_unchecked") && bind(c.desEcb, "DES_ecb_encrypt") &&
                     bind(c.digest, "EVP_Digest") && bind(c.sha256, "EVP_sha256");
    // All or nothing: one missing symbol makes the whole library count as absent, so users of a
    // non-null table need not test single pointers.
    return all ? &c : nullptr;
  }();
  return lib;
}

// Stored order of the tables: stored byte i holds key byte k[i].
constexpr uint8_t kDesStoredOrder[kDesKeySize] = {3, 6, 0, 5, 1, 7, 4, 2};
constexpr uint8_t kKeyTextStoredOrder[kKeyTextSize] = {7, 13, 2, 18, 10, 0, 15, 5, 11, 19,
                                                       3, 8, 16, 1, 12, 6, 17, 4, 14, 9};

// N values that are all below N and never repeat must cover each index once.
template <size_t N>
constexpr bool IsPermutation(const uint8_t (&p)[N]) {
  bool seen[N] = {};
  for (uint8_t v : p) {
    if (v >= N || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
// Checked at compile time because a repeated entry would leave a key byte unset when unpacking,
// and an entry of N or more would write past the key.
static_assert(IsPermutation(kDesStoredOrder) && IsPermutation(kKeyTextStoredOrder));

// Wipes a local secret when it goes out of scope.
template <class T>
struct WipeOnExit {
  // A reference, so the wipe reaches the caller's own variable. It must be bound to an array or
  // struct: for a pointer, sizeof would cover only the pointer itself. Declared after the secret,
  // the guard is destroyed before it.
  T& secret;
  ~WipeOnExit() { Cipher_Wipe(&secret, sizeof secret); }
};

bool AesCbc(uint8_t* buffer, uint32_t length, const uint8_t key[kAesKeySize], const uint8_t iv[kAesBlockSize],
            bool encipher) {
  // Nothing to do succeeds without loading the library.
  if (length == 0) return true;
  if (length > INT_MAX || length % kAesBlockSize) return false;
  CiphraAesSchedule schedule;
  WipeOnExit<decltype(schedule)> w{schedule};
  if (encipher) {
    // The schedule is made before the first block is touched, so a failure here leaves the data as
    // it was.
    if (!Ciphra_AesExpandKey(&schedule, key)) return false;
    Ciphra_CbcEncrypt(&schedule, buffer, buffer, length, iv, Ciphra_AesEncryptBlock);
  } else {
    if (!Ciphra_AesInvertKey(&schedule, key)) return false;
    Ciphra_CbcDecrypt(&schedule, buffer, buffer, length, iv, Ciphra_AesDecryptBlock);
  }
  return true;
}

}  // namespace

void Ciphra_DesKeyUnpack(uint8_t destination[kDesKeySize], const uint8_t stored[kDesKeySize]) {
  // The table is indexed by stored position: its first entry is 3, so stored[0] goes to
  // destination[3]. The two arrays must not overlap, or bytes would be overwritten before they are
  // read.
  for (size_t i = 0; i < kDesKeySize; ++i) destination[kDesStoredOrder[i]] = stored[i];
}

void Ciphra_KeyTableUnpack(uint8_t destination[kKeyTextSize], const uint8_t stored[kKeyTextSize]) {
  for (size_t i = 0; i < kKeyTextSize; ++i) destination[kKeyTextStoredOrder[i]] = stored[i];
}

bool Ciphra_KeyTableLookup(int32_t keyId, int32_t subId, uint8_t keyText[kKeyTextSize]) {
  uint8_t stored[kKeyTextSize];
  WipeOnExit<decltype(stored)> w{stored};
  // On a missing entry keyText is not written, so the caller must not use it after false.
  if (!CipherKeys_FindKeyText(keyId, subId, stored)) return false;
  Ciphra_KeyTableUnpack(keyText, stored);
  return true;
}

bool Ciphra_AesExpandKey(CiphraAesSchedule* schedule, const uint8_t key[kAesKeySize]) {
  const Crypto* c = CryptoLib();
  // The size is given in bits (32 bytes are 256), and the OpenSSL call reports success as 0.
  return c && schedule && key && c->aesEncryptKey(key, 256, &schedule->key) == 0;
}

// Fills the same struct type as the enciphering schedule but with different contents, so a
// schedule must go only to the block function of its own direction.
bool Ciphra_AesInvertKey(CiphraAesSchedule* schedule, const uint8_t key[kAesKeySize]) {
  const Crypto* c = CryptoLib();
  return c && schedule && key && c->aesDecryptKey(key, 256, &schedule->key) == 0;
}

void Ciphra_AesEncryptBlock(const CiphraAesSchedule* schedule, const uint8_t* in, uint8_t* out) {
  // A schedule exists only where the library was loaded.
  CryptoLib()->aesEncrypt(in, out, &schedule->key);
}

void Ciphra_AesDecryptBlock(const CiphraAesSchedule* schedule, const uint8_t* in, uint8_t* out) {
  CryptoLib()->aesDecrypt(in, out, &schedule->key);
}

void Ciphra_CbcEncrypt(const CiphraAesSchedule* schedule, uint8_t* out, const uint8_t* in, size_t length,
                       const uint8_t iv[kAesBlockSize], CiphraBlockFn block) {
  uint8_t chain[kAesBlockSize];
  memcpy(chain, iv, sizeof chain);
  // Only whole blocks are processed: with length 40 the loop runs at 0 and 16 and leaves the last
  // 8 bytes.
  for (size_t at = 0; at + kAesBlockSize <= length; at += kAesBlockSize) {
    // The input block is read completely into the chain before the output is written, which is
    // what lets out and in be the same buffer.
    for (size_t i = 0; i < kAesBlockSize; ++i) chain[i] ^= in[at + i];
    block(schedule, chain, chain);
    memcpy(out + at, chain, sizeof chain);
  }
  Cipher_Wipe(chain, sizeof chain);
}

void Ciphra_CbcDecrypt(const CiphraAesSchedule* schedule, uint8_t* out, const uint8_t* in, size_t length,
                       const uint8_t iv[kAesBlockSize], CiphraBlockFn block) {
  uint8_t previous[kAesBlockSize], current[kAesBlockSize], plain[kAesBlockSize];
  memcpy(previous, iv, sizeof previous);
  for (size_t at = 0; at + kAesBlockSize <= length; at += kAesBlockSize) {
    memcpy(current, in + at, sizeof current);  // `out` may overwrite it
    block(schedule, current, plain);
    for (size_t i = 0; i < kAesBlockSize; ++i) out[at + i] = plain[i] ^ previous[i];
    // The next block is XORed with this block's cipher text, not its plain text, hence the saved
    // copy.
    memcpy(previous, current, sizeof previous);
  }
  Cipher_Wipe(plain, sizeof plain);
  Cipher_Wipe(current, sizeof current);
  Cipher_Wipe(previous, sizeof previous);
}

// Uses the library without a check; callers must have seen CryptoLib() succeed.
void Ciphra_DesSetKey(const uint8_t key[kDesKeySize], bool encipher, CiphraDesSchedule* schedule) {
  DES_cblock k;
  memcpy(k, key, sizeof k);
  CryptoLib()->desKey(&k, &schedule->keys);  // parity bits are ignored
  schedule->encipher = encipher;
  Cipher_Wipe(k, sizeof k);
}

void Ciphra_DesBlock(const CiphraDesSchedule* schedule, uint8_t block[kDesKeySize]) {
  DES_cblock in;
  memcpy(in, block, sizeof in);
  // The direction comes from the schedule, since the round keys are the same for both. The
  // const_cast is there because OpenSSL declares the schedule parameter without const.
  CryptoLib()->desEcb(&in, reinterpret_cast<DES_cblock*>(block), const_cast<DES_key_schedule*>(&schedule->keys),
                  schedule->encipher ? DES_ENCRYPT : DES_DECRYPT);
  Cipher_Wipe(in, sizeof in);
}

void Ciphra_DesEcb(const uint8_t key[kDesKeySize], uint8_t* blocks, size_t length, bool encipher) {
  CiphraDesSchedule schedule;
  Ciphra_DesSetKey(key, encipher, &schedule);
  for (size_t at = 0; at + kDesKeySize <= length; at += kDesKeySize) Ciphra_DesBlock(&schedule, blocks + at);
  Cipher_Wipe(&schedule, sizeof schedule);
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
  // The length bound keeps length + p below from wrapping round 32 bits.
  if (!buffer || !outLength || length > UINT32_MAX - kDesKeySize || !CryptoLib()) return false;
  uint8_t key[kDesKeySize];
  WipeOnExit<decltype(key)> w{key};
  // The key is fetched before any padding is written, so an unknown id leaves the buffer
  // unchanged.
  if (!DesKey(keyId, modelId, key)) return false;
  // Always adds 1 to 8 bytes: length 5 gets three bytes of value 3 (8 in all), length 8 gets a
  // full block of value 8 (16 in all). Without the full block, text ending on a boundary could not
  // be told from padding.
  const uint32_t p = kDesKeySize - length % kDesKeySize;
  memset(buffer + length, static_cast<int>(p), p);
  Ciphra_DesEcb(key, buffer, length + p, true);
  *outLength = length + p;
  return true;
}

bool Ciphra_DesDecrypt(uint8_t* buffer, uint32_t length, uint32_t* plainLength, int32_t keyId, int32_t modelId) {
  if (!buffer || !plainLength || length < kDesKeySize || length % kDesKeySize || !CryptoLib()) return false;
  uint8_t key[kDesKeySize];
  WipeOnExit<decltype(key)> w{key};
  if (!DesKey(keyId, modelId, key)) return false;
  Ciphra_DesEcb(key, buffer, length, false);
  const uint8_t p = buffer[length - 1];
  bool padded = p >= 1 && p <= kDesKeySize;
  // The range test on p comes first, so with length at least 8 this never reads before the buffer.
  for (uint32_t i = 1; padded && i <= p; ++i) padded = buffer[length - i] == p;
  if (!padded) {
    Cipher_Wipe(buffer, length);
    return false;
  }
  // Since p is at least 1, the terminator falls inside the deciphered bytes: for length 16 and p 3
  // it is written at index 13.
  buffer[length - p] = 0;
  *plainLength = length - p;
  return true;
}

bool Ciphra_Sha256(const void* data, size_t length, uint8_t digest[kSha256Size]) {
  unsigned int size = 0;
  const Crypto* c = CryptoLib();
  // Success needs both OpenSSL's return of 1 and a digest of exactly 32 bytes.
  return c && c->digest(data, length, digest, &size, c->sha256(), nullptr) == 1 && size == kSha256Size;
}

void Ciphra_DeriveKeyAndIv(const uint8_t keyText[kKeyTextSize], uint8_t key[kAesKeySize],
                           uint8_t iv[kAesBlockSize]) {
  uint8_t digest[kSha256Size];
  // The digest is as long as an AES-256 key, so it is written straight into key; the IV needs only
  // half a digest and goes through a local.
  Ciphra_Sha256(keyText, 10, key);
  Ciphra_Sha256(keyText + 10, 10, digest);
  memcpy(iv, digest, kAesBlockSize);
  Cipher_Wipe(digest, sizeof digest);
}

bool Ciphra_AesCbcEncryptPad(uint8_t* buffer, uint32_t length, const uint8_t key[kAesKeySize],
                             const uint8_t iv[kAesBlockSize], uint32_t* outLength) {
  // The margin of two blocks keeps the padded length within INT_MAX, the limit AesCbc accepts.
  if (!buffer || !outLength || length > INT_MAX - 2 * kAesBlockSize) return false;
  const uint32_t padded = length / kAesBlockSize * kAesBlockSize + kAesBlockSize;
  const uint32_t p = padded - length;
  // The padding value is one less than its count, unlike DES: length 20 is padded to 32 with
  // twelve bytes of value 11, and length 16 to 32 with sixteen of value 15.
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
  // Here v + 1 bytes are padding, so this branch covers a text that is all padding (length 16,
  // last byte 15) and a value too large for the length. Both return true with length 0, and the
  // subtraction below cannot wrap.
  if (v >= length - 1) {
    Cipher_Wipe(buffer, length);
    *outLength = 0;
    return true;
  }
  // For length 32 and a last byte of 11 this gives 20, undoing the padding example above.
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
  // With a key id the caller's text is ignored, and a failed lookup does not fall back to it.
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
  // The key text is chosen first, so when the lookup fails the buffer is neither padded nor
  // enciphered.
  return ChooseKeyText(keyText, keyId, subId, chosen) && Ciphra_AesEncryptKeyText(buffer, length, chosen, outLength);
}

bool Ciphra_AesDecryptWithKeyText(uint8_t* buffer, uint32_t length, const uint8_t* keyText, uint32_t* outLength,
                                  int32_t keyId, int32_t subId) {
  if (!buffer || !keyText || !outLength) return false;
  uint8_t chosen[kKeyTextSize];
  WipeOnExit<decltype(chosen)> w{chosen};
  return ChooseKeyText(keyText, keyId, subId, chosen) && Ciphra_AesDecryptKeyText(buffer, length, chosen, outLength);
}
