// Fields of the packed settings records.  A field may lie at any address
// (the records are packed and follow one another in DEVMODEs, files and
// work areas), so it is read and written by copy, byte-wise, and never
// reached through a reference or pointer of its own type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "windows.h"

// The value of field `field` (its address, of any alignment) as a copy.
template <class T>
T PackedGet(const void *field) {
  T value;
  std::memcpy(&value, field, sizeof value);
  return value;
}

// An integer field of `bytes` bytes (1, 2 or 4), signed or not, widened to
// 32 bits; and its store, which keeps the value's low-order bytes.
inline int32_t PackedGetInt(const void *field, size_t bytes, bool isSigned) {
  switch (bytes) {
    case 1: return isSigned ? PackedGet<int8_t>(field) : PackedGet<uint8_t>(field);
    case 2: return isSigned ? PackedGet<int16_t>(field) : PackedGet<uint16_t>(field);
    default: return PackedGet<int32_t>(field);
  }
}
inline void PackedSetInt(void *field, size_t bytes, int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  if (bytes == 1) {
    const uint8_t v = static_cast<uint8_t>(u);
    std::memcpy(field, &v, 1);
  } else if (bytes == 2) {
    const uint16_t v = static_cast<uint16_t>(u);
    std::memcpy(field, &v, 2);
  } else {
    std::memcpy(field, &u, 4);
  }
}

// A field of type T (of any alignment) used as a variable: reads and
// writes go through copies.
template <class T>
class PackedRef {
 public:
  explicit PackedRef(void *field) : field_(field) {}
  PackedRef(const PackedRef &) = default;
  operator T() const { return PackedGet<T>(field_); }
  const PackedRef &operator=(T value) const {
    std::memcpy(field_, &value, sizeof value);
    return *this;
  }
  const PackedRef &operator=(const PackedRef &other) const { return *this = static_cast<T>(other); }

 private:
  void *field_;
};

// Whether two wide texts held in fields of `bytes` bytes (of any alignment)
// are the same up to their end, or to the end of the fields.
inline bool PackedTextEqual(const void *a, const void *b, size_t bytes) {
  const BYTE *x = static_cast<const BYTE *>(a), *y = static_cast<const BYTE *>(b);
  for (size_t i = 0; i + sizeof(WCHAR) <= bytes; i += sizeof(WCHAR)) {
    const WCHAR cx = PackedGet<WCHAR>(x + i), cy = PackedGet<WCHAR>(y + i);
    if (cx != cy) return false;
    if (!cx) return true;
  }
  return true;
}
