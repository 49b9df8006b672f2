// The tray list of the media type dialogs: one row per input tray of the
// model, painted as text.
#include <cstring>

#include "media_dialog.h"
#include "devcap/devcap.h"
#include "features/vocabulary.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"

namespace {

// Supplies the default routines for a tray list and gathers them in one table that MediaList_Hooks
// returns. InitColumns gives the list its single column; FillRows inserts the rows and writes each
// tray's identity into the device options as it goes. Every row carries its slot index as its
// parameter, which GetItemParam reads back. The two draw routines take their text from the list or
// from a combo entry and share PaintText.
void InitColumns(HWND list) {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 200;
  column.pszText = const_cast<LPWSTR>(u"Tray");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

// Slot i takes tray i's keyword and value, and the rest of the slot stays as it was. Old rows go
// first, so null options or capabilities leave an empty list.
void FillRows(HWND list, DevOption* options, const CmnDevCap* cap) {
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  if (!options || !cap || !cap->pInTray) return;
  const size_t n = Option_Count(reinterpret_cast<const OptionRecord*>(cap->pInTray));
  for (size_t i = 0; i < n && i < kDevTrayMediaSlots; ++i) {
    const DevCapInTray& tray = cap->pInTray[i];
    DevTrayMedia& record = options->TrayMedia[i];
    std::memcpy(record.szKeyword, tray.h.szKeyword, sizeof record.szKeyword);
    // A keyword that fills the whole field arrives without a terminator, so the last byte is
    // forced to zero.
    record.szKeyword[sizeof record.szKeyword - 1] = 0;
    record.nValue = tray.h.nValue;
    WCHAR name[33] = {};
    std::memcpy(name, tray.szDisplay, sizeof tray.szDisplay);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = name;
    item.lParam = static_cast<LPARAM>(i);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

LPARAM GetItemParam(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // A negative row, as a search with no match gives, yields -1, which cannot be a slot index.
  if (row < 0 || !SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return item.lParam;
}

void PaintText(const DRAWITEMSTRUCT* item, const WCHAR* text) {
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item->rcItem;
  r.left += 2;
  if (text) DrawTextW(item->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawItem(const DRAWITEMSTRUCT* item) {
  WCHAR text[64] = {};
  LVITEMW lv{};
  lv.iSubItem = 0;
  lv.pszText = text;
  lv.cchTextMax = 64;
  SendMessageW(item->hwndItem, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&lv));
  PaintText(item, text);
}

void DrawComboItem(const DRAWITEMSTRUCT* item) {
  // Windows sends item -1 for a combo box without a selection; only the background is painted
  // then.
  if (item->itemID == static_cast<UINT>(-1)) {
    PaintText(item, nullptr);
    return;
  }
  const auto* entry = reinterpret_cast<const MediaTypeListItem*>(item->itemData);
  WCHAR text[49] = {};
  if (entry) std::memcpy(text, entry->text, sizeof entry->text);
  PaintText(item, text);
}

const MediaListHooks kDefaults = {InitColumns, FillRows, GetItemParam, DrawItem, DrawComboItem};

}  // namespace

const MediaListHooks& MediaList_Hooks() { return kDefaults; }
