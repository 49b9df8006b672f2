// Hand-made jobs for tests, benchmarks and fuzz seeds.
#include "samples.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>

#include "builder.h"
#include "codec.h"

namespace pxl {

namespace {

constexpr Type U16T = Type::UInt16, S16T = Type::SInt16;

// Appends the low 16 bits of x, high byte first, the order of font data. Higher bits are dropped,
// so signed values are cast to 16 bits by the callers.
void Be16(std::vector<uint8_t>& v, unsigned x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
void Be32(std::vector<uint8_t>& v, uint32_t x) {
  Be16(v, x >> 16);
  Be16(v, x & 0xFFFF);
}
// Reads past the end yield 0 instead of failing, so callers may probe offsets taken from the font
// file and check the result afterwards.
uint16_t Get16(const std::vector<uint8_t>& f, size_t at) {
  return at + 2 <= f.size() ? static_cast<uint16_t>(f[at] << 8 | f[at + 1]) : 0;
}
uint32_t Get32(const std::vector<uint8_t>& f, size_t at) {
  return at + 4 <= f.size() ? static_cast<uint32_t>(Get16(f, at)) << 16 | Get16(f, at + 2) : 0;
}

void Rgb(Builder& b) { b.Attr(attr::ColorSpace, UB(2)).Op(op::SetColorSpace); }
void Brush(Builder& b, int r, int g, int bl) { b.Attr(attr::RGBColor, Array(Type::UByte, {double(r), double(g), double(bl)})).Op(op::SetBrushSource); }
void Pen(Builder& b, int r, int g, int bl) { b.Attr(attr::RGBColor, Array(Type::UByte, {double(r), double(g), double(bl)})).Op(op::SetPenSource); }
void NullBrush(Builder& b) { b.Attr(attr::NullBrush, UB(0)).Op(op::SetBrushSource); }
void NullPen(Builder& b) { b.Attr(attr::NullPen, UB(0)).Op(op::SetPenSource); }
void Cursor(Builder& b, int x, int y) { b.Attr(attr::Point, XY(S16T, x, y)).Op(op::SetCursor); }
// Corners are signed 16-bit, which lets a caller draw around a moved origin, as MixedJob does with
// a box from -600 to 600.
void BoxOp(Builder& b, uint8_t code, int x1, int y1, int x2, int y2) {
  b.Attr(attr::BoundingBox, Box(S16T, x1, y1, x2, y2)).Op(code);
}

// Points as embedded sint16 data of a path operator.
void PointsOp(Builder& b, uint8_t code, const std::vector<int>& xy) {
  std::vector<uint8_t> d;
  // Low byte first, unlike Be16: 1200 (0x04B0) goes out as B0 04. Negative values keep their two's
  // complement bytes.
  for (int v : xy) d.push_back(static_cast<uint8_t>(v)), d.push_back(static_cast<uint8_t>(v >> 8));
  // xy holds x and y in turn, so its length must be even; ten values make five points.
  b.Attr(attr::NumberOfPoints, U16(static_cast<double>(xy.size() / 2))).Attr(attr::PointType, UB(3)).Op(code).Data(d);
}

// A w x h picture: RGB bytes, or palette indices 0..3.
std::vector<uint8_t> Picture(int w, int h, bool indexed) {
  std::vector<uint8_t> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The diagonal line is up to three pixels wide and crosses the blocks and gradients, so a
      // shifted or skewed row shows up at once.
      bool line = std::abs(x - y) < 2;
      if (indexed) {
        // The 16-pixel squares use only indices 0 to 2, which keeps 3 for the line. Pixel (40, 20)
        // gives (2 + 1) % 3 = 0.
        p.push_back(line ? 3 : static_cast<uint8_t>(((x / 16) + (y / 16)) % 3));
      } else {
        // The gradient runs from 0 to exactly 255 at the last column. The divisors w - 1 and h - 1
        // require an RGB picture at least two pixels wide and high.
        p.push_back(line ? 0 : static_cast<uint8_t>(x * 255 / (w - 1)));
        p.push_back(line ? 0 : static_cast<uint8_t>(y * 255 / (h - 1)));
        p.push_back(line ? 0 : 160);
      }
    }
  return p;
}

// An image of the picture at the cursor, rows in blocks of `blockRows`.
void Image(Builder& b, int w, int h, bool indexed, int mode, int dw, int dh, int blockRows) {
  // Rows are rounded up to a multiple of four bytes: 45 RGB pixels take 135 bytes and are padded
  // to 136.
  size_t comps = indexed ? 1 : 3, rowBytes = w * comps, padded = (rowBytes + 3) & ~size_t(3);
  std::vector<uint8_t> pic = Picture(w, h, indexed);
  b.Attr(attr::ColorMapping, UB(indexed ? 1 : 0))
      .Attr(attr::ColorDepth, UB(2))
      .Attr(attr::SourceWidth, U16(w))
      .Attr(attr::SourceHeight, U16(h))
      .Attr(attr::DestinationSize, XY(U16T, dw, dh))
      .Op(op::BeginImage);
  // JPEG data goes out as one block covering the whole picture, so blockRows has no effect here.
  // The encoder is told three components per pixel, which matches the RGB picture only.
  if (mode == 2) {
    std::vector<uint8_t> jpeg = EncodeJpeg(pic.data(), w, h, 3, 90);
    b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(h)).Attr(attr::CompressMode, UB(2)).Op(op::ReadImage).Data(jpeg);
    b.Op(op::EndImage);
    return;
  }
  // Declared outside the block loop on purpose: the seed row starts as zeros and carries over from
  // one block to the next, so the first row of a later block is coded against the last row of the
  // block before.
  std::vector<uint8_t> seed(rowBytes, 0);
  for (int y0 = 0; y0 < h; y0 += blockRows) {
    // The last block takes what is left: 64 rows in blocks of 24 make 24, 24 and 16. blockRows
    // must be positive, or y0 would never advance.
    int rows = std::min(blockRows, h - y0);
    std::vector<uint8_t> data;
    for (int y = y0; y < y0 + rows; ++y) {
      std::vector<uint8_t> row(pic.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                               pic.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
      if (mode == 3) {
        // Delta rows are coded at their true length. The continue skips the padding below, which
        // applies to modes 0 and 1 only, and keeps seed and row the same size.
        auto enc = EncodeDeltaRow(row, seed);
        data.insert(data.end(), enc.begin(), enc.end());
        seed = row;
        continue;
      }
      row.resize(padded, 0);
      if (mode == 1) {
        // Each row is compressed on its own, padding included.
        auto enc = EncodeRle(row);
        data.insert(data.end(), enc.begin(), enc.end());
      } else {
        data.insert(data.end(), row.begin(), row.end());
      }
    }
    b.Attr(attr::StartLine, U16(y0)).Attr(attr::BlockHeight, U16(rows)).Attr(attr::CompressMode, UB(mode)).Op(op::ReadImage).Data(data);
  }
  b.Op(op::EndImage);
}

// Four RGB entries for the indices 0 to 3 that Picture produces; the last is black, so the
// diagonal line looks the same as in the RGB picture.
void SetPalette(Builder& b) {
  b.Attr(attr::ColorSpace, UB(2))
      .Attr(attr::PaletteDepth, UB(2))
      .Attr(attr::PaletteData, Array(Type::UByte, {230, 40, 40, 40, 170, 60, 50, 80, 220, 0, 0, 0}))
      .Op(op::SetColorSpace);
}

// Raw access to the tables of a TrueType file. Load must succeed before the other methods are
// used, since they rely on its range checks and on the tables it requires.
struct FontFile {
  std::vector<uint8_t> f;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> tables;  // tag -> offset, length
  bool Load(const std::string& path) {
    if (!ReadFile(path, f, 64u << 20) || f.size() < 12) return false;
    uint16_t n = Get16(f, 4);
    for (size_t i = 0; i < n; ++i) {
      // The directory starts after the 12-byte offset table and has 16 bytes per entry: tag,
      // checksum, offset, length.
      size_t at = 12 + 16 * i;
      uint32_t off = Get32(f, at + 8), len = Get32(f, at + 12);
      // Testing off first keeps the subtraction from wrapping around. Every stored range therefore
      // lies inside f, and the copies in Glyph and GlobalTables depend on that.
      if (off > f.size() || len > f.size() - off) return false;
      tables[Get32(f, at)] = {off, len};
    }
    return tables.count(0x676C7966) && tables.count(0x6C6F6361) && tables.count(0x68656164) && tables.count(0x686D7478) &&
           tables.count(0x68686561);
  }
  // An absent table comes back as offset 0 and length 0, which GlobalTables copies as an empty
  // table.
  std::pair<uint32_t, uint32_t> Table(uint32_t tag) const {
    auto it = tables.find(tag);
    return it == tables.end() ? std::pair<uint32_t, uint32_t>{0, 0} : it->second;
  }
  // The glyf bytes of a glyph.
  std::vector<uint8_t> Glyph(unsigned gid) const {
    auto [lo, ll] = Table(0x6C6F6361);
    auto [go, gl] = Table(0x676C7966);
    bool longLoca = Get16(f, Table(0x68656164).first + 50) == 1;
    // The short form of the index stores half offsets: an entry of 100 means byte 200. The long
    // form stores the offset itself.
    uint32_t a = longLoca ? Get32(f, lo + 4 * gid) : Get16(f, lo + 2 * gid) * 2u;
    uint32_t e = longLoca ? Get32(f, lo + 4 * gid + 4) : Get16(f, lo + 2 * gid + 2) * 2u;
    // A glyph ends where the next one begins, so equal offsets give an empty glyph, as is usual
    // for a blank. Reversed offsets or an end beyond the table also yield empty data.
    if (e < a || e > gl) return {};
    return std::vector<uint8_t>(f.begin() + go + a, f.begin() + go + e);
  }
  std::pair<unsigned, int> Metrics(unsigned gid) const {
    unsigned n = Get16(f, Table(0x68686561).first + 34);
    uint32_t h = Table(0x686D7478).first;
    if (n == 0) return {0, 0};
    if (gid < n) return {Get16(f, h + 4 * gid), static_cast<int16_t>(Get16(f, h + 4 * gid + 2))};
    // Glyphs beyond the last full record share its advance: with n = 3, glyph 10 gets the advance
    // of record 2.
    return {Get16(f, h + 4 * (n - 1)), 0};
  }
};

// The global TrueType tables of a downloaded font: offset table and
// directory of cvt, fpgm, gdir, head, maxp and prep, then the tables.
std::vector<uint8_t> GlobalTables(const FontFile& ff) {
  const uint32_t tags[6] = {0x63767420, 0x6670676D, 0x67646972, 0x68656164, 0x6D617870, 0x70726570};
  std::vector<uint8_t> out, body;
  Be32(out, 0x00010000);
  Be16(out, 6), Be16(out, 96), Be16(out, 2), Be16(out, 0);
  for (uint32_t t : tags) {
    // The gdir entry is always written empty, with offset and length 0, even if the font has a
    // table of that name.
    auto [off, len] = t == 0x67646972 ? std::pair<uint32_t, uint32_t>{0, 0} : ff.Table(t);
    Be32(out, t), Be32(out, 0);
    // The tables begin after 12 bytes of offset table and 6 x 16 bytes of directory, which is 108.
    // If the first table has 10 bytes it sits at 108, is padded to 12, and the second starts at
    // 120. A change in the number of tags changes the 108 too.
    Be32(out, len ? static_cast<uint32_t>(108 + body.size()) : 0);
    Be32(out, len);
    body.insert(body.end(), ff.f.begin() + off, ff.f.begin() + off + len);
    while (body.size() % 4) body.push_back(0);
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Sends one glyph, then calls itself for the parts of a composite. The caller must have opened the
// character download with BeginChar.
void ReadChar(Builder& b, unsigned code, unsigned gid, const FontFile& ff) {
  std::vector<uint8_t> g = ff.Glyph(gid);
  auto [adv, lsb] = ff.Metrics(gid);
  std::vector<uint8_t> d = {1, 1};
  // The size counts itself and the three fields after it, 8 bytes in all, but not the two leading
  // bytes: a 40-byte outline gives 48 here and 50 bytes of data.
  Be16(d, static_cast<unsigned>(g.size() + 8));
  Be16(d, static_cast<uint16_t>(lsb));
  Be16(d, adv);
  Be16(d, gid);
  d.insert(d.end(), g.begin(), g.end());
  b.Attr(attr::CharCode, U16(code)).Attr(attr::CharDataSize, U32(static_cast<double>(d.size()))).Op(op::ReadChar).Data(d, true);
  // Components of a composite glyph follow as characters of their own.
  if (g.size() >= 10 && static_cast<int16_t>(g[0] << 8 | g[1]) < 0) {
    size_t at = 10;
    while (at + 4 <= g.size()) {
      unsigned flags = g[at] << 8 | g[at + 1], comp = g[at + 2] << 8 | g[at + 3];
      // Components are found by glyph id, so they carry 0xFFFF in place of a character code of the
      // text.
      ReadChar(b, 0xFFFF, comp, ff);
      // A record is 4 bytes of flags and glyph id, then two arguments as words or bytes, then an
      // optional scale of 2, 4 or 8 bytes. Flags 0x21 mean word arguments and more to come: the
      // step is 8, from 10 to 18.
      at += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
      if (!(flags & 0x20)) break;
    }
  }
}

// A bitmap font of the characters A-Z, a-z, digits and blank drawn by
// FreeType at 300 dpi; nothing when the font file is missing.
bool BitmapFont(Builder& b, const std::string& name) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return false;
  FT_Face face;
  // Both FreeType calls that can end the function come before the first operator, so a false
  // result leaves the builder untouched.
  if (FT_New_Face(lib, kTestFont, 0, &face)) {
    FT_Done_FreeType(lib);
    return false;
  }
  // FreeType takes the size in 1/64 point: 12 points at 300 dpi make 50 pixels per em.
  FT_Set_Char_Size(face, 0, 12 * 64, 300, 300);
  std::vector<uint8_t> hdr = {0, 0, 0, 0, 254, 0, 0x04, 0x00, 'B', 'R', 0, 0, 0, 4};
  // These two resolutions are the 4 bytes announced by the length at the end of the BR segment
  // above; the segment that follows has length 0 and closes the header.
  Be16(hdr, 300), Be16(hdr, 300);
  hdr.insert(hdr.end(), {0xFF, 0xFF, 0, 0, 0, 0});
  b.Attr(attr::FontName, Text(name)).Attr(attr::FontFormat, UB(0)).Op(op::BeginFontHeader);
  b.Attr(attr::FontHeaderLength, U16(static_cast<double>(hdr.size()))).Op(op::ReadFontHeader).Data(hdr, true);
  b.Op(op::EndFontHeader);
  b.Attr(attr::FontName, Text(name)).Op(op::BeginChar);
  std::string chars = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,";
  for (char c : chars) {
    // A character that fails to load is left out of the font and the others still go in.
    if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    // Glyph rows are padded to 32 pixels and the padded width is what gets declared. A 35-pixel
    // glyph becomes 64 wide: 5 bytes from FreeType and 3 zero bytes, which add no ink.
    unsigned w = bm.width, h = bm.rows, padded = (w + 31) / 32 * 32;
    std::vector<uint8_t> d = {0, 0};
    Be16(d, static_cast<uint16_t>(face->glyph->bitmap_left));
    Be16(d, static_cast<uint16_t>(face->glyph->bitmap_top));
    Be16(d, padded), Be16(d, h);
    for (unsigned y = 0; y < h; ++y)
      for (unsigned k = 0; k < padded / 8; ++k)
        d.push_back(k < (w + 7) / 8 ? bm.buffer[y * static_cast<unsigned>(std::abs(bm.pitch)) + k] : 0);
    b.Attr(attr::CharCode, U16(static_cast<unsigned char>(c)))
        .Attr(attr::CharDataSize, U32(static_cast<double>(d.size())))
        .Op(op::ReadChar)
        .Data(d);
  }
  b.Op(op::EndChar);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return true;
}

// Text with spacing from the font's advances at 300 dpi, in 600 units.
void BitmapText(Builder& b, std::string_view s) {
  std::vector<double> codes, xs;
  // Each code gets one spacing value, 60 for a blank and 56 for anything else, so both arrays have
  // the same length.
  for (char c : s) codes.push_back(static_cast<unsigned char>(c)), xs.push_back(c == ' ' ? 60 : 56);
  b.Attr(attr::TextData, Array(Type::UByte, codes)).Attr(attr::XSpacingData, Array(Type::SInt16, xs)).Op(op::Text);
}

}  // namespace

std::vector<uint8_t> RectangleJob() {
  Builder b;
  b.JobStart().Session(600).Page();
  Rgb(b);
  Brush(b, 220, 30, 30);
  Pen(b, 0, 0, 0);
  b.Attr(attr::PenWidth, U16(24)).Op(op::SetPenWidth);
  BoxOp(b, op::Rectangle, 600, 600, 3000, 2400);
  // Blue painted with P AND D over the red one.
  b.Attr(attr::ROP3, UB(0xA0)).Op(op::SetROP);
  Brush(b, 60, 60, 255);
  NullPen(b);
  BoxOp(b, op::Rectangle, 2000, 1800, 4200, 3600);
  // Ends the AND mode, which would otherwise also apply to the dashed outline.
  b.Attr(attr::ROP3, UB(252)).Op(op::SetROP);
  // A dashed outline.
  NullBrush(b);
  Pen(b, 0, 120, 0);
  // At 600 units per inch this is 0.2 inch of dash and 0.1 inch of gap.
  b.Attr(attr::LineDashStyle, Array(Type::UInt16, {120, 60})).Attr(attr::DashOffset, U16(0)).Op(op::SetLineDash);
  b.Op(op::NewPath);
  BoxOp(b, op::RectanglePath, 600, 4000, 4200, 5400);
  b.Op(op::PaintPath);
  b.EndPage().JobEnd();
  return b.bytes;
}

std::vector<uint8_t> ClippedPathJob() {
  Builder b;
  b.JobStart().Session(600).Page();
  Rgb(b);
  b.Op(op::NewPath);
  BoxOp(b, op::EllipsePath, 600, 600, 4200, 4200);
  // The clip is taken from the current path, so the ellipse must be in place first. It is a disc
  // of radius 1800 around (2400, 2400).
  b.Attr(attr::ClipRegion, UB(0)).Op(op::SetClipReplace);
  NullPen(b);
  Brush(b, 40, 160, 70);
  // Covers 8.5 x 11 inches at 600 units per inch, yet only the disc turns green because of the
  // clip.
  BoxOp(b, op::Rectangle, 0, 0, 5100, 6600);
  // Lines and a curve, clipped to the disc.
  NullBrush(b);
  Pen(b, 20, 40, 200);
  b.Attr(attr::PenWidth, U16(80)).Op(op::SetPenWidth);
  b.Attr(attr::LineCapStyle, UB(1)).Op(op::SetLineCap);
  b.Attr(attr::LineJoinStyle, UB(1)).Op(op::SetLineJoin);
  // Drops the ellipse from the path; without this it would be stroked along with the lines.
  b.Op(op::NewPath);
  // The cursor is the starting point of the path operator that follows, so five points draw five
  // segments, and the three points of the curve are two controls and an end.
  Cursor(b, 300, 1000);
  PointsOp(b, op::LinePath, {1200, 3800, 2100, 1000, 3000, 3800, 3900, 1000, 4600, 3800});
  Cursor(b, 300, 4400);
  PointsOp(b, op::BezierPath, {1500, 2400, 3300, 6400, 4600, 4400});
  b.Op(op::PaintPath);
  // The page again: a thin frame around the clipped area.
  b.Op(op::SetClipToPage);
  Pen(b, 0, 0, 0);
  b.Attr(attr::PenWidth, U16(8)).Op(op::SetPenWidth);
  // The brush is still the null brush set before the lines, so only the frame is drawn and the
  // clipped drawing stays visible.
  BoxOp(b, op::Rectangle, 600, 600, 4200, 4200);
  b.EndPage().JobEnd();
  return b.bytes;
}

std::vector<uint8_t> ImageJob(int mode, bool indexed) {
  Builder b;
  b.JobStart().Session(600).Page();
  if (indexed)
    SetPalette(b);
  else
    Rgb(b);
  b.Attr(attr::ROP3, UB(0xCC)).Op(op::SetROP);
  Cursor(b, 600, 600);
  // The 64 rows travel as blocks of 24, 24 and 16, except in mode 2, which sends one block.
  Image(b, 64, 64, indexed, mode, 2400, 2400, 24);
  b.EndPage().JobEnd();
  return b.bytes;
}

std::vector<uint8_t> TrueTypeJob(const std::string& fontPath, std::string_view text) {
  FontFile ff;
  // A font that cannot be loaded gives an empty vector rather than a partial job. FontFile
  // supplies the raw tables, and FreeType serves only to map characters to glyph ids.
  if (!ff.Load(fontPath)) return {};
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return {};
  FT_Face face;
  if (FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    return {};
  }
  Builder b;
  b.JobStart().Session(600).Page();
  std::vector<uint8_t> gt = GlobalTables(ff);
  std::vector<uint8_t> hdr = {0, 0, 0, 0, 1, 0, 0x04, 0x00, 'G', 'T'};
  // A segment is a two-byte name, a four-byte length and the data, so the length must be that of
  // the finished tables.
  Be32(hdr, static_cast<uint32_t>(gt.size()));
  hdr.insert(hdr.end(), gt.begin(), gt.end());
  hdr.insert(hdr.end(), {'G', 'C', 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
  b.Attr(attr::FontName, Text("TTSAMPLE")).Attr(attr::FontFormat, UB(0)).Op(op::BeginFontHeader);
  // The header in blocks, as long headers are sent.
  for (size_t at = 0; at < hdr.size(); at += 4096) {
    size_t n = std::min<size_t>(4096, hdr.size() - at);
    b.Attr(attr::FontHeaderLength, U16(static_cast<double>(n)))
        .Op(op::ReadFontHeader)
        .Data(std::span<const uint8_t>(hdr.data() + at, n), true);
  }
  b.Op(op::EndFontHeader);
  b.Attr(attr::FontName, Text("TTSAMPLE")).Op(op::BeginChar);
  std::vector<double> codes;
  // Every byte of the text is one character code, with no decoding of multibyte text. A repeated
  // character is sent again, and codes keeps the full text for the Text operator below.
  for (char c : text) {
    unsigned code = static_cast<unsigned char>(c);
    codes.push_back(code);
    ReadChar(b, code, FT_Get_Char_Index(face, code), ff);
  }
  b.Op(op::EndChar);
  Rgb(b);
  Brush(b, 20, 20, 120);
  NullPen(b);
  b.Attr(attr::FontName, Text("TTSAMPLE")).Attr(attr::CharSize, U16(1200)).Attr(attr::SymbolSet, U16(629)).Op(op::SetFont);
  Cursor(b, 600, 2400);
  b.Attr(attr::TextData, Array(Type::UByte, codes)).Op(op::Text);
  b.EndPage().JobEnd();
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return b.bytes;
}

std::vector<uint8_t> MixedJob(int pages) {
  Builder b;
  b.JobStart().Session(600);
  // The font is sent once, ahead of the first page, and used by all pages. If it is unavailable,
  // the pages are still built, without their text line.
  bool font = BitmapFont(b, "BITMAPSAMPLE");
  for (int p = 1; p <= pages; ++p) {
    b.Page();
    Rgb(b);
    // Vector shapes with strokes.
    Pen(b, 0, 0, 0);
    b.Attr(attr::PenWidth, U16(12)).Op(op::SetPenWidth);
    Brush(b, 250, 200, 40);
    BoxOp(b, op::Rectangle, 300, 300, 2400, 1500);
    Brush(b, 90, 170, 230);
    BoxOp(b, op::Ellipse, 2700, 300, 4800, 1500);
    b.Attr(attr::EllipseDimension, XY(U16T, 400, 400)).Attr(attr::BoundingBox, Box(S16T, 300, 1800, 2400, 3000)).Op(op::RoundRectangle);
    b.Attr(attr::BoundingBox, Box(S16T, 2700, 1800, 4800, 3000))
        .Attr(attr::StartPoint, XY(S16T, 4800, 2400))
        .Attr(attr::EndPoint, XY(S16T, 3750, 1800))
        .Op(op::Pie);
    // A raster-pattern brush of two palette colours.
    b.Op(op::PushGS);
    b.Attr(attr::ColorSpace, UB(2)).Attr(attr::PaletteDepth, UB(2))
        .Attr(attr::PaletteData, Array(Type::UByte, {255, 255, 255, 200, 0, 120}))
        .Op(op::SetColorSpace);
    b.Attr(attr::ColorMapping, UB(1)).Attr(attr::ColorDepth, UB(0)).Attr(attr::SourceWidth, U16(8))
        .Attr(attr::SourceHeight, U16(8)).Attr(attr::DestinationSize, XY(U16T, 64, 64))
        .Attr(attr::PatternDefineID, S16(p)).Attr(attr::PatternPersistence, UB(1)).Op(op::BeginRastPattern);
    std::vector<uint8_t> pat;
    // One bit per pixel: a row is one byte of pattern and three of padding. The bytes run 0x81,
    // 0x40, 0x20, 0x10 and then repeat.
    for (int y = 0; y < 8; ++y) pat.insert(pat.end(), {static_cast<uint8_t>(0x81 >> (y % 4)), 0, 0, 0});
    b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(8)).Attr(attr::CompressMode, UB(0)).Op(op::ReadRastPattern).Data(pat);
    b.Op(op::EndRastPattern);
    b.Attr(attr::PatternSelectID, S16(p)).Op(op::SetBrushSource);
    BoxOp(b, op::Rectangle, 300, 3300, 2400, 4500);
    b.Op(op::PopGS);
    // Rotated and scaled shapes inside a clip rectangle.
    b.Op(op::PushGS);
    b.Attr(attr::BoundingBox, Box(U16T, 2700, 3300, 4800, 4500)).Attr(attr::ClipRegion, UB(0)).Op(op::SetClipRectangle);
    // This is the centre of the clip rectangle: (2700 + 4800) / 2 and (3300 + 4500) / 2. Set
    // before the rotation, it makes the box, which is symmetric about 0, turn around its own
    // centre.
    b.Attr(attr::PageOrigin, XY(S16T, 3750, 3900)).Op(op::SetPageOrigin);
    b.Attr(attr::PageAngle, S16(15 * p)).Op(op::SetPageRotation);
    // The 1200 x 500 box becomes 1800 x 750. At the 15 degrees of page 1 it still fits the clip
    // rectangle; at the 30 degrees of page 2 its corners are cut.
    b.Attr(attr::PageScale, XY(Type::Real32, 1.5, 1.5)).Op(op::SetPageScale);
    Brush(b, 160, 60, 200);
    BoxOp(b, op::Rectangle, -600, -250, 600, 250);
    b.Op(op::PopGS);
    // Images in every compression, copied as they are.
    b.Attr(attr::ROP3, UB(0xCC)).Op(op::SetROP);
    const int modes[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
      // Images are 1050 wide at steps of 1200, which leaves gaps of 150. Their 45 rows split into
      // blocks of 16, 16 and 13, except for the JPEG.
      Cursor(b, 300 + k * 1200, 4800);
      Image(b, 45, 45, false, modes[k], 1050, 1050, 16);
    }
    // Text in the bitmap font.
    b.Attr(attr::ROP3, UB(252)).Op(op::SetROP);
    if (font) {
      Brush(b, 0, 0, 0);
      b.Attr(attr::FontName, Text("BITMAPSAMPLE")).Attr(attr::CharSize, U16(100)).Attr(attr::SymbolSet, U16(629)).Op(op::SetFont);
      Cursor(b, 300, 6200);
      BitmapText(b, "Page " + std::to_string(p) + " of a sample job");
    }
    b.EndPage();
  }
  b.JobEnd();
  return b.bytes;
}

}  // namespace pxl
