// Shared pieces of the window tests: a fresh system root, an empty script,
// and a dialog procedure that logs what reaches it.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commctrl.h"
#include "dlg_builder.h"
#include "temp_sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace vx::test {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Extra handling a test adds to the logging dialog procedure.
inline std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& Hook() {
  static std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> hook;
  return hook;
}

inline INT_PTR CALLBACK LoggingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: Log().push_back("init"); break;
    case WM_COMMAND:
      Log().push_back("cmd " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
      break;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      Log().push_back("ntf " + std::to_string(hdr->idFrom) + " " + std::to_string(static_cast<int>(hdr->code)));
      break;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      Log().push_back(std::string(m == WM_VSCROLL ? "vscroll " : "hscroll ") + std::to_string(LOWORD(wp)) + " " +
                      std::to_string(static_cast<short>(HIWORD(wp))));
      break;
  }
  if (Hook()) return Hook()(h, m, wp, lp);
  return FALSE;
}

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    vx::ui::ResetScript();
    Log().clear();
    Hook() = nullptr;
  }
  ~UiTest() override {
    for (HWND h : owned_)
      if (IsWindow(h)) DestroyWindow(h);
    Hook() = nullptr;
    vx::ui::ResetScript();
  }
  HWND Keep(HWND h) {
    owned_.push_back(h);
    return h;
  }
  // A modeless dialog from `b`, shown, with the logging procedure.
  HWND Open(DlgBuilder& b, LPARAM param = 0) {
    return Keep(CreateDialogIndirectParamW(nullptr, b.Build(), nullptr, LoggingProc, param));
  }
  TempSysRoot root_;
  std::vector<HWND> owned_;
};

}  // namespace vx::test
