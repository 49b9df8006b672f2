// The parameter block of the JPEG encoder module VORDEX_J.DLL and its one
// entry point, Jpeg_EncodeStart (block address, 1) -> 0 on success.
#pragma once
#include <cstddef>
#include <cstdint>

struct JpegEncodeBlock {
  const uint8_t* input;  // 0: the pixels, laid out like a bottom-up DIB (first row in memory is the bottom row)
  uint32_t inputLength;  // 8: height x |stride|
  uint8_t reserved12[4];
  uint8_t* output;       // 16
  uint32_t outputSize;   // 24: on entry the buffer's size, on return the JPEG data's length
  uint32_t width;        // 28
  uint32_t height;       // 32
  int32_t stride;        // 36: bytes between rows (negative: the caller's bottom-up surface)
  uint16_t bitsPerPixel; // 40: 8, 16, 24 or 32
  uint8_t quality;       // 42
  uint8_t sampling;      // 43: 0 4:2:0, 1 4:2:2, 2 4:4:4
  uint8_t swap;          // 44: 1 when the colour bytes are blue, green, red (always for 16 bits)
  uint8_t reserved45[3];
};
static_assert(sizeof(JpegEncodeBlock) == 48);
static_assert(offsetof(JpegEncodeBlock, inputLength) == 8);
static_assert(offsetof(JpegEncodeBlock, output) == 16);
static_assert(offsetof(JpegEncodeBlock, outputSize) == 24);
static_assert(offsetof(JpegEncodeBlock, width) == 28);
static_assert(offsetof(JpegEncodeBlock, stride) == 36);
static_assert(offsetof(JpegEncodeBlock, bitsPerPixel) == 40);
static_assert(offsetof(JpegEncodeBlock, quality) == 42);
static_assert(offsetof(JpegEncodeBlock, sampling) == 43);
static_assert(offsetof(JpegEncodeBlock, swap) == 44);

using JpegEncodeStartFn = uint16_t (*)(JpegEncodeBlock* block, uint32_t flag);
