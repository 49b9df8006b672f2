// The Quality page in the document sheet of a sample printer, opened the way
// an application opens it: a colour mode chosen on the page reaches both
// parts of the settings the application gets back, and the page looks as
// its stored picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "doc_sheet_session.h"
#include "vx/gdi_surface.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

constexpr auto kQualityTab = static_cast<S::Tab>(6);
enum : int { kSelectColor = 1833, kResolution = 1013 };

class QualitySheet : public ::testing::Test {
 protected:
  void SetUp() override { vx::ui::ResetScript(); }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
};

TEST_F(QualitySheet, AChosenColourModeIsKeptAndThePageLooksAsStored) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  vx::gdi::Image made;
  session.Run(kQualityTab, out.get(), [&](HWND sheet, HWND page) {
    // The printer's default settings, whichever favourite the first
    // settings of the printer named.
    ASSERT_TRUE(S::PickText(page, 1132, u"Printer Default"));
    HBITMAP shot = vx::ui::PaintWindow(sheet);
    ASSERT_TRUE(shot);
    ASSERT_TRUE(vx::gdi::Snapshot(shot, made));
    DeleteObject(shot);
    if (const char* dir = std::getenv("VX_SHOT_DIR")) {
      EXPECT_TRUE(vx::gdi::WritePng(made, std::string(dir) + "/quality.png"));
    }
    ASSERT_TRUE(S::PickText(page, kSelectColor, u"Gray Scale"));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(out->oemDev.nColorMode, 1);
  EXPECT_EQ(out->dmPublic.dmColor, DMCOLOR_MONOCHROME);
  EXPECT_EQ(out->oemDev.byEasySetKind, 3);

  const std::string stored = std::string(VX_TESTS_DIR) + "/data/quality_page.png";
  if (std::getenv("VX_UPDATE_PICTURES")) {
    ASSERT_TRUE(vx::gdi::WritePng(made, stored));
  }
  vx::gdi::Image want;
  ASSERT_TRUE(vx::gdi::ReadPng(stored, want)) << stored;
  EXPECT_EQ(vx::gdi::MaxChannelDifference(made, want), 0);
}

}  // namespace
