// Ciphra, the driver's cipher library: DES in ECB mode and AES-256 in CBC
// mode over a caller's buffer, in place, with this driver's key selection,
// key and IV derivation and padding, and SHA-256.  The block ciphers and the
// digest are OpenSSL's; a block enciphered here is the same as from any
// conforming implementation with the same key.
//
// Keys come from the key file (cipher_keys.h).  Unlike a table with a
// default entry, a key id or model/sub id the file lacks is refused: the
// operation returns false and leaves the buffer as it was.
//
// Callers outside the cipher folder use the wrappers of cipher.h; these
// operations check no buffer capacity beyond what their arguments say.
#pragma once
#include <openssl/aes.h>
#include <openssl/des.h>

#include <cstddef>
#include <cstdint>

#include "cipher/cipher_keys.h"

inline constexpr size_t kAesKeySize = 32;
inline constexpr size_t kAesBlockSize = 16;
inline constexpr size_t kSha256Size = 32;

// Version text of the library.
extern const char kCiphraVersion[];

// ---- The operations the wrappers call.
// Enciphers `length` bytes and appends p = 8 - length % 8 padding bytes of
// value p; the buffer must hold (length / 8 + 1) * 8 bytes.  *outLength gets
// the padded length.
bool Ciphra_DesEncrypt(uint8_t* buffer, uint32_t length, uint32_t* outLength, int32_t keyId, int32_t modelId);
// Deciphers `length` bytes (a whole number of 8-byte blocks, at least one)
// and checks the padding: the last byte p is 1 to 8 and so are the p bytes
// before the end.  *plainLength gets length - p and the first padding byte
// becomes 0, terminating the text.  A partial block or bad padding is
// refused; after bad padding the buffer is cleared.
bool Ciphra_DesDecrypt(uint8_t* buffer, uint32_t length, uint32_t* plainLength, int32_t keyId, int32_t modelId);
// Key text: with a key id other than 0 the key-text table entry (key id, sub
// id), else the caller's 20 bytes (which must be given either way).  Pads
// (p bytes of value p - 1, p = 1 .. 16) and enciphers; the buffer must hold
// (length / 16 + 1) * 16 bytes.  *outLength gets the padded length.
bool Ciphra_AesEncryptWithKeyText(uint8_t* buffer, uint32_t length, const uint8_t* keyText, uint32_t* outLength,
                                  int32_t keyId, int32_t subId);
// Deciphers and removes the padding; *outLength gets the plain length and
// the padding bytes become 0.  A cipher text whose last byte is length - 1
// or more is cleared to zero with plain length 0.
bool Ciphra_AesDecryptWithKeyText(uint8_t* buffer, uint32_t length, const uint8_t* keyText, uint32_t* outLength,
                                  int32_t keyId, int32_t subId);

// ---- Inner steps, exposed for tests and for the library's own use.
// Restores key order of a key-text table entry / a DES table entry.
void Ciphra_KeyTableUnpack(uint8_t destination[kKeyTextSize], const uint8_t stored[kKeyTextSize]);
void Ciphra_DesKeyUnpack(uint8_t destination[kDesKeySize], const uint8_t stored[kDesKeySize]);
// The key text of a table entry in key order; false when the file lacks it.
bool Ciphra_KeyTableLookup(int32_t keyId, int32_t subId, uint8_t keyText[kKeyTextSize]);
// Key = SHA-256(key text bytes 0-9); IV = first 16 bytes of SHA-256(bytes 10-19).
void Ciphra_DeriveKeyAndIv(const uint8_t keyText[kKeyTextSize], uint8_t key[kAesKeySize], uint8_t iv[kAesBlockSize]);
bool Ciphra_AesEncryptKeyText(uint8_t* buffer, uint32_t length, const uint8_t keyText[kKeyTextSize],
                              uint32_t* outLength);
bool Ciphra_AesDecryptKeyText(uint8_t* buffer, uint32_t length, const uint8_t keyText[kKeyTextSize],
                              uint32_t* outLength);
bool Ciphra_AesCbcEncryptPad(uint8_t* buffer, uint32_t length, const uint8_t key[kAesKeySize],
                             const uint8_t iv[kAesBlockSize], uint32_t* outLength);
bool Ciphra_AesCbcDecryptUnpad(uint8_t* buffer, uint32_t length, const uint8_t key[kAesKeySize],
                               const uint8_t iv[kAesBlockSize], uint32_t* outLength);
// AES-256 key schedules: the enciphering schedule (14 rounds) and the
// deciphering one made from the same key.
struct CiphraAesSchedule {
  AES_KEY key;
};
bool Ciphra_AesExpandKey(CiphraAesSchedule* schedule, const uint8_t key[kAesKeySize]);
bool Ciphra_AesInvertKey(CiphraAesSchedule* schedule, const uint8_t key[kAesKeySize]);
// One 16-byte block through a schedule; `in` and `out` may be the same.
void Ciphra_AesEncryptBlock(const CiphraAesSchedule* schedule, const uint8_t* in, uint8_t* out);
void Ciphra_AesDecryptBlock(const CiphraAesSchedule* schedule, const uint8_t* in, uint8_t* out);
typedef void (*CiphraBlockFn)(const CiphraAesSchedule* schedule, const uint8_t* in, uint8_t* out);
// CBC chaining over the whole 16-byte blocks of `length` bytes; a shorter
// tail is not touched.  `out` may be `in`.
void Ciphra_CbcEncrypt(const CiphraAesSchedule* schedule, uint8_t* out, const uint8_t* in, size_t length,
                       const uint8_t iv[kAesBlockSize], CiphraBlockFn block);
void Ciphra_CbcDecrypt(const CiphraAesSchedule* schedule, uint8_t* out, const uint8_t* in, size_t length,
                       const uint8_t iv[kAesBlockSize], CiphraBlockFn block);
// The 16 DES round keys of a key (key order, parity bits ignored) for one
// direction, and one 8-byte block through them.
struct CiphraDesSchedule {
  DES_key_schedule keys;
  bool encipher;
};
void Ciphra_DesSetKey(const uint8_t key[kDesKeySize], bool encipher, CiphraDesSchedule* schedule);
void Ciphra_DesBlock(const CiphraDesSchedule* schedule, uint8_t block[kDesKeySize]);
// One DES key (key order, parity ignored) over whole 8-byte blocks, ECB.
void Ciphra_DesEcb(const uint8_t key[kDesKeySize], uint8_t* blocks, size_t length, bool encipher);
bool Ciphra_Sha256(const void* data, size_t length, uint8_t digest[kSha256Size]);
