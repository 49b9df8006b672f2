#include "dialog_helpers/file_dialog_hook.h"

#include <commdlg.h>

INT_PTR FileDlgHook_OnShowWindow(HWND hook, WPARAM show, LPARAM) {
  const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(GetWindowLongPtrW(hook, DWLP_USER));
  HWND dialog = GetParent(hook);
  if (!show || !ofn || ofn->hwndOwner || !dialog) return 0;
  SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(dialog);
  return 0;
}
