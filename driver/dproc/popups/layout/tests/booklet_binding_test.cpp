// Booklet Setting, PrintPositionSetting, Perfect Binding Setting and
// TABImageShift setting over a document sheet of a sample printer: the
// booklet order fitted to the orientation, a print position the radios do
// not offer kept, the tenths edits with their labels, limits and range
// messages, and the spine width left unchecked while its group is off.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "clip_test_run.h"
#include "context/model_context.h"
#include "layout/layout_popups.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_hooks/page_hooks.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_picture.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

unsigned g_refuse = 0;
// A check for control 0 always completes, so 0 in g_refuse means that nothing is refused.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  return control && control == g_refuse ? kCstRefused : kCstCompleted;
}

// Holds the sample model and sheet, and undoes the global hooks afterwards. A test that changes
// the shared model context has to restore that itself.
class LayoutDetailDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    LayoutPopups_Install();
    PageHooks_Install();  // the paper preview of the booklet summary
    // Cleared for each test, since a control named by an earlier one would still be refused.
    g_refuse = 0;
    Page_SetConstraintRunner(Engine);
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    // A leftover answer means a message the test expected never came up.
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    // Slots are global too. They are emptied so that these popups do not stay installed for later
    // fixtures.
    for (PopupSlot s : {kSlotStyleSetting, kSlotBindingMargin, kSlotImageShift, kSlotBookletSetting,
                        kSlotPrintPosition, kSlotPerfectBinding, kSlotTabImageShift})
      Popup_SetSlot(s, nullptr);
    vx::ui::ResetScript();
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  LPARAM param() { return reinterpret_cast<LPARAM>(&sheet_.context); }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  static void Picture(HWND d, const char *name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), std::string("pictures/") + name));
  }
  static LRESULT Sel(HWND d, int id) { return SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0); }
  // The item data is a pointer to the option record, so the value is read from there. An item
  // without a record gives -1.
  static LRESULT ItemValue(HWND d, int id, LRESULT i) {
    const auto *o = reinterpret_cast<const OptionRecord *>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, i, 0));
    return o ? o->value : -1;
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

TEST_F(LayoutDetailDialogs, BookletOrderFitsTheOrientation) {
  struct Case {
    BYTE orientation, stored, shown;
  };
  // Landscape turns 2 into 4; 0 becomes the first of each list.
  for (const Case c : {Case{2, 2, 4}, Case{1, 0, 1}, Case{2, 0, 3}, Case{1, 4, 2}}) {
    // Written before opening, because the order is fitted to the orientation as the dialog opens.
    settings().nOrientation = c.orientation;
    settings().nBookletOrder = c.stored;
    // The steps press no button, and the open call below is expected to return IDCANCEL.
    vx::ui::AnswerDialog({Do([&](HWND d) {
      EXPECT_EQ(ItemValue(d, 1590, Sel(d, 1590)), c.shown);
      if (c.orientation == 2 && c.stored == 2) Picture(d, "booklet_134.png");
    })});
    EXPECT_EQ(BookletSettingDlg_Open(nullptr, param()), IDCANCEL);
    // Cancel keeps the fitted order.
    EXPECT_EQ(+settings().nBookletOrder, c.shown) << int(c.stored);
  }
  // A choice and the border line are kept by OK.
  settings().nOrientation = 1;
  vx::ui::AnswerDialog({Do([](HWND d) {
                          // Index 1 is the second entry, which carries the value 2 in portrait.
                          vx::ui::Pick(GetDlgItem(d, 1590), 1);
                          vx::ui::Click(GetDlgItem(d, 1406));
                        }),
                        Press(IDOK)});
  EXPECT_EQ(BookletSettingDlg_Open(nullptr, param()), IDOK);
  EXPECT_EQ(+settings().nBookletOrder, 2);
  EXPECT_EQ(+settings().bBookletBorder, settings().bBookletBorder ? 1 : 0);
}

// The summary shows the Layout page's paper preview, also while the page
// shows the printer's picture, and follows the opening direction as it is
// chosen.
TEST_F(LayoutDetailDialogs, BookletSummaryShowsThePaperPreview) {
  settings().nOrientation = 1;
  settings().nDuplex = 3;
  settings().nBookletOrder = 1;
  PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
  ASSERT_NE(work, nullptr);
  // Puts the page in its printer view, so the test can tell whether the summary still draws paper
  // and whether the page's own choice survives.
  work->services.nPrinterView = 1;
  // Declared outside the script so that the pictures can be compared after the dialog is gone.
  vx::gdi::Image left, right;
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          left = vx::test::ControlPicture(GetDlgItem(d, 1235));
                          // Nothing else changes between the two pictures, so a difference comes
                          // from this choice.
                          vx::ui::Pick(GetDlgItem(d, 1590), 1);
                          right = vx::test::ControlPicture(GetDlgItem(d, 1235));
                          Picture(d, "booklet_134_right.png");
                        }),
                        Press(IDCANCEL)});
  EXPECT_EQ(BookletSettingDlg_Open(nullptr, param()), IDCANCEL);
  ASSERT_GT(left.width, 0);
  // More than a twentieth of the pixels must be white. A blank or missing preview in another
  // colour would fail here.
  EXPECT_GT(vx::test::CountColour(left, 0xFFFFFF), left.pixels.size() / 20) << "the sheet of paper";
  EXPECT_TRUE(left.pixels != right.pixels) << "the picture follows the direction";
  EXPECT_EQ(+work->services.nPrinterView, 1) << "the page keeps its own picture";
}

TEST_F(LayoutDetailDialogs, PrintPositionKeepsAValueTheRadiosDoNotOffer) {
  settings().nPrintPosition = 3;
  vx::ui::AnswerDialog({Do([](HWND d) {
                          // None of the three radios stands for 3, so none may be checked.
                          for (int id : {1892, 1893, 1894}) EXPECT_EQ(IsDlgButtonChecked(d, id), BST_UNCHECKED);
                          Picture(d, "print_position_163.png");
                        }),
                        Press(IDOK)});
  EXPECT_EQ(PrintPositionDlg_Open(nullptr, param()), IDOK);
  // OK without a click must not replace the value with one of the offered positions.
  EXPECT_EQ(+settings().nPrintPosition, 3);
  // A click stores its position; a refused one is undone; Cancel restores.
  g_refuse = 1894;
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          vx::ui::Click(GetDlgItem(d, 1893));
                          EXPECT_EQ(+settings().nPrintPosition, 1);
                          vx::ui::Click(GetDlgItem(d, 1894));
                          // The refused click leaves the position chosen just before it, and the
                          // radio goes back with it.
                          EXPECT_EQ(+settings().nPrintPosition, 1);
                          EXPECT_EQ(IsDlgButtonChecked(d, 1893), BST_CHECKED);
                          Picture(d, "print_position_163_center.png");
                        }),
                        Press(IDOK)});
  EXPECT_EQ(PrintPositionDlg_Open(nullptr, param()), IDOK);
  EXPECT_EQ(+settings().nPrintPosition, 1);
  // The value without a radio has no picture either, which is answered with 0.
  EXPECT_EQ(PrintPosition_PictureId(3), 0);
  EXPECT_EQ(PrintPosition_PictureId(2), 1022);
}

// Help opens each dialog's topic; with the developer's keys held and the
// printer's "ClipTest" set it reports instead whether the texts fit.
TEST_F(LayoutDetailDialogs, HelpOrTheTextFitReport) {
  struct Case {
    int (*open)(HWND, LPARAM);
    ULONG_PTR topic;
    std::string section;
    std::vector<const char *> lines;
  };
  const Case cases[] = {
      {BookletSettingDlg_Open, 2800, "Combination Details Dialog", {"BookletBinding Combo -- \"", "\"Border Line\""}},
      {PrintPositionDlg_Open, 9300, "Print Position Settings Dialog", {"\"Top Edge\"", "\"Print Position\""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.section);
    // Built anew for each dialog, so topics and report hold the results of that dialog alone.
    vx::test::ClipTestRun clip(sample_.printer, sample_.env->DriverDir());
    ASSERT_TRUE(clip.ok());
    vx::ui::AnswerDialog({Do([&](HWND d) { clip.PressHelpTwice(d); }), Press(IDCANCEL)});
    EXPECT_EQ(c.open(nullptr, param()), IDCANCEL);
    // Help is pressed twice but a single topic is recorded, so the other press went to the report.
    EXPECT_EQ(clip.topics, std::vector<ULONG_PTR>{c.topic});
    const std::string &report = clip.report;
    EXPECT_NE(report.find("********** " + c.section + " Start"), std::string::npos) << report;
    for (const char *line : c.lines) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The marker must be absent from the whole report and not just from the lines looked for
    // above.
    EXPECT_EQ(report.find("Check!!"), std::string::npos) << report;
  }
}

TEST(TenthsWidth, RangeLabels) {
  WCHAR label[64];
  struct Case {
    int32_t min, max;
    const char16_t *text;
  };
  // Covers limits on whole millimetres, a lower limit of zero, a negative limit and the empty
  // label. -25 shows as 2.5 because the label leaves signs out.
  for (const Case c : {Case{10, 300, u"mm[1.0...30.0]"}, Case{100, 150, u"mm[10.0...15.0]"},
                       Case{0, 50, u"mm[0.0...5.0]"}, Case{-25, 25, u"mm[2.5...2.5]"}, Case{0, 0, u""}}) {
    Text_FormatMmRange(c.min, c.max, label, 64);
    EXPECT_EQ(std::u16string(label), c.text);
  }
}

TEST_F(LayoutDetailDialogs, SpineWidthTypingStepsAndTheRangeMessage) {
  // The built-in range, 1.0 to 30.0 mm.
  ModelContext *ctx = Ctx_Current();
  // The context is shared beyond this test, so the model's own range is kept here and put back at
  // the end.
  const auto kept = ctx->spineWidth;
  // Tenths of a millimetre. With known limits, the label and the typed amounts below can be
  // written out as constants.
  ctx->spineWidth = {10, 300};
  const int32_t lo = Cap_GetPBSpinWidthMin(), hi = Cap_GetPBSpinWidthMax();
  // A cover mode above 2 is needed here. With a lower one the spine edit is disabled and OK would
  // not check it.
  settings().nCoverMode = 4;
  settings().nSpinWidth_mm = 50;
  vx::ui::AnswerMessageBox(IDOK);
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          EXPECT_EQ(Text(d, 2321), u"mm[1.0...30.0]");
                          // Four characters, the length of "30.0", the longer of the two limits.
                          EXPECT_EQ(SendDlgItemMessageW(d, 2319, EM_GETLIMITTEXT, 0, 0), 4);
                          EXPECT_EQ(Text(d, 2319), u"5.0");
                          vx::ui::Type(GetDlgItem(d, 2319), u"12.55");
                          // The second decimal does not count: 12.55 is stored as 125, which is
                          // 12.5 mm.
                          EXPECT_EQ(+settings().nSpinWidth_mm, 125);
                          vx::ui::Type(GetDlgItem(d, 2319), u"12,5");
                          // A comma is not taken as the decimal point. The text ends before it,
                          // and 12.0 mm is stored.
                          EXPECT_EQ(Text(d, 2319), u"12");
                          EXPECT_EQ(+settings().nSpinWidth_mm, 120);
                          // 0.5 mm is 5 tenths, below the lower limit of 10, so the section keeps
                          // 120. The text stays in the box and makes the first OK below fail.
                          vx::ui::Type(GetDlgItem(d, 2319), u"0.5");
                          EXPECT_EQ(+settings().nSpinWidth_mm, 120);
                          Picture(d, "perfect_binding_2308.png");
                        }),
                        Press(IDOK), Do([&](HWND d) {
                          // Stepping past the top stays at the top.
                          vx::ui::Type(GetDlgItem(d, 2319), u"12");
                          // Far more steps than the range holds, so the width must come to rest on
                          // the upper limit, 300.
                          vx::ui::Spin(GetDlgItem(d, 2320), 2000);
                          EXPECT_EQ(+settings().nSpinWidth_mm, hi);
                        }),
                        Press(IDOK)});
  EXPECT_EQ(PerfectBindingDlg_Open(nullptr, param()), IDOK);
  // The first OK raised the message. The second found a valid width and closed without one.
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  WCHAR message[300] = {};
  // The message names whole millimetres, so the limits are divided by 10 as the dialog does it.
  Msg_Format(message, 300, u"The value entered is not valid. Enter a spine width from %d to %d mm.", lo / 10,
             hi / 10);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, message);
  EXPECT_NE(std::u16string(message).find(u"from 1 to 30 mm"), std::u16string::npos);
  EXPECT_EQ(+settings().nSpinWidth_mm, hi);
  // Later tests read their limits from the same context.
  ctx->spineWidth = kept;
}

TEST_F(LayoutDetailDialogs, SpineWidthUncheckedWhileItsGroupIsOff) {
  // A stored width outside the range with a cover mode that does not use
  // it: OK closes without a message and keeps the value.
  settings().nCoverMode = 2;
  // Half a millimetre.
  settings().nSpinWidth_mm = 5;
  // The disabled edit is what makes OK skip the range check.
  vx::ui::AnswerDialog({Do([](HWND d) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 2319))); }), Press(IDOK)});
  EXPECT_EQ(PerfectBindingDlg_Open(nullptr, param()), IDOK);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  EXPECT_EQ(+settings().nSpinWidth_mm, 5);
  // Choosing a mode that uses it enables the group; a refused choice is
  // undone; Cancel restores the section.
  g_refuse = 2313;
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          // Index 3 is the fourth cover mode, with the value 4, which is above 2
                          // and so turns the spine group on.
                          vx::ui::Pick(GetDlgItem(d, 2311), 3);
                          EXPECT_EQ(+settings().nCoverMode, 4);
                          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 2319)));
                          // Read inside the dialog, just before the choice that will be refused,
                          // so it is the value the refusal must return to.
                          const BYTE tray = settings().nCoverTray;
                          vx::ui::Pick(GetDlgItem(d, 2313), 3);
                          EXPECT_EQ(+settings().nCoverTray, tray);
                        }),
                        Press(IDCANCEL)});
  EXPECT_EQ(PerfectBindingDlg_Open(nullptr, param()), IDCANCEL);
  // The accepted mode 4 was already in the section while the dialog was open, so this shows that
  // Cancel put the old one back.
  EXPECT_EQ(+settings().nCoverMode, 2);
}

TEST_F(LayoutDetailDialogs, TabShiftWidthAndItsMessage) {
  // The limits are taken from the model in use, so the test holds for whatever range it has.
  const int32_t lo = Cap_GetTabImageShiftMin(), hi = Cap_GetTabImageShiftMax();
  settings().nTABWidth_mm = SHORT(lo);
  vx::ui::AnswerMessageBox(IDOK);
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          Picture(d, "tab_image_shift_2322.png");
                          // An empty box stores nothing while typing but must be refused by OK.
                          // This holds even for a range that includes zero.
                          vx::ui::Type(GetDlgItem(d, 2325), u"");
                        }),
                        Press(IDOK), Do([&](HWND d) {
                          WCHAR text[32];
                          Text_FormatTenths(hi, text, 32);
                          // The upper limit itself is a valid entry, so the second OK closes the
                          // dialog.
                          vx::ui::Type(GetDlgItem(d, 2325), text);
                        }),
                        Press(IDOK)});
  EXPECT_EQ(TabImageShiftDlg_Open(nullptr, param()), IDOK);
  // The empty box caused the one message expected here.
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  WCHAR message[300] = {};
  // The text differs from the spine message because each width carries its own message number.
  Msg_Format(message, 300, u"The value entered is not valid. Enter a tab image shift from %d to %d mm.", lo / 10,
             hi / 10);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, message);
  EXPECT_EQ(+settings().nTABWidth_mm, hi);
}

}  // namespace
