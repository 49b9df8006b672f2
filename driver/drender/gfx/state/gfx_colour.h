// Colour arithmetic of device colours, shared by every drawing writer.
#pragma once
#include <cstdint>

namespace vx::render {

// (30 R + 59 G + 11 B) / 100 of a device colour 0x00BBGGRR.
uint8_t Gfx_GrayOf(uint32_t colour);

}  // namespace vx::render
