/*
 * Formats text into a fixed buffer from a list of typed values instead of C varargs, so a format
 * from model data can never read an argument that was not passed. Fmt_Text walks the format once,
 * hands each unit to Out::Put, which enforces the capacity, and copies any conversion it has no
 * matching value for as plain text.
 */
#include "text_format/text_format.h"

#include <cstdio>
#include <initializer_list>

namespace {

struct Out {
  char16_t *buf;
  size_t cap;
  size_t n = 0;
  bool cut = false;
  void Put(char16_t c) {
    // Keeps one unit free for the terminator: a capacity of 6 takes 5 units, and each further one
    // only sets the cut mark.
    if (n + 1 < cap)
      buf[n++] = c;
    else
      cut = true;
  }
};

}  // namespace

size_t Fmt_Text(char16_t *out, size_t capacity, const char16_t *format, const TextFmtArg *args, size_t count) {
  if (!out || !capacity) return 0;
  Out o{out, capacity};
  size_t next = 0;
  for (const char16_t *p = format; p && *p;) {
    if (*p != u'%') {
      o.Put(*p++);
      continue;
    }
    if (p[1] == u'%') {
      o.Put(u'%');
      p += 2;
      continue;
    }
    // Parse one conversion: flags, width, size letter, type.
    const char16_t *start = p++;
    bool left = false, plus = false, zero = false, space = false;
    for (;; ++p) {
      if (*p == u'-') left = true;
      else if (*p == u'+') plus = true;
      else if (*p == u'0') zero = true;
      else if (*p == u' ') space = true;
      else break;
    }
    int width = 0;
    while (*p >= u'0' && *p <= u'9') {
      // Stops growing at four digits, so a long run of digits cannot overflow: 999999 is read as
      // 9999 and then capped to 64.
      if (width < 1000) width = width * 10 + (*p - u'0');
      ++p;
    }
    if (width > 64) width = 64;
    // The size letter is skipped without effect; numbers are printed as 32-bit values.
    if (*p == u'l' || *p == u'h') ++p;
    char16_t type = *p;
    bool numeric = type == u'd' || type == u'i' || type == u'u';
    bool text = type == u's';
    // The value is not used up here and waits for the next conversion of its kind. At the end of
    // the format type is 0, and end stays on the terminator so that the loop stops there.
    if ((!numeric && !text) || next >= count || args[next].isText != text) {
      // Not a conversion this caller fills: copy it as it stands.
      const char16_t *end = type ? p + 1 : p;
      for (const char16_t *q = start; q < end; ++q) o.Put(*q);
      p = end;
      continue;
    }
    ++p;
    const TextFmtArg &a = args[next++];
    char16_t body[96];
    size_t len = 0;
    if (text) {
      const char16_t *t = a.text ? a.text : u"";
      size_t tl = 0;
      while (t[tl]) ++tl;
      int pad = width > static_cast<int>(tl) ? width - static_cast<int>(tl) : 0;
      if (!left)
        for (int i = 0; i < pad; ++i) o.Put(u' ');
      for (size_t i = 0; i < tl; ++i) o.Put(t[i]);
      if (left)
        for (int i = 0; i < pad; ++i) o.Put(u' ');
      continue;
    }
    char digits[32];
    if (type == u'u')
      std::snprintf(digits, sizeof digits, "%u", static_cast<uint32_t>(a.number));
    else
      std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(a.number));
    const char *d = digits;
    char sign = 0;
    // The sign is split from the digits so that zeros can go between them: %05d with -4 has used =
    // 2 and pad = 3 and gives "-0004".
    if (*d == '-') sign = *d++;
    else if (type != u'u' && plus) sign = '+';
    else if (type != u'u' && space) sign = ' ';
    for (; *d; ++d) body[len++] = static_cast<char16_t>(*d);
    int used = static_cast<int>(len) + (sign ? 1 : 0);
    int pad = width > used ? width - used : 0;
    if (!left && !zero)
      for (int i = 0; i < pad; ++i) o.Put(u' ');
    if (sign) o.Put(static_cast<char16_t>(sign));
    if (!left && zero)
      for (int i = 0; i < pad; ++i) o.Put(u'0');
    for (size_t i = 0; i < len; ++i) o.Put(body[i]);
    // Left alignment wins over the zero flag, as zeros behind the digits would change the number.
    if (left)
      for (int i = 0; i < pad; ++i) o.Put(u' ');
  }
  // A text cut short never ends in half of a surrogate pair.
  if (o.cut && o.n && out[o.n - 1] >= 0xD800 && out[o.n - 1] <= 0xDBFF) --o.n;
  // Put never lets n pass capacity - 1, so this stays inside the buffer; with a capacity of 1 the
  // result is the empty string.
  out[o.n] = 0;
  return o.n;
}
