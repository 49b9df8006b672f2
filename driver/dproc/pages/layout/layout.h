// The Layout page of the document sheet: pages per sheet and posters,
// combination, chapters, one- and two-sided printing and booklets, binding
// edge and margin, image shifts; and the option lists of its four picture
// combos.
#pragma once
#include "windows.h"

#include "layout/layout_lists.h"
#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocPaper2Proc.
INT_PTR Prc_DocPaper2Proc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

void Layout_UpdateEnables(HWND page, const PageContext *context);
// The same for the Layout controls My Tab hosts, after they changed there.
void Layout_UpdateControlStatesForMyTab(HWND window, const PageContext *context);
int Layout_OnSetActive(HWND page, const PageContext *context);
// 1 when a reader refused and the page must stay.
int Layout_OnKillActive(HWND page, const PageContext *context);

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Layout_HelpPairs();
