// The Quality pages of monochrome models are not offered by this build.
#include <gtest/gtest.h>

#include <string>

#include "quality_mono/quality_mono.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "windows.h"

namespace {

// The monochrome Quality pages are not offered: every message answers 0 and
// leaves the window as it was.
TEST(MonoQualityPages, AnswerNothing) {
  SheetState core{};
  core.wMarker = kSheetMarkerDocument;
  PageContext context{};
  context.lParam = reinterpret_cast<LPARAM>(&core);
  HWND window = CreateWindowExW(0, u"Static", u"kept", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto proc : {Prc_DocQualityMonoProc_Impl, Prc_DocQualityPrnMonoProc_Impl})
    for (UINT message : {UINT(WM_INITDIALOG), UINT(WM_COMMAND), UINT(WM_NOTIFY), UINT(WM_PAINT), UINT(WM_DESTROY)}) {
      const LPARAM param = message == WM_INITDIALOG ? reinterpret_cast<LPARAM>(&context) : 0;
      EXPECT_EQ(proc(window, message, 0, param), 0) << message;
    }
  WCHAR text[8] = {};
  GetWindowTextW(window, text, 8);
  EXPECT_EQ(std::u16string(text), u"kept");
  DestroyWindow(window);
}

}  // namespace
