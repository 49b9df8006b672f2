// The common controls: up-down, trackbar, tab, header, list view, tooltips,
// progress bar and animation, with the notifications each sends.
#include <algorithm>
#include <cstring>

#include "../user/wm/user_internal.h"
#include "commctrl.h"
#include "customdraw.h"
#include "errhandlingapi.h"
#include "resourceapi.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "winerror.h"

using vx::user::Get;
using vx::user::NotifyParent;

namespace vx::comctl {
namespace {

// Measures in a memory DC with the control's own font, or the stock GUI font when it has none,
// which is the choice Label makes, so a measured width fits the drawn text. Without a DC it
// reckons six pixels a character, so ten characters give 60.
int TextWidth(HWND h, std::u16string_view text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return static_cast<int>(text.size()) * 6;
  HFONT f = vx::user::FontOf(h);
  HGDIOBJ old = SelectObject(dc, f ? f : GetStockObject(DEFAULT_GUI_FONT));
  SIZE sz{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &sz);
  // The earlier font goes back before the DC is deleted; the window's font is only borrowed here
  // and must outlive the measurement.
  SelectObject(dc, old);
  DeleteDC(dc);
  return sz.cx;
}

// Falls back to 13 when there is no DC or the metrics give no positive height, so rows, tabs and
// headers that add their padding to it never collapse to nothing.
int TextHeight(HWND h) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 13;
  HFONT f = vx::user::FontOf(h);
  HGDIOBJ old = SelectObject(dc, f ? f : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

// Draws in the same font that TextWidth and TextHeight measure with. The font is put back
// afterwards, but the transparent background mode and the text colour stay set on the DC, so later
// drawing there must set its own. The rectangle is a copy, and the caller's is left as it was.
void Label(HDC dc, HWND h, const std::u16string& text, RECT r, UINT fmt, COLORREF color) {
  HFONT f = vx::user::FontOf(h);
  HGDIOBJ old = SelectObject(dc, f ? f : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
  SelectObject(dc, old);
}

// Creates the control's state on first use, so a message that comes before WM_CREATE still finds
// one. The result is null when the window is gone or its state is of another type. Code that has
// called out to a parent calls this again, because the handler may have destroyed the window.
template <class T>
T* StateOf(HWND h) {
  auto w = Get(h);
  if (!w) return nullptr;
  if (!w->ctl) w->ctl = std::make_unique<T>();
  return dynamic_cast<T*>(w->ctl.get());
}

// A null pointer or a resource id packed into the pointer is not an address to read from, so both
// give empty text.
std::u16string TextArg(LPCWSTR s) { return (s && !IS_INTRESOURCE(s)) ? std::u16string(vx::WView(s)) : u""; }

// ---------------------------------------------------------------------------
// Up-down.

struct UpDown : vx::user::CtlState {
  int lower = 100, upper = 0;  // the control's default range runs backwards
  int pos = 0;
  HWND buddy = nullptr;
  // Either 10 or 16; UDM_SETBASE refuses other values, and both ShowInBuddy and ReadBuddy rely on
  // that.
  int base = 10;
  // Spin takes its step from the first entry's nInc, and steps by 1 while the list is empty.
  std::vector<UDACCEL> accel;
};

// Writes the position into the buddy, but only when UDS_SETBUDDYINT asks for it and the buddy
// still exists. The format must stay one that ReadBuddy can parse, since the text is read back
// from there.
void ShowInBuddy(HWND h, UpDown& s) {
  auto w = Get(h);
  if (!s.buddy || !IsWindow(s.buddy) || !(w->style & UDS_SETBUDDYINT)) return;
  char buf[32];
  if (s.base == 16) {
    // The unsigned cast shows a negative position as its bit pattern: 255 gives 0x00FF and -1
    // gives 0xFFFFFFFF.
    snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(s.pos));
  } else {
    // Widened before the sign is dropped, because the smallest int has no positive counterpart in
    // an int.
    std::string digits = std::to_string(s.pos < 0 ? -static_cast<long long>(s.pos) : s.pos);
    if (!(w->style & UDS_NOTHOUSANDS)) {
      std::string grouped;
      for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three. For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567.
        // Testing i keeps 123 from starting with a comma.
        if (i && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
      }
      digits = grouped;
    }
    // The sign is added after the grouping, so it does not count as a digit; otherwise -123 would
    // come out as -,123.
    snprintf(buf, sizeof buf, "%s%s", s.pos < 0 ? "-" : "", digits.c_str());
  }
  std::u16string t = vx::FromUtf8(buf);
  SetWindowTextW(s.buddy, t.c_str());
}

// The buddy's number, when it holds one.
bool ReadBuddy(UpDown& s, int* out) {
  if (!s.buddy || !IsWindow(s.buddy)) return false;
  WCHAR buf[64];
  GetWindowTextW(s.buddy, buf, 64);
  std::string t = vx::ToUtf8(vx::WView(buf));
  // Drops the thousands separators ShowInBuddy puts in, so 1,234 reads back as 1234.
  t.erase(std::remove(t.begin(), t.end(), ','), t.end());
  if (t.empty()) return false;
  char* end = nullptr;
  // In base 16 strtol also accepts the 0x prefix that ShowInBuddy writes. Text left over after the
  // number makes the whole read fail: in base 10, 12a is refused rather than read as 12, and *out
  // is not touched.
  long v = strtol(t.c_str(), &end, s.base == 16 ? 16 : 10);
  if (!end || *end) return false;
  *out = static_cast<int>(v);
  return true;
}

// The range may run either way, while std::clamp needs its bounds in order. With lower 100 and
// upper 0, the value 150 becomes 100 and -5 becomes 0.
int ClampToRange(const UpDown& s, int v) {
  return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

// Remembers the buddy, or forgets it when given null. With an alignment style the up-down also
// takes its own width out of the buddy: beside a buddy from 10 to 110, a 16 pixel wide up-down
// with UDS_ALIGNRIGHT moves to 94..110 and the buddy shrinks to 10..94.
void AttachBuddy(HWND h, UpDown& s, HWND buddy) {
  s.buddy = buddy;
  auto w = Get(h);
  auto b = Get(buddy);
  if (!b || !(w->style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
  int width = w->rect.right - w->rect.left;
  RECT br = b->rect;
  if (w->style & UDS_ALIGNRIGHT) {
    br.right -= width;
    MoveWindow(h, br.right, br.top, width, br.bottom - br.top, FALSE);
  } else {
    MoveWindow(h, br.left, br.top, width, br.bottom - br.top, FALSE);
    br.left += width;
  }
  MoveWindow(buddy, br.left, br.top, br.right - br.left, br.bottom - br.top, FALSE);
}

// Keeps range, position and base in the UpDown state and mirrors the position into the buddy. It
// does not handle the mouse; steps come from Spin, which works on the same state and tells the
// parent about them.
LRESULT CALLBACK UpDownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  UpDown& s = *StateOf<UpDown>(h);
  switch (m) {
    case WM_CREATE:
      if (w->style & UDS_AUTOBUDDY) {
        // The automatic buddy is the sibling just before this window in the z-order, so it has to
        // exist before the up-down is created.
        HWND prev = GetWindow(h, GW_HWNDPREV);
        if (prev) AttachBuddy(h, s, prev);
      }
      return 0;
    case UDM_SETRANGE:
      // The upper end travels in the low word and the lower end in the high word. Both are signed
      // 16-bit numbers, so 0xFFFF has to pass through short to become -1. The position is not
      // moved here.
      s.upper = static_cast<short>(LOWORD(lp));
      s.lower = static_cast<short>(HIWORD(lp));
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(s.upper), static_cast<WORD>(s.lower));
    case UDM_SETRANGE32:
      s.lower = static_cast<int>(wp);
      s.upper = static_cast<int>(lp);
      return 0;
    case UDM_GETRANGE32:
      // Either pointer may be null when the caller wants just one end of the range.
      if (wp) *reinterpret_cast<int*>(wp) = s.lower;
      if (lp) *reinterpret_cast<int*>(lp) = s.upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s.pos;
      // UDM_SETPOS carries a signed 16-bit value in the low word, UDM_SETPOS32 the full int.
      // Either is clamped before it is stored and shown, and the answer is the position before the
      // change.
      int v = m == UDM_SETPOS ? static_cast<short>(LOWORD(lp)) : static_cast<int>(lp);
      s.pos = ClampToRange(s, v);
      ShowInBuddy(h, s);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      bool err = false;
      // The user may have typed in the buddy, so its text wins over the stored position when it is
      // a number within the range. Otherwise the stored position stays and the error flag is
      // raised: with a range of 0 to 100, a typed 150 is reported as an error along with the old
      // position.
      if (s.buddy && (w->style & UDS_SETBUDDYINT)) {
        int v;
        if (ReadBuddy(s, &v) && v == ClampToRange(s, v))
          s.pos = v;
        else
          err = true;
      }
      // The 32-bit message reports the error through the optional BOOL at lParam, the older one in
      // the high word of the result, where the position has just the low 16 bits.
      if (m == UDM_GETPOS32) {
        if (lp) *reinterpret_cast<BOOL*>(lp) = err;
        return s.pos;
      }
      return MAKELONG(static_cast<WORD>(s.pos), err ? 1 : 0);
    }
    case UDM_SETBUDDY: {
      HWND old = s.buddy;
      AttachBuddy(h, s, reinterpret_cast<HWND>(wp));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETBASE: {
      if (wp != 10 && wp != 16) return 0;
      int old = s.base;
      s.base = static_cast<int>(wp);
      // The number is written again in the new base, so 255 changes to 0x00FF in the buddy at
      // once.
      ShowInBuddy(h, s);
      return old;
    }
    case UDM_GETBASE: return s.base;
    case UDM_SETACCEL: {
      auto* a = reinterpret_cast<const UDACCEL*>(lp);
      // A null array is accepted only with a count of zero, which empties the list. At most 64
      // entries are copied, whatever count the caller gives.
      if (!a && wp) return FALSE;
      s.accel.assign(a, a + std::min<WPARAM>(wp, 64));
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lp);
      // Copies no more entries than the caller has room for but returns the full count, so a call
      // with a count of zero tells how large the array must be.
      size_t n = std::min<size_t>(wp, s.accel.size());
      if (out) std::copy_n(s.accel.begin(), n, out);
      return static_cast<LRESULT>(s.accel.size());
    }
    // Painting fills the whole client area through the two buttons, so erasing first would only
    // add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT r;
        GetClientRect(h, &r);
        bool horz = (w->style & UDS_HORZ) != 0;
        RECT a = r, b = r;
        // The two buttons share the middle line, so an odd size loses no pixel: a width of 17
        // gives 0..8 and 8..17.
        if (horz)
          a.right = b.left = (r.left + r.right) / 2;
        else
          a.bottom = b.top = (r.top + r.bottom) / 2;
        for (RECT* x : {&a, &b}) {
          FillRect(dc, x, GetSysColorBrush(COLOR_BTNFACE));
          DrawEdge(dc, x, EDGE_RAISED, BF_RECT);
        }
        // This brush is made for one paint. It has to be selected out of the DC before it is
        // deleted below.
        HBRUSH arrow = CreateSolidBrush(GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        HGDIOBJ ob = SelectObject(dc, arrow);
        HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
        int ax = (a.left + a.right) / 2, ay = (a.top + a.bottom) / 2;
        int bx = (b.left + b.right) / 2, by = (b.top + b.bottom) / 2;
        // Each arrow is a filled triangle around its button's centre. The null pen selected above
        // leaves it without an outline.
        POINT up[3] = {{ax - 3, ay + 2}, {ax + 4, ay + 2}, {ax, ay - 2}};
        POINT dn[3] = {{bx - 3, by - 1}, {bx + 4, by - 1}, {bx, by + 3}};
        if (horz) {
          POINT l[3] = {{ax + 2, ay - 3}, {ax + 2, ay + 4}, {ax - 2, ay}};
          POINT rr[3] = {{bx - 1, by - 3}, {bx - 1, by + 4}, {bx + 3, by}};
          Polygon(dc, l, 3);
          Polygon(dc, rr, 3);
        } else {
          Polygon(dc, up, 3);
          Polygon(dc, dn, 3);
        }
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(arrow);
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Trackbar.

struct Trackbar : vx::user::CtlState {
  // The position is kept within min..max by the handlers. A range whose max lies below its min
  // counts as holding min alone, which is why the clamps use the larger of the two as their upper
  // bound.
  int min = 0, max = 100, pos = 0;
  int page = 20, line = 1, freq = 1;
  int selStart = 0, selEnd = 0;
  std::vector<int> tics;
  // Slot 0 is the buddy set with a nonzero wParam, slot 1 the one set with zero.
  HWND buddy[2] = {nullptr, nullptr};
};

// Reports to the parent as a scroll bar would, with the trackbar's handle in lParam. Only 16 bits
// of the position fit: 70000 arrives as 4464, so an owner with a larger range has to ask with
// TBM_GETPOS.
void NotifyScroll(HWND h, WORD code, int pos) {
  auto w = Get(h);
  UINT msg = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(GetParent(h), msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(h));
}

// Where the channel and the thumb lie: along the control's width, or with
// TBS_VERT along its height with the minimum at the top.
struct TrackGeometry {
  bool vertical = false;
  RECT channel{}, thumb{};
};

// The position along the channel of value v.
int TrackOffset(const TrackGeometry& g, const Trackbar& s, int v) {
  // At least 1, so that an empty range does not divide by zero. With a channel from 8 to 108 and a
  // range of 0 to 100, the value 25 lands at 8 + 100 * 25 / 100 = 33. Values outside the range
  // land on the channel's ends.
  const int span = std::max(1, s.max - s.min);
  const int from = g.vertical ? g.channel.top : g.channel.left;
  const int length = g.vertical ? g.channel.bottom - g.channel.top : g.channel.right - g.channel.left;
  return from + length * (std::clamp(v, s.min, std::max(s.min, s.max)) - s.min) / span;
}

// Works out the layout from the client size and the position each time, so painting and the
// rectangle queries cannot disagree. The channel must be set before TrackOffset is called, because
// the thumb is placed along it.
TrackGeometry Geometry(HWND h, const Trackbar& s) {
  TrackGeometry g;
  auto w = Get(h);
  g.vertical = w && (w->style & TBS_VERT);
  RECT r;
  GetClientRect(h, &r);
  if (g.vertical) {
    const int cx = r.right / 2;
    // Eight pixels at each end leave room for the half of the thumb that reaches past the channel.
    // The lower limit of 9 keeps the channel at least one pixel long in a tiny control.
    g.channel = RECT{cx - 2, 8, cx + 2, std::max<LONG>(9, r.bottom - 8)};
    const int y = TrackOffset(g, s, s.pos);
    g.thumb = RECT{cx - 10, y - 5, cx + 10, y + 6};
  } else {
    const int cy = r.bottom / 2;
    g.channel = RECT{8, cy - 2, std::max<LONG>(9, r.right - 8), cy + 2};
    const int x = TrackOffset(g, s, s.pos);
    // The thumb is 11 pixels long along the channel. In a control 116 wide the channel runs from 8
    // to 108, so position 50 of 0 to 100 lies at 58 and the thumb covers 53 to 64.
    g.thumb = RECT{x - 5, cy - 10, x + 6, cy + 10};
  }
  return g;
}

LRESULT CALLBACK TrackbarProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  Trackbar& s = *StateOf<Trackbar>(h);
  // The messages that call this carry a redraw flag in wParam; a program changing several values
  // can hold back the repaint until the last one.
  auto redraw = [&] {
    if (wp) InvalidateRect(h, nullptr, TRUE);
  };
  switch (m) {
    case TBM_GETPOS: return s.pos;
    case TBM_SETPOS:
      s.pos = std::clamp(static_cast<int>(lp), s.min, std::max(s.min, s.max));
      redraw();
      return 0;
    case TBM_GETRANGEMIN: return s.min;
    case TBM_GETRANGEMAX: return s.max;
    case TBM_SETRANGE:
      s.min = static_cast<short>(LOWORD(lp));
      s.max = static_cast<short>(HIWORD(lp));
      // A new range can leave the old position outside it, so the position is pulled in before the
      // redraw.
      s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
      redraw();
      return 0;
    case TBM_SETRANGEMIN:
      s.min = static_cast<int>(lp);
      // Raising the minimum can only push the position up: with the position at 10, a minimum of
      // 20 moves it to 20.
      s.pos = std::max(s.pos, s.min);
      redraw();
      return 0;
    case TBM_SETRANGEMAX:
      s.max = static_cast<int>(lp);
      s.pos = std::min(s.pos, std::max(s.min, s.max));
      redraw();
      return 0;
    // Never below 1, because the painting loop advances by this amount and would not end with 0.
    case TBM_SETTICFREQ: s.freq = std::max(1, static_cast<int>(wp)); return 0;
    case TBM_SETTIC:
      if (static_cast<int>(lp) < s.min || static_cast<int>(lp) > s.max) return FALSE;
      s.tics.push_back(static_cast<int>(lp));
      return TRUE;
    case TBM_CLEARTICS: s.tics.clear(); return 0;
    case TBM_GETNUMTICS:
      // The two ends count as ticks although they are not in the list, so two added ticks make
      // four. With TBS_NOTICKS the answer is 0.
      return (w->style & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(s.tics.size()) + 2;
    case TBM_SETPAGESIZE: {
      int old = s.page;
      s.page = static_cast<int>(lp);
      return old;
    }
    case TBM_GETPAGESIZE: return s.page;
    case TBM_SETLINESIZE: {
      int old = s.line;
      s.line = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE: return s.line;
    case TBM_SETSEL:
      s.selStart = static_cast<short>(LOWORD(lp));
      s.selEnd = static_cast<short>(HIWORD(lp));
      redraw();
      return 0;
    case TBM_SETSELSTART: s.selStart = static_cast<int>(lp); return 0;
    case TBM_SETSELEND: s.selEnd = static_cast<int>(lp); return 0;
    case TBM_GETSELSTART: return s.selStart;
    case TBM_GETSELEND: return s.selEnd;
    case TBM_CLEARSEL: s.selStart = s.selEnd = 0; return 0;
    case TBM_SETBUDDY: {
      HWND old = s.buddy[wp ? 0 : 1];
      s.buddy[wp ? 0 : 1] = reinterpret_cast<HWND>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY: return reinterpret_cast<LRESULT>(s.buddy[wp ? 0 : 1]);
    case TBM_GETCHANNELRECT:
    case TBM_GETTHUMBRECT: {
      if (!lp) return 0;
      const TrackGeometry g = Geometry(h, s);
      *reinterpret_cast<RECT*>(lp) = m == TBM_GETCHANNELRECT ? g.channel : g.thumb;
      return 0;
    }
    // Keeps a dialog from taking the arrow keys to move the focus, so that they reach WM_KEYDOWN
    // here.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Right and down raise the position and left and up lower it, for both orientations. The
    // result is clamped, so a page of 20 from 95 stops at 100 in the default range. The parent
    // first hears the kind of move, then TB_ENDTRACK. Other keys get the default handling.
    case WM_KEYDOWN: {
      int to = s.pos;
      WORD code;
      switch (wp) {
        case VK_RIGHT: case VK_DOWN: to += s.line; code = TB_LINEDOWN; break;
        case VK_LEFT: case VK_UP: to -= s.line; code = TB_LINEUP; break;
        case VK_NEXT: to += s.page; code = TB_PAGEDOWN; break;
        case VK_PRIOR: to -= s.page; code = TB_PAGEUP; break;
        case VK_HOME: to = s.min; code = TB_TOP; break;
        case VK_END: to = s.max; code = TB_BOTTOM; break;
        default: return DefWindowProcW(h, m, wp, lp);
      }
      s.pos = std::clamp(to, s.min, std::max(s.min, s.max));
      InvalidateRect(h, nullptr, TRUE);
      NotifyScroll(h, code, s.pos);
      NotifyScroll(h, TB_ENDTRACK, s.pos);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT r;
        GetClientRect(h, &r);
        // The parent picks the background through WM_CTLCOLORSTATIC, so the trackbar blends into a
        // coloured dialog. The brush remains the parent's and is not deleted here; a null answer
        // means the button face colour.
        HBRUSH bg = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(h), WM_CTLCOLORSTATIC,
                                                          reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
        FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
        const TrackGeometry g = Geometry(h, s);
        RECT ch = g.channel, th = g.thumb;
        DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
        if (!(w->style & TBS_NOTICKS)) {
          // Ticks beside the thumb: below (right of) it, above (left of) it
          // with TBS_TOP (TBS_LEFT), on both sides with TBS_BOTH.
          const bool before = (w->style & (TBS_TOP | TBS_BOTH)) != 0;
          const bool after = (w->style & TBS_BOTH) || !(w->style & TBS_TOP);
          // Ticks start at the minimum, and the maximum gets one only if a step lands on it: 0 to
          // 100 by 10 gives eleven ticks, while by 30 the last stands at 90.
          for (int v = s.min; v <= s.max; v += s.freq) {
            const int at = TrackOffset(g, s, v);
            for (int side = 0; side < 2; ++side) {
              if (!(side ? after : before)) continue;
              // Each tick is one pixel thick and three long, and leaves one pixel free beside the
              // thumb. Side 0 is above or left of it, side 1 below or right.
              RECT tick = g.vertical ? (side ? RECT{th.right + 1, at, th.right + 4, at + 1}
                                             : RECT{th.left - 4, at, th.left - 1, at + 1})
                                     : (side ? RECT{at, th.bottom + 1, at + 1, th.bottom + 4}
                                             : RECT{at, th.top - 4, at + 1, th.top - 1});
              FillRect(dc, &tick, GetSysColorBrush(COLOR_BTNTEXT));
            }
          }
        }
        // The thumb is drawn last so that it covers the channel beneath it.
        FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Tab control.

struct Tab {
  std::u16string text;
  // A negative index means the tab has no image, and TabImageWidth then reserves no room.
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// State of one tab control. It holds the image list and tooltip handles without owning them.
// Changes to the tabs, their size or the images are followed by FitTabArrows, which keeps the
// scroll arrows and the first shown tab in step with the widths.
struct TabState : vx::user::CtlState {
  std::vector<Tab> tabs;
  // Index of the selected tab, -1 for none. Inserting and deleting tabs shift it so that it goes
  // on naming the same tab.
  int cur = -1;
  int focus = -1;
  HWND tooltips = nullptr;
  HIMAGELIST images = nullptr;
  // Zero means measured: the width then comes from text and image, the height from the font.
  int fixedWidth = 0, fixedHeight = 0;
  int first = 0;           // the first tab shown while the tabs scroll
  HWND arrows = nullptr;   // the scroll arrows, while the tabs are wider than the control
};

// A fixed height wins; otherwise the text gets seven pixels of padding, so a 13 pixel font makes a
// row of 20.
int RowHeight(HWND h, const TabState& s) { return s.fixedHeight ? s.fixedHeight : TextHeight(h) + 7; }

// The room a tab's image takes before its text (the image and a gap); 0
// without an image list or an image.
constexpr int kTabImageGap = 3;
// A 16 pixel image takes 19 with its gap. Measuring and painting both use this figure, so the text
// keeps the room that was reckoned for it.
int TabImageWidth(const TabState& s, const Tab& t) {
  int cx = 0, cy = 0;
  if (!s.images || t.image < 0 || !ImageList_GetIconSize(s.images, &cx, &cy)) return 0;
  return cx + kTabImageGap;
}

// The 12 pixels are six on each side of the content, matching the offset at which painting puts
// the image. Text of 40 pixels with a 16 pixel image makes 40 + 12 + 19 = 71.
int TabWidth(HWND h, const TabState& s, const Tab& t) {
  return s.fixedWidth ? s.fixedWidth : TextWidth(h, t.text) + 12 + TabImageWidth(s, t);
}

// A tab's place; tabs before the first shown one lie left of the control.
RECT TabRect(HWND h, const TabState& s, int index) {
  // Tabs start two pixels in. The widths before the tab are added, then those scrolled away are
  // taken off: with widths 50, 60 and 70 and first = 1, tab 0 starts at -48, tab 1 at 2 and tab 2
  // at 62. The index must name an existing tab.
  int x = 2;
  int rh = RowHeight(h, s);
  for (int i = 0; i < index; ++i) x += TabWidth(h, s, s.tabs[static_cast<size_t>(i)]);
  for (int i = 0; i < s.first && i < static_cast<int>(s.tabs.size()); ++i)
    x -= TabWidth(h, s, s.tabs[static_cast<size_t>(i)]);
  return RECT{x, 2, x + TabWidth(h, s, s.tabs[static_cast<size_t>(index)]), 2 + rh};
}

// The room the tabs have: the control's width, less the scroll arrows while
// they show.
int TabsRight(HWND h, const TabState& s) {
  RECT r;
  GetClientRect(h, &r);
  if (!s.arrows) return r.right;
  RECT a;
  GetWindowRect(s.arrows, &a);
  return r.right - (a.right - a.left);
}

// The total width of the tabs from index `from` to the end, with a negative index taken as 0.
// FitTabArrows uses it both to see whether everything fits and to find how far scrolling may go.
int TabsWidth(HWND h, const TabState& s, int from) {
  int width = 0;
  for (size_t i = static_cast<size_t>(std::max(0, from)); i < s.tabs.size(); ++i) width += TabWidth(h, s, s.tabs[i]);
  return width;
}

// A tab control of one row whose tabs are wider than it shows scroll
// arrows at the right end of the row (an up-down control, id 1), which
// move the first shown tab; the arrows go when the tabs fit again.
void FitTabArrows(HWND h) {
  auto w = Get(h);
  TabState* s = StateOf<TabState>(h);
  if (!w || !s) return;
  RECT r;
  GetClientRect(h, &r);
  const int n = static_cast<int>(s->tabs.size());
  // The 2 is the margin TabRect starts with. A single tab never gets arrows, since there would be
  // nothing to scroll to.
  const bool need = !(w->style & TCS_MULTILINE) && n > 1 && 2 + TabsWidth(h, *s, 0) > r.right;
  if (!need) {
    if (s->arrows) {
      // The handle is cleared before the window is destroyed, so that code run by the destruction
      // does not see arrows that are going away. The state is then looked up again in case the tab
      // control went too.
      HWND arrows = s->arrows;
      s->arrows = nullptr;
      DestroyWindow(arrows);
      if (!(s = StateOf<TabState>(h))) return;
    }
    // With every tab fitting again, a scroll position left over would hide the first ones for no
    // reason.
    s->first = 0;
    InvalidateRect(h, nullptr, TRUE);
    return;
  }
  const int rh = RowHeight(h, *s);
  // Two square buttons side by side, never under 12 pixels each: a row of 20 gives 32 by 16.
  const int cx = 2 * std::max(12, rh - 4), cy = std::max(12, rh - 4);
  if (!s->arrows || !IsWindow(s->arrows)) {
    s->arrows = nullptr;
    // Creating a child window sends messages, so the state is fetched again before the new handle
    // is stored in it.
    HWND arrows = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_HORZ, r.right - cx, 2, cx, cy,
                                  h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)), nullptr, nullptr);
    if (!(s = StateOf<TabState>(h))) return;
    s->arrows = arrows;
    if (!arrows) return;
  } else {
    MoveWindow(s->arrows, r.right - cx, 2, cx, cy, TRUE);
  }
  // The last first tab that still leaves the row's end in view.
  const int room = r.right - cx - 2;
  // With widths 50, 60 and 70 and room for 135, starting at tab 0 needs 180 and at tab 1 needs
  // 130, so the last useful first tab is 1. The search stops at the final tab even when that one
  // is wider than the room.
  int last = 0;
  while (last < n - 1 && TabsWidth(h, *s, last) > room) ++last;
  s->first = std::clamp(s->first, 0, last);
  // The range has to go first, because UDM_SETPOS32 clamps the position to the range it finds.
  // Neither message sends WM_HSCROLL back, so this does not loop.
  SendMessageW(s->arrows, UDM_SETRANGE32, 0, last);
  SendMessageW(s->arrows, UDM_SETPOS32, 0, s->first);
  InvalidateRect(h, nullptr, TRUE);
}

// Scrolls the tabs so that tab `index` is in view.
void ShowTab(HWND h, TabState& s, int index) {
  // Without arrows all tabs are in view and there is nothing to scroll.
  if (!s.arrows || index < 0 || index >= static_cast<int>(s.tabs.size())) return;
  // A tab left of the view becomes the first one shown. A tab too far right advances the first tab
  // step by step until its right edge fits, or until it is itself the first, which ends the search
  // for a tab wider than the room.
  if (index < s.first) s.first = index;
  const int right = TabsRight(h, s);
  while (s.first < index && TabRect(h, s, index).right > right) ++s.first;
  // The arrows keep a position of their own, so the next click on them must start from the tab now
  // shown first.
  SendMessageW(s.arrows, UDM_SETPOS32, 0, s.first);
}

// Selects a tab for the program or for the user. Only a user's choice asks the parent first with
// TCN_SELCHANGING and reports afterwards with TCN_SELCHANGE, by which time the new index is
// already stored. False means a bad index; a refused change still gives true.
bool SelectTab(HWND h, int index, bool byUser) {
  TabState* s = StateOf<TabState>(h);
  if (!s || index < 0 || index >= static_cast<int>(s->tabs.size())) return false;
  if (index == s->cur) return true;
  if (byUser) {
    NMHDR hdr{};
    if (NotifyParent(h, &hdr, TCN_SELCHANGING)) return true;  // refused
    // The handler may have destroyed the control, so the state pointer from before the call must
    // not be used.
    if (!(s = StateOf<TabState>(h))) return true;
  }
  s->cur = index;
  s->focus = index;
  ShowTab(h, *s, index);
  InvalidateRect(h, nullptr, TRUE);
  if (byUser) {
    NMHDR hdr{};
    NotifyParent(h, &hdr, TCN_SELCHANGE);
  }
  return true;
}

LRESULT CALLBACK TabProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  TabState& s = *StateOf<TabState>(h);
  // The count as the message begins. It does not follow changes made below, so cases that insert
  // or delete must not rely on it afterwards.
  int n = static_cast<int>(s.tabs.size());
  // Compares as int, so an index of -1 passed in wParam is refused as negative.
  auto valid = [n](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < n; };
  switch (m) {
    case TCM_INSERTITEMW: {
      auto* it = reinterpret_cast<const TCITEMW*>(lp);
      if (!it) return -1;
      // An index past the end appends: 99 with three tabs inserts at 3.
      int at = std::clamp(static_cast<int>(wp), 0, n);
      Tab t;
      if (it->mask & TCIF_TEXT) t.text = TextArg(it->pszText);
      if (it->mask & TCIF_IMAGE) t.image = it->iImage;
      if (it->mask & TCIF_PARAM) t.param = it->lParam;
      if (it->mask & TCIF_STATE) t.state = it->dwState & it->dwStateMask;
      s.tabs.insert(s.tabs.begin() + at, t);
      // The first tab of an empty control is selected without a notification. Otherwise inserting
      // at or before the selected tab moves the index along, so the same tab stays selected: with
      // cur 1, inserting at 0 makes it 2.
      if (s.cur < 0)
        s.cur = 0;
      else if (at <= s.cur)
        ++s.cur;
      FitTabArrows(h);
      return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* it = reinterpret_cast<TCITEMW*>(lp);
      if (!it || !valid(wp)) return FALSE;
      Tab& t = s.tabs[wp];
      if (m == TCM_SETITEMW) {
        if (it->mask & TCIF_TEXT) t.text = TextArg(it->pszText);
        if (it->mask & TCIF_IMAGE) t.image = it->iImage;
        if (it->mask & TCIF_PARAM) t.param = it->lParam;
        // Only the bits named in the mask change; the others keep their value.
        if (it->mask & TCIF_STATE) t.state = (t.state & ~it->dwStateMask) | (it->dwState & it->dwStateMask);
        // New text or a new image can change the tab's width, and with it the need for arrows.
        FitTabArrows(h);
        return TRUE;
      }
      if (it->mask & TCIF_TEXT) vx::user::CopyText(t.text, it->pszText, it->cchTextMax);
      if (it->mask & TCIF_IMAGE) it->iImage = t.image;
      if (it->mask & TCIF_PARAM) it->lParam = t.param;
      if (it->mask & TCIF_STATE) it->dwState = t.state & it->dwStateMask;
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (!valid(wp)) return FALSE;
      s.tabs.erase(s.tabs.begin() + static_cast<int>(wp));
      // Deleting the selected tab leaves none selected, and no neighbour takes its place. Deleting
      // an earlier one shifts the index down, so cur 2 becomes 1 when tab 0 goes.
      if (s.cur == static_cast<int>(wp))
        s.cur = -1;
      else if (s.cur > static_cast<int>(wp))
        --s.cur;
      FitTabArrows(h);
      return TRUE;
    case TCM_DELETEALLITEMS:
      s.tabs.clear();
      s.cur = s.focus = -1;
      FitTabArrows(h);
      return TRUE;
    case TCM_GETITEMCOUNT: return n;
    case TCM_GETCURSEL: return s.cur;
    // Selection by the program: the parent gets no notification, and the answer is the index
    // selected before, or -1 for a bad index.
    case TCM_SETCURSEL: {
      if (!valid(wp)) return -1;
      int old = s.cur;
      SelectTab(h, static_cast<int>(wp), false);
      return old;
    }
    case TCM_GETCURFOCUS: return s.focus >= 0 ? s.focus : s.cur;
    case TCM_SETCURFOCUS:
      if (valid(wp)) s.focus = static_cast<int>(wp);
      return 0;
    case TCM_GETITEMRECT:
      if (!valid(wp) || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = TabRect(h, s, static_cast<int>(wp));
      return TRUE;
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      int top = RowHeight(h, s) + 4;
      // A nonzero wParam turns a page rectangle into that of the whole control, zero does the
      // reverse. With a row height of 20 the top moves by 24 and the other sides by 4, so a
      // control of 0, 0, 200, 100 has its page at 4, 24, 196, 96.
      if (wp) {
        r->left -= 4;
        r->right += 4;
        r->top -= top;
        r->bottom += 4;
      } else {
        r->left += 4;
        r->right -= 4;
        r->top += top;
        r->bottom -= 4;
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      LRESULT old = MAKELONG(s.fixedWidth, s.fixedHeight);
      // The low word is the width and the high word the height; a zero in either goes back to
      // measuring.
      s.fixedWidth = LOWORD(lp);
      s.fixedHeight = HIWORD(lp);
      FitTabArrows(h);
      return old;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_HITTEST: return -1;
    case TCM_SETITEMEXTRA: return TRUE;
    case TCM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s.tooltips);
    case TCM_SETTOOLTIPS: s.tooltips = reinterpret_cast<HWND>(wp); return 0;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s.images);
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = s.images;
      s.images = reinterpret_cast<HIMAGELIST>(lp);
      // Images widen the tabs, so the arrows are fitted again. The former list is handed back to
      // the caller, not destroyed.
      FitTabArrows(h);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_SIZE:
    case WM_SETFONT: {
      // The default handling comes first, so that the arrows are fitted after the new size or font
      // has been dealt with.
      LRESULT r = DefWindowProcW(h, m, wp, lp);
      FitTabArrows(h);
      return r;
    }
    case WM_HSCROLL:
      // The scroll arrows moved the first shown tab.
      if (reinterpret_cast<HWND>(lp) == s.arrows && s.arrows && LOWORD(wp) == SB_THUMBPOSITION) {
        // Spin sends the new position with SB_THUMBPOSITION and then SB_ENDSCROLL; only the former
        // moves the tabs. The inner maximum keeps the clamp's bounds in order when there are no
        // tabs.
        s.first = std::clamp(static_cast<int>(static_cast<short>(HIWORD(wp))), 0, std::max(0, n - 1));
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (n && (wp == VK_LEFT || wp == VK_RIGHT)) {
        // At either end the clamp gives the tab already selected, and SelectTab then returns
        // without notifying anyone. With nothing selected both keys lead to tab 0.
        int to = std::clamp(s.cur + (wp == VK_RIGHT ? 1 : -1), 0, n - 1);
        SelectTab(h, to, true);
        return 0;
      }
      break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT r;
        GetClientRect(h, &r);
        // Asks the parent for its dialog background, so the strip beside the tabs matches it. The
        // brush is the parent's and is not deleted.
        HBRUSH bg = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(h), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                          reinterpret_cast<LPARAM>(h)));
        FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
        RECT page = r;
        // With a row height of 20 the page frame begins at 21 while the tabs reach down to 22. The
        // frame is drawn first, so the tabs cover its top edge.
        page.top += RowHeight(h, s) + 1;
        DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
        // Scrolled tabs are cut where the arrows begin.
        const int right = TabsRight(h, s);
        // The clipping set for scrolled tabs applies only to the tab loop; RestoreDC takes it off
        // again.
        const int saved = SaveDC(dc);
        if (s.arrows) IntersectClipRect(dc, 0, 0, right, r.bottom);
        for (int i = s.first; i < n; ++i) {
          RECT t = TabRect(h, s, i);
          // Later tabs lie further right, so the first one beyond the visible room ends the loop.
          if (t.left >= right) break;
          // The selected tab is drawn two pixels larger on each side. It reaches over the page
          // frame and, having no bottom edge, looks joined to the page.
          if (i == s.cur) {
            InflateRect(&t, 2, 0);
            t.top -= 2;
            t.bottom += 2;
          }
          FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
          DrawEdge(dc, &t, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
          const Tab& tab = s.tabs[static_cast<size_t>(i)];
          if (const int room = TabImageWidth(s, tab)) {
            // The image at the tab's left, centred in its height; the text
            // centred in what is left.
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s.images, &cx, &cy);
            ImageList_Draw(s.images, tab.image, dc, t.left + 6, t.top + (t.bottom - t.top - cy) / 2, ILD_TRANSPARENT);
            // The text is centred in what the image leaves over, so its rectangle shrinks by the
            // same width that TabWidth added.
            t.left += room;
          }
          Label(dc, h, tab.text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        }
        RestoreDC(dc, saved);
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// List view and its header.

struct Column {
  // Columns belong to the list view, but its header reads and writes them directly. A width or
  // title set through either window therefore holds for both.
  std::u16string text;
  int width = 60;
  int fmt = LVCFMT_LEFT;
  // Which of a row's texts the column shows. It is stored apart from the column's place, so
  // inserting or deleting other columns does not change what this one displays.
  int subItem = 0;
  int headerFmt = 0;  // the header item's HDF_IMAGE / HDF_BITMAP_ON_RIGHT flags
  int headerImage = 0;
};

struct Row {
  std::vector<std::u16string> texts;  // by sub-item
  // A negative index means no image; the default 0 names the first one in the small image list.
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
  int indent = 0;  // in image widths
};

// State of a list view, shared with its child header, which finds it through its parent. Rows
// scroll by whole rows through `top`, columns by pixels through `left`. Notifications can change
// or destroy it, so code fetches it again with Lv after calling out.
struct ListView : vx::user::CtlState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD exStyle = 0;
  // Indexed by the LVSIL_ value from the message; rows are drawn with the LVSIL_SMALL list.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  HWND header = nullptr;
  HIMAGELIST headerImages = nullptr;
  int top = 0;
  int left = 0;  // pixels scrolled sideways
  UINT rowHeight = 17;
  // CLR_NONE marks a colour as not set; a background left so is laid in COLOR_WINDOW.
  COLORREF bk = CLR_NONE, text = CLR_NONE, textBk = CLR_NONE;
};

// Unlike StateOf this never creates state. Null means the window is gone or is not a list view,
// which makes it the test to repeat after every notification.
ListView* Lv(HWND h) {
  auto w = Get(h);
  return w ? dynamic_cast<ListView*>(w->ctl.get()) : nullptr;
}

// Grows the row to hold the cell, so reading one that was never set gives empty text: asking for
// sub-item 2 of a row with one text makes it three long. A later growth of the same row can
// invalidate the returned reference, and the index must not be negative.
std::u16string& CellText(Row& r, int sub) {
  if (static_cast<size_t>(sub) >= r.texts.size()) r.texts.resize(static_cast<size_t>(sub) + 1);
  return r.texts[static_cast<size_t>(sub)];
}

// LVN_ITEMCHANGING (which may refuse) then LVN_ITEMCHANGED.
bool ChangeRow(HWND h, int index, UINT changed, UINT newState, UINT stateMask, const std::u16string* text,
               const LPARAM* param, const int* image) {
  // The index must name an existing row; callers check it before they come here.
  ListView* s = Lv(h);
  Row& r = s->rows[static_cast<size_t>(index)];
  UINT oldState = r.state;
  // Bits outside the mask survive: a selected and focused row given state 0 with mask
  // LVIS_SELECTED stays focused.
  UINT nextState = (r.state & ~stateMask) | (newState & stateMask);
  UINT what = 0;
  // The request is cut down to what really differs. If nothing does, the call succeeds without a
  // notification, so setting the same value twice does not make the parent react twice.
  if ((changed & LVIF_STATE) && nextState != oldState) what |= LVIF_STATE;
  if ((changed & LVIF_TEXT) && text && *text != CellText(r, 0)) what |= LVIF_TEXT;
  if ((changed & LVIF_PARAM) && param && *param != r.param) what |= LVIF_PARAM;
  if ((changed & LVIF_IMAGE) && image && *image != r.image) what |= LVIF_IMAGE;
  if (!what) return true;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.uNewState = (what & LVIF_STATE) ? nextState : 0;
  nm.uOldState = (what & LVIF_STATE) ? oldState : 0;
  nm.uChanged = what;
  nm.lParam = r.param;
  // A refusal drops all the parts of the request together, as nothing has been written yet.
  if (NotifyParent(h, &nm.hdr, LVN_ITEMCHANGING)) return false;
  // The handler may have deleted rows or the whole list, so both are checked again, and the
  // reference taken before the call is replaced by a fresh one.
  if (!(s = Lv(h)) || index >= static_cast<int>(s->rows.size())) return false;
  Row& row = s->rows[static_cast<size_t>(index)];
  if (what & LVIF_STATE) row.state = nextState;
  if (what & LVIF_TEXT) CellText(row, 0) = *text;
  if (what & LVIF_PARAM) row.param = *param;
  if (what & LVIF_IMAGE) row.image = *image;
  InvalidateRect(h, nullptr, TRUE);
  nm = NMLISTVIEW{};
  nm.iItem = index;
  nm.uNewState = (what & LVIF_STATE) ? nextState : 0;
  nm.uOldState = (what & LVIF_STATE) ? oldState : 0;
  nm.uChanged = what;
  // The second notification carries the new parameter, the first one the old.
  nm.lParam = row.param;
  NotifyParent(h, &nm.hdr, LVN_ITEMCHANGED);
  return true;
}

// Rows that must give up focus or selection change first, each with its own notifications, and
// this row comes last. With LVS_SINGLESEL, moving from row 1 to row 4 clears both bits on row 1
// before row 4 gets them. Without that style only the focus is taken away.
bool SetRowState(HWND h, int index, UINT state, UINT mask) {
  auto w = Get(h);
  ListView* s = Lv(h);
  // Only one row holds the focus, and with LVS_SINGLESEL only one is selected.
  UINT exclusive = (state & mask & LVIS_FOCUSED) | ((w->style & LVS_SINGLESEL) ? (state & mask & LVIS_SELECTED) : 0);
  if (exclusive) {
    // The list and its size are read again on each pass, because ChangeRow lets the parent run
    // code in between.
    for (int i = 0; s && i < static_cast<int>(s->rows.size()); ++i) {
      if (i == index || !(s->rows[static_cast<size_t>(i)].state & exclusive)) continue;
      ChangeRow(h, i, LVIF_STATE, 0, exclusive, nullptr, nullptr, nullptr);
      s = Lv(h);
    }
  }
  if (!(s = Lv(h)) || index >= static_cast<int>(s->rows.size())) return false;
  return ChangeRow(h, index, LVIF_STATE, state, mask, nullptr, nullptr, nullptr);
}

// Sent while the row is still in the list, so the parent can look it up and release what its
// parameter refers to. The caller does the erasing afterwards.
void DeleteRowNotify(HWND h, int index) {
  ListView* s = Lv(h);
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = s->rows[static_cast<size_t>(index)].param;
  NotifyParent(h, &nm.hdr, LVN_DELETEITEM);
}

void FitListViewScrollBar(HWND h);

// The header keeps no items of its own: it answers from the columns of the list view that is its
// parent. Under another parent the item messages find no list and answer 0.
LRESULT CALLBACK HeaderProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  switch (m) {
    case HDM_GETITEMCOUNT: {
      ListView* s = Lv(GetParent(h));
      return s ? static_cast<LRESULT>(s->columns.size()) : 0;
    }
    case HDM_GETBITMAPMARGIN: return 3 * GetSystemMetrics(SM_CXEDGE);
    case HDM_SETBITMAPMARGIN: return 3 * GetSystemMetrics(SM_CXEDGE);
    case HDM_SETIMAGELIST:
    case HDM_GETIMAGELIST: {
      ListView* s = Lv(GetParent(h));
      if (!s) return 0;
      // Setting and getting share this path, and both answer with the list held before the call.
      HIMAGELIST old = s->headerImages;
      if (m == HDM_SETIMAGELIST) {
        s->headerImages = reinterpret_cast<HIMAGELIST>(lp);
        InvalidateRect(h, nullptr, TRUE);
      }
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETITEMW:
    case HDM_SETITEMW: {
      ListView* s = Lv(GetParent(h));
      auto* item = reinterpret_cast<HDITEMW*>(lp);
      if (!s || !item || wp >= s->columns.size()) return FALSE;
      Column& c = s->columns[wp];
      // Only these two flags are stored for the header. Alignment goes into the column's own
      // format, and HDF_STRING is added whenever the format is read.
      const int own = HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
      if (m == HDM_GETITEMW) {
        if (item->mask & HDI_WIDTH) item->cxy = c.width;
        if (item->mask & HDI_TEXT) vx::user::CopyText(c.text, item->pszText, item->cchTextMax);
        if (item->mask & HDI_FORMAT)
          item->fmt = HDF_STRING | (c.fmt == LVCFMT_RIGHT ? HDF_RIGHT : c.fmt == LVCFMT_CENTER ? HDF_CENTER : HDF_LEFT) |
                      c.headerFmt;
        if (item->mask & HDI_IMAGE) item->iImage = c.headerImage;
        return TRUE;
      }
      if (item->mask & HDI_WIDTH) c.width = item->cxy;
      if (item->mask & HDI_TEXT) c.text = TextArg(item->pszText);
      if (item->mask & HDI_FORMAT) {
        c.headerFmt = item->fmt & own;
        // The low two bits of the format hold the alignment as a value, not as separate flags, so
        // they are masked and compared as a whole.
        const int align = item->fmt & 3;
        c.fmt = align == HDF_RIGHT ? LVCFMT_RIGHT : align == HDF_CENTER ? LVCFMT_CENTER : LVCFMT_LEFT;
      }
      if (item->mask & HDI_IMAGE) c.headerImage = item->iImage;
      InvalidateRect(h, nullptr, TRUE);
      // The width and title are the list's too, so the list is redrawn with its header; a new
      // width can also bring or remove its horizontal scroll bar.
      InvalidateRect(GetParent(h), nullptr, TRUE);
      if (item->mask & HDI_WIDTH) FitListViewScrollBar(GetParent(h));
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      // A click on a button-style header reports the column to the list's owner.
      HWND list = GetParent(h);
      ListView* s = Lv(list);
      if (!s || !(w->style & HDS_BUTTONS)) return 0;
      const int px = static_cast<short>(LOWORD(lp));
      // Adds up the right edges until one lies beyond the click: with widths 60 and 100, a click
      // at 75 passes 60, stops at 160 and reports column 1. A click right of the last column
      // reports nothing.
      int x = 0;
      for (size_t i = 0; i < s->columns.size(); ++i) {
        x += s->columns[i].width;
        if (px >= x) continue;
        NMLISTVIEW nm{};
        nm.iItem = -1;
        nm.iSubItem = static_cast<int>(i);
        // Sent from the list, so it reaches the list's parent rather than the list. The loop ends
        // right after it, because the handler may change the columns.
        NotifyParent(list, &nm.hdr, LVN_COLUMNCLICK);
        break;
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      ListView* s = Lv(GetParent(h));
      if (dc && s) {
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        // Cells are laid out from 0 whatever the scroll position, because LayoutHeader shifts the
        // whole header window instead.
        int x = 0;
        for (auto& c : s->columns) {
          RECT cell{x, 0, x + c.width, r.bottom};
          DrawEdge(dc, &cell, (w->style & HDS_BUTTONS) ? EDGE_RAISED : BDR_RAISEDINNER, BF_RECT);
          RECT t = cell;
          InflateRect(&t, -4, 0);
          // The item's image, at the right end or before the text.
          if ((c.headerFmt & HDF_IMAGE) && s->headerImages && c.headerImage >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s->headerImages, &cx, &cy);
            const int y = (r.bottom - cy) / 2;
            if (c.headerFmt & HDF_BITMAP_ON_RIGHT) {
              ImageList_Draw(s->headerImages, c.headerImage, dc, t.right - cx, y, ILD_TRANSPARENT);
              // The title gives up the image's width and three pixels of gap, so the two do not
              // overlap.
              t.right -= cx + 3;
            } else {
              ImageList_Draw(s->headerImages, c.headerImage, dc, t.left, y, ILD_TRANSPARENT);
              t.left += cx + 3;
            }
          }
          UINT fmt = c.fmt == LVCFMT_RIGHT ? DT_RIGHT : c.fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
          Label(dc, h, c.text, t, fmt | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, GetSysColor(COLOR_BTNTEXT));
          x += c.width;
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// Zero unless the list is in report view with a header. Row positions and page sizes all count
// from this, so 13 pixel text puts the first row at 21.
int HeaderHeight(HWND h) {
  auto w = Get(h);
  if ((w->style & LVS_TYPEMASK) != LVS_REPORT || (w->style & LVS_NOCOLUMNHEADER)) return 0;
  return TextHeight(h) + 8;
}

// Places the header over the columns. Scrolled by 30 in a client area 200 wide it sits at -30 with
// a width of 230, so its right end still reaches the edge of the list.
void LayoutHeader(HWND h) {
  ListView* s = Lv(h);
  if (!s || !s->header) return;
  RECT r;
  GetClientRect(h, &r);
  int hh = HeaderHeight(h);
  // Scrolled sideways, the header moves with the columns.
  MoveWindow(s->header, -s->left, 0, r.right + s->left, hh, FALSE);
  ShowWindow(s->header, hh ? SW_SHOWNA : SW_HIDE);
}

LRESULT ListViewMessage(HWND h, UINT m, WPARAM wp, LPARAM lp);

int ColumnsWidth(const ListView& s) {
  int width = 0;
  for (const Column& c : s.columns) width += c.width;
  return width;
}

// A report list shows a vertical scroll bar while it has more rows than it
// shows and a horizontal one while its columns are wider than it is (unless
// its style asks for none); the sideways scroll stays within the columns.
void FitListViewScrollBar(HWND h) {
  auto w = Get(h);
  ListView* s = w ? Lv(h) : nullptr;
  if (!s || (w->style & LVS_TYPEMASK) != LVS_REPORT || (w->style & LVS_NOSCROLL)) return;
  // Measured as if there were no scroll bars, so the decision below starts from the full room
  // rather than from the bars now showing.
  const RECT in = vx::user::NonClientInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exstyle);
  const int height = (w->rect.bottom - w->rect.top) - in.top - in.bottom - HeaderHeight(h);
  const int width = (w->rect.right - w->rect.left) - in.left - in.right;
  const int rows = static_cast<int>(s->rows.size()) * static_cast<int>(std::max(1u, s->rowHeight));
  const int columns = ColumnsWidth(*s);
  // Each bar takes room from the other's direction.
  bool vertical = false, horizontal = false;
  // The second pass lets a bar found in the first count against the other direction. With 17 pixel
  // bars, 95 pixels of rows in a height of 100 fit at first, but columns of 250 in a width of 200
  // need a horizontal bar, which leaves 83 and so calls for a vertical one too.
  for (int pass = 0; pass < 2; ++pass) {
    vertical = rows > height - (horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    horizontal = columns > width - (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  }
  const int shown = width - (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  // Scrolling stops when the last column's right edge meets the edge of the view: columns of 250
  // with 183 shown allow at most 67.
  const int left = std::clamp(s->left, 0, std::max(0, columns - shown));
  const DWORD bars = (vertical ? WS_VSCROLL : 0) | (horizontal ? WS_HSCROLL : 0);
  // Nothing to do when bars and offset already match, which spares a repaint after every inserted
  // row.
  if (bars == (w->style & (WS_VSCROLL | WS_HSCROLL)) && left == s->left) return;
  // Written straight into the window's style; the bars' ranges are set later by
  // SyncListViewScroll, when the frame is painted.
  w->style = (w->style & ~(WS_VSCROLL | WS_HSCROLL)) | bars;
  s->left = left;
  LayoutHeader(h);
  InvalidateRect(h, nullptr, TRUE);
}

// Scrolls a report list sideways to `left` pixels.
void ScrollListSideways(HWND h, int left) {
  // Only the lower end is limited here; FitListViewScrollBar brings an offset that is too large
  // back. It returns early when the bars and the offset already agree, so the header has to be
  // moved here as well.
  if (ListView* s = Lv(h)) {
    s->left = std::max(0, left);
    FitListViewScrollBar(h);
    LayoutHeader(h);
    InvalidateRect(h, nullptr, TRUE);
  }
}

// The scroll bars of a report list follow its rows (one step a row) and
// its columns (one step a pixel).
void SyncListViewScroll(HWND h) {
  auto w = Get(h);
  ListView* s = w ? Lv(h) : nullptr;
  if (!s) return;
  // Runs just before the frame is painted, so the bars are drawn with current figures. The ranges
  // are set without asking for a redraw, since one is already under way.
  const RECT cr = vx::user::ClientRectOf(*w);
  // Whole rows in view, at least 1: a client height of 120 less a header of 21 leaves 99, which
  // holds five rows of 17.
  const int per = std::max(1, (static_cast<int>(cr.bottom) - HeaderHeight(h)) / static_cast<int>(std::max(1u, s->rowHeight)));
  // Scroll ranges include their last value, hence the count less one.
  SCROLLINFO rows{sizeof rows, SIF_ALL, 0, static_cast<int>(s->rows.size()) - 1, static_cast<UINT>(per), s->top, 0};
  SetScrollInfo(h, SB_VERT, &rows, FALSE);
  SCROLLINFO columns{sizeof columns, SIF_ALL, 0, ColumnsWidth(*s) - 1, static_cast<UINT>(std::max<LONG>(1, cr.right)), s->left, 0};
  SetScrollInfo(h, SB_HORZ, &columns, FALSE);
}

// Wraps ListViewMessage. Messages that can change the number of rows, the columns' widths, the
// font or the size are followed by a new look at the scroll bars, and the inner result is kept for
// the caller. A new message with such an effect belongs in this list.
LRESULT CALLBACK ListViewProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_NCPAINT) SyncListViewScroll(h);
  const LRESULT r = ListViewMessage(h, m, wp, lp);
  switch (m) {
    case LVM_INSERTITEMW:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_INSERTCOLUMNW:
    case LVM_DELETECOLUMN:
    case LVM_SETCOLUMNW:
    case LVM_SETCOLUMNWIDTH:
    case WM_SIZE:
    case WM_SETFONT: FitListViewScrollBar(h); break;
  }
  return r;
}

LRESULT ListViewMessage(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  // The state is created by the first message of any kind, since Lv only finds it and would give
  // null here.
  if (!w->ctl) w->ctl = std::make_unique<ListView>();
  ListView& s = *Lv(h);
  int n = static_cast<int>(s.rows.size());
  auto valid = [n](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < n; };
  switch (m) {
    case WM_CREATE:
      // Created hidden and without a size; LayoutHeader gives it both its place and its
      // visibility. It needs no id, because the list keeps the handle.
      s.header = CreateWindowExW(0, WC_HEADERW, nullptr, WS_CHILD | HDS_HORZ | HDS_BUTTONS, 0, 0, 0, 0, h, nullptr,
                                 w->inst, nullptr);
      s.rowHeight = static_cast<UINT>(TextHeight(h) + 4);
      if (w->style & LVS_OWNERDRAWFIXED) {
        // The parent of an owner-drawn list may choose the row height. The structure starts with
        // the font's height, so a parent that does not answer leaves that in force. The list is
        // looked up again afterwards, as the parent ran code of its own.
        MEASUREITEMSTRUCT mi{ODT_LISTVIEW, static_cast<UINT>(w->id), 0, 0, s.rowHeight, 0};
        SendMessageW(GetParent(h), WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&mi));
        if (Lv(h)) Lv(h)->rowHeight = mi.itemHeight;
      }
      LayoutHeader(h);
      return 0;
    case WM_SIZE:
    case WM_SETFONT: {
      LRESULT r = DefWindowProcW(h, m, wp, lp);
      if (m == WM_SETFONT) {
        // Rows are as tall as the font needs, so they are measured again once the default handling
        // has taken the new font.
        s.rowHeight = static_cast<UINT>(TextHeight(h) + 4);
        // The header draws its titles in the list's font, the font
        // LVM_GETSTRINGWIDTHW measures with, so a column sized by it holds
        // its title.
        if (s.header) SendMessageW(s.header, WM_SETFONT, wp, lp);
      }
      LayoutHeader(h);
      return r;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s.header);
    case LVM_INSERTCOLUMNW: {
      auto* c = reinterpret_cast<const LVCOLUMNW*>(lp);
      if (!c) return -1;
      int at = std::clamp(static_cast<int>(wp), 0, static_cast<int>(s.columns.size()));
      Column col;
      if (c->mask & LVCF_TEXT) col.text = TextArg(c->pszText);
      if (c->mask & LVCF_WIDTH) col.width = c->cx;
      if (c->mask & LVCF_FMT) col.fmt = c->fmt;
      // Unless told otherwise, a column shows the sub-item whose number equals the place where it
      // was inserted.
      col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : at;
      s.columns.insert(s.columns.begin() + at, col);
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNW: {
      auto* c = reinterpret_cast<LVCOLUMNW*>(lp);
      if (!c || static_cast<size_t>(wp) >= s.columns.size()) return FALSE;
      Column& col = s.columns[wp];
      if (m == LVM_SETCOLUMNW) {
        if (c->mask & LVCF_TEXT) col.text = TextArg(c->pszText);
        if (c->mask & LVCF_WIDTH) col.width = c->cx;
        if (c->mask & LVCF_FMT) col.fmt = c->fmt;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if (c->mask & LVCF_TEXT) vx::user::CopyText(col.text, c->pszText, c->cchTextMax);
      if (c->mask & LVCF_WIDTH) c->cx = col.width;
      if (c->mask & LVCF_FMT) c->fmt = col.fmt;
      if (c->mask & LVCF_SUBITEM) c->iSubItem = col.subItem;
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (static_cast<size_t>(wp) >= s.columns.size()) return FALSE;
      // The rows keep the deleted column's texts. The remaining columns go on showing the right
      // ones, because each names its sub-item.
      s.columns.erase(s.columns.begin() + static_cast<int>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return static_cast<size_t>(wp) < s.columns.size() ? s.columns[wp].width : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (static_cast<size_t>(wp) >= s.columns.size()) return FALSE;
      // The width is a signed word, as the two automatic sizes are negative codes.
      int cx = static_cast<short>(LOWORD(lp));
      if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        // Starts from the title only when the header is to be counted; then the widest cell
        // decides. A title of 50 gives 62, and a cell of 70 raises it to 82.
        int best = cx == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(h, s.columns[wp].text) + 12 : 0;
        // The first column's text stands after the row's indent and small
        // image, as the rows are drawn.
        int imageX = 0, imageY = 0;
        if (wp == 0 && s.images[LVSIL_SMALL]) ImageList_GetIconSize(s.images[LVSIL_SMALL], &imageX, &imageY);
        for (auto& r : s.rows) {
          // Must agree with the painting below. An indent of 1 with a 16 pixel image shifts the
          // text by 16 + 16 + 2 = 34, and indents beyond 16 count as 16.
          const int lead = imageX && r.image >= 0 ? std::min(r.indent, 16) * imageX + imageX + 2 : 0;
          best = std::max(best, TextWidth(h, CellText(r, static_cast<int>(wp))) + 12 + lead);
        }
        cx = best;
      }
      s.columns[wp].width = cx;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_INSERTITEMW: {
      auto* it = reinterpret_cast<const LVITEMW*>(lp);
      // A row can be inserted only by its main item; the other cells are filled later through
      // LVM_SETITEMW or LVM_SETITEMTEXTW.
      if (!it || it->iSubItem != 0) return -1;
      int at = std::clamp(it->iItem, 0, n);
      Row r;
      if (it->mask & LVIF_TEXT) CellText(r, 0) = TextArg(it->pszText);
      if (it->mask & LVIF_PARAM) r.param = it->lParam;
      if (it->mask & LVIF_IMAGE) r.image = it->iImage;
      if (it->mask & LVIF_STATE) r.state = it->state & it->stateMask;
      if (it->mask & LVIF_INDENT) r.indent = std::max(0, it->iIndent);
      // In a sorted list the place asked for is ignored. The row goes before the first one that
      // sorts strictly after it, so equal texts keep the order they came in. Ascending, Fig lands
      // between apple and pear, because ASCII case is folded away.
      if (w->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool asc = (w->style & LVS_SORTASCENDING) != 0;
        std::u16string key = vx::FoldAscii(CellText(r, 0));
        at = 0;
        while (at < n) {
          std::u16string o = vx::FoldAscii(CellText(s.rows[static_cast<size_t>(at)], 0));
          if (asc ? key < o : key > o) break;
          ++at;
        }
      }
      s.rows.insert(s.rows.begin() + at, std::move(r));
      InvalidateRect(h, nullptr, TRUE);
      // Sent once the row is in place, with the index it really got, which sorting or clamping may
      // have made different from the one asked for.
      NMLISTVIEW nm{};
      nm.iItem = at;
      NotifyParent(h, &nm.hdr, LVN_INSERTITEM);
      return at;
    }
    case LVM_SETITEMW: {
      auto* it = reinterpret_cast<const LVITEMW*>(lp);
      if (!it || !valid(static_cast<WPARAM>(it->iItem))) return FALSE;
      // Cells other than the first hold nothing but text. They are written directly, without the
      // changing and changed notifications.
      if (it->iSubItem > 0) {
        if (it->mask & LVIF_TEXT) CellText(s.rows[static_cast<size_t>(it->iItem)], it->iSubItem) = TextArg(it->pszText);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      std::u16string text = TextArg(it->pszText);
      // State goes first and by way of SetRowState, which keeps focus and selection exclusive. If
      // the parent refuses it, the remaining parts are not applied.
      if (it->mask & LVIF_STATE) {
        if (!SetRowState(h, it->iItem, it->state, it->stateMask)) return FALSE;
      }
      return ChangeRow(h, it->iItem, it->mask & (LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE), 0, 0, &text, &it->lParam,
                       &it->iImage)
                 ? TRUE
                 : FALSE;
    }
    case LVM_GETITEMW: {
      auto* it = reinterpret_cast<LVITEMW*>(lp);
      if (!it || !valid(static_cast<WPARAM>(it->iItem))) return FALSE;
      Row& r = s.rows[static_cast<size_t>(it->iItem)];
      if (it->mask & LVIF_TEXT) vx::user::CopyText(CellText(r, it->iSubItem), it->pszText, it->cchTextMax);
      if (it->mask & LVIF_PARAM) it->lParam = r.param;
      if (it->mask & LVIF_IMAGE) it->iImage = r.image;
      if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
      if (it->mask & LVIF_INDENT) it->iIndent = r.indent;
      return TRUE;
    }
    case LVM_SETITEMTEXTW: {
      auto* it = reinterpret_cast<const LVITEMW*>(lp);
      if (!it || !valid(wp)) return FALSE;
      std::u16string text = TextArg(it->pszText);
      if (it->iSubItem > 0) {
        CellText(s.rows[wp], it->iSubItem) = text;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      return ChangeRow(h, static_cast<int>(wp), LVIF_TEXT, 0, 0, &text, nullptr, nullptr) ? TRUE : FALSE;
    }
    case LVM_GETITEMTEXTW: {
      auto* it = reinterpret_cast<LVITEMW*>(lp);
      if (!it || !valid(wp)) return 0;
      return vx::user::CopyText(CellText(s.rows[wp], it->iSubItem), it->pszText, it->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      auto* it = reinterpret_cast<const LVITEMW*>(lp);
      if (!it) return FALSE;
      // Index -1 means every row, changed one after another for as long as the list still has
      // them. A refusal for one row does not stop the others.
      if (static_cast<int>(wp) == -1) {
        for (int i = 0; i < n; ++i) {
          ListView* cur = Lv(h);
          if (!cur || i >= static_cast<int>(cur->rows.size())) break;
          ChangeRow(h, i, LVIF_STATE, it->state, it->stateMask, nullptr, nullptr, nullptr);
        }
        return TRUE;
      }
      if (!valid(wp)) return FALSE;
      return SetRowState(h, static_cast<int>(wp), it->state, it->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE: return valid(wp) ? (s.rows[wp].state & static_cast<UINT>(lp)) : 0;
    case LVM_GETNEXTITEM: {
      int start = static_cast<int>(wp);
      UINT flags = LOWORD(lp);
      if (flags & LVNI_ABOVE) return start > 0 ? start - 1 : -1;
      UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
      // The search begins after the given row, and -1 begins at row 0. A row must have all the
      // bits wanted; with none wanted, the next row matches.
      for (int i = start < 0 ? 0 : start + 1; i < n; ++i)
        if ((s.rows[static_cast<size_t>(i)].state & want) == want) return i;
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s.rows.begin(), s.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETITEMCOUNT: return n;
    case LVM_SETITEMCOUNT: return TRUE;
    case LVM_DELETEITEM:
      if (!valid(wp)) return FALSE;
      DeleteRowNotify(h, static_cast<int>(wp));
      // The parent has just been told, so both the list and the row are checked again before the
      // erase.
      if (ListView* cur = Lv(h); cur && static_cast<size_t>(wp) < cur->rows.size())
        cur->rows.erase(cur->rows.begin() + static_cast<int>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_DELETEALLITEMS: {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      // A nonzero answer means the parent does not want to hear about each row. Otherwise every
      // row is announced while all of them are still there, and the list is emptied afterwards.
      if (n && !NotifyParent(h, &nm.hdr, LVN_DELETEALLITEMS))
        for (int i = 0; i < n; ++i) DeleteRowNotify(h, i);
      if (ListView* cur = Lv(h)) {
        cur->rows.clear();
        cur->top = 0;
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_ENSUREVISIBLE: {
      if (!valid(wp)) return FALSE;
      RECT r;
      GetClientRect(h, &r);
      int per = std::max(1, (r.bottom - HeaderHeight(h)) / static_cast<int>(std::max(1u, s.rowHeight)));
      int i = static_cast<int>(wp);
      // Scrolls as little as possible. With five rows in view from 0, asking for row 7 makes the
      // top 7 - 5 + 1 = 3, so it appears as the last one; a row above the view becomes the top
      // one.
      if (i < s.top) s.top = i;
      if (i >= s.top + per) s.top = i - per + 1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETTOPINDEX: return s.top;
    case LVM_SCROLL:
      // Sideways only: the rows move by whole rows through LVM_ENSUREVISIBLE.
      ScrollListSideways(h, s.left + static_cast<int>(wp));
      return TRUE;
    case WM_HSCROLL: {
      RECT cr;
      GetClientRect(h, &cr);
      // A line is the width of one digit in the list's font. A page is the client width less a
      // line, which keeps a strip of the former view visible.
      const int line = std::max(1, TextWidth(h, u"0")), page = std::max(1, static_cast<int>(cr.right) - line);
      int to = s.left;
      switch (LOWORD(wp)) {
        case SB_LINELEFT: to -= line; break;
        case SB_LINERIGHT: to += line; break;
        case SB_PAGELEFT: to -= page; break;
        case SB_PAGERIGHT: to += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: to = static_cast<short>(HIWORD(wp)); break;
        case SB_LEFT: to = 0; break;
        // The whole width lies past the last valid offset; FitListViewScrollBar cuts it back to
        // the point where the last column ends at the edge.
        case SB_RIGHT: to = ColumnsWidth(s); break;
        default: return 0;
      }
      ScrollListSideways(h, to);
      return 0;
    }
    case LVM_GETCOUNTPERPAGE: {
      RECT r;
      GetClientRect(h, &r);
      return std::max(0, (r.bottom - HeaderHeight(h)) / static_cast<int>(std::max(1u, s.rowHeight)));
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !valid(wp)) return FALSE;
      RECT cr;
      GetClientRect(h, &cr);
      // Rows above the top one get a position above the header. With a header of 21, rows of 17
      // and top 5, row 7 starts at 21 + 2 * 17 = 55.
      int y = HeaderHeight(h) + (static_cast<int>(wp) - s.top) * static_cast<int>(s.rowHeight);
      const int width = ColumnsWidth(s);
      // On entry the rectangle's left field says which part is wanted, so it has to be read before
      // the result is written over it.
      int code = r->left;
      *r = RECT{-s.left, y, std::max<LONG>(width - s.left, code == LVIR_BOUNDS ? 0 : cr.right),
                y + static_cast<LONG>(s.rowHeight)};
      if (code == LVIR_LABEL && !s.columns.empty()) r->right = s.columns[0].width - s.left;
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !valid(wp) || r->top < 0 || static_cast<size_t>(r->top) >= std::max<size_t>(1, s.columns.size()))
        return FALSE;
      // On entry the rectangle's top field holds the column's number. Without any columns only 0
      // is accepted, and it stands for the whole row.
      const int sub = r->top;
      RECT row{LVIR_BOUNDS, 0, 0, 0};
      SendMessageW(h, LVM_GETITEMRECT, wp, reinterpret_cast<LPARAM>(&row));
      if (s.columns.empty()) {
        *r = row;
        return TRUE;
      }
      // The row's left already includes the sideways scroll, so adding the widths before the
      // column is enough: with widths 60 and 100 and no scroll, column 1 spans 60 to 160.
      int x = row.left;
      for (int c = 0; c < sub; ++c) x += s.columns[static_cast<size_t>(c)].width;
      *r = RECT{x, row.top, x + s.columns[static_cast<size_t>(sub)].width, row.bottom};
      return TRUE;
    }
    case LVM_SORTITEMSEX: {
      // The compare function gets the rows' indices as they stand before the
      // sort; the rows move only once every comparison is made.
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lp);
      if (!compare) return FALSE;
      std::vector<int> order(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
      // Only indices are sorted, and rows that compare equal keep their order.
      std::stable_sort(order.begin(), order.end(),
                       [&](int a, int b) { return compare(a, b, static_cast<LPARAM>(wp)) < 0; });
      ListView* cur = Lv(h);
      // The compare function belongs to the program and may have changed the list. If the list is
      // gone or its size differs, the order no longer fits it and the rows stay as they are.
      if (!cur || static_cast<int>(cur->rows.size()) != n) return FALSE;
      std::vector<Row> sorted;
      sorted.reserve(static_cast<size_t>(n));
      // Rows move whole, so selection, focus, image and parameter travel with their text.
      for (int i : order) sorted.push_back(std::move(cur->rows[static_cast<size_t>(i)]));
      cur->rows = std::move(sorted);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_FINDITEMW: {
      auto* fi = reinterpret_cast<const LVFINDINFOW*>(lp);
      if (!fi) return -1;
      // Starts after the given row, so -1 searches from the first and the last hit can be passed
      // back in to go on. With both flags set, either a matching parameter or matching text will
      // do.
      for (int i = static_cast<int>(wp) + 1; i < n; ++i) {
        Row& r = s.rows[static_cast<size_t>(i)];
        if ((fi->flags & LVFI_PARAM) && r.param == fi->lParam) return i;
        if ((fi->flags & LVFI_STRING) && fi->psz && vx::EqualsNoCaseAscii(CellText(r, 0), vx::WView(fi->psz)))
          return i;
      }
      return -1;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = s.exStyle;
      // A mask of zero replaces the whole extended style; otherwise only the masked bits change.
      DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
      s.exStyle = (s.exStyle & ~mask) | (static_cast<DWORD>(lp) & mask);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.exStyle;
    case LVM_SETIMAGELIST: {
      // The array has three slots, one for each kind of list, so larger numbers are turned away
      // before indexing.
      if (wp > 2) return 0;
      HIMAGELIST old = s.images[wp];
      s.images[wp] = reinterpret_cast<HIMAGELIST>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return wp > 2 ? 0 : reinterpret_cast<LRESULT>(s.images[wp]);
    case LVM_GETSTRINGWIDTHW: return lp ? TextWidth(h, vx::WView(reinterpret_cast<LPCWSTR>(lp))) : 0;
    case LVM_SETBKCOLOR: s.bk = static_cast<COLORREF>(lp); return TRUE;
    case LVM_GETBKCOLOR: return s.bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s.bk;
    case LVM_SETTEXTCOLOR: s.text = static_cast<COLORREF>(lp); return TRUE;
    case LVM_SETTEXTBKCOLOR: s.textBk = static_cast<COLORREF>(lp); return TRUE;
    case LVM_REDRAWITEMS: InvalidateRect(h, nullptr, TRUE); return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (n && (wp == VK_UP || wp == VK_DOWN)) {
        // With no focused row the search gives -1 and both keys go to row 0. At the ends the clamp
        // gives the same row, and nothing is sent.
        int at = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        int to = at < 0 ? 0 : std::clamp(at + (wp == VK_DOWN ? 1 : -1), 0, n - 1);
        if (to != at) SetRowState(h, to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return 0;
      }
      break;
    case WM_DESTROY:
      // Emptying the list on destruction gives the parent its deletion notices while the window
      // can still be asked about its rows.
      if (n) SendMessageW(h, LVM_DELETEALLITEMS, 0, 0);
      return 0;
    case WM_ERASEBKGND: {
      // The background is laid here, so that a subclass that lays its own
      // keeps it under the rows.
      HDC dc = reinterpret_cast<HDC>(wp);
      if (!dc) return 0;
      RECT cr;
      GetClientRect(h, &cr);
      HBRUSH bg = s.bk == CLR_NONE ? GetSysColorBrush(COLOR_WINDOW) : CreateSolidBrush(s.bk);
      FillRect(dc, &cr, bg);
      // Only a brush made here is deleted; the one for the system colour belongs to the system.
      if (s.bk != CLR_NONE) DeleteObject(bg);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT cr;
        GetClientRect(h, &cr);
        // A background not laid by the erase step is laid now.
        if (ps.fErase) SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        int y = HeaderHeight(h);
        bool full = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
        const bool enabled = !(w->style & WS_DISABLED);
        // Custom draw: the parent is asked before the rows, then per row
        // and per cell when it wants to be.
        const bool owner = (w->style & LVS_OWNERDRAWFIXED) != 0;
        // Fills a fresh structure for each stage and returns the parent's answer flags. An item of
        // -1 stands for the whole control and carries no row state. The colours start as
        // CLR_DEFAULT, so the painting can tell whether the parent picked others.
        auto customDraw = [&](DWORD stage, const RECT& rc, int item, int sub, NMLVCUSTOMDRAW* cd) {
          *cd = NMLVCUSTOMDRAW{};
          cd->nmcd.dwDrawStage = stage;
          cd->nmcd.hdc = dc;
          cd->nmcd.rc = rc;
          cd->nmcd.dwItemSpec = static_cast<DWORD_PTR>(item < 0 ? 0 : item);
          if (item >= 0) {
            cd->nmcd.uItemState = s.rows[static_cast<size_t>(item)].state;
            cd->nmcd.lItemlParam = s.rows[static_cast<size_t>(item)].param;
          }
          cd->clrText = CLR_DEFAULT;
          cd->clrTextBk = CLR_DEFAULT;
          cd->iSubItem = sub;
          return NotifyParent(h, &cd->nmcd.hdr, NM_CUSTOMDRAW);
        };
        NMLVCUSTOMDRAW cd{};
        // An owner-drawn list does not ask, as its parent paints the rows anyway. The first answer
        // decides for the whole paint: CDRF_SKIPDEFAULT leaves all rows out, and
        // CDRF_NOTIFYITEMDRAW asks for a question per row.
        const LRESULT before = owner ? 0 : customDraw(CDDS_PREPAINT, cr, -1, 0, &cd);
        const bool perRow = (before & CDRF_NOTIFYITEMDRAW) != 0;
        for (int i = s.top; i < n && y < cr.bottom && !(before & CDRF_SKIPDEFAULT); ++i) {
          Row& r = s.rows[static_cast<size_t>(i)];
          // At least as wide as the client area, so an owner-drawn row can fill the space right of
          // the last column.
          RECT row{-s.left, y, std::max<LONG>(cr.right, ColumnsWidth(s) - s.left), y + static_cast<LONG>(s.rowHeight)};
          if (w->style & LVS_OWNERDRAWFIXED) {
            DRAWITEMSTRUCT di{ODT_LISTVIEW, static_cast<UINT>(w->id), static_cast<UINT>(i), ODA_DRAWENTIRE, 0, h,
                              dc,           row,                        static_cast<ULONG_PTR>(r.param)};
            if (r.state & LVIS_SELECTED) di.itemState |= ODS_SELECTED;
            if ((r.state & LVIS_FOCUSED) && GetFocus() == h) di.itemState |= ODS_FOCUS;
            if (!enabled) di.itemState |= ODS_DISABLED;
            vx::user::SendDrawItem(h, &di);
            // Each way out of a row must move y on by a row height, or the next row would be drawn
            // on top of this one.
            y += static_cast<int>(s.rowHeight);
            continue;
          }
          // A selection is shown only while the list has the focus, unless LVS_SHOWSELALWAYS keeps
          // it visible.
          bool sel = (r.state & LVIS_SELECTED) && (GetFocus() == h || (w->style & LVS_SHOWSELALWAYS));
          const LRESULT rowAnswer = perRow ? customDraw(CDDS_ITEMPREPAINT, row, i, 0, &cd) : 0;
          if (rowAnswer & CDRF_SKIPDEFAULT) {
            y += static_cast<int>(s.rowHeight);
            continue;
          }
          const bool perCell = perRow && (rowAnswer & CDRF_NOTIFYSUBITEMDRAW);
          int x = -s.left;
          // Runs once even without columns; the row's main text then gets the full client width.
          for (size_t c = 0; c < std::max<size_t>(1, s.columns.size()); ++c) {
            int width = s.columns.empty() ? cr.right : s.columns[c].width;
            RECT cell{x, y, x + width, row.bottom};
            int sub = s.columns.empty() ? 0 : s.columns[c].subItem;
            COLORREF textColour = CLR_DEFAULT;
            if (perCell) {
              const LRESULT cellAnswer = customDraw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, cell, i, sub, &cd);
              if (cellAnswer & CDRF_SKIPDEFAULT) {
                x += width;
                continue;
              }
              // The parent's cell background is laid before the selection, so a selected cell
              // still shows the highlight.
              if (cd.clrTextBk != CLR_DEFAULT && cd.clrTextBk != CLR_NONE) {
                HBRUSH back = CreateSolidBrush(cd.clrTextBk);
                FillRect(dc, &cell, back);
                DeleteObject(back);
              }
              if (cd.clrText != CLR_DEFAULT && cd.clrText != CLR_NONE) textColour = cd.clrText;
            }
            if (sel && (c == 0 || full)) FillRect(dc, &cell, GetSysColorBrush(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            RECT t = cell;
            InflateRect(&t, -2, 0);
            // The row's indent and small image before the first column's text.
            if (sub == 0 && s.images[LVSIL_SMALL] && r.image >= 0) {
              int cx = 0, cy = 0;
              ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
              // The indent is counted in image widths and stops at 16, so a large value cannot
              // push the text out without limit. LVM_SETCOLUMNWIDTH reckons the same way when it
              // sizes a column to its content.
              t.left += std::min(r.indent, 16) * cx;
              ImageList_Draw(s.images[LVSIL_SMALL], r.image, dc, t.left, y + (static_cast<int>(s.rowHeight) - cy) / 2,
                             ILD_TRANSPARENT);
              t.left += cx + 2;
            }
            // The colour is chosen in order: grey for a disabled list, then the highlight text for
            // a selected cell, then the parent's colour, then the window text. Ampersands are
            // shown as they are.
            Label(dc, h, CellText(r, sub), t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                  !enabled                    ? GetSysColor(COLOR_GRAYTEXT)
                  : sel && (c == 0 || full)   ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                  : textColour != CLR_DEFAULT ? textColour
                                              : GetSysColor(COLOR_WINDOWTEXT));
            x += width;
          }
          y += static_cast<int>(s.rowHeight);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Tooltips.

struct Tool {
  UINT flags = 0;
  // Window and id together identify a tool; FindTool looks for the first entry that matches both.
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE inst = nullptr;
  std::u16string text;
  bool callback = false;
  LPARAM param = 0;
};

struct Tooltip : vx::user::CtlState {
  std::vector<Tool> tools;
  bool active = true;
  bool tracking = false;
  // An index into the tools, -1 for none. It stays set when tracking stops, while PlaceTip looks
  // at `tracking` as well before it shows anything.
  int trackTool = -1;
  POINT trackPos{0, 0};
  // Negative until a program sets a width; from zero up the text wraps.
  int maxWidth = -1;
  int delays[4] = {500, 100, 5000, 500};  // automatic, reshow, auto-pop, initial
  COLORREF bk = CLR_NONE, fg = CLR_NONE;
};

// The size of a tool structure that ends before lParam. Callers may pass that shorter form, so
// lParam is touched only when cbSize says there is more, and anything smaller is refused.
constexpr UINT kToolInfoMin = offsetof(TOOLINFOW, lParam);

int FindTool(const Tooltip& s, const TOOLINFOW* ti) {
  if (!ti || ti->cbSize < kToolInfoMin) return -1;
  for (size_t i = 0; i < s.tools.size(); ++i)
    if (s.tools[i].hwnd == ti->hwnd && s.tools[i].id == ti->uId) return static_cast<int>(i);
  return -1;
}

// Null gives empty text; the callback marker also gives empty text but sets the flag; a resource
// id is loaded from the tool's module; the rest is copied, so the caller's buffer may go away
// after the message.
std::u16string ToolText(const TOOLINFOW* ti, bool* callback) {
  *callback = false;
  if (!ti->lpszText) return u"";
  if (ti->lpszText == LPSTR_TEXTCALLBACKW) {
    *callback = true;
    return u"";
  }
  if (IS_INTRESOURCE(ti->lpszText)) {
    WCHAR buf[1024];
    int n = LoadStringW(ti->hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(ti->lpszText)), buf, 1024);
    return std::u16string(buf, static_cast<size_t>(std::max(n, 0)));
  }
  return std::u16string(vx::WView(ti->lpszText));
}

// Leaves the caller's text pointer alone, and writes the parameter only when the structure is long
// enough to have one.
void FillToolInfo(const Tool& t, TOOLINFOW* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.inst;
  if (ti->cbSize > kToolInfoMin) ti->lParam = t.param;
}

// Where a tip's text starts inside its window (the frame and a gap); the
// window is two pixels wider and taller than the text and these margins.
constexpr int kTipMarginX = 3, kTipMarginY = 2;

// How a tip's text is laid out. Until a maximum width is set the text is one
// line; from then on it breaks at its line breaks and wraps at that width (a
// word wider than that stays whole on a line of its own).
struct TipLayout {
  UINT format = 0;
  int box = 0;        // the width the lines are laid out in
  SIZE extent{0, 0};  // the widest line and the height of all of them
};

// Used both to size the window and to paint it, so that lines break in the same places.
// DT_CALCRECT draws nothing and only writes the needed size into the rectangle. Without a DC the
// text is measured as a single line.
TipLayout LayOutTip(HWND h, const Tooltip& s, const std::u16string& text) {
  auto w = Get(h);
  TipLayout l;
  l.format = DT_LEFT | (s.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
  if (w && (w->style & TTS_NOPREFIX)) l.format |= DT_NOPREFIX;
  RECT r{0, 0, std::max(s.maxWidth, 0), 0};
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc) {
    HFONT f = vx::user::FontOf(h);
    HGDIOBJ old = SelectObject(dc, f ? f : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, l.format | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
  } else {
    r = RECT{0, 0, TextWidth(h, text), TextHeight(h)};
  }
  l.extent = SIZE{r.right - r.left, r.bottom - r.top};
  // The width to wrap in, not the width reached: with a maximum of 200 and a widest line of 150,
  // box is 200 and extent.cx is 150, and the window follows the latter.
  l.box = s.maxWidth >= 0 ? s.maxWidth : l.extent.cx;
  return l;
}

// Does nothing unless a known tool is being tracked. Text of 50 by 13 gives a window of 58 by 19:
// the margins on both sides and two pixels more. The tip is shown without being activated, so the
// focus stays where it was.
void PlaceTip(HWND h, Tooltip& s) {
  if (!s.tracking || s.trackTool < 0 || s.trackTool >= static_cast<int>(s.tools.size())) return;
  const TipLayout l = LayOutTip(h, s, s.tools[static_cast<size_t>(s.trackTool)].text);
  SetWindowPos(h, HWND_TOPMOST, s.trackPos.x, s.trackPos.y, l.extent.cx + 2 * kTipMarginX + 2,
               l.extent.cy + 2 * kTipMarginY + 2, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CALLBACK TooltipProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  Tooltip& s = *StateOf<Tooltip>(h);
  // Only the tool messages carry such a structure in lParam; the other cases must not read through
  // this pointer.
  auto* ti = reinterpret_cast<TOOLINFOW*>(lp);
  switch (m) {
    case TTM_ADDTOOLW: {
      if (!ti || ti->cbSize < kToolInfoMin) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.inst = ti->hinst;
      t.text = ToolText(ti, &t.callback);
      if (ti->cbSize > kToolInfoMin) t.param = ti->lParam;
      s.tools.push_back(std::move(t));
      return TRUE;
    }
    case TTM_DELTOOLW: {
      int i = FindTool(s, ti);
      if (i >= 0) s.tools.erase(s.tools.begin() + i);
      if (i == s.trackTool) s.trackTool = -1;
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      int i = FindTool(s, ti);
      if (i >= 0) s.tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_SETTOOLINFOW: {
      int i = FindTool(s, ti);
      if (i < 0) return 0;
      Tool& t = s.tools[static_cast<size_t>(i)];
      // The window and id stay as they are, since they are the key by which the tool was found.
      t.flags = ti->uFlags;
      t.rect = ti->rect;
      t.inst = ti->hinst;
      t.text = ToolText(ti, &t.callback);
      if (ti->cbSize > kToolInfoMin) t.param = ti->lParam;
      return 0;
    }
    case TTM_GETTOOLINFOW: {
      int i = FindTool(s, ti);
      if (i < 0) return FALSE;
      FillToolInfo(s.tools[static_cast<size_t>(i)], ti);
      return TRUE;
    }
    case TTM_ENUMTOOLSW: {
      if (!ti || ti->cbSize < kToolInfoMin || wp >= s.tools.size()) return FALSE;
      FillToolInfo(s.tools[wp], ti);
      return TRUE;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s.tools.size());
    case TTM_UPDATETIPTEXTW: {
      int i = FindTool(s, ti);
      if (i < 0) return 0;
      Tool& t = s.tools[static_cast<size_t>(i)];
      t.text = ToolText(ti, &t.callback);
      // New text can need another size, so a tip that is being tracked is placed again.
      if (i == s.trackTool) PlaceTip(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TTM_GETTEXTW: {
      int i = FindTool(s, ti);
      if (i < 0 || !ti->lpszText) return 0;
      // The buffer size is wParam in characters, or 80 as of old.
      int cap = wp ? static_cast<int>(wp) : 80;
      vx::user::CopyText(s.tools[static_cast<size_t>(i)].text, ti->lpszText, cap);
      return 0;
    }
    case TTM_ACTIVATE: s.active = wp != 0; if (!s.active) ShowWindow(h, SW_HIDE); return 0;
    case TTM_TRACKACTIVATE: {
      int i = FindTool(s, ti);
      // Switching on needs a tool that exists; an unknown one hides the tip just as switching off
      // does.
      if (wp && i >= 0) {
        s.tracking = true;
        s.trackTool = i;
        PlaceTip(h, s);
      } else {
        s.tracking = false;
        ShowWindow(h, SW_HIDE);
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      // The coordinates are signed words, since screens left of or above the main one have
      // negative positions.
      s.trackPos = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      PlaceTip(h, s);
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      int old = s.maxWidth;
      s.maxWidth = static_cast<int>(lp);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return s.maxWidth;
    case TTM_SETDELAYTIME: {
      int ms = static_cast<short>(LOWORD(lp));
      // The automatic setting derives the other delays: 200 gives an initial delay of 200, 2000
      // until the tip goes and 40 between tips. A negative time stands for the defaults here and
      // in the branch for a single delay.
      if (wp == TTDT_AUTOMATIC) {
        if (ms < 0) ms = 500;
        s.delays[TTDT_AUTOMATIC] = s.delays[TTDT_INITIAL] = ms;
        s.delays[TTDT_AUTOPOP] = ms * 10;
        s.delays[TTDT_RESHOW] = ms / 5;
      } else if (wp <= TTDT_INITIAL) {
        static const int dflt[4] = {500, 100, 5000, 500};
        s.delays[wp] = ms < 0 ? dflt[wp] : ms;
      }
      return 0;
    }
    case TTM_GETDELAYTIME: return wp <= TTDT_INITIAL ? s.delays[wp] : 0;
    case TTM_SETTIPBKCOLOR: s.bk = static_cast<COLORREF>(wp); return 0;
    case TTM_SETTIPTEXTCOLOR: s.fg = static_cast<COLORREF>(wp); return 0;
    case TTM_POP: ShowWindow(h, SW_HIDE); return 0;
    case TTM_UPDATE:
    case TTM_RELAYEVENT: return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(s.bk == CLR_NONE ? GetSysColor(COLOR_INFOBK) : s.bk);
        FillRect(dc, &r, b);
        DeleteObject(b);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_INFOTEXT));
        if (s.trackTool >= 0 && s.trackTool < static_cast<int>(s.tools.size())) {
          // The lines break where they broke when the window was sized: the
          // text is laid out in the same width, and the window clips it.
          const std::u16string& text = s.tools[static_cast<size_t>(s.trackTool)].text;
          const TipLayout l = LayOutTip(h, s, text);
          RECT t{kTipMarginX, kTipMarginY, kTipMarginX + l.box, kTipMarginY + l.extent.cy};
          Label(dc, h, text, t, l.format | DT_NOCLIP, s.fg == CLR_NONE ? GetSysColor(COLOR_INFOTEXT) : s.fg);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Progress bar and animation.

struct Progress : vx::user::CtlState {
  int lo = 0, hi = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT;
};

LRESULT CALLBACK ProgressProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Progress& s = *StateOf<Progress>(h);
  // Every change of position goes through here: it is clamped to the range, repainted, and the
  // former position is returned as the message's answer.
  auto set = [&](int v) {
    int old = s.pos;
    s.pos = std::clamp(v, s.lo, std::max(s.lo, s.hi));
    InvalidateRect(h, nullptr, TRUE);
    return old;
  };
  switch (m) {
    case PBM_SETRANGE: {
      LRESULT old = MAKELONG(s.lo, s.hi);
      s.lo = LOWORD(lp);
      s.hi = HIWORD(lp);
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(s.lo, s.hi);
      s.lo = static_cast<int>(wp);
      s.hi = static_cast<int>(lp);
      return old;
    }
    case PBM_GETRANGE: return wp ? s.lo : s.hi;
    case PBM_SETPOS: return set(static_cast<int>(wp));
    case PBM_DELTAPOS: return set(s.pos + static_cast<int>(wp));
    case PBM_SETSTEP: {
      int old = s.step;
      s.step = static_cast<int>(wp);
      return old;
    }
    // A step that reaches or passes the end starts over and carries the excess: from 95 with step
    // 10 in 0 to 100 it goes to 5, and from 90 to 0.
    case PBM_STEPIT: return set(s.pos + s.step >= s.hi ? s.lo + (s.pos + s.step - s.hi) : s.pos + s.step);
    case PBM_GETPOS: return s.pos;
    case PBM_SETBARCOLOR: {
      COLORREF old = s.bar;
      s.bar = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_GETBARCOLOR: return s.bar;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        RECT bar = r;
        int span = std::max(1, s.hi - s.lo);
        // The filled share of the width: 25 of 0 to 100 in a bar 200 wide fills 50 pixels. The
        // span is at least 1, so an empty range does not divide by zero.
        bar.right = r.left + (r.right - r.left) * (s.pos - s.lo) / span;
        if (s.bar == CLR_DEFAULT) {
          FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
        } else {
          HBRUSH brush = CreateSolidBrush(s.bar);
          FillRect(dc, &bar, brush);
          DeleteObject(brush);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

struct Animation : vx::user::CtlState {
  bool open = false;
  bool playing = false;
};

LRESULT CALLBACK AnimateProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Animation& s = *StateOf<Animation>(h);
  switch (m) {
    case ACM_OPENW:
      // The clip itself is not decoded; the control only keeps its state.
      s.open = lp != 0;
      // Autoplay starts only when a clip was named; a null one closes the control and stops it.
      // ACM_PLAY likewise succeeds only while it is open.
      s.playing = s.open && (GetWindowLongW(h, GWL_STYLE) & ACS_AUTOPLAY);
      return s.open;
    case ACM_PLAY: s.playing = s.open; return s.open;
    case ACM_STOP: s.playing = false; return TRUE;
  }
  return DefWindowProcW(h, m, wp, lp);
}

bool Reach(HWND h) { return vx::user::UserCanReach(h); }

}  // namespace

// Ties each class name to its window procedure, which has to happen before such a window is
// created; FitTabArrows and the list view create theirs by these names. CS_DBLCLKS lets a class
// receive double-click messages.
void RegisterClasses() {
  using vx::user::RegisterSystemClass;
  RegisterSystemClass(UPDOWN_CLASSW, UpDownProc, 0, 0, nullptr);
  RegisterSystemClass(TRACKBAR_CLASSW, TrackbarProc, 0, 0, nullptr);
  RegisterSystemClass(WC_TABCONTROLW, TabProc, CS_DBLCLKS, 0, nullptr);
  RegisterSystemClass(WC_HEADERW, HeaderProc, CS_DBLCLKS, 0, nullptr);
  RegisterSystemClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, 0, nullptr);
  RegisterSystemClass(TOOLTIPS_CLASSW, TooltipProc, CS_SAVEBITS, 0, nullptr);
  RegisterSystemClass(PROGRESS_CLASSW, ProgressProc, 0, 0, nullptr);
  RegisterSystemClass(ANIMATE_CLASSW, AnimateProc, 0, 0, nullptr);
}

}  // namespace vx::comctl

namespace vx::ui {

using namespace vx::comctl;

// Acts as a user clicking the arrows: positive steps click the up arrow, negative ones the down
// arrow. Each step asks the parent, moves the position, updates the buddy and sends a scroll
// message. False means the window cannot be reached or is no up-down; true does not promise that
// the position moved.
bool Spin(HWND h, int steps) {
  if (!Reach(h)) return false;
  auto* s = dynamic_cast<UpDown*>(Get(h)->ctl.get());
  if (!s) return false;
  auto w = Get(h);
  if (w->style & UDS_SETBUDDYINT) {
    int v;
    // What the user typed in the buddy is the starting point, brought into the range first.
    if (ReadBuddy(*s, &v)) s->pos = ClampToRange(*s, v);
  }
  int inc = s->accel.empty() ? 1 : static_cast<int>(s->accel[0].nInc);
  // Up moves towards the upper end even when that is the smaller number: in the default range of
  // 100 down to 0, one step up takes 50 to 49.
  int dir = s->upper >= s->lower ? 1 : -1;
  for (int k = 0; k < std::abs(steps); ++k) {
    // Each notification may destroy the control, so its state is looked up again before use. The
    // clicks did reach it, hence true.
    if (!(s = dynamic_cast<UpDown*>(Get(h) ? Get(h)->ctl.get() : nullptr))) return true;
    NMUPDOWN nm{};
    nm.iPos = s->pos;
    nm.iDelta = (steps > 0 ? inc : -inc) * dir;
    if (NotifyParent(h, &nm.hdr, UDN_DELTAPOS)) continue;
    if (!(s = dynamic_cast<UpDown*>(Get(h) ? Get(h)->ctl.get() : nullptr))) return true;
    int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
    // The parent may have replaced iDelta with any number, so the sum is made in a wider type
    // before it is checked against the range. A nonzero answer has already skipped this step.
    long long next = static_cast<long long>(s->pos) + nm.iDelta;
    if (next < lo || next > hi) {
      // In a range of 0 to 100, one step beyond 100 goes to 0 with UDS_WRAP and stays at 100
      // without it.
      if (Get(h)->style & UDS_WRAP)
        next = next < lo ? hi : lo;
      else
        next = std::clamp<long long>(next, lo, hi);
    }
    s->pos = static_cast<int>(next);
    ShowInBuddy(h, *s);
    InvalidateRect(h, nullptr, FALSE);
    UINT msg = (Get(h)->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // The tab control depends on this message to follow its scroll arrows.
    SendMessageW(GetParent(h), msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)),
                 reinterpret_cast<LPARAM>(h));
  }
  // One closing message after all the steps, sent only if the control outlived them.
  if (IsWindow(h)) {
    auto* cur = dynamic_cast<UpDown*>(Get(h)->ctl.get());
    UINT msg = (Get(h)->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageW(GetParent(h), msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(cur ? cur->pos : 0)),
                 reinterpret_cast<LPARAM>(h));
  }
  return true;
}

// Acts as a user dragging the thumb: the focus moves first, then the parent hears the track, the
// final position and the end of tracking.
bool Slide(HWND h, int pos) {
  if (!Reach(h)) return false;
  auto* s = dynamic_cast<Trackbar*>(Get(h)->ctl.get());
  if (!s) return false;
  SetFocus(h);
  if (!(s = dynamic_cast<Trackbar*>(Get(h) ? Get(h)->ctl.get() : nullptr))) return true;
  s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
  // Kept in a local, because the state may be gone once the parent has handled the first message.
  int p = s->pos;
  InvalidateRect(h, nullptr, TRUE);
  NotifyScroll(h, TB_THUMBTRACK, p);
  if (IsWindow(h)) NotifyScroll(h, TB_THUMBPOSITION, p);
  if (IsWindow(h)) NotifyScroll(h, TB_ENDTRACK, p);
  return true;
}

// Moves the focus unless the style forbids it, then selects as a user would, so the parent may
// refuse. A refusal still counts as a click that arrived.
bool ClickTab(HWND h, int index) {
  if (!Reach(h) || !dynamic_cast<TabState*>(Get(h)->ctl.get())) return false;
  if (!(GetWindowLongW(h, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(h);
  return SelectTab(h, index, true);
}

bool ClickRow(HWND h, int index) {
  if (!Reach(h)) return false;
  ListView* s = Lv(h);
  if (!s || index < 0 || index >= static_cast<int>(s->rows.size())) return false;
  SetFocus(h);
  // A plain click leaves only this row selected.
  for (int i = 0; (s = Lv(h)) && i < static_cast<int>(s->rows.size()); ++i)
    if (i != index && (s->rows[static_cast<size_t>(i)].state & (LVIS_SELECTED | LVIS_FOCUSED)))
      ChangeRow(h, i, LVIF_STATE, 0, LVIS_SELECTED | LVIS_FOCUSED, nullptr, nullptr, nullptr);
  // The other rows have been cleared by now, so the clicked row is the last to change and the
  // parent sees the old selection go before the new one comes.
  if (Lv(h)) SetRowState(h, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return true;
}

// Copies the tip's state out, so the caller holds nothing that a later message could change. On
// failure `out` is left untouched.
bool TooltipInfo(HWND tip, TooltipState* out) {
  auto w = Get(tip);
  auto* s = w ? dynamic_cast<Tooltip*>(w->ctl.get()) : nullptr;
  if (!s || !out) return false;
  out->active = s->active;
  out->tracking = s->tracking;
  out->trackPos = s->trackPos;
  out->maxWidth = s->maxWidth;
  out->autoPop = s->delays[TTDT_AUTOPOP];
  out->initial = s->delays[TTDT_INITIAL];
  out->tools.clear();
  for (auto& t : s->tools) out->tools.push_back(TooltipTool{t.hwnd, t.id, t.flags, t.rect, t.text});
  return true;
}

}  // namespace vx::ui

extern "C" {

void WINAPI InitCommonControls(void) { vx::user::Desktop(); }

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  // The size must match exactly. Which classes the caller asks for is not looked at, as
  // RegisterClasses registers them all together.
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::user::Desktop();
  return TRUE;
}

}  // extern "C"
