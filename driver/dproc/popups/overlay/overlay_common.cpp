/*
 * Gives the overlay dialogs a common base: state per window, form lists opened on first use, texts
 * for a form, and drawing and list box helpers. The two form lists are cached in the sheet's work
 * area, so dialogs of one sheet share them. For a form, ReadHeader loads a fixed block of bytes,
 * the text functions decode fields from it at set offsets, and RowValue picks the text for a table
 * row. LabelText uses the same row numbers, so the two must change together. Missing capabilities,
 * files or texts lead to defaults, not errors.
 */
#include "overlay/overlay_common.h"

#include <algorithm>
#include <cstring>
#include <cwchar>


#include <commctrl.h>
#include <customdraw.h>
#include <prsht.h>
#include <scrollbars.h>

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_launcher/popup_state.h"
#include "popup_launcher/popup_steps.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"

namespace ovl {
namespace {
const WCHAR kStateProp[] = u"VxOverlayDialog";
constexpr PopupState<State> kState{kStateProp};

const CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The names the form lists' key is made of.
struct ListNames {
  WCHAR vendor[256], printer[MAX_PATH], driver[MAX_PATH];
};
// False when the context, the printer handle or either name is missing; `out` may then be partly
// filled and must not be used.
bool NamesOf(const PageContext *page, ListNames *out) {
  ModelContext *ctx = Ctx_Current();
  HANDLE printer = Sheet_GetPrinterHandle(page);
  *out = {};
  if (!ctx || !printer || !Cmn_GetPrinterName(printer, out->printer, MAX_PATH) ||
      !Cmn_GetDriverName(printer, out->driver, MAX_PATH))
    return false;
  // Copies one element less than the field holds, 255 of 256 characters, so the zero set above
  // remains as the terminator.
  std::memcpy(out->vendor, ctx->vendorKeyName, sizeof out->vendor - sizeof out->vendor[0]);
  return true;
}

// Stops at the first zero or at the end of the array, so a text that fills its array without a
// terminator is read no further.
template <size_t N>
std::u16string Bounded(const char16_t (&text)[N]) {
  return std::u16string(text, std::find(text, text + N, u'\0'));
}
std::u16string Or(const std::u16string &text, const char16_t *builtIn) { return text.empty() ? builtIn : text; }

// Copied bytewise because the offset need not be aligned. The caller must keep `at` + 2 inside the
// header; there is no range check.
uint16_t U16(const Header &h, size_t at) {
  uint16_t v;
  std::memcpy(&v, h.bytes + at, 2);
  return v;
}
int32_t I32(const Header &h, size_t at) {
  int32_t v;
  std::memcpy(&v, h.bytes + at, 4);
  return v;
}
}  // namespace

State *Attach(HWND dialog, LPARAM page, int templateId) {
  State *s = kState.Attach(dialog, page);
  s->templateId = templateId;
  return s;
}

State *StateOf(HWND dialog) { return kState.Of(dialog); }
void Detach(HWND dialog) { kState.Detach(dialog); }
OEMDEV *Settings(HWND dialog) { return kState.Settings(dialog); }

// Without capabilities the type is 1, so HostKind is true, while the capability switches below
// read as off.
int Kind() {
  const CmnDevCap *cap = Cap();
  return cap ? cap->nCapOverlay_DlgType : 1;
}
bool HostKind() { return Kind() == 1 || Kind() == 2; }
bool SharedIconsOn() { return Cap() && Cap()->bCapOverlay_Shared; }
bool ColorLineOn() { return Cap() && Cap()->bCapOverlayInfoColor; }
bool DeleteOpensDialog() { return Cap() && Cap()->bCapOverlayInfoDelButton; }

// Opens the list on first use and keeps it in the work area. If the names can't be had or the open
// fails, the result is null and the next call tries again.
FormList *Forms(const PageContext *page) {
  PageWorkArea *work = Sheet_GetWorkArea(page);
  ListNames names;
  if (work && !work->pFormList && NamesOf(page, &names))
    work->pFormList = Form_OpenList(names.vendor, names.printer, names.driver, Sheet_GetDeviceOptions(page));
  return work ? work->pFormList : nullptr;
}

// Cached in the same way as Forms, but in its own slot and without the device options.
DevOvlList *DeviceForms(const PageContext *page) {
  PageWorkArea *work = Sheet_GetWorkArea(page);
  ListNames names;
  if (work && !work->pDevOvlList && NamesOf(page, &names))
    work->pDevOvlList = DevOvl_OpenList(names.vendor, names.printer, names.driver);
  return work ? work->pDevOvlList : nullptr;
}

Chosen ChosenOf(const PageContext *page) {
  FormChosenSlot &slot = Form_ChosenSlot(Sheet_GetWorkArea(page));
  return {slot.current, slot.second, slot.changed};
}

// PSM_CHANGED goes to the window's parent, so `dialog` should be a page directly inside the
// property sheet.
void Notify(HWND dialog, const PageContext *page) {
  SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
  EasySet_MarkModified(dialog, Sheet_GetPrivateDevMode(page));
}

// Repairs a stored form position that no longer passes the check: the first form is chosen if
// there is one, otherwise the overlay is switched off and the position becomes -1. The list is
// saved whether or not a repair was needed.
void CheckStoredForm(HWND dialog, const PageContext *page, FormList *forms) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(page);
  if (!forms || !oem) return;
  if (!Form_CheckStoredEntry(Sheet_GetDeviceOptions(page), Sheet_GetPrinterHandle(page), oem->nFormListPos)) {
    const BYTE overlay = oem->bOverlay;
    const SHORT position = oem->nFormListPos;
    if (Form_FirstEntry(forms)) {
      oem->nFormListPos = 0;
    } else {
      oem->bOverlay = 0;
      oem->nFormListPos = -1;
    }
    // The sheet is marked changed only if a value really differs; a failed check at position 0
    // with forms present leaves everything as it was.
    if (overlay != oem->bOverlay || position != oem->nFormListPos) Notify(dialog, page);
  }
  Form_SaveList(forms);
}

// A missing entry or path, or a failed read, gives a header of zeros. The names, orientation and
// colour then come out empty and the resolution as "0 dpi".
Header ReadHeader(const FormEntry *entry) {
  Header h;
  if (!entry || !entry->path || !Form_ReadFileHeader(entry->path, h.bytes)) std::memset(h.bytes, 0, sizeof h.bytes);
  return h;
}

// The part after the last backslash, slash or colon, so C:\forms\a.frm gives a.frm. A path that
// ends in a separator, or a null one, gives an empty name.
std::u16string FileName(const WCHAR *path) {
  const WCHAR *file = path ? path : u"";
  for (const WCHAR *c = file; *c; ++c)
    if (*c == u'\\' || *c == u'/' || *c == u':') file = c + 1;
  return file;
}

std::u16string FolderOf(const WCHAR *path) {
  const std::u16string p = path ? path : u"";
  const std::u16string file = FileName(path);
  std::u16string folder = p.substr(0, p.size() - file.size());
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return folder;
}

// Reads the 64 bytes from offset 16 in the system's ANSI code page.
std::u16string AnsiName(const Header &h) {
  char name[65] = {};
  std::memcpy(name, h.bytes + 16, 64);  // terminated by the 65th byte
  WCHAR wide[65] = {};
  if (name[0]) MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 64);
  return wide;
}

// Reads up to 64 two-byte characters from offset 96, ending at the first zero, so the last one
// read lies at offset 222.
std::u16string WideName(const Header &h) {
  std::u16string name;
  for (size_t i = 0; i < 64; ++i) {
    const WCHAR c = U16(h, 96 + 2 * i);
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

std::u16string FormName(const Header &h) {
  const std::u16string ansi = AnsiName(h);
  return ansi.empty() ? WideName(h) : ansi;
}

// Looks for a paper whose width and length both equal the header's values at offsets 80 and 84.
// The records vary in length and the walk ends at a zero size or an empty keyword.
std::u16string PaperText(const Header &h) {
  const CmnDevCap *cap = Cap();
  const DevCapPaperSize *fallback = nullptr;
  for (const DevCapPaperSize *p = cap ? cap->pPaperSize : nullptr; p && p->h.dwSize && p->h.szKeyword[0];
       p = reinterpret_cast<const DevCapPaperSize *>(reinterpret_cast<const BYTE *>(p) + p->h.dwSize)) {
    // Such an entry is not compared by size; the first one supplies the text when nothing else
    // matches.
    if (p->h.nValue == 256) {
      if (!fallback) fallback = p;
      continue;
    }
    if (p->nPaperWidth == I32(h, 80) && p->nPaperLength == I32(h, 84)) return Bounded(p->szDisplay);
  }
  return fallback ? Bounded(fallback->szDisplay) : u"";
}

// Only 1 and 2 have a text. Any other value gives an empty string, which RowValue turns into the
// unknown word.
std::u16string OrientationText(const Header &h) {
  ModelContext *ctx = Ctx_Current();
  switch (U16(h, 90)) {
    case 1: return ctx ? Or(Bounded(ctx->overlayPortraitText), u"Portrait") : u"Portrait";
    case 2: return ctx ? Or(Bounded(ctx->overlayLandscapeText), u"Landscape") : u"Landscape";
    default: return u"";
  }
}

std::u16string ColorText(const Header &h) {
  ModelContext *ctx = Ctx_Current();
  switch (U16(h, 88)) {
    case 1: return ctx ? Or(Bounded(ctx->overlayGrayscaleText), u"Grayscale") : u"Grayscale";
    case 2: return ctx ? Or(Bounded(ctx->overlayColorText), u"Color") : u"Color";
    default: return u"";
  }
}

uint32_t Resolution(const Header &h) { return U16(h, 92); }

std::u16string DpiText(const Header &h) {
  const std::string n = std::to_string(Resolution(h)) + " dpi";
  // Digits and "dpi" are plain ASCII, so widening each character is a correct conversion.
  return std::u16string(n.begin(), n.end());
}

// A file a.frm with the name Logo gives "a.frm (Logo)"; without a name the brackets are left out.
std::u16string FormRowText(const FormEntry *entry, const std::u16string &name) {
  std::u16string row = FileName(entry ? entry->path : nullptr);
  if (!name.empty()) row += u" (" + name + u")";
  return row;
}

std::u16string DeviceRowText(const DevOvlEntry *e) { return DevOvl_EntryRow(e); }

std::u16string LabelText(int row, bool deleteSet) {
  static const char16_t *const kBuiltIn[] = {u"Overlay Name:", u"File Name:",   u"Folder:",     u"Paper Size:",
                                             u"Orientation:",  u"Color:",       u"Resolution:"};
  ModelContext *ctx = Ctx_Current();
  // Guards both seven-entry tables against an index outside 0 to 6.
  if (row < 0 || row > 6) return u"";
  if (!ctx) return kBuiltIn[row];
  return Or(Bounded(deleteSet ? ctx->overlayLabels2[row] : ctx->overlayLabels[row]), kBuiltIn[row]);
}

// The word the device overlay table shows for a value the driver has no
// text for; a form's name, orientation or colour that its header leaves out
// reads the same here.
std::u16string UnknownText() {
  ModelContext *ctx = Ctx_Current();
  ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_DevOverlayInfo) : nullptr;
  const ControlTextRecord *r = table ? CtlText_ReadByKey(table, "DevOvl_Unknown") : nullptr;
  return r ? Or(Bounded(r->text), u"Unknown") : u"Unknown";
}

std::u16string RowValue(int row, const FormEntry *entry, const Header &h, bool wideFirst) {
  const WCHAR *path = entry ? entry->path : nullptr;
  switch (row) {
    // With `wideFirst` only the wide name is tried; otherwise the ANSI name is tried first and
    // then the wide one.
    case 0: return Or(wideFirst ? WideName(h) : FormName(h), UnknownText().c_str());
    case 1: return FileName(path);
    case 2: return FolderOf(path);
    case 3: return PaperText(h);
    case 4: return Or(OrientationText(h), UnknownText().c_str());
    case 5: return Or(ColorText(h), UnknownText().c_str());
    default: return DpiText(h);
  }
}

// Measures with the control's own font, since a fresh device context has a different one selected.
// Returns 0 if no device context can be had.
int LabelPixels(HWND control, bool deleteSet) {
  HDC dc = GetDC(control);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (int row = 0; row < 7; ++row) {
    // A hidden colour row must not widen the column.
    if (row == 5 && !ColorLineOn()) continue;
    const std::u16string t = LabelText(row, deleteSet);
    SIZE size{};
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  // The old font goes back before the device context is released, so the control's font is not
  // left selected in it.
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return widest;
}

int LabelColumnPixels(HWND table, bool deleteSet) {
  constexpr int kCellMargins = 12;
  return LabelPixels(table, deleteSet) + kCellMargins;
}

int ColumnCount(HWND table) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(table, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void ShowHeader(HWND table, bool show) {
  if (!table) return;
  const LONG_PTR style = GetWindowLongPtrW(table, GWL_STYLE);
  SetWindowLongPtrW(table, GWL_STYLE, show ? style & ~LVS_NOCOLUMNHEADER : style | LVS_NOCOLUMNHEADER);
}

// An empty table has no row to scroll to, so its horizontal scroll bar is hidden instead.
void ScrollTableToTop(HWND table) {
  if (!table) return;
  if (SendMessageW(table, LVM_GETITEMCOUNT, 0, 0) > 0) SendMessageW(table, LVM_ENSUREVISIBLE, 0, FALSE);
  else ShowScrollBar(table, SB_HORZ, FALSE);
}

// Each answer asks for the next stage: the table's prepaint requests the items, and an item
// requests its columns. Without those return values the column case would never be reached.
LRESULT TableCustomDraw(NMLVCUSTOMDRAW *draw) {
  if (!draw) return CDRF_DODEFAULT;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: {
      HWND table = draw->nmcd.hdr.hwndFrom;
      RECT labels{};
      GetClientRect(table, &labels);
      RECT first{};
      first.left = LVIR_LABEL;
      // The label column's right edge comes from the first row. With no rows the rectangle stays
      // the whole client area and all of it is filled.
      if (SendMessageW(table, LVM_GETITEMCOUNT, 0, 0) > 0 &&
          SendMessageW(table, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)))
        labels.right = first.right;
      FillRect(draw->nmcd.hdc, &labels, GetSysColorBrush(COLOR_3DFACE));
      return CDRF_NOTIFYITEMDRAW;
    }
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      if (draw->iSubItem == 0) {
        draw->clrTextBk = GetSysColor(COLOR_3DFACE);
        // Tells the control that the drawing attributes changed, so it uses the new background.
        return CDRF_NEWFONT;
      }
      // Columns 0 to 2 are drawn; later ones are skipped and get no text.
      return draw->iSubItem <= 2 ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
    default: return CDRF_DODEFAULT;
  }
}

std::u16string DeviceName(const DevOvlEntry *e) { return DevOvl_EntryName(e); }
std::u16string DeviceComment(const DevOvlEntry *e) { return DevOvl_EntryComment(e); }

// Any answer but Yes counts as no, including a box that could not be shown.
bool AskRemove(HWND dialog, const std::u16string &a, const std::u16string &b) {
  return Msg_BoxStr(dialog, 5, 6, 310, MB_YESNO | MB_ICONQUESTION, a.c_str(), b.c_str()) == IDYES;
}

// Null when nothing is selected, and also when the row carries no data or the read fails.
void *SelectedData(HWND dialog, int list) {
  const LRESULT at = SendDlgItemMessageW(dialog, list, LB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  const LRESULT data = SendDlgItemMessageW(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  return data == 0 || data == LB_ERR ? nullptr : reinterpret_cast<void *>(data);
}

int FindData(HWND dialog, int list, const void *data) {
  // Rows without data hold 0, so a null pointer would match the first of them.
  if (!data) return -1;
  const LRESULT n = SendDlgItemMessageW(dialog, list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
        reinterpret_cast<LRESULT>(data))
      return static_cast<int>(i);
  return -1;
}

// Runs the constraints for one control and reports whether the change was declined or refused. It
// works without a state, passing no tooltip window.
bool Refused(HWND dialog, int control) {
  State *s = StateOf(dialog);
  const unsigned r = Page_DoConstraints(0, dialog, s ? s->tip : nullptr, static_cast<WORD>(control), -1, nullptr);
  return r == kCstDeclined || r == kCstRefused;
}

void SetTexts(HWND dialog, int dialogId, int ownTable) {
  State *s = StateOf(dialog);
  Popup_SetTexts(dialog, dialogId, static_cast<ControlTextTable>(ownTable), s ? s->page : nullptr);
}

}  // namespace ovl
