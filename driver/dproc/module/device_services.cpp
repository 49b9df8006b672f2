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
#include "media_list/media_list.h"
#include "easyset_area/easyset_area.h"
#include "header_footer/header_footer.h"
#include "page_hooks/page_hooks.h"
#include "sheet/sheet.h"
#include "user_helpers/user_helpers.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/acquire/configure_acquisitions.h"
#include "devcom/auth/device_values.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "device/acquisition_dialog.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/link/device_exports.h"
#include "devcom/link/device_link.h"
#include "profile_list/acquisition_hooks.h"

namespace {

// Adapts what the pages can pass, an untyped communication object or just a page context, to the
// typed arguments the device acquisitions take. DeviceServices_Install puts the adapters into the
// pages' slots, and they run when a page calls them. Those given a page context fetch the printer
// handle, work area, options and device mode from the sheet, and give up before asking the device
// if the handle or work area is missing. Page takes the acquisition as a template argument, so
// each instance is a plain function that fits a slot. Answers go to the caller's buffers or the
// work area; nothing is kept here.
template <int (*Op)(HWND, HANDLE, RlvaComObject*, DevOption*, OEMDEV*, PageWorkArea*)>
int Page(HWND page, HANDLE printer, void* com, DevOption* opt, OEMDEV* dev, PageWorkArea* work) {
  return Op(page, printer, static_cast<RlvaComObject*>(com), opt, dev, work);
}

// Cannot go through Page, whose acquisitions end at the work area: this one also hands on the
// table to be filled.
int Profiles(HWND owner, HANDLE printer, void* com, DevOption* opt, OEMDEV* dev, PageWorkArea* work,
             IccProfileTable* table) {
  return DevCom_AcquireIccProfilesFromDevice(owner, printer, static_cast<RlvaComObject*>(com), opt, dev, work, table);
}

// The device's tint-block patterns for the copy-protect lists.
int TintBlocks(HWND owner, const PageContext* context, int ex, RegisteredPattern* out, size_t capacity, size_t* count) {
  *count = 0;
  PageWorkArea* work = Sheet_GetWorkArea(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  // The count is already zero here, so giving up leaves the caller with an empty list.
  if (!work || printer == INVALID_HANDLE_VALUE) return 0;
  auto answer = std::make_unique<uint8_t[]>(kRlvaTintBlockListSize);
  std::memset(answer.get(), 0, kRlvaTintBlockListSize);
  auto* com = static_cast<RlvaComObject*>(work->pRlvaCom);
  DevOption* opt = Sheet_GetDeviceOptions(context);
  OEMDEV* dev = Sheet_GetPrivateDevMode(context);
  const int result = ex ? DevCom_AcquireTintBlockListEx(owner, printer, com, opt, dev, work, answer.get())
                        : DevCom_AcquireTintBlockList(owner, printer, com, opt, dev, work, answer.get());
  TintBlockPattern patterns[8] = {};
  // The list is read whatever the acquisition returned, from a buffer that started as zeros. The
  // smaller of the caller's capacity and the eight local patterns limits it: a capacity of 20
  // reads at most 8, a capacity of 5 at most 5.
  const size_t n = DevCom_ReadTintBlockList(answer.get(), patterns, std::min<size_t>(capacity, 8));
  for (size_t i = 0; i < n; ++i) {
    out[i].number = static_cast<int>(patterns[i].number);
    std::memcpy(out[i].name, patterns[i].name, sizeof out[i].name);
  }
  *count = n;
  // This is the acquisition's own result, not the number of patterns; that went out through the
  // count.
  return result;
}

// After a favourite set was applied: the header/footer and overlay
// information the set may now ask for, its answer ignored.
void AfterEasySet(HWND page, const PageContext* context) {
  HANDLE printer = Sheet_GetPrinterHandle(context);
  PageWorkArea* work = Sheet_GetWorkArea(context);
  WCHAR name[260] = {};
  // The order matters: the name is looked up only once the handle is known to be valid.
  if (!work || printer == INVALID_HANDLE_VALUE || !Cmn_GetPrinterName(printer, name, 260)) return;
  DevCom_AcquireHeaderFooterAndOverlays(page, printer, name, static_cast<RlvaComObject*>(work->pRlvaCom),
                                        Sheet_GetDeviceOptions(context), Sheet_GetPrivateDevMode(context), work);
}

// The device's registered custom papers as media keywords and names: asked
// afresh (standard), or from the answers the group-cached query handed on.
void TakeCustomPapers(HANDLE printer, const PageWorkArea& work, const int32_t* statuses, const void* papers,
                      int paperCount, CfgAnswers& answers) {
  // Called through the export's own type: a pointer of another type is no call of it.
  using EntryPaperFn = decltype(&DDProc_EntryPaperNameStatus);
  HMODULE dd = Get_DDProcModule();
  auto fn = dd ? reinterpret_cast<EntryPaperFn>(reinterpret_cast<void*>(GetProcAddress(dd, "DDProc_EntryPaperNameStatus")))
               : nullptr;
  const ModelContext* ctx = Ctx_Current();
  // Papers are taken only for a printer off USB whose model has the custom media switch. Otherwise
  // the answers stay as they were.
  if (!fn || work.bUsbPort || !ctx || !ctx->devCap || !ctx->devCap->bCapCustomMediaType) return;
  char address[64] = {};
  // Copies 63 of the 64 bytes, so the last one stays zero and ends the address even when the
  // source fills its field.
  std::memcpy(address, work.szDeviceAddress, sizeof address - 1);
  // Without a read community the device module asks the device nothing; the
  // answers the group-cached query handed on need none.
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  auto items = std::make_unique<EntryPaperItem[]>(kCustomMediaSlots);
  // Goes in as the number of slots in the item array and comes back as the number of papers.
  int count = kCustomMediaSlots;
  const int ok = statuses ? fn(address, &count, items.get(), community, printer, const_cast<int32_t*>(statuses),
                               static_cast<const vx::bdc::EntryPaperEntry*>(papers), paperCount)
                          : fn(address, &count, items.get(), community, nullptr, nullptr, nullptr, 0);
  // Wiped before the result is looked at, so the failing path leaves no community on the stack
  // either.
  Cipher_Wipe(community, sizeof community);
  if (!ok) return;
  // A negative count becomes 0 and one above the slots is cut to them, which keeps the loop below
  // inside the item array.
  answers.customMediaCount = count < 0 ? 0 : count > kCustomMediaSlots ? kCustomMediaSlots : count;
  for (int k = 0; k < answers.customMediaCount; ++k) {
    // At most 31 characters are copied and no terminator, so the keyword ends correctly only if
    // the caller passed cleared answers. The name below is copied whole and terminated here.
    std::memcpy(answers.customMedia[k].keyword, items[k].media, strnlen(items[k].media, 31));
    std::memcpy(answers.customMedia[k].name, items[k].name, sizeof answers.customMedia[k].name);
    answers.customMedia[k].name[127] = 0;
  }
}

// The Configure page's acquisitions; the page maps the answers.
int ConfigureAcquire(CfgAcquisition kind, HWND page, const PageContext* context, CfgAnswers* answers, int flags[3]) {
  DevOption* opt = Sheet_GetDeviceOptions(context);
  PageWorkArea* work = Sheet_GetWorkArea(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  if (!opt || !work || !answers || printer == INVALID_HANDLE_VALUE) return 0;
  auto* com = static_cast<RlvaComObject*>(work->pRlvaCom);
  OEMDEV* dev = Sheet_GetPrivateDevMode(context);
  OptionInfoBuffer info;
  DevCom_InitOptionInfo(&info);
  // Releases the option buffers on every return from here on, including the out-of-memory and
  // failed ones.
  struct Free {
    OptionInfoBuffer& b;
    ~Free() { DevCom_FreeOptionInfo(&b); }
  } freeInfo{info};
  // Statuses the device module counts groups for but that cannot be had
  // end the acquisition before it starts.
  BidiGroupStatus groups;
  if (!groups.Make() && groups.count > 0) return kCfgAcquireNoMemory;
  auto papers = std::make_unique<uint8_t[]>(size_t(kCustomPaperAnswers) * kCustomPaperAnswerSize);
  int paperCount = 0;
  // With no groups counted this is null, which also makes TakeCustomPapers ask the device afresh
  // instead of using the collected papers.
  int32_t* statuses = groups.count > 0 ? groups.status.get() : nullptr;
  int ok = 0;
  // The three operations fill the flags differently: activation sets the first two, refresh may
  // set all three, and the default one is given none, so the caller's values stay.
  switch (kind) {
    case kCfgAcquireAtActivation:
      ok = DevCom_AcquireEncryptionAndMachine(page, printer, com, opt, dev, work, &flags[0], &flags[1], &info,
                                              statuses, papers.get(), &paperCount);
      break;
    case kCfgAcquireRefresh:
      ok = DevCom_AcquireEncryptionInfo(page, printer, com, opt, dev, work, &info, &flags[0], &flags[1], &flags[2],
                                        statuses, papers.get(), &paperCount);
      break;
    default:
      ok = DevCom_ReacquireEncryptionAndMachine(page, printer, com, opt, dev, work, &info, statuses, papers.get(),
                                                &paperCount);
      break;
  }
  // Nothing has been written to the answers yet, so a failed acquisition leaves them untouched.
  if (!ok) return 0;
  // Counts are cut to the slots the answers have before they size the copy; the trays below follow
  // the same rule.
  answers->optionCount = info.optionCount < kDevOptionChoices ? info.optionCount : kDevOptionChoices;
  if (info.options) std::memcpy(answers->options, info.options, sizeof(MibOptionItem) * size_t(answers->optionCount));
  answers->trayCount = info.trayCount < kDevTrayMediaSlots ? info.trayCount : kDevTrayMediaSlots;
  if (info.trays) std::memcpy(answers->trays, info.trays, sizeof(TrayStatusItem) * size_t(answers->trayCount));
  answers->authAnswered = info.settingsApplied ? 1 : 0;
  if (info.extraValid && info.extra) {
    const auto* setting = reinterpret_cast<const RlvaEncryptionSetting*>(info.extra);
    answers->keyAnswered = 1;
    // Both lengths are bounded and no terminator is copied, so these texts too rely on answers
    // that were cleared beforehand.
    std::memcpy(answers->keyMode, setting->kind, strnlen(setting->kind, sizeof answers->keyMode - 1));
    std::memcpy(answers->keyText, setting->key, strnlen(setting->key, 20));
    // The key now lives in the answers; its source is wiped before the guard above frees the
    // buffer.
    Cipher_Wipe(info.extra, 64);
  }
  // Only a refresh that came back with its first flag set skips the papers. The same flag set at
  // activation does not.
  if (!(kind == kCfgAcquireRefresh && flags[0]))
    TakeCustomPapers(printer, *work, statuses, papers.get(), paperCount, *answers);
  return 1;
}

}  // namespace

void DeviceServices_Install() {
  // Value-initialised, so a slot not assigned below is null rather than garbage; the Configure
  // services further down are built the same way.
  WO_DeviceServices services{};
  services.overlayList = Page<DevCom_AcquireOverlayList>;
  services.overlayListEx = Page<DevCom_AcquireOverlayListEx>;
  services.headerFooter = Page<DevCom_AcquireHeaderFooter>;
  services.headerFooterEx = Page<DevCom_AcquireHeaderFooterEx>;
  services.takeHeaderFooter = HeaderFooter_ApplyDeviceSettings;
  WO_SetDeviceServices(services);
  WO_SetTintBlockAcquisition(TintBlocks);
  // The same function also sits in the service slot above, so header/footer settings are applied
  // alike by either route.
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
