// The developer's text-fit check of an open popup: Help pressed once as a
// user presses it (the help topics asked for are kept) and once with the
// left Ctrl, Shift and Alt keys held while the printer's "ClipTest" value
// asks for every text, whose report is kept.  Header only.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vx/paths.h"
#include "vx/shell.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace vx::test {

class ClipTestRun {
 public:
  // `driverDir` gets the driver's help file, which help needs.
  ClipTestRun(HANDLE printer, const std::u16string& driverDir) {
    // A help file that serves every request, as on systems before HTML help.
    vx::SetSysSetting("os.major", "5");
    std::ofstream(vx::LinuxPath(driverDir + u"\\VORDEX__.HLP")) << "help";
    DWORD everyText = 1;
    ok_ = SetPrinterDataW(printer, const_cast<LPWSTR>(u"ClipTest"), REG_DWORD, reinterpret_cast<LPBYTE>(&everyText),
                          sizeof everyText) == ERROR_SUCCESS;
    setenv("VX_DEBUG_OUTPUT", "1", 1);
    vx::SetWinHelpHandler([this](const vx::HelpRequest& request) {
      topics.push_back(request.data);
      return TRUE;
    });
  }
  ~ClipTestRun() {
    unsetenv("VX_DEBUG_OUTPUT");
    vx::SetWinHelpHandler(nullptr);
  }
  bool ok() const { return ok_; }

  // Presses Help (`helpId`) of `dialog` plainly, then with the keys held.
  void PressHelpTwice(HWND dialog, int helpId = 9) {
    // Away from the screen's corner, where the pointer would stand on the
    // caption (help is not shown for the caption).
    SetWindowPos(dialog, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    vx::ui::Click(GetDlgItem(dialog, helpId));
    for (int vk : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) vx::ui::SetKeyState(vk, true);
    testing::internal::CaptureStderr();
    vx::ui::Click(GetDlgItem(dialog, helpId));
    report = testing::internal::GetCapturedStderr();
    for (int vk : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) vx::ui::SetKeyState(vk, false);
  }

  std::vector<ULONG_PTR> topics;
  std::string report;

 private:
  bool ok_ = false;
};

}  // namespace vx::test
