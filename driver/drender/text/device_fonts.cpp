// Device-font records and the font queries of the DDI.
#include "device_fonts.h"
#include "text/fonts/glyph_set.h"

#include <cmath>
#include <cstring>

#include "ddi_entries.h"
#include "pdev_internal.h"
#include "text/fonts/truetype.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

// Answers GDI's questions about the printer's resident fonts from a table of records that hangs on
// the PDEV. The table starts out absent; the first request for a font with a valid index allocates
// it and fills the records from the font module's resources. A font that cannot be loaded stays a
// zeroed record and is reported as missing. GDI counts faces from 1 and the table from 0, so the
// entry points take one off. Glyph sets are shared between records, which both loading and freeing
// have to respect.
uint32_t Txt_DeviceFontCount(const PDEV* pdev) {
  // The settings keep the count in the byte before the easy-set kind.
  const uint32_t n = pdev->settings.docDMode.oemDev.abReserved8127[0];
  // The table has room for 128 records, so a larger stored count is cut. The loading loop and the
  // index checks rely on this to stay inside it.
  return n > kMaxDeviceFonts ? kMaxDeviceFonts : n;
}

namespace {

constexpr int kFontResourceType = 259;

// Put together byte by byte, so it works at unaligned offsets. The caller makes sure that four
// bytes are there.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Every character of a name inside the metrics copy, masked for a symbol font.
void MaskName(IFIMETRICS* ifi, PTRDIFF offset) {
  if (offset <= 0) return;
  auto* base = reinterpret_cast<uint8_t*>(ifi);
  // Stops at the terminating zero or at the end of the metrics block, whichever comes first, so a
  // name without a terminator cannot lead outside the copy.
  for (size_t at = static_cast<size_t>(offset); at + 2 <= ifi->cjThis; at += 2) {
    char16_t c;
    std::memcpy(&c, base + at, 2);
    if (!c) break;
    // Drops the top four bits: 0xF041 in the private range of symbol fonts becomes 0x0041.
    c &= 0x0FFF;
    std::memcpy(base + at, &c, 2);
  }
}

// The font module's glyph set of its Japanese fonts, one copy per font.
FD_GLYPHSET* JapaneseGlyphSet(HANDLE module) {
  ULONG size = 0;
  if (auto* gs = static_cast<const FD_GLYPHSET*>(EngFindResource(module, 1, 260, &size))) {
    // The layout GDI itself uses: copy it and point the runs at the copy's handles.
    if (size < offsetof(FD_GLYPHSET, awcrun) || gs->cRuns > (size - offsetof(FD_GLYPHSET, awcrun)) / sizeof(WCRUN))
      return nullptr;
    // End of the run array, where the glyph handles begin. The check above divides instead of
    // multiplying, so a huge run count cannot overflow and pass.
    const size_t head = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * gs->cRuns;
    auto* copy = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, size, 0));
    if (!copy) return nullptr;
    std::memcpy(copy, gs, size);
    copy->flAccel = 1;
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<uint8_t*>(copy) + head);
    const size_t room = (size - head) / sizeof(HGLYPH);
    size_t at = 0;
    for (ULONG r = 0; r < copy->cRuns; ++r) {
      // The subtraction cannot wrap, as the same test on earlier runs kept at within room. With
      // room for 256 handles and 200 used, a run of 60 is refused because 56 are left.
      if (copy->awcrun[r].cGlyphs > room - at) {
        EngFreeMem(copy);
        return nullptr;
      }
      copy->awcrun[r].phg = handles + at;
      at += copy->awcrun[r].cGlyphs;
    }
    return copy;
  }
  // The font module keeps it as a named resource in a layout of its own.
  auto mod = static_cast<HMODULE>(module);
  HRSRC r = FindResourceW(mod, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(u"GLYPHSET"));
  if (!r) return nullptr;
  HGLOBAL g = LoadResource(mod, r);
  const auto* data = g ? static_cast<const uint8_t*>(LockResource(g)) : nullptr;
  // The result ends up in a record and is released with EngFreeMem, so it has to come from a
  // matching allocation.
  return data ? Txt_GlyphSetFromResource(data, SizeofResource(mod, r)) : nullptr;
}

// Null pointers are skipped, so a partly filled record may be passed. It also frees the glyph set,
// so one that is shared must first be cleared from the other records. Zeroing leaves metrics null,
// which marks the font as absent.
void FreeRecord(DeviceFontRecord& rec) {
  if (rec.widths) EngFreeMem(rec.widths);
  if (rec.glyphSet) EngFreeMem(rec.glyphSet);
  if (rec.metrics) EngFreeMem(rec.metrics);
  std::memset(&rec, 0, sizeof rec);
}

// The glyph sets the fonts of one table share: every ANSI and symbol font
// maps the same 256 codes and every Japanese font takes the font module's one
// set, so each is built once and the records point at it.
struct SharedGlyphSets {
  FD_GLYPHSET* ansi = nullptr;
  FD_GLYPHSET* japanese = nullptr;
  // Remembers a failed search too, so a missing Japanese set is looked for once and not again for
  // each font. The ANSI set has no such flag and is tried again while it is null.
  bool japaneseTried = false;
};

// Font `i` (from 0) of the font module into `rec`; false leaves it empty.
bool LoadDeviceFont(PDEV* pdev, uint32_t i, DeviceFontRecord& rec, SharedGlyphSets& sets) {
  if (!pdev->fontModule) return false;
  ULONG size = 0;
  const auto* res = static_cast<const uint8_t*>(EngFindResource(pdev->fontModule, int(i + 1), kFontResourceType, &size));
  // 24 bytes cover the header fields read below, the last of which is the width offset at 20 to
  // 23. This also keeps the size - 4 in the next check from wrapping.
  if (!res || size < 24) return false;
  const uint32_t at = Le32(res + 8);
  if (at > size - 4) return false;
  // The metrics block begins with its own length. It must hold at least an IFIMETRICS and end
  // inside the resource before it is copied.
  const uint32_t ifiSize = Le32(res + at);
  if (ifiSize < sizeof(IFIMETRICS) || ifiSize > size - at) return false;
  // The fields are changed below, so the record needs a copy of its own and cannot point into the
  // resource.
  auto* ifi = static_cast<IFIMETRICS*>(EngAllocMem(FL_ZERO_MEMORY, ifiSize, 0));
  if (!ifi) return false;
  std::memcpy(ifi, res + at, ifiSize);
  rec.metrics = ifi;
  ifi->cjThis = ifiSize;
  const bool fixed = (ifi->jWinPitchAndFamily & 3) == FIXED_PITCH;
  if (fixed)
    ifi->flInfo = ifi->jWinCharSet == SHIFTJIS_CHARSET ? 0x10482038 : 0x483038;
  else
    ifi->flInfo = 0x82038;
  if (ifi->fsSelection == 0) ifi->fsSelection = 0x40;
  ifi->fsType = 2;
  ifi->ulPanoseCulture = 0;
  if (ifi->jWinCharSet == SYMBOL_CHARSET) {
    ifi->lCharBias = 0;
    for (PTRDIFF name : {ifi->dpwszFamilyName, ifi->dpwszStyleName, ifi->dpwszFaceName, ifi->dpwszUniqueName})
      MaskName(ifi, name);
  }
  // The PANOSE digits are rebuilt from family, weight and pitch and the rest stay 0. The weight
  // comes from hundreds plus one: 400 gives 5 and 700 gives 8.
  ifi->panose = PANOSE{};
  ifi->panose.bSerifStyle = (ifi->jWinPitchAndFamily & 0xF0) == FF_SWISS ? 11 : 0;
  ifi->panose.bWeight = static_cast<BYTE>(ifi->usWinWeight / 100 + 1);
  ifi->panose.bProportion = fixed ? 9 : 0;

  switch (ifi->jWinCharSet) {
    case ANSI_CHARSET:
    case SYMBOL_CHARSET:
      if (!sets.ansi) sets.ansi = EngComputeGlyphSet(0, 0, 256);
      rec.glyphSet = sets.ansi;
      break;
    case SHIFTJIS_CHARSET:
      if (!sets.japaneseTried) sets.japanese = JapaneseGlyphSet(pdev->fontModule);
      sets.japaneseTried = true;
      rec.glyphSet = sets.japanese;
      break;
    // Other character sets keep a null glyph set, and DrvQueryFontTree then returns null for the
    // font.
    default: break;
  }
  if (!fixed && ifi->chLastChar >= ifi->chFirstChar) {
    // One entry more than there are characters: 32 to 255 is 224 characters and gives 225 entries,
    // or 450 bytes.
    const uint32_t count = uint32_t(ifi->chLastChar) - ifi->chFirstChar + 2;
    rec.widths = static_cast<uint16_t*>(EngAllocMem(FL_ZERO_MEMORY, count * 2, 0));
    if (rec.widths) {
      rec.widthBytes = static_cast<uint16_t>(count * 2);
      const uint32_t w = Le32(res + 20);
      // A zero offset, or a table that would run past the resource, leaves the widths at zero
      // without rejecting the font.
      if (w && w <= size && size - w >= count * 2) std::memcpy(rec.widths, res + w, count * 2);
    }
  }
  const uint32_t extra = Le32(res + 12);
  // The highest byte read below is at offset 25, hence 26. Without this block the font still
  // loads, with an empty name and no simulation.
  if (extra && extra <= size && size - extra >= 26) {
    // The PCL XL name (16 bytes) and four marker bytes, the first of them cleared.
    std::memcpy(rec.name, res + extra + 6, 16);
    rec.markers[0] = 0;
    rec.markers[1] = res[extra + 23];
    rec.markers[2] = res[extra + 24];
    rec.reserved69 = res[extra + 25];
    // Fonts come in groups of four, with bold at 1, italic at 2 and both at 3. Font 6 has style 2,
    // so it can only get simulated italic, and only if its marker is I.
    const uint32_t style = i % 4;
    rec.boldSim = (style == 1 || style == 3) && rec.markers[1] == 'B';
    rec.italicSim = (style == 2 || style == 3) && rec.markers[2] == 'I';
  }
  rec.symbolSet = Txt_DeviceFontSymbolSet(i);
  return true;
}

}  // namespace

// The ranges go by the font's position in the module, so a change in the order of the font
// resources needs a change here as well.
uint16_t Txt_DeviceFontSymbolSet(uint32_t i) {
  if (i >= 76 && i <= 83) return 621;
  if (i >= 100 && i <= 103) return 18540;
  if (i >= 108 && i <= 111) return 460;
  if (i >= 112 && i <= 127) return 619;
  return 629;
}

// Only clears the pointer and frees nothing, so an existing table has to go through
// Pdev_FreeDeviceFonts first.
void Pdev_LoadDeviceFonts(PDEV* pdev) {
  std::memset(pdev->deviceFontScratch, 0, sizeof pdev->deviceFontScratch);
  pdev->deviceFonts = nullptr;
}

namespace {

// The table, loaded at the first use of a device font.
bool HaveDeviceFonts(PDEV* pdev) {
  if (pdev->deviceFonts) return true;
  auto* table = static_cast<DeviceFontRecord*>(EngAllocMem(FL_ZERO_MEMORY, kMaxDeviceFonts * sizeof(DeviceFontRecord), 0));
  if (!table) return false;
  // Stored whether or not any font loads, so failed resources are not searched for again on every
  // query.
  pdev->deviceFonts = table;
  const uint32_t n = Txt_DeviceFontCount(pdev);
  SharedGlyphSets sets;
  // LoadDeviceFont fails only before it sets a field of the record, so the cleanup here cannot
  // free a glyph set that other records already use.
  for (uint32_t i = 0; i < n; ++i)
    if (!LoadDeviceFont(pdev, i, table[i], sets)) FreeRecord(table[i]);
  return true;
}

}  // namespace

// If records 0, 1 and 5 share a glyph set, the pointer is cleared in 5 and then in 1, so that
// record 0 alone frees it and no block is freed twice. With the table pointer null at the end, a
// second call does nothing.
void Pdev_FreeDeviceFonts(PDEV* pdev) {
  auto* table = static_cast<DeviceFontRecord*>(pdev->deviceFonts);
  if (!table) return;
  // A glyph set shared with an earlier record is freed with that record only.
  for (uint32_t i = kMaxDeviceFonts; i-- > 1;)
    for (uint32_t j = 0; j < i && table[i].glyphSet; ++j)
      if (table[j].glyphSet == table[i].glyphSet) table[i].glyphSet = nullptr;
  for (uint32_t i = 0; i < kMaxDeviceFonts; ++i) FreeRecord(table[i]);
  EngFreeMem(table);
  pdev->deviceFonts = nullptr;
}

// The index is tested first, so an index out of range does not cause the table to be loaded.
DeviceFontRecord* Txt_DeviceFont(PDEV* pdev, uint32_t index) {
  if (index >= Txt_DeviceFontCount(pdev) || !HaveDeviceFonts(pdev)) return nullptr;
  auto* rec = static_cast<DeviceFontRecord*>(pdev->deviceFonts) + index;
  return rec->metrics ? rec : nullptr;
}

PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR* pid) {
  if (pid) *pid = 0;
  PDEV* pdev = Pdev_Enter(dhpdev);
  if (!pdev || iFace < 1) return nullptr;
  DeviceFontRecord* rec = Txt_DeviceFont(pdev, iFace - 1);
  // This is the record's own block, not a copy, so the pointer holds only until
  // Pdev_FreeDeviceFonts.
  return rec ? rec->metrics : nullptr;
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  if (pid) *pid = 0;
  PDEV* pdev = Pdev_Enter(dhpdev);
  // Only the glyph set is offered; requests for kerning pairs or ligatures get null.
  if (!pdev || iMode != QFT_GLYPHSET || iFace < 1) return nullptr;
  DeviceFontRecord* rec = Txt_DeviceFont(pdev, iFace - 1);
  return rec ? rec->glyphSet : nullptr;
}

LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* fo, ULONG iMode, HGLYPH hg, GLYPHDATA* gd, PVOID pv, ULONG) {
  PDEV* pdev = Pdev_Enter(dhpdev);
  if (!pdev) return static_cast<LONG>(FD_ERROR);
  return Txt_QueryFontData(pdev, fo, iMode, hg, gd, static_cast<FD_DEVICEMETRICS*>(pv));
}

// The printer's fonts have no outlines to give.
LONG APIENTRY DrvQueryTrueTypeOutline(DHPDEV dhpdev, FONTOBJ*, HGLYPH, BOOL, GLYPHDATA*, ULONG, PVOID) {
  return Pdev_Enter(dhpdev) ? 0 : -1;
}

// pvConsumer must hold nothing but a TrueTypeTableCache made with new. Clearing it makes a second
// call harmless.
VOID APIENTRY DrvDestroyFont(FONTOBJ* fo) {
  if (!fo || !fo->pvConsumer) return;
  delete static_cast<TrueTypeTableCache*>(fo->pvConsumer);
  fo->pvConsumer = nullptr;
}

namespace {
const char16_t* FamilyOf(const IFIMETRICS* ifi) {
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(ifi) + ifi->dpwszFamilyName);
}
bool SameFamily(const IFIMETRICS* a, const IFIMETRICS* b) {
  const char16_t* x = FamilyOf(a);
  const char16_t* y = FamilyOf(b);
  while (*x && *x == *y) ++x, ++y;
  // True only if both names ended together, so a name that is just the beginning of the other does
  // not match.
  return *x == *y;
}
// The result is in GDI's 28.4 fixed point, sixteenths of a pixel. It stays zero if the transform
// fails.
POINTFIX Fx(XFORMOBJ* xo, LONG x, LONG y) {
  POINTL in{x, y};
  POINTFIX out{0, 0};
  XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &out);
  return out;
}
POINTL Dev(XFORMOBJ* xo, LONG x, LONG y) {
  POINTL in{x, y};
  POINTL out{0, 0};
  XFORMOBJ_bApplyXform(xo, XF_LTOL, 1, &in, &out);
  return out;
}
// Length rounded up to a whole unit.
LONG Len(double x, double y) { return static_cast<LONG>(std::ceil(std::sqrt(x * x + y * y))); }
// Rounds a 28.4 value to the nearest whole pixel, halves upwards: 23 becomes 16 and 24 becomes 32.
FIX PixelRound(LONG v) { return (v + 8) & ~15; }
}  // namespace

LONG Txt_QueryFontData(PDEV* pdev, FONTOBJ* fo, ULONG iMode, HGLYPH hg, GLYPHDATA* gd, FD_DEVICEMETRICS* dm) {
  if (!fo || fo->iFace < 1 || fo->iFace > Txt_DeviceFontCount(pdev) || !HaveDeviceFonts(pdev)) return -1;
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(fo);
  IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  if (!xo || !ifi) return -1;
  bool known = false;
  // The font object's family has to belong to some loaded record, though not necessarily to the
  // one at iFace.
  for (uint32_t i = 0; i < Txt_DeviceFontCount(pdev) && !known; ++i)
    if (DeviceFontRecord* r = Txt_DeviceFont(pdev, i)) known = SameFamily(r->metrics, ifi);
  DeviceFontRecord* rec = Txt_DeviceFont(pdev, fo->iFace - 1);
  if (!known || !rec) return -1;
  // Kept in the record as a side effect, whatever the mode.
  XFORMOBJ_iGetXform(xo, &rec->xform);
  const IFIMETRICS& m = *rec->metrics;
  if (iMode == QFD_GLYPHANDBITMAP) {
    if (!gd) return 0;
    LONG w;
    if (hg <= 255 && rec->widths && m.chLastChar >= m.chFirstChar) {
      const uint32_t n = rec->widthBytes / 2;
      // A character outside the font's range takes the width of the default character. If that one
      // lies below the first character, the difference wraps to a huge index and the next test
      // falls back to the average width.
      uint32_t index = (hg >= m.chFirstChar && hg <= m.chLastChar) ? uint32_t(hg - m.chFirstChar)
                                                                    : uint32_t(m.chDefaultChar - m.chFirstChar);
      w = index < n ? rec->widths[index] : m.fwdAveCharWidth;
    } else {
      w = (m.flInfo & FM_INFO_DBCS_FIXED_PITCH) ? m.fwdMaxCharInc : m.fwdAveCharWidth;
    }
    // Taking the length of the transformed vector makes this work for rotated text too. The length
    // has no sign, so the sign of v is put back.
    auto ink = [&](LONG v) {
      POINTFIX p = Fx(xo, 0, v);
      LONG l = Len(p.x, p.y);
      return PixelRound(v < 0 ? -l : l);
    };
    gd->fxInkBottom = ink(m.rclFontBox.bottom);
    gd->fxInkTop = ink(m.rclFontBox.top);
    // Transforming 4096 units keeps precision for small type; the shift by 12 then divides it out.
    // If 4096 units come to 6400 sixteenths, a width of 600 gives 937, rounded to 944 or 59
    // pixels. The product is formed in 64 bits so that it cannot overflow.
    POINTFIX v = Fx(xo, 4096, 0);
    const LONG L = Len(v.x, v.y);
    gd->fxD = gd->fxAB = PixelRound(static_cast<LONG>((static_cast<int64_t>(L) * w) >> 12));
    gd->ptqD.x.HighPart = PixelRound(static_cast<LONG>((static_cast<int64_t>(v.x) * w) >> 12));
    gd->ptqD.x.LowPart = 0;
    gd->ptqD.y.HighPart = PixelRound(static_cast<LONG>((static_cast<int64_t>(v.y) * w) >> 12));
    gd->ptqD.y.LowPart = 0;
    gd->fxA = 0;
    gd->hg = hg;
    return 0;
  }
  if (iMode != QFD_MAXEXTENTS) return -1;
  if (!dm) return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
  const LONG u = m.fwdUnitsPerEm;
  const LONG R = pdev->settings.docDMode.oemDev.nResoV > 0 ? pdev->settings.docDMode.oemDev.nResoV : 600;
  const bool fixed = (m.jWinPitchAndFamily & 0x01) != 0;
  const bool dbcsFixed = (m.flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
  const bool sjis = m.jWinCharSet == SHIFTJIS_CHARSET;
  dm->flRealizedType = 0;
  POINTFIX b = Fx(xo, u, 0), s = Fx(xo, 0, -u);
  const double lb = std::hypot(b.x, b.y), ls = std::hypot(s.x, s.y);
  // Made unit vectors; if the transform collapses one to zero length, an upright default is used
  // instead of dividing by zero.
  dm->pteBase = POINTE{lb ? static_cast<FLOATL>(b.x / lb) : 1.0f, lb ? static_cast<FLOATL>(b.y / lb) : 0.0f};
  dm->pteSide = POINTE{ls ? static_cast<FLOATL>(s.x / ls) : 0.0f, ls ? static_cast<FLOATL>(s.y / ls) : -1.0f};
  const LONG E = Len(s.x, s.y) / 16;
  // Em height in pixels turned into points: 100 pixels at 600 dpi give 100 * 72 / 600 = 12. R is
  // positive at this point, so the division is sound.
  const ULONG P = static_cast<ULONG>(E) * 72 / static_cast<ULONG>(R);
  LONG d;
  if (m.jWinPitchAndFamily & 0x10)
    d = 2;
  else if (m.jWinPitchAndFamily & 0x20)
    d = P <= 12 ? 2 : P == 13 ? 3 : 4;
  else
    d = static_cast<LONG>(P * 196 / 1000);
  const LONG boxH = m.rclFontBox.top - m.rclFontBox.bottom;
  // Turns d points into pixels and takes off the part of the font box above 1000 units. With d =
  // 2, R = 600, E = 100 and a box of 1100 that is 16 - 10 = 6 pixels, or 96 in 28.4.
  LONG ext = 16 * (d * R / 72) - 16 * (E * (boxH - 1000) / 1000);
  if (ext < 0 || boxH < 1000 || fixed || dbcsFixed) ext = 0;
  dm->lNonLinearExtLeading = ext;
  // In the other cases the field keeps what the caller put there.
  if (fixed || (sjis && dbcsFixed)) dm->lNonLinearIntLeading = 0;
  POINTL mx = Dev(xo, m.fwdMaxCharInc, 0);
  dm->cxMax = static_cast<ULONG>(Len(mx.x, mx.y));
  const bool fixedWidth = sjis ? (m.flInfo & FM_INFO_CONSTANT_WIDTH) != 0 : fixed;
  dm->lD = fixedWidth ? static_cast<LONG>(dm->cxMax) : 0;
  POINTFIX a = Fx(xo, 0, m.rclFontBox.top);
  dm->fxMaxAscender = PixelRound(Len(a.x, a.y));
  LONG y = std::abs(m.rclFontBox.bottom);
  if (fixed && !(sjis && dbcsFixed)) {
    // With a negative bottom the first two terms cancel and 1000 - top remains, so ascent and
    // descent together fill 1000 units: a top of 850 gives 150. A top above 1000 would give a
    // negative depth, which is cut to 0.
    y = std::abs(m.rclFontBox.bottom) + m.rclFontBox.bottom - m.rclFontBox.top + 1000;
    if (y < 0) y = 0;
  }
  POINTFIX dd = Fx(xo, 0, y);
  dm->fxMaxDescender = PixelRound(Len(dd.x, dd.y));
  // Font units count upwards and device rows downwards, so an underline at -100 is passed as +100.
  dm->ptlUnderline1 = Dev(xo, 0, -m.fwdUnderscorePosition);
  dm->ptlStrikeOut = Dev(xo, 0, -m.fwdStrikeoutPosition);
  dm->ptlULThickness = dm->ptlSOThickness = Dev(xo, 0, m.fwdUnderscoreSize);
  return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
}

}  // namespace vx::render
