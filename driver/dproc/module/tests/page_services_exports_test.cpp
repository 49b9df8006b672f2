// The page-service exports of the built VORDEX_U.DLL as the device-dependent
// module binds them: every popup opens through MyDialogBox, which suspends
// the sheet's My Tab while a page's popup is open, leaves it alone for a
// print job's popup, and takes the broken "?" button off a template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "page_framework/page_framework.h"
#include "page_hooks/tests/resource_module.h"
#include "records/sheet_state.h"
#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

// The exports are bound by name at run time, so these types have to match the real signatures; a
// wrong one would still compile here. The box takes the template module, owner, template id,
// dialog procedure and init parameter.
typedef int(WINAPI* MyDialogBoxFn)(HINSTANCE, HWND, int, DLGPROC, LPARAM);
typedef HWND(WINAPI* CreateToolWnd2Fn)(HWND, HANDLE);

// The first two fields start at 0xFFFFFFFF, a value no test expects, so a popup that did not run
// fails a check for 0 as well as one for 1.
struct Seen {
  DWORD marker = 0xFFFFFFFF;
  DWORD suspended = 0xFFFFFFFF;
  DWORD style = 0;
};
Seen g_seen;
// The init parameter of the box carries the page or job record, so the popup procedure reaches the
// My Tab block through this global instead.
MyTabBlock* g_block = nullptr;

// Takes its snapshot during WM_INITDIALOG, while the box call is still running, so it shows the
// block as it stands with the popup open. The 5 given to EndDialog comes back as the result of the
// box call.
INT_PTR CALLBACK Popup(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  g_seen.marker = g_block->dwMarker;
  g_seen.suspended = g_block->bSuspended;
  g_seen.style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
  EndDialog(dialog, 5);
  return TRUE;
}

class PageServiceExports : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    // The marks are set before LoadLibraryW so that the load already meets these modules as
    // absent; TearDown takes them back.
    for (const char16_t* m : {u"VORDEX_R.DLL", u"VORDEX_S.DLL", u"VORDEX_O.DLL", u"VORDEX_D.DLL"})
      vx::MarkModuleAbsent(m);
    module_ = LoadLibraryW(u"VORDEX_U.DLL");
    ASSERT_NE(module_, nullptr);
    box_ = reinterpret_cast<MyDialogBoxFn>(reinterpret_cast<void*>(GetProcAddress(module_, "MyDialogBox")));
    ASSERT_NE(box_, nullptr);
    std::string script;
    // The three templates carry DS_CONTEXTHELP, so its loss can be seen in the window style. 116
    // and 2171 are plain DIALOG templates, 210 is an extended one.
    for (const char* t : {"116 DIALOG 0, 0, 100, 60\nSTYLE WS_POPUP | WS_CAPTION | DS_CONTEXTHELP\nCAPTION \"Style\"\n",
                          "2171 DIALOG 0, 0, 100, 60\nSTYLE WS_POPUP | WS_CAPTION | DS_CONTEXTHELP\nCAPTION \"Auth\"\n",
                          "210 DIALOGEX 0, 0, 100, 60\nSTYLE WS_POPUP | WS_CAPTION | DS_CONTEXTHELP\nCAPTION \"Ex\"\n"})
      script += std::string(t) + "BEGIN\nEND\n";
    ASSERT_TRUE(resources_.Load("#include <windows.h>\n" + script, u"VXPOPUPS.DLL"));
    templates_ = resources_.get();

    state_->wMarker = kSheetMarkerDocument;
    state_->hPrinter = INVALID_HANDLE_VALUE;
    state_->sheetArea.workArea.pMyTabBlock = &block_;
    // The box finds the block by following pointers: page lParam to the sheet state, then its work
    // area, then pMyTabBlock.
    page_.lParam = reinterpret_cast<LPARAM>(state_.get());
    block_.dwMarker = kMyTabMarker;
    g_block = &block_;
    g_seen = {};
  }
  void TearDown() override {
    g_block = nullptr;
    // TearDown also runs after a failed assertion in SetUp, when the module may still be null.
    if (module_) FreeLibrary(module_);
    for (const char16_t* m : {u"VORDEX_R.DLL", u"VORDEX_S.DLL", u"VORDEX_O.DLL", u"VORDEX_D.DLL"})
      vx::MarkModuleAbsent(m, false);
    vx::ui::ResetScript();
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  HMODULE module_ = nullptr, templates_ = nullptr;
  MyDialogBoxFn box_ = nullptr;
  pagetest::ResourceModule resources_;
  std::unique_ptr<SheetState> state_ = std::make_unique<SheetState>();
  PageContext page_{};
  MyTabBlock block_{};
};

TEST_F(PageServiceExports, APagesPopupSuspendsMyTabAndLosesTheHelpButton) {
  EXPECT_EQ(box_(templates_, nullptr, 116, Popup, reinterpret_cast<LPARAM>(&page_)), 5);
  // While the popup is open the marker reads 0 and the suspended flag 1; the checks on block_
  // below show both put back on return.
  EXPECT_EQ(g_seen.marker, 0u);
  EXPECT_EQ(g_seen.suspended, 1u);
  EXPECT_EQ(g_seen.style & DS_CONTEXTHELP, 0u);
  EXPECT_EQ(block_.dwMarker, kMyTabMarker);
  EXPECT_EQ(block_.bSuspended, 0u);
  // An extended template keeps its style.
  EXPECT_EQ(box_(templates_, nullptr, 210, Popup, reinterpret_cast<LPARAM>(&page_)), 5);
  EXPECT_NE(g_seen.style & DS_CONTEXTHELP, 0u);
}

TEST_F(PageServiceExports, AJobsPopupLeavesMyTabAloneAndAMissingTemplateAnswersMinusOne) {
  PopupParam param{};
  ASSERT_EQ(PopupParam_Init(&param, 1, 4), 1);
  EXPECT_EQ(box_(templates_, nullptr, 2171, Popup, reinterpret_cast<LPARAM>(&param)), 5);
  EXPECT_EQ(g_seen.marker, kMyTabMarker);
  EXPECT_EQ(g_seen.suspended, 0u);
  // The authentication dialog opened from a page is not suspended either.
  EXPECT_EQ(box_(templates_, nullptr, 2171, Popup, reinterpret_cast<LPARAM>(&page_)), 5);
  EXPECT_EQ(g_seen.suspended, 0u);
  // No template 4242 exists, so the popup procedure does not run, and the block must still end up
  // with its marker and no suspension.
  EXPECT_EQ(box_(templates_, nullptr, 4242, Popup, reinterpret_cast<LPARAM>(&page_)), -1);
  EXPECT_EQ(block_.dwMarker, kMyTabMarker);
  EXPECT_EQ(block_.bSuspended, 0u);
}

TEST_F(PageServiceExports, TheIconExportsGiveADialogOneTooltipWindow) {
  auto toolWnd =
      reinterpret_cast<CreateToolWnd2Fn>(reinterpret_cast<void*>(GetProcAddress(module_, "CreateToolWnd2")));
  ASSERT_NE(toolWnd, nullptr);
  for (const char* name : {"DispHintControl", "StoreStopIconRectExp", "ReqDrawStopInfoIconExp"})
    EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  HWND dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND first = toolWnd(dialog, nullptr);
  ASSERT_NE(first, nullptr);
  // Repeated calls must return the first tooltip window rather than stack up new ones on the
  // dialog.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(toolWnd(dialog, nullptr), first);
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(first));
}

}  // namespace
