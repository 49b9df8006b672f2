// The small dialog that shows progress while My Tab builds its copies of
// the arranged controls again after a change made from its context menu.
#pragma once
#include "windows.h"

// The dialog procedure of the waiting dialog (the export
// Prc_DocMyTabWaitingProc); lParam of WM_INITDIALOG is the sheet object.
INT_PTR Prc_DocMyTabWaitingProc_Impl(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the progress bar through once for a build of `controls` controls;
// nothing without a dialog or controls.
void MyTab_AdvanceWaitProgress(HWND dialog, int controls);
