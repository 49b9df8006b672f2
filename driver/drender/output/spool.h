// Spool buffers: growable byte stores for recorded pages, in memory (64 KiB
// blocks) or in a temporary file, with positioned writes and reads, a
// high-water mark and range copies.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

namespace vx::render {

constexpr uint32_t kSpoolBlock = 64 * 1024;
enum : uint16_t { kSpoolMemory = 1, kSpoolFile = 2 };

struct SpoolBuffer {
  uint16_t kind;
  char16_t path[260];
  uint8_t reserved522[6];
  HANDLE file;
  uint8_t** blocks;
  uint16_t blockCount;
  uint8_t reserved546[2];
  uint32_t capacity;
  uint32_t highWater;
  uint8_t reserved556[4];
};
static_assert(sizeof(SpoolBuffer) == 560);
static_assert(offsetof(SpoolBuffer, file) == 528 && offsetof(SpoolBuffer, blocks) == 536);
static_assert(offsetof(SpoolBuffer, blockCount) == 544 && offsetof(SpoolBuffer, capacity) == 548);
static_assert(offsetof(SpoolBuffer, highWater) == 552);

// The temporary folder and "kp%06x.tmp" from the low 24 bits of `id`; 0 when
// the folder is empty or longer than 246 characters.
int32_t Spool_MakeTempPath(uint32_t id, char16_t* path, size_t capacity);
// A file buffer gets a new file of its own: created exclusively, under the
// job id's name or, when that exists, the next free one.
SpoolBuffer* Spool_Create(uint32_t jobId, uint16_t kind);
void Spool_Reset(SpoolBuffer* b, bool keep);
// Reset without keep (the file is deleted) and free the record.
void Spool_Destroy(SpoolBuffer* b);
int32_t Spool_Grow(SpoolBuffer* b, uint32_t size);
int32_t Spool_WriteAt(SpoolBuffer* b, uint32_t offset, const void* bytes, uint32_t length);
int32_t Spool_ReadAt(SpoolBuffer* b, uint32_t offset, void* out, uint32_t length, uint32_t* bytesRead);
int32_t Spool_CopyRange(SpoolBuffer* src, uint32_t offset, SpoolBuffer* dst, uint32_t dstOffset, uint32_t length);

// One recorded page or stream (544 bytes; read by the printer interface
// module through an escape).
struct SpooledPageRecord {
  int32_t kind;   // job records 1 (prologue), 2 (epilogue); pages their 1-based position
  int32_t value;  // the pages started when the record was appended
  SpoolBuffer* buffer;
  uint32_t start;
  uint32_t length;
  uint8_t pageSettings[520];
};
static_assert(sizeof(SpooledPageRecord) == 544);
static_assert(offsetof(SpooledPageRecord, buffer) == 8 && offsetof(SpooledPageRecord, pageSettings) == 24);

// A record for the whole buffer; the value is left as it was.
void Spool_InitPageRecord(SpooledPageRecord* r, int32_t kind, SpoolBuffer* b, const void* pageData);
// A new record (std::calloc) for the same bytes: moved to the end of `dst`
// when given, else sharing the source's buffer; null on failure.
SpooledPageRecord* Spool_ClonePageRecord(const SpooledPageRecord* r, SpoolBuffer* dst, int32_t value);
// A new array (std::calloc) of count + 1 records, the old one freed; null on
// failure (the old array is then kept).  The caller adds 1 to its count.
SpooledPageRecord* Spool_AppendPageRecord(SpooledPageRecord* array, uint32_t count, const SpooledPageRecord* r,
                                          SpoolBuffer* dst, int32_t value);

}  // namespace vx::render
