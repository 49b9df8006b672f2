// Lists and the rows they hold: a list box shows whole rows and its scroll
// bar while its rows take more room than it has, a dropped list is as tall as its items
// (up to the most it shows at once, or up to the dropped height given by
// resizing the box, then it scrolls), and a disabled list
// marks its selected row without the selection colour; a selected row is
// scrolled into view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "vx/gdi_surface.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

HWND Make(const char16_t* cls, DWORD style, int cx, int cy) {
  return CreateWindowExW(0, cls, u"", WS_POPUP | WS_VISIBLE | style, 0, 0, cx, cy, nullptr, nullptr, nullptr,
                         nullptr);
}

void Add(HWND list, UINT message, int n) {
  for (int i = 0; i < n; ++i) SendMessageW(list, message, 0, reinterpret_cast<LPARAM>(u"Tray"));
}

TEST(ListRows, AListBoxScrollsOnlyWhileItsRowsOverflow) {
  HWND list = Make(u"ListBox", WS_BORDER | WS_VSCROLL, 100, 60);
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  auto scrolls = [&] { return (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0; };
  EXPECT_FALSE(scrolls());
  Add(list, LB_ADDSTRING, 58 / row);
  EXPECT_FALSE(scrolls()) << "the rows fit";
  Add(list, LB_ADDSTRING, 2);
  EXPECT_TRUE(scrolls());
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(scrolls());
  DestroyWindow(list);
  // A list whose style asks for no scroll bar gets none.
  HWND bare = Make(u"ListBox", WS_BORDER, 100, 60);
  Add(bare, LB_ADDSTRING, 20);
  EXPECT_FALSE(GetWindowLongW(bare, GWL_STYLE) & WS_VSCROLL);
  DestroyWindow(bare);
}

// A row selected out of view, by the program or by the arrow keys, is
// scrolled into view: to the top when it lies above, as the last whole row
// when it lies below; a row in view leaves the list where it is.
TEST(ListRows, AListBoxScrollsTheSelectedRowIntoView) {
  HWND list = Make(u"ListBox", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 100, 60);
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  Add(list, LB_ADDSTRING, 20);
  RECT client{};
  GetClientRect(list, &client);
  const int shown = client.bottom / row;  // whole rows in view
  ASSERT_GE(shown, 2);
  auto top = [&] { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };
  struct Step {
    const char* what;
    std::function<void()> act;
    int top;
  } steps[] = {
      {"a row in view", [&] { SendMessageW(list, LB_SETCURSEL, 1, 0); }, 0},
      {"a row below", [&] { SendMessageW(list, LB_SETCURSEL, 15, 0); }, 15 - shown + 1},
      {"the arrow down", [&] { vx::ui::PressKey(list, VK_DOWN); }, 16 - shown + 1},
      {"a row above", [&] { SendMessageW(list, LB_SETCURSEL, 3, 0); }, 3},
      {"the arrow up", [&] { vx::ui::PressKey(list, VK_UP); }, 2},
      {"no row", [&] { SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0); }, 2},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(top(), s.top) << s.what;
  }
  DestroyWindow(list);
}

// A list box shows whole rows: of the height it is given it keeps the
// whole rows, when created, resized or given a new row height; with
// LBS_NOINTEGRALHEIGHT it keeps the height as given.
TEST(ListRows, AListBoxShowsWholeRowsUnlessItsStyleSaysNot) {
  auto clientHeight = [](HWND list) {
    RECT r{};
    GetClientRect(list, &r);
    return static_cast<int>(r.bottom);
  };
  HWND list = Make(u"ListBox", WS_BORDER | WS_VSCROLL, 100, 60);
  HWND exact = Make(u"ListBox", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 100, 60);
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  ASSERT_NE(58 % row, 0) << "the test needs a height that is no whole number of rows";
  EXPECT_EQ(clientHeight(list), 58 / row * row);
  EXPECT_EQ(clientHeight(exact), 58);
  SetWindowPos(list, nullptr, 0, 0, 100, 3 * row + 2 + row / 2, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(clientHeight(list), 3 * row);
  // A row height that grows keeps whole rows of the height last given.
  SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(row + 4, 0));
  EXPECT_EQ(clientHeight(list), (3 * row + row / 2) / (row + 4) * (row + 4));
  // Too small for one row: the height stays as given.
  SetWindowPos(list, nullptr, 0, 0, 100, row / 2 + 2, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(clientHeight(list), row / 2);
  DestroyWindow(list);
  DestroyWindow(exact);
}

TEST(ListRows, ADroppedListIsAsTallAsItsItems) {
  struct Case {
    int items;
    bool scrolls;
  } cases[] = {{3, false}, {30, false}, {31, true}};
  for (const Case& c : cases) {
    HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 120, 200);
    Add(combo, CB_ADDSTRING, c.items);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_TRUE(IsWindowVisible(info.hwndList)) << c.items;
    RECT client{};
    GetClientRect(info.hwndList, &client);
    const int row = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(client.bottom, std::min(c.items, 30) * row) << c.items;
    EXPECT_EQ((GetWindowLongW(info.hwndList, GWL_STYLE) & WS_VSCROLL) != 0, c.scrolls) << c.items;
    DestroyWindow(combo);
  }
}

// Resizing a drop-down box gives the height of the box and its dropped list
// together: the box keeps its own height, the list takes the whole rows that
// fit below it and scrolls the rest, and a list with fewer items is no
// taller than they are.
TEST(ListRows, ResizingTheBoxGivesItsDroppedHeight) {
  struct Case {
    int items;
    int dropped;
    int rows;  // 0: as many as fit
    bool scrolls;
  } cases[] = {{52, 240, 0, true}, {3, 300, 3, false}, {1, 100, 1, false}};
  for (const Case& c : cases) {
    HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 120, 200);
    Add(combo, CB_ADDSTRING, c.items);
    RECT box{};
    GetWindowRect(combo, &box);
    ASSERT_TRUE(SetWindowPos(combo, nullptr, 0, 0, 150, c.dropped, SWP_NOMOVE | SWP_NOZORDER));
    RECT now{};
    GetWindowRect(combo, &now);
    EXPECT_EQ(now.bottom - now.top, box.bottom - box.top) << "the box keeps its height";
    EXPECT_EQ(now.right - now.left, 150);
    RECT drop{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    EXPECT_EQ(drop.bottom - drop.top, c.dropped) << c.items;
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_TRUE(IsWindowVisible(info.hwndList)) << c.items;
    RECT list{}, client{};
    GetWindowRect(info.hwndList, &list);
    GetClientRect(info.hwndList, &client);
    const int row = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    const int fit = (c.dropped - (now.bottom - now.top) - 2 * GetSystemMetrics(SM_CYBORDER)) / row;
    EXPECT_EQ(client.bottom, (c.rows ? c.rows : fit) * row) << c.items;
    EXPECT_LE(list.bottom, now.top + c.dropped) << c.items;
    EXPECT_EQ((GetWindowLongW(info.hwndList, GWL_STYLE) & WS_VSCROLL) != 0, c.scrolls) << c.items;
    // Moving the box alone keeps the dropped height.
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    MoveWindow(combo, 10, 10, 150, now.bottom - now.top, TRUE);
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    EXPECT_EQ(drop.bottom - drop.top, c.dropped) << c.items;
    DestroyWindow(combo);
  }
}

TEST(ListRows, ADisabledListMarksItsSelectionWithoutTheSelectionColour) {
  HWND list = Make(u"ListBox", WS_BORDER, 100, 60);
  Add(list, LB_ADDSTRING, 2);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  auto highlighted = [&] {
    vx::gdi::Image picture;
    EXPECT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(list), picture));
    const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    return std::count(picture.pixels.begin(), picture.pixels.end(), rgb);
  };
  SetFocus(list);
  EXPECT_GT(highlighted(), 0);
  EnableWindow(list, FALSE);
  EXPECT_EQ(highlighted(), 0);
  DestroyWindow(list);
}

}  // namespace
