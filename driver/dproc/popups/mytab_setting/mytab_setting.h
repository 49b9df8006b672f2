// The My Tab Setting dialog (template 861) of the printer's Settings page:
// the administrator's four My Tab bytes of the sheet's device-option record.
#pragma once
#include <windows.h>

#include "sheet/sheet.h"

INT_PTR CALLBACK MyTabSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog over the page's sheet: 1 after OK, else 0.
int MyTabSetting_Open(HWND page, const PageContext* context);
// Gives the Settings page the dialog and My Tab's administrator settings.
void MyTabSetting_Install();
