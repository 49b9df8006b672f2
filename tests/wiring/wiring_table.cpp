// Every slot of the driver modules: the service records, the hooks, the
// shared releases and the popup launchers; and the one list of what may
// stay empty, each with its reason.
#include <cstddef>
#include <iterator>
#include <mutex>
#include <string>

#include "basics/output_method.h"
#include "color_adjust/page_common.h"
#include "composition/device_overlays.h"
#include "configure/configure_states.h"
#include "constraint/run/cst_hints.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "easyset/easyset_apply.h"
#include "hint_panel/hint_panel.h"
#include "job/print_services.h"
#include "model_data/model_data.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_launcher/popup_launcher.h"
#include "preview/preview.h"
#include "settings/settings_page.h"
#include "sheet/sheet.h"
#include "sheet_lists/sheet_lists.h"
#include "wiring_check.h"

namespace wiring {

namespace {

// A holder's name: file-local names are given without their anonymous
// namespace.
std::string Holder(const char* symbol) {
  // The test is for any "::" at all, so "g_services" becomes "(anonymous namespace)::g_services",
  // while "basics::(anonymous namespace)::g_services" passes through unchanged. A holder inside a
  // named namespace or a function must therefore be given in full, with its anonymous part written
  // out.
  const std::string name(symbol);
  return name.find("::") == std::string::npos ? "(anonymous namespace)::" + name : name;
}

// Appends one slot per listed member of a record. All of them share the file and the holder symbol
// and differ only in member name and offset, so a single call must not mix members that live in
// different objects.
template <typename Record>
void Add(std::vector<Slot>& slots, const char* record, const char* file, const char* symbol,
         std::initializer_list<std::pair<const char*, size_t>> members) {
  // The record and member are joined with a dot, as in "ModelDataServices.loadTabTips".
  // Exceptions() matches on this spelling, and the dot is what lets an entry such as
  // "ModelDataServices.*" cover a whole record.
  for (const auto& [member, offset] : members)
    slots.push_back({std::string(record) + "." + member, file, Holder(symbol), offset});
}
// Takes the name and the offset from the same token, so the two cannot drift apart: reordering the
// record moves the offset along, and renaming or removing a member stops the build until the table
// is changed too.
#define VX_MEMBER(Record, m) std::pair<const char*, size_t>(#m, offsetof(Record, m))

// The hooks: one pointer each.
void Hook(std::vector<Slot>& slots, const char* name, const char* file, const char* symbol) {
  // The offset is 0 because the holder is itself the pointer, not a record around it. The name is
  // used whole, without a member part, so an exception for a hook has to spell it exactly as it is
  // passed here.
  slots.push_back({name, file, Holder(symbol), 0});
}

// The model context's table of shared bindings, as model_context.cpp keeps it.
struct SharedStateLayout {
  // Never locked here; it only takes up the room that the real object's lock takes, so that the
  // arrays after it get the right offsets. The members must keep the same order and types as the
  // object in model_context.cpp, or the release slots would be read from the wrong bytes.
  std::mutex lock;
  int32_t holders[kSharedBindingCount];
  // The table below uses only the offset of this array. With a 40-byte mutex and 8-byte pointers,
  // the seven 4-byte holders end at byte 68, padding brings the array to 72, and release[2] lies
  // at 72 + 16 = 88.
  SharedReleaseFn release[kSharedBindingCount];
};

// A name's position is its slot number: MakeSlots turns index i into both the slot's name and its
// byte offset. The order must follow the kSlot numbering, since two swapped names would report one
// popup's pointer under the other's name.
const char* const kPopupSlotNames[] = {
    "SaveEasySet",        "EditEasySet",          "EasySetOption",      "UserDefinedPaper",
    "UserSettingType1",   "UserSettingsT2",       "UserSettingSecurity", "UserAuth",
    "AuthServerSetting",  "SecurePrintSetting",   "UserAuthSettings",   "CustomMedia",
    "StyleSetting",       "BindingMargin",        "ImageShiftType1",    "ImageShiftType2",
    "ImageShift",         "OverlayInfo",          "DevOverlayInfo",     "DevOvlDevFile",
    "FormManagement",     "CarbonCopy",           "WatermarkSetting",   "DateTime",
    "DateTimePageEdit",   "PageNumStartNum",      "UCopyCAdjust",       "PspCAdjust",
    "UCopyCAdjust2",      "ShareNumber",          "Consumables",        "CustomPaper",
    "ColorAdjust",        "ColorAdjustment",      "FontSetting",        "IcmSetting",
    "ColorSetting",       "ProfileManagement",    "PaperSetting",       "PaperSettingAutoTray",
    "BookletSetting",     "PerPageSetting",       "HeaderFooterType1",  "HeaderFooterType2",
    "HeaderFooterDetail", "Numbering",            "CopyProtectDrvEdit", "CopyProtectEdit",
    "CopySecurityEdit",   "CopyProtectEdit198",   "ListNameEdit",       "PunchSetting",
    "StapleSetting",      "IndexPaperSetting",    "CaptionDetail",      "AcquisitionSetting",
    "AttestationSetting", "DepartmentSetting",    "EmailSetting",       "PrintPosition",
    "Version",            "PerfectBinding",       "TabImageShift",      "ChkBlankRatio",
    "OverlaySharedFolder", "WakeOnLan",           "OverlayDelete"};
// The array takes its size from its initialisers, so a popup slot added or removed without its
// name here fails the build. Only the count is compared; the order still has to be kept by hand.
static_assert(std::size(kPopupSlotNames) == kPopupSlotCount);

// Indexed by binding number, like the popup names above: "WebClient" at index 2 names the release
// pointer of binding 2. The exceptions for shared releases are spelled with these names.
const char* const kSharedNames[] = {"ImageResModule", "DialogResModule", "WebClient", "DeviceModule",
                                    "VersionTexts",   "ErrorTexts",      "MessageTexts"};
// The loop in MakeSlots runs to kSharedBindingCount and reads a name for each index, so a shorter
// list would be read past its end.
static_assert(std::size(kSharedNames) == kSharedBindingCount);

// Builds the driver table: records first, then single hooks, then the two pointer arrays. Many
// holders are called g_services, so the file name is what tells them apart and has to be the
// source file that defines the holder. An entry whose holder no driver module links is reported by
// the EverySlotIsFoundInSomeModule test.
std::vector<Slot> MakeSlots() {
  std::vector<Slot> s;
  Add<SheetServices>(s, "SheetServices", "sheet.cpp", "g_services", {VX_MEMBER(SheetServices, portGetDeviceAddress)});
  Add<PageHeaderServices>(s, "PageHeaderServices", "page_header.cpp", "g_services",
                          {VX_MEMBER(PageHeaderServices, drawPagePreview),
                           VX_MEMBER(PageHeaderServices, drawQualityPreview),
                           VX_MEMBER(PageHeaderServices, drawFunctionIcons),
                           VX_MEMBER(PageHeaderServices, showEasySetModified)});
  Add<ModelLoadServices>(s, "ModelLoadServices", "model_load.cpp", "g_services",
                         {VX_MEMBER(ModelLoadServices, holdWebClient), VX_MEMBER(ModelLoadServices, dropWebClient)});
  Add<HintPanelServices>(s, "HintPanelServices", "hint_panel.cpp", "g_services",
                         {VX_MEMBER(HintPanelServices, easySetEditHint),
                          VX_MEMBER(HintPanelServices, middleServerDeviceOptions)});
  Add<SheetListServices>(s, "SheetListServices", "sheet_lists.cpp", "g_services",
                         {VX_MEMBER(SheetListServices, usesExternalServerAuth)});
  // The file is where the holder is defined, which need not match the record's name: here the
  // PreviewServices object is looked up in picture.cpp.
  Add<PreviewServices>(s, "PreviewServices", "picture.cpp", "g_services",
                       {VX_MEMBER(PreviewServices, drawPictureFrame), VX_MEMBER(PreviewServices, addViewTips),
                        VX_MEMBER(PreviewServices, deviceHeaderFooter)});
  Add<EasySetSheetLists>(s, "EasySetSheetLists", "easyset_apply.cpp", "g_lists",
                         {VX_MEMBER(EasySetSheetLists, replaceFormList),
                          VX_MEMBER(EasySetSheetLists, replacePerPageLists),
                          VX_MEMBER(EasySetSheetLists, replaceSharedWatermarks),
                          VX_MEMBER(EasySetSheetLists, replacePersonalWatermarks),
                          VX_MEMBER(EasySetSheetLists, replaceWatermarkOrder)});
  Add<ModelDataServices>(s, "ModelDataServices", "model_data.cpp", "g_services",
                         {VX_MEMBER(ModelDataServices, loadTabTips), VX_MEMBER(ModelDataServices, loadErrorMessages)});
  Add<ModelLoaderHooks>(s, "ModelLoaderHooks", "instances.cpp", "g_hooks",
                        {VX_MEMBER(ModelLoaderHooks, load), VX_MEMBER(ModelLoaderHooks, unload)});
  // The elements of the fixups array are written out one by one, so that each gets its own slot
  // and an empty one is reported by its index. With 8-byte pointers fixups[3] lies 24 bytes after
  // the array's start. An element added to the array is checked only once it has a line here.
  Add<PageServices>(s, "PageServices", "page_refresh.cpp", "g_services",
                    {VX_MEMBER(PageServices, recreateStopIconTooltips), VX_MEMBER(PageServices, dispHintControl),
                     {"fixups[0]", offsetof(PageServices, fixups) + 0 * sizeof(void*)},
                     {"fixups[1]", offsetof(PageServices, fixups) + 1 * sizeof(void*)},
                     {"fixups[2]", offsetof(PageServices, fixups) + 2 * sizeof(void*)},
                     {"fixups[3]", offsetof(PageServices, fixups) + 3 * sizeof(void*)},
                     {"fixups[4]", offsetof(PageServices, fixups) + 4 * sizeof(void*)},
                     {"fixups[5]", offsetof(PageServices, fixups) + 5 * sizeof(void*)},
                     {"fixups[6]", offsetof(PageServices, fixups) + 6 * sizeof(void*)},
                     VX_MEMBER(PageServices, fixPunchNum), VX_MEMBER(PageServices, easySetMarkModified),
                     VX_MEMBER(PageServices, updatePositionMasks), VX_MEMBER(PageServices, isFixSecurePrintOutput),
                     VX_MEMBER(PageServices, openUserSettingDialog)});
  // This holder sits inside the namespace basics, so its full name is given and Holder leaves it
  // as it is.
  Add<BasicsUserServices>(s, "BasicsUserServices", "output_method.cpp", "basics::(anonymous namespace)::g_services",
                          {VX_MEMBER(BasicsUserServices, acquireUserAuthSettings),
                           VX_MEMBER(BasicsUserServices, runMiddleServerAuth)});
  Add<SettingsPageServices>(s, "SettingsPageServices", "settings_page.cpp", "g_services",
                            {VX_MEMBER(SettingsPageServices, loadMyTabAdminSetting),
                             VX_MEMBER(SettingsPageServices, saveMyTabAdminSetting),
                             VX_MEMBER(SettingsPageServices, openMyTabSetting)});
  Add<CfgPageServices>(s, "CfgPageServices", "configure_states.cpp", "g_services",
                       {VX_MEMBER(CfgPageServices, acquire), VX_MEMBER(CfgPageServices, initMediaColumns),
                        VX_MEMBER(CfgPageServices, fillMediaRows), VX_MEMBER(CfgPageServices, drawMediaRow),
                        VX_MEMBER(CfgPageServices, applyPending)});
  Add<UdcPrintServices>(s, "UdcPrintServices", "print_services.cpp", "g_services",
                        {VX_MEMBER(UdcPrintServices, createComObject), VX_MEMBER(UdcPrintServices, deleteComObject),
                         VX_MEMBER(UdcPrintServices, getAuthCapability), VX_MEMBER(UdcPrintServices, isCommunicate),
                         VX_MEMBER(UdcPrintServices, verifyAndEncryptKey),
                         VX_MEMBER(UdcPrintServices, getEncryptionKey), VX_MEMBER(UdcPrintServices, singleSignOn),
                         VX_MEMBER(UdcPrintServices, deviceAuthKind), VX_MEMBER(UdcPrintServices, popup),
                         VX_MEMBER(UdcPrintServices, checkString), VX_MEMBER(UdcPrintServices, checkMinMax),
                         VX_MEMBER(UdcPrintServices, loadUserStore)});
  Add<WO_DeviceServices>(s, "WO_DeviceServices", "device_overlays.cpp", "g_services",
                         {VX_MEMBER(WO_DeviceServices, overlayList), VX_MEMBER(WO_DeviceServices, overlayListEx),
                          VX_MEMBER(WO_DeviceServices, headerFooter), VX_MEMBER(WO_DeviceServices, headerFooterEx),
                          VX_MEMBER(WO_DeviceServices, takeHeaderFooter)});
  Add<CstSignOnSource>(s, "CstSignOnSource", "cst_hints.cpp", "g_signOn",
                       {VX_MEMBER(CstSignOnSource, deviceTexts), VX_MEMBER(CstSignOnSource, ticket)});

  Hook(s, "Cst_SetRelvaneVersionSource", "cst_changes.cpp", "g_relvaneVersion");
  Hook(s, "Page_SetConstraintRunner", "page_framework.cpp", "g_runner");
  Hook(s, "PageHooks_SetEasySetHook", "page_hooks.cpp", "g_easySet");
  Hook(s, "PageHooks_SetHeaderFooterHook", "page_hooks.cpp", "g_headerFooter");
  Hook(s, "StopIcons_SetMyTabPlaceHook", "stop_icons.cpp", "g_myTabPlace");
  Hook(s, "Ctx_SetControlTextLoader", "model_context.cpp", "g_controlTextLoader");
  Hook(s, "ProfList_SetValueWriter", "profile_list.cpp", "g_setValue");
  Hook(s, "DevCom_SetIccProfileAcquirer", "acquisition_hooks.cpp", "g_acquirer");
  Hook(s, "Xfer_SetCredentialCipher", "credentials.cpp", "g_cipher");
  Hook(s, "DevCom_SetVerifyUserLoginHook", "user_login.cpp", "g_verify");
  Hook(s, "MidSrv_SetStoreInterimUIHook", "rlva_session.cpp", "g_storeInterim");
  Hook(s, "Out_SetPrinterWrite", "out_buffer.cpp", "vx::render::(anonymous namespace)::g_write");
  Hook(s, "Basics_SetNotifyChangedHook", "basics_states.cpp", "basics::(anonymous namespace)::g_notifyChanged");
  Hook(s, "Quality_SetWatermarkMeasure", "quality_resolution.cpp", "g_measure");
  // The two frame services are separate variables, not members of one record, so each is a hook of
  // its own at offset 0. The suffix after the setter's name tells them apart in a report.
  Hook(s, "ColorAdj_SetFrameServices.updateControls", "page_common.cpp", "g_updateControls");
  Hook(s, "ColorAdj_SetFrameServices.showObjectSelection", "page_common.cpp", "g_showObjectSelection");
  Hook(s, "WO_SetTintBlockAcquisition", "copy_protect.cpp", "g_tintBlocks");
  // This entry and the next both name a g_acquire; only the file separates the two holders.
  Hook(s, "EasySetArea_SetAcquireHook", "easyset_area.cpp", "g_acquire");
  Hook(s, "UserSetting_SetBoxAcquisition", "user_setting.cpp", "g_acquire");
  Hook(s, "OverlayInfo_SetFileChooser", "overlay_info.cpp", "g_chooser");
  Hook(s, "Popup_SetProfileToolLauncher", "icm_color_setting.cpp", "g_launch");
  Hook(s, "CaptionDetail_SetTabPreview", "caption_detail.cpp", "g_preview");
  Hook(s, "WatermarkDlg_SetAdminCheck", "watermark_dialog.cpp", "g_admin");
  // The shared "ColorFrame." prefix lets the single exception "ColorFrame.*" cover this hook and
  // the next.
  Hook(s, "ColorFrame.doConstraints", "color_frame.cpp", "g_doConstraints");
  Hook(s, "ColorFrame.dispHintControl", "color_frame.cpp", "g_dispHint");

  // One slot per shared binding, all in the same object: the static s inside the function
  // Shared(). For i = 2 the name is "Ctx_SetSharedRelease(Shared_WebClient)" and the offset is two
  // pointers past the start of release.
  for (uint32_t i = 0; i < kSharedBindingCount; ++i)
    s.push_back({std::string("Ctx_SetSharedRelease(Shared_") + kSharedNames[i] + ")", "model_context.cpp",
                 Holder("(anonymous namespace)::Shared()::s"), offsetof(SharedStateLayout, release) + size_t(i) * sizeof(void*)});
  // Here the holder is a bare array of pointers, so the offset is just the index times the pointer
  // size. For i = 4 this gives "Popup_SetSlot(kSlotUserSettingType1)" at byte 32 with 8-byte
  // pointers.
  for (int i = 0; i < kPopupSlotCount; ++i)
    s.push_back({std::string("Popup_SetSlot(kSlot") + kPopupSlotNames[i] + ")", "popup_launcher.cpp",
                 Holder("g_slots"), size_t(i) * sizeof(void*)});
  return s;
}

}  // namespace

const std::vector<Slot>& DriverSlots() {
  // Built on the first call and kept until the program ends, so callers may hold the reference,
  // and later calls return the same table.
  static const std::vector<Slot> slots = MakeSlots();
  return slots;
}

const std::vector<Exception>& Exceptions() {
  // Modules other than the UI module show no page, popup or settings
  // transfer, and load no model the UI way.
  const char* const kOtherModules[] = {"VORDEX_C.DLL", "VORDEX_D.DLL", "VORDEX_X.DLL", "VORDEX_E.DLL"};
  // The lambda runs once, within the first call, while kOtherModules is still alive; capturing it
  // by reference is therefore enough, and nothing in the finished list refers back to it.
  static const std::vector<Exception> list = [&] {
    // Each name must match a slot's name as MakeSlots builds it, or a leading part of it followed
    // by "*". A misspelt entry excuses nothing, and its slot is then reported as empty. Entries
    // for "*" also reach the installer programs and the field check, which are given this same
    // list.
    std::vector<Exception> l = {
        // Set while the module runs, not at its start.
        {"*", "Ctx_SetControlTextLoader", "set by the model load when it leaves dialog texts to be read on first use"},
        {"VORDEX_U.DLL", "StopIcons_SetMyTabPlaceHook", "set when My Tab's page is made"},
        {"VORDEX_D.DLL", "ColorFrame.*", "bound from VORDEX_U's exports when a colour dialog opens"},
        // Seams whose empty state runs the built-in path.
        {"*", "MidSrv_SetStoreInterimUIHook", "empty stores the sign-in form's items in the user's store"},
        {"*", "DevCom_SetVerifyUserLoginHook", "empty checks the login with the device"},
        {"*", "OverlayInfo_SetFileChooser", "empty opens the form file dialog"},
        {"*", "CaptionDetail_SetTabPreview", "empty draws the tab paper preview"},
        {"*", "Page_SetConstraintRunner", "empty runs VORDEX_U's DoConstraints"},
        {"*", "WatermarkDlg_SetAdminCheck", "empty asks whether the user may open the printer for use"},
        {"*", "Out_SetPrinterWrite", "empty writes the job through the spooler's WritePrinter"},
        // Shared bindings nobody holds in this build.
        {"*", "Ctx_SetSharedRelease(Shared_WebClient)", "the web-service client is given back by its own drop"},
        {"*", "Ctx_SetSharedRelease(Shared_MessageTexts)", "no model holds the message texts as a shared binding"},
        // Popups of build variants this build leaves off.
        {"VORDEX_U.DLL", "Popup_SetSlot(kSlotUserSettingType1)", "the type-1 User Setting dialog is off in this build"},
        {"VORDEX_U.DLL", "Popup_SetSlot(kSlotImageShiftType1)", "no page of this build opens the type-1 image shift"},
        {"VORDEX_U.DLL", "Popup_SetSlot(kSlotImageShiftType2)", "no page of this build opens the type-2 image shift"},
        {"VORDEX_U.DLL", "Popup_SetSlot(kSlotColorAdjustment)", "no page of this build opens this colour adjustment"},
        {"VORDEX_U.DLL", "Popup_SetSlot(kSlotHeaderFooterType1)", "the type-1 header/footer dialog is off in this build"},
        {"VORDEX_U.DLL", "Popup_SetSlot(kSlotHeaderFooterType2)", "the type-2 header/footer dialog is off in this build"},
    };
    // Adds four entries for each of the four modules, sixteen in all. VORDEX_U.DLL is left out on
    // purpose: it must still fill these slots, apart from those excused for it or for every module
    // above.
    for (const char* module : kOtherModules) {
      l.push_back({module, "SheetServices.portGetDeviceAddress", "only the pages and popups ask it; they are VORDEX_U's"});
      l.push_back({module, "ModelDataServices.*", "tab tips and settings-transfer texts are shown by VORDEX_U only"});
      // The star stands right after the opening bracket, so the prefix "Ctx_SetSharedRelease("
      // covers all seven shared releases in these modules, including a binding added later.
      l.push_back({module, "Ctx_SetSharedRelease(*", "only VORDEX_U's model load holds these bindings with content"});
      l.push_back({module, "CstSignOnSource.*", "the sign-on hint is written for a page's hint panel; pages are VORDEX_U's"});
    }
    return l;
  }();
  return list;
}

}  // namespace wiring
