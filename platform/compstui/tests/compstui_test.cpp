// The common property sheet host: the order of the reasons a sheet function
// sees, pages added at INIT, results set from a page's apply, a cancelled
// sheet, and a sheet function that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../user/tests/ui_fixture.h"
#include "compstui.h"
#include "prsht.h"

using vx::test::DlgBuilder;
using vx::test::UiTest;

namespace {

// What one sheet function was asked and how it answers.
struct Sheet {
  // Grows by one entry for each call SheetFn handles, so comparing the whole vector checks both
  // the order and the absence of extra calls.
  std::vector<std::string> reasons;
  std::vector<LRESULT> results;  // SET_RESULT values, in order
  // Runs parallel to results: entry i is the hSetResult that came with results[i].
  std::vector<HANDLE> resultFrom;
  int pages = 1;
  bool failInit = false;
  LPWSTR title = const_cast<LPWSTR>(u"Office");
  WORD flags = PSUIHDRF_PROPTITLE;
  // Refreshed on every SheetFn call so that PageProc, which gets no PROPSHEETUI_INFO of its own,
  // can call back into the host.
  PROPSHEETUI_INFO* info = nullptr;
  LPARAM lParamInit = 0;
  // What the host returned for the first page added. PageProc passes it back to name the page that
  // the result comes from.
  LONG_PTR added = 0;
  DlgBuilder page{DS_CONTROL | WS_CHILD, 120, 60, u"Page"};
};
// The callbacks reach their state through this pointer, so one sheet can be under test at a time.
// HostTest's constructor sets it before a test body runs.
Sheet* g_sheet;

// The page sets the sheet's result when it applies, as a driver's page does.
INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM, LPARAM lp) {
  if (m == WM_INITDIALOG) {
    SetWindowLongPtrW(h, DWLP_USER, lp);
    return TRUE;
  }
  // PSN_APPLY arrives when OK is pressed, not on Cancel, so only the OK path sets a result from
  // the page.
  if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
    PROPSHEETUI_INFO* info = g_sheet->info;
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, g_sheet->added, CPSUI_OK);
  }
  return FALSE;
}

// Plays the driver's side of the protocol: it records each reason and answers 1 for success or -1
// for failure. What it returns at INIT decides whether a sheet opens at all.
LONG_PTR CALLBACK SheetFn(PROPSHEETUI_INFO* info, LPARAM lParam) {
  Sheet& s = *g_sheet;
  s.info = info;
  s.lParamInit = info->lParamInit;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      s.reasons.push_back("init");
      if (s.failInit) return -1;
      for (int i = 0; i < s.pages; ++i) {
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        // With PSP_DLGINDIRECT the page takes its dialog template from memory through pResource,
        // so the test needs no resource file.
        p.dwFlags = PSP_DLGINDIRECT;
        p.pResource = s.page.Build();
        p.pfnDlgProc = PageProc;
        LONG_PTR added = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                               reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&p)), 0);
        EXPECT_NE(added, 0);
        if (i == 0) s.added = added;
      }
      // A marker that must survive until DESTROY. 0x5EE7 is 24295 in decimal, which is why the
      // tests expect "destroy 24295".
      info->UserData = 0x5EE7;
      info->Result = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      s.reasons.push_back("header");
      auto* h = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      h->Flags = s.flags;
      h->pTitle = s.title;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* r = reinterpret_cast<SETRESULT_INFO*>(lParam);
      s.reasons.push_back("result");
      s.results.push_back(r->Result);
      s.resultFrom.push_back(r->hSetResult);
      // Passes the result on to the host; the tests then expect the same value in the DWORD given
      // to Open.
      info->Result = static_cast<ULONG_PTR>(r->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // Printing UserData shows that the host kept the value stored at INIT through the calls in
      // between.
      s.reasons.push_back("destroy " + std::to_string(info->UserData));
      return 1;
  }
  return -1;
}

class HostTest : public UiTest {
 protected:
  // Only the address is taken here. sheet_ is constructed after this body's base but before the
  // body itself, so the pointer refers to a live object.
  HostTest() { g_sheet = &sheet_; }
  LONG Open(DWORD* result) { return CommonPropertySheetUIW(nullptr, SheetFn, 0x1234, result); }
  Sheet sheet_;
};

TEST_F(HostTest, OkTellsTheResultFromTheApplyingPage) {
  std::u16string caption;
  // The answers are queued before Open, which does not return until the sheet has closed. The
  // first step reads the caption while the window still exists, and the second presses OK.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
                          WCHAR buf[64] = {};
                          GetWindowTextW(sheet, buf, 64);
                          caption = buf;
                        }),
                        vx::ui::Press(IDOK)});
  // 99 differs from the expected result, so a host that never writes the value fails the test.
  DWORD result = 99;
  EXPECT_EQ(Open(&result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(sheet_.reasons, (std::vector<std::string>{"init", "header", "result", "destroy 24295"}));
  // The handle reported with the result must be the one returned when the page was added.
  EXPECT_EQ(sheet_.resultFrom[0], reinterpret_cast<HANDLE>(sheet_.added));
  EXPECT_EQ(sheet_.lParamInit, 0x1234);
  EXPECT_EQ(caption, u"Office Properties");
  ASSERT_EQ(vx::ui::Dialogs().size(), 1u);
}

TEST_F(HostTest, CancelTellsTheSheetFunctionItWasCancelled) {
  vx::ui::AnswerDialog({vx::ui::Press(IDCANCEL)});
  DWORD result = 99;
  EXPECT_EQ(Open(&result), CPSUI_CANCEL);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(sheet_.reasons, (std::vector<std::string>{"init", "header", "result", "destroy 24295"}));
  // Exactly one entry: the host itself reports the cancel, and the page adds no result of its own.
  EXPECT_EQ(sheet_.results, (std::vector<LRESULT>{CPSUI_CANCEL}));
}

TEST_F(HostTest, ASheetFunctionThatFailsOrAddsNothingOpensNoSheet) {
  struct Case {
    bool failInit;
    int pages;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    // Assigning in place clears the reasons of the previous case while g_sheet keeps pointing at
    // the same object.
    sheet_ = Sheet{};
    sheet_.failInit = c.failInit;
    sheet_.pages = c.pages;
    DWORD result = 99;
    EXPECT_EQ(Open(&result), ERR_CPSUI_GETLASTERROR);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(sheet_.reasons.front(), "init");
    // rfind with position 0 is a prefix test. The number after "destroy" is left open because a
    // failed INIT returns before UserData is set.
    EXPECT_EQ(sheet_.reasons.back().rfind("destroy", 0), 0u);
    EXPECT_TRUE(vx::ui::Dialogs().empty());
  }
  // Clears the error left by the cases above, so the code checked below must come from this call.
  SetLastError(0);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, nullptr), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(HostTest, ProgramsFindTheHostByName) {
  HMODULE m = LoadLibraryW(u"compstui.dll");
  ASSERT_NE(m, nullptr);
  // The export found by name must be the very function the test is linked with, not a second copy.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m, "CommonPropertySheetUIW")),
            reinterpret_cast<void*>(&CommonPropertySheetUIW));
  FreeLibrary(m);
}

}  // namespace
