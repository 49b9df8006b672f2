// The My Tab page of the document sheet: the frame of the Basics page, a
// viewport over the child dialog that shows the arranged groups, its scroll
// bar, the Edit and Default buttons.
#pragma once
#include "windows.h"

// The page's dialog procedure (the export Prc_DocMyTabProc); lParam of
// WM_INITDIALOG is the sheet object.
INT_PTR Prc_DocMyTabProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
