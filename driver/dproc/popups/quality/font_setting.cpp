// Font Setting (template 121): how TrueType fonts reach the printer, and on
// a sheet of the UI core the table pairing installed TrueType faces with the
// font module's printer fonts.  The substitution table lives in list 1496
// while the dialog runs; OK writes it back in the list's order.
#include <cstring>

#include "combo_tips/combo_tips.h"
#include "color_adjust/page_common.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "features/builtin_list_ids.h"
#include "font_faces/font_list.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "model_defaults/model_defaults.h"
#include "option_host/option_host.h"
#include "popup_draw/popup_draw.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "text_blocks/text_block.h"

namespace {

// Runs the dialog over the sheet's private DEVMODE (OEMDEV). The dialog procedure offers each
// message to the device hook first; InitDialog then stores the page in DWLP_USER, snapshots the
// settings and fills the controls, and the command handlers look the page up again. The download
// mode and the substitution check box are written to the OEMDEV as soon as they change and rolled
// back when a constraint refuses them, while printer font choices stay in the list's item data
// until OnOk. That item data points into the ModelContext's printer font table, so the table has
// to be filled before the list.
constexpr int kId = 121;
// Row limit of the stored substitution table: readers clamp SubFontEntryNum to it, WriteTable
// stops at it, and ApplyEnableRule keeps the user from assigning more.
constexpr int kRows = 27;
constexpr WORD kDownload = 1491, kSubstitute = 1492, kList = 1496, kFace = 1499, kPrinter = 1283;

// Pairs of control id and help topic, ended by a 0, 0 pair. Both halves must be added together, or
// every later pair shifts.
const DWORD kHelp[] = {1490, 6400, 1491, 6400, 1492, 6410, 1493, 6420, 1494, 6430, 1495, 6440, 1496, 6450,
                       1497, 6460, 1498, 6460, 1499, 6460, 1500, 6460, 1283, 6460, 1069, static_cast<DWORD>(-1),
                       1032, 9510, 0, 0};
// Controls disabled when the sheet may not be changed. The list 1496 is left out, so its rows can
// still be selected and looked at.
const int kLocked[] = {1490, 1491, 1492, 1493, 1494, 1495, 1497, 1498, 1499, 1500, 1283, 1032};
const int kTableControls[] = {1493, 1494, 1495, 1496, 1497, 1498, 1500, 1499};
const int kMovedByLayout[] = {1069, IDOK, IDCANCEL, 1032, 9};

// Null until InitDialog has stored the page, so messages that arrive earlier must cope without
// one.
PageContext *Context(HWND dialog) { return reinterpret_cast<PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER)); }
bool UiCore(const PageContext *page) { return page && Sheet_IsUICoreSheet(page) != 0; }

// A name in the system code page with its terminator; false, and an empty
// field, when it needs more room than the field has.
template <size_t N>
bool ToAnsi(const WCHAR *name, CHAR (&out)[N]) {
  std::memset(out, 0, N);
  // Length -1 makes the conversion include the terminator, so a 32-byte field takes at most 31
  // bytes of text; anything longer returns 0 and the field is cleared instead of being left partly
  // written.
  if (!name || WideCharToMultiByte(CP_ACP, 0, name, -1, out, static_cast<int>(N), nullptr, nullptr) == 0) {
    std::memset(out, 0, N);
    return false;
  }
  out[N - 1] = 0;
  return true;
}

// The printer fonts in use: up to the first empty name.
int SlotCount(const ModelContext *ctx) {
  // The bound is tested before the name, so a completely filled table, which has no empty slot to
  // end it, is not read past its last slot.
  int n = 0;
  while (n < kPrinterFontSlots && ctx->printerFonts[n].name[0]) ++n;
  return n;
}

const PrinterFontSlot *SlotNamed(const ModelContext *ctx, const WCHAR *name) {
  const int n = SlotCount(ctx);
  for (int i = 0; i < n; ++i)
    if (lstrcmpW(ctx->printerFonts[i].name, name) == 0) return &ctx->printerFonts[i];
  return nullptr;
}

// Refills the printer-font table from the font module beside this module;
// a module that does not load leaves the table as it was.
void RefillPrinterFonts(ModelContext *ctx) {
  XLFont_ReadPrinterFonts(Module_GetInstance(), u"VORDEX_F.DLL", ctx->printerFonts, kPrinterFontSlots);
}

// Only valid for lists whose records really are OptionTextRecord, as FillDownload takes the
// BL_FontDownload list to be.
const OptionTextRecord *Entry(const OptionRecord *r) { return reinterpret_cast<const OptionTextRecord *>(r); }

// Each combo entry carries its OptionRecord pointer as item data, because the skipped records make
// combo positions differ from list positions. Callers must go through that record and not the
// index.
void FillDownload(HWND dialog, const PageContext *page) {
  HWND combo = GetDlgItem(dialog, kDownload);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const OptionRecord *list = coladj::List(BL_FontDownload);
  if (!list) return;
  int count = 0;
  for (const OptionRecord *r = list; r->keyword[0]; r = coladj::Next(r)) ++count;
  const bool ui = UiCore(page);
  int index = 0;
  for (const OptionRecord *r = list; r->keyword[0]; r = coladj::Next(r), ++index) {
    // On a UI core sheet the first record is dropped when the list has more than two. With three
    // records, combo entry 0 then stands for record 1; with two records both remain candidates.
    if (ui && count > 2 && index == 0) continue;
    if (ui && lstrcmpiA(r->keyword, "NativeTTDownload") == 0) continue;
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Entry(r)->text));
    // CB_ADDSTRING answers the position the entry really got, which a sorting combo may choose
    // itself; a negative answer means nothing was added, so there is nothing to attach data to.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(r));
  }
}

// Selects the entry whose record value equals the stored mode. If no entry has it, for example
// because FillDownload skipped that record, chosen stays -1 and CB_SETCURSEL clears the selection.
void ShowDownload(HWND dialog, const OEMDEV *oem) {
  HWND combo = GetDlgItem(dialog, kDownload);
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  LRESULT chosen = -1;
  for (LRESULT i = 0; i < n && chosen < 0; ++i) {
    const auto *r = reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, i, 0));
    if (r && r != reinterpret_cast<const OptionRecord *>(CB_ERR) && r->value == oem->nFontDownLoad) chosen = i;
  }
  SendMessageW(combo, CB_SETCURSEL, chosen, 0);
}

// The selected download entry's value into the field; false without one.
bool ReadDownload(HWND dialog, OEMDEV *oem) {
  HWND combo = GetDlgItem(dialog, kDownload);
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) return false;
  const auto *r = reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, at, 0));
  if (!r || r == reinterpret_cast<const OptionRecord *>(CB_ERR)) return false;
  oem->nFontDownLoad = static_cast<BYTE>(r->value);
  return true;
}

// EnumFontFamiliesW callback; the parameter is the FontList being built. It returns 1 even for a
// rejected font, since 0 would end the enumeration.
int CALLBACK CollectFamily(const LOGFONTW *logFont, const TEXTMETRICW *, DWORD fontType, LPARAM parameter) {
  if (FontList_Offers(logFont, fontType))
    FontList_Add(reinterpret_cast<FontList *>(parameter), reinterpret_cast<const ENUMLOGFONTW *>(logFont)->elfFullName,
                 logFont);
  return 1;
}

// The printer font the stored table gives a face: the slot named like the
// first row of that face, null when there is none.
const WCHAR *StoredPrinterFont(const ModelContext *ctx, const OEMDEV *oem, const WCHAR *face) {
  // The buffer is wider than the 32-byte stored field so that an overlong name keeps its length
  // and can be told apart from one that fits.
  CHAR ansi[64];
  ToAnsi(face, ansi);
  const int rows = oem->SubFontEntryNum < kRows ? oem->SubFontEntryNum : kRows;
  for (int row = 0; row < rows; ++row) {
    // strncmp stops after 32 bytes, so a 40-byte name could equal a field that is filled without a
    // terminator; the length test rejects that match.
    if (std::strncmp(ansi, oem->SubTTFontName[row], 32) != 0 || std::strlen(ansi) >= 32) continue;
    const int n = SlotCount(ctx);
    for (int i = 0; i < n; ++i) {
      CHAR slot[64];
      // The result points into the context's table and is not a copy. List rows keep this pointer,
      // so the table must outlive the list's contents.
      ToAnsi(ctx->printerFonts[i].name, slot);
      if (std::strncmp(slot, oem->SubPrnFontName[row], 32) == 0 && std::strlen(slot) < 32)
        return ctx->printerFonts[i].name;
    }
    // The first row for the face decides. If its printer font is no longer among the slots, the
    // face counts as unassigned and later rows are not tried.
    return nullptr;
  }
  return nullptr;
}

// Rebuilds the list from the installed fonts and the stored table, which discards the selection
// and any assignment not yet written by OnOk. Callers have to select a row again afterwards.
void FillTable(HWND dialog, const ModelContext *ctx, const OEMDEV *oem) {
  HWND list = GetDlgItem(dialog, kList);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  FontList families;
  FontList_Construct(&families);
  HDC dc = GetDC(dialog);
  EnumFontFamiliesW(dc, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&families));
  ReleaseDC(dialog, dc);
  for (const FontListNode *node = families.head; node; node = node->next) {
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->name));
    // The data goes to the position LB_ADDSTRING returned, not to a running count, so face and
    // printer font stay paired even if the list sorts.
    if (at >= 0)
      SendMessageW(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(StoredPrinterFont(ctx, oem, node->name)));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void FillPrinterCombo(HWND dialog, const ModelContext *ctx) {
  HWND combo = GetDlgItem(dialog, kPrinter);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int n = SlotCount(ctx);
  for (int i = 0; i < n; ++i) {
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ctx->printerFonts[i].name));
    // The slot number is kept as item data because combo positions do not equal slot numbers: the
    // entry inserted below at 0 moves each font down by one, so in an unsorted combo slot 0 ends
    // up at entry 1.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, i);
  }
  // CB_INSERTSTRING does not sort, so the "not used" text is sure to be entry 0. ShowRow,
  // ExactEntry and OnPrinterFont rely on that position.
  SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(ctx->fontNotUsedText));
}

// The text of a list row (combo entry), empty when it does not fit.
struct ItemText {
  WCHAR text[80] = {};
  ItemText(HWND control, LRESULT index, bool combo) {
    const UINT length = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, get = combo ? CB_GETLBTEXT : LB_GETTEXT;
    const LRESULT n = SendMessageW(control, length, index, 0);
    // The reported length excludes the terminator, so 79 characters is the longest text that fits
    // the 80-element buffer.
    if (n >= 0 && n < 80) SendMessageW(control, get, index, reinterpret_cast<LPARAM>(text));
  }
};

// Null means that the row has no printer font. LB_ERR is mapped to null too, so that -1 is not
// taken for a pointer.
const WCHAR *RowFont(HWND list, LRESULT row) {
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, row, 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<const WCHAR *>(data);
}

// The combo entry whose text is `name` exactly, -1 when none is.
LRESULT ExactEntry(HWND combo, const WCHAR *name) {
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // Starts at 1 because entry 0 is the "not used" text, not a font. The lstrcmpW comparison is
  // case-sensitive, unlike CB_FINDSTRINGEXACT.
  for (LRESULT i = 1; i < n; ++i) {
    if (lstrcmpW(ItemText(combo, i, true).text, name) == 0) return i;
  }
  return -1;
}

// Copies the selected row into the face field and the printer combo. A row without a font shows
// entry 0; a font the combo does not list gives -1, which leaves the combo without a selection.
void ShowRow(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row < 0) return;
  SetDlgItemTextW(dialog, kFace, ItemText(list, row, false).text);
  const WCHAR *font = RowFont(list, row);
  HWND combo = GetDlgItem(dialog, kPrinter);
  SendMessageW(combo, CB_SETCURSEL, font ? ExactEntry(combo, font) : 0, 0);
}

void ApplyEnableRule(HWND dialog, const PageContext *page) {
  if (UiCore(page)) {
    HWND list = GetDlgItem(dialog, kList);
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    int assigned = 0;
    for (LRESULT i = 0; i < n; ++i) {
      const WCHAR *font = RowFont(list, i);
      if (font && font[0]) ++assigned;
    }
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    const WCHAR *selected = row >= 0 ? RowFont(list, row) : nullptr;
    // With 27 rows assigned the combo is enabled only for a row that already has a font, which can
    // then be changed or released. With 26 assigned, any row may take one.
    Dlg_EnableItem(dialog, kPrinter, assigned < kRows || (selected && selected[0]));
  }
  // Must come after the rule above, since it disables the printer combo again on a sheet that may
  // not be changed.
  if (!Sheet_CanChange(page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
}

void ShowFields(HWND dialog, const PageContext *page, const OEMDEV *oem) {
  ShowDownload(dialog, oem);
  // nTTFont is inverted against the check box: 0 means checked, 1 means unchecked.
  CheckDlgButton(dialog, kSubstitute, oem->nTTFont == 0 ? BST_CHECKED : BST_UNCHECKED);
  if (UiCore(page)) ShowRow(dialog);
}

// On another host's sheet only the download mode and the check box are
// shown: the buttons move up over the table and the dialog shrinks.
void UseShortLayout(HWND dialog) {
  RECT group{}, line{};
  GetWindowRect(GetDlgItem(dialog, 1493), &group);
  GetWindowRect(GetDlgItem(dialog, 1069), &line);
  // Negative when the line lies below the group, so adding it moves things up: a group top of 200
  // and a line top of 380 give -180, and a window 420 high becomes 240. It is measured before the
  // loop, because 1069 is itself one of the moved controls.
  const LONG d = group.top - line.top;
  for (int id : kMovedByLayout) {
    HWND item = GetDlgItem(dialog, id);
    RECT r{};
    if (!item || !GetWindowRect(item, &r)) continue;
    // GetWindowRect answers screen coordinates, but SetWindowPos places a child relative to its
    // parent's client area, hence the conversion.
    POINT p{r.left, r.top};
    ScreenToClient(dialog, &p);
    SetWindowPos(item, nullptr, p.x, p.y + d, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT window{};
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + d,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  for (int id : kTableControls) Dlg_ShowItem(dialog, id, SW_HIDE);
}

// The order matters: the page is stored first for Context, and the printer font table is refilled
// before FillTable looks names up in it and keeps pointers to them.
void InitDialog(HWND dialog, LPARAM parameter) {
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  auto *page = reinterpret_cast<PageContext *>(parameter);
  coladj::SetTexts(dialog, page, kId, CT_Dlg_FontSetting);
  coladj::RunConstraints(dialog, 0);
  coladj::ShowHints(dialog, kId);
  OEMDEV *oem = page ? Sheet_GetPrivateDevMode(page) : nullptr;
  OEMDEV *backup = page ? Sheet_GetPrivateDevModeCopy(page) : nullptr;
  // The snapshot has to be taken before the user can edit, because the handlers change the live
  // OEMDEV in place. Equal pointers are skipped, as memcpy must not be given overlapping blocks.
  if (oem && backup && oem != backup) std::memcpy(backup, oem, sizeof *oem);
  const bool ui = UiCore(page);
  if (page && !ui) UseShortLayout(dialog);
  ModelContext *ctx = Ctx_Current();
  if (!ctx || !oem) return;
  RefillPrinterFonts(ctx);
  FillDownload(dialog, page);
  if (ui) {
    FillTable(dialog, ctx, oem);
    FillPrinterCombo(dialog, ctx);
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the row's fields are filled by the ShowFields call
  // that follows, which needs this selection to be in place.
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
  ShowFields(dialog, page, oem);
  ApplyEnableRule(dialog, page);
}

// Draws one row in two columns: the face at the left edge and the printer font, or the "not used"
// text, under header control 1495. The device context's text colour and background mode are put
// back afterwards.
void DrawRow(HWND dialog, const DRAWITEMSTRUCT *item) {
  // Content is redrawn only for a full draw or a selection change; a pure focus change reaches
  // just the focus rectangle at the end.
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const bool selected = item->itemState & ODS_SELECTED;
    const COLORREF color = GetSysColor(selected                          ? COLOR_HIGHLIGHTTEXT
                                       : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                                          : COLOR_WINDOWTEXT);
    const COLORREF oldColor = SetTextColor(item->hDC, color);
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    // Left margin of a quarter of the average character width: a base unit of 8 gives 2 pixels.
    const int quarter = LOWORD(GetDialogBaseUnits()) / 4;
    const ItemText face(item->hwndItem, static_cast<int>(item->itemID), false);
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    RECT r = item->rcItem;
    r.left += quarter;
    DrawTextW(item->hDC, face.text, -1, &r, format);
    RECT header{};
    GetWindowRect(GetDlgItem(dialog, 1495), &header);
    POINT at{header.left, header.top};
    // The header belongs to the dialog, so its screen position is converted to the list's client
    // area to give the second column's x.
    ScreenToClient(item->hwndItem, &at);
    const auto *font = reinterpret_cast<const WCHAR *>(item->itemData);
    const ModelContext *ctx = Ctx_Current();
    r = item->rcItem;
    r.left = at.x + quarter;
    DrawTextW(item->hDC, font ? font : ctx ? ctx->fontNotUsedText : u"", -1, &r, format);
    SetTextColor(item->hDC, oldColor);
    SetBkMode(item->hDC, oldMode);
  }
  if (item->itemAction & ODA_FOCUS) Dlg_DrawFocusRect(item, 0);
}

// Works from the message alone, because owner-drawn controls can ask for their height before
// WM_INITDIALOG has stored a page.
BOOL MeasureItem(LPARAM lParam) {
  auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
  if (!item) return FALSE;
  if (item->CtlID == kDownload) {
    // Proposed heights up to 20 become 16; a larger one such as 24 is kept.
    if (item->itemHeight <= 20) item->itemHeight = 16;
    return TRUE;
  }
  if (item->CtlID == kList) {
    // Heights up to 22 become 16, and above that 6 is taken off: 23 gives 17 and 28 gives 22.
    item->itemHeight = item->itemHeight <= 22 ? 16 : item->itemHeight - 6;
    return TRUE;
  }
  return FALSE;
}

void OnDownload(HWND dialog, const PageContext *page, OEMDEV *oem) {
  // Kept because ReadDownload overwrites the field before the constraints are run; a refusal puts
  // this value back and reselects its entry.
  const BYTE before = oem->nFontDownLoad;
  if (!ReadDownload(dialog, oem)) {
    SetFocus(GetDlgItem(dialog, kDownload));
    return;
  }
  if (!UiCore(page))
    Sheet_SetHostItemSelById(page, MAKEINTRESOURCEW(459),
                             static_cast<LONG>(SendDlgItemMessageW(dialog, kDownload, CB_GETCURSEL, 0, 0)));
  if (coladj::Refused(coladj::RunConstraints(dialog, kDownload))) {
    oem->nFontDownLoad = before;
    ShowDownload(dialog, oem);
  }
  coladj::ShowHints(dialog, kId);
  ApplyEnableRule(dialog, page);
}

void OnSubstitute(HWND dialog, const PageContext *page, OEMDEV *oem) {
  // The constraints run with the new value already stored, so the old one is needed to undo both
  // the field and the check box.
  const BYTE before = oem->nTTFont;
  oem->nTTFont = IsDlgButtonChecked(dialog, kSubstitute) == BST_CHECKED ? 0 : 1;
  if (coladj::Refused(coladj::RunConstraints(dialog, kSubstitute))) {
    oem->nTTFont = before;
    CheckDlgButton(dialog, kSubstitute, before == 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  coladj::ShowHints(dialog, kId);
  ApplyEnableRule(dialog, page);
}

// Changes only the selected row's item data; the OEMDEV is untouched until WriteTable runs on OK.
void OnPrinterFont(HWND dialog) {
  HWND combo = GetDlgItem(dialog, kPrinter), list = GetDlgItem(dialog, kList);
  const LRESULT entry = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  const ModelContext *ctx = Ctx_Current();
  if (entry < 0 || row < 0 || !ctx) return;
  const WCHAR *font = nullptr;
  // Entry 0 leaves the font null, which releases the row. Other entries are resolved through their
  // slot number, and the range test also catches CB_ERR.
  if (entry > 0) {
    const LRESULT slot = SendMessageW(combo, CB_GETITEMDATA, entry, 0);
    if (slot >= 0 && slot < kPrinterFontSlots) font = ctx->printerFonts[slot].name;
  }
  SendMessageW(list, LB_SETITEMDATA, row, reinterpret_cast<LPARAM>(font));
  InvalidateRect(list, nullptr, TRUE);
}

// Loads the defaults into the live OEMDEV, then rebuilds the list from it, which replaces unsaved
// assignments. If no defaults are available the current values stay, and the controls are still
// refreshed.
void OnDefault(HWND dialog, const PageContext *page, OEMDEV *oem) {
  Dlg_FocusItem(dialog, 1032);
  if (const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(page)) {
    oem->nTTFont = defaults->nTTFont;
    oem->nFontDownLoad = defaults->nFontDownLoad;
    // Clamped so that the copy stays within the 27 rows. Rows beyond the default's count keep
    // their old bytes but no longer count, because SubFontEntryNum is replaced as well.
    const int rows = defaults->SubFontEntryNum < kRows ? defaults->SubFontEntryNum : kRows;
    for (int i = 0; i < rows; ++i) {
      std::memcpy(oem->SubTTFontName[i], defaults->SubTTFontName[i], sizeof oem->SubTTFontName[i]);
      std::memcpy(oem->SubPrnFontName[i], defaults->SubPrnFontName[i], sizeof oem->SubPrnFontName[i]);
    }
    oem->SubFontEntryNum = defaults->SubFontEntryNum;
  }
  const ModelContext *ctx = Ctx_Current();
  if (UiCore(page) && ctx) {
    const LRESULT row = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
    FillTable(dialog, ctx, oem);
    // FillTable has emptied the list, so the old row is selected again. LB_SETCURSEL answers
    // LB_ERR if that row is gone and also when it is given -1 for no selection; both cases fall
    // back to the first row.
    if (SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, row, 0) == LB_ERR)
      SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
  }
  coladj::RunConstraints(dialog, 0);
  coladj::ShowHints(dialog, kId);
  ShowFields(dialog, page, oem);
  ApplyEnableRule(dialog, page);
}

// The table from the list, in the list's order: rows with a printer font
// the combo offers, at most 27.
void WriteTable(HWND dialog, OEMDEV *oem) {
  const ModelContext *ctx = Ctx_Current();
  HWND list = GetDlgItem(dialog, kList), combo = GetDlgItem(dialog, kPrinter);
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  WORD written = 0;
  for (LRESULT i = 0; i < n && written < kRows; ++i) {
    const WCHAR *font = RowFont(list, i);
    // Skipped rows do not advance the counter, so the stored table has no gaps: if list rows 0, 4
    // and 7 are assigned and row 4 is skipped, rows 0 and 7 become entries 0 and 1 and the count
    // is 2.
    if (!font || !font[0] || ExactEntry(combo, font) < 0) continue;
    const ItemText face(list, i, false);
    // A name too long for its field could never be matched: such a row is
    // left out rather than stored cut.
    CHAR faceField[32], fontField[32];
    if (!face.text[0] || !ToAnsi(face.text, faceField) || !ToAnsi(font, fontField)) continue;
    // ToAnsi zeroed both fields before converting, so the bytes after each name are stored as
    // zeros and not as stack remains.
    std::memcpy(oem->SubTTFontName[written], faceField, sizeof faceField);
    std::memcpy(oem->SubPrnFontName[written], fontField, sizeof fontField);
    // Computed from the stored ANSI field, so it has to follow the copy of the face name.
    oem->SubTTFontNameNumber[written] = DevMode_FontNameNumber(oem->SubTTFontName[written]);
    const PrinterFontSlot *slot = ctx ? SlotNamed(ctx, font) : nullptr;
    // Despite the field's name this is the slot's typeface value, not its position in the printer
    // font table; 0 is stored when no slot is found.
    oem->bySubPrnFontIndex[written] = slot ? slot->typeface : 0;
    ++written;
  }
  oem->SubFontEntryNum = written;
}

void OnOk(HWND dialog, const PageContext *page, OEMDEV *oem) {
  // The result is ignored on purpose of keeping the stored mode: without a selection the field is
  // simply not changed.
  ReadDownload(dialog, oem);
  oem->nTTFont = IsDlgButtonChecked(dialog, kSubstitute) == BST_CHECKED ? 0 : 1;
  // The table is written only on a UI core sheet. On other hosts the list was never filled, so
  // WriteTable would set the stored count to 0; there the check box state is passed to the host's
  // item instead.
  if (UiCore(page))
    WriteTable(dialog, oem);
  else
    Sheet_SetHostItemSel(page, 8, oem->nTTFont ? 1 : 0);
  EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK FontSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // A message the device module handles ends here with its result; the combo hook and the handlers
  // below do not see it.
  if (quality::OfferToDeviceHook(kId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == kDownload) {
        Popup_DrawOwnerItem(dialog, item);
        return TRUE;
      }
      if (item->CtlID == kList) {
        DrawRow(dialog, item);
        return TRUE;
      }
      return FALSE;
    }
    case WM_MEASUREITEM:
      return MeasureItem(lParam);
    case WM_HELP:
    case WM_CONTEXTMENU:
      coladj::ShowHelp(message, wParam, lParam, kHelp);
      return FALSE;
    case WM_INITDIALOG:
      InitDialog(dialog, lParam);
      // FALSE tells the dialog manager not to set the default keyboard focus itself.
      return FALSE;
    case WM_COMMAND: {
      PageContext *page = Context(dialog);
      OEMDEV *oem = page && Sheet_Object(page) ? Sheet_GetPrivateDevMode(page) : nullptr;
      if (!oem) return FALSE;
      // The whole wParam is compared, notification code included. The plain ids such as 1032 and
      // IDOK therefore match only code 0, which is BN_CLICKED for a button.
      switch (wParam) {
        case MAKEWPARAM(kDownload, CBN_SELENDOK):
          OnDownload(dialog, page, oem);
          return TRUE;
        case MAKEWPARAM(kSubstitute, BN_CLICKED):
          OnSubstitute(dialog, page, oem);
          return TRUE;
        case MAKEWPARAM(kList, LBN_SELCHANGE):
          // The printer combo's content and its enabled state both depend on the selected row, so
          // both are refreshed.
          ShowRow(dialog);
          ApplyEnableRule(dialog, page);
          return TRUE;
        case MAKEWPARAM(kPrinter, CBN_SELENDOK):
          OnPrinterFont(dialog);
          return TRUE;
        case 1032:
          OnDefault(dialog, page, oem);
          return TRUE;
        case IDOK:
          OnOk(dialog, page, oem);
          return TRUE;
        case IDCANCEL:
          Popup_OnCancel(dialog, page);
          return TRUE;
        case 9:
          Help_Show(dialog, HELP_CONTEXT, 6350);
          return FALSE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}
