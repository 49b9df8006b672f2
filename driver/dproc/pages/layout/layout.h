// The Layout page of the document sheet: pages per sheet and posters,
// combination, chapters, one- and two-sided printing and booklets, binding
// edge and margin, image shifts; and the option lists of its four picture
// combos.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocPaper2Proc.
INT_PTR Prc_DocPaper2Proc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

void Layout_UpdateEnables(HWND page, const PageContext *context);
// The same for the Layout controls My Tab hosts, after they changed there.
void Layout_UpdateControlStatesForMyTab(HWND window, const PageContext *context);
int Layout_OnSetActive(HWND page, const PageContext *context);
// 1 when a reader refused and the page must stay.
int Layout_OnKillActive(HWND page, const PageContext *context);

// 1 when the job is a booklet that the driver itself lays out.
bool Layout_IsDriverBooklet(const OEMDEV *oem);

// ---- The option lists of the combos and their item pictures.
void Layout_FillNupCombo(HWND page, const PageContext *context);
void Layout_FillCombinationCombo(HWND page, const PageContext *context);
void Layout_FillDuplexCombo(HWND page, const PageContext *context);
void Layout_FillBindingEdgeCombo(HWND page, const PageContext *context);
// Selects nBinding, taking the selected or the first offered edge when the
// stored one is not offered.
void Layout_SelectBindingEdge(HWND page, const PageContext *context);
BOOL Layout_OnMeasureItem(MEASUREITEMSTRUCT *item);
void Layout_DrawNupItem(const DRAWITEMSTRUCT *item, const PageContext *context);
void Layout_DrawCombinationItem(const DRAWITEMSTRUCT *item, const PageContext *context);
void Layout_DrawDuplexItem(const DRAWITEMSTRUCT *item, const PageContext *context);
void Layout_DrawBindingEdgeItem(const DRAWITEMSTRUCT *item, const PageContext *context);

// The cell of the pages-per-sheet strip for a value (posters: the alternate
// cells while a poster option is forbidden).
int Layout_NupCell(int value, bool portrait, bool alternatePoster);
// The cell of the binding-edge strip for a binding value (automatic binding
// already resolved) and the effective orientation.
int Layout_BindingCell(int value, int orientation);

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Layout_HelpPairs();
