// Watermark Setting (template 111): the printer's public watermarks and the
// user's private ones in the user's order, each editable field by field
// with a live preview.  The dialog edits the sheet's WmkInfo in place and a
// working copy of the lists in its list box; OK gives the lists back to the
// sheet's work area, Cancel restores the private section.
#pragma once
#include <windows.h>

#include "records/oemdev.h"
#include "sheet/sheet.h"

constexpr int kWatermarkDialogId = 111;

INT_PTR CALLBACK WatermarkSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the Watermark Setting launcher's slot.
void WatermarkDlg_Install();

// Whether the user may edit the printer's public watermarks: administrator
// access to the printer, and not a document sheet of a connection.  Tests
// stand a fixed answer in (null restores the printer's own).
typedef int (*WatermarkAdminFn)(const PageContext *page);
void WatermarkDlg_SetAdminCheck(WatermarkAdminFn check);
int WatermarkDlg_CanAdminister(const PageContext *page);

// Colour or density controls: density on models whose "WatermarkColor" is
// "TypeMono".
bool WMark_IsColorUi();

// The size the text must shrink to so that it can be laid out at `dpi`
// (the record's own size when it fits); never below 7 points, where the
// text counts as fitted.
int WatermarkDlg_FitSize(HDC screen, const WatermarkRecord &wmk, const OEMDEV &settings, int dpi);
