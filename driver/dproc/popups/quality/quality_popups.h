// The Quality settings' modal dialogs: Color Profile Management (frame 218
// with its page 126), ICM Setting (129) and the Color Setting shell whose
// colour controls the device module's dialog hook fills.  Each opens with a
// page context as its dialog parameter.
#pragma once
#include <windows.h>

#include "sheet/sheet.h"

// Messages the profile-management frame sends (or posts) to its page.
constexpr UINT WM_PROFMGMT_QUERYLEAVE = WM_APP + 1000;  // answer 1 refuses the tab change
constexpr UINT WM_PROFMGMT_SHOWKIND = WM_APP + 1001;
constexpr UINT WM_PROFMGMT_SAVE = WM_APP + 1002;        // nonzero: saved
constexpr UINT WM_PROFMGMT_ACTIVATED = WM_APP + 1003;
// Sent to Color Setting after the profile lists changed.
constexpr UINT WM_COLORSETTING_PROFILES = WM_USER + 100;

INT_PTR CALLBACK ProfileManagementDlg_Proc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProfilePage126_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK IcmSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColorSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Font Setting: the download mode and the TrueType-to-printer-font table.
INT_PTR CALLBACK FontSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts Font Setting, ICM Setting, Color Setting and Color Profile Management
// behind their launchers.
void QualityPopups_Install();

// A modeless child dialog of `parent` from the template module's template
// `templateId`; null (the creation's last error kept) when it can't be made.
HWND Popup_CreateChildDialog(HWND parent, int templateId, DLGPROC proc, LPARAM parameter);

// Runs Color Profile Management modally for a page context: 1 after OK,
// 2 after Cancel (-1 when the template can't be loaded).
INT_PTR ProfileManagementDlg_Open(HWND owner, const PageContext *page);

// Cancel of a popup that edits the private section in place: the copy taken
// when it opened goes back over it and the dialog ends with IDCANCEL.
void Popup_OnCancel(HWND dialog, const PageContext *page);

// The template (and dialog id the device hook receives) of Color Setting for
// a "Dlg_ColorSetting" type and sheet kind.
int ColorSetting_TemplateId(int type, bool uiCoreSheet);
// The same for a page context, from the current model.
int ColorSetting_TemplateFor(const PageContext *page);

// Owner-drawn rows of a report list view of the profile and overlay lists:
// the row's device icon and the texts of its columns 0, 1 and 2.  The first
// argument is not used.
void ProfPage_DrawItemIcon(HWND unused, const DRAWITEMSTRUCT *item);
void ProfPage_DrawNameColumn(HWND unused, const DRAWITEMSTRUCT *item);
void ProfPage_DrawSecondColumn(HWND unused, const DRAWITEMSTRUCT *item);
void ProfPage_DrawThirdColumn(HWND unused, const DRAWITEMSTRUCT *item);

// Services of other rooms these dialogs call, each a named hook that answers
// as a driver without the service until it is set:
// the colour-profile download tool's start (0: not started).
typedef int (*ProfileToolLaunchFn)(HANDLE printer);
void Popup_SetProfileToolLauncher(ProfileToolLaunchFn launch);
// Starts the download tool for the sheet's printer; a failed start is told
// in a message box (entries 8 and 410).
void Popup_LaunchProfileTool(HWND dialog, const PageContext *page);
