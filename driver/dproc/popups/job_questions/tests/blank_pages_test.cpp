// The blank-page question over a printer of the sample model: its texts,
// the answers it gives, and that only "Yes" and "No" end it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "job_questions/job_questions.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

std::u16string Text(HWND window) {
  WCHAR buffer[600] = {};
  GetWindowTextW(window, buffer, 600);
  return buffer;
}
std::u16string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

class BlankPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(model_.Select(u"VX-C3020"));
    templates_ = LoadLibraryW((model_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    Module_SetDialogResModule(templates_);
    JobQuestions_Install();
    oem_.nChkBlankRatio = 75;
  }
  void TearDown() override {
    Popup_SetSlot(kSlotChkBlankRatio, nullptr);
    Module_SetDialogResModule(nullptr);
    if (templates_) FreeLibrary(templates_);
    ui::ResetScript();
  }
  int Ask(const WCHAR *pages, HANDLE printer) {
    printer_ = printer;
    BlankPageQuestion q{&oem_, &printer_, pages};
    return Popup_ChkBlankRatioDlg_Impl(&q);
  }

  vx::test::SampleModel model_;
  HMODULE templates_ = nullptr;
  OEMDEV oem_{};
  HANDLE printer_ = nullptr;
};

TEST_F(BlankPages, ShowsPrinterThresholdAndPages) {
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      EXPECT_EQ(Text(dialog), u"Office [Blank Page Check]");
                      EXPECT_EQ(ItemText(dialog, 3230), u"Pages that are at least 75% blank were found:");
                      EXPECT_EQ(ItemText(dialog, 3231), u"1,3,5");
                      EXPECT_EQ(ItemText(dialog, 3232), u"Do you want to print the document?");
                      EXPECT_EQ(ItemText(dialog, 6), u"Yes");
                      EXPECT_EQ(ItemText(dialog, 7), u"No");
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 6));
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(dialog);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/blank_pages_3229.png"));
                    }),
                    ui::Press(7)});
  EXPECT_EQ(Ask(u"1,3,5", model_.printer), IDNO);
}

// Only "Yes" and "No" end the question; Escape and the close command leave
// it open, Enter takes the default "Yes".
TEST_F(BlankPages, AnswersOnlyYesOrNo) {
  struct Case {
    std::vector<ui::Step> steps;
    int answer;
  } cases[] = {
      {{ui::Press(6)}, IDYES},
      {{ui::Press(7)}, IDNO},
      {{ui::Do([](HWND dialog) { ui::PressKey(dialog, VK_RETURN); })}, IDYES},
      {{ui::Do([](HWND dialog) {
          ui::PressKey(dialog, VK_ESCAPE);
          SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
          EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog));
        }),
        ui::Press(7)},
       IDNO},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.answer);
    ui::AnswerDialog(c.steps);
    EXPECT_EQ(Ask(u"2", model_.printer), c.answer);
  }
  // The system menu's Close is greyed.
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      EXPECT_TRUE(GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
                    }),
                    ui::Press(6)});
  EXPECT_EQ(Ask(u"2", model_.printer), IDYES);
}

TEST_F(BlankPages, MissingPartsLeaveTextsEmpty) {
  // A threshold no option carries: no statement, the rest is shown.
  oem_.nChkBlankRatio = 33;
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      EXPECT_EQ(ItemText(dialog, 3230), u"");
                      EXPECT_EQ(ItemText(dialog, 3231), u"4,9");
                      EXPECT_NE(ItemText(dialog, 3232), u"");
                    }),
                    ui::Press(6)});
  EXPECT_EQ(Ask(u"4,9", model_.printer), IDYES);
  // No printer handle: the texts of the model's table, no page list.
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      EXPECT_EQ(Text(dialog), u"Blank Page Check");
                      EXPECT_EQ(ItemText(dialog, 3231), u"");
                    }),
                    ui::Press(7)});
  EXPECT_EQ(Ask(u"4,9", nullptr), IDNO);
  // No block at all: nothing to answer with, so no dialog.
  EXPECT_EQ(Popup_ChkBlankRatioDlg_Impl(nullptr), -1);
  EXPECT_TRUE(ui::Dialogs().size() == 2u);
}

}  // namespace
