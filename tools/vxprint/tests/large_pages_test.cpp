// Large blocks of memory of their own: zeroed, on a large page's boundary,
// and their bytes kept when they grow or shrink.
#include "large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using vx::pdf::kLargePage;
using vx::pdf::MapLarge;
using vx::pdf::RemapLarge;
using vx::pdf::UnmapLarge;

TEST(LargePages, BlocksAreZeroedAlignedAndKeepTheirBytesWhenResized) {
  struct Case {
    size_t bytes, resized;
    bool ready;
  } cases[] = {
      {kLargePage + 1000, 3 * kLargePage + 5, false},  // grows past further large pages
      {3 * kLargePage + 12, kLargePage / 2, true},     // shrinks below one
      {100, 5000, false},                               // smaller than a large page
  };
  for (const Case& k : cases) {
    size_t mapped = 0;
    auto* p = static_cast<unsigned char*>(MapLarge(k.bytes, k.ready, &mapped));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kLargePage, 0u);
    EXPECT_GE(mapped, k.bytes);
    size_t zeros = 0;
    for (size_t i = 0; i < k.bytes; i += 997) zeros += p[i] == 0;
    EXPECT_EQ(zeros, (k.bytes + 996) / 997) << k.bytes;
    for (size_t i = 0; i < k.bytes; ++i) p[i] = static_cast<unsigned char>(i * 31 + i / 4096);
    size_t remapped = 0;
    auto* q = static_cast<unsigned char*>(RemapLarge(p, mapped, k.resized, &remapped));
    ASSERT_NE(q, nullptr);
    EXPECT_GE(remapped, k.resized);
    const size_t kept = std::min(k.bytes, k.resized);
    size_t same = 0;
    for (size_t i = 0; i < kept; ++i) same += q[i] == static_cast<unsigned char>(i * 31 + i / 4096);
    EXPECT_EQ(same, kept) << k.bytes << " -> " << k.resized;
    // The grown part reads as zeros and can be written.
    if (k.resized > k.bytes) {
      EXPECT_EQ(q[k.resized - 1], 0);
      q[k.resized - 1] = 1;
    }
    UnmapLarge(q, remapped);
  }
}

}  // namespace
