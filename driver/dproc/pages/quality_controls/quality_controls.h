// The controls the Quality page shares with the painting of the Quality and
// Initialize pages: the "Color Matching" list (its rows and the choice it
// stores), the page's help topic and its logo panel.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// WM_DRAWITEM of list 1028: one colour-setting entry, its system icon (when
// the entry shows one) and its text.
void QualityList_DrawItem(HWND page, const DRAWITEMSTRUCT *item);
// Stores the list's choice in the private settings: 1 when stored or when
// the page has no list, 0 when nothing is selected.
int QualityPage_StoreColorMatch(HWND page, const PageContext *context);
// PSN_HELP of the Quality page; always 0.
int QualityPage_ShowHelp(HWND page, const PageContext *context, const NMHDR *header);
// WM_PAINT of the Quality and Initialize pages, between BeginPaint and
// EndPaint: the device module's logo of the Quality kind.
void Page_DrawLogoQuality(HWND page, const PAINTSTRUCT *paint);
// WM_PAINT of the Quality and Initialize pages: the logo above, between
// BeginPaint and EndPaint.  Always 1.
int Page_OnPaintLogoQuality(HWND page, WPARAM wParam, LPARAM lParam);
