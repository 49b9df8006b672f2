// What an application may ask of the driver through its printer DC: the
// settings transfer codes are offered and served without the interface
// module's seal.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "records/private_escapes.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "windows.h"

namespace {

TEST(ApplicationEscapes, SettingsTransferIsOfferedAndServed) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Transfer Desk"), nullptr);
  HDC dc = CreateDCW(nullptr, u"Transfer Desk", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);

  for (uint16_t code = DRVESC_SETTING_EXPORT; code <= DRVESC_GET_ERROR_MSG; ++code)
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1) << code;

  // The printer's settings exported to a file the application names.
  const std::string file = env.root().path() + "/desk-settings.xml";
  const std::u16string wide = vx::WindowsPath(file);
  std::vector<char> in(8192, 0);
  for (size_t i = 0; i < wide.size() && i < 4095; ++i) in[i] = static_cast<char>(wide[i]);
  std::strcpy(in.data() + 4096, "Transfer Desk");
  int result = -1;
  EXPECT_EQ(ExtEscape(dc, DRVESC_SETTING_EXPORT, static_cast<int>(in.size()), in.data(), sizeof result,
                      reinterpret_cast<LPSTR>(&result)),
            1);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(std::filesystem::exists(file));

  // The message of a result code, cut to the output.
  char text[64];
  std::memset(text, 'x', sizeof text);
  const uint32_t code = 1;
  EXPECT_EQ(ExtEscape(dc, DRVESC_GET_ERROR_MSG, sizeof code, reinterpret_cast<LPCSTR>(&code), sizeof text, text), 1);
  EXPECT_NE(std::memchr(text, 0, sizeof text), nullptr);
  DeleteDC(dc);
}

}  // namespace
