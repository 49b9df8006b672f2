// The dialogs of overlays stored in the device: the device overlay file
// list (template 3141), a sortable table of the 100 overlay numbers.
#pragma once
#include <windows.h>

#include <cstddef>

constexpr int kDevOvlDevFileDialogId = 3141;

INT_PTR CALLBACK DevOvlDevFileDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The overlay number shown in a row of the file list: the decimal digits of
// its first column, other characters skipped (0 for none).
int DevOvl_GetRowNumber(HWND list, int row);

// How the file list allocates its table of opening positions (400 bytes,
// zeroed, from GlobalAlloc); null ends the dialog with Cancel.  Null
// restores the default.
using DevOvlPositionAllocator = void *(*)(size_t bytes);
void DevOvlDevFile_SetPositionAllocator(DevOvlPositionAllocator allocate);

// Fills the device overlay dialogs' launcher slots.
void DeviceOverlayPopups_Install();
