/*
 * Serves zero-filled heap blocks and counts them in atomics, with a switch that makes a chosen run
 * of allocation attempts fail. A block's size travels in a header just before the address handed
 * out, so a free needs only that address.
 */
#include "context/ctx_heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Each block carries its size in front of it so that a free can count bytes.
struct alignas(16) BlockHead {
  size_t bytes;
};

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
  if (failAt && attempt >= failAt && (!failEnd || attempt < failEnd)) return nullptr;
  // Without this check the sum below could wrap round to a small size.
  if (bytes > SIZE_MAX - sizeof(BlockHead)) return nullptr;
  auto* head = static_cast<BlockHead*>(calloc(1, sizeof(BlockHead) + bytes));
  if (!head) return nullptr;
  head->bytes = bytes;
  ++g_liveBlocks;
  g_liveBytes += static_cast<int64_t>(bytes);
  ++g_allocs;
  return head + 1;
}

void CtxHeap_Free(void* block) {
  if (!block) return;
  BlockHead* head = static_cast<BlockHead*>(block) - 1;
  --g_liveBlocks;
  g_liveBytes -= static_cast<int64_t>(head->bytes);
  ++g_frees;
  free(head);
}

CtxHeapStats CtxHeap_Stats() { return {g_liveBlocks.load(), g_liveBytes.load(), g_allocs.load(), g_frees.load()}; }

void CtxHeap_FailAt(int64_t ordinal, int64_t count) {
  // With 10 attempts made, ordinal 3 and count 2 fail attempts 13 and 14; count 0 keeps failing
  // from 13 on, and ordinal 0 turns failing off.
  const int64_t at = ordinal > 0 ? g_attempts.load() + ordinal : 0;
  g_failEnd = at && count > 0 ? at + count : 0;
  g_failAt = at;
}
