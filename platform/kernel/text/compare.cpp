// Text compares, case mapping and the lstr* helpers.
#include <algorithm>
#include <cstring>
#include <string>

#include "errhandlingapi.h"
#include "../kernel_internal.h"
#include "vx/text.h"
#include "winerror.h"
#include "winnls.h"

namespace {

using vx::kernel::LowerUnit;
using vx::kernel::UpperUnit;

// The base letter of an accented Latin-1 or Latin Extended-A letter (upper
// case), or 0 when it has none.
char16_t BaseLetter(char16_t c) {
  static const char kLatin1[] =  // U+00C0 .. U+00FF; '0': none
      "AAAAAA0CEEEEIIII"
      "DNOOOOO0OUUUUY00"
      "AAAAAA0CEEEEIIII"
      "DNOOOOO0OUUUUY0Y";
  static const char kExtA[] =  // U+0100 .. U+017F
      "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIII00JJKK0LLLLLLLLLLNNNNNNN00OOOOOO00RRRRRRSSSSSSSSTTTTTT"
      "UUUUUUUUUUUUWWYYYZZZZZZS";
  // 64 and 128 letters plus the terminator: a letter dropped from either table would shift the
  // base of every later character.
  static_assert(sizeof(kLatin1) == 65 && sizeof(kExtA) == 129);
  char b = 0;
  if (c >= 0xC0 && c <= 0xFF) b = kLatin1[c - 0xC0];
  if (c >= 0x100 && c <= 0x17F) b = kExtA[c - 0x100];
  return b && b != '0' ? char16_t(b) : 0;
}

// The numeric order is the sort order, because KeyOf writes the value into the primary key ahead
// of the letter.
enum Kind { kIgnorable, kSymbol, kDigit, kLetter };

// With string_sort, hyphens and apostrophes are no longer ignorable and fall through to the symbol
// or letter tests.
Kind KindOf(char16_t c, bool string_sort) {
  if (!string_sort && (c == u'-' || c == u'\'' || c == 0x2010 || c == 0x2011 || c == 0xAD)) return kIgnorable;
  if (c >= u'0' && c <= u'9') return kDigit;
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return kLetter;
  if (c < 0x80) return kSymbol;
  // Beyond ASCII a character counts as a letter when it has two cases, is the sharp s (0xDF), or
  // lies at 0x3040 or above; the rest are symbols.
  return UpperUnit(c) != LowerUnit(c) || c == 0xDF || c >= 0x3040 ? kLetter : kSymbol;
}

// Sort key in four levels, compared in the order of the fields; a later level matters only when
// the earlier ones tie.
struct Key {
  std::u16string primary;    // kind and base letter
  std::u16string accents;    // the character itself where it differs from its base
  std::u16string cases;      // 1 lower / 2 upper per letter
  std::u16string ignorable;  // hyphens and apostrophes, with their places
};

// Each character that is kept adds two units to primary and one each to accents and cases, so
// equal primaries imply that the other two line up character by character.
Key KeyOf(std::u16string_view s, DWORD flags) {
  Key k;
  bool string_sort = flags & SORT_STRINGSORT;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // Fullwidth forms move to their ASCII twins: 0xFF21 becomes 0x41, 'A'.
    if ((flags & NORM_IGNOREWIDTH) && c >= 0xFF01 && c <= 0xFF5E) c = char16_t(c - 0xFF01 + 0x21);
    // Katakana move down to hiragana: 0x30A2 becomes 0x3042.
    if ((flags & NORM_IGNOREKANATYPE) && c >= 0x30A1 && c <= 0x30F6) c = char16_t(c - 0x60);
    Kind kind = KindOf(c, string_sort);
    if (kind == kIgnorable) {
      k.ignorable += c;
      // The index tells apart words with the same mark in different places: "co-op" stores '-' and
      // 2.
      k.ignorable += char16_t(i);
      continue;
    }
    if (kind == kSymbol && (flags & NORM_IGNORESYMBOLS)) continue;
    char16_t up = UpperUnit(c);
    char16_t base = BaseLetter(up);
    // Symbols sort before digits, digits before letters.
    k.primary += char16_t(kind);
    // For U+00E9 the primary gets 'E' and accents gets U+00C9; a plain 'e' gives the same primary
    // with accent 0, so it sorts first only when the letters tie.
    k.primary += base ? base : up;
    k.accents += base ? up : char16_t(0);
    // Lower case sorts before upper; a letter without case counts as lower, and symbols and digits
    // get 0.
    k.cases += kind == kLetter ? (up == c && LowerUnit(c) != c ? u'\2' : u'\1') : u'\0';
  }
  return k;
}

// An accent anywhere outweighs case everywhere, since the whole accent string is compared first.
// Ignorable marks are compared last and whatever the flags, so "coop" sorts just before "co-op"
// and the two are never equal under the default word sort.
int Compare(std::u16string_view a, std::u16string_view b, DWORD flags) {
  // The linguistic flags act as plain synonyms here; folding them in first lets the tests below
  // look at one flag each.
  if (flags & (LINGUISTIC_IGNORECASE)) flags |= NORM_IGNORECASE;
  if (flags & (LINGUISTIC_IGNOREDIACRITIC)) flags |= NORM_IGNORENONSPACE;
  Key x = KeyOf(a, flags), y = KeyOf(b, flags);
  if (int c = x.primary.compare(y.primary)) return c < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  if (!(flags & NORM_IGNORENONSPACE))
    if (int c = x.accents.compare(y.accents)) return c < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  if (!(flags & NORM_IGNORECASE))
    if (int c = x.cases.compare(y.cases)) return c < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  if (int c = x.ignorable.compare(y.ignorable)) return c < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  return CSTR_EQUAL;
}

constexpr DWORD kCompareFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | SORT_DIGITSASNUMBERS |
                                LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC | SORT_STRINGSORT |
                                NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | NORM_LINGUISTIC_CASING;

}  // namespace

// Returns one of the CSTR_ values, with 0 kept for failure. A length of -1 means the string ends
// at its terminator; an explicit length may be 0 or span embedded zeros. The locale is ignored, so
// the order is the same for every caller.
extern "C" int WINAPI CompareStringW(LCID, DWORD flags, PCWSTR s1, int n1, PCWSTR s2, int n2) {
  if (!s1 || !s2 || n1 < -1 || n2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & ~kCompareFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::u16string_view a = n1 < 0 ? vx::WView(s1) : std::u16string_view(s1, size_t(n1));
  std::u16string_view b = n2 < 0 ? vx::WView(s2) : std::u16string_view(s2, size_t(n2));
  return Compare(a, b, flags);
}

// Lengths have to be validated before the conversion, which uses them; the flags are left to
// CompareStringW. Passing explicit sizes on keeps embedded zeros part of the compare.
extern "C" int WINAPI CompareStringA(LCID lcid, DWORD flags, PCSTR s1, int n1, PCSTR s2, int n2) {
  if (!s1 || !s2 || n1 < -1 || n2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string a = vx::kernel::WideFrom(n1 < 0 ? std::string_view(s1) : std::string_view(s1, size_t(n1)), CP_ACP);
  std::u16string b = vx::kernel::WideFrom(n2 < 0 ? std::string_view(s2) : std::string_view(s2, size_t(n2)), CP_ACP);
  return CompareStringW(lcid, flags, a.c_str(), int(a.size()), b.c_str(), int(b.size()));
}

extern "C" int WINAPI lstrlenW(LPCWSTR s) { return int(vx::WLen(s)); }
extern "C" int WINAPI lstrlenA(LPCSTR s) { return s ? int(strlen(s)) : 0; }

// The n + 1 units include the terminator; the caller must provide that much room, as no capacity
// is passed.
extern "C" LPWSTR WINAPI lstrcpyW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  size_t n = vx::WLen(s);
  std::copy(s, s + n + 1, d);
  return d;
}
extern "C" LPSTR WINAPI lstrcpyA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return strcpy(d, s);
}

// max counts the terminator: copying "Paper" with max 4 leaves "Pap". A null source gives an empty
// string, and a max of 0 or less leaves d untouched.
extern "C" LPWSTR WINAPI lstrcpynW(LPWSTR d, LPCWSTR s, int max) {
  if (!d || max <= 0) return d;
  int i = 0;
  if (s)
    for (; i < max - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}
extern "C" LPSTR WINAPI lstrcpynA(LPSTR d, LPCSTR s, int max) {
  if (!d || max <= 0) return d;
  int i = 0;
  if (s)
    for (; i < max - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}

// The copy starts on the old terminator of d. Its return value points into the middle of the text,
// so d is returned instead.
extern "C" LPWSTR WINAPI lstrcatW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  lstrcpyW(d + vx::WLen(d), s);
  return d;
}
extern "C" LPSTR WINAPI lstrcatA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return strcat(d, s);
}

// Null sorts before any string and equals another null. Subtracting 2 turns the CSTR_ results 1,
// 2, 3 into -1, 0, 1; the failure value 0 cannot arise, because the pointers, lengths and flags
// passed here are all valid.
extern "C" int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return !a && !b ? 0 : (!a ? -1 : 1);
  return CompareStringW(LOCALE_USER_DEFAULT, 0, a, -1, b, -1) - 2;
}
// Only case is ignored; accents and hyphens still make strings differ.
extern "C" int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return !a && !b ? 0 : (!a ? -1 : 1);
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) - 2;
}
extern "C" int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return !a && !b ? 0 : (!a ? -1 : 1);
  return CompareStringA(LOCALE_USER_DEFAULT, 0, a, -1, b, -1) - 2;
}
extern "C" int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return !a && !b ? 0 : (!a ? -1 : 1);
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) - 2;
}

namespace {
// Serves both forms of CharUpperW and CharLowerW: a string changed in place, or a single character
// passed in the pointer itself.
template <char16_t (*Map)(char16_t)>
LPWSTR MapChars(LPWSTR s) {
  auto v = reinterpret_cast<uintptr_t>(s);
  // A value that fits in 16 bits is a character, not an address, and must not be dereferenced:
  // 0x61 comes back from CharUpperW as 0x41.
  if (v >> 16 == 0) return reinterpret_cast<LPWSTR>(uintptr_t(Map(char16_t(v))));
  for (WCHAR* p = s; *p; ++p) *p = Map(*p);
  return s;
}
}  // namespace

extern "C" LPWSTR WINAPI CharUpperW(LPWSTR s) { return MapChars<UpperUnit>(s); }
extern "C" LPWSTR WINAPI CharLowerW(LPWSTR s) { return MapChars<LowerUnit>(s); }
// Works by count, not terminator: a zero unit inside the buffer does not stop it.
extern "C" DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD n) {
  if (!s) return 0;
  for (DWORD i = 0; i < n; ++i) s[i] = UpperUnit(s[i]);
  return n;
}
extern "C" DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD n) {
  if (!s) return 0;
  for (DWORD i = 0; i < n; ++i) s[i] = LowerUnit(s[i]);
  return n;
}

// Compares raw code units without the sort keys, so 'a' (0x61) comes after 'B' (0x42), where
// CompareStringW puts it before.
extern "C" int WINAPI CompareStringOrdinal(LPCWSTR s1, int n1, LPCWSTR s2, int n2, BOOL ignoreCase) {
  if (!s1 || !s2 || n1 < -1 || n2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Copies, because the upper-casing below works in place and the caller's strings are const.
  std::u16string a(n1 < 0 ? vx::WView(s1) : std::u16string_view(s1, size_t(n1)));
  std::u16string b(n2 < 0 ? vx::WView(s2) : std::u16string_view(s2, size_t(n2)));
  if (ignoreCase) {
    CharUpperBuffW(a.data(), DWORD(a.size()));
    CharUpperBuffW(b.data(), DWORD(b.size()));
  }
  const int c = a.compare(b);
  return c < 0 ? CSTR_LESS_THAN : c > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}
