// The Settings page of the printer sheet: printer-wide switches of the
// device-option record (EMF spooling, constraint messages, the print
// server's forms, first-sheet settings, hardened security, keeping the
// user's output method, the shared form folder) and the buttons of the
// printer's own popups.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_PrnSettingsProc.
INT_PTR Prc_PrnSettingsProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

void Settings_UpdateControlStates(HWND page, const PageContext *context);
// 1 when the model offers the Wake On LAN popup ("WakeOnCall" with
// "WakeOnCall_UI").
int Settings_IsWakeOnLanOffered(int wakeOnCall, int wakeOnCallUi);

// My Tab's part of the page, which the My Tab Setting popup fills when the
// UI module starts.
struct SettingsPageServices {
  // My Tab's administrator settings, loaded and saved with the page.
  void (*loadMyTabAdminSetting)(const PageContext *context, int mode);
  void (*saveMyTabAdminSetting)(const PageContext *context, int mode);
  // The My Tab Setting popup (template 861): 1 when it changed something.
  int (*openMyTabSetting)(HWND page, const PageContext *context);
};
void Settings_SetServices(const SettingsPageServices &services);
const SettingsPageServices &Settings_Services();
