// The user-defined paper dialog over a document sheet of a sample printer,
// driven by scripted answers: typed sizes in both units, the range texts
// and messages, unit switches that keep exact millimetres, the length/width
// rule and the long-paper question.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "paper/paper_popups.h"
#include "paper/user_paper_units.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
using ui::Do;
using ui::Press;
using ui::SetText;

// Control ids the dialog handed to the constraint runner, in call order: 1241 or 1240 for a unit
// click, 0 for OK and for the default button. SetUp empties it, so a test that opens the dialog
// several times sees the runs add up.
std::vector<int> g_runs;
// Stands in for the constraint engine. Its kCstCompleted answer is neither declined nor refused,
// so the dialog goes on after each run.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  return kCstCompleted;
}

std::u16string Text(HWND dialog, int id) {
  WCHAR buffer[200] = {};
  GetDlgItemTextW(dialog, id, buffer, 200);
  return buffer;
}
// Cuts each UTF-16 unit to one char, which keeps ASCII texts readable in failure output but would
// garble others.
std::string Narrow(const std::u16string &s) { return std::string(s.begin(), s.end()); }

TEST(UserPaperUnits, ConversionsAndTexts) {
  const userpaper::Units coarse{false}, fine{true};
  // 139.4 mm is 5.488 inches, so a minimum has to round up to 549 hundredths; 548 would lie below
  // the range.
  EXPECT_EQ(coarse.up(1394), 549);  // 5.49 inch covers 139.4 mm
  EXPECT_EQ(coarse.down(4318), 1700);
  EXPECT_EQ(coarse.nearest(2100), 827);
  // 210.0 mm becomes 827 hundredths of an inch, and 827 comes back as 210.1 mm. This loss is why
  // the dialog keeps both forms instead of deriving one from the other.
  EXPECT_EQ(coarse.mm(827), 2101);
  EXPECT_EQ(fine.up(1394), 5489);
  EXPECT_EQ(fine.mm(8500), 2159);
  EXPECT_EQ(userpaper::Whole(1394), 139);
  EXPECT_EQ(userpaper::Whole(4318), 432);
  // Missing decimals are filled up (8.5 at two places is 850), surplus ones are cut rather than
  // rounded (8.2719 at three is 8271), empty text reads as 0 and a number too large stops at
  // INT32_MAX.
  struct Case {
    const char16_t *text;
    int places;
    int32_t value;
  } cases[] = {{u"210", 0, 210},    {u" 210.5", 1, 2105}, {u"8.5", 2, 850}, {u"8.27", 3, 8270},
               {u"8.2719", 3, 8271}, {u"-1.5", 1, -15},   {u"", 2, 0},     {u"99999999999", 0, INT32_MAX}};
  for (const Case &c : cases) EXPECT_EQ(userpaper::ParseFixed(c.text, c.places), c.value) << Narrow(c.text);
  WCHAR out[32];
  userpaper::FormatFixed(549, 2, out, 32);
  EXPECT_EQ(std::u16string(out), u"5.49");
  // The sign must survive although the whole part is zero.
  userpaper::FormatFixed(-5, 3, out, 32);
  EXPECT_EQ(std::u16string(out), u"-0.005");
  userpaper::FormatFixed(139, 0, out, 32);
  EXPECT_EQ(std::u16string(out), u"139");
}

// Opens the dialog on a sample sheet with a known paper range and size. The device capabilities
// belong to the current model context, so the fixture changes them in place and puts them back
// afterwards.
class UserPaper : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(sample_.Select(u"VX-C4030"));
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    PaperPopups_Install();
    g_runs.clear();
    Page_SetConstraintRunner(Engine);
    // Must follow Select, which settles the current model, and precede the changes below, because
    // TearDown writes this copy back.
    saved_ = cap();
    // The example range: 139.4 to 431.8 mm wide, 148 to 431.8 mm long, in
    // whole millimetres.
    cap().bPaperSizeFigureMFP = 0;
    cap().bCapUseLongLengthPaper = 0;
    cap().bCapPaper_L_LargerThan_W = 0;
    cap().wUserPaperWidthMin = 1394;
    cap().wUserPaperWidthMax = 4318;
    cap().wUserPaperLengthMin = 1480;
    cap().wUserPaperLengthMax = 4318;
    cap().nUserPaperWidthMin = cap().nUserPaperLengthMin = 0;
    cap().nUserPaperWidthMax = cap().nUserPaperLengthMax = 32767;
    oem().byUnitInUserDefPaper = 0;
    // Both forms of the size are set because the dialog shows the stored inch value and does not
    // compute it from the millimetres.
    oem().sizInUserDefPaperMM = OemSize16{2100, 2970};
    oem().sizInUserDefPaperIN = OemSize32{827, 1169};
    // Clears the up-down echo bit and both output bits, so the dialog edits the document's pair
    // unless a test sets a flag again.
    Sheet_GetWorkArea(&sheet_.context)->refreshFlags &= ~0x07u;
  }
  void TearDown() override {
    cap() = saved_;
    // A dialog answer still queued here would mean that an expected dialog never opened.
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotUserDefinedPaper, nullptr);
    ui::ResetScript();
  }
  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  OEMDEV &oem() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  // Queues the scripted steps before the call that consumes them. The result is 1 after OK and 2
  // after Cancel.
  int Open(std::vector<ui::Step> steps) {
    ui::AnswerDialog(std::move(steps));
    return UserDefinedPaperDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  CmnDevCap saved_{};
};

TEST_F(UserPaper, WholeMillimetresReachTheExactLimits) {
  EXPECT_EQ(Open({Do([](HWND d) {
                    EXPECT_EQ(Text(d, 1273), u"mm [139...432]");
                    EXPECT_EQ(Text(d, 1411), u"mm [148...432]");
                    EXPECT_EQ(Text(d, 1336), u"210");
                    std::filesystem::create_directories("pictures");
                    EXPECT_TRUE(vx::gdi::WritePng(ui::PaintWindow(d), "pictures/user_paper_151.png"));
                  }),
                  SetText(1336, u"139"), Do([this](HWND) { EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 1394); }),
                  SetText(1337, u"432"), Press(IDOK)}),
            1);
  // 139 would be 139.0 mm, below the minimum, and 432 would be 432.0 mm, above the maximum. Typing
  // a whole limit as displayed stores the exact limit instead.
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 1394);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cy, 4318);
  EXPECT_EQ(+oem().sizInUserDefPaperIN.cx, 549);  // raised to the smallest inch size within range
  EXPECT_EQ(+oem().sizInUserDefPaperIN.cy, 1700);
  // Only the size's dependants were checked, once, after OK.
  EXPECT_EQ(g_runs, (std::vector<int>{0}));
}

TEST_F(UserPaper, OutOfRangeAtOkShowsTheExactLimits) {
  // The message puts the exact tenths beside 139 and 432, since those whole numbers lie just
  // outside the range. 148 is exact and stands alone, and inch limits are already rounded inwards.
  struct Case {
    int edit;
    const char16_t *text;
    bool inch;
    const char *message;
  } cases[] = {
      {1336, u"120", false,
       "The value entered is not valid. \n\nEnter a width from 139(139.4) to 432(431.8) mm."},
      {1337, u"500", false, "The value entered is not valid. \n\nEnter a length from 148 to 432(431.8) mm."},
      {1336, u"3.00", true, "The value entered is not valid. \n\nEnter a width from 5.49 to 17.00 inches."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    // Clears the message boxes of the previous case, so that exactly one is expected below.
    ui::ResetScript();
    oem().byUnitInUserDefPaper = c.inch ? 1 : 0;
    // Taken after the unit is set, because the whole record is compared byte by byte once the
    // dialog has closed.
    const OEMDEV before = oem();
    EXPECT_EQ(Open({SetText(c.edit, c.text), Press(IDOK),
                    Do([&](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, c.edit)); })}),
              2);
    ASSERT_EQ(ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(Narrow(ui::MessageBoxes()[0].text), c.message);
    EXPECT_EQ(std::memcmp(&oem(), &before, sizeof before), 0);  // Cancel put it all back
  }
}

TEST_F(UserPaper, UnitSwitchesKeepExactMillimetres) {
  // 139.4 mm shows as 139 mm and 5.49 inches; neither is read back.
  oem().sizInUserDefPaperMM = OemSize16{1394, 2970};
  oem().sizInUserDefPaperIN = OemSize32{549, 1169};
  // Switching units only checks the shown text against the range. 139 and 5.49 both pass, so the
  // stored 139.4 mm stays as it is.
  EXPECT_EQ(Open({ui::SetCheck(1241, true),
                  Do([this](HWND d) {
                    EXPECT_EQ(Text(d, 1273), u"inch [5.49...17.00]");
                    EXPECT_EQ(Text(d, 1336), u"5.49");
                    EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 1394);
                  }),
                  ui::SetCheck(1240, true), Do([](HWND d) { EXPECT_EQ(Text(d, 1336), u"139"); }), Press(IDOK)}),
            1);
  EXPECT_EQ(+oem().byUnitInUserDefPaper, 0);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 1394);
  EXPECT_EQ(g_runs, (std::vector<int>{1241, 1240, 0}));
  // To inches and OK without typing: the millimetres noted before OK.
  oem().sizInUserDefPaperMM = OemSize16{2105, 2970};
  // 829 hundredths of an inch convert back to 210.6 mm, so 210.5 mm survives only if OK does not
  // recompute it from the inch text.
  oem().sizInUserDefPaperIN = OemSize32{829, 1169};
  EXPECT_EQ(Open({ui::SetCheck(1241, true), Press(IDOK)}), 1);
  EXPECT_EQ(+oem().byUnitInUserDefPaper, 1);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 2105);
  EXPECT_EQ(+oem().sizInUserDefPaperIN.cx, 829);
  // Opened in inches and OK untouched keeps them too.
  EXPECT_EQ(Open({Press(IDOK)}), 1);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 2105);
  // Typed in inches: taken from the inches.
  EXPECT_EQ(Open({SetText(1336, u"8.5"), Press(IDOK)}), 1);
  EXPECT_EQ(+oem().sizInUserDefPaperIN.cx, 850);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 2159);
}

TEST_F(UserPaper, OutOfRangeTextIsClampedBeforeAUnitSwitch) {
  // 900 is 9000 tenths, above 4318. While typed it stores nothing; the unit click then replaces it
  // by the maximum, 431.8 mm and 17.00 inches, and Cancel brings back 210.0 mm.
  EXPECT_EQ(Open({SetText(1336, u"900"),
                  Do([this](HWND) { EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 2100); }),  // not stored while typed
                  ui::SetCheck(1241, true),
                  Do([this](HWND d) {
                    EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 4318);
                    EXPECT_EQ(Text(d, 1336), u"17.00");
                  }),
                  Press(IDCANCEL)}),
            2);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 2100);
}

TEST_F(UserPaper, FineFiguresAndTheOutputPair) {
  cap().bPaperSizeFigureMFP = 1;
  // Bit 1 alone is enough to choose the output pair.
  Sheet_GetWorkArea(&sheet_.context)->refreshFlags |= 2;
  oem().byUnitOutUserDefPaper = 0;
  oem().sizOutUserDefPaperMM = OemSize16{2100, 2970};
  const OemSize16 document = oem().sizInUserDefPaperMM;
  EXPECT_EQ(Open({Do([](HWND d) {
                    EXPECT_EQ(Text(d, 1273), u"mm [139.4...431.8]");
                    EXPECT_EQ(Text(d, 1336), u"210.0");
                  }),
                  SetText(1336, u"215.9"), ui::SetCheck(1241, true),
                  Do([](HWND d) {
                    EXPECT_EQ(Text(d, 1273), u"inch [5.489...17.000]");
                    EXPECT_EQ(Text(d, 1336), u"8.500");
                  }),
                  Press(IDOK)}),
            1);
  // With fine figures OK reads the inch text again. 8.500 inches is exactly 215.9 mm, so both
  // forms agree.
  EXPECT_EQ(+oem().byUnitOutUserDefPaper, 1);
  EXPECT_EQ(+oem().sizOutUserDefPaperMM.cx, 2159);
  EXPECT_EQ(+oem().sizOutUserDefPaperIN.cx, 8500);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, document.cx);  // the other pair untouched
}

TEST_F(UserPaper, LengthBelowWidthIsRefusedWhereTheModelWordsIt) {
  cap().bCapPaper_L_LargerThan_W = 1;
  // The first OK finds 300 by 200 and puts the focus on the width. The second finds 300 by 300 and
  // passes, because equal sides are allowed.
  EXPECT_EQ(Open({SetText(1336, u"300"), SetText(1337, u"200"), Press(IDOK),
                  Do([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 1336)); }), SetText(1337, u"300"),
                  Press(IDOK)}),
            1);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(Narrow(ui::MessageBoxes()[0].text), "The length must not be smaller than the width.");
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cy, 3000);

  // A model without the text takes the paper as it is, asking nothing.
  auto *texts = static_cast<WCHAR *>(GlobalLock(MsgText_GetBlock()));
  ASSERT_NE(texts, nullptr);
  WCHAR kept[290];
  std::memcpy(kept, texts + 290 * 220, sizeof kept);
  texts[290 * 220] = 0;
  ui::ResetScript();
  EXPECT_EQ(Open({SetText(1336, u"300"), SetText(1337, u"200"), Press(IDOK)}), 1);
  // The text block outlives this test, so the entry must be put back before the checks.
  std::memcpy(texts + 290 * 220, kept, sizeof kept);
  GlobalUnlock(MsgText_GetBlock());
  EXPECT_TRUE(ui::MessageBoxes().empty());
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cy, 2000);
}

TEST_F(UserPaper, LongPaperWithAWidthOutsideItsRangeAsks) {
  cap().bCapUseLongLengthPaper = 1;
  cap().wUserLongLengthPaperWidthMin = 2100;
  cap().wUserLongLengthPaperWidthMax = 3048;
  cap().wUserLongLengthPaperLengthMin = 4000;
  cap().wUserLongLengthPaperLengthMax = 12000;
  // Answers are used in order: No keeps the dialog open with the focus on the width, and the
  // second OK asks again and gets Yes.
  ui::AnswerMessageBox(IDNO);
  ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(Open({SetText(1336, u"150"), SetText(1337, u"1000"), Press(IDOK),
                  Do([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 1336)); }), Press(IDOK)}),
            1);
  ASSERT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(Narrow(ui::MessageBoxes()[0].text),
            "The following settings will be changed:\nThe width is too small for long paper. Use the smallest "
            "width allowed?");
  // The typed 150 mm is below the long-paper minimum of 210.0 mm, so Yes raises it to that
  // minimum. The length stays at 1000 mm.
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, 2100);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cy, 10000);
}

TEST_F(UserPaper, DefaultTakesThePrinterSizeAndRunsTheConstraints) {
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_NE(def, nullptr);
  // A size set on purpose before opening, so that the default button has something to replace.
  oem().sizInUserDefPaperMM = OemSize16{3000, 4000};
  EXPECT_EQ(Open({Press(1032), Press(IDOK)}), 1);
  EXPECT_EQ(+oem().sizInUserDefPaperMM.cx, +def->sizInUserDefPaperMM.cx);
  // One run comes from the default button and one from OK, both for control 0.
  EXPECT_EQ(g_runs, (std::vector<int>{0, 0}));
}

}  // namespace
