// Index Paper Setting over a document sheet of a sample printer, with the
// per-page list state set as the Per Page Setting dialog sets it: the gap's
// limit by paper and tab count, paper fallback, typing and up-downs, range
// messages at OK, Default, Cancel, the summary labels and a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page_framework/page_framework.h"
#include "per_page/index_paper.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_setting.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "clip_test_run.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// The control ids passed to the constraint runner, in call order, and the ids it is to refuse.
// Both are global because the runner is a plain function; SetUp empties them for each test.
std::vector<int> g_runs;
std::vector<int> g_refuse;
// Records the call before deciding, so refused changes appear in g_runs as well.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  for (int id : g_refuse)
    if (id == control) return kCstRefused;
  return kCstCompleted;
}

constexpr int kSize = 1000, kCount = 1002, kAbove = 1645, kGap = 1654, kGapSpin = 1659, kTextPos = 1656;

// Each test edits `tab()`, then calls Open with the steps to play inside the dialog, then checks
// `tab()` and g_runs again. What `tab()` refers to changes on the way: the fixture's own list, the
// dialog's edited copy, and finally the list handed back to the work area.
class IndexPaperDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    // The sample model has to be selected before the sheet is initialised from its printer and
    // before Ctx_Current() is used for the capabilities below.
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    PerPagePopups_Install();
    PerPagePopups_InstallIndexPaper();
    g_runs.clear();
    g_refuse.clear();
    Page_SetConstraintRunner(Engine);
    CmnDevCap *cap = Ctx_Current()->devCap;
    cap->bCapPPS_TabPaper = 1;
    cap->nCapPPS_TabPaperSetting = 1;
    // The Per Page Setting dialog shows list 4 ("Chapters").
    Sheet_GetPrivateDevMode(&sheet_.context)->CoverMFP.bUsePerPageSet = 1;
    // List numbers start at 1, so this is index 3 of the work area's array, the one Open fills
    // from list_.
    Sheet_GetPrivateDevMode(&sheet_.context)->CoverMFP.nPerPageList = 4;
    std::memset(&list_, 0, sizeof list_);
    std::memcpy(list_.name, u"Chapters", sizeof u"Chapters");
    // A4 tab paper with five tabs, 34 mm above and below, a gap of 10 and text position 0.
    // DefaultTakesTheBuiltInTabPaper expects these same values from the Default button.
    list_.tab = TabPaper{9, {2100, 2970}, 1860, 5, 34, 34, 10, 0};
    // Lets a test change the list's tab paper before Open clones it.
    tab_ = &list_.tab;
  }
  void TearDown() override {
    // An answer left over means that a dialog the test had scripted never opened.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    PageWorkArea *w = Sheet_GetWorkArea(&sheet_.context);
    // The work area holds clones made for this test, so they are freed here and their slots
    // cleared. The runner and the popup slots are reset too, so that nothing carries over into the
    // next test.
    for (size_t i = 0; i < sizeof w->apPerPageList / sizeof w->apPerPageList[0]; ++i) {
      PerPageList_Free(static_cast<PerPageList *>(w->apPerPageList[i]));
      w->apPerPageList[i] = nullptr;
    }
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotIndexPaperSetting, nullptr);
    Popup_SetSlot(kSlotPerPageSetting, nullptr);
    vx::ui::ResetScript();
  }
  // Opens the Index Paper dialog from the Per Page Setting dialog's button
  // and closes that one with OK; `tab()` is the edited tab paper while the
  // dialog is open and the handed-over one afterwards.  The constraint runs
  // and the result are those of the Index Paper dialog.
  int Open(std::vector<vx::ui::Step> steps) {
    PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
    for (int k = 0; k < kPerPageListCount; ++k) {
      // Every list gets its own clone: list_ at index 3, an empty list elsewhere.
      PerPageList empty{};
      work->apPerPageList[k] = PerPageList_Clone(k == 3 ? &list_ : &empty);
    }
    std::vector<int> runs;
    // Goes in front of the caller's steps so that `tab()` already means the edited copy when the
    // first of them runs. The copy is found through the parent, the Per Page Setting dialog.
    steps.insert(steps.begin(), Do([&](HWND d) { tab_ = IndexPaper_EditedTabPaper(GetParent(d)); }));
    vx::ui::AnswerDialog({Do([&](HWND perPage) {
                            // Drops the runs made while the outer dialog was opening. The copy
                            // taken after the click, before OK is pressed there, likewise keeps
                            // that dialog's later runs out of the result.
                            g_runs.clear();
                            // The nested answer must be queued before the click, because the click
                            // returns only once the Index Paper dialog has closed.
                            vx::ui::AnswerDialog(std::move(steps));
                            // Over a read-only sheet the button is locked;
                            // the dialog must lock its own fields as well.
                            if (!sheet_.state->bPermission) EnableWindow(GetDlgItem(perPage, 1109), TRUE);
                            vx::ui::Click(GetDlgItem(perPage, 1109));
                            runs = g_runs;
                          }),
                          Press(IDOK)});
    EXPECT_EQ(PerPageSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), IDOK);
    g_runs = runs;
    // The edited copy belonged to the dialog, which is now closed, so `tab()` moves on to the list
    // in the work area.
    tab_ = &static_cast<PerPageList *>(work->apPerPageList[3])->tab;
    // The outer dialog was opened without an owner, so the first record that has one is taken as
    // the Index Paper dialog. Without such a record the result is 0.
    for (const vx::ui::DialogRecord &d : vx::ui::Dialogs())
      if (d.owner) return int(d.result);
    return 0;
  }
  TabPaper &tab() { return *tab_; }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  static void Type(HWND d, int id, std::u16string_view text) { vx::ui::Type(GetDlgItem(d, id), text); }
  // Checks only that the picture could be written, below the working directory; its content is not
  // compared with anything.
  static void Picture(HWND d, const std::string &name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/" + name));
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  PerPageList list_;
  TabPaper *tab_ = nullptr;
};

// Help shows the dialog's topic; with the developer's keys held it reports
// instead whether every text fits its control, the two lists' items too.
TEST_F(IndexPaperDialog, HelpOrTheTextFitReport) {
  vx::test::ClipTestRun clip(sample_.printer, sample_.env->DriverDir());
  ASSERT_TRUE(clip.ok());
  EXPECT_EQ(Open({Do([&](HWND d) { clip.PressHelpTwice(d); }), Press(IDCANCEL)}), IDCANCEL);
  // Two presses but a single topic: the press with the developer's keys held must produce the
  // report and not open help.
  EXPECT_EQ(clip.topics, std::vector<ULONG_PTR>{3795}) << "help once, for the plain press";
  const std::string &report = clip.report;
  for (const char *line : {"********** Index Paper Setting Dialog Start", "TabPaperPaperSize Combo -- \"",
                           "TabPaperNumofTab Combo -- \"", "********** Index Paper Setting Dialog Finish"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_EQ(report.find("Check!!"), std::string::npos) << "a sample text that does not fit\n" << report;
}

// Paper 1 is Letter. From 10 to 15 tabs its limit is 29 minus the count, so 12 tabs give 17; for
// the other paper it is 30 minus the count from 11 tabs on. The rows for 16 and 0 check that
// counts outside the table fall back to 20.
TEST(IndexPaperGap, LimitFollowsPaperAndTabCount) {
  struct Case {
    int tabs, letter, other;
  } cases[] = {{2, 20, 20},  {9, 20, 20},  {10, 19, 20}, {11, 18, 19}, {12, 17, 18},
               {13, 16, 17}, {14, 15, 16}, {15, 14, 15}, {16, 20, 20}, {0, 20, 20}};
  for (const Case &c : cases) {
    EXPECT_EQ(IndexPaper_MaxGap(1, c.tabs), c.letter) << c.tabs;
    EXPECT_EQ(IndexPaper_MaxGap(9, c.tabs), c.other) << c.tabs;
  }
}

TEST_F(IndexPaperDialog, TwelveTabsOnLetterHoldTheGapToSeventeen) {
  // The stored gap of 20 is above the limit of 17 for this paper and count, so opening the dialog
  // alone must already lower it.
  tab() = TabPaper{1, {2159, 2794}, 127, 12, 15, 15, 20, 0};
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Text(d, 1655), u"mm [0...17]");
                        EXPECT_EQ(Text(d, kGap), u"17");
                        EXPECT_EQ(+tab().nGap, 17u);  // shown and stored as the limit
                        EXPECT_EQ(Text(d, kSize), u"Letter Tab");
                        EXPECT_EQ(Text(d, kCount), u"12 Tabs");
                        // A gap above the limit is typed but not stored.
                        Type(d, kGap, u"18");
                        EXPECT_EQ(+tab().nGap, 17u);
                        // Down to five tabs: the limit is 20 again.
                        vx::ui::Choose(kCount, 3)(d);
                        EXPECT_EQ(+tab().nNumberOfTab, 5u);
                        EXPECT_EQ(Text(d, 1655), u"mm [0...20]");
                        Type(d, kGap, u"20");
                        EXPECT_EQ(+tab().nGap, 20u);
                        // The up-down stays within the range.
                        vx::ui::Spin(GetDlgItem(d, kGapSpin), 3);
                        // Three steps up from 20 change nothing; two steps down then give 18, the
                        // value expected after OK.
                        EXPECT_EQ(Text(d, kGap), u"20");
                        vx::ui::Spin(GetDlgItem(d, kGapSpin), -2);
                        EXPECT_EQ(+tab().nGap, 18u);
                        Picture(d, "index_paper_140.png");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+tab().nNumberOfTab, 5u);
  EXPECT_EQ(+tab().nGap, 18u);
  // Only the new tab count went through the constraint runner; typing and spinning the gap did
  // not.
  EXPECT_EQ(g_runs, (std::vector<int>{kCount}));
}

// No option has id 77, so the paper id, its size and the horizontal tab offset are replaced
// together, while the tab count and spaces stay as stored.
TEST_F(IndexPaperDialog, UnknownPaperFallsBackToTheBuiltInOne) {
  tab() = TabPaper{77, {1000, 1000}, 5, 3, 1, 2, 3, 4};
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Text(d, kSize), u"A4 Tab");
                        EXPECT_EQ(+tab().nPaperSize, 9u);
                        EXPECT_EQ(+tab().sizPaper.cx, 2100);
                        EXPECT_EQ(+tab().sizPaper.cy, 2970);
                        EXPECT_EQ(+tab().ofsHorzTab, 1860u);
                        EXPECT_EQ(+tab().nNumberOfTab, 3u);  // the rest is kept
                        EXPECT_EQ(+tab().nSpaceBelow, 2u);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
}

// The steps build on each other: 5 is stored first, so the rejected 60 can be seen to leave it
// alone, and the refusal is switched on only for the last change.
TEST_F(IndexPaperDialog, TypingFiltersRangesMessagesAndCancelRestores) {
  const TabPaper before = tab();
  const int r = Open({Do([&](HWND d) {
                        Type(d, kAbove, u"5x");
                        EXPECT_EQ(Text(d, kAbove), u"5");
                        EXPECT_EQ(+tab().nSpaceAbove, 5u);
                        Type(d, kTextPos, u"7");
                        EXPECT_EQ(+tab().nTextPosition, 7u);
                        // Out of range: typed, not stored; OK names the field
                        // with its limits and stays open.
                        Type(d, kAbove, u"60");
                        EXPECT_EQ(+tab().nSpaceAbove, 5u);
                        // Queued before the click, since the message box opens inside it.
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        // An ASSERT in a step leaves only that step's function; the closing Cancel
                        // is still played.
                        ASSERT_TRUE(IsWindow(d));
                        ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The value entered is not valid. Enter a top space from 0 to 50 mm.");
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kAbove));
                        // An empty field is refused the same way.
                        SetDlgItemTextW(d, kAbove, u"");
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        ASSERT_TRUE(IsWindow(d));
                        // A refused tab count comes back.
                        g_refuse = {kCount};
                        vx::ui::Choose(kCount, 8)(d);
                        EXPECT_EQ(+tab().nNumberOfTab, 5u);
                        EXPECT_EQ(Text(d, kCount), u"5 Tabs");
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  // Covers the whole record: the top space of 5 and the text position of 7, both stored while the
  // dialog was open, must be gone again.
  EXPECT_EQ(std::memcmp(&tab(), &before, sizeof before), 0);
}

TEST_F(IndexPaperDialog, DefaultTakesTheBuiltInTabPaper) {
  // Differs from the built-in tab paper in paper, tab count, spaces, gap and text position, so a
  // field that Default forgot would show up in the comparison.
  tab() = TabPaper{1, {2159, 2794}, 127, 12, 15, 15, 5, 3};
  const int r = Open({Do([&](HWND d) {
                        vx::ui::Click(GetDlgItem(d, 1032));
                        EXPECT_EQ(Text(d, kSize), u"A4 Tab");
                        EXPECT_EQ(Text(d, kCount), u"5 Tabs");
                        EXPECT_EQ(Text(d, kAbove), u"34");
                        EXPECT_EQ(Text(d, kGap), u"10");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  const TabPaper want{9, {2100, 2970}, 1860, 5, 34, 34, 10, 0};
  EXPECT_EQ(std::memcmp(&tab(), &want, sizeof want), 0);
  // Default runs the constraint once for the dialog as a whole, with control 0 instead of a
  // control's id.
  EXPECT_EQ(g_runs, (std::vector<int>{0}));
}

TEST_F(IndexPaperDialog, ReadOnlySheetLocksTheFields) {
  // Has to be set before Open, which looks at it to decide whether to unlock the button that leads
  // to this dialog.
  sheet_.state->bPermission = 0;
  Open({Do([&](HWND d) {
          for (int id : {kSize, kCount, kAbove, kGap, kTextPos, 1032}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id)));
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
        }),
        Press(IDCANCEL)});
}

// Up to five tabs are labelled one by one; with more, the first two and the last two are shown and
// the fifth label is empty, as 7 tabs give 1/7, 2/7, 6/7 and 7/7.
TEST_F(IndexPaperDialog, SummaryLabelsByTabCount) {
  struct Case {
    int tabs;
    std::vector<std::u16string> labels;
  } cases[] = {
      {2, {u"1/2", u"2/2", u"", u"", u""}},
      {5, {u"1/5", u"2/5", u"3/5", u"4/5", u"5/5"}},
      {7, {u"1/7", u"2/7", u"6/7", u"7/7", u""}},
      {15, {u"1/15", u"2/15", u"14/15", u"15/15", u""}},
  };
  // Shared by all cases on purpose of the check: after five tabs the fifth label holds 5/5, and
  // the case with seven passes only if that text is cleared.
  TabSummaryLabels labels;
  for (const Case &c : cases) {
    TabPaper paper{9, {2100, 2970}, 1860, DWORD(c.tabs), 34, 34, 10, 0};
    IndexPaper_FillSummaryLabels(paper, &labels);
    EXPECT_EQ(labels.tabCount, c.tabs);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::u16string(labels.tabLabel[i]), c.labels[size_t(i)]) << c.tabs << " " << i;
  }
  EXPECT_EQ(std::u16string(labels.label[0]), u"Top space");
  EXPECT_EQ(std::u16string(labels.label[3]), u"Caption position");
}

}  // namespace
