// TrueType font file images, read with every offset checked.
#include "truetype.h"

#include <cstring>

#include "cp932.h"
#include "windows.h"

namespace vx::render {

bool TtImage::U8(size_t offset, uint8_t* v) const {
  if (!data || !Has(offset, 1)) return false;
  *v = data[offset];
  return true;
}
bool TtImage::U16(size_t offset, uint16_t* v) const {
  if (!data || !Has(offset, 2)) return false;
  *v = static_cast<uint16_t>((data[offset] << 8) | data[offset + 1]);
  return true;
}
bool TtImage::S16(size_t offset, int16_t* v) const {
  uint16_t u;
  if (!U16(offset, &u)) return false;
  *v = static_cast<int16_t>(u);
  return true;
}
bool TtImage::U32(size_t offset, uint32_t* v) const {
  if (!data || !Has(offset, 4)) return false;
  *v = (uint32_t(data[offset]) << 24) | (uint32_t(data[offset + 1]) << 16) | (uint32_t(data[offset + 2]) << 8) |
       uint32_t(data[offset + 3]);
  return true;
}

bool Tt_FindTable(const TtImage& img, uint32_t tag, uint32_t* offset, uint32_t* length) {
  uint16_t count;
  if (!img.U16(size_t(img.base) + 4, &count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t rec = size_t(img.base) + 12 + size_t(i) * 16;
    uint32_t t, off, len;
    if (!img.U32(rec, &t) || !img.U32(rec + 8, &off) || !img.U32(rec + 12, &len)) return false;
    if (t != tag) continue;
    // The first entry with the tag decides; one that leaves the image is no table.
    if (!img.Has(off, len)) return false;
    *offset = off;
    *length = len;
    return true;
  }
  return false;
}

namespace {
uint32_t Pad4(uint32_t n) { return (n + 3u) & ~3u; }
}  // namespace

uint32_t Txt_TrueTypeSubsetSize(const TtImage& img) {
  uint32_t sum = 0;
  for (uint32_t tag : kTtGlobalTags) {
    uint32_t off, len;
    // Tables are at most 4 GiB - 4 in a valid image, so the padded sum of six
    // in-image tables can still overflow; such an image gets no segment.
    if (Tt_FindTable(img, tag, &off, &len)) {
      if (Pad4(len) < len || sum + Pad4(len) < sum) return 0;
      sum += Pad4(len);
    }
  }
  return sum;
}

std::vector<std::vector<uint8_t>> Tt_GlobalSegmentBlocks(const TtImage& img) {
  std::vector<std::vector<uint8_t>> blocks;
  const uint32_t sum = Txt_TrueTypeSubsetSize(img);
  if (sum == 0) return blocks;
  uint32_t version = 0x00010000;
  uint16_t entrySelector = 0;
  img.U32(img.base, &version);
  img.U16(size_t(img.base) + 8, &entrySelector);
  std::vector<uint8_t> head;
  PutU32(head, version);
  PutU16(head, 6);
  PutU16(head, 96);
  PutU16(head, entrySelector);
  PutU16(head, 0);
  blocks.push_back(std::move(head));
  std::vector<uint8_t> dir;
  uint32_t at = 108;
  struct Present {
    uint32_t off, len;
  };
  std::vector<Present> present;
  for (uint32_t tag : kTtGlobalTags) {
    uint32_t off = 0, len = 0;
    bool has = tag != TtTag("gdir") && Tt_FindTable(img, tag, &off, &len);
    PutU32(dir, tag);
    PutU32(dir, 0);
    PutU32(dir, has ? at : 0);
    PutU32(dir, has ? len : 0);
    if (has) {
      present.push_back({off, len});
      at += Pad4(len);
    }
  }
  blocks.push_back(std::move(dir));
  for (const Present& p : present) {
    std::vector<uint8_t> t(img.data + p.off, img.data + p.off + p.len);
    t.resize(Pad4(p.len), 0);
    blocks.push_back(std::move(t));
  }
  return blocks;
}

namespace {
// Languages whose name records may carry the family name for a charset.
bool LanguageAllowed(uint16_t lang, uint8_t charset) {
  static const uint16_t kAny[] = {0x0407, 0x0C0A, 0x040C, 0x0410, 0x0405, 0x040E, 0x0415, 0x0816,
                                  0x041B, 0x0406, 0x040B, 0x0413, 0x0814, 0x0418, 0x041D};
  for (uint16_t l : kAny)
    if (l == lang) return true;
  switch (charset) {
    case 0: return lang == 0x0409 || lang == 0x0809;
    case 128: return lang == 0x0411;
    case 134: return lang == 0x0804 || lang == 0x1004;
    case 136: return lang == 0x0404 || lang == 0x0C04 || lang == 0x1404;
    case 129:
    case 130: return lang == 0x0412;
    case 177: return lang == 0x040D;
    case 204: return lang == 0x0419;
    case 178: return lang == 0x3801;
    default: return false;
  }
}

// The font at `base` has a Windows Unicode family name record of an allowed
// language equal to `family` (at most 31 characters compared).
bool FamilyMatches(const uint8_t* data, size_t size, uint32_t base, std::u16string_view family, uint8_t charset) {
  TtImage img{data, size, base};
  uint32_t nameOff, nameLen;
  if (!Tt_FindTable(img, TtTag("name"), &nameOff, &nameLen)) return false;
  TtImage name{data + nameOff, nameLen, 0};
  uint16_t count, strings;
  if (!name.U16(2, &count) || !name.U16(4, &strings)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t rec = 6 + size_t(i) * 12;
    uint16_t platform, encoding, language, id, len, off;
    if (!name.U16(rec, &platform) || !name.U16(rec + 2, &encoding) || !name.U16(rec + 4, &language) ||
        !name.U16(rec + 6, &id) || !name.U16(rec + 8, &len) || !name.U16(rec + 10, &off))
      return false;
    if (platform != 3 || encoding != 1 || id != 1 || !LanguageAllowed(language, charset)) continue;
    // The first such record decides.
    const size_t at = size_t(strings) + off;
    if (!name.Has(at, len)) return false;
    // At most 63 bytes of the record are compared: the whole name when it
    // is shorter, else its first 31 characters.
    const size_t taken = (len < 63 ? len : 63) / 2;
    if (len <= 63 ? family.size() != taken : family.size() < taken) return false;
    for (size_t k = 0; k < taken; ++k)
      if (static_cast<char16_t>((name.data[at + 2 * k] << 8) | name.data[at + 2 * k + 1]) != family[k]) return false;
    return true;
  }
  return false;
}
}  // namespace

uint32_t Tt_FindCollectionFont(const uint8_t* data, size_t size, std::u16string_view family, uint8_t charset) {
  if (!Tt_IsCollection(data, size)) return 0;
  TtImage img{data, size, 0};
  uint32_t count, first = 0;
  if (!img.U32(8, &count) || !img.U32(12, &first)) return 0;
  if (!img.Has(first, 12)) first = 0;
  // Collections hold a handful of fonts; the walk looks at the first 256
  // (each costs a directory and a name-table search), and never at more
  // offsets than the file holds.
  const uint32_t most = static_cast<uint32_t>((size - 12) / 4);
  if (count > most) count = most;
  if (count > 256) count = 256;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t off;
    if (!img.U32(12 + size_t(i) * 4, &off) || !img.Has(off, 12)) continue;
    if (FamilyMatches(data, size, off, family, charset)) return off;
  }
  return first;
}

bool Tt_PrepareCache(TrueTypeTableCache& c, const TtImage& img) {
  if (c.tablesRead) return c.usable;
  c.tablesRead = true;
  uint32_t len;
  // cmap: the first format-4 subtable of any platform, copied.
  if (Tt_FindTable(img, TtTag("cmap"), &c.cmapOffset, &len)) {
    TtImage cmap{img.data + c.cmapOffset, len, 0};
    uint16_t n = 0;
    cmap.U16(2, &n);
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t encoding, format, subLen;
      uint32_t sub;
      if (!cmap.U16(4 + size_t(i) * 8 + 2, &encoding) || !cmap.U32(4 + size_t(i) * 8 + 4, &sub)) break;
      if (!cmap.U16(sub, &format) || format != 4 || !cmap.U16(size_t(sub) + 2, &subLen)) continue;
      uint16_t segX2;
      if (!cmap.Has(sub, subLen) || !cmap.U16(size_t(sub) + 6, &segX2)) continue;
      // The four arrays and the reserved word must lie inside the subtable.
      const uint32_t segBytes = segX2 & ~1u;
      if (subLen < 16 + 4 * segBytes) continue;
      c.cmap.assign(cmap.data + sub, cmap.data + sub + subLen);
      c.segCount = static_cast<uint16_t>(segBytes / 2);
      c.segBytes = static_cast<uint16_t>(segBytes);
      c.endOffset = 14;
      c.startOffset = static_cast<uint16_t>(14 + segBytes + 2);
      c.deltaOffset = static_cast<uint16_t>(c.startOffset + segBytes);
      c.rangeOffset = static_cast<uint16_t>(c.deltaOffset + segBytes);
      c.encodingId = encoding;
      break;
    }
  }
  uint32_t hhea, hheaLen;
  if (Tt_FindTable(img, TtTag("hhea"), &hhea, &hheaLen) && hheaLen >= 36)
    img.U16(size_t(hhea) + 34, &c.numberOfHMetrics);
  if (!Tt_FindTable(img, TtTag("hmtx"), &c.hmtxOffset, &c.hmtxLength)) c.numberOfHMetrics = 0;
  if (c.numberOfHMetrics > c.hmtxLength / 4) c.numberOfHMetrics = static_cast<uint16_t>(c.hmtxLength / 4);
  uint32_t head, headLen, maxp, maxpLen;
  if (!Tt_FindTable(img, TtTag("head"), &head, &headLen) || headLen < 54 ||
      !Tt_FindTable(img, TtTag("maxp"), &maxp, &maxpLen) || maxpLen < 6 ||
      !Tt_FindTable(img, TtTag("loca"), &c.locaOffset, &c.locaLength) ||
      !Tt_FindTable(img, TtTag("glyf"), &c.glyfOffset, &c.glyfLength))
    return false;
  img.S16(size_t(head) + 50, &c.indexToLocFormat);
  img.U16(size_t(maxp) + 4, &c.numGlyphs);
  c.initialised = 1;
  c.usable = true;
  return true;
}

uint16_t Txt_CmapLookup(const TrueTypeTableCache& c, uint16_t code, uint16_t encoding) {
  if (c.cmap.empty() || c.segCount == 0) return 0;
  uint32_t ch = code;
  if (encoding == 2 && code > 0x7E) {
    ch = Txt_UnicodeToShiftJis(code);
    if (ch == 0) return 0;
  } else if (encoding == 5 && code > 0x7E) {
    char bytes[2] = {};
    WCHAR w = static_cast<WCHAR>(code);
    int n = WideCharToMultiByte(CP_ACP, 0, &w, 1, bytes, 2, nullptr, nullptr);
    if (n == 2)
      ch = (uint32_t(uint8_t(bytes[0])) << 8) | uint8_t(bytes[1]);
    else if (n == 1)
      ch = uint8_t(bytes[0]);
    else
      return 0;
  }
  const TtImage t{c.cmap.data(), c.cmap.size(), 0};
  for (uint32_t i = 0; i < c.segCount; ++i) {
    uint16_t end, start, delta, range;
    if (!t.U16(c.endOffset + 2 * i, &end) || !t.U16(c.startOffset + 2 * i, &start) ||
        !t.U16(c.deltaOffset + 2 * i, &delta) || !t.U16(c.rangeOffset + 2 * i, &range))
      return 0;
    if (end < ch) continue;
    if (start > ch) return 0;
    if (range == 0) return static_cast<uint16_t>(ch + delta);
    const size_t at = size_t(c.rangeOffset) + 2 * i + range + 2 * (ch - start);
    uint16_t g;
    if (!t.U16(at, &g)) return 0;
    return g ? static_cast<uint16_t>(g + delta) : 0;
  }
  return 0;
}

bool Txt_GlyphLocation(const TrueTypeTableCache& c, const TtImage& img, uint16_t glyph, uint32_t* offset,
                       uint32_t* length) {
  if (!c.usable || glyph >= c.numGlyphs) return false;
  uint32_t a, b;
  if (c.indexToLocFormat == 0) {
    uint16_t s, e;
    if (size_t(glyph) * 2 + 4 > c.locaLength || !img.U16(c.locaOffset + size_t(glyph) * 2, &s) ||
        !img.U16(c.locaOffset + size_t(glyph) * 2 + 2, &e))
      return false;
    a = uint32_t(s) * 2;
    b = uint32_t(e) * 2;
  } else {
    if (size_t(glyph) * 4 + 8 > c.locaLength || !img.U32(c.locaOffset + size_t(glyph) * 4, &a) ||
        !img.U32(c.locaOffset + size_t(glyph) * 4 + 4, &b))
      return false;
  }
  // A glyph ends where the next starts, inside the glyf table.
  if (b < a || b > c.glyfLength) return false;
  *offset = c.glyfOffset + a;
  *length = b - a;
  return true;
}

namespace {
bool MakePiece(const TrueTypeTableCache& c, const TtImage& img, uint16_t glyph, uint16_t charCode, uint16_t glyphId,
               bool component, TtCharPiece* p) {
  *p = TtCharPiece{charCode, glyphId, glyph, {0, 0}, {0, 0}, 0, 0};
  if (!Txt_GlyphLocation(c, img, glyph, &p->offset, &p->length)) return false;
  if (p->length == 0) return true;
  // A glyph's header is 10 bytes; its character data carries length + 8 in 16 bits.
  if (p->length < 10 || p->length > 0xFFFF - 10) return false;
  if (!component && glyph < c.numberOfHMetrics) {
    const size_t m = c.hmtxOffset + size_t(glyph) * 4;
    if (!img.Has(m, 4)) return false;
    std::memcpy(p->advance, img.data + m, 2);
    std::memcpy(p->lsb, img.data + m + 2, 2);
  } else {
    std::memcpy(p->lsb, img.data + p->offset + 2, 2);      // xMin
    std::memcpy(p->advance, img.data + p->offset + 6, 2);  // xMax
  }
  return true;
}
}  // namespace

namespace {
constexpr size_t kTtMaxCompositeParts = 64;

// The components of the composite glyph `self`, and theirs in turn: a
// printer assembles a composite from glyphs it holds, so every glyph a
// composite refers to, at any depth, is sent.  The walk is bounded by the
// glyph's length, by a depth of 16, by 64 glyphs and by sending each glyph once.
bool CollectComponents(const TrueTypeTableCache& c, const TtImage& img, const TtCharPiece& self, int depth,
                       std::vector<bool>& seen, std::vector<TtCharPiece>* out) {
  if (depth > 16) return false;
  size_t at = 10;
  for (;;) {
    uint16_t flags, index;
    if (at + 4 > self.length || !img.U16(self.offset + at, &flags) || !img.U16(self.offset + at + 2, &index))
      return false;
    size_t size = 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008)
      size += 2;
    else if (flags & 0x0040)
      size += 4;
    else if (flags & 0x0080)
      size += 8;
    if (at + size > self.length) return false;
    if (index < c.numGlyphs && !seen[index]) {
      // Real composites use a handful of glyphs; a glyph that pulls in more
      // than 64 is treated as malformed rather than copied into every text.
      if (out->size() >= kTtMaxCompositeParts) return false;
      seen[index] = true;
      TtCharPiece comp;
      if (!MakePiece(c, img, index, 0xFFFF, index, true, &comp)) return false;
      out->push_back(comp);
      int16_t contours = 0;
      if (comp.length && img.S16(comp.offset, &contours) && contours < 0 &&
          !CollectComponents(c, img, comp, depth + 1, seen, out))
        return false;
    }
    at += size;
    if (!(flags & 0x0020)) break;
  }
  return true;
}
}  // namespace

bool Tt_CollectGlyph(const TrueTypeTableCache& c, const TtImage& img, uint16_t glyph, uint16_t charCode,
                     bool isDefault, std::vector<TtCharPiece>* out) {
  if (!c.usable) return false;
  if (glyph >= c.numGlyphs) return true;
  TtCharPiece self;
  if (!MakePiece(c, img, glyph, isDefault ? 0xFFFF : charCode, isDefault ? 0 : glyph, false, &self)) return false;
  out->push_back(self);
  if (self.length == 0) return true;
  int16_t contours = 0;
  img.S16(self.offset, &contours);
  if (contours >= 0) return true;
  std::vector<bool> seen(c.numGlyphs, false);
  seen[glyph] = true;
  return CollectComponents(c, img, self, 1, seen, out);
}

std::vector<uint8_t> Tt_CharData(const TtImage& img, const TtCharPiece& p) {
  std::vector<uint8_t> d;
  d.reserve(10 + p.length);
  d.push_back(1);
  d.push_back(1);
  PutU16(d, static_cast<uint16_t>(p.length + 8));
  d.insert(d.end(), p.lsb, p.lsb + 2);
  d.insert(d.end(), p.advance, p.advance + 2);
  PutU16(d, p.glyphId);
  if (p.length && img.Has(p.offset, p.length)) d.insert(d.end(), img.data + p.offset, img.data + p.offset + p.length);
  return d;
}

}  // namespace vx::render
