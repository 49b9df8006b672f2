// The Version dialog over a sheet of a sample-model printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "version/version_dialog.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;

std::u16string ItemText(HWND dialog, int id) {
  WCHAR buffer[400] = {};
  GetDlgItemTextW(dialog, id, buffer, 400);
  return buffer;
}

class VersionDialog : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body but not TearDown, which is why TearDown checks
  // templates_ before freeing it.
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(model_.Select(u"VX-C3020"));
    templates_ = LoadLibraryW((model_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    // The dialog templates come from this module, so it is set before anything opens and withdrawn
    // in TearDown before FreeLibrary makes the handle stale.
    Module_SetDialogResModule(templates_);
    ASSERT_TRUE(sheet_.Init(model_.printer, false));
    VersionDialog_Install();
  }
  void TearDown() override {
    Popup_SetSlot(kSlotVersion, nullptr);
    Module_SetDialogResModule(nullptr);
    if (templates_) FreeLibrary(templates_);
    ui::ResetScript();
  }
  // The context goes through as LPARAM, and the dialog procedure casts it back to a PageContext to
  // reach the printer handle.
  int Open() { return VersionDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)); }

  vx::test::SampleModel model_;
  HMODULE templates_ = nullptr;
  vx::test::SampleSheet sheet_;
};

TEST_F(VersionDialog, ShowsDriverProductAndBlock) {
  ui::AnswerDialog({ui::Do([](HWND dialog) {
                      WCHAR caption[100] = {};
                      GetWindowTextW(dialog, caption, 100);
                      EXPECT_EQ(std::u16string(caption), u"Version Information");
                      EXPECT_NE(ItemText(dialog, 1225), u"");
                      EXPECT_EQ(ItemText(dialog, 1170), u"Driver Version 1.3.0");
                      const std::u16string block = ItemText(dialog, 2227);
                      // The expected piece stops after the last dot of the model data number, so
                      // whatever follows there may change without failing the test.
                      EXPECT_NE(block.find(u"Core\t: 2.06.40-0.12\r\nSub-version\t: 1.0.0\r\nModel data\t: 7.3.1.7."),
                                std::u16string::npos)
                          << std::string(block.begin(), block.end());
                      EXPECT_EQ(ItemText(dialog, 2265), u"Close");
                      std::filesystem::create_directories("pictures");
                      HBITMAP picture = ui::PaintWindow(dialog);
                      EXPECT_TRUE(picture && vx::gdi::WritePng(picture, "pictures/version_186.png"));
                    }),
                    ui::Press(2265)});
  EXPECT_EQ(Open(), 1);
}

TEST_F(VersionDialog, ClosesWithOkOrCancel) {
  // Return reaches the dialog procedure as IDOK and ends it with 1, like the Close button; Escape
  // arrives as IDCANCEL and ends it with 2. Each case opens the dialog anew, because one answer
  // closes it.
  struct Case {
    std::vector<ui::Step> steps;
    int result;
  } cases[] = {
      {{ui::Press(2265)}, 1},
      {{ui::Do([](HWND dialog) { ui::PressKey(dialog, VK_RETURN); })}, 1},
      {{ui::Do([](HWND dialog) { ui::PressKey(dialog, VK_ESCAPE); })}, 2},
  };
  for (Case &c : cases) {
    ui::AnswerDialog(c.steps);
    EXPECT_EQ(Open(), c.result);
  }
}

}  // namespace
