// Moves and deletions for the next restart are recorded in the machine's
// PendingFileRenameOperations, pair after pair, and nothing moves now.
#include <fstream>
#include <string>

#include "kernel_fixture.h"
#include "vx/paths.h"
#include "windows.h"
#include "winreg.h"

namespace {

// Answers the raw value with its embedded nulls, or a marker text that shows in a failed
// comparison whether the key or the value was missing.
std::u16string Pending() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return u"<no key>";
  char16_t buf[1024] = {};
  DWORD type = 0, size = sizeof buf;
  const LONG e = RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  if (e != ERROR_SUCCESS || type != REG_MULTI_SZ) return u"<no value>";
  // The size comes back in bytes, so 36 bytes make 18 characters; the explicit length keeps the
  // text from ending at the first null.
  return std::u16string(buf, size / sizeof(char16_t));
}

TEST_F(KernelTest, MovesWaitForTheNextRestart) {
  const std::string file = vx::LinuxPath(u"C:\\stay.txt");
  std::ofstream(file) << "x";
  EXPECT_TRUE(MoveFileExW(u"C:\\stay.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  // 15 characters of source, its null, an empty target that stands for deletion, and the null that
  // ends the list: 18.
  EXPECT_EQ(Pending(), std::u16string(u"\\??\\C:\\stay.txt\0\0\0", 18));
  EXPECT_TRUE(MoveFileExW(u"C:\\a", u"C:\\b", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(MoveFileExA("C:\\c", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  // New pairs go before the list's final null, and "!" before a target marks that it may be
  // replaced. The pairs take 17, 19 and 10 characters, plus 1 for the end: 47.
  EXPECT_EQ(Pending(), std::u16string(u"\\??\\C:\\stay.txt\0\0\\??\\C:\\a\0!\\??\\C:\\b\0\\??\\C:\\c\0\0\0", 47));
  std::ifstream in(file);
  EXPECT_TRUE(in.good());
  EXPECT_FALSE(MoveFileExW(nullptr, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
}

}  // namespace
