// A page in a property sheet of the windowing stand-in: the order in which
// the common hooks see its messages, the device module's hook answering
// first, and a refused change put back after the constraint run.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "page_framework/page_framework.h"
#include "records/sheet_state.h"
#include "prsht.h"
#include "temp_sysroot.h"
#include "windows.h"

namespace {

// Shared log in which the hooks, the device hook, the constraint runner and the page procedure
// each add their name. Its order is what the tests compare, so a new stub has to log at the moment
// it is called.
std::vector<std::string> g_seen;
// Set by the page procedure at WM_INITDIALOG and set back to null in TearDown, so SetUp can tell
// that this test's page really was created.
HWND g_page = nullptr;
// What the Engine stub returns. A test sets it before sending the change, because SetUp does not
// reset it.
unsigned g_answer = 0;
std::vector<WORD> g_restored;

#define HOOK(name) \
  INT_PTR name(HWND, UINT msg, WPARAM, LPARAM) { \
    if (msg == WM_COMMAND) g_seen.push_back(#name); \
    return 0; \
  }
HOOK(InitDestroy)
HOOK(TabTooltips)
HOOK(EasySet)
HOOK(PaperLists)
HOOK(Header)
HOOK(Combo)
HOOK(UserSettings)
#undef HOOK

// The device module takes the Printer Info button of page 100 itself.
INT_PTR WINAPI Device(int id, HWND, UINT msg, WPARAM wp, LPARAM, int* handled) {
  if (msg != WM_COMMAND) return 0;
  g_seen.push_back("Device" + std::to_string(id));
  // Setting *handled is what ends the chain. For control 1201 neither Combo, UserSettings nor the
  // page's own code runs, and 77 becomes the answer of the page procedure.
  if (LOWORD(wp) == 1201) {
    *handled = 1;
    return 77;
  }
  return 0;
}

unsigned WINAPI Engine(int mode, HWND page, HWND, WORD control, int index, void*) {
  // An entry reads mode, control, index, as in "Constraints0:1132:2". A page other than g_page
  // adds a "?", so a wrong window fails the same string comparison.
  g_seen.push_back("Constraints" + std::to_string(mode) + ":" + std::to_string(control) + ":" +
                   std::to_string(index) + (page == g_page ? "" : "?"));
  return g_answer;
}

void Restore(HWND, WORD control, void*) { g_restored.push_back(control); }

INT_PTR CALLBACK BasicsPage(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  // The chain runs the first five hooks, then Device with the id 100, then the last two. Header
  // stands before PaperLists here although the stubs are defined the other way round; the expected
  // lists follow this order.
  static const PageHookChain chain = {
      {InitDestroy, TabTooltips, EasySet, Header, PaperLists}, 100, Device, {Combo, UserSettings}};
  Page_BindInstance(msg, lp);
  // Noted before the chain runs, so the handle is known even if a hook were to take WM_INITDIALOG.
  if (msg == WM_INITDIALOG) g_page = page;
  INT_PTR result = 0;
  // A nonzero return means that a hook took the message; its answer is in result and the page's
  // own handling is skipped.
  if (Page_RunHookChain(chain, page, msg, wp, lp, &result)) return result;
  if (msg == WM_COMMAND) {
    g_seen.push_back("Page");
    if (LOWORD(wp) == 1132 && HIWORD(wp) == CBN_SELCHANGE) {
      // The null argument is the engine module, so the only source of constraints is the runner
      // set in SetUp. Restore is the callback that puts a refused change back.
      Page_ApplyControlChange(page, nullptr, 1132, 2, Restore, nullptr);
      return TRUE;
    }
  }
  // TRUE at WM_INITDIALOG lets the dialog manager set the default focus; for other messages 0
  // means not handled.
  return msg == WM_INITDIALOG;
}

class PageFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    dialogs_ = LoadLibraryW(u"VORDEX_S.DLL");
    ASSERT_NE(dialogs_, nullptr);
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.hInstance = dialogs_;
    psp.pszTemplate = MAKEINTRESOURCEW(100);
    psp.pfnDlgProc = BasicsPage;
    HPROPSHEETPAGE pages[] = {CreatePropertySheetPageW(&psp)};
    PROPSHEETHEADERW psh{};
    psh.dwSize = sizeof psh;
    // With PSH_MODELESS PropertySheetW returns at once with the window of the sheet, hence the
    // cast. Without it the call would stay in the sheet's own message loop.
    psh.dwFlags = PSH_MODELESS;
    psh.pszCaption = u"Document Properties";
    psh.nPages = 1;
    psh.phpage = pages;
    sheet_ = reinterpret_cast<HWND>(PropertySheetW(&psh));
    ASSERT_NE(sheet_, nullptr);
    ASSERT_NE(g_page, nullptr);
    // Building the sheet may already have sent commands through the chain, so the logs start empty
    // only from here.
    g_seen.clear();
    g_restored.clear();
    Page_SetConstraintRunner(Engine);
  }
  void TearDown() override {
    Page_SetConstraintRunner(nullptr);
    // The sheet goes before the module whose template and instance it was made from.
    if (sheet_) DestroyWindow(sheet_);
    g_page = nullptr;
    if (dialogs_) FreeLibrary(dialogs_);
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  HMODULE dialogs_ = nullptr;
  HWND sheet_ = nullptr;
};

TEST_F(PageFramework, HooksSeeMessagesInTheirOrderAndTheDeviceHookCanTakeOne) {
  // Device logs control 1130 but does not take it, so the message passes the whole chain and
  // reaches the page.
  SendMessageW(g_page, WM_COMMAND, MAKEWPARAM(1130, BN_CLICKED), 0);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"InitDestroy", "TabTooltips", "EasySet", "Header", "PaperLists",
                                              "Device100", "Combo", "UserSettings", "Page"}));
  // The next call goes straight to the procedure: SendMessageW to a dialog gives back
  // DWLP_MSGRESULT for a handled message, not the procedure's own return value.
  g_seen.clear();
  // The page procedure answers what the device module's hook answered.
  EXPECT_EQ(BasicsPage(g_page, WM_COMMAND, MAKEWPARAM(1201, BN_CLICKED), 0), 77);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"InitDestroy", "TabTooltips", "EasySet", "Header", "PaperLists",
                                              "Device100"}));
}

TEST_F(PageFramework, AChangeRunsTheConstraintsAndARefusedOneIsPutBack) {
  struct Case {
    // Only the refused and the declined answer put the control back. The answer 0 counts as
    // accepted, just as completed and list confirmed do.
    unsigned answer;
    bool restored;
  } cases[] = {{kCstCompleted, false}, {kCstRefused, true}, {kCstDeclined, true}, {0, false},
               {kCstListConfirmed, false}};
  for (const Case& c : cases) {
    g_seen.clear();
    g_restored.clear();
    g_answer = c.answer;
    SendMessageW(g_page, WM_COMMAND, MAKEWPARAM(1132, CBN_SELCHANGE), 0);
    // The runner is called from the page's own code, after the hooks and "Page" have logged, so
    // its entry is the last one.
    EXPECT_EQ(g_seen.back(), "Constraints0:1132:2") << c.answer;
    // Comparing the whole list also proves that the control is put back once, not twice.
    EXPECT_EQ(g_restored, c.restored ? std::vector<WORD>{1132} : std::vector<WORD>{}) << c.answer;
  }
  // Without a runner and without the engine's export nothing runs and
  // nothing is put back.
  Page_SetConstraintRunner(nullptr);
  g_restored.clear();
  EXPECT_EQ(Page_ApplyControlChange(g_page, nullptr, 1132, 0, Restore, nullptr), 0u);
  EXPECT_TRUE(g_restored.empty());
}

// The refresh flag comes from the work area of the sheet the page belongs to.
TEST_F(PageFramework, RefreshFlagFollowsTheSheetShowingMyTab) {
  // The block is zeroed and then given its marker, its pointer to itself and its size, so the
  // first flag read below is 0 because bMyTabShown is still clear.
  auto state = std::make_unique<SheetState>();
  std::memset(state.get(), 0, sizeof(SheetState));
  state->wMarker = kSheetMarkerDocument;
  state->pSelf = state.get();
  state->dwSize = kSheetStateSize;
  PROPSHEETPAGEW context{};
  context.lParam = reinterpret_cast<LPARAM>(state.get());
  // The page outlives this test body, but context and state do not. The old pointer is kept so
  // that destroying the sheet in TearDown does not meet a dangling one.
  const LONG_PTR previous = GetWindowLongPtrW(g_page, DWLP_USER);
  SetWindowLongPtrW(g_page, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
  EXPECT_EQ(Page_GetRefreshFlag(g_page), 0u);
  state->sheetArea.workArea.bMyTabShown = 1;
  EXPECT_EQ(Page_GetRefreshFlag(g_page), 1u);
  // Without a context the flag is 0 although the work area still says 1: the value is looked up
  // through the window at each call.
  SetWindowLongPtrW(g_page, DWLP_USER, 0);
  EXPECT_EQ(Page_GetRefreshFlag(g_page), 0u);
  SetWindowLongPtrW(g_page, DWLP_USER, previous);
}

TEST(PopupParam, BlockRulesAndWindowMark) {
  PopupParam block;
  // A nonzero fill makes anything PopupParam_Init leaves unset visible; the null in items[4]
  // further down therefore comes from the initialisation.
  std::memset(&block, 0xAB, sizeof block);
  // Eleven places are one more than the block has, and 0 as second argument is refused as well.
  EXPECT_EQ(PopupParam_Init(&block, 1, 11), 0);
  EXPECT_EQ(PopupParam_Init(&block, 0, 4), 0);
  EXPECT_EQ(PopupParam_Init(nullptr, 1, 4), 0);
  ASSERT_EQ(PopupParam_Init(&block, 1, 4), 1);
  EXPECT_EQ(block.marker, 0x504F5050u);
  int a = 0, b = 0, owner = 0;
  // With a count of 4 the places 0 to 3 are valid, so 3 is the last one that can be set.
  EXPECT_EQ(PopupParam_SetItem(&block, 3, &a), 1);
  EXPECT_EQ(PopupParam_SetItem(&block, 4, &b), 0);  // index equal to the count
  EXPECT_EQ(block.items[4], nullptr);
  EXPECT_EQ(PopupParam_SetItem(&block, 0, nullptr), 0);
  EXPECT_EQ(PopupParam_GetItem(&block, 3), &a);
  EXPECT_EQ(PopupParam_GetItem(&block, 4), nullptr);
  // Setting an owner needs the very number given to PopupParam_Init, here 1. Reading and checking
  // also accept 0 as "whichever it is", while 2 does not match and gives null.
  EXPECT_EQ(PopupParam_SetOwner(&block, 0, &owner), 0);
  EXPECT_EQ(PopupParam_SetOwner(&block, 1, &owner), 1);
  EXPECT_EQ(PopupParam_GetOwner(&block, 0), &owner);
  EXPECT_EQ(PopupParam_GetOwner(&block, 2), nullptr);
  EXPECT_EQ(PopupParam_Check(&block, 0), &block);
  EXPECT_EQ(PopupParam_Check(&block, 2), nullptr);
  // A count beyond the ten places never reaches past them.
  block.count = 50;
  EXPECT_EQ(PopupParam_GetItem(&block, 10), nullptr);
  // Without its marker the block is refused even for the matching number 1.
  block.marker = 0;
  EXPECT_EQ(PopupParam_Check(&block, 1), nullptr);

  vx::test::TempSysRoot root;
  HWND w = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // The mark belongs to the single window and is absent until Popup_MarkWindow sets it.
  EXPECT_EQ(Popup_IsPopupWindow(w), 0);
  Popup_MarkWindow(w);
  EXPECT_EQ(Popup_IsPopupWindow(w), 1);
  DestroyWindow(w);
}

}  // namespace
