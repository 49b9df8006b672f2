// Binding Margin Setting over a document sheet of a sample printer, driven
// by scripted answers: typing in both units, the two twins of each margin,
// unit switches, same-as-front, one-sided jobs, range messages, OK, Cancel
// and Default; the shift-mode picture table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

std::vector<int> g_runs;
// Completes every check, so no setting is refused in these tests. The recorded ids show when a
// check ran, with 0 for one not tied to a control.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  return kCstCompleted;
}

constexpr int kFront = 1362, kBack = 1365, kFrontSpin = 1364, kSame = 1423, kMm = 1240, kInch = 1241;

// Starts each test from a two-sided job with binding on, separate front and back margins, and
// millimetres as the unit. The margins are 10 and 5 mm.
class BindingDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    LayoutPopups_Install();
    g_runs.clear();
    // The runner is global, so TearDown takes it out again before another fixture runs.
    Page_SetConstraintRunner(Engine);
    OEMDEV &o = settings();
    o.nDuplex = 2;
    o.bBinding = 1;
    o.bBindingSame = 0;
    o.byBindingUnit = 0;
    // Each margin is stored twice, in millimetres and in hundredths of an inch. 10 mm is 0.394
    // inch, kept as 39, and 5 mm is 0.197 inch, kept as 20.
    o.nBindingUp = 10, o.nBindingUp_Inch = 39;
    o.nBindingDown = 5, o.nBindingDown_Inch = 20;
  }
  void TearDown() override {
    // An answer left over means a dialog the test expected never opened.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotBindingMargin, nullptr);
    vx::ui::ResetScript();
  }
  // Returns the live section and not a copy, so steps inside the dialog see edits at once.
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  // The steps must be queued first, because the open call returns only when the dialog has closed.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return BindingMarginDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
  static void Type(HWND d, int id, std::u16string_view text) { vx::ui::Type(GetDlgItem(d, id), text); }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

TEST_F(BindingDialog, TypedMarginsKeepBothTwinsAndOkKeepsThem) {
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(Text(d, kFront), u"10");
                        EXPECT_EQ(Text(d, kBack), u"5");
                        EXPECT_EQ(Text(d, 1347), u"mm [0...50]");
                        EXPECT_TRUE(Enabled(d, kBack));
                        Type(d, kFront, u"30");
                        // The unary plus turns the field into an int, so that a byte-sized field
                        // prints as a number if the comparison fails.
                        EXPECT_EQ(+settings().nBindingUp, 30);
                        // 30 mm is 1.181 inch, so the twin becomes 118.
                        EXPECT_EQ(+settings().nBindingUp_Inch, 118);
                        // A point is cut off as typed in millimetres.
                        Type(d, kBack, u"12.7");
                        EXPECT_EQ(Text(d, kBack), u"12");
                        EXPECT_EQ(+settings().nBindingDown, 12);
                        // The up-down steps one millimetre.
                        vx::ui::Spin(GetDlgItem(d, kFrontSpin), 2);
                        EXPECT_EQ(Text(d, kFront), u"32");
                        EXPECT_EQ(+settings().nBindingUp, 32);
                        vx::ui::Click(GetDlgItem(d, 1243));
                        EXPECT_EQ(+settings().nBindingMode, 1);
                        std::filesystem::create_directories("pictures");
                        EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/binding_117.png"));
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  // 30 typed and two steps up.
  EXPECT_EQ(+settings().nBindingUp, 32);
  EXPECT_EQ(+settings().nBindingDown, 12);
  // The inch twin follows the shortened text: 12 mm is 0.472 inch, stored as 47. The typed 12.7
  // would have given 50.
  EXPECT_EQ(+settings().nBindingDown_Inch, 47);
  EXPECT_EQ(+settings().nBindingMode, 1);
  EXPECT_EQ(g_runs, (std::vector<int>{0, 1243}));  // typing runs no check
}

TEST_F(BindingDialog, InchesConvertClampAndRefuse) {
  // 50 mm is 1.9685 inch and rounds to 197, one above the inch limit of 1.96. The unit switch
  // below therefore has something to clamp.
  settings().nBindingUp = 50, settings().nBindingUp_Inch = 197;
  const int r = Open({Do([&](HWND d) {
                        // 50 mm keeps its twin 197; in inches it is clamped
                        // into the inch range.
                        vx::ui::Click(GetDlgItem(d, kInch));
                        EXPECT_EQ(Text(d, 1347), u"inch [0.00...1.96]");
                        EXPECT_EQ(Text(d, kFront), u"1.96");
                        EXPECT_EQ(+settings().nBindingUp_Inch, 196);
                        // Clamping the inch value does not write back, so the millimetre twin
                        // stays at 50.
                        EXPECT_EQ(+settings().nBindingUp, 50);
                        Type(d, kBack, u"1.5");
                        EXPECT_EQ(+settings().nBindingDown_Inch, 150);
                        // 1.50 inch is 38.1 mm, kept as 38.
                        EXPECT_EQ(+settings().nBindingDown, 38);
                        // 1.999 reads as 1.99: above the range, nothing is
                        // stored and OK names the inch limits.
                        SetDlgItemTextW(d, kBack, u"1.999");
                        EXPECT_EQ(+settings().nBindingDown_Inch, 150);
                        // Queued before the click, because the message box opens and is answered
                        // inside it.
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        // A refused OK must leave the dialog open, and the steps below still use
                        // its window.
                        ASSERT_TRUE(IsWindow(d));
                        ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The value entered is not valid. \n\nEnter a value from 0.00 to 1.96 inch.");
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kBack));
                        // A valid amount has to replace the bad one, or the final OK would be
                        // refused too.
                        Type(d, kBack, u"0.25");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().byBindingUnit, 1);
  EXPECT_EQ(+settings().nBindingDown_Inch, 25);
  // 0.25 inch is 6.35 mm, kept as 6.
  EXPECT_EQ(+settings().nBindingDown, 6);
}

TEST_F(BindingDialog, OutOfRangeAndOverlongAmountsAreRefusedAtOk) {
  // A model text that asks for other arguments is shown as it stands.
  auto *block = static_cast<WCHAR *>(GlobalLock(MsgText_GetBlock()));
  ASSERT_NE(block, nullptr);
  // Overwrites the text that starts 40 * 290 characters into the block. Ten bytes are the four
  // characters and their null. If the text were run through a formatter without matching
  // arguments, "%s%n" would not come out unchanged.
  std::memcpy(block + 40 * 290, u"%s%n", 10);
  GlobalUnlock(MsgText_GetBlock());
  const int r = Open({Do([&](HWND d) {
                        // 51 is just past the limit of 50. 4294967347 is 2 to the power 32 plus
                        // 51, too large for 32 bits, and the last has forty digits.
                        for (std::u16string_view bad : {std::u16string_view(u"51"),
                                                        std::u16string_view(u"4294967347"),
                                                        std::u16string_view(u"1234567890123456789012345678901234567890")}) {
                          // Text set by the program is not held to the edit's typing limit, so the
                          // overlong amounts reach the dialog whole.
                          SetDlgItemTextW(d, kFront, std::u16string(bad).c_str());
                          EXPECT_EQ(+settings().nBindingUp, 10) << std::string(bad.begin(), bad.end());
                          vx::ui::AnswerMessageBox(IDOK);
                          vx::ui::Click(GetDlgItem(d, IDOK));
                          ASSERT_TRUE(IsWindow(d));
                          EXPECT_EQ(vx::ui::MessageBoxes().back().text, u"The value entered is not valid. \n\n%s%n");
                          EXPECT_EQ(GetFocus(), GetDlgItem(d, kFront));
                        }
                        Type(d, kFront, u"50");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().nBindingUp, 50);
  EXPECT_EQ(+settings().nBindingUp_Inch, 197);
}

TEST_F(BindingDialog, SameAsFrontMirrorsTypingAndCancelRestores) {
  // A full copy of the section, taken before the dialog can change anything.
  const OEMDEV before = settings();
  const int r = Open({Do([&](HWND d) {
                        vx::ui::Click(GetDlgItem(d, kSame));
                        EXPECT_EQ(+settings().nBindingDown, 10);
                        EXPECT_FALSE(Enabled(d, kBack));
                        Type(d, kFront, u"25");
                        EXPECT_EQ(Text(d, kBack), u"25");
                        // The back margin follows in both units: 25 mm is 0.984 inch, stored as
                        // 98.
                        EXPECT_EQ(+settings().nBindingDown_Inch, 98);
                        // Switches the unit as well, so Cancel has to undo more than the margins.
                        vx::ui::Click(GetDlgItem(d, kInch));
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  // Comparing all bytes also catches a change in a field this test does not name.
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
}

TEST_F(BindingDialog, OneSidedJobsForceTheBackToTheFrontUntilCancel) {
  // A one-sided job. The dialog then sets same-as-front by itself on opening, without a click.
  settings().nDuplex = 1;
  const OEMDEV before = settings();
  Open({Do([&](HWND d) {
          EXPECT_EQ(+settings().bBindingSame, 1);
          EXPECT_EQ(+settings().nBindingDown, 10);
          EXPECT_EQ(Text(d, kBack), u"10");
          for (int id : {1345, kBack, 1367, 1348, kSame}) EXPECT_FALSE(Enabled(d, id)) << id;
        }),
        Press(IDCANCEL)});
  // Cancel also takes back what the opening itself had changed.
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  // The same opening closed with OK keeps the forced values.
  Open({Press(IDOK)});
  EXPECT_EQ(+settings().bBindingSame, 1);
  EXPECT_EQ(+settings().nBindingDown, 10);
}

TEST_F(BindingDialog, DefaultTakesTheMillimetresAndRecomputesTheInchTwins) {
  // Copied, so the expected values stay fixed while the dialog works.
  const OEMDEV def = *Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  const int r = Open({Do([&](HWND d) {
                        Type(d, kFront, u"44");
                        vx::ui::Click(GetDlgItem(d, 1243));
                        // Forgets the checks from opening and from the click, leaving those that
                        // Default causes. One check without a control is expected.
                        g_runs.clear();
                        vx::ui::Click(GetDlgItem(d, 1032));
                        EXPECT_EQ(g_runs, std::vector<int>{0});
                        EXPECT_EQ(IsDlgButtonChecked(d, def.byBindingUnit ? kInch : kMm), BST_CHECKED);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().nBindingUp, +def.nBindingUp);
  EXPECT_EQ(+settings().nBindingMode, +def.nBindingMode);
  EXPECT_EQ(+settings().byBindingUnit, +def.byBindingUnit);
  // Hundredths of an inch rounded to the nearest: millimetres times 1000 over 254, with 127 added
  // as the half. For 10 mm that is 10127 / 254, which gives 39.
  EXPECT_EQ(+settings().nBindingUp_Inch, (def.nBindingUp * 1000 + 127) / 254);
  // When the defaults ask for same-as-front, the back margin must equal the front one whatever the
  // defaults store for it.
  const int back = def.bBindingSame ? def.nBindingUp : def.nBindingDown;
  EXPECT_EQ(+settings().nBindingDown, back);
  EXPECT_EQ(+settings().nBindingDown_Inch, (back * 1000 + 127) / 254);
}

TEST_F(BindingDialog, ReadOnlySheetDisablesTheSettings) {
  // Takes away the permission to change settings. The dialog must still open, with OK, Cancel and
  // Help usable.
  sheet_.state->bPermission = 0;
  Open({Do([&](HWND d) {
          for (int id : {1242, 1243, kFront, kFrontSpin, kBack, kSame, kMm, kInch, 1032}) EXPECT_FALSE(Enabled(d, id));
          for (int id : {IDOK, IDCANCEL, 9}) EXPECT_TRUE(Enabled(d, id));
        }),
        Press(IDCANCEL)});
}

TEST(BindingPictures, ModeOrientationAndEdge) {
  struct Row {
    int mode, orientation, edge, picture, mask;
  };
  // Pictures 1024 to 1035 have their mask 12 higher, as in 1031 and 1043. Pictures from 1074 on
  // are followed directly by their mask, as in 1074 and 1075. Mode 5 draws from the same group of
  // pictures as mode 1.
  const Row rows[] = {
      {1, 1, 1, 1031, 1043}, {1, 1, 17, 1032, 1044}, {1, 1, 7, 1078, 1079}, {1, 1, 0, 1030, 1042},
      {1, 2, 2, 1035, 1047}, {1, 2, 3, 1080, 1081},  {1, 2, 16, 1034, 1046}, {5, 2, 4, 1033, 1045},
      {0, 1, 16, 1025, 1037}, {0, 1, 6, 1026, 1038}, {0, 1, 7, 1074, 1075}, {0, 1, 4, 1024, 1036},
      {0, 2, 17, 1029, 1041}, {0, 2, 3, 1076, 1077}, {0, 2, 5, 1028, 1040}, {0, 3, 0, 1027, 1039},
  };
  for (const Row &r : rows) {
    const int picture = BindingMargin_PictureId(r.mode, r.orientation, r.edge);
    // The row's three inputs are printed on a failure, since the loop alone would not show which
    // row it was.
    EXPECT_EQ(picture, r.picture) << r.mode << "/" << r.orientation << "/" << r.edge;
    EXPECT_EQ(BindingMargin_MaskId(picture), r.mask);
  }
}

}  // namespace
