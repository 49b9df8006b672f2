// The My Tab edit dialog: the groups of each page in an item list, the two
// columns of My Tab as lists, buttons that place, move and remove groups;
// OK stores the arrangement.  Also the help handling the dialog shares with
// the My Tab page.
#pragma once
#include "windows.h"

// The dialog's procedure (opened modally with the sheet object as its
// parameter); ends with 1 (OK, the arrangement stored) or 2 (Cancel).
INT_PTR CALLBACK MyTabEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Help pairs of the My Tab page and its edit dialog (control id, help id).
extern const DWORD kMyTabHelpPairs[];
// WM_CONTEXTMENU and WM_HELP of the page and the edit dialog.
void MyTab_OnContextHelp(HWND window, WPARAM wParam, LPARAM lParam);
void MyTab_OnHelp(HWND window, LPARAM lParam);
