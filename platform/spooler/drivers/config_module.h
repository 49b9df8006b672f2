// The driver's configuration module, as the spooler calls it: the module
// named by the driver's config file is loaded from the driver folder and
// called through the entry points the spooler uses, with the same arguments.
// Printer and driver events, upgrades, the job check and the default DEVMODE
// are here; the calls a program makes through the module (document
// properties, device capabilities, the printer sheet) build on it.
#pragma once
#include <string_view>
#include <vector>

#include "libloaderapi.h"
#include "winspool.h"

namespace vx::spl {

using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);

// A loaded module, freed when it goes out of scope.
class Module {
 public:
  explicit Module(HMODULE m) : m_(m) {}
  // The driver's last error outlives the module's release.
  ~Module() {
    if (!m_) return;
    DWORD error = GetLastError();
    FreeLibrary(m_);
    SetLastError(error);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  explicit operator bool() const { return m_ != nullptr; }
  template <class F>
  F Get(const char* name) const {
    return m_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_, name))) : nullptr;
  }

 private:
  HMODULE m_;
};

// The configuration module of an installed driver of this machine's
// environment, or of a printer's driver; null with the last error set when
// there is none.
HMODULE LoadConfigOf(std::u16string_view driver_name);
HMODULE LoadConfigOfPrinter(HANDLE hPrinter);

void SendPrinterEvent(std::u16string_view printer_name, std::u16string_view driver_name, int event, DWORD flags);
void SendDriverEvent(std::u16string_view env, std::u16string_view driver_name, DWORD version, DWORD event);
void SendUpgradePrinter(std::u16string_view printer_name, std::u16string_view driver_name,
                        std::u16string_view old_driver_dir);
// Whether the driver lets a job with these settings print (asked when the
// printer has device queries enabled); true when the module does not say.
bool DriverAcceptsJob(HANDLE hPrinter, std::vector<BYTE> devmode);
// The driver's default DEVMODE from its configuration module (empty when it cannot say).
std::vector<BYTE> DriverDefaultDevMode(std::u16string_view printer_name, std::u16string_view driver_name);

}  // namespace vx::spl
