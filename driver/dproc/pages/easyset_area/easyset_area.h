// The EasySet area every document page carries: the owner-drawn combo 1132
// listing the sheet's favourites, Save (1133) and Edit (1134).  Choosing an
// entry applies it to the whole sheet; a change on any page shows the
// untitled item.  The area keeps one favourite list per sheet, loaded by the
// first page that opens and freed when the last page of the sheet closes.
#pragma once
#include <windows.h>

#include "easyset/easyset_apply.h"
#include "sheet/sheet.h"

enum : int {
  kEasySetCombo = 1132,
  kEasySetSave = 1133,
  kEasySetEdit = 1134,
};

// The pages pass every message here before their own handling.
INT_PTR EasySet_ComboProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

void EasySetArea_FillCombo(HWND page, const PageContext* context);
void EasySetArea_ShowSelection(HWND page, const PageContext* context);
void EasySetArea_UpdateButtons(HWND page, const PageContext* context);
// Writes the list's selected entry into the settings' favourite mark; 0 (or
// 3 with none selected) when it was there already, else PSM_CHANGED's answer.
LRESULT EasySet_StoreSelection(HWND page, EasySetList* list, OEMDEV* settings);
// Hosts other than the driver's own sheet: their option items follow the
// private settings.
void EasySet_SyncHostItems(HWND page, const PageContext* context);


// The automatic device acquisition after an entry was applied (header and
// footer, overlays); null until device communication offers it, which is a
// printer that acquires nothing.
using EasySetAcquireHook = void (*)(HWND page, const PageContext* context);
void EasySetArea_SetAcquireHook(EasySetAcquireHook hook);

// A 16-pixel icon of a strip of the image module (480 the EasySet icons,
// 482 the personal mark) at (left, top).
void EasySet_DrawStripIcon(HDC dc, int bitmapId, int index, int left, int top);

// An item of a list of favourites (the pages' combo, the Edit Easy Set
// list): the owner icon (shared or the user's own), the favourite's icon
// when it shows one and its name; without a favourite the item's own text.
void EasySet_DrawPageComboItem(const DRAWITEMSTRUCT* item, const EasySetRecord* entry);

// Installs the area into the pages' hook chain and the "modified" display.
void EasySetArea_Install();
