// The WM_DRAWITEM answers the popups and pages share: one item of an
// owner-drawn option combo box, and a hint-icon button.
#pragma once
#include <cstddef>

#include <windows.h>

#include "builtin_tables/builtin_tables.h"
#include "dialog_helpers/option_painters.h"

// The option items of the popups, the colour pages and the property pages:
// each draws as Stamp_DrawOwnerItem.
void Popup_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item);
void ColorAdj_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item);
void ColorAdj_DrawComboItem(HWND window, const DRAWITEMSTRUCT *item);
void Page_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item);

// Places and paints the hint-icon button of the item's control from the
// current model's hint records; 1 when the dialog has that control.
int Popup_PlaceHintIcon(HWND dialog, const DRAWITEMSTRUCT *item);
// The hint icon of a popup's hint panel (control 1015); 0 for any other
// control.
int Popup_DrawHintIcon(HWND dialog, const DRAWITEMSTRUCT *item);

