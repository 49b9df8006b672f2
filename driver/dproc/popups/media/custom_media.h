// Custom Media Settings (template 3362), opened from the Configure page:
// the names of the printer's custom media and the paper types they are
// based on.
#pragma once
#include <windows.h>

constexpr int kCustomMediaDialogId = 3362;

INT_PTR CALLBACK CustomMediaDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the launcher's slot.
void CustomMediaDlg_Install();
