// The spooler's calls into a driver's configuration module: loading it,
// the printer and driver events, upgrades, the job check and the driver's
// default DEVMODE.
#include "config_module.h"

#include "../store/driver_rows.h"
#include "../store/printer_rows.h"
#include "../store/spooler_internal.h"
#include "winddiui.h"

namespace vx::spl {
namespace {

// What the spooler asks before a job of a printer with device queries
// enabled may print.
using DevQueryPrintInfo = DEVQUERYPRINT_INFO;

struct UpgradeInfo1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};

constexpr DWORD kCdmDriverDefault = 4;

using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, int, DWORD, LPARAM);
using DriverEventFn = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM);
using UpgradeFn = BOOL(WINAPI*)(DWORD, LPBYTE);
using DevQueryPrintExFn = decltype(&DevQueryPrintEx);

// Packs the record of a driver of an environment at a level into a buffer
// the module can read (the first of that name, as the enumeration lists
// them); empty when there is none.
std::vector<BYTE> DriverInfo(std::u16string_view env, std::u16string_view name, DWORD level) {
  std::vector<BYTE> buf;
  std::u16string e(env);
  for (const auto& d : LoadDrivers(&e)) {
    if (!EqualsNoCaseAscii(d.name, name)) continue;
    DWORD need = 0;
    PackDriver(d, level, nullptr, 0, &need);
    buf.resize(need);
    if (!PackDriver(d, level, buf.data(), need, &need)) buf.clear();
    return buf;
  }
  return buf;
}

}  // namespace

HMODULE LoadConfigOf(std::u16string_view driver_name) {
  auto d = LoadDriver(DefaultEnvironment(), driver_name);
  if (!d || d->config_file.empty()) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  return LoadLibraryW(d->config_file.c_str());
}

HMODULE LoadConfigOfPrinter(HANDLE hPrinter) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return nullptr;
  auto row = LoadPrinter(h->printer_id);
  if (!row) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return LoadConfigOf(row->driver);
}

void SendPrinterEvent(std::u16string_view printer_name, std::u16string_view driver_name, int event, DWORD flags) {
  DWORD saved = GetLastError();
  Module m(LoadConfigOf(driver_name));
  if (auto fn = m.Get<PrinterEventFn>("DrvPrinterEvent")) {
    std::u16string name(printer_name);
    fn(name.data(), event, flags, 0);
  }
  SetLastError(saved);
}

void SendDriverEvent(std::u16string_view env, std::u16string_view driver_name, DWORD version, DWORD event) {
  (void)version;
  // Only modules of this machine's environment can be loaded here.
  if (!EqualsNoCaseAscii(env, DefaultEnvironment())) return;
  DWORD saved = GetLastError();
  Module m(LoadConfigOf(driver_name));
  if (auto fn = m.Get<DriverEventFn>("DrvDriverEvent")) {
    auto info = DriverInfo(env, driver_name, 3);
    if (!info.empty()) fn(event, 3, info.data(), 0);
  }
  SetLastError(saved);
}

void SendUpgradePrinter(std::u16string_view printer_name, std::u16string_view driver_name,
                        std::u16string_view old_driver_dir) {
  DWORD saved = GetLastError();
  Module m(LoadConfigOf(driver_name));
  if (auto fn = m.Get<UpgradeFn>("DrvUpgradePrinter")) {
    std::u16string name(printer_name), dir(old_driver_dir);
    UpgradeInfo1 info{name.data(), dir.data()};
    fn(1, reinterpret_cast<LPBYTE>(&info));
  }
  SetLastError(saved);
}

bool DriverAcceptsJob(HANDLE hPrinter, std::vector<BYTE> devmode) {
  DWORD saved = GetLastError();
  bool ok = true;
  Module m(LoadConfigOfPrinter(hPrinter));
  if (auto fn = m.Get<DevQueryPrintExFn>("DevQueryPrintEx")) {
    WCHAR error[256] = {};
    DevQueryPrintInfo info{sizeof(DevQueryPrintInfo), 1, hPrinter,
                           devmode.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(devmode.data()), error, 256, 0};
    ok = fn(&info) != FALSE;
  }
  SetLastError(saved);
  return ok;
}

std::vector<BYTE> DriverDefaultDevMode(std::u16string_view printer_name, std::u16string_view driver_name) {
  DWORD saved = GetLastError();
  std::vector<BYTE> out;
  Module m(LoadConfigOf(driver_name));
  if (auto fn = m.Get<ConvertFn>("DrvConvertDevMode")) {
    std::u16string name(printer_name);
    LONG need = 0;
    fn(name.data(), nullptr, nullptr, &need, kCdmDriverDefault);
    if (need >= static_cast<LONG>(offsetof(DEVMODEW, dmFields) + 4) && need <= (1 << 20)) {
      std::vector<BYTE> buf(static_cast<size_t>(need));
      LONG size = need;
      if (fn(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(buf.data()), &size, kCdmDriverDefault)) {
        size_t n = DevModeSize(reinterpret_cast<PDEVMODEW>(buf.data()));
        if (n && n <= buf.size()) out.assign(buf.begin(), buf.begin() + static_cast<long>(n));
      }
    }
  }
  SetLastError(saved);
  return out;
}

}  // namespace vx::spl
