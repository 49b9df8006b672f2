// Common controls: list view state changes, up-down with its buddy,
// trackbar, tooltips, image lists and subclass chains.
#include "../../user/tests/ui_fixture.h"
#include "customdraw.h"
#include "scrollbars.h"
#include "vx/gdi_surface.h"

using vx::test::DlgBuilder;
using vx::test::Hook;
using vx::test::Log;
using vx::test::UiTest;

namespace {

enum : WORD { kList = 30, kEdit, kSpin, kTrack, kTab };

class ControlsTest : public UiTest {
 protected:
  ControlsTest() {
    b_.Control(kList, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 5, 5, 150, 60)
        .Edit(kEdit, 0, 5, 70, 40, 12)
        .Control(kSpin, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 0, 0, 10, 12)
        .Control(kTrack, TRACKBAR_CLASSW, TBS_AUTOTICKS | WS_TABSTOP, 60, 70, 100, 20)
        .Control(kTab, WC_TABCONTROLW, WS_TABSTOP, 5, 95, 150, 20);
    dlg_ = Open(b_);
  }
  HWND Item(int id) { return GetDlgItem(dlg_, id); }
  DlgBuilder b_{WS_POPUP | WS_VISIBLE, 170, 120, u"Controls"};
  HWND dlg_ = nullptr;
};

std::string Changed(int item, UINT oldState, UINT newState) {
  return "changed " + std::to_string(item) + " " + std::to_string(oldState) + "->" + std::to_string(newState);
}

TEST_F(ControlsTest, ListViewSelectionNotifiesEachChangedRow) {
  HWND lv = Item(kList);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 60;
  for (const char16_t* t : {u"Name", u"Size", u"Note"}) {
    col.pszText = const_cast<LPWSTR>(t);
    SendMessageW(lv, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&col));
  }
  for (int i = 0; i < 3; ++i) {
    std::u16string name = u"Row" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = i;
    it.pszText = name.data();
    it.lParam = 100 + i;
    ASSERT_EQ(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)), i);
    it.iSubItem = 2;
    std::u16string note = u"n" + name;
    it.pszText = note.data();
    SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  std::vector<std::string> events;
  bool refuse = false;
  Hook() = [&](HWND, UINT m, WPARAM, LPARAM lp) -> INT_PTR {
    if (m != WM_NOTIFY) return FALSE;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(lp);
    if (nm->hdr.code == LVN_ITEMCHANGING && refuse) {
      SetWindowLongPtrW(dlg_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    if (nm->hdr.code == LVN_ITEMCHANGED) {
      events.push_back(Changed(nm->iItem, nm->uOldState, nm->uNewState));
      EXPECT_EQ(nm->lParam, 100 + nm->iItem);
    }
    return FALSE;
  };
  LVITEMW st{};
  st.stateMask = st.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
  SendMessageW(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st));
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  EXPECT_EQ(events, (std::vector<std::string>{Changed(0, 0, both), Changed(0, both, 0), Changed(2, 0, both)}));
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // Setting the state it already has changes nothing and says nothing.
  events.clear();
  SendMessageW(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st));
  EXPECT_TRUE(events.empty());
  // The parent may refuse a change.
  refuse = true;
  EXPECT_FALSE(vx::ui::ClickRow(lv, 1) && SendMessageW(lv, LVM_GETITEMSTATE, 1, LVIS_SELECTED));
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  refuse = false;
  events.clear();
  EXPECT_TRUE(vx::ui::ClickRow(lv, 1));
  EXPECT_EQ(events, (std::vector<std::string>{Changed(2, both, 0), Changed(1, 0, both)}));
  WCHAR buf[16];
  LVITEMW get{};
  get.iSubItem = 2;
  get.pszText = buf;
  get.cchTextMax = 4;  // shorter than the text: cut, still terminated
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&get)), 3);
  EXPECT_EQ(std::u16string(buf), u"nRo");
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 3);
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
}

// A report list view asks its parent before it paints, per row and per
// cell as the parent answers; a cell's colours are the parent's, a skipped
// cell stays empty.  ShowScrollBar switches the bar's style.
TEST_F(ControlsTest, ListViewCustomDrawAndScrollBars) {
  HWND lv = Item(kList);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 60;
  for (const char16_t* t : {u"Label", u"Value", u"More"}) {
    col.pszText = const_cast<LPWSTR>(t);
    SendMessageW(lv, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&col));
  }
  LVITEMW it{};
  it.mask = LVIF_TEXT;
  it.pszText = const_cast<LPWSTR>(u"Name");
  SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  it.pszText = const_cast<LPWSTR>(u"WWWWWWWW");
  for (int sub : {1, 2}) {
    it.iSubItem = sub;
    SendMessageW(lv, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&it));
  }
  std::vector<std::string> stages;
  const COLORREF red = RGB(255, 0, 0);
  Hook() = [&](HWND, UINT m, WPARAM, LPARAM lp) -> INT_PTR {
    if (m != WM_NOTIFY || reinterpret_cast<NMHDR*>(lp)->code != static_cast<UINT>(NM_CUSTOMDRAW)) return FALSE;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
    LRESULT answer = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT:
        stages.push_back("pre");
        answer = CDRF_NOTIFYITEMDRAW;
        break;
      case CDDS_ITEMPREPAINT:
        stages.push_back("item " + std::to_string(cd->nmcd.dwItemSpec));
        answer = CDRF_NOTIFYSUBITEMDRAW;
        break;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        stages.push_back("cell " + std::to_string(cd->iSubItem));
        if (cd->iSubItem == 0) cd->clrTextBk = red;
        if (cd->iSubItem == 2) answer = CDRF_SKIPDEFAULT;
        break;
    }
    SetWindowLongPtrW(dlg_, DWLP_MSGRESULT, answer);
    return TRUE;
  };
  HBITMAP picture = vx::ui::PaintWindow(lv);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(stages, (std::vector<std::string>{"pre", "item 0", "cell 0", "cell 1", "cell 2"}));
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  // The picture is the dialog's: list view points move by the list's place.
  POINT origin{0, 0};
  ClientToScreen(lv, &origin);
  RECT frame{};
  GetWindowRect(dlg_, &frame);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  auto pixel = [&](int x, int y) { return GetPixel(dc, origin.x - frame.left + x, origin.y - frame.top + y); };
  auto darkIn = [&](int left, int right) {
    int n = 0;
    for (int x = left; x < right; ++x)
      for (int y = row.top; y < row.bottom; ++y) n += pixel(x, y) == RGB(0, 0, 0);
    return n;
  };
  EXPECT_EQ(pixel(58, row.top + 1), red);       // the label cell's own background
  EXPECT_NE(pixel(60 + 58, row.top + 1), red);  // the next cell's default one
  EXPECT_GT(darkIn(61, 119), 0);                // the next cell's text
  EXPECT_EQ(darkIn(121, 179), 0);               // the skipped cell draws no text
  SelectObject(dc, old);
  DeleteDC(dc);
  Hook() = nullptr;

  EXPECT_TRUE(ShowScrollBar(lv, SB_HORZ, TRUE));
  EXPECT_TRUE(GetWindowLongW(lv, GWL_STYLE) & WS_HSCROLL);
  EXPECT_TRUE(ShowScrollBar(lv, SB_BOTH, FALSE));
  EXPECT_FALSE(GetWindowLongW(lv, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
  EXPECT_FALSE(ShowScrollBar(lv, SB_CTL, TRUE));
}

// A report list whose columns are wider than it is shows a horizontal
// scroll bar and scrolls sideways, the header, the rows' rectangles and
// their cells with it, never past its last column; narrowed again, the bar
// goes and the list shows its first column at the left edge.
TEST_F(ControlsTest, ListViewScrollsSidewaysWhileItsColumnsAreWider) {
  HWND lv = Item(kList);
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  RECT client{};
  GetClientRect(lv, &client);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = client.right / 2;
  for (const char16_t* t : {u"Tray", u"Size"}) {
    col.pszText = const_cast<LPWSTR>(t);
    SendMessageW(lv, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&col));
  }
  LVITEMW it{};
  it.mask = LVIF_TEXT;
  it.pszText = const_cast<LPWSTR>(u"Tray 1");
  SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  auto bar = [&] { return (GetWindowLongW(lv, GWL_STYLE) & WS_HSCROLL) != 0; };
  auto rowLeft = [&] {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r.left;
  };
  auto headerLeft = [&] {
    RECT r{};
    GetWindowRect(header, &r);
    MapWindowPoints(nullptr, lv, reinterpret_cast<POINT*>(&r), 2);
    return r.left;
  };
  EXPECT_FALSE(bar());
  EXPECT_EQ(SendMessageW(lv, LVM_SCROLL, 40, 0), TRUE);
  EXPECT_EQ(rowLeft(), 0);  // nothing to scroll

  // A third column passes the right edge.
  col.pszText = const_cast<LPWSTR>(u"Weight");
  col.cx = 100;
  SendMessageW(lv, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&col));
  ASSERT_TRUE(bar());
  GetClientRect(lv, &client);
  const int columns = 2 * (client.right / 2) + 100;
  SendMessageW(lv, LVM_SCROLL, 40, 0);
  EXPECT_EQ(rowLeft(), -40);
  EXPECT_EQ(headerLeft(), -40);
  RECT cell{};
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  SendMessageW(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(cell.left, client.right / 2 - 40);
  SendMessageW(lv, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
  EXPECT_EQ(rowLeft(), client.right - columns);  // the last column ends at the right edge
  SendMessageW(lv, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
  EXPECT_EQ(rowLeft(), 0);
  SendMessageW(lv, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 25), 0);
  EXPECT_EQ(rowLeft(), -25);

  // Narrowed until all fit: no bar, no scroll.
  SendMessageW(lv, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(20, 0));
  EXPECT_TRUE(bar());
  SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(20, 0));
  EXPECT_FALSE(bar());
  EXPECT_EQ(rowLeft(), 0);
  EXPECT_EQ(headerLeft(), 0);
}

// A column sized to its contents leaves the first column's text the room
// its row's indent and small image take before it.
TEST_F(UiTest, ListViewAutosizeCountsTheFirstColumnsImageAndIndent) {
  DlgBuilder b{WS_POPUP | WS_VISIBLE, 200, 80, u"Columns"};
  b.Control(1, WC_LISTVIEWW, LVS_REPORT, 5, 5, 190, 70);
  HWND lv = GetDlgItem(Open(b), 1);
  ASSERT_NE(lv, nullptr);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<LPWSTR>(u"");
  SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
  item.pszText = const_cast<LPWSTR>(u"Original Document Size");
  item.iImage = 0;
  item.iIndent = 1;
  SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
  const int bare = static_cast<int>(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0));
  HIMAGELIST images = ImageList_Create(15, 15, ILC_MASK, 1, 0);
  SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
  EXPECT_EQ(static_cast<int>(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0)), bare + 15 + 15 + 2);
  SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  ImageList_Destroy(images);
}

// A column made as wide as LVM_GETSTRINGWIDTHW measures its title plus the
// header's margins shows the whole title: the header draws in the list's
// font, the dialog's as well as one set later, at the width measured.
TEST_F(UiTest, ListViewHeaderDrawsItsTitlesInTheListsFont) {
  DlgBuilder b{WS_POPUP | WS_VISIBLE, 200, 80, u"Columns"};
  b.PointSize(14).Control(1, WC_LISTVIEWW, LVS_REPORT, 5, 5, 190, 70);
  HWND lv = GetDlgItem(Open(b), 1);
  ASSERT_NE(lv, nullptr);
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  const int margin = static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
  const std::u16string title = u"Profile Name";
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<LPWSTR>(title.c_str());
  SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  // The first and last pixel columns the title inks in the header.
  auto inked = [&] {
    vx::gdi::Image picture;
    EXPECT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(lv), picture));
    RECT frame{}, at{};
    GetWindowRect(GetAncestor(lv, GA_ROOT), &frame);
    GetWindowRect(header, &at);
    const int width = static_cast<int>(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t back = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    std::pair<int, int> ink{-1, -1};
    for (int x = 2; x < width - 2; ++x)
      for (int y = 2; y < at.bottom - at.top - 2; ++y) {
        const size_t px = static_cast<size_t>(at.top - frame.top + y) * picture.width + (at.left - frame.left + x);
        if (px >= picture.pixels.size() || (picture.pixels[px] & 0xFFFFFF) == back) continue;
        if (ink.first < 0) ink.first = x;
        ink.second = x;
      }
    return ink;
  };
  HFONT small = CreateFontW(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  for (HFONT font : {HFONT(nullptr), small}) {
    SCOPED_TRACE(font ? "a font set later" : "the dialog's font");
    if (font) SendMessageW(lv, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageW(header, WM_GETFONT, 0, 0), SendMessageW(lv, WM_GETFONT, 0, 0));
    const int measured = static_cast<int>(SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())));
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, measured + 2 * margin);
    const auto ink = inked();
    ASSERT_GE(ink.first, 0) << "no title drawn";
    // Side bearings aside, the title's ink spans its measured width.
    EXPECT_GE(ink.second - ink.first + 1, measured - 3) << "measured " << measured;
    EXPECT_LE(ink.second - ink.first + 1, measured) << "measured " << measured;
  }
  DestroyWindow(GetParent(lv));
  DeleteObject(small);
}

// The list lays its background at the erase step: a subclass that lays
// its own there keeps it under the rows, also on a later repaint; without
// one the list's own background colour is laid.
LRESULT CALLBACK StripedBackground(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR colour) {
  if (m != WM_ERASEBKGND) return DefSubclassProc(h, m, wp, lp);
  RECT r{};
  GetClientRect(h, &r);
  r.right /= 2;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
  FillRect(reinterpret_cast<HDC>(wp), &r, brush);
  DeleteObject(brush);
  r.left = r.right;
  r.right *= 2;
  FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_WINDOW));
  return 1;
}

TEST_F(ControlsTest, ListViewBackgroundComesFromTheEraseStep) {
  HWND lv = Item(kList);
  LVITEMW it{};
  it.mask = LVIF_TEXT;
  it.pszText = const_cast<LPWSTR>(u"Row");
  SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  RECT client{};
  GetClientRect(lv, &client);
  // A point of the left half below the row.
  const POINT probe{4, client.bottom - 3};
  // The probe's colour in the dialog's picture: painted afresh, or as the
  // last paint left it.
  auto at = [&](const vx::gdi::Image& picture) {
    POINT origin{0, 0};
    ClientToScreen(lv, &origin);
    RECT frame{};
    GetWindowRect(dlg_, &frame);
    const uint32_t p = picture.pixels.at(static_cast<size_t>(origin.y - frame.top + probe.y) * picture.width +
                                         static_cast<size_t>(origin.x - frame.left + probe.x));
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  auto shown = [&] {
    vx::gdi::Image picture;
    EXPECT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(lv), picture));
    return at(picture);
  };
  auto left = [&] {
    vx::gdi::Image picture;
    HDC dc = GetDC(dlg_);
    EXPECT_TRUE(vx::gdi::SnapshotDC(dc, picture));
    ReleaseDC(dlg_, dc);
    return at(picture);
  };
  const COLORREF green = RGB(0, 160, 0), blue = RGB(0, 0, 200);
  EXPECT_EQ(shown(), GetSysColor(COLOR_WINDOW));
  SendMessageW(lv, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(blue));
  EXPECT_EQ(shown(), blue) << "the list's own colour";
  ASSERT_TRUE(SetWindowSubclass(lv, StripedBackground, 1, green));
  EXPECT_EQ(shown(), green) << "the subclass's background";
  // A repaint without the erase step keeps it too.
  SendMessageW(lv, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(RGB(200, 0, 0)));
  InvalidateRect(lv, nullptr, FALSE);
  UpdateWindow(lv);
  EXPECT_EQ(left(), green);
  ASSERT_TRUE(RemoveWindowSubclass(lv, StripedBackground, 1));
  EXPECT_EQ(shown(), RGB(200, 0, 0));
}

TEST_F(ControlsTest, UpDownKeepsItsBuddyInStep) {
  HWND spin = Item(kSpin), edit = Item(kEdit);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), edit);  // automatic buddy
  // The default range runs from 100 down to 0.
  EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  SendMessageW(spin, UDM_SETRANGE32, 0, 5000);
  SendMessageW(spin, UDM_SETPOS32, 0, 1234);
  WCHAR buf[32];
  GetWindowTextW(edit, buf, 32);
  EXPECT_EQ(std::u16string(buf), u"1,234");
  SendMessageW(spin, UDM_SETPOS32, 0, 99999);  // clamped
  BOOL err = TRUE;
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err)), 5000);
  EXPECT_FALSE(err);
  // What the user typed is read back; text out of range is an error.
  SetWindowTextW(edit, u"17");
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err)), 17);
  SetWindowTextW(edit, u"abc");
  SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err));
  EXPECT_TRUE(err);
  SetWindowTextW(edit, u"4999");
  // The parent sees each step, may change its size or refuse it.
  int call = 0;
  Hook() = [&](HWND, UINT m, WPARAM, LPARAM lp) -> INT_PTR {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == UDN_DELTAPOS) {
      auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
      ++call;
      if (call == 1) nm->iDelta = 10;
      SetWindowLongPtrW(dlg_, DWLP_MSGRESULT, call == 2);
      return TRUE;
    }
    return FALSE;
  };
  vx::ui::Spin(spin, 3);
  EXPECT_EQ(call, 3);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 5000);  // 4999 + 10 clamps, refused, +1 clamps
  // Hexadecimal base and UDS_NOTHOUSANDS change the buddy's form.
  SendMessageW(spin, UDM_SETBASE, 16, 0);
  SendMessageW(spin, UDM_SETPOS32, 0, 255);
  GetWindowTextW(edit, buf, 32);
  EXPECT_EQ(std::u16string(buf), u"0x00FF");
}

TEST_F(ControlsTest, TrackbarAndTabTellTheirParentOnlyOfUserMoves) {
  HWND tb = Item(kTrack), tab = Item(kTab);
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  Log().clear();
  SendMessageW(tb, TBM_SETPOS, TRUE, 20);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 10);
  EXPECT_TRUE(Log().empty());
  vx::ui::Slide(tb, 4);
  EXPECT_EQ(Log(), (std::vector<std::string>{"hscroll 5 4", "hscroll 4 4", "hscroll 8 4"}));

  TCITEMW it{};
  it.mask = TCIF_TEXT;
  for (const char16_t* t : {u"Basic", u"Layout"}) {
    it.pszText = const_cast<LPWSTR>(t);
    SendMessageW(tab, TCM_INSERTITEMW, 5, reinterpret_cast<LPARAM>(&it));
  }
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  Log().clear();
  SendMessageW(tab, TCM_SETCURSEL, 1, 0);
  EXPECT_TRUE(Log().empty());
  vx::ui::ClickTab(tab, 0);
  const std::string id = std::to_string(kTab);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ntf " + id + " " + std::to_string(static_cast<int>(TCN_SELCHANGING)),
                                             "ntf " + id + " " + std::to_string(static_cast<int>(TCN_SELCHANGE))}));
  WCHAR buf[8];
  it.pszText = buf;
  it.cchTextMax = 8;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(std::u16string(buf), u"Layout");
  RECT r0, r1;
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_EQ(r1.left, r0.right);
}

// A vertical trackbar runs its channel down the control, the minimum at the
// top, with the thumb across it; the channel is drawn.
TEST_F(ControlsTest, VerticalTrackbarRunsDownItsHeight) {
  ShowWindow(Item(kList), SW_HIDE);  // the place where the trackbar goes
  HWND tb = Keep(CreateWindowExW(0, TRACKBAR_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_NOTICKS, 10, 5,
                                 20, 100, dlg_, nullptr, nullptr, nullptr));
  ASSERT_NE(tb, nullptr);
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  RECT channel{}, top{}, bottom{};
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_GT(channel.bottom - channel.top, 3 * (channel.right - channel.left));
  EXPECT_GT(channel.bottom - channel.top, 60);
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&top));
  SendMessageW(tb, TBM_SETPOS, TRUE, 10);
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&bottom));
  EXPECT_GT(top.right - top.left, top.bottom - top.top);  // the thumb lies across
  EXPECT_LT(top.bottom, bottom.top);
  EXPECT_EQ(top.left, bottom.left);
  // The sunken channel shows in the picture all the way between the ends.
  vx::gdi::Image picture;
  HBITMAP shot = vx::ui::PaintWindow(dlg_);
  ASSERT_TRUE(shot && vx::gdi::Snapshot(shot, picture));
  POINT at{channel.left, 0};
  MapWindowPoints(tb, dlg_, &at, 1);
  const uint32_t face = picture.pixels[size_t(at.y + 2) * size_t(picture.width) + size_t(at.x + 15)] & 0xFFFFFF;
  int drawn = 0;
  for (int y = channel.top + 2; y < bottom.top; ++y) {
    POINT p{channel.left, y};
    MapWindowPoints(tb, dlg_, &p, 1);
    bool edge = false;
    for (int x = p.x; x < p.x + (channel.right - channel.left); ++x)
      edge |= (picture.pixels[size_t(p.y) * size_t(picture.width) + size_t(x)] & 0xFFFFFF) != face;
    drawn += edge;
  }
  EXPECT_GE(drawn, bottom.top - channel.top - 2 - 1);
}

// A tab control of one row whose tabs are wider than it shows scroll
// arrows at the end of the row; they move the tabs, a chosen tab is scrolled
// into view, and the arrows go when the tabs fit again.
TEST_F(ControlsTest, TabsWiderThanTheControlScrollWithArrows) {
  HWND tab = Item(kTab);
  auto arrows = [&] { return FindWindowExW(tab, nullptr, UPDOWN_CLASSW, nullptr); };
  TCITEMW it{};
  it.mask = TCIF_TEXT;
  it.pszText = const_cast<LPWSTR>(u"Basic");
  SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(arrows(), nullptr);
  for (const char16_t* t : {u"Layout and Finishing", u"Stamp and Composition", u"Quality of Colour", u"Others"}) {
    it.pszText = const_cast<LPWSTR>(t);
    SendMessageW(tab, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&it));
  }
  HWND updown = arrows();
  ASSERT_NE(updown, nullptr);
  EXPECT_TRUE(IsWindowVisible(updown));
  RECT client, a;
  GetClientRect(tab, &client);
  GetWindowRect(updown, &a);
  MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&a), 2);
  EXPECT_EQ(a.right, client.right);
  RECT first;
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  EXPECT_LT(a.top, first.bottom);  // on the row of tabs
  // The right arrow brings the next tabs to the start of the row.
  ASSERT_TRUE(vx::ui::Spin(updown, 2));
  RECT third;
  SendMessageW(tab, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
  EXPECT_EQ(third.left, first.left);
  // Choosing the last tab shows it whole, left of the arrows.
  ASSERT_TRUE(vx::ui::Spin(updown, -2));
  SendMessageW(tab, TCM_SETCURSEL, 4, 0);
  RECT last;
  SendMessageW(tab, TCM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&last));
  EXPECT_LE(last.right, a.left);
  EXPECT_GE(last.left, 0);
  // Once the tabs fit, the arrows go and the row starts with the first tab.
  while (SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) > 2) SendMessageW(tab, TCM_DELETEITEM, 1, 0);
  EXPECT_EQ(arrows(), nullptr);
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  EXPECT_EQ(first.left, 2);
}

TEST_F(ControlsTest, TooltipsKeepTheirTools) {
  HWND tip = Keep(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  0, 0, 0, 0, dlg_, nullptr, nullptr, nullptr));
  ASSERT_NE(tip, nullptr);
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = dlg_;
  ti.uId = reinterpret_cast<UINT_PTR>(Item(kEdit));
  ti.lpszText = const_cast<LPWSTR>(u"Number of copies");
  EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  TOOLINFOW track = ti;
  track.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  track.uId = 7;
  track.lpszText = const_cast<LPWSTR>(u"Hint");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&track));
  EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 1024), -1);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELONG(0, 0));
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELONG(30000, 0));
  track.lpszText = const_cast<LPWSTR>(u"Hint, changed");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&track));
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(40, 50));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&track));
  vx::ui::TooltipState st;
  ASSERT_TRUE(vx::ui::TooltipInfo(tip, &st));
  EXPECT_TRUE(st.tracking);
  EXPECT_EQ(st.trackPos.x, 40);
  EXPECT_EQ(st.trackPos.y, 50);
  EXPECT_EQ(st.maxWidth, 1024);
  EXPECT_EQ(st.initial, 0);
  EXPECT_EQ(st.autoPop, 30000);
  ASSERT_EQ(st.tools.size(), 2u);
  EXPECT_EQ(st.tools[0].text, u"Number of copies");
  EXPECT_EQ(st.tools[0].flags, static_cast<UINT>(TTF_IDISHWND | TTF_SUBCLASS));
  EXPECT_EQ(st.tools[1].text, u"Hint, changed");
  EXPECT_TRUE(IsWindowVisible(tip));
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 40);
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&track));
  EXPECT_FALSE(IsWindowVisible(tip));
  // A record too small to hold a tool is refused.
  TOOLINFOW small = ti;
  small.cbSize = 8;
  EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&small)));
}

// A tip whose text holds line breaks, or runs past the width the tooltip is
// held to, shows every line: the window is as tall as its lines and each is
// inked inside the frame. Without a maximum width the tip is one line.
TEST_F(ControlsTest, TooltipsShowEveryLineOfTheirTip) {
  HWND tip = Keep(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  0, 0, 0, 0, dlg_, nullptr, nullptr, nullptr));
  ASSERT_NE(tip, nullptr);
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = dlg_;
  ti.uId = 1;
  ti.lpszText = const_cast<LPWSTR>(u"Hint");
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(40, 50));
  // The tip's font, measured as the test's texts need it.
  HDC measure = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(measure, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(measure, &tm);
  auto widthOf = [&](std::u16string_view text) {
    SIZE size{};
    GetTextExtentPoint32W(measure, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  const int twoWords = widthOf(u"spool spool");

  struct Shown {
    SIZE size;
    int bands;       // runs of inked rows inside the frame
    bool atTheEdge;  // ink in the row or column just inside the frame
  };
  auto show = [&](const std::u16string& text, int maxWidth) {
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    ti.lpszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    RECT r{};
    GetWindowRect(tip, &r);
    Shown out{{r.right - r.left, r.bottom - r.top}, 0, false};
    vx::gdi::Image picture;
    EXPECT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(tip), picture));
    const COLORREF bk = GetSysColor(COLOR_INFOBK);
    const uint32_t back = (GetRValue(bk) << 16) | (GetGValue(bk) << 8) | GetBValue(bk);
    bool before = false;
    for (int y = 1; y < out.size.cy - 1; ++y) {
      bool inked = false;
      for (int x = 1; x < out.size.cx - 1; ++x) {
        const size_t px = static_cast<size_t>(y) * picture.width + static_cast<size_t>(x);
        if (px >= picture.pixels.size() || (picture.pixels[px] & 0xFFFFFF) == back) continue;
        inked = true;
        if (x == out.size.cx - 2 || y == out.size.cy - 2) out.atTheEdge = true;
      }
      if (inked && !before) ++out.bands;
      before = inked;
    }
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    return out;
  };
  const Shown one = show(u"Hint", -1);
  EXPECT_EQ(one.bands, 1);
  EXPECT_FALSE(one.atTheEdge);

  struct Case {
    const char* what;
    int maxWidth;
    std::u16string text;
    int lines, bands;
    std::u16string widest;  // the widest line as shown
  } cases[] = {
      {"line breaks", 1024, u"Not with EMF spooling:\r\nthe connection\nspools by itself.", 3, 3,
       u"Not with EMF spooling:"},
      {"a blank line", 1024, u"Why:\r\n\r\nNot with EMF spooling.", 3, 2, u"Not with EMF spooling."},
      {"wrapped at the maximum width", twoWords, u"spool spool spool spool spool spool", 3, 3, u"spool spool"},
      {"a word wider than the maximum", 10, u"Spooling", 1, 1, u"Spooling"},
      {"no maximum width: one line", -1, u"Not with EMF spooling.\r\nc155", 1, 1, u"Not with EMF spooling.c155"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Shown s = show(c.text, c.maxWidth);
    EXPECT_EQ(s.size.cy, one.size.cy + (c.lines - 1) * tm.tmHeight);
    EXPECT_EQ(s.bands, c.bands);
    EXPECT_FALSE(s.atTheEdge);
    EXPECT_EQ(s.size.cx, one.size.cx - widthOf(u"Hint") + widthOf(c.widest));
  }
  SelectObject(measure, oldFont);
  DeleteDC(measure);
}

// A tab with an image of the control's image list shows the image before
// its text, and the tab is wider by the image and a gap.
TEST_F(ControlsTest, TabShowsItsImageBeforeItsText) {
  HWND tab = Item(kTab);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP blue = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(mem, blue);
  RECT all{0, 0, 16, 16};
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(mem, &all, brush);
  SelectObject(mem, old);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 1, 0);
  ASSERT_EQ(ImageList_Add(il, blue, nullptr), 0);
  SendMessageW(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
  TCITEMW it{};
  it.pszText = const_cast<LPWSTR>(u"Tab");
  it.mask = TCIF_TEXT;
  SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  it.mask = TCIF_TEXT | TCIF_IMAGE;
  it.iImage = 0;
  SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&it));
  RECT plain{}, imaged{};
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&plain));
  SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&imaged));
  EXPECT_EQ(imaged.right - imaged.left, plain.right - plain.left + 16 + 3);
  auto bluePixels = [&] {
    vx::gdi::Image picture;
    HBITMAP shot = vx::ui::PaintWindow(dlg_);  // the window's own surface
    EXPECT_TRUE(shot && vx::gdi::Snapshot(shot, picture));
    int n = 0;
    for (uint32_t p : picture.pixels) n += (p & 0xFFFFFF) == 0x0000FF || (p & 0xFFFFFF) == 0xFF0000;
    return n;
  };
  EXPECT_EQ(bluePixels(), 16 * 16);
  // Without the image list the tab draws its text alone.
  SendMessageW(tab, TCM_SETIMAGELIST, 0, 0);
  EXPECT_EQ(bluePixels(), 0);
  ImageList_Destroy(il);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(brush)}) DeleteObject(o);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(UiTest, ImageListDrawsThroughItsMask) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Two 4x4 images side by side: red and blue; the mask leaves each image's
  // left half transparent.
  HBITMAP strip = CreateCompatibleBitmap(screen, 8, 4);
  HBITMAP mask = CreateBitmap(8, 4, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, strip);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(mem, x, y, x < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  SelectObject(mem, mask);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(mem, x, y, (x % 4) < 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
  SelectObject(mem, old);
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 0);
  ASSERT_EQ(ImageList_Add(il, strip, mask), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  HBITMAP target = CreateCompatibleBitmap(screen, 4, 4);
  SelectObject(mem, target);
  RECT all{0, 0, 4, 4};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(mem, &all, green);
  ASSERT_TRUE(ImageList_Draw(il, 1, mem, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(mem, 3, 3), RGB(0, 0, 255));
  ASSERT_TRUE(ImageList_Draw(il, 0, mem, 0, 0, ILD_NORMAL | ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(mem, 2, 1), RGB(255, 0, 0));
  EXPECT_FALSE(ImageList_Draw(il, 2, mem, 0, 0, ILD_NORMAL));
  SelectObject(mem, old);
  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(strip), static_cast<HGDIOBJ>(mask), static_cast<HGDIOBJ>(target),
                    static_cast<HGDIOBJ>(green)})
    DeleteObject(o);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

std::vector<std::string>* g_chain;

LRESULT CALLBACK Outer(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  if (m == WM_SETTEXT) g_chain->push_back("outer " + std::to_string(id) + " " + std::to_string(ref));
  return DefSubclassProc(h, m, wp, lp);
}

LRESULT CALLBACK Inner(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (m == WM_SETTEXT) {
    g_chain->push_back("inner");
    // A subclass may send to its own window while it handles a message.
    if (!GetPropW(h, u"nested")) {
      SetPropW(h, u"nested", reinterpret_cast<HANDLE>(1));
      SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"nested"));
    }
  }
  return DefSubclassProc(h, m, wp, lp);
}

TEST_F(ControlsTest, SubclassChainsRunNewestFirstAndUnwind) {
  std::vector<std::string> chain;
  g_chain = &chain;
  HWND edit = Item(kEdit);
  auto original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  ASSERT_TRUE(SetWindowSubclass(edit, Inner, 1, 0));
  ASSERT_TRUE(SetWindowSubclass(edit, Outer, 2, 55));
  SetWindowTextW(edit, u"top");
  EXPECT_EQ(chain, (std::vector<std::string>{"outer 2 55", "inner", "outer 2 55", "inner"}));
  WCHAR buf[16];
  GetWindowTextW(edit, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"top");  // the outer call finished last
  DWORD_PTR ref = 0;
  EXPECT_TRUE(GetWindowSubclass(edit, Outer, 2, &ref));
  EXPECT_EQ(ref, 55u);
  EXPECT_TRUE(RemoveWindowSubclass(edit, Outer, 2));
  EXPECT_TRUE(RemoveWindowSubclass(edit, Inner, 1));
  EXPECT_FALSE(RemoveWindowSubclass(edit, Inner, 1));
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
  chain.clear();
  SetWindowTextW(edit, u"plain");
  EXPECT_TRUE(chain.empty());
}

}  // namespace
