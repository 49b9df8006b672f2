/*
 * Serves zero-filled blocks from the process heap and counts them in atomics, so threads need no
 * lock. Each release subtracts the size the heap itself reports, so a block carries no header.
 */
#include "context/ctx_heap.h"

#include <atomic>

#include "heapapi.h"

namespace {

std::atomic<int64_t> g_liveBlocks{0};
std::atomic<int64_t> g_liveBytes{0};
std::atomic<int64_t> g_allocs{0};
std::atomic<int64_t> g_frees{0};
std::atomic<int64_t> g_failAt{0};   // absolute allocation attempt number, 0 = never
std::atomic<int64_t> g_failEnd{0};  // first attempt that succeeds again, 0 = never
std::atomic<int64_t> g_attempts{0};

}  // namespace

void* CtxHeap_Alloc(size_t bytes) {
  int64_t attempt = ++g_attempts;
  int64_t failAt = g_failAt.load();
  int64_t failEnd = g_failEnd.load();
  // With 10 attempts made, ordinal 2 and count 3 give failAt 12 and failEnd 15, so attempts 12 to
  // 14 fail. A failed attempt still uses up its number.
  if (failAt && attempt >= failAt && (!failEnd || attempt < failEnd)) return nullptr;
  void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
  if (!block) return nullptr;
  ++g_liveBlocks;
  g_liveBytes += static_cast<int64_t>(bytes);
  ++g_allocs;
  return block;
}

void CtxHeap_Free(void* block) {
  if (!block) return;
  // The size must be read while the block still exists.
  const SIZE_T bytes = HeapSize(GetProcessHeap(), 0, block);
  if (!HeapFree(GetProcessHeap(), 0, block)) return;
  --g_liveBlocks;
  g_liveBytes -= static_cast<int64_t>(bytes);
  ++g_frees;
}

CtxHeapStats CtxHeap_Stats() { return {g_liveBlocks.load(), g_liveBytes.load(), g_allocs.load(), g_frees.load()}; }

void CtxHeap_FailAt(int64_t ordinal, int64_t count) {
  const int64_t at = ordinal > 0 ? g_attempts.load() + ordinal : 0;
  g_failEnd = at && count > 0 ? at + count : 0;
  g_failAt = at;
}
