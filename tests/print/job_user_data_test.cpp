// The job's user data between document start and the first page, printed by
// a thread that prints for another user: it is kept in the hive of the user
// the thread prints for, not in the process user's.
#include <gtest/gtest.h>

#include <string>

#include "sample_printer.h"
#include "vx/security.h"
#include "windows.h"
#include "winreg.h"
#include "winspool.h"

namespace {

constexpr char kCarol[] = "S-1-5-21-40-50-60-1003";
constexpr char kDave[] = "S-1-5-21-40-50-60-1004";

// Whether the user of `sid` holds the job value "UserAuthSet" under the
// per-user key of printer `printer` of the sample driver.
bool HoldsJobValues(const char* sid, const std::u16string& printer) {
  const std::u16string root = std::u16string(sid, sid + std::char_traits<char>::length(sid)) + u"\\Software";
  HKEY software = nullptr;
  if (RegOpenKeyExW(HKEY_USERS, root.c_str(), 0, KEY_READ, &software) != ERROR_SUCCESS) return false;
  bool held = false;
  char16_t vendor[260];
  for (DWORD i = 0; !held; ++i) {
    DWORD n = 260;
    if (RegEnumKeyExW(software, i, vendor, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::u16string path = std::u16string(vendor) + u"\\" + vx::test::SamplePrinters::kDriver + u"\\" + printer;
    HKEY key = nullptr;
    if (RegOpenKeyExW(software, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    held = RegQueryValueExW(key, u"UserAuthSet", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  RegCloseKey(software);
  return held;
}

TEST(JobUserData, KeptInTheHiveOfTheUserTheThreadPrintsFor) {
  vx::test::SamplePrinters printers(u"VX-C4030");
  ASSERT_TRUE(printers.installed());
  ASSERT_NE(printers.Add(u"Office"), nullptr);
  ASSERT_TRUE(vx::SetCurrentUser("Carol", kCarol));
  HANDLE carol = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &carol));
  ASSERT_TRUE(vx::SetCurrentUser("Dave", kDave));

  ASSERT_TRUE(ImpersonateLoggedOnUser(carol));
  HDC dc = CreateDCW(nullptr, u"Office", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"page", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  EXPECT_TRUE(HoldsJobValues(kCarol, u"Office")) << "the printing user's hive";
  EXPECT_FALSE(HoldsJobValues(kDave, u"Office")) << "not the process user's";
  // The first page takes them back, and they do not stay.
  StartPage(dc);
  EXPECT_FALSE(HoldsJobValues(kCarol, u"Office"));
  Rectangle(dc, 100, 100, 500, 500);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  ASSERT_TRUE(RevertToSelf());
  CloseHandle(carol);
}

}  // namespace
