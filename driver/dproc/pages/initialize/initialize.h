// The Initialize page: user authentication, account track and e-mail
// notification switched on or off, and the four-digit access number.  No
// sheet of this driver lists it; a host that makes a page of template 161
// with this procedure gets it working.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocInitializeProc.
INT_PTR Prc_DocInitializeProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// An access number the device takes: empty, or four characters whose value
// is 2 to 9999.
int Initialize_IsValidAccessNumber(const char *text);
// Reads the access number edit into the settings; with `validating` (the
// page is being left) an invalid number is reported with the model's
// message.  1 when valid.
int Initialize_CheckAccessNumber(HWND page, const PageContext *context, bool validating);
void Initialize_UpdateEnables(HWND page, const PageContext *context);
