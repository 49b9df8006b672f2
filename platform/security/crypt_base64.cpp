// CRYPT32.DLL's base64 text forms.
#include <string>

#include "errhandlingapi.h"
#include "vx/module.h"
#include "wincrypt.h"
#include "winerror.h"

namespace vx::security {
namespace {

// Converts bytes to base64 text and back for the four exported functions, which also register here
// as CRYPT32.DLL. The A and W forms share the templates ToText and ToBinary, which check the
// arguments, convert the whole input with Encode or Decode and only then look at the caller's
// buffer. A null buffer therefore gets the exact size, and a short one gets it along with
// ERROR_MORE_DATA. Only the plain base64 form is accepted.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The low 16 bits of the flags choose the text form; the line-end flags lie above them.
constexpr DWORD kFormMask = 0x0000FFFF;

int Digit(unsigned c) {
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool Space(unsigned c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// The text form of `n` bytes: lines of 64 characters with the line end the
// flags ask for.
std::string Encode(const BYTE* p, DWORD n, DWORD flags) {
  std::string plain;
  // Four characters for every three bytes begun: 4 bytes give 8. Widening n first keeps the
  // addition from wrapping.
  plain.reserve((static_cast<size_t>(n) + 2) / 3 * 4);
  for (DWORD i = 0; i < n; i += 3) {
    const DWORD left = n - i;
    // Bytes missing from the last group count as zero. The single byte 0x4D gives 0x4D0000, hence
    // the digits 19 and 16 and the text "TQ==".
    const uint32_t v = (uint32_t{p[i]} << 16) | (left > 1 ? uint32_t{p[i + 1]} << 8 : 0) | (left > 2 ? p[i + 2] : 0);
    plain += kAlphabet[(v >> 18) & 63];
    plain += kAlphabet[(v >> 12) & 63];
    plain += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    plain += left > 2 ? kAlphabet[v & 63] : '=';
  }
  // This flag is tested first, so it wins when both line-end flags are given.
  if (flags & CRYPT_STRING_NOCRLF) return plain;
  const char* end = (flags & CRYPT_STRING_NOCR) ? "\n" : "\r\n";
  std::string out;
  // The last line gets a line end too, so 48 bytes become 64 characters plus "\r\n". Empty input
  // gives no line at all.
  for (size_t at = 0; at < plain.size(); at += 64) out += plain.substr(at, 64) + end;
  return out;
}

// Decodes characters of any width; false for text that is no base64.
template <class Ch>
bool Decode(const Ch* text, size_t n, std::string* out) {
  // Collects 6 bits a digit and gives up a byte once 8 are there. Older bits may run off the top,
  // as only the lowest ones are still to be used.
  uint32_t acc = 0;
  int bits = 0, pad = 0;
  size_t digits = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned>(text[i]);
    if (Space(c)) continue;
    if (c == '=') {
      ++pad;
      continue;
    }
    const int d = c < 128 ? Digit(c) : -1;
    if (d < 0 || pad) return false;  // a digit after padding
    ++digits;
    acc = (acc << 6) | static_cast<uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out->push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // Groups of four; a last group of two or three digits may be padded to
  // its end, a lone digit is no byte.
  if (pad > 2 || digits % 4 == 1) return false;
  // "TQ" and "TQ==" both pass, but "TQ=" fails because 2 + 1 does not fill a group of four.
  if (pad && (digits + static_cast<size_t>(pad)) % 4 != 0) return false;
  return true;
}

template <class Ch>
BOOL ToText(const BYTE* binary, DWORD n, DWORD flags, Ch* text, DWORD* length) {
  if (!length || (!binary && n) || (flags & kFormMask) != CRYPT_STRING_BASE64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string s = Encode(binary, n, flags);
  // Three bytes with "\r\n" need 7 characters with the terminator, which is the size reported
  // here; after a copy the length is 6, without it.
  if (!text) {
    *length = static_cast<DWORD>(s.size() + 1);
    return TRUE;
  }
  if (*length < s.size() + 1) {
    *length = static_cast<DWORD>(s.size() + 1);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  for (size_t i = 0; i < s.size(); ++i) text[i] = static_cast<Ch>(s[i]);
  text[s.size()] = 0;
  *length = static_cast<DWORD>(s.size());
  return TRUE;
}

template <class Ch>
BOOL ToBinary(const Ch* text, DWORD chars, DWORD flags, BYTE* binary, DWORD* bytes, DWORD* skipped, DWORD* used) {
  if (!text || !bytes || (flags & kFormMask) != CRYPT_STRING_BASE64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t n = chars;
  // A count of 0 means that the text ends at its terminator, so such text must have one.
  if (n == 0)
    while (text[n]) ++n;
  std::string out;
  // Runs before the size checks, so bad text fails even when only the size is asked for.
  if (!Decode(text, n, &out)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (skipped) *skipped = 0;
  if (used) *used = CRYPT_STRING_BASE64;
  if (!binary) {
    *bytes = static_cast<DWORD>(out.size());
    return TRUE;
  }
  if (*bytes < out.size()) {
    *bytes = static_cast<DWORD>(out.size());
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  out.copy(reinterpret_cast<char*>(binary), out.size());
  *bytes = static_cast<DWORD>(out.size());
  return TRUE;
}

#define VX_EXPORT_ENTRY(fn) {#fn, reinterpret_cast<void*>(&fn)}
// Registers the four calls during static initialization; the constant only carries the comma
// expression.
const bool kRegistered = (RegisterStandInModule(u"CRYPT32.DLL", {VX_EXPORT_ENTRY(CryptBinaryToStringA),
                                                                  VX_EXPORT_ENTRY(CryptBinaryToStringW),
                                                                  VX_EXPORT_ENTRY(CryptStringToBinaryA),
                                                                  VX_EXPORT_ENTRY(CryptStringToBinaryW)}),
                          true);
#undef VX_EXPORT_ENTRY

}  // namespace
}  // namespace vx::security

extern "C" BOOL WINAPI CryptBinaryToStringA(const BYTE* binary, DWORD n, DWORD flags, char* text, DWORD* length) {
  return vx::security::ToText(binary, n, flags, text, length);
}

extern "C" BOOL WINAPI CryptBinaryToStringW(const BYTE* binary, DWORD n, DWORD flags, WCHAR* text, DWORD* length) {
  return vx::security::ToText(binary, n, flags, text, length);
}

extern "C" BOOL WINAPI CryptStringToBinaryA(const char* text, DWORD chars, DWORD flags, BYTE* binary, DWORD* bytes,
                                            DWORD* skipped, DWORD* used) {
  return vx::security::ToBinary(text, chars, flags, binary, bytes, skipped, used);
}

// Here chars counts UTF-16 units, while bytes counts the decoded bytes, as in the A form.
extern "C" BOOL WINAPI CryptStringToBinaryW(const WCHAR* text, DWORD chars, DWORD flags, BYTE* binary, DWORD* bytes,
                                            DWORD* skipped, DWORD* used) {
  return vx::security::ToBinary(text, chars, flags, binary, bytes, skipped, used);
}
