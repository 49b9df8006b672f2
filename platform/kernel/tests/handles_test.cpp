/*
 * Checks that a kernel object hears of its closing only when the second of its two handles goes,
 * and that a closed handle value is refused.
 */
#include <gtest/gtest.h>

#include "winbase.h"
#include "vx/kobject.h"

namespace {
struct Probe : vx::KObject {
  int* closed;
  explicit Probe(int* c) : closed(c) {}
  void OnLastHandleClosed() override { ++*closed; }
};
}  // namespace

TEST(Handles, LastCloseReachesTheObjectAndStaleHandlesFail) {
  int closed = 0;
  HANDLE h = vx::NewHandle(std::make_shared<Probe>(&closed));
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(nullptr, h, nullptr, &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_NE(h, dup);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(CloseHandle(dup));
  EXPECT_EQ(closed, 1);
  // Clears the error so the last check sees only what this CloseHandle sets.
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}
