// Custom Paper Setting over a printer of the sample model with the
// platform's spooler: the stored list, paper ids, names and the spooler's
// forms after OK; a refused write; sizes through unit changes.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "custom_paper/custom_paper.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "edit_limits/edit_limits.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "paper/custom_paper_dialog.h"
#include "paper_lists/paper_lists.h"
#include "popup_launcher/popup_launcher.h"
#include "model_text_marks.h"
#include "popup_picture.h"
#include "hint_panel/hint_panel.h"
#include "records/sheet_state.h"
#include "vx/text.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;
using vx::ui::SetText;

unsigned WINAPI Engine(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

// Sizes are in micrometres and the image area is inset by 4 mm on each side: a width of 210000
// gives a left edge of 4000 and a right edge of 206000. The name is copied without its terminator,
// which the zeroed entry supplies, so it must be shorter than szPaperName. Unit 0 is millimetres
// and 1 is inches.
CustomPaperEntry Entry(const char16_t *name, int32_t w, int32_t l, int16_t id, int16_t unit = 0) {
  CustomPaperEntry e{};
  std::memcpy(e.szPaperName, name, std::char_traits<char16_t>::length(name) * 2);
  e.nWidth = w, e.nLength = l;
  e.nImageLeft = 4000, e.nImageTop = 4000, e.nImageRight = w - 4000, e.nImageBottom = l - 4000;
  e.nPaperId = id, e.nUnit = unit;
  return e;
}

class CustomPaperDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    CustomPaperDlg_Install();
    // The runner is set for the whole page framework, not for this sheet, which is why TearDown
    // takes it out again.
    Page_SetConstraintRunner(Engine);
  }
  // Answers left over, for a dialog or for a message box, mean that something the test expected to
  // appear never did.
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotCustomPaper, nullptr);
    vx::ui::ResetScript();
  }
  CmnDevCap *cap() { return Ctx_Current()->devCap; }
  HANDLE printer() { return sample_.printer; }
  // Queues the steps first, since the dialog plays them while the call is running; the result is
  // the id that closed it, IDOK or IDCANCEL.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return CustomPaperDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  // Writes the list straight to the printer, past the dialog, so no spooler form is registered for
  // the entries. The caller must keep within the capacity of the entries array; the largest list
  // used here has ten.
  void Store(std::vector<CustomPaperEntry> entries) {
    CustomPaperData d{};
    d.nCount = static_cast<int16_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) d.entries[i] = entries[i];
    ASSERT_EQ(CustomPaper_Write(printer(), &d), 1);
  }
  // Reads through the sample's own printer handle, so it still works while the sheet has been
  // given a different one.
  CustomPaperData Stored() {
    CustomPaperData d;
    CustomPaper_Read(printer(), &d);
    return d;
  }
  // Asks for the needed size first; for a form that does not exist the size stays 0 and the result
  // is empty. The pName of a returned form points into buffer_, so it holds only until the next
  // lookup refills that buffer.
  std::optional<FORM_INFO_1W> Form(const char16_t *name) {
    DWORD need = 0;
    GetFormW(printer(), const_cast<LPWSTR>(name), 1, nullptr, 0, &need);
    if (need < sizeof(FORM_INFO_1W)) return std::nullopt;
    buffer_.assign(need, 0);
    if (!GetFormW(printer(), const_cast<LPWSTR>(name), 1, buffer_.data(), need, &need)) return std::nullopt;
    FORM_INFO_1W f;
    std::memcpy(&f, buffer_.data(), sizeof f);
    return f;
  }
  // Adds a form directly to the spooler, as another program would, so the dialog has no part in
  // it. Sizes are in thousandths of a millimetre, the same unit as the entries.
  void PutForm(const char16_t *name, LONG w, LONG l) {
    FORM_INFO_1W f{};
    f.pName = const_cast<LPWSTR>(name);
    f.Size = {w, l};
    f.ImageableArea = {0, 0, w, l};
    ASSERT_TRUE(AddFormW(printer(), 1, reinterpret_cast<LPBYTE>(&f)));
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[260] = {};
    GetDlgItemTextW(d, id, t, 260);
    return t;
  }
  // LB_GETTEXT takes no buffer length, so the array has to be large enough for the longest list
  // line.
  static std::u16string Line(HWND d, int index) {
    WCHAR t[260] = {};
    SendDlgItemMessageW(d, 1547, LB_GETTEXT, index, reinterpret_cast<LPARAM>(t));
    return t;
  }
  static void Picture(HWND dialog, const std::string &name) { EXPECT_TRUE(vx::test::SavePicture(dialog, name)); }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  std::vector<BYTE> buffer_;
};

TEST_F(CustomPaperDialog, AddThenRenameKeepsTheValueAndTheFormsInStep) {
  sheet_.state->wMarker = kSheetMarkerPrinter;  // the printer sheet's Settings page opens it
  // Removes the stored value altogether, so the dialog starts without papers and the first one
  // added gets id 512.
  DeletePrinterDataW(printer(), const_cast<LPWSTR>(u"CustomPaperData"));
  // Button 1549 adds an entry and 1240 selects millimetres; 1553, 1555 and 1559 hold the name,
  // width and length. A typed 200 is stored as 200000.
  ASSERT_EQ(Open({Press(1549), Press(1240), SetText(1553, u"A"), SetText(1555, u"200"), SetText(1559, u"300"),
                  Do([&](HWND d) { Picture(d, "custom_paper_115"); }), Press(IDOK)}),
            IDOK);
  CustomPaperData d = Stored();
  ASSERT_EQ(+d.nCount, 1);
  EXPECT_EQ(std::u16string(d.entries[0].szPaperName), u"A");
  EXPECT_EQ(+d.entries[0].nPaperId, 512);
  EXPECT_EQ(+d.entries[0].nWidth, 200000);
  EXPECT_EQ(+d.entries[0].nLength, 300000);
  std::optional<FORM_INFO_1W> a = Form(u"A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Size.cx, 200000);
  EXPECT_EQ(a->Size.cy, 300000);
  // Compares the widths of the two areas, so the check does not depend on where the form's area
  // starts.
  EXPECT_EQ(a->ImageableArea.right - a->ImageableArea.left,
            d.entries[0].nImageRight - d.entries[0].nImageLeft);

  // Renaming keeps the id and moves the form.
  ASSERT_EQ(Open({SetText(1553, u"B"), Press(IDOK)}), IDOK);
  d = Stored();
  ASSERT_EQ(+d.nCount, 1);
  EXPECT_EQ(std::u16string(d.entries[0].szPaperName), u"B");
  EXPECT_EQ(+d.entries[0].nPaperId, 512);
  EXPECT_TRUE(Form(u"B"));
  // The form under the old name has to go as well; otherwise each rename would leave a stale paper
  // in the spooler.
  EXPECT_FALSE(Form(u"A"));

  // Cancel changes nothing.
  ASSERT_EQ(Open({SetText(1553, u"C"), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(std::u16string(Stored().entries[0].szPaperName), u"B");
  EXPECT_FALSE(Form(u"C"));
}

TEST_F(CustomPaperDialog, AForeignFormOfAnEntrysNameSurvivesAndBlocksNewNames) {
  PutForm(u"Foreign", 100000, 150000);
  PutForm(u"Old", 120000, 180000);  // someone else's form of a stored entry's name
  Store({Entry(u"Old", 210000, 297000, 512)});
  // A new entry may not take the foreign form's name (in any case).
  vx::ui::AnswerMessageBox(IDOK);
  // The first OK meets the foreign form's name in another case, shows the message and puts the
  // focus back on the name field. The dialog is still open, so the same script can type a free
  // name and press OK again.
  ASSERT_EQ(Open({Press(1549), SetText(1553, u"foreign"), SetText(1559, u"300"), Press(IDOK),
                  Do([&](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 1553)); }), SetText(1553, u"New"),
                  Press(IDOK)}),
            IDOK);
  ASSERT_FALSE(vx::ui::MessageBoxes().empty());
  const CustomPaperData d = Stored();
  ASSERT_EQ(+d.nCount, 2);
  // Id 512 is taken by the stored entry, so the new one gets the next.
  EXPECT_EQ(+d.entries[1].nPaperId, 513);
  // The entry's own name is accepted though a foreign form has it; that
  // form is neither replaced nor deleted.
  std::optional<FORM_INFO_1W> old = Form(u"Old");
  ASSERT_TRUE(old);
  // 120000 is the foreign form's width; 210000 here would mean that OK had put the entry's own
  // size over it.
  EXPECT_EQ(old->Size.cx, 120000);
  ASSERT_EQ(Open({SetText(1553, u"Renamed"), Press(IDOK)}), IDOK);
  old = Form(u"Old");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Size.cx, 120000);
  EXPECT_TRUE(Form(u"Renamed"));
  EXPECT_TRUE(Form(u"Foreign"));
}

TEST_F(CustomPaperDialog, ARefusedWriteKeepsTheDialogOpenAndTheForms) {
  Store({Entry(u"Kept", 210000, 297000, 512)});
  ASSERT_EQ(Open({Press(IDOK)}), IDOK);  // registers the stored entry's form
  ASSERT_TRUE(Form(u"Kept"));
  // A sheet whose printer handle may not change printer data.
  HANDLE user = nullptr;
  // This access right allows printing but not changing printer data, so the write made at OK is
  // refused.
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &user, &access));
  // Only the sheet gets the restricted handle; the fixture's own handle keeps its rights for
  // reading back the result.
  sheet_.state->hPrinter = user;
  vx::ui::AnswerMessageBox(IDOK);
  // Set by a step placed after OK; it stays false if OK had closed the dialog.
  bool stillOpen = false;
  EXPECT_EQ(Open({SetText(1553, u"Gone"), Press(IDOK), Do([&](HWND d) { stillOpen = IsWindow(d); }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  // Put back before the restricted handle is closed, so the sheet is not left holding a closed
  // handle.
  sheet_.state->hPrinter = printer();
  ClosePrinter(user);
  EXPECT_EQ(std::u16string(Stored().entries[0].szPaperName), u"Kept");
  EXPECT_TRUE(Form(u"Kept"));
  // No form under the new name may appear, which shows that the forms are left alone when the list
  // cannot be stored.
  EXPECT_FALSE(Form(u"Gone"));
}

TEST_F(CustomPaperDialog, PaperIdsFillTheFirstGap) {
  // Ids run from 512 to 521. With 512, 513 and 515 in use the first gap is 514, with only 513 in
  // use it is 512, and with all ten in use the answer is 0, meaning that none is free.
  const struct {
    std::vector<int16_t> used;
    int next;
  } cases[] = {{{}, 512}, {{512, 513, 515}, 514}, {{513}, 512}, {{512, 513, 514, 515, 516, 517, 518, 519, 520}, 521},
               {{512, 513, 514, 515, 516, 517, 518, 519, 520, 521}, 0}};
  for (const auto &c : cases) {
    std::vector<CustomPaperEntry> list;
    for (int16_t id : c.used) list.push_back(Entry(u"x", 100000, 100000, id));
    EXPECT_EQ(CustomPaper_NextId(list.data(), int(list.size())), c.next);
  }
  // The third paper has 515 and not 514, so the paper added next must fill the gap rather than
  // take 516.
  Store({Entry(u"P1", 150000, 200000, 512), Entry(u"P2", 150000, 200000, 513), Entry(u"P3", 150000, 200000, 515)});
  ASSERT_EQ(Open({Press(1549), SetText(1553, u"P4"), Press(IDOK)}), IDOK);
  const CustomPaperData d = Stored();
  ASSERT_EQ(+d.nCount, 4);
  EXPECT_EQ(+d.entries[3].nPaperId, 514);
  // The new entry borrows the selected entry's size.
  EXPECT_EQ(+d.entries[3].nWidth, 150000);
}

TEST_F(CustomPaperDialog, SizesSnapToRangeEndsAndSurviveUnitChanges) {
  cap()->bPaperSizeFigureMFP = 0;  // whole millimetres, hundredths of an inch
  ASSERT_NE(TBLimit_Find(1555), nullptr);
  // The limit records count in tenths of a millimetre, while the entries count in micrometres,
  // hence the factors of 100 and 1000 below.
  const int32_t minW = TBLimit_Find(1555)->range.minimum;  // the width's input-limit record
  // A field showing the rounded range minimum means that minimum exactly.
  Store({Entry(u"S", 210000, 297000, 512)});
  // Rounds tenths to whole millimetres the way the field shows them: 1397 gives 140 and 1394 gives
  // 139.
  const std::string shown = std::to_string((minW + 5) / 10);  // the minimum in whole millimetres
  const std::u16string digits(shown.begin(), shown.end());
  ASSERT_EQ(Open({SetText(1555, digits), Press(IDOK)}), IDOK);
  // Rounding down can land below the minimum: 1394 shows as 139, and 1390 is less than 1394, so
  // the exact minimum 139400 is expected. 1397 shows as 140, which lies inside the range, so
  // 140000 is.
  const int32_t expected = (minW + 5) / 10 * 10 < minW ? minW * 100 : (minW + 5) / 10 * 1000;
  EXPECT_EQ(+Stored().entries[0].nWidth, expected);

  // 210 mm switched to inches (8.27) and back, and OK in inches, keeps
  // 210,000 micrometres.
  Store({Entry(u"S", 210000, 297000, 512)});
  // 210 mm is 8.2677 inches and shows as 8.27. Reading that text back would give 8.27 x 25400 =
  // 210058, so the exact 210000 survives only if a field nobody edited is not converted again.
  ASSERT_EQ(Open({Press(1241), Do([&](HWND d) {
                    EXPECT_EQ(Text(d, 1555), u"8.27");
                    EXPECT_NE(Line(d, 0).find(u"8.27 x 11.69inch"), std::u16string::npos);
                  }),
                  Press(1240), Press(1241), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(+Stored().entries[0].nWidth, 210000);
  EXPECT_EQ(+Stored().entries[0].nLength, 297000);
  EXPECT_EQ(+Stored().entries[0].nUnit, 1);
  // Typing a size in inches stores what was typed.
  ASSERT_EQ(Open({SetText(1555, u"8.50"), Press(IDOK)}), IDOK);
  // 8.50 x 25400 = 215900. The right edge of the image area follows the new width and keeps its 4
  // mm margin.
  EXPECT_EQ(+Stored().entries[0].nWidth, 215900);
  EXPECT_EQ(+Stored().entries[0].nImageRight, 215900 - 4000);
}

TEST_F(CustomPaperDialog, CoarseMillimetresSnapToTheRangeEnds) {
  cap()->bPaperSizeFigureMFP = 0;
  // With a minimum of 139.4 mm, a typed 139 is just how that minimum looks once rounded, so it is
  // stored as 139400. With 139.7 mm the typed 140 is already inside the range and is stored as
  // typed, as is 150.
  const struct {
    int32_t min;  // 0.1 mm
    const char16_t *typed;
    int32_t stored;
  } cases[] = {{1397, u"140", 140000}, {1394, u"139", 139400}, {1394, u"150", 150000}};
  // The width's range is that of its input-limit record.
  TBLimitInfo *limit = TBLimit_Find(1555);
  ASSERT_NE(limit, nullptr);
  // The test edits the limit record in place, and the dialog reads that same record, so the
  // original minimum is kept to be put back.
  const LONG keep = limit->range.minimum;
  for (const auto &c : cases) {
    limit->range.minimum = c.min;
    Store({Entry(u"S", 210000, 297000, 512)});
    ASSERT_EQ(Open({SetText(1555, c.typed), Press(IDOK)}), IDOK);
    EXPECT_EQ(+Stored().entries[0].nWidth, c.stored) << std::u16string(c.typed).size();
  }
  limit->range.minimum = keep;
}

// The size fields take their ranges from their input-limit records: spin
// range, range label and, at OK, a width outside the range held to its
// end.  A field without a record keeps the template's label and gets no
// spin range; the name takes 31 characters without a record of its own.
TEST_F(CustomPaperDialog, SizeFieldsFollowTheirInputLimitRecords) {
  cap()->bPaperSizeFigureMFP = 0;  // whole millimetres
  TBLimitInfo *width = TBLimit_Find(1555);
  ASSERT_NE(width, nullptr);
  const QmdRangeRecord keep = width->range;
  // 1200 and 2500 tenths of a millimetre must show as 120 and 250 in both the label and the spin
  // range.
  width->range.minimum = 1200;
  width->range.maximum = 2500;
  Store({Entry(u"S", 210000, 297000, 512)});
  // UDM_GETRANGE32 returns both ends through the pointers passed in wParam and lParam, not through
  // its return value.
  auto spinRange = [](HWND d, int spin) {
    int lo = 0, hi = 0;
    SendDlgItemMessageW(d, spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    return std::pair<int, int>(lo, hi);
  };
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Text(d, 1557), u"mm [120...250]");
                    EXPECT_EQ(spinRange(d, 1556), std::make_pair(120, 250));
                    EXPECT_EQ(SendDlgItemMessageW(d, 1553, EM_GETLIMITTEXT, 0, 0), 31);
                  }),
                  SetText(1555, u"90"), Press(IDOK)}),
            IDOK);
  // 90 mm lies under the minimum of 120 mm, so OK stores 120000 without a message, and the image
  // area is cut to match the width stored, not the one typed.
  EXPECT_EQ(+Stored().entries[0].nWidth, 120000);
  EXPECT_EQ(+Stored().entries[0].nImageRight, 120000 - 4000);
  width->range = keep;

  TBLimitEntry *row = TBLimit_FindByName(Ctx_Current(), "UserPaper_Length");
  ASSERT_NE(row, nullptr);
  TBLimitInfo *length = row->limit;
  // Only the row's pointer is cleared; the record it pointed to stays whole, so putting the
  // pointer back restores the limit.
  row->limit = nullptr;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Text(d, 1561), u"mm [XXX_XXX]");  // the template's
                    EXPECT_NE(spinRange(d, 1560), std::make_pair(148, 432));
                    // The stored length is still shown when the field has no limit record; only
                    // the range is missing.
                    EXPECT_EQ(Text(d, 1559), u"297");
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  row->limit = length;
}

TEST_F(CustomPaperDialog, WidthOverLengthIsRefusedWithTheModelsText) {
  cap()->bCapPaper_L_LargerThan_W = 1;
  Store({Entry(u"Wide", 300000, 200000, 512)});
  vx::ui::AnswerMessageBox(IDOK);
  // After the refusal the focus is on the width field and the dialog is still open, so Cancel is
  // needed to end it.
  ASSERT_EQ(Open({Press(IDOK), Do([&](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, 1555)); }), Press(IDCANCEL)}),
            IDCANCEL);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_FALSE(vx::ui::MessageBoxes()[0].text.empty());
  cap()->bCapPaper_L_LargerThan_W = 0;
}

// Every message of the dialog is worded by the model: the entries are marked
// here (formats where the message fills in values), so that no other words
// pass for them.  Where the model has no change texts for the long-paper
// question, the size is taken as it is; a sheet wider than long is refused
// even where the model has no words for it.
TEST_F(CustomPaperDialog, MessagesAreTheModelsTexts) {
  using vx::test::MarkModelText;
  using vx::test::ModelTexts;
  // MarkModelText replaces a text of the model and returns the new wording, which is then what the
  // box has to show.
  const std::u16string caption = MarkModelText(1);
  ASSERT_FALSE(caption.empty());
  const UINT kExclaim = MB_OK | MB_ICONEXCLAMATION;
  HANDLE user = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &user, &access));
  std::vector<CustomPaperEntry> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(Entry(std::u16string(u"P").append(1, char16_t(u'0' + i)).c_str(),
                                                   150000, 200000, int16_t(512 + i)));
  const std::u16string changeCaption = MarkModelText(0, ModelTexts::kChangeMessages);
  ASSERT_FALSE(changeCaption.empty());
  // The limits are in tenths of a millimetre: 210 to 304.8 mm wide and 300 to 1200 mm long. The
  // 150 x 400 mm banner is therefore long enough to count as a long paper but too narrow for one,
  // which brings up the question.
  auto longPaper = [&](bool on) {
    cap()->bCapUseLongLengthPaper = on;
    cap()->wUserLongLengthPaperWidthMin = 2100;
    cap()->wUserLongLengthPaperWidthMax = 3048;
    cap()->wUserLongLengthPaperLengthMin = 3000;
    cap()->wUserLongLengthPaperLengthMax = 12000;
  };
  // Kept so that the case which takes the change texts away can give them back afterwards.
  HGLOBAL changeTexts = Ctx_Current()->chgMessageStrBlock;
  struct Case {
    const char *what;
    // Run just before and after the dialog to set up and undo the case; an empty function is
    // skipped.
    std::function<void()> before, after;
    std::vector<CustomPaperEntry> stored;
    std::u16string typedLength;  // empty: as stored
    std::function<std::u16string()> mark;  // the text expected; empty: no box
    std::u16string boxCaption;
    UINT type;
    // 0 means that no box is expected. The loop goes by this and not by the text, because a box
    // may also appear with an empty text, as in the second case.
    int answer;  // to the box
    bool okTaken;
  } cases[] = {
      {"width over length", [&] { cap()->bCapPaper_L_LargerThan_W = 1; }, [&] { cap()->bCapPaper_L_LargerThan_W = 0; },
       {Entry(u"Wide", 300000, 200000, 512)}, u"", [] { return MarkModelText(220); }, caption, MB_ICONEXCLAMATION,
       IDOK, false},
      {"width over length without the model's text",
       [&] {
         cap()->bCapPaper_L_LargerThan_W = 1;
         // Only the wording is taken away; the refusal itself must still happen, with an empty
         // text in the box.
         vx::test::ClearModelText(220);
       },
       [&] { cap()->bCapPaper_L_LargerThan_W = 0; }, {Entry(u"Wide", 300000, 200000, 512)}, u"",
       [] { return std::u16string(); }, caption, kExclaim, IDOK, false},
      {"long paper too narrow", [&] { longPaper(true); }, [&] { longPaper(false); },
       {Entry(u"Banner", 150000, 400000, 512)}, u"",
       [] {
         // The question is put together from two change texts, so both are marked and joined in
         // the order they are shown.
         return MarkModelText(1, ModelTexts::kChangeMessages) + MarkModelText(507, ModelTexts::kChangeMessages);
       },
       changeCaption, MB_YESNO | MB_ICONQUESTION, IDNO, false},
      {"long paper without the model's change texts",
       [&] {
         longPaper(true);
         Ctx_Current()->chgMessageStrBlock = nullptr;
       },
       [&] {
         longPaper(false);
         Ctx_Current()->chgMessageStrBlock = changeTexts;
       },
       {Entry(u"Banner", 150000, 400000, 512)}, u"", [] { return std::u16string(); }, u"", 0, 0, true},
      {"length outside its range", nullptr, nullptr, {Entry(u"Long", 210000, 297000, 512)}, u"9999",
       [] { return MarkModelText(14, ModelTexts::kMessages, u"Length from %s to %s mm"); },
       caption, kExclaim, IDOK, false},
      {"a tenth paper", nullptr, nullptr, ten, u"",
       [] {
         // The format is filled in by the dialog: nine papers can be kept, and the name is that of
         // the tenth entry, P9.
         MarkModelText(637, ModelTexts::kMessages, u"Keep %d, drop \"%s\"?");
         return std::u16string(u"Keep 9, drop \"P9\"?");
       },
       caption, MB_YESNO | MB_ICONEXCLAMATION, IDNO, false},
      {"a printer that cannot store them", [&] { sheet_.state->hPrinter = user; },
       [&] { sheet_.state->hPrinter = printer(); }, {Entry(u"Kept", 210000, 297000, 512)}, u"",
       [] { return MarkModelText(633); }, caption, kExclaim, IDOK, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vx::ui::ResetScript();
    Store(c.stored);
    if (c.before) c.before();
    // Runs after the case's own set-up, so the marked texts are in place before the dialog opens
    // and loads them.
    const std::u16string expected = c.mark();
    if (c.answer) vx::ui::AnswerMessageBox(c.answer);
    std::vector<vx::ui::Step> steps;
    std::u16string range;  // the length's range as its label shows it: "mm [LO...HI]"
    // The range is taken from the label while the dialog is open, so the expected message follows
    // the model's limits instead of fixed numbers.
    steps.push_back(Do([&](HWND d) { range = Text(d, 1561); }));
    if (!c.typedLength.empty()) steps.push_back(SetText(1559, c.typedLength));
    steps.push_back(Press(IDOK));
    if (!c.okTaken) steps.push_back(Press(IDCANCEL));
    const int result = Open(steps);
    // Undone before the checks, since a failing ASSERT leaves the test at once and would otherwise
    // skip it.
    if (c.after) c.after();
    EXPECT_EQ(result, c.okTaken ? IDOK : IDCANCEL);
    if (!c.answer) {
      EXPECT_TRUE(vx::ui::MessageBoxes().empty());
      continue;
    }
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    std::u16string shown = expected;
    // Fills the two placeholders from the label: "mm [120...250]" gives 120 for the first and 250
    // for the second. The second search finds the remaining placeholder because the first has
    // already been replaced.
    if (const size_t lo = shown.find(u"%s"); lo != std::u16string::npos && !c.typedLength.empty()) {
      const size_t open = range.find(u'['), dots = range.find(u"..."), close = range.find(u']');
      ASSERT_TRUE(open != std::u16string::npos && dots != std::u16string::npos && close != std::u16string::npos);
      shown.replace(lo, 2, range.substr(open + 1, dots - open - 1));
      shown.replace(shown.find(u"%s"), 2, range.substr(dots + 3, close - dots - 3));
    }
    EXPECT_EQ(vx::ui::MessageBoxes()[0].text, shown);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, c.boxCaption);
    // The whole type is compared, buttons and icon together; MB_OK is 0, so a bare
    // MB_ICONEXCLAMATION means an OK box.
    EXPECT_EQ(vx::ui::MessageBoxes()[0].type, c.type);
  }
  ClosePrinter(user);
}

TEST_F(CustomPaperDialog, ATenthEntryIsDroppedOnlyAfterAWarning) {
  std::vector<CustomPaperEntry> ten;
  for (int i = 0; i < 10; ++i) {
    char16_t name[] = u"P0";
    name[1] = char16_t(u'0' + i);
    ten.push_back(Entry(name, 150000, 200000, int16_t(512 + i)));
  }
  Store(ten);
  // The first opening answers No to the warning, which leaves the dialog open and all ten papers
  // stored.
  vx::ui::AnswerMessageBox(IDNO);
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(SendDlgItemMessageW(d, 1547, LB_GETCOUNT, 0, 0), 10);
                    // Ten entries can be listed, but none can be added to them.
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1549)));
                  }),
                  Press(IDOK), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(+Stored().nCount, 10);
  // Yes lets OK go through, and the list is stored without its tenth paper.
  vx::ui::AnswerMessageBox(IDYES);
  ASSERT_EQ(Open({Press(IDOK)}), IDOK);
  EXPECT_EQ(+Stored().nCount, 9);
}

// The hint at opening counts the papers the printer has stored: room left
// gives hint 290, nine stored papers none; the sheet's own count comes back
// when the dialog closes.
TEST_F(CustomPaperDialog, TheOpeningHintCountsTheStoredPapers) {
  WCHAR room[300] = {};
  HintText_Load(290, room, 300);
  // An empty hint text would be found in every panel, so the search below would prove nothing.
  ASSERT_NE(room[0], 0);
  PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
  ASSERT_NE(work, nullptr);
  for (int stored : {0, 3, 9}) {
    SCOPED_TRACE(stored);
    std::vector<CustomPaperEntry> papers;
    for (int i = 0; i < stored; ++i) {
      char16_t name[] = u"P0";
      name[1] = char16_t(u'0' + i);
      papers.push_back(Entry(name, 150000, 200000, int16_t(512 + i)));
    }
    Store(papers);
    // The sheet's own count is set to 0, which always leaves room. With nine papers stored, the
    // hint can be missing only if the dialog counted the stored papers instead.
    work->customPaperCount = 0;
    std::u16string panel;
    ASSERT_EQ(Open({Do([&](HWND d) { panel = Text(d, 1016); }), Press(IDCANCEL)}), IDCANCEL);
    // Checks both directions at once: the hint must be there for 0 and 3 stored papers and absent
    // for 9.
    EXPECT_EQ(panel.find(room) != std::u16string::npos, stored < 9) << vx::ToUtf8(panel);
    EXPECT_EQ(+work->customPaperCount, 0);
  }
}

TEST_F(CustomPaperDialog, DeleteAsksAndRemovesTheForm) {
  DeletePrinterDataW(printer(), const_cast<LPWSTR>(u"CustomPaperData"));
  ASSERT_EQ(Open({Press(1549), SetText(1553, u"Del"), Press(IDOK)}), IDOK);
  ASSERT_TRUE(Form(u"Del"));
  // The answers are used in the order they are queued: the first press of Delete is declined and
  // keeps the entry, the second removes it.
  vx::ui::AnswerMessageBox(IDNO);
  vx::ui::AnswerMessageBox(IDYES);
  ASSERT_EQ(Open({Press(1550), Press(1550), Do([&](HWND d) {
                    // With the list empty the focus moves to Add and the name field is locked, but
                    // OK must stay enabled, or the deletion could never be stored.
                    EXPECT_EQ(GetFocus(), GetDlgItem(d, 1549));
                    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1553)));
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(+Stored().nCount, 0);
  // The form was registered by the dialog's own OK, so deleting the entry has to take it out of
  // the spooler too.
  EXPECT_FALSE(Form(u"Del"));
}

TEST_F(CustomPaperDialog, TheRegisteredPaperShowsInTheDeviceCapabilities) {
  DeletePrinterDataW(printer(), const_cast<LPWSTR>(u"CustomPaperData"));
  ASSERT_EQ(Open({Press(1549), Press(1240), SetText(1553, u"Banner A"), SetText(1555, u"200"), SetText(1559, u"600"),
                  Press(IDOK)}),
            IDOK);
  // Without an output buffer the call returns just the number of papers, which sizes the two
  // arrays below.
  const int n = DeviceCapabilitiesW(u"Office", u"NUL:", DC_PAPERNAMES, nullptr, nullptr);
  ASSERT_GT(n, 0);
  // Each name fills a fixed slot of 64 characters, so name i starts at i x 64; one more zeroed
  // slot is kept at the end.
  std::vector<WCHAR> names(size_t(n) * 64 + 64);
  ASSERT_EQ(DeviceCapabilitiesW(u"Office", u"NUL:", DC_PAPERNAMES, names.data(), nullptr), n);
  std::vector<WORD> ids(size_t(n) + 8);
  ASSERT_EQ(DeviceCapabilitiesW(u"Office", u"NUL:", DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), nullptr), n);
  bool found = false;
  // Names and ids come from two separate calls but run in the same order, so the id at the name's
  // index must be the 512 given to the first custom paper.
  for (int i = 0; i < n; ++i)
    if (std::u16string(names.data() + size_t(i) * 64) == u"Banner A") found = ids[size_t(i)] == 512;
  EXPECT_TRUE(found);
}

}  // namespace
