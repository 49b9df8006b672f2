// The image writer.
#include "gfx_image.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../pdev.h"
#include "gfx_brush.h"
#include "gfx/state/gfx_caps.h"
#include "gfx/marks/gfx_drawn_area.h"
#include "gfx_ops.h"
#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"
#include "gfx/state/gfx_surface.h"
#include "file_damage/file_damage.h"
#include "text_blocks/text_block.h"
#include "vx/jpeg_block.h"
#include "windows.h"

namespace vx::render {

namespace {

// Sends a region of a bitmap to the device as one image. Gfx_WriteImage calls WriteImage, which
// trims the region to the source, picks a compression mode, sets colour space and cursor, and then
// hands over to WriteJpeg or WriteRasterRows. WriteJpeg writes nothing until its encoder has
// succeeded, so a failure falls back to rows under the colour space and cursor already set. The
// row path packs, tests and encodes one row at a time and joins rows of the same encoding into
// blocks. Along the way both writers note whether the pixels mark the page, in the shared
// markFlags and in the caller's ImageMarks.
const OEMDEV& Dm(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }

// How a translation treats direct colours: it leaves them alone, exchanges the first and third
// bytes, or has to be asked for each pixel.
enum class XClass { kIdentity, kSwap, kOther };

XClass ClassOf(XLATEOBJ* xo) {
  if (!xo) return XClass::kIdentity;
  // Four probes stand in for the whole translation: one per colour byte and one for the top byte,
  // which must vanish. Anything else falls to kOther and a lookup per pixel.
  const ULONG a = XLATEOBJ_iXlate(xo, 0x0000FF), b = XLATEOBJ_iXlate(xo, 0x00FF00),
              c = XLATEOBJ_iXlate(xo, 0xFF0000), d = XLATEOBJ_iXlate(xo, 0xFF000000);
  if (a == 0x0000FF && b == 0x00FF00 && c == 0xFF0000 && d == 0) return XClass::kIdentity;
  if (a == 0xFF0000 && b == 0x00FF00 && c == 0x0000FF && d == 0) return XClass::kSwap;
  return XClass::kOther;
}

// The result goes to the encoder and also indexes the minimum-size table in Gfx_ImageMode, so the
// codes and that table must change together.
int32_t SamplingCode(const PDEV* pdev) {
  switch (Dm(pdev).nJpegSamplingRate) {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
  }
}

// Must name the same settings that Gfx_ImageCompressionCode maps to 2.
bool JpegMode(const PDEV* pdev) { return Dm(pdev).nCompressMode == 4 || Dm(pdev).nCompressMode == 5; }

// A 16-, 24- or 32-bit row of `w` pixels as R, G, B bytes.
void ToRgb(const uint8_t* row, uint32_t bpp, LONG x0, LONG w, XClass cls, XLATEOBJ* xo, bool gradient,
           uint8_t* out) {
  for (LONG i = 0; i < w; ++i) {
    const LONG x = x0 + i;
    uint32_t c;
    if (bpp == 16) {
      const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
      // Without a translation the pixel is read as 5-5-5, its lowest five bits becoming the first
      // output byte and the top bit ignored. 0x001F gives F8 00 00.
      c = xo ? XLATEOBJ_iXlate(xo, v)
             : ((v & 0x1F) << 3) | (((v >> 5) & 0x1F) << 11) | (((v >> 10) & 0x1F) << 19);
    } else {
      const uint8_t* p = row + x * (bpp / 8);
      // 32-bit gradient rows are already in output order, so they skip the translation even when
      // one is given.
      if ((bpp == 32 && gradient) || cls == XClass::kIdentity) {
        c = p[0] | p[1] << 8 | p[2] << 16;
      } else if (cls == XClass::kSwap) {
        c = p[2] | p[1] << 8 | p[0] << 16;
      } else {
        uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
        // The translation gets the full 32-bit pixel, top byte included.
        if (bpp == 32) v |= static_cast<uint32_t>(p[3]) << 24;
        c = XLATEOBJ_iXlate(xo, v);
      }
    }
    out[3 * i] = static_cast<uint8_t>(c);
    out[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    out[3 * i + 2] = static_cast<uint8_t>(c >> 16);
  }
}

// Fills the work row for image row i; answers false when it cannot.
using RowSource = std::function<void(uint32_t row, uint8_t* work)>;

// Shape of the image as sent, which may differ from the source depth. The palette is borrowed and
// has to outlive the row writer; null means the pixels are levels or direct colours.
struct RasterImage {
  uint32_t width, height, outBits;
  ULONG format;       // for BeginImage
  uint8_t mapping;
  const uint8_t* palette = nullptr;  // for the white test
  size_t paletteBytes = 0;
  uint8_t colourSpace = 2;
};

// Whether the image's pixels mark the page, for the drawn-area record: tested
// until one row has marks, when the job records drawn areas.
struct ImageMarks {
  bool test = false;
  bool marked = false;
};

// SetCursor is written by the caller.  BeginImage, the rows in blocks, EndImage.
// Every buffer is made before BeginImage, so an image once begun is always ended.
int WriteRasterRows(PDEV* pdev, const RasterImage& im, const RECTL& dest, int32_t m, const RowSource& source,
                    ImageMarks& area) {
  // S is the row padded to 32 bits, used by the RLE and plain rows; D is the pixel bytes alone,
  // used by delta rows. Ten pixels of 24 bits give S = 32 and D = 30.
  const size_t S = (size_t{im.width} * im.outBits + 31) / 32 * 4;
  const size_t D = (size_t{im.width} * im.outBits + 7) / 8;
  // Rows per block: S = 32 gives 2047 / 2 = 1023. Above 32766 the division would come to 0, so one
  // row per block is forced.
  const size_t B = S > 32766 ? 1 : (65532 / S) / 2;
  // Room for the worst result of any encoding plus the two length bytes of a delta row. An RLE
  // attempt is written here in full before it can be turned down.
  const size_t rowMax = 2 + std::max({S, XL_RleBound(S), XL_DeltaRowBound(D)});
  std::vector<uint8_t> block, work, seed, encoded;
  try {
    block.reserve(B * rowMax);
    work.assign(S, 0);
    seed.assign(S, 0);
    encoded.assign(rowMax, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  XL_BeginImage(pdev, static_cast<uint16_t>(im.width), static_cast<uint16_t>(im.height), im.format, im.mapping, dest);
  const bool track = Gfx_TracksBlankPages(pdev);
  GfxState& g = Gfx_State(pdev);
  uint32_t written = 0, inBlock = 0;
  uint8_t blockMode = 0;
  bool seeded = false;  // a delta row went out since the last row of another mode
  // One ReadImage carries a run of rows sharing blockMode. Clearing the block keeps its reserved
  // memory, so adding rows later does not allocate.
  auto flush = [&] {
    if (!inBlock) return;
    XL_ReadImage(pdev, block.data(), static_cast<uint16_t>(written), static_cast<uint16_t>(inBlock),
                 static_cast<uint32_t>(block.size()), blockMode);
    written += inBlock;
    inBlock = 0;
    block.clear();
  };
  for (uint32_t y = 0; y < im.height; ++y) {
    // Row sources fill the pixel bytes alone, so the padding up to S goes out as zeros.
    std::fill(work.begin(), work.end(), 0);
    source(y, work.data());
    // Both tests stop at the first marked row: the page flag holds for later images too, the area
    // flag for this image.
    const bool pageTest = track && !(g.markFlags & kMarkRaster), areaTest = area.test && !area.marked;
    if (pageTest || areaTest) {
      const uint32_t rowBits = im.width * im.outBits;
      // Despite the function names, a nonzero answer is taken as marks found. Pixels under 8 bits
      // without a palette are not tested and count as marks.
      const int marks = im.palette ? XL_IsWhitePaletteData(pdev, work.data(), D, im.colourSpace, im.palette,
                                                           im.paletteBytes,
                                                           im.outBits == 1 ? 1 : im.outBits == 4 ? 2 : 3, rowBits)
                      : im.outBits >= 8 ? XL_IsWhiteData(pdev, work.data(), im.outBits, rowBits)
                                        : 1;
      if (marks && pageTest) g.markFlags |= kMarkRaster;
      if (marks && areaTest) area.marked = true;
    }
    uint8_t mode;
    size_t n;
    bool delta = false;
    // Mode 1 keeps a row off delta encoding; any other value tries it first.
    if (m != 1) {
      n = XL_DeltaRowFull(work.data(), encoded.data() + 2, D);
      // The length prefix is two bytes, so a row whose full encoding reaches 65536 goes to RLE
      // instead.
      delta = n < 65536;
      // After a row of another mode the row goes out whole, so the result
      // does not depend on which row a reader takes as the seed.
      if (delta && seeded) n = XL_DeltaRowDiff(work.data(), seed.data(), encoded.data() + 2, static_cast<long>(D));
    }
    if (delta) {
      mode = kXlDeltaRow;
      // Length prefix, low byte first: 300 is stored as 2C 01 and the row takes 302 bytes in the
      // block.
      encoded[0] = static_cast<uint8_t>(n);
      encoded[1] = static_cast<uint8_t>(n >> 8);
      n += 2;
      // The next row is encoded as its difference from this one, so the seed has to follow each
      // delta row sent.
      std::memcpy(seed.data(), work.data(), S);
      seeded = true;
    } else {
      n = XL_CompressRLE(encoded.data(), work.data(), S);
      mode = kXlRle;
      // RLE that grows the row is dropped for the plain padded bytes; a tie keeps RLE.
      if (n > S) {
        std::memcpy(encoded.data(), work.data(), S);
        n = S;
        mode = kXlNoCompression;
      }
      seeded = false;
    }
    // A block holds one encoding, so a change of mode sends it early. This has to come before
    // blockMode is updated, since flush labels the waiting rows with the old value.
    if (inBlock && (inBlock == B || mode != blockMode)) flush();
    blockMode = mode;
    block.insert(block.end(), encoded.begin(), encoded.begin() + static_cast<long>(n));
    ++inBlock;
  }
  flush();
  XL_EndImage(pdev);
  return 1;
}

// ---- JPEG ----

JpegEncodeStartFn LoadEncoder(PDEV* pdev) {
  // The module is kept in the PDEV after the first load. A failed load is not remembered and is
  // tried again on the next call.
  if (!pdev->jpegModule) {
    HMODULE own = Module_GetInstance();
    if (own) {
      char16_t path[MAX_PATH];
      const DWORD n = GetModuleFileNameW(own, path, MAX_PATH);
      // A path that fills the buffer may be cut off, so it is treated as empty; no slash is found
      // and the load is given up.
      std::u16string p(path, n < MAX_PATH ? n : 0);
      const size_t slash = p.find_last_of(u"\\/");
      if (slash == std::u16string::npos) return nullptr;
      p = p.substr(0, slash + 1) + u"VORDEX_J.DLL";
      pdev->jpegModule = Damage_LoadModule(p.c_str());
    } else {
      // Linked into a program rather than loaded as the module: the module folder.
      pdev->jpegModule = LoadLibraryW(u"VORDEX_J.DLL");
    }
    if (!pdev->jpegModule) return nullptr;
  }
  // Null when the export is absent, which WriteJpeg treats like a missing module.
  return reinterpret_cast<JpegEncodeStartFn>(reinterpret_cast<void*>(GetProcAddress(pdev->jpegModule, "Jpeg_EncodeStart")));
}

// The region as JPEG: BeginImage, one ReadImage, EndImage.  0 when the
// encoder is missing or fails (nothing written then).
int WriteJpeg(PDEV* pdev, SURFOBJ* src, POINTL from, LONG w, LONG h, uint32_t bpp, bool gray, const RECTL& dest,
              bool swap, ImageMarks& area) {
  JpegEncodeStartFn encode = LoadEncoder(pdev);
  if (!encode) return 0;
  JpegEncodeBlock blk{};
  std::unique_ptr<uint8_t[]> copy;
  const bool whole = from.x == 0 && from.y == 0 && w == src->sizlBitmap.cx && h == src->sizlBitmap.cy;
  try {
    // A whole bottom-up bitmap is encoded in place, its bits already lying last row first.
    if (whole && src->lDelta < 0 && src->pvBits) {
      blk.input = static_cast<const uint8_t*>(src->pvBits);
      blk.stride = src->lDelta;
      blk.inputLength = static_cast<uint32_t>(static_cast<int64_t>(h) * -src->lDelta);
    } else {
      const size_t stride = (size_t{bpp} * static_cast<size_t>(w) + 31) / 32 * 4;
      const size_t rowBytes = (size_t{bpp} * static_cast<size_t>(w) + 7) / 8;
      // Each row is written once: its pixels, then its padding cleared.
      const size_t bytes = stride * static_cast<size_t>(h);
      copy.reset(new uint8_t[bytes]);
      for (LONG y = 0; y < h; ++y) {
        // The copy is also laid out last row first: in a 10-row region, row 0 lands in slot 9.
        uint8_t* row = copy.get() + static_cast<size_t>(h - 1 - y) * stride;
        // The callers pass 8 bits per pixel or more, so the start always falls on a whole byte.
        std::memcpy(row, Gfx_Row(src, from.y + y) + static_cast<size_t>(from.x) * bpp / 8, rowBytes);
        std::memset(row + rowBytes, 0, stride - rowBytes);
      }
      blk.input = copy.get();
      blk.stride = static_cast<int32_t>(stride);
      blk.inputLength = static_cast<uint32_t>(bytes);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Marks of the whole input.
  GfxState& g = Gfx_State(pdev);
  const bool pageTest = Gfx_TracksBlankPages(pdev) && !(g.markFlags & kMarkRaster), areaTest = area.test && !area.marked;
  if (pageTest || areaTest) {
    // The input starts at its lowest address in both layouts, so the scan steps by the size of the
    // stride. Row order does not matter when looking for the first mark.
    const size_t stride = static_cast<size_t>(blk.stride < 0 ? -static_cast<int64_t>(blk.stride) : blk.stride);
    for (LONG y = 0; y < h; ++y)
      if (XL_IsWhiteData(pdev, blk.input + static_cast<size_t>(y) * stride, bpp, static_cast<uint32_t>(w) * bpp)) {
        if (pageTest) g.markFlags |= kMarkRaster;
        if (areaTest) area.marked = true;
        break;
      }
  }
  // The encoder's output room: written by the encoder only, so left unfilled.
  const size_t room = std::max<size_t>(65536, size_t{3} * static_cast<size_t>(w) * static_cast<size_t>(h));
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[room]);
  if (!out) return 0;
  blk.output = out.get();
  // Holds the room on the way in and the bytes produced on the way out.
  blk.outputSize = static_cast<uint32_t>(std::min<size_t>(room, 0xFFFFFFFFu));
  blk.width = static_cast<uint32_t>(w);
  blk.height = static_cast<uint32_t>(h);
  blk.bitsPerPixel = static_cast<uint16_t>(bpp);
  blk.quality = Dm(pdev).nJpegCompressRatio;
  blk.sampling = static_cast<uint8_t>(SamplingCode(pdev));
  blk.swap = bpp == 16 || swap;
  // Last point of failure. Nothing has reached the stream yet, so returning 0 leaves the caller
  // free to send rows instead.
  if (encode(&blk, 1) != 0 || blk.outputSize == 0 || blk.outputSize > room) return 0;
  XL_BeginImage(pdev, static_cast<uint16_t>(w), static_cast<uint16_t>(h), gray ? BMF_8BPP : BMF_24BPP,
                kXlDirectPixel, dest);
  XL_ReadImage(pdev, out.get(), 0, static_cast<uint16_t>(h), blk.outputSize, kXlJpeg);
  XL_EndImage(pdev);
  return 1;
}

}  // namespace

// In the result, 1 keeps rows off delta encoding, 2 asks for JPEG and 3 for delta rows. An
// unlisted setting gives -1, which Gfx_ImageMode turns into 1.
int32_t Gfx_ImageCompressionCode(const PDEV* pdev) {
  switch (Dm(pdev).nCompressMode) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 3;
    case 4:
    case 5: return 2;
    default: return -1;
  }
}

int32_t Gfx_ImageMode(PDEV* pdev, uint32_t width, uint32_t height, bool force) {
  int32_t m = Gfx_ImageCompressionCode(pdev);
  if (m == -1) m = 1;
  if (m == 2) {
    static const uint32_t kMin[3][2] = {{16, 16}, {16, 8}, {8, 8}};
    const int32_t sc = SamplingCode(pdev);
    // JPEG is given up for images below the minimum of the sampling code. With code 0 (16 by 16),
    // a 20 by 10 image is too low and gets 1, while a 10 by 20 one gets 3.
    if (width < kMin[sc][0] || height < kMin[sc][1]) m = height < kMin[sc][1] ? 1 : 3;
  }
  const bool delta = Gfx_DeltaRowAllowed(pdev);
  // Comes after the size check because that check can itself choose 3.
  if (m == 3 && !delta) m = 1;
  // force picks the row encoding by itself, but has no effect while a JPEG setting is active.
  if (!JpegMode(pdev) && force) m = delta ? 3 : 1;
  return m;
}

void Gfx_ReleaseJpegModule(PDEV* pdev) {
  if (pdev->jpegModule) FreeLibrary(pdev->jpegModule);
  // Cleared so that a later JPEG image loads the module again instead of calling into a freed one.
  pdev->jpegModule = nullptr;
}

// Loads the encoder ahead of its first use. The result is ignored, since WriteJpeg asks again and
// copes with a failure.
void Gfx_LoadJpegModule(PDEV* pdev) {
  if (pdev) LoadEncoder(pdev);
}

namespace {

int WriteImage(PDEV* pdev, SURFOBJ* src, LONG w, LONG h, POINTL from, const RECTL& dest, XLATEOBJ* xo, bool force,
               bool gradient, ImageMarks& area) {
  if (!src || !src->pvScan0) return 0;
  LONG x = from.x, y = from.y;
  // A negative start drops the pixels before the source's edge: x = -3 with w = 10 leaves x = 0
  // and w = 7.
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  w = std::min(w, src->sizlBitmap.cx - x);
  h = std::min(h, src->sizlBitmap.cy - y);
  // A region wholly outside the source counts as done, not as a failure.
  if (w <= 0 || h <= 0) return 1;
  // The image operators take 16-bit sizes; the casts further down rely on this check.
  if (w > 0xFFFF || h > 0xFFFF) return 0;
  const uint32_t bpp = Gfx_BitsPerPixel(src->iBitmapFormat);
  if (bpp == 0) return 0;
  const bool direct = bpp >= 16;
  const bool gray = Gfx_IsGrayModel(pdev);
  int32_t m = Gfx_ImageMode(pdev, static_cast<uint32_t>(w), static_cast<uint32_t>(h), force);
  const bool delta = Gfx_DeltaRowAllowed(pdev);
  const XClass cls = direct ? ClassOf(xo) : XClass::kIdentity;
  // An indexed source without a translation still gets a palette, built from the index itself. A
  // translation without a table leaves it without one.
  const bool hasPalette = !direct && (!xo || (xo->flXlate & XO_TABLE));
  const bool realizeBlack = Gfx_RealizePrintBlack(pdev);
  const POINTL at{x, y};

  // The gray JPEG path: 8-bit gray levels of the region, sent without palette.
  const int32_t cls8 = Gfx_ModelCaps(pdev).imageCompression;
  if (bpp == 8 && gray && !realizeBlack && (cls8 == 3 || cls8 == 4) && JpegMode(pdev) && w > 16 && h > 16) {
    TempSurface copy;
    if (!copy.Create(w, h, BMF_8BPP)) return 0;
    for (LONG r = 0; r < h; ++r) {
      const uint8_t* in = Gfx_Row(src, y + r) + x;
      auto* out = const_cast<uint8_t*>(Gfx_Row(copy.so, r));
      for (LONG c = 0; c < w; ++c) {
        const uint8_t idx = in[c];
        // The table is applied here, so the copy holds final gray levels and needs no palette. An
        // index past the table becomes 255.
        out[c] = xo && xo->pulXlate && (xo->flXlate & XO_TABLE)
                     ? (idx < xo->cEntries ? Gfx_GrayOf(xo->pulXlate[idx]) : 255)
                     : idx;
      }
    }
    XL_SetColorSpace(pdev, 1, nullptr, 0);
    XL_SetCursor(pdev, dest.left, dest.top);
    // The colour space and cursor are written first because neither writer sets them.
    if (WriteJpeg(pdev, copy.so, POINTL{0, 0}, w, h, 8, true, dest, false, area)) return 1;
    RasterImage im{static_cast<uint32_t>(w), static_cast<uint32_t>(h), 8, BMF_8BPP, kXlDirectPixel};
    im.colourSpace = 1;
    SURFOBJ* so = copy.so;
    return WriteRasterRows(
        pdev, im, dest, m,
        [&](uint32_t r, uint8_t* work) { std::memcpy(work, Gfx_Row(so, static_cast<LONG>(r)), static_cast<size_t>(w)); },
        area);
  }

  // Colour space and palette.
  std::vector<uint8_t> palette;
  const uint8_t space = gray ? 1 : 2;
  if (hasPalette) {
    // The palette always has the full 2, 16 or 256 entries; those past the end of the translation
    // table are filled with white.
    const size_t entries = size_t{1} << bpp;
    for (size_t i = 0; i < entries; ++i) {
      uint32_t c;
      if (xo && xo->pulXlate)
        c = i < xo->cEntries ? xo->pulXlate[i] : 0xFFFFFF;
      else
        c = static_cast<uint32_t>(i * 0x010101);
      if (gray) {
        const uint8_t g = (xo && xo->pulXlate) ? Gfx_GrayOf(c) : static_cast<uint8_t>(i);
        // Under print black only level 255 stays white; even 254 becomes 0.
        palette.push_back(realizeBlack ? (g == 255 ? 255 : 0) : g);
      } else {
        palette.push_back(static_cast<uint8_t>(c));
        palette.push_back(static_cast<uint8_t>(c >> 8));
        palette.push_back(static_cast<uint8_t>(c >> 16));
      }
    }
    XL_SetColorSpace(pdev, space, palette.data(), static_cast<uint16_t>(palette.size()));
  } else {
    XL_SetColorSpace(pdev, direct ? 2 : space, nullptr, 0);
  }

  // The cursor at the destination's top-left: the image fills the destination.
  XL_SetCursor(pdev, dest.left, dest.top);
  if (direct) {
    if (m == 2 &&
        WriteJpeg(pdev, src, at, w, h, bpp, false, dest, cls == XClass::kSwap && !(bpp == 32 && gradient), area))
      return 1;
    // Direct colour sent as rows ignores the configured mode and uses delta rows whenever they are
    // allowed.
    m = delta ? 3 : 1;
  }
  RasterImage im{static_cast<uint32_t>(w), static_cast<uint32_t>(h), direct ? 24u : bpp,
                 direct ? static_cast<ULONG>(BMF_24BPP) : src->iBitmapFormat,
                 hasPalette ? kXlIndexedPixel : kXlDirectPixel};
  if (hasPalette) {
    im.palette = palette.data();
    im.paletteBytes = palette.size();
    im.colourSpace = space;
  }
  // Bits to skip inside the first byte: 1-bit pixels from x = 13 start at byte 1, bit 5.
  const uint32_t bitOffset = static_cast<uint32_t>(x) * bpp % 8;
  const size_t D = (static_cast<size_t>(w) * im.outBits + 7) / 8;
  return WriteRasterRows(pdev, im, dest, m, [&](uint32_t r, uint8_t* work) {
    const uint8_t* row = Gfx_Row(src, y + static_cast<LONG>(r));
    if (direct) {
      ToRgb(row, bpp, x, w, cls, xo, gradient, work);
      return;
    }
    const uint8_t* first = row + static_cast<size_t>(x) * bpp / 8;
    if (bitOffset == 0) {
      std::memcpy(work, first, D);
      return;
    }
    // Sub-byte start: shift left by the offset, never reading past the row's last byte.
    const size_t srcBytes = (static_cast<size_t>(x) * bpp + static_cast<size_t>(w) * bpp + 7) / 8 -
                            static_cast<size_t>(x) * bpp / 8;
    for (size_t i = 0; i < D; ++i) {
      const uint8_t a = first[i];
      // From x = 13 at 1 bit, a width of 8 spans two source bytes, so both are joined. A width of
      // 3 ends within the first, and zeros are shifted in.
      const uint8_t b = i + 1 < srcBytes ? first[i + 1] : 0;
      work[i] = static_cast<uint8_t>(a << bitOffset | b >> (8 - bitOffset));
    }
  }, area);
}

}  // namespace

int Gfx_WriteImage(PDEV* pdev, CLIPOBJ* clip, SURFOBJ* src, LONG w, LONG h, POINTL from, const RECTL& dest,
                   XLATEOBJ* xo, bool force, bool gradient) {
  ImageMarks area;
  // Asked before writing, so rows are not tested for the drawn area when the job does not record
  // it.
  area.test = Gfx_RecordsDrawnArea(pdev, DrawnAreaKind::kBlit);
  const int r = WriteImage(pdev, src, w, h, from, dest, xo, force, gradient, area);
  // Where the image put marks, the page counts as drawn.
  if (area.marked) Gfx_RecordDrawnArea(pdev, DrawnAreaKind::kBlit, dest, clip);
  return r;
}

}  // namespace vx::render
