// Reads a module's version block (VS_VERSIONINFO) in tests: the fixed part
// and the values of its tree by path, every read bounded by the block.  Also
// makes a module's resources holding only a version block, for a module (the
// test program itself) that has none.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "vx/resource_blob.h"

namespace vx::test {

class VersionBlock {
 public:
  VersionBlock(const void* data, size_t size)
      : b_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

  // The 13 words of VS_FIXEDFILEINFO; none when the block is damaged.
  std::optional<std::vector<uint32_t>> Fixed() const {
    Node root;
    if (!Read(0, b_.size(), &root) || root.key != u"VS_VERSION_INFO" || root.valueBytes < 52) return std::nullopt;
    std::vector<uint32_t> words(13);
    std::memcpy(words.data(), b_.data() + root.value, 52);
    return words;
  }
  // The text at a path such as {"StringFileInfo", "040904b0", "FileDescription"}.
  std::optional<std::u16string> Text(const std::vector<std::u16string>& path) const {
    Node n;
    if (!Find(path, &n) || n.type != 1) return std::nullopt;
    std::u16string s;
    for (size_t p = n.value; p + 2 <= n.end; p += 2) {
      char16_t c = static_cast<char16_t>(b_[p] | (b_[p + 1] << 8));
      if (!c) break;
      s.push_back(c);
    }
    return s;
  }
  // The 16-bit words of a binary value.
  std::optional<std::vector<uint16_t>> Words(const std::vector<std::u16string>& path) const {
    Node n;
    if (!Find(path, &n) || n.type != 0) return std::nullopt;
    std::vector<uint16_t> w;
    for (size_t p = n.value; p + 2 <= n.value + n.valueBytes && p + 2 <= n.end; p += 2)
      w.push_back(static_cast<uint16_t>(b_[p] | (b_[p + 1] << 8)));
    return w;
  }

 private:
  struct Node {
    std::u16string key;
    uint16_t type = 0;
    size_t value = 0, valueBytes = 0, children = 0, end = 0;
  };
  static size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(b_[at] | (b_[at + 1] << 8)); }
  bool Read(size_t at, size_t limit, Node* n) const {
    if (at + 6 > limit) return false;
    const size_t length = U16(at);
    if (length < 6 || at + length > limit) return false;
    n->end = at + length;
    n->type = U16(at + 4);
    size_t p = at + 6;
    n->key.clear();
    for (;; p += 2) {
      if (p + 2 > n->end) return false;
      char16_t c = static_cast<char16_t>(U16(p));
      if (!c) break;
      n->key.push_back(c);
    }
    n->value = Align4(p + 2);
    const size_t valueLength = U16(at + 2);
    n->valueBytes = n->type == 1 ? valueLength * 2 : valueLength;
    n->children = Align4(n->value + n->valueBytes);
    return n->value <= n->end;
  }
  bool Find(const std::vector<std::u16string>& path, Node* out) const {
    Node cur;
    if (!Read(0, b_.size(), &cur)) return false;
    for (const std::u16string& key : path) {
      bool found = false;
      for (size_t at = cur.children; at + 6 <= cur.end;) {
        Node child;
        if (!Read(at, cur.end, &child)) return false;
        if (child.key == key) {
          cur = child;
          found = true;
          break;
        }
        at = Align4(child.end);
      }
      if (!found) return false;
    }
    *out = cur;
    return true;
  }
  std::vector<uint8_t> b_;
};

// Resources (the resource compiler's block) of one RT_VERSION item whose
// fixed part carries product and file version major.minor.0.0.
inline std::vector<uint8_t> VersionResources(uint16_t major, uint16_t minor) {
  std::vector<uint8_t> item;
  auto u16 = [&](uint16_t v) { item.push_back(static_cast<uint8_t>(v)), item.push_back(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v >> 16)); };
  u16(0);   // length, set below
  u16(52);  // the fixed part
  u16(0);
  for (char16_t c : std::u16string(u"VS_VERSION_INFO")) u16(c);
  u16(0);
  while (item.size() % 4) item.push_back(0);
  const uint32_t ms = (uint32_t{major} << 16) | minor;
  for (uint32_t v : {0xFEEF04BDu, 0x00010000u, ms, 0u, ms, 0u, 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u}) u32(v);
  item[0] = static_cast<uint8_t>(item.size());
  item[1] = static_cast<uint8_t>(item.size() >> 8);

  const size_t dataAt = (sizeof(VxResHeader) + sizeof(VxResEntry) + 7) & ~size_t{7};
  std::vector<uint8_t> block(dataAt + item.size(), 0);
  const VxResHeader head{{'V', 'X', 'R', 'S'}, kVxResVersion, 1, sizeof(VxResHeader)};
  VxResEntry entry{};
  entry.typeId = 16;  // RT_VERSION
  entry.nameId = 1;
  entry.language = 0x0409;
  entry.dataOffset = static_cast<uint32_t>(dataAt);
  entry.dataSize = static_cast<uint32_t>(item.size());
  std::memcpy(block.data(), &head, sizeof head);
  std::memcpy(block.data() + sizeof head, &entry, sizeof entry);
  std::memcpy(block.data() + dataAt, item.data(), item.size());
  return block;
}

}  // namespace vx::test
