// VORDEX_J.DLL: the JPEG encoder module the graphics module loads for JPEG
// images.  One entry point over libjpeg-turbo: it encodes the block's
// pixels (a bottom-up DIB layout) into the caller's output buffer.
//
// Status answers: 0 done, 1 bad block, 2 output buffer too small, 3 encoder failure.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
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

// Row y (0 the top row) of the input, read as components.
void ReadRow(const JpegEncodeBlock& b, uint32_t y, uint8_t* out, int components) {
  const size_t stride = static_cast<size_t>(b.stride < 0 ? -static_cast<int64_t>(b.stride) : b.stride);
  const uint8_t* row = b.input + static_cast<size_t>(b.height - 1 - y) * stride;
  for (uint32_t x = 0; x < b.width; ++x) {
    if (components == 1) {
      out[x] = row[x];
      continue;
    }
    uint8_t c[3];
    if (b.bitsPerPixel == 16) {
      const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
      c[0] = static_cast<uint8_t>((v & 0x1F) << 3);
      c[1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
      c[2] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
    } else {
      const uint8_t* p = row + x * (b.bitsPerPixel / 8);
      c[0] = p[0];
      c[1] = p[1];
      c[2] = p[2];
    }
    if (b.swap) std::swap(c[0], c[2]);
    std::memcpy(out + 3 * x, c, 3);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uint16_t Jpeg_EncodeStart(JpegEncodeBlock* b, uint32_t) {
  if (!b || !b->input || !b->output || b->width == 0 || b->height == 0 || b->width > 65500 || b->height > 65500)
    return 1;
  const uint32_t bpp = b->bitsPerPixel;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 1;
  const uint64_t stride = static_cast<uint64_t>(b->stride < 0 ? -static_cast<int64_t>(b->stride) : b->stride);
  if (stride < (uint64_t{b->width} * bpp + 7) / 8 || stride * b->height > b->inputLength) return 1;
  const int components = bpp == 8 ? 1 : 3;

  jpeg_compress_struct info;
  ErrorJump err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.output_message = OnMessage;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  std::vector<uint8_t> row(static_cast<size_t>(b->width) * components);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(mem);
    return 3;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &mem, &memSize);
  info.image_width = b->width;
  info.image_height = b->height;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, b->quality == 0 ? 75 : (b->quality > 100 ? 100 : b->quality), TRUE);
  if (components == 3) {
    // Luma at full resolution; chroma halved both ways, across only, or kept.
    const int h = b->sampling == 2 ? 1 : 2, v = b->sampling == 0 ? 2 : 1;
    info.comp_info[0].h_samp_factor = h;
    info.comp_info[0].v_samp_factor = v;
  }
  jpeg_start_compress(&info, TRUE);
  for (uint32_t y = 0; y < b->height; ++y) {
    ReadRow(*b, y, row.data(), components);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  uint16_t status = 0;
  if (memSize > b->outputSize) {
    status = 2;
  } else {
    std::memcpy(b->output, mem, memSize);
    b->outputSize = static_cast<uint32_t>(memSize);
  }
  std::free(mem);
  return status;
}
