// The device acquisitions the pages of this module ask through their
// service slots: the Stamp/Composition page's overlay list and
// header/footer setting, and the colour-profile lists' device table.
#include "device_services.h"

#include "composition/device_overlays.h"
#include "devcom/acquire/acquisitions.h"
#include "profile_list/acquisition_hooks.h"

namespace {

template <int (*Op)(HWND, HANDLE, RlvaComObject*, DevOption*, OEMDEV*, PageWorkArea*)>
int Page(HWND page, HANDLE printer, void* com, DevOption* opt, OEMDEV* dev, PageWorkArea* work) {
  return Op(page, printer, static_cast<RlvaComObject*>(com), opt, dev, work);
}

int Profiles(HWND owner, HANDLE printer, void* com, DevOption* opt, OEMDEV* dev, PageWorkArea* work,
             IccProfileTable* table) {
  return DevCom_AcquireIccProfilesFromDevice(owner, printer, static_cast<RlvaComObject*>(com), opt, dev, work, table);
}

}  // namespace

void DeviceServices_Install() {
  WO_DeviceServices services{};
  services.overlayList = Page<DevCom_AcquireOverlayList>;
  services.overlayListEx = Page<DevCom_AcquireOverlayListEx>;
  services.headerFooter = Page<DevCom_AcquireHeaderFooter>;
  services.headerFooterEx = Page<DevCom_AcquireHeaderFooterEx>;
  WO_SetDeviceServices(services);
  DevCom_SetIccProfileAcquirer(Profiles);
}
