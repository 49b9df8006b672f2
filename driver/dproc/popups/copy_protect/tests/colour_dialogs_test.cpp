// The colour dialogs of the copy-protect and copy-security editors over a
// document sheet of a sample printer: edit, up-down and trackbar coupling,
// out-of-range typing stored nowhere, range messages, the repeatable-stamp
// rule, a refused colour, Default and each dialog's own Cancel copy.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "copy_protect_fixture.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Control ids of the copy-security colour dialog. The pattern and stamp dialogs have their own,
// written as numbers in their tests.
constexpr int kColour = 3212, kDensityBar = 3215, kDensity = 3216, kContrastBar = 3223,
              kContrast = 3224, kContrastSpin = 3225;

// Planned constraint answers by control id, and the ids in the order they were checked. Both are
// globals because Engine is a plain function without a fixture to reach.
std::map<WORD, unsigned> g_answers;
std::vector<int> g_runs;
// Stands in for the constraint engine: it notes the control and accepts the change unless the test
// has planned another answer for that id.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  auto it = g_answers.find(control);
  return it == g_answers.end() ? kCstCompleted : it->second;
}

// Opens the copy-security colour dialog over known settings, with Engine answering the constraint
// runs.
class CseColourDialog : public CopyProtectPopupTest {
 protected:
  void SetUp() override {
    CopyProtectPopupTest::SetUp();
    // The globals outlive a test, so answers and runs left by the one before must go.
    g_answers.clear();
    g_runs.clear();
    Page_SetConstraintRunner(Engine);
    settings().nCPE_CP_Color = 6;
    // Density and contrast start with different values, so a control tied to the wrong field shows
    // up at once.
    settings().nCPE_CP_Density = 1;
    settings().nCPE_CP_Contrast = -1;
    // With 1 the contrast controls can be used; the repeatable-stamp test sets 4, which disables
    // them.
    settings().nCSE_CopyProtectOp = 1;
  }
  // This hides the base class's Open, which takes the opener as its first argument; hence the
  // qualified call.
  int Open(std::vector<vx::ui::Step> steps) { return CopyProtectPopupTest::Open(UCopyCAdjust2Dlg_Open, std::move(steps)); }
  // The value of the selected colour entry (the sample's printers are not
  // copy-security models, so the list keeps its built-in entries untexted).
  static int SelectedColour(HWND d, int combo = kColour) {
    const LRESULT at = SendDlgItemMessageW(d, combo, CB_GETCURSEL, 0, 0);
    const auto *entry = reinterpret_cast<const int32_t *>(SendDlgItemMessageW(d, combo, CB_GETITEMDATA, at, 0));
    // Index 9 of 32-bit units is byte 36 of the entry, so a change in the layout of the entry's
    // head breaks this helper. Without a selection the item data is CB_ERR, not a pointer; `at` is
    // tested first so that it is not followed.
    return at < 0 || !entry ? -1 : entry[9];  // the value after size and keyword
  }
  static LRESULT Pos(HWND d, int bar) { return SendDlgItemMessageW(d, bar, TBM_GETPOS, 0, 0); }
};

// One script in which each step starts from the values the step before left, so the order of the
// steps matters.
TEST_F(CseColourDialog, EditUpDownAndTrackbarFollowOneAnother) {
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(SelectedColour(d), 6);
                        // The model's limit -1..+2 gives the range and its labels.
                        EXPECT_EQ(Text(d, 3219), u"-1");
                        EXPECT_EQ(Text(d, 3220), u"+2");
                        EXPECT_EQ(Text(d, kDensity), u"1");
                        EXPECT_EQ(Pos(d, kDensityBar), 1);
                        EXPECT_EQ(Text(d, kContrast), u"-1");
                        EXPECT_EQ(Pos(d, kContrastBar), -1);
                        // Typing alone must store the number and move the trackbar; no button is
                        // pressed in between.
                        Type(d, kDensity, u"-1");
                        EXPECT_EQ(settings().nCPE_CP_Density, -1);
                        EXPECT_EQ(Pos(d, kDensityBar), -1);
                        // Out of range, a lone minus and letters store nothing.
                        for (const char16_t *bad : {u"3", u"-", u"-2"}) {
                          Type(d, kDensity, bad);
                          // Still the -1 typed above. For the density -2 is below the lower limit,
                          // though the contrast takes it.
                          EXPECT_EQ(settings().nCPE_CP_Density, -1);
                          EXPECT_EQ(Pos(d, kDensityBar), -1);
                        }
                        Type(d, kContrast, u"2x");
                        // The edit itself is cut at the letter, and the 2 that remains is within
                        // the range and stored.
                        EXPECT_EQ(Text(d, kContrast), u"2");
                        EXPECT_EQ(settings().nCPE_CP_Contrast, 2);
                        // The up-down writes the edit, which stores and moves the bar.
                        vx::ui::Spin(GetDlgItem(d, kContrastSpin), -3);
                        // Three steps down from the 2 typed before: 2 - 3 = -1.
                        EXPECT_EQ(settings().nCPE_CP_Contrast, -1);
                        EXPECT_EQ(Pos(d, kContrastBar), -1);
                        // The trackbar moves the up-down and the edit.
                        SendDlgItemMessageW(d, kDensityBar, TBM_SETPOS, TRUE, 2);
                        // TBM_SETPOS moves the thumb without telling the parent, so the test sends
                        // the scroll message a user's drag would cause, with the trackbar's handle
                        // in lParam.
                        SendMessageW(d, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(GetDlgItem(d, kDensityBar)));
                        EXPECT_EQ(Text(d, kDensity), u"2");
                        EXPECT_EQ(settings().nCPE_CP_Density, 2);
                        vx::ui::Choose(kColour, 2)(d);
                        // The third entry of the list carries the value 7.
                        EXPECT_EQ(settings().nCPE_CP_Color, 7);
                        Picture(d, "cse_colour_216.png");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(settings().nCPE_CP_Color, 7);
  EXPECT_EQ(settings().nCPE_CP_Density, 2);
  // Back at -1 through the spin, not merely unchanged: it was 2 in between. The whole script may
  // cause only two constraint runs, so typing, spinning and dragging must not each add one.
  EXPECT_EQ(settings().nCPE_CP_Contrast, -1);
  // The colour is checked as the editor page's colour combo.
  EXPECT_EQ(g_runs, (std::vector<int>{0, 3200}));
}

// Puts one field at a time out of range and expects OK to keep the dialog open, name that field
// with its own limits and move the focus to it.
TEST_F(CseColourDialog, OkNamesTheFieldOutOfRange) {
  const int r = Open({Do([&](HWND d) {
                        Type(d, kDensity, u"9");
                        // The answer is queued before the click because the message box is modal:
                        // the click does not return until the box is closed.
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        // A fatal check, since the steps after it need the dialog's window.
                        ASSERT_TRUE(IsWindow(d));
                        ASSERT_FALSE(vx::ui::MessageBoxes().empty());
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The value entered is not valid. Enter a density from -1 to 2.");
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kDensity));
                        // Makes the density valid again, so the lone minus in the contrast is the
                        // only fault left for the second OK.
                        Type(d, kDensity, u"0");
                        Type(d, kContrast, u"-");
                        vx::ui::AnswerMessageBox(IDOK);
                        vx::ui::Click(GetDlgItem(d, IDOK));
                        ASSERT_TRUE(IsWindow(d));
                        EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                  u"The value entered is not valid. Enter a contrast from -2 to 2.");
                        EXPECT_EQ(GetFocus(), GetDlgItem(d, kContrast));
                        // With both fields valid, the final OK can close the dialog.
                        Type(d, kContrast, u"1");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(settings().nCPE_CP_Density, 0);
  EXPECT_EQ(settings().nCPE_CP_Contrast, 1);
}

// Covers four rules in one run: disabled contrast controls, a refused colour, Default, and Cancel
// after all of them.
TEST_F(CseColourDialog, RepeatableStampRefusedColourDefaultAndCancel) {
  settings().nCSE_CopyProtectOp = 4;
  // Id 3200 is the one the colour choice is checked under, so this refuses every colour picked in
  // the script.
  g_answers[3200] = kCstRefused;
  // Taken after the settings above are changed, so Cancel has to bring back operation 4 as well.
  const OEMDEV before = settings();
  const int r = Open({Do([&](HWND d) {
                        for (int id : {3222, kContrastBar, kContrast, kContrastSpin, 3228})
                          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                        EXPECT_EQ(Text(d, kContrast), u"-1");  // disabled, value kept
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kDensity)));
                        vx::ui::Choose(kColour, 0)(d);
                        // A refusal must be undone in both places: the field keeps 6 and the combo
                        // selects 6 again.
                        EXPECT_EQ(settings().nCPE_CP_Color, 6);
                        EXPECT_EQ(SelectedColour(d), 6);
                        // Moves the density from its opening 1 to 2 before Default is clicked.
                        Type(d, kDensity, u"2");
                        vx::ui::Click(GetDlgItem(d, 1032));
                        // Compared with the sheet's own defaults instead of fixed numbers, so the
                        // check follows the model. Default also resets the contrast, although its
                        // controls are disabled.
                        const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
                        EXPECT_EQ(settings().nCPE_CP_Density, def->nCPE_CP_Density);
                        EXPECT_EQ(settings().nCPE_CP_Contrast, def->nCPE_CP_Contrast);
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  // The whole block is compared byte for byte, so a change to any other field would fail too.
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
}

// The copy-protect pattern: the density range is -1..+1 (the sample's
// limit, as the built-in one), and it is checked at OK with message 94.
TEST_F(CseColourDialog, CopyProtectPatternRangesAndCancel) {
  // Set before `before` is copied, so Cancel must return to these zeros and not to the fixture's 1
  // and -1.
  settings().nCPE_CP_Density = 0;
  settings().nCPE_CP_Contrast = 0;
  const OEMDEV before = settings();
  // The script is queued first; the Open call further down runs it and returns only when the
  // dialog has closed.
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          EXPECT_EQ(SelectedColour(d, 2092), 6);
                          EXPECT_EQ(Text(d, 2097), u"-1");
                          EXPECT_EQ(Text(d, 2098), u"+1");
                          Type(d, 2095, u"5");
                          // 5 is above the upper limit +1, so the field and the trackbar both stay
                          // at 0.
                          EXPECT_EQ(settings().nCPE_CP_Density, 0);
                          EXPECT_EQ(Pos(d, 2094), 0);
                          vx::ui::AnswerMessageBox(IDOK);
                          vx::ui::Click(GetDlgItem(d, IDOK));
                          ASSERT_TRUE(IsWindow(d));
                          EXPECT_EQ(vx::ui::MessageBoxes().back().text,
                                    u"The value entered is not valid. Enter a density from -1 to 1.");
                          EXPECT_EQ(GetFocus(), GetDlgItem(d, 2095));
                          Type(d, 2095, u"-1");
                          // The contrast trackbar at its right end.
                          SendDlgItemMessageW(d, 2100, TBM_SETPOS, TRUE, 2);
                          SendMessageW(d, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(GetDlgItem(d, 2100)));
                          EXPECT_EQ(Text(d, 2101), u"2");
                          EXPECT_EQ(settings().nCPE_CP_Contrast, 2);
                          vx::ui::Choose(2092, 0)(d);
                          // The first entry of the list carries the value 1.
                          EXPECT_EQ(settings().nCPE_CP_Color, 1);
                          Picture(d, "cp_colour_2090.png");
                        }),
                        Press(IDCANCEL)});
  EXPECT_EQ(UCopyCAdjustDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), IDCANCEL);
  // No check at opening; the colour under the editor page's combo id.
  EXPECT_EQ(g_runs, (std::vector<int>{2157}));
  // Density, contrast and colour were all stored while the dialog was open; Cancel has to undo the
  // three together.
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
}

// The stamp dialog edits its own pair of fields, `nCPE_SS_Color` and `nCPE_SS_Density`, apart from
// the pattern's.
TEST_F(CseColourDialog, StampColourAndDensity) {
  settings().nCPE_SS_Color = 7;
  settings().nCPE_SS_Density = 1;
  vx::ui::AnswerDialog({Do([&](HWND d) {
                          EXPECT_EQ(SelectedColour(d, 2105), 7);
                          EXPECT_EQ(Text(d, 2109), u"1");
                          // This dialog has no contrast edit, the control that is 2101 in the
                          // pattern dialog.
                          EXPECT_EQ(GetDlgItem(d, 2101), nullptr);
                          SendDlgItemMessageW(d, 2108, TBM_SETPOS, TRUE, -1);
                          SendMessageW(d, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(GetDlgItem(d, 2108)));
                          EXPECT_EQ(settings().nCPE_SS_Density, -1);
                          vx::ui::Choose(2105, 1)(d);
                          // The second entry of the list carries the value 6.
                          EXPECT_EQ(settings().nCPE_SS_Color, 6);
                          vx::ui::Click(GetDlgItem(d, 1032));
                          const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
                          EXPECT_EQ(settings().nCPE_SS_Color, def->nCPE_SS_Color);
                          EXPECT_EQ(settings().nCPE_SS_Density, def->nCPE_SS_Density);
                          // Typed after Default, so the 1 expected at the end shows that OK keeps
                          // the later entry.
                          Type(d, 2109, u"1");
                          Picture(d, "stamp_colour_2103.png");
                        }),
                        Press(IDOK)});
  EXPECT_EQ(PspCAdjustDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)), IDOK);
  EXPECT_EQ(settings().nCPE_SS_Density, 1);
  // The colour under the stamp combo's id; Default checks the whole dialog.
  EXPECT_EQ(g_runs, (std::vector<int>{2105, 0}));
}

}  // namespace

namespace {

// The colour dialogs on the models that offer them show the model's caption
// and name every colour of their lists.
std::u16string Caption(HWND d) {
  WCHAR t[128] = {};
  GetWindowTextW(d, t, 128);
  return t;
}
// CB_GETLBTEXT takes no buffer size, so each item must be shorter than 128 characters. A wrong
// combo id gives a count of zero or less and so an empty list.
std::vector<std::u16string> Items(HWND d, int combo) {
  std::vector<std::u16string> out;
  const int n = static_cast<int>(SendDlgItemMessageW(d, combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR t[128] = {};
    SendDlgItemMessageW(d, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
    out.emplace_back(t);
  }
  return out;
}

// Chooses a variant of the sample model that has texts for the pattern and stamp colour dialogs,
// which the fixture above goes without.
class CopyProtectColourTexts : public CopyProtectPopupTest {
 protected:
  bool SelectModel() override { return sample_.SelectVariant(Variant("Enable")); }
};

TEST_F(CopyProtectColourTexts, PatternAndStampColourDialogsTakeTheModelsTexts) {
  std::u16string pattern, stamp;
  std::vector<std::u16string> colours;
  // The script copies the texts out by reference while the dialog is open, and they are compared
  // after it has closed, when its controls are gone.
  EXPECT_EQ(Open(UCopyCAdjustDlg_Open, {Do([&](HWND d) {
                                          pattern = Caption(d);
                                          colours = Items(d, 2092);
                                          Picture(d, "cp_colour_2090_enable.png");
                                        }),
                                        Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(Open(PspCAdjustDlg_Open, {Do([&](HWND d) { stamp = Caption(d); }), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(pattern, u"Pattern Color");
  EXPECT_EQ(stamp, u"Stamp Color");
  // Compares the full list, so a missing, extra, unnamed or reordered colour fails.
  EXPECT_EQ(colours, (std::vector<std::u16string>{u"Black", u"Magenta", u"Cyan"}));
}

// The security colour dialog gets its texts from another variant than the pattern and stamp
// dialogs.
class CopySecurityColourTexts : public CopyProtectPopupTest {
 protected:
  bool SelectModel() override { return sample_.SelectVariant(Variant("TYPE2")); }
};

// Same check as for the pattern dialog, but on combo 3212 and through the opener of the security
// dialog.
TEST_F(CopySecurityColourTexts, SecurityColourDialogTakesTheModelsTexts) {
  std::u16string caption;
  std::vector<std::u16string> colours;
  EXPECT_EQ(Open(UCopyCAdjust2Dlg_Open, {Do([&](HWND d) {
                                           caption = Caption(d);
                                           colours = Items(d, 3212);
                                           Picture(d, "cse_colour_216_type2.png");
                                         }),
                                         Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(caption, u"Pattern Color");
  EXPECT_EQ(colours, (std::vector<std::u16string>{u"Black", u"Magenta", u"Cyan"}));
}

}  // namespace
