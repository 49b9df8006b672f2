// The Layout page in the document sheet of a sample printer, opened the way
// an application opens it and answered by a script as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "icon_tips.h"
#include "model_switches.h"
#include "popup_picture.h"
#include "records/devmode.h"
#include "sample_rules.h"
#include "vx/text.h"
#include "vx/gdi_surface.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int {
  kNupCheck = 1779, kNup = 1025, kCombinationCheck = 1296, kCombination = 1031, kChapterCheck = 1294,
  kChapter = 1147, kDuplex = 1286, kBooklet = 1128, kBindingEdge = 1046, kBindingMargin = 1288,
  kMarginSetting = 1052, kBindingLabel = 1049,
};

class LayoutPage : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    session_ = std::make_unique<DocSheetSession>();
    ASSERT_TRUE(session_->ready());
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    session_.reset();
  }
  std::unique_ptr<DocSheetSession> session_;
};

// Each scripted session ends with OK; the output carries what leaving the
// page derived from the choices.
TEST_F(LayoutPage, LeavingThePageWritesTheDerivedLayoutFields) {
  struct Case {
    const char *name;
    std::function<void(OEMDEV &)> input;
    std::function<void(HWND page)> user;
    std::function<void(const DocDMode &)> expect;
  };
  const Case cases[] = {
      {"4-up with border",
       [](OEMDEV &o) { o.bNupBorder_ui = 1; },
       [](HWND page) {
         ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kNupCheck)));
         ASSERT_TRUE(S::PickText(page, kNup, u"4 Pages per Sheet"));
       },
       [](const DocDMode &d) {
         EXPECT_EQ(d.oemDev.bNup, 1);
         EXPECT_EQ(d.oemDev.nNup, 2);
         EXPECT_EQ(d.oemDev.bNupBorder, 1);
         EXPECT_EQ(d.oemDev.byNupPages, 1);
         EXPECT_EQ(d.oemDev.byBookletOrder, 1);
         EXPECT_EQ(d.oemDev.bPosterBorder, 0);
       }},
      {"poster 2x2 with overlap line",
       [](OEMDEV &o) { o.nPosterMarginLine = 1; },
       [](HWND page) {
         ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kNupCheck)));
         ASSERT_TRUE(S::PickText(page, kNup, u"2 x 2"));
       },
       [](const DocDMode &d) {
         EXPECT_EQ(d.oemDev.nNup, 7);
         EXPECT_EQ(d.oemDev.byPosterPages, 2);
         EXPECT_EQ(d.oemDev.bPosterBorder, 1);
         EXPECT_EQ(d.oemDev.bNupBorder, 2);
       }},
      {"booklet by the driver",
       [](OEMDEV &o) {
         o.bBinding = 1, o.bBookletBorder = 1, o.nBookletOrder = 2;
         o.bFrontCover = 1, o.nFrontCoverTray = 259, o.nBackCoverTray = 7;
       },
       [](HWND page) {
         ASSERT_TRUE(S::Checked(page, kBindingMargin));
         ASSERT_TRUE(S::PickText(page, kDuplex, u"Booklet"));
         EXPECT_FALSE(S::Checked(page, kBindingMargin));
         for (int id : {kBindingMargin, kBindingEdge, kMarginSetting, kBindingLabel})
           EXPECT_FALSE(S::Enabled(page, id)) << id;
         EXPECT_TRUE(S::Enabled(page, kBooklet));
       },
       [](const DocDMode &d) {
         EXPECT_EQ(d.oemDev.nDuplex, 3);
         EXPECT_EQ(d.oemDev.bBinding, 0);
         EXPECT_EQ(d.oemDev.byNupPages, 0);
         EXPECT_EQ(d.oemDev.byBookletOrder, 2);
         EXPECT_EQ(d.oemDev.bNupBorder, 1);
         EXPECT_EQ(d.oemDev.nBackCoverTray, 259);
       }},
      {"two-sided, long edge",
       [](OEMDEV &o) { o.nBinding = 15; },
       [](HWND page) { ASSERT_TRUE(S::PickText(page, kDuplex, u"2-Sided")); },
       [](const DocDMode &d) {
         EXPECT_EQ(d.oemDev.nDuplex, 2);
         EXPECT_EQ(d.dmPublic.dmDuplex, DMDUP_VERTICAL);
       }},
      {"two-sided, short edge",
       [](OEMDEV &o) { o.nBinding = 17; },
       [](HWND page) { ASSERT_TRUE(S::PickText(page, kDuplex, u"2-Sided")); },
       [](const DocDMode &d) {
         EXPECT_EQ(d.oemDev.nDuplex, 2);
         EXPECT_EQ(d.dmPublic.dmDuplex, DMDUP_HORIZONTAL);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto in = session_->Defaults();
    c.input(in->oemDev);
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    const LONG r = session_->Run(
        S::kLayout, out.get(),
        [&](HWND sheet, HWND page) {
          c.user(page);
          vx::ui::Press(IDOK)(sheet);
        },
        in.get());
    EXPECT_EQ(r, IDOK);
    c.expect(*out);
  }
}

// Binding Margin, the binding edge and its label: "+" enabled, "-" greyed.
std::string BindingStates(HWND page) {
  std::string s;
  for (int id : {kBindingMargin, kBindingEdge, kBindingLabel}) s += std::to_string(id) + (S::Enabled(page, id) ? "+ " : "- ");
  return s;
}

// Leaving a driver booklet gives the binding controls back: whichever way
// the user leaves it, the page shows them as the same settings show them
// when the sheet opens again, and Binding Margin can be ticked once more.
TEST_F(LayoutPage, LeavingABookletGivesTheBindingControlsBack) {
  struct Case {
    const char *name;
    std::function<void(HWND page)> leave;
  };
  const Case cases[] = {
      {"1-Sided", [](HWND page) { ASSERT_TRUE(S::PickText(page, kDuplex, u"1-Sided")); }},
      {"2-Sided", [](HWND page) { ASSERT_TRUE(S::PickText(page, kDuplex, u"2-Sided")); }},
      {"Default", [](HWND page) { ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1032))); }},
  };
  auto states = BindingStates;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vx::ui::ResetScript();
    std::string left, reopened;
    auto out = std::make_unique<DocDMode>();
    const LONG r = session_->Run(S::kLayout, out.get(), [&](HWND sheet, HWND page) {
      ASSERT_TRUE(S::PickText(page, kDuplex, u"Booklet"));
      ASSERT_FALSE(S::Enabled(page, kBindingEdge));
      c.leave(page);
      left = states(page);
      vx::ui::Press(IDOK)(sheet);
    });
    ASSERT_EQ(r, IDOK);
    EXPECT_NE(out->oemDev.nDuplex, 3);
    auto again = std::make_unique<DocDMode>();
    session_->Run(
        S::kLayout, again.get(),
        [&](HWND sheet, HWND page) {
          reopened = states(page);
          ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kBindingMargin)));
          vx::ui::Press(IDOK)(sheet);
        },
        out.get());
    EXPECT_EQ(left, "1288+ 1046+ 1049+ ");
    EXPECT_EQ(reopened, left);
    EXPECT_EQ(again->oemDev.bBinding, 1);
  }
}

// Under a rule that greys the binding edge (here: in landscape), leaving a
// booklet gives back Binding Margin but not the edge, and the edge's label
// stays greyed with it, as when the sheet opens.
TEST(LayoutPageUnderARule, LeavingABookletKeepsARuledBindingEdgeGreyedWithItsLabel) {
  vx::ui::ResetScript();
  DocSheetSession session(u"VX-C4030", [](const std::u16string &dir) {
    vx::test::WriteSampleRulesWith(
        VX_SAMPLE_CONSTRAINTS_SOURCE, dir, "VX-C4030",
        "  rule type=1022 keyword=\"BindingEdge_MFP\" option=\"\" compare=1005 keyword2=\"BindingEdge_MFP\" option2=\"\"\n"
        "    if keyword=\"Orientation\" option=\"Landscape\" compare=1005\n"
        "    tokens 0 1017\n"
        "    action code=1028 argument=0\n"
        "  end\n");
  });
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
  in->oemDev.nOrientation = 2;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  std::string opened, left;
  session.Run(
      S::kLayout, out.get(),
      [&](HWND sheet, HWND page) {
        opened = BindingStates(page);
        ASSERT_TRUE(S::PickText(page, kDuplex, u"Booklet"));
        ASSERT_TRUE(S::PickText(page, kDuplex, u"1-Sided"));
        left = BindingStates(page);
        vx::ui::Press(IDOK)(sheet);
      },
      in.get());
  EXPECT_EQ(opened, "1288+ 1046- 1049- ");
  EXPECT_EQ(left, opened);
  vx::ui::ResetScript();
}

// Chapter pages are checked when the page is left: a valid list is stored
// normalised, each fault tells the user with the model's message and keeps
// the page.
TEST_F(LayoutPage, ChapterPagesAreCheckedWhenThePageIsLeft) {
  struct Case {
    const char16_t *typed;
    bool leaves;
    std::u16string shown;  // the edit afterwards, or the message text part
  };
  const Case cases[] = {
      {u"2,4,6-10", true, u"2,4,6-10"},
      {u"10,2,4", true, u"2,4,10"},
      {u"2-5,4", false, u"These pages are given more than once: 4"},
      {u"0", false, u"The page list is not valid. Use numbers from 1, commas and hyphens."},
      {u"", false, u"Nothing was entered. Separate pages with commas and ranges with a hyphen, for example 2,4,6-10."},
      {u"123456789012", false, u"A page number above 9999 cannot be used."},
      {u"1-51", false, u"At most 50 chapter pages can be given."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    vx::ui::ResetScript();
    auto out = std::make_unique<DocDMode>();
    bool left = false;
    std::u16string edit;
    session_->Run(S::kLayout, out.get(), [&](HWND, HWND page) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kChapterCheck)));
      ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kChapter), c.typed));
      left = S::Leave(page);
      edit = S::Text(page, kChapter);
    });
    EXPECT_EQ(left, c.leaves);
    if (c.leaves) {
      EXPECT_EQ(edit, c.shown);
      EXPECT_TRUE(vx::ui::MessageBoxes().empty());
    } else {
      ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
      EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(c.shown), std::u16string::npos)
          << std::string(vx::ui::MessageBoxes()[0].text.begin(), vx::ui::MessageBoxes()[0].text.end());
    }
  }
  // The empty list also explains how pages are written.
  vx::ui::ResetScript();
  auto out = std::make_unique<DocDMode>();
  session_->Run(S::kLayout, out.get(), [&](HWND, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kChapterCheck)));
    S::Leave(page);
  });
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"for example 2,4,6-10"), std::u16string::npos);
}

// A valid chapter list reaches the job normalised.
TEST_F(LayoutPage, ChapterListIsStoredNormalised) {
  auto out = std::make_unique<DocDMode>();
  const LONG r = session_->Run(S::kLayout, out.get(), [&](HWND sheet, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kChapterCheck)));
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kChapter), u"6-10,4,2"));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(out->oemDev.bChapterMode, 1);
  EXPECT_EQ(std::u16string(out->oemDev.szChapterPage), u"2,4,6-10");
}

// A sheet that may not change settings disables the page's list, and the
// combination controls and popup buttons keep their own state.
TEST_F(LayoutPage, AReadOnlySheetDisablesThePagesList) {
  static const int kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1779, 1025, 1065, 1286, 1230,
                                  1049, 1046, 1288, 1289, 1290, 1291, 1204, 1294, 1035, 1147, 2306, 1032};
  auto out = std::make_unique<DocDMode>();
  std::string enabled;
  bool combinationBox = false;
  session_->Run(
      S::kLayout, out.get(),
      [&](HWND, HWND page) {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1133, BN_CLICKED), 0);
        for (int id : kReadOnly)
          if (S::Enabled(page, id)) enabled += std::to_string(id) + " ";
        combinationBox = S::Enabled(page, kCombinationCheck);
      },
      nullptr, DM_NOPERMISSION);
  EXPECT_EQ(enabled, "");
  EXPECT_TRUE(combinationBox);
}

// Every item of the pages-per-sheet combo draws its cell of the strip at
// x = 32 k, the picture with its mask.
TEST_F(LayoutPage, ComboItemsDrawTheirCellOfTheStrip) {
  auto out = std::make_unique<DocDMode>();
  std::vector<std::pair<std::u16string, std::vector<LONG>>> drawn;
  session_->Run(S::kLayout, out.get(), [&](HWND, HWND page) {
    HWND combo = GetDlgItem(page, kNup);
    const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto recorder = vx::gdi::StartRecording(dc);
    for (int i = 0; i < n; ++i) {
      recorder->Clear();
      DRAWITEMSTRUCT item{ODT_COMBOBOX, kNup, static_cast<UINT>(i), ODA_DRAWENTIRE, 0, combo, dc, {0, 0, 200, 34},
                          static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, i, 0))};
      SendMessageW(page, WM_DRAWITEM, kNup, reinterpret_cast<LPARAM>(&item));
      WCHAR text[64] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      std::vector<LONG> sources;
      for (const vx::gdi::Call &call : recorder->calls)
        if (call.op == "StretchBlt" && (call.sourceId == 6050 || call.sourceId == 6051) && call.args.size() >= 8)
          sources.push_back(call.args[4]);
      drawn.emplace_back(text, sources);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  });
  // The sample offers five pages-per-sheet entries and the three posters;
  // the job is upright.
  const std::vector<std::pair<std::u16string, LONG>> expected = {
      {u"2 Pages per Sheet", 2 * 32}, {u"4 Pages per Sheet", 4 * 32}, {u"6 Pages per Sheet", 6 * 32}, {u"9 Pages per Sheet", 8 * 32},
      {u"16 Pages per Sheet", 10 * 32},           {u"2 x 2", 16 * 32},            {u"3 x 3", 18 * 32}, {u"4 x 4", 20 * 32}};
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(drawn[i].first, expected[i].first);
    EXPECT_EQ(drawn[i].second, (std::vector<LONG>{expected[i].second, expected[i].second})) << i;
  }
}

// The Style popup leaves the page with the tooltip windows it had: the page
// keeps one tooltip window and gives it back to its icons.
TEST_F(LayoutPage, StylePopupAddsNoTooltipWindow) {
  auto count = [] {
    int n = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
         w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
      ++n;
    return n;
  };
  auto out = std::make_unique<DocDMode>();
  int before = -1, after = -2;
  session_->Run(S::kLayout, out.get(), [&](HWND, HWND page) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kNupCheck)));
    before = count();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, 1124)));
    after = count();
  });
  EXPECT_GT(before, 0);
  EXPECT_EQ(after, before);
}

// Booklet Setting opened from the page shows the page's paper preview in
// its summary.
TEST_F(LayoutPage, BookletSettingShowsThePaperPreview) {
  auto out = std::make_unique<DocDMode>();
  vx::gdi::Image summary;
  session_->Run(S::kLayout, out.get(), [&](HWND, HWND page) {
    ASSERT_TRUE(S::PickText(page, kDuplex, u"Booklet"));
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                            summary = vx::test::ControlPicture(GetDlgItem(d, 1235));
                            EXPECT_TRUE(vx::test::SavePicture(d, "booklet_134_from_page"));
                          }),
                          vx::ui::Press(IDCANCEL)});
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kBooklet)));
  });
  ASSERT_GT(summary.width, 0);
  EXPECT_GT(vx::test::CountColour(summary, 0xFFFFFF), summary.pixels.size() / 20) << "the sheet of paper";
}

// The developer's clip test of the page's texts writes no misfit line for
// the sample's texts.
TEST_F(LayoutPage, ClipTestFindsNoMisfitForTheSampleTexts) {
  const std::string report = session_->ClipReport(S::kLayout, [&](HWND sheet, HWND) {
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/layout.png"));
    }
  });
  EXPECT_NE(report.find("Layout Tab"), std::string::npos) << report;
  EXPECT_EQ(report.find("Check!!"), std::string::npos) << report;
}

}  // namespace

namespace {

// A binding edge that leaves the staples off it says what moves: with
// 2 Staples (Right) on a right binding, choosing the automatic edge (the
// left one for portrait A4) moves them to the left edge with the model's
// notice, which names the move past its first line; the settings keep it.
TEST(LayoutBindingEdge, MovingTheEdgeAwayFromTheStaplesSaysWhatMoves) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
  auto in = session.Defaults();
  in->oemDev.nBinding = 16;
  in->oemDev.bStaple = 1;
  in->oemDev.nStapleMode = 6;  // 2 Staples (Right)
  in->oemDev.bCollate = 1;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  vx::ui::AnswerMessageBox(IDYES);
  session.Run(
      S::kLayout, out.get(),
      [&](HWND sheet, HWND page) {
        HWND edge = GetDlgItem(page, kBindingEdge);
        const int n = static_cast<int>(SendMessageW(edge, CB_GETCOUNT, 0, 0));
        int automatic = -1;
        for (int i = 0; i < n && automatic < 0; ++i) {
          WCHAR text[64] = {};
          if (SendMessageW(edge, CB_GETLBTEXTLEN, i, 0) < 64) SendMessageW(edge, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
          if (std::u16string_view(text).find(u"Auto") != std::u16string_view::npos) automatic = i;
        }
        ASSERT_GE(automatic, 0);
        ASSERT_TRUE(vx::ui::Pick(edge, automatic));
        vx::ui::Press(IDOK)(sheet);
      },
      in.get());
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const std::u16string text = vx::ui::MessageBoxes()[0].text;
  const size_t line = text.find(u'\n');
  ASSERT_NE(line, std::u16string::npos) << vx::ToUtf8(text);
  EXPECT_NE(text.find_first_not_of(u"\r\n ", line), std::u16string::npos) << vx::ToUtf8(text);
  EXPECT_EQ(out->oemDev.nBinding, 14);
  EXPECT_EQ(out->oemDev.nStapleMode, 5);  // 2 Staples (Left)
}

}  // namespace

namespace {

// A booklet on the Layout page: the hint panel says how a booklet is made,
// on every sample model, in the model's words.  Where the driver lays the
// booklet out, Booklet Setting chooses its binding, so Binding Edge is
// locked and the icons beside it and beside Binding Margin say so, each
// with its own tip.  Where the printer makes the booklet there is no
// Booklet Setting and nothing to point to: no icon shows.
TEST(LayoutBookletHints, ThePanelAndTheBindingIconsSayWhy) {
  enum : int { kEdgeIcon = 2223, kMarginIcon = 2224 };
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(vx::ToAnsi(model));
    const bool driverBooklet =
        vx::test::FeatureValue(VX_SOURCE_DIR "/models/series-c/VORDEX_D.qmds", model, "BookletPrint") == "Driver";
    vx::ui::ResetScript();
    DocSheetSession session(model);
    ASSERT_TRUE(session.ready());
    auto out = std::make_unique<DocDMode>();
    std::u16string panel, edge, margin;
    bool edgeShown = false, marginShown = false, marginOffered = false, settingOffered = false, edgeLocked = false;
    session.Run(S::kLayout, out.get(), [&](HWND sheet, HWND page) {
      ASSERT_TRUE(S::PickText(page, kDuplex, u"Booklet"));
      panel = S::Text(page, 1016);
      edgeShown = vx::test::IconShown(page, kEdgeIcon);
      marginShown = vx::test::IconShown(page, kMarginIcon);
      marginOffered = IsWindowVisible(GetDlgItem(page, kBindingMargin)) != 0;
      settingOffered = IsWindowVisible(GetDlgItem(page, kBooklet)) != 0;
      edgeLocked = !S::Enabled(page, kBindingEdge);
      edge = vx::test::IconTip(page, kEdgeIcon);
      margin = vx::test::IconTip(page, kMarginIcon);
      if (const char *dir = std::getenv("VX_SHOT_DIR")) {
        HBITMAP shot = vx::ui::PaintWindow(sheet);
        EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/layout-booklet-" + vx::ToAnsi(model) + ".png"));
        for (int icon : {kEdgeIcon, kMarginIcon})
          if (HBITMAP tip = vx::test::IconTipPicture(page, icon))
            vx::gdi::WritePng(tip, std::string(dir) + "/layout-tip-" + std::to_string(icon) + "-" + vx::ToAnsi(model) + ".png");
      }
    });
    EXPECT_EQ(panel, u"Booklet prints two pages on each side of a sheet; fold the stack in the middle to make the booklet.");
    EXPECT_EQ(settingOffered, driverBooklet);
    EXPECT_EQ(edgeShown, driverBooklet);
    if (driverBooklet) {
      EXPECT_TRUE(edgeLocked);
      EXPECT_EQ(edge, u"A booklet is bound on the edge chosen in Booklet Setting.");
    }
    // A model that offers no binding margin shows no icon beside it.
    EXPECT_EQ(marginShown, driverBooklet && marginOffered);
    if (driverBooklet && marginOffered) {
      EXPECT_EQ(margin, u"A booklet has no binding margin: each page is centered on its half of the sheet.");
    }
  }
}

}  // namespace
