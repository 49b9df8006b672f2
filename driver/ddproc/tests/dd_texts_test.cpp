// The module's small services: the dialog module's path and the
// enciphering of short texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cipher/ciphra.h"
#include "dd_internal.h"
#include "vx/module.h"

namespace {

TEST(DeviceTexts, DialogModulePathReplacesOnlyTheFileName) {
  vx::SetExecutableWindowsPath(u"C:\\Drivers\\x64\\3\\VORDEX_D.DLL");
  WCHAR out[MAX_PATH] = {};
  EXPECT_EQ(DD_GetUModulePath(out), out);
  EXPECT_EQ(std::u16string(out), u"C:\\Drivers\\x64\\3\\VORDEX_U.DLL");
  // A name too short to hold a file part leaves the buffer as it was.
  vx::SetExecutableWindowsPath(u"C:\\A");
  WCHAR shortOut[MAX_PATH] = {};
  DD_GetUModulePath(shortOut);
  EXPECT_EQ(shortOut[0], 0);
  vx::SetExecutableWindowsPath(u"");
  EXPECT_EQ(DD_GetUModulePath(nullptr), nullptr);
}

TEST(DeviceTexts, EnciphersTextsUnderSixtyFourCharacters) {
  const uint8_t key[kKeyTextSize] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                     'A', 'B', 'C', 'D', 'E', 'F', '0', '1', '2', '3'};
  struct Case {
    size_t length;
    unsigned bufferSize;
    int32_t expected;
  } cases[] = {
      {17, 73, 32},  // a MAC address text with its prefix
      {63, 73, 64},  // the longest text: padded to 64 bytes
      {64, 96, 0},   // would pad to 80 bytes: refused
      {63, 48, 0},   // the buffer cannot take the padding
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    char buffer[96] = {};
    const std::string plain(c.length, 'm');
    memcpy(buffer, plain.data(), plain.size());
    const int32_t n = DD_EncryptText(buffer, c.bufferSize, key, 0, 0);
    EXPECT_EQ(n, c.expected);
    if (n == 0) {
      EXPECT_EQ(std::string(buffer), plain);
      continue;
    }
    EXPECT_NE(std::string(buffer, plain.size()), plain);
    uint32_t plainLength = 0;
    ASSERT_TRUE(Ciphra_AesDecryptWithKeyText(reinterpret_cast<uint8_t*>(buffer), n, key, &plainLength, 0, 0));
    EXPECT_EQ(std::string(buffer, plainLength), plain);
  }
}

}  // namespace
