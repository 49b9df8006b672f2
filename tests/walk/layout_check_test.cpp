// The walk's layout checks on small windows made for each fault they look
// for, and on a window without fault: a check that finds nothing where a
// fault is would let the walk pass sheets a person sees faults on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commctrl.h"
#include "walk.h"
#include "windows.h"

namespace {

// The owner of the owner-drawn rows: each row draws a name and, at x 30, a
// value.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Lists and buttons with an owner-draw style send this message to their parent, so the windows
  // of class VxWalkProbe draw for their children here.
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    RECT r = item->rcItem;
    DrawTextW(item->hDC, u"Authentication", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    // Only the left edge moves. "Authentication" is far wider than 30 pixels, so "Off" starts
    // inside it, which is the fault the last case expects.
    r.left += 30;
    DrawTextW(item->hDC, u"Off", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// For a child window the menu argument carries the control's id, the one GetDlgItem looks up. It
// is widened to INT_PTR first so that the cast to a pointer type has the right size.
HWND Control(HWND parent, const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int cx, int cy,
             int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// A vertical scroll bar with something to scroll.
HWND ScrollBar(HWND parent, int id) {
  HWND bar = Control(parent, u"ScrollBar", u"", SBS_VERT, 270, 50, 16, 80, id);
  // With a range of 0 to 400 and a page of 100 the position can go up to 301 (400 - 100 + 1), so
  // 40 is valid and the thumb has room to move.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 400, 100, 40, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  return bar;
}

// A scroll bar whose painting was lost: it validates and draws nothing.
WNDPROC g_barProc = nullptr;
LRESULT CALLBACK UnpaintedBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // The pair clears the update region. Without it the region stays invalid and WM_PAINT keeps
    // coming.
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return 0;
  }
  return CallWindowProcW(g_barProc, window, message, wParam, lParam);
}

// A tenths field (the text "12.5") beside arrows that step it over `lo` to
// `hi` tenths.
void TenthsField(HWND parent, int lo, int hi) {
  HWND edit = Control(parent, u"Edit", u"12.5", WS_BORDER, 120, 150, 50, 20, 40);
  HWND arrows = Control(parent, u"msctls_updown32", u"", 0, 172, 150, 12, 20, 41);
  // The arrows have no UDS_SETBUDDYINT style, so they do not write their own position over the
  // edit's "12.5".
  SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  // The limits count tenths while the edit shows a decimal: "12.5" is 125, inside 100 to 150 but
  // outside 0 to 50.
  SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
}

struct Case {
  const char* name;
  const char16_t* caption;
  std::function<void(HWND)> build;
  const char* finding;  // part of the one finding expected; null: none
};

TEST(WalkLayoutCheck, FindsEachFaultAndNothingElse) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.lpszClassName = u"VxWalkProbe";
  // A failed registration shows at the ASSERT_NE in the loop, as no window can be created from an
  // unknown class.
  RegisterClassW(&wc);
  const Case cases[] = {
      {"a window without fault", u"Paper Setting",
       [](HWND p) {
         // The box spans 5 to 205 by 5 to 85 and encloses the check box and the label below, so
         // this case also holds that controls inside a group box are no overlap.
         Control(p, u"Button", u"Options", BS_GROUPBOX, 5, 5, 200, 80, 10);
         Control(p, u"Button", u"Staple", BS_AUTOCHECKBOX, 15, 20, 100, 16, 11);
         Control(p, u"Static", u"Copies", SS_LEFT, 15, 45, 60, 16, 12);
         Control(p, u"Button", u"OK", BS_DEFPUSHBUTTON, 200, 140, 60, 22, IDOK);
         HWND kinds = Control(p, u"ListBox", u"", LBS_USETABSTOPS | WS_BORDER, 210, 5, 80, 40, 13);
         SendMessageW(kinds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"1\tA4"));
         ScrollBar(p, 14);
         EnableWindow(ScrollBar(p, 15), FALSE);
         // ScrollBar puts each bar in the same place. Moved to x 232 to 248, this one is clear of
         // bar 14 at 270 to 286, and it ends at y 110, above the OK button at 140.
         SetWindowPos(GetDlgItem(p, 15), nullptr, 232, 50, 16, 60, SWP_NOZORDER);
         TenthsField(p, 100, 150);
       },
       nullptr},
      {"a number outside the range of its arrows", u"Tab Image Shift Setting", [](HWND p) { TenthsField(p, 0, 50); },
       "control 40 (edit) shows \"12.5\", outside the range of its arrows (0 to 50)"},
      {"a scroll bar that shows but is not painted", u"Paper Setting",
       [](HWND p) {
         HWND bar = ScrollBar(p, 836);
         // The call returns the procedure it replaces, which UnpaintedBarProc needs for every
         // message but WM_PAINT.
         g_barProc = reinterpret_cast<WNDPROC>(
             SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UnpaintedBarProc)));
       },
       "control 836 (scrollbar) shows but is not painted"},
      {"a caption that names a template", u"Dlg_PspCAdjust", [](HWND) {}, "is no text a person reads"},
      {"a cut label", u"Paper Setting",
       [](HWND p) { Control(p, u"Static", u"Paper Type of Tray 1", SS_LEFTNOWORDWRAP, 10, 10, 40, 16, 12); },
       "control 12 (static \"Paper Type of Tray 1\") is cut"},
      {"a cut button", u"Paper Setting",
       [](HWND p) { Control(p, u"Button", u"Start Up(&E)", BS_PUSHBUTTON, 10, 10, 30, 22, 13); }, "is cut"},
      {"a control outside its parent", u"Paper Setting",
       [](HWND p) { Control(p, u"Button", u"OK", BS_PUSHBUTTON, 270, 10, 60, 22, IDOK); }, "sticks out of its parent"},
      {"two controls over each other", u"Paper Setting",
       [](HWND p) {
         // The two edits share x 60 to 90 and y 15 to 30.
         Control(p, u"Edit", u"", WS_BORDER, 10, 10, 80, 20, 20);
         Control(p, u"Edit", u"", WS_BORDER, 60, 15, 80, 20, 21);
       },
       "and control 21 (edit) overlap"},
      {"a panel that leaves its frame", u"Paper Setting",
       [](HWND p) {
         // The frame ends at 110 both ways. The button reaches 120, so it passes the right and the
         // bottom edge by 10 pixels each.
         Control(p, u"Static", u"", SS_ETCHEDFRAME, 10, 10, 100, 100, 1199);
         Control(p, u"Button", u"", BS_OWNERDRAW | WS_DISABLED, 10, 80, 110, 40, 1123);
       },
       "overlap"},
      {"a long list without scroll bar", u"Paper Setting",
       [](HWND p) {
         HWND list = Control(p, u"ListBox", u"", WS_BORDER, 10, 10, 100, 40, 30);
         // Twelve rows in a list 40 pixels high would leave about 3 pixels a row, so they cannot
         // all show, and the list has no WS_VSCROLL.
         for (int i = 0; i < 12; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray"));
       },
       "rows and has no scroll bar"},
      {"a tabbed row whose cell passes its tab stop", u"Paper Setting",
       [](HWND p) {
         HWND list = Control(p, u"ListBox", u"", LBS_USETABSTOPS | WS_BORDER, 10, 10, 250, 40, 32);
         // This row's short first cell ends before the tab stop, so the one finding must come from
         // the next row.
         SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"1\tA4"));
         SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Insert Sheet Before\tA4"));
       },
       "cell \"Insert Sheet Before\" is cut"},
      {"a tabbed row whose last cell passes the row's end", u"Paper Setting",
       [](HWND p) {
         HWND list = Control(p, u"ListBox", u"", LBS_USETABSTOPS | WS_BORDER, 10, 10, 80, 40, 33);
         // The first cell is short here. The fault is in the last cell, which starts at the tab
         // stop and has too little of the 80 pixels left.
         SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"1\tLetter (8.5 x 11 in)"));
       },
       "to the row's end"},
      {"list view columns past its right edge", u"Paper Setting",
       [](HWND p) {
         HWND list = Control(p, u"SysListView32", u"", LVS_REPORT | LVS_NOSCROLL | WS_BORDER, 10, 10, 200, 60, 34);
         LVCOLUMNW col{};
         col.mask = LVCF_TEXT | LVCF_WIDTH;
         col.cx = 120;
         // At 120 pixels each the columns end at 120, 240 and 360 in a list 200 wide, and
         // LVS_NOSCROLL leaves no way to scroll to the rest.
         for (const char16_t* t : {u"Tray", u"Size", u"Color"}) {
           col.pszText = const_cast<LPWSTR>(t);
           // Index 9 is past the last column, so each one is appended and the order stays Tray,
           // Size, Color.
           SendMessageW(list, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&col));
         }
       },
       "column 2 ends past the right edge"},
      {"owner-drawn texts that run together", u"Paper Setting",
       [](HWND p) {
         // The row's string is only stored. What appears is what ProbeProc draws, so the text
         // there and not the one added below makes the fault.
         HWND list = Control(p, u"ListBox", u"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_BORDER, 10, 10, 200, 60, 31);
         SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Authentication\tOff"));
       },
       "run together"},
  };
  for (const Case& c : cases) {
    HWND window = CreateWindowExW(0, u"VxWalkProbe", c.caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << c.name;
    c.build(window);
    const std::vector<std::string> found = vx::sheetwalk::CheckLayout(window, "probe");
    std::string all;
    for (const std::string& f : found) all += f + "\n";
    if (!c.finding) {
      EXPECT_TRUE(found.empty()) << c.name << ":\n" << all;
    } else {
      // A second finding fails the case as much as a missing one. ASSERT leaves the test at once,
      // so found[0] below is read only when it exists.
      ASSERT_EQ(found.size(), 1u) << c.name << ":\n" << all;
      EXPECT_NE(found[0].find(c.finding), std::string::npos) << c.name << ":\n" << all;
    }
    // The controls go with their window, so each case starts with none left from the one before
    // and can use the same ids.
    DestroyWindow(window);
  }
}

}  // namespace
