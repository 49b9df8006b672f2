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

struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

}  // namespace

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
  // The copy lies in the hive of the printing thread's user.
  Key key;
  if (Reg_OpenUserKey(nullptr, TRUE, path, &key.h) != ERROR_SUCCESS) return;
  std::unique_ptr<DevOption> work(new (std::nothrow) DevOption);
  if (!work) return;
  std::memcpy(work.get(), d, sizeof *d);
  if (Tpl_ReadDevOptionCopy(work.get(), key.h) && !DevCom_IsUsbPrinter(pdev->printer))
    std::memcpy(d, work.get(), sizeof *d);
}

}  // namespace vx::render
