// The copy-protect pattern: tile, stream "CP0" and the grid of tiles.
#include "copy_protect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "gfx/gfx_blt.h"
#include "gfx/gfx_path.h"
#include "gfx/state/gfx_state.h"
#include "text/glyph_outline.h"
#include "output/xl_encoder.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "features/option_records.h"
#include "file_damage/file_damage.h"
#include "jobinfo/geometry.h"
#include "model_data/model_data.h"
#include "text_blocks/text_block.h"
#include "wingdi.h"

namespace vx::render {

namespace {

// Covers a page with a repeated copy-protect text. XL_TileCopyProtectStream is the entry: on first
// need it has one tile built, then runs the stored stream at each grid position. Building loads
// pattern bitmaps from the device module, renders the text into a mask, merges both into a 1-bit
// surface, and captures the drawing commands for that surface as the body of stream CP0. The tile
// size in pdev->decor is the shared state: it is set after the stream has been defined, and zero
// means there is none yet. Each MonoBitmap owns its malloc'd bits and is released with
// Stamp_FreeBitmap.
constexpr int32_t kDriverDrawsPattern = 256;
// Source AND destination: white source pixels leave the page as it is, and ink pixels darken it.
constexpr uint8_t kSrcAnd = 0x88;
constexpr char kStreamName[] = "CP0";

const OEMDEV& Settings(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }

// A missing context or capability record counts as no, and the page then gets no pattern from
// here.
bool ModelDrawsPattern() {
  ModelContext* ctx = Ctx_Current();
  return ctx && ctx->devCap && ctx->devCap->nCapCopyProtect == kDriverDrawsPattern;
}

// COLORREF holds blue in the high byte and red in the low one, so 6 is magenta and 7 is cyan;
// other codes give black.
COLORREF InkOf(int colour) { return colour == 6 ? 0xFF00FF : colour == 7 ? 0xFFFF00 : 0x000000; }

// Frees the old bits first, so the bitmap must be initialised. On false the bits are null.
bool Allocate(MonoBitmap* b, int32_t width, int32_t height, uint8_t fill) {
  Stamp_FreeBitmap(b);
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return false;
  b->width = width;
  b->height = height;
  // Rows are padded to whole bytes only: 100 pixels take 13 bytes.
  b->rowBytes = (width + 7) / 8;
  b->bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(b->rowBytes) * static_cast<size_t>(height)));
  if (!b->bits) return false;
  std::memset(b->bits, fill, static_cast<size_t>(b->rowBytes) * static_cast<size_t>(height));
  return true;
}

// A bitmap of the group tried by its preferred id, the other colour's id and
// the group's first id.
bool LoadOfGroup(HMODULE module, MonoBitmap* out, int first, int preferred) {
  // With first 1001, a preferred 1002 is followed by 1003 and then 1001; a preferred 1003 by 1002
  // and then 1001.
  const int other = preferred == first + 1 ? first + 2 : first + 1;
  for (int id : {preferred, other, first})
    if (Stamp_LoadBitmapResource(module, out, id)) return true;
  return false;
}

// Uses the same colour codes as InkOf: group 1004 with colour 7 gives 1006.
int GroupChoice(int first, int colour) { return colour == 6 ? first + 1 : colour == 7 ? first + 2 : first; }

// The device module beside this one.
HMODULE LoadDeviceModule() {
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.DLL", path, MAX_PATH)) return nullptr;
  return Damage_LoadModule(path);
}

// The drawing writers' bytes, caught for the stream.
class Capture : public XlSink {
 public:
  std::vector<uint8_t> bytes;
  void Write(const void* b, size_t n) override {
    const auto* p = static_cast<const uint8_t*>(b);
    bytes.insert(bytes.end(), p, p + n);
  }
};

// A font of `face` for the text at the pattern's size and angle; false when
// the face has no TrueType font or lacks a character of the text.
bool SelectFace(HDC dc, const char16_t* face, const OEMDEV& s, int dpi, const std::u16string& text, HFONT* font) {
  LOGFONTW lf{};
  if (!Font_FindTrueType(dc, face, FALSE, &lf)) return false;
  const int points = s.nPatternSize == 0 ? 48 : s.nPatternSize == 3 ? 78 : 63;
  // A negative height asks for the character height without internal leading: 48 points at 600 dpi
  // give -400.
  lf.lfHeight = -MulDiv(points, dpi, 72);
  // In tenths of a degree, counter-clockwise: setting 0 rises at 45 degrees, 2 falls at 45
  // degrees, and others stay level.
  lf.lfEscapement = lf.lfOrientation = s.nAngle == 0 ? 450 : s.nAngle == 2 ? -450 : 0;
  HFONT f = CreateFontIndirectW(&lf);
  if (!f) return false;
  HGDIOBJ old = SelectObject(dc, f);
  std::vector<WORD> glyphs(text.size());
  // The flag marks a missing glyph as 0xFFFF; one such glyph rejects the face, so that the
  // fallback face can be tried.
  const bool all = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                    GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
                   std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
  if (!all) {
    // The font must leave the device context before it is deleted. On success it stays selected,
    // and the caller has to do both.
    SelectObject(dc, old);
    DeleteObject(f);
    return false;
  }
  *font = f;
  return true;
}

}  // namespace

void Stamp_FreeBitmap(MonoBitmap* b) {
  if (!b) return;
  // The record is emptied after the free, so freeing it again does no harm.
  std::free(b->bits);
  *b = MonoBitmap{};
}

// Returns the number of bytes loaded, or 0 with `out` left empty. The bits are a copy and do not
// depend on the module.
uint32_t Stamp_LoadBitmapResource(HMODULE module, MonoBitmap* out, int id) {
  if (!module || !out) return 0;
  Stamp_FreeBitmap(out);
  HBITMAP bm = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
  if (!bm) return 0;
  BITMAP info{};
  uint32_t bytes = 0;
  // Only one-bit bitmaps are taken, because the merging code works on packed pixels. GDI may pad
  // the rows: 20 pixels need 3 bytes but take 4, so rowBytes steps between rows and (width + 7) /
  // 8 gives the bytes in use.
  if (GetObjectW(bm, sizeof info, &info) == sizeof info && info.bmBitsPixel == 1 && info.bmPlanes == 1 &&
      info.bmWidth > 0 && info.bmHeight > 0 && info.bmWidthBytes >= (info.bmWidth + 7) / 8) {
    const size_t size = static_cast<size_t>(info.bmWidthBytes) * static_cast<size_t>(info.bmHeight);
    auto* bits = static_cast<uint8_t*>(std::malloc(size));
    const LONG got = bits ? GetBitmapBits(bm, static_cast<LONG>(size), bits) : 0;
    if (got > 0 && static_cast<size_t>(got) == size) {
      out->width = info.bmWidth;
      out->height = info.bmHeight;
      out->rowBytes = info.bmWidthBytes;
      out->bits = bits;
      bytes = static_cast<uint32_t>(got);
    } else {
      std::free(bits);
    }
  }
  DeleteObject(bm);
  return bytes;
}

// Repeats the source over the whole destination and ORs it in. A usable source makes `kind`
// irrelevant; otherwise kind 1 picks the coarse built-in pattern and other kinds the fine one.
void Stamp_OrBitmap(MonoBitmap* dst, const MonoBitmap* src, int kind) {
  if (!dst || !dst->bits) return;
  static const uint8_t kCoarse[16][2] = {{0x0F, 0xFF}, {0x0F, 0xFF}, {0x0F, 0xFF}, {0x0F, 0xFF},
                                         {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF},
                                         {0xFF, 0x0F}, {0xFF, 0x0F}, {0xFF, 0x0F}, {0xFF, 0x0F},
                                         {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}};
  static const uint8_t kFine[4] = {0x77, 0xFF, 0xDD, 0xFF};
  const bool own = src && src->bits && src->width > 0 && src->height > 0;
  const int32_t srcBytes = own ? (src->width + 7) / 8 : kind == 1 ? 2 : 1;
  const int32_t srcRows = own ? src->height : kind == 1 ? 16 : 4;
  for (int32_t i = 0; i < dst->height; ++i) {
    uint8_t* row = dst->bits + static_cast<size_t>(i) * dst->rowBytes;
    const int32_t r = i % srcRows;
    for (int32_t j = 0; j < dst->rowBytes; ++j) {
      // Repeats in whole bytes without the row padding: for a source 20 pixels wide, destination
      // byte 3 takes source byte 0 again.
      const int32_t c = j % srcBytes;
      row[j] |= own ? src->bits[static_cast<size_t>(r) * src->rowBytes + c] : kind == 1 ? kCoarse[r][c] : kFine[r];
    }
  }
}

void Stamp_CopyProtectText(const OEMDEV* s, char16_t* out, size_t capacity) {
  if (!out || capacity == 0) return;
  std::u16string text;
  // The value 100 selects the user's own text; other values are looked up in the model's option
  // list.
  if (s->nFixedStamp == 100) {
    // Bounded by the array size as well, since a full field may have no terminator.
    for (size_t i = 0; i < std::size(s->szCPText) && s->szCPText[i]; ++i) text.push_back(s->szCPText[i]);
  } else if (ModelContext* ctx = Ctx_Current()) {
    const OptionRecord* list = Ctx_OptionList(ctx, BL_CopyProtectStringList);
    for (const auto* p = reinterpret_cast<const uint8_t*>(list); p;) {
      const auto* rec = reinterpret_cast<const OptionTextExRecord*>(p);
      // A record with an empty keyword ends the list.
      if (!rec->head.keyword[0]) break;
      if (rec->head.value == s->nFixedStamp) {
        for (size_t i = 0; i < std::size(rec->text) && rec->text[i]; ++i) text.push_back(rec->text[i]);
        break;
      }
      // Records carry their own size; a zero size falls back to the structure's, so that the walk
      // still moves on.
      p += rec->head.size ? rec->head.size : sizeof(OptionTextExRecord);
    }
  }
  // Reached with an empty own text, without a context, or when no record matches.
  if (text.empty()) text = u"Copy Protect";
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
}

// The pattern matters only by its size, to which the tile is rounded. On success both bitmaps have
// the same size and belong to the caller.
int32_t Stamp_BuildCopyProtectTextMask(PDEV* pdev, const MonoBitmap& pattern, MonoBitmap* text, MonoBitmap* inverse) {
  if (!pdev || !text || !inverse || pattern.width <= 0 || pattern.height <= 0) return 0;
  const OEMDEV& s = Settings(pdev);
  char16_t buffer[130];
  Stamp_CopyProtectText(&s, buffer, std::size(buffer));
  const std::u16string str(buffer);
  const int dpi = s.nResoV > 0 ? s.nResoV : pdev->devInfo.resoV > 0 ? static_cast<int>(pdev->devInfo.resoV) : 600;
  // The screen context only measures and rasterises; the font height comes from the printer's dpi,
  // so the pixels are printer pixels.
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return 0;
  SetMapMode(dc, MM_TEXT);
  HFONT font = nullptr;
  char16_t face[33] = {};
  // Copies 32 characters into 33, which keeps a terminator even when the field is full.
  std::copy_n(s.szCPFontName, 32, face);
  ModelContext* ctx = Ctx_Current();
  const char16_t* fallback = ctx ? ctx->displayFontFace : u"";
  if (!SelectFace(dc, face, s, dpi, str, &font) && !SelectFace(dc, fallback, s, dpi, str, &font)) {
    DeleteDC(dc);
    return 0;
  }
  int32_t ok = 0;
  SIZE extent{};
  TEXTMETRICW tm{};
  if (GetTextExtentPoint32W(dc, str.c_str(), static_cast<int>(str.size()), &extent) && GetTextMetricsW(dc, &tm) &&
      extent.cx > 0 && extent.cy > 0) {
    // A FIXED holds its fraction first, so {0, 1} is 1.0 and the glyphs are not transformed.
    static const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    struct Glyph {
      GLYPHMETRICS gm;
      std::vector<uint8_t> bits;
      LONG penX, penY;
    };
    std::vector<Glyph> glyphs;
    LONG penX = 0, penY = 0;
    // The ink box of the whole text from a pen starting at (0, 0), y down.
    LONG left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (char16_t ch : str) {
      Glyph g{};
      // The first call asks for the size alone. A blank gives 0; it keeps empty bits but still
      // moves the pen.
      const DWORD size = GetGlyphOutlineW(dc, ch, GGO_BITMAP, &g.gm, 0, nullptr, &kIdentity);
      if (size != GDI_ERROR && size > 0) {
        g.bits.resize(size);
        if (GetGlyphOutlineW(dc, ch, GGO_BITMAP, &g.gm, size, g.bits.data(), &kIdentity) != size) g.bits.clear();
      }
      g.penX = penX;
      g.penY = penY;
      if (!g.bits.empty()) {
        // The glyph origin counts upwards while the tile counts downwards, hence the minus: with
        // the pen at 0, an origin of 30 and a box 40 high, the ink runs from -30 to 10.
        const LONG l = penX + g.gm.gmptGlyphOrigin.x, t = penY - g.gm.gmptGlyphOrigin.y;
        const LONG r = l + static_cast<LONG>(g.gm.gmBlackBoxX), b = t + static_cast<LONG>(g.gm.gmBlackBoxY);
        // The first inked glyph starts the box; keeping the zeros would always pull the pen's
        // starting point into it.
        if (!any) left = l, top = t, right = r, bottom = b;
        left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
        any = true;
      }
      penX += g.gm.gmCellIncX;
      penY += g.gm.gmCellIncY;
      glyphs.push_back(std::move(g));
    }
    const LONG cx = extent.cx, cy = extent.cy, pw = pattern.width, ph = pattern.height;
    LONG width, height, shiftX, shiftY;
    if (s.nAngle == 0 || s.nAngle == 2) {
      // A turned text would leave a tile of its upright height: the tile
      // holds the turned ink box instead, with the same margins.
      const LONG boxW = any ? right - left : cx, boxH = any ? bottom - top : cy;
      // Rounded up to whole patterns, so that the pattern continues without a seam into the next
      // tile: a box of 500 with margins of 80 needs 660, which a pattern 64 wide makes 704.
      width = pw * ((boxW + 2 * cy + pw - 1) / pw);
      height = ph * ((boxH + cy + ph - 1) / ph);
      // Moves the ink to the left margin: with left at -20 and a margin of 80 the shift is 100,
      // and the ink starts at 80.
      shiftX = cy - (any ? left : 0);
      // Centres the ink: for a height of 640, a box of 500 and a top of -300, the shift is 370 and
      // the ink starts at row 70.
      shiftY = (height - boxH) / 2 - (any ? top : 0);
    } else {
      width = pw * ((cx + 2 * cy + pw - 1) / pw);
      height = ph * ((cy + ph - 1) / ph);
      shiftX = cy;
      // Puts the baseline one ascent down, so that the top of the character cell meets row 0.
      shiftY = tm.tmAscent;
    }
    if (Allocate(text, static_cast<int32_t>(width), static_cast<int32_t>(height), 0) &&
        Allocate(inverse, static_cast<int32_t>(width), static_cast<int32_t>(height), 0)) {
      for (const Glyph& g : glyphs) {
        if (g.bits.empty()) continue;  // a blank only advances
        // Outline bitmaps have rows aligned to four bytes: a box 35 pixels wide has a pitch of 8
        // but only 5 bytes of ink.
        const LONG pitch = (static_cast<LONG>(g.gm.gmBlackBoxX) + 31) / 32 * 4;
        const LONG glyphBytes = (static_cast<LONG>(g.gm.gmBlackBoxX) + 7) / 8;
        // The glyph is not shifted within a byte, so it can land up to 7 pixels further left: x =
        // 13 starts in byte 1. A negative x is rounded down as well, -3 to byte -1, which the
        // column test then leaves out.
        const LONG x = shiftX + g.penX + g.gm.gmptGlyphOrigin.x;
        const LONG y = shiftY + g.penY - g.gm.gmptGlyphOrigin.y;
        // Whole bytes from the byte that holds x; overlapping boxes of
        // neighbouring glyphs keep each other's ink.
        const LONG byte0 = (x >= 0 ? x : x - 7) / 8;
        for (LONG row = 0; row < static_cast<LONG>(g.gm.gmBlackBoxY); ++row) {
          const LONG ty = y + row;
          if (ty < 0 || ty >= height) continue;
          if (static_cast<size_t>((row + 1) * pitch) > g.bits.size()) break;
          uint8_t* dst = text->bits + static_cast<size_t>(ty) * text->rowBytes;
          for (LONG b = 0; b < glyphBytes; ++b) {
            const LONG col = byte0 + b;
            if (col >= 0 && col < text->rowBytes) dst[col] |= g.bits[static_cast<size_t>(row * pitch + b)];
          }
        }
      }
      const size_t n = static_cast<size_t>(text->rowBytes) * static_cast<size_t>(text->height);
      for (size_t i = 0; i < n; ++i) inverse->bits[i] = static_cast<uint8_t>(~text->bits[i]);
      ok = 1;
    } else {
      Stamp_FreeBitmap(text);
      Stamp_FreeBitmap(inverse);
    }
  }
  // A font still selected cannot be deleted, so a stock font takes its place first.
  HGDIOBJ system = GetStockObject(SYSTEM_FONT);
  SelectObject(dc, system);
  DeleteObject(font);
  DeleteDC(dc);
  return ok;
}

int32_t Stamp_BuildCopyProtectStream(PDEV* pdev, const OEMDEV* s) {
  if (!pdev || !s) return 0;
  HMODULE module = LoadDeviceModule();
  if (!module) return 0;
  const bool composed = s->bCompositeMethod != 0;
  MonoBitmap a, b, p, text, inverse;
  if (composed) {
    LoadOfGroup(module, &a, 1001, GroupChoice(1001, s->nCPE_CP_Color));
    LoadOfGroup(module, &b, 1004, GroupChoice(1004, s->nCPE_CP_Color));
  }
  // Settings 2 to 8 choose resources 1012 to 1018; any other value gives 1011.
  const int pId = s->nBackPattern >= 2 && s->nBackPattern <= 8 ? 1010 + s->nBackPattern : 1011;
  const bool havePattern = Stamp_LoadBitmapResource(module, &p, pId) != 0;
  FreeLibrary(module);
  int32_t built = 0;
  if (havePattern && Stamp_BuildCopyProtectTextMask(pdev, p, &text, &inverse)) {
    if (composed) {
      // Must come before `p` gets its own screen below, or that screen would show inside the
      // letters too.
      Stamp_OrBitmap(&inverse, &p, 0);
      Stamp_OrBitmap(&inverse, s->nPattern == 1 ? (b.bits ? &b : nullptr) : (a.bits ? &a : nullptr),
                     s->nPattern == 1 ? 2 : 1);
      // The background gets the screen that the letters did not; nPattern 1 exchanges the two.
      Stamp_OrBitmap(&p, s->nPattern == 1 ? (a.bits ? &a : nullptr) : (b.bits ? &b : nullptr),
                     s->nPattern == 1 ? 1 : 2);
    }
    HBITMAP bitmap = EngCreateBitmap(SIZEL{text.width, text.height}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = bitmap ? EngLockSurface(reinterpret_cast<HSURF>(bitmap)) : nullptr;
    if (so) {
      const int32_t pBytes = (p.width + 7) / 8;
      for (int32_t y = 0; y < text.height; ++y) {
        // The surface sets its own row step, which may differ from rowBytes, so rows are found
        // through lDelta.
        auto* row = static_cast<uint8_t*>(so->pvScan0) + static_cast<intptr_t>(y) * so->lDelta;
        const uint8_t* t = text.bits + static_cast<size_t>(y) * text.rowBytes;
        const uint8_t* inv = inverse.bits + static_cast<size_t>(y) * inverse.rowBytes;
        const uint8_t* pat = p.bits + static_cast<size_t>(y % p.height) * p.rowBytes;
        // In a letter the text bit is 1 and the result is the inverse mask's content, pattern plus
        // letter screen. Elsewhere that mask is 1 and the result is `p`, pattern plus background
        // screen. Plain text is copied as it is.
        for (int32_t j = 0; j < text.rowBytes; ++j) row[j] = composed ? static_cast<uint8_t>((pat[j % pBytes] | t[j]) & inv[j]) : t[j];
      }
      ULONG palette[2];
      // The meaning of the bits differs: in a composed tile the 0 bits are inked, in a plain one
      // the 1 bits.
      if (composed) palette[0] = InkOf(s->nCPE_CP_Color), palette[1] = 0xFFFFFF;
      else palette[0] = 0xFFFFFF, palette[1] = InkOf(s->nCPE_SS_Color);
      XLATEOBJ xo{};
      xo.flXlate = XO_TABLE;
      xo.cEntries = 2;
      xo.pulXlate = palette;
      // The image goes into the stream, not onto the page: its graphics
      // state, marks and drawn area are the stream's own.
      GfxState& g = Gfx_State(pdev);
      const uint32_t marks = g.markFlags, drawn = pdev->decor.coverageCount;
      XlSink* const saved = g.sink;
      Capture capture;
      // The stream must set all it needs itself; a value remembered from the page would leave its
      // command out of the capture.
      Job_GfxResetStateCache(pdev);
      Gfx_ForgetClip(pdev);
      g.sink = &capture;
      XL_SetPageScale(capture, 1000000, 1000000);
      RECTL dest{0, 0, text.width, text.height};
      POINTL from{0, 0};
      const int drawnOk = Gfx_BitBltToDevice(pdev, nullptr, so, nullptr, nullptr, &xo, &dest, &from, nullptr,
                                             nullptr, nullptr, kSrcAnd | (kSrcAnd << 8));
      // The capture is a local object, so the old sink has to be back before this block ends.
      Gfx_State(pdev).sink = saved;
      // What the capture set has not reached the page, so it must not be remembered as the page's
      // state.
      Job_GfxResetStateCache(pdev);
      Gfx_ForgetClip(pdev);
      Gfx_State(pdev).markFlags = marks;
      if (pdev->decor.coverageCount > drawn) pdev->decor.coverageCount = drawn;
      if (drawnOk && !capture.bytes.empty()) {
        GfxOut out(pdev);
        if (XL_DefineStream(out, kStreamName, std::span<const uint8_t>(capture.bytes))) {
          // Stored only after the definition succeeded, since a width other than zero makes later
          // pages run the stream without building it.
          pdev->decor.tileWidth = text.width;
          pdev->decor.tileHeight = text.height;
          built = 1;
        }
      }
      EngUnlockSurface(so);
    }
    if (bitmap) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  }
  for (MonoBitmap* m : {&a, &b, &p, &text, &inverse}) Stamp_FreeBitmap(m);
  return built;
}

// Returns 0 only for a null PDEV; a page that needs no pattern, or whose pattern could not be
// built, still gives 1.
int32_t XL_TileCopyProtectStream(PDEV* pdev, int placement) {
  if (!pdev) return 0;
  const OEMDEV& s = Settings(pdev);
  // Composed and plain patterns have separate placement settings; a call for a placement other
  // than the active one draws nothing.
  const int active = s.bCompositeMethod ? s.nCPE_CP_Placement : s.nCPE_SS_Placement;
  if (!ModelDrawsPattern() || !s.bCopyProtect || active != placement || pdev->decor.insertedPage) return 1;
  // Built on first use and then reused. After a failure the width is still 0, so the next call
  // tries again.
  if (pdev->decor.tileWidth == 0) Stamp_BuildCopyProtectStream(pdev, &s);
  const int32_t tw = pdev->decor.tileWidth, th = pdev->decor.tileHeight;
  if (tw <= 0 || th <= 0) return 1;  // no pattern: the page prints without it
  const int orientation = pdev->layout.sheetOrientation ? pdev->layout.sheetOrientation : s.nOrientation;
  PageGeometry geo{};
  Job_GetPageGeometryRecord(&geo, nullptr, &s, orientation == 2 ? 2 : 1);
  const int32_t x0 = 0, y0 = 0;
  // Tile origins are sent as signed 16-bit numbers, so the grid ends at 32,767.
  const int32_t x1 = std::min(geo.paperWidthPx, 32767), y1 = std::min(geo.paperHeightPx, 32767);
  GfxOut out(pdev);
  // The last row and column may run over the paper edge: a paper width of 4960 and tiles of 704
  // give 8 columns, the last at 4928.
  for (int32_t y = y0; y < y1; y += th)
    for (int32_t x = x0; x < x1; x += tw) {
      // Each tile is enclosed in PushGS and PopGS, so that its origin and clip do not carry over.
      // The default CTM comes first, as the origin is meant from the page and not from the
      // transform in force.
      XL_WriteOperator(out, xlop::PushGS);
      XL_WriteOperator(out, xlop::SetPageDefaultCTM);
      XL_SetPageOrigin(out, static_cast<int16_t>(x), static_cast<int16_t>(y));
      // The page box only: a tile wider than a layout cell or the printable
      // area stays whole.
      XL_WriteUInt16Box(out, 0, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1));
      XL_WriteAttrId(out, xlattr::BoundingBox, true);
      XL_WriteUByte(out, 0);
      XL_WriteAttrId(out, xlattr::ClipRegion, true);
      XL_WriteOperator(out, xlop::SetClipRectangle);
      XL_ExecStream(out, kStreamName);
      XL_PopGS(out);
    }
  // The page's drawing sets its own clip again.
  Gfx_ForgetClip(pdev);
  return 1;
}

}  // namespace vx::render
