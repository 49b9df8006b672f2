// The spooler's router module as a driver's printer event binds it: the
// thread leaves the client's identity for the spooler's own and takes the
// client's back.
#include <gtest/gtest.h>

#include <string>

#include "temp_sysroot.h"
#include "windows.h"

namespace {

bool Impersonating() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return false;
  CloseHandle(token);
  return true;
}

TEST(SpoolerRouter, RevertsToTheSpoolerAndBackToTheClient) {
  vx::test::TempSysRoot root;
  WCHAR dir[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(dir, MAX_PATH), 0u);
  HMODULE router = LoadLibraryW((std::u16string(dir) + u"\\spoolss.dll").c_str());
  ASSERT_NE(router, nullptr);
  auto revert = reinterpret_cast<HANDLE(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(router, "RevertToPrinterSelf")));
  auto impersonate = reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(
      reinterpret_cast<void*>(GetProcAddress(router, "ImpersonatePrinterClient")));
  ASSERT_TRUE(revert && impersonate);

  // A thread that impersonates no one has no client to leave.
  EXPECT_EQ(revert(), nullptr);
  EXPECT_FALSE(Impersonating());

  HANDLE client = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_IMPERSONATE, &client));
  ASSERT_TRUE(ImpersonateLoggedOnUser(client));
  CloseHandle(client);
  ASSERT_TRUE(Impersonating());
  HANDLE token = revert();
  ASSERT_NE(token, nullptr);
  EXPECT_FALSE(Impersonating()) << "the spooler itself";
  EXPECT_TRUE(impersonate(token));
  EXPECT_TRUE(Impersonating()) << "the client again";
  RevertToSelf();
  SetLastError(0);
  EXPECT_FALSE(impersonate(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  FreeLibrary(router);
}

}  // namespace
