// The information icons beside the controls the constraint engine has a
// remark about (a balloon that shows the remark as a tooltip), the tooltip
// windows and tools of the pages, and the tooltips of the sheet's tabs.
#pragma once
#include <cstddef>

#include "windows.h"

#include "builtin_tables/builtin_tables.h"
#include "qmd/qmd_file.h"

// The tooltip window a record's icon uses; null when none.
HWND StopIcon_GetTooltip(const HintRecord *record);
void StopIcon_SetTooltip(HintRecord *record, HWND tooltip);

// Where a control of the dialog stands in its client coordinates; for an
// icon, the place it is shown at, also while it is folded away.
RECT Dlg_ItemPlace(HWND dialog, int controlId);
// Moves a control of the dialog down by `dy` pixels (up when negative); an
// icon's stored place moves with it.
void Dlg_MoveItemBy(HWND dialog, int controlId, int dy);
// Records where each icon of the table that the dialog has sits (its
// window rectangle in the dialog's client coordinates).
void StopIcon_StoreRects(HWND dialog, HintRecord *table);
// The dialog's tooltip window for the constraint engine, after giving the
// icons of the dialog their tooltip window.  Every call answers the same
// one window of the dialog, so refreshing a page never adds windows.
HWND StopIcon_CreateToolWnd(HWND dialog);
void StopIcon_RecreateTooltips(HWND dialog);
HWND StopIcon_RecreateTooltip(HWND dialog, int controlId, HintRecord *table);
// Forgets every record's tooltip window (the windows belong to their
// dialogs); run when the model is released.
void StopIcon_DestroyTooltips(HintRecord *table);
// Moves the icon of `controlId` to its place and paints it while its record
// is shown, else collapses it to 0 x 0 and disables it.
void StopIcon_Draw(HWND dialog, int controlId, const DRAWITEMSTRUCT *item, HintRecord *table);
// The same for an icon without a record.
void StopIcon_DrawAt(HWND dialog, int controlId, const DRAWITEMSTRUCT *item, const RECT *place, int show,
                     WORD imageId, WORD maskId);
// Paints the record's bitmap pair into the icon control with the control's
// client size.
void StopIcon_Blit(const HintRecord *record, const DRAWITEMSTRUCT *item);
// Paints the balloon pair (bitmaps 202/203) that marks a tooltip explaining
// what an older device interface cannot do, with the control's client size.
void StopIcon_BlitBalloon(const DRAWITEMSTRUCT *item);
// 1 when the table has no record for the control or it is not shown.
int StopIcon_IsHidden(int controlId);

int Dlg_HasItem(HWND dialog, int controlId);
void Dlg_GetItemClientRect(HWND dialog, int controlId, RECT *out);

// ---- Tooltips.
HWND Tip_CreateWindow(HWND owner);
void Tip_AddControlTool(HWND dialog, HWND tooltip, WCHAR *text, HintRecord *table, int index);
void Tip_AddRectTool(HWND window, HWND tooltip, WCHAR *text, const RECT *rect);
// A tool over the control with text `n` of the model's tooltip texts
// (n = -1 adds nothing).
void Tip_AddTextTool(HWND control, HWND tooltip, int n);
// The tooltip of one cell of the setting-icon panel (control 1123): the
// cell's texts joined by lines; the two watermark texts name the sheet's
// watermark.
void Tip_AddViewTips(HWND dialog, HWND tooltip, const RECT *cell, const int *entries, int count);

// ---- Tab tooltips.
// Reads the tab captions and tips of the model data into the model's table.
void TabTip_LoadTexts(QmdFile *file);
// WM_INITDIALOG of a page: the sheet's tab control gets its tooltips once.
void PageHook_TabTooltips(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void TabTip_AddTools(HWND tabControl);
const WCHAR *TabTip_FindText(HWND tabControl, int index);

// Where My Tab shows a control of a hosted page (x, y, width, height and its
// vertical scroll offset); 0 while My Tab keeps no place for it.
struct MyTabItemPlace {
  RECT place;
  int scrollY;
};
int MyTab_GetItemPlace(HWND dialog, int controlId, MyTabItemPlace *out);
// My Tab's answer for the places of its hosted controls; null answers 0.
void StopIcons_SetMyTabPlaceHook(int (*hook)(HWND dialog, int controlId, MyTabItemPlace *out));
