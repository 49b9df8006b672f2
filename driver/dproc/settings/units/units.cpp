/*
 * Integer scaling, fixed-point text and character-set helpers; no state is kept between calls. The
 * named conversions hand a factor and a divisor to one of three multiply-and-divide functions,
 * which compute in 64 bits and saturate through Clamp. The zoom percentage goes through WinMulDiv
 * instead, which answers -1 where those three would saturate or answer 0. The fixed-point texts
 * share one formatter and one parser, told apart by the scale or the number of decimals.
 */
#include "units/units.h"

#include <cstdio>
#include <cstring>

#include "stringapiset.h"
#include "winnls.h"

#include "strformat.h"

namespace {

int32_t Clamp(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Accumulates decimal digits without passing the 32-bit range.
int64_t AddDigit(int64_t value, int digit) {
  // Sticks at 2147483648, one past INT32_MAX, so that "-2147483648" still parses exactly while the
  // same digits without the sign are brought down to INT32_MAX by Clamp.
  const int64_t next = value * 10 + digit;
  return next > int64_t{INT32_MAX} + 1 ? int64_t{INT32_MAX} + 1 : next;
}

int32_t ParseFixed(const WCHAR *text, int places) {
  if (!text) return 0;
  size_t i = 0;
  while (text[i] == u' ') ++i;
  int sign = 1;
  if (text[i] == u'-') sign = -1, ++i;
  else if (text[i] == u'+') ++i;
  int64_t whole = 0;
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i) whole = AddDigit(whole, text[i] - u'0');
  int64_t fraction = 0;
  if (text[i] == u'.') {
    ++i;
    for (int p = 0; p < places; ++p) {
      fraction *= 10;
      if (text[i] >= u'0' && text[i] <= u'9') fraction += text[i] - u'0';
      // The index halts at the terminator, so missing decimals become zeros: "12.5" with two
      // places gives 5, then 50, and the result 1250.
      if (text[i]) ++i;
    }
  } else {
    for (int p = 0; p < places; ++p) fraction *= 10;
  }
  int64_t scale = 1;
  for (int p = 0; p < places; ++p) scale *= 10;
  // The sign multiplies the sum because a whole part of 0 could not carry it: "-0.25" with two
  // places gives -25.
  return Clamp(sign * (whole * scale + fraction));
}

void FormatFixed(int32_t value, int32_t scale, const WCHAR *positive, const WCHAR *negative, WCHAR *dest,
                 size_t capacity) {
  if (!dest || capacity == 0) return;
  // Widened before the negation, since the magnitude of INT32_MIN does not fit 32 bits. The minus
  // sign comes from the chosen pattern: -25 at scale 100 splits into 0 and 25, which alone would
  // lose it.
  const int64_t magnitude = value < 0 ? -int64_t{value} : value;
  WCHAR text[36];
  vx::FormatChecked(text, 36, value < 0 ? negative : positive,
                    {static_cast<long long>(magnitude / scale), static_cast<int>(magnitude % scale)});
  size_t n = 0;
  for (; n + 1 < capacity && text[n]; ++n) dest[n] = text[n];
  dest[n] = 0;
}

// MulDiv of Windows: 64-bit product, halves away from zero, -1 for a zero
// divisor or a result beyond 32 bits.
int32_t WinMulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = int64_t{a} * b;
  int64_t q = p / c;
  const int64_t r = p % c;
  // The quotient is truncated, so a remainder of at least half the divisor moves it one step
  // outward: 5/2 goes from 2 to 3, and -5/2 from -2 to -3.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -int64_t{c} : c)) q += (p < 0) != (c < 0) ? -1 : 1;
  return q > INT32_MAX || q < INT32_MIN ? -1 : static_cast<int32_t>(q);
}

}  // namespace

// Half the divisor is added whatever the sign: with a divisor of 10, 5 gives 1 and 4 gives 0, but
// -5 gives 0 and -15 gives -1.
int32_t Unit_MulDivRound(int32_t a, int32_t b, int32_t c) {
  return c ? Clamp((int64_t{a} * b + c / 2) / c) : 0;
}
int32_t Unit_MulDivTrunc(int32_t a, int32_t b, int32_t c) { return c ? Clamp(int64_t{a} * b / c) : 0; }
// Adding c - 1 lifts any positive remainder to the next whole number: with a divisor of 10, 11
// gives 2 and 10 stays 1.
int32_t Unit_MulDivCeil(int32_t a, int32_t b, int32_t c) {
  return c ? Clamp((int64_t{a} * b + c - 1) / c) : 0;
}

int32_t Unit_Div100Round(int32_t v) { return Unit_MulDivRound(v, 1, 100); }
int32_t Unit_Div10Round(int32_t v) { return Unit_MulDivRound(v, 1, 10); }
int32_t Unit_Div10Ceil(int32_t v) { return Unit_MulDivCeil(v, 1, 10); }
int32_t Unit_Div10(int32_t v) { return Unit_MulDivTrunc(v, 1, 10); }
int32_t Unit_InchToMm(int32_t v) { return Unit_MulDivRound(v, 254, 10); }
int32_t Unit_MmToInchRound(int32_t v) { return Unit_MulDivRound(v, 10, 254); }
int32_t Unit_MmToInchCeil(int32_t v) { return Unit_MulDivCeil(v, 10, 254); }
int32_t Unit_MmToInch(int32_t v) { return Unit_MulDivTrunc(v, 10, 254); }
// An inch is 254 tenths of a millimetre, so 254 becomes 100. The variants differ on inexact
// values: 2970 gives 1169 rounded or truncated and 1170 as a ceiling.
int32_t Unit_Mm10ToIn100Round(int32_t v) { return Unit_MulDivRound(v, 100, 254); }
int32_t Unit_Mm10ToIn100Ceil(int32_t v) { return Unit_MulDivCeil(v, 100, 254); }
int32_t Unit_Mm10ToIn100(int32_t v) { return Unit_MulDivTrunc(v, 100, 254); }
int32_t Unit_Mm10ToIn1000Round(int32_t v) { return Unit_MulDivRound(v, 1000, 254); }
int32_t Unit_Mm10ToIn1000Ceil(int32_t v) { return Unit_MulDivCeil(v, 1000, 254); }
int32_t Unit_Mm10ToIn1000(int32_t v) { return Unit_MulDivTrunc(v, 1000, 254); }
int32_t Unit_In100ToMm10Round(int32_t v) { return Unit_MulDivRound(v, 254, 100); }
int32_t Unit_In100ToMm10Ceil(int32_t v) { return Unit_MulDivCeil(v, 254, 100); }
int32_t Unit_In100ToMm10(int32_t v) { return Unit_MulDivTrunc(v, 254, 100); }
int32_t Unit_In1000ToMm10Round(int32_t v) { return Unit_MulDivRound(v, 254, 1000); }
int32_t Unit_In1000ToMm10Ceil(int32_t v) { return Unit_MulDivCeil(v, 254, 1000); }
int32_t Unit_In1000ToMm10(int32_t v) { return Unit_MulDivTrunc(v, 254, 1000); }
// The factor 10000/254 is 1000/25.4 kept in integers: 210 gives 8268 rounded or as a ceiling, and
// 8267 truncated.
int32_t Unit_MmToIn1000Round(int32_t v) { return Unit_MulDivRound(v, 10000, 254); }
int32_t Unit_MmToIn1000Ceil(int32_t v) { return Unit_MulDivCeil(v, 10000, 254); }
int32_t Unit_MmToIn1000(int32_t v) { return Unit_MulDivTrunc(v, 10000, 254); }
int32_t Unit_In1000ToMmRound(int32_t v) { return Unit_MulDivRound(v, 254, 10000); }
int32_t Unit_In1000ToMmCeil(int32_t v) { return Unit_MulDivCeil(v, 254, 10000); }
int32_t Unit_In1000ToMm(int32_t v) { return Unit_MulDivTrunc(v, 254, 10000); }

int32_t Unit_MinPercent(SIZE reference, SIZE target) {
  // A reference of 210 x 297 and a target of 420 x 420 give 200 and 141, so the height decides.
  const int32_t w = WinMulDiv(target.cx, 100, reference.cx), h = WinMulDiv(target.cy, 100, reference.cy);
  return w < h ? w : h;
}

void Text_FormatTenths(int32_t value, WCHAR *dest, size_t capacity) {
  FormatFixed(value, 10, u"%I64d.%01d", u"-%I64d.%01d", dest, capacity);
}
void Text_FormatHundredths(int32_t value, WCHAR *dest, size_t capacity) {
  // The padded decimals keep 105 as "1.05" rather than "1.5".
  FormatFixed(value, 100, u"%I64d.%02d", u"-%I64d.%02d", dest, capacity);
}
void Text_FormatThousandths(int32_t value, WCHAR *dest, size_t capacity) {
  FormatFixed(value, 1000, u"%I64d.%03d", u"-%I64d.%03d", dest, capacity);
}

int32_t Text_ParseHundredths(const WCHAR *text) { return ParseFixed(text, 2); }
int32_t Text_ParseThousandths(const WCHAR *text) { return ParseFixed(text, 3); }
// Goes through hundredths, so the second decimal is cut, not rounded ("1.29" gives 12), and
// saturation occurs at 214748364.
int32_t Text_ParseTenths(const WCHAR *text) { return Text_ParseHundredths(text) / 10; }

int Num_MaxDigits(int32_t a, int32_t b) {
  char x[16], y[16];
  // snprintf returns the length, minus sign included, so -100 and 99 give 4.
  const int la = std::snprintf(x, sizeof x, "%d", a), lb = std::snprintf(y, sizeof y, "%d", b);
  return la > lb ? la : lb;
}

int32_t Text_ParseIntA(const char *text) {
  if (!text) return 0;
  size_t i = 0;
  while (text[i] == ' ') ++i;
  int sign = 1;
  if (text[i] == '-') sign = -1, ++i;
  else if (text[i] == '+') ++i;
  int64_t v = 0;
  for (; text[i] >= '0' && text[i] <= '9'; ++i) v = AddDigit(v, text[i] - '0');
  return Clamp(sign * v);
}

void Text_Utf8ToWide(const char *utf8, WCHAR *dest, size_t destBytes) {
  if (!dest || destBytes < sizeof(WCHAR)) return;
  // Clearing first leaves an empty text on every later return and supplies the terminator. The
  // source must not overlap the destination.
  memset(dest, 0, destBytes);
  if (!utf8) return;
  WCHAR work[261] = {};
  // A text that does not fit the work buffer is not converted.
  if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, work, 261) <= 0) return;
  const size_t room = destBytes / sizeof(WCHAR) - 1;
  size_t n = 0;
  for (; n < room && work[n]; ++n) dest[n] = work[n];
}

int Text_WideToUtf8(const WCHAR *wide, char *dest, size_t destBytes) {
  if (!wide || !dest || !destBytes) return 0;
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, dest, static_cast<int>(destBytes > INT32_MAX ? INT32_MAX
                                                                                                     : destBytes),
                                    nullptr, nullptr);
  return n > 0 ? n : 0;
}

int Text_Is83FileName(const WCHAR *name) {
  if (!name || !name[0]) return 0;
  char bytes[260] = {};
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, bytes, sizeof bytes, nullptr, nullptr) <= 0) return 0;
  bytes[sizeof bytes - 1] = 0;
  int base = 0, extension = 0;
  int *part = &base;
  for (size_t i = 0; bytes[i]; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // A double-byte character is taken whole, because its second byte can have the value of a
    // forbidden character such as the backslash.
    if (IsDBCSLeadByteEx(CP_ACP, c) && bytes[i + 1]) {
      *part += 2;
      ++i;
      continue;
    }
    if (strchr("\"*+,/:;<=>?[\\]|", c)) return 0;
    if (c == '.') {
      if (part == &extension) return 0;
      part = &extension;
      continue;
    }
    *part += 1;
  }
  // "README.TXT" counts 6 and 3 and passes; "README" has no extension and fails.
  return base >= 1 && base <= 8 && extension >= 1 && extension <= 3 ? 1 : 0;
}
