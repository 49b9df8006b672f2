// Fonts for graphics modules: the font file, its metrics as IFIMETRICS,
// glyph bitmaps and outlines through FreeType, and the strings of glyphs
// (STROBJ) GDI hands over with them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H
#include FT_FONT_FORMATS_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "ddi_internal.h"
#include "vx/text.h"

namespace vx::ddi {

namespace {

// Turns font files into the font objects, metrics and glyphs that a graphics driver asks for. A
// FontFile holds the raw bytes, OpenFont puts a FreeType face, a transform and an IFIMETRICS block
// on top of them, and FontObj::Get renders glyphs on demand into a cache. The exported functions
// hand out pointers into that font and its cache, so the results last no longer than the font.
// STROBJ enumeration fills in glyph pointers from the same cache. Work on the shared FreeType
// library in loading and rendering runs under the engine lock.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// The counter is not synchronised by itself; OpenFont calls it with the engine lock held.
ULONG NextFontUniq() {
  static ULONG n = 0;
  return ++n;
}

// Converts pixels to 28.4 fixed point, sixteen units to a pixel, so 2.5 becomes 40. The clamp
// keeps the product within 1.6e9, which fits a 32-bit LONG.
LONG ToFix(double v) { return static_cast<LONG>(std::lround(std::clamp(v, -1.0e8, 1.0e8) * 16.0)); }

}  // namespace

namespace {

// Reads the first four bytes as a big-endian number, the byte order of font files. CFF-based
// OpenType files begin with another tag and so do not count as TrueType here.
bool TrueTypeTag(const uint8_t* d, size_t size) {
  if (size < 4) return false;
  const uint32_t tag = (uint32_t(d[0]) << 24) | (uint32_t(d[1]) << 16) | (uint32_t(d[2]) << 8) | d[3];
  return tag == 0x00010000 || tag == 0x74727565 /* true */ || tag == 0x74746366 /* ttcf */;
}

}  // namespace

// Reads the whole file without parsing it, so a file that is not a font still loads and is
// rejected later by DesignOf or OpenFont.
std::shared_ptr<FontFile> LoadFontFile(const std::string& path, const std::string& family) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return nullptr;
  // The stream was opened at its end, so the position is the file size; the seek below goes back
  // before reading.
  const std::streamoff end = f.tellg();
  if (end < 0) return nullptr;
  auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(end));
  f.seekg(0);
  if (!f.read(reinterpret_cast<char*>(bytes->data()), end)) return nullptr;
  auto ff = std::make_shared<FontFile>();
  // The raw pointer and size are taken before bytes is moved into keep. The move passes on
  // ownership of the vector without relocating its data, so the pointer stays good.
  ff->bytes = bytes->data();
  ff->size = bytes->size();
  ff->keep = std::move(bytes);
  ff->name = family;
  ff->truetype = TrueTypeTag(ff->bytes, ff->size);
  return ff;
}

// Uses the caller's memory without copying it, so keep must own data or otherwise hold it alive.
// The name stays empty, which makes OpenFont take the family name from the font itself.
std::shared_ptr<FontFile> FontFileFromMemory(std::shared_ptr<const void> keep, const void* data, size_t size) {
  if (!data || size < 12) return nullptr;
  auto ff = std::make_shared<FontFile>();
  ff->keep = std::move(keep);
  ff->bytes = static_cast<const uint8_t*>(data);
  ff->size = size;
  ff->truetype = TrueTypeTag(ff->bytes, ff->size);
  return ff;
}

// Copies the data, so the caller may free its buffer on return. Unlike the overload above, it also
// parses the font and returns null if FreeType cannot use it as a scalable font.
std::shared_ptr<FontFile> FontFileFromMemory(const void* data, size_t size, const std::string& family) {
  if (!data || size < 12) return nullptr;
  const auto* p = static_cast<const uint8_t*>(data);
  auto copy = std::make_shared<std::vector<uint8_t>>(p, p + size);
  // Fetched before the call, because copy is moved from in the argument list.
  const uint8_t* bytes = copy->data();
  auto ff = FontFileFromMemory(std::move(copy), bytes, size);
  FontDesign d;
  if (!ff || !DesignOf(*ff, &d)) return nullptr;
  ff->name = family.empty() ? d.family : family;
  return ff;
}

// Opens a face to read the design values, in font units, and leaves it open in out->face for Has.
// FreeType reads the bytes in place, so the file's data must outlive that face.
bool DesignOf(const FontFile& file, FontDesign* out) {
  std::lock_guard lk(EngineLock());
  FT_Face face = nullptr;
  if (!Library() || !file.bytes ||
      FT_New_Memory_Face(Library(), file.bytes, static_cast<FT_Long>(file.size), file.faceIndex, &face) != 0)
    return false;
  // A bitmap-only font has no outline to scale, and a zero em size could not serve as a divisor,
  // so both are refused.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return false;
  }
  out->upem = face->units_per_EM;
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The Windows ascent and descent win when they are nonzero. The face's own descender is normally
  // negative, so it is negated to give a positive depth.
  out->ascent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
  out->descent = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
  out->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  out->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  out->family = face->family_name ? face->family_name : "";
  // If out already held a face, this assignment runs its deleter, which takes the engine lock
  // again while this function holds it. That works only because the lock is recursive.
  out->face = std::shared_ptr<void>(face, [](void* f) {
    std::lock_guard lk2(EngineLock());
    FT_Done_Face(static_cast<FT_Face>(f));
  });
  return true;
}

bool FontDesign::Has(char32_t ch) const {
  std::lock_guard lk(EngineLock());
  // Glyph index 0 is the font's missing-glyph entry, so 0 means the character has no glyph.
  return face && FT_Get_Char_Index(static_cast<FT_Face>(face.get()), ch) != 0;
}

// The body runs before the members are destroyed, so the file's bytes are still there while
// FreeType closes the face that reads them.
FontObj::~FontObj() {
  if (face) FT_Done_Face(static_cast<FT_Face>(face));
}

// m maps one em to device pixels, with m[2] and m[3] as the image of the vertical em axis. Returns
// null if the file is empty, unreadable or not scalable.
std::unique_ptr<FontObj> OpenFont(std::shared_ptr<FontFile> file, const double m[4], FLONG simulations) {
  std::lock_guard lk(EngineLock());
  if (!file || !file->bytes || file->size == 0 || !Library()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library(), file->bytes, static_cast<FT_Long>(file->size), file->faceIndex, &face) != 0)
    return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto fo = std::make_unique<FontObj>();
  fo->file = file;
  fo->face = face;
  // The length of the transformed vertical em, so rotation does not change it: both {20, 0, 0, 20}
  // and {0, 20, -20, 0} give 20.
  fo->emPixels = std::hypot(m[2], m[3]);
  // One em to device pixels; glyph space is y-down like the device.
  double upem = face->units_per_EM;
  // Dividing by the units per em makes the stored transform take font units. With 20 pixels and
  // 2048 units, m[0] becomes about 0.00977.
  fo->xform.m[0] = m[0] / upem;
  fo->xform.m[1] = m[1] / upem;
  fo->xform.m[2] = m[2] / upem;
  fo->xform.m[3] = m[3] / upem;
  fo->fo.iUniq = NextFontUniq();
  fo->fo.iFace = 1;
  fo->fo.iFile = reinterpret_cast<ULONG_PTR>(file.get());
  fo->fo.iTTUniq = reinterpret_cast<ULONG_PTR>(file.get());
  const char* fmt = FT_Get_Font_Format(face);
  bool cff = fmt && std::strcmp(fmt, "CFF") == 0;
  bool type1 = fmt && (std::strcmp(fmt, "Type 1") == 0 || std::strcmp(fmt, "CID Type 1") == 0);
  fo->fo.flFontType = (file->truetype ? TRUETYPE_FONTTYPE : 0) | (cff ? FO_CFF | FO_POSTSCRIPT : 0) |
                      (type1 ? FO_POSTSCRIPT : 0) | (simulations & (FO_SIM_BOLD | FO_SIM_ITALIC));
  // A format recognised as neither TrueType, CFF nor Type 1 gets the OpenType flag, so flFontType
  // always names some technology.
  if (!file->truetype && !cff && !type1) fo->fo.flFontType |= FO_TYPE_OPENTYPE;
  fo->fo.sizLogResPpi = SIZE{72, 72};
  fo->fo.ulStyleSize = static_cast<ULONG>(std::lround(fo->emPixels));
  fo->fo.cxMax = static_cast<ULONG>(std::lround(std::fabs(static_cast<double>(face->max_advance_width) * m[0] / upem)) + 1);

  // IFIMETRICS with the family, style, face and unique names after it.
  std::u16string family = vx::FromUtf8(file->name.empty() ? (face->family_name ? face->family_name : "") : file->name);
  std::u16string style = vx::FromUtf8(face->style_name ? face->style_name : "Regular");
  std::u16string full = family + u" " + style;
  // Rounds up to a multiple of 8, so a structure of 204 bytes would put the names at 208.
  size_t namesAt = (sizeof(IFIMETRICS) + 7) & ~size_t(7);
  std::vector<std::u16string> names{family, style, full, full};
  size_t total = namesAt;
  for (auto& n : names) total += (n.size() + 1) * 2;
  // Sized once, with two bytes per character and a terminator for each name. The buffer must not
  // be resized later, because FONTOBJ_pifi returns a pointer into it.
  fo->ifi.assign(total, 0);
  auto* ifi = reinterpret_cast<IFIMETRICS*>(fo->ifi.data());
  ifi->cjThis = static_cast<ULONG>(total);
  size_t at = namesAt;
  // Each slot receives a byte offset from the start of the structure, not a pointer. The face and
  // unique names hold the same text but are stored separately.
  PTRDIFF* slots[4] = {&ifi->dpwszFamilyName, &ifi->dpwszStyleName, &ifi->dpwszFaceName, &ifi->dpwszUniqueName};
  for (int i = 0; i < 4; ++i) {
    *slots[i] = static_cast<PTRDIFF>(at);
    std::memcpy(fo->ifi.data() + at, names[i].c_str(), (names[i].size() + 1) * 2);
    at += (names[i].size() + 1) * 2;
  }
  // FreeType returns null when a font lacks the table, as Type 1 fonts do, so every use of os2 and
  // post has a fallback or a check.
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  TT_Postscript* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0, italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  bool fixed = FT_IS_FIXED_WIDTH(face);
  ifi->jWinCharSet = ANSI_CHARSET;
  ifi->jWinPitchAndFamily = static_cast<BYTE>((fixed ? FIXED_PITCH : VARIABLE_PITCH) | FF_DONTCARE);
  ifi->usWinWeight = os2 ? os2->usWeightClass : (bold ? FW_BOLD : FW_NORMAL);
  ifi->flInfo = (file->truetype ? FM_INFO_TECH_TRUETYPE : FM_INFO_TECH_OUTLINE_NOT_TRUETYPE) |
                (cff ? FM_INFO_TECH_CFF : 0) | (type1 ? FM_INFO_TECH_TYPE1 : 0) | FM_INFO_ARB_XFORMS | FM_INFO_1BPP |
                FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS | FM_INFO_RIGHT_HANDED |
                (fixed ? FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH : 0);
  ifi->fsSelection = static_cast<USHORT>((bold ? FM_SEL_BOLD : 0) | (italic ? FM_SEL_ITALIC : 0) |
                                         (!bold && !italic ? FM_SEL_REGULAR : 0));
  ifi->fsType = os2 ? os2->fsType : 0;
  ifi->fwdUnitsPerEm = static_cast<FWORD>(face->units_per_EM);
  ifi->fwdWinAscender = static_cast<FWORD>(os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender);
  ifi->fwdWinDescender = static_cast<FWORD>(os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender);
  ifi->fwdMacAscender = static_cast<FWORD>(face->ascender);
  ifi->fwdMacDescender = static_cast<FWORD>(face->descender);
  // The descender is normally negative, so height 1200, ascender 900 and descender -200 leave a
  // gap of 100. A negative result is raised to 0.
  ifi->fwdMacLineGap = static_cast<FWORD>(std::max<int>(0, face->height - face->ascender + face->descender));
  ifi->fwdTypoAscender = static_cast<FWORD>(os2 ? os2->sTypoAscender : face->ascender);
  ifi->fwdTypoDescender = static_cast<FWORD>(os2 ? os2->sTypoDescender : face->descender);
  ifi->fwdTypoLineGap = static_cast<FWORD>(os2 ? os2->sTypoLineGap : 0);
  ifi->fwdAveCharWidth = static_cast<FWORD>(os2 ? os2->xAvgCharWidth : face->max_advance_width / 2);
  ifi->fwdMaxCharInc = static_cast<FWORD>(face->max_advance_width);
  // Cap height and x-height exist only from version 2 of the OS/2 table. Older fonts get the
  // ascender and half of it as estimates.
  ifi->fwdCapHeight = static_cast<FWORD>(os2 && os2->version >= 2 ? os2->sCapHeight : face->ascender);
  ifi->fwdXHeight = static_cast<FWORD>(os2 && os2->version >= 2 ? os2->sxHeight : face->ascender / 2);
  ifi->fwdUnderscoreSize = static_cast<FWORD>(face->underline_thickness);
  ifi->fwdUnderscorePosition = static_cast<FWORD>(face->underline_position);
  ifi->fwdStrikeoutSize = static_cast<FWORD>(os2 ? os2->yStrikeoutSize : face->underline_thickness);
  ifi->fwdStrikeoutPosition = static_cast<FWORD>(os2 ? os2->yStrikeoutPosition : face->ascender / 3);
  ifi->chFirstChar = 0x20;
  ifi->chLastChar = 0xFF;
  ifi->chDefaultChar = 0x1F;
  ifi->chBreakChar = 0x20;
  ifi->wcFirstChar = os2 ? os2->usFirstCharIndex : 0x20;
  ifi->wcLastChar = os2 ? os2->usLastCharIndex : 0xFFFF;
  ifi->wcDefaultChar = 0x20;
  ifi->wcBreakChar = 0x20;
  ifi->ptlBaseline = POINTL{1, 0};
  ifi->ptlAspect = POINTL{1, 1};
  ifi->ptlCaret = POINTL{0, 1};
  // Font units have y pointing up, so the top of the box is yMax and the bottom is yMin.
  ifi->rclFontBox = RECTL{static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                          static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
  if (os2) {
    std::memcpy(ifi->achVendId, os2->achVendID, 4);
    std::memcpy(&ifi->panose, os2->panose, sizeof(PANOSE));
  }
  // The table stores degrees in 16.16 fixed point, while this field takes tenths of a degree: -12
  // degrees becomes -120.
  if (post) ifi->lItalicAngle = static_cast<LONG>(post->italicAngle >> 16) * 10;
  return fo;
}

// A plain cast, which relies on the FONTOBJ lying at the start of its FontObj. It checks nothing,
// so pass only fonts made by OpenFont.
FontObj* FontOf(FONTOBJ* fo) { return reinterpret_cast<FontObj*>(fo); }

HGLYPH FontObj::GlyphOf(char32_t ch) {
  std::lock_guard lk(EngineLock());
  return face ? FT_Get_Char_Index(static_cast<FT_Face>(face), ch) : 0;
}

// The width along the baseline in device pixels. The first request renders and caches the glyph,
// and a glyph that cannot be loaded counts as 0.
double FontObj::Advance(HGLYPH hg) {
  Glyph* g = Get(hg, false);
  return g ? g->gd.fxD / 16.0 : 0;
}

// Returns the cached glyph or renders it. Every entry has metrics and bitmap bits, but the outline
// is built only on request, so an entry without one is made again when an outline is wanted. The
// cache owns the result.
FontObj::Glyph* FontObj::Get(HGLYPH hg, bool outline) {
  std::lock_guard lk(EngineLock());
  auto it = glyphs.find(hg);
  if (it != glyphs.end() && (!outline || it->second->outline)) return it->second.get();
  auto ft = static_cast<FT_Face>(face);
  if (!ft || hg >= static_cast<HGLYPH>(ft->num_glyphs)) return nullptr;
  // Rendered at the device size: the em in pixels with the rest of the matrix.
  double e = emPixels > 0 ? emPixels : 1;
  // The size is in 1/64 point, and at 72 dpi a point is a pixel, so the em comes out e pixels
  // high.
  if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(e * 64)), 72, 72) != 0) return nullptr;
  double upem = ft->units_per_EM;
  // Our matrix maps y-down glyph space; FreeType's is y-up.
  double a = xform.m[0] * upem / e, b = xform.m[1] * upem / e, c = xform.m[2] * upem / e, d = xform.m[3] * upem / e;
  FT_Matrix mat;
  // With the size already set, only the rest of the transform remains: {20, 0, 0, 20} gives the
  // identity, 65536 on the diagonal, while {10, 0, 0, 20} gives 32768 for xx. Turning y over in
  // both input and output changes the sign of the two cross terms and leaves the diagonal alone.
  mat.xx = static_cast<FT_Fixed>(std::lround(a * 65536));
  mat.xy = static_cast<FT_Fixed>(std::lround(-c * 65536));
  mat.yx = static_cast<FT_Fixed>(std::lround(-b * 65536));
  mat.yy = static_cast<FT_Fixed>(std::lround(d * 65536));
  FT_Set_Transform(ft, &mat, nullptr);
  // Embedded bitmaps are refused because the box, the emboldening and the path below all need an
  // outline.
  FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(ft, static_cast<FT_UInt>(hg), flags) != 0) return nullptr;
  // Thickens by 1/24 of the em, so a 24-pixel em gains 64 units of 1/64, one pixel. It has to come
  // before the box, the path and the rendering so that all three show the heavier shape.
  if ((fo.flFontType & FO_SIM_BOLD) && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_Embolden(&ft->glyph->outline, static_cast<FT_Pos>(e * 64 / 24));
  auto g = std::make_unique<Glyph>();
  GLYPHDATA& gd = g->gd;
  gd.hg = hg;
  // FreeType has already applied the matrix to the advance. Negating y gives device direction, and
  // the length of the vector is the advance along the baseline even for rotated text.
  double advX = ft->glyph->advance.x / 64.0, advY = -ft->glyph->advance.y / 64.0;
  double adv = std::hypot(advX, advY);
  gd.fxD = ToFix(adv);
  gd.ptqD.x.QuadPart = static_cast<LONGLONG>(std::llround(advX * 65536.0 * 16));
  gd.ptqD.y.QuadPart = static_cast<LONGLONG>(std::llround(advY * 65536.0 * 16));
  FT_BBox box;
  // The control box encloses the curve's control points as well, so it may be somewhat larger than
  // the ink. Like the path below, it is taken before FT_Render_Glyph turns the slot into a bitmap.
  FT_Outline_Get_CBox(&ft->glyph->outline, &box);
  gd.fxA = ToFix(box.xMin / 64.0);
  gd.fxAB = ToFix(box.xMax / 64.0);
  gd.fxInkTop = ToFix(-box.yMax / 64.0);
  gd.fxInkBottom = ToFix(-box.yMin / 64.0);
  // Rounded outwards to whole pixels so no ink is cut off: xMin = -10 gives -1 and xMax = 650,
  // about 10.2 pixels, gives 11.
  gd.rclInk = RECTL{static_cast<LONG>(std::floor(box.xMin / 64.0)), static_cast<LONG>(std::floor(-box.yMax / 64.0)),
                    static_cast<LONG>(std::ceil(box.xMax / 64.0)), static_cast<LONG>(std::ceil(-box.yMin / 64.0))};
  if (outline) {
    auto path = std::make_unique<PathObj>();
    struct Ctx {
      PathObj* p;
      POINTFIX last;
    } ctx{path.get(), {0, 0}};
    auto P = [](const FT_Vector* v) { return POINTFIX{static_cast<FIX>(v->x >> 2), static_cast<FIX>(-(v->y >> 2))}; };
    FT_Outline_Funcs funcs{};
    // FreeType reports no end of contour, so each new start closes the one before, and the Close
    // after the decomposition ends the last.
    funcs.move_to = [](const FT_Vector* to, void* u) {
      auto* c = static_cast<Ctx*>(u);
      c->p->Close();
      // Going from 26.6 to 28.4 drops two fraction bits: 100, which is 1.5625 pixels, becomes 25.
      // The sign of y changes to make it point down.
      c->last = POINTFIX{static_cast<FIX>(to->x >> 2), static_cast<FIX>(-(to->y >> 2))};
      c->p->MoveTo(c->last);
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
      auto* c = static_cast<Ctx*>(u);
      c->last = POINTFIX{static_cast<FIX>(to->x >> 2), static_cast<FIX>(-(to->y >> 2))};
      c->p->LineTo(c->last);
      return 0;
    };
    // The callback receives no start point, so it is taken from ctx.last, which every callback
    // must keep current. With start (0, 0), control (30, 60) and end (60, 0), the cubic's controls
    // are (20, 40) and (40, 40).
    funcs.conic_to = [](const FT_Vector* ctl, const FT_Vector* to, void* u) {
      auto* c = static_cast<Ctx*>(u);
      POINTFIX q{static_cast<FIX>(ctl->x >> 2), static_cast<FIX>(-(ctl->y >> 2))};
      POINTFIX e{static_cast<FIX>(to->x >> 2), static_cast<FIX>(-(to->y >> 2))};
      // A quadratic segment as the cubic with the same curve.
      POINTFIX c1{c->last.x + 2 * (q.x - c->last.x) / 3, c->last.y + 2 * (q.y - c->last.y) / 3};
      POINTFIX c2{e.x + 2 * (q.x - e.x) / 3, e.y + 2 * (q.y - e.y) / 3};
      c->p->BezierTo(c1, c2, e);
      c->last = e;
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* a1, const FT_Vector* a2, const FT_Vector* to, void* u) {
      auto* c = static_cast<Ctx*>(u);
      auto conv = [](const FT_Vector* v) { return POINTFIX{static_cast<FIX>(v->x >> 2), static_cast<FIX>(-(v->y >> 2))}; };
      c->last = conv(to);
      c->p->BezierTo(conv(a1), conv(a2), c->last);
      return 0;
    };
    (void)P;
    FT_Outline_Decompose(&ft->glyph->outline, &funcs, &ctx);
    path->Close();
    path->Finish();
    g->outline = std::move(path);
  }
  if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) == 0) {
    const FT_Bitmap& bm = ft->glyph->bitmap;
    // Rows are packed to whole bytes, so a width of 10 takes 2. FreeType's rows may be longer,
    // which is why they are copied one by one using its pitch.
    size_t rowBytes = (bm.width + 7) / 8;
    // At least one data byte is kept, so a blank glyph such as a space still has a valid buffer.
    g->bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(rowBytes * bm.rows, 1), 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(g->bits.data());
    // bitmap_top measures upwards from the baseline to the top row, so it is negated for y-down
    // coordinates.
    gb->ptlOrigin = POINTL{ft->glyph->bitmap_left, -ft->glyph->bitmap_top};
    gb->sizlBitmap = SIZEL{static_cast<LONG>(bm.width), static_cast<LONG>(bm.rows)};
    for (unsigned y = 0; y < bm.rows; ++y)
      std::memcpy(gb->aj + y * rowBytes, bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, rowBytes);
  } else {
    // If rendering fails the glyph is still cached with its metrics, and the zeroed header
    // describes a bitmap of no size.
    g->bits.assign(offsetof(GLYPHBITS, aj) + 1, 0);
  }
  if (it != glyphs.end()) {
    it->second = std::move(g);
    return it->second.get();
  }
  // Taken before the move empties g. The map holds pointers, so the glyph's address stays the same
  // as further glyphs are added.
  auto* raw = g.get();
  glyphs[hg] = std::move(g);
  return raw;
}

}  // namespace vx::ddi

using namespace vx::ddi;

IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo) {
  if (!pfo) return nullptr;
  FontObj* f = FontOf(pfo);
  return f->ifi.empty() ? nullptr : reinterpret_cast<IFIMETRICS*>(f->ifi.data());
}

XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo) { return pfo ? &FontOf(pfo)->xform.xo : nullptr; }

// Delivers one glyph per call, phg[0], even if cGlyph is larger, and returns 1 to say so.
// *ppvGlyph points to GLYPHDATA in the font's cache, which the caller must not free.
ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  if (!pfo || !phg || !ppvGlyph || cGlyph == 0) return 0;
  if (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ) return 0;
  FontObj::Glyph* g = FontOf(pfo)->Get(phg[0], iMode == FO_PATHOBJ);
  if (!g) return 0;
  if (iMode == FO_PATHOBJ) {
    // The path is cached along with its enumeration position, so it is rewound for the new caller.
    g->outline->next = 0;
    g->gd.gdf.ppo = &g->outline->po;
  } else {
    g->gd.gdf.pgb = reinterpret_cast<GLYPHBITS*>(g->bits.data());
  }
  *ppvGlyph = &g->gd;
  return 1;
}

// Returns the font's own bytes without copying. Fonts without a TrueType tag give null and a size
// of 0.
PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  if (pcjFile) *pcjFile = 0;
  if (!pfo) return nullptr;
  FontObj* f = FontOf(pfo);
  if (!f->file || !f->file->truetype) return nullptr;
  if (pcjFile) *pcjFile = static_cast<ULONG>(f->file->size);
  return const_cast<uint8_t*>(f->file->bytes);
}

// Handles are simply glyph indices from 0 to n - 1. With phg null only the count is returned, so a
// caller can ask for the size first and then pass an array of that many entries.
ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  if (!pfo) return 0;
  auto ft = static_cast<FT_Face>(FontOf(pfo)->face);
  ULONG n = ft ? static_cast<ULONG>(ft->num_glyphs) : 0;
  if (phg)
    for (ULONG i = 0; i < n; ++i) phg[i] = i;
  return n;
}

FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ*) { return nullptr; }

// Builds the header, the runs and the handle array in one zeroed block, so a single EngFreeMem
// releases them all. The range must be non-empty and stay within 16-bit codes.
FD_GLYPHSET* APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
  if (cChars <= 0 || cChars > 65536 || nFirstChar < 0 || nFirstChar + cChars > 65536) return nullptr;
  // One run per character: the code page's characters map to their own code.
  (void)nCodePage;
  // offsetof stops at the first run, so the run declared inside the structure is not counted
  // twice.
  size_t head = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * static_cast<size_t>(cChars);
  size_t total = head + sizeof(HGLYPH) * static_cast<size_t>(cChars);
  auto* gs = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(total), 0));
  if (!gs) return nullptr;
  gs->cjThis = static_cast<ULONG>(total);
  gs->flAccel = GS_8BIT_HANDLES;
  gs->cGlyphsSupported = static_cast<ULONG>(cChars);
  gs->cRuns = static_cast<ULONG>(cChars);
  auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(gs) + head);
  for (INT i = 0; i < cChars; ++i) {
    gs->awcrun[i].wcLow = static_cast<WCHAR>(nFirstChar + i);
    gs->awcrun[i].cGlyphs = 1;
    gs->awcrun[i].phg = &handles[i];
    // The handle is the character code itself: starting at 0x20 with 224 characters, the last run
    // has code and handle 0xFF.
    handles[i] = static_cast<HGLYPH>(nFirstChar + i);
  }
  return gs;
}

// ---- STROBJ ----------------------------------------------------------------------------------

VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
  if (pstro) reinterpret_cast<StrObj*>(pstro)->next = 0;
}

namespace {
// Hands over everything from next to the end and returns FALSE, meaning nothing is left. Callers
// must look at *pc as well: with five glyphs the first call gives 5 and the second gives 0 with a
// null pointer, both returning FALSE.
BOOL Enum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos, bool glyphs) {
  if (!pstro || !pc || !ppgpos) return FALSE;
  auto* s = reinterpret_cast<StrObj*>(pstro);
  if (s->next >= s->pos.size()) {
    *pc = 0;
    *ppgpos = nullptr;
    return FALSE;
  }
  // Glyph pointers are filled in only when asked for and when a font is attached. If a glyph
  // cannot be loaded, its pgdf is left as it was.
  if (glyphs && s->font)
    for (size_t i = s->next; i < s->pos.size(); ++i) {
      FontObj::Glyph* g = s->font->Get(s->pos[i].hg, false);
      if (g) {
        // Set again each time, because FONTOBJ_cGetGlyphs may have left the cached entry pointing
        // at its path.
        g->gd.gdf.pgb = reinterpret_cast<GLYPHBITS*>(g->bits.data());
        s->pos[i].pgdf = &g->gd.gdf;
      }
    }
  *pc = static_cast<ULONG>(s->pos.size() - s->next);
  *ppgpos = s->pos.data() + s->next;
  s->next = s->pos.size();
  return FALSE;  // every glyph in one batch
}
}  // namespace

BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) { return Enum(pstro, pc, ppgpos, true); }
// Skips the glyph lookup, so nothing is rendered and pgdf is not updated.
BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return Enum(pstro, pc, ppgpos, false);
}

DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ* pstro) {
  auto* s = reinterpret_cast<StrObj*>(pstro);
  // A null string, or one without a font, falls back to code page 1252, Western European.
  return s && s->font ? s->font->codePage : 1252;
}
