// The Quality page in the document sheet of a sample printer, opened the way
// an application opens it: a colour mode chosen on the page reaches both
// parts of the settings the application gets back, and the page looks as
// its stored picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

constexpr auto kQualityTab = static_cast<S::Tab>(6);
enum : int { kSelectColor = 1833, kResolution = 1013, kFontSetting = 1301, kColorAdjust = 1295, kManageProfiles = 1528 };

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

// The Quality page's buttons open their dialogs: Font Setting on every
// model, and Manage Profiles inside Color Adjust where the model offers it.
TEST_F(QualitySheet, ItsButtonsOpenTheirDialogs) {
  struct Case {
    const char16_t *model;
    std::vector<std::u16string> opened;
  };
  const Case cases[] = {
      {u"VX-C4030", {u"Font Setting"}},
      {u"VX-C5040", {u"Font Setting"}},
      {u"VX-C3020", {u"Font Setting", u"Color Profile Management"}},
  };
  for (const Case &c : cases) {
    vx::ui::ResetScript();
    DocSheetSession session(c.model);
    ASSERT_TRUE(session.ready());
    auto out = std::make_unique<DocDMode>();
    session.Run(kQualityTab, out.get(), [&](HWND, HWND page) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kFontSetting)));
      if (c.opened.size() > 1) {
        // In Color Adjust, Manage Profiles is pressed and the dialogs close.
        vx::ui::AnswerDialog({vx::ui::Press(kManageProfiles)});
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kColorAdjust)));
      }
    });
    std::vector<std::u16string> shown;
    for (const auto &d : vx::ui::Dialogs())
      if (d.caption == u"Font Setting" || d.caption == u"Color Profile Management") shown.push_back(d.caption);
    EXPECT_EQ(shown, c.opened) << vx::ToUtf8(c.model);
    EXPECT_TRUE(vx::ui::MessageBoxes().empty()) << vx::ToUtf8(c.model);
  }
}

// Color Profile Management with no profile listed (VX-C3020, from Color
// Adjust): its hint tells what to do first, and the button it asks the user
// to press is one the dialog has enabled.
TEST_F(QualitySheet, TheEmptyProfileListsHintNamesAnEnabledButton) {
  enum : int { kAddSel = 1534, kAddAll = 1535, kRemove = 1536, kNew = 1540, kHint = 1016 };
  DocSheetSession session(u"VX-C3020");
  ASSERT_TRUE(session.ready());
  std::u16string hint, pressed;
  bool enabled = false;
  auto read = [&](HWND frame) {
    std::vector<HWND> windows{frame};
    for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) windows.push_back(w);
    for (HWND w : windows)
      if (HWND panel = GetDlgItem(w, kHint)) {
        WCHAR text[600] = {};
        GetWindowTextW(panel, text, 600);
        if (text[0]) hint = text;
      }
    const size_t at = hint.find(u"Press ");
    if (at == std::u16string::npos) return;
    const size_t from = at + 6, end = hint.find_first_of(u" ,.", from);
    pressed = hint.substr(from, end == std::u16string::npos ? end : end - from);
    for (HWND w : windows)
      for (int id : {kAddSel, kAddAll, kRemove, kNew}) {
        WCHAR caption[64] = {};
        if (!GetDlgItem(w, id)) continue;
        GetDlgItemTextW(w, id, caption, 64);
        std::u16string c(caption);
        c.erase(std::remove(c.begin(), c.end(), u'&'), c.end());
        if (c.rfind(pressed, 0) == 0) enabled = enabled || IsWindowEnabled(GetDlgItem(w, id));
      }
  };
  auto out = std::make_unique<DocDMode>();
  session.Run(kQualityTab, out.get(), [&](HWND, HWND page) {
    vx::ui::AnswerDialog({vx::ui::Press(kManageProfiles)});
    vx::ui::AnswerDialog({vx::ui::Do(read), vx::ui::Press(IDCANCEL)});
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kColorAdjust)));
  });
  EXPECT_FALSE(pressed.empty()) << vx::ToUtf8(hint);
  EXPECT_TRUE(enabled) << vx::ToUtf8(hint);
}

// Setting... beside Color Matching opens the dialog of the choice, on every
// sample model: ICM Setting for ICM, Color Setting for Custom; for another
// choice it is greyed.  The choice is kept.
TEST_F(QualitySheet, ColorMatchingSettingOpensTheDialogOfTheChoice) {
  enum : int { kMatchList = 1028, kMatchSetting = 1007 };
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(vx::ToUtf8(model));
    vx::ui::ResetScript();
    DocSheetSession session(model);
    ASSERT_TRUE(session.ready());
    auto out = std::make_unique<DocDMode>();
    std::string states;
    session.Run(kQualityTab, out.get(), [&](HWND sheet, HWND page) {
      HWND list = GetDlgItem(page, kMatchList), button = GetDlgItem(page, kMatchSetting);
      ASSERT_TRUE(list && button);
      auto pick = [&](std::u16string_view text) {
        const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          WCHAR row[64] = {};
          if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 64) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
          if (text == row) return vx::ui::Pick(list, i);
        }
        return false;
      };
      auto state = [&] {
        states += IsWindowVisible(button) ? (IsWindowEnabled(button) ? "live " : "greyed ") : "hidden ";
      };
      // Each popup as it opens, for a look.
      auto look = [&](const char *name) {
        const char *dir = std::getenv("VX_SHOT_DIR");
        vx::ui::AnswerDialog({vx::ui::Do([dir, name, model](HWND popup) {
          if (dir) vx::gdi::WritePng(vx::ui::PaintWindow(popup), std::string(dir) + "/" + name + "-" + vx::ToUtf8(model) + ".png");
        }), vx::ui::Press(IDCANCEL)});
      };
      state();
      ASSERT_TRUE(pick(u"ICM"));
      state();
      look("icm_setting");
      ASSERT_TRUE(vx::ui::Click(button));
      ASSERT_TRUE(pick(u"Custom"));
      state();
      look("color_setting");
      ASSERT_TRUE(vx::ui::Click(button));
      ASSERT_TRUE(pick(u"Photo"));
      state();
      ASSERT_TRUE(pick(u"Custom"));
      vx::ui::Press(IDOK)(sheet);
    });
    EXPECT_EQ(states, "greyed live live greyed ");
    std::vector<std::u16string> opened;
    for (const auto &d : vx::ui::Dialogs())
      if (d.caption != u"Properties") opened.push_back(d.caption);
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"ICM Setting", u"Color Settings"}));
    EXPECT_EQ(out->oemDev.nColorMatch, 8);
  }
}

}  // namespace

namespace {

// A rule that turns toner save off at 1200 dpi shows the information icon
// beside Toner Save, as well as the message, and takes it away again when
// the resolution goes back.
TEST_F(QualitySheet, TonerSaveTurnedOffAt1200DpiShowsItsIcon) {
  DocSheetSession session(u"VX-C5040");
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  bool before = true, at1200 = false, after = true, saving = true;
  vx::ui::AnswerMessageBox(IDOK);
  session.Run(kQualityTab, out.get(), [&](HWND sheet, HWND page) {
    HWND icon = GetDlgItem(page, 1167);
    ASSERT_NE(icon, nullptr);
    auto shown = [&] {
      RECT r{};
      GetClientRect(icon, &r);
      return IsWindowVisible(icon) && r.right > 0 && r.bottom > 0;
    };
    before = shown();
    if (!IsDlgButtonChecked(page, 1009)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1009)));
    }
    ASSERT_TRUE(S::PickText(page, kResolution, u"1200 dpi"));
    at1200 = shown();
    saving = IsDlgButtonChecked(page, 1009) == BST_CHECKED;
    ASSERT_TRUE(S::PickText(page, kResolution, u"600 dpi"));
    after = shown();
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_FALSE(before);
  EXPECT_TRUE(at1200);
  EXPECT_FALSE(saving);
  EXPECT_FALSE(after);
}

}  // namespace
