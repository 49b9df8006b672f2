// Custom Media Settings over a document sheet of the sample printer, driven
// by scripted answers: twenty rows, a row without a name cannot be left,
// names and papers show at once, OK writes the slots and names the media
// types (cut to 31 characters, with the second-side suffix), a cleared name
// gives the media types their model names back, trays on a custom medium
// that lost its base fall back, and Cancel and device-acquired settings
// change nothing.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "media/custom_media.h"
#include "popup_launcher/popup_launcher.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

// Ids of the row list, the name field and the base paper combo. The odd ids between them, 3363,
// 3365 and 3367, are used by number in the locked sheet test.
constexpr int kList = 3364, kName = 3366, kPaper = 3368;

// Runs the dialog over one sample sheet. The slots live in that sheet, but the media types' texts
// belong to the current model's shared records, so the fixture saves them before each test and
// puts them back after it.
class CustomMediaDialog : public ::testing::Test {
 protected:
  // The order matters: the sheet is built from the selected model's printer, and types() reads the
  // current context, so the model has to be selected before either is used.
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    CustomMediaDlg_Install();
    // The media types' texts are model data this dialog rewrites.
    for (const DevCapMediaType &t : types()) keptTexts_.emplace_back(t.szDisplay, std::size(t.szDisplay));
    // Blank slots give every test the same start. Slot 0 gets base 257, the value the Cancel test
    // expects to find again.
    for (CustomMediaSlot &slot : options().CustomMedia) slot = {};
    options().CustomMedia[0].wMediaValue = 257;
  }
  void TearDown() override {
    // An answer still queued here means that a dialog the test scripted never opened.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    size_t i = 0;
    // Copies go back by position, so the model's list must keep the order and count it had in
    // SetUp. The whole buffer is copied, not just the text up to its terminator.
    for (DevCapMediaType &t : types()) std::memcpy(t.szDisplay, keptTexts_[i++].data(), sizeof t.szDisplay);
    Popup_SetSlot(kSlotCustomMedia, nullptr);
    vx::ui::ResetScript();
  }
  // A view of the live model records, not a copy: writing through it changes the model for
  // everything that reads the current context.
  static std::span<DevCapMediaType> types() {
    const CmnDevCap *cap = Ctx_Current()->devCap;
    return {cap->pMediaType2, Option_Count(reinterpret_cast<const OptionRecord *>(cap->pMediaType2))};
  }
  // Returns null for a value the model lacks. Tests that use the result directly rely on the
  // sample model having that value.
  static DevCapMediaType *Type(LONG value) {
    for (DevCapMediaType &t : types())
      if (t.h.nValue == value) return &t;
    return nullptr;
  }
  // A missing media type reads as "?", so a comparison fails with a readable message instead of
  // following a null pointer.
  static std::u16string TextOf(LONG value) {
    const DevCapMediaType *t = Type(value);
    return t ? std::u16string(t->szDisplay, std::char_traits<char16_t>::length(t->szDisplay)) : u"?";
  }
  DevOption &options() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  // The steps are queued first because the open call does not return until the dialog has closed.
  // The tests expect 1 after OK and 2 after Cancel, the values of IDOK and IDCANCEL.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return CustomMediaDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  // Searching from -1 includes row 0; the result is -1 when no row is selected.
  static int Row(HWND d) { return int(SendDlgItemMessageW(d, kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
  static std::u16string Cell(HWND d, int row, int column) {
    WCHAR t[200] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = t;
    item.cchTextMax = 199;
    SendDlgItemMessageW(d, kList, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return t;
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[200] = {};
    GetDlgItemTextW(d, id, t, 200);
    return t;
  }
  // Picks the combo entry of `value`.
  static void ChoosePaper(HWND d, LONG value) {
    // Each entry's item data points to its media record, so the paper is found by value, whatever
    // its position or text in the combo.
    const int n = int(SendDlgItemMessageW(d, kPaper, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (reinterpret_cast<const DevCapHeader *>(SendDlgItemMessageW(d, kPaper, CB_GETITEMDATA, i, 0))->nValue ==
          value) {
        vx::ui::Pick(GetDlgItem(d, kPaper), i);
        return;
      }
    // This records a failure but does not stop the test; the row keeps the paper it had.
    ADD_FAILURE() << "no paper " << value;
  }
  // The name field edits the selected row, so the click comes first. If the row being left has no
  // name, the click is refused and the text lands in that row instead; name rows in an order that
  // avoids this.
  static void Name(HWND d, int row, const std::u16string &name) {
    vx::ui::ClickRow(GetDlgItem(d, kList), row);
    SetDlgItemTextW(d, kName, name.c_str());
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  // Full display buffers in types() order, including the zeros after each text.
  std::vector<std::u16string> keptTexts_;
};

TEST_F(CustomMediaDialog, TwentyRowsAndANamelessRowCannotBeLeft) {
  const int r = Open({Do([&](HWND d) {
                        EXPECT_EQ(SendDlgItemMessageW(d, kList, LVM_GETITEMCOUNT, 0, 0), kCustomMediaSlots);
                        // Rows count from 0 but are labelled from 1, so row 19 shows 20.
                        EXPECT_EQ(Cell(d, 19, 0), u"20");
                        EXPECT_EQ(Row(d), 0);
                        EXPECT_EQ(Text(d, kName), u"");
                        EXPECT_EQ(Ctx_Current()->mediaDialogState, 2);
                        // The combo lists the base papers below the custom values.
                        const int n = int(SendDlgItemMessageW(d, kPaper, CB_GETCOUNT, 0, 0));
                        EXPECT_GT(n, 0);
                        for (int i = 0; i < n; ++i)
                          EXPECT_LT(reinterpret_cast<const DevCapHeader *>(
                                        SendDlgItemMessageW(d, kPaper, CB_GETITEMDATA, i, 0))->nValue,
                                    1001);
                        // Row 0 is still unnamed, so this click must leave the selection where it
                        // was.
                        vx::ui::ClickRow(GetDlgItem(d, kList), 3);
                        EXPECT_EQ(Row(d), 0);
                        // Typing shows in the row at once; then the row can be left.
                        SetDlgItemTextW(d, kName, u"Letterhead");
                        EXPECT_EQ(Cell(d, 0, 1), u"Letterhead");
                        ChoosePaper(d, 258);
                        EXPECT_EQ(Cell(d, 0, 2), TextOf(258));
                        vx::ui::ClickRow(GetDlgItem(d, kList), 19);
                        EXPECT_EQ(Row(d), 19);
                        EXPECT_EQ(Text(d, kName), u"");
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, 2);
  EXPECT_EQ(Ctx_Current()->mediaDialogState, 0);
  // Cancel wrote nothing.
  EXPECT_EQ(options().CustomMedia[0].szName[0], 0);
  // The combo was set to 258 in the dialog, so 257 here shows that the choice stayed in the
  // dialog's own copy.
  EXPECT_EQ(options().CustomMedia[0].wMediaValue, 257);
  EXPECT_EQ(TextOf(1001), u"Custom Media 1");
}

TEST_F(CustomMediaDialog, OkWritesSlotsAndNamesTheMediaTypes) {
  // 26 capitals and 14 small letters make 40 characters, 9 more than a display text can hold.
  const std::u16string forty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  const std::u16string suffix = Ctx_Current()->secondNameSuffix;
  // With an empty suffix, the check on 1022 could not tell the second-side text from the plain
  // name.
  ASSERT_FALSE(suffix.empty());
  const int r = Open({Do([&](HWND d) {
                        Name(d, 0, forty);
                        Name(d, 1, u"Letterhead");
                        ChoosePaper(d, 259);
                        Name(d, 19, u"Twentieth");
                        ChoosePaper(d, 258);
                        std::filesystem::create_directories("pictures");
                        // The picture is taken inside the step, while the window still exists and
                        // shows the edited rows.
                        HBITMAP shot = vx::ui::PaintWindow(d);
                        EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/custom_media_3362.png"));
                        if (shot) DeleteObject(shot);
                      }),
                      Press(IDOK)});
  ASSERT_EQ(r, 1);
  EXPECT_EQ(std::u16string(options().CustomMedia[0].szName), forty);  // the slot keeps the whole name
  EXPECT_EQ(options().CustomMedia[1].wMediaValue, 259);
  EXPECT_EQ(std::u16string(options().CustomMedia[19].szName), u"Twentieth");
  EXPECT_EQ(options().CustomMedia[19].wMediaValue, 258);
  // Display texts hold 31 characters: no room is left for the suffix of a long name.
  EXPECT_EQ(TextOf(1001), forty.substr(0, 31));
  EXPECT_EQ(TextOf(1021), forty.substr(0, 31));
  // Slot i names media types 1001 + i and 1021 + i, so slot 1 gives 1002 its name and 1022 the
  // name with the suffix.
  EXPECT_EQ(TextOf(1002), u"Letterhead");
  EXPECT_EQ(TextOf(1022), (u"Letterhead" + suffix).substr(0, 31));
}

TEST_F(CustomMediaDialog, AClearedNameGetsTheModelsTextsBack) {
  // Sizes are in bytes with the terminator included: three characters and a zero, two bytes each,
  // make 8.
  std::memcpy(options().CustomMedia[1].szName, u"Old", 8);
  options().CustomMedia[1].wMediaValue = 257;
  std::memcpy(Type(1002)->szDisplay, u"Old", 8);
  std::memcpy(Type(1022)->szDisplay, u"Old (2)", 16);
  const int r = Open({Do([&](HWND d) {
                        // Row 0 starts unnamed and would block the move to row 1, so it is named
                        // first.
                        Name(d, 0, u"Kept");
                        vx::ui::ClickRow(GetDlgItem(d, kList), 1);
                        EXPECT_EQ(Text(d, kName), u"Old");
                        // An empty name holds back a move to another row, but OK still accepts it,
                        // as the result 1 below shows.
                        SetDlgItemTextW(d, kName, u"");
                      }),
                      Press(IDOK)});
  ASSERT_EQ(r, 1);
  EXPECT_EQ(options().CustomMedia[1].szName[0], 0);
  // The record's offset in the model's list is also its index in the saved texts. c_str() ends the
  // saved buffer at its first zero, so it compares as plain text.
  EXPECT_EQ(TextOf(1002), keptTexts_[size_t(Type(1002) - types().data())].c_str());
  EXPECT_EQ(TextOf(1022), keptTexts_[size_t(Type(1022) - types().data())].c_str());
  EXPECT_EQ(TextOf(1001), u"Kept");
}

TEST_F(CustomMediaDialog, TraysOnACustomMediumWithoutItsBaseFallBack) {
  // Slot 0 is based on a paper whose link keyword is empty; slot 1 on plain paper.
  DevCapMediaType *base = Type(260);
  ASSERT_NE(base, nullptr);
  char keptLink[sizeof base->szMediaName];
  // TearDown restores display texts only, so this test has to keep and put back the keyword
  // itself.
  std::memcpy(keptLink, base->szMediaName, sizeof keptLink);
  std::memset(base->szMediaName, 0, sizeof base->szMediaName);
  options().CustomMedia[0].wMediaValue = 260;
  std::memcpy(options().CustomMedia[0].szName, u"Film", 10);
  std::memcpy(options().CustomMedia[1].szName, u"Plain+", 14);
  options().CustomMedia[1].wMediaValue = 257;
  // Trays 0 and 2 both use slot 0, through 1021 and 1001, and tray 1 uses slot 1 through 1022. Of
  // the three, only the tray on 1021 is expected to change.
  options().TrayMedia[0].nMediaType = 1021;
  options().TrayMedia[1].nMediaType = 1022;
  options().TrayMedia[2].nMediaType = 1001;
  const int r = Open({Press(IDOK)});
  // Restored ahead of the assertion, which would otherwise leave the test with the model's keyword
  // still blank.
  std::memcpy(base->szMediaName, keptLink, sizeof keptLink);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(options().TrayMedia[0].nMediaType, Ctx_Current()->defaultOEMDEV.nMediaType);
  EXPECT_EQ(options().TrayMedia[1].nMediaType, 1022);
  EXPECT_EQ(options().TrayMedia[2].nMediaType, 1001);
}

TEST_F(CustomMediaDialog, SettingsAcquiredFromTheDeviceCannotBeEdited) {
  std::memcpy(options().CustomMedia[0].szName, u"Device", 14);
  options().nAutoAcquisition = 1;
  Sheet_GetWorkArea(&sheet_.context)->bDeviceAnswered = 1;
  // A full copy taken before opening, so that the slots can be compared byte for byte after OK.
  const DevOption before = options();
  const int r = Open({Do([&](HWND d) {
                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kName)));
                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPaper)));
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kList)));
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(std::memcmp(before.CustomMedia, options().CustomMedia, sizeof before.CustomMedia), 0);
  // On a sheet that may not change, the list is locked as well.
  sheet_.state->bPermission = 0;
  // With the device's answer cleared, the missing permission is what locks the controls in this
  // second opening.
  Sheet_GetWorkArea(&sheet_.context)->bDeviceAnswered = 0;
  Open({Do([&](HWND d) {
          for (int id : {3363, kList, 3365, kName, 3367, kPaper}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
        }),
        Press(IDCANCEL)});
}

}  // namespace

namespace {

// Two sheets of one model each with the dialog open: each window edits its
// own copy and keeps its own current row.
TEST_F(CustomMediaDialog, EachWindowKeepsItsOwnWorkingCopy) {
  // Both sheets use the same printer and model context, so any difference between the windows has
  // to come from their own state.
  vx::test::SampleSheet other;
  ASSERT_TRUE(other.Init(sample_.printer, false));
  for (CustomMediaSlot &slot : Sheet_GetDeviceOptions(&other.context)->CustomMedia) slot = {};
  std::memcpy(Sheet_GetDeviceOptions(&other.context)->CustomMedia[0].szName, u"Other", 12);
  HMODULE templates = Module_GetDialogResModule();
  ASSERT_NE(templates, nullptr);
  // Created modeless and without the launcher, so that two windows can be open at once; each gets
  // its sheet through the creation parameter.
  HWND a = CreateDialogParamW(templates, MAKEINTRESOURCEW(kCustomMediaDialogId), nullptr, CustomMediaDlg_Proc,
                              reinterpret_cast<LPARAM>(&sheet_.context));
  HWND b = CreateDialogParamW(templates, MAKEINTRESOURCEW(kCustomMediaDialogId), nullptr, CustomMediaDlg_Proc,
                              reinterpret_cast<LPARAM>(&other.context));
  ASSERT_TRUE(a && b);
  ShowWindow(a, SW_SHOWNA);
  ShowWindow(b, SW_SHOWNA);
  EXPECT_EQ(Cell(b, 0, 1), u"Other");
  Name(a, 0, u"Mine");
  Name(a, 4, u"Fifth");
  // Row 4 can be reached because row 0 was given a name just before.
  EXPECT_EQ(Row(a), 4);
  EXPECT_EQ(Cell(a, 0, 1), u"Mine");
  EXPECT_EQ(Cell(b, 0, 1), u"Other");
  EXPECT_EQ(Row(b), 0);
  EXPECT_EQ(Text(b, kName), u"Other");
  // The windows are destroyed without OK or Cancel, which must drop the edits too.
  DestroyWindow(a);
  DestroyWindow(b);
  EXPECT_EQ(options().CustomMedia[0].szName[0], 0);  // nothing written without OK
}

}  // namespace
