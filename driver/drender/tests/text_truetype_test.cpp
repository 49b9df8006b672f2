// Reading TrueType font images: the global segment, cmap, loca and glyf,
// composite glyphs, collections, and malformed fonts that must never be read
// outside their data.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/fonts/truetype.h"
#include "text_fixture.h"

namespace vx::render {
namespace {

using Bytes = std::vector<uint8_t>;

void U16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void U32(Bytes& b, uint32_t v) {
  U16(b, static_cast<uint16_t>(v >> 16));
  U16(b, static_cast<uint16_t>(v));
}
void Set16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// An sfnt with the given tables, in the given order, 4-byte aligned.
Bytes Sfnt(const std::vector<std::pair<std::string, Bytes>>& tables, uint16_t entrySelector = 3) {
  Bytes b;
  U32(b, 0x00010000);
  U16(b, static_cast<uint16_t>(tables.size()));
  U16(b, 64);
  U16(b, entrySelector);
  U16(b, 0);
  uint32_t at = 12 + 16 * static_cast<uint32_t>(tables.size());
  for (const auto& [tag, data] : tables) {
    for (char c : tag) b.push_back(static_cast<uint8_t>(c));
    U32(b, 0);
    U32(b, at);
    U32(b, static_cast<uint32_t>(data.size()));
    at += (static_cast<uint32_t>(data.size()) + 3) & ~3u;
  }
  for (const auto& [tag, data] : tables) {
    b.insert(b.end(), data.begin(), data.end());
    while (b.size() % 4) b.push_back(0);
  }
  return b;
}

Bytes SimpleGlyph(int16_t xMin, int16_t xMax) {
  Bytes g;
  U16(g, 1);
  U16(g, static_cast<uint16_t>(xMin));
  U16(g, 0);
  U16(g, static_cast<uint16_t>(xMax));
  U16(g, 100);
  U16(g, 0xABCD);  // a little outline data
  return g;
}

// Glyphs: 0 simple, 1 blank, 2 composite (0 with a scale, 3 with a 2x2), 3 simple.
// 'A'..'D' map to glyphs 0..3; two horizontal metrics.
struct TestFont {
  Bytes glyf, loca, cmap;
  Bytes Build() const {
    Bytes head(54, 0);
    Set16(head, 50, 0);  // short loca
    Bytes maxp(6, 0);
    Set16(maxp, 4, 4);
    Bytes hhea(36, 0);
    Set16(hhea, 34, 2);
    Bytes hmtx;
    U16(hmtx, 500), U16(hmtx, 11), U16(hmtx, 600), U16(hmtx, 22), U16(hmtx, 33), U16(hmtx, 44);
    Bytes cvt = {1, 2, 3, 4, 5, 6};
    return Sfnt({{"cvt ", cvt}, {"head", head}, {"maxp", maxp}, {"hhea", hhea}, {"hmtx", hmtx},
                 {"cmap", cmap}, {"loca", loca}, {"glyf", glyf}});
  }
  TestFont() {
    Bytes g0 = SimpleGlyph(10, 90), g3 = SimpleGlyph(-5, 70);
    Bytes g2;
    U16(g2, 0xFFFF);  // numberOfContours -1
    U16(g2, 1), U16(g2, 2), U16(g2, 3), U16(g2, 4);
    U16(g2, 0x0001 | 0x0008 | 0x0020), U16(g2, 0), U32(g2, 0x00050006), U16(g2, 0x4000);  // words, scale, more
    U16(g2, 0x0080), U16(g2, 3), U16(g2, 0x0102), U32(g2, 0x40000000), U32(g2, 0x00004000);  // 2x2
    glyf = g0;
    glyf.insert(glyf.end(), g2.begin(), g2.end());
    glyf.insert(glyf.end(), g3.begin(), g3.end());
    const uint16_t offs[5] = {0, 12, 12, static_cast<uint16_t>(12 + g2.size()),
                              static_cast<uint16_t>(24 + g2.size())};
    for (uint16_t o : offs) U16(loca, o / 2);
    // cmap: one Windows Unicode record, format 4 with two segments.
    U16(cmap, 0), U16(cmap, 1), U16(cmap, 3), U16(cmap, 1), U32(cmap, 12);
    U16(cmap, 4), U16(cmap, 32), U16(cmap, 0), U16(cmap, 4), U16(cmap, 4), U16(cmap, 1), U16(cmap, 0);
    U16(cmap, 0x44), U16(cmap, 0xFFFF), U16(cmap, 0);
    U16(cmap, 0x41), U16(cmap, 0xFFFF);
    U16(cmap, static_cast<uint16_t>(-0x41)), U16(cmap, 1);
    U16(cmap, 0), U16(cmap, 0);
  }
};

TrueTypeTableCache Prepared(const Bytes& font) {
  TrueTypeTableCache c;
  Tt_PrepareCache(c, TtImage{font.data(), font.size(), 0});
  return c;
}

TEST(TrueType, GlobalSegmentListsSixTablesWithFixedSearchRange) {
  const Bytes font = TestFont().Build();
  const TtImage img{font.data(), font.size(), 0};
  EXPECT_EQ(Txt_TrueTypeSubsetSize(img), 8u + 56u + 8u);  // cvt, head, maxp padded
  auto blocks = Tt_GlobalSegmentBlocks(img);
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0], (Bytes{0, 1, 0, 0, 0, 6, 0, 96, 0, 3, 0, 0}));
  ASSERT_EQ(blocks[1].size(), 96u);
  struct Entry {
    const char* tag;
    uint32_t offset, length;
  };
  const Entry want[6] = {{"cvt ", 108, 6}, {"fpgm", 0, 0}, {"gdir", 0, 0},
                         {"head", 116, 54}, {"maxp", 172, 6}, {"prep", 0, 0}};
  for (int i = 0; i < 6; ++i) {
    const uint8_t* e = blocks[1].data() + 16 * i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 4), want[i].tag);
    EXPECT_EQ((e[4] | e[5] | e[6] | e[7]), 0);  // checksum 0
    EXPECT_EQ(uint32_t(e[8] << 24 | e[9] << 16 | e[10] << 8 | e[11]), want[i].offset) << want[i].tag;
    EXPECT_EQ(uint32_t(e[12] << 24 | e[13] << 16 | e[14] << 8 | e[15]), want[i].length) << want[i].tag;
  }
  EXPECT_EQ(blocks[2], (Bytes{1, 2, 3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(blocks[3].size(), 56u);
  EXPECT_EQ(blocks[4].size(), 8u);

  // Without any of the six tables there is no segment.
  const Bytes bare = Sfnt({{"glyf", Bytes(12, 0)}});
  EXPECT_TRUE(Tt_GlobalSegmentBlocks(TtImage{bare.data(), bare.size(), 0}).empty());
}

TEST(TrueType, GlyphsCompositesAndBlanks) {
  const Bytes font = TestFont().Build();
  const TtImage img{font.data(), font.size(), 0};
  TrueTypeTableCache c = Prepared(font);
  ASSERT_TRUE(c.usable);
  EXPECT_EQ(c.numGlyphs, 4);
  EXPECT_EQ(Txt_CmapLookup(c, 'A', c.encodingId), 0);
  EXPECT_EQ(Txt_CmapLookup(c, 'C', c.encodingId), 2);
  EXPECT_EQ(Txt_CmapLookup(c, 'Z', c.encodingId), 0);

  std::vector<TtCharPiece> p;
  ASSERT_TRUE(Tt_CollectGlyph(c, img, 0, 'A', false, &p));
  ASSERT_EQ(p.size(), 1u);
  Bytes d = Tt_CharData(img, p[0]);
  // Header: format 1, class 1, length + 8, hmtx bearing and advance, glyph id.
  EXPECT_EQ(Bytes(d.begin(), d.begin() + 10), (Bytes{1, 1, 0, 20, 0, 11, 0x01, 0xF4, 0, 0}));
  EXPECT_EQ(d.size(), 22u);

  p.clear();
  ASSERT_TRUE(Tt_CollectGlyph(c, img, 1, 'B', false, &p));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].length, 0u);
  EXPECT_EQ(Tt_CharData(img, p[0]), (Bytes{1, 1, 0, 8, 0, 0, 0, 0, 0, 1}));

  // The composite under the text's code, each component under 0xFFFF with
  // its own glyph id; the scaled component is followed correctly by the next.
  p.clear();
  ASSERT_TRUE(Tt_CollectGlyph(c, img, 2, 'C', false, &p));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].charCode, 'C');
  EXPECT_EQ(p[0].glyphId, 2);
  EXPECT_EQ(p[0].length, 34u);
  EXPECT_EQ(p[1].charCode, 0xFFFF);
  EXPECT_EQ(p[1].glyphId, 0);
  EXPECT_EQ(p[2].charCode, 0xFFFF);
  EXPECT_EQ(p[2].glyphId, 3);
  // Components and glyphs beyond the metrics use xMin and xMax.
  EXPECT_EQ((Bytes{p[2].lsb[0], p[2].lsb[1], p[2].advance[0], p[2].advance[1]}), (Bytes{0xFF, 0xFB, 0, 70}));

  // The default character goes out as glyph id 0 under 0xFFFF.
  p.clear();
  ASSERT_TRUE(Tt_CollectGlyph(c, img, 3, 'D', true, &p));
  EXPECT_EQ(p[0].charCode, 0xFFFF);
  EXPECT_EQ(p[0].glyphId, 0);
  // A glyph index at or above numGlyphs sends nothing.
  p.clear();
  EXPECT_TRUE(Tt_CollectGlyph(c, img, 4, 'E', false, &p));
  EXPECT_TRUE(p.empty());
}

TEST(TrueType, MalformedFontsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(TestFont&)> spoil;
    uint16_t glyph;
  };
  const Case cases[] = {
      {"loca entry before the previous one", [](TestFont& f) { Set16(f.loca, 8, 1); }, 3},
      {"loca entry beyond glyf", [](TestFont& f) { Set16(f.loca, 8, 0x7000); }, 3},
      {"component walk past the glyph",
       [](TestFont& f) { Set16(f.glyf, 12 + 20, 0x0080 | 0x0020); }, 2},
      {"glyph shorter than its header",
       [](TestFont& f) {
         Set16(f.loca, 2, 2);
         Set16(f.loca, 4, 2);
       }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestFont f;
    c.spoil(f);
    const Bytes font = f.Build();
    TrueTypeTableCache cache = Prepared(font);
    std::vector<TtCharPiece> p;
    EXPECT_FALSE(Tt_CollectGlyph(cache, TtImage{font.data(), font.size(), 0}, c.glyph, 'X', false, &p));
  }

  // A table whose entry leaves the image is no table.
  Bytes font = TestFont().Build();
  const size_t glyfEntry = 12 + 16 * 7;
  font[glyfEntry + 12] = 0x7F;  // length
  EXPECT_FALSE(Prepared(font).usable);

  // cmap ranges that point outside the subtable map to nothing.
  TestFont f;
  Set16(f.cmap, 12 + 28, 0x7FF0);  // idRangeOffset of the first segment
  const Bytes spoilt = f.Build();
  EXPECT_EQ(Txt_CmapLookup(Prepared(spoilt), 'B', 1), 0);
}

TEST(TrueType, EveryTruncationStaysInsideTheImage) {
  const Bytes full = TestFont().Build();
  for (size_t n = 0; n <= full.size(); ++n) {
    // A copy of exactly n bytes, so that the sanitizers see any read beyond it.
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
    const TtImage img{cut.data(), cut.size(), 0};
    TrueTypeTableCache c;
    Tt_PrepareCache(c, img);
    Tt_GlobalSegmentBlocks(img);
    for (uint16_t g = 0; g < 6; ++g) {
      std::vector<TtCharPiece> p;
      if (Tt_CollectGlyph(c, img, g, 'A', false, &p)) {
        for (const auto& piece : p) EXPECT_LE(size_t(piece.offset) + piece.length, n);
      }
    }
    Txt_CmapLookup(c, 'C', c.encodingId);
    Tt_FindCollectionFont(cut.data(), cut.size(), u"X", 0);
  }
}

// Two fonts in one collection: the name decides, else the first font.
Bytes Collection(const std::vector<Bytes>& fonts) {
  Bytes out = {'t', 't', 'c', 'f', 0, 1, 0, 0};
  U32(out, static_cast<uint32_t>(fonts.size()));
  std::vector<uint32_t> at;
  uint32_t pos = 12 + 4 * static_cast<uint32_t>(fonts.size());
  Bytes body;
  for (const Bytes& f : fonts) {
    // Each font's tables follow its directory; offsets become file offsets.
    const uint32_t base = pos + static_cast<uint32_t>(body.size());
    at.push_back(base);
    Bytes copy = f;
    const uint16_t n = static_cast<uint16_t>(copy[4] << 8 | copy[5]);
    for (uint16_t i = 0; i < n; ++i) {
      const size_t e = 12 + 16 * size_t(i) + 8;
      uint32_t off = uint32_t(copy[e] << 24 | copy[e + 1] << 16 | copy[e + 2] << 8 | copy[e + 3]) + base;
      copy[e] = static_cast<uint8_t>(off >> 24), copy[e + 1] = static_cast<uint8_t>(off >> 16);
      copy[e + 2] = static_cast<uint8_t>(off >> 8), copy[e + 3] = static_cast<uint8_t>(off);
    }
    body.insert(body.end(), copy.begin(), copy.end());
    while (body.size() % 4) body.push_back(0);
  }
  for (uint32_t a : at) U32(out, a);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(TrueType, CollectionFontChosenByFamilyName) {
  const Bytes sans = testing::ReadAll(testing::kDejaVuSans), serif = testing::ReadAll(testing::kDejaVuSerif);
  ASSERT_FALSE(sans.empty());
  ASSERT_FALSE(serif.empty());
  const Bytes ttc = Collection({sans, serif});
  const uint32_t second = static_cast<uint32_t>(ttc[16] << 24 | ttc[17] << 16 | ttc[18] << 8 | ttc[19]);
  EXPECT_EQ(Tt_FindCollectionFont(ttc.data(), ttc.size(), u"DejaVu Serif", 0), second);
  EXPECT_EQ(Tt_FindCollectionFont(ttc.data(), ttc.size(), u"DejaVu Sans", 0), 20u);
  // English names only: not taken for a Japanese charset, so the first font.
  EXPECT_EQ(Tt_FindCollectionFont(ttc.data(), ttc.size(), u"DejaVu Serif", 128), 20u);
  EXPECT_EQ(Tt_FindCollectionFont(ttc.data(), ttc.size(), u"No Such Face", 0), 20u);

  // A font count far beyond the file is bounded by the file.
  Bytes lying = ttc;
  lying[8] = lying[9] = 0xFF;
  EXPECT_EQ(Tt_FindCollectionFont(lying.data(), lying.size(), u"DejaVu Serif", 0), second);
}

TEST(TrueType, RealFontMapsCharactersAsFreeTypeDoes) {
  const Bytes sans = testing::ReadAll(testing::kDejaVuSans);
  ASSERT_FALSE(sans.empty());
  TrueTypeTableCache c = Prepared(sans);
  ASSERT_TRUE(c.usable);
  auto file = ddi::FontFileFromMemory(sans.data(), sans.size(), "");
  const double m[4] = {50, 0, 0, 50};
  auto fo = ddi::OpenFont(file, m, 0);
  for (char16_t ch : std::u16string(u"Aqz09 ΩαβЖ€")) EXPECT_EQ(Txt_CmapLookup(c, ch, c.encodingId), fo->GlyphOf(ch)) << int(ch);
  const TtImage img{sans.data(), sans.size(), 0};
  // Every glyph reads, and every glyph a composite refers to, at any depth,
  // is among the characters sent with it.
  for (uint16_t g = 0; g < c.numGlyphs; ++g) {
    std::vector<TtCharPiece> p;
    ASSERT_TRUE(Tt_CollectGlyph(c, img, g, 0x41, false, &p)) << g;
    std::set<uint16_t> have;
    for (const auto& piece : p) have.insert(piece.glyphIndex);
    for (const auto& piece : p) {
      if (piece.length < 10 || int16_t(sans[piece.offset] << 8 | sans[piece.offset + 1]) >= 0) continue;
      size_t at = piece.offset + 10;
      for (;;) {
        const uint16_t flags = uint16_t(sans[at] << 8 | sans[at + 1]), index = uint16_t(sans[at + 2] << 8 | sans[at + 3]);
        EXPECT_TRUE(have.count(index)) << "glyph " << g << " component " << index;
        at += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
        if (!(flags & 0x20)) break;
      }
    }
  }
}

}  // namespace
}  // namespace vx::render
