// The listing table, the columns and the shared line writers.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/model_context.h"
#include "context/ui_type.h"
#include "easyset_listing/listing.h"
#include "model_data/model_data.h"
#include "text_blocks/text_block.h"

// Fills the list view that shows an easy set's settings: column headers, rows, values and the
// dashes of separator rows. A ListingWriter empties the list with redraw off, its line methods
// return a row number, and its value methods write into that row. Its destructor fits the columns,
// fills the separators and turns redraw on. The item's lParam ties these steps together: ordinary
// lines store 0, separators store a marker that the fill step looks for.
void EasySetSummary_GetTabText(const ControlTextRecord* texts, const char* key, WCHAR* out, int size,
                               const CodePlace& where) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!texts || !key) return;
  const ControlTextRecord* r = CtlText_ReadByKey(const_cast<ControlTextRecord*>(texts), key, where);
  if (!r) return;
  // Bounds the read by the field itself, so a text without a terminator is not overrun.
  const int limit = static_cast<int>(std::min<size_t>(259, std::size(r->text)));
  int n = 0;
  for (int i = 0; i < limit && r->text[i] && n < size - 1; ++i) {
    // Drops an accelerator mark but keeps the character after it: "&Basics" gives "Basics",
    // "a&&&b" gives "a&b". A mark with nothing after it stays, as in "End&".
    if (r->text[i] == u'&' && i + 1 < limit && r->text[i + 1]) ++i;
    out[n++] = r->text[i];
  }
  out[n] = 0;
}

void EasySetSummary_InitColumns(HWND list, HIMAGELIST images) {
  WCHAR headers[3][64] = {};
  const char* keys[3] = {"EditEasy_Control", "EditEasy_Value1", "EditEasy_Value2"};
  if (const ControlTextRecord* r = Ctx_ControlTexts(Ctx_Current(), CT_Dlg_EditEasySet)) {
    for (; r->key[0]; ++r)
      for (int c = 0; c < 3; ++c)
        if (strncasecmp(r->key, keys[c], sizeof r->key) == 0) {
          memcpy(headers[c], r->text, sizeof headers[c]);
          headers[c][63] = 0;  // the last record of a key wins
        }
  }
  RECT client{};
  GetClientRect(list, &client);
  // The last column takes what the first two leave: a client width of 480 gives 230, and anything
  // under 250 gives 0 instead of a negative width.
  const int widths[3] = {150, 100, std::max<int>(0, static_cast<int>(client.right - client.left) - 150 - 100)};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = widths[c];
    column.pszText = headers[c];
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  // With a zero mask this replaces the whole extended style, so styles set earlier are cleared.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
}

// Expands a stored record into a settings image, including groups whose restore flag is off. The
// flags change only in the local copy. A null record or target sets ERROR_INVALID_PARAMETER and
// returns null.
SettingsImage* EasySetSummary_ExpandRecord(HANDLE printer, const EasySetRecord* record, OEMDEV* target) {
  if (!record || !target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A copy of the head with every restore group taken; the text stays the
  // record's.
  EasySetRecord copy = *record;
  for (BYTE& flag : copy.header.restoreItems.item) flag = 1;
  return EasySet_BlobToImage(printer, &copy, target);
}

LRESULT EasySetSummary_AddLine(const EasySetListing& l, const char* key, int indent, int box, int ticked, int row,
                               const CodePlace& where) {
  WCHAR label[260] = {};
  if (key && key[0]) EasySetSummary_ReadText(l.table, key, label, 260, where);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
  item.iItem = row;
  item.pszText = label;
  item.iIndent = indent;
  // The tick state counts only when the line has a box.
  item.iImage = !box ? kListingImageNone : ticked ? kListingImageOn : kListingImageOff;
  item.lParam = 0;
  return SendMessageW(l.list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Inserted without text, because the number of dashes depends on column widths known only once all
// lines are in.
LRESULT EasySetSummary_AddSeparator(HWND list, int row) {
  WCHAR empty[1] = {0};
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
  item.iItem = row;
  item.pszText = empty;
  item.lParam = kListingSeparator;
  return SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Null text clears the cell. The cast only satisfies the structure's non-const pointer; the
// control does not write through it here.
void EasySetSummary_SetValue(HWND list, int row, const WCHAR* text, int column) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<WCHAR*>(text ? text : u"");
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// Probes indexes from 0 until the control refuses one; that first refused index is the count.
int EasySetSummary_GetColumnCount(HWND list) {
  int n = 0;
  for (;; ++n) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    if (!SendMessageW(list, LVM_GETCOLUMNW, n, reinterpret_cast<LPARAM>(&column))) return n;
  }
}

// Each column grows to the wider of its header and contents, and the last one also takes the
// remaining width. This overrides the widths given at creation.
int EasySetSummary_FitColumns(HWND list) {
  const int columns = EasySetSummary_GetColumnCount(list);
  for (int c = 0; c < columns; ++c) SendMessageW(list, LVM_SETCOLUMNWIDTH, c, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  return columns;
}

// Call this after the columns have their final widths, since the dashes are counted from them.
void EasySetSummary_FillSeparators(HWND list) {
  const int columns = EasySetSummary_GetColumnCount(list);
  const int items = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // A separator row's dashes run across its column and no further: as many
  // as the column holds beside the cell's margins.
  SIZE dash{};
  HDC dc = GetDC(list);
  // A fresh DC does not carry the list's font, so select it before measuring; the old object goes
  // back before the release.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  GetTextExtentPoint32W(dc, u"-", 1, &dash);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  for (int c = 0; c < columns; ++c) {
    WCHAR dashes[61];
    int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0)) - 4;
    HIMAGELIST icons = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    int iconWidth = 0, iconHeight = 0;
    if (c == 0 && icons && ImageList_GetIconSize(icons, &iconWidth, &iconHeight)) width -= iconWidth + 2;
    // With 4-pixel dashes, a 150-pixel column holds 146 / 4 = 36; a 16-pixel icon in column 0
    // leaves 128 / 4 = 32. The cap of 60 keeps room for the terminator, and a column too narrow
    // gets none.
    const int count = std::clamp(dash.cx > 0 ? width / dash.cx : 60, 0, 60);
    std::fill_n(dashes, count, u'-');
    dashes[count] = 0;
    bool text = false, separator = false;
    // This scan finishes before any dash is written to the column, so on a fresh listing text
    // found here comes from an ordinary line.
    for (int i = 0; i < items && !(text && separator); ++i) {
      WCHAR cell[260] = {};
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.iSubItem = c;
      item.pszText = cell;
      item.cchTextMax = 260;
      if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) continue;
      if (cell[0]) text = true;
      if (item.lParam) separator = true;
    }
    if (!text || !separator) continue;
    for (int i = 0; i < items; ++i) {
      LVITEMW item{};
      item.mask = LVIF_PARAM;
      item.iItem = i;
      if (SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam)
        EasySetSummary_SetValue(list, i, dashes, c);
    }
  }
}

// Walks records of varying size and copies the text of the first one with this value. False means
// no match and leaves an empty string; true can still come with a cut text.
bool EasySetSummary_OptionText(const void* list, int32_t value, WCHAR* out, int size) {
  if (!out || size <= 0) return false;
  out[0] = 0;
  if (!list) return false;
  const BYTE* at = static_cast<const BYTE*>(list);
  // Every list ends with an entry whose keyword is empty; the walk also stops
  // at an entry too small to hold a display text.
  for (int guard = 0; guard < 4096; ++guard) {
    OptionRecord head;
    memcpy(&head, at, sizeof head);
    if (!head.keyword[0] || head.size < sizeof(OptionRecord) + sizeof(WCHAR)) return false;
    if (head.value == value) {
      // The text fills the rest of the entry after its head and may lack a terminator, so the
      // entry's size limits the copy.
      const int room = static_cast<int>((head.size - sizeof(OptionRecord)) / sizeof(WCHAR));
      const BYTE* text = at + sizeof(OptionRecord);
      int n = 0;
      for (; n < room && n < size - 1; ++n) {
        WCHAR c;
        memcpy(&c, text + n * sizeof(WCHAR), sizeof c);
        if (!c) break;
        out[n] = c;
      }
      out[n] = 0;
      return true;
    }
    at += head.size;
  }
  return false;
}

// Falls back to a zeroed capability set when there is no model, so callers can read fields without
// a null test.
const CmnDevCap& EasySetSummary_Cap() {
  static const CmnDevCap empty{};
  const ModelContext* ctx = Ctx_Current();
  return ctx && ctx->devCap ? *ctx->devCap : empty;
}

const void* EasySetSummary_List(BuiltinList list) { return Ctx_Current() ? Ctx_List(Ctx_Current(), list) : nullptr; }

// Stops at a zero, after the given units or when the buffer is full. Units are copied bytewise
// because fields of packed records may be unaligned.
void EasySetSummary_CopyText(const void* from, size_t units, WCHAR* out, int size) {
  if (!out || size <= 0) return;
  int n = 0;
  const BYTE* at = static_cast<const BYTE*>(from);
  for (; at && n < size - 1 && static_cast<size_t>(n) < units; ++n) {
    WCHAR c;
    memcpy(&c, at + n * sizeof(WCHAR), sizeof c);
    if (!c) break;
    out[n] = c;
  }
  out[n] = 0;
}

void EasySetSummary_FormatFixed(int32_t value, int decimals, WCHAR* out, int size) {
  static const int32_t scale[] = {1, 10, 100, 1000};
  decimals = std::clamp(decimals, 0, 3);
  // Widened first, because negating the smallest 32-bit value would overflow.
  const int64_t v = value;
  const int64_t a = v < 0 ? -v : v;
  char text[32];
  if (decimals == 0)
    snprintf(text, sizeof text, "%s%lld", v < 0 ? "-" : "", static_cast<long long>(a));
  else
    snprintf(text, sizeof text, "%s%lld.%0*lld", v < 0 ? "-" : "", static_cast<long long>(a / scale[decimals]),
             decimals, static_cast<long long>(a % scale[decimals]));
  int n = 0;
  for (; text[n] && n < size - 1; ++n) out[n] = static_cast<WCHAR>(text[n]);
  if (size > 0) out[n] = 0;
}

ListingWriter::ListingWriter(const EasySetListing& l) : l_(l) {
  SendMessageW(l_.list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(l_.list, LVM_DELETEALLITEMS, 0, 0);
}

// The order matters: fitting sets the widths that the dashes are counted from, and redraw comes
// last so the finished list is painted at once.
ListingWriter::~ListingWriter() {
  EasySetSummary_FitColumns(l_.list);
  if (separators_) EasySetSummary_FillSeparators(l_.list);
  SendMessageW(l_.list, WM_SETREDRAW, TRUE, 0);
}

int ListingWriter::Line(const char* key, int indent, int box, int ticked, const CodePlace& where) {
  EasySetSummary_AddLine(l_, key, indent, box, ticked, row_, where);
  return row_++;
}

// For labels that are literal text, not table keys: adds a line with an empty key, then overwrites
// column 0.
int ListingWriter::LabelLine(const WCHAR* label, int indent) {
  const int row = Line("", indent);
  LVITEMW item{};
  item.pszText = const_cast<WCHAR*>(label ? label : u"");
  SendMessageW(l_.list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return row;
}

int ListingWriter::Separator() {
  separators_ = true;
  EasySetSummary_AddSeparator(l_.list, row_);
  return row_++;
}

void ListingWriter::Value(int row, const WCHAR* text, int column) { EasySetSummary_SetValue(l_.list, row, text, column); }

void ListingWriter::Word(int row, const char* key, int column, const CodePlace& where) {
  WCHAR text[260];
  Text(key, text, 260, where);
  Value(row, text, column);
}

// A value missing from the list leaves the cell as it was.
void ListingWriter::Option(int row, const void* list, int32_t value) {
  WCHAR text[260];
  if (EasySetSummary_OptionText(list, value, text, 260)) Value(row, text);
}

void ListingWriter::Number(int row, int32_t value) { Fixed(row, value, 0); }

void ListingWriter::Fixed(int row, int32_t value, int decimals) {
  WCHAR text[32];
  EasySetSummary_FormatFixed(value, decimals, text, 32);
  Value(row, text);
}
