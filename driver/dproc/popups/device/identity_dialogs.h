// The identity a job carries, set from the Initialize page: Attestation
// Setting (public or recorded user, name and password), Department Setting
// (department name and password) and Email Setting (the notification
// address).  Each edits the sheet's private section; Cancel restores it.
#pragma once
#include <windows.h>

INT_PTR CALLBACK AttestationSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DepartmentSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EmailSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when a notification address may go into a job: empty, or exactly one
// at sign (outside double-byte characters of the ANSI code page) with text
// on both sides.  Line breaks, quotes, control characters and a text the
// code page cannot hold make it invalid.
int Email_IsValidAddress(const WCHAR *address);
// 1 when a user or department name may go into a job header: no line
// break, quote or control character.
int Identity_IsSafeText(const WCHAR *text);

void IdentityDialogs_Install();
