// The built-in notice and automatic-change rules, the application of their
// change lists, forbidden-mark accumulation and control enabling.
#include "constraint/run/cst_apply.h"
#include "constraint/engine/cst_binding.h"
#include "constraint/rules/cst_changes.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/rules/cst_confirm.h"
#include "context/ptr_list.h"
#include "lookup_misses/lookup_misses.h"
#include "cst_fixture.h"
#include "rules.h"
#include "text_blocks/text_block.h"
#include "transfer/document/settings_image.h"
#include "vx/module.h"
#include "windows.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using csttest::CstTest;

// Runs the rules that announce or make changes against one sample model and checks their three
// results: the notice text, the list of change records and the answer. The item table is bound
// once, in SetUp, to the fixture's own settings and options. A test sets the values a rule looks
// at, calls the rule with the control the user is taken to have changed, then applies or inspects
// the list and frees it. Tests may overwrite the settings by assignment, since that keeps their
// address and so the bound pointers.
class Changes : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    // The text block is allocated before the sample is loaded, so it exists by the time the tests
    // read or overwrite its entries.
    Ctx_AllocChgMessageText(&ctx->chgMessageStrBlock);
    LoadSample(u"VX-C4030");
    Build();
    dm = ctx->defaultOEMDEV;
    options = ctx->defaultDevOption;
    Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, &options, &work,
                  static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
    // The page is a real dialog window, so the dialog button functions work on its children. It is
    // created visible because Windows counts a child as visible only while its parents are, and
    // one test depends on telling a hidden control from a shown one.
    page = CreateWindowExW(0, u"#32770", u"Layout", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    sheet = {page, &dm, &options, &work, 0, nullptr, nullptr};
  }
  void TearDown() override {
    DestroyWindow(page);
    // The list holds pointers to option records of the context, so it is emptied before the base
    // class takes the context down.
    PtrList_Clear(&ctx->markedOptions);
    CstTest::TearDown();
  }
  HWND Child(const char16_t* cls, DWORD style, int id) {
    // For a child window the menu argument carries the control id, hence the cast through INT_PTR.
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, page,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  std::u16string Entry(DWORD n) {
    auto* b = static_cast<LPCWSTR>(GlobalLock(ctx->chgMessageStrBlock));
    // The text is copied into a string while the block is locked; the pointer must not be used
    // after the unlock.
    std::u16string s = Ctx_TextEntry(b, n);
    GlobalUnlock(ctx->chgMessageStrBlock);
    return s;
  }
  OEMDEV dm{};
  DevOption options{};
  PageWorkArea work{};
  CstPage sheet{};
  HWND page = nullptr;
};

TEST_F(Changes, NoticeRulesAnnounceAndListTheirChanges) {
  ctx->devCap->bCapPoster = 1;
  ctx->devCap->nCapCopyProtect = 256;
  const std::u16string heading = Entry(1);
  struct Case {
    const char* what;
    uint16_t control;
    std::function<void(OEMDEV&)> setup;
    std::vector<DWORD> texts;  // notices expected in the text
    std::vector<uint32_t> records;
  } cases[] = {
      {"poster with manual zoom, zoom changed", 1227,
       [](OEMDEV& d) { d.bNup = 1, d.nNup = 7, d.bScaleAuto = 0; }, {73}, {1779}},
      {"poster with manual zoom, N-up changed", 1779,
       [](OEMDEV& d) { d.bNup = 1, d.nNup = 9, d.bScaleAuto = 0; }, {74}, {1025}},
      {"poster with automatic zoom", 1227, [](OEMDEV& d) { d.bNup = 1, d.nNup = 7, d.bScaleAuto = 1; }, {}, {}},
      {"2 up is no poster", 1227, [](OEMDEV& d) { d.bNup = 1, d.nNup = 2, d.bScaleAuto = 0; }, {}, {}},
      {"copy-protect colour on a colour change", 1060,
       [](OEMDEV& d) { d.nColorMode = 1, d.nCPE_CP_Color = 0; }, {1, 173}, {2157}},
      {"copy-protect colour already black", 1060, [](OEMDEV& d) { d.nColorMode = 1, d.nCPE_CP_Color = 1; }, {}, {}},
      {"another control", 1026, [](OEMDEV& d) { d.bNup = 1, d.nNup = 7, d.bScaleAuto = 0; }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The show flag affects the answer alone. With 0 the rule still writes its text and lists its
    // records, but answers 0, so a caller without boxes gets the same changes.
    for (int show : {1, 0}) {
      OEMDEV saved = dm;
      c.setup(dm);
      WCHAR text[kCstBoxTextUnits] = {};
      ChangeRecord* list = nullptr;
      // Preset to a value the rules do not give, so that a flag left unwritten fails the check
      // below.
      int has = -1;
      const int answer = Cst_NoticeRules(&sheet, c.control, &list, text, kCstBoxTextUnits, show, &has);
      const std::u16string t = text;
      EXPECT_EQ(answer, show && !c.texts.empty() ? 1 : 0);
      for (DWORD n : c.texts) EXPECT_NE(t.find(Entry(n)), std::u16string::npos) << n;
      if (c.texts.empty()) {
        EXPECT_TRUE(t.empty());
      }
      // The lead is the heading without its last two characters.
      if (!c.texts.empty() && c.texts[0] != 1) {
        // Searching backwards from position 0 can match at the start only, so this is a test for a
        // prefix. Cases that name entry 1 themselves have already looked for the whole heading.
        EXPECT_EQ(t.rfind(heading.substr(0, heading.size() - 2), 0), 0u);
      }
      std::vector<uint32_t> ids;
      // A record with control id 0 ends the list, and a rule that makes no change may leave the
      // list null.
      for (const ChangeRecord* r = list; r && r->nCtrlId; ++r) ids.push_back(r->nCtrlId);
      // Records are made for the items this model has only.
      std::vector<uint32_t> expected;
      // The order is kept, so the comparison below also checks the order of the records.
      for (uint32_t id : c.records)
        if (Cst_FindItemIndexByControlId(ctx->constraintItemTable, id) >= 0) expected.push_back(id);
      EXPECT_EQ(ids, expected);
      EXPECT_EQ(has, expected.empty() ? 0 : 1);
      Cst_FreeChangeList(&list);
      dm = saved;
    }
  }
}

TEST_F(Changes, AppliedListSkipsRecordsItCannotApplyAndGoesOn) {
  Child(u"Button", BS_AUTOCHECKBOX, 1779);
  CheckDlgButton(page, 1779, BST_CHECKED);
  dm.bNup = 1;
  const int32_t nup = Cst_FindItemIndexByControlId(ctx->constraintItemTable, 1779);
  ASSERT_GE(nup, 0);
  ConstraintItem& item = ctx->constraintItemTable[nup];
  ASSERT_NE(item.pValue, nullptr);
  // With this capability the colour record for 2157 is not applied. The notice test above uses
  // 256, where the same control gets a record.
  ctx->devCap->nCapCopyProtect = 2;
  int32_t colour = 0;
  // The three records that cannot be applied come before the good one. If the loop stopped at a
  // bad record instead of passing over it, the last record would not reach the N-up setting and
  // the checks below would fail.
  const ChangeRecord list[] = {
      {2157, &colour, kCstValueInt32, 1, nup},  // this model has no such colour: skipped
      {1779, item.pValue, item.nValueType, 0, -1},  // no item: skipped
      {9999, item.pValue, item.nValueType, 0, nup},  // a control no rule changes: skipped
      {1779, item.pValue, item.nValueType, 0, nup},
      {0, nullptr, 0, 0, 0},
  };
  EXPECT_EQ(Cst_ApplyChangeList(&sheet, 1060, list), 0);  // no combo record applied
  // The skipped record carried the value 1, so a 0 here shows that its field was not touched.
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(dm.bNup, 0);
  // Applying a record changes both sides: the setting in dm and the check box on the page.
  EXPECT_EQ(IsDlgButtonChecked(page, 1779), BST_UNCHECKED);
  EXPECT_EQ(Cst_ApplyChangeList(&sheet, 0, nullptr), 0);
}

TEST_F(Changes, MarksAccumulateOverTheRulesOfOneRun) {
  const int32_t target = Find("Staple");
  ASSERT_GE(target, 0);
  OptionRecord* list = ctx->constraintItemTable[target].pOptions;
  ASSERT_GE(Cst_OptionCount(list), 2);
  // Option records follow each other in memory and each states its own size. The next one is found
  // by adding that many bytes, not by stepping an OptionRecord pointer.
  auto* on = reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(list) + list->size);
  int32_t items[4], opts[4], results[4];
  auto fresh = [&] {
    // An item and option of -1 mean a free slot. Emptying the slots is what starts a new run;
    // without it the result of the earlier rule would still count.
    for (int i = 0; i < 4; ++i) items[i] = -1, opts[i] = -1, results[i] = 0;
  };
  CstMarkSlots slots{items, opts, results, 4};
  fresh();
  Cst_MarkOption(&sheet, &slots, target, 1, 1);
  // The slots remember that the first rule held for this pair, so 1 followed by 0 stays 1. Whether
  // a mark is set must not depend on which of several rules is judged last.
  Cst_MarkOption(&sheet, &slots, target, 1, 0);  // a second rule for the pair that does not hold
  EXPECT_EQ(on->mark, 1u);
  EXPECT_TRUE(PtrList_Contains(&ctx->markedOptions, on));
  fresh();  // the next run: no rule holds any more
  Cst_MarkOption(&sheet, &slots, target, 1, 0);
  // With fresh slots a single 0 is the whole result of the run, so the mark left by the run before
  // is taken away.
  EXPECT_EQ(on->mark, 0u);
  // An option index past the list marks nothing.
  Cst_MarkOption(&sheet, &slots, target, 500, 1);
}

TEST_F(Changes, ControlsFollowTheDisabledMarksOfTheirDialogsItems) {
  // The third element keeps an empty keyword and ends the table. The first two share control id
  // 1500 but belong to dialogs 137 and 140, with opposite disabled marks.
  ConstraintItem items[3] = {};
  for (ConstraintItem& i : items) i.szKeyword[0] = 0;
  items[0].szKeyword[0] = u'A', items[0].nCtrlId = 1500, items[0].anDlgId[0] = 137, items[0].bDisabled = 1;
  items[1].szKeyword[0] = u'B', items[1].nCtrlId = 1500, items[1].anDlgId[0] = 140, items[1].bDisabled = 0;
  HWND shared = Child(u"Button", BS_AUTOCHECKBOX, 1500);
  HWND free = Child(u"Button", BS_AUTOCHECKBOX, 1501);
  HWND hidden = Child(u"Button", BS_AUTOCHECKBOX, 1502);
  ShowWindow(hidden, SW_HIDE);
  struct Case {
    uint16_t dialog, control;
    int enable;
    HWND window;
    int answer;
    bool enabled;
  } cases[] = {
      {137, 1500, 1, shared, 0, false},  // its item in dialog 137 is disabled
      {140, 1500, 1, shared, 1, true},   // the same id, another dialog's item
      {137, 1501, 1, free, 1, true},     // no item: enabled
      {137, 1501, 0, free, 0, false},    // enable flag 0 disables whatever the mark
      {137, 1502, 1, hidden, 1, false},  // a hidden control stays disabled
  };
  // The order of the cases matters for the shared button: the first case leaves it disabled, so
  // the second proves that it is enabled again and not merely left alone.
  for (const Case& c : cases) {
    // The answer reports what the item and the flag allow, not the state of the window. For the
    // hidden control it is 1 although the window ends up disabled. That control was created
    // enabled, so the call itself disables it.
    EXPECT_EQ(Cst_EnableControlByItem(page, c.dialog, c.control, items, c.enable), c.answer) << c.control;
    EXPECT_EQ(IsWindowEnabled(c.window) != FALSE, c.enabled) << c.dialog << " " << c.control;
  }
  EXPECT_EQ(Cst_IsItemDisabled(0, 1500, items), 1);  // dialog 0: any dialog, first item
}

}  // namespace

namespace {

TEST_F(Changes, StaplePositionTheBindingEdgeForbidsIsWarnedAndMoved) {
  const CmnDevCap* cap = ctx->devCap;
  // The positions used below come from the model's staple list, so the test makes no sense without
  // one.
  ASSERT_NE(cap->pStaple, nullptr);
  ASSERT_EQ(cap->bCapBindingEdge, 0);
  // "OneStapleRightTop" (value 4) with the left binding edge moves to
  // "OneStapleLeftTop" (value 3).
  EXPECT_EQ(Staple_GetBindingWarning(cap, 4, 15), 111);
  EXPECT_EQ(Staple_GetBindingWarning(cap, 4, 16), 0);
  EXPECT_EQ(Staple_GetBindingWarning(cap, 4, 14), 0);  // only 15, 16 and 17 have groups
  EXPECT_EQ(Staple_GetBindingWarning(cap, 200, 15), 0);
  // The preset -1 lets the test see both outcomes: a change writes the new position, 3, and the
  // failed lookup for punching further down writes 0.
  int value = -1;
  EXPECT_EQ(Staple_GetBindingChange(cap, 4, 15, &value), 111);
  EXPECT_EQ(value, 3);
  // "ThreeHolesLeft" (7) with the top edge would become "ThreeHolesTop" (9),
  // which the model's list lacks: nothing moves.
  EXPECT_EQ(Punch_GetBindingChange(cap, 7, 17, &value), 0);
  EXPECT_EQ(value, 0);

  const int32_t staple = ctx->cachedItemPositions[CstItem_StapleOp];
  ASSERT_GE(staple, 0);
  // -1 means that no change is pending for the item, so the rule judges the value in the settings,
  // not one left by an earlier run.
  ctx->constraintItemTable[staple].nPendingValue = -1;
  dm.nBinding = 15;
  dm.nStapleMode = 4;
  // The passes differ in the staple switch alone. With it on, the rule answers 1 and moves the
  // position; with it off it answers 0, but the record for 1047 is made just the same.
  for (int stapled : {1, 0}) {
    dm.bStaple = static_cast<BYTE>(stapled);
    WCHAR text[kCstBoxTextUnits] = {};
    ChangeRecord* list = nullptr;
    int has = 0;
    // Without staples on no text is shown, but the position is still moved.
    EXPECT_EQ(Cst_NoticeRules(&sheet, 1046, &list, text, kCstBoxTextUnits, 1, &has), stapled);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].nCtrlId, 1047u);
    EXPECT_EQ(list[0].nValue, 3);
    EXPECT_EQ(has, 1);
    Cst_ApplyChangeList(&sheet, 1046, list);
    EXPECT_EQ(dm.nStapleMode, 3);
    // The applied list has moved the position to 3, which the left edge permits. It goes back to 4
    // so that the second pass starts from a forbidden position too.
    dm.nStapleMode = 4;
    Cst_FreeChangeList(&list);
  }
}

}  // namespace

namespace {

// A rule that holds changes the settings whether or not the model words it:
// a notice text the model lacks adds no line, and is a miss of its node.
TEST_F(Changes, ANoticeTheModelLacksAddsNoLineAndIsMissed) {
  auto* b = static_cast<LPWSTR>(GlobalLock(ctx->chgMessageStrBlock));
  // Ten characters and the terminator make 11 units, 22 bytes. The two trailing blanks are what
  // the rule cuts from the heading, which leaves "Changes:" in the box.
  std::memcpy(Ctx_TextEntrySlot(b, 1), u"Changes:  ", 22);
  std::memset(Ctx_TextEntrySlot(b, 167), 0, kTextBlockEntryUnits * sizeof(WCHAR));  // a model without it
  GlobalUnlock(ctx->chgMessageStrBlock);
  // Misses are recorded under the name of the block, so it has to be named before the rule runs
  // for the search below to find it.
  Lookup_NameTextBlock(ctx->chgMessageStrBlock, "ChgMessageStr");
  ctx->devCap->bCapChkBlankRatio = 1;
  ctx->cstRun.vistaOrLater = 1;
  // The blank-page check together with a watermark is the conflict that notice 167 announces when
  // control 1208 changes.
  dm.bChkBlankRatio = 1, dm.bWmk = 1;
  WCHAR text[kCstBoxTextUnits] = {};
  ChangeRecord* list = nullptr;
  int has = -1;
  // The answer is still 1: the rule holds, and the missing wording does not turn it into a quiet
  // one.
  EXPECT_EQ(Cst_NoticeRules(&sheet, 1208, &list, text, kCstBoxTextUnits, 1, &has), 1);
  EXPECT_EQ(std::u16string(text), u"Changes:");  // the heading alone
  bool missed = false;
  for (const LookupMiss& m : Lookup_Misses()) missed |= m.node == "ChgMessageStr" && m.key == "167";
  EXPECT_TRUE(missed);
  Cst_FreeChangeList(&list);
}

TEST_F(Changes, EmfSpoolingNoticesDependOnTheRunFacts) {
  auto* b = static_cast<LPWSTR>(GlobalLock(ctx->chgMessageStrBlock));
  std::memcpy(Ctx_TextEntrySlot(b, 166), u"Blank pages are printed.", 48);
  std::memcpy(Ctx_TextEntrySlot(b, 168), u"Password copy is off.", 42);
  GlobalUnlock(ctx->chgMessageStrBlock);
  CmnDevCap* cap = ctx->devCap;
  // These settings stay the same for all cases. What varies is the set of run facts and the
  // blank-page capability, so a difference in the text can come from those alone.
  cap->bCapEMFSpool = 1;
  cap->nCapCopyProtect = 2;
  options.EMFSpool = 1;
  dm.bCopyProtect = 1;
  dm.nCSE_CopyProtectOp = 2;
  struct Case {
    const char* what;
    int uiCore, vista, connection, blankRatio;
    std::vector<DWORD> texts;
  } cases[] = {
      {"password copy on a connection before Vista", 1, 0, 1, 0, {168}},
      {"not a connection", 1, 0, 0, 0, {}},
      {"Vista", 1, 1, 1, 0, {}},
      {"blank-page check with EMF spooling", 0, 0, 0, 1, {166}},
      {"both", 1, 0, 1, 1, {168, 166}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Notice 168 appears when the sheet is the UI core one, the system is older than Vista and the
    // printer is a connection. Changing the second or the third of these makes it disappear.
    ctx->cstRun.uiCoreSheet = c.uiCore, ctx->cstRun.vistaOrLater = c.vista, ctx->cstRun.connection = c.connection;
    cap->bCapChkBlankRatio = c.blankRatio;
    WCHAR text[kCstBoxTextUnits] = {};
    ChangeRecord* list = nullptr;
    int has = -1;
    EXPECT_EQ(Cst_NoticeRules(&sheet, 2266, &list, text, kCstBoxTextUnits, 1, &has), c.texts.empty() ? 0 : 1);
    std::u16string t(text);
    size_t at = 0;
    for (DWORD n : c.texts) {
      // The search goes on from the last match, so the last case passes only if 168 stands before
      // 166. After a failed search the start is npos and later searches fail as well.
      at = t.find(Entry(n), at);
      EXPECT_NE(at, std::u16string::npos) << n;
    }
    // An answer of 1 does not imply a change list: these rules inform the user and leave the
    // settings as they are.
    EXPECT_EQ(has, 0);  // texts only, no changes
    Cst_FreeChangeList(&list);
  }
}

}  // namespace

namespace {

using csttest::TestOptionTable;

// The notice and automatic-change rules of the print host, the system and
// the device: a model text of its own in every notice entry, so that the
// notices can be told apart.
class HostRules : public Changes {
 protected:
  void SetUp() override {
    Changes::SetUp();
    auto* b = static_cast<LPWSTR>(GlobalLock(ctx->chgMessageStrBlock));
    // Entry 162 becomes the text "N162", which Notices reads back as the number 162. The inner
    // loop runs up to and including the size, so the terminator is written too.
    for (DWORD n = 140; n < 210; ++n) {
      const std::string s = "N" + std::to_string(n);
      LPWSTR slot = Ctx_TextEntrySlot(b, n);
      for (size_t i = 0; i <= s.size(); ++i) slot[i] = static_cast<WCHAR>(s.c_str()[i]);
    }
    GlobalUnlock(ctx->chgMessageStrBlock);
    heading = Entry(1);
    savedTable = ctx->deviceOptionTable;
  }
  void TearDown() override {
    // A test may have put its own table here, and that table is a local which is gone by now. The
    // context gets its own table back before the base class uses it.
    ctx->deviceOptionTable = savedTable;
    // The host path outlives the fixture, so it is reset; otherwise a later test would still seem
    // to run inside the print host.
    vx::SetExecutableWindowsPath(u"");
    Changes::TearDown();
  }
  // The run's facts and the host program.
  void Facts(int uiCore, int vista, int connection, bool splwow) {
    // The rules read the system and the kind of sheet from these facts, not from the machine, so
    // the results do not depend on where the tests run.
    ctx->cstRun.uiCoreSheet = uiCore, ctx->cstRun.vistaOrLater = vista, ctx->cstRun.connection = connection;
    vx::SetExecutableWindowsPath(splwow ? u"C:\\Windows\\SPLWOW64.EXE" : u"C:\\Apps\\WRITER.EXE");
  }
  // The notice numbers in the text, in order (the heading as 1).
  std::vector<DWORD> Notices(const std::u16string& text) {
    std::vector<DWORD> found;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find(u"\r\n", at);
      if (end == std::u16string::npos) end = text.size();
      const std::u16string line = text.substr(at, end - at);
      // A line starting with N gives its number. Another line counts as the heading if it is a
      // prefix of it, since the rules drop the heading's last two characters. Anything else is
      // left out of the result.
      if (!line.empty() && line[0] == u'N')
        found.push_back(static_cast<DWORD>(std::stoi(std::string(line.begin() + 1, line.end()))));
      else if (!line.empty() && heading.rfind(line, 0) == 0)
        found.push_back(1);
      // Two characters are skipped for the line break. After the last line this goes past the end
      // and the loop stops.
      at = end + 2;
    }
    return found;
  }
  // The records expected, for the controls this model has bound items for.
  std::vector<uint32_t> Bound(const std::vector<uint32_t>& ids) {
    std::vector<uint32_t> out;
    for (uint32_t id : ids) {
      const int32_t i = Cst_FindItemIndexByControlId(ctx->constraintItemTable, id);
      // An item without a value field is left out as well, because a record needs a field to
      // change.
      if (i >= 0 && ctx->constraintItemTable[i].pValue) out.push_back(id);
    }
    return out;
  }
  std::u16string heading;
  void* savedTable = nullptr;
};

TEST_F(HostRules, NoticeRulesOfHostFormsSecurePrintingAndDeviceOverlays) {
  CmnDevCap* cap = ctx->devCap;
  // These capabilities are on for every case, so the cases select their rule through the settings,
  // the run facts and the control.
  cap->bCapEMFSpool = 1;
  cap->bCapChkBlankRatio = 1;
  TestOptionTable table({{"OpFixSecurePrint", {"DisOpFixSecurePrint", "EnaOpFixSecurePrint"}}});
  // The job's per-page list 2 has a page range on tab paper.
  std::vector<uint8_t> entries(2 * kPerPageEntryBytes, 0);
  // Byte 82 of the second entry is set and the first entry stays zero. The rule therefore has to
  // go through the list and not stop after its first entry.
  entries[kPerPageEntryBytes + 82] = 1;
  PerPageList tabList{};
  tabList.count = 2;
  tabList.entries = entries.data();
  // Lists are numbered from 1 in the settings, so list 2 of the job is slot 1 here.
  work.apPerPageList[1] = &tabList;
  struct Case {
    const char* what;
    uint16_t control;
    int uiCore, vista, connection;
    bool splwow;
    std::function<void(OEMDEV&, DevOption&, CmnDevCap&)> setup;
    std::vector<DWORD> notices;
    std::vector<uint32_t> records;
  } cases[] = {
      {"host form with a watermark, both overlay kinds", 1208, 1, 1, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) { c.nCapOverlay_DlgType = 2, d.nOverlay_Switch_op = 2, d.bWmk = 1; },
       {1, 162}, {}},
      {"host form, not printed from the host", 1208, 1, 1, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) { c.nCapOverlay_DlgType = 2, d.nOverlay_Switch_op = 1, d.bWmk = 1; },
       {}, {}},
      {"host form outside the print host", 1208, 1, 1, 1, false,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) { c.nCapOverlay_DlgType = 2, d.nOverlay_Switch_op = 2, d.bWmk = 1; },
       {}, {}},
      {"overlay with copy protection: the overlay goes off", 1164, 1, 1, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) {
         // The next case has exactly these settings and differs in the Vista fact alone, which is
         // enough to silence the notice and keep the overlay.
         c.nCapOverlay_DlgType = 0, c.nCapCopyProtect = 256, d.bOverlay = 1, d.bCopyProtect = 1;
       },
       {1, 160}, {1205}},
      {"overlay before Vista", 1164, 1, 0, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) {
         c.nCapOverlay_DlgType = 0, c.nCapCopyProtect = 256, d.bOverlay = 1, d.bCopyProtect = 1;
       },
       {}, {}},
      {"fixed secure printing switched with EMF spooling", 2583, 1, 0, 1, false,
       [](OEMDEV&, DevOption& o, CmnDevCap& c) { c.nCapFixSecurePrint = 1, o.EMFSpool = 1, o.FixSecurePrint = 1; },
       {1, 149}, {}},
      {"secure printing fixed by the device, any control", 1000, 1, 0, 1, false,
       [](OEMDEV&, DevOption& o, CmnDevCap& c) { c.nCapFixSecurePrint = 2, o.EMFSpool = 1, o.nOptionChoice[0] = 1; },
       {1, 149}, {}},
      {"secure printing not fixed by the device", 1000, 1, 0, 1, false,
       [](OEMDEV&, DevOption& o, CmnDevCap& c) { c.nCapFixSecurePrint = 2, o.EMFSpool = 1, o.nOptionChoice[0] = 0; },
       {}, {}},
      {"fixed secure printing only as the first notice", 2266, 1, 0, 1, false,
       [](OEMDEV& d, DevOption& o, CmnDevCap& c) {
         // The same secure printing options gave notice 149 for control 1000. Here the password
         // copy notice 168 comes first, so 149 is not added, while the blank-page notice 166 still
         // is.
         c.nCapFixSecurePrint = 2, o.EMFSpool = 1, o.nOptionChoice[0] = 1;
         c.nCapCopyProtect = 2, d.bCopyProtect = 1, d.nCSE_CopyProtectOp = 2;
       },
       {1, 168, 166}, {}},
      {"user-setting popup through the print host", 1000, 1, 0, 1, true,
       [](OEMDEV&, DevOption& o, CmnDevCap&) { o.EMFSpool = 1, o.PopupUserSettingDlg = 1; }, {1, 159}, {2585}},
      {"user-setting popup on Vista", 1000, 1, 1, 1, true,
       [](OEMDEV&, DevOption& o, CmnDevCap&) { o.EMFSpool = 1, o.PopupUserSettingDlg = 1; }, {}, {}},
      {"blank-page check with a watermark", 1208, 1, 1, 0, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) { d.bChkBlankRatio = 1, d.bWmk = 1; }, {1, 167}, {2597}},
      {"blank-page check with a tab-paper list", 1222, 0, 1, 0, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) {
         // List 2 leads to slot 1, the list prepared above, whose second entry is on tab paper.
         // That conflicts with the blank-page check just as a watermark does.
         d.bChkBlankRatio = 1, d.CoverMFP.bUsePerPageSet = 1, d.CoverMFP.nPerPageList = 2;
       },
       {1, 167}, {2597}},
      {"blank-page check with a list without tab paper", 1222, 0, 1, 0, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) {
         // List 1 leads to slot 0, which is empty in this test, so no tab paper is found and the
         // blank-page check may stay on.
         d.bChkBlankRatio = 1, d.CoverMFP.bUsePerPageSet = 1, d.CoverMFP.nPerPageList = 1;
       },
       {}, {}},
      {"blank-page check, list number out of range", 1092, 0, 1, 0, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) {
         // 11 lies outside the range of list numbers and must not be used as an index; the rule
         // behaves as if there were no list.
         d.bChkBlankRatio = 1, d.CoverMFP.bUsePerPageSet = 1, d.CoverMFP.nPerPageList = 11;
       },
       {}, {}},
      {"device overlays at the raster resolution", 1013, 1, 1, 1, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) {
         // Both sides have a colour and a placement that the raster resolution does not go with,
         // so four notices and four records come out, one for each value.
         d.nOverlay_Switch_op = 3;
         d.DevOvlInfo = {};
         d.DevOvlInfo.bDevOvlSurfacePrint = 1, d.DevOvlInfo.DevOvlSurface.nDevOvlColor = 1;
         d.DevOvlInfo.DevOvlSurface.nDevOvlPlacement = 2;
         d.DevOvlInfo.bDevOvlBackPrint = 1, d.DevOvlInfo.DevOvlBack.nDevOvlColor = 1;
         d.DevOvlInfo.DevOvlBack.nDevOvlPlacement = 2;
       },
       {1, 182, 183, 184, 185}, {3119, 3131, 3125, 3137}},
      {"back overlay printed on the front side", 1013, 1, 1, 1, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) {
         // The back overlay has the same colour and placement as in the case before. Printing it
         // on the front side switches off the checks of its own values, so nothing is announced.
         d.nOverlay_Switch_op = 3;
         d.DevOvlInfo = {};
         d.DevOvlInfo.bDevOvlBackPrint = 1, d.DevOvlInfo.bDevOvlSameSurface = 1;
         d.DevOvlInfo.DevOvlBack.nDevOvlColor = 1, d.DevOvlInfo.DevOvlBack.nDevOvlPlacement = 2;
       },
       {}, {}},
      {"back overlay behind the page", 1013, 1, 1, 1, false,
       [](OEMDEV& d, DevOption&, CmnDevCap&) {
         // With the colour left at 0 the placement alone is at fault, which ties notice 185 to
         // control 3137.
         d.nOverlay_Switch_op = 3;
         d.DevOvlInfo = {};
         d.DevOvlInfo.bDevOvlBackPrint = 1, d.DevOvlInfo.DevOvlBack.nDevOvlPlacement = 2;
       },
       {1, 185}, {3137}},
  };
  // The model's resolutions are replaced by these three, so that Resolution can turn the raster
  // name into a value below.
  UseResolutions({"600dpi", "1200dpi_8bit", "1200dpi_Raster"});
  // Whatever the sample's defaults switch on could trigger a rule by itself. Clearing it makes
  // sure that what a case reports comes from its own setup.
  options.EMFSpool = 0, options.FixSecurePrint = 0, options.PopupUserSettingDlg = 0, options.nOptionChoice[0] = 0;
  dm.bWmk = 0, dm.bOverlay = 0, dm.bCopyProtect = 0, dm.bChkBlankRatio = 0, dm.CoverMFP.bUsePerPageSet = 0;
  cap->nCapFixSecurePrint = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OEMDEV savedDm = dm;
    const DevOption savedOptions = options;
    // The capabilities are saved by value because cap points into the context. Without the copy,
    // the changes of one case would carry over into the next.
    const CmnDevCap savedCap = *cap;
    c.setup(dm, options, *cap);
    // The setups capture nothing and cannot ask the fixture for a value, so the resolution is set
    // here for the cases of control 1013.
    if (c.control == 1013) dm.byResolution = Resolution("1200dpi_Raster");
    // The test's table replaces the model's for the one call and is taken out again before the
    // results are checked. Its options are counted from 0, so nOptionChoice[0] is the secure
    // printing choice.
    ctx->deviceOptionTable = table.table();
    Facts(c.uiCore, c.vista, c.connection, c.splwow);
    WCHAR text[kCstBoxTextUnits] = {};
    ChangeRecord* list = nullptr;
    int has = -1;
    const int answer = Cst_NoticeRules(&sheet, c.control, &list, text, kCstBoxTextUnits, 1, &has);
    ctx->deviceOptionTable = savedTable;
    EXPECT_EQ(answer, c.notices.empty() ? 0 : 1);
    EXPECT_EQ(Notices(text), c.notices);
    std::vector<uint32_t> ids;
    for (const ChangeRecord* r = list; r && r->nCtrlId; ++r) ids.push_back(r->nCtrlId);
    // The records must match in number and order, after the controls this model has not bound are
    // removed from the expected list.
    EXPECT_EQ(ids, Bound(c.records));
    EXPECT_EQ(has, ids.empty() ? 0 : 1);
    Cst_FreeChangeList(&list);
    dm = savedDm, options = savedOptions, *cap = savedCap;
  }
  // The list is a local of this test while the work area belongs to the fixture and lives on, so
  // the pointer is taken out.
  work.apPerPageList[1] = nullptr;
}

TEST_F(HostRules, AutomaticChangesOfHostFormsSecurePrintingAndResolution) {
  CmnDevCap* cap = ctx->devCap;
  TestOptionTable table({{"OpFixSecurePrint", {"DisOpFixSecurePrint", "EnaOpFixSecurePrint"}},
                         {"OpAcceleratorUnit", {"DisOpAcceleratorUnit", "EnaOpAcceleratorUnit"}}});
  std::vector<uint8_t> entries(kPerPageEntryBytes, 0);
  // One entry with byte 82 set is enough here. The list goes into slot 0, so the setup that needs
  // it asks for list 1.
  entries[82] = 1;
  PerPageList tabList{};
  tabList.count = 1;
  tabList.entries = entries.data();
  work.apPerPageList[0] = &tabList;
  UseResolutions({"600dpi", "1200dpi_8bit", "1200dpi_Raster"});
  // Read after the resolutions are replaced, since the value belongs to the new list. It is the
  // value that the two resolution changes must carry.
  const int32_t rasterValue = Resolution("1200dpi_Raster");
  struct Case {
    const char* what;
    uint16_t control;
    int uiCore, vista, connection;
    bool splwow;
    std::function<void(OEMDEV&, DevOption&, CmnDevCap&)> setup;
    std::vector<uint32_t> records;
  } cases[] = {
      {"host form made through the print host before Vista", 3104, 1, 0, 1, true,
       [](OEMDEV& d, DevOption& o, CmnDevCap& c) {
         // Four items are to be reset together, in this order, when a form is made through the
         // print host before Vista. On Vista, the next two cases change 3104 alone.
         c.nCapOverlay_DlgType = 2, c.bCapEMFSpool = 1, o.EMFSpool = 1, d.nOverlay_Switch_op = 4;
       },
       {1159, 1276, 1205, 3104}},
      {"host form printed with a watermark on Vista", 1208, 1, 1, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) { c.nCapOverlay_DlgType = 2, d.bWmk = 1, d.nOverlay_Switch_op = 2; },
       {3104}},
      {"host form printed with a tab-paper list on Vista", 1159, 1, 1, 1, true,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) {
         // The tab-paper list takes the place of the watermark of the case before and leads to the
         // same single change.
         c.nCapOverlay_DlgType = 2, d.nOverlay_Switch_op = 2, d.CoverMFP.bUsePerPageSet = 1;
         d.CoverMFP.nPerPageList = 1;
       },
       {3104}},
      {"host form outside the print host", 1208, 1, 1, 1, false,
       [](OEMDEV& d, DevOption&, CmnDevCap& c) { c.nCapOverlay_DlgType = 2, d.bWmk = 1, d.nOverlay_Switch_op = 2; },
       {}},
      {"fixed secure printing turns EMF spooling off", 1000, 1, 0, 1, false,
       [](OEMDEV&, DevOption& o, CmnDevCap& c) { c.nCapFixSecurePrint = 1, o.nOptionChoice[0] = 1; }, {2266}},
      {"secure printing fixed by the record's own field", 1000, 1, 0, 1, false,
       [](OEMDEV&, DevOption& o, CmnDevCap& c) { c.nCapFixSecurePrint = 2, o.FixSecurePrint = 1; }, {2266}},
      {"secure printing fixed on Vista", 1000, 1, 1, 1, false,
       [](OEMDEV&, DevOption& o, CmnDevCap& c) { c.nCapFixSecurePrint = 1, o.nOptionChoice[0] = 1; }, {}},
      {"1200 dpi halftones without the accelerator", 1013, 1, 1, 0, false,
       [](OEMDEV& d, DevOption& o, CmnDevCap&) { o.nOptionChoice[1] = 0, d.sizPaper.cx = 2100; }, {1013}},
      {"1200 dpi halftones with the accelerator, paper fits", 1013, 1, 1, 0, false,
       [](OEMDEV& d, DevOption& o, CmnDevCap&) { o.nOptionChoice[1] = 1, d.sizPaper.cy = 2970; }, {}},
      {"1200 dpi halftones with the accelerator, paper too long", 1013, 1, 1, 0, false,
       [](OEMDEV& d, DevOption& o, CmnDevCap&) {
         // Paper size 256 is the user-defined one, so the length comes from this field. At 7000 it
         // is too long even with the accelerator, whereas the case before has the accelerator and
         // a paper that fits.
         o.nOptionChoice[1] = 1, d.nPaperSize = 256, d.sizInUserDefPaperMM.cy = 7000;
       },
       {1013}},
  };
  // Index 1 is the accelerator, the second option of the table. Both choices start at 0, so a case
  // without an own choice runs with both options off.
  options.EMFSpool = 0, options.FixSecurePrint = 0, options.nOptionChoice[0] = options.nOptionChoice[1] = 0;
  dm.bWmk = 0, dm.CoverMFP.bUsePerPageSet = 0, dm.nOverlay_Switch_op = 0;
  cap->nCapFixSecurePrint = 0, cap->nCapOverlay_DlgType = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OEMDEV savedDm = dm;
    const DevOption savedOptions = options;
    const CmnDevCap savedCap = *cap;
    c.setup(dm, options, *cap);
    // The cases start from the 8-bit resolution, the opposite of the notice test, because here the
    // rule has to move it to the raster one.
    if (c.control == 1013) dm.byResolution = Resolution("1200dpi_8bit");
    ctx->deviceOptionTable = table.table();
    Facts(c.uiCore, c.vista, c.connection, c.splwow);
    ChangeRecord* list = nullptr;
    int has = -1;
    // These rules answer 0 even when they list changes, since there is nothing to confirm. The has
    // flag and the list tell the caller that something is to be applied.
    EXPECT_EQ(Cst_AutoChangeRules(&sheet, c.control, &list, &has), 0);
    ctx->deviceOptionTable = savedTable;
    std::vector<uint32_t> ids;
    for (const ChangeRecord* r = list; r && r->nCtrlId; ++r) {
      ids.push_back(r->nCtrlId);
      if (r->nCtrlId == 1013) {
        // For the resolution the new value is checked as well as the control: a record that kept
        // the 8-bit value would change nothing.
        EXPECT_EQ(r->nValue, rasterValue);
      }
    }
    EXPECT_EQ(ids, Bound(c.records));
    EXPECT_EQ(has, ids.empty() ? 0 : 1);
    Cst_FreeChangeList(&list);
    dm = savedDm, options = savedOptions, *cap = savedCap;
  }
  work.apPerPageList[0] = nullptr;
}

TEST_F(HostRules, SingleSignOnNeedsInterfaceVersionFiveAndAGeneralServer) {
  TestOptionTable table({{"DevSingleSignOn", {"DevSSO_Dis", "DevSSO_Ena"}},
                         {"DevUserAuthentication",
                          {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV", "DevUserAuthentic_Engin",
                           "DevUserAuthentic_InterSV", "DevUserAuthentic_EngineandGSV"}}});
  // The source is given as a plain function, so its lambda cannot capture. A static variable lets
  // each case set the version it returns.
  static double version = 0;
  Cst_SetRelvaneVersionSource([](const CmnDevCap*, const DevOption*, const DeviceOptionEntry*) { return version; });
  struct Case {
    int sso, auth;
    double version;
    bool notice;
  } cases[] = {
      {1, 1, 5.0, false}, {1, 3, 5.0, true}, {1, 4, 6.3, false},
      {1, 1, 4.2, true},  {1, 0, 0.0, true}, {0, 0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sso << " " << c.auth << " " << c.version);
    version = c.version;
    // With single sign-on chosen, the notice stays away if the authentication is 1 or 4 and the
    // version is at least 5. {1, 3, 5.0} fails on the server and {1, 1, 4.2} on the version; {0,
    // 0, 0.0} is quiet because single sign-on is off.
    options.nOptionChoice[0] = c.sso;
    options.nOptionChoice[1] = c.auth;  // 1 general server, 3 internal server, 4 engine and general server
    ctx->deviceOptionTable = table.table();
    WCHAR text[kCstBoxTextUnits] = {};
    ChangeRecord* list = nullptr;
    // The has flag may be null when the caller does not want it.
    EXPECT_EQ(Cst_NoticeRules(&sheet, 1081, &list, text, kCstBoxTextUnits, 1, nullptr), c.notice ? 1 : 0);
    ctx->deviceOptionTable = savedTable;
    const std::vector<DWORD> expected = c.notice ? std::vector<DWORD>{1, 176} : std::vector<DWORD>{};
    EXPECT_EQ(Notices(text), expected);
    Cst_FreeChangeList(&list);
  }
  // The version source is not part of the fixture, so it is removed here; later tests would
  // otherwise go on reading this test's version.
  Cst_SetRelvaneVersionSource(nullptr);
}

}  // namespace

namespace {

TEST_F(Changes, PaperSettingRulesJudgeTheJobsOwnMediaType) {
  // Transparencies are collated (a rule of the test's own).
  csttest::RuleSet rules({{1022, u"Collate", u"", u"Collate", u"Collate_On", {{u"MediaType", u"OHP"}},
                           {0, 1017}}});
  // The run points at the rules of this test, which are a local, so the pointer and the count are
  // cleared at the end.
  ctx->cstRun.records = rules.data();
  ctx->cstRun.recordCount = rules.size();
  // The rule names its items and options as text. They have to be resolved against the item table
  // before the rule can be judged.
  ASSERT_EQ(Cst_ResolveRecords(rules.data(), rules.size(), ctx->constraintItemTable, ctx->devCap), 1);
  const OptionRecord* transparency = Cst_FindItemOption(u"MediaType", "OHP");
  const OptionRecord* plain = Cst_FindItemOption(u"MediaType", "Plain");
  ASSERT_TRUE(transparency && plain);
  const int32_t collate = Find("Collate");
  ASSERT_GE(collate, 0);
  // The Paper Setting dialog shows tray 2 with plain paper; the job prints
  // on transparencies from tray 1.
  Child(u"ListBox", 0, 1848);
  // 1003 is the media type control. Together with the list box 1848 it makes the page look like
  // the Paper Setting dialog to the code under test.
  Child(u"ComboBox", CBS_DROPDOWNLIST, 1003);
  ctx->paperSettingJobSource = 257;
  // The job's tray and media are kept in the context, apart from dm, which holds what the dialog
  // shows. The rule needs transparencies, so it holds for the job and fails for the plain paper on
  // display.
  ctx->paperSettingJobMedia = static_cast<int16_t>(transparency->value);
  dm.nDefaultSource = 258;
  dm.nMediaType = static_cast<int16_t>(plain->value);
  dm.bCollate = 0;
  struct Case {
    const char* what;
    uint16_t control;
    int changed;
    int16_t source;
    bool holds;
  } cases[] = {
      {"whole page: the job's media type counts", 0, 0, 258, true},
      {"the tray chosen: no rule applies", 1006, 1, 258, false},
      {"another tray's media type changed: the job's counts", 1003, 1, 258, true},
      {"the job's own tray's media type changed: as shown", 1003, 1, 257, false},
  };
  // In the third case the dialog shows tray 258 and the job uses 257, so the change does not
  // concern the job and its transparencies count: the rule holds. In the fourth both are 257, so
  // the plain paper just chosen counts and the rule fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dm.nDefaultSource = c.source;
    // The pending value is set back to none; otherwise the 1 left by a case that holds would be
    // found again in the next one.
    ctx->constraintItemTable[collate].nPendingValue = -1;
    int32_t marks[1] = {};
    WCHAR text[kCstBoxTextUnits] = {};
    // One slot for the numbers and one for the marks are enough, because the rule set has a single
    // record.
    int32_t numbers[1] = {};
    CstMessageBox box{text, kCstBoxTextUnits, numbers, 0, 1, nullptr};
    Cst_CollectChanges(&sheet, c.control, 0, marks, &box, 0, c.changed);
    EXPECT_EQ(marks[0], c.holds ? 1 : 0);
    // A rule that holds leaves its new value, 1 for collating, as pending on the item; collecting
    // does not need to apply it.
    EXPECT_EQ(ctx->constraintItemTable[collate].nPendingValue, c.holds ? 1 : -1);
    EXPECT_EQ(dm.nMediaType, plain->value);  // what the dialog shows is put back
  }
  ctx->cstRun.records = nullptr;
  ctx->cstRun.recordCount = 0;
}

}  // namespace
