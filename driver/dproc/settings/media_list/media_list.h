// The read-only table of the printer's input trays (list view 1844): one row
// per tray with the paper size, orientation, media type, weight, colour and
// pre-punched holes the device reported for it.  The paper setting dialogs
// build it; they also ask which media attributes the model shows.
#pragma once
#include <windows.h>

#include "features/option_records.h"
#include "model_defaults/model_defaults.h"
#include "sheet/sheet.h"

// 1 when the media attribute of the column keyword takes part in the paper
// settings of this model: never size and orientation; weight, colour and
// pre-punched only where the model has them; then by the model's media list
// mode ("Dlg_MediaType" TYPE1 all, TYPE2 all but weight, TYPE3 none of
// weight, colour and pre-punched, any other mode none).
int MediaList_IsAttributeUsed(const char *keyword);
// Nonzero when the paper dialogs show the media attribute or column of
// `keyword`: the same rule.
int MediaList_ColumnIndex(const char *keyword);

// The columns in table order with the current model's headers (the
// built-in ones without a model), ended by a record with an empty keyword.
using MediaListColumn = ColumnTextRecord;
const MediaListColumn *MediaList_Columns();

// Builds the shown columns (each as wide as its header text plus margins,
// the last one taking the rest of the list's width), removes all rows and
// sets up the icons.  Filling the rows widens a column to its widest cell;
// columns that then do not fit together share the list's width by need.
void MediaList_InitColumns(HWND window, int controlId, BOOL columns);
// The list's small icons: portrait, landscape and the warning sign.  The
// list's previous icons are destroyed; all rows are removed.
void MediaList_InitImages(HWND window, int controlId);
// Destroys the list's icons; the host calls it when its window goes.
void MediaList_ReleaseImages(HWND window, int controlId);
// Fills one row per tray (the first ten besides the automatic tray) from the
// model's tray list and the sheet's device options, whose tray keys and
// values it rewrites in model order when the sheet may change; answers the
// number of columns each row filled, 0 without rows.  The host's DWLP_USER
// is the page context the rows are drawn with.
int MediaList_FillRows(HWND window, const PageContext *page, int controlId);
// The same with the media-type names taken from `types` (a list ended by an
// entry with an empty keyword) instead of the model's: a dialog that names
// custom media in its own copy of the list shows those names in the rows as
// well as in its combo.
int MediaList_FillRowsWithTypes(HWND window, const PageContext *page, int controlId, const MediaTypeListItem *types);
// The item parameter of a row: the index of its tray; -1 without the row.
LPARAM MediaList_GetItemParam(HWND window, int row, int subItem, int controlId);
// WM_DRAWITEM of the list: rows on the button face when `grey` is set.
void MediaList_DrawItem(HWND window, const DRAWITEMSTRUCT *item, int columns, int controlId, BOOL focus, BOOL grey);
// The row on `brush` with its cells, and one cell's icon (portrait or
// landscape in the orientation column, the warning sign in the tray
// column when `warning` is set).
void MediaList_DrawRow(HWND window, const DRAWITEMSTRUCT *item, int columns, HBRUSH brush, BOOL focus, int controlId);
void MediaList_DrawCell(HWND window, const DRAWITEMSTRUCT *item, int column, BOOL warning, int controlId);

// Widths of a report list's `columns` columns that show every title and
// cell whole where the list's width allows.  Column c wants want[c] pixels
// and needs its title with the header's margins and its widest cell with
// inset[c] pixels before the text and a few after; when the wanted widths
// do not fit the list's width, each column gets its need and a share of
// what is left by how much more it wanted.  With `fillLast` the last column
// takes the rest of the width.  Columns that need more than the list's
// width make it scroll sideways.
void MediaList_FitColumnWidths(HWND list, const int *want, const int *inset, int columns, BOOL fillLast);

// Sets the text of one cell of a list view row.
void MediaList_SetCell(HWND list, int row, int column, const WCHAR *text);
// Fills a row from one pixel inside its left edge to one pixel inside the
// list's right edge; answers the brush (the caller deletes it) and the
// filled bounds.
HBRUSH MediaList_FillRowBounds(HWND list, const DRAWITEMSTRUCT *item, COLORREF back, RECT *bounds);
// The same with a brush of the caller's.
void MediaList_FillRow(HWND list, const DRAWITEMSTRUCT *item, HBRUSH brush, RECT *bounds);
// Colours of a row of a list the user selects in: grey text on the button
// face when disabled, the highlight when selected, else the list's own
// background (the window colour without one) and the window text colour.
void MediaList_RowColors(HWND list, UINT itemState, COLORREF *back, COLORREF *text);
