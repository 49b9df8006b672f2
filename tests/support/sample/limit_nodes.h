// Limit rows of the model data as a test model holds them, for the model
// compiler's raw nodes.
#pragma once
#include <cstdint>
#include <string>

namespace vx::test {

// The recipient user name's row, as "hex:..." text: 1 to 8 characters, '"'
// refused, checked by its filter.
inline std::string RecipientNameLimitHex() {
  auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  std::string node = std::string(36, '\0') + word(101) + word(1) + word(8) + word(0) + word(0) + word(0);
  node += word(0) + word(0) + word(0) + word(0) + word(108) + word(1) + std::string("\"\0", 2) + word(0) + word(0);
  for (uint32_t v : {112u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) node += word(v);
  std::string hex = "hex:";
  for (unsigned char c : node) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  return hex;
}

}  // namespace vx::test
