// Colour arithmetic of device colours.
#include "gfx_colour.h"

namespace vx::render {

uint8_t Gfx_GrayOf(uint32_t c) {
  const uint32_t r = c & 0xFFu, g = (c >> 8) & 0xFFu, b = (c >> 16) & 0xFFu;
  return static_cast<uint8_t>((30u * r + 59u * g + 11u * b) / 100u);
}

}  // namespace vx::render
