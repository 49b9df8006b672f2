#include "auth/auth_target.h"

#include "help_files/help_files.h"
#include "sheet/sheet.h"

AuthTarget AuthTarget_FromParameter(HWND dialog, LPARAM parameter) {
  AuthTarget t;
  if (auto *block = PopupParam_Check(reinterpret_cast<PopupParam *>(parameter), 1)) {
    t.popup = true;
    Popup_MarkWindow(dialog);
    t.dev = static_cast<OEMDEV *>(PopupParam_GetItem(block, 0));
    t.devOption = static_cast<DevOption *>(PopupParam_GetItem(block, 1));
    auto *printer = static_cast<HANDLE *>(PopupParam_GetItem(block, 2));
    t.printer = printer ? *printer : nullptr;
    t.com = static_cast<RlvaComObject *>(PopupParam_GetItem(block, 3));
    t.work = static_cast<PageWorkArea *>(PopupParam_GetOwner(block, 1));
    return t;
  }
  t.page = reinterpret_cast<const PageContext *>(parameter);
  if (t.page) {
    t.dev = Sheet_GetPrivateDevMode(t.page);
    t.devOption = Sheet_GetDeviceOptions(t.page);
    t.printer = Sheet_GetPrinterHandle(t.page);
    t.work = Sheet_GetWorkArea(t.page);
  }
  return t;
}

bool AuthPopup_CommonMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *help,
                             INT_PTR *result) {
  switch (message) {
    case WM_HELP: {
      const auto *info = reinterpret_cast<const HELPINFO *>(lParam);
      if (info) Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(help));
      *result = TRUE;
      return true;
    }
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(help));
      *result = TRUE;
      return true;
    case WM_ACTIVATEAPP:
      if (!wParam) SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      *result = FALSE;
      return true;
  }
  return false;
}

bool AuthDialog_PreDispatch(int templateId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                            const DWORD *help, INT_PTR *result) {
  if (DeviceDialogHookFn hook = Page_BindDeviceDialogHook()) {
    int handled = 0;
    const INT_PTR r = hook(templateId, dialog, message, wParam, lParam, &handled);
    if (handled) {
      *result = r;
      return true;
    }
  }
  return AuthPopup_CommonMessage(dialog, message, wParam, lParam, help, result);
}
