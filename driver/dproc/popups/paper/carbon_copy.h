// CarbonCopy (template 3328), opened from the Cover Page: the trays of the
// carbon copies and their output order.
#pragma once
#include <windows.h>

#include "records/oemdev.h"

constexpr int kCarbonCopyDialogId = 3328;
// Trays 1 to 5, the large-capacity tray and the manual feed.
constexpr int kCarbonCopyTrays = 7;

INT_PTR CALLBACK CarbonCopyDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the launcher's slot.
void CarbonCopyDlg_Install();

// Tray flag k (0 to 6) of the carbon-copy group.
int CarbonCopy_TrayFlag(const OemCarbonCopyTBL &table, int k);
void CarbonCopy_SetTrayFlag(OemCarbonCopyTBL &table, int k, bool on);
