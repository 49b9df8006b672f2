// Fields of the packed settings records.  A field may lie at any address
// (the records are packed and follow one another in DEVMODEs, files and
// work areas), so it is read and written by copy, byte-wise, and never
// reached through a reference or pointer of its own type.
#pragma once
#include <cstddef>
#include <cstring>

#include "windows.h"

// The value of field `field` (its address, of any alignment) as a copy.
template <class T>
T PackedGet(const void *field) {
  T value;
  std::memcpy(&value, field, sizeof value);
  return value;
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
