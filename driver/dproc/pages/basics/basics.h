// The Basics page of the document sheet: orientation, paper sizes, zoom,
// paper tray and type, copies, collation, offset and the paper options.
#pragma once
#include "windows.h"

#include "basics/basics_states.h"
#include "basics/output_method.h"
#include "basics/page_details.h"
#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocPaper1Proc.
INT_PTR Prc_DocPaper1Proc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Refills every combo and shows every setting (also after the paper popups).
int Basics_OnSetActive(HWND page, const PageContext *context);
// Reads every control back; 1 when a read refused and the page must stay.
int Basics_OnKillActive(HWND page, const PageContext *context);
