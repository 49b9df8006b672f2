// A sheet of the UI core for the page service tests: a model context of the
// test's own (or the sample's), the sheet state with its working DEVMODE,
// the page context naming it, and a sheet window holding a page window.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "constraint/tests/cst_fixture.h"
#include "records/sheet_state.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace pagetest {

inline LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class PageTest : public csttest::CstTest {
 protected:
  void SetUp() override {
    csttest::CstTest::SetUp();
    state->wMarker = kSheetMarkerDocument;
    state->hPrinter = INVALID_HANDLE_VALUE;
    state->pWorkDevMode = work.get();
    context.lParam = reinterpret_cast<LPARAM>(state.get());
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"VxPageTestWindow";
    wc.cbWndExtra = DLGWINDOWEXTRA;
    RegisterClassW(&wc);
    sheet = CreateWindowExW(0, u"VxPageTestWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
    page = CreateWindowExW(0, u"VxPageTestWindow", u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 440, sheet, nullptr,
                           nullptr, nullptr);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
  }
  void TearDown() override {
    if (sheet) DestroyWindow(sheet);
    vx::ui::ResetScript();
    csttest::CstTest::TearDown();
  }
  // A child control of the page.
  HWND Control(int id, const char16_t *cls = u"Button", DWORD style = 0, RECT r = {10, 10, 60, 30}) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
  }
  OEMDEV &Oem() { return work->docDMode.oemDev; }
  PageWorkArea &Work() { return state->sheetArea.workArea; }

  std::unique_ptr<SheetState> state = std::make_unique<SheetState>();
  std::unique_ptr<WorkDevMode> work = std::make_unique<WorkDevMode>();
  PageContext context{};
  HWND sheet = nullptr, page = nullptr;
};

}  // namespace pagetest
