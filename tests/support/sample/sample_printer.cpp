/*
 * Sets up a throwaway printing system for one test. The constructor creates the temporary root
 * first, runs the caller's hook on the driver folder, then installs the sample driver; Add puts
 * printers on it. Callers check installed() before adding, since an empty module folder ends
 * construction early.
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

// Runs before the members go, so the handles are closed while the temporary root still exists;
// callers must not close them as well.
SamplePrinters::~SamplePrinters() {
  for (HANDLE h : printers_) ClosePrinter(h);
}

HANDLE SamplePrinters::Add(const std::u16string& name, const std::u16string& port, const std::u16string& driver) {
  PRINTER_INFO_2W pi{};
  // PRINTER_INFO_2W takes writable pointers, so these copies must live until AddPrinterW returns.
  std::u16string n = name, p = port, d = driver;
  pi.pPrinterName = n.data();
  pi.pPortName = p.data();
  pi.pDriverName = d.data();
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  if (h) printers_.push_back(h);
  return h;
}

HKEY OpenPrinterUserKey(const std::u16string& printer, REGSAM access) {
  HKEY software = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &software) != ERROR_SUCCESS) return nullptr;
  HKEY found = nullptr;
  char16_t name[260];
  for (DWORD i = 0; !found; ++i) {
    // Reset on each pass, because RegEnumKeyExW overwrites it with the length of the name it read.
    DWORD n = 260;
    if (RegEnumKeyExW(software, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::u16string path = std::u16string(name) + u"\\" + SamplePrinters::kDriver + u"\\" + printer;
    // Any failure to open, denied access included, moves the search on to the next folder.
    if (RegOpenKeyExW(software, path.c_str(), 0, access, &found) != ERROR_SUCCESS) found = nullptr;
  }
  RegCloseKey(software);
  return found;
}

std::u16string SamplePrinters::DriverDir() const {
  WCHAR dir[MAX_PATH] = {};
  DWORD need = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need);
  return std::u16string(dir) + u"\\3";
}

}  // namespace vx::test
