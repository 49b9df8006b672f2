/*
 * Provides the C library's wide-string calls for 16-bit WCHAR text, along with MulDiv and the
 * debug output calls. Unbounded compares run through the counted ones, checked copies through
 * wcsncpy_s, parsing through ParseNumber and formatting through ToText. The checked copies and the
 * formatters return an error code, and when a result does not fit they leave an empty string,
 * except where truncation was asked for.
 */
#include "crt16.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vx/text.h"

size_t wcslen(const WCHAR* s) { return vx::WLen(s); }

size_t wcsnlen(const WCHAR* s, size_t max) {
  size_t n = 0;
  if (s)
    while (n < max && s[n]) ++n;
  return n;
}

// The SIZE_MAX bound is never reached in practice; the terminator ends the loop.
int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, SIZE_MAX); }

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    WCHAR x = vx::FoldAscii(a[i]), y = vx::FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    // Tested before the terminator, so searching for 0 finds the end of the string rather than
    // nothing.
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}
WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }

// An empty needle matches at the start. Near the end of s the compare stops at the terminator,
// which differs from any needle unit, so nothing beyond it is read.
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find) {
  size_t n = vx::WLen(find);
  if (n == 0) return s;
  for (; *s; ++s)
    if (wcsncmp(s, find, n) == 0) return s;
  return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* find) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), find)); }

// With cap 4 and "Paper", _TRUNCATE stores "Pap" and returns STRUNCATE; a count of 5 stores an
// empty string and returns ERANGE; a count of 3 stores "Pap" and succeeds.
errno_t wcsncpy_s(WCHAR* dst, size_t cap, const WCHAR* src, size_t count) {
  if (!dst || cap == 0) return EINVAL;
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  // Reads at most count units, so a source with an explicit count need not be terminated.
  size_t n = wcsnlen(src, count == _TRUNCATE ? SIZE_MAX : count);
  if (n >= cap) {
    if (count == _TRUNCATE) {
      for (size_t i = 0; i + 1 < cap; ++i) dst[i] = src[i];
      dst[cap - 1] = 0;
      return STRUNCATE;
    }
    dst[0] = 0;
    return ERANGE;
  }
  for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = 0;
  return 0;
}

// One less than SIZE_MAX, so that the count is not taken for _TRUNCATE and a long source fails
// instead of being cut.
errno_t wcscpy_s(WCHAR* dst, size_t cap, const WCHAR* src) { return wcsncpy_s(dst, cap, src, SIZE_MAX - 1); }

errno_t wcscat_s(WCHAR* dst, size_t cap, const WCHAR* src) {
  if (!dst || cap == 0) return EINVAL;
  size_t have = wcsnlen(dst, cap);
  // No terminator within cap means dst holds no valid string to append to.
  if (have == cap) {
    dst[0] = 0;
    return EINVAL;
  }
  errno_t e = wcscpy_s(dst + have, cap - have, src);
  // The failed copy cleared only the tail, so the text already in dst is dropped here too.
  if (e) dst[0] = 0;
  return e;
}

namespace {
// Narrows the text to ASCII so that strtol and strtoul can parse it. One char stands for one unit,
// which lets the parsed length be mapped back onto s.
template <class T>
T ParseNumber(const WCHAR* s, WCHAR** end, int base, bool is_signed) {
  std::string ascii;
  const WCHAR* p = s;
  while (*p == u' ' || (*p >= u'\t' && *p <= u'\r')) ++p;
  const WCHAR* start = p;
  while (*p && *p < 0x80 && ascii.size() < 80) ascii += char(*p++);
  char* e = nullptr;
  T v = is_signed ? T(std::strtol(ascii.c_str(), &e, base)) : T(std::strtoul(ascii.c_str(), &e, base));
  size_t used = e - ascii.c_str();
  // For " 42mm" start is 1 unit in and used is 2, so end points at "mm"; with no digits end goes
  // back to s, before the skipped spaces.
  if (end) *end = const_cast<WCHAR*>(used ? start + used : s);
  return v;
}
}  // namespace

long wcstol(const WCHAR* s, WCHAR** end, int base) { return ParseNumber<long>(s, end, base, true); }
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base) { return ParseNumber<unsigned long>(s, end, base, false); }
int _wtoi(const WCHAR* s) {
  long v = wcstol(s, nullptr, 10);
  // Clamps where long is wider than int.
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}
long _wtol(const WCHAR* s) { return wcstol(s, nullptr, 10); }

namespace {
errno_t ToText(unsigned long long mag, bool negative, WCHAR* dst, size_t cap, int radix) {
  if (!dst || cap == 0) return EINVAL;
  if (radix < 2 || radix > 36) {
    dst[0] = 0;
    return EINVAL;
  }
  // Room for 64 binary digits and a sign.
  char buf[72];
  size_t n = 0;
  // Digits come out lowest first and are reversed below: 26 in radix 16 is stored as 'a', '1'.
  // Testing at the end lets 0 yield one digit.
  do {
    unsigned d = unsigned(mag % radix);
    buf[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
    mag /= radix;
  } while (mag);
  if (negative) buf[n++] = '-';
  if (n + 1 > cap) {
    dst[0] = 0;
    return ERANGE;
  }
  for (size_t i = 0; i < n; ++i) dst[i] = char16_t(buf[n - 1 - i]);
  dst[n] = 0;
  return 0;
}
}  // namespace

errno_t _itow_s(int value, WCHAR* dst, size_t cap, int radix) {
  // Only decimal shows a sign; other radixes print the 32-bit pattern, so -1 in radix 16 is
  // "ffffffff".
  bool neg = radix == 10 && value < 0;
  // Negating in 64 bits keeps INT_MIN from overflowing.
  unsigned long long mag = neg ? 0ull - (long long)value : (unsigned)value;
  return ToText(mag, neg, dst, cap, radix);
}
errno_t _ultow_s(unsigned long value, WCHAR* dst, size_t cap, int radix) { return ToText(value, false, dst, cap, radix); }

// The product is held in 64 bits, and half the divisor is added away from zero before the
// truncating division: 5 * 1 / 2 becomes 6 / 2 = 3, and -5 * 1 / 2 becomes -3. A result of -1 can
// be a true quotient as well as a zero divisor or overflow.
extern "C" int WINAPI MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long num = (long long)a * b;
  long long q;
  // Round half away from zero.
  if ((num < 0) != (c < 0))
    q = (num - (long long)c / 2) / c;
  else
    q = (num + (long long)c / 2) / c;
  if (q > INT_MAX || q < INT_MIN) return -1;
  return int(q);
}

extern "C" void WINAPI OutputDebugStringW(LPCWSTR text) {
  // Prints only when the environment variable is set; the "%s" format keeps percent signs in the
  // text literal.
  if (text && getenv("VX_DEBUG_OUTPUT")) fprintf(stderr, "%s", vx::ToUtf8(vx::WView(text)).c_str());
}
extern "C" void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text && getenv("VX_DEBUG_OUTPUT")) fprintf(stderr, "%s", text);
}
