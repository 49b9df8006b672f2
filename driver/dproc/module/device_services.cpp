// The device acquisitions the pages of this module ask through their
// service slots: the Stamp/Composition page's overlay list and
// header/footer setting, the colour-profile lists' device table, and what
// applying a favourite set acquires.
#include "device_services.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "composition/copy_protect.h"
#include "composition/device_overlays.h"
#include "configure/configure_page.h"
#include "media/media_list.h"
#include "easyset_area/easyset_area.h"
#include "header_footer/header_footer.h"
#include "page_hooks/page_hooks.h"
#include "sheet/sheet.h"
#include "user_helpers/user_helpers.h"
#include "devcom/acquire/acquisitions.h"
#include "device/acquisition_dialog.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/link/device_link.h"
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

// The device's tint-block patterns for the copy-protect lists.
int TintBlocks(HWND owner, const PageContext* context, int ex, RegisteredPattern* out, size_t capacity, size_t* count) {
  *count = 0;
  PageWorkArea* work = Sheet_GetWorkArea(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  if (!work || printer == INVALID_HANDLE_VALUE) return 0;
  auto answer = std::make_unique<uint8_t[]>(kRlvaTintBlockListSize);
  std::memset(answer.get(), 0, kRlvaTintBlockListSize);
  auto* com = static_cast<RlvaComObject*>(work->pRlvaCom);
  DevOption* opt = Sheet_GetDeviceOptions(context);
  OEMDEV* dev = Sheet_GetPrivateDevMode(context);
  const int result = ex ? DevCom_AcquireTintBlockListEx(owner, printer, com, opt, dev, work, answer.get())
                        : DevCom_AcquireTintBlockList(owner, printer, com, opt, dev, work, answer.get());
  TintBlockPattern patterns[8] = {};
  const size_t n = DevCom_ReadTintBlockList(answer.get(), patterns, std::min<size_t>(capacity, 8));
  for (size_t i = 0; i < n; ++i) {
    out[i].number = static_cast<int>(patterns[i].number);
    std::memcpy(out[i].name, patterns[i].name, sizeof out[i].name);
  }
  *count = n;
  return result;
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

// The Configure page's acquisitions: the sheet's device query and
// web-service conversation, which put the answers into the record
// themselves.  Refresh asks even while automatic acquisition is off.
int ConfigureAcquire(CfgAcquisition kind, HWND, const PageContext* context, CfgAnswers*, int flags[3]) {
  DevOption* opt = Sheet_GetDeviceOptions(context);
  PageWorkArea* work = Sheet_GetWorkArea(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  WCHAR name[260] = {};
  if (!opt || !work || !Get_DDProcModule() || printer == INVALID_HANDLE_VALUE || !Cmn_GetPrinterName(printer, name, 260))
    return 0;
  auto asked = std::make_unique<DevOption>(*opt);
  asked->nAutoAcquisition = 1;
  const int code = Bidi_DocumentPropertySheets_Init_Impl(printer, name, static_cast<RlvaComObject*>(work->pRlvaCom),
                                                         asked.get(), work, Sheet_GetPrivateDevMode(context));
  asked->nAutoAcquisition = opt->nAutoAcquisition;
  work->bDeviceAnswered = code == kQueryOk ? 1 : 0;
  if (code != kQueryOk) return 0;
  flags[kind == kCfgAcquireRefresh ? 1 : 0] = std::memcmp(asked.get(), opt, sizeof *opt) != 0;
  *opt = *asked;
  return 1;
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
  WO_SetTintBlockAcquisition(TintBlocks);
  PageHooks_SetHeaderFooterHook(HeaderFooter_ApplyDeviceSettings);
  DevCom_SetIccProfileAcquirer(Profiles);
  EasySetArea_SetAcquireHook(AfterEasySet);
  CfgPageServices configure{};
  configure.acquire = ConfigureAcquire;
  configure.initMediaColumns = MediaList_InitColumns;
  configure.fillMediaRows = MediaList_FillRows;
  configure.drawMediaRow = MediaList_DrawItem;
  configure.applyPending = Acquisition_ApplyPendingCommunity;
  CfgPage_SetServices(configure);
}
