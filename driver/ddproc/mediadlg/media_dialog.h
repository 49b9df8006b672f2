// The Media Type Setting dialogs of the printer sheet's Configure page: the
// paper loaded in each input tray (size, orientation, media type and, by
// model, basis weight, colour and punched holes), edited in the sheet's
// device options.  Three layouts, chosen by the model; one procedure each
// over shared routines.
#pragma once
#include "commctrl.h"
#include "windows.h"

// The launcher the Configure page's button reaches: opens the layout of the
// model's media-type dialog type over `page` and marks the page changed after
// OK.  Answers 0.
INT_PTR MediaTypeDlg_Launch(HWND page, LONG_PTR pageContext);

// The dialog procedures of the three layouts.
INT_PTR CALLBACK MediaTypeDlg155_Proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK MediaTypeDlg165_Proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK MediaTypeDlg166_Proc(HWND, UINT, WPARAM, LPARAM);
