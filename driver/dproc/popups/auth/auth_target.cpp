/*
 * Turns the parameter of a sign-in dialog into the device settings, printer handle, communication
 * object and work area it works on, whether a popup block or a page was passed. While the dialog
 * runs, messages go to the device hook first and then to the shared help and activation answers.
 * After a sign-in, a changed identity is marked in the work area; the mark is not cleared here, so
 * a later call without a change still empties the box counts.
 */
#include "auth/auth_target.h"

#include "auth/auth_popups.h"
#include "context/model_context.h"
#include "help_files/help_files.h"
#include "sheet/sheet.h"
#include "text_blocks/text_block.h"

AuthTarget AuthTarget_FromParameter(HWND dialog, LPARAM parameter) {
  AuthTarget t;
  // The same value is read as a page pointer when it is no popup block, so this test must come
  // first.
  if (auto *block = PopupParam_Check(reinterpret_cast<PopupParam *>(parameter), 1)) {
    t.popup = true;
    Popup_MarkWindow(dialog);
    t.dev = static_cast<OEMDEV *>(PopupParam_GetItem(block, 0));
    t.devOption = static_cast<DevOption *>(PopupParam_GetItem(block, 1));
    auto *printer = static_cast<HANDLE *>(PopupParam_GetItem(block, 2));
    // The block holds a pointer to the handle, so a missing pointer gives a null printer.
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
    // The sheet's communication object, holding the device's configuration
    // once the Basics page has asked the device.
    if (t.work) t.com = static_cast<RlvaComObject *>(t.work->pRlvaCom);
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
    // The hook's return value alone does not tell whether it answered; `handled` does.
    const INT_PTR r = hook(templateId, dialog, message, wParam, lParam, &handled);
    if (handled) {
      *result = r;
      return true;
    }
  }
  return AuthPopup_CommonMessage(dialog, message, wParam, lParam, help, result);
}

std::u16string AuthTip_Joined(DWORD first, DWORD second) {
  const ModelContext *ctx = Ctx_Current();
  std::u16string head = Ctx_ToolTipText(ctx, first), tail = Ctx_ToolTipText(ctx, second);
  // The heading closes with the line break the join puts back; a heading
  // without one loses none of its words.
  if (head.size() >= 2 && head.compare(head.size() - 2, 2, u"\r\n") == 0) head.resize(head.size() - 2);
  if (head.empty() || tail.empty()) return head + tail;
  return head + u"\r\n" + tail;
}

void Auth_NoteIdentityChange(PageWorkArea *work, bool changed) {
  if (!work) return;
  if (changed) work->bCredentialsChanged = 1;
  if (!work->bCredentialsChanged) return;
  // Only the count is reset; the list pointer stays as it is.
  if (work->services.pUserBoxes) work->services.nUserBoxes = 0;
  if (ModelContext *ctx = Ctx_Current()) ctx->userBoxCount = 0;
}

int SecurePrint_PopupUserSettingCheck(int uiCoreSheet, int flag, int vistaOrLater, int clientSide, int controlId) {
  // Example: for control 2585 on a core sheet, flag 1 with vistaOrLater 0 and clientSide 1 gives
  // 1; with vistaOrLater 1 it gives 0.
  if (controlId != 2585 || !uiCoreSheet) return 0;
  return flag == 0 || (!vistaOrLater && clientSide) ? 1 : 0;
}
