// The default window procedure and the scroll bars a window's style gives it
// (their state and the non-client area they take), above the window calls
// they use.
#include <algorithm>

#include "errhandlingapi.h"
#include "scrollbars.h"
#include "user_internal.h"
#include "winuser_params.h"

using namespace vx::user;

extern "C" {

// A scroll bar control keeps the state of its one bar (SB_CTL) in the
// vertical slot.
int WINAPI SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) {
  auto w = Get(h);
  if (bar == SB_CTL) bar = SB_VERT;
  // SB_BOTH is refused here, since each call works on one stored bar. The 0 returned on failure
  // looks the same as a position of 0.
  if (!w || !si || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  SCROLLINFO& s = w->scroll[bar];
  // Fields left out of fMask keep their stored values, so a caller can change the page or position
  // alone.
  if (si->fMask & SIF_RANGE) {
    s.nMin = si->nMin;
    s.nMax = si->nMax;
  }
  if (si->fMask & SIF_PAGE) s.nPage = si->nPage;
  if (si->fMask & SIF_POS) s.nPos = si->nPos;
  // The position stays inside the range less the page.
  int maxPos = s.nMax - std::max<int>(static_cast<int>(s.nPage) - 1, 0);
  // With a range of 0 to 100 and a page of 10 the last position is 100 - 9 = 91; a page of 0 or 1
  // allows 100. The inner max keeps the upper bound from falling below nMin when the page exceeds
  // the range, as std::clamp needs ordered bounds. This runs on every call, so narrowing the range
  // also moves the position.
  s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, maxPos));
  if (redraw) InvalidateRect(h, nullptr, FALSE);
  return s.nPos;
}

BOOL WINAPI GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) {
  auto w = Get(h);
  if (bar == SB_CTL) bar = SB_VERT;
  if (!w || !si || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  const SCROLLINFO& s = w->scroll[bar];
  if (si->fMask & SIF_RANGE) {
    si->nMin = s.nMin;
    si->nMax = s.nMax;
  }
  if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
  if (si->fMask & SIF_POS) si->nPos = s.nPos;
  // No separate drag position is kept, so the track position is the settled one.
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.nPos;
  return TRUE;
}

int WINAPI SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  // The old position has to be read before SetScrollInfo overwrites it.
  int old = GetScrollPos(h, bar);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(h, bar, &si, redraw);
  return old;
}

int WINAPI GetScrollPos(HWND h, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(h, bar, &si) ? si.nPos : 0;
}

BOOL WINAPI SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, lo, hi, 0, 0, 0};
  return SetScrollInfo(h, bar, &si, redraw) >= 0 && IsWindow(h);
}

BOOL WINAPI ShowScrollBar(HWND h, int bar, BOOL show) {
  if (!IsWindow(h) || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL) return FALSE;
  LONG bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  // Only the style bits change; the range, page and position stay stored while a bar is hidden.
  SetWindowLongW(h, GWL_STYLE, show ? (style | bits) : (style & ~bits));
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT WINAPI DefWindowProcW(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  switch (m) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      if (cs) w->text = TextOf(cs->lpszName);
      PublishTitle(h, w->text);
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = TextOf(reinterpret_cast<LPCWSTR>(lp));
      PublishTitle(h, w->text);
      // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
      // plain non-zero test would also match a window with just a border.
      if ((w->style & WS_CAPTION) == WS_CAPTION) InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<WCHAR*>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETREDRAW:
      w->redraw = wp != 0;
      return 0;
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_PAINT: {
      // The empty pair marks the update region as painted; without it the window would stay
      // invalid and be asked to paint again.
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls->background;
      // Returning 0 tells the sender that the background was not erased.
      if (!b) return 0;
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, b);
      return 1;
    }
    case WM_NCPAINT: PaintNonClient(h); return 0;
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT wr, cr;
      GetWindowRect(h, &wr);
      // The point is still in screen coordinates here, and it must be tested against the window
      // rectangle before ScreenToClient changes it.
      if (!PtInRect(&wr, p)) return HTNOWHERE;
      GetClientRect(h, &cr);
      ScreenToClient(h, &p);
      if (PtInRect(&cr, p)) return HTCLIENT;
      // The point is now relative to the client area, so a negative y lies above it, where the
      // caption is.
      return ((w->style & WS_CAPTION) == WS_CAPTION && p.y < 0) ? HTCAPTION : HTNOWHERE;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // WM_MOVE and WM_SIZE come from here, so a window procedure that keeps WM_WINDOWPOSCHANGED
      // to itself gets neither from this code.
      if (pos && !(pos->flags & SWP_NOMOVE)) SendMessageW(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
      if (pos && !(pos->flags & SWP_NOSIZE)) {
        RECT cr;
        GetClientRect(h, &cr);
        // WM_SIZE carries the client size: a 202 by 102 window with a one-pixel border reports 200
        // by 100.
        SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
      }
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Children pass these on to their parents.
      if ((w->style & WS_CHILD) && w->parent) return SendMessageW(w->parent, m, wp, lp);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      bool editLike = m == WM_CTLCOLOREDIT || m == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // The background colour matches the returned brush, so text blends into the filled area.
      SetBkColor(dc, GetSysColor(editLike ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(editLike ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_SYSCOMMAND:
      // The low four bits are reserved for the system, so 0xF063 still counts as SC_CLOSE, 0xF060.
      if ((wp & 0xFFF0) == SC_CLOSE) {
        // A grayed Close item in the system menu keeps the window open.
        if (w->sysMenu && !MenuCommandEnabled(w->sysMenu, SC_CLOSE)) return 0;
        // Sending WM_CLOSE rather than destroying the window lets its own procedure ask first or
        // refuse.
        SendMessageW(h, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_F1) {
        // F1 asks for help on the window with the focus.
        HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, static_cast<int>(w->id), h, 0, {0, 0}};
        GetCursorPos(&hi.MousePos);
        // The message goes to this window first; if unhandled, the WM_HELP case above passes it up
        // through the parents. The structure can live on the stack because SendMessageW returns
        // only after handling.
        SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
      }
      return 0;
    case WM_MOUSEACTIVATE: return 1;
    case WM_SETCURSOR: return 0;
    case WM_NOTIFYFORMAT: return 2;  // NFR_UNICODE
  }
  return 0;
}

}  // extern "C"

namespace {

// Windows without a procedure of their own, and the desktop's, fall back to
// the default procedure through the calls handed to the files below.
[[maybe_unused]] const bool kHandedOver = [] {
  // The assignment runs as part of static initialisation; the bool exists only to carry it.
  vx::user::Upper().defWindowProc = DefWindowProcW;
  return true;
}();

}  // namespace
