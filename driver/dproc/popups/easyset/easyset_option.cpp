// Easy Set Option Setting: the restore items of one favourite.
#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "easyset/easyset_popups.h"
#include "easyset/restore_checks.h"
#include "help_files/help_files.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "version/version_dialog.h"

namespace {

// The template number goes to the device dialog hook and to the lookup of the page's control
// texts, so it has to match the template the launcher opens.
constexpr int kTemplate = 170;
const DWORD kHelp[] = {1919, 9850, 1920, 9860, 1921, 9870, 1922, 9880, 1923, 9890, 1924, 9900, 1925, 9910,
                       1926, 9920, 1928, 9921, 1034, 9923, 1032, 9510, 0,    0};

// Null until OnInit has stored the creation parameter. The dialog keeps the bare pointer, so the
// opener's EasySetOptParam must outlive it.
const EasySetOptParam* ParamOf(HWND dialog) {
  return reinterpret_cast<const EasySetOptParam*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
bool Admin(HWND dialog) {
  const EasySetOptParam* p = ParamOf(dialog);
  return p && RestoreChecks_CanAdminister(p->page);
}

void OnInit(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  const auto* p = reinterpret_cast<const EasySetOptParam*>(lParam);
  if (ModelContext* ctx = Ctx_Current()) {
    if (const ControlTextRecord* common = Ctx_ControlTexts(ctx, CT_Property_0))
      Dlg_SetControlTextsForPage(dialog, common, kTemplate, p ? p->page : nullptr);
    if (const ControlTextRecord* own = Ctx_ControlTexts(ctx, CT_Dlg_EasySetOpt)) Dlg_SetDialogTexts(dialog, own);
  }
  // Without a parameter or restore items the checks start from an all-zero RestoreItems.
  RestoreChecks_Set(dialog, p && p->restore ? *p->restore : RestoreItems{}, Admin(dialog));
  RestoreChecks_HideMissing(dialog);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const EasySetOptParam* p = ParamOf(dialog);
  if (!p) return 0;
  // The whole wParam is compared, so a case matches only when the notification code in the high
  // word is 0, as it is for BN_CLICKED.
  switch (wParam) {
    case IDOK:
      // This is the one place that writes the caller's items. Default and Select All change the
      // dialog's checks alone, so Cancel leaves the favourite as it was.
      RestoreChecks_Read(dialog, p->restore, Admin(dialog));
      EndDialog(dialog, 1);
      return 1;
    case IDCANCEL:
      return Popup_EndCancel(dialog);
    case 9:
      Help_Show(dialog, HELP_CONTEXT, 9845);
      return 1;
    case kRestoreDefault:
      SetFocus(GetDlgItem(dialog, kRestoreDefault));
      RestoreChecks_Set(dialog, RestoreItems{}, Admin(dialog));
      return 1;
    case kRestoreSelectAll:
      RestoreChecks_Set(dialog, RestoreItems{{1, 1, 1, 1, 1, 1, 1, 0}}, Admin(dialog));
      return 1;
    case kRestoreWatermarkBox:
      RestoreChecks_UpdateSharing(dialog, Admin(dialog));
      return 1;
    default:
      return 0;
  }
}

}  // namespace

INT_PTR CALLBACK EasySetOptionDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The hook gets every message first, WM_INITDIALOG included. A message it reports as handled
  // returns its result and skips all the handling below.
  if (DDProcDlgHook hook = Page_BindDeviceDialogHook()) {
    int handled = 0;
    const INT_PTR r = hook(kTemplate, dialog, message, wParam, lParam, &handled);
    if (handled) return r;
  }
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, lParam);
      // Returning 0 keeps Windows from setting the default focus itself.
      return 0;
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    case WM_HELP:
    case WM_CONTEXTMENU:
      Help_OnMessage(message, wParam, lParam, kHelp);
      return 0;
    default:
      return 0;
  }
}
