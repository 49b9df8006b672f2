// CarbonCopy over a document sheet of the sample printer, driven by
// scripted answers: the trays the model offers, the check that a tray is
// chosen, the output order, Default, Cancel and a read-only sheet.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "paper/carbon_copy.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;
using vx::ui::SetCheck;

// Check box ids in the tray order that CarbonCopy_TrayFlag and CarbonCopy_SetTrayFlag count by:
// index 0 is box 3332 and goes with bCopyTray1, index 6 is box 3344 and goes with bCopyTrayManual.
constexpr int kTrayBox[kCarbonCopyTrays] = {3332, 3334, 3336, 3338, 3340, 3342, 3344};

class CarbonCopyDialog : public ::testing::Test {
 protected:
  void SetUp() override { Install(u"VX-C4030"); }
  // The model comes first because the sheet is initialised with that model's printer. A failed
  // ASSERT leaves just this helper, not the test that called it.
  void Install(const std::u16string &model) {
    vx::ui::ResetScript();
    sample_ = std::make_unique<vx::test::SampleModel>();
    ASSERT_TRUE(sample_->Select(model));
    sheet_ = std::make_unique<vx::test::SampleSheet>();
    ASSERT_TRUE(sheet_->Init(sample_->printer, false));
    CarbonCopyDlg_Install();
  }
  // A queued dialog answer still pending here means that a dialog the test scripted was never
  // opened. The launcher slot is cleared so that the next test starts without this dialog
  // installed.
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    Popup_SetSlot(kSlotCarbonCopy, nullptr);
    vx::ui::ResetScript();
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_->context); }
  OemCarbonCopyTBL &table() { return settings().CarbonCopyTBL; }
  // The steps are queued before the call because the dialog runs them while it is open and returns
  // only when it has closed. The result is 1 (IDOK) after an accepted OK and 2 (IDCANCEL) after
  // Cancel. Locals captured by reference in a step therefore outlive it.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return CarbonCopyDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_->context));
  }
  static bool Visible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)) != FALSE; }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }
  static bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  // Reads the sheet's settings, not the check boxes, so a step can call it while the dialog is
  // open to see what OK has already written.
  std::vector<int> Flags() {
    std::vector<int> out;
    for (int k = 0; k < kCarbonCopyTrays; ++k) out.push_back(CarbonCopy_TrayFlag(table(), k));
    return out;
  }
  void SetFlags(const std::vector<int> &flags) {
    for (int k = 0; k < kCarbonCopyTrays; ++k) CarbonCopy_SetTrayFlag(table(), k, flags[size_t(k)] != 0);
  }
  // Expected wording is loaded by message number, so the checks follow the selected model's texts
  // instead of fixed strings.
  static std::u16string MessageText(int entry) {
    WCHAR text[300] = {};
    MsgText_Load(entry, text, 300);
    return text;
  }

  std::unique_ptr<vx::test::SampleModel> sample_;
  std::unique_ptr<vx::test::SampleSheet> sheet_;
};

TEST_F(CarbonCopyDialog, OnlyOfferedTraysCountAndAreWritten) {
  // The sample's VX-C4030 offers trays 1 and 2.
  struct Case {
    const char *name;
    std::vector<int> stored;                  // flags before opening
    std::vector<std::pair<int, bool>> clicks; // check boxes set by the user
    bool accepted;
    std::vector<int> written;                 // flags after OK (or the refused OK)
  };
  // In the first case only index 2, a tray this model hides, is set. OK finds no visible tray
  // chosen and refuses, yet the hidden flag has already been cleared, so the flags read all zero
  // until Cancel brings the stored ones back.
  const Case cases[] = {
      {"a hidden tray's flag is no choice", {0, 0, 1, 0, 0, 0, 0}, {}, false, {0, 0, 0, 0, 0, 0, 0}},
      {"hidden LCT and manual", {0, 0, 0, 0, 0, 1, 1}, {}, false, {0, 0, 0, 0, 0, 0, 0}},
      {"tray 2 chosen", {0, 0, 1, 0, 0, 0, 0}, {{3334, true}}, true, {0, 1, 0, 0, 0, 0, 0}},
      {"both cleared", {1, 1, 0, 0, 0, 0, 0}, {{3332, false}, {3334, false}}, false, {0, 0, 0, 0, 0, 0, 0}},
      {"tray 1 kept", {1, 0, 0, 0, 0, 0, 0}, {}, true, {1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the message boxes recorded by the previous case, so that the count of one below
    // belongs to this case alone.
    vx::ui::ResetScript();
    SetFlags(c.stored);
    const std::vector<int> before = c.stored;
    std::vector<int> afterOk;
    std::vector<vx::ui::Step> steps;
    steps.push_back(Do([&](HWND d) {
      // Indices 0 and 1 are the two offered trays; the other five boxes must be hidden, not merely
      // disabled.
      for (int k = 0; k < kCarbonCopyTrays; ++k) EXPECT_EQ(Visible(d, kTrayBox[k]), k < 2) << k;
      EXPECT_TRUE(Visible(d, 3348) && Visible(d, 3347));
    }));
    for (auto [id, on] : c.clicks) steps.push_back(SetCheck(id, on));
    steps.push_back(Press(IDOK));
    // A refused OK leaves the dialog open. The flags are sampled at that point, before Cancel
    // restores them, and Cancel is needed to end the dialog.
    if (!c.accepted) {
      steps.push_back(Do([&](HWND) { afterOk = Flags(); }));
      steps.push_back(Press(IDCANCEL));
    }
    const int result = Open(std::move(steps));
    EXPECT_EQ(result, c.accepted ? 1 : 2);
    const auto &boxes = vx::ui::MessageBoxes();
    if (c.accepted) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(Flags(), c.written);
    } else {
      // ASSERT rather than EXPECT, because the next lines index the first box.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, MessageText(289));
      EXPECT_EQ(boxes[0].caption, MessageText(7));
      EXPECT_TRUE(boxes[0].type & MB_ICONEXCLAMATION);
      EXPECT_EQ(afterOk, c.written);
      EXPECT_EQ(Flags(), before);  // Cancel undid the refused OK
    }
  }
}

TEST_F(CarbonCopyDialog, ShowsTheJobsTrayAndKeepsAnOrderNobodyPicked) {
  const CmnDevCap *cap = Ctx_Current()->devCap;
  // The job's tray is the third input tray of the model's list; field 3330 must show that tray's
  // display name.
  settings().nDefaultSource = SHORT(cap->pInTray[2].h.nValue);
  table().bCopyTray1 = 1;
  // Order 2 belongs to neither button: 3348 stands for 1 and 3347 for 0. Both open unchecked, and
  // an OK without a click must leave the 2 in place.
  table().nCopyOrder = 2;
  int r = Open({Do([&](HWND d) {
                  WCHAR text[64] = {};
                  GetDlgItemTextW(d, 3330, text, 64);
                  EXPECT_EQ(std::u16string(text), std::u16string(cap->pInTray[2].szDisplay));
                  EXPECT_FALSE(Checked(d, 3348));
                  EXPECT_FALSE(Checked(d, 3347));
                  EXPECT_TRUE(Checked(d, 3332));
                }),
                Press(IDOK)});
  EXPECT_EQ(r, 1);
  // The unary plus hands EXPECT_EQ a promoted copy of the field instead of a reference to it.
  EXPECT_EQ(+table().nCopyOrder, 2);
  // Each opening starts from what the previous OK stored, so the 0 written here is what the next
  // opening shows as button 3347.
  r = Open({Do([&](HWND d) { vx::ui::Click(GetDlgItem(d, 3347)); }), Press(IDOK)});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(+table().nCopyOrder, 0);
  r = Open({Do([&](HWND d) {
              EXPECT_TRUE(Checked(d, 3347));
              vx::ui::Click(GetDlgItem(d, 3348));
            }),
            Press(IDOK)});
  EXPECT_EQ(+table().nCopyOrder, 1);
}

TEST_F(CarbonCopyDialog, DefaultChangesOnlyTheControlsAndCancelRestores) {
  const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(&sheet_->context);
  ASSERT_NE(defaults, nullptr);
  table().bCopyTray1 = 0;
  table().bCopyTray2 = 1;
  // Picks an order other than the default one: a default of 1 gives 0, anything else gives 1. Were
  // they equal, the check of button 3348 could pass without Default having done anything.
  table().nCopyOrder = defaults->CarbonCopyTBL.nCopyOrder == 1 ? 0 : 1;
  // A copy by value, compared later with the live settings over the whole record and not just the
  // carbon copy table.
  const OEMDEV opened = settings();
  const int r = Open({Press(1032), Do([&](HWND d) {
                        EXPECT_EQ(Checked(d, 3332), CarbonCopy_TrayFlag(defaults->CarbonCopyTBL, 0) != 0);
                        EXPECT_EQ(Checked(d, 3334), CarbonCopy_TrayFlag(defaults->CarbonCopyTBL, 1) != 0);
                        EXPECT_EQ(Checked(d, 3348), defaults->CarbonCopyTBL.nCopyOrder == 1);
                        EXPECT_EQ(std::memcmp(&opened, &settings(), sizeof opened), 0);
                      }),
                      Press(IDCANCEL)});
  EXPECT_EQ(r, 2);
  EXPECT_EQ(std::memcmp(&opened, &settings(), sizeof opened), 0);
}

TEST_F(CarbonCopyDialog, AReadOnlySheetLocksTheChoicesButStillChecksThem) {
  // Clearing the permission flag on the sheet state is what makes the sheet read-only for the
  // dialog.
  sheet_->state->bPermission = 0;
  table().bCopyTray1 = 0;
  table().bCopyTray2 = 0;
  const int r = Open({Do([&](HWND d) {
                        for (int id : {3330, 3332, 3334, 3346, 3347, 3348, 1032}) EXPECT_FALSE(Enabled(d, id)) << id;
                        // Id 9 is the Windows IDHELP; Help, OK and Cancel stay usable on a locked
                        // sheet.
                        for (int id : {IDOK, IDCANCEL, 9}) EXPECT_TRUE(Enabled(d, id)) << id;
                      }),
                      Press(IDOK), Press(IDCANCEL)});
  // With no tray flag set, OK still runs its check, shows one message and stays open, so it takes
  // Cancel to close the dialog with 2.
  EXPECT_EQ(r, 2);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);
}

TEST_F(CarbonCopyDialog, AModelOfferingMoreTraysShowsThemAll) {
  // The old sheet goes first because it was initialised with the printer of the sample that
  // Install is about to replace.
  sheet_.reset();
  Install(u"VX-C5040");
  table().bCopyTrayManual = 1;
  const int r = Open({Do([&](HWND d) {
                        for (int k : {0, 1, 2, 3, 4, 5, 6}) EXPECT_TRUE(Visible(d, kTrayBox[k])) << k;
                        EXPECT_TRUE(Checked(d, 3344));
                        std::filesystem::create_directories("pictures");
                        HBITMAP shot = vx::ui::PaintWindow(d);
                        EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/carbon_copy_3328.png"));
                        // The painted bitmap belongs to the test and is a GDI object, so it is
                        // deleted once the picture has been written.
                        if (shot) DeleteObject(shot);
                      }),
                      Press(IDOK)});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(+table().bCopyTrayManual, 1);
}

}  // namespace
