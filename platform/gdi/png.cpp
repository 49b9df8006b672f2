// Pictures of bitmaps as PNG files, and reading them back for comparisons.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gdi_internal.h"

namespace vx::gdi {

namespace {

// Copies GDI bitmaps into plain pixel images, moves these to and from PNG files and measures how
// far two of them differ. Snapshot and SnapshotDC fill an Image with one 0x00RRGGBB value per
// pixel in row order, WritePng stores one through libpng, and ReadPng loads one back into the same
// layout, so a stored picture can be held against a fresh snapshot with MaxChannelDifference.
// Bitmaps are read under the GDI lock; work on an Image and its file needs none. libpng reports
// errors by longjmp, so both file functions call setjmp before they read or write.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};

}  // namespace

bool Snapshot(HBITMAP h, Image& out) {
  GDI_LOCK;
  auto bm = FindAs<Bitmap>(h);
  if (!bm) return false;
  out.width = bm->width;
  out.height = bm->height;
  out.pixels.resize(static_cast<size_t>(bm->width) * bm->height);
  for (int y = 0; y < bm->height; ++y)
    for (int x = 0; x < bm->width; ++x) {
      // COLORREF keeps red in its low byte while Image has red on top, so the channels are taken
      // apart and packed again: 0x0000FF, pure red, is stored as 0xFF0000.
      COLORREF c = bm->ColorOf(bm->Get(x, y));
      out.pixels[static_cast<size_t>(y) * bm->width + x] =
          (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  return true;
}

bool SnapshotDC(HDC h, Image& out) {
  GDI_LOCK;
  auto dc = FindDc(h);
  if (!dc) return false;
  HGDIOBJ bm = dc->st.hBitmap;
  // Snapshot takes GDI_LOCK again while it is held here, so the lock must allow nesting by one
  // thread.
  if (bm) return Snapshot(static_cast<HBITMAP>(bm), out);
  // Screen and window DCs paint into a fixed surface.
  Bitmap* s = dc->Target();
  if (!s) return false;
  out.width = s->width;
  out.height = s->height;
  out.pixels.resize(static_cast<size_t>(s->width) * s->height);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      COLORREF c = s->ColorOf(s->Get(x, y));
      out.pixels[static_cast<size_t>(y) * s->width + x] =
          (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  return true;
}

bool WritePng(const Image& image, const std::string& path) {
  // The row loop below indexes pixels without further checks, so their count must match the
  // dimensions. A mismatch fails before the path is opened, which leaves an existing file
  // untouched.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    errno = EINVAL;
    return false;
  }
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  // Every step is checked to the close: a full disk shows at the flush.
  int err = 0;
  // Built before setjmp, so that a longjmp out of libpng does not jump over its construction.
  std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    err = ENOMEM;
  } else if (setjmp(png_jmpbuf(png))) {
    err = errno ? errno : EIO;
  } else {
    // Cleared so that the branch above reports what a failed write left in errno, or EIO when
    // libpng stopped for a reason of its own.
    errno = 0;
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
        row[x * 3] = static_cast<png_byte>(p >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!err && (fflush(f) != 0 || ferror(f))) err = errno ? errno : EIO;
  if (fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (!err) return true;
  // No half-written picture is left behind.
  struct stat st;
  // Only a regular file is removed, so a device named as the path stays. errno is set after this
  // because stat and unlink may change it.
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  errno = err;
  return false;
}

bool WritePng(HBITMAP bitmap, const std::string& path) {
  Image img;
  return Snapshot(bitmap, img) && WritePng(img, path);
}

bool ReadPng(const std::string& path, Image& out) {
  std::unique_ptr<FILE, FileCloser> f(fopen(path.c_str(), "rb"));
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_init_io(png, f.get());
  png_set_user_limits(png, 16384, 16384);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The transforms should leave three 8-bit channels per pixel; rows of another size would not fit
  // the buffer laid out below.
  if (png_get_rowbytes(png, info) != w * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  std::vector<png_byte> data(static_cast<size_t>(w) * h * 3);
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = data.data() + static_cast<size_t>(y) * w * 3;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = (static_cast<uint32_t>(data[i * 3]) << 16) | (data[i * 3 + 1] << 8) | data[i * 3 + 2];
  return true;
}

int MaxChannelDifference(const Image& a, const Image& b) {
  // -1 marks images of different shape, apart from 0 for equal ones.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int s = 0; s < 24; s += 8) {
      int d = std::abs(static_cast<int>((a.pixels[i] >> s) & 0xFF) - static_cast<int>((b.pixels[i] >> s) & 0xFF));
      worst = std::max(worst, d);
    }
  return worst;
}

}  // namespace vx::gdi
