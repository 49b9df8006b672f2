// Texts of error codes for messages to the user.
#include <gtest/gtest.h>

#include <string>

#include "windows.h"

TEST(FormatMessage, SystemTextsOfErrorCodes) {
  char buf[1024];
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD n = FormatMessageA(flags, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr);
  // The returned count leaves out the terminator, so a string built from buf and n matches only if
  // the count is exact; the closing line break is part of the text.
  EXPECT_EQ(std::string(buf, n), "The system cannot find the file specified.\r\n");
  n = FormatMessageA(flags, nullptr, ERROR_CANCELLED, 0, buf, sizeof buf, nullptr);
  EXPECT_EQ(std::string(buf), "The operation was canceled by the user.\r\n");
  // A code without a text, and a buffer too small for the text.
  buf[0] = 'x';
  EXPECT_EQ(FormatMessageA(flags, nullptr, 0x12345, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  // The text has 44 characters with its line break and needs 45 with the terminator, so room for
  // 10 fails with 0 instead of a cut text.
  EXPECT_EQ(FormatMessageA(flags, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 10, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  WCHAR wide[256];
  // The size counts characters here, not bytes, so it is 256 and not sizeof wide.
  n = FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, wide, 256, nullptr);
  EXPECT_EQ(std::u16string(wide, n), u"Access is denied.\r\n");
}

TEST(NamedMutex, AnsiNameFindsTheSameMutex) {
  HANDLE a = CreateMutexA(nullptr, FALSE, "PARCELOR2_Mutex");
  ASSERT_TRUE(a);
  HANDLE b = CreateMutexW(nullptr, FALSE, u"PARCELOR2_Mutex");
  ASSERT_TRUE(b);
  // The first handle is still open, so the second create succeeds too, and only the last error
  // tells that the mutex was already there.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(b);
  CloseHandle(a);
}
