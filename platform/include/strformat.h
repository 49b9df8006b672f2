// Formatted text: wsprintfW/wvsprintfW and the ANSI forms, and a checked
// form for formats that come from outside (model files, resources).
//
// Conversions: %d %i %u %x %X %c %C %s %S %p %% with the size prefixes
// h, l, w and I64 (%ld, %lu, %lx, %ls, %hs, %I64d, ...), flags '-', '0' and
// '#', a width and a precision.  In the wide forms %s and %ls take a wide
// string and %S and %hs an ANSI one (the ANSI forms the other way round);
// %c takes a character of the form's own width, %C the other.  %d, %ld and
// %x take 32-bit values (LONG and DWORD are 32-bit), %I64d a 64-bit one.
// There are no floating-point conversions.  A null string prints "(null)".
//
// Output stops at 1,024 characters with the terminator, as on Windows, so
// the buffer must hold 1,024 characters; the checked form takes the buffer's
// own size as well and never writes past it.
#pragma once
#include <stdarg.h>

#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif
// Answers the characters stored without the terminator.
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);
#ifdef __cplusplus
}
#endif

#define WSPRINTF_MAX_OUTPUT 1024

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace vx {

// One argument of a checked format, with the kind it was made from.
enum class FmtKind : uint8_t {
  Int,    // 32-bit integer, signed or not: %d %i %u %x %X (and %c)
  Int64,  // 64-bit integer: %I64d %I64u %I64x
  Char,   // a character: %c %C
  WStr,   // UTF-16 string: %s / %ls (wide forms), %S / %ls (ANSI forms)
  AStr,   // ANSI string: %hs, %S (wide forms), %s (ANSI forms)
  Ptr,    // %p
};

struct FmtArg {
  FmtKind kind;
  union {
    int64_t i;
    const WCHAR* ws;
    const char* as;
    const void* p;
  };
  FmtArg(int v) : kind(FmtKind::Int), i(v) {}
  FmtArg(unsigned v) : kind(FmtKind::Int), i(v) {}
  FmtArg(long v) : kind(FmtKind::Int64), i(v) {}
  FmtArg(unsigned long v) : kind(FmtKind::Int64), i(int64_t(v)) {}
  FmtArg(long long v) : kind(FmtKind::Int64), i(v) {}
  FmtArg(unsigned long long v) : kind(FmtKind::Int64), i(int64_t(v)) {}
  FmtArg(char16_t c) : kind(FmtKind::Char), i(c) {}
  FmtArg(char c) : kind(FmtKind::Char), i(static_cast<unsigned char>(c)) {}
  FmtArg(const WCHAR* s) : kind(FmtKind::WStr), ws(s) {}
  FmtArg(WCHAR* s) : kind(FmtKind::WStr), ws(s) {}
  FmtArg(const char* s) : kind(FmtKind::AStr), as(s) {}
  FmtArg(char* s) : kind(FmtKind::AStr), as(s) {}
  FmtArg(const void* q) : kind(FmtKind::Ptr), p(q) {}
  FmtArg(void* q) : kind(FmtKind::Ptr), p(q) {}
};

// Formats as wsprintfW into `out` of `cap` characters (at most 1,024 used),
// after checking that the format's conversions take exactly the given
// arguments, in kind and in number.  Answers the characters stored without
// the terminator, or -1 with an empty string when the format does not fit
// the arguments (or cap is 0, leaving `out` untouched).
int FormatChecked(WCHAR* out, size_t cap, const WCHAR* fmt, std::initializer_list<FmtArg> args);
int FormatChecked(WCHAR* out, size_t cap, const WCHAR* fmt, const FmtArg* args, size_t count);
int FormatCheckedA(char* out, size_t cap, const char* fmt, std::initializer_list<FmtArg> args);
int FormatCheckedA(char* out, size_t cap, const char* fmt, const FmtArg* args, size_t count);

}  // namespace vx
#endif
