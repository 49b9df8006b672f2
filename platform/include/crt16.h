// The C library's wide-string functions for UTF-16 strings.  The driver's
// strings are WCHAR (char16_t), so these are C++ overloads beside the C
// library's wchar_t functions.  Copies are bounded by the destination's
// capacity in characters, terminator included.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
// The standard library's own declarations come first, so its using-
// declarations (std::wcstol, ...) see only the wchar_t functions.
#include <cstdlib>
#include <cwchar>
#include <string>
#endif

#include "winnt.h"

#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

typedef int errno_t;

size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t max);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
// Compare folding ASCII letters only, so results do not depend on the locale.
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find);
WCHAR* wcsstr(WCHAR* s, const WCHAR* find);

// 0 on success; EINVAL or ERANGE (destination emptied) or, with _TRUNCATE,
// STRUNCATE after a cut copy.
errno_t wcscpy_s(WCHAR* dst, size_t cap, const WCHAR* src);
errno_t wcsncpy_s(WCHAR* dst, size_t cap, const WCHAR* src, size_t count);
errno_t wcscat_s(WCHAR* dst, size_t cap, const WCHAR* src);
template <size_t N>
errno_t wcscpy_s(WCHAR (&dst)[N], const WCHAR* src) {
  return wcscpy_s(dst, N, src);
}
template <size_t N>
errno_t wcscat_s(WCHAR (&dst)[N], const WCHAR* src) {
  return wcscat_s(dst, N, src);
}

long wcstol(const WCHAR* s, WCHAR** end, int base);
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);
int _wtoi(const WCHAR* s);
long _wtol(const WCHAR* s);
errno_t _itow_s(int value, WCHAR* dst, size_t cap, int radix);
errno_t _ultow_s(unsigned long value, WCHAR* dst, size_t cap, int radix);

#ifdef __cplusplus
extern "C" {
#endif
// (a * b) / c rounded to the nearest, with a 64-bit intermediate; -1 when c
// is 0 or the result does not fit.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
// Debug output goes to standard error when VX_DEBUG_OUTPUT is set.
void WINAPI OutputDebugStringW(LPCWSTR text);
void WINAPI OutputDebugStringA(LPCSTR text);
#ifdef __cplusplus
}
#endif
