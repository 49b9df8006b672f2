// The page context and My Tab accessors, the common refresh after a change
// with its fix-ups, and the settings switched off in the 32-bit bridge.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "page_framework/page_framework.h"
#include "records/sheet_state.h"
#include "transfer/easyset_record.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

// Log of the constraint runs, hints, fix-ups and mask updates, in the order the refresh makes
// them.
std::vector<std::string> g_calls;
// Number of PSM_CHANGED messages. SheetProc serves both the sheet and the page window, so one sent
// to either of them is counted.
int g_psmChanged = 0;

LRESULT CALLBACK SheetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == PSM_CHANGED) ++g_psmChanged;
  return DefWindowProcW(w, msg, wp, lp);
}

unsigned WINAPI Engine(int mode, HWND, HWND tip, WORD control, int index, void*) {
  // A missing tooltip window adds ":no-tip". A plain "cst0:0:-1" in an expected list thus also
  // proves that the refresh handed one over.
  g_calls.push_back("cst" + std::to_string(mode) + ":" + std::to_string(control) + ":" + std::to_string(index) +
                    (tip ? "" : ":no-tip"));
  return kCstCompleted;
}

// A document sheet of the UI core with its work area and working DEVMODE,
// and a page window inside a sheet window.
struct Fixture : ::testing::Test {
  // Declared first, so it is built before the other members and destroyed after them, when
  // TearDown has already destroyed the windows.
  vx::test::TempSysRoot root;
  std::unique_ptr<SheetState> state = std::make_unique<SheetState>();
  std::unique_ptr<WorkDevMode> work = std::make_unique<WorkDevMode>();
  // Not linked to the work area here. A test sets pMyTabBlock and, where the page should count as
  // running inside My Tab, also dwMarker.
  MyTabBlock myTab{};
  PageContext context{};
  HWND sheet = nullptr, page = nullptr;

  void SetUp() override {
    state->wMarker = kSheetMarkerDocument;
    state->hPrinter = INVALID_HANDLE_VALUE;
    // The state only borrows the DEVMODE; the fixture's work member owns it. A test that writes to
    // work therefore changes what the page code reads through the context.
    state->pWorkDevMode = work.get();
    context.lParam = reinterpret_cast<LPARAM>(state.get());
    WNDCLASSW wc{};
    wc.lpfnWndProc = SheetProc;
    wc.lpszClassName = u"VxTestSheet";
    // DWLP_USER and DWLP_MSGRESULT lie in the extra bytes of a dialog window. A plain class has
    // none, so without this setting those slots could not be written or read.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    RegisterClassW(&wc);
    sheet = CreateWindowExW(0, u"VxTestSheet", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // The offset 10, 10 inside the sheet matters to the paint test, which converts page
    // coordinates to sheet coordinates.
    page = CreateWindowExW(0, u"VxTestSheet", u"", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, sheet, nullptr, nullptr,
                           nullptr);
    ASSERT_TRUE(sheet && page);
    g_calls.clear();
    g_psmChanged = 0;
    Page_SetConstraintRunner(Engine);
  }
  void TearDown() override {
    Page_SetConstraintRunner(nullptr);
    // The runner and the services are global and would carry over into the next test. Destroying
    // the sheet takes its child page with it.
    Page_SetServices({});
    DestroyWindow(sheet);
  }
  PageWorkArea& Work() { return state->sheetArea.workArea; }
};

using PageAccess = Fixture;

TEST_F(PageAccess, WindowWithoutContextGetsTheStandByContextThatNamesNoSheet) {
  // DWLP_USER of the page is still 0 here, since SetUp fills the context but does not attach it.
  // The caller gets a usable pointer, and each lookup through it ends in null or
  // INVALID_HANDLE_VALUE.
  PageContext* dummy = Page_GetContextOrDummy(page);
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(Sheet_GetWorkArea(dummy), nullptr);
  EXPECT_EQ(Sheet_GetPrivateDevMode(dummy), nullptr);
  EXPECT_EQ(Sheet_GetPrinterHandle(dummy), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Page_GetMyTabBlock(page, nullptr), nullptr);
  // Rebuilt at every call: what a caller left in it is gone.
  dummy->dwFlags = 7;
  EXPECT_EQ(Page_GetContextOrDummy(page)->dwFlags, 0u);
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
  EXPECT_EQ(Page_GetContextOrDummy(page), &context);
}

TEST_F(PageAccess, MyTabBlockActiveStateAndTheMarkedPopup) {
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
  EXPECT_EQ(Page_GetMyTabBlock(page, nullptr), nullptr);
  EXPECT_EQ(Page_IsInActiveMyTab(&context), 0);
  // The block alone is enough for Page_GetMyTabBlock, but not for the active state: that also
  // needs kMyTabMarker in it, which is set two steps later.
  Work().pMyTabBlock = &myTab;
  EXPECT_EQ(Page_GetMyTabBlock(page, nullptr), &myTab);
  EXPECT_EQ(Page_IsInActiveMyTab(&context), 0);
  myTab.dwMarker = kMyTabMarker;
  EXPECT_EQ(Page_IsInActiveMyTab(&context), 1);
  // A popup marked as opened without a page has no block, whatever its
  // DWLP_USER holds.
  Popup_MarkWindow(page);
  EXPECT_EQ(Page_GetMyTabBlock(page, nullptr), nullptr);
  EXPECT_EQ(Page_GetMyTabBlock(page, &context), nullptr);
}

TEST_F(PageAccess, MyTabIsBusyOnlyWithTheEnterKeyDownAndAPopupOpen) {
  struct Case {
    bool block, enter;
    DWORD suspended;
    int idle;
  } cases[] = {{false, true, 0, 1}, {true, false, 1, 1}, {true, true, 0, 1}, {true, true, 1, 0}};
  for (const Case& c : cases) {
    Work().pMyTabBlock = c.block ? &myTab : nullptr;
    myTab.bSuspended = c.suspended;
    vx::ui::SetKeyState(VK_RETURN, c.enter, false);
    EXPECT_EQ(Page_IsMyTabIdle(page, &context), c.idle) << c.block << c.enter << c.suspended;
  }
  // The scripted key state is not part of the fixture, so Enter is released here for the tests
  // that follow.
  vx::ui::SetKeyState(VK_RETURN, false, false);
  EXPECT_EQ(Page_IsMyTabIdle(page, nullptr), 1);
}

TEST_F(PageAccess, MessageResultGoesToMyTabWhenThePageRunsInsideIt) {
  // With no My Tab block the page is an ordinary one and the result lands in its own
  // DWLP_MSGRESULT.
  Page_SetMsgResult(page, &context, DWLP_MSGRESULT, 1);
  EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 1);
  // Cleared so that the 0 expected after the second call shows that the page's slot was left
  // alone.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  Work().pMyTabBlock = &myTab;
  myTab.dwMarker = kMyTabMarker;
  Page_SetMsgResult(page, &context, DWLP_MSGRESULT, 1);
  EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 0);
  // The page's parent gets the result instead, because in My Tab the sheet window is the one that
  // answers.
  EXPECT_EQ(GetWindowLongPtrW(sheet, DWLP_MSGRESULT), 1);
}

TEST_F(PageAccess, ValidatedItemLeavesTheUpdateRegionOfThePaintingWindow) {
  HWND item = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE, 20, 30, 40, 20, page,
                              reinterpret_cast<HMENU>(1015), nullptr, nullptr);
  ASSERT_NE(item, nullptr);
  auto dirty = [](HWND w) {
    RECT update{};
    return GetUpdateRect(w, &update, FALSE) != 0;
  };
  // The button stands at 20, 30 and is 40 by 20, which gives the edges 20, 30, 60, 50 in page
  // coordinates.
  RECT inPage{20, 30, 60, 50};
  // Emptying the update region first leaves the item's rectangle as its only content. Once the
  // item is validated nothing may remain, which is what dirty checks.
  ValidateRect(page, nullptr);
  InvalidateRect(page, &inPage, FALSE);
  Dlg_ValidateItemRect(&Work(), page, 1015);
  EXPECT_FALSE(dirty(page));
  // Inside My Tab the top-level window paints: the rectangle is taken from
  // its update region, in its coordinates.
  Work().pMyTabBlock = &myTab;
  myTab.dwMarker = kMyTabMarker;
  // The same rectangle moved by the page's offset: 20 + 10 = 30, 30 + 10 = 40, 60 + 10 = 70, 50 +
  // 10 = 60.
  RECT inSheet{30, 40, 70, 60};
  ValidateRect(sheet, nullptr);
  InvalidateRect(sheet, &inSheet, FALSE);
  Dlg_ValidateItemRect(&Work(), page, 1015);
  EXPECT_FALSE(dirty(sheet));
  // The call before has emptied the region, so it is filled again; otherwise the last check could
  // not tell whether the unknown id 1016 had been ignored.
  InvalidateRect(sheet, &inSheet, FALSE);
  Dlg_ValidateItemRect(&Work(), page, 1016);  // no such control: nothing happens
  EXPECT_TRUE(dirty(sheet));
}

using Refresh = Fixture;

// Returning 1 reports a changed setting. That is what makes the refresh notify the sheet, mark the
// EasySet and, if asked to, run the constraints again.
int FixChanged(const PageContext*) {
  g_calls.push_back("fix");
  return 1;
}
// Returning 0 reports that nothing had to change, so this fix-up appears in the log without adding
// a notice or a mark.
int FixSame(const PageContext*) {
  g_calls.push_back("fix-same");
  return 0;
}
int PunchChanged(OEMDEV*) {
  g_calls.push_back("punch");
  return 1;
}
int g_marked = 0;

PageServices Services() {
  PageServices s{};
  s.dispHintControl = [](HWND, int id) { g_calls.push_back("hint" + std::to_string(id)); };
  // Each slot gets the changing fix-up and then slot 1 the one that changes nothing, so a mask
  // with both low bits covers the two outcomes.
  for (auto& f : s.fixups) f = FixChanged;
  s.fixups[1] = FixSame;
  s.fixPunchNum = PunchChanged;
  s.easySetMarkModified = [](HWND, OEMDEV*) { ++g_marked; };
  s.updatePositionMasks = [](HWND, const PageContext*, int) { g_calls.push_back("masks"); };
  return s;
}

TEST_F(Refresh, RunsConstraintsFixUpsAndMasksInOrder) {
  Page_SetServices(Services());
  g_marked = 0;
  // The mask 0x03 selects slots 0 and 1. The first reports a change, the second does not: hence
  // two log entries but one PSM_CHANGED and one mark. That one change is enough for the second
  // constraint run, and the hint for control 113 comes both after the first run and at the end.
  EXPECT_EQ(Page_RefreshAfterChange(page, &context, 113, 1, 1, 0x03), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"cst0:0:-1", "hint113", "fix", "fix-same", "cst0:0:-1", "masks",
                                               "hint113"}));
  EXPECT_EQ(g_psmChanged, 1);
  EXPECT_EQ(g_marked, 1);

  // Without hint and re-run: one constraint run and the masks.
  g_calls.clear();
  Page_RefreshAfterChange(page, &context, 110, 0, 0, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"cst0:0:-1", "masks"}));
}

TEST_F(Refresh, StapleAndPunchMarkTheEasySetOnlyWhenItsFirstGroupTakesThem) {
  Page_SetServices(Services());
  // The sheet's favourites: the first one takes the finishing group or not.
  static EasySetRecord first{};
  static EasySetList list{};
  // A list of one record, first and last being the same. Both objects are static and the work area
  // only points to them, so the pointer is cleared at the end.
  list.first = list.last = &first;
  Work().pEasySetList = &list;
  for (int flag : {0, 1}) {
    first.header.restoreItems.item[0] = static_cast<BYTE>(flag);
    g_marked = 0;
    g_psmChanged = 0;
    // The mask 0xC1 has the bits 0, 6 and 7 set, and each of these fix-ups changes something:
    // three notices in both rounds. Bit 0 marks the EasySet in any case, the other two only if
    // item[0] is set, which gives 1 mark or 3.
    Page_RefreshAfterChange(page, &context, 0, 0, 1, 0xC1);
    EXPECT_EQ(g_psmChanged, 3) << flag;
    EXPECT_EQ(g_marked, flag ? 3 : 1) << flag;
  }
  Work().pEasySetList = nullptr;
}

TEST_F(Refresh, NothingWhileMyTabUpdatesItsPages) {
  Page_SetServices(Services());
  Work().pMyTabBlock = &myTab;
  // Either flag alone holds back the whole refresh, even with the full mask 0xFF, and the call
  // still returns 1.
  for (DWORD flag : {kMyTabReactivating, kMyTabForwarding}) {
    myTab.dwFlags = flag;
    EXPECT_EQ(Page_RefreshAfterChange(page, &context, 0, 1, 1, 0xFF), 1);
    EXPECT_TRUE(g_calls.empty());
  }
  // Another flag does not hold it back: the constraint run and the masks make the two entries.
  myTab.dwFlags = 0x01;
  Page_RefreshAfterChange(page, &context, 0, 0, 0, 0);
  EXPECT_EQ(g_calls.size(), 2u);
}

// Every refresh hands the engine the page's one tooltip window: refreshing
// again and again never adds windows.
TEST_F(Refresh, OneTooltipWindowPerPageReused) {
  // The first request makes the window and later ones find it again. The refreshes below have to
  // use the same one.
  HWND first = Page_ConstraintToolWnd(page);
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 5; ++i) Page_RefreshAfterChange(page, &context, 100, 0, 1, 0);
  EXPECT_EQ(Page_ConstraintToolWnd(page), first);
  int tooltips = 0;
  // The search runs over the top-level tooltip windows and counts by owner. A child window cannot
  // own a popup, so the system makes the page's top-level window, the sheet, the owner.
  for (HWND w = FindWindowExW(nullptr, nullptr, u"tooltips_class32", nullptr); w;
       w = FindWindowExW(nullptr, w, u"tooltips_class32", nullptr))
    if (GetWindow(w, GW_OWNER) == sheet) ++tooltips;
  EXPECT_EQ(tooltips, 1);
  // Another dialog has its own window.
  HWND other = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(Page_ConstraintToolWnd(other), first);
  DestroyWindow(other);
}

TEST_F(Refresh, StapleAndPunchConflictMarksAreClearedFirst) {
  ModelContext* model = Ctx_Current();
  // The model context is shared by the whole process. Its capability pointer is kept and put back
  // before the expectation, as cap and the option arrays are gone when the test ends.
  CmnDevCap* saved = model->devCap;
  auto cap = std::make_unique<CmnDevCap>();
  // Two staple entries and one punch entry are filled below; one zeroed entry stays behind them in
  // each array.
  DevCapFinishOption staple[3]{}, punch[2]{};
  for (auto* list : {staple, punch}) {
    const int n = list == staple ? 2 : 1;
    for (int i = 0; i < n; ++i) {
      list[i].h.dwSize = sizeof(DevCapFinishOption);
      std::strcpy(list[i].h.szKeyword, "Opt");
      // Stands for a conflict mark left by an earlier run. No services are set in this test, so
      // the clearing seen at the end is done by the refresh itself.
      list[i].h.dwReserved = 1;
    }
  }
  cap->pStaple = staple;
  cap->pHolePunch = punch;
  model->devCap = cap.get();
  Page_RefreshAfterChange(page, &context, 101, 0, 0, 0);
  model->devCap = saved;
  EXPECT_EQ(staple[0].h.dwReserved + staple[1].h.dwReserved + punch[0].h.dwReserved, 0u);
}

using Bridge = Fixture;

TEST_F(Bridge, SettingsTheBridgeCannotCarryAreSwitchedOffWithANotice) {
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
  OEMDEV& o = work->docDMode.oemDev;
  DevOption& dev = work->devDMode.devOption;
  // Sets the two settings the reset switches off. It has to be called again after each reset that
  // cleared them, or the next one would find nothing to do.
  auto arm = [&] {
    o.bPPTRmvWhiteBkg = 1;
    Work().nExcelJobCtrl = 1;
  };
  // Outside the bridge nothing changes.
  vx::SetExecutableWindowsPath(u"C:\\Program Files\\App\\APP.EXE");
  dev.DisplayConstMsg = 1;
  arm();
  EXPECT_EQ(Page_ResetForSplwow64(page), 0);
  // The plus sign passes a plain copy of the value: EXPECT_EQ takes its arguments by reference,
  // which a bit-field or packed member may not allow.
  EXPECT_EQ(+o.bPPTRmvWhiteBkg, 1);
  // Inside it, a printer that shows no constraint messages keeps them too.
  vx::SetExecutableWindowsPath(u"C:\\Windows\\splwow64.exe");
  dev.DisplayConstMsg = 0;
  EXPECT_EQ(Page_ResetForSplwow64(page), 0);
  EXPECT_EQ(+Work().nExcelJobCtrl, 1);
  // Otherwise the spreadsheet job control and the white-background removal
  // of a core sheet go; the notice needs its heading text.
  dev.DisplayConstMsg = 1;
  // Both settings are cleared here, yet the answer is 0, as no heading text exists and so no
  // notice is shown. The return value tells about the notice, not about the change.
  EXPECT_EQ(Page_ResetForSplwow64(page), 0);
  EXPECT_EQ(+o.bPPTRmvWhiteBkg, 0);
  EXPECT_EQ(+Work().nExcelJobCtrl, 0);

  ModelContext* model = Ctx_Current();
  ASSERT_NE(Ctx_AllocChgMessageText(&model->chgMessageStrBlock), nullptr);
  auto* texts = static_cast<LPWSTR>(GlobalLock(model->chgMessageStrBlock));
  // The text has 8 characters and a terminator, 9 * 2 = 18 bytes. Slot 2 is where the reset looks
  // for the heading.
  std::memcpy(Ctx_TextEntrySlot(texts, 2), u"Changed:", 18);
  GlobalUnlock(model->chgMessageStrBlock);
  arm();
  EXPECT_EQ(Page_ResetForSplwow64(page), 1);
  EXPECT_EQ(+o.bPPTRmvWhiteBkg, 0);
  // Nothing left to switch off: no notice.
  EXPECT_EQ(Page_ResetForSplwow64(page), 0);
  // The text block hangs on the shared model context and the executable path is global too; both
  // are undone for later tests.
  Ctx_FreeChgMessageText(&model->chgMessageStrBlock);
  vx::SetExecutableWindowsPath(u"");
}

using OpeningChecks = Fixture;

int g_dialogs = 0;

// Two pages of one sheet open: the User Setting dialog and the login notice
// come once, and the secure-print and authentication rules decide them.
TEST_F(OpeningChecks, RunOncePerSheet) {
  ModelContext* model = Ctx_Current();
  CmnDevCap* savedCap = model->devCap;
  void* savedTable = model->deviceOptionTable;
  auto cap = std::make_unique<CmnDevCap>();
  cap->bCapPopupUserSettingDlg = 1;
  model->devCap = cap.get();
  std::vector<DeviceOptionEntry> table(2);
  std::vector<DeviceOptionValue> values(3);
  std::strcpy(values[0].head.keyword, "DevUserAuthentic_Ena");
  std::strcpy(values[1].head.keyword, "DevUserAuthentic_Dis");
  std::strcpy(table[0].head.keyword, "DevUserAuthentication");
  // The choice stored for an option is an index into this list: 0 is "DevUserAuthentic_Ena", 1 is
  // "DevUserAuthentic_Dis". The table only points to values, which has to live as long as the
  // table is in use.
  table[0].list = reinterpret_cast<OptionRecord*>(values.data());
  model->deviceOptionTable = table.data();

  PageServices sv{};
  sv.isFixSecurePrintOutput = [](const PageContext*) { return 1; };
  sv.openUserSettingDialog = [](HWND, const PageContext* c) {
    ++g_dialogs;
    // The work area starts with 0x10. While the dialog is open that bit is gone and 0x08 stands in
    // its place; after the call the field is 0 again.
    EXPECT_EQ(Sheet_GetWorkArea(c)->dwPopupOrigin & 0x18, 0x08u);
    return 1;
  };
  Page_SetServices(sv);
  g_dialogs = 0;
  vx::ui::ResetScript();
  OEMDEV& o = work->docDMode.oemDev;
  o.nUserType = 1;  // a named user, but no name
  Work().dwPopupOrigin = 0x10;
  // The same window plays both pages. The work area remembers that the checks were done, so the
  // second round adds no dialog, notice or PSM_CHANGED.
  for (int pageNo = 0; pageNo < 2; ++pageNo) Page_CheckUserSettingsAtInit(page, &context);
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(g_psmChanged, 1);
  EXPECT_EQ(+Work().dwPopupOrigin, 0u);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type & MB_ICONMASK, UINT{MB_ICONEXCLAMATION});

  // A new sheet whose job names its secure-print user and whose device does
  // not authenticate: neither the dialog nor the notice.
  Work().bUserSettingsDone = Work().bAuthenticationDone = 0;
  // Five characters and a terminator, 6 * 2 = 12 bytes.
  std::memcpy(o.szSecureID, u"user1", 12);
  // Moves the first option from entry 0 of its list to entry 1, "DevUserAuthentic_Dis", which is
  // what silences the login notice.
  work->devDMode.devOption.nOptionChoice[0] = 1;
  vx::ui::ResetScript();
  Page_CheckUserSettingsAtInit(page, &context);
  // Still 1 from the first sheet, as the counter was not reset.
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  // Both checks count as done even when they had nothing to show.
  EXPECT_EQ(Work().bUserSettingsDone + Work().bAuthenticationDone, 2u);
  // cap, table and values are locals, so the shared model must not keep pointing to them.
  model->devCap = savedCap;
  model->deviceOptionTable = savedTable;
}

}  // namespace
