// Fonts a program adds for its own use (as AddFontMemResourceEx does), under
// a face name of its choosing: a document's embedded fonts can share a family
// name and still be told apart.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../winnt.h"

namespace vx::gdi {

// Adds the font file in `data` under `faceName` (its own family name when
// empty); null when it is not a font.  Remove with RemoveFontMemResourceEx.
HANDLE AddFontMemoryNamed(const void* data, size_t size, std::u16string_view faceName);
// The same without a copy: the font reads the `size` bytes at `data` for as
// long as it lives (past its removal, while a device context still uses
// it), and `keep` holds them alive until then.
HANDLE AddFontMemoryShared(std::shared_ptr<const void> keep, const void* data, size_t size,
                           std::u16string_view faceName);
bool RemoveFontMemory(HANDLE font);

// The families EnumFontFamiliesW reports, for tests that need a system with
// other fonts: each with its face, full name and font type (TRUETYPE_FONTTYPE,
// DEVICE_FONTTYPE bits), drawn with the default face.  An empty list brings
// back the system's own families.
struct StandInFamily {
  std::u16string face;
  std::u16string fullName;
  DWORD fontType;
};
void SetStandInFamilies(std::vector<StandInFamily> families);

}  // namespace vx::gdi
