// The rows of the device overlay lists: their cells' texts, how they are
// drawn and how high they are.
#include "device_overlays/list_rows.h"

#include <commctrl.h>

#include "device_overlays/device_overlay_popups.h"

int DevOvl_GetCell(HWND list, int row, int column, WCHAR *out, int capacity) {
  out[0] = 0;
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = out;
  item.cchTextMax = capacity;
  return static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
}

void DevOvl_DrawRowCells(HWND list, const DRAWITEMSTRUCT *d, int columns, COLORREF text, HBRUSH cellBrush) {
  const int oldMode = SetBkMode(d->hDC, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(d->hDC, text);
  for (int c = 0; c < columns; ++c) {
    // LVM_GETSUBITEMRECT takes its input in the rectangle itself: the kind of bounds in left, the
    // column in top.
    RECT cell{LVIR_BOUNDS, c, 0, 0};
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, d->itemID, reinterpret_cast<LPARAM>(&cell))) continue;
    // The bounds of column 0 span the whole row, so only the later columns are filled.
    if (c > 0 && cellBrush) FillRect(d->hDC, &cell, cellBrush);
    WCHAR cellText[129];
    DevOvl_GetCell(list, static_cast<int>(d->itemID), c, cellText, 129);
    RECT t = cell;
    t.left += c == 0 ? 1 : 3;
    t.top += 2;
    DrawTextW(d->hDC, cellText, -1, &t, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  SetTextColor(d->hDC, oldColor);
  SetBkMode(d->hDC, oldMode);
}

// 30 gives 24 and 23 gives 17; 22 and below give 16, so no row is lower than 16.
UINT DevOvl_ListRowHeight(UINT proposed) { return proposed > 22 ? proposed - 6 : 16; }

int DevOvl_GetRowNumber(HWND list, int row) {
  WCHAR text[261];
  DevOvl_GetCell(list, row, 0, text, 261);
  int number = 0;
  for (int i = 0; i < 260 && text[i]; ++i) {
    // Characters other than digits are skipped and do not end the number: "No. 012" gives 12, and
    // a text without digits gives 0.
    if (text[i] < u'0' || text[i] > u'9') continue;
    if (number > 100000) return number;  // no overlay number has this many digits
    number = number * 10 + (text[i] - u'0');
  }
  return number;
}
