// The WM_DRAWITEM answers the popups and pages share: one item of an
// owner-drawn option combo box, and a hint-icon button.
#pragma once
#include <cstddef>

#include <windows.h>

#include "builtin_tables/builtin_tables.h"

// The first fields every option entry that such a combo box carries as item
// data begins with: the head of the model's option records (built-in lists
// and capability options alike), then the display text.
#pragma pack(push, 1)
struct OptionEntryHead {
  DWORD dwSize;
  CHAR szKeyword[32];
  LONG nValue;
  DWORD dwMark;    // nonzero: draw the entry's icon before its text
  DWORD dwIcon;    // system icon id (its low word)
  WCHAR szDisplay[48];
};
#pragma pack(pop)
static_assert(offsetof(OptionEntryHead, dwMark) == 40 && offsetof(OptionEntryHead, dwIcon) == 44);
static_assert(offsetof(OptionEntryHead, szDisplay) == 48 && sizeof(OptionEntryHead) == 144);

// Draws one item: background, the entry's icon (when marked) and text, and
// the focus rectangle.  An empty combo box (item -1) gets only the focus
// rectangle; a focus-only redraw only toggles it.  The window is not used.
void Popup_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item);
void ColorAdj_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item);
void ColorAdj_DrawComboItem(HWND window, const DRAWITEMSTRUCT *item);

// Places and paints the hint-icon button of the item's control from the
// current model's hint records; 1 when the dialog has that control.
int Popup_PlaceHintIcon(HWND dialog, const DRAWITEMSTRUCT *item);

