// Bitmaps, device-independent bitmaps and the raster operations that move
// pixels between them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "winerror.h"

namespace vx::gdi {

// Works on all 32 bits at once, so the inverting codes also set bits above the pixel depth, and
// callers mask the result with the bitmap's Mask() before storing it. The switch only shortens the
// loop's work: 0x5A has bits 1, 3, 4 and 6 set, and those four minterms together are p ^ d.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {  // the operations blits use most
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0x00: return 0;
    case 0xFF: return ~0u;
  }
  // Each set bit i of the code is the minterm where the pattern, source and
  // destination bits equal bits 2, 1 and 0 of i.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

// Binary counterpart of Rop3 for pens and spans. The R2_ codes start at 1, hence the subtraction:
// R2_XORPEN is 7, the table is 6 (binary 0110), bits 1 and 2 are set and the result is p ^ d. The
// result is unmasked, as with Rop3.
uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
  int table = (rop2 - 1) & 0x0F;  // bit (pen << 1 | dest) of the table is the result
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((table >> i) & 1)) continue;
    r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  }
  return r;
}

namespace {

// The source matters when two minterms that differ only in the source bit, i and i + 2, have
// different results. 0x33 picks the i with that bit clear. 0xCC gives 0x33 ^ 0xCC = 0xFF, so it
// uses the source; 0xF0 gives 0x3C ^ 0xF0 = 0xCC, which the mask reduces to 0.
bool UsesSource(uint8_t code) { return ((code >> 2) ^ code) & 0x33; }
// Same test as UsesSource for the pattern bit, whose minterms lie four apart: 0xF0 gives 0xFF and
// passes, 0xCC gives 0xC0 and is masked to 0.
bool UsesPattern(uint8_t code) { return ((code >> 4) ^ code) & 0x0F; }

// The % operator keeps the sign of the dividend, so pixels left of or above a brush origin would
// give negative tile positions. Mod(-3, 8) is 5. The divisor m must be positive.
int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

// Points outside the bitmap are dropped here, so callers may pass unchecked coordinates.
// R2_COPYPEN skips reading the old pixel because its result does not depend on it.
void PlotPixel(Bitmap& bm, int x, int y, uint32_t value, int rop2) {
  if (x < 0 || y < 0 || x >= bm.width || y >= bm.height) return;
  uint32_t v = rop2 == R2_COPYPEN ? value : Rop2(rop2, value, bm.Get(x, y));
  bm.Set(x, y, v & bm.Mask());
}

uint32_t PenValue(Dc& dc, Bitmap& bm, COLORREF c) { return bm.ValueOf(ResolveColor(dc, c)); }

// Gives the brush's value, in the target's pixel format, for one device pixel. When *transparent
// comes back true the caller must leave the pixel alone and ignore the returned value. A solid
// brush never looks at x and y, which is why the fill and blit loops can ask once at (0, 0) and
// reuse the answer.
uint32_t BrushValueAt(Dc& dc, Bitmap& bm, const Brush& brush, int x, int y, bool* transparent) {
  *transparent = false;
  switch (brush.style) {
    case BS_SOLID:
      return bm.ValueOf(ResolveColor(dc, brush.dcBrush ? dc.st.dcBrushColor : brush.color));
    case BS_HATCHED: {
      // The 8 by 8 tile is anchored to the DC origin plus the brush origin, not to the rectangle
      // being filled, so neighbouring fills join without a seam. With both DC origin and x at 0
      // and a brush origin of 5, px is Mod(-5, 8) = 3.
      int px = Mod(x - dc.origin.x - dc.st.brushOrg.x, 8), py = Mod(y - dc.origin.y - dc.st.brushOrg.y, 8);
      // Row 4 and column 4 carry the straight lines. f runs down to the right, b runs up to the
      // right, and b uses 7 because px + py is constant along that diagonal of an 8 pixel tile.
      bool h = py == 4, v = px == 4, f = px == py, b = px + py == 7, on = false;
      switch (brush.hatch) {
        case HS_HORIZONTAL: on = h; break;
        case HS_VERTICAL: on = v; break;
        case HS_FDIAGONAL: on = f; break;
        case HS_BDIAGONAL: on = b; break;
        case HS_CROSS: on = h || v; break;
        default: on = f || b; break;
      }
      if (on) return bm.ValueOf(ResolveColor(dc, brush.color));
      // Only the gaps between hatch lines obey the background mode; the lines themselves are
      // painted in either mode.
      if (dc.st.bkMode == TRANSPARENT) *transparent = true;
      return bm.ValueOf(ResolveColor(dc, dc.st.bkColor));
    }
    case BS_PATTERN: {
      const Bitmap& pat = *brush.pattern;
      int px = Mod(x - dc.origin.x - dc.st.brushOrg.x, pat.width), py = Mod(y - dc.origin.y - dc.st.brushOrg.y, pat.height);
      uint32_t v = pat.Get(px, py);
      // A monochrome pattern that is not a DIB has no colours of its own: set bits take the DC's
      // background colour and clear bits its text colour. On a 1 bpp target the bits go through
      // unchanged.
      if (pat.bpp == 1 && !pat.dib) {
        if (bm.bpp == 1) return v;
        return bm.ValueOf(ResolveColor(dc, v ? dc.st.bkColor : dc.st.textColor));
      }
      return bm.ValueOf(pat.ColorOf(v));
    }
    // BS_NULL and unhandled styles paint nothing.
    default:
      *transparent = true;
      return 0;
  }
}

// Fills a rectangle given in device pixels. The source operand is fixed at 0, so the operation
// must not depend on a source; PatBlt rejects such codes before it calls this.
void FillDeviceRect(Dc& dc, const RECT& r, const Brush& brush, DWORD rop) {
  Bitmap* bm = dc.Target();
  if (!bm) return;
  // The ternary code sits in bits 16 to 23 of the raster operation: PATCOPY, 0x00F00021, gives
  // 0xF0.
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  bool pattern = UsesPattern(code);
  // A null brush stops only operations that read the pattern. BLACKNESS, WHITENESS and DSTINVERT
  // still run.
  if (pattern && brush.style == BS_NULL) return;
  Clip clip = ClipOf(dc);
  // The loops below index rows directly without a bounds test, so they depend on the clip
  // rectangles lying within the target.
  auto area = CombineRects(clip.rects, {r}, RGN_AND);
  // A solid brush has one value: it is taken once and the rows are written
  // in place.
  const bool solid = !pattern || brush.style == BS_SOLID;
  bool unused = false;
  // For codes that ignore the pattern, 0 is passed as p; Rop3 gives the same result for any p
  // then.
  const uint32_t solidValue = pattern && solid ? BrushValueAt(dc, *bm, brush, 0, 0, &unused) : 0;
  const uint32_t mask = bm->Mask();
  for (const RECT& a : area)
    for (int y = a.top; y < a.bottom; ++y) {
      uint8_t* row = bm->Row(y);
      for (int x = a.left; x < a.right; ++x) {
        bool transparent = false;
        const uint32_t p = solid ? solidValue : BrushValueAt(dc, *bm, brush, x, y, &transparent);
        if (transparent) continue;
        RowSet(row, bm->bpp, x, Rop3(code, p, 0, RowGet(row, bm->bpp, x)) & mask);
      }
    }
}

// Paints the pixels x0 up to but not including x1 on one row. Unlike FillDeviceRect it combines
// through a binary pen operation and tests the clip pixel by pixel, so it suits shapes made of
// many short spans.
void FillSpan(Dc& dc, const Clip& clip, int y, int x0, int x1, const Brush& brush, int rop2) {
  Bitmap* bm = dc.Target();
  if (!bm || brush.style == BS_NULL) return;
  // Cutting the span to the bitmap's width keeps the loop short for shapes that reach far outside.
  // The row is not checked here; PlotPixel rejects a bad y.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, bm->width);
  for (int x = x0; x < x1; ++x) {
    if (!clip.Contains(x, y)) continue;
    bool transparent = false;
    uint32_t p = BrushValueAt(dc, *bm, brush, x, y, &transparent);
    if (!transparent) PlotPixel(*bm, x, y, p, rop2);
  }
}

// Moves pixels of `src` (rectangle in its pixels, may be mirrored by a
// negative size) to the destination rectangle (pixels of the DC's target,
// corners a and b), scaling to fit, with the ternary raster operation.
void BlitBitmap(Dc& dst, POINT a, POINT b, const Bitmap* src, const Dc* srcDc, double sx, double sy, double sw, double sh,
          DWORD rop) {
  Bitmap* bm = dst.Target();
  // An empty destination has nothing to draw, and the scaled path below divides by its width and
  // height.
  if (!bm || a.x == b.x || a.y == b.y) return;
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  // With no source bitmap, s stays 0 for every pixel even if the code names a source.
  bool useSrc = UsesSource(code) && src;
  bool usePat = UsesPattern(code);
  const Brush* brush = dst.st.brush.get();
  if (usePat && (!brush || brush->style == BS_NULL)) return;
  // Used when a colour source goes to a 1 bpp target: pixels equal to the source DC's background
  // colour become 1 and the others 0. Without a source DC, as for DIBs, white takes that part.
  COLORREF srcBk = srcDc ? ResolveColor(const_cast<Dc&>(*srcDc), srcDc->st.bkColor) : 0xFFFFFF;
  // Used in the other direction: set bits of a monochrome source become the destination's
  // background colour and clear bits its text colour.
  uint32_t monoOn = bm->ValueOf(ResolveColor(dst, dst.st.bkColor));
  uint32_t monoOff = bm->ValueOf(ResolveColor(dst, dst.st.textColor));
  // With equal colour tables an index means the same colour on both sides and can be copied as it
  // is, without a search for a matching colour. The reserved byte is left out of the comparison.
  bool samePalette = src && src->bpp == bm->bpp && src->bpp <= 8 && src->colors.size() == bm->colors.size() &&
                     std::equal(src->colors.begin(), src->colors.end(), bm->colors.begin(), [](const RGBQUAD& x, const RGBQUAD& y) {
                       return x.rgbRed == y.rgbRed && x.rgbGreen == y.rgbGreen && x.rgbBlue == y.rgbBlue;
                     });
  // The corners may come in either order, so the area to paint is normalised, while dw and dh
  // below keep their signs to carry the mirroring. With a.x = 10 and b.x = 0 the area is columns 0
  // to 9 and dw is -10.
  RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  Clip clip = ClipOf(dst);
  auto area = CombineRects(clip.rects, {r}, RGN_AND);
  double dw = double(b.x) - a.x, dh = double(b.y) - a.y;
  const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
  // Mirrored blits are excluded even at equal size, because the row path only steps forward
  // through the source. The source corner must also be whole, since that path uses it as an
  // integer offset.
  const bool unscaled = dw == sw && dh == sh && dw > 0 && dh > 0 && sx == ix && sy == iy;
  // A source value as the target's pixel value.
  auto convert = [&](uint32_t v) -> uint32_t {
    // The order of these tests matters: the two monochrome rules come first, because they take
    // their colours from the DCs and not from a colour table. Only then are values passed through
    // unchanged or matched by colour.
    if (src->bpp == 1 && !src->dib && bm->bpp != 1) return v ? monoOn : monoOff;
    if (bm->bpp == 1 && src->bpp != 1) return src->ColorOf(v) == srcBk ? 1u : 0u;
    if ((src->bpp == 1 && bm->bpp == 1 && (!src->dib || samePalette)) || samePalette ||
        (src->bpp >= 24 && bm->bpp >= 24))
      return v;
    return bm->ValueOf(src->ColorOf(v));
  };
  const uint32_t mask = bm->Mask();
  // Operations without a source come here whatever the size, as there is nothing to scale.
  if (unscaled || !useSrc) {
    // One to one: whole rows, the source's values converted through a table
    // made once (indexed sources) and the pattern's value taken once when the
    // brush is solid.
    std::vector<uint32_t> table;
    // Conversion may need a colour search, so it is done once per possible index and not once per
    // pixel: 2 entries for a 1 bpp source, 256 for 8 bpp.
    if (useSrc && src->bpp <= 8) {
      table.resize(size_t{1} << src->bpp);
      for (uint32_t v = 0; v < table.size(); ++v) table[v] = convert(v);
    }
    const bool direct = useSrc && src->bpp >= 24 && bm->bpp >= 24;
    const bool solid = usePat && brush->style == BS_SOLID;
    bool unused = false;
    const uint32_t solidValue = solid ? BrushValueAt(dst, *bm, *brush, 0, 0, &unused) : 0;
    for (const RECT& c : area) {
      int x0 = c.left, x1 = c.right, y0 = c.top, y1 = c.bottom;
      if (useSrc) {  // only target pixels with a source pixel
        // Target column x reads source column ix + (x - a.x), which must lie in 0 to width - 1.
        // With a.x = 10, ix = -3 and width 8, x runs from 13 to 20 and reads columns 0 to 7. The
        // 64-bit sums keep extreme offsets from overflowing, and an empty range simply runs no
        // loop.
        x0 = static_cast<int>(std::max<int64_t>(x0, int64_t(a.x) - ix));
        x1 = static_cast<int>(std::min<int64_t>(x1, int64_t(a.x) - ix + src->width));
        y0 = static_cast<int>(std::max<int64_t>(y0, int64_t(a.y) - iy));
        y1 = static_cast<int>(std::min<int64_t>(y1, int64_t(a.y) - iy + src->height));
      }
      for (int y = y0; y < y1; ++y) {
        uint8_t* row = bm->Row(y);
        const uint8_t* from = useSrc ? src->Row(iy + (y - a.y)) : nullptr;
        for (int x = x0; x < x1; ++x) {
          uint32_t s = 0;
          if (useSrc) {
            const uint32_t v = RowGet(from, src->bpp, ix + (x - a.x));
            s = !table.empty() ? table[v] : direct ? v : convert(v);
          }
          uint32_t p = solidValue;
          if (usePat && !solid) {
            bool transparent = false;
            p = BrushValueAt(dst, *bm, *brush, x, y, &transparent);
            // A gap in the pattern leaves the target pixel untouched, whatever the source holds
            // there.
            if (transparent) continue;
          }
          // The mask drops bits that an inverting code sets above the target's depth.
          RowSet(row, bm->bpp, x, Rop3(code, p, s, RowGet(row, bm->bpp, x)) & mask);
        }
      }
    }
    return;
  }
  for (const RECT& c : area)
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x) {
        uint32_t s = 0;
        if (useSrc) {
          // Samples at the pixel's centre and takes the nearest source pixel, without blending.
          // Two source columns stretched over four targets give tx = 0.125, 0.375, 0.625, 0.875
          // and so columns 0, 0, 1, 1. If the destination is mirrored (a.x = 4, dw = -4), target 0
          // gives tx = 0.875 and reads column 1 first.
          double tx = (x + 0.5 - a.x) / dw, ty = (y + 0.5 - a.y) / dh;
          double fx = std::floor(sx + tx * sw), fy = std::floor(sy + ty * sh);
          // Target pixels that map outside the source keep their old value. Testing before the
          // casts matters, since fx and fy may lie outside the range of int.
          if (!(fx >= 0 && fy >= 0 && fx < src->width && fy < src->height)) continue;
          s = convert(src->Get(static_cast<int>(fx), static_cast<int>(fy)));
        }
        bool transparent = false;
        uint32_t p = usePat ? BrushValueAt(dst, *bm, *brush, x, y, &transparent) : 0;
        if (transparent) continue;
        bm->Set(x, y, Rop3(code, p, s, bm->Get(x, y)) & mask);
      }
}

namespace {

// A view of caller-owned DIB memory as a bitmap.  Returns false for formats
// not supported here.
bool DibView(Dc* dc, const BITMAPINFO* info, const void* bits, UINT usage, Bitmap& out, LONG heightOverride = 0) {
  if (!info || !bits) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The size check turns away the older, shorter core header, whose fields are laid out
  // differently.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32)) return false;
  // These limits keep the stride computation within int, and the height must be checked before
  // std::abs below, which cannot represent the negation of the lowest LONG.
  if (h.biWidth > 32768 || h.biHeight < -32768 || h.biHeight > 32768) return false;
  out.width = h.biWidth;
  out.height = heightOverride ? heightOverride : std::abs(h.biHeight);
  out.bpp = bpp;
  // DIB rows are padded to four bytes: 5 pixels at 24 bpp are 120 bits, which makes a stride of
  // 16.
  out.stride = ((out.width * bpp + 31) / 32) * 4;
  out.bottomUp = h.biHeight > 0;
  out.dib = true;
  // The view borrows the caller's pixels without copying them, so it must not outlive that memory.
  out.bits = static_cast<uint8_t*>(const_cast<void*>(bits));
  out.colors.clear();
  if (bpp <= 8) {
    // A zero biClrUsed means a full table, and larger counts are cut to what the depth can index.
    // The view may therefore hold fewer than 1 << bpp colours.
    size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 1u << bpp) : (1u << bpp);
    // The table follows the header at its stated size, so longer header versions work too.
    const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    for (size_t i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD idx;
        std::memcpy(&idx, table + i * 2, 2);
        RGBQUAD q{0, 0, 0, 0};
        // With DIB_PAL_COLORS the table holds 16-bit indexes into the DC's palette. Without a
        // palette, or with an index past its end, the entry stays black.
        if (dc && dc->st.palette && idx < dc->st.palette->entries.size()) {
          const PALETTEENTRY& e = dc->st.palette->entries[idx];
          q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
        out.colors.push_back(q);
      } else {
        RGBQUAD q;
        std::memcpy(&q, table + i * 4, 4);
        out.colors.push_back(q);
      }
    }
  }
  return true;
}

// Adds a drawing call to the DC's recording, if one is running. The source is noted by its
// resourceId and not by its pixels; 0 is written when there is no source.
void RecordBlit(Dc& dc, const char* op, std::vector<LONG> args, DWORD rop, const Bitmap* src) {
  if (!Recording(dc)) return;
  Call c;
  c.op = op;
  c.args = std::move(args);
  c.rop = rop;
  c.sourceId = src ? src->resourceId : 0;
  Record(dc, std::move(c));
}

// Only a memory DC passes on the depth of its selected bitmap; any other DC, or none, gives 32
// bpp. A target of 8 bpp or less also hands over its colour table, so indexes keep their meaning
// between the two. The result is null if the allocation fails.
std::shared_ptr<Bitmap> CompatibleBitmap(Dc* dc, int w, int h) {
  Bitmap* like = dc ? dc->Target() : nullptr;
  int bpp = (dc && dc->memory && like) ? like->bpp : 32;
  auto bm = NewBitmap(w, h, bpp, false, false);
  if (bm && bpp <= 8 && like) bm->colors = like->colors;
  return bm;
}

// Copies DIB rows (bottom-up numbering from `start`) into a bitmap.
int WriteDibRows(Dc* dc, Bitmap& bm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  Bitmap view;
  if (!DibView(dc, info, bits, usage, view)) return 0;
  bool bottomUp = info->bmiHeader.biHeight > 0;
  int total = view.height;
  if (start >= static_cast<UINT>(total)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(total) - start);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int fromStart = static_cast<int>(start + i);
    // Row i of the given memory; its top-down row in the whole picture.
    int y = bottomUp ? total - 1 - fromStart : fromStart;
    // Rows below the bitmap's end are skipped and not counted, but the loop goes on, because in a
    // bottom-up picture the later rows lie higher and may still fit.
    if (y >= bm.height) continue;
    // The caller's memory begins with row `start`, so the offset uses i alone.
    const uint8_t* row = view.bits + static_cast<size_t>(i) * view.stride;
    // A one-row, top-down copy of the view lets Get read this row at y = 0 whatever the order of
    // the picture.
    Bitmap one = view;
    one.bits = const_cast<uint8_t*>(row);
    one.height = 1;
    one.bottomUp = false;
    for (int x = 0; x < std::min(bm.width, view.width); ++x) {
      uint32_t v = one.Get(x, 0);
      bm.Set(x, y, (bm.bpp == view.bpp && bm.bpp >= 24) ? v : bm.ValueOf(view.ColorOf(v)));
    }
    ++done;
  }
  return done;
}

}  // namespace

// Makes DibView, which is local to this file, available to the rest of the library.
bool DibViewOf(Dc* dc, const BITMAPINFO* info, const void* bits, UINT usage, Bitmap& out) {
  return DibView(dc, info, bits, usage, out);
}

// Draws the source, mapped onto the parallelogram with corners a, b and c, into a new 32 bpp
// bitmap the size of its bounding box. Pixel (0, 0) of the result belongs at box->left, box->top,
// so callers subtract that corner when reading. `inside` lists the rectangles that are covered; on
// a null return it is empty.
std::shared_ptr<Bitmap> MapParallelogram(const Bitmap& src, const RECT& srcRect, const double a[2], const double b[2],
                                         const double c[2], const Bitmap* mask, POINT maskAt, RECT* box,
                                         std::vector<RECT>* inside) {
  inside->clear();
  if (!ParallelogramBox(srcRect, a, b, c, box)) return nullptr;
  auto out = NewBitmap(std::max<int>(box->right - box->left, 1), std::max<int>(box->bottom - box->top, 1), 32, false,
                       false);
  if (!out) return nullptr;
  MapParallelogramInto(*out, src, srcRect, a, b, c, mask, maskAt, *box, inside);
  return out;
}

}  // namespace vx::gdi

using namespace vx::gdi;

// Like the other entry points here, this takes GDI_LOCK before it touches any object.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  GDI_LOCK;
  if (planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero size yields a 1 by 1 monochrome bitmap and not an error.
  if (width == 0 || height == 0) {
    width = height = 1;
    bpp = 1;
  }
  if (bpp == 16) bpp = 32;
  auto bm = NewBitmap(width, height, static_cast<int>(bpp), false, false);
  if (!bm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bits) {
    // The caller's rows are padded to two bytes, which can differ from the bitmap's stride, so
    // rows are copied one by one. Three pixels at 24 bpp take 10 bytes here, against 12 with
    // four-byte padding.
    size_t in = static_cast<size_t>(((width * static_cast<int>(bpp) + 15) / 16) * 2);
    for (int y = 0; y < height; ++y)
      std::memcpy(bm->Row(y), static_cast<const uint8_t*>(bits) + y * in, std::min<size_t>(in, bm->stride));
  }
  return static_cast<HBITMAP>(AddObject(bm));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC h, int width, int height) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return nullptr;
  if (width == 0 || height == 0) return static_cast<HBITMAP>(AddObject(NewBitmap(1, 1, 1, false, false)));
  auto bm = CompatibleBitmap(dc.get(), width, height);
  return bm ? static_cast<HBITMAP>(AddObject(bm)) : nullptr;
}

HBITMAP WINAPI CreateDIBSection(HDC h, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  GDI_LOCK;
  // Cleared first, so that a failed call leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  auto dc = FindDc(h);
  Bitmap view;
  static const uint8_t dummy = 0;
  // DibView is used only to check the header and read the colour table. It refuses null bits, so
  // it gets the address of a dummy byte that is not read.
  if (!DibView(dc.get(), info, &dummy, usage, view)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bm = NewBitmap(view.width, view.height, view.bpp, true, view.bottomUp);
  if (!bm) return nullptr;
  if (view.bpp <= 8) {
    bm->colors = view.colors;
    // Fills a short table up with black, so that each index the depth allows has a colour.
    bm->colors.resize(1u << view.bpp, RGBQUAD{0, 0, 0, 0});
  }
  // The caller draws straight into the bitmap's own storage, so this pointer is good only while
  // the bitmap exists.
  if (bits) *bits = bm->bits;
  return static_cast<HBITMAP>(AddObject(bm));
}

HBITMAP WINAPI CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage) {
  GDI_LOCK;
  auto dc = FindDc(h);
  // The range check must precede std::abs, as in DibView.
  if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight < -32768 ||
      header->biHeight > 32768)
    return nullptr;
  auto bm = CompatibleBitmap(dc.get(), header->biWidth, std::abs(header->biHeight));
  if (!bm) return nullptr;
  // `header` sets the size of the new bitmap while `info` describes the pixel data, and the two
  // heights may differ. The bitmap is returned even if no row could be copied.
  if ((init & CBM_INIT) && bits && info && info->bmiHeader.biHeight >= -32768 && info->bmiHeader.biHeight <= 32768)
    WriteDibRows(dc.get(), *bm, 0, static_cast<UINT>(std::abs(info->bmiHeader.biHeight)), bits, info, usage);
  return static_cast<HBITMAP>(AddObject(bm));
}

LONG WINAPI GetBitmapBits(HBITMAP h, LONG size, LPVOID out) {
  GDI_LOCK;
  auto bm = FindAs<Bitmap>(h);
  if (!bm) return 0;
  LONG rowBytes = ((bm->width * bm->bpp + 15) / 16) * 2;
  LONG total = rowBytes * bm->height;
  // A null buffer asks for the size needed.
  if (!out) return total;
  LONG done = 0;
  for (int y = 0; y < bm->height && done < size; ++y) {
    // The last row may be copied in part: with 4-byte rows and size 10 the copies are 4, 4 and 2
    // bytes.
    LONG n = std::min(rowBytes, size - done);
    std::memcpy(static_cast<uint8_t*>(out) + done, bm->Row(y), static_cast<size_t>(n));
    done += n;
  }
  return done;
}

LONG WINAPI SetBitmapBits(HBITMAP h, DWORD size, const void* bits) {
  GDI_LOCK;
  auto bm = FindAs<Bitmap>(h);
  if (!bm || !bits) return 0;
  // Uses the same two-byte row padding as GetBitmapBits, so data read by one can be given back to
  // the other.
  LONG rowBytes = ((bm->width * bm->bpp + 15) / 16) * 2;
  LONG done = 0;
  for (int y = 0; y < bm->height && done < static_cast<LONG>(size); ++y) {
    LONG n = std::min(rowBytes, static_cast<LONG>(size) - done);
    std::memcpy(bm->Row(y), static_cast<const uint8_t*>(bits) + done, static_cast<size_t>(n));
    done += n;
  }
  return done;
}

int WINAPI GetDIBits(HDC h, HBITMAP hb, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  GDI_LOCK;
  auto bm = FindAs<Bitmap>(hb);
  if (!bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  (void)h;
  (void)usage;
  BITMAPINFOHEADER& hd = info->bmiHeader;
  // A zero bit count asks for the bitmap's own format: only the header is filled in, and neither
  // colours nor pixels are written.
  if (hd.biBitCount == 0) {
    hd.biWidth = bm->width;
    hd.biHeight = bm->height;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<WORD>(bm->bpp);
    hd.biCompression = BI_RGB;
    hd.biSizeImage = static_cast<DWORD>(((bm->width * bm->bpp + 31) / 32) * 4 * bm->height);
    hd.biClrUsed = 0;
    return bm->height;
  }
  int bpp = hd.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  // This one-row DIB serves as the converter: its bits are pointed at each row of the caller's
  // buffer in turn, and Set and ValueOf then write in the requested format.
  auto out = NewBitmap(bm->width, 1, bpp, true, false);
  if (!out) return 0;
  if (bpp <= 8 && bm->bpp == bpp) out->colors = bm->colors;
  // The whole colour table is written, even when `bits` is null, so the caller must leave room
  // after the header for all its entries.
  if (bpp <= 8) std::memcpy(info->bmiColors, out->colors.data(), out->colors.size() * sizeof(RGBQUAD));
  int stride = out->stride;
  // The sign of the caller's height chooses the row order, and it has to be read before the header
  // is overwritten below.
  bool topDown = hd.biHeight < 0;
  hd.biWidth = bm->width;
  hd.biHeight = topDown ? -bm->height : bm->height;
  hd.biPlanes = 1;
  hd.biCompression = BI_RGB;
  hd.biSizeImage = static_cast<DWORD>(stride * bm->height);
  if (!bits) return bm->height;
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int row = static_cast<int>(start + i);
    if (row >= bm->height) break;
    // In bottom-up order row 0 is the picture's last: for a height of 10, start 0 reads y = 9.
    int y = topDown ? row : bm->height - 1 - row;
    out->bits = static_cast<uint8_t*>(bits) + static_cast<size_t>(i) * stride;
    // Clears the padding at the row's end, which the pixel loop does not reach.
    std::memset(out->bits, 0, static_cast<size_t>(stride));
    for (int x = 0; x < bm->width; ++x) {
      uint32_t v = bm->Get(x, y);
      bool same = (bm->bpp == bpp && bpp <= 8) || (bm->bpp >= 24 && bpp >= 24);
      out->Set(x, 0, same ? v : out->ValueOf(bm->ColorOf(v)));
    }
    ++done;
  }
  // Points the converter back at its own storage, so it no longer refers to the caller's buffer.
  out->bits = out->storage.data();
  return done;
}

int WINAPI SetDIBits(HDC h, HBITMAP hb, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  GDI_LOCK;
  auto bm = FindAs<Bitmap>(hb);
  if (!bm) return 0;
  // The DC may be missing; it serves only to look up palette colours. The temporary pointer from
  // FindDc lives until the call returns.
  return WriteDibRows(FindDc(h).get(), *bm, start, lines, bits, info, usage);
}

int WINAPI SetDIBitsToDevice(HDC h, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                             UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !info) return 0;
  LONG biHeight = info->bmiHeader.biHeight;
  if (biHeight < -32768 || biHeight > 32768) return 0;
  if (dc->printer) {
    // The whole picture's rows are given at once on a printer.
    Bitmap view;
    if (startScan != 0 || !DibView(dc.get(), info, bits, usage, view)) return 0;
    // Turns a bottom-up ySrc into a top-down row: in a picture of 100 rows, ySrc 10 and height 20
    // start at row 70.
    LONG top = view.bottomUp ? static_cast<LONG>(view.height) - ySrc - static_cast<LONG>(height) : ySrc;
    LONG w = static_cast<LONG>(std::min<DWORD>(width, 32768)), hh = static_cast<LONG>(std::min<DWORD>(height, 32768));
    bool ok = PrinterBlit(*dc, RECT{xDest, yDest, Add(xDest, w), Add(yDest, hh)}, &view, RECT{xSrc, top, xSrc + w, top + hh},
                          SRCCOPY);
    return ok ? static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(view.height))) : 0;
  }
  int total = std::abs(biHeight);
  // The rows given are first placed in a bitmap of the whole picture's size, so a band can be
  // drawn with coordinates that refer to the full picture. Sizes below 1 are raised for the
  // allocation only; WriteDibRows then rejects the header and the call returns 0.
  auto full = NewBitmap(std::max<LONG>(1, info->bmiHeader.biWidth), std::max(1, total), 32, true, false);
  if (!full) return 0;
  int done = WriteDibRows(dc.get(), *full, startScan, lines, bits, info, usage);
  if (done == 0) return 0;
  bool bottomUp = biHeight > 0;
  // Source rectangle in top-down rows of the whole picture.
  int64_t top = bottomUp ? int64_t(total) - ySrc - int64_t(height) : int64_t(ySrc);
  // Only rows that were given are drawn.
  int64_t givenTop = bottomUp ? int64_t(total) - startScan - done : int64_t(startScan);
  int64_t givenBottom = givenTop + done;
  // Intersects the rows asked for with the rows given. For a bottom-up picture of 100 rows with
  // startScan 20 and 10 rows copied, rows 70 to 79 are given. A request for rows 60 to 89 then
  // draws just those, 10 rows below yDest.
  int64_t t0 = std::max(top, givenTop), t1 = std::min(top + int64_t(height), givenBottom);
  if (t1 > t0) {
    POINT a = ToDevice(*dc, xDest, Add(yDest, static_cast<LONG>(t0 - top)));
    POINT b = ToDevice(*dc, Add(xDest, static_cast<LONG>(std::min<DWORD>(width, INT32_MAX))),
                       Add(yDest, static_cast<LONG>(std::min<int64_t>(t1 - top, INT32_MAX))));
    full->bottomUp = false;
    BlitBitmap(*dc, a, b, full.get(), nullptr, xSrc, static_cast<double>(t0), width, static_cast<double>(t1 - t0),
               SRCCOPY);
  }
  RecordBlit(*dc, "SetDIBitsToDevice",
             {xDest, yDest, static_cast<LONG>(width), static_cast<LONG>(height), xSrc, ySrc,
              static_cast<LONG>(startScan), static_cast<LONG>(lines)},
             SRCCOPY, nullptr);
  return done;
}

int WINAPI StretchDIBits(HDC h, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return 0;
  Bitmap view;
  if (!DibView(dc.get(), info, bits, usage, view)) return 0;
  // DIB source rectangles count rows from the bottom of bottom-up pictures.
  double sy = view.bottomUp ? double(view.height) - ySrc - hSrc : ySrc;
  if (dc->printer) {
    LONG top = static_cast<LONG>(sy);
    bool ok = PrinterBlit(*dc, RECT{xDest, yDest, Add(xDest, wDest), Add(yDest, hDest)}, &view,
                          RECT{xSrc, top, Add(xSrc, wSrc), Add(top, hSrc)}, rop);
    return ok ? std::abs(hSrc) : 0;
  }
  // Both corners are mapped separately, so a negative extent or a flipped axis puts b left of or
  // above a, which BlitBitmap reads as mirroring.
  POINT a = ToDevice(*dc, xDest, yDest), b = ToDevice(*dc, Add(xDest, wDest), Add(yDest, hDest));
  BlitBitmap(*dc, a, b, &view, nullptr, xSrc, sy, wSrc, hSrc, rop);
  RecordBlit(*dc, "StretchDIBits", {xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc}, rop, nullptr);
  // Reports the rows requested, even when clipping hid some of them.
  return std::abs(hSrc);
}

BOOL WINAPI StretchBlt(HDC hd, int x, int y, int w, int h, HDC hs, int xs, int ys, int ws, int hsrc, DWORD rop) {
  GDI_LOCK;
  auto dst = FindDc(hd);
  if (!dst) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  std::shared_ptr<Dc> src;
  // The source DC is looked up only when the operation reads it, so PATCOPY or BLACKNESS work with
  // a null source handle.
  if (UsesSource(code)) {
    src = FindDc(hs);
    if (!src || !src->Target()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // A printer gets the destination in logical units but the source in device pixels of its DC.
  if (dst->printer) {
    RECT sr{};
    if (src) {
      POINT sa = ToDevice(*src, xs, ys), sb = ToDevice(*src, Add(xs, ws), Add(ys, hsrc));
      sr = RECT{sa.x, sa.y, sb.x, sb.y};
    }
    return PrinterBlit(*dst, RECT{x, y, Add(x, w), Add(y, h)}, src ? src->Target() : nullptr, sr, rop) ? TRUE : FALSE;
  }
  POINT a = ToDevice(*dst, x, y), b = ToDevice(*dst, Add(x, w), Add(y, h));
  if (src) {
    POINT sa = ToDevice(*src, xs, ys), sb = ToDevice(*src, Add(xs, ws), Add(ys, hsrc));
    // The source extent is the difference of two mapped corners, so it is in pixels and may be
    // negative.
    BlitBitmap(*dst, a, b, src->Target(), src.get(), sa.x, sa.y, sb.x - sa.x, sb.y - sa.y, rop);
  } else {
    BlitBitmap(*dst, a, b, nullptr, nullptr, 0, 0, 0, 0, rop);
  }
  RecordBlit(*dst, "StretchBlt", {x, y, w, h, xs, ys, ws, hsrc}, rop, src ? src->Target() : nullptr);
  return TRUE;
}

BOOL WINAPI BitBlt(HDC hd, int x, int y, int w, int h, HDC hs, int xs, int ys, DWORD rop) {
  GDI_LOCK;
  auto dst = FindDc(hd);
  if (!dst) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  std::shared_ptr<Dc> src;
  if (UsesSource(code)) {
    src = FindDc(hs);
    if (!src || !src->Target()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  if (dst->printer) {
    RECT sr{};
    if (src) {
      POINT sa = ToDevice(*src, xs, ys), sb = ToDevice(*src, Add(xs, w), Add(ys, h));
      sr = RECT{sa.x, sa.y, sb.x, sb.y};
    }
    return PrinterBlit(*dst, RECT{x, y, Add(x, w), Add(y, h)}, src ? src->Target() : nullptr, sr, rop) ? TRUE : FALSE;
  }
  POINT a = ToDevice(*dst, x, y), b = ToDevice(*dst, Add(x, w), Add(y, h));
  if (src) {
    // The source extent is w by h in the source DC's own units. If the two DCs map units
    // differently, the pixel sizes differ and BlitBitmap scales.
    POINT sa = ToDevice(*src, xs, ys), sb = ToDevice(*src, Add(xs, w), Add(ys, h));
    BlitBitmap(*dst, a, b, src->Target(), src.get(), sa.x, sa.y, sb.x - sa.x, sb.y - sa.y, rop);
  } else {
    BlitBitmap(*dst, a, b, nullptr, nullptr, 0, 0, 0, 0, rop);
  }
  RecordBlit(*dst, "BitBlt", {x, y, w, h, xs, ys}, rop, src ? src->Target() : nullptr);
  return TRUE;
}

BOOL WINAPI PlgBlt(HDC hd, const POINT* points, HDC hs, int xs, int ys, int w, int h, HBITMAP hbmMask, int xMask,
                   int yMask) {
  GDI_LOCK;
  auto dst = FindDc(hd), src = FindDc(hs);
  if (!dst || !src || !src->Target() || !points) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<Bitmap> mask;
  if (hbmMask) {
    mask = FindAs<Bitmap>(hbmMask);
    // A mask must be monochrome; without one, a null mask is passed on.
    if (!mask || mask->bpp != 1) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  POINT sa = ToDevice(*src, xs, ys), sb = ToDevice(*src, Add(xs, w), Add(ys, h));
  const RECT sr{sa.x, sa.y, sb.x, sb.y};
  if (dst->printer) return PrinterPlgBlt(*dst, points, *src->Target(), sr, mask.get(), POINT{xMask, yMask}) ? TRUE : FALSE;
  Bitmap* target = dst->Target();
  if (!target) return FALSE;
  double corner[3][2];
  // Only three corners are given; the fourth follows from them, as the shape is a parallelogram.
  for (int i = 0; i < 3; ++i) {
    POINT d = ToDevice(*dst, points[i].x, points[i].y);
    corner[i][0] = d.x;
    corner[i][1] = d.y;
  }
  RECT box;
  std::vector<RECT> inside;
  auto mapped = MapParallelogram(*src->Target(), sr, corner[0], corner[1], corner[2], mask.get(), POINT{xMask, yMask},
                                 &box, &inside);
  // If no image could be made nothing is drawn, yet the call is still recorded and succeeds.
  if (mapped) {
    const Clip clip = ClipOf(*dst);
    for (const RECT& r : inside)
      for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, target->height); ++y)
        for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, target->width); ++x)
          if (clip.Contains(x, y))
            target->Set(x, y, target->ValueOf(mapped->ColorOf(mapped->Get(x - box.left, y - box.top))));
  }
  RecordBlit(*dst, "PlgBlt",
             {points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y, xs, ys, w, h}, SRCCOPY,
             src->Target());
  return TRUE;
}

BOOL WINAPI PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  if (UsesSource(code)) return FALSE;
  if (dc->printer) return PrinterFillRect(*dc, RECT{x, y, Add(x, w), Add(y, hgt)}, dc->st.brush.get(), rop) ? TRUE : FALSE;
  RECT r = ToDeviceRect(*dc, RECT{x, y, Add(x, w), Add(y, hgt)});
  // With no brush selected a null one is used, so pattern operations draw nothing while DSTINVERT
  // and the like still work.
  Brush none;
  none.style = BS_NULL;
  FillDeviceRect(*dc, r, dc->st.brush ? *dc->st.brush : none, rop);
  if (Recording(*dc)) {
    Call c;
    c.op = "PatBlt";
    c.args = {x, y, w, hgt};
    c.rop = rop;
    if (dc->st.brush && dc->st.brush->style != BS_NULL) c.color = dc->st.brush->color;
    Record(*dc, std::move(c));
  }
  return TRUE;
}

COLORREF WINAPI GetPixel(HDC h, int x, int y) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !dc->Target()) return CLR_INVALID;
  POINT p = ToDevice(*dc, x, y);
  // A point outside the clip region counts as a failure, not as a colour.
  if (!ClipOf(*dc).Contains(p.x, p.y)) return CLR_INVALID;
  Bitmap* bm = dc->Target();
  return bm->ColorOf(bm->Get(p.x, p.y));
}

COLORREF WINAPI SetPixel(HDC h, int x, int y, COLORREF color) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc || !dc->Target()) return CLR_INVALID;
  POINT p = ToDevice(*dc, x, y);
  if (!ClipOf(*dc).Contains(p.x, p.y)) return CLR_INVALID;
  Bitmap* bm = dc->Target();
  uint32_t v = bm->ValueOf(ResolveColor(*dc, color));
  bm->Set(p.x, p.y, v);
  if (Recording(*dc)) {
    Call c;
    c.op = "SetPixel";
    c.args = {x, y};
    c.color = color;
    Record(*dc, std::move(c));
  }
  // Returns the colour actually stored, which can differ from the one asked for when the bitmap's
  // depth or colour table cannot hold it.
  return bm->ColorOf(v);
}
