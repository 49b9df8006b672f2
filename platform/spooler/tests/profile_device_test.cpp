// The [windows] device profile entry as installers read and write the
// default printer, beside ordinary win.ini entries.
#include <gtest/gtest.h>

#include "spl_fixture.h"

namespace spltest {
namespace {

TEST_F(SpoolerTest, ProfileDeviceIsTheDefaultPrinter) {
  InstallDriver();
  ClosePrinter(AddTestPrinter(u"Office One", u"FILE:"));
  ClosePrinter(AddTestPrinter(u"Office Two", u"LPT1:"));
  ASSERT_TRUE(SetDefaultPrinterW(u"Office One"));
  char buf[256];
  EXPECT_EQ(GetProfileStringA("windows", "device", ",,", buf, sizeof buf), strlen("Office One,winspool,FILE:"));
  EXPECT_STREQ(buf, "Office One,winspool,FILE:");

  ASSERT_TRUE(WriteProfileStringA("Windows", "Device", "Office Two,winspool,LPT1:"));
  WCHAR name[64];
  DWORD n = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &n));
  EXPECT_EQ(std::u16string(name), u"Office Two");
  EXPECT_FALSE(WriteProfileStringA("windows", "device", "Nobody,winspool,LPT1:"));
  EXPECT_FALSE(WriteProfileStringA("windows", "device", ""));

  // Other entries live in win.ini.
  ASSERT_TRUE(WriteProfileStringA("Vordex", "Mode", "quiet"));
  EXPECT_EQ(GetProfileStringA("vordex", "mode", "", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "quiet");
  EXPECT_EQ(GetProfileStringA("vordex", "missing", "dflt", buf, sizeof buf), 4u);
}

}  // namespace
}  // namespace spltest
