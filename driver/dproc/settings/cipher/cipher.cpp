// The encryption setting of a model, the per-printer key material and the
// credential cipher wrappers.
#include "cipher/cipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cipher/ciphra.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "objbase.h"

namespace {

constexpr DWORD kDesPasswordText = 64;   // the DES password form: 64 text bytes
constexpr DWORD kDesPasswordCipher = 72;  // ... and a block of padding
// Key material larger than this is not read.
constexpr DWORD kMaxKeyMaterialSize = 64 * 1024;

// A copy of the three numbers that choose cipher and key. Wrappers take it as an argument, so the
// same code serves the current model, numbers given by a caller and the all-zero default.
struct Setting {
  int32_t type = 0, keyId = 0, modelId = 0;
};

// Without a current model all three numbers are 0, and type 0 is what EncryptionPair stores for a
// value that is neither AES nor DES.
Setting CurrentSetting() {
  Setting s;
  if (const ModelContext* ctx = Ctx_Current()) {
    s.type = ctx->encryptionType;
    s.keyId = ctx->encKeyId;
    s.modelId = ctx->encModelId;
  }
  return s;
}

// Never reads past `size`: a buffer without a zero byte gives `size` itself.
DWORD TextLength(const BYTE* buffer, DWORD size) {
  return static_cast<DWORD>(strnlen(reinterpret_cast<const char*>(buffer), size));
}

// Cipher and plain texts are terminated inside their buffers when room is left.
int32_t Terminate(BYTE* buffer, int32_t result, DWORD size) {
  // A result of 72 in a 73-byte buffer gets its zero at index 72; in a 72-byte buffer it gets
  // none, so callers must go by the returned length. A result of 0 leaves the buffer as it is.
  if (result > 0 && static_cast<DWORD>(result) < size) buffer[result] = 0;
  return result;
}

// A deciphering wrapper that cannot decipher leaves nothing behind that a
// caller could take for text.
int32_t Refused(BYTE* buffer, DWORD size) {
  Cipher_Wipe(buffer, size);
  return 0;
}

// The destructor wipes the key on each way out of a scope, early returns included.
struct KeyText {
  uint8_t bytes[kKeyTextSize] = {};
  ~KeyText() { Cipher_Wipe(bytes, sizeof bytes); }
};

// Derives the printer's key text from the random material stored with the printer. It answers only
// for key id 0, since any other id picks its key from the table.
bool PrinterKeyText(HANDLE printer, int32_t keyId, uint8_t text[kKeyTextSize]) {
  if (keyId != 0 || !printer) return false;
  // GetPrinterDataW takes a name it may write to, so the constant is copied, terminator included;
  // it must fit in 32 units.
  WCHAR name[32];
  memcpy(name, kPrinterKeyMaterialValue, (std::char_traits<char16_t>::length(kPrinterKeyMaterialValue) + 1) * 2);
  DWORD type = 0, needed = 0;
  // Called without a buffer only to learn the size; `needed` decides, not the status.
  GetPrinterDataW(printer, name, &type, nullptr, 0, &needed);
  if (needed == 0 || needed > kMaxKeyMaterialSize) return false;
  std::vector<BYTE> material(needed);
  DWORD got = 0;
  // The value can change between the two calls, so the length the second one reports is checked
  // and used from here on. The loop needs at least 10 bytes to stay inside the material.
  bool ok = GetPrinterDataW(printer, name, &type, material.data(), needed, &got) == ERROR_SUCCESS &&
            got >= kPrinterKeyMaterialMinSize && got <= needed;
  if (ok) {
    static const char kHex[] = "0123456789ABCDEF";
    // Adds byte i from the front to byte i from the back, keeps the low eight bits and writes them
    // as two hex digits: 0xF0 + 0x25 = 0x115, kept as 0x15, gives "15". Ten sums fill text[0] to
    // text[19]; bytes behind them are not written. Changing this derivation would make passwords
    // already stored under the key unreadable.
    for (DWORD i = 0; i < 10; ++i) {
      const uint8_t sum = static_cast<uint8_t>(material[i] + material[got - 1 - i]);
      text[2 * i] = static_cast<uint8_t>(kHex[sum >> 4]);
      text[2 * i + 1] = static_cast<uint8_t>(kHex[sum & 15]);
    }
  }
  Cipher_Wipe(material.data(), material.size());
  return ok;
}

// The key text of the AES wrappers: the printer's own, else the built-in
// one.  With a key id the table decides and the text is not used.
bool AesKeyText(HANDLE printer, int32_t keyId, uint8_t text[kKeyTextSize]) {
  if (keyId != 0) {
    memset(text, 0, kKeyTextSize);
    return true;
  }
  return PrinterKeyText(printer, keyId, text) || CipherKeys_BuiltinKeyText(text);
}

// Padding adds 1 to 16 bytes: a length of 15 needs 16, a length of 16 needs 32. The 64-bit sum
// keeps a length near the DWORD limit from wrapping round to a small one.
bool AesFits(DWORD length, DWORD size) {
  return (static_cast<uint64_t>(length) + kAesBlockSize) / kAesBlockSize * kAesBlockSize <= size;
}

// Enciphers `length` bytes with AES; 0 when refused, the data then unchanged.
int32_t AesEncrypt(BYTE* buffer, DWORD length, DWORD size, const uint8_t keyText[kKeyTextSize], int32_t keyId,
                   int32_t subId) {
  if (!AesFits(length, size)) return 0;
  // The padding overwrites the bytes after the data: keep them until the
  // cipher is sure to succeed.
  const DWORD padded = (length + kAesBlockSize) / kAesBlockSize * kAesBlockSize;
  // Copying up to `padded` stays inside the buffer because AesFits has just compared the same
  // number with `size`.
  std::vector<BYTE> work(buffer, buffer + padded);
  uint32_t out = 0;
  const bool ok = Ciphra_AesEncryptWithKeyText(work.data(), length, keyText, &out, keyId, subId);
  if (ok) memcpy(buffer, work.data(), out);
  Cipher_Wipe(work.data(), work.size());
  return ok ? static_cast<int32_t>(out) : 0;
}

// Deciphers in place. A length of 0 returns before the buffer is touched, while a length beyond
// the buffer or a failing cipher wipes it.
int32_t AesDecrypt(BYTE* buffer, DWORD cipherLength, DWORD size, const uint8_t keyText[kKeyTextSize], int32_t keyId,
                   int32_t subId) {
  if (cipherLength == 0) return 0;
  if (cipherLength > size) return Refused(buffer, size);
  uint32_t plain = 0;
  if (!Ciphra_AesDecryptWithKeyText(buffer, cipherLength, keyText, &plain, keyId, subId))
    return Refused(buffer, size);
  if (plain != 0 && plain < size) buffer[plain] = 0;
  return static_cast<int32_t>(plain);
}

// The DES password form, which the device reads: the text filled with "+"
// to 64 bytes, enciphered to 72.  A longer text is refused rather than cut.
int32_t DesEncryptPassword(BYTE* buffer, DWORD size, const Setting& s) {
  // The result is 72 bytes however short the text is, so the room is checked first. "abc" becomes
  // "abc" and 61 plus signs before it is enciphered.
  if (size < kDesPasswordCipher) return 0;
  const DWORD length = TextLength(buffer, size);
  if (length > kDesPasswordText) return 0;
  uint8_t work[kDesPasswordCipher];
  memcpy(work, buffer, length);
  memset(work + length, '+', kDesPasswordText - length);
  memset(work + kDesPasswordText, 0, kDesPasswordCipher - kDesPasswordText);
  uint32_t out = 0;
  // The DES key comes from the two ids alone, so neither a printer nor a key text is needed here.
  const bool ok = Ciphra_DesEncrypt(work, kDesPasswordText, &out, s.keyId, s.modelId);
  if (ok) memcpy(buffer, work, out);
  Cipher_Wipe(work, sizeof work);
  return ok ? static_cast<int32_t>(out) : 0;
}

// Reading the form back takes off only the fill at the end, so a "+" inside
// the password stays (a "+" at its very end cannot be told from the fill).
int32_t DesDecryptPassword(BYTE* buffer, DWORD cipherLength, DWORD size, const Setting& s) {
  if (cipherLength == 0) return 0;
  uint32_t plain = 0;
  if (cipherLength > size || !Ciphra_DesDecrypt(buffer, cipherLength, &plain, s.keyId, s.modelId))
    return Refused(buffer, size);
  // The fill lies within the first 64 bytes, so anything behind them is dropped before the plus
  // signs are taken off: "a+b" with 61 fill signs comes back as 3 characters.
  plain = std::min<uint32_t>(plain, kDesPasswordText);
  while (plain > 0 && buffer[plain - 1] == '+') --plain;
  // Clears the fill and whatever the cipher left behind the text, so the rest of the buffer is
  // zero.
  memset(buffer + plain, 0, size - plain);
  return static_cast<int32_t>(TextLength(buffer, plain));
}

// For a type other than DES or AES the text stays in clear and its length is returned. An empty
// text still gives cipher text under DES (72 bytes) and AES (16 bytes), so 0 there means refused.
int32_t EncryptPasswordWith(HANDLE printer, BYTE* buffer, DWORD size, const Setting& s) {
  if (!buffer) return 0;
  int32_t result;
  if (s.type == CipherType_Des) {
    result = DesEncryptPassword(buffer, size, s);
  } else if (s.type == CipherType_Aes) {
    KeyText k;
    result = AesKeyText(printer, s.keyId, k.bytes)
                 ? AesEncrypt(buffer, TextLength(buffer, size), size, k.bytes, s.keyId, s.modelId)
                 : 0;
  } else {
    result = static_cast<int32_t>(TextLength(buffer, size));
  }
  return Terminate(buffer, result, size);
}

// For a type other than DES or AES, cipherLength is ignored and the text is measured in the
// buffer. A length of 0 is settled before a key is looked for, so the printer is not asked and the
// buffer is not wiped.
int32_t DecryptPasswordWith(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD size, const Setting& s) {
  if (!buffer) return 0;
  int32_t result;
  if (s.type == CipherType_Des) {
    result = DesDecryptPassword(buffer, cipherLength, size, s);
  } else if (s.type == CipherType_Aes) {
    KeyText k;
    if (cipherLength == 0)
      result = 0;
    else if (AesKeyText(printer, s.keyId, k.bytes))
      result = AesDecrypt(buffer, cipherLength, size, k.bytes, s.keyId, s.modelId);
    else
      result = Refused(buffer, size);
  } else {
    result = static_cast<int32_t>(TextLength(buffer, size));
  }
  return Terminate(buffer, result, size);
}

// The key of the data wrappers: DES models use the first key text of the
// table; AES models the same key as their passwords.
bool DataKey(HANDLE printer, const Setting& s, uint8_t text[kKeyTextSize], int32_t* keyId, int32_t* subId) {
  // Data is enciphered with AES on DES models too, through AesEncrypt and AesDecrypt; only
  // passwords take the DES form.
  if (s.type == CipherType_Des) {
    *keyId = 1;
    *subId = 0;
    memset(text, 0, kKeyTextSize);  // the table entry decides
    return true;
  }
  *keyId = s.keyId;
  *subId = s.modelId;
  return AesKeyText(printer, s.keyId, text);
}

// Carries the starting values into the walk over the section and the results out of it.
struct EncryptionValues {
  int32_t type = 0, keyId = 0, modelId = 0;
  bool keepAll = false;  // ids as written, zero and negative included
};

// Called with each pair of the section; a key it does not know changes nothing. A type that is
// neither AES nor DES sets 0 over the earlier value, whereas an id of 0 or less leaves the earlier
// id standing unless keepAll is set.
void EncryptionPair(void* ctx, const char* key, const char* value) {
  EncryptionValues& v = *static_cast<EncryptionValues*>(ctx);
  if (DevCap_Equal(key, "Encryption")) {
    v.type = DevCap_Equal(value, "AES") ? CipherType_Aes : DevCap_Equal(value, "DES") ? CipherType_Des : 0;
  } else if (DevCap_Equal(key, "EncKeyID")) {
    const LONG n = Qmd_AtoI(value);
    if (n > 0 || v.keepAll) v.keyId = n;
  } else if (DevCap_Equal(key, "ModelID")) {
    const LONG n = Qmd_AtoI(value);
    if (n > 0 || v.keepAll) v.modelId = n;
  }
}

}  // namespace

// Starts from the context's present values, so a key the section lacks keeps its number. The
// context is written only after the walk has succeeded.
void Cipher_LoadEncryptionSetting(QmdFile* file) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || !file) return;
  EncryptionValues v;
  v.type = ctx->encryptionType;
  v.keyId = ctx->encKeyId;
  v.modelId = ctx->encModelId;
  if (!DevCap_ForEachPair(file, "UI_Encryption", EncryptionPair, &v)) return;
  ctx->encryptionType = v.type;
  ctx->encKeyId = v.keyId;
  ctx->encModelId = v.modelId;
}

// Starts from zeros and leaves the model context alone. Each output pointer may be null, and none
// is written when false is returned.
bool Cipher_ReadEncryptionSetting(QmdFile* file, int32_t* type, int32_t* keyId, int32_t* modelId) {
  EncryptionValues v;
  v.keepAll = true;
  if (!file || !DevCap_ForEachPair(file, "UI_Encryption", EncryptionPair, &v)) return false;
  if (type) *type = v.type;
  if (keyId) *keyId = v.keyId;
  if (modelId) *modelId = v.modelId;
  return true;
}

// Creates the material PrinterKeyText reads. A model with a key id takes its key from the table
// and needs none, which counts as success.
DWORD SetUIAesKeyInfo_Impl(HANDLE printer) {
  if (CurrentSetting().keyId != 0) return ERROR_SUCCESS;
  // Material that exists stays: every stored password of the printer's users
  // was enciphered under it.
  WCHAR name[32];
  memcpy(name, kPrinterKeyMaterialValue, (std::char_traits<char16_t>::length(kPrinterKeyMaterialValue) + 1) * 2);
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, name, &type, nullptr, 0, &needed);
  // Material shorter than the minimum is replaced, as PrinterKeyText would refuse it anyway.
  if (needed >= kPrinterKeyMaterialMinSize) return ERROR_SUCCESS;
  BYTE material[kPrinterKeyMaterialSize];
  // Four GUIDs of 16 bytes give 64 bytes, which must match kPrinterKeyMaterialSize: a larger array
  // would be stored with a part never filled. If one GUID fails, nothing is stored.
  for (DWORD i = 0; i < 4; ++i) {
    GUID g;
    if (FAILED(CoCreateGuid(&g))) {
      Cipher_Wipe(material, sizeof material);
      return ERROR_GEN_FAILURE;
    }
    memcpy(material + i * sizeof g, &g, sizeof g);
    Cipher_Wipe(&g, sizeof g);
  }
  const DWORD status = SetPrinterDataW(printer, name, REG_BINARY, material, sizeof material);
  Cipher_Wipe(material, sizeof material);
  return status;
}

// Gives no built-in key in place of a missing one, so false tells the caller that the printer has
// no usable key text of its own or that the model uses a key id.
bool Cipher_GetPrinterKeyText(HANDLE printer, uint8_t text[kKeyTextSize]) {
  return text && PrinterKeyText(printer, CurrentSetting().keyId, text);
}

int32_t Cipher_EncryptPassword(HANDLE printer, BYTE* buffer, DWORD bufferSize) {
  return EncryptPasswordWith(printer, buffer, bufferSize, CurrentSetting());
}

int32_t Cipher_DecryptPassword(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize) {
  return DecryptPasswordWith(printer, buffer, cipherLength, bufferSize, CurrentSetting());
}

// Takes the setting from the arguments, so a password enciphered under other numbers than the
// current model's can still be read.
int32_t Cipher_DecryptPasswordAs(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize, int32_t type,
                                 int32_t keyId, int32_t modelId) {
  return DecryptPasswordWith(printer, buffer, cipherLength, bufferSize, Setting{type, keyId, modelId});
}

int32_t Cipher_EncryptPasswordAs(HANDLE printer, BYTE* buffer, DWORD bufferSize, int32_t type, int32_t keyId,
                                 int32_t modelId) {
  return EncryptPasswordWith(printer, buffer, bufferSize, Setting{type, keyId, modelId});
}

// The data is taken as text and ends at its first zero byte; bytes behind that are not enciphered.
// When enciphering is refused the result is 0 and the buffer still holds the clear text.
int32_t Cipher_EncryptData(HANDLE printer, BYTE* buffer, DWORD bufferSize) {
  if (!buffer) return 0;
  const Setting s = CurrentSetting();
  const DWORD length = TextLength(buffer, bufferSize);
  if (s.type != CipherType_Des && s.type != CipherType_Aes) return Terminate(buffer, length, bufferSize);
  KeyText k;
  int32_t keyId = 0, subId = 0;
  const int32_t result =
      DataKey(printer, s, k.bytes, &keyId, &subId) ? AesEncrypt(buffer, length, bufferSize, k.bytes, keyId, subId) : 0;
  return Terminate(buffer, result, bufferSize);
}

int32_t Cipher_DecryptData(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize) {
  if (!buffer) return 0;
  const Setting s = CurrentSetting();
  if (s.type != CipherType_Des && s.type != CipherType_Aes)
    return Terminate(buffer, TextLength(buffer, bufferSize), bufferSize);
  KeyText k;
  int32_t keyId = 0, subId = 0;
  // The length is tested first: with nothing to decipher the buffer stays as it is, while a
  // missing key wipes it.
  const int32_t result = cipherLength == 0 ? 0
                         : DataKey(printer, s, k.bytes, &keyId, &subId)
                             ? AesDecrypt(buffer, cipherLength, bufferSize, k.bytes, keyId, subId)
                             : Refused(buffer, bufferSize);
  return Terminate(buffer, result, bufferSize);
}

namespace {

// The key of the stored wide-character passwords: on AES models the
// passwords' own key; on every other model AES under the printer's key text
// (else the built-in one), so no password is kept in clear.
bool BinaryKey(HANDLE printer, const Setting& s, uint8_t text[kKeyTextSize], int32_t* keyId, int32_t* subId) {
  *keyId = s.type == CipherType_Aes ? s.keyId : 0;
  *subId = s.type == CipherType_Aes ? s.modelId : 0;
  // Passes *keyId rather than s.keyId: a DES model with key id 5 arrives here with 0 and so gets
  // the printer's key text instead of a table entry.
  return AesKeyText(printer, *keyId, text);
}

// Binary data enciphered and deciphered under the binary key of setting `s`.
int32_t EncryptBinaryUnder(const Setting& s, HANDLE printer, BYTE* buffer, DWORD bufferSize, DWORD dataLength) {
  // The caller gives the length because wide text contains zero bytes, at which TextLength would
  // stop.
  if (!buffer || dataLength > bufferSize) return 0;
  KeyText k;
  int32_t keyId = 0, subId = 0;
  if (!BinaryKey(printer, s, k.bytes, &keyId, &subId)) return 0;
  return AesEncrypt(buffer, dataLength, bufferSize, k.bytes, keyId, subId);
}

// Does not check for a null buffer; both callers do that, and test the length, before they come
// here.
int32_t DecryptBinaryUnder(const Setting& s, HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize) {
  KeyText k;
  int32_t keyId = 0, subId = 0;
  if (!BinaryKey(printer, s, k.bytes, &keyId, &subId)) return Refused(buffer, bufferSize);
  return AesDecrypt(buffer, cipherLength, bufferSize, k.bytes, keyId, subId);
}

}  // namespace

// Unlike Cipher_EncryptPasswordBinary, this leaves the data in clear on a model without AES and
// returns the whole buffer size as its length.
int32_t Cipher_EncryptBinary(HANDLE printer, BYTE* buffer, DWORD bufferSize, DWORD dataLength) {
  if (!buffer) return 0;
  const Setting s = CurrentSetting();
  if (s.type != CipherType_Aes) return static_cast<int32_t>(bufferSize);
  KeyText k;
  if (!AesKeyText(printer, s.keyId, k.bytes)) return 0;
  return AesEncrypt(buffer, dataLength, bufferSize, k.bytes, s.keyId, s.modelId);
}

int32_t Cipher_EncryptPasswordBinary(HANDLE printer, BYTE* buffer, DWORD bufferSize, DWORD dataLength) {
  return EncryptBinaryUnder(CurrentSetting(), printer, buffer, bufferSize, dataLength);
}

// The default setting means key id 0 and so the printer's key text, or the built-in one, whatever
// model is current. Cipher_DecryptPrinterBinary must use the same setting to read the data back.
int32_t Cipher_EncryptPrinterBinary(HANDLE printer, BYTE* buffer, DWORD bufferSize, DWORD dataLength) {
  return EncryptBinaryUnder(Setting{}, printer, buffer, bufferSize, dataLength);
}

int32_t Cipher_DecryptPrinterBinary(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize) {
  if (!buffer || cipherLength == 0) return 0;
  if (cipherLength > bufferSize) return Refused(buffer, bufferSize);
  return DecryptBinaryUnder(Setting{}, printer, buffer, cipherLength, bufferSize);
}

namespace {

int32_t DecryptPasswordBinaryWith(const Setting& s, HANDLE printer, BYTE* buffer, DWORD cipherLength,
                                  DWORD bufferSize) {
  if (!buffer || cipherLength == 0) return 0;
  if (cipherLength > bufferSize) return Refused(buffer, bufferSize);
  // Earlier releases kept these passwords in clear on models without AES,
  // with the field's size as their length; no cipher text has that length.
  if (s.type != CipherType_Aes && cipherLength == bufferSize && bufferSize % kAesBlockSize != 0) {
    // Walks in two-byte units to the first zero unit, so n is a length in bytes: "AB" gives 4. The
    // rest of the field is then cleared.
    DWORD n = 0;
    while (n + 1 < bufferSize && (buffer[n] || buffer[n + 1])) n += 2;
    memset(buffer + n, 0, bufferSize - n);
    return static_cast<int32_t>(n);
  }
  // AesDecrypt puts one zero byte at buffer[plain], enough for narrow text; the line below adds
  // the second one.
  const int32_t plain = DecryptBinaryUnder(s, printer, buffer, cipherLength, bufferSize);
  // A wide text ends with two zero bytes where room is left.
  if (plain > 0 && static_cast<DWORD>(plain) + 1 < bufferSize) buffer[plain + 1] = 0;
  return plain;
}

}  // namespace

int32_t Cipher_DecryptPasswordBinary(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize) {
  return DecryptPasswordBinaryWith(CurrentSetting(), printer, buffer, cipherLength, bufferSize);
}

int32_t Cipher_DecryptPasswordBinaryAs(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize,
                                       int32_t type, int32_t keyId, int32_t modelId) {
  return DecryptPasswordBinaryWith(Setting{type, keyId, modelId}, printer, buffer, cipherLength, bufferSize);
}

void Cipher_DecryptWidePassword(HANDLE printer, const BYTE* stored, DWORD storedLength, DWORD fieldBytes, WCHAR* out,
                                size_t chars) {
  if (!out || !chars) return;
  // Cleared before any check, so each failure further down leaves an empty string.
  std::memset(out, 0, chars * sizeof(WCHAR));
  if (!stored || !storedLength || storedLength > fieldBytes) return;
  // Room for the field and a terminating unit behind it.
  std::vector<BYTE> plain(size_t{fieldBytes} + 2, 0);
  // Copies the whole field, not just storedLength bytes, so `stored` must be readable for
  // fieldBytes.
  std::memcpy(plain.data(), stored, fieldBytes);
  // The size passed is the field's, not the vector's: the test for passwords kept in clear
  // compares the stored length with exactly this number.
  const int32_t n = Cipher_DecryptPasswordBinary(printer, plain.data(), storedLength, fieldBytes);
  size_t k = 0;
  // Joins two bytes, low one first, into a unit: 0x41, 0x00 gives 0x0041. The loop leaves out an
  // odd last byte and stops one unit short of `chars`, so a long password is cut and still
  // terminated.
  for (int32_t i = 0; i + 1 < n && k + 1 < chars; i += 2) {
    const WCHAR c = static_cast<WCHAR>(plain[size_t(i)] | (plain[size_t(i) + 1] << 8));
    if (!c) break;
    out[k++] = c;
  }
  Cipher_Wipe(plain.data(), plain.size());
}

// The narrow counterpart of Cipher_DecryptWidePassword. Returns the number of characters copied,
// with `out` empty on failure.
size_t Cipher_DecryptStoredText(HANDLE printer, const BYTE* stored, DWORD storedLength, DWORD fieldBytes, char* out,
                                size_t size) {
  if (!out || !size) return 0;
  out[0] = 0;
  if (!stored || !storedLength || storedLength > fieldBytes) return 0;
  std::vector<BYTE> plain(size_t{fieldBytes} + 1, 0);
  std::memcpy(plain.data(), stored, storedLength);
  size_t length = 0;
  if (Cipher_DecryptPassword(printer, plain.data(), storedLength, fieldBytes) > 0) {
    // fieldBytes is at least 1 here, since storedLength is not 0 and not larger, so the
    // subtraction cannot wrap. The text is then cut to the output: 10 characters into a size of 8
    // leave 7 and the zero.
    length = strnlen(reinterpret_cast<const char*>(plain.data()), fieldBytes - 1);
    if (length > size - 1) length = size - 1;
    std::memcpy(out, plain.data(), length);
    out[length] = 0;
  }
  Cipher_Wipe(plain.data(), plain.size());
  return length;
}

// Enciphers in `out`, so its capacity must cover the padding: 32 plain bytes need 48. The two
// buffers must not overlap, because memcpy fills the one from the other.
int Cipher_EncryptSecret(HANDLE printer, const BYTE* plain, DWORD plainBytes, BYTE* out, DWORD outCapacity) {
  if (!plain || !out || plainBytes > outCapacity) return 0;
  memcpy(out, plain, plainBytes);
  const int32_t n = Cipher_EncryptPasswordBinary(printer, out, outCapacity, plainBytes);
  // A refused encryption leaves the copied clear text in `out`, so it is wiped here.
  if (n <= 0) Cipher_Wipe(out, outCapacity);
  return n > 0 ? n : 0;
}

// The return value is 0 in every case; the outcome is read from the record's nUseEncryptionKey.
int32_t Cipher_EncryptToJobAuth(HANDLE printer, const char* keyText, DWORD textLength, int32_t keyKind,
                                DevOption* record) {
  if (!record) return 0;
  // Holds the 72 bytes of the DES form and a terminating zero. At most 72 characters are copied
  // in, so the text is terminated as well.
  BYTE work[73] = {};
  if (keyText) memcpy(work, keyText, std::min<DWORD>(textLength, sizeof work - 1));
  const int32_t length = Cipher_EncryptPassword(printer, work, sizeof work);
  // With no result the record keeps its earlier key bytes and length, and only the flag below is
  // cleared.
  if (length != 0) {
    const DWORD n = std::min<DWORD>(static_cast<DWORD>(length), sizeof record->szEncryptionKey);
    memcpy(record->szEncryptionKey, work, n);
    record->nEncryptionKeyLen = static_cast<SHORT>(n);
  }
  // The flag needs both a user-defined key and a result; for another kind of key the bytes are
  // stored but the flag stays 0.
  record->nUseEncryptionKey = keyKind == DeviceKey_UserDefined && length > 0 ? 1 : 0;
  Cipher_Wipe(work, sizeof work);
  return 0;
}
