// Bit-block transfer entries.  GDI's rectangles, clip objects and surfaces
// are never changed: every normalisation works on copies.
#include "gfx_blt.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "../pdev.h"
#include "../pdev_internal.h"
#include "gfx_brush.h"
#include "gfx/state/gfx_caps.h"
#include "gfx/marks/gfx_drawn_area.h"
#include "gfx_image.h"
#include "gfx_path.h"
#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"
#include "gfx/state/gfx_surface.h"

namespace vx::render {

namespace {

// Turns GDI's copy, blit and stretch calls into printer output: a rectangle filled with the brush,
// or an image. The Drv entries hand the call back to the engine when there is no PDEV; otherwise
// Gfx_EnterDrawing decides whether it draws (1), counts as done without drawing (2) or fails.
// Blits then run through BitBltToDevice unscaled, while copies and unmasked stretches run through
// Gfx_BltToDevice, which flips, reduces and grays the source before Gfx_WriteImage. Substitute
// pixels sit in TempSurface objects on the stack, which must stay in scope until the image is
// written.
const OEMDEV& Dm(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }

// Stores pixel `x` of a row in GDI's packed layout. One-bit pixels start at the high bit, so x =
// 10 is mask 0x20 of byte 1; of two 4-bit pixels the even one takes the high half. Wider pixels go
// low byte first. Neighbouring pixels in a shared byte are kept.
void SetBits(uint8_t* row, LONG x, uint32_t bpp, uint32_t v) {
  switch (bpp) {
    case 1: {
      const uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
      row[x / 8] = static_cast<uint8_t>(v ? row[x / 8] | m : row[x / 8] & ~m);
      break;
    }
    case 4:
      row[x / 2] = static_cast<uint8_t>((x % 2) ? (row[x / 2] & 0xF0) | (v & 0x0F) : (row[x / 2] & 0x0F) | (v << 4));
      break;
    default:
      for (uint32_t k = 0; k < bpp / 8; ++k) row[static_cast<size_t>(x) * (bpp / 8) + k] = static_cast<uint8_t>(v >> (8 * k));
  }
}

// The inverse of SetBits: both must use the same bit and byte order, or a mirrored copy would
// scramble pixels that share a byte.
uint32_t GetBits(const uint8_t* row, LONG x, uint32_t bpp) {
  switch (bpp) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x % 2) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    default: {
      uint32_t v = 0;
      for (uint32_t k = 0; k < bpp / 8; ++k) v |= uint32_t{row[static_cast<size_t>(x) * (bpp / 8) + k]} << (8 * k);
      return v;
    }
  }
}

// A top-down copy of `src` with its rows or columns mirrored.
bool MirroredCopy(SURFOBJ* src, bool vertical, bool horizontal, TempSurface& out) {
  // Mirrors the whole bitmap, not just the part to be drawn, so a caller has to mirror its source
  // origin too. Fails for a format without a known depth, a source without bits in memory, or when
  // the surface cannot be made.
  const uint32_t bpp = Gfx_BitsPerPixel(src->iBitmapFormat);
  if (!bpp || !src->pvScan0 || !out.Create(src->sizlBitmap.cx, src->sizlBitmap.cy, src->iBitmapFormat)) return false;
  const LONG w = src->sizlBitmap.cx, h = src->sizlBitmap.cy;
  for (LONG y = 0; y < h; ++y) {
    const uint8_t* in = Gfx_Row(src, vertical ? h - 1 - y : y);
    auto* o = const_cast<uint8_t*>(Gfx_Row(out.so, y));
    for (LONG x = 0; x < w; ++x) SetBits(o, x, bpp, GetBits(in, horizontal ? w - 1 - x : x, bpp));
  }
  return true;
}

// The gray print-black decision of an image.
bool ImagePrintBlack(PDEV* pdev, bool gradient) {
  // Outside gradients the decision is the general one. For gradients the model's overlay type
  // selects which job settings switch print-black off: with type 1 form creation or overlay, with
  // type 2 the overlay operations 1, 2 and 4.
  if (!gradient) return Gfx_RealizePrintBlack(pdev);
  const OEMDEV& dm = Dm(pdev);
  const int32_t overlay = Gfx_ModelCaps(pdev).overlayDlgType;
  if (overlay == 1 && (dm.bCreateForm || dm.bOverlay)) return false;
  if (overlay == 2 && (dm.nOverlay_Switch_op == 1 || dm.nOverlay_Switch_op == 2 || dm.nOverlay_Switch_op == 4))
    return false;
  return dm.bPrintBlack && !pdev->uiDrawing;
}

// 16-, 24- and 32-bit pixels as 8-bit gray levels in a new surface of the source's size.
bool GrayCopy(PDEV* pdev, SURFOBJ* src, XLATEOBJ* xo, bool black, TempSurface& out) {
  // The copy has the size of the whole source, so a source origin stays valid for it. The
  // translation is used up here: callers must pass the result on without `xo`, or the gray levels
  // would be looked up a second time.
  if (!out.Create(src->sizlBitmap.cx, src->sizlBitmap.cy, BMF_8BPP)) return false;
  const auto conv = black ? Gfx_ConvertToGray8Black : Gfx_ConvertToGray8;
  return conv(pdev, src, src->sizlBitmap, POINTL{0, 0}, xo, out.so) != 0;
}

// Orders the edges and reports which pairs were swapped. Left 100 and right 20 become 20 and 100
// with flipX set; equal edges are an empty rectangle, not a flip.
RECTL Normalised(const RECTL& r, bool* flipX, bool* flipY) {
  RECTL n = r;
  *flipX = n.left > n.right;
  *flipY = n.top > n.bottom;
  if (*flipX) std::swap(n.left, n.right);
  if (*flipY) std::swap(n.top, n.bottom);
  return n;
}

// Writes the rounded colour into the brush object itself, unlike the source, which is replaced by
// a substitute. Accepts a null PDEV because the entries call it before testing for one.
void RoundOff(PDEV* pdev, BRUSHOBJ* bo) {
  if (pdev && bo && Gfx_RoundOffEnabled(pdev)) Gfx_RoundOffBrushColor(bo, Dm(pdev).nRoundOffCol_ThresholdVal);
}

// The distance between the strongest and the weakest channel decides. With a threshold of 8,
// 0x808488 has channels 136, 132 and 128, a spread of 8, and still counts as near gray.
bool NearGray(uint32_t c, uint32_t t) {
  const uint8_t r = static_cast<uint8_t>(c), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c >> 16);
  return static_cast<uint32_t>(std::max({r, g, b}) - std::min({r, g, b})) <= t;
}

// Near-gray sources sent as gray: a substituted colour table for indexed
// sources, gray indices for direct ones.  GDI's surface and translation
// stay as they are; the substitutes live as long as this object.
struct SourceRoundOff {
  SURFOBJ* src;
  XLATEOBJ* xo;
  XLATEOBJ table{};
  std::vector<ULONG> colours;
  TempSurface gray;

  // Starts with the caller's source and translation and swaps them only when the whole source
  // qualifies; one coloured entry or pixel leaves both untouched. Afterwards `xo` may point at
  // this object's own `table` and `src` at its own `gray`, so use the object in place and do not
  // copy it.
  SourceRoundOff(PDEV* pdev, SURFOBJ* s, XLATEOBJ* x) : src(s), xo(x) {
    if (!pdev || !s || !s->pvScan0 || !Gfx_RoundOffEnabled(pdev)) return;
    const uint32_t t = Dm(pdev).nRoundOffCol_ThresholdVal;
    const uint32_t bpp = Gfx_BitsPerPixel(s->iBitmapFormat);
    if (bpp >= 1 && bpp <= 8) {
      if (!x || x->flXlate != XO_TABLE || !x->pulXlate || !x->cEntries) return;
      for (ULONG i = 0; i < x->cEntries; ++i)
        if (!NearGray(x->pulXlate[i], t)) return;
      for (ULONG i = 0; i < x->cEntries; ++i) colours.push_back(Gfx_RoundOffColor(x->pulXlate[i], t));
      UseTable(x->cEntries);
      return;
    }
    // Depths other than 1 to 8, 24 and 32 bits, such as 16, are left as they are. The first pass
    // only tests the pixels, so no surface is created for an image that turns out to hold colour.
    if ((bpp != 24 && bpp != 32) || !x) return;
    const LONG w = s->sizlBitmap.cx, h = s->sizlBitmap.cy;
    for (LONG y = 0; y < h; ++y) {
      const uint8_t* row = Gfx_Row(s, y);
      for (LONG i = 0; i < w; ++i) {
        const uint8_t* px = row + static_cast<size_t>(i) * (bpp / 8);
        const uint8_t hi = std::max({px[0], px[1], px[2]}), lo = std::min({px[0], px[1], px[2]});
        if (static_cast<uint32_t>(hi - lo) > t) return;
      }
    }
    if (!gray.Create(w, h, BMF_8BPP)) return;
    for (LONG y = 0; y < h; ++y) {
      const uint8_t* row = Gfx_Row(s, y);
      auto* out = const_cast<uint8_t*>(Gfx_Row(gray.so, y));
      for (LONG i = 0; i < w; ++i) {
        const uint8_t* px = row + static_cast<size_t>(i) * (bpp / 8);
        out[i] = static_cast<uint8_t>((30u * px[0] + 59u * px[1] + 11u * px[2]) / 100u);
      }
    }
    // Index i stands for the gray level i, so 128 becomes 0x808080. `src` is replaced last, after
    // its table is in place, so an early return never leaves a new surface paired with the old
    // translation.
    for (ULONG i = 0; i < 256; ++i) colours.push_back(i * 0x010101u);
    UseTable(256);
    src = gray.so;
  }

  // `colours` must be completely filled before this call: the table keeps a raw pointer into the
  // vector, and a later push_back could move its storage.
  void UseTable(ULONG n) {
    table.flXlate = XO_TABLE;
    table.cEntries = n;
    table.pulXlate = colours.data();
    xo = &table;
  }
};

// The presentation program's white page background, dropped at the page's first drawing call.
bool PresentationBackground(PDEV* pdev, BRUSHOBJ* bo, ROP4 rop4) {
  // Compares the host's name without regard to ASCII case, and the terminator at index 12 must
  // match too, so a longer name with the same beginning is refused.
  const OEMDEV& dm = Dm(pdev);
  static const char16_t kName[] = u"POWERPNT.EXE";
  for (size_t i = 0; i < 15; ++i) {
    const char16_t a = dm.szHostExeName[i], b = i < 12 ? kName[i] : u'\0';
    const char16_t fa = (a >= u'a' && a <= u'z') ? static_cast<char16_t>(a - 32) : a;
    if (fa != b) return false;
    if (!a) break;
  }
  // 0xFFFFFFFF marks a brush without a solid colour, which cannot be recognised as white here.
  if (dm.dwHostMajorVersion == 12 || !dm.bPPTRmvWhiteBkg || !bo || bo->iSolidColor == 0xFFFFFFFF) return false;
  const uint8_t rop3 = static_cast<uint8_t>(rop4);
  // Three ways to fill with white: copying a white brush (0xF0), copying the inverse of a black
  // one (0x0F), and the operation that sets the target to white whatever the brush (0xFF).
  return (rop3 == 0xF0 && bo->iSolidColor == 0xFFFFFF) || (rop3 == 0x0F && bo->iSolidColor == 0) || rop3 == 0xFF;
}

}  // namespace

// Bits 2, 3, 6 and 7 of a ROP3 code give the result where the source is 1, bits 0, 1, 4 and 5
// where it is 0. If the two groups agree, the source has no influence. 0xCC leaves 0x33, so it
// uses the source; 0xF0 leaves 0, so it does not.
bool Gfx_RopUsesSource(uint8_t rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }

// Works on rows in memory order and keeps the stride, taken without its sign, so `bits` must point
// at the lowest address even for a bottom-up bitmap. Bytes past the last pixel of a row stay zero.
// Null bits and empty sizes also give an empty result.
std::vector<uint8_t> Gfx_MirrorBits(const uint8_t* bits, LONG width, LONG height, ULONG format, LONG stride,
                                    uint32_t flags, uint32_t* paddingBits) {
  const uint32_t bpp = Gfx_BitsPerPixel(format);
  if (paddingBits) *paddingBits = 0;
  if (!bpp || !bits || width <= 0 || height <= 0) return {};
  const size_t s = static_cast<size_t>(std::abs(stride));
  std::vector<uint8_t> out(s * static_cast<size_t>(height), 0);
  for (LONG y = 0; y < height; ++y) {
    const LONG from = (flags & 1) ? height - 1 - y : y;
    const uint8_t* in = bits + static_cast<size_t>(from) * s;
    uint8_t* o = out.data() + static_cast<size_t>(y) * s;
    for (LONG x = 0; x < width; ++x) SetBits(o, x, bpp, GetBits(in, (flags & 2) ? width - 1 - x : x, bpp));
  }
  return out;
}

// Sends `size` source pixels starting at `from` into the rectangle `destIn`. The graphics state is
// written first and the source is then replaced step by step: flipped, reduced, made gray.
// Whenever a step replaces `s`, the origin `at` and size `sz` must be brought along so that they
// describe the new surface.
int Gfx_BltToDevice(PDEV* pdev, CLIPOBJ* clip, SURFOBJ* src, SIZEL size, POINTL from, const RECTL& destIn,
                    XLATEOBJ* xo, COLORADJUSTMENT* ca, POINTL* htOrg, BRUSHOBJ* bo, ROP4 rop4, bool skipClip,
                    bool gradient) {
  if (!src) return 0;
  const bool black = ImagePrintBlack(pdev, gradient);
  if (!skipClip) Gfx_SetClipForDrawing(pdev, clip);
  Gfx_SetBrush(pdev, bo, 0);
  XL_SetDefaultGraphicsState(pdev, static_cast<uint8_t>(rop4));
  Gfx_SetLineAttributes(pdev, nullptr, nullptr, nullptr, 0);
  XL_SetFillMode(pdev, 0);
  bool flipX, flipY;
  const RECTL dest = Normalised(destIn, &flipX, &flipY);
  LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  SURFOBJ* s = src;
  POINTL at = from;
  SIZEL sz = size;
  TempSurface flipped, reduced, gray;
  // A destination given bottom to top draws the source upside down.
  if (flipY) {
    // Only the needed part is copied and then mirrored, which lets the origin become 0, 0 instead
    // of being recomputed for the mirrored bitmap.
    TempSurface region;
    if (!region.Create(sz.cx, sz.cy, s->iBitmapFormat)) return 0;
    RECTL r{0, 0, sz.cx, sz.cy};
    POINTL p = at;
    if (!EngCopyBits(region.so, s, nullptr, nullptr, &r, &p)) return 0;
    if (!MirroredCopy(region.so, true, false, flipped)) return 0;
    s = flipped.so;
    at = POINTL{0, 0};
  }
  // Shrinking: GDI reduces the source first, so fewer pixels are sent.
  LONG tw = dw, th = dh;
  // Areas are compared in 64 bits, since large page images would overflow a LONG. The test is on
  // area, not on each side: 100 x 50 pixels going to 200 x 20 are reduced too (4000 < 5000),
  // although the width grows.
  bool reduce = int64_t{dw} * dh < int64_t{sz.cx} * sz.cy && !flipX && !flipY;
  if (Dm(pdev).nCompressMode == 5 && Gfx_ImageCompressionCode(pdev) == 2) {
    LONG bw = reduce ? dw : sz.cx, bh = reduce ? dh : sz.cy;
    // For this compression setting, large images lose further pixels. A side of 2048 or more
    // halves both, so 3000 x 1500 becomes 1500 x 750; otherwise the longer side becomes 1024, so
    // 1600 x 1200 becomes 1024 x 768. Smaller images keep the size chosen above.
    if (bw >= 1024 && bh >= 1024) {
      if (bw >= 2048 || bh >= 2048) {
        bw /= 2;
        bh /= 2;
      } else if (bw >= bh) {
        // The shorter side has to be computed before the longer one is overwritten, because the
        // ratio needs the old value.
        bh = static_cast<LONG>(int64_t{bh} * 1024 / bw);
        bw = 1024;
      } else {
        bw = static_cast<LONG>(int64_t{bw} * 1024 / bh);
        bh = 1024;
      }
      tw = bw;
      th = bh;
      reduce = true;
    }
  }
  // A destination without width or height passes the area test but cannot have a surface made for
  // it, so the source then goes on unreduced.
  if (reduce && tw > 0 && th > 0) {
    if (!reduced.Create(tw, th, s->iBitmapFormat)) return 0;
    RECTL to{0, 0, tw, th}, fromRect{at.x, at.y, at.x + sz.cx, at.y + sz.cy};
    // No translation is applied here, so the reduced pixels are still in the source's format and
    // `xo` remains right for them. COLORONCOLOR drops pixels instead of mixing them, which keeps
    // palette indices meaningful.
    if (!EngStretchBlt(reduced.so, s, nullptr, nullptr, nullptr, ca, htOrg, &to, &fromRect, nullptr, COLORONCOLOR))
      return 0;
    s = reduced.so;
    at = POINTL{0, 0};
    sz = SIZEL{tw, th};
  }
  const uint32_t bpp = Gfx_BitsPerPixel(s->iBitmapFormat);
  if (Gfx_IsGrayModel(pdev) && bpp >= 16) {
    if (!GrayCopy(pdev, s, xo, black, gray)) return 0;
    s = gray.so;
  }
  // `dest` is still the full normalised rectangle; reducing changes just the number of pixels
  // sent. Gray levels go without a translation because GrayCopy has already applied it.
  return Gfx_WriteImage(pdev, clip, s, sz.cx, sz.cy, at, dest, s == gray.so ? nullptr : xo, false, gradient);
}

namespace {

// The pixels of a one-bit mask that are set, over the target rectangle, as
// rectangles (a span of each row, joined with the same span of the row above).
std::vector<RECTL> MaskSpans(SURFOBJ* mask, POINTL at, const RECTL& target) {
  // `above` and `current` hold indices into `out`, not pointers, because `out` may move while it
  // grows. Equal runs in two neighbouring rows become one rectangle two dots high, while a row
  // without that run ends the rectangle.
  std::vector<RECTL> out;
  const LONG w = target.right - target.left, h = target.bottom - target.top;
  std::vector<size_t> above, current;
  for (LONG y = 0; y < h; ++y) {
    current.clear();
    const LONG my = at.y + y;
    const bool rowInside = my >= 0 && my < mask->sizlBitmap.cy;
    const uint8_t* row = rowInside ? Gfx_Row(mask, my) : nullptr;
    LONG start = -1;
    // Runs one step past the right edge, where nothing counts as set, so a run that reaches the
    // edge is closed as well. Positions outside the mask bitmap count as clear.
    for (LONG x = 0; x <= w; ++x) {
      const LONG mx = at.x + x;
      const bool set = row && x < w && mx >= 0 && mx < mask->sizlBitmap.cx && GetBits(row, mx, 1) != 0;
      if (set && start < 0) start = x;
      if (!set && start >= 0) {
        const RECTL r{target.left + start, target.top + y, target.left + x, target.top + y + 1};
        size_t joined = out.size();
        for (size_t i : above)
          if (out[i].left == r.left && out[i].right == r.right) joined = i;
        if (joined < out.size()) {
          out[joined].bottom = r.bottom;
        } else {
          joined = out.size();
          out.push_back(r);
        }
        current.push_back(joined);
        start = -1;
      }
    }
    above.swap(current);
  }
  return out;
}

int BitBltToDevice(PDEV* pdev, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xo, RECTL* rclTarget, POINTL* ptlSrc,
                   BRUSHOBJ* bo, ROP4 rop4, bool skipClip);

}  // namespace

// The target surface, mask, mask origin and brush origin are accepted but not used.
int Gfx_BitBltToDevice(PDEV* pdev, SURFOBJ*, SURFOBJ* src, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xo, RECTL* rclTarget,
                       POINTL* ptlSrc, POINTL*, BRUSHOBJ* bo, POINTL*, ROP4 rop4) {
  return BitBltToDevice(pdev, src, clip, xo, rclTarget, ptlSrc, bo, rop4, false);
}

int Gfx_MaskedBitBltToDevice(PDEV* pdev, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xo,
                             RECTL* rclTarget, POINTL* ptlSrc, POINTL* ptlMask, BRUSHOBJ* bo, ROP4 rop4) {
  if (!mask || !rclTarget || mask->iBitmapFormat != BMF_1BPP || !mask->pvScan0 ||
      static_cast<uint8_t>(rop4 >> 8) != 0xAA)
    return Gfx_BitBltToDevice(pdev, nullptr, src, mask, clip, xo, rclTarget, ptlSrc, ptlMask, bo, nullptr, rop4);
  bool fx, fy;
  const RECTL target = Normalised(*rclTarget, &fx, &fy);
  const std::vector<RECTL> spans = MaskSpans(mask, ptlMask ? *ptlMask : POINTL{0, 0}, target);
  // No set pixel means nothing to draw, which is success; without this return an empty path would
  // be used as the clip.
  if (spans.empty()) return 1;
  // The call's clip narrowed to the mask's pixels; the next drawing call
  // writes its own clip again.
  Gfx_SetClipForDrawing(pdev, clip);
  XL_NewPath(pdev);
  for (const RECTL& r : spans) XL_RectanglePath(pdev, 0, r);
  XL_SetClipIntersect(pdev, 0);
  // Skips the clip set-up, which would otherwise replace the narrowed clip with the caller's.
  const int r = BitBltToDevice(pdev, src, clip, xo, rclTarget, ptlSrc, bo, rop4, true);
  // The cached clip no longer describes what the printer holds. These resets have to follow a
  // failed blit as well, so its result is kept and returned after them.
  Gfx_State(pdev).clipState = 0;
  Gfx_ForgetClip(pdev);
  Gfx_ForgetClipPath(pdev);
  return r;
}

namespace {

int BitBltToDevice(PDEV* pdev, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xo, RECTL* rclTarget, POINTL* ptlSrc,
                   BRUSHOBJ* bo, ROP4 rop4, bool skipClip) {
  if (!skipClip) Gfx_SetClipForDrawing(pdev, clip);
  const uint8_t rop3 = static_cast<uint8_t>(rop4);
  // An operation that ignores the source becomes a brush-filled rectangle; otherwise the source is
  // sent as an image of exactly the destination's size. A missing rectangle or source is reported
  // as success because there is nothing to draw.
  const bool usesSource = Gfx_RopUsesSource(rop3);
  const uint32_t flags = (!usesSource && rclTarget && Gfx_RealizePrintBlack(pdev)) ? kGfxPrintBlack : 0;
  Brush_IsPrintable(bo);  // has GDI realize a pattern brush before it is set
  Gfx_SetBrush(pdev, bo, flags);
  XL_SetDefaultGraphicsState(pdev, rop3);
  XL_SetFillMode(pdev, 0);
  if (!usesSource) {
    if (!rclTarget) return 1;
    Gfx_SetLineAttributes(pdev, nullptr, nullptr, nullptr, 0);
    bool fx, fy;
    const RECTL target = Normalised(*rclTarget, &fx, &fy);
    XL_Rectangle(pdev, 0, target);
    if (XL_CountsAsMark(pdev)) Gfx_RecordDrawnArea(pdev, DrawnAreaKind::kBlit, target, clip);
    return 1;
  }
  if (!src || !rclTarget) return 1;
  bool fx, fy;
  const RECTL dest = Normalised(*rclTarget, &fx, &fy);
  const POINTL from = ptlSrc ? *ptlSrc : POINTL{0, 0};
  const LONG w = dest.right - dest.left, h = dest.bottom - dest.top;
  const uint32_t bpp = Gfx_BitsPerPixel(src->iBitmapFormat);
  if (!Gfx_IsGrayModel(pdev) || bpp <= 8) return Gfx_WriteImage(pdev, clip, src, w, h, from, dest, xo, true, false);
  TempSurface gray;
  if (!GrayCopy(pdev, src, xo, Dm(pdev).bPrintBlack && Dm(pdev).nPrintBlack == 1, gray)) return 0;
  return Gfx_WriteImage(pdev, clip, gray.so, w, h, from, dest, nullptr, true, false);
}

}  // namespace

BOOL APIENTRY DrvBitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo, RECTL* rclTrg,
                        POINTL* ptlSrc, POINTL* ptlMask, BRUSHOBJ* bo, POINTL* ptlBrush, ROP4 rop4) {
  PDEV* check = Pdev_Enter(trg);
  RoundOff(check, bo);
  if (!check) return EngBitBlt(trg, src, mask, co, xo, rclTrg, ptlSrc, ptlMask, bo, ptlBrush, rop4);
  // Read before Gfx_EnterDrawing, so that it tells of the page as it was before this call.
  const bool firstCall = check->pageDrawn == 0;
  PDEV* pdev;
  const int r = Gfx_EnterDrawing(trg, &pdev);
  if (r != 1) return r == 2;
  if (firstCall && PresentationBackground(pdev, bo, rop4)) return TRUE;
  SourceRoundOff ro(pdev, src, xo);
  // A mask that leaves the target alone where it is clear (the engine's
  // hand-over of what it drew itself) limits the blit to its set pixels.
  if (mask && static_cast<uint8_t>(rop4 >> 8) != static_cast<uint8_t>(rop4))
    return Gfx_MaskedBitBltToDevice(pdev, ro.src, mask, co, ro.xo, rclTrg, ptlSrc, ptlMask, bo, rop4) ? TRUE : FALSE;
  return Gfx_BitBltToDevice(pdev, trg, ro.src, mask, co, ro.xo, rclTrg, ptlSrc, ptlMask, bo, ptlBrush, rop4) ? TRUE
                                                                                                           : FALSE;
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xo, RECTL* rclDst, POINTL* ptlSrc) {
  Pdev_Enter(dst);
  if (src && src->iType != STYPE_BITMAP) {
    // A source that is not a bitmap has no pixels to read here, so the target is erased to white,
    // translated to the destination's colours when there is a translation.
    const ULONG white = xo ? XLATEOBJ_iXlate(xo, 0xFFFFFF) : 0xFFFFFF;
    return EngEraseSurface(dst, rclDst, white);
  }
  if (!dst || dst->iType != STYPE_DEVICE) return FALSE;
  PDEV* check = Pdev_Enter(dst);
  if (!check) return EngCopyBits(dst, src, co, xo, rclDst, ptlSrc);
  PDEV* pdev;
  const int r = Gfx_EnterDrawing(dst, &pdev);
  if (r != 1) return r == 2;
  if (!rclDst || !ptlSrc || !src) return TRUE;
  const int64_t destArea = int64_t{rclDst->right - rclDst->left} * (rclDst->bottom - rclDst->top);
  const int64_t srcArea = int64_t{src->sizlBitmap.cx} * src->sizlBitmap.cy;
  // Equal areas take the whole bitmap's size. Otherwise the copy is one to one: a 50 x 20 target
  // takes 50 x 20 pixels from `ptlSrc`, however large the bitmap is.
  const SIZEL size = destArea == srcArea ? src->sizlBitmap
                                         : SIZEL{rclDst->right - rclDst->left, rclDst->bottom - rclDst->top};
  SourceRoundOff ro(pdev, src, xo);
  return Gfx_BltToDevice(pdev, co, ro.src, size, *ptlSrc, *rclDst, ro.xo, nullptr, nullptr, nullptr, 0xCCCC, false,
                         false)
             ? TRUE
             : FALSE;
}

namespace {

// The stretch entries without a mask: mirrored destinations get a mirrored copy of the source.
BOOL Stretch(PDEV* pdev, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xo, COLORADJUSTMENT* ca, POINTL* htOrg, RECTL* rclDst,
             RECTL* rclSrc, BRUSHOBJ* bo, ROP4 rop4, bool flipSingleRows) {
  if (!src || !rclDst || !rclSrc) return FALSE;
  SourceRoundOff ro(pdev, src, xo);
  src = ro.src;
  xo = ro.xo;
  const SIZEL size{rclSrc->right - rclSrc->left, rclSrc->bottom - rclSrc->top};
  bool flipX, flipY;
  const RECTL dest = Normalised(*rclDst, &flipX, &flipY);
  // Turning a single row over gives the same row, so the copy can be saved.
  if (!flipSingleRows && size.cy <= 1) flipY = false;
  SURFOBJ* s = src;
  POINTL from{rclSrc->left, rclSrc->top};
  TempSurface mirrored;
  if (flipX || flipY) {
    if (!MirroredCopy(src, flipY, flipX, mirrored)) return FALSE;
    s = mirrored.so;
    const LONG w = src->sizlBitmap.cx, h = src->sizlBitmap.cy;
    // The origin moves with the mirrored bitmap. In a source 100 rows high, rows 10 to 29 end up
    // at rows 70 to 89, and h - bottom = 100 - 30 = 70.
    if (flipY) from.y = h - rclSrc->bottom;
    if (flipX) from.x = w - rclSrc->right;
  }
  // Passes the normalised rectangle; with the original one, Gfx_BltToDevice would turn the
  // mirrored source over again.
  return Gfx_BltToDevice(pdev, co, s, size, from, dest, xo, ca, htOrg, bo, rop4, false, false) ? TRUE : FALSE;
}

}  // namespace

BOOL APIENTRY DrvStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo,
                            COLORADJUSTMENT* ca, POINTL* htOrg, RECTL* rclDst, RECTL* rclSrc, POINTL* ptlMask,
                            ULONG mode) {
  PDEV* check = Pdev_Enter(dst);
  if (!check) return EngStretchBlt(dst, src, mask, co, xo, ca, htOrg, rclDst, rclSrc, ptlMask, mode);
  PDEV* pdev;
  const int r = Gfx_EnterDrawing(dst, &pdev);
  if (r != 1) return r == 2;
  return Stretch(pdev, src, co, xo, ca, htOrg, rclDst, rclSrc, nullptr, 0xCCCC, true);
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo,
                               COLORADJUSTMENT* ca, POINTL* htOrg, RECTL* rclDst, RECTL* rclSrc, POINTL* ptlMask,
                               ULONG mode, BRUSHOBJ* bo, ROP4 rop4) {
  PDEV* check = Pdev_Enter(dst);
  RoundOff(check, bo);
  if (!check) return EngStretchBltROP(dst, src, mask, co, xo, ca, htOrg, rclDst, rclSrc, ptlMask, mode, bo, rop4);
  PDEV* pdev;
  const int r = Gfx_EnterDrawing(dst, &pdev);
  if (r != 1) return r == 2;
  if (mask && rclDst) {
    bool fx, fy;
    const RECTL dest = Normalised(*rclDst, &fx, &fy);
    const LONG w = dest.right - dest.left, h = dest.bottom - dest.top;
    TempSurface tmp;
    // Associated without hooks, so GDI draws into the temporary itself instead of calling this
    // driver again. If the surface cannot be made or associated, the unmasked path below takes
    // over.
    if (tmp.Create(w, h, BMF_24BPP) && EngAssociateSurface(tmp.h, pdev->hdev, 0)) {
      // GDI draws into the temporary at its origin; the caller's objects stay as they are.
      RECTL shifted{rclDst->left - dest.left, rclDst->top - dest.top, rclDst->right - dest.left,
                    rclDst->bottom - dest.top};
      POINTL ht{0, 0};
      POINTL* htp = htOrg;
      if (htOrg && htOrg->x >= 0 && htOrg->y >= 0) {
        ht = POINTL{htOrg->x + pdev->bandOrigin[0], htOrg->y + pdev->bandOrigin[1]};
        htp = &ht;
      }
      const BOOL ok = EngStretchBltROP(tmp.so, src, mask, nullptr, xo, ca, htp, &shifted, rclSrc, ptlMask, HALFTONE,
                                       bo, rop4);
      // GDI has already applied the mask, brush, operation and translation, so the result is sent
      // as a plain copy with no translation.
      if (ok && !Gfx_BltToDevice(pdev, co, tmp.so, SIZEL{w, h}, POINTL{0, 0}, dest, nullptr, nullptr, nullptr,
                                 nullptr, 0xCCCC, false, false))
        return FALSE;
      return ok;
    }
  }
  return Stretch(pdev, src, co, xo, ca, htOrg, rclDst, rclSrc, bo, rop4, false);
}

}  // namespace vx::render
