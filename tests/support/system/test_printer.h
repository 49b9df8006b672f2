// A driver and printers of it in the temporary system root of a test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vx/paths.h"
#include "windows.h"

namespace vx::test {

// Installs driver `name` from placeholder files in `folder` (created).
inline void AddTestDriver(const std::string& folder, const char16_t* name) {
  std::filesystem::create_directories(folder);
  for (const char* f : {"TESTDRV.DLL", "TESTUI.DLL", "TEST.QMD"}) std::ofstream(folder + "/" + f) << f;
  std::u16string drv = vx::WindowsPath(folder + "/TESTDRV.DLL"), ui = vx::WindowsPath(folder + "/TESTUI.DLL"),
                 data = vx::WindowsPath(folder + "/TEST.QMD");
  DRIVER_INFO_6W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(name);
  di.pDriverPath = drv.data();
  di.pDataFile = data.data();
  di.pConfigFile = ui.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES)) << GetLastError();
}

// Adds a local printer of a driver (on the null port unless named) and
// answers a handle of it (full access).
inline HANDLE AddTestPrinter(const char16_t* name, const char16_t* driver, DWORD attributes = 0,
                             const char16_t* port = u"NUL:") {
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = const_cast<LPWSTR>(name);
  pi.pPortName = const_cast<LPWSTR>(port);
  pi.pDriverName = const_cast<LPWSTR>(driver);
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  pi.Attributes = attributes;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  EXPECT_NE(h, nullptr) << GetLastError();
  return h;
}

// Registers the client-side-rendering connection `server`\`id` as the
// server's printer `name` (what the name "CSR|server\id" resolves to).
inline void AddClientSideRenderingPrinter(const std::u16string& server, const std::u16string& id,
                                          const std::u16string& name) {
  const std::u16string key = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\"
                             u"Client Side Rendering Print Provider\\Servers\\" +
                             server + u"\\Printers\\" + id + u"\\DsSpooler";
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(h, u"printerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                           static_cast<DWORD>((name.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

}  // namespace vx::test
