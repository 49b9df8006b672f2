// Constraint runs end to end on a test page of the window manager with the
// sample series' rules and texts: refusals, confirmations, silent changes,
// the run modes and the run of the settings API.
#include "constraint/cst_apply.h"
#include "constraint/cst_binding.h"
#include "constraint/cst_run.h"
#include "constraint_data/constraint_data.h"
#include "cst_fixture.h"
#include "text_blocks/text_block.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

using csttest::CstTest;

class Run : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    Ctx_AllocChgMessageText(&ctx->chgMessageStrBlock);
    Ctx_AllocCstMessageText(&ctx->cstMessageStrBlock);
    LoadSample(u"VX-C4030");
    Build();
    std::ifstream in(vx::test::ModuleDir() + "/VORDEX_C.QMD", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Cst_LoadConstraintDataFromFile(Qmd_OpenImage(bytes.data(), bytes.size(), u"VX-C4030"), &ctx->constraintData);
    ASSERT_EQ(Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount,
                                 ctx->constraintItemTable, ctx->devCap),
              1);
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
    options.anOptionValue[0] = 1;  // the staple finisher is installed
    options.DisplayConstMsg = 1;
    dm.nDefaultSource = 7;  // media of the automatic tray: plain
    dm.PTInfoAuto.nPaperType2 = 257;
    dm.bStaple = 0;
    dm.bCollate = 0;
    pc.sheet = {nullptr, &dm, &options, &work, 0, nullptr};

    app = CreateWindowExW(0, u"#32770", u"Sheet", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                          nullptr);
    // The finishing page (dialog 202) with the staple and collate boxes and
    // the media combo.
    page = CreateWindowExW(0, u"#32770", u"Finishing", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, app,
                           reinterpret_cast<HMENU>(202), nullptr, nullptr);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&pc));
    Child(u"Button", BS_AUTOCHECKBOX, 1026);
    Child(u"Button", BS_AUTOCHECKBOX, 1014);
    Child(u"ComboBox", CBS_DROPDOWNLIST, 1003);
    vx::ui::ResetScript();
  }
  void TearDown() override {
    DestroyWindow(app);
    vx::ui::ResetScript();
    Cst_FreeConstraintData(&ctx->constraintData);
    CstTest::TearDown();
  }
  HWND Child(const char16_t* cls, DWORD style, int id) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, page,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  int Do(uint16_t control, int mode = 0) { return Cst_DoConstraints(mode, page, nullptr, control, -1, nullptr); }
  // The user ticks the staple box: the page writes it, then runs.
  int TickStaple() {
    dm.bStaple = 1;
    CheckDlgButton(page, 1026, BST_CHECKED);
    return Do(1026);
  }

  OEMDEV dm{};
  DevOption options{};
  PageWorkArea work{};
  CstPageBinding pc{};
  HWND app = nullptr, page = nullptr;
};

TEST_F(Run, WholePageRunAppliesSetRulesSilently) {
  dm.bStaple = 1;
  EXPECT_EQ(Do(0), CST_RESULT_DONE);
  EXPECT_EQ(dm.bCollate, 1);  // stapled sets come out collated
  EXPECT_EQ(IsDlgButtonChecked(page, 1014), BST_CHECKED);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  // The collate rule also disables its control while it holds.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1014)));
  dm.bStaple = 0;
  EXPECT_EQ(Do(0), CST_RESULT_DONE);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1014)));
}

TEST_F(Run, ForbiddenChangeIsRefusedWithTheModelsText) {
  dm.PTInfoAuto.nPaperType2 = 260;  // transparency
  ASSERT_EQ(Do(0), CST_RESULT_DONE);  // marks StapleON as forbidden
  EXPECT_EQ(TickStaple(), CST_RESULT_REFUSED);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const auto& box = vx::ui::MessageBoxes()[0];
  EXPECT_EQ(box.caption, u"VX-C Series");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_NE(box.text.find(u"This setting cannot be used:"), std::u16string::npos) << std::string(box.text.begin(), box.text.end());
  EXPECT_NE(box.text.find(u"Transparencies and envelopes cannot be stapled."), std::u16string::npos);
  EXPECT_EQ(box.text.find(u"\\n"), std::u16string::npos);
  EXPECT_EQ(dm.bCollate, 0);  // nothing else changed
  // With plain paper the mark is cleared by the next whole-page run.
  dm.bStaple = 0;
  dm.PTInfoAuto.nPaperType2 = 257;
  ASSERT_EQ(Do(0), CST_RESULT_DONE);
  vx::ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(TickStaple(), CST_RESULT_DONE);
}

TEST_F(Run, AnnouncedChangesAreConfirmedOrDeclined) {
  ASSERT_EQ(Do(0), CST_RESULT_DONE);
  vx::ui::AnswerMessageBox(IDNO);
  EXPECT_EQ(TickStaple(), CST_RESULT_DECLINED);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const auto& box = vx::ui::MessageBoxes()[0];
  EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_NE(box.text.find(u"Collate is turned on for stapled sets."), std::u16string::npos);
  EXPECT_EQ(dm.bCollate, 0);  // left as it was
  EXPECT_EQ(IsDlgButtonChecked(page, 1014), BST_UNCHECKED);

  vx::ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(TickStaple(), CST_RESULT_DONE);
  EXPECT_EQ(dm.bCollate, 1);
  EXPECT_EQ(IsDlgButtonChecked(page, 1014), BST_CHECKED);
  EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
}

TEST_F(Run, WithoutConstraintMessagesChangesAreMadeSilently) {
  options.DisplayConstMsg = 0;
  ASSERT_EQ(Do(0), CST_RESULT_DONE);
  EXPECT_EQ(TickStaple(), CST_RESULT_DONE);
  EXPECT_EQ(dm.bCollate, 1);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
}

TEST_F(Run, PerControlRuleRefusesAPosterWithManualZoom) {
  ctx->devCap->bCapPoster = 1;
  Child(u"Button", BS_AUTOCHECKBOX, 1025);
  dm.bScaleAuto = 0;
  dm.bNup = 1;
  dm.nNup = 8;  // 3x3 poster
  EXPECT_EQ(Do(1025), CST_RESULT_REFUSED);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"Set the zoom to automatic for this layout."), std::u16string::npos);
  dm.bScaleAuto = 1;
  EXPECT_EQ(Do(1025), CST_RESULT_DONE);
  // The settings API refuses the same without a box.
  dm.bScaleAuto = 0;
  CstApiChange entries[4] = {};
  CstApiChangeList changes{entries, 0, 4, 0};
  CstPage api{nullptr, &dm, &options, &work, 0, &changes};
  EXPECT_EQ(Cst_RunWithoutDialogs(&api, 1025, -1, 0), CST_RESULT_REFUSED);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);
}

TEST_F(Run, FixedSettingsAreForcedOnWholePageRunsAndAlwaysDisabled) {
  work.fixSetting.count = 1;
  strcpy(work.fixSetting.entries[0].key, "collate");  // letter case ignored
  strcpy(work.fixSetting.entries[0].value, "Collate_On");
  options.DisplayConstMsg = 0;
  EXPECT_EQ(Do(1026), CST_RESULT_DONE);  // a run for one control only disables
  EXPECT_EQ(dm.bCollate, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1014)));
  EXPECT_EQ(Do(0), CST_RESULT_DONE);
  EXPECT_EQ(dm.bCollate, 1);
  EXPECT_EQ(IsDlgButtonChecked(page, 1014), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1014)));
  // A stored count past the record's seven entries reads as seven.
  work.fixSetting.count = 1000;
  EXPECT_EQ(Do(0), CST_RESULT_DONE);
}

TEST_F(Run, CorrectedPerPageEntryIsConfirmedOrDeclined) {
  // The Per Page Setting dialog: its list view and a working list of two
  // entries, the first being edited and corrected by the rules.
  HWND dialog = CreateWindowExW(0, u"#32770", u"Per Page Setting", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, app,
                                reinterpret_cast<HMENU>(137), nullptr, nullptr);
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&pc));
  CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, dialog, reinterpret_cast<HMENU>(1539),
                  nullptr, nullptr);
  std::vector<uint8_t> entries(2 * kPerPageEntryBytes, 0);
  entries[574] = 1;  // the constraints want to change entry 1
  PerPageEditState& edit = ctx->perPageEdit;
  edit.lists[0] = {entries.data(), 2};
  edit.listIndex = 0;
  edit.entryNo = 1;
  edit.pending = 1;
  PerPageCstState& state = ctx->perPageCstStates[0][0];
  state.values = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64 * sizeof(int32_t));
  static_cast<int32_t*>(GlobalLock(state.values))[0] = 40;
  GlobalUnlock(state.values);
  state.count = 1;
  auto run = [&] { return Cst_DoConstraints(0, dialog, nullptr, 1539, -1, nullptr); };

  vx::ui::AnswerMessageBox(IDNO);
  EXPECT_EQ(run(), CST_RESULT_PERPAGE_DECLINED);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const std::u16string text = vx::ui::MessageBoxes()[0].text;
  EXPECT_NE(text.find(u"The settings of this page range will be changed:"), std::u16string::npos);
  EXPECT_NE(text.find(u"Blank inserted sheets are not stapled."), std::u16string::npos);
  EXPECT_EQ(entries[576], 1);  // declined
  EXPECT_EQ(edit.declined, 1);

  vx::ui::AnswerMessageBox(IDYES);
  EXPECT_EQ(run(), CST_RESULT_PERPAGE_CONFIRMED);
  // No entry being edited, or one past the list: nothing to confirm.
  for (int no : {0, 3}) {
    edit.entryNo = no;
    EXPECT_EQ(run(), CST_RESULT_DONE) << no;
  }
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 2u);
  GlobalFree(state.values);
  state = {};
  edit = {};
}

TEST_F(Run, OtherModesAndIncompleteSheetsChangeNothing) {
  dm.bStaple = 1;
  EXPECT_EQ(Do(0, 1), CST_RESULT_NONE);
  EXPECT_EQ(Do(0, 2), CST_RESULT_NONE);
  EXPECT_EQ(dm.bCollate, 0);
  // A sheet without device options or work area.
  pc.sheet.options = nullptr;
  EXPECT_EQ(Do(0), CST_RESULT_NONE);
  pc.sheet.options = &options;
  pc.sheet.work = nullptr;
  EXPECT_EQ(Do(0), CST_RESULT_NONE);
  EXPECT_EQ(dm.bCollate, 0);
  // A window without page context.
  SetWindowLongPtrW(page, DWLP_USER, 0);
  EXPECT_EQ(Do(0), CST_RESULT_NONE);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
}

TEST_F(Run, SettingsApiRunRefusesWithoutBoxesAndRecordsItsChanges) {
  CstApiChange entries[8] = {};
  CstApiChangeList changes{entries, 0, 8, 0};
  CstPage api{nullptr, &dm, &options, &work, 0, &changes};
  dm.bStaple = 1;
  EXPECT_EQ(Cst_RunWithoutDialogs(&api, 0, -1, 0), CST_RESULT_DONE);
  // Stapled sets are collated and go to the finisher tray (Tray3).
  ASSERT_EQ(changes.count, 2u);
  EXPECT_EQ(csttest::Narrow(entries[0].keyword), "Collate");
  EXPECT_EQ(entries[0].oldValue, 0);
  EXPECT_EQ(entries[0].newValue, 1);
  EXPECT_EQ(csttest::Narrow(entries[1].keyword), "OutputTray");
  EXPECT_EQ(entries[1].newValue, dm.nOutBin);
  const size_t made = changes.count;
  EXPECT_EQ(dm.bCollate, 1);
  // A run that writes what is there already records nothing.
  EXPECT_EQ(Cst_RunWithoutDialogs(&api, 1026, -1, 0), CST_RESULT_DONE);
  EXPECT_EQ(changes.count, made);

  // Refusal: the forbidden option marked by a whole-page run, then chosen.
  dm.bStaple = 0;
  dm.PTInfoAuto.nPaperType2 = 260;
  ASSERT_EQ(Cst_RunWithoutDialogs(&api, 0, -1, 0), CST_RESULT_DONE);
  dm.bStaple = 1;
  EXPECT_EQ(Cst_RunWithoutDialogs(&api, 1026, -1, 0), CST_RESULT_REFUSED);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  // An announced change is taken without asking.
  dm.PTInfoAuto.nPaperType2 = 257;
  dm.bCollate = 0;
  options.DisplayConstMsg = 1;
  ASSERT_EQ(Cst_RunWithoutDialogs(&api, 0, -1, 0), CST_RESULT_DONE);
  EXPECT_EQ(dm.bCollate, 1);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
}

}  // namespace
