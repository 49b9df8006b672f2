// The device acquisitions the pages of this module ask through their
// service slots: the Stamp/Composition page's overlay list and
// header/footer setting, the colour-profile lists' device table, and what
// applying a favourite set acquires.
#include "device_services.h"

#include "composition/device_overlays.h"
#include "easyset_area/easyset_area.h"
#include "header_footer/header_footer.h"
#include "page_hooks/page_hooks.h"
#include "sheet/sheet.h"
#include "user_helpers/user_helpers.h"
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

// After a favourite set was applied: the header/footer and overlay
// information the set may now ask for, its answer ignored.
void AfterEasySet(HWND page, const PageContext* context) {
  HANDLE printer = Sheet_GetPrinterHandle(context);
  PageWorkArea* work = Sheet_GetWorkArea(context);
  WCHAR name[260] = {};
  if (!work || printer == INVALID_HANDLE_VALUE || !Cmn_GetPrinterName(printer, name, 260)) return;
  DevCom_AcquireHeaderFooterAndOverlays(page, printer, name, static_cast<RlvaComObject*>(work->pRlvaCom),
                                        Sheet_GetDeviceOptions(context), Sheet_GetPrivateDevMode(context), work);
}

}  // namespace

void DeviceServices_Install() {
  WO_DeviceServices services{};
  services.overlayList = Page<DevCom_AcquireOverlayList>;
  services.overlayListEx = Page<DevCom_AcquireOverlayListEx>;
  services.headerFooter = Page<DevCom_AcquireHeaderFooter>;
  services.headerFooterEx = Page<DevCom_AcquireHeaderFooterEx>;
  services.takeHeaderFooter = HeaderFooter_ApplyDeviceSettings;
  WO_SetDeviceServices(services);
  PageHooks_SetHeaderFooterHook(HeaderFooter_ApplyDeviceSettings);
  DevCom_SetIccProfileAcquirer(Profiles);
  EasySetArea_SetAcquireHook(AfterEasySet);
}
