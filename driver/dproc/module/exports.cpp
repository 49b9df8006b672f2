// Exported entry points of VORDEX_U, bound by name by the other modules.
#include <cstddef>

#include "context/instances.h"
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
