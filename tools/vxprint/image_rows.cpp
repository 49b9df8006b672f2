#include "image_rows.h"

#include "large_pages.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx::pdf {

namespace {

// The largest DIB made here; larger pictures take the library's own way
// (and its memory budget).
constexpr size_t kLargestDib = size_t(256) << 20;

// DIBs from this size on take memory of their own, its whole 2 MB
// stretches large pages, its pages put in place at once: the rows are
// written whole as soon as they are made.
constexpr size_t kOwnPages = kLargePage;

}  // namespace

void DibMemory::operator()(BYTE* p) const {
  if (mapped)
    UnmapLarge(p, mapped);
  else
    delete[] p;
}

bool DibRows::Make(int width, int height) {
  bits.reset();
  w = width;
  h = height;
  stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
  if (w <= 0 || h <= 0 || stride > kLargestDib / static_cast<size_t>(h)) return false;
  const size_t bytes = stride * static_cast<size_t>(h);
  size_t mapped = 0;
  BYTE* p = bytes >= kOwnPages ? static_cast<BYTE*>(MapLarge(bytes, true, &mapped)) : new (std::nothrow) BYTE[bytes];
  bits = std::unique_ptr<BYTE[], DibMemory>(p, DibMemory{mapped});
  return bits != nullptr;
}

double TurnedScale(int w, int h, fz_matrix ctm) {
  const double across = std::hypot(ctm.a, ctm.b), down = std::hypot(ctm.c, ctm.d);
  if (!(across > 0) || !(down > 0)) return 1.0;
  const double density = std::max(w / across, h / down);  // image pixels per device pixel
  return std::clamp(kTurnedPixelSteps * density, 1e-3, 1.0);
}

DibRows MapTurned(const fz_pixmap* pix, fz_matrix ctm, fz_irect box, double scale) {
  DibRows out;
  const int bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  const double det = static_cast<double>(ctm.a) * ctm.d - static_cast<double>(ctm.b) * ctm.c;
  if (bw <= 0 || bh <= 0 || pix->w <= 0 || pix->h <= 0 || pix->n < 3 || !(std::fabs(det) > 1e-9)) return out;
  if (!out.Make(std::max(1, static_cast<int>(std::ceil(bw * scale))), std::max(1, static_cast<int>(std::ceil(bh * scale)))))
    return DibRows{};
  const double sx = static_cast<double>(bw) / out.w, sy = static_cast<double>(bh) / out.h;  // device pixels per pixel
  // How far past each side (in the side's own units) a pixel still takes
  // the edge: two pixels and one device pixel, measured across the side.
  const double reach = 2 * std::max(sx, sy) + 1;
  const double mu = reach * std::hypot(ctm.c, ctm.d) / std::fabs(det);
  const double mv = reach * std::hypot(ctm.a, ctm.b) / std::fabs(det);
  // A device point's place across the image's two sides in image pixels,
  // tu and tv (inside when in [0, w) and [0, h)); they step evenly along a row.
  const int w = pix->w, h = pix->h, n = pix->n;
  const double dtu = ctm.d / det * sx * w, dtv = -ctm.b / det * sx * h;
  // Adding kBias to a value within the reach makes truncation the floor
  // (the reach of a parallelogram near a line is cut to keep it so).
  constexpr double kBias = 1 << 20;
  auto inRange = [](double v) { return std::clamp(v, -kBias / 2, kBias * 1024); };
  const double loU = inRange(-mu * w), hiU = inRange((1 + mu) * w), loV = inRange(-mv * h), hiV = inRange((1 + mv) * h);
  for (int j = 0; j < out.h; ++j) {
    const double py = box.y0 + (j + 0.5) * sy - ctm.f, px = box.x0 + 0.5 * sx - ctm.e;
    double tu = (px * ctm.d - py * ctm.c) / det * w, tv = (ctm.a * py - ctm.b * px) / det * h;
    BYTE* o = out.bits.get() + out.stride * static_cast<size_t>(out.h - 1 - j);
    std::memset(o + 3 * static_cast<size_t>(out.w), 0, out.stride - 3 * static_cast<size_t>(out.w));
    for (int i = 0; i < out.w; ++i, tu += dtu, tv += dtv, o += 3) {
      if (!(tu >= loU && tu < hiU && tv >= loV && tv < hiV)) {
        o[0] = o[1] = o[2] = 255;
        continue;
      }
      const int x = std::clamp(static_cast<int>(tu + kBias) - (1 << 20), 0, w - 1);
      const int y = std::clamp(static_cast<int>(tv + kBias) - (1 << 20), 0, h - 1);
      const unsigned char* s = pix->samples + static_cast<ptrdiff_t>(y) * pix->stride + static_cast<ptrdiff_t>(x) * n;
      o[0] = s[2];
      o[1] = s[1];
      o[2] = s[0];
    }
  }
  return out;
}

bool DecodesAsRows(fz_context* ctx, fz_image* img, fz_matrix ctm) {
  if (img->bpc != 8 || img->n != 3 || img->colorspace != fz_device_rgb(ctx) || img->imagemask || img->use_decode ||
      img->use_colorkey || img->mask || img->w <= 0 || img->h <= 0)
    return false;
  if (std::fabs(ctm.b) > 1e-6f || std::fabs(ctm.c) > 1e-6f) return false;
  const fz_compressed_buffer* cb = fz_compressed_image_buffer(ctx, img);
  if (!cb || !cb->buffer) return false;
  const int type = cb->params.type;
  if (type != FZ_IMAGE_RAW && type != FZ_IMAGE_FLATE && type != FZ_IMAGE_LZW && type != FZ_IMAGE_RLD) return false;
  // The library halves an image's resolution while both its sides stay two
  // pixels over the size drawn (never above the image's own); such an
  // image keeps the library's way.
  const float dw = std::min(std::fabs(ctm.a), static_cast<float>(img->w));
  const float dh = std::min(std::fabs(ctm.d), static_cast<float>(img->h));
  return (img->w >> 1) < dw + 2 || (img->h >> 1) < dh + 2;
}

namespace {

// What an image's data may hold past its rows that is read to its end.
constexpr size_t kTrailBytes = size_t(64) << 10;

// A flate stream without a predictor whose rows need no padding, inflated
// in one call straight into the DIB's memory (rows top-down, red first),
// then turned into DIB rows in place: the rows' order reversed, blue and
// red swapped.  False, the memory left to be written again, when the data
// is damaged or does not fit: the library's own way says what such data
// gives.  Data that ends early leaves black rows, as the library pads.
bool InflateRows(const fz_compressed_buffer* cb, DibRows& out) {
  const size_t used = static_cast<size_t>(out.w) * 3;
  if (cb->params.type != FZ_IMAGE_FLATE || cb->params.u.flate.predictor > 1 || out.stride != used) return false;
  const size_t whole = used * static_cast<size_t>(out.h);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return false;
  size_t got = 0;
  const libdeflate_result r =
      libdeflate_zlib_decompress(d, cb->buffer->data, cb->buffer->len, out.bits.get(), whole, &got);
  libdeflate_free_decompressor(d);
  if (r != LIBDEFLATE_SUCCESS) return false;
  std::memset(out.bits.get() + got, 0, whole - got);
  // Each pair of rows in one pass: a pixel of one goes to the other with
  // its blue and red swapped.
  for (int top = 0, bottom = out.h - 1; top <= bottom; ++top, --bottom) {
    BYTE* a = out.bits.get() + used * static_cast<size_t>(top);
    BYTE* b = out.bits.get() + used * static_cast<size_t>(bottom);
    for (size_t i = 0; i < used; i += 3) {
      const BYTE r = a[i], g = a[i + 1], bl = a[i + 2];
      a[i] = b[i + 2];
      a[i + 1] = b[i + 1];
      a[i + 2] = b[i];
      b[i] = bl;
      b[i + 1] = g;
      b[i + 2] = r;
    }
  }
  return true;
}

}  // namespace

fz_irect UprightPixels(int w, int h, fz_matrix ctm, fz_rect visible) {
  const fz_irect whole{0, 0, w, h};
  if (!(std::fabs(ctm.a) > 1e-6f) || !(std::fabs(ctm.d) > 1e-6f)) return whole;
  if (fz_is_empty_rect(visible)) return fz_irect{0, 0, 0, 0};
  // Device x = e + a * x / w, y = f + d * y / h.
  auto span = [](double v0, double v1, double origin, double side, int n, int* lo, int* hi) {
    double p = (v0 - origin) / side * n, q = (v1 - origin) / side * n;
    if (p > q) std::swap(p, q);
    *lo = static_cast<int>(std::clamp(std::floor(p) - 1, 0.0, static_cast<double>(n)));
    *hi = static_cast<int>(std::clamp(std::ceil(q) + 1, 0.0, static_cast<double>(n)));
  };
  fz_irect part;
  span(visible.x0, visible.x1, ctm.e, ctm.a, w, &part.x0, &part.x1);
  span(visible.y0, visible.y1, ctm.f, ctm.d, h, &part.y0, &part.y1);
  if (part.x0 >= part.x1 || part.y0 >= part.y1) return fz_irect{0, 0, 0, 0};
  // A part worth the trouble: at most four fifths of the pixels.
  const double share = static_cast<double>(part.x1 - part.x0) * (part.y1 - part.y0) / (static_cast<double>(w) * h);
  return share <= 0.8 ? part : whole;
}

DibRows DecodeRows(fz_context* ctx, fz_image* img, fz_irect part) {
  DibRows out;
  part = fz_intersect_irect(part, fz_irect{0, 0, img->w, img->h});
  if (fz_is_empty_irect(part) || !out.Make(part.x1 - part.x0, part.y1 - part.y0)) return DibRows{};
  fz_compressed_buffer* cb = fz_compressed_image_buffer(ctx, img);
  const bool whole = part.x0 == 0 && part.y0 == 0 && part.x1 == img->w && part.y1 == img->h;
  if (whole && InflateRows(cb, out)) return out;
  fz_stream* stm = fz_open_image_decomp_stream_from_buffer(ctx, cb, nullptr);
  const size_t used = static_cast<size_t>(out.w) * 3, full = static_cast<size_t>(img->w) * 3;
  // Rows cut at the sides are read whole here first.
  std::unique_ptr<BYTE[]> line(used < full ? new (std::nothrow) BYTE[full] : nullptr);
  fz_var(line);
  fz_try(ctx) {
    if (used < full && !line) fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for an image row");
    // The rows above the part are read past.
    size_t skip = full * static_cast<size_t>(part.y0);
    bool ended = false;
    while (skip > 0 && !ended) {
      const size_t n = fz_skip(ctx, stm, skip);
      ended = n == 0;
      skip -= n;
    }
    int y = 0;
    for (; y < out.h && !ended; ++y) {
      BYTE* row = out.bits.get() + out.stride * static_cast<size_t>(out.h - 1 - y);
      size_t got;
      if (line) {
        const size_t all = fz_read(ctx, stm, line.get(), full), from = static_cast<size_t>(part.x0) * 3;
        got = all > from ? std::min(all - from, used) : 0;
        std::memcpy(row, line.get() + from, got);
        ended = all < full;
      } else {
        got = fz_read(ctx, stm, row, used);
        ended = got < used;
      }
      std::memset(row + got, 0, out.stride - got);
      for (BYTE* p = row; p < row + used; p += 3) std::swap(p[0], p[2]);
    }
    for (; y < out.h; ++y) std::memset(out.bits.get() + out.stride * static_cast<size_t>(out.h - 1 - y), 0, out.stride);
    // The data is read to its end, where its check lies: data damaged
    // inside still gives rows, and only the check says so (a warning of
    // the library).  What follows the rows is a few bytes, read no further
    // than a bound.
    for (size_t rest = kTrailBytes; !ended && rest > 0;) {
      BYTE scratch[4096];
      const size_t n = fz_read(ctx, stm, scratch, std::min(rest, sizeof scratch));
      ended = n == 0;
      rest -= n;
    }
  }
  fz_always(ctx) fz_drop_stream(ctx, stm);
  fz_catch(ctx) fz_rethrow(ctx);
  return out;
}

}  // namespace vx::pdf
