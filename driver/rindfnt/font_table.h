// The printer's resident PCL XL typefaces as the font module carries them:
// 32 typefaces of four fonts each, font ids 1 to 128 in typeface order.
#pragma once
#include <cstdint>
#include <string>

namespace vxfont {

struct FontFace {
  std::string family;  // the typeface's family name (its list name)
  std::string face;    // this font's face name
  uint8_t charSet;     // 0 ANSI, 2 symbol, 128 Shift-JIS
  uint16_t weight;
  bool italic;
  bool fixedPitch;
};

constexpr int kTypefaces = 32;
constexpr int kFonts = kTypefaces * 4;

// Font `id` (1 .. 128).
FontFace FontOf(int id);

}  // namespace vxfont
