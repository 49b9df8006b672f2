// Writing bitmap files for the build-time drawing programs of the device
// module's artwork.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bmp_file {

inline void U16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void U32(std::vector<uint8_t>& b, uint32_t v) {
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}

// A bitmap file of `w` x `h` pixels (rows bottom-up): file header, info
// header and colour table, then `bits`.
inline std::vector<uint8_t> Make(int w, int h, int bpp, uint32_t compression, const std::vector<uint32_t>& palette,
                                 const std::vector<uint8_t>& bits) {
  const uint32_t offset = 14 + 40 + uint32_t(palette.size()) * 4;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  U32(b, offset + uint32_t(bits.size()));
  U32(b, 0);
  U32(b, offset);
  U32(b, 40);
  U32(b, uint32_t(w));
  U32(b, uint32_t(h));
  U16(b, 1);
  U16(b, uint16_t(bpp));
  U32(b, compression);
  U32(b, uint32_t(bits.size()));
  U32(b, 3780);
  U32(b, 3780);
  U32(b, uint32_t(palette.size()));
  U32(b, 0);
  for (uint32_t c : palette) U32(b, c);
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

inline bool Write(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(f);
}

}  // namespace bmp_file
