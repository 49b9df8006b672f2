// The font module's glyph set of its Japanese fonts, converted for GDI.
#include <cstddef>
#include <cstdint>

#include "glyph_set.h"
#include "truetype.h"

namespace vx::render {

// Converts the stored little-endian glyph set into a single FD_GLYPHSET allocation in two passes.
// The first checks every run against the handle array and adds up the glyphs, which sizes the
// block; the second fills in runs and handles, relying on those checks.
FD_GLYPHSET* Txt_GlyphSetFromResource(const uint8_t* data, size_t size) {
  TtImage img{data, size, 0};
  auto le32 = [&](size_t at, uint32_t* v) {
    if (!img.Has(at, 4)) return false;
    *v = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
         (uint32_t(data[at + 3]) << 24);
    return true;
  };
  uint32_t headSize, glyphs, runs;
  if (!le32(0, &headSize) || !le32(8, &glyphs) || !le32(12, &runs)) return nullptr;
  // Three runs, for example, require a head size of exactly 16 + 8 * 3 = 40.
  if (runs == 0 || runs > 0xFFFF || headSize != 16 + 8 * runs || !img.Has(0, headSize)) return nullptr;
  const size_t handles = (size - headSize) / 4;
  size_t total = 0;
  for (uint32_t i = 0; i < runs; ++i) {
    uint32_t pos = 0;
    le32(16 + size_t(i) * 8 + 4, &pos);
    const uint16_t count = static_cast<uint16_t>(data[16 + i * 8 + 2] | (data[16 + i * 8 + 3] << 8));
    // Subtracting `pos` after checking it avoids the overflow that `pos + count` could have.
    if (pos > handles || count > handles - pos) return nullptr;
    total += count;
    // One handle per character of the 16-bit range at most, each stored once.
    if (total > handles || total > 0x10000) return nullptr;
  }
  // Measured from the offset of `awcrun`, so the array is sized by the actual run count whatever
  // length the struct declares.
  const size_t head = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * runs;
  const size_t bytes = head + sizeof(HGLYPH) * total;
  if (bytes > 0x7FFFFFFF) return nullptr;
  auto* gs = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(bytes), 0));
  if (!gs) return nullptr;
  gs->cjThis = static_cast<ULONG>(bytes);
  gs->flAccel = GS_16BIT_HANDLES;
  gs->cGlyphsSupported = static_cast<ULONG>(total);
  gs->cRuns = runs;
  // The handles follow directly after the last run in the same block.
  auto* out = reinterpret_cast<HGLYPH*>(reinterpret_cast<uint8_t*>(gs) + head);
  size_t at = 0;
  for (uint32_t i = 0; i < runs; ++i) {
    const uint8_t* r = data + 16 + size_t(i) * 8;
    uint32_t pos = 0;
    le32(16 + size_t(i) * 8 + 4, &pos);
    gs->awcrun[i].wcLow = static_cast<WCHAR>(r[0] | (r[1] << 8));
    gs->awcrun[i].cGlyphs = static_cast<USHORT>(r[2] | (r[3] << 8));
    // Points into the block itself, so freeing the block releases the handles too, and the
    // resource data is no longer needed.
    gs->awcrun[i].phg = out + at;
    for (uint32_t k = 0; k < gs->awcrun[i].cGlyphs; ++k) {
      uint32_t h = 0;
      le32(headSize + (size_t(pos) + k) * 4, &h);
      // `at` runs on across the runs and ends at `total`, the count the block was sized for.
      out[at++] = h;
    }
  }
  return gs;
}

}  // namespace vx::render
