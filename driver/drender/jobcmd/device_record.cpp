// The job's device options as the device last reported them: the copy the
// device communication keeps per user ("QA521149_HKCU") replaces the
// settings' record when the printer talks back and is not a USB printer.
#include <cstring>
#include <memory>

#include "device_record.h"
#include "lists/jobcmd_internal.h"
#include "stringapiset.h"
#include "user_helpers/user_helpers.h"
#include "winreg.h"
#include "winspool.h"

namespace vx::render {

namespace {

constexpr const char16_t* kUsbDevices = u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT";

struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

// Whether a USB printing device (enumerator "USBPRINT") holds this port.
bool IsUsbPrinterPort(const char16_t* port) {
  Key devices;
  if (!port || !*port ||
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(kUsbDevices), 0, KEY_READ, &devices.h) !=
          ERROR_SUCCESS)
    return false;
  WCHAR device[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(devices.h, i, device, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    Key instances;
    if (RegOpenKeyExW(devices.h, device, 0, KEY_READ, &instances.h) != ERROR_SUCCESS) continue;
    WCHAR instance[256];
    for (DWORD k = 0;; ++k) {
      DWORD n = 256;
      if (RegEnumKeyExW(instances.h, k, instance, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      Key params;
      if (RegOpenKeyExW(instances.h, instance, 0, KEY_READ, &params.h) != ERROR_SUCCESS) continue;
      Key sub;
      WCHAR name[261] = {};
      DWORD type = 0, size = sizeof name - sizeof(WCHAR);
      if (RegOpenKeyExW(params.h, u"Device Parameters", 0, KEY_READ, &sub.h) != ERROR_SUCCESS ||
          RegQueryValueExW(sub.h, u"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) != ERROR_SUCCESS)
        continue;
      if (type == REG_SZ && lstrcmpiW(name, reinterpret_cast<LPCWSTR>(port)) == 0) return true;
    }
  }
  return false;
}

}  // namespace

int DevCom_IsUsbPrinter(HANDLE printer) {
  DWORD needed = 0;
  if (!printer) return 0;
  GetPrinterW(printer, 5, nullptr, 0, &needed);
  if (!needed) return 0;
  std::unique_ptr<BYTE[]> info(new BYTE[needed]());
  if (!GetPrinterW(printer, 5, info.get(), needed, &needed)) return 0;
  const auto* p5 = reinterpret_cast<const PRINTER_INFO_5W*>(info.get());
  return IsUsbPrinterPort(reinterpret_cast<const char16_t*>(p5->pPortName)) ? 1 : 0;
}

int Tpl_ReadDevOptionCopy(void* dest, HKEY key) {
  if (!dest || !key) return 0;
  std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[sizeof(DevOption)]());
  if (!buf) return 0;
  DWORD type = 0, size = sizeof(DevOption);
  if (RegQueryValueExW(key, u"QA521149_HKCU", nullptr, &type, buf.get(), &size) != ERROR_SUCCESS) return 0;
  std::memcpy(dest, buf.get(), size);
  return 1;
}

void Tpl_RefreshDevOption(PDEV* pdev) {
  DevOption* d = JobDevOption(pdev);
  if (!d->nAutoAcquisition || !pdev->printer) return;  // the device does not talk back
  const ModelContext* ctx = Ctx_Current();
  if (!ctx) return;
  WCHAR path[kPrinterUserKeyChars];
  // The model's vendor key, as the settings' per-user values use it.
  const WCHAR* vendor = ctx->vendorKeyName[0] ? ctx->vendorKeyName : u"Vordex";
  if (!Cmn_BuildPrinterUserKey(pdev->printer, vendor, path, kPrinterUserKeyChars)) return;
  Key key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key.h,
                      nullptr) != ERROR_SUCCESS)
    return;
  std::unique_ptr<DevOption> work(new (std::nothrow) DevOption);
  if (!work) return;
  std::memcpy(work.get(), d, sizeof *d);
  if (Tpl_ReadDevOptionCopy(work.get(), key.h) && !DevCom_IsUsbPrinter(pdev->printer))
    std::memcpy(d, work.get(), sizeof *d);
}

}  // namespace vx::render
