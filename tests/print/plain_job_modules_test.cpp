// A plain job (no popup, no device to ask) loads only the modules that
// print it: the web client and its TLS libraries, the resource modules, the
// SNMP libraries and the settings module stay unloaded, and the device module
// loads no model.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "one_page_job.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"

namespace {

TEST(PlainJob, LoadsNoModuleItDoesNotUse) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-plain-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::u16string printer = u"Plain Printer";
  const std::string out = (dir / "job.prn").string();
  ASSERT_NE(env.Add(printer, vx::WindowsPath(out)), nullptr);

  // The driver's modules keep what they loaded until the DC goes.
  const auto loaded = [] {
    HMODULE device = GetModuleHandleW(u"VORDEX_D.DLL");
    ASSERT_NE(device, nullptr);
    // The device module answered the job's authentication without its model:
    // none was ever made current in it.
    auto copy = reinterpret_cast<LPWSTR(WINAPI*)(LPWSTR, size_t)>(
        reinterpret_cast<void*>(GetProcAddress(device, "CopyDriverName")));
    ASSERT_NE(copy, nullptr);
    char16_t model[64] = {};
    copy(model, 64);
    EXPECT_EQ(std::u16string(model), u"") << "VORDEX_D.DLL loaded its model";
    for (const char16_t* module :
         {u"VORDEX_O.DLL", u"VORDEX_S.DLL", u"VORDEX_R.DLL", u"VORDEX_U.DLL", u"MGMTAPI.DLL", u"SNMPAPI.DLL"})
      EXPECT_EQ(GetModuleHandleW(module), nullptr) << vx::ToUtf8(module);
  };
  EXPECT_FALSE(vx::test::PrintOnePageJob(printer, out, nullptr, u"plain", loaded).empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
