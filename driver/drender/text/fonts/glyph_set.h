// The font module's stored glyph set.
#pragma once
#include <cstddef>
#include <cstdint>

#include "winddi.h"

namespace vx::render {

// The character-set-128 glyph set of the font module as it stores it (the
// "GLYPHSET" resource: a 16-byte head (size of head and runs, flags, glyph
// count, run count), runs of 8 bytes (first character, glyph count, 32-bit
// position of the run's first handle), then the 32-bit handles), converted
// into an FD_GLYPHSET in one block that EngFreeMem frees.  Null when the
// resource is malformed.
FD_GLYPHSET* Txt_GlyphSetFromResource(const uint8_t* data, size_t size);

}  // namespace vx::render
