// Save Easy Set opened by the Save button of the EasySet area in the
// document sheet of a sample printer, as an application opens the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "vx/sysroot.h"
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

// A model with the wider Save Easy Set dialog (VX-C6050): its restore items
// decide what choosing the favourite brings back.  Saved with Select All,
// the favourite's copies come back when it is chosen again, and Option...
// of Edit Easy Set shows the items it was saved with; saved with Default,
// choosing it leaves the copies as they are.
TEST(EasySetSaveSheet, TheRestoreItemsOfTheWiderDialogDecideWhatAFavouriteBringsBack) {
  enum : int { kEdit = 1134, kRows = 1907, kOption = 1913, kFirstItem = 1920, kLastItem = 1926 };
  vx::ui::ResetScript();
  DocSheetSession session(u"VX-C6050");
  ASSERT_TRUE(session.ready());
  vx::SetSysSetting("spooler.admins", "*");
  auto out = std::make_unique<DocDMode>();
  std::vector<bool> optionShows;
  bool wide = false;
  auto save = [&](HWND page, const char16_t* copies, const std::u16string& name, int button) {
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kCopies), copies));
    vx::ui::AnswerDialog({vx::ui::SetText(1901, name), vx::ui::Press(button), vx::ui::Do([&](HWND d) {
                            wide = IsWindowVisible(GetDlgItem(d, 1034)) != 0;
                          }),
                          vx::ui::Press(IDOK)});
    vx::ui::Press(kSave)(page);
  };
  session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND page) {
    save(page, u"3", u"Everything", 1034);
    EXPECT_TRUE(wide) << "the favourite was saved in the narrow dialog";
    save(page, u"4", u"Nothing", 1032);
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kCopies), u"1"));
    ASSERT_TRUE(S::PickText(page, kCombo, u"Everything"));
    EXPECT_EQ(S::Text(page, kCopies), u"3");
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kCopies), u"2"));
    ASSERT_TRUE(S::PickText(page, kCombo, u"Nothing"));
    EXPECT_EQ(S::Text(page, kCopies), u"2");
    // Option... shows the items "Everything" keeps.
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND edit) {
                            HWND rows = GetDlgItem(edit, kRows);
                            const LRESULT at = SendMessageW(rows, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                            reinterpret_cast<LPARAM>(u"Everything"));
                            ASSERT_GE(at, 0);
                            ASSERT_TRUE(vx::ui::Pick(rows, static_cast<int>(at)));
                            vx::ui::AnswerDialog({vx::ui::Do([&](HWND option) {
                                                    for (int id = kFirstItem; id <= kLastItem; ++id)
                                                      if (IsWindowVisible(GetDlgItem(option, id)))
                                                        optionShows.push_back(S::Checked(option, id));
                                                  }),
                                                  vx::ui::Press(IDCANCEL)});
                            vx::ui::Click(GetDlgItem(edit, kOption));
                          }),
                          vx::ui::Press(IDCANCEL)});
    vx::ui::Press(kEdit)(page);
    ASSERT_TRUE(S::PickText(page, kCombo, u"Everything"));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(out->dmPublic.dmCopies, 3);
  EXPECT_EQ(std::u16string(out->oemDev.szEasySetName), u"Everything");
  EXPECT_FALSE(optionShows.empty());
  EXPECT_EQ(std::count(optionShows.begin(), optionShows.end(), false), 0) << "an item saved on shows off";
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  vx::ui::ResetScript();
}

}  // namespace
