// The numbers of the user-defined paper dialog: sizes kept in tenths of a
// millimetre and in an inch unit (1/100 inch, or 1/1000 inch on models with
// fine figures), their conversions, and the texts they are typed and shown
// as.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

namespace userpaper {

struct Units {
  bool fine = false;  // tenths of a millimetre and 1/1000 inch shown
  int32_t perInch() const { return fine ? 1000 : 100; }
  int inchPlaces() const { return fine ? 3 : 2; }
  // Tenths of a millimetre to the inch unit.
  int32_t up(int32_t x) const { return static_cast<int32_t>((int64_t{perInch()} * x + 253) / 254); }
  int32_t down(int32_t x) const { return static_cast<int32_t>(int64_t{perInch()} * x / 254); }
  int32_t nearest(int32_t x) const { return static_cast<int32_t>((int64_t{perInch()} * x + 127) / 254); }
  // The inch unit to tenths of a millimetre, rounded.
  int32_t mm(int32_t v) const {
    return static_cast<int32_t>((int64_t{254} * v + perInch() / 2) / perInch());
  }
};

// Tenths of a millimetre to whole millimetres, rounded.
inline int32_t Whole(int32_t x) { return (x + 5) / 10; }

// A number typed with `places` decimal places (0..3): optional blanks and
// sign, the whole part, then exactly `places` digits after a '.' (missing
// ones count 0, further ones are ignored); kept within 32 bits.
int32_t ParseFixed(const WCHAR *text, int places);
// `value` written with `places` decimal places ("%d" for none).
void FormatFixed(int32_t value, int places, WCHAR *out, size_t capacity);

}  // namespace userpaper
