// Style Setting over a document sheet of a sample printer, driven by
// scripted answers: the lists per layout class, poster mode, refusals by the
// constraint engine, OK, Cancel, Default and read-only sheets; the picture
// numbers of the entries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "page_hooks/page_hooks.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Answers the engine gives by control ID. A control that is not listed is accepted, so a test
// names just the choices it wants refused.
std::map<WORD, unsigned> g_answers;
std::vector<int> g_runs;

// Logs the control before looking up the answer, so refused changes appear in g_runs as well as
// accepted ones.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  auto it = g_answers.find(control);
  return it == g_answers.end() ? kCstCompleted : it->second;
}

constexpr int kNup = 1025, kPaste = 1580, kLayout = 1405, kBorder = 1837, kKind = 1578, kDefault = 1032;

class StyleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    LayoutPopups_Install();
    PageHooks_Install();  // the paper preview of the summary
    g_answers.clear();
    g_runs.clear();
    Page_SetConstraintRunner(Engine);
    // Offers the three poster sizes in the N-up list; one test below turns this off again.
    Ctx_Current()->devCap->bCapPoster = 1;
    OEMDEV &o = settings();
    // The common start is portrait with N-up on. The nNup codes are not page counts: 1 is 2-up, 2
    // is 4-up, 3 is 6-up, 4 is 9-up, 5 is 16-up, and 7 to 9 are the posters.
    o.nOrientation = 1;
    o.bNup = 1;
    o.nNup = 1;
    o.nPageLayout = 0;
    o.byPosterPages = 1;
    o.bNupBorder_ui = 0;
    o.bPageBorder = 1;
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    // Empties the slot that LayoutPopups_Install filled, so that a later test has to install the
    // dialog for itself.
    Popup_SetSlot(kSlotStyleSetting, nullptr);
    vx::ui::ResetScript();
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return StyleSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  static int Count(HWND d, int id) { return int(SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0)); }
  static int Sel(HWND d, int id) { return int(SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0)); }
  // The combo's entry whose option value is `value`.
  static int IndexOf(HWND d, int id, int value) {
    for (int i = 0; i < Count(d, id); ++i) {
      int32_t e = 0;
      // The item data is a pointer to the entry's option record, and the value is read 36 bytes
      // into it. A change of that record's layout must be followed here, or the wrong entries are
      // picked.
      std::memcpy(&e, reinterpret_cast<const void *>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, i, 0) + 36), sizeof e);
      if (e == value) return i;
    }
    // The same number as CB_ERR, which Sel returns when nothing is selected.
    return -1;
  }
  static void Choose(HWND d, int id, int value) {
    const int i = IndexOf(d, id, value);
    // Ends Choose only, not the calling step, so the checks after a missing entry still run and
    // may fail as a consequence.
    ASSERT_GE(i, 0) << "value " << value << " in " << id;
    vx::ui::Pick(GetDlgItem(d, id), i);
  }
  static bool Visible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)) != 0; }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

TEST_F(StyleDialog, ChoicesFollowTheLayoutClassAndOkKeepsThem) {
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Count(d, kNup), 8);  // 2-up to 16-up and the three posters
                        // 2-up portrait: left-to-right orders.
                        EXPECT_EQ(Count(d, kLayout), 2);
                        EXPECT_EQ(IndexOf(d, kLayout, 1), 1);
                        EXPECT_FALSE(Visible(d, kPaste));
                        EXPECT_FALSE(Enabled(d, kKind));  // Border Line unchecked
                        // 4-up: the four corner orders, the order moved into them.
                        Choose(d, kNup, 2);
                        EXPECT_EQ(+settings().nNup, 2);
                        // The stored order 0 has no place among the 4-up orders, so the dialog
                        // itself changed it to 4 along with the N-up choice.
                        EXPECT_EQ(+settings().nPageLayout, 4);
                        EXPECT_EQ(Count(d, kLayout), 4);
                        Choose(d, kLayout, 7);
                        vx::ui::Click(GetDlgItem(d, kBorder));
                        EXPECT_TRUE(Enabled(d, kKind));
                        Choose(d, kKind, 2);
                        std::filesystem::create_directories("pictures");
                        EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/style_116.png"));
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().nNup, 2);
  EXPECT_EQ(+settings().nPageLayout, 7);
  EXPECT_EQ(+settings().bNupBorder_ui, 1);
  EXPECT_EQ(+settings().bPageBorder, 2);
  EXPECT_EQ(+settings().byPosterPages, 1);
  // Every change was checked by its own control.
  EXPECT_EQ(g_runs, (std::vector<int>{kNup, kLayout, kBorder, kKind}));
}

TEST_F(StyleDialog, PosterSizesSwitchTheControlsAndThePosterPages) {
  const int r = Open({Do([&](HWND d) {
                        for (int v : {7, 8, 9}) {
                          Choose(d, kNup, v);
                          // Poster codes 7, 8 and 9 stand for 2, 3 and 4 poster pages.
                          EXPECT_EQ(+settings().byPosterPages, v - 5);
                        }
                        EXPECT_TRUE(Visible(d, kPaste));
                        // The page order and border controls have no meaning for a poster, so they
                        // give way to the control that only posters use.
                        for (int id : {1404, kLayout, kBorder, kKind}) EXPECT_FALSE(Visible(d, id)) << id;
                        vx::ui::Click(GetDlgItem(d, kPaste));
                        // Leaving the posters sets the poster pages back to 1, while the option
                        // clicked just before is kept and is still set after OK.
                        Choose(d, kNup, 3);
                        EXPECT_EQ(+settings().byPosterPages, 1);
                        Choose(d, kNup, 9);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().nNup, 9);
  EXPECT_EQ(+settings().byPosterPages, 4);
  EXPECT_EQ(+settings().nPosterMarginLine, 1);
}

TEST_F(StyleDialog, RefusedChoicesAreTakenBackWhole) {
  // Two different refusing answers are used, so the test shows that both of them take the change
  // back.
  g_answers = {{kNup, kCstRefused}, {kBorder, kCstDeclined}};
  const int r = Open({Do([&](HWND d) {
                        // A refused poster size leaves the poster pages and
                        // the page order as they were.
                        Choose(d, kNup, 8);
                        EXPECT_EQ(+settings().nNup, 1);
                        EXPECT_EQ(+settings().byPosterPages, 1);
                        EXPECT_EQ(+settings().nPageLayout, 0);
                        EXPECT_EQ(Sel(d, kNup), IndexOf(d, kNup, 1));
                        EXPECT_FALSE(Visible(d, kPaste));
                        vx::ui::Click(GetDlgItem(d, kBorder));
                        EXPECT_EQ(+settings().bNupBorder_ui, 0);
                        EXPECT_EQ(IsDlgButtonChecked(d, kBorder), BST_UNCHECKED);
                        // No preview override outlives the check.
                        const PageWorkArea *w = Sheet_GetWorkArea(&sheet_.context);
                        // The preview shows a choice through these overrides while the engine is
                        // asked, so they must be cleared whichever way the answer goes.
                        EXPECT_EQ(w->previewOverrides.entries[kOvrNupCode].bSet, 0);
                        EXPECT_EQ(w->previewOverrides.entries[kOvrPageLayout].bSet, 0);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().nNup, 1);
  EXPECT_EQ(+settings().byPosterPages, 1);
}

TEST_F(StyleDialog, CancelRestoresTheSettingsAsOpened) {
  // A stored bottom-to-top order does not fit 2-up portrait pages: it is
  // fixed when the dialog opens, and Cancel keeps the fixed order.
  settings().nPageLayout = 3;
  OEMDEV before = settings();
  before.nPageLayout = 1;
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Sel(d, kLayout), IndexOf(d, kLayout, 1));
                        Choose(d, kNup, 5);
                        vx::ui::Click(GetDlgItem(d, kBorder));
                        // Ends on a poster, so Cancel must also undo the poster pages that this
                        // choice sets. The comparison takes in the whole structure.
                        Choose(d, kNup, 7);
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
}

TEST_F(StyleDialog, DefaultTakesTheFiveFieldsAndKeepsTheNupSwitch) {
  // Taken by value, so the expected defaults stay fixed whatever the dialog does with the sheet
  // later.
  const OEMDEV def = *Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  const int r = Open({Do([&](HWND d) {
                        Choose(d, kNup, 5);
                        vx::ui::Click(GetDlgItem(d, kBorder));
                        // Forgets the runs of the two edits above, so that what remains belongs to
                        // Default.
                        g_runs.clear();
                        vx::ui::Click(GetDlgItem(d, kDefault));
                        // Default is checked once for the whole set of fields, under control 0,
                        // rather than once per field.
                        EXPECT_EQ(g_runs, std::vector<int>{0});
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  // The N-up switch keeps the value from SetUp, even where the model's default differs.
  EXPECT_EQ(+settings().bNup, 1);
  EXPECT_EQ(+settings().nNup, +def.nNup);
  EXPECT_EQ(+settings().bNupBorder_ui, +def.bNupBorder_ui);
  EXPECT_EQ(+settings().bPageBorder, +def.bPageBorder);
  EXPECT_EQ(+settings().nPosterMarginLine, +def.nPosterMarginLine);
}

TEST_F(StyleDialog, WithoutPostersAStoredPosterSelectsNothingAndOkStays) {
  Ctx_Current()->devCap->bCapPoster = 0;
  // A poster size is stored although the model no longer offers one. Just the five N-up entries
  // are listed and nothing is selected, yet the controls still follow the stored poster value.
  settings().nNup = 8;
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Count(d, kNup), 5);
                        EXPECT_EQ(Sel(d, kNup), -1);
                        EXPECT_TRUE(Visible(d, kPaste));
                        // With nothing selected OK must not close the dialog; it moves the focus
                        // to the N-up list. After a valid choice the OK press at the end of the
                        // script succeeds.
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        EXPECT_TRUE(IsWindow(d));
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kNup));
                        Choose(d, kNup, 4);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().nNup, 4);
}

TEST_F(StyleDialog, ReadOnlySheetDisablesTheSettings) {
  // Without permission the sheet is read-only: the settings are greyed while the buttons that
  // leave the dialog still work, and OK changes no byte of the settings.
  sheet_.state->bPermission = 0;
  const OEMDEV before = settings();
  const int r = Open({Do([&](HWND d) {
                        for (int id : {1235, 1022, kNup, 1404, kLayout, kBorder, kKind, kDefault})
                          EXPECT_FALSE(Enabled(d, id)) << id;
                        for (int id : {IDOK, IDCANCEL, 9}) EXPECT_TRUE(Enabled(d, id)) << id;
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
}

// Calls the picture functions directly on a bare settings structure, without dialog, sheet or
// model.
TEST(StylePictures, PageOrderAndBorderCells) {
  struct Row {
    BYTE orientation, nup;
    int value, layoutCell, frameCell, lineCell;
  };
  // 2-up portrait, 2-up landscape, 4-up portrait (flat), 6-up portrait
  // (tall), 6-up landscape (flat), 9-up landscape (tall).
  const Row rows[] = {
      {1, 1, 0, 1, 1, 3},  {1, 1, 1, 3, 1, 3},  {2, 1, 3, 2, 0, 2},  {2, 1, 2, 0, 0, 2},
      {1, 2, 4, 4, 0, 2},  {1, 2, 7, 10, 0, 2}, {1, 3, 5, 9, 1, 3},  {2, 3, 6, 6, 0, 2},
      {2, 4, 5, 9, 1, 3},  {1, 5, 9, 0, 0, 2},
  };
  for (const Row &r : rows) {
    OEMDEV o{};
    o.nOrientation = r.orientation;
    o.bNup = 1;
    o.nNup = r.nup;
    SCOPED_TRACE(testing::Message() << "orientation " << int(r.orientation) << " nup " << int(r.nup));
    // The layout class picks the group of pictures and the order value the cell within it: 2-up
    // portrait with value 1 gives cell 3, 4-up portrait with value 7 gives cell 10.
    EXPECT_EQ(Style_PageLayoutCell(&o, Style_LayoutClass(&o), r.value), r.layoutCell);
    EXPECT_EQ(Style_BorderCell(&o, false, 1), r.frameCell);
    EXPECT_EQ(Style_BorderCell(&o, false, 2), r.lineCell);
  }
  OEMDEV o{};
  o.nOrientation = 1;
  o.bNup = 0;
  o.nNup = 2;
  // The class depends on the switch first: a 4-up code is stored here, but with N-up off it counts
  // for nothing.
  EXPECT_EQ(Style_LayoutClass(&o), -1);  // N-up off
  o.nDuplex = 3;
  // The same settings give 1 or 0 depending on who makes the booklet. For the driver's booklet the
  // stored 4-up code is passed over; for the device's it decides, as in the 4-up portrait rows
  // above.
  EXPECT_EQ(Style_BorderCell(&o, true, 1), 1);   // driver booklet, portrait: wide sheet
  EXPECT_EQ(Style_BorderCell(&o, false, 1), 0);  // device booklet: by the N-up value
}

}  // namespace
