// The Version dialog (template 186), opened by the Other page's "Version..."
// button with the page's context.  It shows what the Version page shows and
// changes no setting.
#pragma once
#include "windows.h"

INT_PTR CALLBACK VersionDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// End a popup with OK (1) or Cancel (2).
INT_PTR Popup_EndOk(HWND dialog);
INT_PTR Popup_EndCancel(HWND dialog);

// Puts the dialog into its launcher slot.
void VersionDialog_Install();
