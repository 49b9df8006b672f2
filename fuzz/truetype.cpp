// Arbitrary bytes as the TrueType font file image of a font download: the
// font of a collection, the table directory, the global segment, cmap
// lookups in every encoding, loca and glyf with composite glyphs, and the
// same bytes as the font module's glyph set.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/fonts/glyph_set.h"
#include "text/fonts/truetype.h"
#include "winddi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx::render;
  uint32_t base = 0;
  if (Tt_IsCollection(data, size)) {
    base = Tt_FindCollectionFont(data, size, u"DejaVu Sans", 0);
    Tt_FindCollectionFont(data, size, u"MS Mincho", 128);
  }
  const TtImage img{data, size, base};
  Txt_TrueTypeSubsetSize(img);
  size_t total = 0;
  for (const auto& block : Tt_GlobalSegmentBlocks(img)) total += block.size();
  TrueTypeTableCache cache;
  Tt_PrepareCache(cache, img);
  for (uint16_t encoding : {uint16_t(1), uint16_t(2), uint16_t(5), cache.encodingId})
    for (uint16_t ch : {0x20, 0x41, 0x7F, 0xE9, 0x3042, 0x65E5, 0xFF71, 0xFFFF})
      Txt_CmapLookup(cache, ch, encoding);
  const uint32_t glyphs = cache.numGlyphs < 256 ? cache.numGlyphs : 256;
  for (uint32_t g = 0; g <= glyphs; ++g) {
    std::vector<TtCharPiece> pieces;
    if (Tt_CollectGlyph(cache, img, static_cast<uint16_t>(g), 0x41, g == 0, &pieces))
      for (const auto& p : pieces) total += Tt_CharData(img, p).size();
  }
  if (FD_GLYPHSET* gs = Txt_GlyphSetFromResource(data, size)) EngFreeMem(gs);
  return total == 0xFFFFFFFF;  // keeps the work observable
}
