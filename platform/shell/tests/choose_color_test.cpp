// The colour dialog answered by a script: the parts start at the caller's
// colour, a typed colour comes back with the custom colours updated, and a
// cancel or a bad structure changes nothing.
#include <gtest/gtest.h>

#include "commdlg.h"
#include "temp_sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

TEST(ColorDialog, ScriptedChoiceCancelAndBadStructures) {
  vx::test::TempSysRoot root;
  vx::ui::ResetScript();
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  custom[0] = RGB(1, 2, 3);
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = 0xFF203040;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;

  std::u16string seenRed;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                          WCHAR t[8] = {};
                          GetDlgItemTextW(d, COLOR_RED, t, 8);
                          seenRed = t;
                        }),
                        vx::ui::SetText(COLOR_RED, u"10"), vx::ui::SetText(COLOR_GREEN, u"20"),
                        vx::ui::SetText(COLOR_BLUE, u"30"), vx::ui::Press(IDOK)});
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(seenRed, u"64");  // 0x40 from the caller's colour, high byte dropped
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  EXPECT_EQ(custom[0], RGB(1, 2, 3));
  EXPECT_EQ(custom[1], RGB(10, 20, 30));

  // A part beyond 255 keeps the dialog open; the cancel that follows
  // leaves everything.
  vx::ui::AnswerDialog({vx::ui::SetText(COLOR_RED, u"256"), vx::ui::Press(IDOK), vx::ui::Press(IDCANCEL)});
  cc.rgbResult = RGB(9, 9, 9);
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, RGB(9, 9, 9));
  EXPECT_EQ(custom[2], RGB(255, 255, 255));

  CHOOSECOLORW bad = cc;
  bad.lStructSize = 12;
  EXPECT_FALSE(ChooseColorW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  bad = cc;
  bad.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
  vx::ui::ResetScript();
}

}  // namespace
