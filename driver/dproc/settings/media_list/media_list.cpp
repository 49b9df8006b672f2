// The tray media table (list view 1844) as the paper setting dialogs use it.
#include "media_list/media_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "strformat.h"

#include <commctrl.h>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "media_list/tray_walk.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "text_blocks/text_block.h"

using media::DisplayOf;
using media::ForEachEntry;

namespace {

// These are resource numbers; MediaList_InitImages loads them in this order, which makes portrait
// image 0 and landscape image 1, the indexes MediaList_DrawCell picks.
constexpr int kIconPortrait = 473, kIconLandscape = 474;

// The columns without a model.
const MediaListColumn kBuiltinColumns[] = {
    {u"Tray", "MediaTypeList_Tray"},     {u"Size", "MediaTypeList_Size"},   {u"Orientation", "MediaTypeList_Orient"},
    {u"Type", "MediaTypeList_Type"},     {u"Weight", "MediaTypeList_Weight"}, {u"Color", "MediaTypeList_Color"},
    {u"Hole", "MediaTypeList_Hole"},     {u"", ""}};

bool Is(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// Null both without a current model and when the model has no capability data, so callers test one
// pointer for either case.
const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

const MediaTypeLists *Lists() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? static_cast<const MediaTypeLists *>(ctx->mediaWork) : nullptr;
}

// The text of the entry of `list` whose value is `value`, or null.
const WCHAR *TextOf(const MediaTypeListItem *list, LONG value) {
  // Entries differ in length, so each step adds the entry's own size. A zero size ends the walk,
  // as it would otherwise stay on the same entry forever. The first match wins, and the text
  // returned points into the list itself.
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
  // The walk goes on after a match, so a later entry of the same value replaces the mark. An entry
  // with an empty text still passes on its mark but leaves the text found so far.
  ForEachEntry(cap->pMediaTypeList_Tray, [&](const DevCapHeader *h) {
    if (h->nValue == tray->h.nValue) {
      if (DisplayOf(h)[0]) text = DisplayOf(h);
      *mark = h->dwReserved;
    }
    return true;
  });
  return text;
}

}  // namespace

// The built-in columns also serve when a model is current but has no column list of its own.
const MediaListColumn *MediaList_Columns() {
  if (ModelContext *ctx = Ctx_Current())
    if (const auto *columns = static_cast<const MediaListColumn *>(Ctx_List(ctx, BL_TrayMediaListViewColumns)))
      return columns;
  return kBuiltinColumns;
}

void MediaList_SetCell(HWND list, int row, int column, const WCHAR *text) {
  LVITEMW item{};
  item.iSubItem = column;
  // A null text, such as TextOf gives for an unknown value, empties the cell. The cast is needed
  // because LVITEMW has a writable text pointer even where the list merely reads it.
  item.pszText = const_cast<WCHAR *>(text ? text : u"");
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void MediaList_FillRow(HWND list, const DRAWITEMSTRUCT *item, HBRUSH brush, RECT *bounds) {
  RECT client{};
  GetClientRect(list, &client);
  *bounds = item->rcItem;
  bounds->left += 1;
  // The right edge comes from the client area, not from the row, so the fill runs on past the last
  // column. In a client area 300 wide it ends at 299, wherever sideways scrolling has put the
  // row's left edge.
  bounds->right = client.right - 1;
  FillRect(item->hDC, bounds, brush);
}

HBRUSH MediaList_FillRowBounds(HWND list, const DRAWITEMSTRUCT *item, COLORREF back, RECT *bounds) {
  HBRUSH brush = CreateSolidBrush(back);
  MediaList_FillRow(list, item, brush, bounds);
  return brush;
}

void MediaList_RowColors(HWND list, UINT itemState, COLORREF *back, COLORREF *text) {
  // Disabled is tested before selected, so a row in both states is drawn grey.
  if (itemState & ODS_DISABLED) {
    *back = GetSysColor(COLOR_BTNFACE);
    *text = GetSysColor(COLOR_GRAYTEXT);
  } else if (itemState & ODS_SELECTED) {
    *back = GetSysColor(COLOR_HIGHLIGHT);
    *text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    // CLR_NONE means the list has no background colour of its own and cannot be used to make a
    // brush.
    const COLORREF own = COLORREF(SendMessageW(list, LVM_GETBKCOLOR, 0, 0));
    *back = own == CLR_NONE ? GetSysColor(COLOR_WINDOW) : own;
    *text = GetSysColor(COLOR_WINDOWTEXT);
  }
}

namespace {
// Whether the tray table shows the column of `keyword`: the attribute
// columns by the model's media switches, every other column always.
bool TrayTableShows(const char *keyword) {
  if (!keyword) return false;
  const CmnDevCap *cap = Cap();
  if (Is(keyword, "MediaTypeList_Weight")) return CmnDevCap_UseMediaWeightColumn(cap);
  if (Is(keyword, "MediaTypeList_Color")) return CmnDevCap_UseMediaColorColumn(cap);
  if (Is(keyword, "MediaTypeList_Hole")) return CmnDevCap_UseMediaHoleColumn(cap);
  // The three attribute columns are answered above, so this loop decides tray, size, orientation
  // and type. A keyword outside the built-in table gets false, and MediaList_InitColumns then
  // leaves that column out.
  for (const MediaListColumn *c = kBuiltinColumns; c->key[0]; ++c)
    if (Is(keyword, c->key)) return true;
  return false;
}
}  // namespace

// What the paper dialogs show of a media attribute is what takes part in
// their paper settings: one rule.
int MediaList_ColumnIndex(const char *keyword) { return MediaList_IsAttributeUsed(keyword); }

int MediaList_IsAttributeUsed(const char *keyword) {
  const CmnDevCap *cap = Cap();
  if (!cap || !keyword || Is(keyword, "MediaTypeList_Size") || Is(keyword, "MediaTypeList_Orient")) return 0;
  const bool weight = Is(keyword, "MediaTypeList_Weight"), color = Is(keyword, "MediaTypeList_Color"),
             hole = Is(keyword, "MediaTypeList_Hole");
  // A missing capability overrides the dialog mode: in mode 1 the weight column still gives 0 when
  // bCapMediaWeight is 0.
  if ((weight && !cap->bCapMediaWeight) || (color && !cap->bCapMediaColor) || (hole && !cap->bCapMediaPrePunched))
    return 0;
  // In mode 2 colour gives 1 and weight 0; in mode 3 both give 0 while the media type still gives
  // 1.
  switch (cap->nCapDlg_MediaType) {
    case 1: return 1;
    case 2: return weight ? 0 : 1;
    case 3: return weight || color || hole ? 0 : 1;
    default: return 0;
  }
}

namespace {

// Room a column gives beyond its title (twice the header's bitmap margin)
// when the list has it to spare.
constexpr int kTitleRoom = 20;

// The title's width with the header's margins on both sides.
int TitleWidth(HWND list, HWND header, const WCHAR *title) {
  const int margin = header ? int(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  return int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title))) + 2 * margin;
}

// The width of column `c`'s title with the header's margins.
int ColumnTitleWidth(HWND list, HWND header, int c) {
  // Zeroed so that without a header, or when the query fails, an empty title is measured. A title
  // longer than 63 characters is measured by what fits here.
  WCHAR title[64] = {};
  HDITEMW head{};
  head.mask = HDI_TEXT;
  head.pszText = title;
  head.cchTextMax = 64;
  if (header) SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&head));
  return TitleWidth(list, header, title);
}

// Each column wants its title with room to spare and as much as its widest
// cell needs (the picture before the text of the tray and orientation
// columns counted); the last column takes the rest of the width.
void FitColumns(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  if (columns <= 0) return;
  // A quarter of the average dialog character width, the same indent MediaList_DrawRow puts before
  // the text; the two must agree or the fitted columns cut their text. With a base width of 8 the
  // indent is 2, so the tray column's inset is 18 and the size column's is 2.
  const int indent = LOWORD(GetDialogBaseUnits()) / 4;
  std::vector<int> want(static_cast<size_t>(columns)), inset(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    want[size_t(c)] = ColumnTitleWidth(list, header, c) + kTitleRoom;
    inset[size_t(c)] = (c == 0 || c == 2 ? 16 : 0) + indent;
  }
  MediaList_FitColumnWidths(list, want.data(), inset.data(), columns, TRUE);
}

}  // namespace

// Works in two stages: first it measures what each column needs and wants from the titles and the
// present cells, then it shares out the client width. Rows therefore have to be in the list before
// the call if their texts are to count.
void MediaList_FitColumnWidths(HWND list, const int *want, const int *inset, int columns, BOOL fillLast) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (!list || !want || !inset || columns <= 0) return;
  const int rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<int> need(size_t(columns), 0), wants(want, want + columns);
  int needed = 0, wanted = 0;
  for (int c = 0; c < columns; ++c) {
    int widest = ColumnTitleWidth(list, header, c);
    for (int r = 0; r < rows; ++r) {
      WCHAR text[260] = {};
      LVITEMW it{};
      it.iSubItem = c;
      it.pszText = text;
      it.cchTextMax = 260;
      SendMessageW(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(&it));
      // An empty cell asks for nothing, so a column without texts needs no more than its title.
      if (!text[0]) continue;
      const int cell = int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text))) + inset[c] + 6;
      widest = std::max(widest, cell);
    }
    need[size_t(c)] = widest;
    // Raising the wanted width to at least the needed one keeps the difference shared out below
    // from going negative.
    wants[size_t(c)] = std::max(widest, want[c]);
    needed += widest;
    wanted += wants[size_t(c)];
  }
  // Scroll bars come and go with the widths: a second pass fits the width
  // the list has with them.
  for (int pass = 0, room = -1; pass < 2; ++pass) {
    RECT client{};
    GetClientRect(list, &client);
    // The first pass always runs, as room starts at -1. An unchanged client width afterwards means
    // no scroll bar came or went, so the widths already fit.
    if (int(client.right) == room) break;
    room = int(client.right);
    std::vector<int> width = wants;
    // With needs 50 and 60, wants 70 and 100 and a room of 140, spare is 30 and the extra wishes
    // total 60. The columns get 50 + 20 * 30 / 60 = 60 and 60 + 40 * 30 / 60 = 80. In a room of
    // 100 spare is 0, each gets its need, and the list scrolls. Equal totals skip the division,
    // which would be by zero.
    if (wanted > room) {
      const int spare = std::max(0, room - needed);
      for (size_t c = 0; c < width.size(); ++c)
        width[c] = need[c] + (wanted > needed ? (wants[c] - need[c]) * spare / (wanted - needed) : 0);
    }
    // This also gives the last column the pixels lost to integer division above. The maximum keeps
    // it from shrinking when the other columns already fill the room.
    if (fillLast) {
      int used = 0;
      for (size_t c = 0; c + 1 < width.size(); ++c) used += width[c];
      width.back() = std::max(width.back(), room - used);
    }
    for (int c = 0; c < columns; ++c) SendMessageW(list, LVM_SETCOLUMNWIDTH, c, MAKELPARAM(width[size_t(c)], 0));
  }
}

void MediaList_InitColumns(HWND window, int controlId, BOOL columns) {
  HWND list = GetDlgItem(window, controlId);
  if (!list) return;
  // Painting stays off until the columns and images are in place; each path after this line has to
  // reach the matching WM_SETREDRAW TRUE, or the list stops repainting.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // Without HDS_BUTTONS the column titles no longer act as push buttons.
  if (header) SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~HDS_BUTTONS);
  // With `columns` false the existing columns stay as they are, while the images are still rebuilt
  // and the rows removed.
  if (columns) {
    int at = 0;
    for (const MediaListColumn *c = MediaList_Columns(); c->key[0]; ++c) {
      // `at` counts inserted columns alone, so the indexes stay without gaps: where weight is not
      // shown, colour moves from column 5 to column 4.
      if (!TrayTableShows(c->key)) continue;
      LVCOLUMNW col{};
      col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      col.fmt = LVCFMT_LEFT;
      col.pszText = const_cast<WCHAR *>(c->caption);
      col.cx = TitleWidth(list, header, c->caption) + kTitleRoom;
      col.iSubItem = at;
      SendMessageW(list, LVM_INSERTCOLUMNW, at++, reinterpret_cast<LPARAM>(&col));
    }
    FitColumns(list);
  }
  MediaList_InitImages(window, controlId);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void MediaList_InitImages(HWND window, int controlId) {
  HWND list = GetDlgItem(window, controlId);
  if (!list) return;
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
  if (images) {
    HMODULE module = Module_GetImageResModule();
    for (int id : {kIconPortrait, kIconLandscape}) {
      // Loaded without LR_SHARED, so each icon belongs to this function and is destroyed once the
      // image list has its copy. The system icons from LoadIconW are shared and are not destroyed.
      HICON icon = module ? static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0)) : nullptr;
      // A missing picture keeps its place, so the warning stays image 2.
      if (!icon || ImageList_AddIcon(images, icon) < 0) ImageList_AddIcon(images, LoadIconW(nullptr, IDI_APPLICATION));
      if (icon) DestroyIcon(icon);
    }
    ImageList_AddIcon(images, LoadIconW(nullptr, IDI_WARNING));
    // The images are addressed by fixed index, so an incomplete set is dropped whole. The list
    // then has no image list, and MediaList_DrawCell draws nothing.
    if (ImageList_GetImageCount(images) != 3) {
      ImageList_Destroy(images);
      images = nullptr;
    }
  }
  // The list does not own its icons: the ones of an earlier build go here.
  auto old = reinterpret_cast<HIMAGELIST>(
      SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)));
  if (old && old != images) ImageList_Destroy(old);
  // Rows go even when no images could be made; the caller has to fill the list again afterwards.
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
}

void MediaList_ReleaseImages(HWND window, int controlId) {
  HWND list = GetDlgItem(window, controlId);
  if (!list) return;
  // Setting a null image list detaches the current one and returns it, so it is off the list
  // before it is destroyed. A second call gets null and does nothing.
  if (auto old = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0)))
    ImageList_Destroy(old);
}


int MediaList_FillRows(HWND window, const PageContext *page, int controlId) {
  const MediaTypeLists *lists = Lists();
  return MediaList_FillRowsWithTypes(window, page, controlId, lists ? lists->types : nullptr);
}

int MediaList_FillRowsWithTypes(HWND window, const PageContext *page, int controlId, const MediaTypeListItem *types) {
  HWND list = GetDlgItem(window, controlId);
  const CmnDevCap *cap = Cap();
  const MediaTypeLists *lists = Lists();
  DevOption *options = Sheet_GetDeviceOptions(page);
  // Leaving here keeps the rows already in the list, as they are deleted further down.
  if (!list || !cap || !options) return 0;
  // A sheet that may not change shows the trays as they are recorded.
  const bool rewrite = Sheet_CanChange(page) != 0;
  // Read before the rows are deleted, since the scroll position goes with them. A top row of 2
  // with 5 rows per page gives 6.
  const int lastVisible = int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0) + SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)) - 1;
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  int rows = 0;
  for (; rows < kDevTrayMediaSlots; ++rows) {
    // The row number, the tray's position without the automatic one and the settings slot are the
    // same index; drawing relies on this when it looks up a slot by item number.
    const DevCapInTray *tray = media::PhysicalTray(cap, rows);
    if (!tray) break;
    DevTrayMedia &record = options->TrayMedia[rows];
    // The slot's tray key and value alone are rewritten; its recorded size, orientation, type and
    // other media values stay and are shown below. The last byte is set to zero so that the copied
    // key always ends.
    if (rewrite) {
      std::memcpy(record.szKeyword, tray->h.szKeyword, sizeof record.szKeyword);
      record.szKeyword[sizeof record.szKeyword - 1] = 0;
      record.nValue = tray->h.nValue;
    }
    DWORD mark = 0;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = rows;
    // The mark is not stored with the row; WarningOf works it out again when the row is drawn.
    item.pszText = const_cast<WCHAR *>(RowText(cap, tray, &mark));
    item.lParam = rows;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // Without the model's name lists the row keeps its tray text and its other cells stay empty.
    if (!lists) continue;
    // Cells are placed by position in this fixed order, so the model's column list must follow it
    // too. The three tests are those of TrayTableShows, which keeps a left-out column from
    // shifting the texts under the wrong titles.
    int column = 1;
    MediaList_SetCell(list, rows, column++, TextOf(lists->sizes, record.nMediaSize));
    MediaList_SetCell(list, rows, column++, TextOf(lists->orientations, record.nMediaOrient));
    MediaList_SetCell(list, rows, column++, TextOf(types, record.nMediaType));
    if (CmnDevCap_UseMediaWeightColumn(cap)) MediaList_SetCell(list, rows, column++, TextOf(lists->weights, record.nMediaWeight));
    if (CmnDevCap_UseMediaColorColumn(cap)) MediaList_SetCell(list, rows, column++, TextOf(lists->colors, record.nMediaColor));
    if (CmnDevCap_UseMediaHoleColumn(cap)) MediaList_SetCell(list, rows, column++, TextOf(lists->prePunched, record.byMediaHole));
  }
  // True only when the slots ran out before the trays did; the surplus is counted for a debug line
  // and gets no rows.
  if (rows == kDevTrayMediaSlots && media::PhysicalTray(cap, rows)) {
    int more = 0;
    while (media::PhysicalTray(cap, rows + more)) ++more;
    WCHAR line[128];
    if (vx::FormatChecked(line, 128, u"media list: %d trays past the first %d are not shown\n", {more, rows}) >= 0)
      OutputDebugStringW(line);
  }
  // Fitted after the rows are in, because the cell texts are measured as well.
  FitColumns(list);
  if (lastVisible >= 0 && rows > 0) {
    // Brings back the row that was last in view, limited to the rows there are. A horizontal
    // scroll bar covers about one row, hence the step back: a last visible row of 6 with 4 rows
    // gives 3, or 2 with the bar.
    int keep = lastVisible < rows ? lastVisible : rows - 1;
    if ((GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) && keep > 0) --keep;
    SendMessageW(list, LVM_ENSUREVISIBLE, keep, FALSE);
  }
  if (!rows) return 0;
  // The 4 stands for tray, size, orientation and type, which every model shows.
  return 4 + (CmnDevCap_UseMediaWeightColumn(cap) ? 1 : 0) + (CmnDevCap_UseMediaColorColumn(cap) ? 1 : 0) +
         (CmnDevCap_UseMediaHoleColumn(cap) ? 1 : 0);
}

LPARAM MediaList_GetItemParam(HWND window, int row, int subItem, int controlId) {
  HWND list = GetDlgItem(window, controlId);
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.iSubItem = subItem;
  // Failure is -1 because 0 is a valid answer, the index of the first tray.
  if (!list || row < 0 || !SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return item.lParam;
}

namespace {

// The host's DWLP_USER must hold its PageContext or null; with null no orientation icon is drawn.
const DevOption *OptionsOf(HWND window) {
  const auto *page = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(window, DWLP_USER));
  return page ? Sheet_GetDeviceOptions(page) : nullptr;
}

// The warning mark of the tray whose row text is `text`.
bool WarningOf(const WCHAR *text) {
  const CmnDevCap *cap = Cap();
  bool warning = false;
  for (int n = 0; cap && n < kDevTrayMediaSlots; ++n) {
    const DevCapInTray *tray = media::PhysicalTray(cap, n);
    if (!tray) break;
    DWORD mark = 0;
    // Matches by text, so it must build that text with the same RowText that filled the row. When
    // trays share a text, the mark of the last one counts.
    if (lstrcmpW(RowText(cap, tray, &mark), text) == 0) warning = mark != 0;
  }
  return warning;
}

// The cell's band: from the left edge of `column` for its width.
RECT CellOf(HWND list, const DRAWITEMSTRUCT *item, int column) {
  // Starting at the row's left edge makes the cell follow sideways scrolling. With columns 80 and
  // 60 wide, column 2 starts 140 pixels from that edge.
  int left = item->rcItem.left;
  for (int c = 0; c < column; ++c) left += int(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
  const int width = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
  return RECT{left, item->rcItem.top, left + width, item->rcItem.bottom};
}

}  // namespace

void MediaList_DrawCell(HWND window, const DRAWITEMSTRUCT *item, int column, BOOL warning, int controlId) {
  HWND list = GetDlgItem(window, controlId);
  HIMAGELIST images = list ? reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)) : nullptr;
  if (!images || !item) return;
  int image = -1;
  // The orientation icon comes from the recorded tray slot, not from the cell's text, so the
  // options have to match the filled rows.
  if (column == 2) {
    const DevOption *options = OptionsOf(window);
    const int row = int(item->itemID);
    if (options && row >= 0 && row < kDevTrayMediaSlots) {
      const SHORT orient = options->TrayMedia[row].nMediaOrient;
      // Orientation 1 takes the portrait image and 2 the landscape one; any other value has no
      // icon.
      image = orient == 1 ? 0 : orient == 2 ? 1 : -1;
    }
  } else if (column == 0 && warning) {
    image = 2;
  }
  if (image < 0) return;
  const RECT cell = CellOf(list, item, column);
  // Centres the 16 pixel icon in height: in a row 20 high it starts 2 pixels below the top.
  ImageList_Draw(images, image, item->hDC, cell.left, cell.top + (cell.bottom - cell.top - 16) / 2, ILD_TRANSPARENT);
}

void MediaList_DrawRow(HWND window, const DRAWITEMSTRUCT *item, int columns, HBRUSH brush, BOOL focus, int controlId) {
  HWND list = GetDlgItem(window, controlId);
  HDC dc = item->hDC;
  RECT bounds{};
  MediaList_FillRow(list, item, brush, &bounds);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int indent = LOWORD(GetDialogBaseUnits()) / 4;
  for (int column = 0; column < columns; ++column) {
    const RECT cell = CellOf(list, item, column);
    // A column of no width is skipped before its text is fetched.
    if (cell.right <= cell.left) continue;
    WCHAR text[256] = {};
    LVITEMW get{};
    get.iSubItem = column;
    get.pszText = text;
    get.cchTextMax = 255;
    SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&get));
    const bool warning = column == 0 && WarningOf(text);
    // Icons are not clipped to their cell, so one in a narrow column can reach into the next;
    // refilling each cell before drawing it covers that.
    FillRect(dc, &cell, brush);
    RECT textRect = cell;
    if (column == 0 || column == 2) {
      MediaList_DrawCell(window, item, column, warning, controlId);
      // The icon's room is kept even where none is drawn, so the texts of a column line up.
      textRect.left += 16;
    }
    textRect.left += indent;
    const int y = cell.top + (cell.bottom - cell.top - tm.tmHeight) / 2;
    ExtTextOutW(dc, textRect.left, y, ETO_CLIPPED, &textRect, text, lstrlenW(text), nullptr);
  }
  // The focus frame needs all three: the caller's wish, the row's focus state and the keyboard
  // focus on the list itself.
  if (focus && (item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &bounds);
}

void MediaList_DrawItem(HWND window, const DRAWITEMSTRUCT *item, int columns, int controlId, BOOL focus, BOOL grey) {
  if (!item) return;
  HWND list = GetDlgItem(window, controlId);
  HDC dc = item->hDC;
  // MediaList_DrawRow changes the text colour and background mode; the saved state puts them back
  // on both ways out.
  const int saved = SaveDC(dc);
  // An item number of -1 means there is no row to draw, as in an empty list, so the focus frame is
  // all that appears.
  if (static_cast<int>(item->itemID) == -1) {
    DrawFocusRect(dc, &item->rcItem);
    RestoreDC(dc, saved);
    return;
  }
  // Disabled and grey rows keep the button face; other rows take the list's own background.
  COLORREF back = GetSysColor(COLOR_BTNFACE);
  if (!(item->itemState & ODS_DISABLED) && !grey) {
    const COLORREF own = COLORREF(SendMessageW(list, LVM_GETBKCOLOR, 0, 0));
    back = own == CLR_NONE ? GetSysColor(COLOR_WINDOW) : own;
  }
  HBRUSH brush = CreateSolidBrush(back);
  MediaList_DrawRow(window, item, columns, brush, focus, controlId);
  DeleteObject(brush);
  RestoreDC(dc, saved);
}
