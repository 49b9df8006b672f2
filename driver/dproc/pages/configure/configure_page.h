// The Configure page of the printer sheet: the printer's installable
// options (one row per option of two or more choices, name and choice), the
// media of each input tray, reading both from the device, the device's
// encryption key, its web utility and what a changed user-authentication
// mode does to the user's stored sign-in state.  Everything it edits lives in
// the sheet's device-option record, stored with the printer's device part
// when the sheet is applied.
#pragma once
#include "windows.h"

#include "configure/configure_internal.h"
#include "sheet/sheet.h"

// The page procedure behind the export Prc_PrnDeviceOptionProc.
INT_PTR Prc_PrnDeviceOptionProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when list 1078 has a selected row of the device option `keyword`.
int CfgPage_IsOptionRowSelected(HWND page, const PageContext *context, const char *keyword);
