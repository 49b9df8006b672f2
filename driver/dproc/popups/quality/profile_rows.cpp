// Drawing one row of an owner-drawn report list view: the device icon and
// the texts of the first three columns, each within its cell, a text too
// long for it ending in an ellipsis.
#include <commctrl.h>

#include "quality/quality_popups.h"
#include "text_blocks/text_block.h"

namespace {

int ColumnWidth(HWND list, int column) {
  return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void DrawColumn(const DRAWITEMSTRUCT *item, int column) {
  if (!item || !item->hwndItem || !item->hDC) return;
  HWND list = item->hwndItem;
  int left = item->rcItem.left, right = left;
  switch (column) {
    case 0:
      left += 16;
      right += ColumnWidth(list, 0);
      break;
    case 1:
      left += ColumnWidth(list, 0);
      right = left + ColumnWidth(list, 1);
      break;
    default:
      left += ColumnWidth(list, 0) + ColumnWidth(list, 1);
      right = left + ColumnWidth(list, 2);
      break;
  }
  RECT cell{left, item->rcItem.top, right, item->rcItem.bottom};
  WCHAR text[260] = {};
  LVITEMW lv{};
  lv.iSubItem = column;
  lv.pszText = text;
  lv.cchTextMax = 260;
  SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&lv));
  text[259] = 0;
  int colour = COLOR_GRAYTEXT;
  if (IsWindowEnabled(list)) colour = (item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  // The list's own font, the one its column widths are measured in.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(item->hDC, font) : nullptr;
  const COLORREF oldColour = SetTextColor(item->hDC, GetSysColor(colour));
  const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
  // A text wider than its cell ends in an ellipsis at the cell's edge.
  RECT room = cell;
  room.left += LOWORD(GetDialogBaseUnits()) / 4;
  room.right -= 2;
  if (room.right > room.left)
    DrawTextW(item->hDC, text, -1, &room, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(item->hDC, oldColour);
  SetBkMode(item->hDC, oldMode);
  if (oldFont) SelectObject(item->hDC, oldFont);
}

}  // namespace

void ProfPage_DrawItemIcon(HWND, const DRAWITEMSTRUCT *item) {
  if (!item || !item->hDC) return;
  HMODULE images = Module_GetImageResModule();
  HBITMAP image = LoadBitmapW(images, MAKEINTRESOURCEW(188));
  HBITMAP mask = LoadBitmapW(images, MAKEINTRESOURCEW(189));
  HDC memory = image && mask ? CreateCompatibleDC(item->hDC) : nullptr;
  if (memory) {
    const int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - 16) / 2;
    HGDIOBJ old = SelectObject(memory, mask);
    BitBlt(item->hDC, item->rcItem.left, top, 16, 16, memory, 0, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(item->hDC, item->rcItem.left, top, 16, 16, memory, 0, 0, SRCINVERT);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
}

void ProfPage_DrawNameColumn(HWND, const DRAWITEMSTRUCT *item) { DrawColumn(item, 0); }
void ProfPage_DrawSecondColumn(HWND, const DRAWITEMSTRUCT *item) { DrawColumn(item, 1); }
void ProfPage_DrawThirdColumn(HWND, const DRAWITEMSTRUCT *item) { DrawColumn(item, 2); }
