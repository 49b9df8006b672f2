#include "overlay/overlay_common.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>

#include <commctrl.h>
#include <prsht.h>

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"

namespace ovl {
namespace {
const WCHAR kStateProp[] = u"VxOverlayDialog";

const CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The names the form lists' key is made of.
struct ListNames {
  WCHAR vendor[256], printer[MAX_PATH], driver[MAX_PATH];
};
bool NamesOf(const PageContext *page, ListNames *out) {
  ModelContext *ctx = Ctx_Current();
  HANDLE printer = Sheet_GetPrinterHandle(page);
  *out = {};
  if (!ctx || !printer || !Cmn_GetPrinterName(printer, out->printer, MAX_PATH) ||
      !Cmn_GetDriverName(printer, out->driver, MAX_PATH))
    return false;
  std::memcpy(out->vendor, ctx->vendorKeyName, sizeof out->vendor - sizeof out->vendor[0]);
  return true;
}

template <size_t N>
std::u16string Bounded(const char16_t (&text)[N]) {
  return std::u16string(text, std::find(text, text + N, u'\0'));
}
std::u16string Or(const std::u16string &text, const char16_t *builtIn) { return text.empty() ? builtIn : text; }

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
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(page);
  s->templateId = templateId;
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, page);
  if (OEMDEV *oem = Sheet_GetPrivateDevMode(s->page)) std::memcpy(&s->backup, oem, sizeof s->backup);
  return s;
}

State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }

void Detach(HWND dialog) {
  State *s = StateOf(dialog);
  RemovePropW(dialog, kStateProp);
  if (s && s->tip) DestroyWindow(s->tip);
  delete s;
}

OEMDEV *Settings(HWND dialog) {
  State *s = StateOf(dialog);
  return s ? Sheet_GetPrivateDevMode(s->page) : nullptr;
}

int Kind() {
  const CmnDevCap *cap = Cap();
  return cap ? cap->nCapOverlay_DlgType : 1;
}
bool HostKind() { return Kind() == 1 || Kind() == 2; }
bool SharedIconsOn() { return Cap() && Cap()->bCapOverlay_Shared; }
bool ColorLineOn() { return Cap() && Cap()->bCapOverlayInfoColor; }
bool DeleteOpensDialog() { return Cap() && Cap()->bCapOverlayInfoDelButton; }

FormList *Forms(const PageContext *page) {
  PageWorkArea *work = Sheet_GetWorkArea(page);
  ListNames names;
  if (work && !work->pFormList && NamesOf(page, &names))
    work->pFormList = Form_OpenList(names.vendor, names.printer, names.driver, Sheet_GetDeviceOptions(page));
  return work ? work->pFormList : nullptr;
}

DevOvlList *DeviceForms(const PageContext *page) {
  PageWorkArea *work = Sheet_GetWorkArea(page);
  ListNames names;
  if (work && !work->pDevOvlList && NamesOf(page, &names))
    work->pDevOvlList = DevOvl_OpenList(names.vendor, names.printer, names.driver);
  return work ? work->pDevOvlList : nullptr;
}

namespace {
// The chosen forms of each sheet's work area.  An entry may outlive its
// form's place in the list (another page rescans the shared folder): the
// dialogs take a kept form only while it is one of their list's rows.
struct ChosenSlot {
  void *current = nullptr;
  void *second = nullptr;
  LONG changed = 0;
};
std::map<const PageWorkArea *, ChosenSlot> &Slots() {
  static std::map<const PageWorkArea *, ChosenSlot> slots;
  return slots;
}
}  // namespace

Chosen ChosenOf(const PageContext *page) {
  ChosenSlot &slot = Slots()[Sheet_GetWorkArea(page)];
  return {slot.current, slot.second, slot.changed};
}

void Notify(HWND dialog, const PageContext *page) {
  SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
  EasySet_MarkModified(dialog, Sheet_GetPrivateDevMode(page));
}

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
    if (overlay != oem->bOverlay || position != oem->nFormListPos) Notify(dialog, page);
  }
  Form_SaveList(forms);
}

Header ReadHeader(const FormEntry *entry) {
  Header h;
  if (!entry || !entry->path || !Form_ReadFileHeader(entry->path, h.bytes)) std::memset(h.bytes, 0, sizeof h.bytes);
  return h;
}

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

std::u16string AnsiName(const Header &h) {
  char name[65] = {};
  std::memcpy(name, h.bytes + 16, 64);  // terminated by the 65th byte
  WCHAR wide[65] = {};
  if (name[0]) MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 64);
  return wide;
}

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

std::u16string PaperText(const Header &h) {
  const CmnDevCap *cap = Cap();
  const DevCapPaperSize *fallback = nullptr;
  for (const DevCapPaperSize *p = cap ? cap->pPaperSize : nullptr; p && p->h.dwSize && p->h.szKeyword[0];
       p = reinterpret_cast<const DevCapPaperSize *>(reinterpret_cast<const BYTE *>(p) + p->h.dwSize)) {
    if (p->h.nValue == 256) {
      if (!fallback) fallback = p;
      continue;
    }
    if (p->nPaperWidth == I32(h, 80) && p->nPaperLength == I32(h, 84)) return Bounded(p->szDisplay);
  }
  return fallback ? Bounded(fallback->szDisplay) : u"";
}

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
  return std::u16string(n.begin(), n.end());
}

std::u16string FormRowText(const FormEntry *entry, const std::u16string &name) {
  std::u16string row = FileName(entry ? entry->path : nullptr);
  if (!name.empty()) row += u" (" + name + u")";
  return row;
}

std::u16string DeviceRowText(const DevOvlEntry *e) {
  const std::u16string name = DeviceName(e), comment = DeviceComment(e);
  WCHAR location[64] = {};
  Ovl_GetLocationText(e->location, location, sizeof location);
  return comment.empty() ? name + u" " + location : name + u" (" + comment + u") " + location;
}

std::u16string LabelText(int row, bool deleteSet) {
  static const char16_t *const kBuiltIn[] = {u"Overlay Name:", u"File Name:",   u"Folder:",     u"Paper Size:",
                                             u"Orientation:",  u"Color:",       u"Resolution:"};
  ModelContext *ctx = Ctx_Current();
  if (row < 0 || row > 6) return u"";
  if (!ctx) return kBuiltIn[row];
  return Or(Bounded(deleteSet ? ctx->overlayLabels2[row] : ctx->overlayLabels[row]), kBuiltIn[row]);
}

std::u16string RowValue(int row, const FormEntry *entry, const Header &h, bool wideFirst) {
  const WCHAR *path = entry ? entry->path : nullptr;
  switch (row) {
    case 0: return wideFirst ? WideName(h) : FormName(h);
    case 1: return FileName(path);
    case 2: return FolderOf(path);
    case 3: return PaperText(h);
    case 4: return OrientationText(h);
    case 5: return ColorText(h);
    default: return DpiText(h);
  }
}

int LabelPixels(HWND control, bool deleteSet) {
  HDC dc = GetDC(control);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (int row = 0; row < 7; ++row) {
    if (row == 5 && !ColorLineOn()) continue;
    const std::u16string t = LabelText(row, deleteSet);
    SIZE size{};
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return widest;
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

namespace {
std::u16string AnsiField(const char *text, size_t most) {
  WCHAR out[261] = {};
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(strnlen(text, most)), out, 260);
  return out;
}
}  // namespace

std::u16string DeviceName(const DevOvlEntry *e) { return AnsiField(e->name, sizeof e->name - 1); }
std::u16string DeviceComment(const DevOvlEntry *e) { return AnsiField(e->comment, sizeof e->comment - 1); }

bool AskRemove(HWND dialog, const std::u16string &a, const std::u16string &b) {
  return Msg_BoxStr(dialog, 5, 6, 310, MB_YESNO | MB_ICONQUESTION, a.c_str(), b.c_str()) == IDYES;
}

void *SelectedData(HWND dialog, int list) {
  const LRESULT at = SendDlgItemMessageW(dialog, list, LB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  const LRESULT data = SendDlgItemMessageW(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  return data == 0 || data == LB_ERR ? nullptr : reinterpret_cast<void *>(data);
}

int FindData(HWND dialog, int list, const void *data) {
  if (!data) return -1;
  const LRESULT n = SendDlgItemMessageW(dialog, list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
        reinterpret_cast<LRESULT>(data))
      return static_cast<int>(i);
  return -1;
}

bool Refused(HWND dialog, int control) {
  State *s = StateOf(dialog);
  const unsigned r = Page_DoConstraints(0, dialog, s ? s->tip : nullptr, static_cast<WORD>(control), -1, nullptr);
  return r == kCstDeclined || r == kCstRefused;
}

void SetTexts(HWND dialog, int dialogId, int ownTable) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return;
  State *s = StateOf(dialog);
  if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0))
    Dlg_SetControlTextsForPage(dialog, shared, dialogId, s ? s->page : nullptr);
  if (ControlTextRecord *own = Ctx_ControlTexts(ctx, static_cast<ControlTextTable>(ownTable))) {
    Dlg_SetControlTexts(dialog, own);
    Dlg_SetDialogTexts(dialog, own);
  }
}

}  // namespace ovl
