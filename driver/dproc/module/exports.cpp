// Exported entry points of VORDEX_U, bound by name by the other modules.
#include <cstddef>

#include "cipher/cipher.h"
#include "constraint/cst_run.h"
#include "context/instances.h"
#include "fax.h"
#include "model_data/model_data.h"
#include "records/devmode.h"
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
