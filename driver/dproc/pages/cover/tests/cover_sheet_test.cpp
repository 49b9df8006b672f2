// The Cover Page page in the document sheet of a sample printer, opened the
// way an application opens it and answered by a script as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "doc_sheet_session.h"
#include "features/option_records.h"
#include "per_page/per_page_records.h"
#include "records/devmode.h"
#include "records/oemdev.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int { kFrontCover = 1148, kBackCover = 1150, kOhp = 1214, kPerPage = 1159, kCarbonCopy = 3325 };

class CoverSheet : public ::testing::Test {
 protected:
  void SetUp() override { vx::ui::ResetScript(); }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
};

// Covers chosen on the page reach the settings the application gets back;
// the page shows them with their trays, as pictured.
TEST_F(CoverSheet, CoversChosenOnThePageAreKept) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  bool frontTrayEnabled = false;
  session.Run(S::kCover, out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kFrontCover)));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kBackCover)));
    frontTrayEnabled = S::Enabled(page, 1311);
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, 1305), 1));
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/cover.png"));
      SendDlgItemMessageW(page, 1305, CB_SHOWDROPDOWN, TRUE, 0);
      shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/cover_modes.png"));
      SendDlgItemMessageW(page, 1305, CB_SHOWDROPDOWN, FALSE, 0);
    }
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_TRUE(frontTrayEnabled);
  EXPECT_EQ(out->oemDev.bFrontCover, 1);
  EXPECT_EQ(out->oemDev.bBackCover, 1);
  EXPECT_EQ(out->oemDev.nFrontCoverMode, 2);
}

// Cover modes of the other mode list (settings made elsewhere): the mode
// lists show no selection, and OK gives the settings back as they came.
TEST_F(CoverSheet, ACoverModeTheListLacksShowsNoSelectionAndIsKept) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->oemDev.nFrontCoverMode = 5;  // printed by the device's job header
  in->oemDev.nBackCoverMode = 4;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  LRESULT front = 0, back = 0;
  ASSERT_EQ(session.Run(
                S::kCover, out.get(),
                [&](HWND sheet, HWND page) {
                  ASSERT_GT(SendDlgItemMessageW(page, 1305, CB_GETCOUNT, 0, 0), 0);
                  front = SendDlgItemMessageW(page, 1305, CB_GETCURSEL, 0, 0);
                  back = SendDlgItemMessageW(page, 1314, CB_GETCURSEL, 0, 0);
                  std::filesystem::create_directories("pictures");
                  EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(sheet), "pictures/cover_modes_not_offered.png"));
                  vx::ui::Press(IDOK)(sheet);
                },
                in.get()),
            IDOK);
  EXPECT_EQ(front, CB_ERR);
  EXPECT_EQ(back, CB_ERR);
  EXPECT_EQ(+out->oemDev.nFrontCoverMode, 5);
  EXPECT_EQ(+out->oemDev.nBackCoverMode, 4);
}

// Carbon copy turned on without a tray chosen, with no details dialog to
// choose one: the user is told, and carbon copy stays off.
TEST_F(CoverSheet, CarbonCopyWithoutDetailsIsTurnedOffAgain) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  bool shown = false, checked = true;
  vx::ui::AnswerMessageBox(IDOK);
  session.Run(S::kCover, out.get(), [&](HWND sheet, HWND page) {
    shown = IsWindowVisible(GetDlgItem(page, kCarbonCopy)) != 0;
    if (!shown) return;
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kCarbonCopy)));
    checked = S::Checked(page, kCarbonCopy);
    vx::ui::Press(IDOK)(sheet);
  });
  ASSERT_TRUE(shown);
  EXPECT_FALSE(checked);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(out->oemDev.CarbonCopyTBL.bCarbonCopy, 0);
}

// Carbon copy stored with its trays, opened after Tray 2 was taken away: the
// tray goes with the model's notice, and carbon copy left with no tray at
// all is switched off and said so, as its dialog would have it.
TEST_F(CoverSheet, CarbonCopyWhoseTraysAreRemovedIsFitted) {
  struct Case {
    const char *what;
    BYTE tray1;
    bool stays;
  } cases[] = {{"tray 2 only", 0, false}, {"trays 1 and 2", 1, true}};
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(session.SetDeviceOption(u"Tray 2", u"Not Installed"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vx::ui::ResetScript();
    std::unique_ptr<DocDMode> in = session.Defaults();
    auto &cc = in->oemDev.CarbonCopyTBL;
    cc.bCarbonCopy = 1;
    cc.bCopyTray1 = c.tray1;
    cc.bCopyTray2 = 1;
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    bool checked = !c.stays;
    vx::ui::AnswerMessageBox(IDOK);
    session.Run(
        S::kCover, out.get(),
        [&](HWND sheet, HWND page) {
          checked = S::Checked(page, kCarbonCopy);
          vx::ui::Press(IDOK)(sheet);
        },
        in.get());
    EXPECT_EQ(checked, c.stays);
    EXPECT_EQ(out->oemDev.CarbonCopyTBL.bCarbonCopy, c.stays ? 1 : 0);
    EXPECT_EQ(out->oemDev.CarbonCopyTBL.bCopyTray2, 0);
    EXPECT_EQ(out->oemDev.CarbonCopyTBL.bCopyTray1, c.tray1);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    const std::u16string told = vx::ui::MessageBoxes()[0].text;
    EXPECT_NE(told.find(u"Tray 2 is not installed."), std::u16string::npos) << vx::ToUtf8(told);
    EXPECT_EQ(told.find(u"Carbon copy needs a tray") != std::u16string::npos, !c.stays) << vx::ToUtf8(told);
  }
}

// A sheet that may not change settings disables the page's list and leaves
// the list editor and the post-inserter covers alone.
TEST_F(CoverSheet, AReadOnlySheetDisablesThePagesList) {
  static const int kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1148, 1305, 1308, 1311, 1150,
                                  1314, 1315, 1316, 1159, 1222, 1214, 1320, 1321, 1322, 3325, 3326, 1032};
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  std::string enabled;
  bool piFront = false;
  session.Run(
      S::kCover, out.get(),
      [&](HWND, HWND page) {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1133, BN_CLICKED), 0);
        for (int id : kReadOnly)
          if (S::Enabled(page, id)) enabled += std::to_string(id) + " ";
        piFront = !IsWindowVisible(GetDlgItem(page, 1216)) || S::Enabled(page, 1216);
      },
      nullptr, DM_NOPERMISSION);
  EXPECT_EQ(enabled, "");
  EXPECT_TRUE(piFront);
}

// The Per Page Setting dialog opened from the page, as a user edits a page
// range: the kind line of `kind` is chosen and then option `value` in the
// value combo; false when either is missing.
bool ChoosePerPage(HWND dialog, int kind, int value) {
  HWND kinds = GetDlgItem(dialog, 1609), values = GetDlgItem(dialog, 1610);
  bool found = false;
  for (int i = 0, n = int(SendMessageW(kinds, LB_GETCOUNT, 0, 0)); i < n && !found; ++i)
    if (SendMessageW(kinds, LB_GETITEMDATA, i, 0) == kind) found = vx::ui::Pick(kinds, i);
  if (!found) return false;
  for (int i = 0, n = int(SendMessageW(values, CB_GETCOUNT, 0, 0)); i < n; ++i)
    if (reinterpret_cast<const OptionRecord *>(SendMessageW(values, CB_GETITEMDATA, i, 0))->value == value)
      return vx::ui::Pick(values, i);
  return false;
}
// The entry of the list view's selected row.
const PerPageEntry *SelectedEntry(HWND dialog) {
  HWND list = GetDlgItem(dialog, 1539);
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  if (item.iItem < 0 || !SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<const PerPageEntry *>(item.lParam);
}

// The engine's per-page rules judge the column the user changed in the Per
// Page Setting dialog: a stapled page range made a blank sheet loses its
// staple (announced and agreed to), and with the binding on the right a
// staple at the right edge of a page range is refused with the model's
// warning.
TEST_F(CoverSheet, PerPageRulesJudgeTheChangedColumn) {
  enum : int { kStaple = 3, kPrintType = 1, kBlank = 0, kLeftTop = 261, kRightTop = 262 };
  struct Case {
    const char *what;
    SHORT binding;
    int kind, value;  // the user's second choice
    int staple;       // of the entry afterwards
  } cases[] = {
      {"a blank sheet is not stapled", 14, kPrintType, kBlank, 0},
      {"a staple at the binding edge's wrong side", 15, kStaple, kRightTop, kLeftTop},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vx::ui::ResetScript();
    DocSheetSession session;
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));  // pages are stapled
    auto in = session.Defaults();
    in->oemDev.nBinding = c.binding;
    in->oemDev.CoverMFP.bUsePerPageSet = 1;
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    bool opened = false, chosen = false;
    int stapled = -1, staple = -1;
    session.Run(
        S::kCover, out.get(),
        [&](HWND sheet, HWND page) {
          vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                                  opened = true;
                                  ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, 1102)));
                                  vx::ui::Type(GetDlgItem(d, 1614), u"2");
                                  ASSERT_TRUE(ChoosePerPage(d, kStaple, kLeftTop));
                                  if (const PerPageEntry *e = SelectedEntry(d)) stapled = e->nStaple;
                                  vx::ui::AnswerMessageBox(IDYES);
                                  chosen = ChoosePerPage(d, c.kind, c.value);
                                  if (const PerPageEntry *e = SelectedEntry(d)) staple = e->nStaple;
                                }),
                                vx::ui::Press(IDCANCEL)});
          ASSERT_TRUE(S::Enabled(page, 1215));
          vx::ui::Press(1215)(page);
          vx::ui::Press(IDCANCEL)(sheet);
        },
        in.get());
    EXPECT_TRUE(opened);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(stapled, kLeftTop);
    EXPECT_EQ(staple, c.staple);
    EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u) << "the notice or the warning";
    vx::ui::ResetScript();
  }
}

// A page range stapled at the right while the binding was on the right
// lies off the edge once the binding is automatic (the sample's default,
// the left edge here): the Per Page Setting dialog marks the range when it
// is chosen and, when it is chosen again, says that its staple goes off;
// agreed to, the range's staple is off, declined, it stays.
TEST_F(CoverSheet, PerPageStapleOffTheAutomaticEdgeIsSaid) {
  enum : int { kStaple = 3, kRightTop = 262, kNoStaple = 255 };
  struct Case {
    int answer;
    int staple;  // of the range afterwards
  } cases[] = {{IDYES, kNoStaple}, {IDNO, kRightTop}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer == IDYES ? "agreed" : "declined");
    vx::ui::ResetScript();
    DocSheetSession session;
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));  // pages are stapled
    auto in = session.Defaults();
    ASSERT_EQ(in->oemDev.nBinding, 14) << "automatic";
    in->oemDev.nBinding = 16;  // right
    in->oemDev.CoverMFP.bUsePerPageSet = 1;
    OEMDev_SetChecksum(&in->oemDev);
    auto right = std::make_unique<DocDMode>();
    bool chosen = false;
    session.Run(
        S::kCover, right.get(),
        [&](HWND sheet, HWND page) {
          vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                                  ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, 1102)));
                                  vx::ui::Type(GetDlgItem(d, 1614), u"2");
                                  chosen = ChoosePerPage(d, kStaple, kRightTop);
                                }),
                                vx::ui::Press(IDOK)});
          vx::ui::Press(1215)(page);
          vx::ui::Press(IDOK)(sheet);
        },
        in.get());
    ASSERT_TRUE(chosen);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 0u);

    right->oemDev.nBinding = 14;
    OEMDev_SetChecksum(&right->oemDev);
    auto out = std::make_unique<DocDMode>();
    int rows = -1, staple = -1;
    session.Run(
        S::kCover, out.get(),
        [&](HWND sheet, HWND page) {
          vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                                  HWND list = GetDlgItem(d, 1539);
                                  rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                                  vx::ui::AnswerMessageBox(c.answer);
                                  // The range, a row without one, and the range
                                  // again: choosing it again asks.
                                  for (int row : {1, 0, 1}) ASSERT_TRUE(vx::ui::ClickRow(list, row));
                                  if (const PerPageEntry *e = SelectedEntry(d)) staple = e->nStaple;
                                }),
                                vx::ui::Press(IDCANCEL)});
          vx::ui::Press(1215)(page);
          vx::ui::Press(IDCANCEL)(sheet);
        },
        right.get());
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(staple, c.staple);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"The staple of a page range is turned off"), std::u16string::npos)
        << vx::ToUtf8(vx::ui::MessageBoxes()[0].text);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    vx::ui::ResetScript();
  }
}

// The developer's clip test of the page's texts writes no misfit line for
// the sample's texts.
TEST_F(CoverSheet, ClipTestFindsNoMisfitForTheSampleTexts) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  const std::string report = session.ClipReport(S::kCover);
  EXPECT_NE(report.find("Cover Page Tab"), std::string::npos) << report;
  EXPECT_EQ(report.find("Check!!"), std::string::npos) << report;
}

}  // namespace
