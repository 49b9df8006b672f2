// Image Shift Setting over a document sheet of a sample printer: ranges and
// their labels, amounts kept in both units, the unit switch, the back side
// following the front, the range message, Cancel, Default and one-sided
// sheets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "clip_test_run.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Each test's SetUp empties this log, so it holds just the controls reported while that test ran.
std::vector<int> g_runs;
// Stands in for the constraint engine and accepts each change, so the amounts in these tests are
// limited by the dialog's own range checks alone.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  return kCstCompleted;
}

constexpr int kFrontH = 1258, kFrontV = 1269, kBackH = 1265, kBackV = 1363, kMm = 1240, kInch = 1241, kAuto = 1607,
              kFrontRight = 1247, kBackLeft = 1250, kBackRight = 1251, kPrinter = 1245;

TEST(ImageShiftAmounts, RangesLabelsAndBothTwins) {
  struct Range {
    int32_t min, max;
    bool inch;
    int32_t lo, hi;
    const char16_t *label;
  };
  // Millimetre amounts count tenths and inch amounts thousandths. The inch limits are cut, not
  // rounded: 2500 tenths is 250 / 25.4 = 9.8425 inch and gives 9842, and 1000 tenths is 3.93700
  // inch and gives 3937.
  const Range ranges[] = {{0, 2500, false, 0, 2500, u"mm[0.0...250.0]"},
                          {0, 2500, true, 0, 9842, u"inch[0.000...9.842]"},
                          {0, 0, true, 0, 9842, u"inch[0.000...9.842]"},  // the built-in range
                          {-1000, 1000, true, -3937, 3937, u"inch[-3.937...3.937]"},
                          {-1000, 1000, false, -1000, 1000, u"mm[-100.0...100.0]"}};
  for (const Range &r : ranges) {
    int32_t lo = 0, hi = 0;
    ImgShift_GetRange(r.min, r.max, r.inch, &lo, &hi);
    EXPECT_EQ(lo, r.lo) << r.min;
    EXPECT_EQ(hi, r.hi) << r.max;
    WCHAR label[260];
    ImgShift_FormatRangeLabel(lo, hi, r.inch, label, 260);
    EXPECT_EQ(std::u16string(label), r.label);
  }
  // One call of ImgShift_StoreAmount: the range in tenths of a millimetre, the unit the text is
  // read in (0 for mm, 1 for inch), whether an outside amount is clamped, then the expected return
  // value and both twins.
  struct Store {
    int32_t min, max;
    BYTE unit;
    const char16_t *text;
    bool clamp;
    int stored;
    SHORT mm, inch;
  };
  // The second amount is worked out from the stored one, not from the typed text: "12.34" is kept
  // as 123 tenths, and 12.3 / 25.4 gives 484 thousandths, where 12.34 would give 485.8. The way
  // back rounds to the nearest tenth: 9842 thousandths is 249.987 mm and is stored as 2500. The
  // very long number is a multiple of 2^32, so arithmetic that wrapped at 32 bits would see 0 and
  // accept it.
  const Store stores[] = {
      {0, 2500, 0, u"250.0", false, 1, 2500, 9842},   // the inch twin held to its range
      {0, 2500, 0, u"12.34", false, 1, 123, 484},
      {0, 2500, 1, u"1.5", false, 1, 381, 1500},
      {0, 2500, 1, u"9.842", false, 1, 2500, 9842},
      {-1000, 1000, 0, u"-100", false, 1, -1000, -3937},  // as far as +100 mm
      {-1000, 1000, 1, u"-3.937", false, 1, -1000, -3937},
      {0, 2500, 0, u"250.1", false, 0, 0, 0},          // outside: nothing stored ...
      {0, 2500, 0, u"250.1", true, 1, 2500, 9842},     // ... or clamped
      {0, 2500, 0, u"4294967296000000000000000000000000000000", false, 0, 0, 0},  // never wrapped
      {0, 2500, 1, u"10", true, 1, 2500, 9842},
  };
  for (const Store &s : stores) {
    OEMDEV oem{};
    oem.byImageShiftUnit = s.unit;
    SHORT mm = 0, inch = 0;
    EXPECT_EQ(ImgShift_StoreAmount(&oem, s.min, s.max, s.text, s.clamp, false, false, &mm, &inch), s.stored)
        << std::string(s.text, s.text + std::char_traits<char16_t>::length(s.text));
    EXPECT_EQ(mm, s.mm);
    EXPECT_EQ(inch, s.inch);
  }
}

class ImageShiftDialog : public ::testing::Test {
 protected:
  // Puts the sheet into a known state before each test, whatever the model's defaults are:
  // two-sided, shift on, millimetres, the driver's own setting, the back side independent and all
  // amounts zero.
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    LayoutPopups_Install();
    g_runs.clear();
    Page_SetConstraintRunner(Engine);
    OEMDEV &o = settings();
    // Two-sided, because a one-sided sheet disables the back side controls that most checks here
    // work on.
    o.nDuplex = 2;
    o.bImgShift = 1;
    o.byImageShiftUnit = 0;
    o.nImgShiftSetting = 0;
    o.bImgShiftBackAuto = 0;
    o.ImgShiftFronSide = {};
    o.ImgShiftBackSide = {};
    Ctx_Current()->devCap->bCapImageShift_SwitchSetup = 1;
  }
  void TearDown() override {
    // An answer still waiting would mean that a test queued a dialog script which no dialog ever
    // took.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    // The runner and the popup slot are process-wide, so they are cleared here to keep this
    // fixture's engine and dialog out of later tests.
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotImageShift, nullptr);
    vx::ui::ResetScript();
  }
  // Refers to the same settings the open dialog edits, which lets the scripted steps check a field
  // right after each action, before OK is pressed.
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  // The script is queued first, because ImageShiftDlg_Open returns only when the dialog has ended,
  // with the button that ended it.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return ImageShiftDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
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

TEST_F(ImageShiftDialog, AmountsUnitsAndTheFollowingBackSide) {
  const int r = Open({Do([&](HWND d) {
                        // Both directions take the model's ranges.
                        EXPECT_EQ(Text(d, 1257), u"mm[-100.0...100.0]");
                        EXPECT_EQ(Text(d, 1261), u"mm[-100.0...100.0]");
                        Type(d, kFrontH, u"12.34");
                        // The unary plus hands EXPECT_EQ an int copy of the field instead of a
                        // reference into the settings structure, and byte fields are then printed
                        // as numbers.
                        EXPECT_EQ(+settings().ImgShiftFronSide.nX, 123);
                        EXPECT_EQ(+settings().ImgShiftFronSide.nX_Inch, 484);
                        // The back side follows: amounts as they are, the
                        // horizontal direction mirrored.
                        vx::ui::Click(GetDlgItem(d, kAuto));
                        EXPECT_FALSE(Enabled(d, kBackH));
                        EXPECT_EQ(+settings().ImgShiftBackSide.nX, 123);
                        // The front side still has direction 0 from SetUp, so its mirror image is
                        // 1, which the dialog shows as right.
                        EXPECT_EQ(+settings().ImgShiftBackSide.byHShift, 1);
                        EXPECT_EQ(IsDlgButtonChecked(d, kBackRight), BST_CHECKED);
                        vx::ui::Click(GetDlgItem(d, kFrontRight));
                        EXPECT_EQ(+settings().ImgShiftBackSide.byHShift, 0);
                        EXPECT_EQ(IsDlgButtonChecked(d, kBackLeft), BST_CHECKED);
                        // The vertical amount keeps its sign on the back side; the mirroring
                        // concerns the left and right choice only.
                        Type(d, kFrontV, u"-100");
                        EXPECT_EQ(+settings().ImgShiftBackSide.nY, -1000);
                        EXPECT_EQ(+settings().ImgShiftBackSide.nY_Inch, -3937);
                        // Inches: labels, limits and amounts in the new unit.
                        vx::ui::Click(GetDlgItem(d, kInch));
                        EXPECT_EQ(+settings().byImageShiftUnit, 1);
                        EXPECT_EQ(Text(d, 1261), u"inch[-3.937...3.937]");
                        // The edit shows the stored inch twin: 484 thousandths, the number derived
                        // from 123 tenths of a millimetre.
                        EXPECT_EQ(Text(d, kFrontH), u"0.484");
                        Type(d, kFrontH, u"1.5");
                        // 1.5 inch is 38.1 mm, hence 381 tenths. The back side still follows after
                        // the unit switch and takes the 1500 thousandths.
                        EXPECT_EQ(+settings().ImgShiftFronSide.nX, 381);
                        EXPECT_EQ(+settings().ImgShiftBackSide.nX_Inch, 1500);
                        std::filesystem::create_directories("pictures");
                        EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/image_shift_182.png"));
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(+settings().ImgShiftFronSide.nX_Inch, 1500);
  EXPECT_EQ(+settings().bImgShiftBackAuto, 1);
}

TEST_F(ImageShiftDialog, OutOfRangeAmountsStopOkWithTheRangeMessage) {
  const int r = Open({Do([&](HWND d) {
                        // Half a millimetre below the lower limit: -1005 tenths against -1000.
                        Type(d, kBackV, u"-100.5");
                        // The answer must be queued before the click, since the message box opens
                        // and closes inside the click itself.
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        // Guards the back() calls below. ASSERT leaves this step's lambda only;
                        // the script then goes on with the Cancel press.
                        ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The value entered is not valid. \n\nEnter a shift from -100 to 100 mm.");
                        EXPECT_EQ(vx::ui::MessageBoxes().back().caption, u"Settings");
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kBackV));
                        // In inches the limits keep their thousandths.
                        Type(d, kBackV, u"0");
                        vx::ui::Click(GetDlgItem(d, kInch));
                        Type(d, kFrontV, u"4");
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The value entered is not valid. \n\nEnter a shift from -3.937 to 3.937 inch.");
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kFrontV));
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
}

TEST_F(ImageShiftDialog, CancelRestoresAndPrinterSettingOrOneSidedDisable) {
  settings().nDuplex = 1;
  // Copied after the switch to one-sided, so the comparison at the end covers just what the dialog
  // did.
  const OEMDEV before = settings();
  const int r = Open({Do([&](HWND d) {
                        EXPECT_FALSE(Enabled(d, kAuto));
                        EXPECT_FALSE(Enabled(d, kBackH));
                        EXPECT_TRUE(Enabled(d, kFrontH));
                        // An amount, the printer's setting and Default are changed in turn, so
                        // Cancel has three kinds of edit to undo; the byte comparison covers the
                        // whole structure, not just the shift fields.
                        Type(d, kFrontH, u"5");
                        vx::ui::Click(GetDlgItem(d, kPrinter));
                        EXPECT_EQ(+settings().nImgShiftSetting, 1);
                        for (int id : {kFrontH, kMm, kInch}) EXPECT_FALSE(Enabled(d, id)) << id;
                        vx::ui::Click(GetDlgItem(d, 1032));  // Default
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
}

// A model whose printers keep no image shift of their own shows no choice
// between the driver's and the printer's setting; a stored choice of the
// printer's still locks the amounts.  With the developer's keys held and
// "ClipTest" set, Help reports the texts of the shown controls instead.
TEST_F(ImageShiftDialog, WithoutThePrintersOwnSettingAndTheTextFitReport) {
  Ctx_Current()->devCap->bCapImageShift_SwitchSetup = 0;
  settings().nImgShiftSetting = 1;
  // Prepared before the dialog opens and kept until after it closes, since the topics and the
  // report are read from it at the end.
  vx::test::ClipTestRun clip(sample_.printer, sample_.env->DriverDir());
  ASSERT_TRUE(clip.ok());
  const int r = Open({Do([&](HWND d) {
                        for (int id : {1412, 1244, int(kPrinter)}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, id))) << id;
                        for (int id : {kFrontH, kMm, kAuto}) EXPECT_FALSE(Enabled(d, id)) << id;
                        std::filesystem::create_directories("pictures");
                        EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/image_shift_182_no_switch.png"));
                        clip.PressHelpTwice(d);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  // Just one help topic is recorded, since the other press produced the text report instead of
  // opening Help.
  EXPECT_EQ(clip.topics, std::vector<ULONG_PTR>{2391});
  const std::string &report = clip.report;
  EXPECT_NE(report.find("Image Shift Settings Dialog Start"), std::string::npos) << report;
  EXPECT_NE(report.find("\"Back Side Auto Setting\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"mm[-100.0...100.0]\""), std::string::npos) << report;
  EXPECT_EQ(report.find("Use Printer Setting"), std::string::npos) << report;  // hidden
}

}  // namespace
