// Property sheets: a dialog with a tab control, OK, Cancel, Apply (and Help)
// buttons, and one child dialog per page created when the page is first
// shown.  Pages learn of activation, leaving, applying and cancelling through
// PSN_ notifications and answer through DWLP_MSGRESULT.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "../user/wm/user_internal.h"
#include "commctrl.h"
#include "errhandlingapi.h"
#include "prsht.h"
#include "resourceapi.h"
#include "vx/text.h"
#include "winerror.h"

// Runs a property sheet as a dialog whose template is built in memory and whose tab control
// switches between child dialogs. PropertySheetW gathers registered pages, sizes the template from
// them and passes a Sheet to SheetProc, which finds it again through DWLP_USER. Tabs, buttons and
// PSM_ messages lead to Activate, Apply or Cancel, which consult the pages through NotifyPage. The
// sheet owns its pages: PropertySheetW destroys them after a modal run, and WM_NCDESTROY does so
// for a modeless sheet. A page has no window until it is first activated.
struct _PSP {
  std::vector<BYTE> record;  // the caller's PROPSHEETPAGEW and what follows it
  HWND hwnd = nullptr;
  // Set by PSM_CHANGED, cleared by PSM_UNCHANGED or a successful Apply; one such page is enough to
  // enable the Apply button.
  bool changed = false;
  // For a PSP_DLGINDIRECT page this points into the caller's memory, which must stay valid until
  // the page window has been created.
  const BYTE* tmpl = nullptr;
  size_t tmplSize = 0;
  vx::user::TemplateInfo info;
  PROPSHEETPAGEW* psp() { return reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

namespace {

constexpr size_t kMaxPages = MAXPROPPAGES;
// Headers ending just before hbmWatermark are accepted, so that field and later ones must not be
// read without checking dwSize.
constexpr DWORD kHeaderV1Size = offsetof(PROPSHEETHEADERW, hbmWatermark);
constexpr size_t kMaxPageRecord = 64 * 1024;

// Registry of live pages, used to reject a handle without dereferencing it. It holds plain
// pointers: CreatePropertySheetPageW gives up ownership on inserting, and DestroyPropertySheetPage
// takes it back.
std::set<HPROPSHEETPAGE>& Pages() {
  static std::set<HPROPSHEETPAGE> pages;
  return pages;
}

struct Sheet {
  std::vector<HPROPSHEETPAGE> pages;
  // Index into pages, or -1 while no page is active, in which case Current returns null.
  int cur = -1;
  DWORD flags = 0;
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  // When nonzero, this replaces 1 as the result of OK.
  INT_PTR restart = 0;
  bool applied = false;
  bool ended = false;
  std::u16string caption;
  HINSTANCE inst = nullptr;
  UINT start = 0;
  std::u16string startTitle;
  PFNPROPSHEETCALLBACK callback = nullptr;
};

Sheet* SheetOf(HWND h) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(h, DWLP_USER)); }

// Takes null, a string, or a resource identifier packed into the pointer. The buffer limits loaded
// text to 511 characters, and a failed load gives an empty string.
std::u16string ResourceText(HINSTANCE inst, LPCWSTR s) {
  if (!s) return u"";
  if (!IS_INTRESOURCE(s)) return std::u16string(vx::WView(s));
  WCHAR buf[512];
  int n = LoadStringW(inst, static_cast<UINT>(reinterpret_cast<uintptr_t>(s)), buf, 512);
  return std::u16string(buf, static_cast<size_t>(std::max(n, 0)));
}

// The caller's title counts only with PSP_USETITLE; otherwise the title from the page's dialog
// template is used.
std::u16string PageTitle(HPROPSHEETPAGE p) {
  PROPSHEETPAGEW* psp = p->psp();
  if (psp->dwFlags & PSP_USETITLE) return ResourceText(psp->hInstance, psp->pszTitle);
  return p->info.title;
}

// A page without a live window is not asked and counts as answering 0, which callers take as
// consent. For a dialog, SendMessageW returns what the page stored in DWLP_MSGRESULT.
LRESULT NotifyPage(Sheet* s, HPROPSHEETPAGE p, UINT code, LPARAM lp) {
  if (!p || !p->hwnd || !IsWindow(p->hwnd)) return 0;
  PSHNOTIFY pn{};
  pn.hdr.hwndFrom = s->hwnd;
  pn.hdr.idFrom = 0;
  pn.hdr.code = code;
  pn.lParam = lp;
  return SendMessageW(p->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&pn));
}

HPROPSHEETPAGE Current(Sheet* s) {
  return (s->cur >= 0 && s->cur < static_cast<int>(s->pages.size())) ? s->pages[static_cast<size_t>(s->cur)]
                                                                      : nullptr;
}

// Creates the page window on the first call and reuses it afterwards. The page's callback can
// refuse by returning zero for PSPCB_CREATE.
bool CreatePage(Sheet* s, HPROPSHEETPAGE p) {
  if (p->hwnd && IsWindow(p->hwnd)) return true;
  PROPSHEETPAGEW* psp = p->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
    return false;
  // The page is given the address of its own stored record, so that vector must not be resized
  // once the window exists.
  p->hwnd = vx::user::CreateDialogFrom(psp->hInstance, p->tmpl, p->tmplSize, s->hwnd, psp->pfnDlgProc,
                                       reinterpret_cast<LPARAM>(psp), WS_CHILD | DS_CONTROL,
                                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME |
                                           WS_THICKFRAME | WS_BORDER);
  if (!p->hwnd) return false;
  // Pages sit in the tab control's display area.
  RECT r;
  // The rectangle arrives in screen coordinates. Both corners are mapped to the sheet's client
  // area, where the child is positioned, and TCM_ADJUSTRECT then reduces the tab window to its
  // display area.
  GetWindowRect(s->tab, &r);
  MapWindowPoints(nullptr, s->hwnd, reinterpret_cast<POINT*>(&r), 2);
  SendMessageW(s->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  // Above the tab control, which would otherwise paint over it.
  SetWindowPos(p->hwnd, HWND_TOP, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

// True when the current page lets itself be left.
bool LeaveCurrent(Sheet* s) {
  HPROPSHEETPAGE cur = Current(s);
  return !cur || NotifyPage(s, cur, PSN_KILLACTIVE, 0) == 0;
}

// Consent and creation of the new page come first, so a failure leaves the current page in place.
// askCurrent is false where the current page has already agreed or is not to be consulted.
bool Activate(Sheet* s, int index, bool askCurrent) {
  if (index < 0 || index >= static_cast<int>(s->pages.size())) return false;
  if (index == s->cur) return true;
  if (askCurrent && !LeaveCurrent(s)) return false;
  HPROPSHEETPAGE next = s->pages[static_cast<size_t>(index)];
  if (!CreatePage(s, next)) return false;
  // Sent before ShowWindow, so the page can bring its controls up to date before it appears.
  NotifyPage(s, next, PSN_SETACTIVE, 0);
  HPROPSHEETPAGE old = Current(s);
  s->cur = index;
  if (IsWindow(next->hwnd)) ShowWindow(next->hwnd, SW_SHOW);
  if (old && old != next && IsWindow(old->hwnd)) ShowWindow(old->hwnd, SW_HIDE);
  // TCM_SETCURSEL sends no TCN_ notifications, so this does not lead back into Activate.
  SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return true;
}

void EnableApply(Sheet* s) {
  bool any = std::any_of(s->pages.begin(), s->pages.end(), [](HPROPSHEETPAGE p) { return p->changed; });
  if (HWND b = GetDlgItem(s->hwnd, ID_APPLY_NOW)) EnableWindow(b, any);
}

// The current page must first agree to be left, then pages are applied in order. The first refusal
// ends the pass: earlier pages have already applied, yet the changed flags stay set.
bool Apply(Sheet* s, bool ok) {
  if (!LeaveCurrent(s)) return false;
  for (size_t i = 0; i < s->pages.size(); ++i) {
    HPROPSHEETPAGE p = s->pages[i];
    // A page that was never shown has no window to ask.
    if (!p->hwnd) continue;
    // The lParam tells the page whether it is OK (true) or Apply (false) that was pressed.
    LRESULT r = NotifyPage(s, p, PSN_APPLY, ok);
    if (r == PSNRET_INVALID) {
      // Brings the refusing page to the front; the current page already agreed to be left at the
      // top of this function.
      Activate(s, static_cast<int>(i), false);
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  for (auto p : s->pages) p->changed = false;
  s->applied = true;
  EnableApply(s);
  return true;
}

void End(Sheet* s, INT_PTR result) {
  s->ended = true;
  if (GetWindowLongW(s->hwnd, GWL_STYLE) & WS_VISIBLE) ShowWindow(s->hwnd, SW_HIDE);
  EndDialog(s->hwnd, result);
}

// A nonzero answer from the current page keeps the sheet open. Otherwise pages with a window get
// PSN_RESET before the sheet closes with result 0.
void Cancel(Sheet* s) {
  if (NotifyPage(s, Current(s), PSN_QUERYCANCEL, 0)) return;
  for (auto p : s->pages)
    if (p->hwnd) NotifyPage(s, p, PSN_RESET, 0);
  End(s, 0);
}

int IndexOfPage(Sheet* s, HPROPSHEETPAGE p) {
  auto it = std::find(s->pages.begin(), s->pages.end(), p);
  return it == s->pages.end() ? -1 : static_cast<int>(it - s->pages.begin());
}

// The page made from template resource `id`; -1 when none is.
int IndexOfTemplateId(Sheet* s, LPARAM id) {
  for (size_t i = 0; i < s->pages.size(); ++i) {
    PROPSHEETPAGEW* psp = s->pages[i]->psp();
    // An indirect page keeps a template pointer in this slot, not an identifier, so it is skipped.
    if (!(psp->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(psp->pszTemplate) &&
        reinterpret_cast<uintptr_t>(psp->pszTemplate) == static_cast<uintptr_t>(id))
      return static_cast<int>(i);
  }
  return -1;
}

int IndexOfHwnd(Sheet* s, HWND h) {
  for (size_t i = 0; i < s->pages.size(); ++i)
    if (s->pages[i]->hwnd == h) return static_cast<int>(i);
  return -1;
}

INT_PTR CALLBACK SheetProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // WM_INITDIALOG carries the Sheet in lp. Messages that arrive before it is stored find null and
  // are left unhandled.
  Sheet* s = m == WM_INITDIALOG ? reinterpret_cast<Sheet*>(lp) : SheetOf(h);
  if (!s) return FALSE;
  // A dialog procedure's return value mostly says just that a message was handled, so the real
  // answer has to go into DWLP_MSGRESULT.
  auto answer = [h](LRESULT r) {
    SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
    return TRUE;
  };
  switch (m) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(h, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
      s->hwnd = h;
      s->tab = GetDlgItem(h, IDC_TABCONTROL);
      SetWindowTextW(h, s->caption.c_str());
      for (size_t i = 0; i < s->pages.size(); ++i) {
        std::u16string title = PageTitle(s->pages[i]);
        TCITEMW it{};
        it.mask = TCIF_TEXT;
        it.pszText = title.data();
        SendMessageW(s->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&it));
      }
      if (s->flags & PSH_NOAPPLYNOW) ShowWindow(GetDlgItem(h, ID_APPLY_NOW), SW_HIDE);
      if (s->callback) s->callback(h, PSCB_INITIALIZED, 0);
      // Page 0 is the fallback for an unmatched title or an index past the end. If several titles
      // match, the last one wins.
      int start = 0;
      if (s->flags & PSH_USEPSTARTPAGE) {
        for (size_t i = 0; i < s->pages.size(); ++i)
          if (vx::EqualsNoCaseAscii(PageTitle(s->pages[i]), s->startTitle)) start = static_cast<int>(i);
      } else if (s->start < s->pages.size()) {
        start = static_cast<int>(s->start);
      }
      // When the wanted page cannot be created, the pages are tried in order until one becomes
      // current.
      if (!Activate(s, start, false)) {
        for (size_t i = 0; i < s->pages.size() && s->cur < 0; ++i) Activate(s, static_cast<int>(i), false);
      }
      if (HPROPSHEETPAGE cur = Current(s)) {
        if (HWND f = GetNextDlgTabItem(cur->hwnd, nullptr, FALSE)) SetFocus(f);
      }
      // FALSE stops the dialog manager from choosing the focus itself, since it was just placed on
      // the page's first tab stop.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          if (Apply(s, true)) End(s, s->restart ? s->restart : 1);
          return TRUE;
        case IDCANCEL: Cancel(s); return TRUE;
        case ID_APPLY_NOW: Apply(s, false); return TRUE;
        case IDHELP: NotifyPage(s, Current(s), PSN_HELP, 0); return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (!hdr || hdr->hwndFrom != s->tab) return FALSE;
      // TRUE forbids the tab change, so the result of LeaveCurrent is inverted.
      if (hdr->code == TCN_SELCHANGING) return answer(LeaveCurrent(s) ? FALSE : TRUE);
      if (hdr->code == TCN_SELCHANGE) {
        int to = static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0));
        // The page agreed during TCN_SELCHANGING and is not asked again. The tab control has
        // already moved by now, so a failed activation moves its selection back.
        if (!Activate(s, to, false)) SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY:
      // No function is waiting on a modeless sheet, so it frees itself with this last message. The
      // pointer is cleared first, so later messages find no Sheet. A modal sheet is still owned by
      // PropertySheetW.
      if (s->flags & PSH_MODELESS) {
        SetWindowLongPtrW(h, DWLP_USER, 0);
        for (auto p : s->pages) DestroyPropertySheetPage(p);
        delete s;
      }
      return FALSE;
    case PSM_SETCURSEL: {
      // A page handle in lp takes precedence over the index in wp.
      int index = lp ? IndexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lp)) : static_cast<int>(wp);
      return answer(Activate(s, index, true));
    }
    case PSM_SETCURSELID: {
      const int i = IndexOfTemplateId(s, lp);
      return answer(i >= 0 ? Activate(s, i, true) : FALSE);
    }
    case PSM_IDTOINDEX: return answer(IndexOfTemplateId(s, lp));
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      int i = IndexOfHwnd(s, reinterpret_cast<HWND>(wp));
      if (i >= 0) s->pages[static_cast<size_t>(i)]->changed = m == PSM_CHANGED;
      EnableApply(s);
      return answer(0);
    }
    case PSM_QUERYSIBLINGS:
      for (auto p : s->pages) {
        if (!p->hwnd) continue;
        LRESULT r = SendMessageW(p->hwnd, PSM_QUERYSIBLINGS, wp, lp);
        // The first nonzero reply ends the round and becomes the answer.
        if (r) return answer(r);
      }
      return answer(0);
    case PSM_APPLY: return answer(Apply(s, false));
    case PSM_PRESSBUTTON: {
      // Indexed by the PSBTN_ value: 3 gives IDOK, while 0 to 2 are wizard buttons, which this
      // sheet does not have, and are ignored.
      static const int ids[] = {0, 0, 0, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
      if (wp < 7 && ids[wp]) {
        HWND b = GetDlgItem(h, ids[wp]);
        // A disabled button cannot be pressed this way, but the command is still sent when the
        // button does not exist.
        if (!b || IsWindowEnabled(b)) SendMessageW(h, WM_COMMAND, MAKEWPARAM(ids[wp], BN_CLICKED), reinterpret_cast<LPARAM>(b));
      }
      return answer(0);
    }
    case PSM_CANCELTOCLOSE:
      SetDlgItemTextW(h, IDOK, u"Close");
      EnableWindow(GetDlgItem(h, IDCANCEL), FALSE);
      return answer(0);
    // Requests accumulate by OR and take effect only as the result of OK; Cancel still returns 0.
    case PSM_RESTARTWINDOWS: s->restart |= ID_PSRESTARTWINDOWS; return answer(0);
    case PSM_REBOOTSYSTEM: s->restart |= ID_PSREBOOTSYSTEM; return answer(0);
    case PSM_GETTABCONTROL: return answer(reinterpret_cast<LRESULT>(s->tab));
    case PSM_GETCURRENTPAGEHWND: {
      HPROPSHEETPAGE cur = Current(s);
      // Null after the end is how the owner of a modeless sheet learns that it should destroy the
      // window.
      return answer(s->ended || !cur ? 0 : reinterpret_cast<LRESULT>(cur->hwnd));
    }
    case PSM_ISDIALOGMESSAGE: return answer(IsDialogMessageW(h, reinterpret_cast<MSG*>(lp)));
    case PSM_SETTITLEW: {
      std::u16string t = ResourceText(s->inst, reinterpret_cast<LPCWSTR>(lp));
      if (wp & PSH_PROPTITLE) t += u" Properties";
      SetWindowTextW(h, t.c_str());
      return answer(0);
    }
    case PSM_HWNDTOINDEX: return answer(IndexOfHwnd(s, reinterpret_cast<HWND>(wp)));
    case PSM_INDEXTOHWND:
      return answer(wp < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[wp]->hwnd) : 0);
    case PSM_PAGETOINDEX: return answer(IndexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lp)));
    case PSM_INDEXTOPAGE: return answer(wp < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[wp]) : 0);
    // Gives -1 while the sheet is open. Afterwards it is 1 if any Apply succeeded, even when the
    // sheet was then cancelled, and 0 otherwise.
    case PSM_GETRESULT: return answer(s->ended ? (s->applied ? 1 : 0) : -1);
    case PSM_ADDPAGE: {
      auto p = reinterpret_cast<HPROPSHEETPAGE>(lp);
      // Only registered handles are taken, and from here on the sheet owns the page.
      if (!Pages().count(p) || s->pages.size() >= kMaxPages) return answer(FALSE);
      s->pages.push_back(p);
      std::u16string title = PageTitle(p);
      TCITEMW it{};
      it.mask = TCIF_TEXT;
      it.pszText = title.data();
      // The tab goes in at the page's own position, because tab indices and indices into pages
      // must match.
      SendMessageW(s->tab, TCM_INSERTITEMW, s->pages.size() - 1, reinterpret_cast<LPARAM>(&it));
      return answer(TRUE);
    }
    case PSM_REMOVEPAGE: {
      int i = lp ? IndexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lp)) : static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(s->pages.size())) return answer(FALSE);
      if (i == s->cur) {
        // Prefers the following page: of three, removing page 1 selects 2 and removing page 2
        // selects 1. A sole page gives -1, so nothing is activated.
        int other = i + 1 < static_cast<int>(s->pages.size()) ? i + 1 : i - 1;
        if (other >= 0) Activate(s, other, false);
      }
      HPROPSHEETPAGE p = s->pages[static_cast<size_t>(i)];
      s->pages.erase(s->pages.begin() + i);
      if (s->cur > i) --s->cur;
      if (s->cur == i) s->cur = -1;
      SendMessageW(s->tab, TCM_DELETEITEM, static_cast<WPARAM>(i), 0);
      SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
      // Removal also destroys the page, so the caller's handle is invalid afterwards.
      DestroyPropertySheetPage(p);
      return answer(TRUE);
    }
  }
  return FALSE;
}

// The sheet's own template: a tab control sized for the largest page, and
// its buttons below it.  It is laid out in the pages' font, so that its
// dialog units are the pages' own.
std::vector<WORD> SheetTemplate(short pageCx, short pageCy, bool help, WORD pointSize, std::u16string_view face) {
  std::vector<WORD> t;
  auto dw = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto str = [&t](std::u16string_view s) {
    for (char16_t c : s) t.push_back(c);
    t.push_back(0);
  };
  // Entries are two bytes, so an even count means DWORD alignment, which the dialog template
  // format requires at the start of each item.
  auto align = [&t] {
    if (t.size() % 2) t.push_back(0);
  };
  // In dialog units, a 252 by 218 page gives a 260 by 238 tab control, buttons at y = 246 and a
  // sheet of 268 by 266.
  short tabCx = static_cast<short>(pageCx + 8), tabCy = static_cast<short>(pageCy + 20);
  short cx = static_cast<short>(tabCx + 8), btnY = static_cast<short>(tabCy + 8);
  short cy = static_cast<short>(btnY + 14 + 6);
  // The tab control plus three or four buttons; this must equal the number of item() calls below.
  WORD count = help ? 5 : 4;
  dw(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | WS_CLIPCHILDREN);
  dw(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  t.push_back(count);
  for (short v : {short(0), short(0), cx, cy}) t.push_back(static_cast<WORD>(v));
  // Single zero words stand for no menu, the default dialog class and an empty title; SheetProc
  // sets the caption later.
  t.push_back(0);  // menu
  t.push_back(0);  // class
  t.push_back(0);  // title
  // Size and face must follow here because the style has DS_SETFONT.
  t.push_back(pointSize);
  str(face);
  auto item = [&](DWORD style, short x, short y, short w, short h, WORD id, std::u16string_view cls, WORD ord,
                  std::u16string_view text) {
    align();
    dw(style | WS_CHILD | WS_VISIBLE);
    dw(0);
    for (short v : {x, y, w, h}) t.push_back(static_cast<WORD>(v));
    t.push_back(id);
    if (ord) {
      // 0xFFFF announces a predefined class by ordinal, 0x80 being the button; other classes are
      // written out by name.
      t.push_back(0xFFFF);
      t.push_back(ord);
    } else {
      str(cls);
    }
    str(text);
    // Zero bytes of creation data end the item.
    t.push_back(0);
  };
  item(WS_TABSTOP | WS_CLIPSIBLINGS | WS_GROUP, 4, 4, tabCx, tabCy, IDC_TABCONTROL, WC_TABCONTROLW, 0, u"");
  // Buttons are 50 wide in steps of 54, counted from the right: with cx 268 and three buttons, x =
  // 268 - 4 - 162 = 102 and Apply ends at 260.
  short x = static_cast<short>(cx - 4 - (count - 1) * 54);
  item(WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, x, btnY, 50, 14, IDOK, u"", 0x80, u"OK");
  item(WS_TABSTOP | BS_PUSHBUTTON, static_cast<short>(x + 54), btnY, 50, 14, IDCANCEL, u"", 0x80, u"Cancel");
  // Starts disabled; EnableApply turns it on once a page reports a change.
  item(WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, static_cast<short>(x + 108), btnY, 50, 14, ID_APPLY_NOW, u"", 0x80,
       u"&Apply");
  if (help)
    item(WS_TABSTOP | BS_PUSHBUTTON, static_cast<short>(x + 162), btnY, 50, 14, IDHELP, u"", 0x80, u"Help");
  align();
  return t;
}

}  // namespace

extern "C" {

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW psp) {
  // dwSize also counts data the caller appended to the structure, so it may exceed the structure's
  // size, up to kMaxPageRecord.
  if (!psp || psp->dwSize < PROPSHEETPAGEW_V1_SIZE || psp->dwSize > kMaxPageRecord) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_unique<_PSP>();
  // The page keeps a copy of the caller's record, including what the caller
  // placed after it, and hands that copy to the page procedure.
  p->record.assign(reinterpret_cast<const BYTE*>(psp), reinterpret_cast<const BYTE*>(psp) + psp->dwSize);
  // A shorter, older record is padded with zeros, so the fields it lacks read as unset.
  if (p->record.size() < sizeof(PROPSHEETPAGEW)) p->record.resize(sizeof(PROPSHEETPAGEW), 0);
  PROPSHEETPAGEW* copy = p->psp();
  copy->dwSize = psp->dwSize;
  if (copy->dwFlags & PSP_DLGINDIRECT) {
    p->tmpl = reinterpret_cast<const BYTE*>(copy->pResource);
    // A template in memory carries no total length, so a fixed limit stands in for its size.
    p->tmplSize = vx::user::kIndirectTemplateLimit;
  } else if (!vx::user::DialogTemplateOf(copy->hInstance, copy->pszTemplate, &p->tmpl, &p->tmplSize)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (!vx::user::ReadTemplateInfo(p->tmpl, p->tmplSize, &p->info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The reference count and PSPCB_ADDREF come after the last check that can fail, so the early
  // returns have nothing to undo.
  if ((copy->dwFlags & PSP_USEREFPARENT) && copy->pcRefParent) ++*copy->pcRefParent;
  if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback) copy->pfnCallback(nullptr, PSPCB_ADDREF, copy);
  HPROPSHEETPAGE h = p.release();
  Pages().insert(h);
  return h;
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE h) {
  if (!Pages().count(h)) return FALSE;
  // Unregistered before any window or callback code runs, so a nested call for the same page
  // returns FALSE and does not delete it twice.
  Pages().erase(h);
  std::unique_ptr<_PSP> p(h);
  // The window goes while the record is still alive, since the page procedure may use it during
  // destruction.
  if (p->hwnd && IsWindow(p->hwnd)) DestroyWindow(p->hwnd);
  PROPSHEETPAGEW* psp = p->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
  if ((psp->dwFlags & PSP_USEREFPARENT) && psp->pcRefParent) --*psp->pcRefParent;
  return TRUE;
}

INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW psh) {
  if (!psh || psh->dwSize < kHeaderV1Size || psh->nPages > kMaxPages) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto s = std::make_unique<Sheet>();
  s->flags = psh->dwFlags;
  s->inst = psh->hInstance;
  s->callback = (psh->dwFlags & PSH_USECALLBACK) ? psh->pfnCallback : nullptr;
  s->caption = ResourceText(psh->hInstance, psh->pszCaption);
  if (psh->dwFlags & PSH_PROPTITLE) s->caption += u" Properties";
  // pStartPage and nStartPage share storage, and the flag tells which one is valid.
  if (psh->dwFlags & PSH_USEPSTARTPAGE)
    s->startTitle = ResourceText(psh->hInstance, psh->pStartPage);
  else
    s->start = psh->nStartPage;
  bool ok = true;
  if (psh->dwFlags & PSH_PROPSHEETPAGE) {
    const BYTE* at = reinterpret_cast<const BYTE*>(psh->ppsp);
    for (UINT i = 0; i < psh->nPages && at; ++i) {
      auto* psp = reinterpret_cast<LPCPROPSHEETPAGEW>(at);
      HPROPSHEETPAGE p = CreatePropertySheetPageW(psp);
      if (!p) {
        ok = false;
        break;
      }
      s->pages.push_back(p);
      // Records may carry extra data, so the step is the record's own dwSize and not the
      // structure's size.
      at += psp->dwSize;
    }
  } else {
    for (UINT i = 0; i < psh->nPages; ++i) {
      HPROPSHEETPAGE p = psh->phpage ? psh->phpage[i] : nullptr;
      if (!Pages().count(p)) {
        ok = false;
        break;
      }
      s->pages.push_back(p);
    }
  }
  if (!ok || s->pages.empty()) {
    // The pages were handed over to the sheet; they go with it.
    if (!(psh->dwFlags & PSH_PROPSHEETPAGE) && psh->phpage)
      for (UINT i = 0; i < psh->nPages; ++i) DestroyPropertySheetPage(psh->phpage[i]);
    // Frees pages created above. Those destroyed by the previous loop are no longer registered, so
    // a repeated call just returns FALSE.
    for (auto p : s->pages) DestroyPropertySheetPage(p);
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Lower bounds for the page area. The largest width and the largest height may come from
  // different pages.
  short cx = 50, cy = 30;
  WORD pointSize = 8;
  std::u16string face = u"MS Shell Dlg";
  bool fontTaken = false;
  for (auto p : s->pages) {
    cx = std::max(cx, p->info.cx);
    cy = std::max(cy, p->info.cy);
    // The first page with a usable font decides for the whole sheet; if its face is empty, the
    // default face stays.
    if (!fontTaken && p->info.hasFont && p->info.pointSize > 0) {
      pointSize = p->info.pointSize;
      if (!p->info.face.empty()) face = p->info.face;
      fontTaken = true;
    }
  }
  std::vector<WORD> tmpl = SheetTemplate(cx, cy, (psh->dwFlags & PSH_HASHELP) != 0, pointSize, face);
  // Runs before any window exists, hence the null handle, and lets the callback alter the template
  // in place.
  if (s->callback) s->callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(tmpl.data()));
  auto* dlg = reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data());
  if (psh->dwFlags & PSH_MODELESS) {
    // The caller owns a modeless sheet; its pages end with it.
    Sheet* raw = s.release();
    HWND h = CreateDialogIndirectParamW(psh->hInstance, dlg, psh->hwndParent, SheetProc, reinterpret_cast<LPARAM>(raw));
    if (!h) {
      for (auto p : raw->pages) DestroyPropertySheetPage(p);
      delete raw;
      return -1;
    }
    ShowWindow(h, SW_SHOW);
    return reinterpret_cast<INT_PTR>(h);
  }
  // Blocks until the dialog ends. The Sheet stays owned here throughout, and the pages are
  // destroyed only afterwards.
  INT_PTR r = DialogBoxIndirectParamW(psh->hInstance, dlg, psh->hwndParent, SheetProc, reinterpret_cast<LPARAM>(s.get()));
  for (auto p : s->pages) DestroyPropertySheetPage(p);
  return r;
}

}  // extern "C"
