// The popup launchers: which template each opens for its model, the slots
// of dialogs not built yet, My Tab's suspension around a popup, and the
// wait cursor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "page_hooks/tests/page_fixture.h"
#include "popup_launcher/popup_launcher.h"
#include "page_hooks/tests/resource_module.h"
#include "text_blocks/text_block.h"

namespace {

// What the dialog saw of the sheet's My Tab block while it was open.
DWORD g_markerSeen = 0xFFFFFFFF, g_suspendedSeen = 0xFFFFFFFF;
// Null except in the My Tab test. TearDown clears it, so no later test reads through a pointer to
// a block that lived on that test's stack.
MyTabBlock *g_block = nullptr;

// Serves as the procedure of all slots during these tests. It samples the block while the dialog
// is up and ends the dialog at once with 7, so the modal loop never waits for input and a result
// of 7 shows that a launcher really ran its dialog.
INT_PTR CALLBACK EndAtInit(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  if (g_block) {
    g_markerSeen = g_block->dwMarker;
    g_suspendedSeen = g_block->bSuspended;
  }
  EndDialog(dialog, 7);
  return TRUE;
}

// The dialog templates are empty and differ only in their caption, "T" plus the id, so the caption
// of the opened dialog tells which template a launcher chose. The slots and the resource module
// are global, which is why TearDown has to undo both.
class Launchers : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    std::string script;
    // Holds the ids the launchers pick in these tests. Ids such as 2508 or 2590 can stay out,
    // because the matrix test only calls the function that returns them and opens no dialog.
    for (int id : {167, 220, 119, 195, 212, 127, 194, 2055, 191, 123, 122, 128, 2506, 125, 124, 132, 224, 185, 3270,
                   2124, 116})
      script += std::to_string(id) + " DIALOG 0, 0, 100, 60\nSTYLE WS_POPUP | WS_CAPTION\nCAPTION \"T" +
                std::to_string(id) + "\"\nBEGIN\nEND\n";
    ASSERT_TRUE(templates_.Load(script, u"VXLAUNCH.DLL"));
    // Read before the next line replaces it, so that TearDown can put it back.
    previous_ = Module_GetDialogResModule();
    Module_SetDialogResModule(templates_.get());
    for (int s = 0; s < kPopupSlotCount; ++s) Popup_SetSlot(static_cast<PopupSlot>(s), EndAtInit);
  }
  void TearDown() override {
    for (int s = 0; s < kPopupSlotCount; ++s) Popup_SetSlot(static_cast<PopupSlot>(s), nullptr);
    // `templates_` is destroyed with the fixture after TearDown, so the global must stop referring
    // to it here.
    Module_SetDialogResModule(previous_);
    g_block = nullptr;
    PageTest::TearDown();
  }
  // The caption of the dialog a launcher opened ("" when none opened).
  std::u16string Opened(int (*launcher)(HWND, LPARAM), LPARAM parameter) {
    // Dialogs of earlier calls stay in the list, so only a changed count proves that this call
    // opened one. Without the check back() could give the caption of an older dialog.
    const size_t before = vx::ui::Dialogs().size();
    const int result = launcher(page, parameter);
    // Comes before the check of the result, because a launcher that opens nothing does not return
    // 7: User Settings without boxes returns 0.
    if (vx::ui::Dialogs().size() == before) return u"";
    EXPECT_EQ(result, 7);
    return vx::ui::Dialogs().back().caption;
  }
  LPARAM Page() { return reinterpret_cast<LPARAM>(&context); }

  pagetest::ResourceModule templates_;
  HMODULE previous_ = nullptr;
};

TEST_F(Launchers, TemplatesFollowTheModel) {
  CmnDevCap &c = *Cap();
  // The setters capture nothing, so they convert to plain function pointers and each case stays
  // one row of a table.
  struct Case {
    const char *what;
    void (*set)(CmnDevCap &);
    int (*launcher)(HWND, LPARAM);
    const char16_t *caption;
  } cases[] = {
      {"easy set type 2", [](CmnDevCap &x) { x.nCapDlg_EasySet = 2; }, SaveEasySetDlg_Open, u"T220"},
      {"easy set other", [](CmnDevCap &x) { x.nCapDlg_EasySet = 1; }, SaveEasySetDlg_Open, u"T167"},
      {"soft overlay", [](CmnDevCap &x) { x.nCapOverlay_DlgType = 1; }, OverlayInfoDlg_Open, u"T119"},
      {"soft overlay type 2", [](CmnDevCap &x) { x.nCapOverlay_DlgType = 2, x.nCapSoftOverlay_DlgType = 2; },
       OverlayInfoDlg_Open, u"T212"},
      {"printer overlay", [](CmnDevCap &x) { x.nCapOverlay_DlgType = 0; }, OverlayInfoDlg_Open, u"T195"},
      {"form manager type 2", [](CmnDevCap &x) { x.nCapPrinterOverlay_MgrType = 2; }, FormManagementDlg_Open, u"T194"},
      {"form manager", [](CmnDevCap &) {}, FormManagementDlg_Open, u"T127"},
      {"date page type 1", [](CmnDevCap &x) { x.nCapDateTimePage_DlgType = 1; }, DateTimePageEditDlg_Open, u"T2055"},
      {"date page", [](CmnDevCap &) {}, DateTimePageEditDlg_Open, u"T191"},
      {"colour setting unnamed", [](CmnDevCap &) {}, ColorSettingDlg_Open, u"T123"},
      {"colour setting 4", [](CmnDevCap &x) { x.nCapDlg_ColorSetting = 4; }, ColorSettingDlg_Open, u"T2506"},
      {"colour setting 9", [](CmnDevCap &x) { x.nCapDlg_ColorSetting = 9; }, ColorSettingDlg_Open, u"T125"},
      {"boxes kept on the device", [](CmnDevCap &x) { x.nCapBoxSave = 1; }, UserSettingsT2Dlg_Open, u"T132"},
      {"boxes kept by the driver", [](CmnDevCap &x) { x.nCapBoxSave = 2; }, UserSettingsT2Dlg_Open, u"T224"},
      {"no boxes", [](CmnDevCap &x) { x.nCapBoxSave = 0; }, UserSettingsT2Dlg_Open, u""},
      {"header footer of this build", [](CmnDevCap &) {}, HeaderFooterDlg_Open, u"T185"},
      {"copy protect by the driver", [](CmnDevCap &x) { x.nCapCopyProtect = 256; }, CopyProtectDlg_Open, u"T3270"},
      {"copy protect", [](CmnDevCap &x) { x.nCapCopyProtect = 1; }, CopyProtectDlg_Open, u"T2124"},
  };
  for (const Case &k : cases) {
    // Clears what the row before has set. A row with an empty setter therefore tests the choice
    // for a capability of 0.
    std::memset(&c, 0, sizeof c);
    k.set(c);
    EXPECT_EQ(Opened(k.launcher, Page()), k.caption) << k.what;
  }
}

TEST(ColorSettingTemplates, MatrixOfTypeAndSheetKind) {
  // Each row holds the type, the template for true and the template for false. A zeroed
  // nCapDlg_ColorSetting opens T123 in the test above, yet type 0 gives 125 or 124 here, so the
  // capability and the type argument must not be taken for the same number.
  const int table[][3] = {{1, 123, 122}, {3, 123, 128}, {4, 2506, 2505}, {5, 2508, 2507},
                          {6, 2530, 2529}, {7, 2590, 2589}, {2, 125, 124},  {0, 125, 124}};
  for (const auto &row : table) {
    EXPECT_EQ(ColorSetting_TemplateFor(row[0], true), row[1]) << row[0];
    EXPECT_EQ(ColorSetting_TemplateFor(row[0], false), row[2]) << row[0];
  }
}

TEST_F(Launchers, ASlotNotBuiltOpensNothingButSaysSoAndAnswersCancelled) {
  // SetUp has filled all slots, so the one under test must be emptied again.
  Popup_SetSlot(kSlotStyleSetting, nullptr);
  const size_t before = vx::ui::Dialogs().size();
  const size_t boxes = vx::ui::MessageBoxes().size();
  EXPECT_EQ(StyleSettingDlg_Open(page, Page()), kPopupNotBuilt);
  EXPECT_EQ(vx::ui::Dialogs().size(), before);
  // Stops the test on a failure, since back() below must not run on an empty list.
  ASSERT_EQ(vx::ui::MessageBoxes().size(), boxes + 1) << "the user is told";
  EXPECT_EQ(vx::ui::MessageBoxes().back().owner, page);
  // MB_ICONEXCLAMATION is 0x30 and shares its bits with MB_ICONHAND (0x10) and MB_ICONQUESTION
  // (0x20). Comparing with the whole constant rejects those two, which a test for non-zero would
  // accept.
  EXPECT_EQ(vx::ui::MessageBoxes().back().type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  // Every slot names its procedure and the part that builds it.
  for (int s = 0; s < kPopupSlotCount; ++s) {
    const PopupSlotInfo &info = Popup_SlotInfo(static_cast<PopupSlot>(s));
    EXPECT_NE(std::string(info.procedure).find("_Proc"), std::string::npos) << s;
    EXPECT_TRUE((info.subsystem >= 11 && info.subsystem <= 17) || info.subsystem == 7 || info.subsystem == 8) << s;
  }
}

TEST_F(Launchers, UserSettingWithoutBoxesSaysSoOnThePageAndNotForAJob) {
  Cap()->nCapBoxSave = 0;
  const size_t dialogs = vx::ui::Dialogs().size();
  const size_t boxes = vx::ui::MessageBoxes().size();
  EXPECT_EQ(UserSettingsT2Dlg_Open(page, Page()), 0);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), boxes + 1) << "the page's button tells the user";
  EXPECT_EQ(vx::ui::MessageBoxes().back().owner, page);
  // The job entry gives the same 0 without a box, so the next line expects the count that the
  // page's call left behind.
  EXPECT_EQ(UserSettingsT2Dlg_OpenForJob(page, 0), 0);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), boxes + 1) << "a print job is not held up by a message";
  EXPECT_EQ(vx::ui::Dialogs().size(), dialogs);
}

TEST_F(Launchers, APopupSuspendsMyTabWhileItIsOpen) {
  MyTabBlock block{};
  block.dwMarker = kMyTabMarker;
  Work().pMyTabBlock = &block;
  g_block = &block;
  EXPECT_EQ(StyleSettingDlg_Open(page, Page()), 7);
  // Both globals start as 0xFFFFFFFF, so 0 and 1 here also prove that EndAtInit ran and read the
  // block while the popup was open.
  EXPECT_EQ(g_markerSeen, 0u);
  EXPECT_EQ(g_suspendedSeen, 1u);
  EXPECT_EQ(block.dwMarker, kMyTabMarker);
  EXPECT_EQ(block.bSuspended, 0u);
  // The block is a local of this test, so the work area must let go of it before the test returns.
  Work().pMyTabBlock = nullptr;
}

TEST(WaitCursorNesting, TheCursorBeforeTheFirstBeginComesBack) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  SetCursor(arrow);
  {
    WaitCursor cursor;
    WaitCursor_Begin(&cursor);
    // The second Begin takes the depth to 2, so it needs two Ends before the arrow returns.
    WaitCursor_Begin(&cursor);
    EXPECT_EQ(GetCursor(), wait);
    WaitCursor_End(&cursor);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(cursor.Depth(), 1);
    WaitCursor_End(&cursor);
    EXPECT_EQ(GetCursor(), arrow);
    // One End too many leaves the depth at 0, not -1, so the next Begin counts from the start
    // again.
    WaitCursor_End(&cursor);
    EXPECT_EQ(cursor.Depth(), 0);
    // An action that ends early: the object's end restores the cursor.
    WaitCursor_Begin(&cursor);
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
