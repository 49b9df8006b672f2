// Constraint runs end to end on a test page of the window manager with the
// sample series' rules and texts: refusals, confirmations, silent changes,
// the run modes and the run of the settings API.
#include "constraint/run/cst_apply.h"
#include "constraint/engine/cst_binding.h"
#include "constraint/rules/cst_perpage.h"
#include "constraint/run/cst_run.h"
#include "constraint_data/constraint_data.h"
#include "records/by_feature/paper_list.h"
#include "cst_fixture.h"
#include "sheet/host_layouts.h"
#include "rules.h"
#include "text_blocks/text_block.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "transfer/document/settings_image.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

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

    app = CreateWindowExW(0, u"#32770", u"Sheet", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                          nullptr);
    // The finishing page (dialog 202) with the staple and collate boxes and
    // the media combo.
    page = CreateWindowExW(0, u"#32770", u"Finishing", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, app,
                           reinterpret_cast<HMENU>(202), nullptr, nullptr);
    sheet_.Attach(page);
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

  csttest::TestSheet sheet_;
  OEMDEV& dm = sheet_.dm();
  DevOption& options = sheet_.options();
  PageWorkArea& work = sheet_.work();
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

// The colour mode binds by the sheet the page belongs to from a run's first
// binding on: the UI core's sheet edits the combo's item even on a model that
// shows radio buttons, and so does the settings API, whose page object
// stands for such a sheet; a hosting sheet edits the radio item.
TEST_F(Run, ColourModeBindsByTheSheetFromTheFirstRun) {
  ctx->devCap->nCapSelectColorUI = 2;  // radio buttons
  Build();
  ASSERT_EQ(Cst_ResolveRecords(ctx->constraintData.records, ctx->constraintData.header.recordCount,
                               ctx->constraintItemTable, ctx->devCap),
            1);
  ASSERT_GE(Find("SelectColor_RB", "FullColor"), 0);
  ctx->cstRun.uiCoreSheet = 0;  // as a fresh context starts
  ASSERT_EQ(Do(0), CST_RESULT_DONE);
  EXPECT_EQ(Item("SelectColor").pValue, &dm.nColorMode);
  EXPECT_EQ(Item("SelectColor_RB", "FullColor").pValue, nullptr);

  CstApiChange entries[8] = {};
  CstApiChangeList changes{entries, 0, 8, 0, 0};
  CstPage api{nullptr, &dm, &options, &work, 0, &changes, &sheet_.context};
  ctx->cstRun.uiCoreSheet = 0;
  ASSERT_EQ(Cst_RunWithoutDialogs(&api, 0, -1, 0), CST_RESULT_DONE);
  EXPECT_EQ(Item("SelectColor").pValue, &dm.nColorMode);
  EXPECT_EQ(Item("SelectColor_RB", "FullColor").pValue, nullptr);

  // A hosting sheet's page object.
  OptionHostContext host{};
  host.byMarker = 1;
  host.byKind = kHostKindDocument;
  PROPSHEETPAGEW hosted{};
  hosted.lParam = reinterpret_cast<LPARAM>(&host);
  api.context = &hosted;
  ASSERT_EQ(Cst_RunWithoutDialogs(&api, 0, -1, 0), CST_RESULT_DONE);
  EXPECT_EQ(Item("SelectColor_RB", "FullColor").pValue, &dm.nColorMode);
  EXPECT_EQ(Item("SelectColor").pValue, nullptr);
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

// The model's rules swapped for the test's own for as long as it lives.
class OwnRules {
 public:
  OwnRules(ModelContext* ctx, const std::vector<csttest::Rule>& rules) : ctx_(ctx), rules_(rules) {
    saved_ = ctx->constraintData.records, savedCount_ = ctx->constraintData.header.recordCount;
    ctx->constraintData.records = rules_.data();
    ctx->constraintData.header.recordCount = rules_.size();
    ok = Cst_ResolveRecords(rules_.data(), rules_.size(), ctx->constraintItemTable, ctx->devCap) == 1;
  }
  ~OwnRules() {
    ctx_->constraintData.records = saved_;
    ctx_->constraintData.header.recordCount = savedCount_;
    Cst_ResolveRecords(saved_, savedCount_, ctx_->constraintItemTable, ctx_->devCap);
  }
  bool ok = false;

 private:
  ModelContext* ctx_;
  csttest::RuleSet rules_;
  ConstraintRecord* saved_ = nullptr;
  LONG savedCount_ = 0;
};

// Two prohibition rules refuse stapling; the refusal names both.  A
// condition on a setting the model lacks counts as false and the rule still
// holds through its other branch; a condition on the custom length compares
// the length the user typed with the job's custom paper.
TEST_F(Run, RefusalReadsEveryRuleThatHolds) {
  const std::u16string transparencies = u"Transparencies and envelopes cannot be stapled.";
  const csttest::Rule byMedia{1023, u"Staple", u"", u"Staple", u"StapleON", {{u"MediaType", u"OHP"}},
                              {0, 1017}, {{1030, 31}}};
  auto refusalText = [&](const csttest::Rule& second) {
    OwnRules own(ctx, {byMedia, second});
    EXPECT_TRUE(own.ok);
    vx::ui::ResetScript();
    EXPECT_EQ(Do(0), CST_RESULT_DONE);  // marks StapleON as forbidden
    EXPECT_EQ(TickStaple(), CST_RESULT_REFUSED);
    dm.bStaple = 0;
    return vx::ui::MessageBoxes().empty() ? std::u16string() : vx::ui::MessageBoxes()[0].text;
  };
  dm.PTInfoAuto.nPaperType2 = 260;  // transparency
  const std::u16string unknown =
      refusalText({1023, u"Staple", u"", u"Staple", u"StapleON",
                   {{u"NoSuchSetting", u"On"}, {u"MediaType", u"OHP"}}, {0, 1, 1004, 1017}, {{1030, 30}}});
  EXPECT_NE(unknown.find(transparencies), std::u16string::npos) << std::string(unknown.begin(), unknown.end());

  // A custom slot 210 x 900 mm is the job's paper; the user's own length is 297 mm.
  PaperListEntry slots[2]{};
  slots[0].head.size = sizeof(PaperListEntry);
  strcpy(slots[0].head.keyword, "Banner");
  slots[0].head.value = 512;
  slots[0].width = 2100;
  slots[0].height = 9000;
  work.customPapers = slots;
  work.customListsBuilt = 1;
  ConstraintItem& paper = Item("PaperSize");
  OptionRecord* savedList = paper.pOptions;
  paper.pOptions = &slots[0].head;
  dm.nPaperSize = 512;
  dm.sizInUserDefPaperMM = {2100, 2970};
  const std::u16string length = refusalText(
      {1023, u"Staple", u"", u"Staple", u"StapleON", {{u"UserPaper_Length", u"9000", 1010}}, {0, 1017}, {{1030, 30}}});
  EXPECT_NE(length.find(transparencies), std::u16string::npos) << std::string(length.begin(), length.end());
  paper.pOptions = savedList;
  work.customPapers = nullptr;
  work.customListsBuilt = 0;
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
  CstApiChangeList changes{entries, 0, 4, 0, 0};
  CstPage api{nullptr, &dm, &options, &work, 0, &changes, nullptr};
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
  sheet_.Attach(dialog);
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
  // A sheet without its working DEVMODE (no private section, no device
  // options), and a page context without a sheet.
  sheet_.state->pWorkDevMode = nullptr;
  EXPECT_EQ(Do(0), CST_RESULT_NONE);
  sheet_.state->pWorkDevMode = sheet_.mode.get();
  sheet_.context.lParam = 0;
  EXPECT_EQ(Do(0), CST_RESULT_NONE);
  sheet_.context.lParam = reinterpret_cast<LPARAM>(sheet_.state.get());
  EXPECT_EQ(dm.bCollate, 0);
  // A window without page context.
  SetWindowLongPtrW(page, DWLP_USER, 0);
  EXPECT_EQ(Do(0), CST_RESULT_NONE);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
}

TEST_F(Run, OnAHostingSheetTheRunHandsTheLayoutToItsItems) {
  // A document sheet of an option-item host with its orientation item.
  auto host = std::make_unique<OptionHostContext>();
  host->byMarker = 1;
  host->byKind = kHostKindDocument;
  OEMDEV hostDm = dm;
  OEMUIPSPARAM ps{};
  ps.pOEMDM = &hostDm;
  host->pPsParam = &ps;
  host->devOption = options;
  OPTPARAM names[2] = {};
  names[0].pData = reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(64753));
  names[1].pData = reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(64754));
  OPTTYPE type{};
  type.Count = 2;
  type.pOptParam = names;
  OPTITEM orientation{};
  orientation.DMPubID = 1;
  orientation.pOptType = &type;
  OEMCUIPPARAM cui{};
  cui.pDrvOptItems = &orientation;
  cui.cDrvOptItems = 1;
  host->pCuiParam = &cui;
  PROPSHEETPAGEW context{};
  context.lParam = reinterpret_cast<LPARAM>(host.get());
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
  hostDm.nOrientation = 2;
  EXPECT_EQ(Do(0), CST_RESULT_DONE);
  EXPECT_EQ(hostDm.nOrientation, 2);
  EXPECT_EQ(orientation.Sel, 1);
  sheet_.Attach(page);
}

TEST_F(Run, SettingsApiRunRefusesWithoutBoxesAndRecordsItsChanges) {
  CstApiChange entries[8] = {};
  CstApiChangeList changes{entries, 0, 8, 0, 0};
  CstPage api{nullptr, &dm, &options, &work, 0, &changes, nullptr};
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

TEST_F(Run, SettingsApiChangeListGrowsOrReportsWhatItDropped) {
  // Stapling writes two dependent values into a list with room for one.
  for (const int growable : {1, 0}) {
    auto* first = static_cast<CstApiChange*>(malloc(sizeof(CstApiChange)));
    CstApiChangeList changes{first, 0, 1, 0, growable};
    CstPage api{nullptr, &dm, &options, &work, 0, &changes, nullptr};
    dm.bStaple = 1;
    dm.bCollate = 0;
    dm.nOutBin = ctx->defaultOEMDEV.nOutBin;
    ASSERT_EQ(Cst_RunWithoutDialogs(&api, 0, -1, 0), CST_RESULT_DONE) << growable;
    EXPECT_EQ(changes.count, growable ? 2u : 1u);
    EXPECT_EQ(changes.overflow, growable ? 0 : 1);
    EXPECT_EQ(csttest::Narrow(changes.entries[0].keyword), "Collate");
    EXPECT_EQ(changes.entries[0].item, Cst_FindItemByControlId(ctx->constraintItemTable, 1014));
    free(changes.entries);
  }
}

// The per-page lists of the sheet checked against the sample's per-page
// rules ("blank inserted sheets are not stapled", notice 40) and the
// binding edge.
class PerPageLists : public Run {
 protected:
  void SetUp() override {
    Run::SetUp();
    cap = ctx->devCap;
    rows = cap->nCapPPS_LVEditLines;
    Ctx_AllocPerPageCstStates(ctx->perPageCstStates, rows, ctx->constraintData.header.recordCount);
    ctx->cstRun.records = ctx->constraintData.records;
    ctx->cstRun.recordCount = ctx->constraintData.header.recordCount;
    staple = ctx->cachedItemPositions[CstItem_PerPageListStaple];
    ASSERT_GE(staple, 0);
  }
  void TearDown() override {
    Ctx_FreePerPageCstStates(ctx->perPageCstStates, rows);
    ctx->cstRun.records = nullptr;
    ctx->cstRun.recordCount = 0;
    ctx->perPageEdit = {};
    Run::TearDown();
  }
  // A list of entries {print type, staple code}.
  std::vector<uint8_t> Entries(const std::vector<std::pair<int32_t, int16_t>>& rows) {
    std::vector<uint8_t> bytes(rows.size() * kPerPageEntryBytes, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      std::memcpy(&bytes[i * kPerPageEntryBytes + 66], &rows[i].first, 4);
      std::memcpy(&bytes[i * kPerPageEntryBytes + 74], &rows[i].second, 2);
    }
    return bytes;
  }
  static uint16_t Word(const std::vector<uint8_t>& e, size_t entry, size_t offset) {
    uint16_t v;
    std::memcpy(&v, &e[entry * kPerPageEntryBytes + offset], 2);
    return v;
  }
  // The corrected copy's staple code and the notices of entry l of list k.
  int16_t CopyStaple(int k, int l) {
    const PerPageCstState& s = ctx->perPageCstStates[k][l];
    auto* copy = static_cast<const uint8_t*>(GlobalLock(s.rowCopy));
    int16_t v;
    std::memcpy(&v, copy + 74, 2);
    GlobalUnlock(s.rowCopy);
    return v;
  }
  std::vector<int32_t> Notices(int k, int l) {
    const PerPageCstState& s = ctx->perPageCstStates[k][l];
    auto* values = static_cast<const int32_t*>(GlobalLock(s.values));
    std::vector<int32_t> out(values, values + s.count);
    GlobalUnlock(s.values);
    return out;
  }
  uint32_t ListMark(int k) {
    auto* e = Ctx_OptionList(ctx, BL_PerPageListNames);
    return reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(e) + size_t(k) * e->size)->mark;
  }
  CmnDevCap* cap = nullptr;
  int rows = 0;
  int32_t staple = -1;
};

TEST_F(PerPageLists, DocumentListsGetCorrectedCopiesNoticesAndMarks) {
  ASSERT_GE(rows, 3);
  cap->bCapPPS_Staple = 0;
  // List 2: a stapled blank sheet, a stapled printed range, an unstapled
  // blank sheet.
  std::vector<uint8_t> entries = Entries({{0, 257}, {1, 257}, {0, 0}});
  entries[1 * kPerPageEntryBytes + 574] = 1;  // flags of an earlier check are cleared
  PerPageList list{};
  list.count = 3;
  list.entries = entries.data();
  work.apPerPageList[1] = &list;
  CstPage sheet = sheet_.Page();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(PerPage_ValidateLists(&sheet, 0, 1), 0);
    EXPECT_EQ(ListMark(1), 1u);
    EXPECT_EQ(ListMark(0), 0u);
    EXPECT_EQ(Word(entries, 0, 574), 1);
    EXPECT_EQ(Word(entries, 1, 574), 0);
    EXPECT_EQ(Word(entries, 2, 574), 0);
    EXPECT_EQ(ctx->perPageCstStates[1][0].marked, 1);
    EXPECT_EQ(ctx->perPageCstStates[1][1].marked, 0);
    EXPECT_EQ(CopyStaple(1, 0), 0);    // the copy is corrected ...
    EXPECT_EQ(Word(entries, 0, 74), 257);  // ... the list is not
    EXPECT_EQ(CopyStaple(1, 1), 257);
    EXPECT_EQ(Notices(1, 0), std::vector<int32_t>{40});  // once, however often checked
    EXPECT_TRUE(Notices(1, 1).empty());
  }
  // The conflict is gone: so are the mark and the flag.
  entries[66] = 1;
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 0, 1), 0);
  EXPECT_EQ(ListMark(1), 0u);
  EXPECT_EQ(Word(entries, 0, 574), 0);
  work.apPerPageList[1] = nullptr;
}

TEST_F(PerPageLists, TheSettingsApiChecksTheListsWithoutANotice) {
  cap->bCapPPS_Staple = 1;
  dm.CoverMFP.bUsePerPageSet = 1;
  dm.nBinding = 15;  // left: the right-top staple of the list is warned about
  std::vector<uint8_t> entries = Entries({{1, 262}});
  PerPageList list{};
  list.count = 1;
  list.entries = entries.data();
  work.apPerPageList[0] = &list;
  CstApiChangeList changes{nullptr, 0, 0, 0, 1};
  CstPage api{nullptr, &dm, &options, &work, 0, &changes, nullptr};
  // A run for the per-page switch checks the lists and records their notices.
  EXPECT_EQ(Cst_RunWithoutDialogs(&api, 1159, -1, 0), CST_RESULT_DONE);
  EXPECT_EQ(Notices(0, 0), std::vector<int32_t>{148});
  EXPECT_EQ(Word(entries, 0, 74), 262);  // the list itself is the caller's
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  free(changes.entries);
  work.apPerPageList[0] = nullptr;
}

TEST_F(PerPageLists, StaplePositionsTheBindingEdgeForbidsBecomeConflicting) {
  cap->bCapPPS_Staple = 1;
  dm.CoverMFP.bUsePerPageSet = 1;
  dm.nBinding = 15;  // left: "OneStapleRightTop" (value 4, code 262) is warned about
  std::vector<uint8_t> entries = Entries({{1, 262}, {1, 259}, {1, 262}});
  PerPageList list{};
  list.count = 3;
  list.entries = entries.data();
  work.apPerPageList[0] = &list;
  CstPage sheet = sheet_.Page();
  // Reported for a change of the per-page switch or of a binding control.
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 1159, 1), 1);
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 1159, 0), 0);
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 1026, 1), 0);
  EXPECT_EQ(CopyStaple(0, 0), 255);
  EXPECT_EQ(Notices(0, 0), std::vector<int32_t>{148});
  EXPECT_EQ(CopyStaple(0, 1), 259);  // 259 maps to no staple position
  EXPECT_EQ(Word(entries, 1, 574), 0);
  EXPECT_EQ(CopyStaple(0, 2), 255);
  // Once a per-page rule corrected a staple, the binding check is skipped for
  // the rest of the call.
  const int32_t blank = 0;
  std::memcpy(&entries[66], &blank, 4);
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 1159, 1), 0);
  EXPECT_EQ(CopyStaple(0, 0), 0);
  EXPECT_EQ(CopyStaple(0, 2), 262);
  EXPECT_EQ(Word(entries, 2, 574), 0);
  work.apPerPageList[0] = nullptr;
}

TEST_F(PerPageLists, ListsLongerThanTheCheckStateAreCheckedWithoutIt) {
  cap->bCapPPS_Staple = 0;
  // 300 entries; the stapled blank sheets lie past the state of 256 entries
  // and past the rows that have copies.
  ASSERT_LT(rows, 299);
  std::vector<std::pair<int32_t, int16_t>> rowsOfList(300, {1, 0});
  rowsOfList[299] = {0, 257};
  rowsOfList[rows] = {0, 257};
  std::vector<uint8_t> entries = Entries(rowsOfList);
  PerPageList list{};
  list.count = 300;
  list.entries = entries.data();
  work.apPerPageList[9] = &list;
  CstPage sheet = sheet_.Page();
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 0, 1), 0);
  EXPECT_EQ(ListMark(9), 1u);
  EXPECT_EQ(Word(entries, 299, 574), 1);
  EXPECT_EQ(Word(entries, static_cast<size_t>(rows), 574), 1);
  if (rows < 256) {
    EXPECT_EQ(ctx->perPageCstStates[9][rows].marked, 1);  // state without copy or notices
    EXPECT_EQ(ctx->perPageCstStates[9][rows].count, 0);
  }
  work.apPerPageList[9] = nullptr;
}

TEST_F(PerPageLists, DialogFlagsOnlyTheEditedEntry) {
  cap->bCapPPS_Staple = 0;
  HWND dialog = CreateWindowExW(0, u"#32770", u"Per Page Setting", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, app,
                                reinterpret_cast<HMENU>(137), nullptr, nullptr);
  CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, dialog, reinterpret_cast<HMENU>(1539),
                  nullptr, nullptr);
  std::vector<uint8_t> entries = Entries({{0, 257}, {1, 0}, {0, 257}});
  PerPageEditState& edit = ctx->perPageEdit;
  edit.lists[4] = {entries.data(), 3};
  edit.listIndex = 4;
  edit.entryNo = 1;
  std::memcpy(edit.entry, entries.data(), kPerPageEntryBytes);
  edit.declined = 1;
  CstPage sheet = sheet_.Page();
  sheet.window = dialog;
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 1539, 1), 0);
  EXPECT_EQ(ListMark(4), 1u);
  EXPECT_EQ(Word(entries, 0, 574), 1);
  EXPECT_EQ(edit.pending, 1);
  EXPECT_EQ(edit.declined, 0);
  EXPECT_EQ(CopyStaple(4, 0), 0);
  EXPECT_EQ(Word(entries, 2, 574), 0);  // not the edited entry: only the list is marked
  EXPECT_EQ(CopyStaple(4, 2), 257);
  // The edited entry already differs from the list in that field: flagged,
  // but not waiting for confirmation.
  const int16_t other = 258;
  std::memcpy(edit.entry + 74, &other, 2);
  EXPECT_EQ(PerPage_ValidateLists(&sheet, 1539, 1), 0);
  EXPECT_EQ(Word(entries, 0, 574), 1);
  EXPECT_EQ(edit.pending, 0);
  EXPECT_EQ(CopyStaple(4, 0), 257);
}

TEST_F(PerPageLists, RunAnnouncesListsAdjustedByTheSwitch) {
  HGLOBAL messages = nullptr;
  TextBlock_Alloc(&messages);
  ctx->messageStrBlock = messages;
  auto* b = static_cast<LPWSTR>(GlobalLock(messages));
  static const char16_t kCaption[] = u"Information";
  static const char16_t kNotice[] = u"Per-page settings were adjusted.\\nCheck the lists.";
  std::memcpy(Ctx_TextEntrySlot(b, 8), kCaption, sizeof kCaption);
  std::memcpy(Ctx_TextEntrySlot(b, 400), kNotice, sizeof kNotice);
  GlobalUnlock(messages);
  cap->bCapPPS_Staple = 1;
  dm.CoverMFP.bUsePerPageSet = 1;
  dm.CoverMFP.nPerPageList = 1;
  dm.nBinding = 15;
  std::vector<uint8_t> entries = Entries({{1, 262}});
  PerPageList list{};
  list.count = 1;
  list.entries = entries.data();
  work.apPerPageList[0] = &list;
  Child(u"Button", BS_AUTOCHECKBOX, 1159);
  options.DisplayConstMsg = 0;
  EXPECT_EQ(Do(1159), CST_RESULT_DONE);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const auto& box = vx::ui::MessageBoxes()[0];
  EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(box.caption, u"Information");
  EXPECT_EQ(box.text, u"Per-page settings were adjusted. \nCheck the lists.");
  EXPECT_EQ(Word(entries, 0, 574), 1);
  // A whole-page run checks the lists without announcing.
  EXPECT_EQ(Do(0), CST_RESULT_DONE);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 1u);
  work.apPerPageList[0] = nullptr;
  ctx->messageStrBlock = nullptr;
  TextBlock_Free(&messages);
}

TEST_F(PerPageLists, ChangedEntryOfTheDialogIsCorrectedByTheRules) {
  cap->bCapPPS_Staple = 0;
  HWND dialog = CreateWindowExW(0, u"#32770", u"Per Page Setting", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, app,
                                reinterpret_cast<HMENU>(137), nullptr, nullptr);
  sheet_.Attach(dialog);
  CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, dialog, reinterpret_cast<HMENU>(1539),
                  nullptr, nullptr);
  // The user makes the stapled range of list 1 a blank sheet.
  std::vector<uint8_t> entries = Entries({{1, 257}});
  PerPageEditState& edit = ctx->perPageEdit;
  edit.lists[0] = {entries.data(), 1};
  edit.listIndex = 0;
  edit.entryNo = 1;
  std::memcpy(edit.entry, entries.data(), kPerPageEntryBytes);
  const int32_t blank = 0;
  std::memcpy(edit.entry + 66, &blank, 4);
  ctx->cstPerPageColumn = 1;  // the print type column was edited
  options.DisplayConstMsg = 0;
  EXPECT_EQ(Cst_DoConstraints(0, dialog, nullptr, 1610, -1, nullptr), CST_RESULT_DONE);
  int16_t staple;
  std::memcpy(&staple, edit.entry + 74, 2);
  EXPECT_EQ(staple, 0);  // blank sheets are not stapled
  EXPECT_EQ(Word(entries, 0, 74), 0);  // and the list entry takes the edited one
  EXPECT_EQ(Word(entries, 0, 66), 0);
}

TEST_F(PerPageLists, PerPageDisableRulesHoldForAnEntryOfTheJobsList) {
  // Collate is disabled while a page range is a blank sheet (a rule of the
  // test's own).
  csttest::RuleSet rules({{1025, u"Collate", u"", u"Collate", u"Collate_On", {{u"PerPageListPrintType", u"PPS_Blank"}},
                           {0, 1017}, {{1028, 0}}}});
  ctx->cstRun.records = rules.data();
  ctx->cstRun.recordCount = rules.size();
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  const int32_t collate = Find("Collate");
  ASSERT_GE(collate, 0);
  std::vector<uint8_t> entries = Entries({{1, 0}, {0, 0}});
  PerPageList list{};
  list.count = 2;
  list.entries = entries.data();
  work.apPerPageList[3] = &list;
  dm.CoverMFP.nPerPageList = 4;
  CstPage sheet = sheet_.Page();
  sheet.window = page;
  Cst_UpdateDisabledAndHints(&sheet, 0, 0, nullptr);
  EXPECT_EQ(ctx->constraintItemTable[collate].bDisabled, 1);
  entries[kPerPageEntryBytes + 66] = 2;  // no blank sheet any more
  Cst_UpdateDisabledAndHints(&sheet, 0, 0, nullptr);
  EXPECT_EQ(ctx->constraintItemTable[collate].bDisabled, 0);
  dm.CoverMFP.nPerPageList = 11;  // no such list
  entries[kPerPageEntryBytes + 66] = 0;
  Cst_UpdateDisabledAndHints(&sheet, 0, 0, nullptr);
  EXPECT_EQ(ctx->constraintItemTable[collate].bDisabled, 0);
  // On the Per Page Setting dialog the entry being edited decides.
  HWND dialog = CreateWindowExW(0, u"#32770", u"Per Page Setting", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, app,
                                reinterpret_cast<HMENU>(137), nullptr, nullptr);
  CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, dialog, reinterpret_cast<HMENU>(1539),
                  nullptr, nullptr);
  CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 10, 10, dialog,
                  reinterpret_cast<HMENU>(1014), nullptr, nullptr);
  sheet.window = dialog;
  const int32_t blank = 0;
  std::memcpy(ctx->perPageEdit.entry + 66, &blank, 4);
  Cst_UpdateDisabledAndHints(&sheet, 0, 0, nullptr);
  EXPECT_EQ(ctx->constraintItemTable[collate].bDisabled, 1);
  work.apPerPageList[3] = nullptr;
  ctx->cstRun.records = ctx->constraintData.records;
  ctx->cstRun.recordCount = ctx->constraintData.header.recordCount;
  Cst_FreeResolvedRecords();
}

}  // namespace

// Each run records the printer facts afresh: a run of the settings API,
// which reaches no printer, keeps nothing of the sheet run before it, and
// both runs take a model without the colour choice as monochrome.
// The settings of one group share its information icon: it shows while the
// hint rule of one of them holds, whatever the rules of the others say and
// in whichever order the rules come.
TEST_F(Run, SharedIconShowsWhileAHintRuleOfItsGroupHolds) {
  const csttest::Rule hint{1022, u"Staple", u"", u"Staple", u"", {{u"Collate", u"Collate_Off"}}, {0, 1017}, {{1031, 0}}};
  const csttest::Rule disable{
      1022, u"Staple_op", u"", u"Staple_op", u"", {{u"Collate", u"Collate_On"}}, {0, 1017}, {{1028, 0}}};
  Child(u"ComboBox", CBS_DROPDOWNLIST, 1047);
  Child(u"Button", BS_OWNERDRAW, 2197);
  CstPage sheet = sheet_.Page();
  sheet.window = page;
  for (const bool hintFirst : {true, false}) {
    csttest::RuleSet rules(hintFirst ? std::vector<csttest::Rule>{hint, disable}
                                     : std::vector<csttest::Rule>{disable, hint});
    ctx->cstRun.records = rules.data();
    ctx->cstRun.recordCount = rules.size();
    ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
    HintRecord hints[2] = {};
    hints[0].controlId = 2197;
    for (const BYTE collate : {0, 1}) {
      dm.bCollate = collate;
      Cst_BindItems(page, 0, ctx->constraintItemTable, &dm, &options, &work,
                    static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
      Cst_UpdateDisabledAndHints(&sheet, 0, 0, hints);
      EXPECT_EQ(hints[0].shown, collate ? 0 : 1) << "hint first " << hintFirst << ", collate " << int(collate);
      EXPECT_EQ(ctx->constraintItemTable[Find("Staple_op")].bDisabled, collate) << hintFirst;
    }
  }
  ctx->cstRun.records = nullptr;
  ctx->cstRun.recordCount = 0;
}

// Each run records the facts of its own printer, the sheet's and the
// settings API's alike, whatever an earlier run left; a run without a
// printer records none of them.
TEST_F(Run, EveryRunRecordsItsOwnPrinterFacts) {
  vx::test::TempSysRoot root;
  vx::test::AddTestDriver(root.path() + "/drv", u"Test Driver");
  vx::test::AddTestDriver(root.path() + "/mono", u"Test Driver Mono");
  HANDLE raw = vx::test::AddTestPrinter(u"Q", u"Test Driver", PRINTER_ATTRIBUTE_RAW_ONLY);
  HANDLE grey = vx::test::AddTestPrinter(u"Grey", u"Test Driver Mono");
  HANDLE connection = nullptr;
  ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\S\\Q")));
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"\\\\S\\Q"), &connection, nullptr));
  CstApiChange entries[8] = {};
  CstApiChangeList changes{entries, 0, 8, 0, 0};
  CstPage api{nullptr, &dm, &options, &work, 1, &changes, &sheet_.context};
  struct Case {
    const char* what;
    HANDLE printer;
    bool ordinaryUser;
    int32_t rawOnly, connection, mono, canOpen;
  } cases[] = {{"RAW only", raw, false, 1, 0, 0, 1},
               {"monochrome driver", grey, false, 0, 0, 1, 1},
               {"connection", connection, false, 1, 1, 0, 1},
               {"ordinary user", raw, true, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ordinaryUser) {
      ASSERT_TRUE(vx::SetSysSetting("spooler.admins", "root"));
      ASSERT_TRUE(vx::SetSysSetting("user.name", "bob"));
    }
    sheet_.state->hPrinter = c.printer;
    for (const bool throughApi : {true, false}) {
      // What a run on another printer left behind.
      ctx->cstRun.canOpen = 1 - c.canOpen;
      ctx->cstRun.rawOnly = 1 - c.rawOnly;
      ctx->cstRun.connection = 1 - c.connection;
      ctx->cstRun.mono = 1 - c.mono;
      ASSERT_EQ(throughApi ? Cst_RunWithoutDialogs(&api, 0, -1, 0) : Cst_Run(0, page, nullptr, 0, -1, nullptr, 0),
                CST_RESULT_DONE);
      EXPECT_EQ(ctx->cstRun.rawOnly, c.rawOnly) << throughApi;
      EXPECT_EQ(ctx->cstRun.connection, c.connection) << throughApi;
      EXPECT_EQ(ctx->cstRun.mono, c.mono) << throughApi;
      EXPECT_EQ(ctx->cstRun.canOpen, c.canOpen) << throughApi;
      EXPECT_EQ(ctx->cstRun.uiCoreSheet, 1) << throughApi;
    }
  }
  sheet_.state->hPrinter = nullptr;

  // No printer: none of the printer's facts; the model alone may make the
  // run monochrome.
  CmnDevCap* cap = ctx->devCap;
  const int32_t colourChoice = cap->nCapSelectColorUI;
  api.context = nullptr;
  for (const int32_t selectColorUI : {0, 1}) {
    cap->nCapSelectColorUI = selectColorUI;
    ctx->cstRun.canOpen = ctx->cstRun.rawOnly = ctx->cstRun.connection = 1;
    ctx->cstRun.mono = selectColorUI;
    ASSERT_EQ(Cst_RunWithoutDialogs(&api, 0, -1, 0), CST_RESULT_DONE);
    EXPECT_EQ(ctx->cstRun.canOpen, 0);
    EXPECT_EQ(ctx->cstRun.rawOnly, 0);
    EXPECT_EQ(ctx->cstRun.connection, 0);
    EXPECT_EQ(ctx->cstRun.vistaOrLater, 1);
    EXPECT_EQ(ctx->cstRun.mono, selectColorUI == 0 ? 1 : 0) << selectColorUI;
  }
  cap->nCapSelectColorUI = colourChoice;
  for (HANDLE h : {raw, grey, connection}) ClosePrinter(h);
}
