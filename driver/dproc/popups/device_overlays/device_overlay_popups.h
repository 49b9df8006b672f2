// The dialogs of overlays stored in the device: the device overlay file
// list (template 3141), a sortable table of the 100 overlay numbers, and the
// device overlay settings (template 3108).
#pragma once
#include <windows.h>

#include <cstddef>

constexpr int kDevOvlDevFileDialogId = 3141;

INT_PTR CALLBACK DevOvlDevFileDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The device overlay settings (template 3108) over the sheet's private
// settings; ends with IDOK or IDCANCEL (the settings put back).
INT_PTR CALLBACK DevOverlayInfoDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The overlay number shown in a row of the file list: the decimal digits of
// its first column, other characters skipped (0 for none).
int DevOvl_GetRowNumber(HWND list, int row);

// The texts of a row of the device overlay lists, each clipped to its cell
// (the first at 1 pixel, the others at 3 pixels from the cell's left edge, 2
// below its top), transparent; cells after the first filled with
// `cellBrush` first when one is given.
void DevOvl_DrawRowCells(HWND list, const DRAWITEMSTRUCT *d, int columns, COLORREF text, HBRUSH cellBrush);
// The height of those lists' rows for a proposed height.
UINT DevOvl_ListRowHeight(UINT proposed);

// How the file list allocates its table of opening positions (400 bytes,
// zeroed, from GlobalAlloc); null ends the dialog with Cancel.  Null
// restores the default.
using DevOvlPositionAllocator = void *(*)(size_t bytes);
void DevOvlDevFile_SetPositionAllocator(DevOvlPositionAllocator allocate);

// Fills the device overlay dialogs' launcher slots.
void DeviceOverlayPopups_Install();
