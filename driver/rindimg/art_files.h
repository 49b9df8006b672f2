// The file writers of the artwork programs: Windows bitmaps and icon or
// cursor files of art::Canvas pictures.  The image module's artwork and the
// template library's icons are both written through these.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "art_canvas.h"

namespace art {

// Packs canvas pixels into bitmap rows and wraps them in headers to form BMP, icon or cursor
// files. Both writers build the whole file in an Out buffer, pack the pixels before the header
// because it needs their byte count, and hand the result to WriteFile. Icon images also get a
// second, 1-bit pass through Rows for their mask.
inline std::vector<uint8_t> Rows(const Canvas& c, int bpp, uint32_t* stride) {
  *stride = ((uint32_t(c.w) * uint32_t(bpp) + 31) / 32) * 4;
  std::vector<uint8_t> out;
  // Bottom row first, which is what the positive height in InfoHeader announces.
  for (int y = c.h - 1; y >= 0; --y) {
    // Zeroed because the 1 and 4 bit cases OR into it and the padding must stay 0: 33 pixels at 4
    // bits fill 17 bytes of a 20-byte stride.
    std::vector<uint8_t> row(*stride, 0);
    for (int x = 0; x < c.w; ++x) {
      const uint8_t v = c.px[size_t(y) * c.w + x];
      switch (bpp) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        case 1: if (v != kBlack) row[x / 8] |= uint8_t(0x80 >> (x % 8)); break;
        case 4: row[x / 2] |= (x % 2) ? uint8_t(v & 15) : uint8_t((v & 15) << 4); break;
        case 8: row[x] = v; break;
        default: {
          uint8_t rgb[3];
          PaletteColour(v, rgb);
          const int o = x * (bpp / 8);
          row[o] = rgb[2]; row[o + 1] = rgb[1]; row[o + 2] = rgb[0];
          if (bpp == 32) row[o + 3] = c.shown[size_t(y) * c.w + x] ? 255 : 0;
        }
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

struct Out {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(uint8_t(v)); }
  // Low byte first; U8 drops the higher bits.
  void U16(uint32_t v) { U8(v); U8(v >> 8); }
  void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void Add(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
};

// BITMAPINFOHEADER and palette of a picture of `bpp` bits (height as given).
inline void InfoHeader(Out& o, const Canvas& c, int bpp, int32_t height, uint32_t bits) {
  const uint32_t colours = bpp <= 8 ? (1u << bpp) : 0;
  o.U32(40); o.U32(uint32_t(c.w)); o.U32(uint32_t(height)); o.U16(1); o.U16(uint32_t(bpp)); o.U32(0); o.U32(bits);
  o.U32(3780); o.U32(3780); o.U32(colours); o.U32(0);
  for (uint32_t i = 0; i < colours; ++i) {
    uint8_t rgb[3];
    // Must match Rows, which writes 0 for black and 1 for anything else.
    if (bpp == 1) rgb[0] = rgb[1] = rgb[2] = i ? 255 : 0;
    else PaletteColour(int(i), rgb);
    o.U8(rgb[2]); o.U8(rgb[1]); o.U8(rgb[0]); o.U8(0);
  }
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

inline bool WriteBmp(const std::string& path, const Canvas& c, int bpp = 4) {
  uint32_t stride = 0;
  const std::vector<uint8_t> rows = Rows(c, bpp, &stride);
  // A palette entry takes 4 bytes, so at 4 bits the pixels start at 14 + 40 + 64 = 118.
  const uint32_t offset = 14 + 40 + (bpp <= 8 ? (4u << bpp) : 0);
  Out o;
  o.U8('B'); o.U8('M'); o.U32(offset + uint32_t(rows.size())); o.U32(0); o.U32(offset);
  InfoHeader(o, c, bpp, c.h, uint32_t(rows.size()));
  o.Add(rows);
  return WriteFile(path, o.b);
}

// An icon or cursor file: each image with its AND mask made from what the
// picture shows.  Cursors carry the hot spot.
struct IconImage {
  Canvas picture;
  int bpp;
};
inline bool WriteIconFile(const std::string& path, const std::vector<IconImage>& images, bool cursor = false,
                   int hotX = 0, int hotY = 0) {
  std::vector<std::vector<uint8_t>> data;
  for (const IconImage& im : images) {
    uint32_t stride = 0, maskStride = 0;
    const std::vector<uint8_t> rows = Rows(im.picture, im.bpp, &stride);
    Canvas mask(im.picture.w, im.picture.h);
    // Black packs to 0, which keeps the picture's pixel; white packs to 1 and leaves the
    // background.
    for (size_t i = 0; i < mask.px.size(); ++i) mask.px[i] = im.picture.shown[i] ? kBlack : kWhite;
    const std::vector<uint8_t> maskRows = Rows(mask, 1, &maskStride);
    Out o;
    // The height is doubled because the mask rows follow the colour rows.
    InfoHeader(o, im.picture, im.bpp, im.picture.h * 2, uint32_t(rows.size() + maskRows.size()));
    o.Add(rows);
    o.Add(maskRows);
    data.push_back(o.b);
  }
  Out f;
  f.U16(0); f.U16(cursor ? 2 : 1); f.U16(uint32_t(images.size()));
  // Image data starts after the whole directory: two images give 6 + 32 = 38.
  uint32_t offset = 6 + 16 * uint32_t(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const Canvas& c = images[i].picture;
    // The size is one byte, in which 0 means 256.
    f.U8(c.w >= 256 ? 0 : uint32_t(c.w)); f.U8(c.h >= 256 ? 0 : uint32_t(c.h));
    f.U8(images[i].bpp < 8 ? (1u << images[i].bpp) : 0); f.U8(0);
    // Cursors reuse the planes and bit-count fields for the hot spot, shared by all images.
    if (cursor) { f.U16(uint32_t(hotX)); f.U16(uint32_t(hotY)); }
    else { f.U16(1); f.U16(uint32_t(images[i].bpp)); }
    f.U32(uint32_t(data[i].size())); f.U32(offset);
    offset += uint32_t(data[i].size());
  }
  for (const auto& d : data) f.Add(d);
  return WriteFile(path, f.b);
}

}  // namespace art
