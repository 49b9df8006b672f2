// How a sheet reaches its printer and on which system it runs, for the
// rules that lock settings on a printer connection: the system's version
// (an old one, 5.2, or the machine's own) and whether the printer has a
// printer key of its own (a connection has none).  Header only.
#pragma once
#include <string>

#include "vx/sysroot.h"
#include "windows.h"
#include "winreg.h"

namespace vx::test {

class PrinterReach {
 public:
  PrinterReach() {
    system_.dwOSVersionInfoSize = sizeof system_;
    ok_ = GetVersionExW(&system_) != 0;
  }
  ~PrinterReach() {
    if (!ok_) return;
    vx::SetSysSetting("os.major", std::to_string(system_.dwMajorVersion));
    vx::SetSysSetting("os.minor", std::to_string(system_.dwMinorVersion));
  }
  PrinterReach(const PrinterReach&) = delete;
  PrinterReach& operator=(const PrinterReach&) = delete;

  // Printer `name` on a system before Vista or on the machine's own, reached
  // through a connection or directly; false when that could not be set.
  bool Set(const std::u16string& name, bool oldSystem, bool connection) {
    if (!ok_ ||
        !vx::SetSysSetting("os.major", oldSystem ? "5" : std::to_string(system_.dwMajorVersion)) ||
        !vx::SetSysSetting("os.minor", oldSystem ? "2" : std::to_string(system_.dwMinorVersion)))
      return false;
    const std::u16string key = u"System\\CurrentControlSet\\Control\\Print\\Printers\\" + name;
    if (connection) {
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
      return true;
    }
    HKEY made = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr) !=
        ERROR_SUCCESS)
      return false;
    RegCloseKey(made);
    return true;
  }

 private:
  OSVERSIONINFOW system_{};
  bool ok_ = false;
};

}  // namespace vx::test
