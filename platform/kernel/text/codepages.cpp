// Code page conversions.  Single- and double-byte code pages are tables
// built once from the C library's iconv, except the Western code page 1252
// that every print meets, whose table is written out here; UTF-8 is decoded
// here so that invalid input is found exactly where Windows finds it.
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "errhandlingapi.h"
#include "../kernel_internal.h"
#include "vx/text.h"
#include "winerror.h"
#include "winnls.h"

namespace vx::kernel {
namespace {

constexpr uint16_t kNoChar = 0xFFFF;  // in both directions: not mapped

struct Table {
  UINT cp = 0;
  bool lead[256] = {};
  char16_t single[256];        // kNoChar: undefined byte (or a lead byte)
  std::vector<char16_t> pair;  // [lead << 8 | trail], kNoChar when undefined
  // The encoder.  A double-byte code page: [unit] -> byte (<= 0xFF) or
  // lead << 8 | trail, kNoChar when not mapped.  A single-byte one keeps
  // only its decoder turned round: the bytes of units below 0x100 by unit,
  // the others sorted by unit.
  std::vector<uint16_t> back;
  uint16_t back_low[256];
  std::vector<std::pair<char16_t, uint8_t>> back_high;
  char16_t unicode_default = u'?';

  uint16_t Encode(char16_t c) const {
    if (!back.empty()) return back[c];
    if (c < 0x100) return back_low[c];
    auto it = std::lower_bound(back_high.begin(), back_high.end(), std::pair<char16_t, uint8_t>(c, 0));
    return it != back_high.end() && it->first == c ? it->second : kNoChar;
  }
};

// Code page 1252 is Latin-1 but for 0x80-0x9F; the five bytes it leaves
// undefined there pass through as C1 controls.
constexpr char16_t k1252From80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Converts `in` with an open descriptor; false when iconv refuses it.
bool Run(iconv_t cd, const char* in, size_t n, char* out, size_t cap, size_t* produced, int* err) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in);
  char* op = out;
  size_t il = n, ol = cap;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  *produced = cap - ol;
  *err = r == size_t(-1) ? errno : 0;
  return r != size_t(-1) && il == 0;
}

// The decoder of a code page from iconv, with the encoder of a double-byte
// one; nullptr when iconv does not know the code page.
std::unique_ptr<Table> FromIconv(UINT cp) {
  std::string name = "CP" + std::to_string(cp);
  iconv_t dec = iconv_open("UTF-16LE", name.c_str());
  if (dec == iconv_t(-1)) return nullptr;
  iconv_t enc = iconv_open(name.c_str(), "UTF-16LE");
  if (enc == iconv_t(-1)) {
    iconv_close(dec);
    return nullptr;
  }
  auto t = std::make_unique<Table>();
  t->cp = cp;
  if (cp == 932) t->unicode_default = u'\u30FB';
  char out[16];
  size_t got;
  int err;
  bool dbcs = false;
  for (int b = 0; b < 256; ++b) {
    char in = char(b);
    t->single[b] = kNoChar;
    if (Run(dec, &in, 1, out, sizeof out, &got, &err) && got == 2) {
      t->single[b] = char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
    } else if (err == EINVAL) {
      t->lead[b] = true;  // incomplete: the first byte of a pair
      dbcs = true;
    } else if (cp == 1252 && b >= 0x80 && b < 0xA0) {
      t->single[b] = char16_t(b);  // the five undefined bytes pass through as C1 controls
    }
  }
  if (dbcs) {
    t->pair.assign(0x10000, kNoChar);
    for (int b = 0; b < 256; ++b) {
      if (!t->lead[b]) continue;
      for (int tr = 0x20; tr < 256; ++tr) {
        char in[2] = {char(b), char(tr)};
        if (Run(dec, in, 2, out, sizeof out, &got, &err) && got == 2)
          t->pair[(b << 8) | tr] = char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
      }
    }
  }
  // A single-byte code page encodes exactly what it decodes: its table
  // turned round (in Build) is the whole encoder, without asking iconv of
  // every code unit.
  if (dbcs) t->back.assign(0x10000, kNoChar);
  for (uint32_t u = 0; dbcs && u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    char in[2] = {char(u & 0xFF), char(u >> 8)};
    if (!Run(enc, in, 2, out, sizeof out, &got, &err)) continue;
    if (got == 1)
      t->back[u] = uint8_t(out[0]);
    else if (got == 2 && t->lead[uint8_t(out[0])])
      t->back[u] = uint16_t((uint8_t(out[0]) << 8) | uint8_t(out[1]));
  }
  iconv_close(dec);
  iconv_close(enc);
  return t;
}

std::unique_ptr<Table> Builtin1252() {
  auto t = std::make_unique<Table>();
  t->cp = 1252;
  for (int b = 0; b < 256; ++b) t->single[b] = b >= 0x80 && b < 0xA0 ? k1252From80[b - 0x80] : char16_t(b);
  return t;
}

std::unique_ptr<Table> Build(UINT cp) {
  auto t = cp == 1252 ? Builtin1252() : FromIconv(cp);
  if (!t) return nullptr;
  // Every decoded byte encodes back to itself where iconv had no answer
  // (the first of two bytes that decode alike).
  if (!t->back.empty()) {
    for (int b = 0; b < 256; ++b)
      if (t->single[b] != kNoChar && t->back[t->single[b]] == kNoChar) t->back[t->single[b]] = uint16_t(b);
    return t;
  }
  std::fill(std::begin(t->back_low), std::end(t->back_low), kNoChar);
  for (int b = 0; b < 256; ++b) {
    char16_t c = t->single[b];
    if (c == kNoChar) continue;
    if (c < 0x100) {
      if (t->back_low[c] == kNoChar) t->back_low[c] = uint16_t(b);
    } else {
      t->back_high.emplace_back(c, uint8_t(b));
    }
  }
  // Sorted by unit, the first byte first among equal units.
  std::stable_sort(t->back_high.begin(), t->back_high.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  t->back_high.erase(std::unique(t->back_high.begin(), t->back_high.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     t->back_high.end());
  return t;
}

const Table* TableFor(UINT cp) {
  static std::mutex mu;
  static auto* tables = new std::map<UINT, std::unique_ptr<Table>>;
  std::lock_guard lk(mu);
  auto it = tables->find(cp);
  if (it == tables->end()) it = tables->emplace(cp, Build(cp)).first;
  return it->second.get();
}

// One decoded UTF-8 step: the code point, or -1 for an invalid maximal
// subpart; `len` is what it consumed.
int32_t DecodeUtf8(const uint8_t* s, size_t n, size_t* len) {
  uint8_t b = s[0];
  *len = 1;
  if (b < 0x80) return b;
  int need;
  uint8_t lo = 0x80, hi = 0xBF;
  int32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2, cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3, cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    if (size_t(k) >= n || s[k] < lo || s[k] > hi) {
      *len = size_t(k);
      return -1;
    }
    cp = (cp << 6) | (s[k] & 0x3F);
    lo = 0x80, hi = 0xBF;
  }
  *len = size_t(need) + 1;
  return cp;
}

void PutUtf16(std::u16string& out, int32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  } else {
    out += char16_t(cp);
  }
}

// Decodes with a code page; false when MB_ERR_INVALID_CHARS meets invalid input.
bool Decode(UINT cp, const Table* t, std::string_view in, bool strict, std::u16string* out) {
  const auto* s = reinterpret_cast<const uint8_t*>(in.data());
  size_t n = in.size();
  out->reserve(n);
  if (cp == CP_UTF8) {
    for (size_t i = 0; i < n;) {
      size_t len;
      int32_t c = DecodeUtf8(s + i, n - i, &len);
      if (c < 0) {
        if (strict) return false;
        c = 0xFFFD;
      }
      PutUtf16(*out, c);
      i += len;
    }
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = s[i];
    if (t->lead[b]) {
      char16_t c = (i + 1 < n) ? t->pair[(b << 8) | s[i + 1]] : char16_t(kNoChar);
      if (c != kNoChar) {
        *out += c;
        ++i;
        continue;
      }
      if (strict) return false;
      *out += t->unicode_default;
      // A trail byte that cannot follow is read again on its own.
      if (i + 1 < n && s[i + 1] >= 0x40 && s[i + 1] != 0x7F) ++i;
      continue;
    }
    char16_t c = t->single[b];
    if (c == kNoChar) {
      if (strict) return false;
      c = t->unicode_default;
    }
    *out += c;
  }
  return true;
}

// Encodes with a code page; false when WC_ERR_INVALID_CHARS meets an unpaired
// surrogate.
bool Encode(UINT cp, const Table* t, std::u16string_view in, bool strict, const std::string& dflt, bool* used,
            std::string* out) {
  out->reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char16_t c = in[i];
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF;
    bool lone = !pair && c >= 0xD800 && c <= 0xDFFF;
    if (cp == CP_UTF8) {
      int32_t u = c;
      if (pair) {
        u = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        ++i;
      } else if (lone) {
        if (strict) return false;
        u = 0xFFFD;
      }
      if (u < 0x80) {
        *out += char(u);
      } else if (u < 0x800) {
        *out += char(0xC0 | (u >> 6));
        *out += char(0x80 | (u & 0x3F));
      } else if (u < 0x10000) {
        *out += char(0xE0 | (u >> 12));
        *out += char(0x80 | ((u >> 6) & 0x3F));
        *out += char(0x80 | (u & 0x3F));
      } else {
        *out += char(0xF0 | (u >> 18));
        *out += char(0x80 | ((u >> 12) & 0x3F));
        *out += char(0x80 | ((u >> 6) & 0x3F));
        *out += char(0x80 | (u & 0x3F));
      }
      continue;
    }
    uint16_t m = (pair || lone) ? kNoChar : t->Encode(c);
    if (pair) ++i;
    if (m == kNoChar) {
      *out += dflt;
      *used = true;
    } else if (m > 0xFF) {
      *out += char(m >> 8);
      *out += char(m & 0xFF);
    } else {
      *out += char(m);
    }
  }
  return true;
}

// The table of a code page, or nullptr (ERROR_INVALID_PARAMETER) when it is
// not known.  UTF-8 needs none.
bool Lookup(UINT* cp, const Table** t) {
  *cp = ConcreteCodePage(*cp);
  *t = nullptr;
  if (*cp == CP_UTF8) return true;
  if (*cp == CP_UTF7 || *cp == CP_SYMBOL) return false;
  *t = TableFor(*cp);
  return *t != nullptr;
}

}  // namespace

UINT ConcreteCodePage(UINT cp) {
  switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return AnsiCodePage();
    case CP_OEMCP:
      return OemCodePage();
    case CP_MACCP:
      return 10000;
    default:
      return cp;
  }
}

std::string NarrowFrom(std::u16string_view s, UINT cp) {
  const Table* t;
  std::string out;
  bool used = false;
  if (!Lookup(&cp, &t)) cp = CP_UTF8;
  Encode(cp, t, s, false, "?", &used, &out);
  return out;
}

std::u16string WideFrom(std::string_view s, UINT cp) {
  const Table* t;
  std::u16string out;
  if (!Lookup(&cp, &t)) cp = CP_UTF8;
  Decode(cp, t, s, false, &out);
  return out;
}

}  // namespace vx::kernel

extern "C" int WINAPI MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR src, int cb, LPWSTR dst, int cch) {
  if (!src || cb == 0 || cch < 0 || (cch > 0 && !dst) ||
      (dst && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const vx::kernel::Table* t;
  if (!vx::kernel::Lookup(&cp, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD allowed = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS
                                : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
  if ((flags & ~allowed) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = cb < 0 ? strlen(src) + 1 : size_t(cb);
  std::u16string out;
  if (!vx::kernel::Decode(cp, t, std::string_view(src, n), (flags & MB_ERR_INVALID_CHARS) != 0, &out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (cch == 0) return int(out.size());
  size_t fit = std::min(out.size(), size_t(cch));
  std::copy(out.begin(), out.begin() + fit, dst);
  if (fit < out.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return int(out.size());
}

extern "C" int WINAPI WideCharToMultiByte(UINT cp, DWORD flags, LPCWSTR src, int cch, LPSTR dst, int cb,
                                          LPCSTR default_char, LPBOOL used_default) {
  if (!src || cch == 0 || cb < 0 || (cb > 0 && !dst) ||
      (dst && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const vx::kernel::Table* t;
  if (!vx::kernel::Lookup(&cp, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8) {
    if (default_char || used_default) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (flags & ~DWORD(WC_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
  } else if (flags & ~DWORD(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::string dflt = "?";
  if (default_char && *default_char) {
    dflt.assign(1, default_char[0]);
    if (t && t->lead[uint8_t(default_char[0])] && default_char[1]) dflt += default_char[1];
  }
  size_t n = cch < 0 ? vx::WLen(src) + 1 : size_t(cch);
  std::string out;
  bool used = false;
  if (!vx::kernel::Encode(cp, t, std::u16string_view(src, n), (flags & WC_ERR_INVALID_CHARS) != 0, dflt, &used,
                          &out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (used_default) *used_default = used ? TRUE : FALSE;
  if (cb == 0) return int(out.size());
  size_t fit = std::min(out.size(), size_t(cb));
  memcpy(dst, out.data(), fit);
  if (fit < out.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return int(out.size());
}

extern "C" BOOL WINAPI IsDBCSLeadByteEx(UINT cp, BYTE b) {
  const vx::kernel::Table* t;
  if (!vx::kernel::Lookup(&cp, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return t && t->lead[b] ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }

extern "C" BOOL WINAPI IsValidCodePage(UINT cp) {
  if (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_MACCP) return FALSE;
  const vx::kernel::Table* t;
  return vx::kernel::Lookup(&cp, &t) ? TRUE : FALSE;
}

namespace vx {
std::u16string FromAnsi(std::string_view s) { return kernel::WideFrom(s, CP_ACP); }
std::string ToAnsi(std::u16string_view s) { return kernel::NarrowFrom(s, CP_ACP); }

size_t CopyAnsiCut(std::u16string_view s, char* out, size_t cap) {
  if (!out || cap == 0) return 0;
  std::string kept = ToAnsi(s);
  if (kept.size() > cap - 1) {
    // Whole characters only: convert one at a time up to the room.
    kept.clear();
    for (size_t i = 0; i < s.size();) {
      size_t len = (i + 1 < s.size() && s[i] >= 0xD800 && s[i] < 0xDC00) ? 2 : 1;
      std::string piece = ToAnsi(s.substr(i, len));
      if (kept.size() + piece.size() > cap - 1) break;
      kept += piece;
      i += len;
    }
  }
  memcpy(out, kept.data(), kept.size());
  out[kept.size()] = 0;
  return kept.size();
}
}  // namespace vx

// The ANSI form of the locale call: its text in the ANSI code page.
extern "C" int WINAPI GetLocaleInfoA(LCID lcid, LCTYPE type, LPSTR buf, int cap) {
  WCHAR wide[128];
  int n = GetLocaleInfoW(lcid, type, wide, 128);
  if (n == 0) return 0;
  if (type & LOCALE_RETURN_NUMBER) {
    if (cap == 0) return int(sizeof(DWORD));
    if (cap < int(sizeof(DWORD)) || !buf) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    memcpy(buf, wide, sizeof(DWORD));
    return int(sizeof(DWORD));
  }
  std::string narrow = vx::kernel::NarrowFrom(std::u16string_view(wide, size_t(n - 1)), CP_ACP);
  int need = int(narrow.size() + 1);
  if (cap == 0) return need;
  if (cap < need || !buf) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(buf, narrow.c_str(), narrow.size() + 1);
  return need;
}
