// Raster compressions of PCL XL: run-length, delta row and JPEG.
#include "codec.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pxl {

// Appends to `out` until its whole size is `want`, so bytes already in it count towards the goal.
// Returns how much input was used. Input that ends early is no error here; the caller can tell
// from the size of `out`.
size_t DecodeRle(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t want) {
  size_t i = 0;
  while (out.size() < want && i < in.size()) {
    int8_t n = static_cast<int8_t>(in[i++]);
    if (n >= 0) {
      size_t count = static_cast<size_t>(n) + 1;
      // A literal cut short by the end of input gives what is there. When the output fills up
      // first, the rest of the literal is still skipped: with 5 bytes given and 3 wanted, 3 are
      // copied and 5 consumed.
      size_t avail = std::min(count, in.size() - i);
      size_t take = std::min(avail, want - out.size());
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(i + take));
      i += avail;
    } else if (n != -128) {
      if (i >= in.size()) break;
      // A control byte of -1 repeats the next byte 2 times and -127 repeats it 128 times; -128
      // does nothing.
      size_t count = static_cast<size_t>(1 - n);
      out.insert(out.end(), std::min(count, want - out.size()), in[i++]);
    }
  }
  return i;
}

// Turns the row in `seed` into the next one in place, so the same buffer must be passed for
// successive rows. On false, `seed` may be partly changed and `pos` has moved.
bool DecodeDeltaRow(std::span<const uint8_t> in, size_t& pos, uint8_t* seed, size_t rowBytes) {
  if (pos + 2 > in.size()) return false;
  size_t count = in[pos] | (in[pos + 1] << 8);
  pos += 2;
  if (count > in.size() - pos) return false;
  size_t end = pos + count, cur = 0;
  while (pos < end) {
    uint8_t c = in[pos++];
    // The top three bits hold the number of replaced bytes less one, the low five the offset: 0x42
    // skips 2 bytes and replaces 3.
    size_t n = (c >> 5) + 1, off = c & 31;
    if (off == 31) {
      uint8_t b;
      // An offset of 31 goes on in further bytes, which are added up until one is not 255: 31,
      // 255, 14 makes 300.
      do {
        if (pos >= end) return false;
        b = in[pos++];
        off += b;
      } while (b == 255);
    }
    cur += off;
    for (size_t k = 0; k < n; ++k) {
      if (pos >= end) return false;
      uint8_t v = in[pos++];
      // Bytes beyond the row are read but dropped, which keeps `pos` in step with the data.
      if (cur < rowBytes) seed[cur] = v;
      ++cur;
    }
  }
  return true;
}

namespace {

struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to it, and OnJpegError casts that to
  // the whole struct.
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error handler does not return, so this one jumps back to the setjmp in
// DecodeJpeg. The message is formatted first, while the decompressor still exists.
void OnJpegError(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, e->message);
  longjmp(e->jump, 1);
}

void QuietJpeg(j_common_ptr, int) {}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> in, int& width, int& height, int& components, std::vector<uint8_t>& pixels,
                std::string& err, size_t maxPixels) {
  jpeg_decompress_struct d;
  JpegError e;
  d.err = jpeg_std_error(&e.mgr);
  e.mgr.error_exit = OnJpegError;
  e.mgr.emit_message = QuietJpeg;
  e.message[0] = 0;
  // Set before the first libjpeg call that can fail, as the handler needs a valid place to jump
  // to.
  if (setjmp(e.jump)) {
    err = std::string("JPEG data: ") + e.message;
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, in.data(), static_cast<unsigned long>(in.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = d.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The header alone gives the size, so an oversized picture is turned down before memory for its
  // pixels is taken.
  if (static_cast<size_t>(d.image_width) * d.image_height > maxPixels) {
    err = "JPEG picture of " + std::to_string(d.image_width) + " x " + std::to_string(d.image_height) + " is too large";
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_start_decompress(&d);
  width = static_cast<int>(d.output_width);
  height = static_cast<int>(d.output_height);
  components = d.output_components;
  size_t stride = static_cast<size_t>(width) * components;
  pixels.assign(stride * height, 0);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels.data() + stride * d.output_scanline;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

std::vector<uint8_t> EncodeRle(std::span<const uint8_t> in) {
  std::vector<uint8_t> out;
  size_t i = 0, n = in.size();
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    // Runs of two or more become a repeat, capped at 128: A A A B is written as FE 41 00 42. A
    // literal stops just before the next pair of equal bytes, so that the pair can start a run.
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    size_t start = i, lit = 0;
    while (i < n && lit < 128 && !(i + 1 < n && in[i + 1] == in[i])) ++i, ++lit;
    if (lit == 0) ++i, lit = 1;
    out.push_back(static_cast<uint8_t>(lit - 1));
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(start), in.begin() + static_cast<std::ptrdiff_t>(start + lit));
  }
  return out;
}

std::vector<uint8_t> EncodeDeltaRow(std::span<const uint8_t> row, std::span<const uint8_t> seed) {
  // The first two bytes are held free for the length, which is known only at the end.
  std::vector<uint8_t> out(2, 0);
  size_t last = 0, i = 0;
  // A seed shorter than the row counts as zero beyond its end.
  auto seedAt = [&](size_t k) -> uint8_t { return k < seed.size() ? seed[k] : 0; };
  while (i < row.size()) {
    if (row[i] == seedAt(i)) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < row.size() && i - start < 8 && row[i] != seedAt(i)) ++i;
    // Offsets count from the byte after the last replacement, as DecodeDeltaRow expects. One
    // command replaces at most 8 bytes, so a longer change continues in a new command with offset
    // 0.
    size_t count = i - start, off = start - last;
    out.push_back(static_cast<uint8_t>(((count - 1) << 5) | std::min<size_t>(off, 31)));
    if (off >= 31) {
      size_t r = off - 31;
      while (r >= 255) out.push_back(255), r -= 255;
      // This byte is written even when it is 0, because an offset of exactly 31 would otherwise
      // make the decoder take the first data byte for it.
      out.push_back(static_cast<uint8_t>(r));
    }
    out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(start), row.begin() + static_cast<std::ptrdiff_t>(i));
    last = i;
  }
  size_t len = out.size() - 2;
  out[0] = static_cast<uint8_t>(len);
  out[1] = static_cast<uint8_t>(len >> 8);
  return out;
}

std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, int width, int height, int components, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  size_t stride = static_cast<size_t>(width) * components;
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels + stride * c.next_scanline);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // Buffer and size are final only after jpeg_finish_compress. libjpeg leaves the buffer to the
  // caller, hence the copy and the separate free.
  std::vector<uint8_t> out(buf, buf + size);
  jpeg_destroy_compress(&c);
  free(buf);
  return out;
}

}  // namespace pxl
