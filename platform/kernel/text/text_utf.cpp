/*
 * Converts between UTF-16 and UTF-8, compares text without regard to ASCII case and copies wide
 * results into callers' buffers. The conversions do not fail: a piece they cannot decode becomes
 * U+FFFD and the rest goes on. Case folding touches A to Z alone, so it does not depend on the
 * locale settings. The functions share no state and can be called in any order.
 */
#include <algorithm>

#include "../kernel_internal.h"
#include "vx/text.h"

namespace vx {

// A null string counts as empty.
size_t WLen(const WCHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// The view borrows the caller's characters and is valid as long as they are.
std::u16string_view WView(const WCHAR* s) { return s ? std::u16string_view(s, WLen(s)) : std::u16string_view(); }

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = s[i];
    char32_t c;
    size_t need;
    if (b < 0x80) {
      c = b, need = 0;
    } else if ((b & 0xE0) == 0xC0) {
      // The lead byte gives its low bits to c, and need is the number of continuation bytes to
      // follow, each adding six bits.
      c = b & 0x1F, need = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, need = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, need = 3;
    } else {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k <= need; ++k) {
      // Also catches a sequence cut off by the end of the input.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\xFFFD';
      // Skips a single byte, so what follows a broken lead is read afresh: E3 41 gives U+FFFD and
      // then A.
      ++i;
      continue;
    }
    i += need + 1;
    if (c >= 0x10000) {
      // Splits into surrogates: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower
      // bits 0x200 give DE00.
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

std::u16string FoldAscii(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = FoldAscii(c);
  return out;
}

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace vx

namespace vx::kernel {

// The result has two meanings: the length without the terminator when copied, or the size needed
// with it when buf is null or too small. For "abc" a cap of 4 returns 3 and a cap of 3 returns 4
// with nothing written.
DWORD CopyOutW(std::u16string_view s, WCHAR* buf, DWORD cap) {
  if (!buf || cap < s.size() + 1) return DWORD(s.size() + 1);
  std::copy(s.begin(), s.end(), buf);
  buf[s.size()] = 0;
  return DWORD(s.size());
}

}  // namespace vx::kernel
