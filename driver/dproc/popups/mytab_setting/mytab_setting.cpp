/*
 * Edits four bytes of a sheet's device options in a modal dialog and connects it to the Settings
 * page. MyTabSetting_Install enters the functions in the page's service table, and the page then
 * opens the dialog with its PageContext, which the dialog keeps in DWLP_USER. The check boxes are
 * filled from the record once on opening and written back only on OK, so Cancel leaves the record
 * alone.
 */
#include "mytab_setting/mytab_setting.h"

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "mytab/mytab_admin.h"
#include "mytab/mytab_store.h"
#include "popup_launcher/popup_launcher.h"
#include "settings/settings_page.h"
#include "text_blocks/text_block.h"

namespace {

constexpr int kShow = 862, kShare = 863, kForbidEdit = 864, kGuide = 865;
// Pairs of control id and help context, ended by 0.
constexpr DWORD kHelp[] = {kShow, 8202, kShare, 8203, kForbidEdit, 8204, kGuide, 8205, 0};

bool Checked(HWND dialog, int id) { return Dlg_GetCheck(dialog, id) == BST_CHECKED; }

// The guide box needs My Tab shown, not shared and still editable. Boxes are just disabled here
// and keep their check marks.
void UpdateControls(HWND dialog) {
  const bool show = Checked(dialog, kShow);
  Dlg_EnableItem(dialog, kShare, show);
  Dlg_EnableItem(dialog, kForbidEdit, show);
  Dlg_EnableItem(dialog, kGuide, show && !Checked(dialog, kShare) && !Checked(dialog, kForbidEdit));
}

// Null when the dialog was opened without a context. Callers then skip reading or writing the
// record.
DevOption* RecordOf(HWND dialog) {
  const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return context ? Sheet_GetDeviceOptions(context) : nullptr;
}

}  // namespace

INT_PTR CALLBACK MyTabSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (ModelContext* ctx = Ctx_Current()) {
        if (ControlTextRecord* common = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTexts(dialog, common);
        if (ControlTextRecord* own = Ctx_ControlTexts(ctx, CT_Dlg_MyTab_Management)) {
          Dlg_SetControlTextsForPage(dialog, own, 861, nullptr);
          Dlg_SetDialogTexts(dialog, own);
        }
      }
      // Must come before RecordOf, which finds the record through this value.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      if (const DevOption* dev = RecordOf(dialog)) {
        Dlg_SetCheck(dialog, kShow, dev->MT_MngOpen ? BST_CHECKED : BST_UNCHECKED);
        Dlg_SetCheck(dialog, kShare, dev->MT_MngShare ? BST_CHECKED : BST_UNCHECKED);
        // The box forbids what the byte allows, so it is checked when the byte is 0. OK turns it
        // round again.
        Dlg_SetCheck(dialog, kForbidEdit, dev->MT_MngEdit == 0 ? BST_CHECKED : BST_UNCHECKED);
        Dlg_SetCheck(dialog, kGuide, dev->MT_MngGuide ? BST_CHECKED : BST_UNCHECKED);
      }
      UpdateControls(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kShow:
        case kShare:
        case kForbidEdit:
          if (HIWORD(wParam) == BN_CLICKED) UpdateControls(dialog);
          return TRUE;
        case IDOK:
          if (DevOption* dev = RecordOf(dialog)) {
            // Disabled boxes are read too: with sharing checked and My Tab then hidden, the record
            // gets 0 for open and 1 for share.
            dev->MT_MngOpen = Checked(dialog, kShow) ? 1 : 0;
            dev->MT_MngShare = static_cast<BYTE>(Dlg_GetCheck(dialog, kShare));
            dev->MT_MngEdit = Checked(dialog, kForbidEdit) ? 0 : 1;
            dev->MT_MngGuide = static_cast<BYTE>(Dlg_GetCheck(dialog, kGuide));
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDHELP:
          Help_Show(dialog, HELP_CONTEXT, 8201);
          return TRUE;
      }
      return FALSE;
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelp));
      return TRUE;
  }
  return FALSE;
}

int MyTabSetting_Open(HWND page, const PageContext* context) {
  // Any result other than IDOK, a failure to open included, becomes 0.
  return MyDialogBox_Impl(Module_GetDialogResModule(), page, 861, MyTabSettingDlg_Proc,
                          reinterpret_cast<LPARAM>(context)) == IDOK
             ? 1
             : 0;
}

void MyTabSetting_Install() {
  // Starts from the current table, so services entered by others are kept.
  SettingsPageServices services = Settings_Services();
  services.openMyTabSetting = MyTabSetting_Open;
  services.loadMyTabAdminSetting = [](const PageContext* context, int mode) {
    // The page wants just the effect on the sheet's record, so the returned list is freed at once.
    DWORD size = 0;
    MyTab_FreeList(MyTab_LoadAdminSetting(context, mode, &size));
  };
  services.saveMyTabAdminSetting = [](const PageContext* context, int mode) { MyTab_SaveAdminSetting(context, mode); };
  Settings_SetServices(services);
}
