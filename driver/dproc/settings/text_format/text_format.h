// Formatting with a text that comes from a dialog item or the model
// database as the format.  Such a text is data, not code: only the
// conversions the caller supplies values for are substituted, everything
// else is copied as it stands, and the output never passes its capacity.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// One value for a format: a number (%d %i %u, with the flags '-', '+', '0',
// ' ', a width and an 'l' or 'h' size letter) or a text (%s, %ls).
struct TextFmtArg {
  bool isText;
  int64_t number;
  const char16_t *text;
  TextFmtArg(int32_t v) : isText(false), number(v), text(nullptr) {}
  TextFmtArg(uint32_t v) : isText(false), number(v), text(nullptr) {}
  TextFmtArg(const char16_t *t) : isText(true), number(0), text(t) {}
};

// Writes `format` into `out` (capacity in units, always terminated when it is
// not 0) with its conversions replaced, in order, by the given values.  A
// conversion whose value is missing or of the other kind, any other
// conversion (%n, %x, %p, ...) and a lone '%' are copied literally; values
// left over are ignored.  %u shows the low 32 bits unsigned, %d and %i signed.
// Widths above 64 are taken as 64.  Answers the units written.
size_t Fmt_Text(char16_t *out, size_t capacity, const char16_t *format, const TextFmtArg *args, size_t count);

template <size_t N>
size_t Fmt_Text(char16_t (&out)[N], const char16_t *format, std::initializer_list<TextFmtArg> args) {
  return Fmt_Text(out, N, format, args.begin(), args.size());
}
