// The Finish page in the document sheet of a sample printer, opened the way
// an application opens it and answered by a script as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "devcap/devcap.h"
#include "doc_sheet_session.h"
#include "records/devmode.h"
#include "vx/gdi_surface.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int {
  kStaple = 1026, kStapleMode = 1047, kFold = 1037, kFoldMode = 1053, kDivision = 1182, kCredit = 1184,
  kFoldPagesLabel = 3355, kFoldPages = 3356, kFoldPagesSpin = 3357, kFoldPagesRange = 3358, kDefault = 1032, kTrim = 1044,
};

class FinishPage : public ::testing::Test {
 protected:
  void SetUp() override { vx::ui::ResetScript(); }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
};

// Draws item `index` of an owner-drawn combo of the page and answers the
// recorded calls.
std::vector<vx::gdi::Call> DrawItem(HWND page, int id, int index) {
  HWND combo = GetDlgItem(page, id);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto recorder = vx::gdi::StartRecording(dc);
  DRAWITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(id), static_cast<UINT>(index), ODA_DRAWENTIRE, 0, combo, dc,
                      {0, 0, 200, 20}, static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, index, 0))};
  SendMessageW(page, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&item));
  std::vector<vx::gdi::Call> calls = recorder->calls;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return calls;
}

// With left binding, switching stapling on marks the positions on the other
// edges in the staple combo, and their items draw the warning icon.
TEST_F(FinishPage, StapleWithLeftBindingMarksTheOtherEdges) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->oemDev.nBinding = 15;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  std::map<std::string, bool> marked;
  std::map<std::string, bool> icon;
  session.Run(
      S::kFinish, out.get(),
      [&](HWND, HWND page) {
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kStaple)));
        const int n = static_cast<int>(SendDlgItemMessageW(page, kStapleMode, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          const auto *e = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(page, kStapleMode, CB_GETITEMDATA, i, 0));
          ASSERT_NE(e, nullptr);
          marked[e->szKeyword] = e->dwReserved != 0;
          bool drewIcon = false;
          for (const vx::gdi::Call &c : DrawItem(page, kStapleMode, i)) drewIcon = drewIcon || c.op == "DrawIconEx";
          icon[e->szKeyword] = drewIcon;
        }
      },
      in.get());
  const std::map<std::string, bool> expected = {{"StapleOff", false},        {"OneStapleLeftTop", false},
                                                {"OneStapleRightTop", true}, {"TwoStaplesLeft", false},
                                                {"TwoStaplesTop", true},     {"TwoStaplesRight", true}};
  EXPECT_EQ(marked, expected);
  EXPECT_EQ(icon, expected);
}

// A division credit out of range is kept while typed and refused with the
// model's message when the page is left.
TEST_F(FinishPage, DivisionCreditOutOfRangeKeepsThePage) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  bool left = true;
  session.Run(S::kFinish, out.get(), [&](HWND, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kDivision)));
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kCredit), u"0"));
    EXPECT_EQ(S::Text(page, kCredit), u"0");
    left = S::Leave(page);
  });
  EXPECT_FALSE(left);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const std::u16string text = vx::ui::MessageBoxes()[0].text;
  EXPECT_NE(text.find(u"The value entered is not valid."), std::u16string::npos);
  EXPECT_NE(text.find(u"Enter a number from 1 to 999."), std::u16string::npos);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
}

// On a model that folds selected sheets, the fold-page row is usable only
// for the two "select" fold modes.
TEST_F(FinishPage, SelectFoldModesEnableTheFoldPageRow) {
  DocSheetSession session(u"VX-C3020");
  ASSERT_TRUE(session.ready());
  struct Case {
    const char16_t *mode;
    bool enabled;
  };
  const Case cases[] = {{u"Half Fold", false},
                        {u"Half Fold (Select)", true},
                        {u"Letter Fold (Select)", true},
                        {u"Z-Fold", false}};
  auto out = std::make_unique<DocDMode>();
  std::u16string range;
  session.Run(S::kFinish, out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kFold)));
    for (const Case &c : cases) {
      ASSERT_TRUE(S::PickText(page, kFoldMode, c.mode));
      for (int id : {kFoldPagesLabel, kFoldPages, kFoldPagesSpin, kFoldPagesRange})
        EXPECT_EQ(S::Enabled(page, id), c.enabled) << id;
    }
    range = S::Text(page, kFoldPagesRange);
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/finish_3020.png"));
    }
  });
  EXPECT_EQ(range, u"[1...6]");
}

// Default on a page that already shows the defaults reports no change.
TEST_F(FinishPage, DefaultOnDefaultValuesChangesNothing) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  bool applyLit = true, applyLitAfterChange = false;
  session.Run(S::kFinish, out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kDefault)));
    applyLit = S::Enabled(sheet, ID_APPLY_NOW);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kTrim)));
    applyLitAfterChange = S::Enabled(sheet, ID_APPLY_NOW);
  });
  EXPECT_FALSE(applyLit);
  EXPECT_TRUE(applyLitAfterChange);
}

// A sheet that may not change settings disables the page's list.
TEST_F(FinishPage, AReadOnlySheetDisablesThePagesList) {
  static const int kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1026, 1047, 1029, 1050,
                                  1780, 1781, 1037, 1053, 1044, 1182, 1021, 1184, 1186, 3356, 3357,
                                  1177, 1179, 1142, 1144, 1183, 1055, 2304, 2117, 2118, 1032};
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  std::string enabled;
  session.Run(
      S::kFinish, out.get(),
      [&](HWND, HWND page) {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1133, BN_CLICKED), 0);
        for (int id : kReadOnly)
          if (S::Enabled(page, id)) enabled += std::to_string(id) + " ";
      },
      nullptr, DM_NOPERMISSION);
  EXPECT_EQ(enabled, "");
}

// The developer's clip test of the page's texts writes no misfit line for
// the sample's texts.
TEST_F(FinishPage, ClipTestFindsNoMisfitForTheSampleTexts) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  const std::string report = session.ClipReport(S::kFinish, [&](HWND sheet, HWND page) {
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kFold)));
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/finish.png"));
    }
  });
  EXPECT_NE(report.find("Finish Tab"), std::string::npos) << report;
  EXPECT_EQ(report.find("Check!!"), std::string::npos) << report;
}

}  // namespace

namespace {

// Transparencies are not stapled: with transparencies as the job's media
// the information icon beside Staple shows when the Finish page opens, and
// not with plain paper.
TEST_F(FinishPage, StapleIconShowsForTransparencies) {
  for (const bool transparency : {false, true}) {
    DocSheetSession session;
    ASSERT_TRUE(session.ready());
    auto in = session.Defaults();
    if (transparency) in->oemDev.nMediaType = in->oemDev.PTInfoAuto.nPaperType2 = 260;  // the automatic tray's
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    bool shown = !transparency;
    session.Run(
        S::kFinish, out.get(),
        [&](HWND sheet, HWND page) {
          HWND icon = GetDlgItem(page, 2197);
          RECT r{};
          GetClientRect(icon, &r);
          shown = icon && IsWindowVisible(icon) && r.right > 0 && r.bottom > 0;
          vx::ui::Press(IDCANCEL)(sheet);
        },
        in.get());
    EXPECT_EQ(shown, transparency);
  }
}

}  // namespace
