// What the Version dialog (and the Version page, which the sheet lists only
// when the model turns the Other page off) shows: the driver name, the product with the driver version, the
// version block of core, sub-version and model database, and the model's
// three notice texts under the device module's logo.
#pragma once
#include "windows.h"

#include "builtin_tables/builtin_tables.h"

// The versions of this build.
inline constexpr const WCHAR *kVersionCore = u"2.06.40-0.12";
inline constexpr const WCHAR *kVersionSub = u"1.0.0";

// The version block of a control-text table: a line "<label>\t: <value>" for
// each of "Version_Core", "Version_Sub" and "Version_QMD" the table carries
// (a later record of a key replaces an earlier one), joined by CR LF, at
// most `capacity` - 1 characters.  *tabStop receives the tab stop in dialog
// units that lines the values up after the longest label.
void Version_BuildBlock(const ControlTextRecord *table, WCHAR *out, size_t capacity, int *tabStop);
// Fills the texts of a Version page or dialog from `table` for `printer`.
void Version_FillTexts(HWND window, const ControlTextRecord *table, HANDLE printer);
// The page procedure behind the export Prc_DocVersionProc (template 106).
INT_PTR Prc_DocVersionProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// WM_PAINT of page and dialog: the logo above the driver name, the texts
// centred again.
void Version_OnPaint(HWND window);
