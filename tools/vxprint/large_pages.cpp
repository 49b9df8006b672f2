#include "large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace vx::pdf {

namespace {

size_t WholePages(size_t bytes) { return (bytes + 4095) & ~size_t(4095); }

}  // namespace

void* MapLarge(size_t bytes, bool ready, size_t* mapped) {
  const size_t length = WholePages(bytes);
  if (length < bytes || length + kLargePage < length) return nullptr;
  void* m = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  char* const base = static_cast<char*>(m);
  char* const start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kLargePage - 1) & ~(kLargePage - 1));
  // The room around the aligned start goes back.
  if (start > base) munmap(base, static_cast<size_t>(start - base));
  char* const end = base + length + kLargePage;
  if (start + length < end) munmap(start + length, static_cast<size_t>(end - (start + length)));
  // The whole block is advised (one mapping, which can move as one): the
  // system puts large pages only where a whole one lies inside it.  Where
  // it keeps none this is advice only, and the pages come as they are first
  // written.
  madvise(start, length, MADV_HUGEPAGE);
  if (ready) madvise(start, length, MADV_POPULATE_WRITE);
  *mapped = length;
  return start;
}

void MakePresent(const char* from, const char* to) {
  const uintptr_t a = (reinterpret_cast<uintptr_t>(from) + 4095) & ~uintptr_t(4095);
  const uintptr_t b = reinterpret_cast<uintptr_t>(to) & ~uintptr_t(4095);
  if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
}

void UnmapLarge(void* p, size_t mapped) {
  if (p) munmap(p, mapped);
}

void* RemapLarge(void* p, size_t mapped, size_t bytes, size_t* remapped) {
  const size_t length = WholePages(bytes);
  if (length < bytes) return nullptr;
  if (length == mapped) {
    *remapped = mapped;
    return p;
  }
  void* m = mremap(p, mapped, length, MREMAP_MAYMOVE);
  if (m != MAP_FAILED) {
    *remapped = length;
    return m;
  }
  // Moved by hand.
  m = MapLarge(bytes, false, remapped);
  if (!m) return nullptr;
  std::memcpy(m, p, mapped < length ? mapped : length);
  UnmapLarge(p, mapped);
  return m;
}

}  // namespace vx::pdf
