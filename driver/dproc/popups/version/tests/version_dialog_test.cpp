// The Version dialog over a sheet of a sample-model printer, and the
// version block of a control-text table.
#include <gtest/gtest.h>

#include <cstring>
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

ControlTextRecord Record(const char *key, const char16_t *text) {
  ControlTextRecord r{};
  std::strncpy(r.key, key, sizeof r.key - 1);
  std::u16string_view t(text);
  t.copy(r.text, std::size(r.text) - 1);
  return r;
}

TEST(VersionBlock, LinesAndTabStop) {
  struct Case {
    std::vector<ControlTextRecord> table;
    std::u16string block;
    int tabStop;
  } cases[] = {
      {{Record("Version_Core", u"Core"), Record("Version_Sub", u"Sub"), Record("Version_QMD", u"QMD")},
       u"Core\t: 2.06.40-0.12\r\nSub\t: 1.0.0\r\nQMD\t: 6.6.6.6.5",
       4 * 4 + 4},
      // No sub-version record: two lines; keys compare without case; the
      // longest label sets the tab stop; a later record replaces an earlier.
      {{Record("version_core", u"Core"), Record("Other", u"A much longer text"), Record("Version_QMD", u"x"),
        Record("VERSION_QMD", u"Model database")},
       u"Core\t: 2.06.40-0.12\r\nModel database\t: 6.6.6.6.5",
       14 * 4 + 4},
      {{Record("Other", u"Text")}, u"", 4},
  };
  for (Case &c : cases) {
    c.table.push_back(ControlTextRecord{});
    WCHAR block[290];
    int tabStop = -1;
    Version_BuildBlock(c.table.data(), block, 290, &tabStop);
    EXPECT_EQ(std::u16string(block), c.block);
    EXPECT_EQ(tabStop, c.tabStop);
  }
  // A small buffer is filled and terminated, never passed.
  std::vector<ControlTextRecord> table = {Record("Version_Core", u"Core"), ControlTextRecord{}};
  WCHAR small[8];
  Version_BuildBlock(table.data(), small, 8, nullptr);
  EXPECT_EQ(std::u16string(small), u"Core\t: ");
}

class VersionDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(model_.Select(u"VX-C3020"));
    templates_ = LoadLibraryW((model_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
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
