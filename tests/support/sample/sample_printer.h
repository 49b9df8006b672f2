// A printer of the sample model in a temporary system root: the driver's
// modules and model files installed from the build's module folder as the
// installer installs them, and printers added on it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "temp_sysroot.h"
#include "windows.h"
#include "winspool.h"

namespace vx::test {

class SamplePrinters {
 public:
  // Installs the sample driver "VX-C Series" for model `model`.
  // `beforeInstall`, when given, runs with the driver folder (Windows path)
  // before the spooler installs the files there; files it places with the
  // build's time stamps are kept as they are.
  explicit SamplePrinters(const std::u16string& model = u"VX-C4030",
                          const std::function<void(const std::u16string&)>& beforeInstall = nullptr);
  ~SamplePrinters();
  SamplePrinters(const SamplePrinters&) = delete;
  SamplePrinters& operator=(const SamplePrinters&) = delete;

  bool installed() const { return installed_; }
  // Adds a printer on `port` (the null port unless named) of driver
  // `driver` (the sample driver unless named); answers its all-access handle
  // (kept open until the object goes), or null.
  HANDLE Add(const std::u16string& name, const std::u16string& port = u"NUL:", const std::u16string& driver = kDriver);
  // The driver folder (Windows path) the modules were installed to.
  std::u16string DriverDir() const;
  const TempSysRoot& root() const { return *root_; }

  static constexpr const char16_t* kDriver = u"VX-C Series";

 private:
  std::unique_ptr<TempSysRoot> root_;
  std::vector<HANDLE> printers_;
  bool installed_ = false;
};

// The current user's key of a printer of the sample driver: the one vendor
// folder under the user's software key that holds it; null when none does.
HKEY OpenPrinterUserKey(const std::u16string& printer, REGSAM access);

// The build's module folder (VX_MODULE_DIR, else the folder of the build).
std::string SampleModuleDir();

}  // namespace vx::test
