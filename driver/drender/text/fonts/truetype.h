// Reading TrueType font file images (as GDI maps them for a font) for the
// outline download: tables by tag, the global tables of the font header, the
// font of a collection, cmap, loca and glyf.  The image is outside input:
// every offset and length is checked against it, and a read that would leave
// the image answers failure instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vx::render {

// Big-endian values appended to a font header or glyph record.
inline void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  PutU16(b, static_cast<uint16_t>(v >> 16));
  PutU16(b, static_cast<uint16_t>(v));
}

constexpr uint32_t TtTag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint32_t(uint8_t(t[3]));
}

// A font inside an image: `base` is the offset of its offset table (0 for a
// plain font file, the chosen font's offset inside a collection).  Table
// offsets in the directory count from the start of the image.
struct TtImage {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint32_t base = 0;

  bool Has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
  bool U8(size_t offset, uint8_t* v) const;
  bool U16(size_t offset, uint16_t* v) const;
  bool S16(size_t offset, int16_t* v) const;
  bool U32(size_t offset, uint32_t* v) const;
};

// A table of the font's directory whose bytes lie inside the image; false
// when the font has no such table or its entry points outside the image.
bool Tt_FindTable(const TtImage& img, uint32_t tag, uint32_t* offset, uint32_t* length);

// The tables of the global TrueType segment, in its order.
constexpr uint32_t kTtGlobalTags[6] = {TtTag("cvt "), TtTag("fpgm"), TtTag("gdir"),
                                       TtTag("head"), TtTag("maxp"), TtTag("prep")};
// Sum of the lengths of the global tables present, each padded to 4 bytes.
uint32_t Txt_TrueTypeSubsetSize(const TtImage& img);
// The data of the global segment after its 6-byte "GT" head, as blocks:
// the 12-byte offset table, the 96-byte directory, then each present table
// padded to 4 bytes.  Empty when none of the six tables is present.
std::vector<std::vector<uint8_t>> Tt_GlobalSegmentBlocks(const TtImage& img);

// The offset of the font of a collection whose English (or the charset's
// language) family name equals `family`; the first font's offset when none
// matches.  0 when the image is no readable collection.
uint32_t Tt_FindCollectionFont(const uint8_t* data, size_t size, std::u16string_view family, uint8_t charset);
inline bool Tt_IsCollection(const uint8_t* data, size_t size) {
  return data && size >= 12 && data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f';
}

// Per realization: the table offsets and the copied cmap subtable.
struct TrueTypeTableCache {
  uint32_t initialised = 0;  // 1 once head and maxp were read
  std::vector<uint8_t> cmap;  // the first format-4 subtable
  uint16_t segCount = 0, segBytes = 0;
  uint16_t startOffset = 0, endOffset = 14, deltaOffset = 0, rangeOffset = 0;
  int16_t indexToLocFormat = 0;
  uint16_t numGlyphs = 0;
  uint32_t cmapOffset = 0, locaOffset = 0, locaLength = 0, glyfOffset = 0, glyfLength = 0;
  uint16_t encodingId = 0;
  uint16_t numberOfHMetrics = 0;
  uint32_t hmtxOffset = 0, hmtxLength = 0;
  bool tablesRead = false;  // the directory lookups were done (once)
  bool collectionChosen = false;  // collectionBase holds the font of a collection
  uint32_t collectionBase = 0;
  bool usable = false;      // head, maxp, loca and glyf are present and sound
};

// Reads the directory entries, the cmap subtable, head and maxp once.
// Answers cache.usable.
bool Tt_PrepareCache(TrueTypeTableCache& cache, const TtImage& img);

// Character code to glyph index through the copied subtable; 0 when none.
// Shift-JIS (2) and Wansung (5) subtables are searched with the character's
// code in that encoding.
uint16_t Txt_CmapLookup(const TrueTypeTableCache& cache, uint16_t code, uint16_t encoding);

// Where a glyph's data lies: false when the glyph index or its loca entries
// are out of range or point outside the glyf table.
bool Txt_GlyphLocation(const TrueTypeTableCache& cache, const TtImage& img, uint16_t glyph, uint32_t* offset,
                       uint32_t* length);

// One TrueType character to send: its glyf data (in the image) and header values.
struct TtCharPiece {
  uint16_t charCode;    // the text's code, or 0xFFFF
  uint16_t glyphId;     // written into the character header
  uint16_t glyphIndex;  // the glyph in the font
  uint8_t lsb[2], advance[2];  // big-endian, as stored
  uint32_t offset, length;     // glyf bytes in the image (length 0: an empty character)
};

// The characters for one glyph: the glyph itself, then each glyph a
// composite glyph refers to (components of components too, each once).
// False when the glyph's data is malformed (bad loca entries, a component
// record running past the glyph, composites nested too deep); nothing of it
// should then be sent as an outline.
// A glyph index at or above numGlyphs yields no character and true.
bool Tt_CollectGlyph(const TrueTypeTableCache& cache, const TtImage& img, uint16_t glyph, uint16_t charCode,
                     bool isDefault, std::vector<TtCharPiece>* out);

// The character-data bytes of a piece: the 10-byte class-1 header and the glyf bytes.
std::vector<uint8_t> Tt_CharData(const TtImage& img, const TtCharPiece& p);

}  // namespace vx::render
