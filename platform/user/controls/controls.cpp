// The standard controls: button (push, check, radio, group box, owner
// drawn), edit, static, list box, combo box with its drop-down list, and a
// plain scroll bar.  Code that changes a control gets the notifications
// Windows sends for such a change (an edit's new text sends EN_UPDATE and
// EN_CHANGE; BM_SETCHECK and CB_SETCURSEL send none); what only a user does
// (clicks, choices from a list) notifies through the vx::ui actions.
#include <algorithm>
#include <vector>
#include <cstring>

#include "commctrl.h"
#include "errhandlingapi.h"
#include "../wm/user_internal.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "wingdi.h"
#include "winerror.h"

namespace vx::user {
namespace {

// ---------------------------------------------------------------------------
// Drawing helpers.

int FontHeight(HFONT font) {
  // 13 is the fallback height, kept when no memory DC can be made, the metrics call fails or it
  // reports a height of zero.
  int h = 13;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return h;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) h = tm.tmHeight;
  // The given font leaves the DC before the DC is deleted, because it belongs to someone else and
  // must stay usable.
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return h;
}

// Asks the parent for the colours of a control, as controls do.
HBRUSH ParentColors(HWND h, HDC dc, UINT msg) {
  HWND parent = GetParent(h);
  LRESULT r = parent ? SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)) : 0;
  // A zero answer means the parent gave no brush, so the default handling of the same message
  // supplies one. The message may also set text colours in the DC, which is why painting code asks
  // before it draws text.
  if (!r) r = DefWindowProcW(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
  return reinterpret_cast<HBRUSH>(r);
}

// Draws with the control's own font, or the GUI font when it has none, on a transparent background
// so that the fill painted earlier shows through. An enabled control gets whatever text colour the
// DC holds at the call; a disabled one overrides it with grey.
void DrawLabel(HDC dc, HWND h, const std::u16string& text, RECT r, UINT format, bool enabled) {
  HGDIOBJ old = SelectObject(dc, FontOf(h) ? FontOf(h) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SelectObject(dc, old);
}

// Three copies of the same two strokes, each one pixel lower, make a thick tick. At x = 0, y = 0
// the first runs from (2,4) through (4,6) towards (9,1); LineTo leaves out its end point.
void DrawCheckMark(HDC dc, int x, int y, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  for (int d = 0; d < 3; ++d) {
    MoveToEx(dc, x + 2, y + 4 + d, nullptr);
    LineTo(dc, x + 4, y + 6 + d);
    LineTo(dc, x + 9, y + 1 + d);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// ---------------------------------------------------------------------------
// Buttons.

struct ButtonState : CtlState {
  // Holds a BST_ value from 0 (unchecked) to 2 (indeterminate); BM_SETCHECK keeps it within what
  // the button's type allows.
  UINT check = BST_UNCHECKED;
  // Set by a mouse press, the space bar or BM_SETSTATE; a release makes a click only while it is
  // set.
  bool pushed = false;
  bool focused = false;
  HANDLE image = nullptr;
  bool shield = false;  // the push button asks for administrative rights
};

// Returns null when the handle has no window or when the window's state is of another kind, so
// callers outside ButtonProc have to test it.
ButtonState* Btn(HWND h) {
  auto w = Get(h);
  return w ? dynamic_cast<ButtonState*>(w->ctl.get()) : nullptr;
}

UINT ButtonType(HWND h) { return static_cast<UINT>(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckType(UINT t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || t == BS_RADIOBUTTON ||
         t == BS_AUTORADIOBUTTON;
}

// A push button, its face and frame drawn, asks its parent to draw what is
// inside (NM_CUSTOMDRAW at CDDS_PREPAINT); true when the parent did.
bool CustomDrawn(HWND h, HDC dc, const RECT& r, bool pushed, bool focused, bool enabled) {
  HWND parent = GetParent(h);
  if (!parent) return false;
  NMCUSTOMDRAW cd{};
  cd.hdr.hwndFrom = h;
  cd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
  cd.hdr.code = NM_CUSTOMDRAW;
  cd.dwDrawStage = CDDS_PREPAINT;
  cd.hdc = dc;
  cd.rc = r;
  cd.uItemState = (pushed ? CDIS_SELECTED : 0) | (focused ? CDIS_FOCUS : 0) | (enabled ? 0 : CDIS_DISABLED);
  HFONT font = FontOf(h);
  // The parent draws into this DC with the button's font selected; the previous object goes back
  // once it has answered.
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  const LRESULT answer = SendMessageW(parent, WM_NOTIFY, cd.hdr.idFrom, reinterpret_cast<LPARAM>(&cd));
  if (old) SelectObject(dc, old);
  // Only the skip-default bit counts: with it set PaintButton stops before shield, label and focus
  // frame, and other answers let the drawing go on.
  return (answer & CDRF_SKIPDEFAULT) != 0;
}

// Splits by type: an owner-drawn button leaves everything to its parent, a push button gets face,
// frame and label, and a group box its frame and title. Each of these returns early, so the code
// at the end serves check boxes and radio buttons without BS_PUSHLIKE.
void PaintButton(HWND h, HDC dc) {
  auto w = Get(h);
  ButtonState* s = Btn(h);
  RECT r = ClientRectOf(*w);
  UINT type = w->style & BS_TYPEMASK;
  bool enabled = !(w->style & WS_DISABLED);
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT di{ODT_BUTTON, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE, 0, h, dc, r, 0};
    if (s->pushed) di.itemState |= ODS_SELECTED;
    if (s->focused) di.itemState |= ODS_FOCUS;
    if (!enabled) di.itemState |= ODS_DISABLED;
    SendDrawItem(h, &di);
    return;
  }
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (w->style & BS_PUSHLIKE)) {
    // The brush is not used, as the face is filled with the system's button colour, but the parent
    // still gets its message and may set colours in the DC.
    ParentColors(h, dc, WM_CTLCOLORBTN);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT e = r;
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &e, GetSysColorBrush(COLOR_WINDOWFRAME));
      // The default button's frame takes the outermost pixel, so the raised edge moves in by one.
      InflateRect(&e, -1, -1);
    }
    // A push-like check box or radio button stays sunken while it is checked, even with nothing
    // held down.
    bool down = s->pushed || ((w->style & BS_PUSHLIKE) && s->check == BST_CHECKED);
    DrawEdge(dc, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if (CustomDrawn(h, dc, r, s->pushed, s->focused, enabled)) return;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT t = r;
    if (down) OffsetRect(&t, 1, 1);
    if (s->shield) {
      // The elevation shield left of the label: a two-coloured badge.
      const int size = std::min<LONG>(12, t.bottom - t.top - 4);
      // In a button 23 pixels high the badge is 12 wide, as 23 - 4 is more than 12, and sits at x
      // = 6, y = 5; the label area then starts at 16.
      const int x = t.left + 6, y = t.top + (t.bottom - t.top - size) / 2;
      const POINT outline[] = {{x, y + 1},           {x + size / 2, y},        {x + size, y + 1},
                               {x + size, y + size / 2}, {x + size / 2, y + size}, {x, y + size / 2}};
      HBRUSH blue = CreateSolidBrush(RGB(30, 80, 190));
      HGDIOBJ oldBrush = SelectObject(dc, blue);
      Polygon(dc, outline, 6);
      SelectObject(dc, oldBrush);
      DeleteObject(blue);
      RECT gold{x + size / 2, y + 2, x + size - 1, y + size / 2};
      HBRUSH yellow = CreateSolidBrush(RGB(240, 200, 40));
      FillRect(dc, &gold, yellow);
      DeleteObject(yellow);
      t.left += size + 4;
    }
    DrawLabel(dc, h, w->text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    if (s->focused) {
      RECT f = r;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
    return;
  }
  HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
  if (type == BS_GROUPBOX) {
    int th = FontHeight(FontOf(h));
    RECT frame = r;
    // The frame's top edge runs through the middle of the title: with a 13-pixel font it starts at
    // y = 6.
    frame.top += th / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!w->text.empty()) {
      RECT t{8, 0, r.right - 8, th};
      HDC mdc = dc;
      HGDIOBJ old = SelectObject(mdc, FontOf(h) ? FontOf(h) : GetStockObject(DEFAULT_GUI_FONT));
      SIZE sz{};
      // The title is measured so that only its own stretch of the frame line is wiped out. The
      // text starts at 8, and for a width of 40 the strip runs from 6 to 50, two pixels more on
      // either side.
      GetTextExtentPoint32W(mdc, w->text.c_str(), static_cast<int>(w->text.size()), &sz);
      SelectObject(mdc, old);
      RECT behind{6, 0, std::min<LONG>(r.right - 6, 10 + sz.cx), th};
      FillRect(dc, &behind, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
      DrawLabel(dc, h, w->text, t, DT_LEFT | DT_SINGLELINE | DT_TOP, enabled);
    }
    return;
  }
  // Check boxes and radio buttons: a 13-pixel box, then the label.
  if (bg) FillRect(dc, &r, bg);
  int box = 13;
  // BS_LEFTTEXT puts the label on the left, so the box moves to the right edge.
  int bx = (w->style & BS_LEFTTEXT) ? r.right - box : 0;
  // Centred vertically: in a control 20 pixels high the box starts at y = 3.
  int by = (r.bottom - box) / 2;
  RECT b{bx, by, bx + box, by + box};
  bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  COLORREF mark = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (radio) {
    HGDIOBJ ob = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ op = SelectObject(dc, pen);
    Ellipse(dc, b.left, b.top, b.right, b.bottom);
    if (s->check == BST_CHECKED) {
      HBRUSH dot = CreateSolidBrush(mark);
      SelectObject(dc, dot);
      // Without a pen the ellipse is only its fill, so the dot gets no outline of its own.
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, b.left + 4, b.top + 4, b.right - 3, b.bottom - 3);
      // Another brush has to be selected before the dot's brush can be deleted.
      SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
      DeleteObject(dot);
    }
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
  } else {
    // An indeterminate box differs from a checked one by its button-coloured fill; both get the
    // mark.
    FillRect(dc, &b, GetSysColorBrush(s->check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW));
    FrameRect(dc, &b, GetSysColorBrush(COLOR_BTNSHADOW));
    if (s->check != BST_UNCHECKED) DrawCheckMark(dc, b.left + 1, b.top + 2, mark);
  }
  RECT t = r;
  // The label keeps 4 pixels away from the box: with the box on the left, it begins at x = 17.
  if (w->style & BS_LEFTTEXT)
    t.right = bx - 4;
  else
    t.left = box + 4;
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawLabel(dc, h, w->text, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
  // The focus frame surrounds the text rather than the control, so it needs a label to measure and
  // lies one pixel outside it.
  if (s->focused && !w->text.empty()) {
    HDC mdc = dc;
    HGDIOBJ old = SelectObject(mdc, FontOf(h) ? FontOf(h) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE sz{};
    GetTextExtentPoint32W(mdc, w->text.c_str(), static_cast<int>(w->text.size()), &sz);
    SelectObject(mdc, old);
    RECT f{t.left - 1, (r.bottom - sz.cy) / 2 - 1, t.left + sz.cx + 1, (r.bottom + sz.cy) / 2 + 1};
    DrawFocusRect(dc, &f);
  }
}

// A click as the user makes it: automatic kinds change state first.
void ClickButton(HWND h) {
  UINT type = ButtonType(h);
  ButtonState* s = Btn(h);
  // Reached with no state when the window is not a button or has not yet had a message; then
  // nothing is clicked.
  if (!s) return;
  if (type == BS_AUTOCHECKBOX) {
    SendMessageW(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (type == BS_AUTO3STATE) {
    // Runs through 0, 1, 2 and back: from indeterminate, (2 + 1) % 3 is unchecked again.
    SendMessageW(h, BM_SETCHECK, (s->check + 1) % 3, 0);
  } else if (type == BS_AUTORADIOBUTTON) {
    HWND parent = GetParent(h);
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    // The other automatic radio buttons of its group go off.
    for (HWND o = GetNextDlgGroupItem(parent, h, FALSE); o && o != h; o = GetNextDlgGroupItem(parent, o, FALSE)) {
      // The walk ends when it is back at h. Manual radio buttons and other controls in the group
      // are passed over and keep their state.
      auto ow = Get(o);
      if (ow && (ow->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) SendMessageW(o, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  // The messages above may have run code that destroyed the button, so it is checked before the
  // parent hears of the click.
  if (IsWindow(h)) NotifyCommand(h, BN_CLICKED);
}

// The state is made at the first message, whichever it is, so the cases below can rely on s. A
// press only sets pushed and the release calls ClickButton; the mouse, the space bar and BM_CLICK
// all end there.
LRESULT CALLBACK ButtonProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  if (!w->ctl) w->ctl = std::make_unique<ButtonState>();
  ButtonState* s = Btn(h);
  UINT type = w->style & BS_TYPEMASK;
  switch (m) {
    case BM_GETCHECK: return IsCheckType(type) || (w->style & BS_PUSHLIKE) ? s->check : 0;
    case BM_SETCHECK: {
      if (!IsCheckType(type)) return 0;
      // Two-state types stop at checked: a request for 2 on a plain check box becomes 1, and only
      // the three-state types can become indeterminate.
      UINT max = (type == BS_3STATE || type == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED;
      UINT v = std::min<UINT>(static_cast<UINT>(wp), max);
      if (v != s->check) {
        s->check = v;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case BM_GETSTATE:
      // The check value fills the two lowest bits and the pushed and focus flags lie above them,
      // so the three can be joined into one answer.
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      s->pushed = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE:
      // Only the type bits change; the rest of the style, such as WS_DISABLED or BS_NOTIFY, stays.
      w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(h)) ClickButton(h);
      return 0;
    case BM_SETIMAGE: {
      // The previous handle goes back to the sender and is not deleted here, so its ownership
      // stays outside the control.
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
    case BCM_SETSHIELD:
      if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return 0;
      s->shield = lp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 1;
    case WM_GETDLGCODE:
      // The dialog manager learns from these answers which button can be the default one and which
      // are radio buttons.
      switch (type) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      }
      return DLGC_BUTTON;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(h, nullptr, TRUE);
      if (w->style & BS_NOTIFY) NotifyCommand(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // A button that loses the focus during a press forgets the press, so the release that
      // follows is no click.
      s->pushed = false;
      InvalidateRect(h, nullptr, TRUE);
      if (w->style & BS_NOTIFY) NotifyCommand(h, BN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) {
        s->pushed = true;
        return 0;
      }
      break;
    case WM_KEYUP:
      // A space bar released here but pressed in another control does nothing, as pushed was not
      // set.
      if (wp == VK_SPACE && s->pushed) {
        s->pushed = false;
        ClickButton(h);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      s->pushed = true;
      return 0;
    case WM_LBUTTONUP:
      if (s->pushed) {
        // Cleared before the click, since the click's handlers may destroy the button and its
        // state.
        s->pushed = false;
        ClickButton(h);
      }
      return 0;
    case WM_SETTEXT: {
      // The default handling runs first, so that the repaint shows the new text.
      LRESULT r = DefWindowProcW(h, m, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) PaintButton(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      // The mouse goes through a group box to the controls it surrounds.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Edits.

struct EditState : CtlState {
  // Counted in UTF-16 units and applied where text is typed or replaced; WM_SETTEXT is not held to
  // it.
  UINT limit = 30000;
  // The two ends may stand in either order, as EM_SETSEL stores them as given; EditReplace and
  // EM_GETSEL sort them.
  DWORD selStart = 0, selEnd = 0;
  bool modified = false;
  // Zero means that the text is shown as it is.
  WCHAR password = 0;
  bool focused = false;
  std::vector<int> tabStops;  // in dialog template units; empty: tabs expand to spaces
};

EditState* Ed(HWND h) {
  auto w = Get(h);
  return w ? dynamic_cast<EditState*>(w->ctl.get()) : nullptr;
}

void EditChanged(HWND h) {
  InvalidateRect(h, nullptr, TRUE);
  NotifyCommand(h, EN_UPDATE);
  // A handler of EN_UPDATE may destroy the edit, so the second notification needs a window that
  // still exists.
  if (IsWindow(h)) NotifyCommand(h, EN_CHANGE);
}

// Replaces the selection with `text`, within the limit.
void EditReplace(HWND h, std::u16string_view text, bool byUser) {
  auto w = Get(h);
  EditState* s = Ed(h);
  // Both ends are put in order and cut to the present length, so a selection that lies past the
  // end cannot reach outside the text.
  DWORD a = std::min<DWORD>(std::min(s->selStart, s->selEnd), static_cast<DWORD>(w->text.size()));
  DWORD b = std::min<DWORD>(std::max(s->selStart, s->selEnd), static_cast<DWORD>(w->text.size()));
  // Selected characters make room: with a limit of 10, 8 characters and 3 of them selected, 5
  // remain and room is 5. A text already over the limit gives 0 instead of an unsigned wrap.
  size_t room = s->limit > w->text.size() - (b - a) ? s->limit - (w->text.size() - (b - a)) : 0;
  bool full = text.size() > room;
  // Text that does not fit is cut rather than refused: 7 characters for a room of 5 insert the
  // first 5, and full makes EN_MAXTEXT follow.
  std::u16string_view ins = text.substr(0, std::min(room, text.size()));
  w->text.replace(a, b - a, ins);
  s->selStart = s->selEnd = a + static_cast<DWORD>(ins.size());
  s->modified = s->modified || byUser;
  // Deleting a selection is a change even when nothing is inserted; with neither, no change
  // notification goes out.
  if (!ins.empty() || a != b) EditChanged(h);
  if (full && IsWindow(h)) NotifyCommand(h, EN_MAXTEXT);
}

// The lines of a multi-line edit with tab stops set (EM_SETTABSTOPS): each
// tab moves the text on to the next stop, in dialog units of the edit's
// dialog; one stop repeats at its own distance.
LONG TabStopPixels(HWND h, const std::vector<int>& stops, size_t i) {
  // Stop i is entry i of the list, or with a single entry its multiple: one stop of 32 gives 32,
  // 64 and 96 units.
  RECT u{0, 0, stops[std::min(i, stops.size() - 1)], 0};
  if (stops.size() == 1) u.right *= static_cast<LONG>(i + 1);
  HWND parent = GetParent(h);
  // Without a parent that can map dialog units, one unit counts as a pixel and a half, so 32
  // becomes 48.
  if (!parent || !MapDialogRect(parent, &u)) u.right = u.right * 3 / 2;
  return u.right;
}

// Draws line by line and, within a line, piece by piece between the tabs, moving x on to a stop
// after each piece. Stops are measured from the left side of r; lines are not wrapped, and drawing
// ends with the first line that would start below r.
void PaintTabbedLines(HDC dc, HWND h, const std::u16string& text, RECT r, const std::vector<int>& stops,
                      bool enabled) {
  HGDIOBJ old = SelectObject(dc, FontOf(h) ? FontOf(h) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  auto stopPixels = [&](size_t i) { return TabStopPixels(h, stops, i); };
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const LONG lineH = tm.tmHeight > 0 ? tm.tmHeight : 13;
  LONG y = r.top;
  size_t at = 0;
  // The <= gives an empty text, or an empty last line after a newline, its turn; after that, at
  // lies past the end and the loop stops.
  while (at <= text.size() && y < r.bottom) {
    size_t end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(at, end - at);
    // Lines may end in CR LF, and the carriage return must not be drawn as a character.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    LONG x = r.left;
    // stop is kept from tab to tab within a line, so each search goes on from the last stop
    // reached; a new line starts over.
    size_t stop = 0, from = 0;
    for (;;) {
      const size_t tab = line.find(u'\t', from);
      const std::u16string piece = line.substr(from, tab == std::u16string::npos ? std::u16string::npos : tab - from);
      TextOutW(dc, x, y, piece.c_str(), static_cast<int>(piece.size()));
      if (tab == std::u16string::npos) break;
      SIZE size{};
      GetTextExtentPoint32W(dc, piece.c_str(), static_cast<int>(piece.size()), &size);
      // The next stop is the first one to the right of x: with stops every 48 pixels, a piece that
      // ends 50 pixels from the left is followed by text at 96.
      x += size.cx;
      while (stop < 64 && r.left + stopPixels(stop) <= x) ++stop;
      x = r.left + stopPixels(stop);
      from = tab + 1;
    }
    y += lineH;
    at = end + 1;
  }
  SelectObject(dc, old);
}

void PaintEdit(HWND h, HDC dc) {
  auto w = Get(h);
  EditState* s = Ed(h);
  RECT r = ClientRectOf(*w);
  bool enabled = !(w->style & WS_DISABLED);
  bool readOnly = (w->style & ES_READONLY) != 0;
  // Disabled and read-only edits ask for the colours of a static, the others for those of an edit,
  // so the parent can tell them apart.
  HBRUSH bg = ParentColors(h, dc, (!enabled || readOnly) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
  std::u16string shown = w->text;
  // The mask replaces a copy, one character for each stored one; the text itself is untouched.
  if (s->password) shown.assign(w->text.size(), s->password);
  RECT t = r;
  InflateRect(&t, -2, -1);
  UINT align = (w->style & ES_CENTER) ? DT_CENTER : (w->style & ES_RIGHT) ? DT_RIGHT : DT_LEFT;
  // Set tab stops count only in left-aligned multi-line edits; elsewhere DrawTextW expands tabs by
  // its own rule.
  if ((w->style & ES_MULTILINE) && !s->tabStops.empty() && align == DT_LEFT) {
    PaintTabbedLines(dc, h, shown, t, s->tabStops, enabled);
    return;
  }
  // DT_NOPREFIX keeps an ampersand in the text visible instead of underlining the letter after it.
  UINT fmt = align | DT_NOPREFIX | DT_EXPANDTABS |
             ((w->style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  DrawLabel(dc, h, shown, t, fmt, enabled);
}

// The text lives in w->text, while selection, limit and flags live in EditState, made at the first
// message. Typing, cutting and EM_REPLACESEL go through EditReplace, which applies the limit;
// WM_SETTEXT replaces the text directly.
LRESULT CALLBACK EditProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  if (!w->ctl) {
    auto st = std::make_unique<EditState>();
    // The style is read only here; afterwards EM_SETPASSWORDCHAR alone decides whether the text is
    // masked.
    if (w->style & ES_PASSWORD) st->password = u'*';
    w->ctl = std::move(st);
  }
  EditState* s = Ed(h);
  DWORD len = static_cast<DWORD>(w->text.size());
  switch (m) {
    case WM_SETTEXT:
      w->text = TextOf(reinterpret_cast<LPCWSTR>(lp));
      // Text set by the program puts the caret at the start and counts as unmodified. This is done
      // before the notifications, so their handlers see the final state.
      s->selStart = s->selEnd = 0;
      s->modified = false;
      EditChanged(h);
      return TRUE;
    case EM_REPLACESEL: EditReplace(h, vx::WView(reinterpret_cast<LPCWSTR>(lp)), wp != 0); return 0;
    case EM_SETSEL: {
      LONG a = static_cast<LONG>(wp), b = static_cast<LONG>(lp);
      if (a == -1) {
        // A start of -1 drops the selection and leaves the caret at its stored end, whatever
        // lParam says.
        s->selStart = s->selEnd = std::min(s->selEnd, len);
        return 0;
      }
      // A negative or too large position means the end of the text, so 0 and -1 select everything:
      // with 5 characters the range is 0 to 5.
      auto clamp = [len](LONG v) { return (v < 0 || static_cast<DWORD>(v) > len) ? len : static_cast<DWORD>(v); };
      s->selStart = clamp(a);
      s->selEnd = clamp(b);
      return 0;
    }
    case EM_GETSEL: {
      DWORD a = std::min(s->selStart, s->selEnd), b = std::max(s->selStart, s->selEnd);
      if (wp) *reinterpret_cast<DWORD*>(wp) = a;
      if (lp) *reinterpret_cast<DWORD*>(lp) = b;
      // Each end has 16 bits here, so a larger position is reported as 65535; the pointers receive
      // the full values.
      return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    // A limit of 0 does not forbid text but raises the limit to 0x7FFFFFFE.
    case EM_LIMITTEXT: s->limit = wp ? static_cast<UINT>(wp) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wp != 0; return 0;
    case EM_SETREADONLY:
      if (wp)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<WCHAR>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return s->password;
    case EM_SETTABSTOPS: {
      // The old stops go first, so a count of 0 brings the edit back to plain tab expansion.
      s->tabStops.clear();
      const auto* stops = reinterpret_cast<const int*>(lp);
      if (wp == 1 && stops) s->tabStops.push_back(*stops);
      // At most 64 stops are taken, the same bound that the drawing uses.
      for (WPARAM i = 0; wp > 1 && stops && i < wp && i < 64; ++i) s->tabStops.push_back(stops[i]);
      if (!s->password && (w->style & ES_MULTILINE)) InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_CANUNDO:
    case EM_UNDO: return FALSE;
    case EM_EMPTYUNDOBUFFER:
    case EM_SCROLLCARET: return 0;
    case EM_GETLINECOUNT:
      // Counts the newlines and adds one, so an empty text has one line; lines made by word wrap
      // are not counted.
      return (w->style & ES_MULTILINE) ? 1 + std::count(w->text.begin(), w->text.end(), u'\n') : 1;
    case EM_LINEINDEX: {
      LONG line = static_cast<LONG>(wp);
      if (line < 0) return 0;
      DWORD pos = 0;
      for (LONG i = 0; i < line; ++i) {
        size_t nl = w->text.find(u'\n', pos);
        if (nl == std::u16string::npos) return -1;
        pos = static_cast<DWORD>(nl + 1);
      }
      return pos;
    }
    case EM_LINELENGTH: {
      DWORD pos = std::min<DWORD>(static_cast<DWORD>(wp), len);
      size_t start = w->text.rfind(u'\n', pos ? pos - 1 : 0);
      start = (start == std::u16string::npos || (pos == 0 && w->text[0] != u'\n')) ? 0 : start + 1;
      size_t end = w->text.find(u'\n', start);
      if (end == std::u16string::npos) end = len;
      if (end > start && w->text[end - 1] == u'\r') --end;
      return static_cast<LRESULT>(end - start);
    }
    case EM_GETLINE: {
      // The first WORD of the buffer holds its size in characters.
      WCHAR* buf = reinterpret_cast<WCHAR*>(lp);
      if (!buf) return 0;
      // The size has to be read before the copy, which overwrites it.
      WORD cap = buf[0];
      LRESULT start = SendMessageW(h, EM_LINEINDEX, wp, 0);
      if (start < 0) return 0;
      size_t end = w->text.find(u'\n', static_cast<size_t>(start));
      if (end == std::u16string::npos) end = len;
      if (end > static_cast<size_t>(start) && w->text[end - 1] == u'\r') --end;
      size_t n = std::min<size_t>(end - static_cast<size_t>(start), cap);
      // No terminator is added; the returned count tells how much of the buffer was filled.
      std::copy_n(w->text.data() + start, n, buf);
      return static_cast<LRESULT>(n);
    }
    case WM_CLEAR:
    case WM_CUT:
      if (!(w->style & ES_READONLY)) EditReplace(h, u"", true);
      return 0;
    case WM_CHAR: {
      if (w->style & ES_READONLY) return 0;
      WCHAR c = static_cast<WCHAR>(wp);
      if (c == VK_BACK) {
        // Without a selection, backspace selects the character before the caret and deletes that.
        // At position 0 nothing is selected, and EditReplace then sends no notification.
        if (s->selStart == s->selEnd && s->selStart > 0) --s->selStart;
        EditReplace(h, u"", true);
        return 0;
      }
      // Control characters are dropped, apart from Enter in a multi-line edit, which puts in the
      // CR LF pair below.
      if (c < 0x20 && !(c == '\r' && (w->style & ES_MULTILINE))) return 0;
      if ((w->style & ES_NUMBER) && (c < '0' || c > '9')) return 0;
      std::u16string ins = c == '\r' ? u"\r\n" : std::u16string(1, c);
      EditReplace(h, ins, true);
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // For this message wp holds the key in question. Claiming Enter keeps it from pressing the
      // dialog's default button.
      if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN) && wp == VK_RETURN) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      s->focused = true;
      NotifyCommand(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      NotifyCommand(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      // A DC in wParam is painted into as it stands, as common controls do.
      if (wp) {
        PaintEdit(h, reinterpret_cast<HDC>(wp));
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) PaintEdit(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Statics.

struct StaticState : CtlState {
  // An icon or a bitmap, depending on the static's type; it is never deleted here, so whoever set
  // it still owns it.
  HANDLE image = nullptr;
};

// Owner-drawn statics, rectangles, frames and images return from within the switch; the remaining
// types are text and go on to the label code at the end.
void PaintStatic(HWND h, HDC dc) {
  auto w = Get(h);
  RECT r = ClientRectOf(*w);
  DWORD type = w->style & SS_TYPEMASK;
  bool enabled = !(w->style & WS_DISABLED);
  switch (type) {
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT di{ODT_STATIC, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE, enabled ? 0u : ODS_DISABLED,
                        h,          dc,                         r, 0};
      SendDrawItem(h, &di);
      return;
    }
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
    case SS_ICON: {
      auto* s = dynamic_cast<StaticState*>(w->ctl.get());
      HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
      if (bg) FillRect(dc, &r, bg);
      // With a width and height of 0 and no DI_DEFAULTSIZE the icon is drawn at its own size.
      if (s && s->image) DrawIconEx(dc, 0, 0, static_cast<HICON>(s->image), 0, 0, 0, nullptr, DI_NORMAL);
      return;
    }
    case SS_BITMAP: {
      auto* s = dynamic_cast<StaticState*>(w->ctl.get());
      if (!s || !s->image) return;
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, s->image);
      BITMAP bm{};
      GetObjectW(s->image, sizeof bm, &bm);
      BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The bitmap has to leave the memory DC, since it can be selected into only one DC at a time
      // and the next painting needs it again.
      SelectObject(mem, old);
      DeleteDC(mem);
      return;
    }
  }
  HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
  if (bg) FillRect(dc, &r, bg);
  UINT fmt = DT_LEFT | DT_WORDBREAK;
  if (type == SS_CENTER) fmt = DT_CENTER | DT_WORDBREAK;
  if (type == SS_RIGHT) fmt = DT_RIGHT | DT_WORDBREAK;
  if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt = DT_LEFT | DT_SINGLELINE;
  // DT_VCENTER works only together with DT_SINGLELINE, so centring gives up the word wrap chosen
  // above.
  if (w->style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (w->style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  DrawLabel(dc, h, w->text, r, fmt | DT_EXPANDTABS, enabled);
}

LRESULT CALLBACK StaticProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  if (!w->ctl) w->ctl = std::make_unique<StaticState>();
  // The cast is unchecked and relies on this procedure being the one that fills ctl, as it does
  // just above.
  auto* s = static_cast<StaticState*>(w->ctl.get());
  switch (m) {
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      // STM_SETICON carries its handle in wParam, STM_SETIMAGE in lParam.
      s->image = reinterpret_cast<HANDLE>(m == STM_SETICON ? wp : lp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(h, m, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Without SS_NOTIFY the mouse goes to what lies beneath the static.
    case WM_NCHITTEST: return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONUP:
      if (w->style & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) PaintStatic(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Item lists shared by list boxes and combo boxes.

struct Item {
  std::u16string text;
  // A value given by the program; in a list without strings it is the item itself.
  ULONG_PTR data = 0;
  // Read only in lists with variable heights; the others use the list's itemHeight.
  UINT height = 0;
  bool selected = false;
};

struct ListState : CtlState {
  std::vector<Item> items;
  // The selected row, or -1 for none; in a multi-selection list the selected flags of the items
  // count instead.
  int cur = -1;
  int top = 0;
  // The row that the arrow keys start from in a multi-selection list, and the one an owner-drawn
  // list marks with the focus.
  int caret = 0;
  UINT itemHeight = 16;
  UINT fieldHeight = 16;  // combo boxes: the selection field
  // False for owner-drawn lists without the has-strings style: an item's text then stays empty and
  // its data holds what was added.
  bool hasStrings = true;
  bool ownerDraw = false;
  bool variable = false;
  bool sorted = false;
  bool multi = false;
  bool notify = false;
  std::vector<int> tabStops;  // LBS_USETABSTOPS: dialog units; empty: every 32
  // Combo boxes.
  bool combo = false;
  UINT kind = 0;  // CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST
  bool dropped = false;
  bool extendedUi = false;
  bool focused = false;
  // Box and dropped list together: the height given at creation, replaced by later resizing.
  int droppedHeight = 0;
  int droppedLimit = 0;  // a dropped height given by resizing the box: the list grows no taller
  int droppedWidth = 0;
  // Made at WM_CREATE for kinds other than CBS_SIMPLE, where it stays null, and destroyed together
  // with the combo box.
  HWND list = nullptr;  // the "ComboLBox" window
  DWORD scrollStyle = 0;
  UINT editLimit = 0x7FFFFFFE;
  int minVisible = 30;  // the most items a dropped list shows at once
  int askedHeight = 0;  // list boxes: the height last given, before whole rows were kept
};

int RowsHeight(const ListState& s, size_t from, size_t count);
void ShowRow(HWND h, ListState& s, int index);

ListState* Ls(HWND h) {
  auto w = Get(h);
  return w ? dynamic_cast<ListState*>(w->ctl.get()) : nullptr;
}

UINT OdtOf(const ListState& s) { return s.combo ? ODT_COMBOBOX : ODT_LISTBOX; }

// The present height goes along in the request, so a parent that does not answer leaves it as it
// was. An index of -1 asks about a combo box's selection field.
void MeasureItem(HWND h, ListState& s, int index, UINT* height, ULONG_PTR data) {
  auto w = Get(h);
  MEASUREITEMSTRUCT mi{OdtOf(s), static_cast<UINT>(w->id), static_cast<UINT>(index), 0, *height, data};
  SendMessageW(GetParent(h), WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&mi));
  *height = mi.itemHeight;
}

// Returns the new row's index, or LB_ERR. With add the place comes from the sort order, or is the
// end, and index is ignored; otherwise a negative index means the end and one beyond the count is
// refused.
int InsertItem(HWND h, ListState& s, int index, LPARAM lp, bool add) {
  Item it;
  if (s.hasStrings)
    it.text = TextOf(reinterpret_cast<LPCWSTR>(lp));
  else
    it.data = static_cast<ULONG_PTR>(lp);
  int count = static_cast<int>(s.items.size());
  if (add) {
    index = count;
    if (s.sorted && s.hasStrings) {
      // Compares folded texts and steps past equal ones, so a second b added to a, b, c lands at
      // index 2, after the first.
      std::u16string key = vx::FoldAscii(it.text);
      index = 0;
      while (index < count && vx::FoldAscii(s.items[static_cast<size_t>(index)].text) <= key) ++index;
    }
  } else if (index < 0) {
    index = count;
  } else if (index > count) {
    return LB_ERR;
  }
  it.height = s.itemHeight;
  // Measured while the item is still outside the list, with the index that it is about to get.
  if (s.variable) MeasureItem(h, s, index, &it.height, s.hasStrings ? 0 : it.data);
  s.items.insert(s.items.begin() + index, std::move(it));
  // The selection stays with its row: if row 2 is selected and an item goes in at 2, cur becomes
  // 3. A cur of -1 is below any index and stays.
  if (s.cur >= index) ++s.cur;
  InvalidateRect(h, nullptr, TRUE);
  return index;
}

// Reads the item, so it has to run before the item is erased. The parent hears of owner-drawn
// items and of those with non-zero data; plain strings go silently.
void DeleteItemNotify(HWND h, ListState& s, int index) {
  auto w = Get(h);
  const Item& it = s.items[static_cast<size_t>(index)];
  if (s.ownerDraw || it.data) {
    DELETEITEMSTRUCT di{OdtOf(s), static_cast<UINT>(w->id), static_cast<UINT>(index), h, it.data};
    SendMessageW(GetParent(h), WM_DELETEITEM, w->id, reinterpret_cast<LPARAM>(&di));
  }
}

int FindItem(const ListState& s, int start, std::u16string_view text, bool exact) {
  int n = static_cast<int>(s.items.size());
  if (n == 0) return LB_ERR;
  std::u16string key = vx::FoldAscii(text);
  // The search begins after start, wraps round and ends with start itself: with 5 rows and start 2
  // it tries 3, 4, 0, 1, 2. A start outside the list begins at row 0.
  int from = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    std::u16string t = vx::FoldAscii(s.items[static_cast<size_t>(i)].text);
    // Without exact it is enough that the row begins with the key, so an empty key matches the
    // first row tried.
    if (exact ? t == key : t.compare(0, key.size(), key) == 0) return i;
  }
  return LB_ERR;
}

// Messages both kinds answer the same way (list message, combo message).
bool ListCommon(HWND h, ListState& s, UINT m, WPARAM wp, LPARAM lp, LRESULT* out) {
  // True means that m was one of these messages and its answer is in out; false leaves it to the
  // calling procedure. The messages sent to the parent from here may destroy the window, so
  // callers must not use the state afterwards without looking it up again.
  auto w = Get(h);
  int n = static_cast<int>(s.items.size());
  // The index goes through int, so a -1 sent as WPARAM is refused instead of being taken for a
  // huge index.
  auto valid = [n](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < n; };
  bool cb = s.combo;
  // The same request has one number for list boxes and another for combo boxes; only the one for
  // this kind of control matches.
  auto is = [&](UINT lbm, UINT cbm) { return m == (cb ? cbm : lbm); };
  if (is(LB_ADDSTRING, CB_ADDSTRING)) {
    *out = InsertItem(h, s, -1, lp, true);
  } else if (is(LB_INSERTSTRING, CB_INSERTSTRING)) {
    *out = InsertItem(h, s, static_cast<int>(wp), lp, false);
  } else if (is(LB_DELETESTRING, CB_DELETESTRING)) {
    if (!valid(wp)) {
      *out = LB_ERR;
      return true;
    }
    int i = static_cast<int>(wp);
    DeleteItemNotify(h, s, i);
    s.items.erase(s.items.begin() + i);
    // The selection is lost with its own row and moves up when a row above it goes: 4 becomes 3
    // when row 1 is deleted.
    if (s.cur == i)
      s.cur = -1;
    else if (s.cur > i)
      --s.cur;
    InvalidateRect(h, nullptr, TRUE);
    *out = static_cast<LRESULT>(s.items.size());
  } else if (is(LB_RESETCONTENT, CB_RESETCONTENT)) {
    // The delete messages go out while the items are still in place; only then is the list
    // emptied.
    for (int i = 0; i < n; ++i) DeleteItemNotify(h, s, i);
    s.items.clear();
    s.cur = -1;
    s.top = 0;
    // A combo box with an edit field keeps the field's text apart from the items, so it needs
    // clearing too; CBS_DROPDOWNLIST draws the selected item instead.
    if (cb && s.kind != CBS_DROPDOWNLIST) w->text.clear();
    InvalidateRect(h, nullptr, TRUE);
    *out = 0;
  } else if (is(LB_GETCOUNT, CB_GETCOUNT)) {
    *out = n;
  } else if (is(LB_GETCURSEL, CB_GETCURSEL)) {
    *out = s.multi ? s.caret : s.cur;
  } else if (is(LB_SETCURSEL, CB_SETCURSEL)) {
    if (s.multi) {
      *out = LB_ERR;
      return true;
    }
    // An index outside the list, -1 included, clears the selection, and the answer is then LB_ERR
    // although the message took effect.
    s.cur = valid(wp) ? static_cast<int>(wp) : -1;
    if (s.cur >= 0) s.caret = s.cur;
    ShowRow(h, s, s.cur);
    if (cb && s.kind != CBS_DROPDOWNLIST)
      w->text = s.cur >= 0 ? s.items[static_cast<size_t>(s.cur)].text : std::u16string();
    InvalidateRect(h, nullptr, TRUE);
    *out = valid(wp) ? static_cast<LRESULT>(wp) : LB_ERR;
  } else if (is(LB_GETTEXT, CB_GETLBTEXT)) {
    if (!valid(wp) || !lp) {
      *out = LB_ERR;
      return true;
    }
    const Item& it = s.items[wp];
    if (!s.hasStrings) {
      // Without strings the item is its data value, copied into the buffer as a pointer-sized
      // number.
      memcpy(reinterpret_cast<void*>(lp), &it.data, sizeof it.data);
      *out = sizeof it.data;
      return true;
    }
    // The caller sizes the buffer by the length message, as on Windows.
    auto* dst = reinterpret_cast<WCHAR*>(lp);
    std::copy(it.text.begin(), it.text.end(), dst);
    dst[it.text.size()] = 0;
    *out = static_cast<LRESULT>(it.text.size());
  } else if (is(LB_GETTEXTLEN, CB_GETLBTEXTLEN)) {
    *out = !valid(wp) ? LB_ERR : s.hasStrings ? static_cast<LRESULT>(s.items[wp].text.size()) : sizeof(ULONG_PTR);
  } else if (is(LB_GETITEMDATA, CB_GETITEMDATA)) {
    *out = valid(wp) ? static_cast<LRESULT>(s.items[wp].data) : LB_ERR;
  } else if (is(LB_SETITEMDATA, CB_SETITEMDATA)) {
    if (!valid(wp)) {
      *out = LB_ERR;
      return true;
    }
    s.items[wp].data = static_cast<ULONG_PTR>(lp);
    *out = TRUE;
  } else if (is(LB_FINDSTRING, CB_FINDSTRING) || is(LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT)) {
    bool exact = is(LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT);
    *out = lp ? FindItem(s, static_cast<int>(wp), vx::WView(reinterpret_cast<LPCWSTR>(lp)), exact) : LB_ERR;
  } else if (is(LB_SELECTSTRING, CB_SELECTSTRING)) {
    int i = lp ? FindItem(s, static_cast<int>(wp), vx::WView(reinterpret_cast<LPCWSTR>(lp)), false) : LB_ERR;
    // The selection goes through the control's own message, so field text, scrolling and
    // repainting follow from there; without a match nothing changes.
    if (i >= 0) SendMessageW(h, cb ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    *out = i;
  } else if (is(LB_GETTOPINDEX, CB_GETTOPINDEX)) {
    *out = s.top;
  } else if (is(LB_SETTOPINDEX, CB_SETTOPINDEX)) {
    // Row 0 is accepted as the top of an empty list.
    if (!valid(wp) && !(n == 0 && wp == 0)) {
      *out = LB_ERR;
      return true;
    }
    s.top = static_cast<int>(wp);
    InvalidateRect(h, nullptr, TRUE);
    *out = 0;
  } else if (is(LB_GETITEMHEIGHT, CB_GETITEMHEIGHT)) {
    int i = static_cast<int>(wp);
    // Index -1 asks a combo box for the height of its selection field.
    if (cb && i == -1)
      *out = s.fieldHeight;
    else if (s.variable)
      *out = valid(wp) ? static_cast<LRESULT>(s.items[wp].height) : LB_ERR;
    else
      *out = s.itemHeight;
  } else if (is(LB_SETITEMHEIGHT, CB_SETITEMHEIGHT)) {
    int i = static_cast<int>(wp);
    UINT hgt = LOWORD(lp);
    // Heights run from 1 to 255; others are refused before anything changes.
    if (hgt == 0 || hgt > 255) {
      *out = LB_ERR;
      return true;
    }
    // With variable heights the index has to name a row, whose own height changes; otherwise one
    // height serves all rows and the index is ignored.
    if (cb && i == -1)
      s.fieldHeight = hgt;
    else if (s.variable && valid(wp))
      s.items[wp].height = hgt;
    else if (s.variable)
      return (*out = LB_ERR), true;
    else
      s.itemHeight = hgt;
    InvalidateRect(h, nullptr, TRUE);
    *out = 0;
  } else {
    return false;
  }
  return true;
}

// field tells the selection field of a combo box from a row in a list. An index of -1 is allowed
// for a field without a selection: an owner-drawn one still sends its message, the others draw
// nothing.
void DrawListItem(HWND h, ListState& s, HDC dc, int index, RECT r, bool field) {
  auto w = Get(h);
  bool enabled = !(w->style & WS_DISABLED);
  bool selected = index >= 0 && (s.multi ? s.items[static_cast<size_t>(index)].selected : index == s.cur);
  if (s.ownerDraw) {
    DRAWITEMSTRUCT di{OdtOf(s), static_cast<UINT>(w->id), static_cast<UINT>(index), ODA_DRAWENTIRE, 0, h, dc, r,
                      index >= 0 ? s.items[static_cast<size_t>(index)].data : 0};
    // The field is marked as selected only while the combo box has the focus; a row in a list is
    // marked either way.
    if (selected && (!field || s.focused)) di.itemState |= ODS_SELECTED;
    if (s.focused && (field || index == s.caret)) di.itemState |= ODS_FOCUS;
    if (!enabled) di.itemState |= ODS_DISABLED;
    if (field) di.itemState |= ODS_COMBOBOXEDIT;
    SendDrawItem(h, &di);
    return;
  }
  if (index < 0) return;
  // A disabled list keeps its selected row marked, grey on a light face.
  bool hilite = selected && (!field || s.focused) && enabled;
  if (hilite) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  if (selected && !enabled && !field) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT t = r;
  t.left += 2;
  const std::u16string& text = s.items[static_cast<size_t>(index)].text;
  if (!s.combo && (w->style & LBS_USETABSTOPS) && text.find(u'\t') != std::u16string::npos) {
    const std::vector<int> stops = s.tabStops.empty() ? std::vector<int>{32} : s.tabStops;
    // Tabbed text is drawn from the top of its area, so it is moved down to centre a 13-pixel
    // line: by 1 pixel in a row of 16.
    t.top += std::max<LONG>(0, (r.bottom - r.top - 13) / 2);
    PaintTabbedLines(dc, h, text, t, stops, enabled);
    return;
  }
  DrawLabel(dc, h, text, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
}

// ---------------------------------------------------------------------------
// List boxes.

void InitList(HWND h, ListState& s, bool combo) {
  auto w = Get(h);
  DWORD st = w->style;
  // The scroll bars of the styles belong to the drop-down list, or appear
  // when the items overflow; the control itself starts without them.
  s.scrollStyle = st & (WS_VSCROLL | WS_HSCROLL);
  w->style &= ~(WS_VSCROLL | WS_HSCROLL);
  s.combo = combo;
  if (combo) {
    // The two lowest style bits hold the kind, from CBS_SIMPLE (1) to CBS_DROPDOWNLIST (3).
    s.kind = st & 3;
    s.ownerDraw = (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    s.variable = (st & CBS_OWNERDRAWVARIABLE) != 0;
    // Lists that draw their own rows need the strings; owner-drawn ones keep them only when the
    // style asks for it.
    s.hasStrings = !s.ownerDraw || (st & CBS_HASSTRINGS);
    s.sorted = (st & CBS_SORT) != 0;
  } else {
    s.ownerDraw = (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    s.variable = (st & LBS_OWNERDRAWVARIABLE) != 0;
    s.hasStrings = !s.ownerDraw || (st & LBS_HASSTRINGS);
    s.sorted = (st & LBS_SORT) != 0;
    s.multi = (st & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    s.notify = (st & LBS_NOTIFY) != 0;
  }
  s.itemHeight = static_cast<UINT>(FontHeight(FontOf(h)));
  // The field is two pixels taller than a row. For owner-drawn controls the parent may replace
  // these heights when it is asked to measure.
  s.fieldHeight = s.itemHeight + 2;
}

// index must name an existing row, as it is not checked here. In a multi-selection list the new
// row replaces all earlier ones.
void ListSelect(HWND h, ListState& s, int index, bool notify) {
  if (s.multi) {
    for (auto& it : s.items) it.selected = false;
    s.items[static_cast<size_t>(index)].selected = true;
    s.caret = index;
  } else {
    s.cur = index;
    s.caret = index;
  }
  ShowRow(h, s, index);
  InvalidateRect(h, nullptr, TRUE);
  // A notification needs both the caller's wish and the LBS_NOTIFY style.
  if (notify && s.notify) NotifyCommand(h, LBN_SELCHANGE);
}

// The height the rows of a list take.
int RowsHeight(const ListState& s, size_t from, size_t count) {
  int total = 0;
  // Ends with the last item, so a count that reaches beyond the list does no harm.
  for (size_t i = from; i < s.items.size() && i < from + count; ++i)
    total += static_cast<int>(s.variable ? s.items[i].height : s.itemHeight);
  return total;
}

// A list box scrolls the row it selects into view, as far as needed: up
// to it when it lies above, or until it is the last whole row shown.
void ShowRow(HWND h, ListState& s, int index) {
  auto w = Get(h);
  if (!w || s.combo || index < 0 || static_cast<size_t>(index) >= s.items.size()) return;
  const int room = ClientRectOf(*w).bottom;
  int top = std::max(0, s.top);
  // With rows of 16 and room for 48 pixels, selecting row 5 from top 0 moves top to 3, so that
  // rows 3 to 5 fill the list. A row taller than the room ends up as the top row.
  if (index < top) top = index;
  while (top < index && RowsHeight(s, static_cast<size_t>(top), static_cast<size_t>(index - top + 1)) > room) ++top;
  if (top == s.top) return;
  s.top = top;
  InvalidateRect(h, nullptr, TRUE);
}

// A list box whose style asks for a vertical scroll bar shows one while its
// rows take more room than it has (always with LBS_DISABLENOSCROLL).
void FitListScrollBar(HWND h, ListState& s) {
  auto w = Get(h);
  if (!w || s.combo || !(s.scrollStyle & WS_VSCROLL)) return;
  // The insets are taken as if no vertical bar were shown, so the answer does not depend on
  // whether one is there now.
  const RECT in = NonClientInsets(w->style & ~WS_VSCROLL, w->exstyle);
  const int room = (w->rect.bottom - w->rect.top) - in.top - in.bottom - ((w->style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  const bool need = (w->style & LBS_DISABLENOSCROLL) || RowsHeight(s, 0, s.items.size()) > room;
  // Without a change there is no repaint.
  if (need == ((w->style & WS_VSCROLL) != 0)) return;
  if (need)
    w->style |= WS_VSCROLL;
  else
    w->style &= ~WS_VSCROLL;
  InvalidateRect(h, nullptr, TRUE);
}

// The scroll bar of the window `bar` showing the rows of a list follows the
// rows: one step a row, a page the rows that fit, placed at the top row.
void SyncListScroll(HWND bar, const ListState& s) {
  auto w = Get(bar);
  if (!w) return;
  const int room = ClientRectOf(*w).bottom;
  int page = 0, used = 0;
  // Counts the whole rows from the top row on; one that is shown only in part does not count.
  for (size_t i = static_cast<size_t>(std::max(0, s.top)); i < s.items.size(); ++i) {
    used += static_cast<int>(s.variable ? s.items[i].height : s.itemHeight);
    if (used > room) break;
    ++page;
  }
  // Near the end fewer rows are left than would fit, so with equal heights the room decides: 96
  // pixels and rows of 16 give a page of 6 even with 2 rows left.
  if (!s.variable && s.itemHeight) page = std::max(page, room / static_cast<int>(s.itemHeight));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, static_cast<int>(s.items.size()) - 1, static_cast<UINT>(std::max(1, page)), s.top, 0};
  // No redraw is asked for, since this runs just before the frame is painted.
  SetScrollInfo(bar, SB_VERT, &si, FALSE);
}

// A list box shows whole rows unless its style says LBS_NOINTEGRALHEIGHT:
// of the height asked for, it keeps the rows' part that holds whole rows
// (a height too small for one row stays as asked).
int IntegralListHeight(const Wnd& w, const ListState& s, int asked) {
  if ((w.style & LBS_NOINTEGRALHEIGHT) || s.variable || s.itemHeight == 0) return asked;
  const RECT in = NonClientInsets(w.style, w.exstyle);
  const int frame = in.top + in.bottom;
  // Asked for 110, with a frame of 4 and rows of 16: 106 / 16 gives 6 rows, so the list becomes 6
  // * 16 + 4 = 100 high.
  const int rows = (asked - frame) / static_cast<int>(s.itemHeight);
  return rows < 1 ? asked : rows * static_cast<int>(s.itemHeight) + frame;
}

// Creation and size changes come first, as they settle the height; then ListCommon answers the
// item messages shared with the combo box. What is left reaches the switch and, if no case
// returns, DefWindowProcW.
LRESULT CALLBACK ListBoxProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  if (!w->ctl) w->ctl = std::make_unique<ListState>();
  ListState& s = *Ls(h);
  LRESULT r;
  if (m == WM_CREATE) {
    InitList(h, s, false);
    // Equal rows are measured once, here, and variable ones as they are inserted. This has to come
    // before the height is rounded, which uses the row height.
    if (s.ownerDraw && !s.variable) MeasureItem(h, s, 0, &s.itemHeight, 0);
    // The unrounded height is kept so that a later change of the row height starts from it and
    // repeated rounding does not shrink the list step by step.
    s.askedHeight = w->rect.bottom - w->rect.top;
    w->rect.bottom = w->rect.top + IntegralListHeight(*w, s, s.askedHeight);
    return 0;
  }
  if (m == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (!(pos->flags & SWP_NOSIZE)) {
      s.askedHeight = pos->cy;
      // Changed before the new size takes effect, so the window gets the rounded height at once;
      // the message then goes on to the default handling.
      pos->cy = IntegralListHeight(*w, s, pos->cy);
    }
  }
  // Remembered to notice when LB_SETITEMHEIGHT changes it inside ListCommon.
  const UINT rowHeight = s.itemHeight;
  if (ListCommon(h, s, m, wp, lp, &r)) {
    // The parent may have destroyed the list during the call, so the state is looked up again
    // instead of using s.
    ListState* now = Ls(h);
    // A new row height keeps whole rows of the height last asked for.
    if (now && now->itemHeight != rowHeight && now->askedHeight > 0)
      SetWindowPos(h, nullptr, 0, 0, w->rect.right - w->rect.left, now->askedHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos can run other code too, hence another lookup. Rows may have come or gone, so
    // the bar is fitted after the shared messages.
    if ((now = Ls(h))) FitListScrollBar(h, *now);
    return r;
  }
  if (m == WM_SIZE) FitListScrollBar(h, s);
  // The bar gets its values just before the default handling draws the frame, so there is no
  // return here.
  if (m == WM_NCPAINT) SyncListScroll(h, s);
  int n = static_cast<int>(s.items.size());
  switch (m) {
    case LB_SETSEL: {
      int i = static_cast<int>(lp);
      if (!s.multi) return LB_ERR;
      // Row -1 selects or clears all rows at once.
      if (i == -1) {
        for (auto& it : s.items) it.selected = wp != 0;
      } else if (i >= 0 && i < n) {
        s.items[static_cast<size_t>(i)].selected = wp != 0;
      } else {
        return LB_ERR;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= n) return LB_ERR;
      return s.multi ? s.items[static_cast<size_t>(i)].selected : i == s.cur;
    }
    case LB_GETSELCOUNT:
      if (!s.multi) return LB_ERR;
      return std::count_if(s.items.begin(), s.items.end(), [](const Item& it) { return it.selected; });
    case LB_GETSELITEMS: {
      if (!s.multi) return LB_ERR;
      int* out = reinterpret_cast<int*>(lp);
      int k = 0;
      // Stops at the size of the sender's buffer, given in wParam, and lists the rows in ascending
      // order.
      for (int i = 0; i < n && k < static_cast<int>(wp); ++i)
        if (s.items[static_cast<size_t>(i)].selected) out[k++] = i;
      return k;
    }
    case LB_SETCARETINDEX:
      if (static_cast<int>(wp) < 0 || static_cast<int>(wp) >= n) return LB_ERR;
      s.caret = static_cast<int>(wp);
      return 0;
    case LB_GETCARETINDEX: return s.caret;
    case LB_GETITEMRECT: {
      int i = static_cast<int>(wp);
      if ((i < 0 || i >= n) && !(i == 0 && n == 0)) return LB_ERR;
      RECT cr = ClientRectOf(*w);
      int y = 0;
      // Measured from the top row: with rows of 16 and top 3, row 5 starts at 32 and row 1,
      // scrolled out above, at -32.
      for (int k = s.top; k < i; ++k) y += s.variable ? s.items[static_cast<size_t>(k)].height : s.itemHeight;
      for (int k = i; k < s.top; ++k) y -= s.variable ? s.items[static_cast<size_t>(k)].height : s.itemHeight;
      UINT hgt = (s.variable && n) ? s.items[static_cast<size_t>(i)].height : s.itemHeight;
      *reinterpret_cast<RECT*>(lp) = RECT{0, y, cr.right, y + static_cast<LONG>(hgt)};
      return 1;
    }
    case LB_SETTABSTOPS: {
      const int count = static_cast<int>(wp);
      const int* stops = reinterpret_cast<const int*>(lp);
      if (count < 0 || count > 64 || (count && !stops)) return FALSE;
      // A count of 0 empties the stops and brings back the default of one every 32 units.
      s.tabStops.assign(stops, stops + count);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LB_ITEMFROMPOINT: {
      // Low word: the nearest row; high word 1 when the point lies outside
      // every row.
      const int y = static_cast<short>(HIWORD(lp));
      const int x = static_cast<short>(LOWORD(lp));
      if (n == 0) return MAKELONG(0, 1);
      RECT cr = ClientRectOf(*w);
      int top = 0, k = s.top;
      // Ends at the row that holds y, or at n when y lies below the last row; a negative y stops
      // at the top row.
      for (; k < n; ++k) {
        const int hgt = static_cast<int>(s.variable ? s.items[static_cast<size_t>(k)].height : s.itemHeight);
        if (y < top + hgt) break;
        top += hgt;
      }
      const bool outside = y < 0 || k >= n || x < 0 || x >= cr.right;
      // A point below the last of 4 rows gives row 3 with a high word of 1.
      return MAKELONG(k >= n ? n - 1 : k, outside ? 1 : 0);
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s.focused = true;
      InvalidateRect(h, nullptr, TRUE);
      if (s.notify) NotifyCommand(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      InvalidateRect(h, nullptr, TRUE);
      if (s.notify) NotifyCommand(h, LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (n && (wp == VK_UP || wp == VK_DOWN)) {
        int at = s.multi ? s.caret : s.cur;
        // Held within the list, so at either end to equals at and nothing is sent. Without a
        // selection both arrows pick row 0.
        int to = std::clamp(at + (wp == VK_DOWN ? 1 : -1), 0, n - 1);
        if (at < 0) to = 0;
        if (to != at) ListSelect(h, s, to, true);
        return 0;
      }
      break;
    case WM_DESTROY:
      // The parent needs its delete messages while the items still exist.
      for (int i = 0; i < n; ++i) DeleteItemNotify(h, s, i);
      s.items.clear();
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT cr = ClientRectOf(*w);
        HBRUSH bg = ParentColors(h, dc, WM_CTLCOLORLISTBOX);
        FillRect(dc, &cr, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
        int y = 0;
        // Runs from the top row to the first one wholly below the client area, so a row cut off at
        // the bottom is still drawn.
        for (int i = s.top; i < n && y < cr.bottom; ++i) {
          int hgt = static_cast<int>(s.variable ? s.items[static_cast<size_t>(i)].height : s.itemHeight);
          DrawListItem(h, s, dc, i, RECT{0, y, cr.right, y + hgt}, false);
          y += hgt;
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// ---------------------------------------------------------------------------
// Combo boxes.

void ShowList(HWND h, ListState& s, bool show) {
  // A CBS_SIMPLE box has no list window, so there is nothing to show or hide.
  if (!s.list || !IsWindow(s.list)) return;
  if (show) {
    RECT wr;
    GetWindowRect(h, &wr);
    // The list is at least as wide as its box; a set width counts only when it is larger.
    int width = std::max<int>(s.droppedWidth, wr.right - wr.left);
    // The list is as tall as its items, up to the most it shows at once;
    // beyond that it scrolls.
    // A dropped height given by resizing the box holds the box and its list
    // together: the list takes the whole rows that fit below the box.
    size_t shown = std::min<size_t>(s.items.size(), static_cast<size_t>(std::max(1, s.minVisible)));
    const int border = 2 * GetSystemMetrics(SM_CYBORDER);
    if (s.droppedLimit > 0) {
      // With a limit of 120, a box 24 high and a border of 2, room is 94, which holds five rows of
      // 16. One row is kept even if it does not fit.
      const int room = s.droppedLimit - (wr.bottom - wr.top) - border;
      while (shown > 1 && RowsHeight(s, 0, shown) > room) --shown;
    }
    const bool scrolls = s.items.size() > shown;
    // An empty list still drops down, one row high.
    const int rows = s.items.empty() ? static_cast<int>(s.itemHeight) : RowsHeight(s, 0, shown);
    // The bar's style is settled before the window is sized and shown, so the new size already
    // allows for it.
    if (auto lw = Get(s.list)) lw->style = scrolls ? (lw->style | WS_VSCROLL) : (lw->style & ~WS_VSCROLL);
    SetWindowPos(s.list, HWND_TOP, wr.left, wr.bottom, width, rows + border, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The list asks its combo box for its colours when it paints.
    HDC dc = GetDC(s.list);
    SendMessageW(h, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(s.list));
    ReleaseDC(s.list, dc);
  } else {
    ShowWindow(s.list, SW_HIDE);
  }
}

void DropDown(HWND h, ListState& s) {
  if (s.dropped || s.kind == CBS_SIMPLE) return;
  // Sent before the list is measured, so that items a parent adds on CBN_DROPDOWN count for its
  // size. The handler may also destroy the box, hence the check.
  NotifyCommand(h, CBN_DROPDOWN);
  if (!IsWindow(h)) return;
  s.dropped = true;
  ShowList(h, s, true);
}

// ok is positive for a choice, 0 for a cancel and negative to announce neither. A handler of the
// announcement may destroy the box or close the list itself, so the state is looked up again and
// dropped is tested a second time.
void CloseUp(HWND h, ListState& s, int ok) {
  if (!s.dropped) return;
  // The list is still down while the choice is announced.
  if (ok >= 0) NotifyCommand(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  ListState* now = Ls(h);
  if (!now || !now->dropped) return;
  // Cleared before the list is hidden and CBN_CLOSEUP goes out, so a nested call returns at once.
  now->dropped = false;
  ShowList(h, *now, false);
  NotifyCommand(h, CBN_CLOSEUP);
}

// The combo box holds the items, the selection and the field's text itself; its list window only
// shows them. Item messages go to ListCommon first, and the field, the keyboard and the dropping
// of the list are handled here.
LRESULT CALLBACK ComboProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  if (!w->ctl) w->ctl = std::make_unique<ListState>();
  ListState& s = *Ls(h);
  LRESULT r;
  if (m == WM_CREATE) {
    InitList(h, s, true);
    if (s.ownerDraw) {
      // Index -1 measures the selection field. Rows of equal height are measured once after it,
      // variable ones as they are inserted.
      MeasureItem(h, s, -1, &s.fieldHeight, 0);
      if (!s.variable) MeasureItem(h, s, 0, &s.itemHeight, 0);
    }
    if (s.kind != CBS_SIMPLE) {
      // The height given at creation covers the box and its dropped list, so it is kept before the
      // box shrinks to its field plus 6 pixels: a field of 18 gives 24.
      s.droppedHeight = w->rect.bottom - w->rect.top;
      w->rect.bottom = w->rect.top + static_cast<LONG>(s.fieldHeight) + 6;
      s.list = CreateWindowExW(WS_EX_TOOLWINDOW, u"ComboLBox", nullptr, WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0, 0,
                               0, h, nullptr, w->inst, nullptr);
      // The list window finds its combo box through userdata whenever it paints.
      if (auto lw = Get(s.list)) lw->userdata = reinterpret_cast<LONG_PTR>(h);
    }
    return 0;
  }
  if (m == WM_WINDOWPOSCHANGING && s.kind != CBS_SIMPLE) {
    // A new height for a box with a drop-down list is the height of the box
    // and its dropped list together; the box itself keeps its own.
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    const int own = w->rect.bottom - w->rect.top;
    // A request that repeats the box's own height leaves the dropped height alone.
    if (!(pos->flags & SWP_NOSIZE) && pos->cy != own) {
      s.droppedHeight = s.droppedLimit = pos->cy;
      pos->cy = own;
    }
  }
  if (ListCommon(h, s, m, wp, lp, &r)) return r;
  switch (m) {
    case WM_SETTEXT:
      if (s.kind == CBS_DROPDOWNLIST) {
        // With no edit field, setting the text can only select an item that matches in full;
        // without one, the selection stays and the answer is an error.
        int i = FindItem(s, -1, vx::WView(reinterpret_cast<LPCWSTR>(lp)), true);
        if (i < 0) return CB_ERR;
        s.cur = i;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      w->text = TextOf(reinterpret_cast<LPCWSTR>(lp));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT:
      if (s.kind == CBS_DROPDOWNLIST) {
        std::u16string t = s.cur >= 0 && s.hasStrings ? s.items[static_cast<size_t>(s.cur)].text : u"";
        return CopyText(t, reinterpret_cast<WCHAR*>(lp), static_cast<int>(wp));
      }
      break;
    case WM_GETTEXTLENGTH:
      if (s.kind == CBS_DROPDOWNLIST)
        return s.cur >= 0 && s.hasStrings ? static_cast<LRESULT>(s.items[static_cast<size_t>(s.cur)].text.size())
                                          : 0;
      break;
    case CB_SHOWDROPDOWN:
      // Closing by message passes -1, so neither a choice nor a cancel is announced, only
      // CBN_CLOSEUP.
      if (wp)
        DropDown(h, s);
      else
        CloseUp(h, s, -1);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_SETEXTENDEDUI: s.extendedUi = wp != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s.extendedUi ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      RECT wr;
      GetWindowRect(h, &wr);
      // A dropped height smaller than the box is raised to that of the box.
      wr.bottom = wr.top + std::max<LONG>(s.droppedHeight, wr.bottom - wr.top);
      if (lp) *reinterpret_cast<RECT*>(lp) = wr;
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH: s.droppedWidth = static_cast<int>(wp); return s.droppedWidth;
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(h, &wr);
      return std::max<LONG>(s.droppedWidth, wr.right - wr.left);
    }
    case CB_LIMITTEXT: s.editLimit = wp ? static_cast<UINT>(wp) : 0x7FFFFFFE; return TRUE;
    case CB_GETEDITSEL: return MAKELONG(0, std::min<size_t>(w->text.size(), 0xFFFF));
    case CB_SETEDITSEL: return s.kind == CBS_DROPDOWNLIST ? CB_ERR : TRUE;
    case CB_GETCOMBOBOXINFO: {
      auto* ci = reinterpret_cast<COMBOBOXINFO*>(lp);
      if (!ci) return FALSE;
      RECT cr = ClientRectOf(*w);
      int bw = GetSystemMetrics(SM_CXVSCROLL);
      ci->rcItem = RECT{2, 2, cr.right - bw - 2, cr.bottom - 2};
      ci->rcButton = RECT{cr.right - bw, 0, cr.right, cr.bottom};
      ci->stateButton = 0;
      ci->hwndCombo = h;
      ci->hwndItem = nullptr;
      ci->hwndList = s.list;
      return TRUE;
    }
    // While the list is down all keys are claimed, so that Enter and Escape reach the list and not
    // the dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      s.focused = true;
      InvalidateRect(h, nullptr, TRUE);
      NotifyCommand(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      // Leaving the box with its list down counts as a cancel. The notifications sent on the way
      // may destroy the box, so it is checked before more is done.
      if (s.dropped) CloseUp(h, s, 0);
      if (!IsWindow(h)) return 0;
      InvalidateRect(h, nullptr, TRUE);
      NotifyCommand(h, CBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: {
      int n = static_cast<int>(s.items.size());
      if (n && (wp == VK_UP || wp == VK_DOWN) && !s.dropped) {
        int to = s.cur < 0 ? 0 : std::clamp(s.cur + (wp == VK_DOWN ? 1 : -1), 0, n - 1);
        if (to != s.cur) {
          // CB_SETCURSEL sends no notification of its own, so the user's change is announced
          // separately.
          SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(to), 0);
          NotifyCommand(h, CBN_SELCHANGE);
        }
        return 0;
      }
      if (wp == VK_F4) {
        if (s.dropped)
          CloseUp(h, s, 1);
        else
          DropDown(h, s);
        return 0;
      }
      if (s.dropped && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        // The comparison gives 1 for Enter, which announces a choice, and 0 for Escape, which
        // announces a cancel.
        CloseUp(h, s, wp == VK_RETURN);
        return 0;
      }
      break;
    }
    case WM_DESTROY:
      for (int i = 0; i < static_cast<int>(s.items.size()); ++i) DeleteItemNotify(h, s, i);
      s.items.clear();
      // The list window may already be gone, so its handle is tested before it is destroyed.
      if (s.list && IsWindow(s.list)) DestroyWindow(s.list);
      s.list = nullptr;
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT cr = ClientRectOf(*w);
        bool enabled = !(w->style & WS_DISABLED);
        // Asked for each kind, so the parent can set its text colours in the DC, but the brush
        // fills only a CBS_SIMPLE box; the others use system colours.
        HBRUSH bg = ParentColors(h, dc, s.kind == CBS_DROPDOWNLIST ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
        RECT field = cr;
        if (s.kind != CBS_SIMPLE) {
          int bw = GetSystemMetrics(SM_CXVSCROLL);
          RECT button{cr.right - bw, 0, cr.right, cr.bottom};
          FillRect(dc, &cr, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
          DrawEdge(dc, &cr, EDGE_SUNKEN, BF_RECT);
          // These two steps move the button inside the sunken edge, two pixels from the top, the
          // bottom and the right.
          InflateRect(&button, 0, -2);
          OffsetRect(&button, -2, 0);
          FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
          DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
          // The arrow.
          HBRUSH arrow = CreateSolidBrush(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
          HGDIOBJ ob = SelectObject(dc, arrow);
          HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
          int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
          POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
          Polygon(dc, tri, 3);
          SelectObject(dc, op);
          SelectObject(dc, ob);
          DeleteObject(arrow);
          // What the edge and the button leave over, ending one pixel before the button.
          field = RECT{3, 3, button.left - 1, cr.bottom - 3};
        } else if (bg) {
          FillRect(dc, &cr, bg);
        }
        if (s.kind == CBS_DROPDOWNLIST || s.ownerDraw) {
          DrawListItem(h, s, dc, s.cur, field, true);
          if (s.focused && !s.ownerDraw) DrawFocusRect(dc, &field);
        } else {
          SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
          RECT t = field;
          t.left += 1;
          DrawLabel(dc, h, w->text, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

// The drop-down list window of a combo box: it shows the combo's items.
LRESULT CALLBACK ComboListProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  switch (m) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      HWND combo = reinterpret_cast<HWND>(w->userdata);
      // Null when the combo box is gone; nothing is drawn then, but EndPaint still has to run.
      ListState* s = Ls(combo);
      if (dc && s) {
        RECT cr = ClientRectOf(*w);
        FillRect(dc, &cr, GetSysColorBrush(COLOR_WINDOW));
        int y = 0;
        for (int i = s->top; i < static_cast<int>(s->items.size()) && y < cr.bottom; ++i) {
          int hgt = static_cast<int>(s->variable ? s->items[static_cast<size_t>(i)].height : s->itemHeight);
          // The combo box's handle is passed, so the style, id and font used for the rows are the
          // combo box's and not this window's.
          DrawListItem(combo, *s, dc, i, RECT{0, y, cr.right, y + hgt}, false);
          y += hgt;
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    // A click on the list does not activate it, so the combo box can keep the focus.
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    case WM_NCPAINT:
      // The bar takes over the combo box's row count and top row before the default handling draws
      // the frame.
      if (ListState* s = Ls(reinterpret_cast<HWND>(w->userdata))) SyncListScroll(h, *s);
      break;
  }
  return DefWindowProcW(h, m, wp, lp);
}

// The scroll bar control: it paints its arrows, track and thumb (greyed
// arrows and no thumb while it is disabled or has nothing to scroll) and
// tells its parent what the user does with it by WM_VSCROLL (SBS_VERT) or
// WM_HSCROLL, the bar's handle as lParam.  The position is the parent's to
// set.

// The bar whose thumb the mouse holds, and where on the thumb it took it.
struct ThumbDrag {
  HWND bar = nullptr;
  // Pixels from the thumb's leading edge to the press, so that the thumb does not jump when the
  // mouse moves: a thumb at 30 pressed at 37 gives 7.
  int grab = 0;
};
// One record serves all scroll bars, so each mouse message compares bar with its own handle; null
// means that no drag is going on.
ThumbDrag g_thumbDrag;

bool VerticalBar(const Wnd& w) { return (w.style & SBS_VERT) != 0; }

// A scroll bar control keeps its values in the SB_VERT slot, whichever way it lies.
ScrollBarParts BarParts(HWND h, const Wnd& w) {
  return ScrollBarLayout(ClientRectOf(w), VerticalBar(w), w.scroll[SB_VERT], IsWindowEnabled(h) != FALSE);
}

// Only 16 bits of the position travel in wParam: 70000 arrives as 4464.
void NotifyScroll(HWND h, const Wnd& w, int code, int pos = 0) {
  HWND parent = GetParent(h);
  if (!parent) return;
  SendMessageW(parent, VerticalBar(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(h));
}

// The position a thumb whose leading edge lies `offset` pixels along the
// track stands for.
int ThumbPosition(const Wnd& w, const ScrollBarParts& p, int offset) {
  const SCROLLINFO& si = w.scroll[SB_VERT];
  const bool vertical = VerticalBar(w);
  const int track = vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
  const int thumb = vertical ? p.thumb.bottom - p.thumb.top : p.thumb.right - p.thumb.left;
  // The steps the position can take above nMin: a range of 0 to 99 with a page of 10 gives 90, as
  // the last page fills the rest. Worked out in 64 bits, since nMax - nMin may not fit an int.
  const long long span = static_cast<long long>(si.nMax) - si.nMin + 1 - std::max<long long>(si.nPage, 1);
  const int room = track - thumb;
  if (room <= 0 || span <= 0) return si.nPos;
  const long long at = std::clamp(offset, 0, room);
  // Scales with rounding: a span of 90 over 60 pixels of room, at offset 30, gives (2700 + 30) /
  // 60 = 45.
  return si.nMin + static_cast<int>((at * span + room / 2) / room);
}

// A press outside the thumb and a key send one scroll code and then SB_ENDSCROLL; a drag runs from
// press to release through g_thumbDrag. The parent may destroy the bar in any of these messages,
// so the handle is checked before the closing one.
LRESULT CALLBACK ScrollBarProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto w = Get(h);
  if (!w) return 0;
  switch (m) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) DrawScrollBar(dc, ClientRectOf(*w), VerticalBar(*w), w->scroll[SB_VERT], IsWindowEnabled(h) != FALSE);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const ScrollBarParts p = BarParts(h, *w);
      // Without a thumb there is nothing to scroll or the bar is disabled, so its arrows do
      // nothing either.
      if (!p.hasThumb) return 0;
      if (w->style & WS_TABSTOP) SetFocus(h);
      const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const bool vertical = VerticalBar(*w);
      const int along = vertical ? at.y : at.x;
      if (PtInRect(&p.first, at)) {
        NotifyScroll(h, *w, SB_LINEUP);
      } else if (PtInRect(&p.second, at)) {
        NotifyScroll(h, *w, SB_LINEDOWN);
      } else if (PtInRect(&p.thumb, at)) {
        // Nothing is sent yet: the moves report the tracking and the release ends it. Capture
        // keeps the mouse messages coming when the pointer leaves the bar.
        g_thumbDrag = {h, along - (vertical ? p.thumb.top : p.thumb.left)};
        SetCapture(h);
        return 0;
      } else if (PtInRect(&p.track, at)) {
        // A press on the track before the thumb pages back, one beyond it pages forward.
        NotifyScroll(h, *w, along < (vertical ? p.thumb.top : p.thumb.left) ? SB_PAGEUP : SB_PAGEDOWN);
      } else {
        return 0;
      }
      if (IsWindow(h)) NotifyScroll(h, *w, SB_ENDSCROLL);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (g_thumbDrag.bar != h) return 0;
      const ScrollBarParts p = BarParts(h, *w);
      const bool vertical = VerticalBar(*w);
      const int along = vertical ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
      // Takes off the grab and the start of the track: a mouse at 60 with a grab of 7 and a track
      // from 16 gives 37.
      const int offset = along - g_thumbDrag.grab - (vertical ? p.track.top : p.track.left);
      NotifyScroll(h, *w, SB_THUMBTRACK, ThumbPosition(*w, p, offset));
      return 0;
    }
    case WM_LBUTTONUP: {
      if (g_thumbDrag.bar != h) return 0;
      // Cleared before the parent is told, so moves that arrive meanwhile no longer count as
      // dragging.
      g_thumbDrag = {};
      ReleaseCapture();
      // Reports the position that the bar holds now, as the parent left it during tracking, not
      // one worked out from the mouse.
      NotifyScroll(h, *w, SB_THUMBPOSITION, w->scroll[SB_VERT].nPos);
      if (IsWindow(h)) NotifyScroll(h, *w, SB_ENDSCROLL);
      return 0;
    }
    case WM_KEYDOWN: {
      int code = -1;
      switch (wp) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      // Other keys, and all keys of a disabled bar, go to the default handling.
      if (code < 0 || !IsWindowEnabled(h)) break;
      NotifyScroll(h, *w, code);
      if (IsWindow(h)) NotifyScroll(h, *w, SB_ENDSCROLL);
      return 0;
    }
    case WM_DESTROY:
      // A bar destroyed during a drag gives the mouse back and clears the record, which would
      // otherwise keep a dead handle.
      if (g_thumbDrag.bar == h) {
        g_thumbDrag = {};
        ReleaseCapture();
      }
      break;
  }
  return DefWindowProcW(h, m, wp, lp);
}

}  // namespace

// These must be registered before windows of the classes are made. ComboProc itself creates a
// ComboLBox window, so combo boxes depend on that class as well.
void RegisterControlClasses() {
  RegisterSystemClass(u"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  RegisterSystemClass(u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  RegisterSystemClass(u"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  RegisterSystemClass(u"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  RegisterSystemClass(u"ComboBox", ComboProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  // CS_SAVEBITS asks the system to keep what the short-lived list covers and to put it back when
  // the list closes.
  RegisterSystemClass(u"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0, nullptr);
  RegisterSystemClass(u"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  vx::browser::RegisterBrowserClass();
}

}  // namespace vx::user

using namespace vx::user;

namespace vx::ui {

// Plays the click through mouse messages, so ButtonProc changes the state and notifies as for a
// real one. False means that a user could not reach the button; true stands even if the click
// destroyed it.
bool Click(HWND button) {
  if (!UserCanReach(button)) return false;
  auto w = Get(button);
  UINT type = w->style & BS_TYPEMASK;
  if (type != BS_GROUPBOX) SetFocus(button);
  if (!IsWindow(button)) return true;
  SendMessageW(button, WM_LBUTTONDOWN, 1, 0);
  if (IsWindow(button)) SendMessageW(button, WM_LBUTTONUP, 0, 0);
  return true;
}

// With equal points no WM_MOUSEMOVE is sent, so this is a press and a release in place.
bool ClickAt(HWND control, POINT at) { return DragAt(control, at, at); }

bool DragAt(HWND control, POINT from, POINT to) {
  if (!UserCanReach(control)) return false;
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  if (!IsWindow(control)) return true;
  // A single move jumps straight to the end point; a scroll bar sees one tracking step.
  if (to.x != from.x || to.y != from.y) SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  if (IsWindow(control)) SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  return true;
}

// Stands for a user who replaces the whole text, not one who adds to it. Edits and combo boxes
// with an edit field take it; read-only edits and other controls give false.
bool Type(HWND h, std::u16string_view text) {
  if (!UserCanReach(h)) return false;
  SetFocus(h);
  // Looked up after SetFocus, since focus handlers may have destroyed the window.
  auto w = Get(h);
  if (!w) return false;
  if (EditState* s = Ed(h)) {
    if (w->style & ES_READONLY) return false;
    std::u16string t(text);
    // Characters that a number field refuses are dropped one by one: 1a2 becomes 12.
    if (w->style & ES_NUMBER)
      t.erase(std::remove_if(t.begin(), t.end(), [](char16_t c) { return c < u'0' || c > u'9'; }), t.end());
    // With everything selected EditReplace overwrites the text, and the limit applies to the new
    // text alone.
    s->selStart = 0;
    s->selEnd = static_cast<DWORD>(w->text.size());
    EditReplace(h, t, true);
    return true;
  }
  if (ListState* s = Ls(h); s && s->combo && s->kind != CBS_DROPDOWNLIST) {
    // The combo box's own limit cuts the text here, since EditReplace works only on edits.
    w->text = std::u16string(text.substr(0, std::min<size_t>(text.size(), s->editLimit)));
    InvalidateRect(h, nullptr, TRUE);
    NotifyCommand(h, CBN_EDITUPDATE);
    if (IsWindow(h)) NotifyCommand(h, CBN_EDITCHANGE);
    return true;
  }
  return false;
}

// Gives the first count stops in pixels, 64 at most, by the same rule and default that the drawing
// uses. The result is empty for anything but a list box with LBS_USETABSTOPS.
std::vector<int> ListTabStops(HWND list, int count) {
  auto w = Get(list);
  ListState* s = w ? Ls(list) : nullptr;
  std::vector<int> out;
  if (!s || s->combo || !(w->style & LBS_USETABSTOPS)) return out;
  const std::vector<int> stops = s->tabStops.empty() ? std::vector<int>{32} : s->tabStops;
  for (int i = 0; i < count && i < 64; ++i) out.push_back(static_cast<int>(TabStopPixels(list, stops, static_cast<size_t>(i))));
  return out;
}

bool Pick(HWND h, int index) {
  if (!UserCanReach(h)) return false;
  ListState* s = Ls(h);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return false;
  SetFocus(h);
  // The focus change may have destroyed the control, so its state is looked up again.
  if (!(s = Ls(h))) return false;
  if (!s->combo) {
    ListSelect(h, *s, index, true);
    return true;
  }
  if (s->kind == CBS_SIMPLE) {
    // A simple box has no list to drop, so the choice is only the selection and its notification.
    SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    NotifyCommand(h, CBN_SELCHANGE);
    return true;
  }
  DropDown(h, *s);
  // The user's action has begun even if the box went away while dropping, hence true.
  if (!(s = Ls(h))) return true;
  // Selected before CloseUp, so that a handler of CBN_SELENDOK already reads the new choice. The
  // parent sees CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP and then CBN_SELCHANGE.
  SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  CloseUp(h, *s, 1);
  if (IsWindow(h)) NotifyCommand(h, CBN_SELCHANGE);
  return true;
}

// Opens the list and leaves it without a choice: the selection stays, and the parent sees
// CBN_DROPDOWN, CBN_SELENDCANCEL and CBN_CLOSEUP. A simple box cannot drop and gives false.
bool DropAndCancel(HWND h) {
  if (!UserCanReach(h)) return false;
  ListState* s = Ls(h);
  if (!s || !s->combo || s->kind == CBS_SIMPLE) return false;
  SetFocus(h);
  if (!(s = Ls(h))) return false;
  DropDown(h, *s);
  if ((s = Ls(h))) CloseUp(h, *s, 0);
  return true;
}

}  // namespace vx::ui
