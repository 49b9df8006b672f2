// Device contexts made and deleted by device name: the display here, any
// other device through the factory a host set or else the printer side.
#include "errhandlingapi.h"
#include "gdi_internal.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::gdi {

DeviceDcFactory& Factory() {
  // Allocated once and not freed, so it stays usable while other static objects are destroyed at
  // exit.
  static auto* f = new DeviceDcFactory;
  return *f;
}

void SetDeviceDcFactory(DeviceDcFactory factory) {
  GDI_LOCK;
  Factory() = std::move(factory);
}

}  // namespace vx::gdi

using namespace vx::gdi;

HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode) {
  auto isDisplay = [](LPCWSTR s) {
    if (!s) return false;
    std::u16string_view v = vx::WView(s);
    return vx::EqualsNoCaseAscii(v, u"DISPLAY") || vx::EqualsNoCaseAscii(v, u"\\\\.\\DISPLAY1");
  };
  // The device name is looked at only when no driver is given.
  if (isDisplay(driver) || (!driver && isDisplay(device))) return CreateScreenDC();
  DeviceDcFactory factory;
  {
    GDI_LOCK;
    // Copied under the lock and called after it is released, so this function does not hold the
    // lock while host code runs.
    factory = Factory();
  }
  if (factory) return factory(driver, device, port, devmode);
  return CreatePrinterDC(device, devmode);
}

HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode) {
  return CreateDCW(driver, device, port, devmode);
}

BOOL WINAPI DeleteDC(HDC h) {
  std::shared_ptr<Dc> dc;
  {
    GDI_LOCK;
    dc = FindDc(h);
  }
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Runs outside the lock taken here; the shared pointer keeps the DC alive meanwhile.
  PrinterDcDeleting(*dc, h);
  GDI_LOCK;
  // The handle may have been deleted while the lock was free, so it is looked up again.
  if (!FindDc(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  RemoveObject(h);
  return TRUE;
}
