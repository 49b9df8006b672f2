// Activation contexts: a module's context made active around a load and
// undone by its own cookie, per thread.
#include <gtest/gtest.h>

#include <thread>

#include "windows.h"
#include "winbase_actctx.h"

namespace {

TEST(ActCtx, ActivationsNestPerThreadAndUndoOnlyByTheirOwnCookie) {
  ACTCTXW bad{};
  EXPECT_EQ(CreateActCtxW(&bad), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  ACTCTXW desc{};
  desc.cbSize = sizeof desc;
  desc.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  desc.hModule = GetModuleHandleW(nullptr);
  desc.lpResourceName = MAKEINTRESOURCEW(2);
  HANDLE outer = CreateActCtxW(&desc);
  HANDLE inner = CreateActCtxW(&desc);
  ASSERT_NE(outer, INVALID_HANDLE_VALUE);
  ASSERT_NE(inner, INVALID_HANDLE_VALUE);

  ULONG_PTR c1 = 0, c2 = 0;
  ASSERT_TRUE(ActivateActCtx(outer, &c1));
  ASSERT_TRUE(ActivateActCtx(inner, &c2));
  HANDLE current = nullptr;
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, inner);
  ReleaseActCtx(current);

  // Another thread has its own (empty) stack.
  std::thread([&] {
    HANDLE there = reinterpret_cast<HANDLE>(1);
    EXPECT_TRUE(GetCurrentActCtx(&there));
    EXPECT_EQ(there, nullptr);
    EXPECT_FALSE(DeactivateActCtx(0, c2));
  }).join();

  EXPECT_FALSE(DeactivateActCtx(0, c1)) << "only the top activation may be undone";
  EXPECT_TRUE(DeactivateActCtx(0, c2));
  // The context outlives its creator's reference while it is active.
  ReleaseActCtx(outer);
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, outer);
  ReleaseActCtx(current);
  EXPECT_TRUE(DeactivateActCtx(0, c1));
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, nullptr);
  ReleaseActCtx(inner);
}

}  // namespace
