// The integer unit conversions of the pages (millimetre and inch scales,
// tenths and hundredths, with round, ceiling and truncating variants) and
// the texts of fixed-point numbers.  Products are kept in 64 bits and a
// result beyond the 32-bit range is held at its end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

// (a*b + c/2) / c, (a*b) / c and (a*b + c - 1) / c, every division
// truncating toward zero (so negative products move toward zero); c must
// not be 0 (the answer is then 0).
int32_t Unit_MulDivRound(int32_t a, int32_t b, int32_t c);
int32_t Unit_MulDivTrunc(int32_t a, int32_t b, int32_t c);
int32_t Unit_MulDivCeil(int32_t a, int32_t b, int32_t c);

int32_t Unit_Div100Round(int32_t v);
int32_t Unit_Div10Round(int32_t v);
int32_t Unit_Div10Ceil(int32_t v);
int32_t Unit_Div10(int32_t v);
int32_t Unit_InchToMm(int32_t v);
int32_t Unit_MmToInchRound(int32_t v);
int32_t Unit_MmToInchCeil(int32_t v);
int32_t Unit_MmToInch(int32_t v);
int32_t Unit_Mm10ToIn100Round(int32_t v);
int32_t Unit_Mm10ToIn100Ceil(int32_t v);
int32_t Unit_Mm10ToIn100(int32_t v);
int32_t Unit_Mm10ToIn1000Round(int32_t v);
int32_t Unit_Mm10ToIn1000Ceil(int32_t v);
int32_t Unit_Mm10ToIn1000(int32_t v);
int32_t Unit_In100ToMm10Round(int32_t v);
int32_t Unit_In100ToMm10Ceil(int32_t v);
int32_t Unit_In100ToMm10(int32_t v);
int32_t Unit_In1000ToMm10Round(int32_t v);
int32_t Unit_In1000ToMm10Ceil(int32_t v);
int32_t Unit_In1000ToMm10(int32_t v);
int32_t Unit_MmToIn1000Round(int32_t v);
int32_t Unit_MmToIn1000Ceil(int32_t v);
int32_t Unit_MmToIn1000(int32_t v);
int32_t Unit_In1000ToMmRound(int32_t v);
int32_t Unit_In1000ToMmCeil(int32_t v);
int32_t Unit_In1000ToMm(int32_t v);

// The largest zoom percentage at which `reference` fits into `target`:
// the smaller of MulDiv(target.cx, 100, reference.cx) and the same of the
// heights (-1 for a zero size).
int32_t Unit_MinPercent(SIZE reference, SIZE target);

// "12.5", "-0.25", "1.125": a fixed-point value as text, cut to `capacity`
// characters with the terminator.
void Text_FormatTenths(int32_t value, WCHAR *dest, size_t capacity);
void Text_FormatHundredths(int32_t value, WCHAR *dest, size_t capacity);
void Text_FormatThousandths(int32_t value, WCHAR *dest, size_t capacity);
// A fixed-point text (leading spaces, a sign, digits, a point and the
// decimals; a non-digit among the decimals counts as 0, more decimals are
// ignored) as an integer of that scale; 0 for a text without digits.
int32_t Text_ParseHundredths(const WCHAR *text);
int32_t Text_ParseThousandths(const WCHAR *text);
int32_t Text_ParseTenths(const WCHAR *text);
// Characters of the longer of the decimal texts of a and b.
int Num_MaxDigits(int32_t a, int32_t b);
// A signed decimal integer after leading spaces (0 for null).
int32_t Text_ParseIntA(const char *text);

// UTF-8 to wide: `dest` (destBytes bytes) is cleared, then takes at most
// destBytes/2 - 1 characters and a terminator.  A text of more than 260
// characters is not converted.
void Text_Utf8ToWide(const char *utf8, WCHAR *dest, size_t destBytes);
// Wide to UTF-8: the bytes written with the terminator, 0 on failure.
int Text_WideToUtf8(const WCHAR *wide, char *dest, size_t destBytes);
// 1 when a file name has the 8.3 form in the ANSI code page: a base of 1 to
// 8 and an extension of 1 to 3 (a double-byte character counting two), one
// dot, none of "*+,/:;<=>?[\]| and the quote; else 0.
int Text_Is83FileName(const WCHAR *name);
