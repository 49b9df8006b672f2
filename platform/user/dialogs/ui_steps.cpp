// The steps a scripted answer takes on a dialog, as a user would: typing,
// checking, choosing, pressing, and leaving the dialog to itself for a while.
#include <algorithm>
#include <chrono>
#include <functional>

#include "synchapi.h"
#include "../wm/user_internal.h"
#include "vx/timescale.h"
#include "vx/ui_script.h"

using namespace vx::user;

namespace vx::ui {

Step SetText(int id, std::u16string text) {
  return [id, text](HWND dlg) { Type(GetDlgItem(dlg, id), text); };
}
Step SetCheck(int id, bool checked) {
  return [id, checked](HWND dlg) {
    HWND b = GetDlgItem(dlg, id);
    bool now = SendMessageW(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (now != checked) Click(b);
  };
}
Step Choose(int id, int index) {
  return [id, index](HWND dlg) { Pick(GetDlgItem(dlg, id), index); };
}
Step Press(int id) {
  return [id](HWND dlg) { Click(GetDlgItem(dlg, id)); };
}
Step Do(std::function<void(HWND)> action) { return action; }
namespace {
// Delivers what other threads and programs post or send to the dialog until
// it ends, `done` answers true or `ms` have passed.
void RunDialogUntil(HWND dlg, DWORD ms, const std::function<bool()>& done) {
  auto keep = Get(dlg);
  const auto start = std::chrono::steady_clock::now();
  const uint32_t limit = vx::ScaledMilliseconds(ms);
  while (IsWindow(dlg) && !keep->dlgEnded && !(done && done())) {
    DWORD left = INFINITE;
    if (ms != INFINITE) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (spent.count() >= limit) break;
      left = static_cast<DWORD>(limit - spent.count());
    }
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left == INFINITE ? 50 : std::min<DWORD>(left, 50),
                                  QS_ALLINPUT) == WAIT_OBJECT_0)
      PumpPosted();
  }
}
}  // namespace

Step RunUntilEnded(DWORD ms) {
  return [ms](HWND dlg) { RunDialogUntil(dlg, ms, nullptr); };
}
Step RunUntilEnabled(int id, DWORD ms) {
  return [id, ms](HWND dlg) {
    RunDialogUntil(dlg, ms, [dlg, id] {
      HWND c = GetDlgItem(dlg, id);
      return c && IsWindowEnabled(c) && IsWindowVisible(c);
    });
  };
}
Step Wait(DWORD ms) {
  return [ms](HWND) { AdvanceClock(ms); };
}

}  // namespace vx::ui
