// Painting of owner-drawn list and combo items, and the shared image list of
// check states.
#pragma once
#include "windows.h"
#include "commctrl.h"

struct BitmapSize {
  int width;
  int height;
};
// (0, 0) when the handle is no bitmap.
BitmapSize Bmp_GetSize(HBITMAP bitmap);
// The system colour an item's background is filled with: selected items in
// the highlight colour (a disabled combo's in the inactive caption colour),
// others in the window colour (a disabled combo's in the button face).
// List boxes ignore their disabled state.
int Dlg_ItemBackgroundColour(const DRAWITEMSTRUCT *item);
void Dlg_FillItemBackground(const DRAWITEMSTRUCT *item, int inflation);
void Dlg_DrawFocusRect(const DRAWITEMSTRUCT *item, int inflation);
// A masked list of three 15 x 15 images: no mark, empty box, ticked box, cut
// from the image module's bitmaps 10034 (images) and 10035 (masks).  Empty
// when the bitmaps are missing.
HIMAGELIST ImageList_CreateCheckStates();
HIMAGELIST ImageList_CreateCheckStatesFrom(HMODULE images);
