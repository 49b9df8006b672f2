// Watermark Setting over a document sheet of a sample printer, driven by
// scripted answers: the list and its lifecycle, the fields, the colour
// chooser, validation messages, enable rules, OK and Cancel.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "clip_test_run.h"
#include "combo_tips/combo_tips.h"
#include "composition/composition.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "fixups/fixups.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/shell.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"
#include "watermark/watermark_popup.h"
#include "watermark_draw/watermark_draw.h"
#include "watermark_list/watermark_list.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;
using vx::ui::SetText;

// The constraint answer for each control ID. A control without an entry counts as completed, so a
// test names just the controls it wants refused.
std::map<WORD, unsigned> g_answers;
std::vector<int> g_runs;
bool g_admin = true;

// Takes the place of the constraint runner. It logs the control before looking up the answer, so
// refused runs appear in g_runs as well.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  g_runs.push_back(control);
  auto it = g_answers.find(control);
  return it == g_answers.end() ? kCstCompleted : it->second;
}

// Starts from the model's default record, so size, angle, style and colour hold the model's own
// values. Both strings are cleared first because the copies bring no terminator: the zeros left
// behind end them, which needs a title and a text shorter than their fields.
WatermarkRecord Named(const char16_t *title, const char16_t *text) {
  WatermarkRecord r = Ctx_Current()->defaultWatermark;
  std::memset(r.szWmkTitle, 0, sizeof r.szWmkTitle);
  std::memset(r.szWmkStr, 0, sizeof r.szWmkStr);
  std::memcpy(r.szWmkTitle, title, std::u16string_view(title).size() * 2);
  std::memcpy(r.szWmkStr, text, std::u16string_view(text).size() * 2);
  return r;
}

// The zeroed buffer ends the string even when the record's title has no terminator, as long as the
// field holds no more than 32 characters.
std::u16string Title(const WatermarkRecord &r) {
  WCHAR t[33] = {};
  std::memcpy(t, r.szWmkTitle, sizeof r.szWmkTitle);
  return t;
}

// Every test gets its own model and sheet, the dialog in its popup slot, and a constraint runner
// and an administrator check that read the globals above. Those hooks, the slot and the script are
// process-wide, so TearDown takes them back before the next test starts.
class WatermarkDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    WatermarkDlg_Install();
    g_answers.clear();
    g_runs.clear();
    g_admin = true;
    Page_SetConstraintRunner(Engine);
    WatermarkDlg_SetAdminCheck([](const PageContext *) { return g_admin ? 1 : 0; });
    // Value 1 gives the dialog its colour list; the density part of the colour test sets 2 and
    // gets the slider instead.
    Ctx_Current()->devCap->nCapWatermarkColor = 1;
  }
  void TearDown() override {
    // An answer still queued means that a dialog the test expected did not open. This has to be
    // counted before ResetScript clears the script.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    WO_ReleaseSheetWatermarks(&sheet_.context);
    Page_SetConstraintRunner(nullptr);
    WatermarkDlg_SetAdminCheck(nullptr);
    Popup_SetSlot(kSlotWatermarkSetting, nullptr);
    vx::ui::ResetScript();
  }
  // A reference to the sheet's live settings and not a copy, so a step running inside the open
  // dialog sees each edit as soon as the dialog stores it.
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  SheetWatermarks &lists() { return Sheet_GetWorkArea(&sheet_.context)->watermarks; }
  // The sheet's lists: public and private records, in display order.
  void Give(std::vector<std::pair<bool, WatermarkRecord>> rows) {
    // The old lists go first, because the pointers to them are overwritten just below.
    WO_ReleaseSheetWatermarks(&sheet_.context);
    SheetWatermarks &w = lists();
    // Room for 30 public and 20 private records and, in the order list, for both together. These
    // are the counts at which New Add treats a list as full. Nothing here checks the bounds, so a
    // caller must not pass more rows of either kind.
    w.pPublic = static_cast<WatermarkRecord *>(LocalAlloc(LPTR, 30 * sizeof(WatermarkRecord)));
    w.pPrivate = static_cast<WatermarkRecord *>(LocalAlloc(LPTR, 20 * sizeof(WatermarkRecord)));
    w.pOrder = static_cast<WmkListEntry *>(LocalAlloc(LPTR, 50 * sizeof(WmkListEntry)));
    w.nPublic = w.nPrivate = w.nOrder = 0;
    // Each record goes to the array of its kind, while pOrder keeps the mixed sequence. Public
    // Draft, private Mine, public Copy give pPublic {Draft, Copy}, pPrivate {Mine} and pOrder
    // Draft, Mine, Copy.
    for (auto &[isPublic, r] : rows) {
      WatermarkRecord &slot = isPublic ? w.pPublic[w.nPublic++] : w.pPrivate[w.nPrivate++];
      slot = r;
      Wmk_SetName(&w.pOrder[w.nOrder++], &slot, isPublic ? 1 : 0);
    }
    // Position and working record must describe the same row, so WmkInfo gets a copy of row 0.
    // Without rows WmkInfo keeps what it held.
    settings().wWmkListPos = 0;
    if (!rows.empty()) settings().WmkInfo = rows[0].second;
  }
  // The steps are queued before the call because the dialog is modal: it returns after one of them
  // has closed it. A step list without a closing press would therefore leave the dialog open.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return WatermarkSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  static void Picture(HWND dialog, const std::string &name) {
    std::filesystem::create_directories("pictures");
    HBITMAP shot = vx::ui::PaintWindow(dialog);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/" + name + ".png"));
  }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR t[200] = {};
    GetDlgItemTextW(dialog, id, t, 200);
    return t;
  }
  // Gives LB_ERR, which is -1, when no row is selected.
  static int Selected(HWND dialog) { return int(SendDlgItemMessageW(dialog, 1681, LB_GETCURSEL, 0, 0)); }
  // The dialog posts part of its work to itself, so the queue is emptied after the pick; otherwise
  // the checks that follow could run before the new row's values have arrived.
  static void Select(HWND dialog, int row) { vx::ui::Pick(GetDlgItem(dialog, 1681), row); Flush(dialog); }
  // Delivers what the dialog posted itself.
  static void Flush(HWND) {
    MSG m;
    // The null window takes every message of this thread, not just the dialog's, and the loop ends
    // when the queue is empty.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

// The private record starts between two public ones and is moved to the end, so that OK has to
// write a new display order as well as both arrays.
TEST_F(WatermarkDialog, ListsFieldsAndOkRebuildsTheLists) {
  Give({{true, Named(u"Draft", u"DRAFT")}, {false, Named(u"Mine", u"PRIVATE")}, {true, Named(u"Copy", u"COPY")}});
  // This changes the working copy alone; the stored row 0 keeps the default colour from Named.
  settings().WmkInfo.crColor = RGB(0, 0, 255);
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(SendDlgItemMessageW(d, 1681, LB_GETCOUNT, 0, 0), 3);
                        EXPECT_EQ(WMark_CountPublic(d), 2);
                        EXPECT_EQ(WMark_CountPrivate(d), 1);
                        EXPECT_EQ(Selected(d), 0);
                        EXPECT_EQ(Text(d, 1677), u"Draft");
                        EXPECT_EQ(Text(d, 1678), u"DRAFT");
                        // Named leaves the size untouched, so this is the model's default size.
                        EXPECT_EQ(Text(d, 1689), u"72");
                        EXPECT_EQ(IsDlgButtonChecked(d, 1581), BST_CHECKED);
                        EXPECT_FALSE(Enabled(d, 1679));  // nothing above the first row
                        EXPECT_TRUE(Enabled(d, 1680));
                        Picture(d, "watermark_111");
                        // The dialog as a whole against the stored picture.  Set
                        // VX_UPDATE_PICTURES=1 to store it anew after a change of
                        // the template or the artwork (and look at it first).
                        vx::gdi::Image made, stored;
                        ASSERT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(d), made));
                        const std::string path = std::string(VX_TESTS_DIR) + "/data/watermark_111.png";
                        // With the variable set, the picture is written and then read back, so the
                        // comparison below compares it with itself and passes. A real check needs
                        // a run without the variable.
                        if (std::getenv("VX_UPDATE_PICTURES")) {
                          ASSERT_TRUE(vx::gdi::WritePng(made, path));
                        }
                        ASSERT_TRUE(vx::gdi::ReadPng(path, stored)) << path;
                        // No tolerance is given: one channel of one pixel off by 1 fails the test.
                        EXPECT_EQ(vx::gdi::MaxChannelDifference(made, stored), 0);
                        // A field change goes to WmkInfo at once and into the
                        // row at the next commit; the text is only drawn, so
                        // it may hold quotation marks.
                        vx::ui::Type(GetDlgItem(d, 1678), u"\"DRAFT\" COPY");
                        vx::ui::Type(GetDlgItem(d, 1344), u"45");
                        // Leaving row 0 is the commit: it carries the new text and the angle of 45
                        // from WmkInfo into the row, where the checks on pPublic[0] find them
                        // after OK.
                        Select(d, 1);
                        // The unary plus makes a temporary value of the field, so the macro binds
                        // its reference to that and not to the record's member.
                        EXPECT_EQ(+settings().wWmkListPos, 1);
                        EXPECT_EQ(Text(d, 1677), u"Mine");
                        EXPECT_EQ(IsDlgButtonChecked(d, 1581), BST_UNCHECKED);
                        // Down moves the private one below the second public one.
                        vx::ui::Click(GetDlgItem(d, 1680));
                        EXPECT_EQ(+settings().wWmkListPos, 2);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  SheetWatermarks &w = lists();
  // The counts are asserted before the arrays are indexed, so a short list stops the test here
  // instead of letting it read past the rows.
  ASSERT_EQ(+w.nOrder, 3);
  ASSERT_EQ(+w.nPublic, 2);
  ASSERT_EQ(+w.nPrivate, 1);
  EXPECT_EQ(std::u16string(w.pOrder[0].name), u"Draft");
  EXPECT_EQ(std::u16string(w.pOrder[1].name), u"Copy");
  EXPECT_EQ(std::u16string(w.pOrder[2].name), u"Mine");
  EXPECT_EQ(+w.pPublic[0].nAngle, 45);
  WCHAR text[129] = {};
  std::memcpy(text, w.pPublic[0].szWmkStr, sizeof text);
  EXPECT_EQ(std::u16string(text), u"\"DRAFT\" COPY");
  EXPECT_EQ(+settings().wWmkListPos, 2);
  // WmkInfo follows the selection: Mine went from row 1 to row 2 and is still the chosen one.
  EXPECT_EQ(Title(settings().WmkInfo), u"Mine");
}

TEST_F(WatermarkDialog, CancelRestoresTheSettingsByteForByte) {
  Give({{true, Named(u"Draft", u"DRAFT")}, {false, Named(u"Mine", u"PRIVATE")}});
  // Taken after Give and compared with memcmp, so the restored settings must match in every byte,
  // padding included. Restoring them field by field could fail here.
  OEMDEV before;
  std::memcpy(&before, &settings(), sizeof before);
  const int r = Open({Do([&](HWND d) {
                        vx::ui::Type(GetDlgItem(d, 1689), u"100");
                        vx::ui::Click(GetDlgItem(d, 1234));
                        Select(d, 1);
                        // The answer is queued before the click, because Delete asks for
                        // confirmation in a modal box and the click does not return until that is
                        // answered.
                        vx::ui::AnswerMessageBox(IDYES);
                        vx::ui::Click(GetDlgItem(d, 1684));
                        // One row is gone from the list box, yet nOrder is still 2 after Cancel:
                        // the dialog edits its own rows and writes the sheet's lists on OK.
                        EXPECT_EQ(SendDlgItemMessageW(d, 1681, LB_GETCOUNT, 0, 0), 1);
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &settings(), sizeof before), 0);
  EXPECT_EQ(+lists().nOrder, 2);  // the work area's lists are untouched
}

TEST_F(WatermarkDialog, ValidationMessagesKeepTheDialogOpen) {
  // 31 characters are the longest name a record keeps. Typing this name plus XYZ gives 34, which
  // is cut back to 31 and then equals the fourth row. The third row shares the name Copy with the
  // second but is private, and that pair does not stop the OK at the end of this test.
  const std::u16string longName(31, u'N');
  Give({{true, Named(u"Draft", u"DRAFT")},
        {true, Named(u"Copy", u"COPY")},
        {false, Named(u"Copy", u"MINE")},
        {true, Named(longName.c_str(), u"LONG")}});
  struct Case {
    const char *what;
    int control;
    std::u16string typed;
    std::u16string message;  // part of the text shown
    int focus;
  } cases[] = {
      {"size below 7", 1689, u"6", u"from 7 to 600 points", 1689},
      {"angle beyond 180", 1344, u"200", u"from -180 to 180 degrees", 1344},
      {"position beyond 100", 1447, u"-101", u"from -100 to 100 percent", 1447},
      {"empty name", 1677, u"", u"Enter a name", 1677},
      {"a public name used twice", 1677, u"Copy", u"The name Copy is already used.", 1677},
      // The edit keeps what a record keeps, so names equal in their stored
      // form are caught.
      {"a name equal in its first 31 characters", 1677, longName + u"XYZ", u"is already used.", 1677},
      {"empty text", 1678, u"", u"Enter the text", 1678},
      {"a text with a tab", 1678, u"DRAFT\tCOPY", u"Line breaks and control characters cannot be used here.", 1678},
  };
  // Every case starts from the same lists, because Cancel discards the bad value of the one
  // before. The edit concerns row 0, the public Draft.
  for (const Case &c : cases) {
    const size_t boxes = vx::ui::MessageBoxes().size();
    const int r = Open({Do([&](HWND d) {
                          vx::ui::Type(GetDlgItem(d, c.control), c.typed);
                          vx::ui::Click(GetDlgItem(d, IDOK));
                          // OK must leave the dialog standing with the focus in the field at
                          // fault; the press of Cancel afterwards is what closes it.
                          EXPECT_TRUE(IsWindow(d)) << c.what;
                          EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus) << c.what;
                        }),
                        Press(IDCANCEL)});
    EXPECT_EQ(r, IDCANCEL) << c.what;
    // Exactly one more box: the dialog reports one problem per press of OK, and a second message
    // would fail here.
    ASSERT_EQ(vx::ui::MessageBoxes().size(), boxes + 1) << c.what;
    EXPECT_NE(vx::ui::MessageBoxes().back().text.find(c.message), std::u16string::npos)
        << c.what << ": " << std::string(vx::ui::MessageBoxes().back().text.begin(),
                                         vx::ui::MessageBoxes().back().text.end());
  }
  // "-" alone is no angle, and typing "12a" leaves "12".
  Open({Do([&](HWND d) {
          const SHORT angle = settings().WmkInfo.nAngle;
          vx::ui::Type(GetDlgItem(d, 1344), u"-");
          EXPECT_EQ(+settings().WmkInfo.nAngle, angle);
          vx::ui::Type(GetDlgItem(d, 1344), u"12a");
          EXPECT_EQ(Text(d, 1344), u"12");
          EXPECT_EQ(+settings().WmkInfo.nAngle, 12);
          // The vertical slider's top is +100.
          vx::ui::Slide(GetDlgItem(d, 1696), -100);
          EXPECT_EQ(+settings().WmkInfo.ptWmkPos.y, 100);
          EXPECT_EQ(Text(d, 1447), u"100");
          // This button sets both offsets to 0, and the slider has to follow the record.
          vx::ui::Click(GetDlgItem(d, 1342));
          EXPECT_EQ(+settings().WmkInfo.ptWmkPos.x, 0);
          EXPECT_EQ(+settings().WmkInfo.ptWmkPos.y, 0);
          EXPECT_EQ(SendDlgItemMessageW(d, 1696, TBM_GETPOS, 0, 0), 0);
        }),
        Press(IDCANCEL)});
  // The text is only drawn, never sent: quotation marks are taken.
  const size_t boxes = vx::ui::MessageBoxes().size();
  // Compares the number of message boxes before and after, since a warning that still let OK
  // through would not show in the result.
  EXPECT_EQ(Open({Do([&](HWND d) { vx::ui::Type(GetDlgItem(d, 1678), u"\"DRAFT\""); }), Press(IDOK)}), IDOK);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), boxes);
  WCHAR text[130] = {};
  std::memcpy(text, settings().WmkInfo.szWmkStr, sizeof settings().WmkInfo.szWmkStr);
  EXPECT_EQ(std::u16string(text), u"\"DRAFT\"");
}

TEST_F(WatermarkDialog, NewAddByAccessAndCounts) {
  // An administrator's new watermark is public while that list has room and private once it holds
  // 30. A user's is private whatever the public list holds. The button is disabled when no list
  // open to that person has room.
  struct Case {
    const char *what;
    bool admin;
    int publicRows, privateRows;
    bool enabled;
    int addsPublic;  // 1 public, 0 private, -1 nothing
  } cases[] = {
      {"administrator", true, 1, 0, true, 1},
      {"administrator, public list full", true, 30, 0, true, 0},
      {"both lists full", true, 30, 20, false, -1},
      {"user", false, 1, 0, true, 0},
      {"user, private list full", false, 1, 20, false, -1},
  };
  for (const Case &c : cases) {
    std::vector<std::pair<bool, WatermarkRecord>> rows;
    // The names must differ, as a public name used twice is refused. The second letter runs
    // through the alphabet and the third counts the rounds: row 0 is PAa, row 25 is PZa, row 27 is
    // PBb.
    for (int i = 0; i < c.publicRows; ++i)
      rows.push_back({true, Named((u"P" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'a' + i / 26)).c_str(), u"X")});
    // At most 20 rows, so the letters run from A to T and need no second round.
    for (int i = 0; i < c.privateRows; ++i)
      rows.push_back({false, Named((u"Q" + std::u16string(1, char16_t(u'A' + i))).c_str(), u"Y")});
    Give(rows);
    g_admin = c.admin;
    Open({Do([&](HWND d) {
            EXPECT_EQ(Enabled(d, 1602), c.enabled) << c.what;
            // A user may not edit a public watermark.
            EXPECT_EQ(Enabled(d, 1678), c.admin) << c.what;
            EXPECT_EQ(Enabled(d, 1684), c.admin) << c.what;
            const LRESULT before = SendDlgItemMessageW(d, 1681, LB_GETCOUNT, 0, 0);
            vx::ui::Click(GetDlgItem(d, 1602));
            const LRESULT after = SendDlgItemMessageW(d, 1681, LB_GETCOUNT, 0, 0);
            // The click on the disabled button must change nothing. The return leaves just this
            // step; the queued Cancel still closes the dialog.
            if (c.addsPublic < 0) {
              EXPECT_EQ(after, before) << c.what;
              return;
            }
            ASSERT_EQ(after, before + 1) << c.what;
            // A new watermark is appended behind the existing rows and selected, so its index is
            // the new count minus 1.
            const WatermarkListEntry *e = WMark_ListEntry(d, int(after - 1));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->shared, c.addsPublic) << c.what;
            EXPECT_EQ(Selected(d), int(after - 1));
            EXPECT_EQ(Text(d, 1677), u"") << c.what;
            EXPECT_TRUE(Enabled(d, 1678)) << c.what;  // the new one is the user's to edit
            // A second press without a name shows the name message and adds nothing.
            const size_t boxes = vx::ui::MessageBoxes().size();
            // The new row still has an empty name, and it must pass the name check before another
            // can be added.
            vx::ui::Click(GetDlgItem(d, 1602));
            EXPECT_EQ(SendDlgItemMessageW(d, 1681, LB_GETCOUNT, 0, 0), after) << c.what;
            EXPECT_EQ(vx::ui::MessageBoxes().size(), boxes + 1) << c.what;
          }),
          Press(IDCANCEL)});
  }
  // With an empty list New Add needs no name.
  Give({});
  Open({Do([&](HWND d) {
          // Without a row there is nothing to edit or to set back, so the text field and the
          // Default button are disabled.
          EXPECT_FALSE(Enabled(d, 1678));
          EXPECT_FALSE(Enabled(d, 1032));
          vx::ui::Click(GetDlgItem(d, 1602));
          EXPECT_EQ(SendDlgItemMessageW(d, 1681, LB_GETCOUNT, 0, 0), 1);
          // Both fields are filled because OK refuses an empty name or an empty text.
          vx::ui::Type(GetDlgItem(d, 1677), u"First");
          vx::ui::Type(GetDlgItem(d, 1678), u"FIRST");
        }),
        Press(IDOK)});
  EXPECT_EQ(+lists().nOrder, 1);
  EXPECT_EQ(std::u16string(lists().pOrder[0].name), u"First");
}

TEST_F(WatermarkDialog, ColourChooserDensitySharingDeleteAndDefault) {
  Give({{true, Named(u"Draft", u"DRAFT")}, {false, Named(u"Mine", u"MINE")}});
  Open({Do([&](HWND d) {
          HWND colour = GetDlgItem(d, 1351);
          // The choose-a-colour entry is the last item of the list, so its index is the count
          // minus 1.
          const int chooser = int(SendMessageW(colour, CB_GETCOUNT, 0, 0)) - 1;
          // Picking the entry opens the colour chooser inside the pick, so its answers have to be
          // queued beforehand.
          vx::ui::AnswerDialog({SetText(COLOR_RED, u"10"), SetText(COLOR_GREEN, u"20"), SetText(COLOR_BLUE, u"30"),
                                Press(IDOK)});
          vx::ui::Pick(colour, chooser);
          // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal. A COLORREF keeps red in the lowest
          // byte, which gives 1E140A, and a colour from the chooser carries FF in the top byte as
          // well.
          EXPECT_EQ(settings().WmkInfo.crColor, 0xFF1E140Au);
          EXPECT_EQ(DWORD(SendMessageW(colour, CB_GETITEMDATA, chooser, 0)), 0xFF1E140Au);
          // A refused frame goes back with its control.
          g_answers[1692] = kCstRefused;
          const WORD frame = settings().WmkInfo.wFrame;
          vx::ui::Pick(GetDlgItem(d, 1692), 2);
          EXPECT_EQ(+settings().WmkInfo.wFrame, frame);
          // Without this the refusal of control 1692 would also apply to everything later in the
          // test.
          g_answers.clear();
          // Sharing moves the public one to the user's list.
          vx::ui::Click(GetDlgItem(d, 1581));
          EXPECT_EQ(WMark_CountPrivate(d), 2);
          // Default then keeps the now private watermark's name and text.
          const DWORD chosen = settings().WmkInfo.crColor;
          vx::ui::Type(GetDlgItem(d, 1689), u"300");
          vx::ui::Click(GetDlgItem(d, 1032));
          EXPECT_EQ(+settings().WmkInfo.wSize, +Ctx_Current()->defaultWatermark.wSize);
          EXPECT_EQ(Title(settings().WmkInfo), u"Draft");
          EXPECT_EQ(+settings().WmkInfo.crColor, +Ctx_Current()->defaultWatermark.crColor);
          // The chosen colour again.
          settings().WmkInfo.crColor = chosen;
          SendMessageW(colour, CB_SETCURSEL, chooser, 0);
          Picture(d, "watermark_111_chosen");
        }),
        Press(IDOK)});
  EXPECT_EQ(+lists().nPublic, 0);
  EXPECT_EQ(+lists().nPrivate, 2);
  // The mask removes the FF in the top byte, since RGB leaves that byte 0.
  EXPECT_EQ(lists().pPrivate[0].crColor & 0xFFFFFF, RGB(10, 20, 30));
  // Reopened, the choose-a-colour item carries the chosen colour.
  Open({Do([&](HWND d) {
          const int sel = int(SendDlgItemMessageW(d, 1351, CB_GETCURSEL, 0, 0));
          EXPECT_EQ(DWORD(SendDlgItemMessageW(d, 1351, CB_GETITEMDATA, sel, 0)), 0xFF1E140Au);
        }),
        Press(IDCANCEL)});

  // Density mode: slider 64 stores grey 191.
  Ctx_Current()->devCap->nCapWatermarkColor = 2;
  Open({Do([&](HWND d) {
          EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1351)));
          EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1675)));
          vx::ui::Slide(GetDlgItem(d, 1675), 64);
          // The slider counts down from white: 255 - 64 = 191 in each channel.
          EXPECT_EQ(settings().WmkInfo.crColor, RGB(191, 191, 191));
          Picture(d, "watermark_111_density");
          // Deleting the last two leaves no watermark.
          for (int i = 0; i < 2; ++i) {
            // Each deletion asks again, so each click needs its own answer. The second click has a
            // row to delete because the selection passes to the one that remains.
            vx::ui::AnswerMessageBox(IDYES);
            vx::ui::Click(GetDlgItem(d, 1684));
          }
          EXPECT_EQ(SendDlgItemMessageW(d, 1681, LB_GETCOUNT, 0, 0), 0);
          EXPECT_FALSE(Enabled(d, 1684));
        }),
        Press(IDOK)});
  EXPECT_EQ(+lists().nOrder, 0);
  EXPECT_EQ(lists().nPublic + lists().nPrivate, 0);
}

// At opening the dialog runs the selection change once and the list's
// constraints, as after any choice of a row, and the font names get their
// item tips.
TEST_F(WatermarkDialog, OpeningRunsTheListsChecksAndGivesTheFontsTips) {
  Give({{true, Named(u"One", u"ONE")}, {false, Named(u"Two", u"TWO")}});
  // Copied in the first step, when the dialog has finished opening and no scripted input has
  // happened yet. Every run in the copy therefore comes from the opening itself.
  std::vector<int> atOpening;
  bool tips = false;
  Open({Do([&](HWND) {
          atOpening = g_runs;
          // Looked up while the dialog and its font list still exist. If the step did not run,
          // tips would stay false and the test would fail.
          tips = ComboTip_FindSubclass(&Sheet_GetWorkArea(&sheet_.context)->services.comboTips, 1350) != nullptr;
        }),
        Press(IDCANCEL)});
  EXPECT_NE(std::find(atOpening.begin(), atOpening.end(), 1681), atOpening.end());
  EXPECT_TRUE(tips);
}

// The balloons beside the two position sliders say, in the model's words,
// which way each slider moves the watermark.
TEST_F(WatermarkDialog, PositionBalloonsCarryTheModelsTips) {
  std::map<int, std::u16string> tips;
  Open({Do([&](HWND dialog) {
          // Tooltips are top-level windows, so the search goes through all of that class and keeps
          // those owned by this dialog.
          for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
               w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
            vx::ui::TooltipState state;
            if (GetWindow(w, GW_OWNER) != dialog || !vx::ui::TooltipInfo(w, &state)) continue;
            // With TTF_IDISHWND the tool's ID is the window handle of a control, which can be
            // turned into a control ID. For other tools it is a plain number and the cast would be
            // meaningless.
            for (const vx::ui::TooltipTool &t : state.tools)
              if (t.hwnd == dialog && (t.flags & TTF_IDISHWND))
                tips[GetDlgCtrlID(reinterpret_cast<HWND>(t.id))] = t.text;
          }
        }),
        Press(IDCANCEL)});
  // The subscript yields an empty text for a control without a balloon, so a missing tip fails the
  // comparison.
  EXPECT_EQ(tips[1439], u"Slide up to move the watermark towards the top of the page.");
  EXPECT_EQ(tips[1440], u"Slide right to move the watermark towards the right edge.");
}

TEST_F(WatermarkDialog, KeyedPublicWatermarkAndDefault) {
  ModelContext *ctx = Ctx_Current();
  const auto *builtins = static_cast<const WatermarkRecord *>(Ctx_List(ctx, BL_BuiltInWatermarks));
  ASSERT_NE(builtins, nullptr);
  // The key marks a record as one of the built-in watermarks; with an empty key the checks below
  // would exercise an ordinary record.
  ASSERT_NE(+builtins[0].szKey[0], 0);
  WatermarkRecord changed = builtins[0];
  // Differs from the built-in record in one field, so that Default has something to undo.
  changed.wSize = 33;
  Give({{true, changed}});
  Open({Do([&](HWND d) {
          EXPECT_FALSE(Enabled(d, 1581));  // a built-in one stays public
          // The administrator check says yes here, so it is the key that blocks sharing and
          // deletion.
          EXPECT_FALSE(Enabled(d, 1684));
          vx::ui::Click(GetDlgItem(d, 1032));
          // For a keyed record Default brings back the whole built-in record, name and text
          // included, whereas an unkeyed one keeps its own name and text.
          EXPECT_EQ(std::memcmp(&settings().WmkInfo, &builtins[0], sizeof(WatermarkRecord)), 0);
        }),
        Press(IDCANCEL)});
}

TEST_F(WatermarkDialog, ImportedRecordOpensPreviewsAndSaves) {
  WatermarkRecord odd;
  // Fills every byte, so title and text are runs of the unit 0x4141 without a terminator. Code
  // that reads them must stop at the field's length.
  std::memset(&odd, 'A', sizeof odd);
  // An empty key makes this an ordinary private record, which may be edited and saved.
  odd.szKey[0] = 0;
  // Angle -500 lies outside -180 to 180 and size 0 below the minimum of 7. Opening has to cope
  // with them, because validation comes with OK.
  odd.nAngle = -500;
  odd.wSize = 0;
  odd.nStyle = 9;
  odd.wFrame = 2;
  Give({{false, odd}});
  const int r = Open({Do([&](HWND d) {
                        // Forces the preview to be drawn while the record still holds its odd
                        // values, before the edits below correct them.
                        InvalidateRect(GetDlgItem(d, 1693), nullptr, TRUE);
                        UpdateWindow(d);
                        Picture(d, "watermark_111_imported");
                        // Its size and style must be put right before it saves.
                        vx::ui::Type(GetDlgItem(d, 1689), u"40");
                        vx::ui::Pick(GetDlgItem(d, 1352), 0);
                        vx::ui::Type(GetDlgItem(d, 1344), u"-45");
                        vx::ui::Type(GetDlgItem(d, 1443), u"10");
                        vx::ui::Type(GetDlgItem(d, 1447), u"-10");
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, IDOK);
  ASSERT_EQ(+lists().nPrivate, 1);
  EXPECT_EQ(+lists().pPrivate[0].wSize, 40);
  EXPECT_EQ(+lists().pPrivate[0].nAngle, -45);
  // The title had no end of its own and is saved with 31 characters.
  EXPECT_EQ(Title(lists().pPrivate[0]).size(), 31u);
}

// Help: each control's context from the dialog's table, none for the
// preview, and the Help button's own.
TEST_F(WatermarkDialog, HelpGivesEachControlsContext) {
  Give({{true, Named(u"Draft", u"DRAFT")}});
  ASSERT_TRUE(vx::SetSysSetting("os.major", "5"));  // the help file serves every request
  std::ofstream(vx::LinuxPath(sample_.env->DriverDir() + u"\\VORDEX__.HLP")) << "help";
  std::vector<std::pair<UINT, DWORD>> asked;
  uint16_t control = 0;
  // For a control, WinHelp receives a table of pairs of control ID and context, ended by 0. The
  // handler looks up the control being asked about, which the loop below sets before each request.
  // If the table lacks it, the pointer's value remains as the context and the final comparison
  // fails.
  vx::SetWinHelpHandler([&](const vx::HelpRequest &r) {
    DWORD context = static_cast<DWORD>(r.data);
    if (r.command == HELP_WM_HELP)
      for (const DWORD *p = reinterpret_cast<const DWORD *>(r.data); p && p[0]; p += 2)
        if (p[0] == control) context = p[1];
    asked.emplace_back(r.command, context);
    return TRUE;
  });
  Open({Do([&](HWND d) {
          // Away from the screen's corner, where the last point the help asks
          // about would fall on the caption.
          SetWindowPos(d, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
          for (uint16_t id : {uint16_t(1681), uint16_t(1689), uint16_t(1443), uint16_t(1351), uint16_t(1581),
                              uint16_t(1234), uint16_t(1032)}) {
            control = id;
            vx::ui::AskHelp(GetDlgItem(d, id));
          }
          // Calls the step directly instead of queueing it, so the Help button, IDHELP, is pressed
          // after the control requests and its topic comes last in the list.
          Press(9)(d);
        }),
        Press(IDCANCEL)});
  // The handler refers to local variables of this test, so it must be gone before they are.
  vx::SetWinHelpHandler(nullptr);
  // The entries follow the order of the loop, seven controls and then the Help button, which asks
  // for a topic by number and not through the table.
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, DWORD>>{{HELP_WM_HELP, 5250},
                                                        {HELP_WM_HELP, 5140},
                                                        {HELP_WM_HELP, 5210},
                                                        {HELP_WM_HELP, 5170},
                                                        {HELP_WM_HELP, 5240},
                                                        {HELP_WM_HELP, 5050},
                                                        {HELP_WM_HELP, 9510},
                                                        {HELP_CONTEXT, 5000}}));
}

// Help with the developer's keys held and the printer's "ClipTest" set
// checks the dialog's texts instead of opening help.
TEST_F(WatermarkDialog, HelpOrTheTextFitReport) {
  Give({{true, Named(u"Draft", u"DRAFT")}});
  vx::test::ClipTestRun clip(sample_.printer, sample_.env->DriverDir());
  ASSERT_TRUE(clip.ok());
  Open({Do([&](HWND d) { clip.PressHelpTwice(d); }), Press(IDCANCEL)});
  // Of the two presses one opens help, so topic 5000 appears exactly once; the other has to leave
  // the report examined below.
  EXPECT_EQ(clip.topics, std::vector<ULONG_PTR>{5000});
  // Looks for each piece anywhere in the report, so the order of the lines is not checked. Draft
  // appears because the report includes the rows of the list.
  for (const char *line : {"********** Watermark Setting Dialog Start", "Watermark List -- \"Draft\"",
                           "WatermarkFont Combo -- \"", "\"Repeat\"", "********** Watermark Setting Dialog Finish"})
    EXPECT_NE(clip.report.find(line), std::string::npos) << line << "\n" << clip.report;
}

}  // namespace
