// The keys under which settings documents carry the fields of the private
// section (OEMDEV), in the order a section is written, with each field's
// offset, width and the gates and rules that decide when it is written and
// read.  The key names, their order and the value coding are a stored format.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <span>

enum class OemKeyType : uint8_t {
  U8,     // unsigned byte
  I8,     // signed byte
  I16,    // signed 16-bit
  U16,    // unsigned 16-bit
  I32,    // 4 bytes, written as the signed decimal of the 32 bits
  Char,   // zero-terminated ANSI text of `length` bytes
  WChar,  // zero-terminated UTF-16 text of `length` characters
};

// Gate and rule tags of a key.
enum : uint16_t {
  kGateFullFile0 = 0x0001,          // written and read only when the full-file switch is 0
  kGateFullFile1 = 0x0002,          // written and read only when the full-file switch is 1
  kGateRestore0 = 0x0004,           // read only when RestoreItems[0] is set
  kGateRestore1 = 0x0008,           // read only when RestoreItems[1] is set
  kGateRestore2 = 0x0010,           // read only when RestoreItems[2] is set
  kGateFixedColor = 0x0020,         // not read when the fixed settings fix "SelectColor"
  kGateColorAdjType2 = 0x0040,      // written and read only for colour adjustment of type 2
  kRuleTrayLink = 0x0100,           // nDefaultSource/nMediaType: tray link rule when reading
  kRuleOutputPaper = 0x0200,        // output-paper rule after reading
  kRuleCopyProtect = 0x0400,        // copy-protect export rule when writing
  kRuleClearAfterFullRead = 0x0800, // cleared to 0 after a full-file read
};

struct OemDevKey {
  // The key; for an array a format with one "%d" for the index.
  const char *key;
  uint16_t offset;  // of element 0 inside OEMDEV
  OemKeyType type;
  uint16_t length;  // characters of a Char/WChar field, else 0
  uint8_t count;    // elements of an array key, 1 for a plain key
  uint8_t stride;   // bytes from one element to the next (0 for a plain key)
  uint8_t group;    // the table the key belongs to (1 to 10), for reading the list
  uint16_t tags;    // kGate*/kRule* bits
};

// Bytes one element of the key occupies.
constexpr size_t OemDevKey_Width(const OemDevKey &k) {
  switch (k.type) {
    case OemKeyType::U8:
    case OemKeyType::I8: return 1;
    case OemKeyType::I16:
    case OemKeyType::U16: return 2;
    case OemKeyType::I32: return 4;
    case OemKeyType::Char: return k.length;
    case OemKeyType::WChar: return 2u * k.length;
  }
  return 0;
}

// Offset of element `index` of the key (0 for a plain key).
constexpr size_t OemDevKey_Offset(const OemDevKey &k, size_t index) {
  return size_t(k.offset) + index * k.stride;
}

// Every key of the "OEMDEV" section in document order.
std::span<const OemDevKey> OemDev_KeyTable();

// The key row whose name (the format for array keys) is `key`, or null.
const OemDevKey *OemDev_FindKey(const char *key);
