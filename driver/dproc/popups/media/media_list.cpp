// The tray media table (list view 1844) as the paper setting dialogs use it.
#include "media/media_list.h"

#include <cstring>

#include <commctrl.h>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "media/tray_walk.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"

using media::DisplayOf;
using media::ForEachEntry;

namespace {

// Builds the columns of the tray media list view, fills its rows from the device options and
// paints them. MediaList_InitColumns inserts the columns, then MediaList_FillRows writes one row
// per physical tray and returns the column count, the kind of number MediaList_DrawItem takes as
// `columns`. Row n, physical tray n and TrayMedia[n] belong together throughout. The order of this
// table must match the order in which MediaList_FillRows writes its cells, and the null keyword
// ends it.
const MediaListColumn kColumns[] = {
    {"MediaTypeList_Tray", u"Tray"},     {"MediaTypeList_Size", u"Size"},     {"MediaTypeList_Orient", u"Orientation"},
    {"MediaTypeList_Type", u"Type"},     {"MediaTypeList_Weight", u"Weight"}, {"MediaTypeList_Color", u"Color"},
    {"MediaTypeList_Hole", u"Hole"},     {nullptr, nullptr}};

bool Is(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// mediaWork is an untyped pointer and must hold a MediaTypeLists when set; null means that no
// texts can be looked up.
const MediaTypeLists *Lists() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? static_cast<const MediaTypeLists *>(ctx->mediaWork) : nullptr;
}

// The text of the entry of `list` whose value is `value`, or null.
const WCHAR *TextOf(const MediaTypeListItem *list, LONG value) {
  // Entries vary in length, so each step advances by the entry's own `size` in bytes. A zero size
  // or an empty keyword ends the list; without the size test a zero would loop for ever.
  for (const MediaTypeListItem *m = list; m && m->size && m->keyword[0];
       m = reinterpret_cast<const MediaTypeListItem *>(reinterpret_cast<const BYTE *>(m) + m->size))
    if (m->value == value) return m->text;
  return nullptr;
}

// The tray's row text and its warning mark: the media-list tray table's
// entry of the tray's value (the last when several share it), else the
// tray's own display text.
const WCHAR *RowText(const CmnDevCap *cap, const DevCapInTray *tray, DWORD *mark) {
  const WCHAR *text = tray->szDisplay;
  *mark = tray->h.dwReserved;
  ForEachEntry(cap->pMediaTypeList_Tray, [&](const DevCapHeader *h) {
    if (h->nValue == tray->h.nValue) {
      // An entry with an empty text keeps the text found so far, yet its mark still replaces the
      // earlier one.
      if (DisplayOf(h)[0]) text = DisplayOf(h);
      *mark = h->dwReserved;
    }
    return true;
  });
  return text;
}

}  // namespace

const MediaListColumn *MediaList_Columns() { return kColumns; }

void MediaList_SetCell(HWND list, int row, int column, const WCHAR *text) {
  LVITEMW item{};
  item.iSubItem = column;
  // A null text, as TextOf returns for an unknown value, empties the cell.
  item.pszText = const_cast<WCHAR *>(text ? text : u"");
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// Returns the brush so that the caller can fill the cells with it too; the caller owns it and must
// delete it. `bounds` spans the client width rather than the columns: with a client 300 wide it
// ends at 299.
HBRUSH MediaList_FillRowBounds(HWND list, const DRAWITEMSTRUCT *item, COLORREF back, RECT *bounds) {
  HBRUSH brush = CreateSolidBrush(back);
  RECT client{};
  GetClientRect(list, &client);
  *bounds = item->rcItem;
  bounds->left += 1;
  bounds->right = client.right - 1;
  FillRect(item->hDC, bounds, brush);
  return brush;
}

// Tells whether a column is shown, not where it stands. Tray, size, orientation and type give 1 at
// all times, the three optional ones depend on the model, and a null or unknown keyword gives 0.
int MediaList_ColumnIndex(const char *keyword) {
  if (!keyword) return 0;
  const CmnDevCap *cap = Cap();
  if (Is(keyword, "MediaTypeList_Weight")) return CmnDevCap_UseMediaWeightColumn(cap);
  if (Is(keyword, "MediaTypeList_Color")) return CmnDevCap_UseMediaColorColumn(cap);
  if (Is(keyword, "MediaTypeList_Hole")) return CmnDevCap_UseMediaHoleColumn(cap);
  for (const MediaListColumn *c = kColumns; c->keyword; ++c)
    if (Is(keyword, c->keyword)) return 1;
  return 0;
}

// Size and orientation are never counted as used. Weight, color and hole first need their own
// capability, then the dialog mode decides: 1 allows all, 2 all but weight, 3 none of these three,
// and any other mode nothing. With mode 2 and both capabilities set, color gives 1 and weight 0.
int MediaList_IsAttributeUsed(const char *keyword) {
  const CmnDevCap *cap = Cap();
  if (!cap || !keyword || Is(keyword, "MediaTypeList_Size") || Is(keyword, "MediaTypeList_Orient")) return 0;
  const bool weight = Is(keyword, "MediaTypeList_Weight"), color = Is(keyword, "MediaTypeList_Color"),
             hole = Is(keyword, "MediaTypeList_Hole");
  if ((weight && !cap->bCapMediaWeight) || (color && !cap->bCapMediaColor) || (hole && !cap->bCapMediaPrePunched))
    return 0;
  switch (cap->nCapDlg_MediaType) {
    case 1: return 1;
    case 2: return weight ? 0 : 1;
    case 3: return weight || color || hole ? 0 : 1;
    default: return 0;
  }
}

// With `columns` FALSE only the rows are cleared. Existing columns are not removed first, so pass
// TRUE once per list or they are inserted twice.
void MediaList_InitColumns(HWND window, int controlId, BOOL columns) {
  HWND list = GetDlgItem(window, controlId);
  if (!list) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // Without HDS_BUTTONS the headings no longer behave like push buttons.
  if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
    SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~HDS_BUTTONS);
  if (columns) {
    int at = 0;
    for (const MediaListColumn *c = kColumns; c->keyword; ++c) {
      if (!MediaList_ColumnIndex(c->keyword)) continue;
      LVCOLUMNW col{};
      col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      col.fmt = LVCFMT_LEFT;
      col.pszText = const_cast<WCHAR *>(c->title);
      // The title's width plus 48 pixels: a title 40 wide gives a column of 88.
      col.cx = int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(c->title))) + 2 * 6 + 36;
      col.iSubItem = at;
      // `at` advances only for inserted columns, so hidden ones leave no gap: without weight,
      // color takes index 4.
      SendMessageW(list, LVM_INSERTCOLUMNW, at++, reinterpret_cast<LPARAM>(&col));
    }
  }
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

int MediaList_FillRows(HWND window, const PageContext *page, int controlId) {
  HWND list = GetDlgItem(window, controlId);
  const CmnDevCap *cap = Cap();
  const MediaTypeLists *lists = Lists();
  DevOption *options = Sheet_GetDeviceOptions(page);
  if (!list || !cap || !options) return 0;
  // Must be read before the rows are deleted, because that loses the scroll position. Top row 3
  // with 5 rows per page gives 7.
  const int lastVisible = int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0) + SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)) - 1;
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  int rows = 0;
  for (; rows < kDevTrayMediaSlots; ++rows) {
    // The rows end at the first missing tray or when the option slots run out.
    const DevCapInTray *tray = media::PhysicalTray(cap, rows);
    if (!tray) break;
    DevTrayMedia &record = options->TrayMedia[rows];
    // Only the keyword and value are renewed to name the row's tray; the media settings already in
    // the record stay and supply the cells below.
    std::memcpy(record.szKeyword, tray->h.szKeyword, sizeof record.szKeyword);
    record.nValue = tray->h.nValue;
    DWORD mark = 0;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = rows;
    // The mark is not used here; MediaList_DrawItem looks it up again when it paints.
    item.pszText = const_cast<WCHAR *>(RowText(cap, tray, &mark));
    item.lParam = rows;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // Without the text lists the row shows the tray name alone.
    if (!lists) continue;
    int column = 1;
    MediaList_SetCell(list, rows, column++, TextOf(lists->sizes, record.nMediaSize));
    MediaList_SetCell(list, rows, column++, TextOf(lists->orientations, record.nMediaOrient));
    MediaList_SetCell(list, rows, column++, TextOf(lists->types, record.nMediaType));
    // An optional cell takes an index only when its column is shown, by the same queries as in
    // MediaList_InitColumns. Changing one side alone would put texts under the wrong heading.
    if (CmnDevCap_UseMediaWeightColumn(cap)) MediaList_SetCell(list, rows, column++, TextOf(lists->weights, record.nMediaWeight));
    if (CmnDevCap_UseMediaColorColumn(cap)) MediaList_SetCell(list, rows, column++, TextOf(lists->colors, record.nMediaColor));
    if (CmnDevCap_UseMediaHoleColumn(cap)) MediaList_SetCell(list, rows, column++, TextOf(lists->prePunched, record.byMediaHole));
  }
  // Brings the earlier scroll position back, limited to the last row: 7 with only 5 rows becomes
  // row 4.
  if (lastVisible >= 0 && rows > 0) SendMessageW(list, LVM_ENSUREVISIBLE, lastVisible < rows ? lastVisible : rows - 1, FALSE);
  if (!rows) return 0;
  // Four fixed columns plus the optional ones shown, so weight and hole make 6. The 0 above means
  // that no row was filled.
  return 4 + (CmnDevCap_UseMediaWeightColumn(cap) ? 1 : 0) + (CmnDevCap_UseMediaColorColumn(cap) ? 1 : 0) +
         (CmnDevCap_UseMediaHoleColumn(cap) ? 1 : 0);
}

void MediaList_DrawItem(HWND window, const DRAWITEMSTRUCT *item, int columns, int controlId, BOOL focus, BOOL grey) {
  if (!item) return;
  HWND list = GetDlgItem(window, controlId);
  HDC dc = item->hDC;
  if (static_cast<int>(item->itemID) == -1) {
    DrawFocusRect(dc, &item->rcItem);
    return;
  }
  // Saves the text color and background mode changed below; each way out after this point must
  // reach RestoreDC.
  const int saved = SaveDC(dc);
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  COLORREF back = GetSysColor(COLOR_BTNFACE);
  if (!disabled && !grey) {
    const COLORREF own = COLORREF(SendMessageW(list, LVM_GETBKCOLOR, 0, 0));
    // CLR_NONE means that the list has no background color of its own, so the window color stands
    // in.
    back = own == CLR_NONE ? GetSysColor(COLOR_WINDOW) : own;
  }
  RECT bounds{};
  HBRUSH brush = MediaList_FillRowBounds(list, item, back, &bounds);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  const DevOption *options = nullptr;
  // The dialog must keep its PageContext in DWLP_USER. With null there, only the orientation icons
  // are left out.
  if (const PageContext *page = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(window, DWLP_USER)))
    options = Sheet_GetDeviceOptions(page);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // A quarter of the horizontal base unit is one dialog unit: 2 pixels for a base unit of 8.
  const int indent = LOWORD(GetDialogBaseUnits()) / 4;
  int left = item->rcItem.left;
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  for (int column = 0; column < columns; ++column) {
    const int width = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    RECT cell{left, item->rcItem.top, left + width, item->rcItem.bottom};
    left += width;
    if (width <= 0) continue;
    WCHAR text[256] = {};
    LVITEMW get{};
    get.iSubItem = column;
    get.pszText = text;
    // One less than the zeroed buffer, which leaves room for the terminator.
    get.cchTextMax = 255;
    SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&get));
    FillRect(dc, &cell, brush);
    RECT textRect = cell;
    // Tray and orientation cells give up 16 pixels to an icon even when none is drawn, so that the
    // texts in a column line up.
    if (column == 0 || column == 2) {
      int image = -1;
      const int row = int(item->itemID);
      if (column == 2 && options && row < kDevTrayMediaSlots) {
        const SHORT orient = options->TrayMedia[row].nMediaOrient;
        // Orientation 1 draws image 0 and 2 draws image 1; other values draw none.
        image = orient == 1 ? 0 : orient == 2 ? 1 : -1;
      }
      if (column == 0) {
        // Warning mark of the tray whose row text this is.
        const CmnDevCap *cap = Cap();
        for (int n = 0; cap && n < kDevTrayMediaSlots; ++n) {
          const DevCapInTray *tray = media::PhysicalTray(cap, n);
          if (!tray) break;
          DWORD mark = 0;
          // The tray is found by comparing texts, not by row number, so trays that share a row
          // text also share the warning icon if one of them is marked.
          if (lstrcmpW(RowText(cap, tray, &mark), text) == 0 && mark) image = 2;
        }
      }
      if (image >= 0 && images)
        ImageList_Draw(images, image, dc, cell.left, cell.top + (cell.bottom - cell.top - 16) / 2, ILD_TRANSPARENT);
      textRect.left += 16;
    }
    textRect.left += indent;
    const int y = cell.top + (cell.bottom - cell.top - tm.tmHeight) / 2;
    // Text wider than its cell is cut off at the cell's edge instead of running into the next
    // column.
    ExtTextOutW(dc, textRect.left, y, ETO_CLIPPED, &textRect, text, lstrlenW(text), nullptr);
  }
  if (focus && (item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &bounds);
  // The brush was only passed to FillRect and never selected into the device context, so it can be
  // deleted before the restore.
  DeleteObject(brush);
  RestoreDC(dc, saved);
}
