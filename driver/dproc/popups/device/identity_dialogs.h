// The identity a job carries, set from the Initialize page: Attestation
// Setting (public or recorded user, name and password), Department Setting
// (department name and password) and Email Setting (the notification
// address).  Each edits the sheet's private section; Cancel restores it.
#pragma once
#include <windows.h>

#include "dialog_helpers/dialog_helpers.h"  // Email_IsValidAddress, Identity_IsSafeText

INT_PTR CALLBACK AttestationSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DepartmentSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EmailSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void IdentityDialogs_Install();
