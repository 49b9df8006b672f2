/*
 * Reads and writes values in a printer's data and keeps the credentials among them enciphered.
 * Storing runs from a clear text through Encipher into a stack buffer and from there to SetData as
 * REG_BINARY; reading goes the other way, from GetData through the cipher module into the caller's
 * buffer. The current model context decides whether texts can be enciphered on storing and
 * supplies the registry key for the default community. Stack buffers that held a secret are wiped
 * before the function returns.
 */
#include "devcom/auth/device_values.h"

#include <cstring>
#include <string>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "stringapiset.h"
#include "winreg.h"
#include "winspool.h"

namespace {

// Each limit serves twice: the clear text with its terminator must fit it, and so must the cipher
// that replaces it in the same buffer. A community may thus have at most 81 characters and a
// tagged MAC text 73. Both limits must stay within the 96-byte buffers of StoreText and ReadText.
constexpr DWORD kCommunityBytes = 82;
constexpr DWORD kMacBytes = 74;

// Returns 1 only for ERROR_SUCCESS, and 0 without a call for a null printer. The casts drop const
// because SetPrinterDataW takes non-const pointers.
int SetData(HANDLE printer, const WCHAR* name, DWORD type, const void* data, DWORD size) {
  if (!printer) return 0;
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, static_cast<LPBYTE>(const_cast<void*>(data)),
                         size) == ERROR_SUCCESS;
}

// At most `size` bytes of a value; -1 when it cannot be read whole.
long GetData(HANDLE printer, const WCHAR* name, void* buffer, DWORD size, DWORD* type = nullptr) {
  if (!printer || !buffer) return -1;
  DWORD t = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &t, static_cast<LPBYTE>(buffer), size, &needed) !=
      ERROR_SUCCESS)
    return -1;
  // The type is handed out only after a successful read; on failure the caller's variable keeps
  // its value.
  if (type) *type = t;
  return needed <= size ? long(needed) : -1;
}

int GetBytes(HANDLE printer, const WCHAR* name, BYTE* buffer, DWORD size, DWORD cap, DWORD* length) {
  if (!printer) return 0;
  if (length) *length = 0;
  // The smaller of the caller's size and the value's own limit applies: a 100-byte buffer still
  // reads at most 82 bytes of the community. A larger stored value fails as a whole rather than
  // being cut, and an empty one succeeds with length 0.
  const long n = GetData(printer, name, buffer, size < cap ? size : cap);
  if (n < 0) return 0;
  if (length) *length = DWORD(n);
  return 1;
}

// DES and AES are the two types that encipher. With another type, or no current context, Encipher
// gives 0 and nothing is stored.
bool Enciphers() {
  const ModelContext* ctx = Ctx_Current();
  return ctx && (ctx->encryptionType == CipherType_Des || ctx->encryptionType == CipherType_Aes);
}

// Enciphers `text` into `area` (capacity `cap`); the cipher length or 0.
int32_t Encipher(HANDLE printer, const char* text, BYTE* area, DWORD cap) {
  std::memset(area, 0, cap);
  if (!text || !Enciphers()) return 0;
  const size_t n = strnlen(text, cap);
  // Leaves room for a terminating zero and refuses a longer text instead of cutting it. With the
  // 73-byte login area, 72 characters pass; for 73 or more strnlen gives 73, and 74 > 73 returns
  // 0.
  if (n + 1 > cap) return 0;
  std::memcpy(area, text, n);
  // Enciphers in place, so after a failure the area may still hold the clear text; that is why the
  // error path wipes it.
  const int32_t length = Cipher_EncryptPassword(printer, area, cap);
  if (length <= 0 || DWORD(length) > cap) {
    Cipher_Wipe(area, cap);
    return 0;
  }
  return length;
}

int StoreText(HANDLE printer, const WCHAR* name, const char* text, DWORD cap) {
  BYTE area[96];
  const int32_t length = Encipher(printer, text, area, cap);
  // The length test comes first, so a failed encipherment writes nothing and the value already
  // stored remains.
  const int ok = length > 0 && SetData(printer, name, REG_BINARY, area, DWORD(length));
  Cipher_Wipe(area, sizeof area);
  return ok;
}

// A stored enciphered text, deciphered into `out` (at most `size` - 1
// characters); the text's length.
size_t ReadText(HANDLE printer, const WCHAR* name, DWORD cap, char* out, DWORD size) {
  if (!out || !size) return 0;
  out[0] = 0;
  BYTE area[96] = {};
  const long n = GetData(printer, name, area, cap);
  // A missing, unreadable, oversized or empty value all end as length 0, with `out` already set to
  // an empty string.
  const size_t length = n > 0 ? Cipher_DecryptStoredText(printer, area, DWORD(n), cap, out, size) : 0;
  Cipher_Wipe(area, sizeof area);
  return length;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

int DevCom_GetPrinterDWord(HANDLE printer, const WCHAR* name, DWORD* value) {
  DWORD v = 0;
  // The size must be exactly four bytes; the registry type is not looked at. Passing null for
  // `value` just tests that such a value exists.
  if (GetData(printer, name, &v, sizeof v) != long(sizeof v)) return 0;
  if (value) *value = v;
  return 1;
}

int DevCom_SetPrinterDWord(HANDLE printer, const WCHAR* name, DWORD value) {
  return SetData(printer, name, REG_DWORD, &value, sizeof value);
}

int DevCom_SetSNMPCommunity(HANDLE printer, const BYTE* bytes, DWORD size) {
  return bytes ? SetData(printer, u"SNMPReadCommunityName", REG_BINARY, bytes, size) : 0;
}
int DevCom_GetSNMPCommunity(HANDLE printer, BYTE* buffer, DWORD size, DWORD* length) {
  return GetBytes(printer, u"SNMPReadCommunityName", buffer, size, kCommunityBytes, length);
}
int DevCom_SetMacAddress(HANDLE printer, const BYTE* bytes, DWORD size) {
  return bytes ? SetData(printer, u"MacAddress", REG_BINARY, bytes, size) : 0;
}
int DevCom_GetMacAddress(HANDLE printer, BYTE* buffer, DWORD size, DWORD* length) {
  return GetBytes(printer, u"MacAddress", buffer, size, kMacBytes, length);
}

int DevCom_GetRelvaneDrvUserPass(HANDLE printer, RelvaneDrvUserPass* out) {
  if (!out) return 0;
  // A stored record shorter than the structure also succeeds, and the bytes beyond it keep what
  // the caller had there. Pass a zeroed structure, as Bidi_GetRelvaneDrvLogin does.
  return GetData(printer, u"RelvaneDrvUserPass", out, sizeof *out) >= 0;
}

int DevCom_SetRelvaneDrvUserPass(HANDLE printer, const RelvaneDrvUserPass* value) {
  return value ? SetData(printer, u"RelvaneDrvUserPass", REG_BINARY, value, sizeof *value) : 0;
}

int DevCom_StoreSNMPCommunity(HANDLE printer, const char* community) {
  return StoreText(printer, u"SNMPReadCommunityName", community, kCommunityBytes);
}

int DevCom_StoreMacAddress(HANDLE printer, const char* taggedText) {
  return StoreText(printer, u"MacAddress", taggedText, kMacBytes);
}

int DevCom_StoreDriverLogin(HANDLE printer, const char* password) {
  // Zeroed at the start, so the reserved byte and the part of `cipher` after the cipher text are
  // stored as zeros. `length` records how much of the array counts when it is deciphered.
  RelvaneDrvUserPass value{};
  const int32_t length = Encipher(printer, password, value.cipher, sizeof value.cipher);
  value.length = int16_t(length);
  const int ok = length > 0 && DevCom_SetRelvaneDrvUserPass(printer, &value);
  Cipher_Wipe(&value, sizeof value);
  return ok;
}

BOOL Bidi_GetSnmpReadCommunity(HANDLE printer, char* out, DWORD size) {
  if (!out || !size) return FALSE;
  // The printer's own value wins; the registry is consulted only when this gives no text.
  if (ReadText(printer, u"SNMPReadCommunityName", kCommunityBytes, out, size)) return TRUE;
  // The installation's setting carries the default community.
  out[0] = 0;
  const ModelContext* ctx = Ctx_Current();
  if (!ctx || !ctx->vendorKeyName[0]) return FALSE;
  const std::u16string path = std::u16string(u"Software\\") + ctx->vendorKeyName;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  WCHAR text[65] = {};
  // One character less than the array is offered, so the zeroed last element terminates the text
  // even when the registry value has no terminator. Up to 64 characters fit.
  DWORD type = 0, bytes = sizeof text - sizeof(WCHAR);
  const bool ok = RegQueryValueExW(key, u"SNMPReadCommunity", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) ==
                      ERROR_SUCCESS &&
                  type == REG_SZ;
  RegCloseKey(key);
  // Back to the bytes the installation was given, in the ANSI code page the
  // installer read them with; a community that does not fit is not cut.
  char narrow[4 * 64 + 1] = {};
  const int n = ok && text[0] ? WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr) : 0;
  Cipher_Wipe(text, sizeof text);
  // The -1 above makes n count the terminator, so n > 1 means at least one character. A community
  // of six characters gives n = 7 and needs a `size` of at least 7.
  const bool fits = n > 1 && static_cast<DWORD>(n) <= size;
  if (fits) std::memcpy(out, narrow, static_cast<size_t>(n));
  Cipher_Wipe(narrow, sizeof narrow);
  return fits ? TRUE : FALSE;
}

// The stored text starts with a tag naming its form, and `wanted` names the form to return. Equal
// forms return the text after the tag, different ones are converted. When a tagged form is wanted
// but the stored text has neither tag, the result is empty and 0 is returned.
int Bidi_GetStoredMacAddress(HANDLE printer, char* out, DWORD size, const char* wanted) {
  if (!out || !size) return 0;
  out[0] = 0;
  char stored[kMacBytes] = {};
  const size_t length = ReadText(printer, u"MacAddress", kMacBytes, stored, sizeof stored);
  if (!length) return 0;
  const bool bdc = std::strncmp(stored, "<BDC>", 5) == 0, ui = std::strncmp(stored, "<UI_>", 5) == 0;
  const char* after = length >= 5 ? stored + 5 : "";
  std::string text;
  const std::string want = wanted ? wanted : "";
  if (want == "<BDC>") {
    if (bdc) {
      text = after;
    } else if (ui) {
      for (const char* p = after; *p; ++p)
        if (IsHex(*p)) text.push_back(*p);
      // Whatever separators were typed drop out, but exactly twelve digits must remain:
      // "<UI_>00-1A-2B-3C-4D-5E" gives "001A2B3C4D5E", while eleven digits give nothing.
      if (text.size() != 12) text.clear();
    }
  } else if (want == "<UI_>") {
    if (ui) {
      text = after;
    } else if (bdc) {
      for (const char* p = after; *p; ++p) {
        text.push_back(*p);
        // A dash follows every second character except the last pair: "001A2B" gets one after
        // index 1 and one after index 3, and none after index 5, where p[1] is the terminator,
        // giving "00-1A-2B".
        if ((p - after) % 2 == 1 && p[1]) text.push_back('-');
      }
    }
  } else {
    text = stored;
  }
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  Cipher_Wipe(stored, sizeof stored);
  Cipher_Wipe(text.data(), text.size());
  return n > 0;
}

namespace {

// The clear text of a stored login record (at most size - 1 bytes); the
// buffer is cleared first.  The count of bytes given.
size_t DecipherLogin(HANDLE printer, const RelvaneDrvUserPass& value, char* buffer, DWORD size, int32_t cipherType,
                     int32_t keyId, int32_t modelId) {
  // The buffer must exist and `size` be at least 1, since size - 1 is used below; both callers see
  // to that.
  std::memset(buffer, 0, size);
  BYTE area[sizeof value.cipher] = {};
  // A length that is zero, negative or beyond the 73 cipher bytes counts as no login, so a damaged
  // record is not deciphered at all.
  const DWORD length = value.length > 0 && DWORD(value.length) <= sizeof area ? DWORD(value.length) : 0;
  std::memcpy(area, value.cipher, length);
  int32_t plain = 0;
  if (length)
    plain = cipherType == -1 ? Cipher_DecryptPassword(printer, area, length, sizeof area)
                             : Cipher_DecryptPasswordAs(printer, area, length, sizeof area, cipherType, keyId, modelId);
  size_t n = 0;
  if (plain > 0) {
    // `plain` only tells success. The text itself ends at its first zero byte, which is searched
    // for within the area, and is then cut to size - 1.
    n = strnlen(reinterpret_cast<const char*>(area), sizeof area - 1);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, area, n);
  }
  Cipher_Wipe(area, sizeof area);
  return n;
}

}  // namespace

int Bidi_GetRelvaneDrvLogin(HANDLE printer, char* buffer, DWORD size, int32_t cipherType, int32_t keyId,
                            int32_t modelId) {
  if (!buffer || !size) return 0;
  std::memset(buffer, 0, size);
  const ModelContext* ctx = Ctx_Current();
  // The capability is checked before the printer is read, so a model that does not log the driver
  // in gives 0 even if a record is stored.
  if (!ctx || !ctx->devCap || !ctx->devCap->bCapRLVADriverUserPassword) return 0;
  RelvaneDrvUserPass value{};
  if (!DevCom_GetRelvaneDrvUserPass(printer, &value)) return 0;
  const size_t n = DecipherLogin(printer, value, buffer, size, cipherType, keyId, modelId);
  Cipher_Wipe(&value, sizeof value);
  return n > 0;
}

int DevCom_DecipherDriverLogin(HANDLE printer, const void* record, WCHAR* out, size_t count, int32_t cipherType,
                               int32_t keyId, int32_t modelId) {
  if (!out || !count) return 0;
  std::memset(out, 0, count * sizeof(WCHAR));
  if (!record) return 0;
  RelvaneDrvUserPass value{};
  // The record is copied rather than cast, so it may lie at any alignment; 76 bytes must be
  // readable there. No capability is checked here, unlike in Bidi_GetRelvaneDrvLogin.
  std::memcpy(&value, record, sizeof value);
  char text[sizeof value.cipher] = {};
  const size_t n = DecipherLogin(printer, value, text, sizeof text, cipherType, keyId, modelId);
  int wide = 0;
  if (n > 0) wide = MultiByteToWideChar(1252, 0, text, static_cast<int>(n), out, static_cast<int>(count - 1));
  if (wide <= 0) wide = 0;
  out[wide] = 0;
  Cipher_Wipe(text, sizeof text);
  Cipher_Wipe(&value, sizeof value);
  return wide > 0;
}
