// What an application may ask of the driver through its printer DC: the
// settings transfer codes are offered and served without the interface
// module's seal.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/private_escapes.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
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

// The settings module that serves the transfer, damaged: a text file in its
// place.  The request is answered as not served, and the user is told which
// module is damaged (the whole module serves it: the test above).
TEST(ApplicationEscapes, ASettingsModuleThatIsNoModuleIsNamed) {
  vx::ui::ResetScript();
  vx::test::SamplePrinters env(u"VX-C4030", [](const std::u16string& dir) {
    const std::string folder = vx::LinuxPath(dir);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/VORDEX_U.DLL") << "Notes of the printer's set-up.\n";
  });
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Transfer Desk"), nullptr);
  HDC dc = CreateDCW(nullptr, u"Transfer Desk", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const uint16_t code = DRVESC_SETTING_EXPORT;
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 0);
  const auto& shown = vx::ui::MessageBoxes();
  ASSERT_FALSE(shown.empty()) << "nothing was said";
  EXPECT_NE(shown.back().text.find(u"The printer driver's module " + env.DriverDir() + u"\\VORDEX_U.DLL is damaged"),
            std::u16string::npos)
      << vx::ToUtf8(shown.back().text);
  DeleteDC(dc);
  vx::ui::ResetScript();
}

}  // namespace
