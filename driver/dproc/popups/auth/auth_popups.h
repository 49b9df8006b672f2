// The sign-in popups: the secure-print User Setting popup (template 199)
// that the interface module opens when a secure-print job starts, the
// predicates that decide when it is needed, and the administrator's
// Secure Print Setting and User Authentication Settings dialogs.
#pragma once
#include <windows.h>

#include "records/devoption.h"
#include "records/oemdev.h"

// The parameter block of the secure-print popup's export: the job's private
// part (read and written), the printer's device options (read) and a
// pointer to the printer handle.  All three are required.
struct PopupSecurityParam {
  OEMDEV *dev;
  DevOption *devOption;
  HANDLE *printer;
};

// The export's body: 1 confirmed (the private part holds the new id and
// password), 2 cancelled or refused, else the modal call's failure.
int Popup_UserSettingSecurityDlg_Impl(void *block);
// 1 when the job needs a secure-print id or password it does not have.
int SecurePrint_IsUserSettingMissing(HANDLE printer, const DevOption *devOption, const OEMDEV *dev);
// 1 when the "Popup User Setting Dlg" check box (2585) of a sheet of the
// interface module cannot be turned on: `flag` 0, or a client-side
// connection on a system older than Windows Vista.
int SecurePrint_PopupUserSettingCheck(int uiCoreSheet, int flag, int vistaOrLater, int clientSide, int controlId);
// Removes item `index` of a list box.
void Dlg_DeleteListString(HWND dialog, int controlId, int index);

INT_PTR CALLBACK UserSettingSecurityDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Settings page's Secure Print Setting (3309) and User Authentication
// Settings (3315) dialogs; their parameter is the page's context.
INT_PTR CALLBACK SecurePrintSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UserAuthSettingsDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The User Authentication dialog (2171) on the Basics page (parameter: the
// page) or as the print-time popup (parameter: a popup block of kind 1 with
// the private part, the device options, a pointer to the printer handle and
// the job's communication object, owned by a zero-filled work area).
INT_PTR CALLBACK UserAuthDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The export's body; `record` holds four pointers in that order (the last
// may be null).  1 OK, 2 Cancel (the private part as it was), 5 no memory.
int Popup_UserAuthenticDlg_Impl(void *record);
// The device's authentication mode (0..5) and the per-user kind written for it.
int UserAuthDlg_GetAuthMode(const DevOption *devOption);
int UserAuthDlg_AuthTypeFor(const DevOption *devOption);
int UserAuthDlg_IsAccountTrackOn(const DevOption *devOption);

// The Authentication Server Setting dialog (2178), opened from 2171 with its
// parameter.
INT_PTR CALLBACK AuthServerSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The stored server choice if the device's mode, the user kind and the
// per-user engine choice allow it, else 1.
int AuthServerDlg_ValidServerSetting(const DevOption *devOption, int userType, int authUseEngine, int value);

// Puts the popups of this room into their launcher slots.
void AuthPopups_Install();
