/*
 * Converts typed decimal text to scaled 32-bit integers and back without floating point, so at two
 * places "8.5" parses to 850 and 850 is written as "8.50".
 */
#include "paper/user_paper_units.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace userpaper {

int32_t ParseFixed(const WCHAR *text, int places) {
  if (!text) return 0;
  size_t i = 0;
  while (text[i] == u' ' || text[i] == u'\t') ++i;
  bool negative = false;
  if (text[i] == u'-' || text[i] == u'+') negative = text[i++] == u'-';
  int64_t value = 0;
  // Capping at every step keeps the later multiplications by ten far from the 64-bit limit,
  // however many digits are typed.
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i) value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
  int taken = 0;
  if (text[i] == u'.') {
    ++i;
    for (; taken < places && text[i] >= u'0' && text[i] <= u'9'; ++i, ++taken) value = value * 10 + (text[i] - u'0');
  }
  for (; taken < places; ++taken) value *= 10;
  value = std::min<int64_t>(value, INT32_MAX);
  return static_cast<int32_t>(negative ? -value : value);
}

void FormatFixed(int32_t value, int places, WCHAR *out, size_t capacity) {
  if (!out || capacity == 0) return;
  char text[64];
  // Widened first, because negating INT32_MIN would overflow in 32 bits.
  const int64_t v = value;
  const int64_t a = v < 0 ? -v : v;
  if (places <= 0) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  } else {
    places = std::min(places, 3);
    int64_t scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", v < 0 ? "-" : "", static_cast<long long>(a / scale), places,
                  static_cast<long long>(a % scale));
  }
  size_t n = 0;
  // Stops one short of capacity so that the terminator fits.
  for (; text[n] && n + 1 < capacity; ++n) out[n] = static_cast<WCHAR>(text[n]);
  out[n] = 0;
}

}  // namespace userpaper
