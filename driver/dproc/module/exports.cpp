// Exported entry points of VORDEX_U, bound by name by the other modules.
#include <cstddef>
#include <type_traits>

#include "easyset/easyset_presets.h"
#include "auth/auth_popups.h"
#include "auth/interim_dialog.h"
#include "job_questions/job_questions.h"
#include "basics/basics.h"
#include "cipher/cipher.h"
#include "constraint/run/cst_run.h"
#include "context/instances.h"
#include "devmode_rules/public_update.h"
#include "edit_limits/edit_limits.h"
#include "context/model_context.h"
#include "fax.h"
#include "page_framework/page_framework.h"
#include "records/ui_exports.h"
#include "finish/finish.h"
#include "composition/composition.h"
#include "cover/cover.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/bidi/print_start.h"
#include "devcom/bidi/wake_on_call.h"
#include "quality/quality.h"
#include "layout/layout.h"
#include "other/other.h"
#include "version/version.h"
#include "initialize/initialize.h"
#include "settings/settings_page.h"
#include "configure/configure_page.h"
#include "hint_panel/hint_panel.h"
#include "popup_launcher/popup_launcher.h"
#include "stop_icons/stop_icons.h"
#include "model_data/model_data.h"
#include "overlay_forms/overlay_forms.h"
#include "profile_tool/profile_tool.h"
#include "mytab/clones/child_dialog.h"
#include "mytab/mytab_page.h"
#include "mytab/clones/waiting_dialog.h"
#include "quality_mono/quality_mono.h"
#include "records/devmode.h"
#include "transfer/personal_info.h"
#include "transfer/document/settings_doc.h"
#include "transfer/settings_transfer.h"
#include "transfer/transfer_store.h"
#include "user_setting/user_setting.h"
#include "windows.h"
#include "form_file/form_naming.h"

VX_EXPORT int WINAPI SetDispStringSingle(HINSTANCE module, LPCSTR node, LPCSTR key, LPWSTR out, int unused,
                                         HANDLE printer) {
  return SetDispStringSingle_Impl(module, node, key, out, unused, printer);
}

VX_EXPORT LPWSTR WINAPI CopyDriverName(LPWSTR buffer, size_t count) {
  Ctx_CopyDriverName(buffer, count);
  return buffer;
}

VX_EXPORT OEMDEV* WINAPI FindOEMDevPtr(DEVMODEW* devMode) { return FindOEMDevPtr_Impl(devMode); }

VX_EXPORT DWORD WINAPI SetUIAesKeyInfo(HANDLE printer) { return SetUIAesKeyInfo_Impl(printer); }
static_assert(std::is_same_v<decltype(&SetUIAesKeyInfo), PFN_SetUIAesKeyInfo>);

VX_EXPORT int WINAPI Popup_FaxSendToDlg(FaxSendToParam* param) { return Popup_FaxSendToDlg_Impl(param); }

VX_EXPORT int WINAPI FPB_Request_Abbr(void* a, void* b, void* c, void* d) { return FPB_Request_Abbr_Impl(a, b, c, d); }

// The constraint run of a page: 199 done, 101 refused, 100 declined, 103/104
// per-page list change confirmed/declined, 0 another mode or no page context.
VX_EXPORT int WINAPI DoConstraints(int mode, HWND page, HWND tooltip, WORD controlId, int listIndex, void* host) {
  return Cst_DoConstraints(mode, page, tooltip, controlId, listIndex, host);
}

// The settings transfer interface: result codes of transfer/settings_transfer.h.
VX_EXPORT int WINAPI ZUDEROV_DefaultSetting(LPCSTR printerName, LPCSTR path) {
  return ZUDEROV_DefaultSetting_Impl(printerName, path);
}

VX_EXPORT int WINAPI ZUDEROV_FixSetting(LPCSTR printerName, LPCSTR path) {
  return ZUDEROV_FixSetting_Impl(printerName, path);
}

VX_EXPORT int WINAPI ZUDEROV_PersonalInfoImport(LPCSTR printerName, LPCSTR path) {
  return ZUDEROV_PersonalInfoImport_Impl(printerName, path);
}

VX_EXPORT LPCSTR WINAPI ZUDEROV_GetErrorMsg(int code) { return ZUDEROV_GetErrorMsg_Impl(code); }

VX_EXPORT int WINAPI ZUDEROV_SettingExport(LPCSTR printerName, LPCSTR path) {
  return ZUDEROV_SettingExport_Impl(printerName, path);
}

VX_EXPORT int WINAPI ZUDEROV_SettingImport(LPCSTR printerName, LPCSTR path) {
  return ZUDEROV_SettingImport_Impl(printerName, path);
}

// ---- The page services the device-dependent module's dialogs share.  Each
// selects the model of the printer (or of the page's printer) first.
VX_EXPORT int WINAPI DispHintControl(HWND dialog, PageContext* page, int id) {
  return DispHintControl_Impl(dialog, page, id);
}

namespace {
HintRecord* HintRecordsOf(HANDLE printer) {
  if (printer && printer != INVALID_HANDLE_VALUE) Inst_SelectByPrinterHandle(printer);
  ModelContext* model = Ctx_Current();
  return Ctx_HintRecords(model);
}
}  // namespace

VX_EXPORT int WINAPI StoreStopIconRectExp(HWND dialog, HANDLE printer) {
  StopIcon_StoreRects(dialog, HintRecordsOf(printer));
  return 1;
}

VX_EXPORT HWND WINAPI CreateToolWnd2(HWND dialog, HANDLE printer) {
  HintRecordsOf(printer);
  return StopIcon_CreateToolWnd(dialog);
}

VX_EXPORT int WINAPI ReqDrawStopInfoIconExp(HWND dialog, int controlId, const DRAWITEMSTRUCT* item, HANDLE printer) {
  StopIcon_Draw(dialog, controlId, item, HintRecordsOf(printer));
  return 1;
}

// The Basics page of the document sheet.
VX_EXPORT INT_PTR CALLBACK Prc_DocPaper1Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocPaper1Proc_Impl(page, message, wParam, lParam);
}

// The Layout page of the document sheet.
VX_EXPORT INT_PTR CALLBACK Prc_DocPaper2Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocPaper2Proc_Impl(page, message, wParam, lParam);
}

// The Finish page of the document sheet, and the variant this build leaves
// off.
VX_EXPORT INT_PTR CALLBACK Prc_DocWOProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocWOProc_Impl(page, message, wParam, lParam);
}

VX_EXPORT INT_PTR CALLBACK Prc_DocFinishingProc_T2(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocFinishingProc_T2_Impl(page, message, wParam, lParam);
}
VX_EXPORT INT_PTR CALLBACK Prc_DocFinishingProc_T1(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocFinishingProc_T1_Impl(page, message, wParam, lParam);
}

// The Cover Page page of the document sheet, and the two variants this
// build leaves off.
VX_EXPORT INT_PTR CALLBACK Prc_DocQualityProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocQualityProc_Impl(page, message, wParam, lParam);
}
VX_EXPORT INT_PTR CALLBACK Prc_DocCoverPageProc_T2(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocCoverPageProc_T2_Impl(page, message, wParam, lParam);
}
VX_EXPORT INT_PTR CALLBACK Prc_DocCoverPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocCoverPageProc_Off_Impl(page, message, wParam, lParam);
}
VX_EXPORT INT_PTR CALLBACK Prc_DocCoverPageProc_T3(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocCoverPageProc_Off_Impl(page, message, wParam, lParam);
}

// The Other page of the document sheet.
VX_EXPORT INT_PTR CALLBACK Prc_DocOtherProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocOtherProc_Impl(page, message, wParam, lParam);
}

// The Settings page of the printer sheet.
VX_EXPORT INT_PTR CALLBACK Prc_PrnDeviceOptionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_PrnDeviceOptionProc_Impl(page, message, wParam, lParam);
}
VX_EXPORT INT_PTR CALLBACK Prc_PrnSettingsProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_PrnSettingsProc_Impl(page, message, wParam, lParam);
}

// The Initialize page, which no sheet of this driver lists.
VX_EXPORT INT_PTR CALLBACK Prc_DocInitializeProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocInitializeProc_Impl(page, message, wParam, lParam);
}

// The Version page, which the document sheet lists only when the model
// turns the Other page off.
VX_EXPORT INT_PTR CALLBACK Prc_DocVersionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocVersionProc_Impl(page, message, wParam, lParam);
}

// The monochrome Quality pages: not offered by this build.
VX_EXPORT INT_PTR CALLBACK Prc_DocQualityMonoProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocQualityMonoProc_Impl(page, message, wParam, lParam);
}
VX_EXPORT INT_PTR CALLBACK Prc_DocQualityPrnMonoProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocQualityPrnMonoProc_Impl(page, message, wParam, lParam);
}

// The My Tab page and its child dialog of cloned controls.
VX_EXPORT INT_PTR CALLBACK Prc_DocMyTabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocMyTabProc_Impl(page, message, wParam, lParam);
}
VX_EXPORT INT_PTR CALLBACK Prc_DocMyTabChildProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocMyTabChildProc_Impl(dialog, message, wParam, lParam);
}

// The waiting dialog of My Tab's rebuild.
VX_EXPORT INT_PTR CALLBACK Prc_DocMyTabWaitingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prc_DocMyTabWaitingProc_Impl(dialog, message, wParam, lParam);
}

// Every popup of the device-dependent module opens through the same launcher.
VX_EXPORT int WINAPI MyDialogBox(HINSTANCE module, HWND owner, int templateId, DLGPROC procedure, LPARAM parameter) {
  return ::MyDialogBox_Impl(module, owner, templateId, procedure, parameter);
}

// Registers the model's built-in watermarks with a printer.
VX_EXPORT int WINAPI Prc_RegDefWMarkW(LPCWSTR printerName) {
  Inst_SelectByPrinterName(1, printerName);
  return Prc_RegDefWMark(printerName);
}

VX_EXPORT int WINAPI Prc_RegDefWMarkA(LPCSTR printerName) {
  Inst_SelectByPrinterName(0, printerName);
  WCHAR wide[260] = {};
  if (!printerName || !SetDoc_PathFromAnsi(printerName, wide, 260)) return 0;
  return Prc_RegDefWMark(wide);
}

// ---- Entries whose services this build does not offer yet.  Each answers as
// a caller finds a service it cannot use: 0 (a page procedure: message not
// handled), a null pointer, or nothing; the placeholders answer their fixed
// values. 

#define VX_PAGE_PROC(name) \
  VX_EXPORT INT_PTR CALLBACK name(HWND, UINT, WPARAM, LPARAM) { return 0; }
// The fax page: answers 0 to every message and touches nothing.
VX_PAGE_PROC(Prc_DocFaxProc)
#undef VX_PAGE_PROC

// Popups shown for the UI core.
VX_EXPORT int WINAPI Popup_UserAuthenticDlg(void* record) { return Popup_UserAuthenticDlg_Impl(record); }
VX_EXPORT int WINAPI Popup_MiddleServerAuthenticDlg(void* record) {
  return Popup_MiddleServerAuthenticDlg_Impl(record);
}
VX_EXPORT int WINAPI Popup_UserSettingSecurityDlg(void* block) { return Popup_UserSettingSecurityDlg_Impl(block); }
VX_EXPORT int WINAPI Popup_UserSettingDlgT2(void* block) {
  return Popup_UserSettingDlgT2_Impl(static_cast<UserSettingJobBlock*>(block));
}
// The blank-page question at the end of a job: 6 print, 7 stop, -1 not shown.
VX_EXPORT int WINAPI Popup_ChkBlankRatioDlg(void* block) {
  return Popup_ChkBlankRatioDlg_Impl(static_cast<const BlankPageQuestion*>(block));
}
VX_EXPORT int WINAPI GetFormFileName(FormFileRequest* request) { return GetFormFileName_Impl(request); }
// The job's overlay form choice at print start: 0 stops the job.
VX_EXPORT int WINAPI CheckFormFile(HANDLE printer, HDC, void* oemDev, void* devOption) {
  return CheckFormFile_Impl(printer, static_cast<const OEMDEV*>(oemDev), static_cast<const DevOption*>(devOption));
}

// Page services.
VX_EXPORT int WINAPI IsInstalledDLManager(HANDLE printer) { return IsInstalledDLManager_Impl(printer); }
VX_EXPORT int WINAPI Prc_TBLimit_CheckString(LPCSTR field, LPCWSTR text, int maxLength, HANDLE printer) {
  return Prc_TBLimit_CheckString_Impl(field, text, maxLength, printer);
}
VX_EXPORT int WINAPI Prc_TBLimit_CheckMinMaxFromString(LPCSTR field, LPCWSTR text, int limitUnit, int textUnit,
                                                       int unused, HANDLE printer) {
  return Prc_TBLimit_CheckMinMaxFromString_Impl(field, text, limitUnit, textUnit, unused, printer);
}

// Printer set-up.
VX_EXPORT int WINAPI SetEasySetPreset(LPCWSTR printerName) { return SetEasySetPreset_Impl(printerName); }
VX_EXPORT int WINAPI SetEasySetPresetByHandle(HANDLE printer) { return SetEasySetPresetByHandle_Impl(printer); }
VX_EXPORT void WINAPI Prc_ResetDevOption(void* devOption, HANDLE printer) {
  Prc_ResetDevOption_Impl(devOption, printer);
}

// Device communication.  The two sizes are those of the communication
// records the UI core allocates for the device's lists.
VX_EXPORT int WINAPI RLVA_Sizeof_HeaderFooter() { return 20004; }
VX_EXPORT int WINAPI RLVA_Sizeof_OverlayList() { return 18404; }
VX_EXPORT void* WINAPI RLVACom_Create() { return RLVACom_Create_Impl(); }
VX_EXPORT int WINAPI RLVACom_Delete(void* object) { return RLVACom_Delete_Impl(object); }
VX_EXPORT int WINAPI Bidi_PrnterEvent_Initialize(HANDLE printer, LPCWSTR name, void* com, void* dev, void* opt) {
  return Bidi_PrnterEvent_Initialize_Impl(printer, name, static_cast<RlvaComObject*>(com), static_cast<OEMDEV*>(dev),
                                          static_cast<DevOption*>(opt));
}
VX_EXPORT int WINAPI Bidi_WakeOnCall(HANDLE printer, LPCWSTR name, void* opt) {
  return Bidi_WakeOnCall_Impl(printer, name, static_cast<const DevOption*>(opt));
}
VX_EXPORT int WINAPI Bidi_DocumentPropertySheets_Init(HANDLE printer, LPCWSTR name, void* com, void* opt,
                                                      void* workArea, void* dev) {
  return Bidi_DocumentPropertySheets_Init_Impl(printer, name, static_cast<RlvaComObject*>(com),
                                               static_cast<DevOption*>(opt), static_cast<PageWorkArea*>(workArea),
                                               static_cast<OEMDEV*>(dev));
}
VX_EXPORT int WINAPI Bidi_DevicePropertySheets_Init(HANDLE printer, void*, void*, void*, void*, void*, void*, void*,
                                                    void*) {
  return Bidi_DevicePropertySheets_Init_Impl(printer);
}
VX_EXPORT int WINAPI Bidi_DocumentEvent_CreateDC(HANDLE printer, LPCWSTR name, void* opt) {
  return Bidi_DocumentEvent_CreateDC_Impl(printer, name, static_cast<DevOption*>(opt));
}
VX_EXPORT int WINAPI Bidi_PrintStart_GetAuthCapability(HANDLE printer, LPCWSTR name, void* com, void* opt,
                                                       void* answer, int length, void* dev) {
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_GetAuthCapability_Impl(printer, name, static_cast<RlvaComObject*>(com),
                                                static_cast<DevOption*>(opt), static_cast<char*>(answer), length,
                                                static_cast<OEMDEV*>(dev));
}
VX_EXPORT int WINAPI Bidi_PrintStart_VerifyAndEncryptKey(HANDLE printer, const char* address, void* com, void* dev,
                                                         void* opt, void* text, int length, int externalServer, int,
                                                         int cipherType, int keyId, int modelId, int capability) {
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_VerifyAndEncryptKey_Impl(
      printer, address, static_cast<RlvaComObject*>(com), static_cast<OEMDEV*>(dev), static_cast<DevOption*>(opt),
      static_cast<char*>(text), length, externalServer, cipherType, keyId, modelId, capability);
}
VX_EXPORT int WINAPI Bidi_PrintStart_GetEncryptionKey(HANDLE printer, const char* address, void* com, void* dev,
                                                      void* opt, int capability) {
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_GetEncryptionKey_Impl(printer, address, static_cast<RlvaComObject*>(com),
                                               static_cast<OEMDEV*>(dev), static_cast<DevOption*>(opt), capability);
}
VX_EXPORT int WINAPI Bidi_PrintStart_IsCommunicate(HANDLE printer, void* opt, void* com, const char* address,
                                                   int* kind) {
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_IsCommunicate_Impl(printer, static_cast<DevOption*>(opt), static_cast<RlvaComObject*>(com),
                                            address, kind);
}
VX_EXPORT int WINAPI Bidi_PrintStart_SSO(HANDLE printer, void* opt, void* com, const char* address, int* kind,
                                         int* mode) {
  Inst_SelectByPrinterHandle(printer);
  return Bidi_PrintStart_SSO_Impl(printer, static_cast<DevOption*>(opt), com, address, kind, mode);
}

// Module functions and fax placeholders.
VX_EXPORT int WINAPI SetChildInfo() { return 0; }
VX_EXPORT INT_PTR WINAPI FaxCoverSheet_PopupDialog() { return FaxCoverSheet_PopupDialogImpl(); }
