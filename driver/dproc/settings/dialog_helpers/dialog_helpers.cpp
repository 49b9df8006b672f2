/*
 * Fills, shows, hit-tests and paints the controls of settings dialogs, and answers which device
 * options are chosen. Text tables go through one loop that copies each record onto its controls
 * and reports records left empty. Option questions pair a DevOption's choice array with the option
 * table by position, so both must describe the same model. Some routines take the table, the
 * preview text or the remembered list row from Ctx_Current() and cope with having no context.
 * Whether a page hid a window is kept as a property on the window itself. The bitmap painters load
 * their pictures for one draw and delete them again, so nothing is cached between paints.
 */
#include "dialog_helpers/dialog_helpers.h"

#include <commctrl.h>

#include <algorithm>

#include <cstring>

#include "context/model_context.h"
#include "dialog_helpers/owner_draw.h"
#include "devcap/devcap.h"
#include "lookup_misses/lookup_misses.h"
#include "model_defaults/model_defaults.h"
#include "text_blocks/text_block.h"
#include "text_format/text_format.h"

namespace {

constexpr int kInstallableOptionList = 1078;
// ModelContext's listSelection is a row index into this list; see Dlg_GetListSelectionData.
constexpr int kCustomPaperList = 1547;
constexpr int kViewToggleButton = 1130;
constexpr int kPrinterInfoButton = 1201;

// A first control id of -1 does not end the table: it fills the slot of a record that has no
// control there, and the loops step over it.
bool EndOfTable(const ControlTextRecord &r) { return !r.key[0] || r.controls[0] == 0; }

// Whether record `r` of a table would put its text on `window` (the title
// or a control the window has).
bool ShowsOn(HWND window, const ControlTextRecord &rec, int r, bool titleFromFirst) {
  for (int i = 0; i < 15 && rec.controls[i] != 0; ++i) {
    if (rec.controls[i] == -1) continue;
    if ((titleFromFirst && r == 0) || GetDlgItem(window, rec.controls[i])) return true;
  }
  return false;
}

// Whether a record before `r` has the name of record `r`.
bool NamedBefore(const ControlTextRecord *table, int r) {
  // The names are compared over the whole field, since a name may fill it without a terminator.
  // Record 0 has nothing before it and is never a repeat.
  for (int i = 0; i < r; ++i)
    if (std::strncmp(table[i].key, table[r].key, sizeof table[r].key) == 0) return true;
  return false;
}

// Puts each record's text on its controls; record 0 titles the window when
// `titleFromFirst`, records 1 to 5 are skipped when `skipViewTexts`.  A
// record the model left empty keeps the template's wording, and is a miss of
// the table's node when the window shows it.
int SetTexts(HWND window, const ControlTextRecord *table, bool skipViewTexts, bool titleFromFirst,
             const CodePlace &where) {
  // A missing table gives the same 1 as a filled one, so the result tells the caller nothing about
  // whether texts were set.
  if (!table) return 1;
  const char *node = Lookup_TableNode(table);
  for (int r = 0; !EndOfTable(table[r]); ++r) {
    if (skipViewTexts && r >= 1 && r <= 5) continue;
    const ControlTextRecord &rec = table[r];
    // One character more than the 64 kept from the record, so a text that fills its field still
    // ends in a terminator.
    WCHAR text[65];
    memcpy(text, rec.text, sizeof rec.text);
    text[64] = 0;
    if (!text[0]) {
      // A name a table holds twice gives its text to the first record only:
      // the later one is left to its dialog by design.
      if (node && ShowsOn(window, rec, r, titleFromFirst) && !NamedBefore(table, r)) {
        // The extra zeroed byte ends a name that fills its whole field before it is handed on as a
        // C string.
        char key[sizeof rec.key + 1] = {};
        memcpy(key, rec.key, sizeof rec.key);
        Lookup_Miss(node, key, where);
      }
      continue;
    }
    // A record holds up to 15 control ids; 0 ends them early and -1 is passed over. Ids {1001, -1,
    // 1002, 0} put the text on 1001 and 1002.
    for (int i = 0; i < 15 && rec.controls[i] != 0; ++i) {
      if (rec.controls[i] == -1) continue;
      // For the title record the ids are not used as controls, but at least one that is neither 0
      // nor -1 must be there, or this line is not reached and the title stays as it was.
      if (titleFromFirst && r == 0) SetWindowTextW(window, text);
      else SetDlgItemTextW(window, rec.controls[i], text);
    }
  }
  return 1;
}

// Folds A to Z by hand, so the result does not depend on the locale. Keywords are fields of 32
// bytes: two that agree in all 32 are equal even with no terminator.
bool KeywordEqualsNoCase(const char *a, const char *b) {
  for (size_t i = 0; i < 32; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
  return true;
}

// Whether the installable option of `feature` (exact keyword) currently
// selects the value `option` in the device-option record.
bool OptionSelected(const DevOption *d, const DeviceOptionEntry *table, const char *feature, const char *option) {
  if (!d || !table || !feature || !option) return false;
  for (int pos = 0; table[pos].head.keyword[0] && pos < kMaxDeviceOptions; ++pos) {
    if (strncmp(table[pos].head.keyword, feature, 32) != 0) continue;
    // The choice array runs parallel to the option table: the feature found at table position 3
    // has its chosen value's index in nOptionChoice[3]. Reordering one without the other would
    // read another feature's choice.
    long index = d->nOptionChoice[pos];
    const auto *values = reinterpret_cast<const DeviceOptionValue *>(table[pos].list);
    if (index < 0 || !values) return false;
    // The list is walked up to its empty keyword instead of being indexed directly, so a stored
    // index beyond the end is caught. With three values and a stored index of 5 the loop runs out
    // and the answer is false.
    for (long i = 0; values[i].head.keyword[0]; ++i)
      if (i == index) return strncmp(values[i].head.keyword, option, 32) == 0;
    return false;
  }
  return false;
}

// The value behind list box 1078's selection, when one is selected.
bool SelectedOptionValue(HWND dialog, LRESULT *value) {
  HWND list = GetDlgItem(dialog, kInstallableOptionList);
  if (!list) return false;
  LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_ERR here means that no row is selected; `*value` is then left untouched, so callers must
  // test the result first.
  if (sel == LB_ERR) return false;
  *value = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  return true;
}

// Looks for a table entry whose value equals the list row's item data and whose keyword is `k1` or
// `k2`. An entry with the right value but another keyword does not stop the search, and `k2` may
// be null.
bool TableHasValueWith(const DeviceOptionEntry *table, LRESULT value, const char *k1, const char *k2) {
  if (!table) return false;
  for (int i = 0; table[i].head.keyword[0] && i < kMaxDeviceOptions; ++i) {
    if (table[i].head.value != value) continue;
    if (KeywordEqualsNoCase(table[i].head.keyword, k1) || (k2 && KeywordEqualsNoCase(table[i].head.keyword, k2)))
      return true;
  }
  return false;
}

// The halves are signed: on a monitor left of the primary one x is negative, and a low word of
// 0xFFF6 must become -10, not 65526.
POINT MessagePoint(DWORD pos) {
  return {static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
}

// A window's rectangle in another window's client coordinates.
RECT RectIn(HWND of, HWND in) {
  RECT r{};
  GetWindowRect(of, &r);
  Cmn_RectScreenToClient(in, &r);
  return r;
}

// Selection is tested before the disabled state, so a row that is both gets the highlight text
// colour, which suits the highlight background.
COLORREF ItemTextColour(const DRAWITEMSTRUCT *item) {
  if (item->itemState & ODS_SELECTED) return GetSysColor(COLOR_HIGHLIGHTTEXT);
  if (item->itemState & ODS_DISABLED) return GetSysColor(COLOR_GRAYTEXT);
  return GetSysColor(COLOR_WINDOWTEXT);
}

// Null counts as an empty text; any other text must be terminated.
int Length(const WCHAR *t) {
  int n = 0;
  while (t && t[n]) ++n;
  return n;
}

// Text drawn transparent in the item's colour; the background mode is
// restored, the text colour left as set.
BOOL DrawItemText(const DRAWITEMSTRUCT *item, int x, int y, const WCHAR *text) {
  if (!text) return TRUE;
  SetTextColor(item->hDC, ItemTextColour(item));
  int mode = SetBkMode(item->hDC, TRANSPARENT);
  BOOL r = TextOutW(item->hDC, x, y, text, Length(text));
  SetBkMode(item->hDC, mode);
  return r;
}

// Gives the y that centres one line in the row: a row from 0 to 32 with text 16 high starts at 8.
// An empty or null text may measure no height, so the font's own height stands in.
int TextTop(const DRAWITEMSTRUCT *item, const WCHAR *text) {
  SIZE size{};
  GetTextExtentPoint32W(item->hDC, text ? text : u"", text ? Length(text) : 0, &size);
  if (!size.cy) {
    TEXTMETRICW tm{};
    GetTextMetricsW(item->hDC, &tm);
    size.cy = tm.tmHeight;
  }
  return (item->rcItem.top + item->rcItem.bottom - size.cy) / 2;
}

// A system icon is shared: drawn, never destroyed.
void DrawSystemIcon(HDC dc, int id, int x, int y, int size) {
  if (HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(id)))
    DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
}

// Gives null for id 0 or when there is no image module. The caller owns the bitmap and must delete
// it, after it has been selected out of every device context.
HBITMAP LoadImageBitmap(int id) {
  HMODULE module = Module_GetImageResModule();
  return module && id ? LoadBitmapW(module, MAKEINTRESOURCEW(id)) : nullptr;
}

// Stretches mask (SRCAND) then image (SRCINVERT, or SRCAND without a mask)
// from the picture at (0, srcY) onto the item.
// Draws the `size` x `size` picture at (srcX, srcY) of a strip (its mask
// with SRCAND, then the picture with SRCINVERT) at (x, y).
void BlitPictureAt(HDC dc, HBITMAP image, HBITMAP mask, int x, int y, int size, int srcX, int srcY, int srcWidth) {
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  // A monochrome bitmap is blitted in the target's text and background colours: 0 bits become
  // black and 1 bits white. With SRCAND the white parts of the mask then keep the background and
  // the black parts clear it, and SRCINVERT puts the picture into the cleared area. Other colours
  // here would tint the result.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
  HGDIOBJ old = nullptr;
  if (mask) {
    old = SelectObject(mem, mask);
    StretchBlt(dc, x, y, size, size, mem, srcX, srcY, srcWidth, size, SRCAND);
  }
  if (image) {
    HGDIOBJ prev = SelectObject(mem, image);
    // `old` must stay the bitmap the new context started with. When a mask was selected first,
    // `prev` is that mask and is not the one to put back.
    if (!old) old = prev;
    StretchBlt(dc, x, y, size, size, mem, srcX, srcY, srcWidth, size, mask ? SRCINVERT : SRCAND);
  }
  // The caller's bitmaps have to be out of the context before it goes, because the callers delete
  // them right after this returns.
  if (old) SelectObject(mem, old);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  DeleteDC(mem);
}

// Cells stacked from the top of the strip.
void BlitPicture(HDC dc, HBITMAP image, HBITMAP mask, int x, int y, int size, int srcY, int srcWidth) {
  BlitPictureAt(dc, image, mask, x, y, size, 0, srcY, srcWidth);
}

// The horizontal dialog base unit, the average character width of the system font; the row
// painters use it and its half as their spacing.
int BaseUnitX() { return LOWORD(GetDialogBaseUnits()); }

}  // namespace

// ---- Controls.

int Dlg_ShowItem(HWND dialog, int itemId, int show) {
  HWND item = GetDlgItem(dialog, itemId);
  if (!item) return 0;
  Cmn_ShowWindowEnable(item, show);
  return 1;
}

namespace {
// The presence of this window property is the whole mark. Its value is 1 because GetPropW returns
// null for a property that is not set, so a null value could not be told from none.
const WCHAR kHiddenByPage[] = u"VxHiddenByPage";
}  // namespace

// The mark is changed together with the visibility. A window hidden by a plain ShowWindow carries
// no mark, and Cmn_IsHiddenByPage answers 0 for it.
void Cmn_ShowWindowEnable(HWND window, int show) {
  if (!window) return;
  if (show)
    RemovePropW(window, kHiddenByPage);
  else
    SetPropW(window, kHiddenByPage, reinterpret_cast<HANDLE>(1));
  ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  EnableWindow(window, show ? TRUE : FALSE);
}

int Cmn_IsHiddenByPage(HWND window) { return window && GetPropW(window, kHiddenByPage) ? 1 : 0; }

void Cmn_EnableWindowIfVisible(HWND window, int enable) {
  if (!window) return;
  if (!enable) {
    EnableWindow(window, FALSE);
    return;
  }
  // ShowWindow returns whether the window was visible before the call, which is how the state is
  // read. A window that was hidden is hidden again at once and left disabled; the page's mark is
  // not touched.
  BOOL wasVisible = ShowWindow(window, SW_SHOW);
  if (!wasVisible) ShowWindow(window, SW_HIDE);
  EnableWindow(window, wasVisible ? TRUE : FALSE);
}

void Dlg_EnableItem(HWND dialog, int itemId, int enable) {
  Cmn_EnableWindowIfVisible(GetDlgItem(dialog, itemId), enable);
}

void Dlg_FocusItem(HWND dialog, int itemId) {
  HWND item = GetDlgItem(dialog, itemId);
  // Nothing is sent when the control already has the focus, so its selection and caret stay as the
  // user left them.
  if (item && GetFocus() == item) return;
  // With 1 as the last argument the message takes a window handle. Unlike a bare SetFocus it also
  // lets the dialog manager update the default button and select an edit's text.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), 1);
}

// The high bit means the key is down; the low bit is the toggle state of keys such as Caps Lock
// and is masked out. The state is that of the message being handled, not of the keyboard at this
// instant.
int Cmn_IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) ? 1 : 0; }
int Cmn_IsEnterKeyDown() { return Cmn_IsKeyDown(VK_RETURN); }

// ---- Texts.

int Dlg_SetControlTexts(HWND page, const ControlTextRecord *table, const CodePlace &where) {
  return SetTexts(page, table, true, false, where);
}

// The template id and the page context are not used; the result is the same as from
// Dlg_SetControlTexts.
int Dlg_SetControlTextsForPage(HWND page, const ControlTextRecord *table, int, const PageContext *,
                               const CodePlace &where) {
  return SetTexts(page, table, true, false, where);
}

int Dlg_SetDialogTexts(HWND window, const ControlTextRecord *table, const CodePlace &where) {
  return SetTexts(window, table, false, true, where);
}

void Dm_FormatPageNumber(const OEMDEV *oemdev, WCHAR *output, size_t length) {
  if (!oemdev || !output || !length) return;
  // The sample is built in a zeroed block and copied over whole, so `output` must really have room
  // for `length` characters: all of them are written, not just the text.
  HLOCAL block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, length * sizeof(WCHAR));
  if (!block) return;
  auto *text = static_cast<WCHAR *>(block);
  const OemDateTimePageNo &pn = oemdev->DateTimePageNo;
  ModelContext *ctx = Ctx_Current();
  WCHAR preview[49] = {};
  if (ctx) memcpy(preview, ctx->pageNumberPreviewText, sizeof ctx->pageNumberPreviewText);
  const int32_t start = pn.nPN_StartNum, chapter = pn.nPN_ChapterNum;
  const char16_t *format = u"P%d";
  // Both arguments begin as the start number, and `count` says how many the format uses. A format
  // value not listed below keeps "P%d", so a start number of 5 reads "P5".
  TextFmtArg args[2] = {start, start};
  size_t count = 1;
  switch (pn.bPN_PageNumFormat) {
    case 1:
      format = u"%d/%s";
      args[1] = TextFmtArg(static_cast<const char16_t *>(preview));
      count = 2;
      break;
    case 2: format = u"%d"; break;
    case 3: format = u"-%d-"; break;
    case 4:
      // The chapter goes first and the start number stays second: chapter 2 with start number 5
      // reads "2-5".
      format = u"%d-%d";
      args[0] = TextFmtArg(chapter);
      count = 2;
      break;
    default: break;
  }
  Fmt_Text(text, length, format, args, count);
  memcpy(output, text, length * sizeof(WCHAR));
  LocalFree(block);
}

void Dlg_SetPageNumberText(HWND dialog, const PageContext *page, int itemId) {
  // Zeroed first, because Dm_FormatPageNumber may return without writing; the control is then
  // cleared.
  WCHAR text[260] = {};
  Dm_FormatPageNumber(Sheet_GetPrivateDevMode(page), text, 260);
  SetDlgItemTextW(dialog, itemId, text);
}

void Dlg_SetNumberText(HWND dialog, const PageContext *, const char *key, size_t keyLength,
                       const ControlTextRecord *table, int number, int itemId, int lowerEnd) {
  if (!table || !key) return;
  // Clamped to the size of the name field, so the comparison below stays inside the record.
  if (keyLength > sizeof table->key) keyLength = sizeof table->key;
  for (int r = 0; !EndOfTable(table[r]); ++r) {
    // `key` must have `keyLength` bytes before its terminator, or no record matches. The record's
    // name need only begin with those bytes, and the first such record wins.
    if (memcmp(table[r].key, key, strnlen(key, keyLength)) != 0 || strnlen(key, keyLength) < keyLength) continue;
    WCHAR format[65];
    memcpy(format, table[r].text, sizeof table[r].text);
    format[64] = 0;
    const WCHAR *f = format[0] ? format : (lowerEnd ? u"%d" : u"+%d");
    WCHAR text[96];
    TextFmtArg a[] = {static_cast<int32_t>(number)};
    Fmt_Text(text, 96, f, a, 1);
    SetDlgItemTextW(dialog, itemId, text);
    return;
  }
}

// Centres the label under the thumb's place at position 0. The trackbar is really moved there and
// not put back, so the caller has to set the true position afterwards.
void Dlg_AlignToTrackbar(HWND dialog, const PageContext *, int trackbarId, int labelId) {
  HWND bar = GetDlgItem(dialog, trackbarId);
  HWND label = GetDlgItem(dialog, labelId);
  if (!bar || !label) return;
  SendMessageW(bar, TBM_SETPOS, TRUE, 0);
  RECT thumb{};
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT corners[2] = {{thumb.left, thumb.top}, {thumb.right, thumb.bottom}};
  for (POINT &p : corners) {
    ClientToScreen(bar, &p);
    ScreenToClient(dialog, &p);
  }
  RECT r = RectIn(label, dialog);
  int width = r.right - r.left, height = r.bottom - r.top;
  // Both halves round up. A thumb from 40 to 51 has its centre at 40 + 12 / 2 = 46, and a label 31
  // wide then starts at 46 - 16 = 30.
  int thumbCentre = corners[0].x + (corners[1].x - corners[0].x + 1) / 2;
  MoveWindow(label, thumbCentre - (width + 1) / 2, r.top, width, height, FALSE);
}

// ---- List selections.

int Dlg_IsAuthOptionSelected(HWND dialog, const DeviceOptionEntry *table) {
  LRESULT value = 0;
  if (!SelectedOptionValue(dialog, &value)) return 0;
  return TableHasValueWith(table, value, "DevUserAuthentication", "DevAccountTrack") ? 1 : 0;
}

int Dlg_IsPublicUserSelected(HWND dialog, const DeviceOptionEntry *table) {
  LRESULT value = 0;
  if (!SelectedOptionValue(dialog, &value)) return 0;
  return TableHasValueWith(table, value, "DevPublicUser", nullptr) ? 1 : 0;
}

int Ctx_IsUserAuthDisabled(const DevOption *devOption, const DeviceOptionEntry *table) {
  return OptionSelected(devOption, table, "DevUserAuthentication", "DevUserAuthentic_Dis") ? 1 : 0;
}

int Opt_IsSelected(const DevOption *devOption, const DeviceOptionEntry *table, const char *feature,
                   const char *option) {
  return OptionSelected(devOption, table, feature, option) ? 1 : 0;
}

int Auth_IsSimpleAuthEnabled(const DevOption *devOption) {
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // A set `cap` implies a set `ctx`, so the use of `ctx` after `offered` cannot meet a null
  // pointer. The model must offer the function before the device's choice is looked at.
  const bool offered = cap && ((cap->bCapUserAuthentic_NoPassWord && cap->nCapUserAuthentic_NoPassWordType == 2) ||
                               cap->bCapSimpleAuthentication);
  return offered && OptionSelected(devOption, static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable),
                                   "OpSimpleAuth", "EnaOpSimpleAuth")
             ? 1
             : 0;
}

int Opt_IsFixSecurePrint(const CmnDevCap *cap, const DevOption *devOption, const DeviceOptionEntry *table) {
  if (!cap || (cap->nCapFixSecurePrint != 1 && cap->nCapFixSecurePrint != 2)) return 0;
  if (OptionSelected(devOption, table, "OpFixSecurePrint", "EnaOpFixSecurePrint")) return 1;
  // The record's own field counts even when the option table is missing or does not list the
  // feature.
  return devOption && devOption->FixSecurePrint ? 1 : 0;
}

int Opt_IsFixSecurePrintOutput(const CmnDevCap *cap, const DevOption *devOption, const DeviceOptionEntry *table,
                               const FixSettingRecord *fixed) {
  if (!Opt_IsFixSecurePrint(cap, devOption, table)) return 0;
  return fixed && FixSetting_IsFixed(fixed, "OutputMethod") ? 0 : 1;
}

int Opt_IsFixSecurePrintFor(const CmnDevCap *cap, const DevOption *devOption, const DeviceOptionEntry *table,
                            HANDLE printer) {
  FixSettingRecord fixed;
  // `fixed` is not initialised, so it may be used only after a successful read; in other cases the
  // answer comes from the check that ignores fixed settings.
  if (printer && printer != INVALID_HANDLE_VALUE && FixSetting_Read(printer, &fixed))
    return Opt_IsFixSecurePrintOutput(cap, devOption, table, &fixed);
  return Opt_IsFixSecurePrint(cap, devOption, table);
}

// The result is also the feature's index in DevOption's nOptionChoice, as OptionSelected walks the
// same table.
int Opt_FindFeature(const void *, const DeviceOptionEntry *table, const char *feature) {
  for (int i = 0; table && feature && i < kMaxDeviceOptions && table[i].head.keyword[0]; ++i)
    if (strncmp(table[i].head.keyword, feature, sizeof table[i].head.keyword) == 0) return i;
  return -1;
}

int Opt_IsPublicUserAllowed(const void *, const DevOption *devOption, const DeviceOptionEntry *table) {
  return Opt_IsSelected(devOption, table, "DevPublicUser", "DevPublicUserAccess_OK");
}

int Auth_GetUserAuthMode(const DevOption *devOption, const DeviceOptionEntry *table) {
  // The order is the contract: the result is the index plus one, so "DevUserAuthentic_Engin" at
  // index 2 gives 3. Inserting or moving a name changes the numbers callers get.
  static const char *const kModes[] = {"DevUserAuthentic_Dis",          "DevUserAuthentic_GeneralSV",
                                       "DevUserAuthentic_Engin",        "DevUserAuthentic_InterSV",
                                       "DevUserAuthentic_EngineandGSV", "DevUserAuthentic_EngineandISV"};
  for (size_t i = 0; i < sizeof kModes / sizeof kModes[0]; ++i)
    if (OptionSelected(devOption, table, "DevUserAuthentication", kModes[i])) return static_cast<int>(i + 1);
  return 0;
}

int Opt_HasUserAuthOption(const DeviceOptionEntry *table, const char *option) {
  if (!table || !option) return 0;
  for (int pos = 0; pos < kMaxDeviceOptions && table[pos].head.keyword[0]; ++pos) {
    if (strncmp(table[pos].head.keyword, "DevUserAuthentication", 32) != 0) continue;
    const auto *values = reinterpret_cast<const DeviceOptionValue *>(table[pos].list);
    // This asks what the table offers, not what is chosen, so no DevOption is needed.
    for (long i = 0; values && values[i].head.keyword[0]; ++i)
      if (strncmp(values[i].head.keyword, option, 32) == 0) return 1;
    return 0;
  }
  return 0;
}

LRESULT Dlg_GetListSelectionData(HWND dialog) {
  HWND list = GetDlgItem(dialog, kCustomPaperList);
  ModelContext *ctx = Ctx_Current();
  // The row comes from the context and not from the list's current selection; -1 there means none
  // is remembered.
  if (!list || !ctx || ctx->listSelection == -1) return 0;
  LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(ctx->listSelection), 0);
  // A remembered row that is no longer in the list gives LB_ERR, which is reported as 0 like no
  // row at all.
  return data == LB_ERR ? 0 : data;
}

// ---- Windows and points.

void Cmn_CenterWindowOnDesktop(HWND window) {
  RECT w{}, d{};
  if (!GetWindowRect(window, &w) || !GetClientRect(GetDesktopWindow(), &d)) return;
  // Half the window's size is taken from the desktop's centre: on a desktop 1920 wide a window 401
  // wide starts at 960 - 200 = 760.
  int x = (d.left + d.right) / 2 - (w.right - w.left) / 2;
  int y = (d.top + d.bottom) / 2 - (w.bottom - w.top) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Cmn_RectScreenToClient(HWND window, RECT *rect) {
  if (!rect) return;
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ScreenToClient(window, &a);
  ScreenToClient(window, &b);
  *rect = {a.x, a.y, b.x, b.y};
}

void Cmn_ScreenToClientRect(HWND window, RECT *rect) { Cmn_RectScreenToClient(window, rect); }

int Dlg_IsItemHidden(HWND dialog, int itemId) {
  HWND item = GetDlgItem(dialog, itemId);
  // IsWindowVisible also needs every parent to be visible, so all items of a page that is not
  // shown count as hidden here, whether or not the page hid them.
  return item && IsWindowVisible(item) ? 0 : 1;
}

int IsDeviceOptionValue(const DevOption *devOption, const char *feature, const char *option) {
  ModelContext *ctx = Ctx_Current();
  const auto *table = ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
  return OptionSelected(devOption, table, feature, option) ? 1 : 0;
}

int Dlg_IsPointOnListedControl(HWND dialog, HWND clicked, DWORD messagePos, const int *ids) {
  if (!ids) return 0;
  int clickedId = clicked ? GetDlgCtrlID(clicked) : 0;
  // A clicked window with an id of its own is judged by that id alone, without looking at the
  // point. The geometry below serves clicks that reach the dialog itself, as those on a disabled
  // control do.
  if (clickedId) {
    for (const int *id = ids; *id > 0; ++id)
      if (*id == clickedId) return 1;
    return 0;
  }
  POINT p = MessagePoint(messagePos);
  ScreenToClient(dialog, &p);
  for (const int *id = ids; *id > 0; ++id) {
    HWND item = GetDlgItem(dialog, *id);
    if (!item) continue;
    RECT r = RectIn(item, dialog);
    if (PtInRect(&r, p)) return 1;
  }
  return 0;
}

HWND Dlg_HitTestHintControls(HWND page, HWND clicked, DWORD messagePos) {
  // A click that reached a child window already names its control. When the page itself got it,
  // the two buttons are searched by position, and the page is returned if neither lies under the
  // point.
  if (clicked != page) return clicked;
  static const int kShared[3] = {kViewToggleButton, kPrinterInfoButton, 0};
  POINT p = MessagePoint(messagePos);
  ScreenToClient(page, &p);
  for (const int *id = kShared; *id; ++id) {
    HWND item = GetDlgItem(page, *id);
    if (!item) continue;
    RECT r = RectIn(item, page);
    if (PtInRect(&r, p)) return item;
  }
  return page;
}

// ---- Owner-drawn items.

namespace {
int IconTextX(const DRAWITEMSTRUCT *item, int iconId, int indent) {
  const RECT &r = item->rcItem;
  // A combo box's closed field without an icon needs no icon column, so its text moves to 4 pixels
  // from the left edge; rows in the dropped list keep the full indent and stay aligned.
  if (!iconId && (item->itemState & ODS_COMBOBOXEDIT)) return r.left + 4;
  return r.left + indent;
}
void DrawIconColumn(const DRAWITEMSTRUCT *item, int iconId) {
  const RECT &r = item->rcItem;
  if (iconId) DrawSystemIcon(item->hDC, iconId, r.left, r.top, r.bottom - r.top);
}
}  // namespace

void Cmn_DrawIconText(const DRAWITEMSTRUCT *item, int iconId, const WCHAR *text) {
  if (!item) return;
  DrawIconColumn(item, iconId);
  const RECT &r = item->rcItem;
  // The icon is as wide as the row is high, so the indent follows the height: in a row 20 high the
  // text starts 24 pixels in.
  DrawItemText(item, IconTextX(item, iconId, r.bottom - r.top + 4), r.top + 1, text);
}

BOOL Cmn_DrawIconTextFixedIndent(const DRAWITEMSTRUCT *item, int iconId, const WCHAR *text) {
  if (!item) return FALSE;
  DrawIconColumn(item, iconId);
  return DrawItemText(item, IconTextX(item, iconId, 20), item->rcItem.top + 1, text);
}

void Cmn_DrawIconBitmapItem(const DRAWITEMSTRUCT *item, int iconId, int imageId, int maskId, int imageIndex,
                            const WCHAR *text, int size, int stripWidth) {
  if (!item) return;
  const RECT &r = item->rcItem;
  const int unit = BaseUnitX();
  const int height = r.bottom - r.top;
  // 0xFFFF means that the row has no icon column, while 0 keeps the column's room but draws
  // nothing in it, so rows with and without an icon line up.
  const bool iconColumn = iconId != 0xFFFF;
  if (iconColumn && iconId) DrawSystemIcon(item->hDC, iconId, r.left + unit / 2, r.top + (height - size) / 2, size);
  HBITMAP image = LoadImageBitmap(imageId);
  HBITMAP mask = LoadImageBitmap(maskId);
  if (image || mask) {
    // With a base unit of 8 the picture starts at 4 without an icon column and at 4 + 4 + 16 = 24
    // with one. The text below starts at 40 or 60 for a strip 32 wide, 4 pixels after the picture
    // in both cases.
    int x = r.left + unit / 2 + (iconColumn ? unit / 2 + 16 : 0);
    BlitPicture(item->hDC, image, mask, x, r.top + (height - size) / 2, size, imageIndex * size, stripWidth);
  }
  // The bitmaps belong to this call and must be freed on every paint, or each redraw would use up
  // GDI handles.
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
  if (text) {
    int x = r.left + stripWidth + unit + (iconColumn ? unit / 2 + 16 : 0);
    DrawItemText(item, x, TextTop(item, text), text);
  }
}

void Cmn_DrawBitmapItem(const DRAWITEMSTRUCT *item, int imageId, int maskId, int imageIndex, const WCHAR *text) {
  Cmn_DrawIconBitmapItem(item, 0xFFFF, imageId, maskId, imageIndex, text, 32, 32);
}

void Dlg_DrawBitmapItem(HWND, const DRAWITEMSTRUCT *item, int imageId, int maskId) {
  if (!item) return;
  HBITMAP image = LoadImageBitmap(imageId);
  HBITMAP mask = LoadImageBitmap(maskId);
  BITMAP info{};
  // Both pictures are needed, and the image's own size sets the area drawn. It is centred across
  // the item and starts at its top edge: a picture 40 wide in an item 100 wide starts at 50 - 20 =
  // 30.
  if (image && mask && GetObjectW(image, sizeof info, &info) == static_cast<int>(sizeof info)) {
    const RECT &r = item->rcItem;
    const int w = info.bmWidth, h = info.bmHeight;
    const int x = r.left + (r.right - r.left) / 2 - w / 2, y = r.top;
    if (HDC mem = CreateCompatibleDC(item->hDC)) {
      HGDIOBJ old = SelectObject(mem, mask);
      BitBlt(item->hDC, x, y, w, h, mem, 0, 0, SRCAND);
      // The returned mask is ignored on purpose; `old` already holds the context's first bitmap,
      // which has to go back before the context is deleted.
      SelectObject(mem, image);
      BitBlt(item->hDC, x, y, w, h, mem, 0, 0, SRCINVERT);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
}

namespace {
// A picture cell of a strip (from the top, or from the left when
// `cellsInARow`), an optional overlay picture over it, then the text.
void DrawPairItem(const DRAWITEMSTRUCT *item, int imageId, int maskId, int imageIndex, const WCHAR *text,
                  int overlayImageId, int overlayMaskId, bool cellsInARow) {
  if (!item) return;
  const RECT &r = item->rcItem;
  const int unit = BaseUnitX();
  HBITMAP image = LoadImageBitmap(imageId);
  HBITMAP mask = LoadImageBitmap(maskId);
  HBITMAP overImage = nullptr, overMask = nullptr;
  // The overlay takes part only when both of its ids are given and both bitmaps load.
  if (overlayImageId && overlayMaskId) {
    overImage = LoadImageBitmap(overlayImageId);
    overMask = LoadImageBitmap(overlayMaskId);
  }
  if (image && mask) {
    int x = r.left + unit / 2, y = r.top + (r.bottom - r.top - 32) / 2;
    // Cells are 32 pixels square, so index 3 starts at 96, counted along x for a row of cells and
    // along y for a stack.
    const int cell = imageIndex * 32;
    BlitPictureAt(item->hDC, image, mask, x, y, 32, cellsInARow ? cell : 0, cellsInARow ? 0 : cell, 32);
    // The overlay is one picture, drawn over the cell.
    if (overImage && overMask) BlitPicture(item->hDC, overImage, overMask, x, y, 32, 0, 32);
  }
  // Done before the text, as the function has several ways out after this point.
  for (HBITMAP b : {image, mask, overImage, overMask})
    if (b) DeleteObject(b);
  if (!text) return;
  // A text longer than the row's room beside the picture goes onto two lines
  // (the row is as tall as the picture), centred as one line is.
  const int x = r.left + 32 + unit;
  SIZE one{};
  GetTextExtentPoint32W(item->hDC, text, Length(text), &one);
  if (one.cx <= r.right - x) {
    DrawItemText(item, x, TextTop(item, text), text);
    return;
  }
  RECT box{x, r.top, r.right, r.bottom};
  // This call only measures. It sets the bottom of `box` to the wrapped text's height and may
  // change its right edge, which is why `box` is built anew before drawing.
  DrawTextW(item->hDC, text, Length(text), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  const int height = box.bottom - box.top;
  // A wrapped text 26 high in a row of 32 starts 3 pixels down. One taller than the row starts at
  // its top, not above it, and is clipped at the row's bottom.
  box = RECT{x, r.top + std::max(0, (static_cast<int>(r.bottom - r.top) - height) / 2), r.right, r.bottom};
  SetTextColor(item->hDC, ItemTextColour(item));
  const int mode = SetBkMode(item->hDC, TRANSPARENT);
  DrawTextW(item->hDC, text, Length(text), &box, DT_WORDBREAK | DT_NOPREFIX);
  SetBkMode(item->hDC, mode);
}
}  // namespace

void Cmn_DrawBitmapPairItem(const DRAWITEMSTRUCT *item, int imageId, int maskId, int imageIndex, const WCHAR *text,
                            int overlayImageId, int overlayMaskId) {
  DrawPairItem(item, imageId, maskId, imageIndex, text, overlayImageId, overlayMaskId, false);
}

void Cmn_DrawBitmapRowItem(const DRAWITEMSTRUCT *item, int imageId, int maskId, int cell, const WCHAR *text,
                           int overlayImageId, int overlayMaskId) {
  DrawPairItem(item, imageId, maskId, cell, text, overlayImageId, overlayMaskId, true);
}

