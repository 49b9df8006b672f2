/*
 * Paints the parts of owner-drawn rows and builds the image list of check states. A row is painted
 * back to front: background by state, then mark and text, with the focus rectangle last. The
 * background colour and the text colour are chosen separately but must agree on what a selected or
 * disabled row looks like, or the text becomes unreadable. The image list is cut from two bitmaps,
 * pictures and masks, each holding three strips stacked from top to bottom.
 */
#include "dialog_helpers/owner_draw.h"

#include <vector>

#include "text_blocks/text_block.h"

BitmapSize Bmp_GetSize(HBITMAP bitmap) {
  BITMAP info{};
  // A handle of another kind fills a different size or nothing, so the size answered tells a
  // bitmap apart.
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

int Dlg_ItemBackgroundColour(const DRAWITEMSTRUCT *item) {
  const bool selected = item->itemState & ODS_SELECTED;
  const bool disabled = item->itemState & ODS_DISABLED;
  // A list box shows its selection the same whether it is enabled or not,
  // so a disabled list still says which row is chosen.
  if (item->CtlType == ODT_LISTBOX) return selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  if (selected) return disabled ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT;
  return disabled ? COLOR_BTNFACE : COLOR_WINDOW;
}

void Dlg_FillItemBackground(const DRAWITEMSTRUCT *item, int inflation) {
  RECT r = item->rcItem;
  // Works on a copy, so the item's own rectangle stays as it was. A negative inflation shrinks the
  // area.
  InflateRect(&r, inflation, inflation);
  HBRUSH brush = CreateSolidBrush(GetSysColor(Dlg_ItemBackgroundColour(item)));
  FillRect(item->hDC, &r, brush);
  // The brush is made anew on each call and would leak a GDI handle per painted row if kept.
  DeleteObject(brush);
}

// Drawing is an XOR, so a second call with the same rectangle and inflation erases the first.
void Dlg_DrawFocusRect(const DRAWITEMSTRUCT *item, int inflation) {
  RECT r = item->rcItem;
  InflateRect(&r, inflation, inflation);
  DrawFocusRect(item->hDC, &r);
}

namespace {
// Strip `index` of three stacked from the top of `source`, as a bitmap of
// the same format; null when the bitmap can't be read.
HBITMAP CutStrip(HBITMAP source, int index) {
  BITMAP info{};
  // Fewer than three rows would make strips of height zero.
  if (GetObjectW(source, sizeof info, &info) != static_cast<int>(sizeof info) || info.bmHeight < 3) return nullptr;
  const int height = info.bmHeight / 3;
  // GetBitmapBits and CreateBitmap share this row length, padding included, so whole rows can be
  // passed on. In a bitmap 45 rows high each strip has 15, and strip 2 starts at row 30.
  const size_t rowBytes = static_cast<size_t>(info.bmWidthBytes);
  std::vector<BYTE> bits(rowBytes * static_cast<size_t>(info.bmHeight) * info.bmPlanes);
  if (GetBitmapBits(source, static_cast<LONG>(bits.size()), bits.data()) <= 0) return nullptr;
  return CreateBitmap(info.bmWidth, height, info.bmPlanes, info.bmBitsPixel,
                      bits.data() + rowBytes * static_cast<size_t>(height) * static_cast<size_t>(index));
}
}  // namespace

// The caller owns the list and must destroy it. If a bitmap fails to load, the list comes back
// without images.
HIMAGELIST ImageList_CreateCheckStatesFrom(HMODULE images) {
  HIMAGELIST list = ImageList_Create(15, 15, ILC_MASK, 3, 0);
  HBITMAP pictures = images ? LoadBitmapW(images, MAKEINTRESOURCEW(10034)) : nullptr;
  HBITMAP masks = images ? LoadBitmapW(images, MAKEINTRESOURCEW(10035)) : nullptr;
  if (list && pictures && masks) {
    for (int i = 0; i < 3; ++i) {
      HBITMAP picture = CutStrip(pictures, i), mask = CutStrip(masks, i);
      // The list copies both bitmaps, so the strips can be deleted straight away.
      if (picture && mask) ImageList_Add(list, picture, mask);
      if (picture) DeleteObject(picture);
      if (mask) DeleteObject(mask);
    }
  }
  if (pictures) DeleteObject(pictures);
  if (masks) DeleteObject(masks);
  return list;
}

HIMAGELIST ImageList_CreateCheckStates() { return ImageList_CreateCheckStatesFrom(Module_GetImageResModule()); }

void Dlg_DrawMarkedRow(const DRAWITEMSTRUCT *item, const WCHAR *text, bool grey, bool markRoom,
                       void (*mark)(HDC, int, int, const void *), const void *data) {
  if (!item) return;
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    constexpr int kMark = 16;
    Dlg_FillItemBackground(item, 0);
    // The selected row of a list box stands on the highlight colour even in
    // a disabled list: its text takes the highlight text colour to stay
    // readable there.
    const bool listSelection = item->CtlType == ODT_LISTBOX && (item->itemState & ODS_SELECTED);
    // `grey` wins over everything, then the disabled state, except on the selected row of a list
    // box, then the selection.
    const int colour = grey || ((item->itemState & ODS_DISABLED) && !listSelection) ? COLOR_GRAYTEXT
                       : (item->itemState & ODS_SELECTED)                             ? COLOR_HIGHLIGHTTEXT
                                                                                      : COLOR_WINDOWTEXT;
    const COLORREF oldColour = SetTextColor(item->hDC, GetSysColor(colour));
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    // The low word is the system font's average character width: with 8, half is 4. For a row
    // starting at 0 the mark then stands at 4 and the text at 4 + 16 + 4 = 24, or at 4 when there
    // is neither mark nor room for one.
    const int half = LOWORD(GetDialogBaseUnits()) / 2;
    const RECT &r = item->rcItem;
    int x = r.left + half;
    if (mark) mark(item->hDC, x, r.top + (r.bottom - r.top - kMark) / 2, data);
    if (mark || markRoom) x += kMark + half;
    RECT area{x, r.top, r.right, r.bottom};
    // DT_NOPREFIX shows an "&" in the text as it is instead of underlining the next letter.
    if (text) DrawTextW(item->hDC, text, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The device context belongs to the control, so its mode and colour are put back.
    SetBkMode(item->hDC, oldMode);
    SetTextColor(item->hDC, oldColour);
  }
  // Only a pure focus change toggles the rectangle; an action combined with a redraw does not.
  if (item->itemAction == ODA_FOCUS) Dlg_DrawFocusRect(item, 0);
}
