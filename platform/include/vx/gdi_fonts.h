// Fonts a program adds for its own use (as AddFontMemResourceEx does), under
// a face name of its choosing: a document's embedded fonts can share a family
// name and still be told apart.
#pragma once
#include <cstddef>
#include <string_view>

#include "../winnt.h"

namespace vx::gdi {

// Adds the font file in `data` under `faceName` (its own family name when
// empty); null when it is not a font.  Remove with RemoveFontMemResourceEx.
HANDLE AddFontMemoryNamed(const void* data, size_t size, std::u16string_view faceName);
bool RemoveFontMemory(HANDLE font);

}  // namespace vx::gdi
