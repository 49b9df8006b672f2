// Save Easy Set opened by the Save button of the EasySet area in the
// document sheet of a sample printer, as an application opens the sheet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "vx/ui_script.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int { kCombo = 1132, kSave = 1133, kCopies = 1011, kOriginalSize = 1000 };

// The saved favourite (after a change of the copies) is the area's selection and the settings the
// application gets back carry its name and kind.
TEST(EasySetSaveSheet, TheSaveButtonSavesAndSelectsTheFavourite) {
  vx::ui::ResetScript();
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  std::u16string shown;
  bool saveAfter = true;
  session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND page) {
    // A change turns the area to the untitled item, which may be saved.
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kCopies), u"3"));
    ASSERT_TRUE(S::Enabled(page, kSave));
    vx::ui::AnswerDialog({vx::ui::SetText(1901, u"From the page"), vx::ui::Press(IDOK)});
    vx::ui::Press(kSave)(page);
    const LRESULT at = SendDlgItemMessageW(page, kCombo, CB_GETCURSEL, 0, 0);
    WCHAR text[64] = {};
    if (at != CB_ERR) SendDlgItemMessageW(page, kCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    shown = text;
    saveAfter = S::Enabled(page, kSave);
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(shown, u"From the page");
  EXPECT_FALSE(saveAfter);
  EXPECT_EQ(out->oemDev.byEasySetKind, 1);
  EXPECT_EQ(std::u16string(out->oemDev.szEasySetName), u"From the page");
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  vx::ui::ResetScript();
}

// Save first has the page check what it shows, as leaving the page does:
// after a paper choice the sheet then brings the public paper fields up to
// date.  Save Easy Set left with Cancel adds nothing of its own to that.
TEST(EasySetSaveSheet, CancelChangesNothingBeyondThePagesOwnCheck) {
  vx::ui::ResetScript();
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
  in->dmPublic.dmFields |= DM_ORIENTATION;
  auto out = std::make_unique<DocDMode>();
  int opened = 0;
  session.Run(S::kBasics, out.get(), [&](HWND, HWND page) {
    ASSERT_TRUE(S::PickText(page, kOriginalSize, u"Letter (8.5 x 11 in)"));
    ASSERT_TRUE(S::Enabled(page, kSave));
    auto cancel = [&] {
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND) { ++opened; }), vx::ui::Press(IDCANCEL)});
      vx::ui::Press(kSave)(page);
    };
    cancel();
    const std::vector<uint8_t> saved = S::WorkingSettings(page);
    ASSERT_TRUE(S::Leave(page));
    EXPECT_TRUE(saved == S::WorkingSettings(page)) << "Save did more than the page's own check";
    cancel();
    EXPECT_TRUE(saved == S::WorkingSettings(page)) << "Save Easy Set left with Cancel changed the settings";
  }, in.get());
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  vx::ui::ResetScript();
}

}  // namespace
