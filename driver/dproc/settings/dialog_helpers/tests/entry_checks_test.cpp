// The numeric edit filter and the duplicate-entry tests of the overlay form
// and colour-profile list dialogs.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_helpers/dialog_helpers.h"
#include "temp_sysroot.h"

namespace {

// The popup stays hidden, as the helpers under test only read and write control contents. The
// system root is freed with the fixture, after TearDown has destroyed the window.
class EntryChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    InitCommonControls();
    dialog_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override { DestroyWindow(dialog_); }
  HWND Child(int id, const char16_t* cls) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, dialog_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // A report list view of (name, ?, location) rows.
  HWND List(int id, const std::vector<std::pair<const char16_t*, const char16_t*>>& rows) {
    HWND list = Child(id, WC_LISTVIEWW);
    // Child takes no style, so report mode is added afterwards. The three columns must exist
    // before a row can hold text in column 2.
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_REPORT);
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_WIDTH;
      col.cx = 50;
      SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
    }
    for (size_t r = 0; r < rows.size(); ++r) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.pszText = const_cast<LPWSTR>(rows[r].first);
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      // The same structure is reused for the location. The row now goes in wParam, and column 1
      // stays empty.
      item.iSubItem = 2;
      item.pszText = const_cast<LPWSTR>(rows[r].second);
      SendMessageW(list, LVM_SETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
    }
    return list;
  }
  // Selects one row alone.
  static void Select(HWND list, int row) {
    // Item index -1 addresses all rows, so the first message clears every selection before the
    // second selects the one row.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  HWND dialog_ = nullptr;
};

// The two flags allow a minus and a dot. In the first case the letter a is refused, so the text is
// cut to 12.5 with the caret at 4; in the second the minus itself is refused and nothing remains.
// The last case shows that a permitted minus is accepted anywhere and more than once.
TEST_F(EntryChecks, NumericFilterCutsAtTheFirstRefusedCharacter) {
  struct Case {
    const char16_t* text;
    int minus, dot;
    const char16_t* kept;
    int caret;  // -1: nothing written
  } cases[] = {
      {u"12.5a7", 0, 1, u"12.5", 4},
      {u"-3", 0, 0, u"", 0},
      {u"-3.5", 1, 1, u"-3.5", -1},
      {u"1-2-3", 1, 0, u"1-2-3", -1},
  };
  HWND edit = Child(1033, u"EDIT");
  for (const Case& c : cases) {
    SetWindowTextW(edit, u"before");
    // The filter cuts the buffer in place, so it gets a writable copy.
    std::u16string text = c.text;
    Dlg_FilterNumericEdit(dialog_, 1033, text.data(), c.minus, c.dot);
    EXPECT_EQ(std::u16string(text.c_str()), c.kept);
    WCHAR shown[32] = {};
    GetWindowTextW(edit, shown, 32);
    // Text that passes whole is not written back, so the edit field still shows what it held
    // before.
    EXPECT_EQ(std::u16string(shown), c.caret < 0 ? u"before" : c.kept);
    if (c.caret >= 0) {
      // Equal start and end mean a caret without a selection. The 99s cannot be mistaken for a
      // result.
      DWORD start = 99, end = 99;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(start, static_cast<DWORD>(c.caret));
      EXPECT_EQ(end, static_cast<DWORD>(c.caret));
    }
  }
}

// The name comes from the edit field and the location from the selected row of list 1568; an entry
// is a duplicate only if both agree with another row.
TEST_F(EntryChecks, DuplicateFormsAndProfiles) {
  HWND own = List(1568, {{u"FORM1.VFM", u"C:\\Forms"}, {u"FORM2.VFM", u"C:\\Forms"}, {u"FORM3.VFM", u"D:\\Other"}});
  List(1563, {{u"FORM9.VFM", u"C:\\Forms"}});
  HWND edit = Child(1572, u"EDIT");
  SetWindowTextW(edit, u"form2.vfm");
  EXPECT_EQ(FormList_IsEntryUnique(dialog_), 1) << "no row selected";
  // Row 0 supplies C:\Forms, which together with form2.vfm matches row 1.
  Select(own, 0);
  EXPECT_EQ(FormList_IsEntryUnique(dialog_), 0) << "another row, letter case ignored";
  Select(own, 1);
  EXPECT_EQ(FormList_IsEntryUnique(dialog_), 1) << "the edited row itself";
  // Row 1 is still selected, so the location stays C:\Forms. That matches FORM9 in list 1563,
  // whereas FORM3 further down lies in D:\Other and does not clash.
  SetWindowTextW(edit, u"FORM9.VFM");
  EXPECT_EQ(FormList_IsEntryUnique(dialog_), 0) << "a row of the available list";
  SetWindowTextW(edit, u"FORM3.VFM");
  EXPECT_EQ(FormList_IsEntryUnique(dialog_), 1) << "same name, another location";
  EXPECT_EQ(ProfileList_IsEntryUnique(dialog_), 1) << "the profile dialog's lists are absent";
}

}  // namespace
