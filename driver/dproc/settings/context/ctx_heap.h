// The process heap as the model contexts use it: zero-filled blocks, each
// owned by one pointer member.  Every block is counted, so tests can show that
// a release gives back everything an initialisation took.
#pragma once
#include <cstddef>
#include <cstdint>

// A zero-filled block of `bytes`, or null when memory runs out (or when a
// test's failure budget says so).
void* CtxHeap_Alloc(size_t bytes);
// Frees a block from CtxHeap_Alloc; null is ignored.
void CtxHeap_Free(void* block);

struct CtxHeapStats {
  int64_t liveBlocks;
  int64_t liveBytes;
  int64_t allocations;  // successful allocations so far
  int64_t frees;
};
CtxHeapStats CtxHeap_Stats();

// Test hook: `count` allocations fail, starting with the one of this ordinal
// (1 is the next allocation); a count of 0 fails every later one.  An ordinal
// of 0 ends the failures.
void CtxHeap_FailAt(int64_t ordinal, int64_t count = 1);
