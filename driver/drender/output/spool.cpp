// Spool buffers.
#include "spool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cipher/cipher_keys.h"
#include "sddl.h"
#include "winerror.h"

namespace vx::render {

namespace {
// Keeps recorded job bytes in a temporary file or in a table of equal memory blocks, behind the
// same offset-based reads and writes. `highWater` marks the end of the recorded bytes for both
// kinds; writes push it forward, reads must start below it, and appends begin at it. Page records
// describe a range of such a buffer plus the page's settings, and can be cloned or appended with
// their bytes copied into another buffer. Records only point at their buffer, so it must outlive
// them.
constexpr uint32_t kMaxNameAttempts = 4096;

// Offsets are unsigned: with the high part given, one of 2 GiB and more is
// not taken for a step backwards.
bool FileSeek(HANDLE h, uint32_t offset) {
  LONG high = 0;
  // The returned low half can equal the failure value for a valid offset of 0xFFFFFFFF, so the
  // last error decides.
  return SetFilePointer(h, static_cast<LONG>(offset), &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
         GetLastError() == NO_ERROR;
}
}  // namespace

int32_t Spool_MakeTempPath(uint32_t id, char16_t* path, size_t capacity) {
  if (!path || capacity < 260) return 0;
  char16_t folder[261] = {};
  DWORD n = GetTempPathW(261, folder);
  // The name adds 12 characters and a terminator, so a folder of 246 ends at 259 and fits the 260
  // required.
  if (n == 0 || n > 246) return 0;
  char name[16];
  // Only the low 24 bits of the id count: 0x1234ABCD gives kp34abcd.tmp, and ids differing only in
  // the top byte share a name.
  std::snprintf(name, sizeof name, "kp%06x.tmp", id & 0xFFFFFF);
  size_t i = 0;
  for (; i < n; ++i) path[i] = folder[i];
  for (size_t k = 0; name[k]; ++k) path[i++] = static_cast<char16_t>(name[k]);
  path[i] = u'\0';
  return 1;
}

// Returns a buffer the caller gives up with Spool_Destroy, or null with everything released. A
// memory buffer starts with one block; a file buffer starts with its file created and open.
SpoolBuffer* Spool_Create(uint32_t jobId, uint16_t kind) {
  auto* b = static_cast<SpoolBuffer*>(std::calloc(1, sizeof(SpoolBuffer)));
  if (!b) return nullptr;
  if (kind == kSpoolFile) {
    b->kind = kSpoolFile;
    // The recorded job holds the job header with its credentials: only the
    // user printing may read the file.
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &sd, nullptr)) {
      std::free(b);
      return nullptr;
    }
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), sd, FALSE};
    // Never open a file someone else made: a name that exists moves on.
    for (uint32_t attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
      if (!Spool_MakeTempPath(jobId + attempt, b->path, 260)) break;
      b->file = CreateFileW(b->path, GENERIC_READ | GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY,
                            nullptr);
      if (b->file != INVALID_HANDLE_VALUE) {
        LocalFree(sd);
        return b;
      }
      b->file = nullptr;
      // Only a name clash is worth another attempt; a different name would not cure other errors.
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    LocalFree(sd);
    std::free(b);
    return nullptr;
  }
  b->kind = kSpoolMemory;
  if (!Spool_Grow(b, kSpoolBlock)) {
    std::free(b);
    return nullptr;
  }
  return b;
}

namespace {
// The recorded bytes hold the job header with its credentials: a memory
// buffer's bytes are wiped before they are given up.
void WipeBlocks(SpoolBuffer* b) {
  // Walks up to `highWater` only, because bytes beyond it still hold the zeros from calloc. One
  // and a half blocks recorded means all of block 0 and half of block 1 are wiped.
  for (uint32_t o = 0, left = b->highWater; left > 0 && o / kSpoolBlock < b->blockCount;) {
    const uint32_t n = std::min(left, kSpoolBlock);
    Cipher_Wipe(b->blocks[o / kSpoolBlock], n);
    o += n;
    left -= n;
  }
}
}  // namespace

void Spool_Reset(SpoolBuffer* b, bool keep) {
  if (!b) return;
  // Must run before `highWater` is cleared, since that mark tells how much to wipe.
  if (b->kind == kSpoolMemory) WipeBlocks(b);
  b->highWater = 0;
  if (b->kind == kSpoolFile) {
    if (!b->file) return;
    if (keep) {
      // Keeping a file buffer empties the file but leaves it open for the next recording.
      FileSeek(b->file, 0);
      SetEndOfFile(b->file);
    } else {
      CloseHandle(b->file);
      // The null handle makes a second reset return early and later reads and writes answer 0.
      b->file = nullptr;
      // The file was opened without sharing, so it can be deleted only after its handle is closed.
      DeleteFileW(b->path);
    }
    return;
  }
  if (keep) return;
  for (uint16_t i = 0; i < b->blockCount; ++i) std::free(b->blocks[i]);
  std::free(b->blocks);
  b->blocks = nullptr;
  b->blockCount = 0;
  b->capacity = 0;
}

// Accepts null, as both calls do nothing with it.
void Spool_Destroy(SpoolBuffer* b) {
  Spool_Reset(b, false);
  std::free(b);
}

// Makes room for at least `size` bytes and never shrinks. The new table is built aside and swapped
// in last, so on failure the buffer and its contents are unchanged.
int32_t Spool_Grow(SpoolBuffer* b, uint32_t size) {
  if (!b || b->kind != kSpoolMemory) return 0;
  // Rounds up to whole blocks, so one byte over two blocks asks for three. The sum is 64-bit
  // because a size near 4 GiB would wrap.
  const uint64_t want = (static_cast<uint64_t>(size) + kSpoolBlock - 1) / kSpoolBlock;
  if (want <= b->blockCount) return 1;
  if (want > 0xFFFF) return 0;  // the block count is 16 bits wide
  auto** blocks = static_cast<uint8_t**>(std::calloc(want, sizeof(uint8_t*)));
  if (!blocks) return 0;
  // Only the block pointers are copied; the recorded bytes stay where they are.
  if (b->blockCount) std::memcpy(blocks, b->blocks, b->blockCount * sizeof(uint8_t*));
  for (size_t i = b->blockCount; i < want; ++i) {
    blocks[i] = static_cast<uint8_t*>(std::calloc(1, kSpoolBlock));
    if (!blocks[i]) {
      // Frees just the blocks allocated in this call; the earlier ones still belong to `b`.
      for (size_t k = b->blockCount; k < i; ++k) std::free(blocks[k]);
      std::free(blocks);
      return 0;
    }
  }
  std::free(b->blocks);
  b->blocks = blocks;
  b->blockCount = static_cast<uint16_t>(want);
  b->capacity = static_cast<uint32_t>(std::min<uint64_t>(want * kSpoolBlock, UINT32_MAX));
  return 1;
}

// Writes anywhere in the buffer, over earlier bytes or past the end. Empty input answers 0, as
// does a range ending beyond 32 bits, such as offset 0xFFFFFFF0 with length 0x20.
int32_t Spool_WriteAt(SpoolBuffer* b, uint32_t offset, const void* bytes, uint32_t length) {
  if (!b || !bytes || length == 0) return 0;
  const uint64_t end = static_cast<uint64_t>(offset) + length;
  if (end > UINT32_MAX) return 0;
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (b->kind == kSpoolFile) {
    if (!b->file || !FileSeek(b->file, offset)) return 0;
    for (uint32_t left = length; left > 0;) {
      DWORD written = 0;
      if (!WriteFile(b->file, p, left, &written, nullptr) || written == 0) return 0;
      p += written;
      left -= written;
    }
  } else {
    if (end > b->capacity && !Spool_Grow(b, static_cast<uint32_t>(end))) return 0;
    for (uint32_t o = offset, left = length; left > 0;) {
      // Splits at block edges: 30 bytes starting 10 before an edge become 10 in one block and 20
      // at the start of the next.
      const uint32_t in = o % kSpoolBlock, n = std::min(left, kSpoolBlock - in);
      std::memcpy(b->blocks[o / kSpoolBlock] + in, p, n);
      p += n;
      o += n;
      left -= n;
    }
  }
  // Rewriting earlier bytes must not pull the end back, hence the larger of the two.
  b->highWater = std::max(b->highWater, static_cast<uint32_t>(end));
  return 1;
}

int32_t Spool_ReadAt(SpoolBuffer* b, uint32_t offset, void* out, uint32_t length, uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!b || !out || length == 0 || offset >= b->highWater) return 0;
  auto* p = static_cast<uint8_t*>(out);
  uint32_t total = 0;
  if (b->kind == kSpoolFile) {
    if (!b->file || !FileSeek(b->file, offset)) return 0;
    while (total < length) {
      DWORD got = 0;
      if (!ReadFile(b->file, p + total, length - total, &got, nullptr)) return 0;
      // End of file is no error: the call answers 1 and `bytesRead` tells the shorter length.
      if (got == 0) break;
      total += got;
    }
  } else {
    if (offset / kSpoolBlock >= b->blockCount) return 0;
    // Cannot wrap, as an offset at or past `highWater` was refused above.
    length = std::min(length, b->highWater - offset);
    for (uint32_t o = offset; total < length;) {
      const uint32_t in = o % kSpoolBlock, n = std::min(length - total, kSpoolBlock - in);
      std::memcpy(p + total, b->blocks[o / kSpoolBlock] + in, n);
      total += n;
      o += n;
    }
  }
  if (bytesRead) *bytesRead = total;
  return 1;
}

// Copies through a work buffer one block at a time, so source and target may be of different
// kinds. On failure the pieces already written stay in `dst`.
int32_t Spool_CopyRange(SpoolBuffer* src, uint32_t offset, SpoolBuffer* dst, uint32_t dstOffset, uint32_t length) {
  if (!src || !dst || offset >= src->highWater) return 0;
  std::vector<uint8_t> work(kSpoolBlock);
  int32_t ok = 1;
  while (length > 0) {
    const uint32_t want = std::min(length, kSpoolBlock);
    uint32_t got = 0;
    // A read of nothing counts as failure, otherwise the loop would never end.
    if (!Spool_ReadAt(src, offset, work.data(), want, &got) || got == 0 ||
        !Spool_WriteAt(dst, dstOffset, work.data(), got)) {
      ok = 0;
      break;
    }
    offset += got;
    dstOffset += got;
    length -= got;
  }
  // The work buffer held recorded bytes too, so failures leave the loop with a break and still
  // pass through here.
  Cipher_Wipe(work.data(), work.size());
  return ok;
}

void Spool_InitPageRecord(SpooledPageRecord* r, int32_t kind, SpoolBuffer* b, const void* pageData) {
  if (!r) return;
  r->kind = kind;
  r->buffer = b;
  r->start = 0;
  // The record spans all the buffer holds now; bytes written later are not part of it.
  r->length = b ? b->highWater : 0;
  if (pageData)
    std::memcpy(r->pageSettings, pageData, sizeof r->pageSettings);
  else
    std::memset(r->pageSettings, 0, sizeof r->pageSettings);
}

namespace {
// Moves the record's bytes to the end of `dst`; the new start, or false.
bool MoveBytes(const SpooledPageRecord* r, SpoolBuffer* dst, uint32_t* start) {
  *start = dst->highWater;
  // An empty record may start at the end of its buffer, an offset Spool_CopyRange refuses.
  if (r->length == 0) return true;
  return Spool_CopyRange(r->buffer, r->start, dst, *start, r->length) != 0;
}
}  // namespace

// With `dst` the bytes are copied there and the clone points at the copy; without it both records
// share one range of the same buffer.
SpooledPageRecord* Spool_ClonePageRecord(const SpooledPageRecord* r, SpoolBuffer* dst, int32_t value) {
  if (!r) return nullptr;
  auto* n = static_cast<SpooledPageRecord*>(std::calloc(1, sizeof(SpooledPageRecord)));
  if (!n) return nullptr;
  n->buffer = r->buffer;
  n->start = r->start;
  if (dst) {
    if (!MoveBytes(r, dst, &n->start)) {
      std::free(n);
      return nullptr;
    }
    n->buffer = dst;
  }
  n->kind = r->kind;
  n->length = r->length;
  n->value = value;
  std::memcpy(n->pageSettings, r->pageSettings, sizeof n->pageSettings);
  return n;
}

// Success frees the old array, so the caller must go on with the returned one; on null the old
// array is still valid. `r` must lie outside `array`, because it is read after the array is freed.
SpooledPageRecord* Spool_AppendPageRecord(SpooledPageRecord* array, uint32_t count, const SpooledPageRecord* r,
                                          SpoolBuffer* dst, int32_t value) {
  if (!r) return nullptr;
  if (!array && count == 0) return Spool_ClonePageRecord(r, dst, value);
  // Array and count must agree: a null array goes with 0, and anything else is refused.
  if (!array || count == 0) return nullptr;
  SpoolBuffer* buffer = r->buffer;
  uint32_t start = r->start;
  if (dst) {
    if (!MoveBytes(r, dst, &start)) return nullptr;
    buffer = dst;
  }
  auto* grown = static_cast<SpooledPageRecord*>(std::calloc(count + 1u, sizeof(SpooledPageRecord)));
  if (!grown) return nullptr;
  std::memcpy(grown, array, count * sizeof(SpooledPageRecord));
  std::free(array);
  SpooledPageRecord& last = grown[count];
  last.kind = r->kind;
  last.length = r->length;
  last.buffer = buffer;
  last.start = start;
  last.value = value;
  std::memcpy(last.pageSettings, r->pageSettings, sizeof last.pageSettings);
  return grown;
}

}  // namespace vx::render
