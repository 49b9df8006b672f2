// The spooler's side of the printer driver: the configuration module named
// by the driver's config file is loaded from the driver folder and called
// through the entry points the spooler uses, with the same arguments:
// printer and driver events, upgrades, document properties, device
// capabilities and the printer sheet.
#include <type_traits>
#include <vector>

#include "drivers.h"
#include "libloaderapi.h"
#include "winddiui.h"
#include "winuser.h"
#include "printer_rows.h"
#include "spooler_internal.h"

namespace vx::spl {
namespace {

// The header the spooler hands to the document-property entry point.
struct DocPropHeader {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
// The module reads this record by offset: two WORDs, 4 bytes of padding, four 8-byte pointers from
// offset 8 to 40, then two DWORDs, 48 in all. A field added or moved would hand the driver wrong
// pointers.
static_assert(sizeof(DocPropHeader) == 48);

// The header passed to the device sheet entry point. Padding after the two WORDs puts the handle
// at offset 8 and the name at 16, which gives the 24 bytes asserted below.
struct DevPropHeader {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
static_assert(sizeof(DevPropHeader) == 24);

// What the spooler asks before a job of a printer with device queries
// enabled may print.
using DevQueryPrintInfo = DEVQUERYPRINT_INFO;

// The level 1 record for DrvUpgradePrinter. Both pointers are borrowed from strings that the
// sender keeps alive for the length of the call.
struct UpgradeInfo1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};

// Mode for DrvConvertDevMode that asks for the driver's own default, with no input DEVMODE.
constexpr DWORD kCdmDriverDefault = 4;

using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, int, DWORD, LPARAM);
using DriverEventFn = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM);
using UpgradeFn = BOOL(WINAPI*)(DWORD, LPBYTE);
using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
using SheetsFn = decltype(&DrvDocumentPropertySheets);
// Both sheet entry points share one signature with the callback that compstui takes, so a single
// pointer type serves for calling them directly and for handing them to CommonPropertySheetUIW.
static_assert(std::is_same_v<SheetsFn, decltype(&DrvDevicePropertySheets)> && std::is_same_v<SheetsFn, PFNPROPSHEETUI>);
using DocPropsFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using AdvDocPropsFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW);
using DevCapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, PDEVMODEW);
using PrinterPropsFn = BOOL(WINAPI*)(HWND, HANDLE);
using DevQueryPrintExFn = decltype(&DevQueryPrintEx);
using CommonSheetFn = decltype(&CommonPropertySheetUIW);

// A loaded module, freed when it goes out of scope.
class Module {
 public:
  // Takes over the reference that LoadLibraryW returned. A null module is allowed: it tests false
  // and every Get on it answers null.
  explicit Module(HMODULE m) : m_(m) {}
  // The driver's last error outlives the module's release.
  ~Module() {
    if (!m_) return;
    DWORD error = GetLastError();
    FreeLibrary(m_);
    SetLastError(error);
  }
  // A copy would free the same module reference twice.
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  explicit operator bool() const { return m_ != nullptr; }
  // Null stands both for a module that did not load and for one that lacks the export, so callers
  // that treat the entry point as optional need test only the pointer.
  template <class F>
  F Get(const char* name) const {
    return m_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_, name))) : nullptr;
  }

 private:
  HMODULE m_;
};

// Looks the driver up under this machine's default environment and loads its config file. The
// caller owns the returned module and puts it into a Module.
HMODULE LoadConfigOf(std::u16string_view driver_name) {
  auto d = LoadDriver(DefaultEnvironment(), driver_name);
  if (!d || d->config_file.empty()) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  return LoadLibraryW(d->config_file.c_str());
}

// Goes from handle to printer row to driver name on each call, so a printer that was given another
// driver after the handle was opened uses the new one.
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

// Packs one driver record at a level into a buffer the module can read.
std::vector<BYTE> DriverInfo(std::u16string_view env, std::u16string_view name, DWORD level) {
  // Records are walked in steps of DRIVER_INFO_3W, so the level passed must be 3, as
  // SendDriverEvent does. An empty result means that the driver was not found or the list could
  // not be read.
  std::vector<BYTE> buf;
  DWORD need = 0, count = 0;
  std::u16string e(env);
  EnumPrinterDriversW(nullptr, e.data(), level, nullptr, 0, &need, &count);
  std::vector<BYTE> all(need);
  // The first call only measured. If the list has grown since then, this one fails for lack of
  // room and the result is empty.
  if (!EnumPrinterDriversW(nullptr, e.data(), level, all.data(), need, &need, &count)) return buf;
  // Entries start with cVersion (levels 2 and up); the name is the second field.
  for (DWORD i = 0; i < count; i++) {
    auto* rec = reinterpret_cast<DRIVER_INFO_3W*>(all.data() + i * sizeof(DRIVER_INFO_3W));
    if (EqualsNoCaseAscii(WView(rec->pName), name)) {
      // The strings stay where the enumeration packed them; the wanted
      // record moves to the front of the buffer.
      std::memcpy(all.data(), rec, sizeof(DRIVER_INFO_3W));
      // The whole buffer is returned, not just the record, because the record's string pointers
      // point into it. Returning the vector by move keeps its storage, and with it those pointers,
      // in place.
      return all;
    }
  }
  return buf;
}

}  // namespace

// Tells the driver of an event on a printer. A driver that cannot be loaded or has no such entry
// point is passed over silently.
void SendPrinterEvent(std::u16string_view printer_name, std::u16string_view driver_name, int event, DWORD flags) {
  // Saved before the load and set back last, so the notification leaves the caller's error code
  // alone. Module's destructor runs after that and preserves the value too.
  DWORD saved = GetLastError();
  Module m(LoadConfigOf(driver_name));
  if (auto fn = m.Get<PrinterEventFn>("DrvPrinterEvent")) {
    // The entry point takes a writable, terminated string, which a view does not promise.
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
    // Without a level 3 record there is nothing to describe the driver with, so the event is
    // dropped.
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

// Asks the driver whether a job may print. The answer is yes unless the driver has DevQueryPrintEx
// and that returns FALSE, so a missing driver does not hold jobs.
bool DriverAcceptsJob(HANDLE hPrinter, std::vector<BYTE> devmode) {
  DWORD saved = GetLastError();
  bool ok = true;
  Module m(LoadConfigOfPrinter(hPrinter));
  if (auto fn = m.Get<DevQueryPrintExFn>("DevQueryPrintEx")) {
    WCHAR error[256] = {};
    // The length counts characters, matching error[256]. A job without a DEVMODE passes null, and
    // the driver's error text is not used.
    DevQueryPrintInfo info{sizeof(DevQueryPrintInfo), 1, hPrinter,
                           devmode.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(devmode.data()), error, 256, 0};
    ok = fn(&info) != FALSE;
  }
  SetLastError(saved);
  return ok;
}

// Fetches the driver's default DEVMODE in two calls, size first and data second. The result stays
// empty when the driver lacks the entry point or any step fails.
std::vector<BYTE> DriverDefaultDevMode(std::u16string_view printer_name, std::u16string_view driver_name) {
  DWORD saved = GetLastError();
  std::vector<BYTE> out;
  Module m(LoadConfigOf(driver_name));
  if (auto fn = m.Get<ConvertFn>("DrvConvertDevMode")) {
    std::u16string name(printer_name);
    LONG need = 0;
    fn(name.data(), nullptr, nullptr, &need, kCdmDriverDefault);
    // The first call is judged by the size it reports, not by its return value. The size must
    // reach past dmFields (72 + 4 = 76 bytes) and may not exceed 1 MiB, which bounds the
    // allocation.
    if (need >= static_cast<LONG>(offsetof(DEVMODEW, dmFields) + 4) && need <= (1 << 20)) {
      std::vector<BYTE> buf(static_cast<size_t>(need));
      LONG size = need;
      if (fn(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(buf.data()), &size, kCdmDriverDefault)) {
        // The size found in the DEVMODE itself decides how much is kept; zero, or more than the
        // buffer holds, is rejected.
        size_t n = DevModeSize(reinterpret_cast<PDEVMODEW>(buf.data()));
        if (n && n <= buf.size()) out.assign(buf.begin(), buf.begin() + static_cast<long>(n));
      }
    }
  }
  SetLastError(saved);
  return out;
}

}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

namespace {

// A printer handle for a call that may name the printer instead.
struct CallPrinter {
  // owned is set only for a handle opened here by name, so a handle the caller passed in is not
  // closed behind its back.
  HANDLE h = nullptr;
  bool owned = false;
  ~CallPrinter() {
    if (owned) ClosePrinter(h);
  }
  // A given handle wins over the name. With neither, the call fails as an invalid parameter.
  bool Open(HANDLE given, const WCHAR* name) {
    if (given) {
      h = given;
      return GetPrinterHandle(given) != nullptr;
    }
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    owned = OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr);
    return owned;
  }
};

// A null first argument tells the sheet function that no dialog is wanted, so it works on the
// header directly and its return value is the answer.
LONG CallSheetsNoUI(SheetsFn sheets, DocPropHeader& h) { return static_cast<LONG>(sheets(nullptr, reinterpret_cast<LPARAM>(&h))); }

}  // namespace

extern "C" {

// Prefers the driver's sheet function and falls back to the older DrvDocumentProperties, which
// gets the caller's arguments unchanged. Returns -1 on failure, a size for mode 0, and IDOK or
// IDCANCEL for a sheet shown through compstui.
LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode) {
  CallPrinter p;
  if (!p.Open(hPrinter, pDeviceName)) return -1;
  std::u16string name = pDeviceName ? std::u16string(vx::WView(pDeviceName)) : std::u16string();
  if (name.empty())
    if (auto h = GetPrinterHandle(p.h)) name = h->name;
  // Declared after p, so the module is released before a handle opened here is closed.
  Module m(LoadConfigOfPrinter(p.h));
  if (!m) return -1;
  auto sheets = m.Get<SheetsFn>("DrvDocumentPropertySheets");
  auto legacy = m.Get<DocPropsFn>("DrvDocumentProperties");
  if (!sheets) {
    if (!legacy) return Fail(ERROR_PROC_NOT_FOUND), -1;
    return legacy(hWnd, p.h, name.data(), pDevModeOutput, pDevModeInput, fMode);
  }
  DocPropHeader h{sizeof(DocPropHeader), 0, p.h, name.data(), nullptr, nullptr, 0, 0};
  // First the size of the driver's DEVMODE, which also fills cbOut.
  LONG size = CallSheetsNoUI(sheets, h);
  // Mode 0 is the size query, already answered; a zero or negative size ends the call as well.
  if (fMode == 0 || size <= 0) return size;
  // A driver that only returned the size and left cbOut at zero still gets a capacity for the
  // output.
  h.cbOut = h.cbOut ? h.cbOut : static_cast<DWORD>(size);
  h.pdmIn = pDevModeInput;
  h.pdmOut = pDevModeOutput;
  h.fMode = fMode;
  if (fMode & DM_PROMPT) {
    Module ui(LoadLibraryW(u"compstui.dll"));
    if (auto common = ui.Get<CommonSheetFn>("CommonPropertySheetUIW")) {
      // The driver's sheet function leaves the sheet's result (CPSUI_OK or
      // CPSUI_CANCEL); the caller learns which button closed it.
      DWORD result = 0;
      LONG rc = common(hWnd, sheets, reinterpret_cast<LPARAM>(&h), &result);
      if (rc < 0) return -1;
      return result == 1 ? IDOK : IDCANCEL;
    }
    if (legacy) return legacy(hWnd, p.h, name.data(), pDevModeOutput, pDevModeInput, fMode);
    return Fail(ERROR_PROC_NOT_FOUND), -1;
  }
  return CallSheetsNoUI(sheets, h);
}

LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                        PDEVMODEW pDevModeInput) {
  CallPrinter p;
  if (!p.Open(hPrinter, pDeviceName)) return 0;
  {
    // The inner scope frees this module before DocumentPropertiesW loads the driver for itself.
    // Passing p.h on spares a second open by name.
    Module m(LoadConfigOfPrinter(p.h));
    if (auto adv = m.Get<AdvDocPropsFn>("DrvAdvancedDocumentProperties"))
      return adv(hWnd, p.h, pDeviceName, pDevModeOutput, pDevModeInput);
  }
  return DocumentPropertiesW(hWnd, p.h, pDeviceName, pDevModeOutput, pDevModeInput,
                             DM_COPY | DM_PROMPT | DM_ADVANCED);
}

int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                               const DEVMODEW* pDevMode) {
  (void)pPort;
  CallPrinter p;
  if (!p.Open(nullptr, pDevice)) return -1;
  Module m(LoadConfigOfPrinter(p.h));
  auto caps = m.Get<DevCapsFn>("DrvDeviceCapabilities");
  if (!caps) return -1;
  std::u16string name(vx::WView(pDevice));
  return static_cast<int>(caps(p.h, name.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode)));
}

BOOL WINAPI ConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  CallPrinter p;
  if (!p.Open(nullptr, pPrinterName)) return FALSE;
  Module m(LoadConfigOfPrinter(p.h));
  auto convert = m.Get<ConvertFn>("DrvConvertDevMode");
  if (!convert) return Fail(ERROR_PROC_NOT_FOUND);
  std::u16string name(vx::WView(pPrinterName));
  return convert(name.data(), pdmIn, pdmOut, pcbNeeded, fMode);
}

// Tries the driver's own PrinterProperties first, then its device sheets shown by compstui. The
// sheet route needs both modules' entry points.
BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  if (!GetPrinterHandle(hPrinter)) return FALSE;
  Module m(LoadConfigOfPrinter(hPrinter));
  if (!m) return FALSE;
  if (auto fn = m.Get<PrinterPropsFn>("PrinterProperties")) return fn(hWnd, hPrinter);
  auto sheets = m.Get<SheetsFn>("DrvDevicePropertySheets");
  Module ui(LoadLibraryW(u"compstui.dll"));
  auto common = ui.Get<CommonSheetFn>("CommonPropertySheetUIW");
  if (!sheets || !common) return Fail(ERROR_PROC_NOT_FOUND);
  DevPropHeader h{sizeof(DevPropHeader), 0, hPrinter, nullptr};
  DWORD result = 0;
  return common(hWnd, sheets, reinterpret_cast<LPARAM>(&h), &result) >= 0 && result ? TRUE : FALSE;
}

}  // extern "C"
