// The Other page of the document sheet: job control for spreadsheet and
// presentation programs, e-mail notification, rectangle output, 2-colour
// gradation, the blank-page check, colour rounding, whether sign-in uses the
// device engine, and the Version button.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocOtherProc.
INT_PTR Prc_DocOtherProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The enable rules of the page's controls (also for the Other controls My
// Tab hosts).
void Other_UpdateControlStates(HWND page, const PageContext *context);
void Other_UpdateControlStatesForMyTab(HWND window, const PageContext *context);
// Writes the sheet's spreadsheet job control and device-engine sign-in
// choices as the user's "ExcelJobCtrl" and "AuthUseEngine" (the sheet's OK
// on the Other page and on My Tab, which hosts its controls).
void Other_StoreUserJobValues(const PageContext *context);
// 1 when the host program is the shell ("explorer.exe", case ignored).
int Other_IsHostExplorer();
// 1 when the user's key of the printer holds "ExcelJobCtrl".
int Other_HasUserExcelJobCtrl(HANDLE printer, const WCHAR *vendor);
// An e-mail address the device takes, by the one rule the Email Setting
// dialog applies too (Email_IsValidAddress).
int Other_IsValidEmailAddress(const WCHAR *address);
// Cuts the address edit's text so that its ANSI form fits 128 bytes (never
// half a double-byte character), keeping the selection, and copies it into
// the settings.  Always 1.
int Other_LimitEmailText(HWND page, const PageContext *context);

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Other_HelpPairs();
