// Exported entry points of VORDEX_U, bound by name by the other modules.
#include <cstddef>

#include "cipher/cipher.h"
#include "constraint/cst_run.h"
#include "context/instances.h"
#include "fax.h"
#include "model_data/model_data.h"
#include "records/devmode.h"
#include "transfer/personal_info.h"
#include "transfer/settings_doc.h"
#include "transfer/settings_transfer.h"
#include "transfer/transfer_store.h"
#include "windows.h"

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
