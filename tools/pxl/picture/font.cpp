// Downloaded fonts.  A TrueType font arrives as its global tables (the "GT"
// segment of the header) and glyphs one at a time; to read the outlines the
// pieces are put together into a complete font file (glyf, loca, hmtx, hhea
// and a minimal cmap built here) which FreeType opens from memory.
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

namespace pxl {

// Owns the FreeType library and the face opened in it. The face goes first because closing the
// library would destroy it too. Either may be null when opening stopped halfway.
struct DownloadedFont::Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

namespace {

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The first byte is widened before the shift, since a value of 128 or more moved up 24 bits does
// not fit a signed int.
uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, static_cast<uint16_t>(x >> 16));
  Put16(v, static_cast<uint16_t>(x));
}
// Overwrites two bytes in place; the caller makes sure that at + 1 lies inside the table.
void Set16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x >> 8);
  v[at + 1] = static_cast<uint8_t>(x);
}

}  // namespace

// Defined here, where Face is complete, because destroying `face_` needs its full type.
DownloadedFont::DownloadedFont() = default;
DownloadedFont::~DownloadedFont() = default;

// Reads eight fixed bytes, then segments of a 2-byte id, a 4-byte size and the data. The list ends
// at id 0xFFFF or when fewer than six bytes are left. The technology byte decides how AddChar
// reads the characters that follow.
bool DownloadedFont::SetHeader(std::span<const uint8_t> h, std::string& err) {
  if (h.size() < 8) {
    err = "font header of " + std::to_string(h.size()) + " bytes (at least 8 expected)";
    return false;
  }
  if (h[0] != 0) {
    err = "font header format " + std::to_string(h[0]) + " is not read";
    return false;
  }
  orientation_ = h[1];
  if (h[4] == 254) {
    bitmap_ = true;
  } else if (h[4] == 1) {
    trueType_ = true;
  } else {
    err = "font technology " + std::to_string(h[4]) + " is not read";
    return false;
  }
  size_t pos = 8;
  while (pos + 6 <= h.size()) {
    uint16_t id = Be16(&h[pos]);
    uint32_t size = Be32(&h[pos + 2]);
    pos += 6;
    if (id == 0xFFFF) break;
    // Compared with what is left rather than added to `pos`, so a huge size cannot wrap around and
    // pass.
    if (size > h.size() - pos) {
      err = "font header segment of " + std::to_string(size) + " bytes past the end";
      return false;
    }
    const uint8_t* d = &h[pos];
    // A segment id is two letters packed into 16 bits, the first one high. Ids not handled here
    // are stepped over by their size.
    if (id == ('B' << 8 | 'R') && size >= 4) {
      resX_ = Be16(d), resY_ = Be16(d + 2);
      if (resX_ <= 0 || resY_ <= 0) {
        err = "bitmap font resolution of 0";
        return false;
      }
    } else if (id == ('G' << 8 | 'T')) {
      gt_.assign(d, d + size);
    }
    pos += size;
  }
  return true;
}

// Bitmap characters are kept by character code. TrueType ones are kept by glyph id, with a
// separate map from code to id, so several codes can share one outline.
bool DownloadedFont::AddChar(uint16_t code, std::span<const uint8_t> d, std::string& err) {
  if (d.size() < 2) {
    err = "character data of " + std::to_string(d.size()) + " bytes";
    return false;
  }
  uint8_t format = d[0], cls = d[1];
  if (bitmap_) {
    if (format != 0 || cls != 0) {
      err = "bitmap character of format " + std::to_string(format) + " class " + std::to_string(cls) + " is not read";
      return false;
    }
    if (d.size() < 10) {
      err = "bitmap character header past the end";
      return false;
    }
    BitmapGlyph g;
    g.left = static_cast<int16_t>(Be16(&d[2]));
    g.top = static_cast<int16_t>(Be16(&d[4]));
    g.width = Be16(&d[6]);
    g.height = Be16(&d[8]);
    // Rows are padded to whole bytes: a glyph 10 wide and 12 high takes 2 bytes a row, 24 in all.
    // Data beyond that is ignored.
    size_t bpr = (static_cast<size_t>(g.width) + 7) / 8;
    if (bpr * g.height > d.size() - 10) {
      err = "bitmap character of " + std::to_string(g.width) + " x " + std::to_string(g.height) +
            " needs more data than its " + std::to_string(d.size() - 10) + " bytes";
      return false;
    }
    g.rows.assign(d.begin() + 10, d.begin() + 10 + static_cast<std::ptrdiff_t>(bpr * g.height));
    bitmaps_[code] = std::move(g);
    return true;
  }
  if (format != 1 || cls > 2) {
    err = "TrueType character of format " + std::to_string(format) + " class " + std::to_string(cls) + " is not read";
    return false;
  }
  size_t hdr = cls == 0 ? 6 : cls == 1 ? 10 : 12;
  if (d.size() < hdr) {
    err = "TrueType character header past the end";
    return false;
  }
  TrueTypeGlyph g;
  // The glyph id is the last two bytes of each header form: offset 4, 8 or 10 for classes 0, 1 and
  // 2.
  uint16_t id = Be16(&d[hdr - 2]);
  if (cls >= 1) {
    g.lsb = static_cast<int16_t>(Be16(&d[4]));
    g.advance = Be16(&d[6]);
    g.hasMetrics = true;
  }
  g.data.assign(d.begin() + static_cast<std::ptrdiff_t>(hdr), d.end());
  glyphs_[id] = std::move(g);
  // Code 0xFFFF adds no mapping, so such a glyph is reached by its id only.
  if (code != 0xFFFF) codes_[code] = id;
  // The font file is rebuilt at the next use and not here, so a run of downloads costs one build.
  dirty_ = true;
  return true;
}

const BitmapGlyph* DownloadedFont::Bitmap(uint16_t code) const {
  auto it = bitmaps_.find(code);
  return it == bitmaps_.end() ? nullptr : &it->second;
}

// Answers -1 for an unknown code, because 0 is a glyph id of its own.
int DownloadedFont::GlyphOf(uint16_t code) const {
  auto it = codes_.find(code);
  return it == codes_.end() ? -1 : it->second;
}

int DownloadedFont::UnitsPerEm() {
  std::string err;
  // The value comes from the head table, which is read only while building. A failed build is not
  // reported here; Outline answers for it.
  if (dirty_) BuildFace(err);
  return upem_;
}

// Takes the usable global tables, builds the ones that depend on the downloaded glyphs, writes
// them all into `sfnt_` as one font file and opens it.
bool DownloadedFont::BuildFace(std::string& err) {
  // The old face reads straight from `sfnt_`, so it has to go before that buffer is rewritten.
  face_.reset();
  // Cleared before the work starts: a build that fails is not tried again until another character
  // arrives.
  dirty_ = false;
  if (gt_.size() < 12) {
    err = "TrueType font without its global tables";
    return false;
  }
  std::map<uint32_t, std::vector<uint8_t>> tables;
  uint16_t n = Be16(&gt_[4]);
  for (size_t i = 0; i < n; ++i) {
    size_t at = 12 + 16 * i;
    if (at + 16 > gt_.size()) {
      err = "TrueType table directory past the end";
      return false;
    }
    uint32_t tag = Be32(&gt_[at]), off = Be32(&gt_[at + 8]), len = Be32(&gt_[at + 12]);
    // An empty table is passed over before its offset is looked at, so the offset may be anything.
    if (len == 0) continue;
    if (off > gt_.size() || len > gt_.size() - off) {
      err = "TrueType table past the end of the global tables";
      return false;
    }
    // The other tables are dropped; those describing glyphs are built anew below from what was
    // downloaded.
    constexpr uint32_t kKeep[] = {0x68656164 /*head*/, 0x6D617870 /*maxp*/, 0x63767420 /*cvt */,
                                  0x6670676D /*fpgm*/, 0x70726570 /*prep*/};
    if (std::find(std::begin(kKeep), std::end(kKeep), tag) != std::end(kKeep))
      tables[tag].assign(gt_.begin() + off, gt_.begin() + off + len);
  }
  auto head = tables.find(0x68656164);
  // 54 bytes cover the fields read and patched below, up to the loca format at offset 50.
  if (head == tables.end() || head->second.size() < 54) {
    err = "TrueType font without a head table";
    return false;
  }
  std::vector<uint8_t>& hd = head->second;
  upem_ = Be16(&hd[18]);
  // Outside the range TrueType allows, 2048 is used, and written into the table as well so that
  // FreeType and `upem_` agree.
  if (upem_ < 16 || upem_ > 16384) {
    upem_ = 2048;
    Set16(hd, 18, 2048);
  }
  Set16(hd, 50, 1);  // long loca offsets
  size_t count = 1;
  if (auto m = tables.find(0x6D617870); m != tables.end() && m->second.size() >= 6) count = Be16(&m->second[4]);
  // The map is ordered, so its last key is the highest id: with a stated count of 3 and a
  // downloaded glyph 40, the count becomes 41. The cap below keeps it within its 16-bit field.
  if (!glyphs_.empty()) count = std::max(count, static_cast<size_t>(glyphs_.rbegin()->first) + 1);
  count = std::min<size_t>(count, 0xFFFF);
  std::vector<uint8_t> maxp;
  if (auto m = tables.find(0x6D617870); m != tables.end() && m->second.size() >= 32 && Be32(&m->second[0]) == 0x00010000)
    maxp = m->second;
  else {
    // Without a full version 1.0 table, one is made up with 64 for each limit, and the count and
    // depth are set below.
    maxp.assign(32, 0);
    Set16(maxp, 0, 1);
    for (size_t at = 6; at < 32; at += 2) Set16(maxp, at, 64);
  }
  Set16(maxp, 4, static_cast<uint16_t>(count));
  Set16(maxp, 30, std::max<uint16_t>(Be16(&maxp[30]), 16));  // component depth
  tables[0x6D617870] = maxp;

  std::vector<uint8_t> glyf, loca, hmtx;
  uint16_t maxAdvance = 0;
  for (size_t g = 0; g < count; ++g) {
    // Each glyph's offset is noted before its data is added, so an absent glyph has the same start
    // and end and is empty. With glyph 0 absent and glyph 1 of 10 bytes, padded to 12, the offsets
    // are 0, 0, 12.
    Put32(loca, static_cast<uint32_t>(glyf.size()));
    auto it = glyphs_.find(static_cast<uint16_t>(g));
    uint16_t adv = 0;
    int16_t lsb = 0;
    if (it != glyphs_.end()) {
      glyf.insert(glyf.end(), it->second.data.begin(), it->second.data.end());
      while (glyf.size() % 4) glyf.push_back(0);
      adv = static_cast<uint16_t>(it->second.advance);
      lsb = static_cast<int16_t>(it->second.lsb);
    }
    maxAdvance = std::max(maxAdvance, adv);
    Put16(hmtx, adv);
    Put16(hmtx, static_cast<uint16_t>(lsb));
  }
  // One entry more than there are glyphs: it marks the end of the last one.
  Put32(loca, static_cast<uint32_t>(glyf.size()));
  std::vector<uint8_t> hhea(36, 0);
  Set16(hhea, 0, 1);
  Set16(hhea, 4, Be16(&hd[42]));  // ascender = yMax
  Set16(hhea, 6, Be16(&hd[38]));  // descender = yMin
  Set16(hhea, 10, maxAdvance);
  Set16(hhea, 18, 1);  // caret slope rise
  // Every glyph has its own advance and bearing pair in hmtx, so the number of pairs equals the
  // glyph count.
  Set16(hhea, 34, static_cast<uint16_t>(count));
  // The table maps no character: glyphs are loaded by id, and codes are looked up in `codes_`.
  std::vector<uint8_t> cmap;
  // One Windows Unicode subtable of format 4 with only the closing segment.
  for (uint16_t v : {0, 1, 3, 1, 0, 12, 4, 24, 0, 2, 2, 0, 0, 0xFFFF, 0, 0xFFFF, 1, 0}) Put16(cmap, v);
  tables[0x676C7966] = std::move(glyf);
  tables[0x6C6F6361] = std::move(loca);
  tables[0x686D7478] = std::move(hmtx);
  tables[0x68686561] = std::move(hhea);
  tables[0x636D6170] = std::move(cmap);

  sfnt_.clear();
  Put32(sfnt_, 0x00010000);
  Put16(sfnt_, static_cast<uint16_t>(tables.size()));
  Put16(sfnt_, 0), Put16(sfnt_, 0), Put16(sfnt_, 0);
  // Table data starts after the 12-byte header and 16 bytes per table: with 10 tables at 172. A
  // table of 54 bytes moves the next one on by 56.
  size_t off = 12 + 16 * tables.size();
  for (auto& [tag, data] : tables) {
    Put32(sfnt_, tag);
    Put32(sfnt_, 0);
    Put32(sfnt_, static_cast<uint32_t>(off));
    Put32(sfnt_, static_cast<uint32_t>(data.size()));
    off += (data.size() + 3) & ~size_t(3);
  }
  // Must run in the same order and with the same padding as the directory loop, or the offsets
  // written there would point at the wrong data. The map keeps both sorted by tag, as the format
  // asks.
  for (auto& [tag, data] : tables) {
    sfnt_.insert(sfnt_.end(), data.begin(), data.end());
    while (sfnt_.size() % 4) sfnt_.push_back(0);
  }
  auto f = std::make_unique<Face>();
  if (FT_Init_FreeType(&f->lib)) {
    err = "FreeType does not start";
    return false;
  }
  // FreeType does not copy the bytes, so `sfnt_` has to stay unchanged as long as this face is
  // open.
  if (FT_New_Memory_Face(f->lib, sfnt_.data(), static_cast<FT_Long>(sfnt_.size()), 0, &f->face)) {
    err = "FreeType does not open the downloaded TrueType font";
    return false;
  }
  face_ = std::move(f);
  return true;
}

namespace {

// Handed through FreeType to the callbacks below. FreeType passes only the control and end points
// of a curve, so the point reached last is kept here.
struct Walk {
  std::vector<Polygon>* out;
  Pt last;
};

// Each contour starts a polygon of its own. A callback returns 0 to let the walk go on.
int MoveTo(const FT_Vector* to, void* u) {
  auto* w = static_cast<Walk*>(u);
  w->out->push_back({});
  w->last = {static_cast<double>(to->x), static_cast<double>(to->y)};
  w->out->back().push_back(w->last);
  return 0;
}

int LineTo(const FT_Vector* to, void* u) {
  auto* w = static_cast<Walk*>(u);
  if (w->out->empty()) w->out->push_back({});
  w->last = {static_cast<double>(to->x), static_cast<double>(to->y)};
  w->out->back().push_back(w->last);
  return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* u) {
  auto* w = static_cast<Walk*>(u);
  if (w->out->empty()) w->out->push_back({});
  Pt p0 = w->last, p1{static_cast<double>(c->x), static_cast<double>(c->y)},
     p2{static_cast<double>(to->x), static_cast<double>(to->y)};
  // Eight straight pieces per curve. The start point is already in the polygon, so i begins at 1,
  // and i = 8 lands on the end point. From (0,0) over (10,20) to (20,0), i = 4 gives (10,10).
  for (int i = 1; i <= 8; ++i) {
    double t = i / 8.0, s = 1 - t;
    w->out->back().push_back({s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y});
  }
  w->last = p2;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  auto* w = static_cast<Walk*>(u);
  if (w->out->empty()) w->out->push_back({});
  Pt p3{static_cast<double>(to->x), static_cast<double>(to->y)};
  FlattenCubic(w->last, {static_cast<double>(c1->x), static_cast<double>(c1->y)},
               {static_cast<double>(c2->x), static_cast<double>(c2->y)}, p3, w->out->back());
  w->last = p3;
  return 0;
}

}  // namespace

// Appends the contours in font units to `out` without clearing it, so a caller scales them by
// UnitsPerEm. Polygons added before a broken outline is noticed stay there.
bool DownloadedFont::Outline(int glyph, std::vector<Polygon>& out, double& advance, std::string& err) {
  if (dirty_ && !BuildFace(err)) return false;
  // Reached when an earlier build failed and nothing was downloaded since.
  if (!face_) {
    err = "the downloaded TrueType font could not be opened";
    return false;
  }
  auto it = glyphs_.find(static_cast<uint16_t>(glyph));
  // Checked against the downloads because the built font has empty entries for missing ids, which
  // would load as blank glyphs without an error.
  if (it == glyphs_.end()) {
    err = "glyph " + std::to_string(glyph) + " was not downloaded";
    return false;
  }
  advance = it->second.advance;
  // A glyph without data, such as a space, is a success with an advance and no contours.
  if (it->second.data.empty()) return true;
  if (FT_Load_Glyph(face_->face, static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
    err = "glyph " + std::to_string(glyph) + " of the downloaded font does not load";
    return false;
  }
  if (!it->second.hasMetrics) advance = static_cast<double>(face_->face->glyph->metrics.horiAdvance);
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  Walk w{&out, {}};
  if (FT_Outline_Decompose(&face_->face->glyph->outline, &funcs, &w)) {
    err = "glyph " + std::to_string(glyph) + " has a broken outline";
    return false;
  }
  return true;
}

}  // namespace pxl
