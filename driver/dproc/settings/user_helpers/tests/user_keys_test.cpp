// Printer names as the per-user stores file them, and the user's registry
// place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_sysroot.h"
#include "test_printer.h"
#include "user_helpers/user_helpers.h"
#include "vx/sysroot.h"

namespace {

// The root is a member, so every test gets its own, made before the body runs and removed after
// it.
class UserKeys : public ::testing::Test {
 protected:
  vx::test::TempSysRoot root_;
};

TEST_F(UserKeys, PrinterNamesAreNormalised) {
  // Gives the server srv a printer with the identifier 12345 and the name "Floor 3"; the
  // "CSR|srv\12345" rows depend on it to turn the identifier into the name.
  vx::test::AddClientSideRenderingPrinter(u"srv", u"12345", u"Floor 3");
  // The capacity counts the terminator: "HOST\Office" has 11 characters, so 12 places suffice and
  // 11 do not. The prefix is added with a backslash unless the name already starts with that
  // server.
  struct Case {
    const char16_t* name;
    const char16_t* prefix;
    DWORD capacity, error;
    const char16_t* result;
  } cases[] = {
      {u"\\\\\\srv\\P", nullptr, 64, 0, u"srv\\P"},
      {u"\\\\srv\\P", u"srv", 64, 0, u"srv\\P"},  // no second prefix
      {u"\\\\srv\\P", u"HOST", 64, 0, u"HOST\\srv\\P"},
      {u"Office", nullptr, 7, 0, u"Office"},  // exactly the name and its terminator
      {u"Office", nullptr, 6, ERROR_INSUFFICIENT_BUFFER, u""},
      {u"Office", u"HOST", 12, 0, u"HOST\\Office"},
      {u"Office", u"HOST", 11, ERROR_INSUFFICIENT_BUFFER, u""},
      {u"CSR|srv\\12345", nullptr, 64, 0, u"srv\\Floor 3"},
      {u"CSR|srv", nullptr, 64, ERROR_INVALID_PARAMETER, u""},
      // Names that would reach other keys of the provider.
      {u"CSR|srv\\12345\\..", nullptr, 64, ERROR_INVALID_PARAMETER, u""},
      {u"CSR|a\\b\\c", nullptr, 64, ERROR_INVALID_PARAMETER, u""},
      {u"CSR|\\12345", nullptr, 64, ERROR_INVALID_PARAMETER, u""},
      {u"CSR|srv\\999", nullptr, 64, ERROR_FILE_NOT_FOUND, u""},
      {u"CSR|srv\\12345", nullptr, 4, ERROR_INSUFFICIENT_BUFFER, u""},
  };
  for (const Case& c : cases) {
    WCHAR out[64] = {};
    EXPECT_EQ(Prn_NormalizePrinterName(c.name, c.prefix, out, c.capacity), c.error)
        << std::string(c.name, c.name + std::u16string(c.name).size());
    // Failed cases are compared too: they must leave the text empty, not partly written.
    EXPECT_EQ(std::u16string(out), c.result);
  }
  EXPECT_EQ(Prn_NormalizePrinterName(nullptr, nullptr, nullptr, 0), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(UserKeys, JobsOfUsersAtOtherComputersAreFiledUnderThisComputer) {
  vx::SetSysSetting("computer.name", "PRINTHOST");
  WCHAR out[64] = {};
  ASSERT_EQ(Prn_NormalizePrinterNameLocal(u"Office", u"PRINTHOST", out, 64), 0u);
  EXPECT_EQ(std::u16string(out), u"Office");
  // "printhost" differs from the computer name in case alone and so counts as another computer.
  // The prefix is then this computer's name, not the one passed in.
  ASSERT_EQ(Prn_NormalizePrinterNameLocal(u"Office", u"printhost", out, 64), 0u) << "compared with case";
  EXPECT_EQ(std::u16string(out), u"PRINTHOST\\Office");
  ASSERT_EQ(Prn_NormalizePrinterNameLocal(u"Office", nullptr, out, 64), 0u);
  EXPECT_EQ(std::u16string(out), u"Office");
}

TEST_F(UserKeys, UserKeysAreOpenedForReadingAndCreatedOnlyToWrite) {
  HKEY key = nullptr;
  // Opening to read a key that does not exist reports that and leaves the handle null; the next
  // call, with TRUE, creates it.
  EXPECT_EQ(Reg_OpenUserKey(nullptr, FALSE, u"Software\\V\\Fresh", &key), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(key, nullptr);
  ASSERT_EQ(Reg_OpenUserKey(nullptr, TRUE, u"Software\\V\\Fresh", &key), 0u);
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(Reg_OpenUserKey(nullptr, FALSE, u"Software\\V\\Fresh", &key), 0u);
  // The key exists by now, so the refusal comes from the access it was opened with and not from a
  // missing key.
  EXPECT_NE(RegSetValueExW(key, u"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS)
      << "a key opened to read is not written";
  RegCloseKey(key);
  EXPECT_EQ(Reg_OpenUserKey(nullptr, FALSE, u"Software\\V\\Fresh", nullptr), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Reg_OpenAccountKey(u"", u"HOST", FALSE, u"x", &key), DWORD(ERROR_INVALID_PARAMETER));
}

// The calling user's keys live under HKEY_USERS\<SID>, the hive that
// HKEY_CURRENT_USER stands on.
TEST_F(UserKeys, UserKeysLiveUnderTheUsersSid) {
  vx::SetSysSetting("user.sid", "S-1-5-21-1-2-3-1234");
  std::u16string sid;
  ASSERT_EQ(Sec_CurrentUserSidText(&sid), 0u);
  EXPECT_EQ(sid, u"S-1-5-21-1-2-3-1234");
  HKEY key = nullptr;
  ASSERT_EQ(Reg_OpenUserKey(nullptr, TRUE, u"Software\\V\\Sid", &key), 0u);
  RegCloseKey(key);
  // Reads the key back by its full path under HKEY_USERS, which shows where Reg_OpenUserKey put
  // it.
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"S-1-5-21-1-2-3-1234\\Software\\V\\Sid", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD length = 0;
  // The usual two calls: without a buffer the function reports the length needed, in characters
  // with the terminator, and the second call fills a buffer of that size.
  EXPECT_EQ(Sec_GetTokenUserSid(token, nullptr, &length), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, sid.size() + 1);
  std::vector<WCHAR> text(length);
  EXPECT_EQ(Sec_GetTokenUserSid(token, text.data(), &length), 0u);
  EXPECT_EQ(std::u16string(text.data()), sid);
  EXPECT_EQ(Sec_GetTokenUserSid(token, text.data(), nullptr), DWORD(ERROR_INVALID_PARAMETER));
  CloseHandle(token);
  EXPECT_NE(Sec_GetTokenUserSid(nullptr, nullptr, &length), 0u) << "no token";
}

// The three settings define the one account the lookup should find; name and computer are passed
// exactly as set, and the key must appear under that account's SID.
TEST_F(UserKeys, AccountKeysByTheAccountsSid) {
  vx::SetSysSetting("computer.name", "PRINTHOST");
  vx::SetSysSetting("user.name", "alice");
  vx::SetSysSetting("user.sid", "S-1-5-21-7-8-9-1001");
  HKEY key = nullptr;
  ASSERT_EQ(Reg_OpenAccountKey(u"alice", u"PRINTHOST", TRUE, u"Software\\V", &key), 0u);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"S-1-5-21-7-8-9-1001\\Software\\V", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Just a nonzero result is required, as the error code of the failed lookup is not fixed here.
  EXPECT_NE(Reg_OpenAccountKey(u"nobody-here", u"PRINTHOST", FALSE, u"Software\\V", &key), 0u)
      << "a failing account lookup";
}

}  // namespace
