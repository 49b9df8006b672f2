// The date and time format dialog and the Numbering dialog over a document
// sheet of a sample printer, driven by scripted answers: what each control
// stores, the preview, range messages, hidden lists, Cancel and help.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "stamp/stamp_popups.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/shell.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
using ui::Choose;
using ui::Do;
using ui::Press;
using ui::SetText;

// The scripted constraint answer for each control id; a control without an entry completes.
std::map<WORD, unsigned> g_answers;
// The control ids of the constraint runs in the order they came, 0 being a run for the whole
// dialog.
std::vector<int> g_runs;

// Takes the place of the constraint engine behind Page_SetConstraintRunner. A run started directly
// with Cst_Run, as the page-number start dialog does for typed numbers, does not leave an id here.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  auto it = g_answers.find(control);
  return it == g_answers.end() ? kCstCompleted : it->second;
}

// Reads at most 199 characters; a longer text comes back cut.
std::u16string Text(HWND dialog, int id) {
  WCHAR buffer[200] = {};
  GetDlgItemTextW(dialog, id, buffer, 200);
  return buffer;
}
// Drops the upper half of each character, so it suits plain ASCII texts. It lets gtest print a
// readable difference.
std::string Narrow(const std::u16string &s) { return std::string(s.begin(), s.end()); }

// Saves a picture below the working directory for a person to look at. The test checks that
// painting and writing worked, not what the picture shows.
void Picture(HWND dialog, const std::string &name) {
  std::filesystem::create_directories("pictures");
  HBITMAP shot = ui::PaintWindow(dialog);
  EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/" + name));
}

// Gives each test a selected sample model, a fresh sheet and a scripted constraint runner. Tests
// queue their dialog steps first and then open the dialog, which plays them and returns 1 for OK
// or 2 for Cancel.
class StampDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    // The model has to be selected before the sheet is set up, because the sheet is made for the
    // sample's printer.
    ASSERT_TRUE(sample_.Select(Model()));
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    StampPopups_Install();
    g_answers.clear();
    g_runs.clear();
    Page_SetConstraintRunner(Engine);
    // Target 2 is the date stamp's record, so the date tests work on DPE_DateTime unless they
    // choose target 1.
    DateTimeDlg_SetTarget(&sheet_.context, 2);
    // The series prints no numbering stamp, so no sample model shows the
    // numbering dialog's type and colour lists; they show as on a model that
    // numbers its pages.
    cap().bCapNumberDlg_Type = 1;
    cap().bCapNumberDlg_Color = 1;
  }
  void TearDown() override {
    // An answer left over means a dialog the test expected never opened. This must be asked before
    // ResetScript clears the script.
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    // The runner, the slots and the help handler are global, so they are taken away here to keep
    // one test from reaching into the next.
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotDateTime, nullptr);
    Popup_SetSlot(kSlotNumbering, nullptr);
    Popup_SetSlot(kSlotPageNumStartNum, nullptr);
    Popup_SetSlot(kSlotDateTimePageEdit, nullptr);
    vx::SetWinHelpHandler(nullptr);
    ui::ResetScript();
  }
  // Virtual so that a derived fixture can run the same set-up on another printer.
  virtual std::u16string Model() { return u"VX-C4030"; }
  // A reference to the sheet's live section, not a copy. Tests that compare before and after
  // therefore copy the whole OEMDEV first.
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  LPARAM Sheet() { return reinterpret_cast<LPARAM>(&sheet_.context); }
  int OpenDateTime(std::vector<ui::Step> steps) {
    // The steps are queued before the call because opening does not return until the dialog has
    // closed.
    ui::AnswerDialog(std::move(steps));
    return DateTimeDlg_Open(nullptr, Sheet());
  }
  int OpenPageEdit(std::vector<ui::Step> steps) {
    ui::AnswerDialog(std::move(steps));
    return DateTimePageEditDlg_Open(nullptr, Sheet());
  }
  // The context's live capability record: a write changes what dialogs opened afterwards see.
  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  int OpenNumbering(std::vector<ui::Step> steps) {
    ui::AnswerDialog(std::move(steps));
    return NumberingDlg_Open(nullptr, Sheet());
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

// Records each help request: the command and the help id the table gives
// `control` (the context itself for HELP_CONTEXT).
void RecordHelp(std::vector<std::pair<UINT, DWORD>> &asked, const int &control) {
  // Both parameters are held by reference, so they must outlive the handler. The tests remove it
  // before their locals go.
  vx::SetWinHelpHandler([&asked, &control](const vx::HelpRequest &r) {
    DWORD context = static_cast<DWORD>(r.data);
    // For HELP_WM_HELP the data is the dialog's table of id pairs, which is searched for
    // `control`; for other commands the data itself is recorded.
    if (r.command == HELP_WM_HELP)
      for (const DWORD *p = reinterpret_cast<const DWORD *>(r.data); p && p[0]; p += 2)
        if (static_cast<int>(p[0]) == control) context = p[1];
    asked.emplace_back(r.command, context);
    return TRUE;
  });
}

// ---- Date and time format.

TEST_F(StampDialogs, DateTimeEditsOnlyTheTargetRecord) {
  // Each target is edited in turn while the other record starts with equal values, so a write to
  // the wrong record shows up.
  for (int target : {1, 2}) {
    SCOPED_TRACE(target);
    DateTimeDlg_SetTarget(&sheet_.context, target);
    // The values are date format, time check and time format, in that order.
    settings().CP_DateTime = OemDateTimeFormat{0, 0, 1};
    settings().DPE_DateTime = OemDateTimeFormat{0, 0, 1};
    g_runs.clear();
    const int result = OpenDateTime({Do([&](HWND d) {
                                       EXPECT_EQ(Text(d, 2089), u"YY/MM/DD");
                                       // The time list stays disabled until the time check box is
                                       // set.
                                       EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 2087)));
                                     }),
                                     Choose(2085, 1), ui::SetCheck(2086, true), Choose(2087, 1),
                                     Do([&](HWND d) {
                                       EXPECT_EQ(Text(d, 2089), u"DD MMM YYYY HH:MM");
                                       EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 2087)));
                                       if (target == 1) Picture(d, "date_time_2083.png");
                                     }),
                                     Press(IDOK)});
    EXPECT_EQ(result, 1);
    const OemDateTimeFormat &edited = target == 1 ? settings().CP_DateTime : settings().DPE_DateTime;
    const OemDateTimeFormat &other = target == 1 ? settings().DPE_DateTime : settings().CP_DateTime;
    // Positions in the lists are not the stored values: position 1 of the date list holds value 3
    // (DD MMM YYYY), and position 1 of the time list holds value 2 (HH:MM).
    EXPECT_EQ(+edited.wDateFormat, 3);
    EXPECT_EQ(+edited.bTimeFormat, 1);
    EXPECT_EQ(+edited.wTimeFormat, 2);
    EXPECT_EQ(+other.wDateFormat, 0);
    EXPECT_EQ(+other.bTimeFormat, 0);
    EXPECT_EQ(+other.wTimeFormat, 1);
    // One run per change, for the changed control only.
    EXPECT_EQ(g_runs, (std::vector<int>{2085, 2086, 2087}));
  }
}

TEST_F(StampDialogs, DateTimeRefusedChangeComesBack) {
  settings().DPE_DateTime = OemDateTimeFormat{2, 1, 1};
  // One control answers declined and the other refused, as both must undo the change.
  g_answers[2085] = kCstDeclined;
  g_answers[2086] = kCstRefused;
  EXPECT_EQ(OpenDateTime({Choose(2085, 0), ui::SetCheck(2086, false),
                          Do([](HWND d) {
                            // The stored date value 2 sits at position 4 of the list, so the
                            // selection is back on the old entry and not on the chosen position 0.
                            EXPECT_EQ(SendDlgItemMessageW(d, 2085, CB_GETCURSEL, 0, 0), 4);
                            EXPECT_EQ(SendDlgItemMessageW(d, 2086, BM_GETCHECK, 0, 0), BST_CHECKED);
                            EXPECT_EQ(Text(d, 2089), u"MM/DD/YY H:MM AM/PM");
                          }),
                          Press(IDOK)}),
            1);
  // OK after a refusal closes the dialog with the old values still in the settings.
  EXPECT_EQ(+settings().DPE_DateTime.wDateFormat, 2);
  EXPECT_EQ(+settings().DPE_DateTime.bTimeFormat, 1);
}

TEST_F(StampDialogs, DateTimeCancelRestoresTheWholeSection) {
  settings().DPE_DateTime = OemDateTimeFormat{0, 0, 1};
  // Copied after the set-up line above, so that the comparison covers just what happens while the
  // dialog is open.
  const OEMDEV before = settings();
  EXPECT_EQ(OpenDateTime({Choose(2085, 3), ui::SetCheck(2086, true),
                          // as a rule would change another setting meanwhile
                          Do([this](HWND) { settings().nNumberingColor = 2; }), Press(IDCANCEL)}),
            2);
  // Compares every byte of the section, so the numbering colour changed from outside the dialog's
  // controls has to come back too.
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
}

TEST_F(StampDialogs, DateTimeOkNeedsBothSelections) {
  // A stored date format that no list entry has: nothing selected, the
  // preview shows the time alone, OK stays open on the date list.
  settings().DPE_DateTime = OemDateTimeFormat{77, 1, 2};
  EXPECT_EQ(OpenDateTime({Do([](HWND d) {
                            EXPECT_EQ(SendDlgItemMessageW(d, 2085, CB_GETCURSEL, 0, 0), CB_ERR);
                            // The blank in front belongs to the time text: a missing date adds
                            // nothing, but the time still brings its blank.
                            EXPECT_EQ(Text(d, 2089), u" HH:MM");
                          }),
                          Press(IDOK),
                          Do([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 2085)); }), Choose(2085, 2),
                          Press(IDOK)}),
            1);
  // Position 2 of the date list holds value 1.
  EXPECT_EQ(+settings().DPE_DateTime.wDateFormat, 1);
  // A missing selection moves the focus without a message, unlike a number out of range.
  EXPECT_TRUE(ui::MessageBoxes().empty());
}

TEST_F(StampDialogs, DateTimeDefaultTakesTheTargetDefaultsAndRunsTheConstraints) {
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_NE(def, nullptr);
  const OemDateTimeFormat want = def->DPE_DateTime;
  settings().DPE_DateTime = OemDateTimeFormat{4, 1, 2};
  EXPECT_EQ(OpenDateTime({Press(1032), Press(IDOK)}), 1);
  EXPECT_EQ(+settings().DPE_DateTime.wDateFormat, +want.wDateFormat);
  EXPECT_EQ(+settings().DPE_DateTime.bTimeFormat, +want.bTimeFormat);
  EXPECT_EQ(+settings().DPE_DateTime.wTimeFormat, +want.wTimeFormat);
  // A single run for the whole dialog comes from Default. Opening this dialog leaves no run of its
  // own, whereas the numbering and page edit dialogs start with one.
  EXPECT_EQ(g_runs, (std::vector<int>{0}));
}

// Needs no sheet or model, so it runs without the fixture.
TEST(DateTimePreview, StripsDelimitersOnlyFromTextsThatHaveThem) {
  // The cases cover missing, empty and one-character texts, and a short buffer: capacity 6 leaves
  // room for five characters and the closing zero, which cuts YY/MM/DD HH:MM to YY/MM.
  struct Case {
    const char16_t *date, *time;
    bool withTime;
    size_t capacity;
    std::u16string want;
  } cases[] = {
      {u"[YY/MM/DD]", u"[HH:MM]", true, 64, u"YY/MM/DD HH:MM"},
      {u"[YY/MM/DD]", u"[HH:MM]", false, 64, u"YY/MM/DD"},
      {u"[]", u"[HH:MM]", true, 64, u" HH:MM"},
      {u"x", u"y", true, 64, u""},
      {u"[YY/MM/DD]", u"[]", true, 64, u"YY/MM/DD"},  // no blank before an empty time
      {u"", nullptr, true, 64, u""},
      {nullptr, u"[HH:MM]", false, 64, u""},
      {u"[YY/MM/DD]", u"[HH:MM]", true, 6, u"YY/MM"},
  };
  for (const Case &c : cases) {
    WCHAR out[64];
    // The buffer is filled with # first, so a result without its closing zero would show trailing
    // marks instead of passing by chance.
    std::fill(std::begin(out), std::end(out), u'#');
    DateTimeDlg_FormatPreview(c.date, c.time, c.withTime, out, c.capacity);
    EXPECT_EQ(std::u16string(out), c.want);
  }
}

// ---- Numbering.

TEST_F(StampDialogs, NumberingStoresItsFieldsAtOk) {
  // The start values differ from everything chosen below, so each expected value can only come
  // from the dialog.
  settings().nNumberingType = 0;
  settings().nNumberingMode = 0;
  settings().nNumberingColor = 0;
  settings().nNumberingStartNum = 1;
  EXPECT_EQ(OpenNumbering({Do([](HWND d) {
                             EXPECT_EQ(Text(d, 1716), u"[1...9999]");
                             EXPECT_EQ(Text(d, 1714), u"1");
                             // The type list shows because SetUp switched its capability on; 2342
                             // stays hidden.
                             EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1706)));
                             EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 2342)));
                           }),
                           Choose(1706, 1), Choose(1708, 1), Choose(1039, 2), SetText(1714, u"250"),
                           Do([this](HWND d) {
                             // A valid typed number is stored while typing.
                             EXPECT_EQ(+settings().nNumberingStartNum, 250);
                             Picture(d, "numbering_193.png");
                           }),
                           Press(IDOK)}),
            1);
  EXPECT_EQ(+settings().nNumberingType, 1);
  EXPECT_EQ(+settings().nNumberingMode, 1);
  EXPECT_EQ(+settings().nNumberingColor, 2);
  EXPECT_EQ(+settings().nNumberingStartNum, 250);
  // The start number's run comes when the edit loses the focus to OK.
  EXPECT_EQ(g_runs, (std::vector<int>{0, 1706, 1708, 1039, 1714}));
}

TEST_F(StampDialogs, NumberingStartNumberOutOfRangeKeepsTheDialogOpen) {
  settings().nNumberingStartNum = 5;
  const OEMDEV before = settings();
  // Zero is a number below the range and the empty text is no number at all; both must lead to the
  // same message.
  for (const char16_t *typed : {u"0", u""}) {
    SCOPED_TRACE(Narrow(typed));
    // Clears the message boxes of the round before, so the count of one below belongs to this
    // round.
    ui::ResetScript();
    EXPECT_EQ(OpenNumbering({SetText(1714, typed), Press(IDOK),
                             Do([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 1714)); }), Press(IDCANCEL)}),
              2);
    ASSERT_EQ(ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(Narrow(ui::MessageBoxes()[0].text), "The value entered is not valid. Enter a start number from 1 to 9999.");
    // The refused number left no trace in the section, and Cancel restored the rest.
    EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
  }
}

TEST_F(StampDialogs, NumberingRefusedListChangeComesBack) {
  settings().nNumberingColor = 0;
  g_answers[1039] = kCstDeclined;
  EXPECT_EQ(OpenNumbering({Choose(1039, 1),
                           Do([](HWND d) { EXPECT_EQ(SendDlgItemMessageW(d, 1039, CB_GETCURSEL, 0, 0), 0); }),
                           Press(IDOK)}),
            1);
  // The refusal already put the old colour back, so OK stores 0 and not the chosen entry.
  EXPECT_EQ(+settings().nNumberingColor, 0);
}

TEST_F(StampDialogs, NumberingHiddenListsKeepTheirStoredValues) {
  // Undoes what SetUp switched on, so both lists are hidden in this test.
  Ctx_Current()->devCap->bCapNumberDlg_Type = 0;
  Ctx_Current()->devCap->bCapNumberDlg_Color = 0;
  // With no entry for the value the hidden list has no selection. OK must neither stop on it nor
  // store anything from it.
  settings().nNumberingType = 9;   // no entry has it
  settings().nNumberingColor = 7;
  EXPECT_EQ(OpenNumbering({Do([](HWND d) {
                             EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1706)));
                             EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1039)));
                           }),
                           Press(IDOK)}),
            1);
  EXPECT_EQ(+settings().nNumberingType, 9);
  EXPECT_EQ(+settings().nNumberingColor, 7);
}

TEST_F(StampDialogs, NumberingRangeFitsTheSixteenBitField) {
  CmnDevCap *cap = Ctx_Current()->devCap;
  // The capability is unsigned but the stored field is signed, so its limit is 32767: a maximum of
  // 65535 becomes 32767, and 40000..65535 shrinks to 32767..32767. A pair of zeros gives the usual
  // 1..9999.
  struct Case {
    uint16_t min, max;
    int wantMin, wantMax;
  } cases[] = {{1, 9999, 1, 9999}, {1, 65535, 1, 32767}, {40000, 65535, 32767, 32767}, {0, 0, 1, 9999}};
  for (const Case &c : cases) {
    cap->wNME_StartNumberMin = c.min;
    cap->wNME_StartNumberMax = c.max;
    int lo = 0, hi = 0;
    Numbering_StartRange(&lo, &hi);
    EXPECT_EQ(lo, c.wantMin) << c.max;
    EXPECT_EQ(hi, c.wantMax) << c.max;
  }
}

// ---- Page-number start.

TEST_F(StampDialogs, PageNumberStartShowsTheChapterFormat) {
  // Sets the range as an opener would, since these tests open the dialog directly.
  PageNumStartNumDlg_SetRange(&sheet_.context, 1, 9999);
  OemDateTimePageNo &pn = settings().DateTimePageNo;
  pn.bPN_PageNumFormat = 0;
  pn.nPN_ChapterNum = 1;
  pn.nPN_StartNum = 1;
  const char16_t pages[] = u"1-5, 9";
  // Copies the closing zero as well, because sizeof the literal array includes it.
  std::memcpy(settings().szChapterPage, pages, sizeof pages);
  EXPECT_EQ(PageNumStartNumDlg_Open(nullptr, Sheet()), 2);  // no answers: cancelled
  ui::AnswerDialog({Do([](HWND d) {
                      // Format 0 with start number 1 reads P1.
                      EXPECT_EQ(Text(d, 2560), u"P1");
                      EXPECT_EQ(Text(d, 2562), u"1-5, 9");
                    }),
                    Choose(2553, 4), SetText(2555, u"3"), SetText(2241, u"12"),
                    Do([](HWND d) {
                      // Format 4 joins chapter and start number, so 3 and 12 read 3-12. The
                      // preview already follows the typed numbers before OK.
                      EXPECT_EQ(Text(d, 2560), u"3-12");
                      Picture(d, "page_number_start_2551.png");
                    }),
                    Choose(2553, 1), Do([](HWND d) { EXPECT_EQ(Text(d, 2560), u"12/n"); }), Choose(2553, 4),
                    Press(IDOK)});
  EXPECT_EQ(PageNumStartNumDlg_Open(nullptr, Sheet()), 1);
  // Format 1 was chosen in between; the last choice, 4, is the one that stays.
  EXPECT_EQ(+pn.bPN_PageNumFormat, 4);
  EXPECT_EQ(+pn.nPN_ChapterNum, 3);
  EXPECT_EQ(+pn.nPN_StartNum, 12);
}

TEST_F(StampDialogs, PageNumberStartBadNumbersAndCancel) {
  PageNumStartNumDlg_SetRange(&sheet_.context, 1, 9999);
  OemDateTimePageNo &pn = settings().DateTimePageNo;
  pn.bPN_PageNumFormat = 2;
  pn.nPN_ChapterNum = 2;
  pn.nPN_StartNum = 7;
  const OEMDEV before = settings();
  // Opening and cancelling once must leave the section as it was; the comparison at the end covers
  // this round as well.
  EXPECT_EQ(PageNumStartNumDlg_Open(nullptr, Sheet()), 2);
  // 101 is one above the chapter maximum of 100, and 0 is one below the start minimum of 1.
  ui::AnswerDialog({SetText(2555, u"101"), SetText(2241, u"0"),
                    // Neither typed number was stored.
                    Do([this](HWND) {
                      EXPECT_EQ(+settings().DateTimePageNo.nPN_ChapterNum, 2);
                      EXPECT_EQ(+settings().DateTimePageNo.nPN_StartNum, 7);
                    }),
                    SetText(2555, u"5"), Press(IDOK),
                    Do([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 2241)); }), Press(IDCANCEL)});
  EXPECT_EQ(PageNumStartNumDlg_Open(nullptr, Sheet()), 2);
  // The chapter was corrected to 5 before OK, so the check gets past it and the start number alone
  // raises a message.
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(Narrow(ui::MessageBoxes()[0].text),
            "The value entered is not valid. Enter a page number start from 1 to 9999.");
  // The chapter number 5 had been stored while typing, and Cancel has to take it back along with
  // the rest.
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
}

TEST_F(StampDialogs, HelpIdsOfBothDialogs) {
  ASSERT_TRUE(vx::SetSysSetting("os.major", "5"));  // the help file serves every request
  // The content does not matter here; the file only has to exist in the driver directory.
  std::ofstream(vx::LinuxPath(sample_.env->DriverDir() + u"\\VORDEX__.HLP")) << "help";
  std::vector<std::pair<UINT, DWORD>> asked;
  // Shared by the steps and the handler: `ask` sets it just before each request, so the handler
  // looks up the right control in the table it is given.
  int control = 0;
  RecordHelp(asked, control);
  auto ask = [&](std::vector<int> ids) {
    return Do([&control, ids](HWND d) {
      SetWindowPos(d, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      for (int id : ids) {
        control = id;
        ui::AskHelp(GetDlgItem(d, id));
      }
      // Presses the dialog's Help button, which asks for the context of the whole dialog and so
      // closes each group with HELP_CONTEXT.
      Press(9)(d);
    });
  };
  settings().DPE_DateTime.bTimeFormat = 1;  // the time list takes questions only while enabled
  OpenDateTime({ask({2085, 2087, 2089, 1032}), Press(IDCANCEL)});
  OpenNumbering({ask({1708, 1714, 1039}), Press(IDCANCEL)});
  // Removed before `asked` and `control` go out of scope, as the handler refers to both.
  vx::SetWinHelpHandler(nullptr);
  // The requests appear in the order they were asked, first those of the date dialog and then
  // those of the numbering dialog.
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, DWORD>>{{HELP_WM_HELP, 5910},
                                                        {HELP_WM_HELP, 5920},
                                                        {HELP_WM_HELP, 5930},
                                                        {HELP_WM_HELP, 9510},
                                                        {HELP_CONTEXT, 5900},
                                                        {HELP_WM_HELP, 5420},
                                                        {HELP_WM_HELP, 5430},
                                                        {HELP_WM_HELP, 5450},
                                                        {HELP_CONTEXT, 5441}}));
}

// ---- Date / Time / Page Edit.

bool Shown(HWND d, int id) { return GetDlgItem(d, id) && IsWindowVisible(GetDlgItem(d, id)); }
// False for a missing control too, so a negative check does not tell a disabled control from an
// absent one.
bool Enabled(HWND d, int id) { return GetDlgItem(d, id) && IsWindowEnabled(GetDlgItem(d, id)); }
// The position of the selection, counted from 0, or CB_ERR when nothing is selected.
LRESULT Sel(HWND d, int id) { return SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0); }

// Puts both stamps on with known values. The cover check is off, which is what keeps the cover
// list disabled in the full layout.
void SetPageNumbers(OemDateTimePageNo &f) {
  f.bDateTime = 1;
  f.nDT_PagetoPrint = 1;
  f.nDT_Color = 2;
  f.nDT_Position = 9;
  f.bPageNo = 1;
  f.nPN_StartPage = 2;
  f.nPN_StartNum = 5;
  f.bPN_PrintCoverCK = 0;
  f.nPN_PrintCover = 2;
  f.nPN_PrintNumColor = 4;
  f.nPN_PrintNumPos = 8;
}

TEST_F(StampDialogs, PageEditWithoutLayoutTypeUsesTheShortLayout) {
  OemDateTimePageNo &f = settings().DateTimePageNo;
  SetPageNumbers(f);
  f.nPN_PrintCover = 1;  // skip the first page
  EXPECT_EQ(OpenPageEdit({Do([](HWND d) {
                            // Template 191: no date format, colours or covers.
                            for (int id : {2059, 2060, 2064, 2066, 2077, 2080, 2082, 2549}) EXPECT_FALSE(GetDlgItem(d, id)) << id;
                            // Stored value 1 sits at position 0 of this list, so choosing position
                            // 1 below stores 2.
                            EXPECT_EQ(Sel(d, 2238), 0);
                            EXPECT_EQ(Sel(d, 1051), 1);
                            // In this layout the list has three entries and its positions equal
                            // the stored values: 1 shows at position 1, and choosing position 2
                            // stores 2. The full layout has two entries and is shifted by one.
                            EXPECT_EQ(SendDlgItemMessageW(d, 1051, CB_GETCOUNT, 0, 0), 3);
                            EXPECT_EQ(Text(d, 2240), u"2");
                            EXPECT_EQ(Text(d, 2241), u"5");
                            // Without the cover check box the skip list follows the page-number check.
                            EXPECT_TRUE(Enabled(d, 1051));
                            Picture(d, "date_time_page_191.png");
                          }),
                          Choose(2238, 1), Choose(1051, 2), SetText(2240, u"7"), SetText(2241, u"30"), Press(IDOK)}),
            1);
  EXPECT_EQ(+f.nDT_PagetoPrint, 2);
  EXPECT_EQ(+f.nPN_PrintCover, 2);
  EXPECT_EQ(+f.nPN_StartPage, 7);
  EXPECT_EQ(+f.nPN_StartNum, 30);
  EXPECT_EQ(+f.bPN_PrintCoverCK, 0);
  EXPECT_EQ(+f.nDT_Color, 2);  // not in this layout: untouched
  // The lists ran nothing (typed numbers go to the engine itself).
  EXPECT_EQ(g_runs, (std::vector<int>{0}));
}

TEST_F(StampDialogs, PageEditNumbersOutOfRangeStopOk) {
  // The first two cases fail at the start page and at the start number. The third sits exactly on
  // the maximum of 9999 and must pass; there the edits take four characters instead of five.
  struct Case {
    int dlgType;
    const char16_t *page, *number;
    size_t messages;
    const char *text;
    int focus, limit;
  } cases[] = {
      {0, u"0", u"5", 1, "The value entered is not valid. Enter a start page from 1 to 99999.", 2240, 5},
      {0, u"3", u"0", 1, "The value entered is not valid. Enter a page number start from 1 to 99999.", 2241, 5},
      {2, u"3", u"9999", 0, nullptr, 0, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(Narrow(c.page) + "/" + Narrow(c.number));
    ui::ResetScript();
    // The capability record is changed in place, so the whole record is kept and put back before
    // the next case.
    const CmnDevCap saved = cap();
    cap().nCapDateTimePage_DlgType = c.dlgType;
    // Both maxima are lowered together to give the start number a limit of 9999.
    if (c.dlgType == 2) cap().nCapPageNumStartMax = cap().nCapPageNumNumberMax = 9999;
    SetPageNumbers(settings().DateTimePageNo);
    const int result = OpenPageEdit({Do([&](HWND d) {
                                       EXPECT_EQ(SendDlgItemMessageW(d, 2240, EM_GETLIMITTEXT, 0, 0), c.limit);
                                     }),
                                     SetText(2240, c.page), SetText(2241, c.number), Press(IDOK),
                                     Do([&](HWND d) {
                                       if (c.focus) {
                                         EXPECT_EQ(GetFocus(), GetDlgItem(d, c.focus));
                                       }
                                     })});
    cap() = saved;
    // After a message the dialog is still open, and when the steps run out it is cancelled, which
    // gives 2. Without a message OK closed it with 1.
    EXPECT_EQ(result, c.messages ? 2 : 1);
    ASSERT_EQ(ui::MessageBoxes().size(), c.messages);
    if (c.text) {
      EXPECT_EQ(Narrow(ui::MessageBoxes()[0].text), c.text);
    }
  }
}

TEST_F(StampDialogs, PageEditTurningNumbersOffResetsAnOutOfRangeStart) {
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  OemDateTimePageNo &f = settings().DateTimePageNo;
  SetPageNumbers(f);
  EXPECT_EQ(OpenPageEdit({SetText(2240, u"0"),
                          Do([&](HWND) { EXPECT_EQ(+f.nPN_StartPage, 2); }),  // not stored while typed
                          ui::SetCheck(2239, false),
                          Do([&](HWND d) {
                            // Turning page numbers off replaces the unusable text by the default,
                            // so OK does not stop on a number in a disabled edit.
                            EXPECT_EQ(+f.nPN_StartPage, +def->DateTimePageNo.nPN_StartPage);
                            // Builds the expected text from one digit, so it holds for defaults
                            // from 0 to 9.
                            EXPECT_EQ(Text(d, 2240), std::u16string(1, char16_t(u'0' + def->DateTimePageNo.nPN_StartPage)));
                            EXPECT_FALSE(Enabled(d, 2240));
                            EXPECT_FALSE(Enabled(d, 1604));
                            EXPECT_FALSE(Enabled(d, 1051));
                          }),
                          ui::SetCheck(2237, false),
                          Do([](HWND d) { EXPECT_FALSE(Enabled(d, 2238)); }), Press(IDOK)}),
            1);
  EXPECT_EQ(+f.bPageNo, 0);
  EXPECT_EQ(+f.bDateTime, 0);
  EXPECT_EQ(+f.nDT_PagetoPrint, 1);  // a disabled list keeps its value
}

TEST_F(StampDialogs, PageEditRefusedChecksComeBack) {
  OemDateTimePageNo &f = settings().DateTimePageNo;
  SetPageNumbers(f);
  // The constraint runs for the two check boxes use the ids 2113 and 2114, not the ids 2237 and
  // 2239 of the boxes themselves.
  g_answers[2113] = kCstRefused;
  g_answers[2114] = kCstDeclined;
  EXPECT_EQ(OpenPageEdit({ui::SetCheck(2237, false), ui::SetCheck(2239, false),
                          Do([&](HWND d) {
                            EXPECT_EQ(SendDlgItemMessageW(d, 2237, BM_GETCHECK, 0, 0), BST_CHECKED);
                            EXPECT_EQ(SendDlgItemMessageW(d, 2239, BM_GETCHECK, 0, 0), BST_CHECKED);
                            EXPECT_EQ(+f.bDateTime, 1);
                            EXPECT_EQ(+f.bPageNo, 1);
                          }),
                          Press(IDCANCEL)}),
            2);
  // The leading 0 is the run at opening. A refused change still counts as one run, and putting the
  // check back adds none.
  EXPECT_EQ(g_runs, (std::vector<int>{0, 2113, 2114}));
}

TEST_F(StampDialogs, PageEditDefaultTakesTheDefaultsAndRunsTheConstraints) {
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  OemDateTimePageNo &f = settings().DateTimePageNo;
  SetPageNumbers(f);
  f.nPN_StartPage = 40;
  // Values for the date format that must survive Default, since this dialog does not own that
  // record.
  settings().DPE_DateTime = OemDateTimeFormat{4, 1, 2};
  EXPECT_EQ(OpenPageEdit({Press(1032), Press(IDOK)}), 1);
  EXPECT_EQ(+f.nPN_StartPage, +def->DateTimePageNo.nPN_StartPage);
  EXPECT_EQ(+f.bPageNo, +def->DateTimePageNo.bPageNo);
  EXPECT_EQ(+settings().DPE_DateTime.wDateFormat, 4);  // the format is the format dialog's
  // One run for the whole dialog at opening and a second one from Default.
  EXPECT_EQ(g_runs, (std::vector<int>{0, 0}));
}

// Runs the same set-up on a model whose capabilities choose the full layout of the page edit
// dialog.
class StampDialogsType1 : public StampDialogs {
  std::u16string Model() override { return u"VX-C5040"; }
};

TEST_F(StampDialogsType1, PageEditFullLayoutWithTheFormattedStartNumber) {
  // The layout checked below depends on these two capabilities, so the test stops here if the
  // sample model lacks them.
  ASSERT_EQ(+cap().nCapDateTimePage_DlgType, 1);
  ASSERT_EQ(+cap().nCapPageNumberType, 2);
  OemDateTimePageNo &f = settings().DateTimePageNo;
  SetPageNumbers(f);
  f.bPN_PageNumFormat = 4;
  f.nPN_ChapterNum = 3;
  settings().DPE_DateTime = OemDateTimeFormat{1, 1, 2};
  EXPECT_EQ(OpenPageEdit({Do([](HWND d) {
                            EXPECT_EQ(Text(d, 2059), u"MMM DD, YYYY HH:MM");
                            // Format 4 with chapter 3 and start number 5 reads 3-5.
                            EXPECT_EQ(Text(d, 2549), u"3-5");
                            // The plain start-number row is hidden; the formatted one shows.
                            for (int id : {1606, 2241, 1378, 1392}) EXPECT_FALSE(Shown(d, id)) << id;
                            for (int id : {2548, 2549, 2550}) EXPECT_TRUE(Shown(d, id)) << id;
                            // In the full layout the positions run one below the stored values:
                            // colour 2 shows at position 1, stamp position 9 at 8, and cover
                            // choice 2 at 1.
                            EXPECT_EQ(Sel(d, 2064), 1);
                            EXPECT_EQ(Sel(d, 2066), 8);
                            EXPECT_EQ(Sel(d, 1051), 1);
                            EXPECT_EQ(SendDlgItemMessageW(d, 1051, CB_GETCOUNT, 0, 0), 2);
                            // The cover list only while covers are numbered.
                            EXPECT_FALSE(Enabled(d, 1051));
                            Picture(d, "date_time_page_2055.png");
                          }),
                          ui::SetCheck(2077, true), Do([](HWND d) { EXPECT_TRUE(Enabled(d, 1051)); }),
                          Choose(1051, 0), Choose(2080, 6), Choose(2082, 0), ui::SetCheck(2237, false),
                          Do([](HWND d) {
                            // Clearing the date/time check disables the format row and all the
                            // lists that belong to it.
                            for (int id : {2059, 2060, 2238, 2064, 2066}) EXPECT_FALSE(Enabled(d, id)) << id;
                          }),
                          Press(IDOK)}),
            1);
  // The choices made above come back one higher than their positions: 0 gives cover choice 1, 6
  // gives colour 7, and 0 gives position 1.
  EXPECT_EQ(+f.bPN_PrintCoverCK, 1);
  EXPECT_EQ(+f.nPN_PrintCover, 1);
  EXPECT_EQ(+f.nPN_PrintNumColor, 7);
  EXPECT_EQ(+f.nPN_PrintNumPos, 1);
  EXPECT_EQ(+f.bDateTime, 0);
  EXPECT_EQ(+f.nPN_StartNum, 5);  // only the start dialog edits it here
  // After the opening run just the number colour and the date/time check start one. The cover
  // check, the cover list and the number position leave no entry.
  EXPECT_EQ(g_runs, (std::vector<int>{0, 2080, 2113}));
}

// A model whose page-number start texts name no start number: the label
// and range read as in the Date / Time / Page Edit dialog, not as the
// template's placeholders.
TEST_F(StampDialogsType1, PageNumberStartBorrowsTheStartNumberTexts) {
  PageNumStartNumDlg_SetRange(&sheet_.context, 1, 99999);
  ui::AnswerDialog({Do([](HWND d) {
                      // The same texts as in the page edit dialog, which shows that they were
                      // replaced before the controls were filled.
                      EXPECT_EQ(Text(d, 1606), u"Start number:");
                      EXPECT_EQ(Text(d, 1392), u"[1...99999]");
                      EXPECT_EQ(Text(d, 2554), u"Chapter number:") << "its own texts stay";
                      Picture(d, "page_number_start_2551_c5040.png");
                    }),
                    Press(IDCANCEL)});
  EXPECT_EQ(PageNumStartNumDlg_Open(nullptr, Sheet()), 2);
}

TEST_F(StampDialogsType1, PageEditNestedDialogsKeepTheirOwnCancelCopies) {
  OemDateTimePageNo &f = settings().DateTimePageNo;
  SetPageNumbers(f);
  settings().DPE_DateTime = OemDateTimeFormat{0, 0, 1};
  // Equal to the date stamp's record, so the final comparison would also catch a nested dialog
  // that wrote to the copy-protect one.
  settings().CP_DateTime = OemDateTimeFormat{0, 0, 1};
  DateTimeDlg_SetTarget(&sheet_.context, 1);  // left by the copy-protect page
  const OEMDEV before = settings();
  // The outer dialog changes the number colour, then opens the format
  // dialog twice (Cancel, then OK) and the start-number dialog once.
  ui::AnswerDialog({Choose(2080, 2), Press(2060),
                    Do([&](HWND d) {
                      // Position 2 of the colour list holds value 3. The nested dialog took its
                      // own copy after this change, so its Cancel goes back to 3 and not to the
                      // colour before the outer dialog opened.
                      EXPECT_EQ(+f.nPN_PrintNumColor, 3);  // the nested Cancel left it
                      EXPECT_EQ(+settings().DPE_DateTime.wDateFormat, 0);
                      EXPECT_EQ(Text(d, 2059), u"YY/MM/DD");
                    }),
                    Press(2060), Do([&](HWND d) { EXPECT_EQ(Text(d, 2059), u"DD MMM YYYY"); }), Press(2550),
                    Do([&](HWND d) { EXPECT_EQ(Text(d, 2549), u"-77-"); }), Press(IDCANCEL)});
  // The answers are used in the order the dialogs open: first the outer one, then the format
  // dialog cancelled, the format dialog accepted, and the start dialog.
  ui::AnswerDialog({Choose(2085, 1), Do([&](HWND) { EXPECT_EQ(+settings().DPE_DateTime.wDateFormat, 3); }),
                    Press(IDCANCEL)});
  ui::AnswerDialog({Choose(2085, 1), Press(IDOK)});
  ui::AnswerDialog({Choose(2553, 3), SetText(2241, u"77"), Press(IDOK)});
  EXPECT_EQ(DateTimePageEditDlg_Open(nullptr, Sheet()), 2);
  // The page edit dialog has to set the target itself before it opens the format dialog; otherwise
  // the 1 left above would send the edits to the copy-protect record.
  EXPECT_EQ(DateTimeDlg_GetTarget(&sheet_.context), 2);
  // The outer Cancel takes back everything, the nested OKs included.
  EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
  const PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
  // The range lives in the work area, not in the private section, so it stays after Cancel and
  // shows that the opener handed over the model's range.
  EXPECT_EQ(+work->nPageNumStartNumMin, Cap_GetPageNumNumberMin());
  EXPECT_EQ(+work->nPageNumStartNumMax, Cap_GetPageNumNumberMax());
}

TEST_F(StampDialogsType1, PageEditHelpIds) {
  ASSERT_TRUE(vx::SetSysSetting("os.major", "5"));
  std::ofstream(vx::LinuxPath(sample_.env->DriverDir() + u"\\VORDEX__.HLP")) << "help";
  std::vector<std::pair<UINT, DWORD>> asked;
  int control = 0;
  RecordHelp(asked, control);
  SetPageNumbers(settings().DateTimePageNo);
  OpenPageEdit({Do([&](HWND d) {
                  SetWindowPos(d, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                  // One control from each group of the full layout; 2550 is the button that opens
                  // the start-number dialog.
                  for (int id : {2237, 2060, 2064, 2240, 2550}) {
                    control = id;
                    ui::AskHelp(GetDlgItem(d, id));
                  }
                  // Called directly inside the step, so the request for the dialog's own context
                  // comes last.
                  Press(9)(d);
                }),
                Press(IDCANCEL)});
  // The handler refers to locals of this test, so it is removed before they go.
  vx::SetWinHelpHandler(nullptr);
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, DWORD>>{{HELP_WM_HELP, 4410},
                                                        {HELP_WM_HELP, 4430},
                                                        {HELP_WM_HELP, 4450},
                                                        {HELP_WM_HELP, 4510},
                                                        {HELP_WM_HELP, 4522},
                                                        {HELP_CONTEXT, 4400}}));
}

}  // namespace
