// What the copy-protect popups' tests share: a document sheet of a sample
// printer with these popups in their launcher slots, and the little reads
// and writes of dialog controls.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "copy_protect/copy_protect_popups.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

class CopyProtectPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    CopyProtectPopups_Install();
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    for (PopupSlot slot : {kSlotShareNumber, kSlotUCopyCAdjust, kSlotPspCAdjust, kSlotUCopyCAdjust2})
      Popup_SetSlot(slot, nullptr);
    vx::ui::ResetScript();
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  LPARAM Sheet() { return reinterpret_cast<LPARAM>(&sheet_.context); }
  // Scripts the next dialog and opens it with `open`.
  int Open(int (*open)(HWND, LPARAM), std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return open(nullptr, Sheet());
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  static void Type(HWND d, int id, std::u16string_view text) { vx::ui::Type(GetDlgItem(d, id), text); }
  static void Picture(HWND d, const std::string &name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/" + name));
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};
