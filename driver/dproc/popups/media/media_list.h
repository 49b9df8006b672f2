// The read-only table of the printer's input trays (list view 1844): one row
// per tray with the paper size, orientation, media type, weight, colour and
// pre-punched holes the device reported for it.  The paper setting dialogs
// build it; they also ask which media attributes the model shows.
#pragma once
#include <windows.h>

#include "sheet/sheet.h"

// Nonzero when the model shows the column of `keyword` ("MediaTypeList_Tray",
// "MediaTypeList_Size", ... "MediaTypeList_Hole").
int MediaList_ColumnIndex(const char *keyword);
// 1 when the media attribute of the column keyword takes part in the paper
// settings of this model.
int MediaList_IsAttributeUsed(const char *keyword);

// One column of the table: its keyword and built-in header text.
struct MediaListColumn {
  const char *keyword;
  const WCHAR *title;
};
// The columns in table order, ended by a null keyword.
const MediaListColumn *MediaList_Columns();

// Builds the shown columns (each as wide as its header text plus margins),
// removes all rows and sets up the icons.
void MediaList_InitColumns(HWND window, int controlId, BOOL columns);
// Fills one row per tray from the model's tray list and the sheet's device
// options (whose tray keys and values it rewrites in model order); answers
// the number of columns each row filled, 0 without rows.
int MediaList_FillRows(HWND window, const PageContext *page, int controlId);
// WM_DRAWITEM of the list: rows on the button face when `grey` is set.
void MediaList_DrawItem(HWND window, const DRAWITEMSTRUCT *item, int columns, int controlId, BOOL focus, BOOL grey);

// Sets the text of one cell of a list view row.
void MediaList_SetCell(HWND list, int row, int column, const WCHAR *text);
// Fills a row from one pixel inside its left edge to one pixel inside the
// list's right edge; answers the brush (the caller deletes it) and the
// filled bounds.
HBRUSH MediaList_FillRowBounds(HWND list, const DRAWITEMSTRUCT *item, COLORREF back, RECT *bounds);
