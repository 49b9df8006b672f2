// Wake on LAN Setting: whether the driver checks and wakes a sleeping
// device before it talks to it, and the device's MAC address for models
// that wake it by a wake-on-LAN packet.  The dialog edits the sheet's
// device options and work area; "WakeUpDevice" is written at OK, the MAC
// address when the Settings page applies the sheet.
#pragma once
#include <windows.h>

#include "sheet/sheet.h"

INT_PTR CALLBACK WakeOnLanDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when the model offers the wake-up check box / the MAC field.
int WolDlg_CanCheckWakeUp();
int WolDlg_UsesMacAddress();
// 0 when the device itself supplies the MAC address: automatic acquisition
// on, the device options acquired during this sheet, and a device with a
// web-service interface.  1 otherwise and without a sheet.
int WolDlg_IsMacEditable(const PageContext *page);

void WakeOnLanDialog_Install();
