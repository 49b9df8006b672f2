// The control helpers against real controls of the windowing stand-in, with
// the up-down control's messages recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commctrl.h"
#include "dialog_helpers/dialog_items.h"
#include "temp_sysroot.h"
#include "windows.h"

namespace {

// One message as it reached the up-down control, before the control acted on it.
struct Sent {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a window procedure has no argument through which a test could hand it a place to
// record.
std::vector<Sent> g_sent;
WNDPROC g_upDownProc = nullptr;

// Keeps only messages from WM_USER up, where the up-down control's own begin, so painting and
// sizing do not disturb the counts. Each message is still passed on, so the control behaves as
// usual.
LRESULT CALLBACK Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= WM_USER) g_sent.push_back({m, wp, lp});
  return CallWindowProcW(g_upDownProc, w, m, wp, lp);
}

// One control of each kind under a popup, with ids 10 to 14. The system root is a member and so
// exists before the windows and outlives them.
class DialogItems : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog_, nullptr);
    auto child = [&](const char16_t* cls, DWORD style, int id) {
      HWND w = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, dialog_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      EXPECT_NE(w, nullptr);
      return w;
    };
    child(u"EDIT", 0, 10);
    HWND upDown = child(UPDOWN_CLASSW, 0, 11);
    child(u"COMBOBOX", CBS_DROPDOWNLIST, 12);
    child(u"LISTBOX", 0, 13);
    child(u"BUTTON", BS_AUTOCHECKBOX, 14);
    // The old procedure is kept for the recorder to call. The record is emptied afterwards, so a
    // test starts with no messages from the set-up.
    g_upDownProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(upDown, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder)));
    g_sent.clear();
  }
  void TearDown() override { DestroyWindow(dialog_); }
  vx::test::TempSysRoot root_;
  HWND dialog_ = nullptr;
};

TEST_F(DialogItems, UpDownMessagesCarryTheirArgumentsAsPacked) {
  Dlg_SetUpDownRange(dialog_, 11, 999, 1);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].message, UINT(UDM_SETRANGE));
  // The upper limit 999 is 0x03E7 in the low word and the lower limit 1 is in the high word.
  EXPECT_EQ(g_sent[0].lParam, LPARAM(0x000103E7));
  g_sent.clear();
  Dlg_SetUpDownRange32(dialog_, 11, 99999, 1);
  ASSERT_EQ(g_sent.size(), 1u);
  // The 32-bit form packs nothing: the lower limit travels in wParam and the upper in lParam, so
  // 99999 survives although it exceeds 16 bits.
  EXPECT_EQ(g_sent[0].wParam, WPARAM(1));
  EXPECT_EQ(g_sent[0].lParam, LPARAM(99999));
  g_sent.clear();
  Dlg_SetUpDownPos(dialog_, 11, 5);
  // The result is the previous position, 5. The new one is cut to its low word, so -1 travels as
  // 0xFFFF without sign extension.
  EXPECT_EQ(Dlg_SetUpDownPos(dialog_, 11, -1), 5);
  EXPECT_EQ(g_sent.back().lParam, LPARAM(0xFFFF));
  // The base is set only when it differs.
  g_sent.clear();
  // An up-down control starts with base 10, so asking for 10 must not send a set message.
  Dlg_SetUpDownBase(dialog_, 11, 10);
  const size_t sets = std::count_if(g_sent.begin(), g_sent.end(), [](const Sent& s) { return s.message == UDM_SETBASE; });
  EXPECT_EQ(sets, 0u);
  Dlg_SetUpDownBase(dialog_, 11, 16);
  EXPECT_EQ(g_sent.back().message, UINT(UDM_SETBASE));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, 11, UDM_GETBASE, 0, 0), 16);
  Dlg_SetUpDownBuddy(dialog_, 11, 10);
  EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageW(dialog_, 11, UDM_GETBUDDY, 0, 0)), GetDlgItem(dialog_, 10));
}

TEST_F(DialogItems, ListComboAndCheckHelpers) {
  EXPECT_EQ(Dlg_AddListString(dialog_, 13, u"A4"), 0);
  // Inserting at 0 moves A4 to row 1, which the following calls use.
  EXPECT_EQ(Dlg_InsertListString(dialog_, 13, 0, u"Letter"), 0);
  Dlg_SetListItemData(dialog_, 13, 1, 44);
  EXPECT_EQ(Dlg_GetListItemData(dialog_, 13, 1), 44);
  EXPECT_EQ(Dlg_GetListCount(dialog_, 13), 2);
  WCHAR text[16] = {};
  EXPECT_EQ(Dlg_GetListText(dialog_, 13, 1, text), 2);
  EXPECT_EQ(std::u16string(text), u"A4");
  Dlg_ResetList(dialog_, 13);
  EXPECT_EQ(Dlg_GetListCount(dialog_, 13), 0);

  // Index -1 appends, and the result is the new row's index.
  EXPECT_EQ(Dlg_InsertComboString(dialog_, 12, -1, u"Auto"), 0);
  EXPECT_EQ(Dlg_InsertComboString(dialog_, 12, -1, u"Tray 1"), 1);
  Dlg_SetComboItemData(dialog_, 12, 1, 7);
  Dlg_SetComboCurSel(dialog_, 12, 1);
  EXPECT_EQ(Dlg_GetComboCurSel(dialog_, 12), 1);
  EXPECT_EQ(Dlg_GetComboItemData(dialog_, 12, Dlg_GetComboCurSel(dialog_, 12)), 7);
  EXPECT_EQ(Dlg_GetComboCount(dialog_, 12), 2);
  EXPECT_EQ(Dlg_GetComboText(dialog_, 12, 1, text), 6);
  Dlg_ResetCombo(dialog_, 12);
  EXPECT_EQ(Dlg_GetComboCurSel(dialog_, 12), CB_ERR);

  Dlg_SetCheck(dialog_, 14, BST_CHECKED);
  EXPECT_EQ(Dlg_GetCheck(dialog_, 14), BST_CHECKED);
  Dlg_LimitEditText(dialog_, 10, 3);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, 10, EM_GETLIMITTEXT, 0, 0), 3);
  // Only the low 32 bits are kept: 0x64 is 100, and the bit above them is dropped.
  EXPECT_EQ(ToIntId(static_cast<intptr_t>(0x100000064)), 100);
}

TEST(HexDigit, DigitsAndLettersOnly) {
  for (char c : std::string("0123456789abcdefABCDEF")) EXPECT_EQ(Cmn_IsHexDigit(c), 1) << c;
  // These are mostly the neighbours of the three accepted ranges, such as / before 0 and : after
  // 9. The last two are negative where char is signed.
  for (char c : std::string("gG /:@`\x80\xff")) EXPECT_EQ(Cmn_IsHexDigit(c), 0) << int(c);
}

}  // namespace
