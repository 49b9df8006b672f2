// Fonts and text.  Faces come from the DejaVu TrueType files; metrics are
// computed from the font's design units, so extents are the same on every
// run, and glyphs are rendered through FreeType without anti-aliasing.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "drawtextex.h"
#include "vx/gdi_fonts.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::gdi {

namespace {

// The defaults stand in when no font file can be opened. At an em of 11 they give an ascent of 11
// (10.2 rounded up) and a descent of 3, so layout still has usable numbers without a face.
struct FaceInfo {
  FT_Face face = nullptr;
  int upem = 2048;
  int ascender = 1901;  // design units
  int descender = 483;  // positive
  int maxAdvance = 2048;
  std::string family;
};

// FreeType is started once, on first use. A failed start leaves a null handle, which LoadFace
// treats like a missing font file.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// The variable is read on each call, and an empty value counts as unset. LoadFace keys its cache
// on the full path, so a changed directory leads to new entries and not to stale ones.
std::string FontDir() {
  const char* env = std::getenv("VX_FONT_DIR");
  return env && *env ? env : "/usr/share/fonts/truetype/dejavu";
}

// The file of the family and style a LOGFONT asks for.
std::string FaceFile(const LOGFONTW& lf, std::string* family) {
  // The name is folded before the search, because the patterns below are lower case and match
  // anywhere in it.
  std::string face = vx::ToUtf8(vx::FoldAscii(std::u16string_view(lf.lfFaceName, vx::WLen(lf.lfFaceName) < LF_FACESIZE ? vx::WLen(lf.lfFaceName) : LF_FACESIZE)));
  bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0;
  auto has = [&](const char* s) { return face.find(s) != std::string::npos; };
  int fam = lf.lfPitchAndFamily & 0xF0;
  std::string base, boldS = "-Bold", italicS = "-Oblique";
  // The fixed-pitch test has to come first: "DejaVu Sans Mono" contains both "sans" and "mono".
  // The serif test then rules out "sans", so that "MS Sans Serif" is not taken for a serif face.
  // Pitch and family bits count only when the name is empty.
  if (has("mono") || has("courier") || has("fixed") || (face.empty() && ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || fam == FF_MODERN))) {
    base = "DejaVuSansMono";
    *family = "DejaVu Sans Mono";
  } else if (!has("sans") && (has("times") || has("serif") || has("roman") || has("mincho") || has("georgia") ||
                              (face.empty() && fam == FF_ROMAN))) {
    base = "DejaVuSerif";
    italicS = "-Italic";
    *family = "DejaVu Serif";
  } else {
    base = "DejaVuSans";
    *family = "DejaVu Sans";
  }
  // Both styles together drop the second hyphen: "-Bold" and "-Italic" give
  // "DejaVuSerif-BoldItalic.ttf". The italic suffix differs by family, so it must match the base
  // chosen above.
  std::string style;
  if (bold && italic)
    style = boldS + italicS.substr(1);
  else if (bold)
    style = boldS;
  else if (italic)
    style = italicS;
  return FontDir() + "/" + base + style + ".ttf";
}

// One entry per file, kept for the life of the process. Map nodes do not move, so the returned
// pointer stays valid as more faces are added. Fonts that resolve to the same file share one
// FT_Face, so its pixel size and transform are shared state that users must set before loading a
// glyph.
FaceInfo* LoadFace(const LOGFONTW& lf) {
  static std::map<std::string, FaceInfo>* cache = new std::map<std::string, FaceInfo>;
  std::string family;
  std::string file = FaceFile(lf, &family);
  auto it = cache->find(file);
  if (it != cache->end()) return &it->second;
  FaceInfo info;
  info.family = family;
  if (Library() && FT_New_Face(Library(), file.c_str(), 0, &info.face) == 0 && FT_IS_SCALABLE(info.face)) {
    info.upem = info.face->units_per_EM;
    info.ascender = info.face->ascender;
    // FreeType gives the descender as a negative number below the baseline; it is stored positive
    // so that ascender + descender is the cell height.
    info.descender = -info.face->descender;
    info.maxAdvance = info.face->max_advance_width;
  } else {
    info.face = nullptr;  // no font file: metrics from the defaults, glyphs as boxes
  }
  (*cache)[file] = info;
  // Failures are cached too, so a missing file is not looked for again under the same path.
  return &(*cache)[file];
}

// A font's face and pixel size for one DC. It depends on the DC's current scale, so it is worked
// out anew by each method and not kept; the face pointer belongs to LoadFace's cache.
struct Realized {
  FaceInfo* face;
  int em;  // pixels
  FontMetrics m;
};

// Rounds up, so a fraction of a row still gets a whole row. With 1901 units, an em of 16 and 2048
// units per em, 14.85 becomes 15; the descender's 483 units give 3.77, so 4.
int Scale(int units, int em, int upem) { return static_cast<int>((static_cast<long>(units) * em + upem - 1) / upem); }

// A negative height is the em size, a positive one the height of the whole cell, and zero a cell
// of 16 pixels. The DC's vertical scale is applied to the first two, so the results are in device
// pixels.
Realized Realize(Dc& dc) {
  const LOGFONTW& lf = dc.st.font->lf;
  Realized r;
  r.face = LoadFace(lf);
  double sy = ScaleY(dc);
  int upem = r.face->upem;
  int cellUnits = r.face->ascender + r.face->descender;
  if (lf.lfHeight < 0) {
    r.em = static_cast<int>(std::clamp(-static_cast<double>(lf.lfHeight) * sy, 1.0, 2000.0) + 0.5);
  } else {
    int cell = lf.lfHeight == 0 ? 16 : static_cast<int>(std::clamp(lf.lfHeight * sy, 1.0, 4000.0) + 0.5);
    // Finds the em whose ascender and descender fill the cell. For a cell of 20 with 2048 units
    // per em and 2384 units in the cell, (40960 + 1192) / 2384 gives 17.
    r.em = static_cast<int>((static_cast<long>(cell) * upem + cellUnits / 2) / cellUnits);
  }
  r.em = std::clamp(r.em, 1, 2000);
  r.m.em = r.em;
  r.m.ascent = Scale(r.face->ascender, r.em, upem);
  r.m.descent = Scale(r.face->descender, r.em, upem);
  if (lf.lfHeight > 0) {
    // A cell height asks for exactly that many rows.
    int cell = static_cast<int>(std::clamp(lf.lfHeight * sy, 1.0, 4000.0) + 0.5);
    // The cell is shared out in proportion and the descent takes what is left, so rounding cannot
    // change the sum. For 20 rows the ascent is (38020 + 1192) / 2384 = 16 and the descent 4;
    // rounding both up from the em would not promise 20.
    r.m.ascent = static_cast<int>((static_cast<long>(cell) * r.face->ascender + cellUnits / 2) / cellUnits);
    r.m.descent = std::max(0, cell - r.m.ascent);
  }
  r.m.internalLeading = std::max(0, r.m.ascent + r.m.descent - r.em);
  r.m.maxWidth = Scale(r.face->maxAdvance, r.em, upem);
  r.m.fixedPitch = r.face->face && FT_IS_FIXED_WIDTH(r.face->face);
  return r;
}

// The width comes from unscaled design units and is rounded to the nearest pixel, so hinting has
// no influence on layout. Every UTF-16 unit is looked up by itself, without kerning, and a
// character the font lacks gets the width of glyph 0. Without a face the width is half the em, at
// least 1.
int Advance(const Realized& r, char16_t ch) {
  if (!r.face->face) return std::max(1, r.em / 2);
  FT_UInt gi = FT_Get_Char_Index(r.face->face, ch);
  FT_Fixed units = 0;
  if (FT_Get_Advance(r.face->face, gi, FT_LOAD_NO_SCALE, &units) != 0) return r.em / 2;
  return static_cast<int>((static_cast<long>(units) * r.em + r.face->upem / 2) / r.face->upem);
}

// Sets one pixel if it lies in the bitmap, in the clip and in the optional extra rectangle, whose
// right and bottom edges are outside. The DC must have a target bitmap; RenderText returns early
// when it has none.
void FillPixels(Dc& dc, const Clip& clip, const RECT* extra, int x, int y, uint32_t v) {
  Bitmap* bm = dc.Target();
  if (x < 0 || y < 0 || x >= bm->width || y >= bm->height || !clip.Contains(x, y)) return;
  if (extra && (x < extra->left || x >= extra->right || y < extra->top || y >= extra->bottom)) return;
  bm->Set(x, y, v);
}

}  // namespace

// Adds to Realize's result what only the metric queries and layout need. All values are device
// pixels; the callers convert them to logical units. The average width is simply the advance of
// "x".
FontMetrics MetricsOf(Dc& dc) {
  Realized r = Realize(dc);
  r.m.aveWidth = Advance(r, u'x');
  r.m.upem = r.face->upem;
  // Integer division cuts towards zero, so the half added for rounding takes the sign of the
  // value. For -483 units at an em of 16, (-7728 - 1024) / 2048 gives -4; adding the half instead
  // would give -3 for a true -3.77.
  auto px = [&](long units) { return static_cast<int>((units * r.em + (units >= 0 ? r.face->upem / 2 : -r.face->upem / 2)) / r.face->upem); };
  if (FT_Face f = r.face->face) {
    // The box is y up from the baseline: the top comes from yMax and is the larger number, and the
    // bottom is negative when glyphs descend.
    r.m.box = RECT{px(f->bbox.xMin), px(f->bbox.yMax), px(f->bbox.xMax), px(f->bbox.yMin)};
    r.m.underlinePos = px(f->underline_position);
    r.m.underlineSize = std::max(1, px(f->underline_thickness));
  } else {
    r.m.box = RECT{0, r.m.ascent, r.m.maxWidth, -r.m.descent};
    r.m.underlinePos = -std::max(1, r.m.descent / 2);
  }
  r.m.strikePos = r.m.ascent / 3;
  r.m.strikeSize = r.m.underlineSize;
  return r.m;
}

// The answer is in device pixels, unlike TextWidthLogical, which divides by the DC's scale.
int CharAdvance(Dc& dc, char16_t ch) { return Advance(Realize(dc), ch); }

// Pixel widths are added up first and converted once, so rounding to logical units does not pile
// up per character. At two logical units per pixel, a run of 28 pixels is 56 units wide.
LONG TextWidthLogical(Dc& dc, std::u16string_view text) {
  Realized r = Realize(dc);
  long w = 0;
  for (char16_t c : text) w += Advance(r, c);
  return static_cast<LONG>(std::lround(w / ScaleX(dc)));
}

// The caller must have found the text too wide already: the dots are added even if the whole text
// would fit. A box narrower than the dots still gets "...".
std::u16string WithEndEllipsis(Dc& dc, std::u16string_view text, LONG box) {
  // One pass: the widths of the starts of the text grow with each character.
  Realized r = Realize(dc);
  const double scale = ScaleX(dc);
  const long dots = 3L * Advance(r, u'.');
  long w = 0;
  size_t n = 0;
  for (; n < text.size(); ++n) {
    long next = w + Advance(r, text[n]);
    // This rounds as TextWidthLogical does, so the result, when measured again, fits the box. The
    // break comes before w and n take in the character that was too much.
    if (std::lround((next + dots) / scale) > box) break;
    w = next;
  }
  return std::u16string(text.substr(0, n)) + u"...";
}

// Draws one run with its reference point at a device position and returns the run's advance in
// device pixels, which TextOutW and ExtTextOutW use to move the current position. Measuring,
// placing, background and glyphs follow in that order, since each step needs the one before.
int RenderText(Dc& dc, POINT at, std::u16string_view text, const RunOptions& opt) {
  if (dc.printer) {
    // Drawn text (DrawTextW) on a printer: the same string as ExtTextOutW sends it.
    POINT lp = DeviceToLogical(dc, at.x - dc.origin.x, at.y - dc.origin.y);
    // PrinterText takes no alignment argument, so the one in opt is put on the DC for the call,
    // without TA_UPDATECP. The DC's own value has to be restored before leaving this branch.
    UINT align = dc.st.textAlign;
    dc.st.textAlign = opt.align & ~TA_UPDATECP;
    RECT clip{};
    if (opt.clipPixels) {
      POINT a = DeviceToLogical(dc, opt.clipPixels->left, opt.clipPixels->top);
      POINT b = DeviceToLogical(dc, opt.clipPixels->right, opt.clipPixels->bottom);
      clip = RECT{a.x, a.y, b.x, b.y};
    }
    PrinterText(dc, lp.x, lp.y, opt.clipPixels ? ETO_CLIPPED : 0, opt.clipPixels ? &clip : nullptr, text, opt.dx);
    dc.st.textAlign = align;
    return static_cast<int>(std::lround(TextWidthLogical(dc, text) * ScaleX(dc)));
  }
  Bitmap* bm = dc.Target();
  if (!bm) return 0;
  Realized r = Realize(dc);
  const LOGFONTW& lf = dc.st.font->lf;
  // Advances are gathered before anything is drawn, because right and centre alignment need the
  // whole width. Spacing passed in dx is in logical units and replaces the font's widths.
  std::vector<int> adv;
  long width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int a = opt.dx ? static_cast<int>(std::lround(opt.dx[i] * ScaleX(dc))) : Advance(r, text[i]);
    adv.push_back(a);
    width += a;
  }
  double angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
  double cs = std::cos(angle), sn = std::sin(angle);
  // The escapement is in tenths of a degree, counter-clockwise, while device y grows downwards,
  // hence the minus on dirY. At 900 the run's direction is (0, -1), up the screen, and its own
  // "down" is (1, 0), to the right.
  double dirX = cs, dirY = -sn, downX = sn, downY = cs;
  double h = 0, v = 0;
  // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask for the whole horizontal
  // choice; TA_BASELINE does the same for the vertical one below.
  switch (opt.align & TA_CENTER) {
    case TA_RIGHT: h = -width; break;
    case TA_CENTER: h = -width / 2.0; break;
    default: break;
  }
  // Turns the reference point into a point on the baseline: a run aligned at its top moves down by
  // the ascent, one aligned at its bottom moves up by the descent.
  switch (opt.align & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: v = -r.m.descent; break;
    default: v = r.m.ascent; break;
  }
  double ox = at.x + h * dirX + v * downX, oy = at.y + h * dirY + v * downY;
  Clip clip = ClipOf(dc);
  // The background covers the whole cell, from the ascent above the baseline to the descent below,
  // and must be painted before the glyphs or it would hide them. The fill is an upright rectangle,
  // so it applies to unturned runs.
  if (opt.opaque && lf.lfEscapement == 0) {
    uint32_t bv = bm->ValueOf(ResolveColor(dc, dc.st.bkColor));
    int x0 = static_cast<int>(std::lround(ox)), y0 = static_cast<int>(std::lround(oy)) - r.m.ascent;
    for (int y = y0; y < y0 + r.m.ascent + r.m.descent; ++y)
      for (int x = x0; x < x0 + width; ++x) FillPixels(dc, clip, opt.clipPixels, x, y, bv);
  }
  uint32_t tv = bm->ValueOf(ResolveColor(dc, dc.st.textColor));
  FT_Face face = r.face->face;
  if (face) {
    // The face is shared through the cache, so size and transform have to be set for every run;
    // another font may have left its own.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(r.em));
    // A rotation in 16.16 fixed point, where 65536 is 1.0. FreeType's y axis points up, so the
    // signs differ from dirY above: at 900 the matrix is {0, -65536, 65536, 0}, a quarter turn
    // counter-clockwise.
    FT_Matrix m{static_cast<FT_Fixed>(std::lround(cs * 65536)), static_cast<FT_Fixed>(std::lround(-sn * 65536)),
                static_cast<FT_Fixed>(std::lround(sn * 65536)), static_cast<FT_Fixed>(std::lround(cs * 65536))};
    FT_Set_Transform(face, lf.lfEscapement ? &m : nullptr, nullptr);
  }
  long pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each position is computed from the run's exact origin and then rounded, so a slanted run
    // does not drift by adding up rounded steps.
    int gx = static_cast<int>(std::lround(ox + pen * dirX)), gy = static_cast<int>(std::lround(oy + pen * dirY));
    if (face) {
      // Glyphs are hinted for one-bit output, but the pen moves by adv and not by the glyph's own
      // advance. Ink may therefore stick out of its cell by a little, while widths stay as
      // measured. A glyph that fails to load is left blank and keeps its space.
      if (FT_Load_Char(face, text[i], FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        FT_Bitmap& g = face->glyph->bitmap;
        int left = face->glyph->bitmap_left, top = face->glyph->bitmap_top;
        for (unsigned row = 0; row < g.rows; ++row)
          for (unsigned col = 0; col < g.width; ++col) {
            bool on;
            // Rows are pitch bytes apart, which can be more than the width needs. In a one-bit row
            // the leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
            const unsigned char* line = g.buffer + static_cast<long>(row) * g.pitch;
            if (g.pixel_mode == FT_PIXEL_MODE_MONO)
              on = (line[col >> 3] >> (7 - (col & 7))) & 1;
            else
              on = line[col] >= 128;
            // bitmap_top counts upwards from the baseline to the first row, so it is subtracted to
            // reach a device row.
            if (on) FillPixels(dc, clip, opt.clipPixels, gx + left + static_cast<int>(col), gy - top + static_cast<int>(row), tv);
          }
      }
    } else if (text[i] != u' ') {
      // No font file: a box per character keeps layout visible.
      for (int y = gy - r.m.ascent + 1; y < gy; ++y)
        for (int x = gx + 1; x < gx + adv[i] - 1; ++x)
          if (y == gy - r.m.ascent + 1 || y == gy - 1 || x == gx + 1 || x == gx + adv[i] - 2)
            FillPixels(dc, clip, opt.clipPixels, x, y, tv);
    }
    // Underlining is decided per character: the font's flag underlines each one, while
    // underlineIndex picks out a single mnemonic letter.
    bool underline = lf.lfUnderline || static_cast<int>(i) == opt.underlineIndex;
    int thick = std::max(1, r.em / 14);
    // The bar is laid out along the run's own direction and "down" vectors, so it turns with the
    // text. The offset is from the baseline: positive below it for an underline, negative above it
    // for a strikeout.
    auto bar = [&](double offset) {
      for (int k = 0; k < adv[i]; ++k)
        for (int t = 0; t < thick; ++t) {
          double px = ox + (pen + k) * dirX + (offset + t) * downX, py = oy + (pen + k) * dirY + (offset + t) * downY;
          FillPixels(dc, clip, opt.clipPixels, static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)), tv);
        }
    };
    if (underline) bar(std::max(1, r.m.descent / 2));
    if (lf.lfStrikeOut) bar(-r.m.ascent / 3.0);
    pen += adv[i];
  }
  // Clears the turn so that it does not reach the next user of the shared face.
  if (face) FT_Set_Transform(face, nullptr, nullptr);
  return static_cast<int>(width);
}

}  // namespace vx::gdi

using namespace vx::gdi;

namespace {

// A negative count means the text ends at its null; otherwise exactly count units are taken, with
// any nulls among them. Null text gives an empty view whatever the count.
std::u16string_view Counted(LPCWSTR text, int count) {
  if (!text) return {};
  if (count < 0) return vx::WView(text);
  return std::u16string_view(text, static_cast<size_t>(count));
}

// Does nothing unless the DC is recording. The text is copied, since the view points into the
// caller's memory, and the colour is the one set on the DC at the time of the call.
void RecordText(Dc& dc, const char* op, std::vector<LONG> args, std::u16string_view text) {
  if (!Recording(dc)) return;
  Call c;
  c.op = op;
  c.args = std::move(args);
  c.text = std::u16string(text);
  c.color = dc.st.textColor;
  Record(dc, std::move(c));
}

}  // namespace

// No font file is opened here: the face and pixel size are settled by Realize when the font is
// used, as they depend on the DC's scale.
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GDI_LOCK;
  auto f = std::make_shared<Font>();
  f->lf = *lf;
  // The last unit is forced to null, so a name that fills the whole array still ends inside it for
  // later readers.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(f));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) {
    // A longer name is cut to LF_FACESIZE - 1 units; lf starts zeroed, so the terminator is
    // already there. A null face leaves the name empty, and FaceFile then goes by pitch and
    // family.
    std::u16string_view f = vx::WView(face);
    size_t n = std::min<size_t>(f.size(), LF_FACESIZE - 1);
    std::copy(f.begin(), f.begin() + static_cast<long>(n), lf.lfFaceName);
  }
  return CreateFontIndirectW(&lf);
}

BOOL WINAPI GetTextMetricsW(HDC h, LPTEXTMETRICW tm) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !tm) return FALSE;
  FontMetrics m = MetricsOf(*dc);
  double sy = ScaleY(*dc), sx = ScaleX(*dc);
  auto ly = [&](int v) { return static_cast<LONG>(std::lround(v / sy)); };
  auto lx = [&](int v) { return static_cast<LONG>(std::lround(v / sx)); };
  const LOGFONTW& lf = dc->st.font->lf;
  *tm = TEXTMETRICW{};
  tm->tmAscent = ly(m.ascent);
  tm->tmDescent = ly(m.descent);
  // Summed from the rounded parts, so that height equals ascent plus descent exactly in logical
  // units.
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = ly(m.internalLeading);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = lx(m.aveWidth);
  tm->tmMaxCharWidth = lx(m.maxWidth);
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = dc->dpiX;
  tm->tmDigitizedAspectY = dc->dpiY;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  // As on Windows, the low bit set means a variable pitch.
  tm->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                           (lf.lfPitchAndFamily & 0xF0));
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

UINT WINAPI GetOutlineTextMetricsW(HDC h, UINT size, LPOUTLINETEXTMETRICW out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return 0;
  // A null buffer asks for the size needed. A buffer that is too small gets 0 and is left
  // untouched, because the result is built in a local and copied at the end.
  if (!out) return sizeof(OUTLINETEXTMETRICW);
  if (size < sizeof(OUTLINETEXTMETRICW)) return 0;
  OUTLINETEXTMETRICW o{};
  o.otmSize = sizeof o;
  // This takes GDI_LOCK while this method already holds it, so the lock has to let the same thread
  // in again.
  GetTextMetricsW(h, &o.otmTextMetrics);
  FontMetrics m = MetricsOf(*dc);
  double sx = ScaleX(*dc), sy = ScaleY(*dc);
  auto lx = [&](int v) { return static_cast<int>(std::lround(v / sx)); };
  auto ly = [&](int v) { return static_cast<int>(std::lround(v / sy)); };
  o.otmEMSquare = static_cast<UINT>(m.upem);
  o.otmAscent = ly(m.ascent);
  // Negative here, unlike tmDescent: the outline metrics measure y upwards from the baseline, as
  // the font box and underline position do.
  o.otmDescent = -ly(m.descent);
  o.otmMacAscent = o.otmAscent;
  o.otmMacDescent = o.otmDescent;
  o.otmrcFontBox = RECT{lx(m.box.left), ly(m.box.top), lx(m.box.right), ly(m.box.bottom)};
  o.otmsCharSlopeRise = 1;
  o.otmItalicAngle = dc->st.font->lf.lfItalic ? -120 : 0;
  // Cap and x heights are estimates from the ascent and are not read from the font: an ascent of
  // 15 pixels gives 11 and 7.
  o.otmsCapEmHeight = static_cast<UINT>(ly(m.ascent * 3 / 4));
  o.otmsXHeight = static_cast<UINT>(ly(m.ascent / 2));
  o.otmusMinimumPPEM = 9;
  o.otmsStrikeoutSize = static_cast<UINT>(std::max(1, ly(m.strikeSize)));
  o.otmsStrikeoutPosition = ly(m.strikePos);
  o.otmsUnderscoreSize = std::max(1, ly(m.underlineSize));
  o.otmsUnderscorePosition = ly(m.underlinePos);
  *out = o;
  return sizeof o;
}

BOOL WINAPI GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, LPSIZE out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !out || count < 0 || (!text && count > 0)) return FALSE;
  FontMetrics m = MetricsOf(*dc);
  // Line breaks and "&" are measured like other characters. An empty text, for which null is
  // accepted, has width 0 but still the full line height.
  out->cx = TextWidthLogical(*dc, std::u16string_view(text ? text : u"", static_cast<size_t>(count)));
  out->cy = static_cast<LONG>(std::lround((m.ascent + m.descent) / ScaleY(*dc)));
  return TRUE;
}

BOOL WINAPI GetTextExtentPointW(HDC h, LPCWSTR text, int count, LPSIZE out) { return GetTextExtentPoint32W(h, text, count, out); }

// dx receives running totals and not single widths. Each start of the text is measured from its
// beginning, so an entry agrees with GetTextExtentPoint32W for the same start, at a cost that
// grows with the square of count. A negative maxExtent means no limit.
BOOL WINAPI GetTextExtentExPointW(HDC h, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || count < 0 || (!text && count > 0)) return FALSE;
  LONG sum = 0;
  int fits = 0;
  for (int i = 0; i < count; ++i) {
    sum = TextWidthLogical(*dc, std::u16string_view(text, static_cast<size_t>(i + 1)));
    if (dx) dx[i] = sum;
    if (maxExtent < 0 || sum <= maxExtent) fits = i + 1;
  }
  if (fit) *fit = fits;
  if (out) return GetTextExtentPoint32W(h, text, count, out);
  return TRUE;
}

BOOL WINAPI GetCharWidth32W(HDC h, UINT first, UINT last, LPINT out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !out || last < first || last > 0xFFFF) return FALSE;
  // out needs last - first + 1 entries. The counter is wider than a character, so a range ending
  // at 0xFFFF ends instead of wrapping round to 0.
  for (UINT c = first; c <= last; ++c) {
    char16_t ch = static_cast<char16_t>(c);
    out[c - first] = TextWidthLogical(*dc, std::u16string_view(&ch, 1));
  }
  return TRUE;
}

BOOL WINAPI GetCharWidthW(HDC h, UINT first, UINT last, LPINT out) { return GetCharWidth32W(h, first, last, out); }

BOOL WINAPI GetCharABCWidthsW(HDC h, UINT first, UINT last, LPABC out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !out || last < first || last > 0xFFFF) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    char16_t ch = static_cast<char16_t>(c);
    // The whole advance is reported as the B width with A and C zero, so the three add up to the
    // character's width; ink reaching outside the cell does not show here.
    out[c - first] = {0, static_cast<UINT>(TextWidthLogical(*dc, std::u16string_view(&ch, 1))), 0};
  }
  return TRUE;
}

namespace {
POINTFX ToPointFx(const FT_Vector& p) {
  auto fx = [](FT_Pos v26_6) {
    // The value becomes the whole part rounded down and fract is always added to it. 73.5 is 4704
    // in 26.6, which gives value 73 and fract 32768; -0.5 gives value -1 and fract 32768.
    const long v = static_cast<long>(v26_6) * 1024;  // 26.6 to 16.16
    return FIXED{static_cast<WORD>(v & 0xFFFF), static_cast<short>(v >> 16)};
  };
  return POINTFX{fx(p.x), fx(p.y)};
}
// Appends the value's bytes as they lie in memory, so it is fit only for plain structs and
// integers.
template <class T>
void Put(std::vector<uint8_t>& out, const T& v) {
  const auto* b = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), b, b + sizeof v);
}

// One contour of a TrueType outline as a polygon header with line and
// quadratic-spline records (the closing line back to the start is implied).
void NativeContour(const FT_Outline& o, int first, int last, std::vector<uint8_t>& out) {
  const int n = last - first + 1;
  if (n < 2) return;
  // Indexes wrap round the contour, so the walk may start at any of its points and pass the end.
  auto on = [&](int i) { return FT_CURVE_TAG(o.tags[first + (i % n)]) == FT_CURVE_TAG_ON; };
  auto pt = [&](int i) { return o.points[first + (i % n)]; };
  int start = -1;
  for (int i = 0; i < n && start < 0; ++i)
    if (on(i)) start = i;
  FT_Vector startPoint;
  if (start >= 0) {
    startPoint = pt(start);
  } else {  // only control points: the contour starts between the first two
    start = 0;
    startPoint = FT_Vector{(pt(0).x + pt(1).x) / 2, (pt(0).y + pt(1).y) / 2};
  }
  struct Record {
    WORD type;
    std::vector<POINTFX> pts;
  };
  std::vector<Record> recs;
  bool splineOpen = false;
  // Consecutive points on the outline share one line record. Control points collect in a spline
  // record until a point on the outline ends it, so two curves in a row get a record each. A
  // contour of four corners gives its start in the header and one line record of three points; the
  // step back to the start adds nothing unless a spline is still open.
  for (int k = 1; k <= n; ++k) {
    const bool closing = k == n;
    const FT_Vector p = closing ? startPoint : pt(start + k);
    const bool isOn = closing || on(start + k);
    if (!isOn) {
      if (!splineOpen) recs.push_back({TT_PRIM_QSPLINE, {}});
      splineOpen = true;
      recs.back().pts.push_back(ToPointFx(p));
    } else if (splineOpen) {
      recs.back().pts.push_back(ToPointFx(p));
      splineOpen = false;
    } else if (!closing) {
      if (recs.empty() || recs.back().type != TT_PRIM_LINE) recs.push_back({TT_PRIM_LINE, {}});
      recs.back().pts.push_back(ToPointFx(p));
    }
  }
  const size_t at = out.size();
  // The size is not known yet, so the header goes out with 0 and its first field is overwritten
  // once the records are written. Four corners come to 16 + 4 + 3 * 8 = 44 bytes, header included;
  // readers add this to reach the next contour.
  TTPOLYGONHEADER h{0, TT_POLYGON_TYPE, ToPointFx(startPoint)};
  Put(out, h);
  for (const Record& r : recs) {
    Put(out, r.type);
    Put(out, static_cast<WORD>(r.pts.size()));
    for (const POINTFX& q : r.pts) Put(out, q);
  }
  const DWORD cb = static_cast<DWORD>(out.size() - at);
  std::memcpy(out.data() + at, &cb, sizeof cb);
}
}  // namespace

namespace {
// GGO_BITMAP: the glyph turned by the font's escapement, one bit per pixel
// (1 where the glyph is), rows top-down and padded to whole 32-bit words.
// The black box and its upper-left corner are in pixels from the origin
// (y up); the cell advance is in device directions (y down).  A glyph
// without ink (a blank) has no bitmap: the answer is 0.
DWORD GlyphBitmap(FT_Face face, FT_UInt gi, int em, LONG escapement, LPGLYPHMETRICS metrics, DWORD size,
                  LPVOID buffer) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0 ||
      FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return GDI_ERROR;
  const double angle = escapement / 10.0 * M_PI / 180.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  FT_Outline& o = face->glyph->outline;
  // The turn is applied to the loaded outline here, so the caller must have cleared the face's own
  // transform, or the glyph would be turned twice.
  if (escapement) {
    FT_Matrix m{static_cast<FT_Fixed>(std::lround(cs * 65536)), static_cast<FT_Fixed>(std::lround(-sn * 65536)),
                static_cast<FT_Fixed>(std::lround(sn * 65536)), static_cast<FT_Fixed>(std::lround(cs * 65536))};
    FT_Outline_Transform(&o, &m);
  }
  const double advance = face->glyph->advance.x / 64.0;
  *metrics = GLYPHMETRICS{};
  metrics->gmCellIncX = static_cast<short>(std::lround(advance * cs));
  // The advance is still along the x axis and is turned by hand. With an advance of 56 at 900 the
  // next character is at (0, -56), which is up the screen.
  metrics->gmCellIncY = static_cast<short>(-std::lround(advance * sn));
  FT_BBox box;
  FT_Outline_Get_CBox(&o, &box);
  // Coordinates are in 1/64 pixel: the low edges round down and the high edges up, so that no
  // partly covered pixel is lost. From 70 to 330 the box runs from pixel 1 to 6, a width of 5.
  const FT_Pos x0 = box.xMin >> 6, y1 = (box.yMax + 63) >> 6;
  const FT_Pos w = ((box.xMax + 63) >> 6) - x0, hgt = y1 - (box.yMin >> 6);
  if (o.n_points == 0 || w <= 0 || hgt <= 0) {
    metrics->gmBlackBoxX = metrics->gmBlackBoxY = 1;
    return 0;
  }
  metrics->gmBlackBoxX = static_cast<UINT>(w);
  metrics->gmBlackBoxY = static_cast<UINT>(hgt);
  metrics->gmptGlyphOrigin = POINT{static_cast<LONG>(x0), static_cast<LONG>(y1)};
  // Rows are padded to 32 bits: a width of 45 needs two words, 8 bytes.
  const size_t pitch = (static_cast<size_t>(w) + 31) / 32 * 4;
  const size_t need = pitch * static_cast<size_t>(hgt);
  // A query for the size has already filled in the metrics, so a caller can read both from one
  // call.
  if (!buffer || size == 0) return static_cast<DWORD>(need);
  if (size < need) return GDI_ERROR;
  // Drawn in a zeroed buffer of its own, so the caller's memory is written only after FreeType
  // succeeds.
  std::vector<uint8_t> bits(need, 0);
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(hgt);
  target.width = static_cast<unsigned>(w);
  // A positive pitch makes FreeType store the top row first.
  target.pitch = static_cast<int>(pitch);
  target.buffer = bits.data();
  target.num_grays = 2;
  target.pixel_mode = FT_PIXEL_MODE_MONO;
  // The box's lower-left corner at the bitmap's origin.
  FT_Outline_Translate(&o, -x0 * 64, -(y1 - hgt) * 64);
  if (FT_Outline_Get_Bitmap(Library(), &o, &target) != 0) return GDI_ERROR;
  std::memcpy(buffer, bits.data(), need);
  return static_cast<DWORD>(need);
}
}  // namespace

DWORD WINAPI GetGlyphIndicesW(HDC h, LPCWSTR text, int count, LPWORD out, DWORD flags) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !text || !out || count < 0) return GDI_ERROR;
  Realized r = Realize(*dc);
  FT_Face face = r.face->face;
  for (int i = 0; i < count; ++i) {
    // Looked up per UTF-16 unit, so the halves of a surrogate pair count as two characters.
    // Without a font file every character counts as missing: 0xFFFF with the marking flag,
    // otherwise 0.
    const FT_UInt gi = face ? FT_Get_Char_Index(face, text[i]) : 0;
    out[i] = gi ? static_cast<WORD>(gi) : (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
  }
  return static_cast<DWORD>(count);
}

DWORD WINAPI GetGlyphOutlineW(HDC h, UINT ch, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                              const MAT2* matrix) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // The two modifier flags are removed first, so that each format is accepted with or without
  // them.
  const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (!dc || !metrics || (kind != GGO_NATIVE && kind != GGO_METRICS && kind != GGO_BITMAP)) return GDI_ERROR;
  // Only the identity: 1.0 on the diagonal, 0 elsewhere.
  if (matrix && !(matrix->eM11.value == 1 && matrix->eM11.fract == 0 && matrix->eM22.value == 1 &&
                  matrix->eM22.fract == 0 && matrix->eM12.value == 0 && matrix->eM12.fract == 0 &&
                  matrix->eM21.value == 0 && matrix->eM21.fract == 0))
    return GDI_ERROR;
  Realized r = Realize(*dc);
  FT_Face face = r.face->face;
  if (!face) return GDI_ERROR;
  const FT_UInt gi = (format & GGO_GLYPH_INDEX) ? ch : FT_Get_Char_Index(face, ch);
  // Text drawn before may have left its turn on the shared face.
  FT_Set_Transform(face, nullptr, nullptr);
  if (kind == GGO_BITMAP) return GlyphBitmap(face, gi, r.em, dc->st.font->lf.lfEscapement, metrics, size, buffer);
  // The outline of a font with an escapement is turned with it.
  const LONG escapement = dc->st.font->lf.lfEscapement;
  const double angle = escapement / 10.0 * M_PI / 180.0;
  FT_Matrix turn{static_cast<FT_Fixed>(std::lround(std::cos(angle) * 65536)),
                 static_cast<FT_Fixed>(std::lround(-std::sin(angle) * 65536)),
                 static_cast<FT_Fixed>(std::lround(std::sin(angle) * 65536)),
                 static_cast<FT_Fixed>(std::lround(std::cos(angle) * 65536))};
  // FreeType applies this turn when it loads the glyph. It stays on the shared face after the
  // return, which is why RenderText and the reset above put their own setting in place before
  // loading.
  FT_Set_Transform(face, escapement ? &turn : nullptr, nullptr);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(r.em)) != 0 ||
      FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return GDI_ERROR;
  const FT_Outline& o = face->glyph->outline;
  FT_BBox box;
  FT_Outline_Get_CBox(&o, &box);
  *metrics = GLYPHMETRICS{};
  metrics->gmBlackBoxX = static_cast<UINT>(std::max<FT_Pos>(1, (box.xMax - box.xMin + 63) / 64));
  metrics->gmBlackBoxY = static_cast<UINT>(std::max<FT_Pos>(1, (box.yMax - box.yMin + 63) / 64));
  metrics->gmptGlyphOrigin = POINT{static_cast<LONG>(box.xMin / 64), static_cast<LONG>((box.yMax + 63) / 64)};
  metrics->gmCellIncX = static_cast<short>((face->glyph->advance.x + 32) / 64);
  metrics->gmCellIncY = 0;
  // The metrics are complete by this point; a request for them alone has no data and answers 0.
  if (kind == GGO_METRICS) return 0;
  std::vector<uint8_t> data;
  int first = 0;
  // contours[c] is the index of a contour's last point, so the next contour begins one after it. A
  // blank has no contours and ends up with 0 bytes.
  for (int c = 0; c < o.n_contours; ++c) {
    NativeContour(o, first, o.contours[c], data);
    first = o.contours[c] + 1;
  }
  if (!buffer || size == 0) return static_cast<DWORD>(data.size());
  if (size < data.size()) return GDI_ERROR;
  std::memcpy(buffer, data.data(), data.size());
  return static_cast<DWORD>(data.size());
}

int WINAPI GetTextFaceW(HDC h, int count, LPWSTR out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return 0;
  // Answers the name the font was created with, not the DejaVu family that draws it.
  const WCHAR* face = dc->st.font->lf.lfFaceName;
  int n = static_cast<int>(std::min<size_t>(vx::WLen(face), LF_FACESIZE - 1));
  // The size asked for with a null buffer includes the terminator, while the count returned after
  // copying does not. For "Arial" the first is 6; with room for 4 units the copy is "Ari" and the
  // answer 3.
  if (!out) return n + 1;
  if (count <= 0) return 0;
  int c = std::min(n, count - 1);
  std::copy(face, face + c, out);
  out[c] = 0;
  return c;
}

BOOL WINAPI ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count, const INT* dx) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || (!text && count > 0)) return FALSE;
  std::u16string_view s(text ? text : u"", count);
  if (dc->printer) return PrinterText(*dc, x, y, options, rc, s, dx) ? TRUE : FALSE;
  RECT px{};
  if (rc) px = ToDeviceRect(*dc, *rc);
  // The rectangle is filled before the text and even when the text is empty. The run's own
  // background is then switched off below, so only the rectangle is painted.
  if (rc && (options & ETO_OPAQUE)) {
    Brush b;
    b.color = dc->st.bkColor;
    FillDeviceRect(*dc, px, b, PATCOPY);
  }
  RunOptions opt;
  opt.align = dc->st.textAlign;
  opt.opaque = dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE);
  // Points at the local px, which must outlive the RenderText call.
  opt.clipPixels = (rc && (options & ETO_CLIPPED)) ? &px : nullptr;
  opt.dx = dx;
  // With TA_UPDATECP the run starts at the DC's current position and x and y are ignored;
  // afterwards the position moves by the width drawn, converted back to logical units.
  POINT at = (dc->st.textAlign & TA_UPDATECP) ? dc->st.cur : POINT{x, y};
  int w = RenderText(*dc, ToDevice(*dc, at.x, at.y), s, opt);
  if (dc->st.textAlign & TA_UPDATECP) dc->st.cur.x += static_cast<LONG>(std::lround(w / ScaleX(*dc)));
  std::vector<LONG> args{x, y, static_cast<LONG>(options)};
  if (rc) args.insert(args.end(), {rc->left, rc->top, rc->right, rc->bottom});
  RecordText(*dc, "ExtTextOutW", std::move(args), s);
  return TRUE;
}

BOOL WINAPI TextOutW(HDC h, int x, int y, LPCWSTR text, int count) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // A negative count is refused here and does not mean null-terminated text, as it does in
  // DrawTextW.
  if (!dc || count < 0 || (!text && count > 0)) return FALSE;
  std::u16string_view s(text ? text : u"", static_cast<size_t>(count));
  if (dc->printer) return PrinterText(*dc, x, y, 0, nullptr, s, nullptr) ? TRUE : FALSE;
  RunOptions opt;
  opt.align = dc->st.textAlign;
  opt.opaque = dc->st.bkMode == OPAQUE;
  POINT at = (dc->st.textAlign & TA_UPDATECP) ? dc->st.cur : POINT{x, y};
  int w = RenderText(*dc, ToDevice(*dc, at.x, at.y), s, opt);
  if (dc->st.textAlign & TA_UPDATECP) dc->st.cur.x += static_cast<LONG>(std::lround(w / ScaleX(*dc)));
  RecordText(*dc, "TextOutW", {x, y}, s);
  return TRUE;
}

namespace {

struct Line {
  std::u16string text;
  // Index into text after the prefixes are removed, or -1 for no underline.
  int underline = -1;
};

// Removes mnemonic prefixes: "&&" is a literal '&', "&x" underlines x.
Line StripPrefix(std::u16string_view s, bool keepUnderline) {
  Line l;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&' && i + 1 < s.size()) {
      ++i;
      // Taken before the character is appended, so it is the place the character is about to get.
      // Only the first mnemonic counts: "Save && E&xit" becomes "Save & Exit" with index 8.
      if (s[i] != u'&' && keepUnderline && l.underline < 0) l.underline = static_cast<int>(l.text.size());
    } else if (s[i] == u'&') {
      // A lone "&" at the very end is dropped.
      continue;
    }
    l.text.push_back(s[i]);
  }
  return l;
}

}  // namespace

// The text passes through tab expansion, splitting at line breaks, prefix removal and word wrap,
// in that order, and the finished lines are then either measured or drawn. Measuring and drawing
// share these steps, so a rectangle from DT_CALCRECT suits a later call with the same flags.
int WINAPI DrawTextW(HDC h, LPCWSTR text, int count, LPRECT rc, UINT format) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !rc || (!text && count != 0)) return 0;
  std::u16string_view all = Counted(text, count);
  FontMetrics m = MetricsOf(*dc);
  LONG lineH = static_cast<LONG>(std::lround((m.ascent + m.descent) / ScaleY(*dc)));
  LONG boxW = rc->right - rc->left;
  bool single = format & DT_SINGLELINE;
  std::u16string src(all);
  // Tab stops are every 8 characters, not pixels: "ab" followed by a tab gets 6 spaces.
  if (format & DT_EXPANDTABS) {
    std::u16string t;
    for (char16_t c : src) {
      if (c == u'\t')
        t.append(8 - (t.size() % 8), u' ');
      else
        t.push_back(c);
    }
    src = t;
  }
  // Split into lines.
  std::vector<std::u16string> raw;
  if (single) {
    std::u16string s;
    for (char16_t c : src)
      if (c != u'\r' && c != u'\n') s.push_back(c);
    raw.push_back(s);
  } else {
    std::u16string cur;
    for (size_t i = 0; i < src.size(); ++i) {
      // The "\r" of a "\r\n" pair is skipped and the "\n" ends the line, so the pair breaks once;
      // either one alone breaks too.
      if (src[i] == u'\r' && i + 1 < src.size() && src[i + 1] == u'\n') continue;
      if (src[i] == u'\n' || src[i] == u'\r') {
        raw.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(src[i]);
      }
    }
    // What follows the last break is always a line, so an empty text still has one line and a
    // trailing break adds an empty one.
    raw.push_back(cur);
  }
  bool prefix = !(format & DT_NOPREFIX);
  std::vector<Line> lines;
  for (const auto& r : raw) {
    Line l = prefix ? StripPrefix(r, !(format & DT_HIDEPREFIX)) : Line{r, -1};
    if ((format & DT_WORDBREAK) && !single) {
      // Break at spaces so each line fits the box; a word wider than the box
      // stays whole on its own line.
      std::u16string rest = l.text;
      int ul = l.underline;
      while (!rest.empty()) {
        size_t take = rest.size();
        if (TextWidthLogical(*dc, rest) > boxW) {
          size_t best = 0;
          // Tries each end of a word and keeps the last that fits. Widths only grow with length,
          // so the search stops at the first that is too wide.
          for (size_t i = 1; i <= rest.size(); ++i) {
            if (i < rest.size() && rest[i] != u' ') continue;
            if (TextWidthLogical(*dc, std::u16string_view(rest).substr(0, i)) > boxW) break;
            best = i;
          }
          if (best == 0) {
            size_t sp = rest.find(u' ');
            best = sp == std::u16string::npos ? rest.size() : sp;
          }
          take = best;
        }
        Line piece{rest.substr(0, take), (ul >= 0 && ul < static_cast<int>(take)) ? ul : -1};
        lines.push_back(piece);
        // The underline index is moved along with the remaining text. In "Apply Now" with N marked
        // at 6, taking 5 characters leaves 1, and dropping the space leaves 0, the N of the second
        // line.
        ul = ul >= 0 ? ul - static_cast<int>(take) : -1;
        size_t next = take;
        while (next < rest.size() && rest[next] == u' ') {
          ++next;
          if (ul >= 0) --ul;
        }
        rest = rest.substr(next);
        if (ul < 0) ul = -1;
      }
      // An empty line never enters the loop above, so it is added here to keep its height.
      if (l.text.empty()) lines.push_back(l);
    } else {
      lines.push_back(l);
    }
  }
  LONG height = lineH * static_cast<LONG>(lines.size());
  // Only the right and bottom edges change, and nothing is drawn or recorded. The right edge is
  // set to the widest line, so it may also move inwards from the width used for wrapping.
  if (format & DT_CALCRECT) {
    LONG widest = 0;
    for (const Line& l : lines) widest = std::max(widest, TextWidthLogical(*dc, l.text));
    rc->right = rc->left + widest;
    rc->bottom = rc->top + height;
    return height;
  }
  LONG y = rc->top;
  // Vertical placement applies to a single line only. A line of 14 in a box of 100 starts at 43;
  // DT_BOTTOM, tested later, wins if both flags are set.
  if (single && (format & DT_VCENTER)) y = rc->top + (rc->bottom - rc->top - lineH) / 2;
  if (single && (format & DT_BOTTOM)) y = rc->bottom - lineH;
  RECT clipPx = ToDeviceRect(*dc, *rc);
  RunOptions opt;
  // The DC's own text alignment is left out of it, since x and y are worked out here for the top
  // left of each line.
  opt.align = TA_LEFT | TA_TOP;
  opt.opaque = dc->st.bkMode == OPAQUE;
  opt.clipPixels = (format & DT_NOCLIP) ? nullptr : &clipPx;
  for (Line& l : lines) {
    std::u16string s = l.text;
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
      // Each of the three flags cuts at the end here. The cut in the middle of a path is made by
      // DrawTextExW, which clears these flags before it calls this method.
      if (TextWidthLogical(*dc, s) > boxW) s = WithEndEllipsis(*dc, s, boxW);
    }
    LONG w = TextWidthLogical(*dc, s);
    LONG x = rc->left;
    if (format & DT_CENTER) x = rc->left + (boxW - w) / 2;
    if (format & DT_RIGHT) x = rc->right - w;
    // A mnemonic beyond the end of a shortened line is dropped.
    opt.underlineIndex = l.underline < static_cast<int>(s.size()) ? l.underline : -1;
    RenderText(*dc, ToDevice(*dc, x, y), s, opt);
    y += lineH;
  }
  RecordText(*dc, "DrawTextW", {rc->left, rc->top, rc->right, rc->bottom, static_cast<LONG>(format)}, all);
  // The answer is the offset from the box's top to the line's bottom: 43 + 14 = 57 for the centred
  // line above.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return (y - rc->top);
  return height;
}

int WINAPI DrawTextExW(HDC h, LPWSTR text, int count, LPRECT rc, UINT format, LPDRAWTEXTPARAMS params) {
  if (!rc || (!text && count != 0)) return 0;
  // Works on a copy, so the caller's buffer changes only under DT_MODIFYSTRING.
  std::u16string shown(Counted(text, count));
  const UINT ellipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;
  if (format & DT_PATH_ELLIPSIS) {
    GDI_LOCK;
    auto dc = FindDc(h);
    if (!dc) return 0;
    const LONG box = rc->right - rc->left;
    if (TextWidthLogical(*dc, shown) > box) {
      // "start...\last": as much of the start as fits before the last
      // component; a last component too wide itself is cut at its end.
      const size_t slash = shown.find_last_of(u"\\/");
      // The last component keeps its separator. "C:\dir\file.txt" is tried as
      // "C:\dir...\file.txt", then "C:\di...\file.txt", and so on. Without a separator the whole
      // text is the last component and there is no start to shorten.
      const std::u16string last = slash == std::u16string::npos ? shown : shown.substr(slash);
      std::u16string start = slash == std::u16string::npos ? u"" : shown.substr(0, slash);
      std::u16string best = u"..." + last;
      while (!start.empty()) {
        const std::u16string candidate = start + u"..." + last;
        if (TextWidthLogical(*dc, candidate) <= box) {
          best = candidate;
          break;
        }
        start.pop_back();
      }
      if (TextWidthLogical(*dc, best) > box) best = WithEndEllipsis(*dc, best, box);
      shown = best;
    }
  }
  if ((format & DT_MODIFYSTRING) && text && count != 0 && (format & ellipses)) {
    // The caller's buffer holds its text and four more characters.
    const size_t room = (count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(count)) + 4;
    // One unit is held back for the terminator: a text of 10 units has room for 14, so at most 13
    // are copied.
    const size_t n = std::min(shown.size(), room - 1);
    std::memcpy(text, shown.data(), n * sizeof(char16_t));
    text[n] = 0;
  }
  // Once the path has been shortened the ellipsis flags are removed, so that DrawTextW does not
  // cut it a second time.
  const UINT rest = format & ~(DT_MODIFYSTRING | ((format & DT_PATH_ELLIPSIS) ? ellipses : 0u));
  const int height = DrawTextW(h, shown.c_str(), static_cast<int>(shown.size()), rc, rest);
  if (params) params->uiLengthDrawn = static_cast<UINT>(shown.size());
  return height;
}

namespace {
// A static inside the method is built on first use, so the list is ready even for callers that run
// during static initialization.
std::vector<vx::gdi::StandInFamily>& StandInFamilies() {
  static std::vector<vx::gdi::StandInFamily> families;
  return families;
}
}  // namespace

// Replaces the whole list; an empty one brings back the default families.
void vx::gdi::SetStandInFamilies(std::vector<StandInFamily> families) { StandInFamilies() = std::move(families); }

int WINAPI EnumFontFamiliesExW(HDC h, LPLOGFONTW want, FONTENUMPROCW proc, LPARAM param, DWORD) {
  if (!proc) return 0;
  // The DejaVu families, and the core faces every system offers, drawn with
  // the DejaVu family of their kind; or the families a test set.
  static const char16_t* defaults[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono",
                                       u"Arial",       u"Times New Roman", u"Courier New"};
  // A copy, so a callback may set other families without upsetting the loop. This method does not
  // itself hold GDI_LOCK while the callback runs.
  std::vector<vx::gdi::StandInFamily> families = StandInFamilies();
  if (families.empty())
    for (const char16_t* fam : defaults) families.push_back({fam, fam, TRUETYPE_FONTTYPE});
  std::u16string_view wanted = want ? std::u16string_view(want->lfFaceName, std::min<size_t>(vx::WLen(want->lfFaceName), LF_FACESIZE)) : std::u16string_view();
  // The answer when no family matches; otherwise it is the last value the callback returned.
  int last = 1;
  for (const vx::gdi::StandInFamily& family : families) {
    std::u16string_view f(family.face);
    // The whole name has to match, ignoring ASCII case. An empty name lists every family.
    if (!wanted.empty() && !vx::EqualsNoCaseAscii(wanted, f)) continue;
    ENUMLOGFONTEXW elf{};
    std::u16string_view full(family.fullName);
    std::copy(f.begin(), f.begin() + static_cast<long>(std::min<size_t>(f.size(), LF_FACESIZE - 1)), elf.elfLogFont.lfFaceName);
    std::copy(full.begin(), full.begin() + static_cast<long>(std::min<size_t>(full.size(), LF_FULLFACESIZE - 1)), elf.elfFullName);
    elf.elfLogFont.lfHeight = 16;
    elf.elfLogFont.lfWeight = FW_NORMAL;
    elf.elfLogFont.lfCharSet = ANSI_CHARSET;
    elf.elfLogFont.lfOutPrecision = OUT_TT_PRECIS;
    const bool mono = f == u"DejaVu Sans Mono" || f == u"Courier New";
    const bool serif = f == u"DejaVu Serif" || f == u"Times New Roman";
    elf.elfLogFont.lfPitchAndFamily = static_cast<BYTE>(mono    ? (FIXED_PITCH | FF_MODERN)
                                                        : serif ? (VARIABLE_PITCH | FF_ROMAN)
                                                                : (VARIABLE_PITCH | FF_SWISS));
    NEWTEXTMETRICEXW tm{};
    HFONT font = CreateFontIndirectW(&elf.elfLogFont);
    // The font is selected only to read its metrics. The old one goes back before the callback
    // runs and before the deletion, so the callback finds the DC as the caller left it. Without a
    // DC the metrics stay zero.
    HGDIOBJ old = h ? SelectObject(h, font) : nullptr;
    if (h) GetTextMetricsW(h, reinterpret_cast<TEXTMETRICW*>(&tm.ntmTm));
    if (h) SelectObject(h, old);
    DeleteObject(font);
    // NEWTEXTMETRIC begins with the fields of TEXTMETRIC in the same order, which is what makes
    // this cast and the one above work. A callback that returns 0 ends the listing.
    last = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&tm), family.fontType, param);
    if (!last) break;
  }
  return last;
}

int WINAPI EnumFontFamiliesW(HDC h, LPCWSTR family, FONTENUMPROCW proc, LPARAM param) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // A null family leaves the name empty, which lists all families; a longer name is cut to fit.
  if (family) {
    std::u16string_view f = vx::WView(family);
    std::copy(f.begin(), f.begin() + static_cast<long>(std::min<size_t>(f.size(), LF_FACESIZE - 1)), lf.lfFaceName);
  }
  return EnumFontFamiliesExW(h, &lf, proc, param, 0);
}
