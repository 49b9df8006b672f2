// VORDEX_J.DLL: the JPEG encoder module the graphics module loads for JPEG
// images.  One entry point over libjpeg-turbo: it encodes the block's
// pixels (a bottom-up DIB layout) into the caller's output buffer.
//
// Status answers: 0 done, 1 bad block, 2 output buffer too small, 3 encoder failure.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "vx/jpeg_block.h"

namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

// Row y (0 the top row) of the input.
const uint8_t* InputRow(const JpegEncodeBlock& b, uint32_t y) {
  const size_t stride = static_cast<size_t>(b.stride < 0 ? -static_cast<int64_t>(b.stride) : b.stride);
  return b.input + static_cast<size_t>(b.height - 1 - y) * stride;
}

// A 16-bit row (5 bits each, the low ones first) as bytes in the same
// order, or the other way round when `swap`.
void WidenRow(const uint8_t* row, uint32_t width, bool swap, uint8_t* out) {
  const int first = swap ? 2 : 0, last = swap ? 0 : 2;
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
    out[3 * x + first] = static_cast<uint8_t>((v & 0x1F) << 3);
    out[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
    out[3 * x + last] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
  }
}

// The encoder writes straight into the caller's buffer; what does not fit
// goes to a scratch block and marks the buffer too small.
struct Destination {
  jpeg_destination_mgr mgr;
  uint8_t* output;
  size_t size;
  bool overflow = false;
  uint8_t scratch[4096];
};

void InitDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<Destination*>(info->dest);
  d->mgr.next_output_byte = d->output;
  d->mgr.free_in_buffer = d->size;
  if (d->size == 0) {
    d->overflow = true;
    d->mgr.next_output_byte = d->scratch;
    d->mgr.free_in_buffer = sizeof d->scratch;
  }
}
boolean EmptyDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<Destination*>(info->dest);
  d->overflow = true;
  d->mgr.next_output_byte = d->scratch;
  d->mgr.free_in_buffer = sizeof d->scratch;
  return TRUE;
}
void TermDestination(j_compress_ptr) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) uint16_t Jpeg_EncodeStart(JpegEncodeBlock* b, uint32_t) {
  if (!b || !b->input || !b->output || b->width == 0 || b->height == 0 || b->width > 65500 || b->height > 65500)
    return 1;
  const uint32_t bpp = b->bitsPerPixel;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 1;
  const uint64_t stride = static_cast<uint64_t>(b->stride < 0 ? -static_cast<int64_t>(b->stride) : b->stride);
  if (stride < (uint64_t{b->width} * bpp + 7) / 8 || stride * b->height > b->inputLength) return 1;
  const int components = bpp == 8 ? 1 : 3;

  // The colour bytes as the encoder takes them: 8 and 24/32 bits straight
  // from the input rows, 16 bits widened row by row.
  const J_COLOR_SPACE space = bpp == 24   ? (b->swap ? JCS_EXT_BGR : JCS_EXT_RGB)
                              : bpp == 32 ? (b->swap ? JCS_EXT_BGRX : JCS_EXT_RGBX)
                              : bpp == 16 ? JCS_RGB
                                          : JCS_GRAYSCALE;

  jpeg_compress_struct info;
  ErrorJump err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.output_message = OnMessage;
  Destination dest;
  dest.mgr.init_destination = InitDestination;
  dest.mgr.empty_output_buffer = EmptyDestination;
  dest.mgr.term_destination = TermDestination;
  dest.output = b->output;
  dest.size = b->outputSize;
  std::vector<uint8_t> wide(bpp == 16 ? static_cast<size_t>(b->width) * 3 : 0);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return 3;
  }
  jpeg_create_compress(&info);
  info.dest = &dest.mgr;
  info.image_width = b->width;
  info.image_height = b->height;
  info.input_components = bpp == 32 ? 4 : components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, b->quality == 0 ? 75 : (b->quality > 100 ? 100 : b->quality), TRUE);
  if (components == 3) {
    // Luma at full resolution; chroma halved both ways, across only, or kept.
    const int h = b->sampling == 2 ? 1 : 2, v = b->sampling == 0 ? 2 : 1;
    info.comp_info[0].h_samp_factor = h;
    info.comp_info[0].v_samp_factor = v;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t y = info.next_scanline;
    JSAMPROW rows[1] = {const_cast<uint8_t*>(InputRow(*b, y))};
    if (bpp == 16) {
      WidenRow(rows[0], b->width, b->swap != 0, wide.data());
      rows[0] = wide.data();
    }
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  const size_t written = b->outputSize - dest.mgr.free_in_buffer;
  const bool overflow = dest.overflow;
  jpeg_destroy_compress(&info);
  uint16_t status = 0;
  if (overflow) {
    status = 2;
  } else {
    b->outputSize = static_cast<uint32_t>(written);
  }
  return status;
}
