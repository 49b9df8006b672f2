// The option lists of the Layout page's four picture combos and their item
// pictures.
#pragma once
#include "windows.h"

#include "devmode_rules/layout_rules.h"
#include "sheet/sheet.h"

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
