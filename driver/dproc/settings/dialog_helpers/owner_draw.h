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
// One whole masked picture of the image module, centred across the item and
// at its top; nothing when either bitmap fails to load.
void Dlg_DrawBitmapItem(HWND dialog, const DRAWITEMSTRUCT *item, int imageId, int maskId);
// A row of an owner-drawn list with a 16 x 16 mark before its text: the
// background and text colour of its state (grey when disabled or `grey`),
// the mark drawn by `mark` at half a dialog unit from the left (none when
// null; the text keeps the mark's room when `markRoom`), then `text`, one
// line, vertically centred; the focus rectangle on a focus change.
void Dlg_DrawMarkedRow(const DRAWITEMSTRUCT *item, const WCHAR *text, bool grey, bool markRoom,
                       void (*mark)(HDC dc, int x, int y, const void *data), const void *data);
// A masked list of three 15 x 15 images: no mark, empty box, ticked box, cut
// from the image module's bitmaps 10034 (images) and 10035 (masks).  Empty
// when the bitmaps are missing.
HIMAGELIST ImageList_CreateCheckStates();
HIMAGELIST ImageList_CreateCheckStatesFrom(HMODULE images);
