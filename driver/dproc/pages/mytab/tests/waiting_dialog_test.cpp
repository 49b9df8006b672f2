// The waiting dialog My Tab shows while it builds its copies again.
#include <gtest/gtest.h>

#include <cstring>

#include "commctrl.h"
#include "mytab/clones/waiting_dialog.h"
#include "template_fixture.h"
#include "windows.h"

namespace {

// Creates the waiting dialog from an in-memory template and checks that its progress bar spans 0
// to 100, stays at 0 for an empty build and is at 100 after one advance for a build of 12. A null
// dialog must be accepted too.
TEST(MyTabWaiting, TheBarRunsThroughOnceForABuild) {
  vx::test::Template t;
  const DWORD style = DS_SETFONT | WS_POPUP;
  // The fixture writes a child style first. A child window cannot be created without a parent, so
  // the first four bytes are replaced by a popup style.
  std::memcpy(t.bytes.data(), &style, sizeof style);
  t.Item(841, 0x82, 10, 12, 180, 8);
  t.Item(842, 0, 10, 30, 180, 12, 0, u"msctls_progress32");
  HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes.data()), nullptr,
                                           Prc_DocMyTabWaitingProc_Impl, 0x1234);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 0x1234);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 842, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 842, PBM_GETRANGE, FALSE, 0), 100);
  MyTab_AdvanceWaitProgress(dialog, 0);  // nothing to build: the bar stays
  EXPECT_EQ(SendDlgItemMessageW(dialog, 842, PBM_GETPOS, 0, 0), 0);
  MyTab_AdvanceWaitProgress(dialog, 12);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 842, PBM_GETPOS, 0, 0), 100);
  MyTab_AdvanceWaitProgress(nullptr, 12);
  DestroyWindow(dialog);
}

}  // namespace
