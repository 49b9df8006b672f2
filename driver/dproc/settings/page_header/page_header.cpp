/*
 * Draws the picture area of a settings page and answers its controls. PageHook_Header receives the
 * page messages: at dialog creation it hooks the picture window and has the device address
 * resolved, on activation it refreshes the toggle caption, and on clicks it switches the view or
 * opens the device's web page. The pages of a sheet share one work area, reached through the page
 * context, which holds the view toggle, scroll offsets, held values and table of hooked pictures.
 * Page_DrawPicture reads that state and passes the work to the device module's drawing entry or to
 * a preview callback installed through PageHeader_SetServices.
 */
#include "page_header/page_header.h"

#include <cstring>

#include "commctrl.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "lookup_misses/lookup_misses.h"
#include "model_load/model_load.h"
#include "records/sheet_state.h"
#include "transfer/easyset_record.h"
#include "user_helpers/user_helpers.h"

namespace {

// Starts with null entries, and each call through it in this code is guarded by a null test, so
// drawing and EasySet changes work before PageHeader_SetServices has run.
PageHeaderServices g_services{};

PageWorkArea *WorkOf(const PageContext *context) { return Sheet_GetWorkArea(context); }

// ---- Addresses the Printer Info link may open.

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Accepts exactly four decimal parts of one to three digits, each at most 255. The scan is by
// length, so s needs no terminator; IsIPv6 relies on this to pass the tail of a longer string.
bool IsIPv4(const char *s, size_t n) {
  int parts = 0;
  size_t i = 0;
  // The bound is i <= n so that a trailing dot gets one more round, finds no digits and is
  // refused: "1.2.3.4." fails this way. The inner loop reads up to four digits, enough to notice a
  // part that is too long while value stays at 9999 or below.
  while (i <= n) {
    size_t digits = 0;
    int value = 0;
    while (i < n && IsDigit(s[i]) && digits < 4) value = value * 10 + (s[i++] - '0'), ++digits;
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (i == n) break;
    if (s[i] != '.') return false;
    ++i;
  }
  return parts == 4;
}

// Counts groups and colons in one pass. "2001:db8::1" gives three groups with compression and
// passes; without "::" exactly eight groups are needed.
bool IsIPv6(const char *s, size_t n) {
  if (n < 2) return false;
  int colons = 0, groups = 0;
  bool compressed = false;
  size_t i = 0;
  while (i < n) {
    if (s[i] == ':') {
      if (i + 1 < n && s[i + 1] == ':') {
        // A second "::" would leave it open how many zero groups each one stands for.
        if (compressed) return false;
        compressed = true;
        i += 2;
        colons += 2;
        continue;
      }
      ++colons;
      ++i;
      continue;
    }
    // Up to five hex digits are taken so that a group of more than four is seen and refused below.
    // start also marks where an IPv4 tail begins, because its first number has already been read
    // as hex digits when the dot turns up.
    size_t start = i;
    while (i < n && IsHex(s[i]) && i - start < 5) ++i;
    if (i < n && s[i] == '.') {  // an IPv4 tail takes two groups
      if (!IsIPv4(s + start, n - start)) return false;
      groups += 2;
      i = n;
      break;
    }
    if (i == start || i - start > 4) return false;
    ++groups;
  }
  if (colons < 2 || groups > 8) return false;
  // A "::" has to stand for at least one group, so eight written groups beside it are too many.
  return compressed ? groups < 8 : groups == 8;
}

// label counts the characters since the last dot. It has to be 1 to 63 long and may not begin or
// end with a hyphen, so "host-.example" is refused at its dot.
bool IsHostName(const char *s, size_t n) {
  if (n == 0 || n > 253) return false;
  size_t label = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '.') {
      // label is tested first, which also keeps s[i - 1] in bounds: a nonzero label means at least
      // one character came before.
      if (label == 0 || s[i - 1] == '-') return false;
      label = 0;
      continue;
    }
    if (!IsAlnum(c) && c != '-') return false;
    if (c == '-' && label == 0) return false;
    if (++label > 63) return false;
  }
  // The last label has no dot after it, so its end is checked here; a trailing dot leaves label at
  // 0 and fails.
  return label > 0 && s[n - 1] != '-';
}

// The sheet's address, when it is one the link may open.
bool AddressUrl(const PageContext *context, WCHAR *url, size_t capacity) {
  const PageWorkArea *work = WorkOf(context);
  return work && PrinterInfo_BuildUrl(work->szDeviceAddress, url, capacity);
}

void OpenPrinterInfo(HWND dialog, const PageContext *context) {
  WCHAR url[96] = {};
  if (AddressUrl(context, url, 96)) Cmn_OpenUrl(dialog, url);
}

// ---- Printer view.

typedef void(WINAPI *DrawPrinterViewFn)(HDC, const RECT *, const PrinterViewInfo *);

// The result is null when the module has no such entry, and the caller must test it. The cast
// fixes the calling convention and parameters, so the typedef and the module's function have to
// change together.
DrawPrinterViewFn BoundDrawPrinterView() {
  return reinterpret_cast<DrawPrinterViewFn>(ModelLoad_DeviceModule().entry[0]);
}

// The tray records end at an empty name. Returns -1 without a model or a matching record; the
// comparison is bounded by the field size, so a name that fills its field needs no terminator.
int TrayValue(const ModelContext *model, const char *name) {
  for (const TrayRecord *t = model ? model->trayRecords : nullptr; t && t->name[0]; ++t)
    if (std::strncmp(t->name, name, sizeof t->name) == 0) return t->value;
  return -1;
}

// An active hold wins even when its value is 0: with bFolding set in the settings and a held
// folding value of 0, the picture shows no fold. Without a work area the setting itself is used.
LONG Held(const PageWorkArea *work, int index, LONG value) {
  return work && work->services.holds[index].bActive ? work->services.holds[index].nValue : value;
}

// The row number is the index of the flag in outBin, so rows must keep their order. The second
// column is an alternative value for the same flag, 0 meaning none: 0x118 and 0x11F both set
// outBin[10].
constexpr int kOutBins[12][2] = {{0x102, 0},     {0x10F, 0}, {0x110, 0}, {0x112, 0}, {0x114, 0}, {0x111, 0},
                                 {0x113, 0},     {0x115, 0}, {0x116, 0}, {0x117, 0}, {0x118, 0x11F}, {0x119, 0}};

// The description is packed: each flag is set by name, never through its address.
void SetFold(PrinterViewInfo *info, int mode) {
  switch (mode) {
    case 1: info->fold1 = 1; break;
    case 2: info->fold2 = 1; break;
    case 3: info->fold3 = 1; break;
    case 4: info->fold4 = 1; break;
    case 5: info->fold5 = 1; break;
    case 6: info->fold6 = 1; break;
    case 7: info->fold7 = 1; break;
    case 8: info->fold8 = 1; break;
    case 9: info->fold9 = 1; break;
    case 10: info->fold10 = 1; break;
    case 11: info->fold11 = 1; break;
    case 12: info->fold12 = 1; break;
    case 13: info->fold13 = 1; break;
    case 14: info->fold14 = 1; break;
    case 15: info->fold15 = 1; break;
    case 18: info->fold18 = 1; break;
    case 19: info->fold19 = 1; break;
    case 20: info->fold20 = 1; break;
    case 21: info->fold21 = 1; break;
    // Modes 16 and 17, like values outside 1 to 21, set no flag, so a description can have
    // bFolding on with no particular fold chosen.
    default: break;
  }
}

// Picture slot of a dialog in the sheet's table.
PictureSlot *FindSlot(PageWorkArea *work, HWND dialog, HWND picture) {
  if (!work) return nullptr;
  const LONG used = work->services.nPictures;
  for (LONG i = 0; i < used && i < 32; ++i) {
    PictureSlot &slot = work->services.pictures[i];
    if (slot.hDialog == dialog && (!picture || slot.hPicture == picture)) return &slot;
  }
  return nullptr;
}

// Takes the current range and position from the scroll bar, works out the new position and stores
// it both in the bar and in the sheet's work area, where Page_DrawPicture picks it up as the
// drawing offset.
void OnScroll(HWND picture, int bar, WPARAM wParam) {
  HWND dialog = GetParent(picture);
  PageWorkArea *work = WorkOf(reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER)));
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(picture, bar, &si);
  // The high word is sign-extended so that a negative thumb position stays negative.
  const int pos = Picture_ScrollPosition(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), si.nPos, si.nMin,
                                         si.nMax, static_cast<int>(si.nPage));
  const int old = si.nPos;
  // From here on just the position is written back; leaving SIF_ALL set would rewrite the range
  // and page as well.
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(picture, bar, &si, TRUE);
  if (work) {
    (bar == SB_HORZ ? work->services.nScrollH : work->services.nScrollV) = pos;
    work->services.bScrolled = 1;
  }
  if (pos != old) InvalidateRect(picture, nullptr, FALSE);
}

// Window procedure put in place by Picture_Subclass. It finds the slot again for each message
// through the parent dialog's DWLP_USER context, handles scrolling itself and hands the rest to
// the procedure saved in the slot.
LRESULT CALLBACK PictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(picture);
  PageWorkArea *work = WorkOf(reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER)));
  PictureSlot *slot = FindSlot(work, dialog, picture);
  // Without a slot the previous procedure is unknown, so the system default has to answer.
  if (!slot) return DefWindowProcW(picture, message, wParam, lParam);
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    OnScroll(picture, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
    return 0;
  }
  return CallWindowProcW(reinterpret_cast<WNDPROC>(slot->pfnPrevious), picture, message, wParam, lParam);
}

}  // namespace

void PageHeader_SetServices(const PageHeaderServices &services) { g_services = services; }
const PageHeaderServices &PageHeader_Services() { return g_services; }

bool PrinterInfo_BuildUrl(const char *address, WCHAR *url, size_t capacity) {
  if (!address || !url || capacity == 0) return false;
  // The scan stops at 64 characters, so an address without a terminator is not read beyond that.
  // Reaching 64 is refused, which makes 63 the longest accepted length.
  size_t n = 0;
  while (n < 64 && address[n]) ++n;
  if (n == 0 || n == 64) return false;
  const char *colon = static_cast<const char *>(std::memchr(address, ':', n));
  const char *zone = static_cast<const char *>(std::memchr(address, '%', n));
  // A colon or a percent sign commits the address to the IPv6 rules with no fallback to a host
  // name, so "javascript:x" fails there.
  const bool v6 = colon || zone;
  const size_t hostLength = zone ? static_cast<size_t>(zone - address) : n;
  if (v6 ? !IsIPv6(address, hostLength) : !(IsIPv4(address, n) || IsHostName(address, n))) return false;
  // The address is plain ASCII now.
  const char *prefix = v6 ? "http://[" : "http://";
  const char *suffix = v6 ? "]/" : "/";
  // The full length is known before the first character is written, so a buffer that is too small
  // stays untouched. "fe80::2a0:deff:fe12:3456%4" keeps 24 characters without its zone and needs 8
  // + 24 + 2 + 1 = 35.
  const size_t need = std::strlen(prefix) + hostLength + std::strlen(suffix) + 1;
  if (need > capacity) return false;
  size_t k = 0;
  for (const char *p = prefix; *p;) url[k++] = static_cast<WCHAR>(*p++);
  for (size_t i = 0; i < hostLength; ++i) url[k++] = static_cast<WCHAR>(address[i]);
  for (const char *p = suffix; *p;) url[k++] = static_cast<WCHAR>(*p++);
  url[k] = 0;
  return true;
}

int Page_IsDevicePage(int pageId) {
  if (IsUITypeEnabled("_PRP_CONFIG_TYPE1")) return pageId == 102 || pageId == 107;
  return pageId == 156 || pageId == 157;
}

// Null, for a page id not listed or a null dialog, makes the callers here skip hooking, scroll
// reset and the scroll offset while drawing.
HWND Page_GetPictureControl(int pageId, HWND dialog) {
  int control = 0;
  switch (pageId) {
    case 100: case 101: case 104: case 109: case 110: case 112: case 113: case 161: case 171: case 187:
    case 190: case 200: case 201: case 202: case 203: case 204: case 206: case 2288:
      control = 1235;
      break;
    case 102: case 107: case 156: case 157: case 207: case 208:
      control = 1104;
      break;
    case 105: case 196: case 205: case 2531:
      control = 1236;
      break;
    default:
      return nullptr;
  }
  return dialog ? GetDlgItem(dialog, control) : nullptr;
}

// Flags are set but not cleared for a document page, so the caller passes a zeroed description. A
// device page gets the first three fields and nothing more.
void Page_BuildPrinterViewInfo(int kind, const PageContext *context, PrinterViewInfo *info) {
  DevOption *dev = Sheet_GetDeviceOptions(context);
  if (!info || !dev) return;
  ModelContext *model = Ctx_Current();
  info->bDocumentPage = kind ? 1 : 0;
  info->pDeviceOptionTable = model ? model->deviceOptionTable : nullptr;
  info->pDevOption = dev;
  if (!kind) return;
  const OEMDEV *o = Sheet_GetPrivateDevMode(context);
  const PageWorkArea *work = WorkOf(context);
  const CmnDevCap *cap = model ? model->devCap : nullptr;
  if (!o) return;
  const LONG source = Held(work, kHoldPaperSource, o->nDefaultSource);
  // Tray records vary in size, so each one is stepped over by its own dwSize, and an empty keyword
  // ends the list. A dwSize below the structure size is replaced by that size, which keeps a zero
  // from looping forever.
  for (const BYTE *p = reinterpret_cast<const BYTE *>(cap ? cap->pInTray : nullptr); p;) {
    const auto *t = reinterpret_cast<const DevCapInTray *>(p);
    if (!t->h.szKeyword[0]) break;
    if (t->h.nValue == source) {
      std::memcpy(info->szInTray, t->h.szKeyword, sizeof t->h.szKeyword);
      // The keyword is copied as raw bytes, so the last position is forced to a terminator.
      info->szInTray[31] = 0;
      break;
    }
    p += t->h.dwSize >= sizeof *t ? t->h.dwSize : sizeof *t;
  }
  const LONG bin = Held(work, kHoldOutputTray, o->nOutBin);
  for (int i = 0; i < 12; ++i)
    if (bin == kOutBins[i][0] || (kOutBins[i][1] && bin == kOutBins[i][1])) {
      info->outBin[i] = 1;
      break;
    }
  info->bCenterStapleFold = Held(work, kHoldCenterStapleFold, o->bCenterStapleFold) ? 1 : 0;
  if (!IsUITypeEnabled("_PRP_COVER_TYPE1")) {
    const int pi1 = TrayValue(model, "PITray1"), pi2 = TrayValue(model, "PITray2");
    // Runs once for the front and once for the back cover, so covers fed from different trays can
    // set both flags. The switch and the tray each have their own hold.
    auto cover = [&](int onHold, LONG on, int trayHold, LONG tray) {
      if (!Held(work, onHold, on)) return;
      const LONG t = Held(work, trayHold, tray);
      if (t == pi1) info->bPITray1 = 1;
      else if (t == pi2) info->bPITray2 = 1;
    };
    cover(kHoldPIFrontCover, o->CoverMFP.bPIFCover, kHoldPIFrontCoverTray, o->CoverMFP.nPIFCoverTray);
    cover(kHoldPIBackCover, o->CoverMFP.bPIBCover, kHoldPIBackCoverTray, o->CoverMFP.nPIBCoverTray);
  }
  info->bTrim = o->bTrim ? 1 : 0;
  const LONG folding = Held(work, kHoldFolding, o->bFolding);
  info->bFolding = folding;
  if (folding) SetFold(info, Held(work, kHoldFoldingMode, o->nFoldingMode));
}

void Page_DrawPictureFrame(HDC dc, const RECT *r) {
  if (!dc || !r) return;
  // The shadow pen draws the top and left edges and the light pen the bottom and right ones, which
  // gives a sunken look.
  HPEN shadow = CreatePen(PS_SOLID, 4, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 4, GetSysColor(COLOR_3DLIGHT));
  HGDIOBJ old = SelectObject(dc, shadow);
  MoveToEx(dc, r->right, r->top, nullptr);
  LineTo(dc, r->left, r->top);
  LineTo(dc, r->left, r->bottom);
  MoveToEx(dc, r->right - 1, r->top, nullptr);
  LineTo(dc, r->left, r->top);
  LineTo(dc, r->left, r->bottom);
  SelectObject(dc, light);
  MoveToEx(dc, r->left, r->bottom, nullptr);
  LineTo(dc, r->right, r->bottom);
  LineTo(dc, r->right, r->top);
  // A pen must not be deleted while it is selected into a device context, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(shadow);
  DeleteObject(light);
}

// Device pages show the printer whatever the toggle says; other pages do so while nPrinterView is
// set. If the module offers no drawing function, the printer branch leaves the area undrawn, frame
// included.
void Page_DrawPicture(int pageId, HWND dialog, HDC dc, const RECT *item, const PageContext *context, int previewFlag) {
  if (!dc || !item) return;
  const PageWorkArea *work = WorkOf(context);
  const bool device = Page_IsDevicePage(pageId) != 0;
  if (device || (work && work->services.nPrinterView)) {
    DrawPrinterViewFn draw = BoundDrawPrinterView();
    if (!draw) return;
    PrinterViewInfo info{};
    bool moved = false;
    if (work && Page_GetPictureControl(pageId, dialog)) {
      // The origin moves against the scroll offset: scrolled right by 10, the picture is drawn 10
      // further left.
      SetViewportOrgEx(dc, -work->services.nScrollH, -work->services.nScrollV, nullptr);
      moved = true;
    }
    // The inset of 2 keeps the drawing clear of the inner half of the frame's pen, which is 4 wide
    // and centred on the edge.
    RECT inner = {item->left + 2, item->top + 2, item->right - 2, item->bottom - 2};
    Page_BuildPrinterViewInfo(device ? 0 : 1, context, &info);
    draw(dc, &inner, &info);
    // The origin is reset before the frame is drawn, so the frame stays in place while the picture
    // scrolls beneath it.
    if (moved) SetViewportOrgEx(dc, 0, 0, nullptr);
    Page_DrawPictureFrame(dc, item);
    return;
  }
  const int fromBackup = previewFlag ? 1 : 0;
  const bool quality = pageId == 105 || pageId == 196 || pageId == 2531;
  auto draw = quality ? g_services.drawQualityPreview : g_services.drawPagePreview;
  if (draw) draw(dc, item, context, fromBackup);
}

void Page_DrawIconPanel(HDC dc, const RECT *rect, HWND dialog, HWND tooltip) {
  if (g_services.drawFunctionIcons) g_services.drawFunctionIcons(dc, rect, dialog, tooltip);
}

void Page_InvalidatePicture(HWND dialog) {
  if (!dialog) return;
  // dialog may be the page itself or a child window inside it, so the area is looked up in the
  // dialog first and then in its parent. If neither has it, the whole dialog is repainted.
  HWND owner = GetDlgItem(dialog, kPictureAreaControl) ? dialog : GetParent(dialog);
  HWND area = owner ? GetDlgItem(owner, kPictureAreaControl) : nullptr;
  if (!area) {
    InvalidateRect(dialog, nullptr, FALSE);
    return;
  }
  RECT r{};
  GetWindowRect(area, &r);
  Cmn_RectScreenToClient(owner, &r);
  InvalidateRect(owner, &r, FALSE);
}

void Page_SetViewButtonText(int pageId, HWND dialog, int printerView) {
  // The caption names the view a click leads to, not the one being shown: while the printer is
  // displayed, the button offers the paper or quality preview.
  const char *key = !printerView ? "ViewPrinter"
                    : (pageId == 105 || pageId == 196 || pageId == 2531) ? "ViewQuality"
                                                                         : "ViewPaper";
  ModelContext *model = Ctx_Current();
  if (!model || !dialog) return;
  // The page's own table first, then every table of the model.
  const int own = Builtin_ControlTextTableForPage(pageId);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t t = 0; t < kControlTextTableCount; ++t) {
      // Pass 0 visits just the page's own table and pass 1 the others. With own equal to 3, pass 0
      // skips all but table 3 and pass 1 skips table 3; if own matches no table, pass 1 covers
      // them all.
      if ((pass == 0) != (static_cast<int>(t) == own)) continue;
      const ControlTextRecord *table = Ctx_ControlTexts(model, static_cast<ControlTextTable>(t));
      for (const ControlTextRecord *r = table; r && r->key[0]; ++r) {
        if (r->controls[0] != kViewToggleButton || std::strncmp(r->key, key, sizeof r->key) != 0) continue;
        WCHAR text[65] = {};
        std::memcpy(text, r->text, sizeof r->text);
        // A model without this text keeps the template's caption rather
        // than a blank button, and misses it.
        if (text[0]) SetDlgItemTextW(dialog, kViewToggleButton, text);
        else if (const char *node = Lookup_TableNode(table)) Lookup_Miss(node, key);
        // The first matching record ends the search even if its text is empty; later tables are
        // not tried for a better one.
        return;
      }
    }
  }
  // No table holds the text: the caption stays, a miss of the pages' shared node.
  const char *shared = Lookup_TableNode(Ctx_ControlTexts(model, CT_Property_0));
  Lookup_Miss(shared ? shared : "Property_0", key);
}

void Page_UpdatePrinterInfoButton(HWND dialog, const PageContext *context) {
  // Uses the same test as the click handler, so the button's state and what a click does cannot
  // disagree. The URL itself is discarded.
  WCHAR url[96] = {};
  Dlg_EnableItem(dialog, kPrinterInfoButton, AddressUrl(context, url, 96) ? 1 : 0);
}

int Picture_ScrollPosition(int code, int thumb, int position, int min, int max, int page) {
  int pos = position;
  switch (code) {
    case SB_LINEUP: pos -= 10; break;
    case SB_LINEDOWN: pos += 10; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_TOP: pos = min; break;
    case SB_BOTTOM: pos = max - page; break;
    // Other codes keep the position, though it still passes through the limits below.
    default: break;
  }
  // The upper limit is applied first so that the lower one has the last word. A page down from 70
  // with max 100 and page 20 gives 90, cut to 80; with max 10 and page 20 the upper limit is -10,
  // and min 0 then wins.
  if (pos > max - page) pos = max - page;
  if (pos < min) pos = min;
  return pos;
}

void Picture_Subclass(int pageId, HWND dialog, const PageContext *context) {
  PageWorkArea *work = WorkOf(context);
  HWND picture = Page_GetPictureControl(pageId, dialog);
  if (!work || !picture || work->services.nPictures >= 31) return;
  // Hooking the same window twice would save PictureProc as its own predecessor, and the first
  // message passed on would recurse without end.
  if (FindSlot(work, dialog, picture)) return;
  PictureSlot &slot = work->services.pictures[work->services.nPictures++];
  slot.hDialog = dialog;
  slot.hPicture = picture;
  slot.pfnPrevious = SetWindowLongPtrW(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PictureProc));
}

// Touches just pictures that Picture_Subclass has registered, so it has to run after it.
void Picture_ResetScroll(int pageId, HWND dialog, const PageContext *context) {
  PageWorkArea *work = WorkOf(context);
  HWND picture = Page_GetPictureControl(pageId, dialog);
  if (!picture || !FindSlot(work, dialog, picture)) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // With the structure zeroed, SIF_ALL sets range, page and position to 0, and Windows hides a
  // scroll bar whose minimum equals its maximum.
  si.fMask = SIF_ALL;
  SetScrollInfo(picture, SB_HORZ, &si, TRUE);
  SetScrollInfo(picture, SB_VERT, &si, TRUE);
  EnableWindow(picture, FALSE);
}

// A null oemdev is allowed: the list selection is still cleared and the display still updated,
// with no settings changed.
void EasySet_MarkModified(HWND dialog, OEMDEV *oemdev) {
  const PageContext *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER));
  const PageWorkArea *work = WorkOf(context);
  if (!work || !work->pEasySetList) return;
  // With a marked tab block the dialog sits inside another page, so the controls to update belong
  // to its parent. The context still comes from the dialog itself.
  HWND target = work->pMyTabBlock && work->pMyTabBlock->dwMarker == kMyTabMarker ? GetParent(dialog) : dialog;
  if (oemdev) {
    oemdev->byEasySetKind = 3;
    std::memset(oemdev->szEasySetName, 0, sizeof oemdev->szEasySetName);
  }
  work->pEasySetList->selected = nullptr;
  if (g_services.showEasySetModified) g_services.showEasySetModified(target, context);
}

void PageHook_Header(int pageId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // At creation the context arrives in lParam; the other messages read it from DWLP_USER.
      const auto *context = reinterpret_cast<const PageContext *>(lParam);
      Picture_Subclass(pageId, dialog, context);
      Picture_ResetScroll(pageId, dialog, context);
      PageWorkArea *work = WorkOf(context);
      // The flag lives in the shared work area, so the address is resolved once for the sheet and
      // not again as further pages are created.
      if (work && !work->services.bAddressResolved) {
        Sheet_ResolveDeviceAddress(dialog, context);
        work->services.bAddressResolved = 1;
      }
      return;
    }
    case WM_NOTIFY: {
      const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
      // The notification code field is unsigned while the PSN_ constants are negative numbers,
      // hence the cast.
      if (!hdr || hdr->code != static_cast<UINT>(PSN_SETACTIVE)) return;
      const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER));
      Picture_ResetScroll(pageId, dialog, context);
      const PageWorkArea *work = WorkOf(context);
      // The toggle may have been clicked on another page since this one was last active, so the
      // caption is brought up to date from the shared state.
      Page_SetViewButtonText(pageId, dialog, work ? work->services.nPrinterView : 0);
      return;
    }
    case WM_COMMAND: {
      if (HIWORD(wParam) != BN_CLICKED) return;
      const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER));
      if (LOWORD(wParam) == kViewToggleButton) {
        PageWorkArea *work = WorkOf(context);
        if (!work) return;
        // The new state is stored first, because both the caption and the repaint that follow
        // depend on it.
        work->services.nPrinterView = work->services.nPrinterView ? 0 : 1;
        Picture_ResetScroll(pageId, dialog, context);
        Page_SetViewButtonText(pageId, dialog, work->services.nPrinterView);
        Page_InvalidatePicture(dialog);
      } else if (LOWORD(wParam) == kPrinterInfoButton) {
        OpenPrinterInfo(dialog, context);
      }
      return;
    }
    default:
      return;
  }
}
