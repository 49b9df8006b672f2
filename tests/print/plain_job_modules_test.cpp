// A plain job (no popup, no device to ask) loads only the modules that
// print it: the web client and its TLS libraries, the resource modules, the
// SNMP libraries and the settings module stay unloaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "one_page_job.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

TEST(PlainJob, LoadsNoModuleItDoesNotUse) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-plain-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::u16string printer = u"Plain Printer";
  ASSERT_NE(env.Add(printer, vx::WindowsPath((dir / "job.prn").string())), nullptr);

  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"plain", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  StartPage(dc);
  Rectangle(dc, 100, 100, 500, 500);
  EndPage(dc);
  EndDoc(dc);
  // The driver's modules keep what they loaded until the DC goes.
  EXPECT_NE(GetModuleHandleW(u"VORDEX_D.DLL"), nullptr);
  for (const char16_t* module :
       {u"VORDEX_O.DLL", u"VORDEX_S.DLL", u"VORDEX_R.DLL", u"VORDEX_U.DLL", u"MGMTAPI.DLL", u"SNMPAPI.DLL"})
    EXPECT_EQ(GetModuleHandleW(module), nullptr) << vx::ToUtf8(module);
  DeleteDC(dc);
  EXPECT_TRUE(vx::tools::WaitForPrinterQueue(printer, 200, 50));
  EXPECT_GT(std::filesystem::file_size(dir / "job.prn"), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace
