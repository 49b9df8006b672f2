// The entry function of VORDEX_U.
#include "devcom/acquire/user_auth_acquisition.h"
#include "devcom/acquire/user_box_list.h"
#include "devcom/auth/single_sign_on.h"
#include "devcom/auth/user_login.h"
#include "constraint/run/cst_hints.h"
#include "auth/auth_popups.h"
#include "auth/interim_dialog.h"
#include "basics/basics.h"
#include "easyset_area/easyset_area.h"
#include "easyset/easyset_apply.h"
#include "job_questions/job_questions.h"
#include "layout/layout_popups.h"
#include "per_page/per_page_setting.h"
#include "copy_protect/copy_protect_popups.h"
#include "per_page/index_paper.h"
#include "version/version_dialog.h"
#include "device_overlays/device_overlay_popups.h"
#include "paper/paper_popups.h"
#include "overlay/overlay_popups.h"
#include "stamp/stamp_popups.h"
#include "mytab_setting/mytab_setting.h"
#include "header_footer/header_footer.h"
#include "quality/color_adjust_frame.h"
#include "quality/quality_popups.h"
#include "easyset/easyset_popups.h"
#include "watermark/watermark_popup.h"
#include "media/paper_setting.h"
#include "paper/custom_paper_dialog.h"
#include "device/identity_dialogs.h"
#include "device/acquisition_dialog.h"
#include "device/consumables_dialog.h"
#include "device/wake_on_lan_dialog.h"
#include "paper/carbon_copy.h"
#include "media/custom_media.h"
#include "cipher/cipher.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "devmode_rules/public_update.h"
#include "fixups/fixups.h"
#include "locale_defaults/locale_defaults.h"
#include "model_data/model_data.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "page_hooks/page_hooks.h"
#include "stop_icons/stop_icons.h"
#include "per_page/per_page_lists.h"
#include "devcom/link/port_address.h"
#include "devcom/rlva_client.h"
#include "device_services.h"
#include "devcom/auth/auth_settings.h"
#include "sheet/sheet.h"
#include "sheet_lists/sheet_lists.h"
#include "transfer/personal_info.h"
#include "user_setting/user_setting.h"
#include "transfer/settings_transfer.h"
#include "vx/text.h"
#include "vx/thread_slot.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The device address for a sheet: only a text that fitted counts.
int SheetDeviceAddress(const WCHAR* printerName, char* buffer, DWORD size) {
  DWORD length = 0;
  return Port_GetDeviceAddress(printerName, buffer, size, &length) && length <= size && buffer[0];
}

// The sign-on service and host the sheet's device named.
void SignOnTexts(const PageWorkArea* work, const WCHAR** first, const WCHAR** second) {
  // The texts stay the thread's until its next call.
  struct Texts {
    WCHAR service[65];
    WCHAR host[257];
  };
  static vx::ThreadSlot slot;
  auto* texts = static_cast<Texts*>(slot.Block(sizeof(Texts)));
  std::u16string service, host;
  const auto* com = work ? static_cast<const RlvaComObject*>(work->pRlvaCom) : nullptr;
  if (RlvaCom_HasConfiguration(com)) {
    service = vx::FromUtf8(std::string(com->config->ssoService, strnlen(com->config->ssoService, 64)));
    host = vx::FromUtf8(std::string(com->config->ssoHost, strnlen(com->config->ssoHost, 256)));
  }
  // UTF-8 never takes fewer units than UTF-16, so both fit.
  service.resize(std::min(service.size(), std::size(texts->service) - 1));
  host.resize(std::min(host.size(), std::size(texts->host) - 1));
  std::memcpy(texts->service, service.c_str(), (service.size() + 1) * sizeof(WCHAR));
  std::memcpy(texts->host, host.c_str(), (host.size() + 1) * sizeof(WCHAR));
  *first = texts->service;
  *second = texts->host;
}

int SignOnTicket(const WCHAR* service, const WCHAR* host) {
  const std::string s = vx::ToAnsi(service ? service : u""), h = vx::ToAnsi(host ? host : u"");
  return Sso_GetKerberosTicket(nullptr, s.c_str(), h.c_str());
}

}  // namespace

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    // The settings-transfer error texts come with the first model loaded.
    ModelDataServices services = Qmd_ModelDataServices();
    services.loadErrorMessages = Qmd_LoadErrorMessages;
    services.loadTabTips = TabTip_LoadTexts;
    Qmd_SetModelDataServices(services);
    ModelLoadServices load = ModelLoad_Services();
    load.holdWebClient = DevCom_HoldClient;
    load.dropWebClient = DevCom_DropClient;
    ModelLoad_SetServices(load);
    // Pages find the device behind the printer's port.
    SheetServices sheet = Sheet_Services();
    sheet.portGetDeviceAddress = SheetDeviceAddress;
    Sheet_SetServices(sheet);
    // The sheet's shared lists ask the device layer how users sign in.
    SheetListServices lists{};
    lists.usesExternalServerAuth = DevCom_UsesExternalServerAuth;
    SheetLists_SetServices(lists);
    // The Basics page opens the middle-server sign-in in its sheet.
    BasicsUserServices basicsUser{};
    basicsUser.runMiddleServerAuth = [](const PageContext* sheet, HWND page, OEMDEV* oem, DevOption* device,
                                        HANDLE printer, const char*) -> int {
      PageWorkArea* work = Sheet_GetWorkArea(sheet);
      return MidSrvAuthDlg_Open(sheet, page, oem, device, printer,
                                static_cast<RlvaComObject*>(work ? work->pRlvaCom : nullptr), nullptr);
    };
    // Before the user-setting dialogs open, the device tells how it
    // authenticates.
    basicsUser.acquireUserAuthSettings = [](HWND page, HANDLE printer, const char*, DevOption* device,
                                            PageWorkArea* work, OEMDEV* oem) -> int {
      DevCom_AcquireUserAuthSettings(page, printer, static_cast<RlvaComObject*>(work ? work->pRlvaCom : nullptr),
                                     device, work, oem);
      return 1;
    };
    Basics_SetUserServices(basicsUser);
    // The user-setting dialog reads the device's box list, and the sign-on
    // hint asks whether a ticket for the device's sign-on service can be had.
    UserSetting_SetBoxAcquisition(DevCom_UserBoxAcquisition);
    static const CstSignOnSource signOn{SignOnTexts, SignOnTicket};
    Cst_SetSignOnSource(&signOn);
    // The fix-ups a page's refresh runs, in the order of its flag bits.
    PageServices page = Page_Services();
    int (*const fixups[7])(const PageContext*) = {Fix_NupForHost,   Fix_BookletForHost, Fix_Binding,   Fix_PageLayout,
                                                  Fix_BookletOrder, Fix_LayoutMode,     Fix_StapleMode};
    for (int i = 0; i < 7; ++i) page.fixups[i] = fixups[i];
    page.fixPunchNum = Fix_PunchNum;
    page.isFixSecurePrintOutput = [](const PageContext* context) -> int {
      ModelContext* ctx = Ctx_Current();
      HANDLE printer = Sheet_GetPrinterHandle(context);
      return ctx && Opt_IsFixSecurePrintFor(ctx->devCap, Sheet_GetDeviceOptions(context),
                                            static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable),
                                            printer == INVALID_HANDLE_VALUE ? nullptr : printer);
    };
    Page_SetServices(page);
    // The hint panel, information icons, position masks, header and popups.
    PageHooks_Install();
    UserSetting_Install();
    // Passwords a settings import stores are enciphered with the model's key.
    Xfer_SetCredentialCipher(Cipher_EncryptSecret);
    // The sign-in popups take their launcher slots.
    AuthPopups_Install();
    JobQuestions_Install();
    VersionDialog_Install();
    EasySetPopups_Install();
    WatermarkDlg_Install();
    PaperSettingDlgs_Install();
    CustomPaperDlg_Install();
    IdentityDialogs_Install();
    AcquisitionDialog_Install();
    WakeOnLanDialog_Install();
    ConsumablesDialog_Install();
    CarbonCopyDlg_Install();
    CustomMediaDlg_Install();
    LayoutPopups_Install();
    PerPagePopups_Install();
    StampPopups_Install();
    PaperPopups_Install();
    MyTabSetting_Install();
    HeaderFooterDialog_Install();
    OverlayPopups_Install();
    DeviceOverlayPopups_Install();
    PerPagePopups_InstallIndexPaper();
    CopyProtectPopups_Install();
    ColorAdjustFrame_Install();
    QualityPopups_Install();
    // The pages ask the device through the acquisitions.
    DeviceServices_Install();
    // Every document page carries the EasySet area; a favourite set that is
    // applied replaces the sheet's lists through the sheet-list service.
    EasySetArea_Install();
    EasySetSheetLists replaced{};
    replaced.replaceFormList = [](const PageContext* c, const FormListEntry* e, DWORD n) {
      Page_SetOverlayList(c, e, static_cast<int>(n));
    };
    replaced.replacePerPageLists = Page_SetPerPageLists;
    replaced.replaceSharedWatermarks = [](const PageContext* c, const WatermarkRecord* r, DWORD n) {
      Page_SetPublicWatermarks(c, r, static_cast<int>(n));
    };
    replaced.replacePersonalWatermarks = [](const PageContext* c, const WatermarkRecord* r, DWORD n) {
      Page_SetPrivateWatermarks(c, r, static_cast<int>(n));
    };
    replaced.replaceWatermarkOrder = [](const PageContext* c, const WatermarkOrderEntry* e, DWORD n) {
      Page_SetWatermarkOrder(c, e, static_cast<int>(n));
    };
    EasySet_SetSheetLists(replaced);
    // The model load of this module serves every selection from here on.
    ModelLoad_Install();
    // This module carries the web-service client: its lock first.
    RLVA_InitClientLock();
  }
  const int32_t result = Module_OnAttachDetach(instance, reason, reserved);
  if (reason == DLL_PROCESS_DETACH) RLVA_DeleteClientLock();
  return result;
}
