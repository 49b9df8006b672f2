/*
 * Runs the Version dialog from opening to closing. WM_INITDIALOG receives the page context in
 * lParam, takes the control texts from the current model context, and passes the text table and
 * the printer handle to Version_FillTexts; either is null when its context is absent. The two
 * Popup_End functions fix the dialog's result at 1 or 2. VersionDialog_Install puts the procedure
 * into the slot through which the launcher reaches it.
 */
#include "version/version_dialog.h"

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "page_kit/page_kit.h"
#include "popup_launcher/popup_launcher.h"
#include "sheet/sheet.h"
#include "version/version.h"

namespace {

constexpr int kClose = 2265;
// Pairs of control ID and help context: -1 gives a control no help, and the pair of zeros ends the
// table.
const DWORD kHelp[] = {1224, static_cast<DWORD>(-1), 1225, static_cast<DWORD>(-1), 1226, static_cast<DWORD>(-1),
                       1170, static_cast<DWORD>(-1), 1171, static_cast<DWORD>(-1), 1172, static_cast<DWORD>(-1),
                       1174, static_cast<DWORD>(-1), 2265, 9110, 0, 0};

}  // namespace

INT_PTR Popup_EndOk(HWND dialog) {
  EndDialog(dialog, 1);
  return FALSE;
}

INT_PTR Popup_EndCancel(HWND dialog) {
  EndDialog(dialog, 2);
  return TRUE;
}

INT_PTR CALLBACK VersionDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ModelContext *ctx = Ctx_Current();
      const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_VersionInfo) : nullptr;
      if (table) Dlg_SetDialogTexts(dialog, table);
      const auto *page = reinterpret_cast<const PageContext *>(lParam);
      Version_FillTexts(dialog, table, page ? Sheet_GetPrinterHandle(page) : nullptr);
      // FALSE tells the system not to set the focus to its default control.
      return FALSE;
    }
    case WM_PAINT:
      Version_OnPaint(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: case kClose: return Popup_EndOk(dialog);
        case IDCANCEL: return Popup_EndCancel(dialog);
        default: return FALSE;
      }
    case WM_HELP:
    case WM_CONTEXTMENU:
      Page_ShowControlHelp(dialog, message, wParam, lParam, kHelp);
      return TRUE;
    default:
      return FALSE;
  }
}

void VersionDialog_Install() { Popup_SetSlot(kSlotVersion, VersionDlg_Proc); }
