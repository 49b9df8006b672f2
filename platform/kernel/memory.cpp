// Heaps and global/local memory objects.  Every block is registered, so a
// block that is not ours (or freed twice) is refused instead of corrupting
// memory, and tests can count what is still held.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "errhandlingapi.h"
#include "heapapi.h"
#include "winerror.h"

namespace {

struct alignas(8) HeapObj {
  int unused = 0;
};

struct Movable;

// A registered block, packed in two words (a driver registers thousands):
// its size and who holds it, a heap or (for global/local objects) the
// movable object around it, tagged in the low bits, which also tell a
// block mapped on its own (its mapping covers the pages of `size`).
struct Block {
  size_t size = 0;
  uintptr_t tag = 0;

  static constexpr uintptr_t kOwner = 1, kMapped = 2, kBits = 3;
  static Block Make(size_t size, HeapObj* heap, Movable* owner, bool mapped) {
    return Block{size, (owner ? reinterpret_cast<uintptr_t>(owner) | kOwner : reinterpret_cast<uintptr_t>(heap)) |
                           (mapped ? kMapped : 0)};
  }
  HeapObj* heap() const { return tag & kOwner ? nullptr : reinterpret_cast<HeapObj*>(tag & ~kBits); }
  Movable* owner() const { return tag & kOwner ? reinterpret_cast<Movable*>(tag & ~kBits) : nullptr; }
  bool mapped() const { return tag & kMapped; }
  void set_owner(Movable* m) { tag = reinterpret_cast<uintptr_t>(m) | kOwner | (tag & kMapped); }
};
static_assert(sizeof(Block) == 16);

// The registered blocks by address: an open-addressing table (linear
// probing, deletion by shifting back), so registering and dropping a block
// allocate nothing; a driver asks for thousands of small blocks at start-up.
class BlockTable {
 public:
  Block* find(const void* p) {
    if (!count_) return nullptr;
    for (size_t i = Home(p);; i = (i + 1) & mask_) {
      if (slots_[i].key == p) return &slots_[i].block;
      if (!slots_[i].key) return nullptr;
    }
  }
  void insert(void* p, const Block& b) {
    if ((count_ + 1) * 4 > size_ * 3) Grow();
    size_t i = Home(p);
    while (slots_[i].key && slots_[i].key != p) i = (i + 1) & mask_;
    if (!slots_[i].key) count_++;
    slots_[i] = Slot{p, b};
  }
  void erase(const void* p) {
    if (!count_) return;
    size_t i = Home(p);
    while (slots_[i].key != p) {
      if (!slots_[i].key) return;
      i = (i + 1) & mask_;
    }
    // Moves later members of the run back into the gap when their home
    // allows it, so every member stays reachable from its home.
    for (size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j].key);
      if (((j - home) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot{};
    count_--;
  }
  // The addresses of the blocks for which keep(block) is true.
  template <class Pred>
  std::vector<void*> Select(Pred keep) const {
    std::vector<void*> out;
    for (size_t i = 0; i < size_; i++)
      if (slots_[i].key && keep(slots_[i].block)) out.push_back(slots_[i].key);
    return out;
  }

 private:
  struct Slot {
    void* key;
    Block block;
  };
  static_assert(sizeof(Slot) == 24 && std::is_trivially_copyable_v<Slot>);
  size_t Home(const void* p) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
  }
  // Zeroed memory from the C library: fresh pages are not written until a
  // block lands on them.  The first size holds what a printing process
  // registers without growing.
  void Grow() {
    const size_t n = size_ ? size_ * 2 : 4096;
    auto* fresh = static_cast<Slot*>(calloc(n, sizeof(Slot)));
    if (!fresh) throw std::bad_alloc();
    Slot* old = slots_;
    const size_t old_size = size_;
    slots_ = fresh;
    size_ = n;
    mask_ = n - 1;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(n));
    count_ = 0;
    for (size_t i = 0; i < old_size; i++)
      if (old[i].key) insert(old[i].key, old[i].block);
    free(old);
  }
  Slot* slots_ = nullptr;  // never freed: the registry lives as long as the process
  size_t size_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 63;
  size_t count_ = 0;
};

struct alignas(8) Movable {
  void* data = nullptr;  // nullptr: discarded (zero size)
  size_t size = 0;
  unsigned locks = 0;
  bool discardable = false;
};

struct Registry {
  std::mutex mu;
  BlockTable blocks;
  std::unordered_set<Movable*> movables;
  std::unordered_set<HeapObj*> heaps;
  HeapObj process_heap;
  vx::HeapStats stats;
};

Registry& R() {
  static Registry* r = [] {
    auto* x = new Registry;
    x->heaps.insert(&x->process_heap);
    return x;
  }();
  return *r;
}

// A large zeroed block is mapped on its own: its pages are zero already and
// only those the caller touches are paged in (a driver's tables are often
// sized for the most a model may need).
constexpr size_t kMapZeroedFrom = 128 << 10;

void* Take(size_t n, bool zero, bool* mapped) {
  *mapped = false;
  if (zero && n >= kMapZeroedFrom) {
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      *mapped = true;
      return p;
    }
  }
  return zero ? calloc(1, n ? n : 1) : malloc(n ? n : 1);
}

void Give(void* p, const Block& b) {
  if (b.mapped())
    munmap(p, std::max<size_t>(b.size, 1));
  else
    free(p);
}

// Under R().mu: forgets a registered block and gives its memory back.
void DropBlock(void* p) {
  const Block b = *R().blocks.find(p);
  R().blocks.erase(p);
  Give(p, b);
}

// Under R().mu.
void* NewBlock(size_t n, bool zero, HeapObj* heap, Movable* owner) {
  bool mapped = false;
  void* p = Take(n, zero, &mapped);
  if (!p) return nullptr;
  R().blocks.insert(p, Block::Make(n, heap, owner, mapped));
  return p;
}

// Under R().mu: resizes a registered block; `may_move` false keeps it in
// place (shrinking only).  Zeroes growth when asked.
void* ResizeBlock(void* p, size_t n, bool zero, bool may_move) {
  Block* it = R().blocks.find(p);
  Block b = *it;
  if (n <= b.size && !may_move) {
    if (b.mapped()) {
      // A mapped block keeps only the pages of its new size (at least one).
      const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      const size_t keep = std::max<size_t>((n + page - 1) / page, 1) * page;
      const size_t had = std::max<size_t>((b.size + page - 1) / page, 1) * page;
      if (keep < had) munmap(static_cast<char*>(p) + keep, had - keep);
    }
    it->size = n;
    return p;
  }
  if (!may_move) return nullptr;
  bool mapped = false;
  void* q;
  if (b.mapped() || (zero && n >= kMapZeroedFrom)) {
    q = Take(n, zero, &mapped);
    if (!q) return nullptr;
    memcpy(q, p, std::min(n, b.size));
    if (zero && n > b.size && !mapped) memset(static_cast<char*>(q) + b.size, 0, n - b.size);
    Give(p, b);
  } else {
    q = realloc(p, n ? n : 1);
    if (!q) return nullptr;
    if (zero && n > b.size) memset(static_cast<char*>(q) + b.size, 0, n - b.size);
  }
  R().blocks.erase(p);
  R().blocks.insert(q, Block::Make(n, b.heap(), b.owner(), mapped));
  return q;
}

void Count(int64_t blocks, int64_t bytes, bool fresh) {
  R().stats.live_blocks += blocks;
  R().stats.live_bytes += bytes;
  if (fresh) R().stats.total_allocations++;
}

HeapObj* HeapOf(HANDLE h) {
  auto* obj = static_cast<HeapObj*>(h);
  return R().heaps.count(obj) ? obj : nullptr;
}

// ---- Global and local objects ----

HANDLE ObjAlloc(UINT flags, SIZE_T n) {
  std::lock_guard lk(R().mu);
  bool zero = flags & GMEM_ZEROINIT;
  if (flags & GMEM_MOVEABLE) {
    auto* m = new Movable;
    m->discardable = (flags & GMEM_DISCARDABLE) != 0;
    if (n) {
      m->data = NewBlock(n, zero, nullptr, m);
      if (!m->data) {
        delete m;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      m->size = n;
    }
    R().movables.insert(m);
    Count(1, int64_t(n), true);
    return m;
  }
  void* p = NewBlock(n, zero, nullptr, nullptr);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Count(1, int64_t(n), true);
  return p;
}

// Under R().mu: the movable object of a handle, or the fixed block.
Movable* MovableOf(HANDLE h) {
  auto* m = static_cast<Movable*>(h);
  return R().movables.count(m) ? m : nullptr;
}
Block* FixedOf(HANDLE h) {
  Block* b = R().blocks.find(h);
  return (b && !b->heap() && !b->owner()) ? b : nullptr;
}

LPVOID ObjLock(HANDLE h) {
  std::lock_guard lk(R().mu);
  if (Movable* m = MovableOf(h)) {
    if (!m->data) {
      SetLastError(ERROR_DISCARDED);
      return nullptr;
    }
    if (m->locks < GMEM_LOCKCOUNT) m->locks++;
    return m->data;
  }
  if (FixedOf(h)) return h;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

BOOL ObjUnlock(HANDLE h) {
  std::lock_guard lk(R().mu);
  if (Movable* m = MovableOf(h)) {
    if (m->locks == 0) {
      SetLastError(ERROR_NOT_LOCKED);
      return FALSE;
    }
    if (--m->locks) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
  }
  if (FixedOf(h)) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

SIZE_T ObjSize(HANDLE h) {
  std::lock_guard lk(R().mu);
  if (Movable* m = MovableOf(h)) return m->size;
  if (Block* b = FixedOf(h)) return b->size;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

UINT ObjFlags(HANDLE h) {
  std::lock_guard lk(R().mu);
  if (Movable* m = MovableOf(h))
    return m->locks | (m->data ? 0 : GMEM_DISCARDED) | (m->discardable ? GMEM_DISCARDABLE : 0);
  if (FixedOf(h)) return 0;
  SetLastError(ERROR_INVALID_HANDLE);
  return GMEM_INVALID_HANDLE;
}

HANDLE ObjHandle(LPCVOID p) {
  std::lock_guard lk(R().mu);
  Block* b = R().blocks.find(p);
  if (b && !b->heap()) return b->owner() ? static_cast<HANDLE>(b->owner()) : const_cast<void*>(p);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HANDLE ObjFree(HANDLE h) {
  if (!h) return nullptr;
  std::lock_guard lk(R().mu);
  if (Movable* m = MovableOf(h)) {
    if (m->data) DropBlock(m->data);
    Count(-1, -int64_t(m->size), false);
    R().movables.erase(m);
    delete m;
    return nullptr;
  }
  if (Block* b = FixedOf(h)) {
    Count(-1, -int64_t(b->size), false);
    DropBlock(h);
    return nullptr;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return h;
}

HANDLE ObjReAlloc(HANDLE h, SIZE_T n, UINT flags) {
  std::lock_guard lk(R().mu);
  bool zero = flags & GMEM_ZEROINIT;
  if (Movable* m = MovableOf(h)) {
    if (flags & GMEM_MODIFY) {
      if (flags & GMEM_DISCARDABLE) m->discardable = true;
      return h;
    }
    if (n == 0) {
      // Discards the contents; only an unlocked object can be discarded.
      if (m->locks) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      if (m->data) DropBlock(m->data);
      Count(0, -int64_t(m->size), false);
      m->data = nullptr;
      m->size = 0;
      return h;
    }
    void* q;
    if (!m->data) {
      q = NewBlock(n, zero, nullptr, m);
    } else {
      // A locked object keeps its address unless the caller allows a move.
      q = ResizeBlock(m->data, n, zero, m->locks == 0 || (flags & GMEM_MOVEABLE));
    }
    if (!q) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    Count(0, int64_t(n) - int64_t(m->size), false);
    m->data = q;
    m->size = n;
    return h;
  }
  if (Block* b = FixedOf(h)) {
    size_t old = b->size;
    if (flags & GMEM_MODIFY) {
      if (!(flags & GMEM_MOVEABLE)) return h;
      // A fixed object becomes movable: the same block behind a handle.
      auto* m = new Movable;
      m->data = h;
      m->size = old;
      b->set_owner(m);
      R().movables.insert(m);
      return m;
    }
    void* q = ResizeBlock(h, n, zero, (flags & GMEM_MOVEABLE) != 0);
    if (!q) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    Count(0, int64_t(n) - int64_t(old), false);
    return q;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace

namespace vx {
HeapStats GetHeapStats() {
  std::lock_guard lk(R().mu);
  return R().stats;
}
}  // namespace vx

extern "C" HANDLE WINAPI GetProcessHeap(void) { return &R().process_heap; }

extern "C" HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T) {
  std::lock_guard lk(R().mu);
  auto* h = new HeapObj;
  R().heaps.insert(h);
  return h;
}

extern "C" BOOL WINAPI HeapDestroy(HANDLE hh) {
  std::lock_guard lk(R().mu);
  HeapObj* h = HeapOf(hh);
  if (!h || h == &R().process_heap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  for (void* p : R().blocks.Select([h](const Block& b) { return b.heap() == h; })) {
    Count(-1, -int64_t(R().blocks.find(p)->size), false);
    DropBlock(p);
  }
  R().heaps.erase(h);
  delete h;
  return TRUE;
}

extern "C" LPVOID WINAPI HeapAlloc(HANDLE hh, DWORD flags, SIZE_T n) {
  std::lock_guard lk(R().mu);
  HeapObj* h = HeapOf(hh);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* p = NewBlock(n, flags & HEAP_ZERO_MEMORY, h, nullptr);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Count(1, int64_t(n), true);
  return p;
}

extern "C" LPVOID WINAPI HeapReAlloc(HANDLE hh, DWORD flags, LPVOID p, SIZE_T n) {
  std::lock_guard lk(R().mu);
  HeapObj* h = HeapOf(hh);
  Block* b = p ? R().blocks.find(p) : nullptr;
  if (!h || !b || b->heap() != h) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t old = b->size;
  void* q = ResizeBlock(p, n, flags & HEAP_ZERO_MEMORY, !(flags & HEAP_REALLOC_IN_PLACE_ONLY));
  if (!q) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Count(0, int64_t(n) - int64_t(old), false);
  return q;
}

extern "C" BOOL WINAPI HeapFree(HANDLE hh, DWORD, LPVOID p) {
  if (!p) return TRUE;
  std::lock_guard lk(R().mu);
  HeapObj* h = HeapOf(hh);
  Block* b = R().blocks.find(p);
  if (!h || !b || b->heap() != h) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Count(-1, -int64_t(b->size), false);
  DropBlock(p);
  return TRUE;
}

extern "C" SIZE_T WINAPI HeapSize(HANDLE hh, DWORD, LPCVOID p) {
  std::lock_guard lk(R().mu);
  HeapObj* h = HeapOf(hh);
  Block* b = R().blocks.find(p);
  if (!h || !b || b->heap() != h) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SIZE_T(-1);
  }
  return b->size;
}

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T n) { return ObjAlloc(flags, n); }
extern "C" HGLOBAL WINAPI GlobalReAlloc(HGLOBAL h, SIZE_T n, UINT flags) { return ObjReAlloc(h, n, flags); }
extern "C" LPVOID WINAPI GlobalLock(HGLOBAL h) { return ObjLock(h); }
extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL h) { return ObjUnlock(h); }
extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL h) { return ObjSize(h); }
extern "C" UINT WINAPI GlobalFlags(HGLOBAL h) { return ObjFlags(h); }
extern "C" HGLOBAL WINAPI GlobalHandle(LPCVOID p) { return ObjHandle(p); }
extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL h) { return ObjFree(h); }

extern "C" HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T n) { return ObjAlloc(flags, n); }
extern "C" HLOCAL WINAPI LocalReAlloc(HLOCAL h, SIZE_T n, UINT flags) { return ObjReAlloc(h, n, flags); }
extern "C" LPVOID WINAPI LocalLock(HLOCAL h) { return ObjLock(h); }
extern "C" BOOL WINAPI LocalUnlock(HLOCAL h) { return ObjUnlock(h); }
extern "C" SIZE_T WINAPI LocalSize(HLOCAL h) { return ObjSize(h); }
extern "C" UINT WINAPI LocalFlags(HLOCAL h) { return ObjFlags(h); }
extern "C" HLOCAL WINAPI LocalHandle(LPCVOID p) { return ObjHandle(p); }
extern "C" HLOCAL WINAPI LocalFree(HLOCAL h) { return ObjFree(h); }
