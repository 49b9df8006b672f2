// Combo boxes of pages and popups: the old item back after a cancelled
// drop-down, the constraint explanation beside a conflicting item, the fit
// rule of the finishing combos, and state kept per dialog.
#include <gtest/gtest.h>

#include <string>

#include "combo_tips/combo_tips.h"
#include "commctrl.h"
#include "item_tips/item_tips.h"
#include "page_framework/clip_test.h"
#include "page_hooks/tests/page_fixture.h"

namespace {

// Each message reaches the hook twice before the default handling, so the tests on this dialog
// class also check that a second run changes nothing.
LRESULT CALLBACK HookedProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  PageHook_Combo(w, m, wp, lp);
  PageHook_Combo(w, m, wp, lp);  // pages run the hook twice
  return DefWindowProcW(w, m, wp, lp);
}

class ComboTips : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = HookedProc;
    wc.lpszClassName = u"VxComboTestDialog";
    // Reserves the extra window bytes that DWLP_USER addresses. This is a plain window class, so
    // without them the finish tray test could not store the page context there.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    RegisterClassW(&wc);
    dialog = Dialog(sheet);
    combo = Combo(dialog, 1179, {u"Tray A", u"Tray B", u"Tray C"});
    button = CreateWindowExW(0, u"Button", u"Other", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 300, 10, 80, 24, dialog,
                             reinterpret_cast<HMENU>(1032), nullptr, nullptr);
    // Windows made with CreateWindowExW get no WM_INITDIALOG by themselves. It is sent by hand,
    // and after the children exist, so that the hook meets a filled dialog as a real page would
    // give it.
    SendMessageW(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&context));
    // The texts are keyed by control and item data, not by dialog, so one left by another test
    // could show up on this test's combo 1179. TearDown clears them again for the same reason.
    ItemTip_ClearCache();
  }
  void TearDown() override {
    ItemTip_ClearCache();
    PageTest::TearDown();
  }
  HWND Dialog(HWND owner) {
    return CreateWindowExW(0, u"VxComboTestDialog", u"", WS_POPUP | WS_VISIBLE, 20, 20, 500, 300, owner, nullptr,
                           nullptr, nullptr);
  }
  // Item data counts up in tens, so items 0, 1 and 2 carry 10, 20 and 30. The tip tests use these
  // values as keys, and item 0 starts out selected.
  static HWND Combo(HWND parent, int id, std::initializer_list<const char16_t *> items) {
    HWND c = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 150,
                             200, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    int data = 10;
    for (const char16_t *t : items) {
      const LRESULT i = SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      SendMessageW(c, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
      data += 10;
    }
    SendMessageW(c, CB_SETCURSEL, 0, 0);
    return c;
  }
  static int Sel(HWND c) { return static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0)); }
  // The list drops and the mouse moves onto item `index`.
  static void DropAndHover(HWND c, int index) {
    // The drop must come first: it notifies the parent, and the hook then notes the old selection.
    // Moving the selection before the drop would make the hovered item count as the old one.
    // CB_SETCURSEL sends no selection notice, so the move does not look like a choice.
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  HWND dialog = nullptr, combo = nullptr, button = nullptr;
};

TEST_F(ComboTips, EscapeAndAClickElsewhereBringTheOldItemBack) {
  EXPECT_TRUE(SendMessageW(combo, CB_GETEXTENDEDUI, 0, 0));
  // Escape: the list announces the cancel, then closes.
  DropAndHover(combo, 2);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1179, CBN_SELENDCANCEL), reinterpret_cast<LPARAM>(combo));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  vx::ui::PumpMessages();
  EXPECT_EQ(Sel(combo), 0);

  // A click on a button while the list is dropped: no cancel comes.
  DropAndHover(combo, 1);
  ASSERT_TRUE(vx::ui::Click(button));
  EXPECT_EQ(Sel(combo), 0);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));

  // A real choice stays.
  ASSERT_TRUE(vx::ui::Pick(combo, 2));
  // The click after a completed choice checks that the earlier drop leaves nothing behind that
  // would put item 0 back.
  ASSERT_TRUE(vx::ui::Click(button));
  vx::ui::PumpMessages();
  EXPECT_EQ(Sel(combo), 2);
}

TEST_F(ComboTips, HoveringAMarkedItemShowsItsTipBesideTheList) {
  WCHAR *text = ItemTip_AddText(1179, 20, 64);  // item 1 carries data 20
  ASSERT_NE(text, nullptr);
  // The count of 35 is 34 characters plus the closing zero. The text holds a backslash and the
  // letter n as two characters, and the tooltip is expected to show a space and a line feed in
  // their place.
  std::char_traits<char16_t>::copy(text, u"Not with stapling.\\nChoose Tray A.", 35);
  DropAndHover(combo, 1);
  vx::ui::AdvanceClock(100);
  const ComboDropState *state = Combo_GetDropState(dialog);
  ASSERT_NE(state, nullptr);
  ASSERT_NE(state->tooltip, nullptr);
  vx::ui::TooltipState tip;
  ASSERT_TRUE(vx::ui::TooltipInfo(state->tooltip, &tip));
  EXPECT_TRUE(tip.tracking);
  ASSERT_EQ(tip.tools.size(), 1u);
  EXPECT_EQ(tip.tools[0].text, u"Not with stapling. \nChoose Tray A.");
  // List windows are top-level and stay in existence while closed, so the search goes on past
  // hidden ones until it meets the list that is down.
  HWND list = FindWindowExW(nullptr, nullptr, u"ComboLBox", nullptr);
  while (list && !IsWindowVisible(list)) list = FindWindowExW(nullptr, list, u"ComboLBox", nullptr);
  ASSERT_NE(list, nullptr);
  RECT lr{};
  GetWindowRect(list, &lr);
  const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(tip.trackPos.x, lr.right);
  // The tip sits at the right edge of the list, level with the hovered item: item 1 lies one item
  // height below the top.
  EXPECT_EQ(tip.trackPos.y, lr.top + height);
  // An item without a text: no tip.
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  vx::ui::AdvanceClock(100);
  EXPECT_EQ(Combo_GetDropState(dialog)->tooltip, nullptr);
  // Closing the list stops the timer.
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(Combo_GetDropState(dialog)->timer, 0u);
}

TEST_F(ComboTips, TheFinishTrayListShowsTextsThatDoNotFit) {
  HWND list = FindWindowExW(nullptr, nullptr, u"ComboLBox", nullptr);
  // The list is closed at this point, so visibility cannot identify it. It is matched by the combo
  // handle kept in its user data.
  while (list && GetWindowLongPtrW(list, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(combo))
    list = FindWindowExW(nullptr, list, u"ComboLBox", nullptr);
  ASSERT_NE(list, nullptr);
  RECT lr{};
  DropAndHover(combo, 0);  // the list has its size while it is down
  GetWindowRect(list, &lr);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  const int width = lr.right - lr.left;
  ASSERT_GT(width, 100);
  // A list with a scroll bar: margin 23 and the finish tray's extra 20.
  const int usable = ClipTest_UsableWidth(width, 23, 20);
  // Adds one W at a time until the text is wider than the limit, then takes the last one off,
  // which leaves the longest run that still fits. The combo's own font is selected because widths
  // in another font would not match the list.
  auto textOf = [&](int pixels) {
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    std::u16string t;
    SIZE s{};
    do {
      t += u'W';
      GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
    } while (s.cx <= pixels);
    t.pop_back();
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return t;
  };
  // One more W would already be too wide, so two more keep the second text clearly over the limit.
  const std::u16string fits = textOf(usable), wide = fits + u"WW";
  EXPECT_EQ(Page_ComboTextFits(combo, list, fits.c_str()), 1);
  EXPECT_EQ(Page_ComboTextFits(combo, list, wide.c_str()), 0);
  // Other combos never get this tooltip.
  HWND other = Combo(dialog, 1013, {u"x"});
  EXPECT_EQ(Page_ComboTextFits(other, list, wide.c_str()), 1);

  // Subclassed, the combo shows the wide text while its list is drawn, and
  // gets its procedure back when the table goes.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));  // as a page keeps it
  const LONG_PTR original = GetWindowLongPtrW(combo, GWLP_WNDPROC);
  // The table has to exist before a control can be entered in it. It has room for two entries, so
  // the refusal of control 4242 below is not caused by a full table.
  ASSERT_EQ(ComboTip_CreateTable(&context, dialog, 2), 1);
  ASSERT_EQ(ComboTip_Subclass(&context, dialog, 1179), 1);
  EXPECT_EQ(ComboTip_Subclass(&context, dialog, 4242), 0);  // no such control
  EXPECT_NE(GetWindowLongPtrW(combo, GWLP_WNDPROC), original);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // SetUp added three items, so the wide text just appended is item 3.
  DropAndHover(combo, 3);
  HWND tooltip = Work().services.comboTips.hTooltip;
  ASSERT_NE(tooltip, nullptr);
  // A list sends this message to its combo when it is about to be drawn. Sending it by hand runs
  // the tracking without waiting for a real paint.
  SendMessageW(combo, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list));
  vx::ui::TooltipState tip;
  ASSERT_TRUE(vx::ui::TooltipInfo(tooltip, &tip));
  EXPECT_TRUE(tip.tracking);
  ASSERT_FALSE(tip.tools.empty());
  EXPECT_EQ(tip.tools[0].text, wide);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  ComboTip_ReleaseTable(&context, dialog);
  EXPECT_EQ(GetWindowLongPtrW(combo, GWLP_WNDPROC), original);
  EXPECT_FALSE(IsWindow(tooltip));
  const void* entries = Work().services.comboTips.pEntries;  // packed: read by value
  EXPECT_EQ(entries, nullptr);
}

TEST_F(ComboTips, APopupWithCombosLeavesThePagesRestorationIntact) {
  DropAndHover(combo, 2);  // the page's list is down over item 0
  HWND popup = Dialog(dialog);
  HWND own = Combo(popup, 1350, {u"Font 1", u"Font 2"});
  SendMessageW(popup, WM_INITDIALOG, 0, 0);
  ASSERT_TRUE(vx::ui::Pick(own, 1));
  // The popup's cancelled drop must return to item 1, its own last choice, while the page's list
  // is still down with item 0 remembered.
  ASSERT_TRUE(vx::ui::DropAndCancel(own));
  vx::ui::PumpMessages();
  EXPECT_EQ(Sel(own), 1);
  DestroyWindow(popup);
  const ComboDropState *state = Combo_GetDropState(dialog);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->droppedId, 1179);
  EXPECT_EQ(state->selectionBefore, 0);
  ASSERT_TRUE(vx::ui::Click(button));
  EXPECT_EQ(Sel(combo), 0);
}

TEST_F(ComboTips, AComboOfItsOwnShowsItsItemsTexts) {
  ComboItemTip tips;
  ComboItemTip_Init(&tips);
  EXPECT_EQ(tips.lastIndex, -1);
  WCHAR *text = ComboItemTip_AddText(&tips, 1, 32);
  ASSERT_NE(text, nullptr);
  std::char_traits<char16_t>::copy(text, u"Shared by the printer.", 23);
  DropAndHover(combo, 1);
  // The dialog's procedure runs just the common hook, so the notices for this separate tooltip are
  // passed on by hand. The combo handle comes from lParam.
  ComboItemTip_OnCommand(&tips, dialog, MAKEWPARAM(1179, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo));
  ASSERT_NE(tips.timer, 0u);
  vx::ui::AdvanceClock(100);
  ASSERT_NE(tips.tooltip, nullptr);
  vx::ui::TooltipState tip;
  ASSERT_TRUE(vx::ui::TooltipInfo(tips.tooltip, &tip));
  EXPECT_TRUE(tip.tracking);
  ASSERT_EQ(tip.tools.size(), 1u);
  EXPECT_EQ(tip.tools[0].text, u"Shared by the printer.");
  SendMessageW(combo, CB_SETCURSEL, 2, 0);  // an item without a text
  vx::ui::AdvanceClock(100);
  EXPECT_EQ(tips.tooltip, nullptr);
  ComboItemTip_OnCommand(&tips, dialog, MAKEWPARAM(1179, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(tips.timer, 0u);
  ComboItemTip_Reset(&tips);
  EXPECT_EQ(tips.entries, nullptr);
  EXPECT_EQ(tips.combo, nullptr);
}

}  // namespace
