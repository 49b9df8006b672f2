#include "sample_printer.h"

#include <cstdlib>
#include <filesystem>

#include "vx/paths.h"
#include "vx/text.h"

#ifndef VX_TEST_MODULE_DIR
#define VX_TEST_MODULE_DIR ""
#endif

namespace vx::test {

std::string SampleModuleDir() { return ModuleDir(); }

SamplePrinters::SamplePrinters(const std::u16string& model,
                               const std::function<void(const std::u16string&)>& beforeInstall)
    : root_(std::make_unique<TempSysRoot>()) {
  const std::string dir = SampleModuleDir();
  if (dir.empty()) return;
  if (beforeInstall) beforeInstall(DriverDir());
  std::u16string config = vx::WindowsPath(dir + "/VORDEX_C.DLL");
  std::u16string graphics = vx::WindowsPath(dir + "/VORDEX_X.DLL");
  std::u16string data = u"VORDEX_D.QMD";
  std::u16string deps = u"VORDEX_D.DLL";
  deps.push_back(0);
  for (const char16_t* f : {u"VORDEX_U.DLL", u"VORDEX_F.DLL", u"VORDEX_C.QMD", u"VORDEX_M.QMD", u"VORDEX__.QMD",
                           u"VORDEX_K.DAT"}) {
    deps += f;
    deps.push_back(0);
  }
  // The resource modules come along where the build made them (the property
  // sheets take their page templates from them).
  for (const char* f : {"VORDEX_S.DLL", "VORDEX_R.DLL"}) {
    if (!std::filesystem::exists(dir + "/" + f)) continue;
    deps += vx::FromUtf8(f);
    deps.push_back(0);
  }
  deps.push_back(0);
  std::u16string hw = model;
  DRIVER_INFO_6W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(kDriver);
  di.pDriverPath = graphics.data();
  di.pDataFile = data.data();
  di.pConfigFile = config.data();
  di.pDependentFiles = deps.data();
  di.pszHardwareID = hw.data();
  installed_ = AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di),
                                   beforeInstall ? APD_COPY_NEW_FILES : APD_COPY_ALL_FILES) != FALSE;
}

SamplePrinters::~SamplePrinters() {
  for (HANDLE h : printers_) ClosePrinter(h);
}

HANDLE SamplePrinters::Add(const std::u16string& name) {
  PRINTER_INFO_2W pi{};
  std::u16string n = name;
  pi.pPrinterName = n.data();
  pi.pPortName = const_cast<LPWSTR>(u"NUL:");
  pi.pDriverName = const_cast<LPWSTR>(kDriver);
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  if (h) printers_.push_back(h);
  return h;
}

std::u16string SamplePrinters::DriverDir() const {
  WCHAR dir[MAX_PATH] = {};
  DWORD need = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need);
  return std::u16string(dir) + u"\\3";
}

}  // namespace vx::test
