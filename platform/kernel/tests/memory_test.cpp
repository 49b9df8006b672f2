/*
 * Exercises the heap calls and the movable and fixed objects made by GlobalAlloc and LocalAlloc,
 * checking contents, sizes, lock counts and refusals. Each test opens with a LeakCheck, which
 * compares heap statistics at the start and end, so whatever a test allocates must be released
 * before it returns. Steps inside a test build on one another: a pointer or handle comes out of
 * one call, is resized by the next and is finally freed, so their order matters.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "heapapi.h"
#include "winbase.h"

namespace {

// Reads exactly n bytes, so p must have that many; n = 0 counts as zero.
bool AllZero(const void* p, size_t n) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// Fails the test when the body leaves blocks behind.
struct LeakCheck {
  // Taken when the object is constructed. Declared first in a test, it is destroyed after the
  // test's other locals, and also when an ASSERT returns early.
  vx::HeapStats before = vx::GetHeapStats();
  ~LeakCheck() {
    vx::HeapStats after = vx::GetHeapStats();
    EXPECT_EQ(after.live_blocks, before.live_blocks);
    EXPECT_EQ(after.live_bytes, before.live_bytes);
  }
};

}  // namespace

TEST(Memory, HeapBlocksZeroResizeAndAreCounted) {
  LeakCheck leaks;
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  auto before = vx::GetHeapStats();
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 1000));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 1000));
  EXPECT_EQ(HeapSize(heap, 0, p), 1000u);
  EXPECT_EQ(vx::GetHeapStats().live_blocks, before.live_blocks + 1);
  EXPECT_EQ(vx::GetHeapStats().live_bytes, before.live_bytes + 1000);
  // A non-zero fill lets the bytes kept by the resize be told from those it zeroes: 0 to 999 stay
  // 0xAB, 1000 to 2999 must be zero.
  memset(p, 0xAB, 1000);
  p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 3000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[999], 0xAB);
  EXPECT_TRUE(AllZero(p + 1000, 2000));
  EXPECT_EQ(HeapSize(heap, 0, p), 3000u);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 4000), nullptr);  // may not move
  // Shrinking fits where the block already is, so the same address comes back.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 10), p);
  void* zero = HeapAlloc(heap, 0, 0);  // zero bytes still give a block
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, zero), 0u);
  EXPECT_TRUE(HeapFree(heap, 0, zero));
  // The calls run in array order, as the second free is refused only because the first one
  // succeeded. The lambdas capture p by reference.
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    BOOL ok;
  } cases[] = {
      {"free", [&] { return HeapFree(heap, 0, p); }, TRUE},
      {"free twice", [&] { return HeapFree(heap, 0, p); }, FALSE},
      {"free null", [&] { return HeapFree(heap, 0, nullptr); }, TRUE},
      {"free a stack address", [&] { int x; return HeapFree(heap, 0, &x); }, FALSE},
  };
  for (auto& k : cases) EXPECT_EQ(k.call(), k.ok) << k.what;
  EXPECT_EQ(vx::GetHeapStats().live_blocks, before.live_blocks);
  HANDLE mine = HeapCreate(0, 0, 0);
  void* q = HeapAlloc(mine, 0, 64);
  EXPECT_FALSE(HeapFree(heap, 0, q));  // not the process heap's
  EXPECT_TRUE(HeapDestroy(mine));      // frees q with its heap
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_EQ(vx::GetHeapStats().live_blocks, before.live_blocks);
  // The three are p, the zero-byte block and q; the resizes of p do not count as allocations.
  EXPECT_EQ(vx::GetHeapStats().total_allocations, before.total_allocations + 3);
}

// Thousands of blocks held at once and freed out of order stay known one by
// one: each live block answers its own size, a freed one or an address
// inside a block is refused.
TEST(Memory, ManyBlocksStayKnownThroughOutOfOrderFrees) {
  LeakCheck leaks;
  HANDLE heap = GetProcessHeap();
  HANDLE other = HeapCreate(0, 0, 0);
  std::vector<char*> blocks;
  for (size_t i = 0; i < 6000; ++i) {
    // Indexes divisible by 7 go to the second heap. Sizes run from 16 to 315 and then start over,
    // so index 299 asks for 315 bytes and index 300 for 16.
    blocks.push_back(static_cast<char*>(HeapAlloc(i % 7 ? heap : other, 0, 16 + i % 300)));
    ASSERT_NE(blocks.back(), nullptr);
  }
  for (size_t i = 0; i < blocks.size(); i += 3) {
    // Blocks of the other heap are left alone: index 3 is freed here, index 21 is not.
    if (i % 7) {
      EXPECT_TRUE(HeapFree(heap, 0, blocks[i]));
    }
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    HANDLE owner = i % 7 ? heap : other;
    // The same condition as in the freeing loop. Nothing is allocated from the heaps in between,
    // so a freed address cannot belong to a newer block.
    if (i % 3 == 0 && i % 7) {
      EXPECT_FALSE(HeapFree(heap, 0, blocks[i])) << i;
      EXPECT_EQ(HeapSize(heap, 0, blocks[i]), SIZE_T(-1)) << i;
    } else {
      EXPECT_EQ(HeapSize(owner, 0, blocks[i]), 16 + i % 300) << i;
      // The smallest block has 16 bytes, so an offset of 8 always falls inside the block and never
      // on the start of another.
      EXPECT_FALSE(HeapFree(owner, 0, blocks[i] + 8)) << i;
    }
  }
  EXPECT_TRUE(HeapDestroy(other));  // takes its blocks; the others stay
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Picks what the first loop left in the process heap; freeing an index divisible by 3 again
    // would fail.
    if (i % 7 && i % 3) {
      EXPECT_TRUE(HeapFree(heap, 0, blocks[i])) << i;
    }
  }
}

// Large zeroed blocks (held apart from the small ones) zero, resize, shrink
// in place and free as any block does.
TEST(Memory, LargeZeroedBlocksResizeAndFree) {
  LeakCheck leaks;
  HANDLE heap = GetProcessHeap();
  const size_t big = 1 << 20;
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, big));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, big));
  memset(p, 0x5A, big);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 1000), p);
  EXPECT_EQ(HeapSize(heap, 0, p), 1000u);
  // Shrunk in place, it holds only the pages of its new size.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // msync fails on unmapped pages, which shows that the second page was given back. It also fails
  // on an unaligned address, but the next call succeeds on p itself and so rules that out.
  EXPECT_EQ(msync(p + page, page, MS_ASYNC), -1);
  EXPECT_EQ(msync(p, page, MS_ASYNC), 0);
  p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 3 * big));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[999], 0x5A);
  // The bytes just past 1000 held 0x5A before the shrink, so growing must clear them too and not
  // rely on fresh pages alone.
  EXPECT_TRUE(AllZero(p + 1000, 3 * big - 1000));
  p = static_cast<unsigned char*>(HeapReAlloc(heap, 0, p, 4000));  // back to a small block
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[999], 0x5A);
  // No zero flag was passed this time; these bytes are zero because the move copied them.
  EXPECT_TRUE(AllZero(p + 1000, 3000));
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_FALSE(HeapFree(heap, 0, p));

  HGLOBAL g = GlobalAlloc(GHND, 2 * big);
  auto* q = static_cast<unsigned char*>(GlobalLock(g));
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(AllZero(q, 2 * big));
  q[5] = 7;
  GlobalUnlock(g);
  ASSERT_EQ(GlobalReAlloc(g, 3 * big, GMEM_ZEROINIT), g);
  // Locked again because the resize may have moved the data; the earlier pointer must not be used.
  q = static_cast<unsigned char*>(GlobalLock(g));
  EXPECT_EQ(q[5], 7);
  EXPECT_TRUE(AllZero(q + 2 * big, big));
  GlobalUnlock(g);
  EXPECT_EQ(GlobalFree(g), nullptr);
  HGLOBAL f = GlobalAlloc(GPTR, big);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GlobalHandle(f), f);
  EXPECT_EQ(GlobalFree(f), nullptr);
  // GlobalFree returns the handle itself on failure and null on success.
  EXPECT_EQ(GlobalFree(f), f);
}

TEST(Memory, MovableObjectsLockAndCount) {
  LeakCheck leaks;
  HGLOBAL h = GlobalAlloc(GHND, 580000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 580000u);
  struct Step {
    const char* what;
    std::function<void()> run;
    UINT flags;  // GlobalFlags afterwards
  };
  char* first = nullptr;
  // The steps share h and first and run in order, each starting from the lock count the one before
  // left.
  Step steps[] = {
      {"alloc", [] {}, 0},
      {"lock",
       [&] {
         first = static_cast<char*>(GlobalLock(h));
         ASSERT_NE(first, nullptr);
         EXPECT_NE(static_cast<void*>(first), h);
         EXPECT_TRUE(AllZero(first, 580000));
         EXPECT_EQ(GlobalHandle(first), h);
       },
       1},
      {"lock again", [&] { EXPECT_EQ(GlobalLock(h), first); }, 2},
      {"unlock, still locked", [&] { EXPECT_TRUE(GlobalUnlock(h)); }, 1},
      {"unlock",
       [&] {
         // GlobalUnlock returns FALSE both when the count drops to zero and when it fails, so the
         // error code tells them apart. The 77 proves that the call really resets it.
         SetLastError(77);
         EXPECT_FALSE(GlobalUnlock(h));
         EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
       },
       0},
      {"unlock too often",
       [&] {
         EXPECT_FALSE(GlobalUnlock(h));
         EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_LOCKED);
       },
       0},
      {"grow unlocked",
       [&] {
         EXPECT_EQ(GlobalReAlloc(h, 600000, GMEM_ZEROINIT), h);
         EXPECT_EQ(GlobalSize(h), 600000u);
       },
       0},
      {"discard", [&] { EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h); }, GMEM_DISCARDED},
      {"lock discarded", [&] { EXPECT_EQ(GlobalLock(h), nullptr); }, GMEM_DISCARDED},
      {"regrow", [&] { EXPECT_EQ(GlobalReAlloc(h, 36, GMEM_ZEROINIT), h); }, 0},
  };
  for (auto& s : steps) {
    s.run();
    // Compares the whole value: the lock count sits in the low byte, so two locks must give
    // exactly 2.
    EXPECT_EQ(GlobalFlags(h), s.flags) << s.what;
  }
  void* p = GlobalLock(h);
  EXPECT_TRUE(AllZero(p, 36));
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);  // locked: may not move without GMEM_MOVEABLE
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
  // No unlock matches the lock above, yet the free must succeed.
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFlags(h), (UINT)GMEM_INVALID_HANDLE);
  EXPECT_EQ(GlobalFree(h), h);  // a second free is refused
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(Memory, FixedObjectsAreTheirOwnAddress) {
  LeakCheck leaks;
  struct Case {
    UINT flags;
    bool global;
  } cases[] = {{GPTR, true}, {GMEM_FIXED, true}, {LPTR, false}, {LMEM_FIXED, false}};
  for (auto& k : cases) {
    HANDLE h = k.global ? GlobalAlloc(k.flags, 2984) : LocalAlloc(k.flags, 2984);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(k.global ? GlobalLock(h) : LocalLock(h), h);
    // The global and local zero flags share one value, so this test serves both families. Without
    // the flag the contents are undefined and go unchecked.
    if (k.flags & GMEM_ZEROINIT) {
      EXPECT_TRUE(AllZero(h, 2984));
    }
    EXPECT_EQ(k.global ? GlobalSize(h) : LocalSize(h), 2984u);
    EXPECT_EQ(k.global ? GlobalHandle(h) : LocalHandle(h), h);
    EXPECT_EQ(k.global ? GlobalFlags(h) : LocalFlags(h), 0u);
    // Growing in place is not promised; with GMEM_MOVEABLE it may move.
    HANDLE g = GlobalReAlloc(h, 10000, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(g, nullptr);
    // Only the added 7016 bytes are sure to be zero, since the plain fixed cases never set the
    // first 2984.
    EXPECT_TRUE(AllZero(static_cast<char*>(g) + 2984, 10000 - 2984));
    // Sizes a block through the local call whichever family made it, after a global resize.
    EXPECT_EQ(LocalSize(g), 10000u);
    EXPECT_EQ(k.global ? GlobalFree(g) : LocalFree(g), nullptr);
  }
  // Movable local objects behave as global ones.
  HLOCAL l = LocalAlloc(LHND, 400);
  void* p = LocalLock(l);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, l);
  EXPECT_EQ(LocalHandle(p), l);
  EXPECT_EQ(LocalFlags(l), 1u);
  // FALSE here means the count went from 1 to 0, not that the call failed.
  EXPECT_FALSE(LocalUnlock(l));
  EXPECT_EQ(LocalFree(l), nullptr);
  int on_stack = 0;
  // An address that was never allocated is handed back as a failure, while null in the next line
  // gives null.
  EXPECT_EQ(LocalFree(&on_stack), static_cast<HLOCAL>(&on_stack));
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}
