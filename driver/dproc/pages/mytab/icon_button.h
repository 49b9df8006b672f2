// Push buttons of My Tab drawn with an icon before their text (the page's
// Edit button and the edit dialog's arrows), through custom draw.
#pragma once
#include "commctrl.h"
#include "windows.h"

// Draws the button of a custom-draw record: icon `iconId` of the dialog
// module at (x, y) at its own size (y -1: centred vertically), the button's
// text centred on one line right of it, and a focus rectangle 3 pixels
// inside when the button has the focus.
void MyTab_DrawIconButton(const NMCUSTOMDRAW *draw, int x, int y, int iconId);

// A dialog's answer to NM_CUSTOMDRAW for the buttons of `icons` (pairs of
// control id and icon id, ended by 0): the button drawn with its icon at its
// left edge + 5, DWLP_MSGRESULT CDRF_SKIPDEFAULT, true.  False for anything
// else.
bool MyTab_CustomDrawIconButtons(HWND dialog, const NMHDR *nm, const int *icons);
