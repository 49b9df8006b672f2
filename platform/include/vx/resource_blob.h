// The form in which a module carries its resources: one block of bytes the
// resource compiler writes and the resource functions read.  A module built
// with vx_add_resources exports it as the data symbols `vx_resources` and
// `vx_resources_size`.
//
//   header   VxResHeader
//   entries  VxResEntry[count]            at header.entriesOffset
//   names    WORD length + UTF-16 chars   at the offsets entries give
//   data     each item 8-byte aligned
//
// Names are kept upper-case, as resource names compare without case.
#pragma once
#include <cstdint>

namespace vx {

#pragma pack(push, 1)
struct VxResHeader {
  char magic[4];  // "VXRS"
  uint32_t version;
  uint32_t count;
  uint32_t entriesOffset;
};
struct VxResEntry {
  uint32_t typeId;      // numeric type, or 0 with typeName set
  uint32_t typeName;    // offset of the type's name, 0 for a numeric type
  uint32_t nameId;      // numeric name, or 0 with nameName set
  uint32_t nameName;    // offset of the name, 0 for a numeric name
  uint16_t language;
  uint16_t reserved;
  uint32_t dataOffset;
  uint32_t dataSize;
};
#pragma pack(pop)
static_assert(sizeof(VxResHeader) == 16, "VxResHeader");
static_assert(sizeof(VxResEntry) == 28, "VxResEntry");

constexpr uint32_t kVxResVersion = 1;
constexpr const char* kVxResSymbol = "vx_resources";
constexpr const char* kVxResSizeSymbol = "vx_resources_size";

}  // namespace vx
