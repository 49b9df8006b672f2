// The wait window: made and served by a worker thread of its own, up before
// the first start returns, gone before the last stop returns; starts and
// stops nest.
#include <gtest/gtest.h>

#include <string>

#include "commctrl.h"
#include "devcom/bidi/wait_dialog.h"
#include "page_framework/msg_box.h"
#include "popup_picture.h"
#include "sample_model.h"

namespace {

// Drives a WaitDialog from the test's own thread and checks, around each start and stop, the
// window it reports, the live window handle and the count of running workers. The fixture selects
// a sample printer first, since most tests construct the dialog with its handle, and destroys the
// windows a test made once the test is over. The checks read the window straight after the start,
// so they hold only if the start waits until the worker has built it. Handles are copied out of
// the dialog because its own field is null again after the last stop.
std::u16string TextOf(HWND h) {
  WCHAR text[300] = {};
  GetWindowTextW(h, text, 300);
  return text;
}

POINT CentreOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class Wait : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sample_.Select(u"VX-C4030", u"Office")); }
  HWND MakeWindow(int x, int y) {
    HWND h = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, x, y, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  // Runs after the test body, so a WaitDialog local to the test is already destroyed while its
  // owner window still exists.
  void TearDown() override {
    for (HWND h : made_) DestroyWindow(h);
  }
  vx::test::SampleModel sample_;
  std::vector<HWND> made_;
};

TEST_F(Wait, WindowOnItsOwnThreadWhileStartsNest) {
  HWND owner = MakeWindow(100, 200);
  WaitDialog wait;
  WaitDlg_Construct(&wait, sample_.printer, kWaitMessage, kWaitAnimation);
  // This early stop must leave no debt behind: the start that follows still has to open the
  // window.
  WaitDlg_Stop(&wait);  // without a start: nothing
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0);

  WaitDlg_Start(&wait, owner);
  HWND w = wait.window;
  ASSERT_NE(w, nullptr) << "shown before the start returns";
  EXPECT_NE(GetWindowThreadProcessId(w, nullptr), GetCurrentThreadId()) << "on a thread of its own";
  EXPECT_TRUE(IsWindowVisible(w));
  const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << "no taskbar button";
  EXPECT_FALSE(ex & WS_EX_APPWINDOW);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_EQ(TextOf(w), u"Office") << "the printer's name as caption";
  WCHAR message[291] = {};
  MsgText_Load(kWaitMessage, message, 291);
  // Without this check a message that failed to load could compare equal to an empty text control.
  EXPECT_FALSE(std::u16string(message).empty());
  EXPECT_EQ(TextOf(GetDlgItem(w, kWaitText)), message);
  // The clip plays in its own control laid over the placeholder.
  HWND clip = GetDlgItem(w, kWaitAnimationControl);
  ASSERT_NE(clip, nullptr);
  RECT a{}, b{};
  GetWindowRect(clip, &a);
  GetWindowRect(GetDlgItem(w, kWaitPlaceholder), &b);
  EXPECT_TRUE(EqualRect(&a, &b));
  EXPECT_TRUE(IsWindowVisible(clip));
  EXPECT_TRUE(vx::test::SavePicture(w, "wait_dialog"));
  const POINT c = CentreOf(w), o = CentreOf(owner);
  // The centres are halved in integers, so a dialog of odd size may land one pixel off. The owner
  // spans 100 to 500 across and 200 to 500 down, which puts its centre at 300, 350.
  EXPECT_LE(std::abs(c.x - o.x), 1);
  EXPECT_LE(std::abs(c.y - o.y), 1);

  // Passing no owner here also shows that a nested start does not replace the first one: the
  // foreground check below still expects the original owner.
  WaitDlg_Start(&wait, nullptr);
  EXPECT_EQ(wait.window, w) << "a nested start keeps the one window";
  WaitDlg_Stop(&wait);
  EXPECT_TRUE(IsWindow(w)) << "one start is still open";
  EXPECT_EQ(WaitDlg_RunningWorkers(), 1);
  WaitDlg_Stop(&wait);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0) << "ended before the last stop returned";
  EXPECT_EQ(GetForegroundWindow(), owner) << "the owner comes back to the front";

  // It can be started again after it went idle.
  WaitDlg_Start(&wait, owner);
  EXPECT_NE(wait.window, nullptr);
  WaitDlg_Stop(&wait);
  EXPECT_EQ(wait.window, nullptr);
}

TEST_F(Wait, WithoutOwnerCentredOnTheScreenAndNoActivationAfter) {
  HWND other = MakeWindow(0, 0);
  // Gives this thread an active window beforehand, so that a stop which activated something else
  // would show.
  SetActiveWindow(other);
  WaitDialog wait;
  WaitDlg_Construct(&wait, sample_.printer, kWaitMessage, kWaitAnimation);
  WaitDlg_Start(&wait, nullptr);
  ASSERT_NE(wait.window, nullptr);
  const POINT c = CentreOf(wait.window);
  EXPECT_LE(std::abs(c.x - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
  EXPECT_LE(std::abs(c.y - GetSystemMetrics(SM_CYSCREEN) / 2), 1);
  WaitDlg_Stop(&wait);
  EXPECT_EQ(GetActiveWindow(), other) << "this thread's active window is left alone";
}

TEST_F(Wait, DestructionClosesADialogLeftUp) {
  HWND w = nullptr;
  {
    WaitDialog wait;
    WaitDlg_Construct(&wait, sample_.printer, kWaitMessage, kWaitAnimation);
    WaitDlg_Start(&wait, nullptr);
    // Two starts are left open, so the destructor has to end the dialog however deep the nesting
    // is.
    WaitDlg_Start(&wait, nullptr);
    w = wait.window;
    EXPECT_TRUE(IsWindow(w));
  }
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0);
}

// Without the dialog resources there is no window, yet starts and stops
// still balance and the worker still ends with the last stop.
TEST_F(Wait, WithoutTheTemplateNoWindowButTheCountsHold) {
  // The template module is shared by the whole process, so it is put back at the end. Only EXPECT
  // checks stand in between, because a failing ASSERT would return early and leave later tests
  // without templates.
  HMODULE templates = Module_GetDialogResModule();
  Module_SetDialogResModule(nullptr);
  {
    WaitDialog wait;
    WaitDlg_Construct(&wait, nullptr, 0, kWaitAnimation);
    WaitDlg_Start(&wait, nullptr);
    EXPECT_EQ(wait.window, nullptr);
    EXPECT_EQ(WaitDlg_RunningWorkers(), 1);
    WaitDlg_Stop(&wait);
    EXPECT_EQ(WaitDlg_RunningWorkers(), 0);
  }
  Module_SetDialogResModule(templates);
}

}  // namespace
