// DrvTextOut: one GDI text call as PCL XL text in a printer font or a
// downloaded font.  Text is never dropped: what cannot go as a printer font
// or as TrueType outlines goes as glyph bitmaps.
#include "text_out.h"

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <string>

#include "text/fonts/cp932.h"
#include "ddi_entries.h"
#include "device_fonts.h"
#include "text/download/font_download.h"
#include "gfx/gfx_brush.h"
#include "gfx/state/gfx_caps.h"
#include "gfx/gfx_path.h"
#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"
#include "gfx/marks/coverage.h"
#include "pdev_internal.h"
#include "text/download/text_ops.h"
#include "windows.h"

namespace vx::render {

namespace {

// Turns one GDI text call into PCL XL: clip, extra and opaque rectangles, then the characters in a
// printer font, a downloaded TrueType font or a downloaded bitmap font. Txt_ChooseTextPath picks
// the way, PrepareOutline can demote outlines to bitmaps, and RunDownload sends the font and
// glyphs still needed before Txt_TextOut selects the font and writes codes with advances. Glyph
// positions and character codes are parallel arrays, so a step that converts one must keep its
// length. TextState carries the selected font, its page and the printer memory used between calls,
// while parsed TrueType tables stay with the FONTOBJ.
const OEMDEV& Oem(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }

std::vector<GLYPHPOS> GatherGlyphs(STROBJ* so) {
  std::vector<GLYPHPOS> pos;
  // With pgp set the whole string is already there. Otherwise GDI hands it out in batches, which
  // are appended until it reports no more or cGlyphs is reached; the result can be shorter than
  // cGlyphs, so callers go by its size.
  if (so->pgp) return std::vector<GLYPHPOS>(so->pgp, so->pgp + so->cGlyphs);
  STROBJ_vEnumStart(so);
  for (;;) {
    ULONG n = 0;
    GLYPHPOS* batch = nullptr;
    const BOOL more = STROBJ_bEnum(so, &n, &batch);
    if (batch && n) pos.insert(pos.end(), batch, batch + n);
    if (!more || pos.size() >= so->cGlyphs) break;
  }
  if (pos.size() > so->cGlyphs) pos.resize(so->cGlyphs);
  return pos;
}

std::u16string FamilyW(const IFIMETRICS* ifi) {
  std::u16string out;
  // dpwszFamilyName is a byte offset from the start of the structure. It must leave room for one
  // character inside cjThis, and the loop below keeps the same bound, so a name without a NUL ends
  // at the structure's end or after 64 characters.
  if (!ifi || ifi->dpwszFamilyName <= 0 || static_cast<ULONG>(ifi->dpwszFamilyName) + 2 > ifi->cjThis) return out;
  const auto* base = reinterpret_cast<const uint8_t*>(ifi);
  for (size_t at = static_cast<size_t>(ifi->dpwszFamilyName); at + 2 <= ifi->cjThis && out.size() < 64; at += 2) {
    char16_t c;
    std::memcpy(&c, base + at, 2);
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

// The family name in the font's code page, at most 63 bytes.
void FamilyBytes(const std::u16string& w, uint8_t charset, char out[64]) {
  // Clearing all 64 bytes ends the name in a NUL on each way out, the fallback included, which
  // fills at most 63.
  std::memset(out, 0, 64);
  if (w.empty()) return;
  const UINT cp = charset == 0 ? 1252 : charset == SHIFTJIS_CHARSET ? 932 : CP_ACP;
  // The conversion answers 0 when the result does not fit: a name of 64 ASCII letters needs 64
  // bytes where 63 are offered, so the fallback below keeps its first 63 letters.
  int n = WideCharToMultiByte(cp, 0, reinterpret_cast<LPCWSTR>(w.data()), static_cast<int>(w.size()), out, 63,
                              nullptr, nullptr);
  if (n <= 0) {
    // Keep what ASCII there is rather than no name at all.
    size_t k = 0;
    for (char16_t c : w)
      if (k < 63) out[k++] = c < 0x80 ? static_cast<char>(c) : '?';
    return;
  }
  out[n < 63 ? n : 63] = 0;
}

// 0 is plain, 1 bold, 2 italic and 4 both; 3 is not produced. Txt_TextOut tests for 1 or 4 and for
// 2 or 4, so these are not bit flags.
uint8_t SimulationOf(FLONG fl) {
  const bool b = fl & FO_SIM_BOLD, i = fl & FO_SIM_ITALIC;
  return b && i ? 4 : i ? 2 : b ? 1 : 0;
}
uint8_t StyleOf(const IFIMETRICS* ifi) {
  const bool b = ifi->fsSelection & FM_SEL_BOLD, i = ifi->fsSelection & FM_SEL_ITALIC;
  return b && i ? 4 : i ? 2 : b ? 1 : 0;
}
uint16_t SymbolSetOf(uint8_t charset) { return charset == 2 ? 621 : charset == SHIFTJIS_CHARSET ? 619 : 629; }

// Codes 0xF020 to 0xF0FF give their low byte, so 0xF041 becomes 0x41, and codes up to 0xFF stay as
// they are. 0 means the character has no byte, which makes TrySubstitution refuse the text.
uint8_t SymbolByte(uint16_t c) {
  if (c >= 0xF020 && c <= 0xF0FF) return static_cast<uint8_t>(c & 0xFF);
  return c <= 0xFF ? static_cast<uint8_t>(c) : 0;
}

// A substitution row replaces the TrueType font by device font k.
bool TrySubstitution(PDEV* pdev, FONTOBJ* fo, STROBJ* so, const IFIMETRICS* ifi, const std::vector<uint16_t>& chars,
                     TextPathChoice& c) {
  const OEMDEV& o = Oem(pdev);
  if (o.nTTFont != 0 || o.SubFontEntryNum == 0) return false;
  const DWORD cp = STROBJ_dwGetCodePage(so);
  if (!(cp == 0 || cp == 932 || cp == 1252 || (ifi->flInfo & FM_INFO_DSIG))) return false;
  // Glyph indexes number the glyphs of the TrueType font and say nothing about characters in a
  // printer font.
  if (c.glyphIndex) return false;
  const char* name = c.family[0] == '@' ? c.family + 1 : c.family;
  uint32_t sum = 0;
  // Bytes are added unsigned, so a name in a double-byte code page gives the same sum whatever the
  // sign of char: "AB" gives 65 + 66 = 131.
  for (const char* p = name; *p; ++p) sum += static_cast<uint8_t>(*p);
  // Every character must be one the printer font shows.
  for (uint16_t ch : chars) {
    if (c.charset == SHIFTJIS_CHARSET) {
      if (!Txt_IsCharInDeviceRepertoireHigh(ch)) return false;
    } else if (c.charset == 2) {
      if (!SymbolByte(ch)) return false;
    } else if (cp != 1252 && ch > 0xFF) {
      return false;
    }
  }
  const size_t rows = o.SubFontEntryNum < 27 ? o.SubFontEntryNum : 27;
  const bool bold = (fo->flFontType & FO_SIM_BOLD) || (ifi->fsSelection & FM_SEL_BOLD);
  const bool italic = (fo->flFontType & FO_SIM_ITALIC) || (ifi->fsSelection & FM_SEL_ITALIC);
  for (size_t r = 0; r < rows; ++r) {
    // The byte sum is a quick filter; the names must be equal too.
    if (static_cast<uint32_t>(o.SubTTFontNameNumber[r]) != sum) continue;
    // The compare is bounded by the field, so a row whose name fills it without a NUL is not read
    // past its end.
    if (std::strncmp(o.SubTTFontName[r], name, sizeof o.SubTTFontName[r]) != 0) continue;
    const uint8_t ordinal = o.bySubPrnFontIndex[r];
    if (ordinal == 0) continue;
    // Rows count printer fonts from 1, with 0 for none, and each font has four style slots: plain,
    // bold, italic, both. Ordinal 3 in bold italic gives 2 * 4 + 1 + 2 = 11.
    const uint32_t k = (ordinal - 1u) * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
    if (k >= kMaxDeviceFonts) continue;
    DeviceFontRecord* rec = Txt_DeviceFont(pdev, k);
    // A font of another character set would show wrong characters, so the search goes on with the
    // next row. The choice is written only after this last test and stays untouched when no row
    // fits.
    if (!rec || rec->metrics->jWinCharSet != c.charset) continue;
    c.path = TextPath::kDevice;
    c.substituted = true;
    c.deviceIndex = k;
    c.symbolSet = rec->symbolSet;
    return true;
  }
  return false;
}

}  // namespace

// Decides in a fixed order: a printer font GDI itself selected, then a substitution for a TrueType
// font, then outlines, and bitmaps for what is left. The first case returns before family, style
// and vertical are read, so those keep their defaults for a native printer font.
TextPathChoice Txt_ChooseTextPath(PDEV* pdev, FONTOBJ* fo, STROBJ* so, const std::vector<uint16_t>& chars) {
  TextPathChoice c;
  IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  c.postscript = (fo->flFontType & FO_POSTSCRIPT) || (ifi && (ifi->flInfo & FM_INFO_TECH_TYPE1));
  c.glyphIndex = (so->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
  c.simulation = SimulationOf(fo->flFontType);
  // iFace counts from 1 and the device font table from 0. An iFace without a record falls through
  // to the other ways.
  if ((fo->flFontType & DEVICE_FONTTYPE) && fo->iFace >= 1 && fo->iFace <= Txt_DeviceFontCount(pdev) &&
      Txt_DeviceFont(pdev, fo->iFace - 1)) {
    DeviceFontRecord* rec = Txt_DeviceFont(pdev, fo->iFace - 1);
    c.path = TextPath::kDevice;
    c.nativeDevice = true;
    c.deviceIndex = fo->iFace - 1;
    c.symbolSet = rec->symbolSet;
    c.charset = rec->metrics->jWinCharSet;
    return c;
  }
  if (ifi) {
    c.charset = ifi->jWinCharSet;
    c.style = StyleOf(ifi);
    FamilyBytes(FamilyW(ifi), c.charset, c.family);
    c.vertical = c.family[0] == '@';
    c.symbolSet = SymbolSetOf(c.charset);
  }
  if ((fo->flFontType & TRUETYPE_FONTTYPE) && ifi) {
    // Substitution comes before the bitmap test, so a vertical font can still become a printer
    // font; Txt_TextOut then puts the '@' in front of the printer font's name.
    if (TrySubstitution(pdev, fo, so, ifi, chars, c)) return c;
    const bool bitmap = Oem(pdev).nFontDownLoad == 2 || c.vertical || c.postscript;
    c.path = bitmap ? TextPath::kBitmap : TextPath::kOutline;
    return c;
  }
  // Raster and vector fonts, and fonts without readable metrics: GDI still
  // renders their glyphs as bits, so they go as a bitmap font.
  c.path = TextPath::kBitmap;
  return c;
}

// Transforms a vector one em high and measures its length, so the result holds for turned text
// too. The transform answers in sixteenths of a pixel: a vector of (0, -1600) has length 1600 and
// gives 100 pixels. A missing or failed transform gives 0, which Txt_TextOut raises to 1.
int Txt_EmHeightPixels(FONTOBJ*, XFORMOBJ* xo, int16_t unitsPerEm) {
  if (!xo) return 0;
  POINTL in{0, -static_cast<LONG>(unitsPerEm)};
  POINTFIX out{0, 0};
  if (!XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &out)) return 0;
  const double sq = static_cast<double>(out.x) * out.x + static_cast<double>(out.y) * out.y;
  // Rounds the length up to a whole sixteenth; the loop after it takes back a step that
  // floating-point rounding added.
  auto L = static_cast<int64_t>(std::ceil(std::sqrt(sq)));
  while (L > 0 && static_cast<double>(L - 1) * (L - 1) >= sq) --L;
  return static_cast<int>(L / 16);
}

// Finds the angle from where the em's upward direction ends up on the page. Unturned text maps it
// to (0, -h) and gives 0. The result can be exactly 360, when a slight turn truncates to 0 degrees
// before the quadrant is added.
uint16_t Txt_BaselineAngle(FONTOBJ*, XFORMOBJ* xo, int16_t unitsPerEm) {
  POINTL in{0, -static_cast<LONG>(unitsPerEm)};
  POINTFIX p{0, 0};
  if (xo) XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &p);
  const int64_t x = p.x, y = p.y;
  if (y == 0) return 270;
  // The arctangent as a continued fraction in units of 1/10000.  The terms
  // reach k * k * e * e = 6.4e9 near 45 degrees, so they are taken in 64 bits
  // (in 32 bits they would wrap and turn such text to a wrong angle).
  int64_t e = x * 10000 / y;
  int mode = 0;
  // The fraction converges well only for tangents up to 1, so steeper ones are inverted and the
  // angle is taken from the quarter turn, 15707 in these units. For (2000, -1000) e goes from
  // -20000 to -5000, h is about -4636, d about -11071, and -63 + 360 gives 297.
  if (e > 10000) {
    e = 100000000 / e;
    mode = 1;
  } else if (e < -10000) {
    e = 100000000 / e;
    mode = -1;
  }
  int64_t g = 0;
  for (int64_t k = 8; k >= 1; --k) {
    const int64_t den = k * 20000 + g + 10000;
    g = den != 0 ? k * k * e * e / den : 0;
  }
  const int64_t h = g + 10000 != 0 ? e * 10000 / (g + 10000) : 0;
  const int64_t d = mode == -1 ? -15707 - h : h;
  // One degree is about 0.0174 radians, that is 174 of these units; the division truncates towards
  // 0.
  int64_t deg = d / 174;
  if (mode == 1) deg = 90 - deg;
  if (mode == -1) {
    deg += (x > 0 && y < 0) ? 360 : 180;
  } else {
    // The tangent is the same for opposite directions, so the signs of x and y choose the half
    // turn, and negative angles move into 0..360.
    if ((x > 0 && y > 0) || (x < 0 && y > 0)) deg += 180;
    else if (x > 0 && y < 0) deg += 360;
  }
  return static_cast<uint16_t>(deg);
}

namespace {
struct Trig {
  // Thousandths by tenths of a degree. The extra entry at 3600 is needed because Txt_BaselineAngle
  // can answer 360.
  int16_t sin[3601], cos[3601];
  Trig() {
    for (int i = 0; i <= 3600; ++i) {
      const double a = i / 10.0 * M_PI / 180.0;
      sin[i] = static_cast<int16_t>(std::trunc(1000 * std::sin(a)));
      cos[i] = static_cast<int16_t>(std::trunc(1000 * std::cos(a)));
    }
  }
};
const Trig& TrigTable() {
  static const Trig t;
  return t;
}
}  // namespace

// Returns 2 * n values: first the x steps from each glyph to the next, then the y steps. The last
// glyph has no successor and keeps 0 in both halves.
std::vector<int16_t> Txt_ComputeAdvances(PDEV* pdev, FONTOBJ* fo, STROBJ* so, const std::vector<GLYPHPOS>& pos,
                                         uint16_t angle) {
  const size_t n = pos.size();
  std::vector<int16_t> adv(2 * n, 0);
  const FLONG need = SO_ZERO_BEARINGS | SO_CHAR_INC_EQUAL_BM_BASE | SO_MAXEXT_EQUAL_BM_SIDE;
  // All three flags together let the steps come from the glyph widths; otherwise they are the
  // differences of the positions GDI computed.
  const bool fromWidths = (so->flAccel & need) == need;
  for (size_t i = 0; i + 1 < n; ++i) {
    int32_t x, y;
    if (fromWidths) {
      int32_t g = 0;
      // Widths of printer fonts are known to the driver itself, those of other fonts come from
      // GDI. fxD is in sixteenths of a pixel, and a width that cannot be had leaves the step at 0.
      if ((fo->flFontType & DEVICE_FONTTYPE) && fo->iFace >= 1) {
        GLYPHDATA gd{};
        if (Txt_QueryFontData(pdev, fo, QFD_GLYPHANDBITMAP, pos[i].hg, &gd, nullptr) == 0) g = gd.fxD / 16;
      } else {
        GLYPHDATA* gd = nullptr;
        HGLYPH h = pos[i].hg;
        if (FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&gd)) == 1 && gd) g = gd->fxD / 16;
      }
      if (g == 0) continue;
      int t = angle * 10;
      if (t > 3600) t %= 3600;
      // The table gives magnitudes here and the two tests below set the signs, with device y
      // growing downwards. At 45 degrees a width of 100 gives 100 * 707 / 1000 = 70, so the step
      // is (70, -70).
      x = g * std::abs(TrigTable().cos[t]) / 1000;
      y = g * std::abs(TrigTable().sin[t]) / 1000;
      if (angle >= 90 && angle <= 270) x = -x;
      if (angle <= 180) y = -y;
    } else {
      x = pos[i + 1].ptl.x - pos[i].ptl.x;
      y = pos[i + 1].ptl.y - pos[i].ptl.y;
    }
    adv[i] = static_cast<int16_t>(x);
    adv[n + i] = static_cast<int16_t>(y);
  }
  return adv;
}

namespace {

// Watermark text drawn behind the page contents by the user interface
// paints only where the page is still white.
bool WatermarkBehind(PDEV* pdev) {
  return Gfx_WatermarkDrawType(pdev) == 2 && pdev->uiDrawing && Oem(pdev).WmkInfo.bBkGrnd != 0;
}

void WriteRop(PDEV* pdev, uint8_t rop3) {
  // A watermark behind the contents ignores the caller's raster operation, for its rectangles as
  // well as its text, since SetFill comes through here for both.
  if (WatermarkBehind(pdev))
    XL_SetROP(pdev, 0xA8);
  else
    XL_SetDefaultGraphicsState(pdev, rop3);
}

// A brush, its raster operation, no pen and the non-zero fill rule: what a
// text or box fill needs.
void SetFill(PDEV* pdev, BRUSHOBJ* bo, uint32_t brushFlags, uint8_t rop3) {
  Brush_IsPrintable(bo);
  Gfx_SetBrush(pdev, bo, brushFlags);
  WriteRop(pdev, rop3);
  Gfx_SetLineAttributes(pdev, nullptr, nullptr, nullptr, 0);
  XL_SetFillMode(pdev, 1);
}

// Glyph-bitmap or TrueType-outline download of the text's glyphs; answers
// the character codes to write as text.
struct Download {
  // The pointers are borrowed from Txt_TextOut and must outlive the download; pos and chars are
  // read with the same index.
  TextPathChoice* choice;
  FONTOBJ* fo;
  uint32_t fontKey;
  TtSource tt;
  const std::vector<GLYPHPOS>* pos;
  const std::vector<uint16_t>* chars;
  char fontName[64];
  // Set by RunDownload when the font got no entry in TextState; Txt_TextOut then removes the font
  // after writing the text.
  bool registrationFailed = false;
};

// The glyph bits already hold slant, weight and rotation, so leftovers from an earlier outline
// text would be applied a second time.
void ResetForBitmaps(PDEV* pdev) {
  XL_SetCharBoldValue(pdev, 0);
  XL_SetCharShear(pdev, 0, 0);
  XL_SetCharScale(pdev, 1, 1);
  XL_SetCharAngle(pdev, 0);
}

void RunDownload(PDEV* pdev, Download& d) {
  TextState* st = Txt_State(pdev);
  if (!st) return;
  const bool bitmap = d.choice->path == TextPath::kBitmap;
  // Bitmap fonts are looked up by their realization, as the bits fit one size and angle. Outline
  // fonts are looked up with key 0 and told apart by name, style and kind of code.
  const uint32_t recordKey = bitmap ? d.fontKey : 0;
  const uint8_t style = d.choice->style;
  const uint32_t gi = d.choice->glyphIndex ? 1 : 0;
  Txt_MakeFontName(d.fontKey, d.choice->family, d.fontName);
  const IFIMETRICS* ifi = FONTOBJ_pifi(d.fo);
  const uint16_t defaultChar = ifi ? ifi->wcDefaultChar : 0x20;
  const TtSource* tt = bitmap ? nullptr : &d.tt;
  bool ok = true;
  // With a memory limit the same calls first run in measuring mode to add up what this text would
  // need. Freeing the downloaded fonts has to happen before the font is selected below, or the one
  // just selected would be lost.
  if (st->memoryLimit != 0) {
    uint32_t s = 0;
    if (!Txt_IsFontDownloaded(pdev, d.fontName, recordKey, style, gi, bitmap)) {
      s = Txt_DownloadFontHeader(pdev, d.fontName, tt, bitmap, true) + 3;
      if (!bitmap) s += Txt_DownloadTrueTypeGlyph(pdev, d.tt, d.fontName, defaultChar, 0, true, false, true, &ok);
      if (st->memoryUsed + s + 1 >= st->memoryLimit) {
        Job_FreeDownloadedFonts(pdev);
        s = 0;
      } else {
        s += 1;
      }
    }
    s += 3;
    for (size_t i = 0; i < d.pos->size(); ++i) {
      const uint16_t code = (*d.chars)[i];
      if (Txt_TestGlyphSent(pdev, code, true)) continue;
      s += bitmap ? Txt_DownloadBitmapGlyph(pdev, (*d.pos)[i].hg, d.fo, d.fontName, code, true)
                  : Txt_DownloadTrueTypeGlyph(pdev, d.tt, d.fontName, code, (*d.pos)[i].hg, false, gi, true, &ok);
    }
    if (st->memoryUsed + s + 1 >= st->memoryLimit) Job_FreeDownloadedFonts(pdev);
  }
  const bool known = Txt_SelectDownloadedFont(pdev, d.fontName, recordKey, style, gi, bitmap);
  d.registrationFailed = st->currentEntry == kNoFont;
  // A new font needs its header before any glyph. An outline font also gets its default character
  // at once, whether or not the text uses it.
  if (!known) {
    Txt_DownloadFontHeader(pdev, d.fontName, tt, bitmap, false);
    if (!bitmap) {
      Txt_DownloadTrueTypeGlyph(pdev, d.tt, d.fontName, defaultChar, 0, true, false, false, &ok);
      XL_EndChar(pdev);
    }
  }
  std::set<uint16_t> sentHere;  // without a registered record, each code once per call
  for (size_t i = 0; i < d.pos->size(); ++i) {
    const uint16_t code = (*d.chars)[i];
    // insert answers false in second for a code already in the set, so a repeated letter is sent
    // once even without a font record to ask.
    if (d.registrationFailed ? !sentHere.insert(code).second : Txt_TestGlyphSent(pdev, code, false)) continue;
    if (bitmap)
      Txt_DownloadBitmapGlyph(pdev, (*d.pos)[i].hg, d.fo, d.fontName, code, false);
    else
      Txt_DownloadTrueTypeGlyph(pdev, d.tt, d.fontName, code, (*d.pos)[i].hg, false, gi, false, &ok);
  }
  XL_EndChar(pdev);
  // Without a limit the count serves no decision and is kept from growing.
  if (st->memoryLimit == 0) st->memoryUsed = 0;
}

// The outline path needs a readable TrueType image in which every glyph of
// the text (and the default character) is sound; otherwise the text goes as
// bitmaps.
bool PrepareOutline(FONTOBJ* fo, TextPathChoice& c, const std::vector<GLYPHPOS>& pos,
                    const std::vector<uint16_t>& chars, TtSource* tt) {
  ULONG size = 0;
  auto* data = static_cast<const uint8_t*>(FONTOBJ_pvTrueTypeFontFile(fo, &size));
  if (!data || size < 12) return false;
  // The cache is created once and stays attached to the FONTOBJ after this call, so later texts of
  // the same realization skip the table reading. If the allocation fails, the text goes as
  // bitmaps.
  if (!fo->pvConsumer) fo->pvConsumer = new (std::nothrow) TrueTypeTableCache();
  tt->cache = static_cast<TrueTypeTableCache*>(fo->pvConsumer);
  if (!tt->cache) return false;
  // The font of a collection is chosen once per realization.
  if (!tt->cache->collectionChosen) {
    // Marked before the search, so a search that answers 0 is not repeated. The base must be known
    // before Tt_PrepareCache, which finds the tables through it.
    tt->cache->collectionChosen = true;
    if (Tt_IsCollection(data, size))
      tt->cache->collectionBase = Tt_FindCollectionFont(data, size, FamilyW(FONTOBJ_pifi(fo)), c.charset);
  }
  tt->img = TtImage{data, size, tt->cache->collectionBase};
  if (!Tt_PrepareCache(*tt->cache, tt->img)) return false;
  // Without a cmap, character codes cannot be turned into glyphs; a text of glyph indexes does not
  // need one.
  if (tt->cache->cmap.empty() && !c.glyphIndex) return false;
  const IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  bool ok = true;
  // Measuring mode with no device writes nothing and only reports through ok whether the glyph is
  // sound, so a bad glyph is found before any of the font is sent.
  Txt_DownloadTrueTypeGlyph(nullptr, *tt, "", ifi ? ifi->wcDefaultChar : 0x20, 0, true, false, true, &ok);
  for (size_t i = 0; ok && i < pos.size(); ++i)
    Txt_DownloadTrueTypeGlyph(nullptr, *tt, "", chars[i], pos[i].hg, false, c.glyphIndex, true, &ok);
  return ok;
}

// The text data of one call as it goes to the printer.
struct TextData {
  // When wide is set the text lies in codes, otherwise in bytes; the other vector stays empty.
  bool wide = true;
  bool shiftJis = false;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> codes;
};

// Text in a printer font, in the font's character set.
TextData DeviceText(uint8_t charset, const std::vector<uint16_t>& chars) {
  const size_t n = chars.size();
  TextData t;
  if (charset == 0 || charset == 2) {
    t.wide = false;
    t.bytes.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
      if (charset == 2) {
        t.bytes[i] = SymbolByte(chars[i]);
      } else {
        WCHAR w = chars[i];
        char b = '?';
        // Characters are converted one at a time so that there is exactly one byte per glyph, with
        // '?' for a failure; a shorter result would no longer match the advances.
        if (WideCharToMultiByte(1252, 0, &w, 1, &b, 1, nullptr, nullptr) == 1) t.bytes[i] = static_cast<uint8_t>(b);
        else t.bytes[i] = '?';
      }
    }
    return t;
  }
  if (charset == SHIFTJIS_CHARSET) {
    t.shiftJis = true;
    bool narrow = true;
    // ASCII and half-width katakana take one byte in Shift-JIS, for example U+FF71 as 0xB1. A
    // single other character sends the whole text as 16-bit codes.
    for (uint16_t c : chars) narrow = narrow && (c <= 0x7E || (c >= 0xFF61 && c <= 0xFF9F));
    if (narrow) {
      t.wide = false;
      t.bytes.resize(n);
      for (size_t i = 0; i < n; ++i) t.bytes[i] = static_cast<uint8_t>(Txt_UnicodeToShiftJis(chars[i]));
      return t;
    }
    t.codes.resize(n);
    for (size_t i = 0; i < n; ++i) t.codes[i] = Txt_UnicodeToShiftJis(chars[i]);
    return t;
  }
  t.codes = chars;
  return t;
}

}  // namespace

BOOL Txt_TextOut(PDEV* pdev, SURFOBJ*, STROBJ* so, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* fore, BRUSHOBJ* back, POINTL*, MIX mix) {
  if (!so || !fo) return TRUE;
  TextState* st = Txt_State(pdev);
  if (!st) return FALSE;
  const std::vector<GLYPHPOS> pos = GatherGlyphs(so);
  std::vector<uint16_t> chars(pos.size());
  for (size_t i = 0; i < pos.size(); ++i)
    chars[i] = so->pwszOrg ? static_cast<uint16_t>(so->pwszOrg[i]) : static_cast<uint16_t>(pos[i].hg);
  const uint32_t codePage = STROBJ_dwGetCodePage(so);
  if (!Gfx_SetClipForDrawing(pdev, co)) return FALSE;
  // Extra rectangles (underline, strike-out), then the opaque background.
  auto rect = [&](const RECTL& r, BRUSHOBJ* bo, uint32_t rop2) {
    SetFill(pdev, bo, kGfxPrintBlack, Gfx_Rop3FromMix(rop2));
    XL_Rectangle(pdev, 0, r);
  };
  // The list ends with a rectangle of four zeros. The low byte of mix is the foreground operation,
  // the next byte the background one.
  if (extra)
    for (RECTL* r = extra; r->left || r->top || r->right || r->bottom; ++r) rect(*r, fore, mix & 0xFF);
  if (opaque && back) rect(*opaque, back, (mix >> 8) & 0xFF);
  // The rectangles may have changed brush and raster operation, so the text's fill is set after
  // them.
  SetFill(pdev, fore, kGfxPrintBlack | kGfxPrintBlackMode2, 252);
  // An empty string still gets its rectangles, and the code below can rely on pos[0].
  if (pos.empty()) return TRUE;

  TextPathChoice c = Txt_ChooseTextPath(pdev, fo, so, chars);
  const uint32_t fontKey = c.nativeDevice ? fo->iUniq : fo->iUniq + codePage;
  TtSource tt;
  bool resetForBitmaps = c.path == TextPath::kBitmap && (c.vertical || c.postscript);
  if (c.path == TextPath::kOutline && !PrepareOutline(fo, c, pos, chars, &tt)) {
    // No usable outlines (no font file, a malformed font or glyph): bitmaps.
    c.path = TextPath::kBitmap;
    resetForBitmaps = true;
  }
  if (c.path == TextPath::kBitmap) resetForBitmaps = true;
  DeviceFontRecord* dev = c.path == TextPath::kDevice ? Txt_DeviceFont(pdev, c.deviceIndex) : nullptr;
  IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  // A substituted printer font keeps the TrueType font's em, because the transform belongs to that
  // font.
  const int16_t upem = c.nativeDevice && dev ? dev->metrics->fwdUnitsPerEm : ifi ? ifi->fwdUnitsPerEm : 0;

  // Text angle.
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(fo);
  XFORML m{1, 0, 0, 1, 0, 0};
  uint16_t angle = 0;
  if (xo && upem > 0 && XFORMOBJ_iGetXform(xo, &m) != DDI_ERROR) {
    auto q = [&](FLOATL e) {
      // Rounding down turns a tiny positive element into 0 and a tiny negative one into -1, which
      // is why the test below accepts a pair of either as zero. With 2048 units, -0.0001 gives -52
      // / 256 and so -1.
      return static_cast<int32_t>(std::floor(std::trunc(static_cast<float>(upem) * 256.0f * e) / 256.0));
    };
    const int32_t a11 = q(m.eM11), a12 = q(m.eM12), a21 = q(m.eM21), a22 = q(m.eM22);
    auto both = [](int32_t a, int32_t b) { return (a == 0 && b == 0) || (a == -1 && b == -1); };
    if (both(a11, a22))
      angle = a12 > 0 ? 270 : 90;
    else if (both(a12, a21))
      angle = a11 > 0 ? 0 : 180;
    else
      angle = Txt_BaselineAngle(fo, xo, upem);
  }
  XL_NewPath(pdev);

  Download d{&c, fo, fontKey, tt, &pos, &chars, {}, false};
  if (c.path != TextPath::kDevice) {
    if (resetForBitmaps) ResetForBitmaps(pdev);
    RunDownload(pdev, d);
  }

  if (c.path != TextPath::kBitmap) {
    float bold = 0, shear = 0;
    if (c.path == TextPath::kOutline) {
      if (c.simulation == 1 || c.simulation == 4) bold = 0.015f;
      if (c.simulation == 2 || c.simulation == 4) shear = 0.31623f;
      st->simulation = c.simulation;
    } else if (dev) {
      // The remainder is the style slot built in TrySubstitution: 1 bold, 2 italic, 3 both. Only
      // styles the printer font lacks are simulated.
      const uint32_t styleIndex = c.deviceIndex % 4;
      if ((styleIndex == 1 || styleIndex == 3) && dev->boldSim) bold = 0.015f;
      if ((styleIndex == 2 || styleIndex == 3) && dev->italicSim) shear = 0.31623f;
    }
    // Weight and slant are set with the angle at 0; the real angle follows once scaling is done.
    if (bold != 0 && angle != 0) XL_SetCharAngle(pdev, 0);
    XL_SetCharBoldValue(pdev, bold);
    if (shear != 0 && angle != 0) XL_SetCharAngle(pdev, 0);
    XL_SetCharShear(pdev, shear, 0);
    float r = 1;
    if (m.eM11 != 0 && m.eM22 != 0)
      r = m.eM11 / m.eM22;
    else if (m.eM12 != 0 && m.eM21 != 0)
      r = std::fabs(m.eM12) / std::fabs(m.eM21);
    // On a page the layout turns, the font's own stretch lies along the
    // page's other axis.
    static const float kTurn[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    const int32_t rotation = ((pdev->layout.rotation % 360) + 360) % 360;
    const float* e = kTurn[rotation / 90];
    // With r = 0.5 on a page turned by 90 degrees this gives sx = 1 and sy = 0.5, and the swap for
    // text output makes it 0.5 and 1 again.
    float sx = std::fabs(r * e[0] + e[1]), sy = std::fabs(r * e[2] + e[3]);
    if (pdev->textOutput && (rotation == 90 || rotation == 270)) std::swap(sx, sy);
    if (sx != 0 && sy != 0) XL_SetCharScale(pdev, sx, sy);
  }
  XL_SetCharAngle(pdev, c.path == TextPath::kBitmap ? 0 : static_cast<int16_t>(angle));

  // Font selection, written only when it changes (and once per page: the
  // printer forgets it at a page start).
  FontSelection sel{};
  if (c.path == TextPath::kDevice && dev) {
    if (c.vertical) {
      sel.name[0] = '@';
      std::memcpy(sel.name + 1, dev->name, 15);
    } else {
      std::memcpy(sel.name, dev->name, 16);
    }
    sel.symbolSet = c.symbolSet;
  } else {
    std::memcpy(sel.name, d.fontName, sizeof sel.name);
    sel.name[63] = 0;
  }
  const int size = Txt_EmHeightPixels(fo, xo, upem);
  sel.charSize = static_cast<uint16_t>(size <= 0 ? 1 : size > 0xFFFF ? 0xFFFF : size);
  // iUniq 0 marks a font GDI does not want cached, so equal keys prove nothing there. The size
  // needs no test of its own, as another size is another realization with its own key.
  if (fontKey != st->fontKey || fo->iUniq == 0 || std::strncmp(sel.name, st->fontName, 64) != 0 ||
      st->fontPage != pdev->pagesInJob) {
    XL_SetFont(pdev, sel);
    std::memcpy(st->fontName, sel.name, 64);
    st->fontPage = pdev->pagesInJob;
  }
  st->fontKey = fontKey;

  // The cursor takes the first glyph's position; the advances place the rest relative to it.
  XL_SetCursor(pdev, pos[0].ptl.x, pos[0].ptl.y);
  const std::vector<int16_t> adv = Txt_ComputeAdvances(pdev, fo, so, pos, angle);
  TextData text;
  if (c.path == TextPath::kDevice) text = DeviceText(c.charset, chars);
  else text.codes = chars;
  const size_t n = pos.size();
  XL_Text(pdev, text.wide, c.glyphIndex, text.shiftJis, text.bytes, text.codes, std::span<const int16_t>(adv.data(), n),
          std::span<const int16_t>(adv.data() + n, n));
  // The page's drawn area for the blank-page check.
  Cov_AddTextRegion(pdev, text.wide ? 1 : 0, c.glyphIndex, text.shiftJis,
                    text.wide ? static_cast<const void*>(text.codes.data()) : text.bytes.data(),
                    static_cast<uint32_t>(n), co, so);

  if (d.registrationFailed) {
    // The font could not be recorded: take it off the printer again so that
    // the next text defines it afresh instead of a second time.
    XL_RemoveFont(pdev, std::string_view(d.fontName, strnlen(d.fontName, 64)));
    st->fontName[0] = 0;
  }
  return TRUE;
}

BOOL APIENTRY DrvTextOut(SURFOBJ* so, STROBJ* stro, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque,
                         BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* org, MIX mix) {
  // A surface without a device of this driver is left to GDI's own text drawing.
  PDEV* pdev = so ? Pdev_Enter(so) : nullptr;
  if (!pdev) return EngTextOut(so, stro, fo, co, extra, opaque, fore, back, org, mix);
  // Near-gray colours print as gray when the job asks so.
  if (Gfx_RoundOffEnabled(pdev)) {
    const uint32_t threshold = Oem(pdev).nRoundOffCol_ThresholdVal;
    Gfx_RoundOffBrushColor(fore, threshold);
    Gfx_RoundOffBrushColor(back, threshold);
  }
  // The page counts as drawn even when output is off, and TRUE tells GDI that the text is done.
  pdev->pageDrawn = 1;
  if (pdev->noOutput) return TRUE;
  return Txt_TextOut(pdev, so, stro, fo, co, extra, opaque, fore, back, org, mix);
}

// Glyphs are always asked for as bits.
ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ*) {
  if (dhpdev) Pdev_Enter(dhpdev);
  return FO_GLYPHBITS;
}

// form tells how to read data: nonzero for 16-bit codes, 0 for bytes, as Txt_TextOut passes them.
// Text without visible characters, or drawn in a way that leaves no mark, adds nothing and answers
// 0.
int32_t Cov_AddTextRegion(PDEV* pdev, int form, bool glyphIndex, bool shiftJis, const void* data, uint32_t count,
                          CLIPOBJ* clip, STROBJ* str) {
  if (!pdev) return 0;
  if (!Txt_HasVisibleChars(form != 0, glyphIndex, shiftJis, data, count) || !XL_CountsAsMark(pdev)) return 0;
  return Cov_AddTextBounds(pdev, clip, str);
}

}  // namespace vx::render
