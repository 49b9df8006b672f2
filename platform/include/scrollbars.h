// Showing and hiding the scroll bars of a window.
#pragma once
#include "winuser.h"

extern "C" {

// Shows or hides the window's horizontal (SB_HORZ), vertical (SB_VERT) or
// both (SB_BOTH) scroll bars through its WS_HSCROLL and WS_VSCROLL style;
// FALSE for another bar or a window that does not exist.
BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);

}  // extern "C"
