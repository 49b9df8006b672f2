/*
 * Creates the temporary root, installs the sample driver into it and adds printers that all use
 * that driver and the null port. The hook has to run before the install, while a missing module
 * folder skips both and leaves installed() false.
 */
#include "sample_printer.h"

#include <cstdlib>
#include <filesystem>

#include "sample_driver.h"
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
  installed_ = vx::tools::InstallSampleDriver(dir, model, beforeInstall != nullptr);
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
  // Only real handles are kept; the destructor closes them, so the caller just borrows the one
  // returned.
  if (h) printers_.push_back(h);
  return h;
}

std::u16string SamplePrinters::DriverDir() const {
  WCHAR dir[MAX_PATH] = {};
  DWORD need = 0;
  // The buffer size is passed in bytes, not characters.
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need);
  return std::u16string(dir) + u"\\3";
}

}  // namespace vx::test
