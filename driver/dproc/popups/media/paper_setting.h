// Paper Setting (template 130) and Paper Settings - auto tray (164): the
// media type, weight, colour and pre-punching of the paper loaded in each
// tray, and of the automatic tray choice, with the device's reported tray
// media shown above.  Both edit the sheet's private section in place and
// restore it on Cancel.
#pragma once
#include <windows.h>

constexpr int kPaperSettingDialogId = 130;
constexpr int kPaperAutoTrayDialogId = 164;

INT_PTR CALLBACK PaperSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PaperSettingAutoTrayDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the two launchers' slots.
void PaperSettingDlgs_Install();
