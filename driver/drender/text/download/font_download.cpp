// Downloaded fonts: registration, headers, bitmap and TrueType glyphs.
#include "font_download.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "gfx/state/gfx_state.h"
#include "jobinfo/job_state.h"
#include "jobinfo/sheet_scale.h"
#include "pdev_settings.h"
#include "qmd/qmd_file.h"
#include "text_ops.h"
#include "text/fonts/truetype.h"

namespace vx::render {

namespace {
// Keeps account of the fonts downloaded to the printer and writes their headers and glyphs.
// Selecting a font finds or adds its entry and record and makes them current; the sent test then
// reads and marks the glyph bits of that current record, so selection has to come first. An entry
// stands for a font name and its records for realizations of it. Once the table is full, its slots
// are reused in turn, and the fonts in a reused slot are removed from the printer. With the
// estimate flag, the download routines return a byte count and write nothing.
bool g_failNextRegistration = false;

// Allocation of a realization record; null on exhaustion (or when a test asks).
std::unique_ptr<FontRealizationRecord> NewRecord() {
  if (g_failNextRegistration) {
    // Cleared at once, so that only one allocation fails for each request.
    g_failNextRegistration = false;
    return nullptr;
  }
  // The nothrow form turns exhausted memory into a null pointer, which Txt_AddFontRecord tests
  // for, instead of an exception.
  return std::unique_ptr<FontRealizationRecord>(new (std::nothrow) FontRealizationRecord());
}

// Compares at most 64 characters, the size of the name buffers. Names from Txt_MakeFontName are
// already cut to 63 and a terminator, so they match their stored copies.
bool SameName(const char* a, const char* b) { return std::strncmp(a, b, 64) == 0; }

}  // namespace

void Txt_FailNextRegistrationForTest() { g_failNextRegistration = true; }

// The key is padded to eight decimal digits: key 42 with the family Arial gives BP00000042Arial.
// Longer results are cut at 63 characters, and a null family adds nothing.
void Txt_MakeFontName(uint32_t fontKey, const char* family, char out[64]) {
  std::snprintf(out, 64, "BP%08lu%s", static_cast<unsigned long>(fontKey), family ? family : "");
}

void Txt_SetFontMemoryLimit(PDEV* pdev, uint32_t bytes) {
  if (TextState* st = Txt_State(pdev)) st->memoryLimit = bytes;
}

uint32_t Txt_ReadFontMemorySize(const DevOption* devOption) {
  const char* text = Pdev_MachineValue(devOption, "FontMemorySize", 14);
  if (!text) return 0;
  char value[129] = {};
  // At most 128 of the 129 zeroed bytes are filled, so the text is terminated whatever its length.
  std::memcpy(value, text, strnlen(text, 128));
  const LONG n = Qmd_AtoI(value);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

void Txt_ResetFontTable(PDEV* pdev) {
  TextState* st = Txt_State(pdev);
  if (!st) return;
  // The printer starts afresh: the records go without RemoveFont.
  st->fonts.clear();
  st->cursor = 0;
  st->currentEntry = st->currentRecord = st->entryInUse = kNoFont;
  st->memoryUsed = 0;
  // Only the flag is cleared here and nothing is written, whereas Job_FreeDownloadedFonts goes
  // through XL_EndChar.
  st->charBlockOpen = false;
  st->fontKey = 0;
  st->fontName[0] = 0;
  st->simulation = 0;
  // Read again from the settings, so a limit set with Txt_SetFontMemoryLimit does not outlive a
  // reset.
  st->memoryLimit = Txt_ReadFontMemorySize(&pdev->settings.devDMode.devOption);
}

void Job_FreeDownloadedFonts(PDEV* pdev) {
  TextState* st = pdev ? static_cast<TextState*>(pdev->textState) : nullptr;
  if (!st) return;
  // Comes before the removals, as a RemoveFont operator may not stand inside an open character
  // block.
  XL_EndChar(pdev);
  for (auto& e : st->fonts) {
    // One removal goes out for each record, all under the entry's name. The length is bounded in
    // case the name fills its buffer.
    for (size_t i = 0; i < e.records.size(); ++i) XL_RemoveFont(pdev, std::string_view(e.name, strnlen(e.name, 64)));
    e.records.clear();
  }
  st->fonts.clear();
  st->cursor = 0;
  st->currentEntry = st->currentRecord = st->entryInUse = kNoFont;
  st->memoryUsed = 0;
  st->fontKey = 0;
  st->fontName[0] = 0;
  st->simulation = 0;
  // The printer forgets the character attributes of removed fonts.
  GfxState& g = Gfx_State(pdev);
  g.charScale[0] = g.charScale[1] = 0;
  g.charAngle = 0;
}

namespace {
// The entry and record that hold a font, or false.
bool Lookup(TextState* st, const char* name, uint32_t key, uint8_t style, uint32_t glyphIndex, bool bitmap,
            uint16_t* entry, uint16_t* record, uint16_t* bitmapEntry) {
  *bitmapEntry = kNoFont;
  // A bitmap font is found by its key, a TrueType font by style and glyph-index flag. The entry
  // and record outputs are set only on success. bitmapEntry is also set when just the name was
  // found, and tells the caller where a new realization belongs.
  for (size_t i = 0; i < st->fonts.size(); ++i) {
    DownloadedFontEntry& e = st->fonts[i];
    if (!SameName(e.name, name)) continue;
    if (bitmap) {
      // The first entry with the name is the font; its realizations by key.
      *bitmapEntry = static_cast<uint16_t>(i);
      for (size_t r = 0; r < e.records.size(); ++r)
        if (e.records[r]->key == key) {
          *entry = static_cast<uint16_t>(i);
          *record = static_cast<uint16_t>(r);
          return true;
        }
      // Later entries are not searched: the realizations of a bitmap font all live in the first
      // entry with its name.
      return false;
    }
    for (size_t r = 0; r < e.records.size(); ++r) {
      // A key other than 0 marks a bitmap realization, which a TrueType search passes over.
      if (e.records[r]->key != 0) continue;
      if (e.records[r]->style == style && e.records[r]->glyphIndexFlag == glyphIndex) {
        *entry = static_cast<uint16_t>(i);
        *record = static_cast<uint16_t>(r);
        return true;
      }
      // Only the first TrueType record of an entry counts. Another style under the same name is
      // looked for in later entries, and gets an entry of its own when added.
      break;
    }
  }
  return false;
}
}  // namespace

bool Txt_IsFontDownloaded(PDEV* pdev, const char* fontName, uint32_t fontKey, uint8_t style, uint32_t glyphIndex,
                          bool bitmap) {
  TextState* st = Txt_State(pdev);
  if (!st) return false;
  uint16_t e, r, be;
  return Lookup(st, fontName, fontKey, style, glyphIndex, bitmap, &e, &r, &be);
}

bool Txt_AddFontRecord(PDEV* pdev, const char* fontName, uint32_t fontKey, uint8_t style, uint32_t glyphIndex,
                       uint16_t entry, bool bitmap) {
  TextState* st = Txt_State(pdev);
  if (!st) return false;
  // Made before the table is touched, so a failed allocation leaves the entries as they were. The
  // current indexes are then cleared, so the font selected before is not taken for this one.
  auto record = NewRecord();
  if (!record) {
    st->currentEntry = st->currentRecord = kNoFont;
    return false;
  }
  if (bitmap) {
    // Bitmap records store only the key and TrueType records only style and flag; Lookup tells the
    // two apart by whether the key is 0.
    record->key = fontKey;
  } else {
    record->style = style;
    record->glyphIndexFlag = glyphIndex;
  }
  if (entry != kNoFont && entry < st->fonts.size()) {
    DownloadedFontEntry& e = st->fonts[entry];
    e.records.push_back(std::move(record));
    st->currentEntry = entry;
    st->currentRecord = static_cast<uint16_t>(e.records.size() - 1);
    return true;
  }
  const uint16_t slot = st->cursor;
  if (st->fonts.size() >= kMaxDownloadedFonts) {
    // The table is full: the slot at the cursor leaves the printer first.
    DownloadedFontEntry& old = st->fonts[slot];
    // The printer has to drop the old fonts before their records go, since the name and the number
    // of removals are taken from them.
    XL_EndChar(pdev);
    for (size_t i = 0; i < old.records.size(); ++i)
      XL_RemoveFont(pdev, std::string_view(old.name, strnlen(old.name, 64)));
    old.records.clear();
  } else {
    // While the table fills, the cursor equals its size, so the new element is exactly the one at
    // slot. Code that clears the table must set the cursor back to 0 as well.
    st->fonts.emplace_back();
  }
  DownloadedFontEntry& e = st->fonts[slot];
  std::memset(e.name, 0, sizeof e.name);
  // The buffer was zeroed above and at most 63 characters are copied, so the name stays
  // terminated.
  std::strncpy(e.name, fontName, 63);
  e.records.clear();
  e.records.push_back(std::move(record));
  st->currentEntry = slot;
  st->currentRecord = 0;
  // Wraps to 0 after the last slot, so a full table gives up its slots in the order they were
  // filled.
  st->cursor = static_cast<uint16_t>((slot + 1) % kMaxDownloadedFonts);
  return true;
}

bool Txt_SelectDownloadedFont(PDEV* pdev, const char* fontName, uint32_t fontKey, uint8_t style, uint32_t glyphIndex,
                              bool bitmap) {
  TextState* st = Txt_State(pdev);
  if (!st) return false;
  uint16_t e, r, be;
  bool known = Lookup(st, fontName, fontKey, style, glyphIndex, bitmap, &e, &r, &be);
  if (known) {
    st->currentEntry = e;
    st->currentRecord = r;
  } else {
    // The result is not needed here: on failure the current indexes are kNoFont, and entryInUse
    // takes that over below.
    Txt_AddFontRecord(pdev, fontName, fontKey, style, glyphIndex, bitmap ? be : kNoFont, bitmap);
  }
  st->entryInUse = st->currentEntry;
  // False means that the font was not known before; a record may have been added, but this call
  // has not sent the font's header.
  return known;
}

bool Txt_TestGlyphSent(PDEV* pdev, uint16_t code, bool testOnly) {
  TextState* st = Txt_State(pdev);
  if (!st || st->fonts.empty() || st->currentEntry >= st->fonts.size()) return false;
  DownloadedFontEntry& e = st->fonts[st->currentEntry];
  if (st->currentRecord >= e.records.size()) return false;
  // One bit for each code, highest bit first: code 65 is word 2 with mask 0x40000000. The answer
  // is the state before the call, so the first call for a code returns false and marks it, unless
  // testOnly is set.
  uint32_t& word = e.records[st->currentRecord]->sent[code / 32];
  const uint32_t mask = 0x80000000u >> (code % 32);
  if (word & mask) return true;
  if (!testOnly) word |= mask;
  return false;
}

uint32_t Txt_WriteTrueTypeSegment(PDEV* pdev, const TtImage& img, bool estimate) {
  const uint32_t sum = Txt_TrueTypeSubsetSize(img);
  if (sum == 0) return 0;
  if (estimate) return 114 + sum;
  std::vector<uint8_t> head{'G', 'T'};
  // The length field counts only what follows it, 108 + sum. The two letters and the four length
  // bytes bring the whole segment to 114 + sum, so a sum of 5000 is announced as 5108 and returned
  // as 5114.
  PutU32(head, 108 + sum);
  XL_ReadFontHeader(pdev, head);
  for (const auto& block : Tt_GlobalSegmentBlocks(img)) XL_ReadFontHeader(pdev, block);
  return 114 + sum;
}

uint8_t Txt_BitmapFontOrientation(const PDEV* pdev) {
  // Glyph bitmaps are made for the page as the application draws it; on a
  // page the layout turns on its sheet they are turned with it.
  if (pdev->textOutput) return 0;
  int32_t r = pdev->layout.rotation;
  // On the first page of a sheet the page may lie otherwise than the page
  // whose orientation the sheet keeps: the bitmaps turn by the difference.
  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  const int32_t type = Job_GetNUpType(&s);
  const bool booklet = Job_IsBooklet(pdev) != 0;
  if ((type != 0 || booklet) && pdev->job.orientRemembered && pdev->logicalPage >= 1) {
    const LayoutRow* row = Job_GetLayoutRow(pdev);
    // At least 1, so that the remainder below cannot divide by zero.
    const uint32_t pages = row && row->pages > 0 ? static_cast<uint32_t>(row->pages) : 1u;
    // True for the first page of each sheet: with four pages to a sheet, logical pages 1, 5, 9 and
    // so on.
    if ((pdev->logicalPage - 1u) % pages == 0) {
      // Counted in quarter turns from 0 to 3, so the difference times 90 is an angle. The layout
      // type decides which way it is applied.
      const int32_t current = (s.nOrientation == 1 ? 0 : 1) + (s.bRotate180 ? 2 : 0);
      const int32_t first = pdev->job.orientCode == 1 ? 0 : 1;
      r += (type == 1 || type == 3 || booklet) ? 90 * (current - first) : 90 * (first - current);
    }
  }
  // The remainder of a negative number is negative in C++, so a turn is added first: -90 becomes
  // 270. The next line gives the opposite turn in quarters, 1 for 270 and 3 for 90.
  r = ((r % 360) + 360) % 360;
  return static_cast<uint8_t>(((360 - r) % 360) / 90);
}

void Txt_BitmapFontResolution(PDEV* pdev, uint16_t* x, uint16_t* y) {
  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  const uint16_t h = static_cast<uint16_t>(s.nResoH > 0 ? s.nResoH : 600);
  // A missing vertical resolution follows the horizontal one, which itself falls back to 600.
  const uint16_t v = static_cast<uint16_t>(s.nResoV > 0 ? s.nResoV : h);
  // A page turned against the document's first orientation has its axes,
  // and so its resolutions, crosswise.
  const bool asSet = Job_IsMultiPageLayout(pdev) || h == v || pdev->job.docOrientation == 0 ||
                     s.nOrientation == pdev->job.docOrientation;
  *x = asSet ? h : v;
  *y = asSet ? v : h;
}

uint32_t Txt_DownloadFontHeader(PDEV* pdev, const char* fontName, const TtSource* tt, bool bitmap, bool estimate) {
  // The bitmap figure is 8 bytes of header, 10 of resolution segment, 6 of closing segment and the
  // 8 added directly to memoryUsed below, 32 in all. For TrueType the 12-byte GC segment replaces
  // the 10, which gives 34 plus the font data. A change to the segments must be matched here.
  if (estimate) return bitmap ? 32 : 34 + (tt ? Txt_WriteTrueTypeSegment(pdev, tt->img, true) : 0);
  TextState* st = Txt_State(pdev);
  if (st) st->memoryUsed += 7;
  XlSink& s = Txt_Sink(pdev);
  XL_WriteName(s, std::string_view(fontName, strnlen(fontName, 64)));
  XL_WriteAttrId(s, xlattr::FontName, true);
  XL_WriteUByte(s, 0);
  XL_WriteAttrId(s, xlattr::FontFormat, true);
  XL_WriteOperator(s, xlop::BeginFontHeader);
  // The second byte is the orientation, which is set only for bitmaps, and the fifth tells a
  // bitmap font (254) from a TrueType one (1).
  const uint8_t header[8] = {0, static_cast<uint8_t>(bitmap ? Txt_BitmapFontOrientation(pdev) : 0), 0, 0,
                             static_cast<uint8_t>(bitmap ? 254 : 1), 0, 0x04, 0x00};
  XL_ReadFontHeader(pdev, header);
  if (bitmap) {
    uint16_t rx = 0, ry = 0;
    Txt_BitmapFontResolution(pdev, &rx, &ry);
    std::vector<uint8_t> br{'B', 'R'};
    PutU32(br, 4);
    PutU16(br, rx);
    PutU16(br, ry);
    XL_ReadFontHeader(pdev, br);
  } else {
    if (tt) Txt_WriteTrueTypeSegment(pdev, tt->img, false);
    const uint8_t gc[12] = {'G', 'C', 0, 0, 0, 6, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    XL_ReadFontHeader(pdev, gc);
  }
  // The null segment ends the list, so it must be the last one before EndFontHeader.
  const uint8_t null[6] = {0xFF, 0xFF, 0, 0, 0, 0};
  XL_ReadFontHeader(pdev, null);
  if (st) st->memoryUsed += 1;
  XL_WriteOperator(s, xlop::EndFontHeader);
  return 0;
}

uint32_t Txt_DownloadBitmapGlyph(PDEV* pdev, HGLYPH hg, FONTOBJ* fo, const char* fontName, uint16_t code,
                                 bool estimate) {
  GLYPHDATA* gd = nullptr;
  HGLYPH h = hg;
  if (FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&gd)) != 1 || !gd || !gd->gdf.pgb)
    return 0;
  const GLYPHBITS* gb = gd->gdf.pgb;
  const int32_t w = gb->sizlBitmap.cx, h2 = gb->sizlBitmap.cy;
  // Rows are padded to 32 pixels and the padded width must fit in 16 bits. 0xFFE0 is the largest
  // such multiple of 32; a wider glyph would round up to 65536 and be written as 0.
  if (w < 0 || h2 < 0 || w > 0xFFE0 || h2 > 0xFFFF) return 0;
  // A glyph 33 pixels wide takes 5 bytes a row from GDI and 8 here, so 3 zero bytes are added to
  // each row below.
  const uint32_t rowOut = (static_cast<uint32_t>(w) + 31) / 32 * 4;
  const uint32_t size = static_cast<uint32_t>(h2) * rowOut;
  if (estimate) return size;
  std::vector<uint8_t> d;
  d.reserve(10 + size);
  d.push_back(0);
  d.push_back(0);
  PutU16(d, static_cast<uint16_t>(static_cast<int16_t>(gb->ptlOrigin.x)));
  // GDI counts rows downwards, so an origin of -20, above the baseline, is sent as 20.
  PutU16(d, static_cast<uint16_t>(static_cast<int16_t>(-gb->ptlOrigin.y)));
  // The padded width, not the glyph's own, because it has to agree with the bytes sent for each
  // row.
  PutU16(d, static_cast<uint16_t>(rowOut * 8));
  PutU16(d, static_cast<uint16_t>(h2));
  const uint32_t rowIn = (static_cast<uint32_t>(w) + 7) / 8;
  for (int32_t y = 0; y < h2; ++y) {
    const uint8_t* row = gb->aj + static_cast<size_t>(y) * rowIn;
    d.insert(d.end(), row, row + rowIn);
    d.insert(d.end(), rowOut - rowIn, 0);
  }
  XL_DownloadChar(pdev, fontName, code, d, true);
  // Counts the rows only, without the 10 bytes in front of them, and so equals the estimate.
  return size;
}

uint32_t Txt_DownloadTrueTypeGlyph(PDEV* pdev, const TtSource& tt, const char* fontName, uint16_t code,
                                   HGLYPH hg, bool isDefault, bool glyphIndexText, bool estimate, bool* ok) {
  *ok = true;
  // A return of 0 can also be a plain count, so a failure is told through ok alone.
  if (!tt.cache || !Tt_PrepareCache(*tt.cache, tt.img)) {
    *ok = false;
    return 0;
  }
  // In glyph-index text the code already is the glyph. Otherwise the font's cmap is asked, and if
  // it has no mapping, GDI's glyph handle is used.
  uint16_t glyph = code;
  if (!glyphIndexText) {
    glyph = Txt_CmapLookup(*tt.cache, code, tt.cache->encodingId);
    if (glyph == 0) glyph = static_cast<uint16_t>(hg);
  }
  std::vector<TtCharPiece> pieces;
  // One character can yield several pieces, each sent under its own code. The default glyph is
  // collected with 0xFFFF in place of a character code.
  if (!Tt_CollectGlyph(*tt.cache, tt.img, glyph, isDefault ? 0xFFFF : code, isDefault, &pieces)) {
    *ok = false;
    return 0;
  }
  uint32_t bytes = 0;
  for (const TtCharPiece& p : pieces) {
    // Added up whether or not the pieces are sent, so the estimate and the real download return
    // the same number.
    bytes += p.length;
    if (!estimate) XL_DownloadChar(pdev, fontName, p.charCode, Tt_CharData(tt.img, p), false);
  }
  return bytes;
}

}  // namespace vx::render
