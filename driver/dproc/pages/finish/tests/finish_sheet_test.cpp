// The Finish page in the document sheet of a sample printer, opened the way
// an application opens it and answered by a script as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devcap/devcap.h"
#include "doc_sheet_session.h"
#include "icon_tips.h"
#include "records/devmode.h"
#include "sample_rules.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int {
  kStaple = 1026, kStapleMode = 1047, kPunch = 1029, kPunchNum = 1050, kCreditSpin = 1185, kFold = 1037, kFoldMode = 1053, kDivision = 1182, kCredit = 1184,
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

// Chooses the item of an owner-drawn option combo whose option has the
// keyword.
bool PickKeyword(HWND page, int id, const std::string &keyword) {
  const int n = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const auto *e = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(page, id, CB_GETITEMDATA, i, 0));
    if (e && keyword == e->szKeyword) return vx::ui::Pick(GetDlgItem(page, id), i);
  }
  return false;
}

// With left binding, switching stapling on marks the positions on the other
// edges in the staple combo, and their items draw the warning icon (the
// system's shared one, drawn and never destroyed).
TEST_F(FinishPage, StapleWithLeftBindingMarksTheOtherEdges) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->oemDev.nBinding = 15;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  std::map<std::string, bool> marked;
  std::map<std::string, bool> icon;
  size_t sharedIconsDestroyed = 0;
  session.Run(
      S::kFinish, out.get(),
      [&](HWND, HWND page) {
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kStaple)));
        const size_t destroysBefore = vx::gdi::SharedIconDestroyCount();
        const int n = static_cast<int>(SendDlgItemMessageW(page, kStapleMode, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          const auto *e = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(page, kStapleMode, CB_GETITEMDATA, i, 0));
          ASSERT_NE(e, nullptr);
          marked[e->szKeyword] = e->dwReserved != 0;
          bool drewIcon = false;
          for (const vx::gdi::Call &c : DrawItem(page, kStapleMode, i)) drewIcon = drewIcon || c.op == "DrawIconEx";
          icon[e->szKeyword] = drewIcon;
        }
        sharedIconsDestroyed = vx::gdi::SharedIconDestroyCount() - destroysBefore;
      },
      in.get());
  const std::map<std::string, bool> expected = {{"OneStapleLeftTop", false}, {"OneStapleRightTop", true},
                                                {"TwoStaplesLeft", false},   {"TwoStaplesTop", true},
                                                {"TwoStaplesRight", true}};
  EXPECT_EQ(marked, expected);
  EXPECT_EQ(icon, expected);
  EXPECT_EQ(sharedIconsDestroyed, 0u) << "the warning icon is the system's own";
}

// With the staple finisher installed, every staple and punch position in
// either orientation is still chosen when the user comes back to the page
// (a position the binding edge rules out is moved to one the list offers),
// and the page can be left.
TEST_F(FinishPage, EveryStapleAndPunchPositionStaysChosenInBothOrientations) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
  struct Finishing {
    int check, list;
    std::vector<std::string> positions;  // option keywords
  };
  const Finishing finishings[] = {
      {kStaple, kStapleMode,
       {"OneStapleLeftTop", "OneStapleRightTop", "TwoStaplesLeft", "TwoStaplesTop", "TwoStaplesRight"}},
      {kPunch, kPunchNum, {"TwoHolesLeft", "TwoHolesTop", "ThreeHolesLeft", "FourHolesLeft"}},
  };
  for (const short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
    auto in = session.Defaults();
    in->dmPublic.dmOrientation = orientation;
    in->oemDev.nOrientation = static_cast<BYTE>(orientation);
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    LONG shownStaple = -1, shownPunch = -1;
    // Yes to the changes the rules announce (stapled sets are collated,
    // positions follow the binding edge).
    for (int i = 0; i < 40; ++i) vx::ui::AnswerMessageBox(IDYES);
    session.Run(
        S::kFinish, out.get(),
        [&](HWND sheet, HWND page) {
          HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
          for (const Finishing &f : finishings) {
            if (!S::Checked(page, f.check)) {
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, f.check)));
            }
            ASSERT_TRUE(S::Checked(page, f.check));
            for (const std::string &position : f.positions) {
              SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", " << position);
              ASSERT_TRUE(PickKeyword(page, f.list, position));
              // Away to Basics and back to Finishing.
              ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kBasics));
              ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kFinish));
              ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
              const LRESULT chosen = SendDlgItemMessageW(page, f.list, CB_GETCURSEL, 0, 0);
              ASSERT_GE(chosen, 0) << "the list is left without a choice";
              const auto *e = reinterpret_cast<const DevCapHeader *>(
                  SendDlgItemMessageW(page, f.list, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
              ASSERT_NE(e, nullptr);
              (f.list == kStapleMode ? shownStaple : shownPunch) = e->nValue;
              EXPECT_TRUE(S::Leave(page));
            }
          }
          vx::ui::Press(IDOK)(sheet);
        },
        in.get());
    // What the page showed last is what the settings keep.
    EXPECT_EQ(out->oemDev.nStapleMode, shownStaple) << orientation;
    EXPECT_EQ(out->oemDev.nPunchNum, shownPunch) << orientation;
  }
}

// Under the automatic binding edge a position off that edge is not taken
// silently.  Chosen on the page, it is refused with the model's warning;
// a position the binding edge leaves when the orientation turns is moved
// to the new edge with the model's notice, or, declined, the orientation
// stays.  What the list then shows is what it shows after leaving the page
// and coming back, and what the settings keep.
TEST_F(FinishPage, APositionOffTheAutomaticEdgeIsSaid) {
  struct Case {
    short orientation;
    int check, list;
    const char *first;     // the position chosen first
    const char *position;  // then chosen, or null: the orientation turns
    int answer;
    const char *shown;     // the position the list shows afterwards
    short orientationAfter;
  };
  constexpr short P = DMORIENT_PORTRAIT, L = DMORIENT_LANDSCAPE;
  const Case cases[] = {
      {P, kStaple, kStapleMode, "OneStapleLeftTop", "OneStapleRightTop", IDOK, "OneStapleLeftTop", P},
      {P, kStaple, kStapleMode, "OneStapleLeftTop", "TwoStaplesRight", IDOK, "OneStapleLeftTop", P},
      {P, kStaple, kStapleMode, "TwoStaplesLeft", "TwoStaplesTop", IDOK, "TwoStaplesLeft", P},
      {L, kStaple, kStapleMode, "TwoStaplesTop", "TwoStaplesLeft", IDOK, "TwoStaplesTop", L},
      {P, kPunch, kPunchNum, "TwoHolesLeft", "TwoHolesTop", IDOK, "TwoHolesLeft", P},
      {L, kPunch, kPunchNum, "TwoHolesTop", "ThreeHolesLeft", IDOK, "TwoHolesTop", L},
      {P, kStaple, kStapleMode, "TwoStaplesLeft", nullptr, IDYES, "TwoStaplesTop", L},
      {P, kStaple, kStapleMode, "TwoStaplesLeft", nullptr, IDNO, "TwoStaplesLeft", P},
      {P, kPunch, kPunchNum, "TwoHolesLeft", nullptr, IDYES, "TwoHolesTop", L},
  };
  const std::map<std::string, int> values = {{"OneStapleLeftTop", 3}, {"TwoStaplesLeft", 5}, {"TwoStaplesTop", 7},
                                             {"TwoHolesLeft", 4},     {"TwoHolesTop", 6}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " " << c.first << " " << (c.position ? c.position : "turn"));
    vx::ui::ResetScript();
    DocSheetSession session;
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
    auto in = session.Defaults();
    ASSERT_EQ(in->oemDev.nBinding, 14);
    in->dmPublic.dmOrientation = c.orientation;
    in->oemDev.nOrientation = static_cast<BYTE>(c.orientation);
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    std::string chosen, back;
    std::vector<vx::ui::MessageBoxRecord> told;
    session.Run(
        S::kFinish, out.get(),
        [&](HWND sheet, HWND page) {
          HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
          auto shown = [&] {
            const LRESULT i = SendDlgItemMessageW(page, c.list, CB_GETCURSEL, 0, 0);
            const auto *e = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(page, c.list, CB_GETITEMDATA, i, 0));
            return i >= 0 && e ? std::string(e->szKeyword) : std::string("(none)");
          };
          for (int i = 0; i < 3; ++i) vx::ui::AnswerMessageBox(IDYES);  // stapled sets are collated, ...
          ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, c.check)));
          ASSERT_TRUE(PickKeyword(page, c.list, c.first));
          ASSERT_EQ(shown(), c.first);
          vx::ui::ResetScript();
          vx::ui::AnswerMessageBox(c.answer);
          if (c.position) {
            ASSERT_TRUE(PickKeyword(page, c.list, c.position));
          } else {
            ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kBasics));
            HWND basics = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            ASSERT_TRUE(vx::ui::Click(GetDlgItem(basics, 1023)));
            ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kFinish));
          }
          told = vx::ui::MessageBoxes();
          chosen = shown();
          ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kBasics));
          ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kFinish));
          back = shown();
          vx::ui::Press(IDOK)(sheet);
        },
        in.get());
    // One box, and it says something beyond its first line.
    ASSERT_EQ(told.size(), 1u);
    const std::u16string text = told[0].text;
    const size_t line = text.find(u'\n');
    ASSERT_NE(line, std::u16string::npos) << vx::ToUtf8(text);
    EXPECT_GT(text.find_first_not_of(u"\r\n ", line), line) << vx::ToUtf8(text);
    EXPECT_NE(text.find_first_not_of(u"\r\n ", line), std::u16string::npos) << vx::ToUtf8(text);
    EXPECT_EQ(chosen, c.shown);
    EXPECT_EQ(back, c.shown);
    const int stored = c.list == kStapleMode ? out->oemDev.nStapleMode : out->oemDev.nPunchNum;
    EXPECT_EQ(stored, values.at(c.shown));
    EXPECT_EQ(out->oemDev.nOrientation, c.orientationAfter);
  }
}

// The page's preview (its header picture) as painted now.
vx::gdi::Image Preview(HWND sheet, HWND page) {
  vx::gdi::Image whole, part;
  if (!vx::gdi::Snapshot(vx::ui::PaintWindow(sheet), whole)) return part;
  RECT r{}, top{};
  GetWindowRect(GetDlgItem(page, 1235), &r);
  GetWindowRect(sheet, &top);
  const int x0 = r.left - top.left, y0 = r.top - top.top;
  part.width = r.right - r.left;
  part.height = r.bottom - r.top;
  for (int y = y0; y < y0 + part.height && y < whole.height; ++y)
    part.pixels.insert(part.pixels.end(), whole.pixels.begin() + y * whole.width + x0,
                       whole.pixels.begin() + y * whole.width + x0 + part.width);
  return part;
}

// With the finisher installed, every staple and punch position the page
// takes is drawn by the preview, on every sample model in both
// orientations (on a model that binds on any edge too).
TEST_F(FinishPage, ThePreviewDrawsEveryPositionTaken) {
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
    for (const short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
      SCOPED_TRACE(testing::Message() << vx::ToUtf8(model) << " " << orientation);
      vx::ui::ResetScript();
      DocSheetSession session(model);
      ASSERT_TRUE(session.ready());
      ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
      auto in = session.Defaults();
      in->dmPublic.dmOrientation = orientation;
      in->oemDev.nOrientation = static_cast<BYTE>(orientation);
      OEMDev_SetChecksum(&in->oemDev);
      auto out = std::make_unique<DocDMode>();
      std::string undrawn;
      int drawn = 0;
      session.Run(
          S::kFinish, out.get(),
          [&](HWND sheet, HWND page) {
            const vx::gdi::Image bare = Preview(sheet, page);
            for (auto [check, list] : {std::pair{kStaple, kStapleMode}, std::pair{kPunch, kPunchNum}}) {
              for (int i = 0; i < 4; ++i) vx::ui::AnswerMessageBox(IDYES);
              if (!S::Checked(page, check)) vx::ui::Click(GetDlgItem(page, check));
              const int n = static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCOUNT, 0, 0));
              for (int i = 0; i < n; ++i) {
                const auto *e = reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(page, list, CB_GETITEMDATA, i, 0));
                if (!e || e->nValue == 0) continue;
                vx::ui::AnswerMessageBox(IDOK);
                vx::ui::Pick(GetDlgItem(page, list), i);
                if (SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0) != i) continue;  // refused, and said
                const vx::gdi::Image now = Preview(sheet, page);
                if (vx::gdi::MaxChannelDifference(bare, now) <= 0) undrawn += std::string(e->szKeyword) + " ";
                else ++drawn;
                if (const char *dir = std::getenv("VX_SHOT_DIR"))
                  vx::gdi::WritePng(vx::ui::PaintWindow(sheet), std::string(dir) + "/finish-" + vx::ToUtf8(model) + "-" +
                                                                   std::to_string(orientation) + "-" + e->szKeyword + ".png");
              }
              vx::ui::Click(GetDlgItem(page, check));
            }
          },
          in.get());
      EXPECT_EQ(undrawn, "");
      EXPECT_GT(drawn, 0);
    }
}

// Right-clicking a setting of the page offers the My Tab menu, as on the
// other pages; the fold, finish tray and tray mode lists get their item tips
// while the page is shown and are given back when it is left.
TEST_F(FinishPage, OffersTheMyTabMenuAndItemTips) {
  DocSheetSession session(u"VX-C3020");
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  std::vector<std::string> items;
  std::string tips;
  session.Run(S::kFinish, out.get(), [&](HWND sheet, HWND page) {
    HWND staple = GetDlgItem(page, kStaple);
    RECT r{};
    GetWindowRect(staple, &r);
    vx::ui::AnswerMenu(0);
    vx::ui::RightClick(staple, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    if (!vx::ui::Menus().empty()) items = vx::ui::Menus().back().items;
    auto subclassed = [&] {
      std::string out;
      WNDCLASSEXW cls{};
      cls.cbSize = sizeof cls;
      GetClassInfoExW(nullptr, u"ComboBox", &cls);
      for (int id : {int(kFoldMode), 1179, 1144}) {
        HWND combo = GetDlgItem(page, id);
        out += combo && GetWindowLongPtrW(combo, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(cls.lpfnWndProc) ? "1" : "0";
      }
      return out;
    };
    tips = subclassed();
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kBasics));
    tips += " " + subclassed();
    ASSERT_TRUE(vx::ui::ClickTab(tabs, S::kFinish));
    tips += " " + subclassed();
  });
  std::string all;
  for (const std::string &i : items) all += i + "\n";
  EXPECT_NE(all.find("902"), std::string::npos) << all;
  EXPECT_EQ(tips, "111 000 111");
}

// A staple position the model's list lacks (as an application may hand
// in) leaves the list without a choice.  The printer has no finisher: the
// staple is given up as the sheet opens, and said; the list, greyed with
// its box, asks for nothing more.
TEST_F(FinishPage, AStapleGivenUpLeavesItsListWithoutAChoiceUnasked) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto in = session.Defaults();
  in->oemDev.bStaple = 1;
  in->oemDev.nStapleMode = 2;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  bool left = true;
  session.Run(
      S::kFinish, out.get(),
      [&](HWND, HWND page) {
        ASSERT_LT(SendDlgItemMessageW(page, kStapleMode, CB_GETCURSEL, 0, 0), 0);
        left = S::Leave(page);
      },
      in.get());
  EXPECT_TRUE(left);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"Stapling needs the staple finisher."), std::u16string::npos);
}

// Settings stored before the fold and output-order lists took the job's
// values (the Fold list's "Off" was 0, Half Fold 1, Tri-Fold 2, Z-Fold 3;
// Face Up was 1) may hold a value the list no longer offers.  A list a
// person can reach asks for a choice; one greyed by its box off keeps the
// value, which finishes nothing, and the page is left as it is.
TEST_F(FinishPage, AStoredValueTheListNoLongerOffersIsAskedForOnlyWhereItCounts) {
  struct Case {
    const char *what;
    void (*set)(OEMDEV &);
    int list;  // the list that asks for a choice; 0 when the page is left
  };
  const Case cases[] = {
      {"fold off, its old \"Off\"", [](OEMDEV &o) { o.bFolding = 0, o.nFoldingMode = 0; }, 0},
      {"fold off, its old Tri-Fold", [](OEMDEV &o) { o.bFolding = 0, o.nFoldingMode = 2; }, 0},
      {"punch off, its old \"Off\"", [](OEMDEV &o) { o.bPunch = 0, o.nPunchNum = 0; }, 0},
      {"the old Face Up", [](OEMDEV &o) { o.nOutputMode = 1; }, 1144},
      {"fold on, its old \"Off\"", [](OEMDEV &o) { o.bFolding = 1, o.nFoldingMode = 0; }, kFoldMode},
  };
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vx::ui::ResetScript();
    auto in = session.Defaults();
    c.set(in->oemDev);
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    bool left = false;
    int focus = 0;
    session.Run(
        S::kFinish, out.get(),
        [&](HWND, HWND page) {
          left = S::Leave(page);
          focus = GetDlgCtrlID(GetFocus());
        },
        in.get());
    const auto &boxes = vx::ui::MessageBoxes();
    const bool asked =
        std::any_of(boxes.begin(), boxes.end(), [](const auto &b) { return b.text == u"Choose one of the settings in the list."; });
    EXPECT_EQ(left, c.list == 0);
    EXPECT_EQ(asked, c.list != 0);
    if (c.list) {
      EXPECT_EQ(focus, c.list);
    }
  }
}

// The division credit's arrows are greyed with its edit, and change it only
// while division finishing is on.
TEST_F(FinishPage, DivisionCreditArrowsGoWithTheirEdit) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  session.Run(S::kFinish, out.get(), [&](HWND, HWND page) {
    ASSERT_FALSE(S::Checked(page, kDivision));
    const std::u16string before = S::Text(page, kCredit);
    EXPECT_FALSE(S::Enabled(page, kCredit));
    EXPECT_FALSE(S::Enabled(page, kCreditSpin));
    EXPECT_FALSE(vx::ui::Spin(GetDlgItem(page, kCreditSpin), 1));
    EXPECT_EQ(S::Text(page, kCredit), before);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kDivision)));
    EXPECT_TRUE(S::Enabled(page, kCredit));
    EXPECT_TRUE(vx::ui::Spin(GetDlgItem(page, kCreditSpin), 1));
    EXPECT_NE(S::Text(page, kCredit), before);
  });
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
                        {u"Tri-Fold (In)", false}};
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

// Two sheets open at once keep their own Finish page: the fold-page number
// the second sheet shows does not stand for the first sheet's, so a number
// typed on the first is its change, and Apply says so.
TEST_F(FinishPage, TwoSheetsOpenAtOnceKeepTheirOwnFoldPageNumber) {
  DocSheetSession session(u"VX-C3020");
  ASSERT_TRUE(session.ready());
  auto folded = std::make_unique<DocDMode>();
  ASSERT_EQ(session.Run(S::kFinish, folded.get(),
                        [&](HWND sheet, HWND page) {
                          ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kFold)));
                          ASSERT_TRUE(S::PickText(page, kFoldMode, u"Half Fold (Select)"));
                          vx::ui::Press(IDOK)(sheet);
                        }),
            IDOK);
  ASSERT_EQ(+folded->oemDev.bFolding, 1);
  auto first = std::make_unique<DocDMode>(*folded), second = std::make_unique<DocDMode>(*folded);
  first->oemDev.nFoldPageNum = 1;
  second->oemDev.nFoldPageNum = 4;
  for (DocDMode *in : {first.get(), second.get()}) OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>(), out2 = std::make_unique<DocDMode>();
  bool litBefore = true, litAfter = false;
  std::u16string secondShows;
  session.Run(
      S::kFinish, out.get(),
      [&](HWND sheet, HWND page) {
        ASSERT_EQ(S::Text(page, kFoldPages), u"1");
        litBefore = S::Enabled(sheet, ID_APPLY_NOW);
        // The second sheet, opened from the first, on the same page.
        session.Run(
            S::kFinish, out2.get(),
            [&](HWND, HWND page2) {
              secondShows = S::Text(page2, kFoldPages);
              ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kFoldPages), u"4"));
              litAfter = S::Enabled(sheet, ID_APPLY_NOW);
            },
            second.get());
      },
      first.get());
  EXPECT_EQ(secondShows, u"4");
  EXPECT_FALSE(litBefore);
  EXPECT_TRUE(litAfter) << "the first sheet's typed number is its change";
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
// the information icon beside Staple shows when the Finish page opens, its
// tip the model's heading and reason, and not with plain paper.
TEST_F(FinishPage, StapleIconShowsForTransparencies) {
  for (const bool transparency : {false, true}) {
    std::u16string tip;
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
          tip = vx::test::IconTip(page, 2197);
          const char *dir = std::getenv("VX_SHOT_DIR");
          if (HBITMAP picture = dir && transparency ? vx::test::IconTipPicture(page, 2197) : nullptr)
            vx::gdi::WritePng(picture, std::string(dir) + "/finish-staple-tip.png");
          vx::ui::Press(IDCANCEL)(sheet);
        },
        in.get());
    EXPECT_EQ(shown, transparency);
    if (transparency) {
      EXPECT_EQ(tip, u"Limited by the current settings:  Transparencies and envelopes are not stapled.");
    }
  }
}

}  // namespace

namespace {

// The sample's rules with one more: while the job is stapled, Finish Tray is
// disabled and its information icon says why.
void FinishTrayRuleModel(const std::u16string &dir) {
  vx::test::WriteSampleRulesWith(VX_SAMPLE_CONSTRAINTS_SOURCE, dir, "VX-C4030",
                                 "  rule type=1022 keyword=\"OutputTray\" option=\"\" compare=1005 keyword2=\"OutputTray\" option2=\"\"\n"
                                 "    if keyword=\"Staple\" option=\"StapleON\" compare=1005\n"
                                 "    tokens 0 1017\n"
                                 "    action code=1028 argument=0\n"
                                 "    action code=1031 argument=361\n"
                                 "  end\n");
}

// Stapling under that rule shows the icon beside Finish Tray and greys the
// tray's label with its combo; taking the staple off brings both back.
TEST_F(FinishPage, RuleOnFinishTrayShowsItsIconAndGreysItsLabel) {
  enum : int { kTrayLabel = 1177, kTray = 1179, kTrayIcon = 2204 };
  DocSheetSession session(u"VX-C4030", FinishTrayRuleModel);
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
  auto out = std::make_unique<DocDMode>();
  std::string seen;
  session.Run(S::kFinish, out.get(), [&](HWND sheet, HWND page) {
    auto look = [&] {
      HWND icon = GetDlgItem(page, kTrayIcon);
      RECT r{};
      GetClientRect(icon, &r);
      const bool shown = icon && IsWindowVisible(icon) && r.right > 0 && r.bottom > 0;
      seen += std::string(shown ? "icon" : "-") + (S::Enabled(page, kTray) ? " tray" : " -") +
              (S::Enabled(page, kTrayLabel) ? " label" : " -") + "; ";
    };
    ASSERT_FALSE(S::Checked(page, kStaple));
    look();
    vx::ui::AnswerMessageBox(IDYES);  // stapled sets are collated
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kStaple)));
    ASSERT_TRUE(S::Checked(page, kStaple));
    look();
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/finish-tray-rule.png"));
    }
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kStaple)));
    look();
  });
  EXPECT_EQ(seen, "- tray label; icon - -; - tray label; ");
}

}  // namespace

namespace {

// The hint panel of the Finish page says what a select fold and a staple
// do (the staple list, not the binding edge, places the staples: a model
// that binds on any of four edges keeps the position chosen), and, with the staple finisher installed, where the stapled sets go:
// to the output tray the page shows, which is the finisher's own only on a
// model whose finisher has a tray; on every sample model, in the model's
// words.
TEST(FinishHintPanel, SaysWhatTheFoldAndTheStapleDo) {
  const std::u16string fold = u"Select folds fold only the sheets in Fold Pages.";
  const std::u16string staple = u"The list under Staple sets where staples go.";
  const std::u16string finisher = u"Stapled sets go to the output tray shown.";
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(vx::ToAnsi(model));
    vx::ui::ResetScript();
    DocSheetSession session(model);
    ASSERT_TRUE(session.ready());
    auto out = std::make_unique<DocDMode>();
    std::u16string folded, stapled;
    session.Run(S::kFinish, out.get(), [&](HWND, HWND page) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kFold)));
      ASSERT_TRUE(S::PickText(page, kFoldMode, u"Half Fold (Select)"));
      folded = S::Text(page, 1016);
    });
    ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
    session.Run(S::kFinish, out.get(), [&](HWND sheet, HWND page) {
      vx::ui::AnswerMessageBox(IDYES);  // stapled sets are collated
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kStaple)));
      stapled = S::Text(page, 1016);
      if (const char *dir = std::getenv("VX_SHOT_DIR")) {
        HBITMAP shot = vx::ui::PaintWindow(sheet);
        EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/finish-hints-" + vx::ToAnsi(model) + ".png"));
      }
    });
    EXPECT_EQ(folded, fold);
    EXPECT_EQ(stapled, staple + u"\r\n" + finisher);
  }
}

}  // namespace
