// Code page 932 lookups over the table generated at build time.
#include "cp932.h"

#include <algorithm>
#include <iterator>

namespace vx::render {

namespace {
// Binary-searches a generated table, one entry per UTF-16 unit, for a character's Shift-JIS code
// and its place in the device repertoire. Find serves all the lookups and needs the table sorted
// ascending by `unit`.
struct Cp932Char {
  uint16_t unit;
  uint16_t code;
  uint8_t inRepertoire;
};
#include "cp932_table.inc"

const Cp932Char* Find(uint16_t ch) {
  const Cp932Char* end = std::end(kCp932Chars);
  const Cp932Char* it =
      std::lower_bound(std::begin(kCp932Chars), end, ch, [](const Cp932Char& c, uint16_t v) { return c.unit < v; });
  // lower_bound gives the first entry not below `ch`, which may be a different character.
  return it != end && it->unit == ch ? it : nullptr;
}
}  // namespace

int Txt_IsCharInDeviceRepertoire(uint16_t ch) {
  if (ch >= 0x8000) return 0;
  const Cp932Char* c = Find(ch);
  return c && c->inRepertoire ? 1 : 0;
}

int Txt_IsCharInDeviceRepertoireHigh(uint16_t ch) {
  if (ch < 0x8000) return Txt_IsCharInDeviceRepertoire(ch);
  const Cp932Char* c = Find(ch);
  return c && c->inRepertoire ? 1 : 0;
}

uint16_t Txt_UnicodeToShiftJis(uint16_t ch) {
  const Cp932Char* c = Find(ch);
  // Characters outside the repertoire still get their code.
  return c ? c->code : 0;
}

}  // namespace vx::render
