// The Stamp/Composition page of the document sheet: watermark, overlay
// forms (host forms, device overlays or a switch between them), copy
// protection, date/time and page-number stamps, the device's header/footer
// and numbering.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocWOProc.
INT_PTR Prc_DocWOProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Applies the page's enable rules to the page (or to My Tab's copies of its
// controls).
void WO_RefreshControlStates(HWND page, const PageContext *context);
void WO_UpdateControlStates(HWND page, const PageContext *context);

// Mode 2 only: a stored "create in the shared folder" choice that the
// printer cannot serve becomes "create on the host".  1 when it changed.
int WO_NormalizeOverlaySwitch(const PageContext *context);
// 1 when the page may be left: printing with a host form needs a form.
int WO_CheckOverlayBeforeLeave(const PageContext *context);

// The sheet's watermark lists (public, private and the display order), read
// once per sheet; released with the page.
void WO_LoadSheetWatermarks(const PageContext *context);
void WO_ReleaseSheetWatermarks(const PageContext *context);

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *WO_HelpPairs();
