// The rows of the device overlay lists (the file list and the overlay
// settings' list); the drawing and height of a row are declared with the
// dialogs in device_overlay_popups.h.
#pragma once
#include <windows.h>

// Reads the text of cell (`row`, `column`) of the list view into `out`
// (`capacity` characters, empty on failure); the length read.
int DevOvl_GetCell(HWND list, int row, int column, WCHAR *out, int capacity);
