// The ANSI registry calls: text data keeps its bytes (terminator included)
// and reads back through either form; other data passes unchanged.
#include <gtest/gtest.h>

#include <cstring>

#include "temp_sysroot.h"
#include "winbase.h"
#include "winreg.h"

TEST(RegistryAnsi, TextRoundTripsThroughBothForms) {
  vx::test::TempSysRoot root;
  HKEY k = nullptr;
  DWORD disp = 0;
  // The temporary root starts without this key, so the disposition must be "created".
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const char cmd[] = "C:\\setup\\setwright.exe /R";
  // sizeof counts the terminator: 25 characters make 26 bytes.
  ASSERT_EQ(RegSetValueExA(k, "Setwright", 0, REG_SZ, reinterpret_cast<const BYTE*>(cmd), sizeof cmd), ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExA(k, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);

  // Asking for the size first, then the text.
  DWORD type = 0, size = 0;
  // The answer is 26, the ANSI size, although the same text takes 52 bytes in UTF-16.
  ASSERT_EQ(RegQueryValueExA(k, "Setwright", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof cmd);
  char buf[64];
  // 4 bytes are too few for 26: the call must fail and replace 4 with the size needed.
  DWORD small = 4;
  EXPECT_EQ(RegQueryValueExA(k, "Setwright", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &small), ERROR_MORE_DATA);
  EXPECT_EQ(small, sizeof cmd);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExA(k, "Setwright", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, cmd);
  WCHAR wide[64];
  size = sizeof wide;
  // The wide form finds the same value under the same name, which shows that the ANSI call stored
  // converted text and not raw ANSI bytes.
  ASSERT_EQ(RegQueryValueExW(k, u"Setwright", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(wide), u"C:\\setup\\setwright.exe /R");
  DWORD got = 0;
  size = 4;
  // A DWORD isn't text, so its four bytes must come back without any code page conversion.
  ASSERT_EQ(RegQueryValueExA(k, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(got, 1u);
  // The failing size query inside the ANSI call is handed back as it is.
  EXPECT_EQ(RegQueryValueExA(k, "Absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
  // Key names match without regard to case, and KEY_SET_VALUE alone is enough to delete a value.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\microsoft\\windows\\currentversion\\runonce", 0, KEY_SET_VALUE, &k),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k, "Setwright"), ERROR_SUCCESS);
  RegCloseKey(k);
}
