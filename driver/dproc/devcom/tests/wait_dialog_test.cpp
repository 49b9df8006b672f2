// The wait window's worker: nesting of starts and stops, the worker's own
// thread, and its end before the last stop returns.
#include <gtest/gtest.h>

#include <atomic>

#include "devcom/bidi/wait_dialog.h"

namespace {

std::atomic<int> g_shown{0}, g_closed{0};
std::atomic<DWORD> g_showThread{0};

HWND Show(WaitDialog*) {
  ++g_shown;
  g_showThread = GetCurrentThreadId();
  return nullptr;
}
void Close(WaitDialog*, HWND) { ++g_closed; }

class Wait : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown = g_closed = 0;
    WaitDlg_SetHooks(&hooks_);
  }
  void TearDown() override { WaitDlg_SetHooks(nullptr); }
  WaitDialogHooks hooks_{Show, Close};
};

TEST_F(Wait, StartsAndStopsNestAndTheWorkerEndsWithTheLastStop) {
  WaitDialog wait;
  WaitDlg_Construct(&wait, nullptr, 0, kWaitAnimation);
  WaitDlg_Stop(&wait);  // without a start: nothing
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0);

  WaitDlg_Start(&wait, nullptr);
  EXPECT_EQ(g_shown, 1) << "shown before the start returns";
  EXPECT_NE(g_showThread.load(), GetCurrentThreadId()) << "on a thread of its own";
  WaitDlg_Start(&wait, nullptr);
  EXPECT_EQ(g_shown, 1);
  WaitDlg_Stop(&wait);
  EXPECT_EQ(WaitDlg_RunningWorkers(), 1) << "one start is still open";
  WaitDlg_Stop(&wait);
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0) << "ended before the last stop returned";
  EXPECT_EQ(g_closed, 0) << "no window was made, none is closed";

  // It can be started again after it went idle.
  WaitDlg_Start(&wait, nullptr);
  EXPECT_EQ(g_shown, 2);
  WaitDlg_Stop(&wait);
}

TEST_F(Wait, DestructionClosesADialogLeftUp) {
  {
    WaitDialog wait;
    WaitDlg_Construct(&wait, nullptr, 0, kWaitAnimation);
    WaitDlg_Start(&wait, nullptr);
    WaitDlg_Start(&wait, nullptr);
    EXPECT_EQ(WaitDlg_RunningWorkers(), 1);
  }
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0);
}

}  // namespace
