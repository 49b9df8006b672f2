// The document sheet of a sample printer opened the way an application opens
// it (DocumentPropertiesW), on one of its pages, with the user's actions
// given as a script.  Header only.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commctrl.h"
#include "prsht.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "sample_printer.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace vx::test {

class DocSheetSession {
 public:
  // The pages' tab positions in the document sheet (My Tab comes first).
  enum Tab { kBasics = 1, kLayout = 2, kFinish = 3, kCover = 4, kStamp = 5, kOther = 7 };

  // `beforeInstall` may place files (a variant of the model) in the driver
  // folder, as SamplePrinters does; `port` is the printer's port (a file
  // path prints to that file).
  explicit DocSheetSession(const std::u16string& model = u"VX-C4030",
                           const std::function<void(const std::u16string&)>& beforeInstall = nullptr,
                           const std::u16string& port = u"NUL:")
      : env_(std::make_unique<SamplePrinters>(model, beforeInstall)) {
    if (env_->installed()) printer_ = env_->Add(name_, port);
  }
  bool ready() const { return printer_ != nullptr; }
  HANDLE printer() const { return printer_; }
  const std::u16string& name() const { return name_; }
  std::u16string DriverDir() const { return env_->DriverDir(); }
  // The system root the printer lives in (its devices, its settings).
  const TempSysRoot& root() const { return env_->root(); }

  // The printer's current document settings.
  std::unique_ptr<DocDMode> Defaults() {
    auto dm = std::make_unique<DocDMode>();
    DocumentPropertiesW(nullptr, printer_, name_.data(), &dm->dmPublic, nullptr, DM_OUT_BUFFER);
    return dm;
  }

  // Opens the sheet on `tab` (from `in` when given) and runs `user` with the
  // sheet and the page; answers DocumentPropertiesW's result.
  LONG Run(Tab tab, DocDMode* out, const std::function<void(HWND sheet, HWND page)>& user, const DocDMode* in = nullptr,
           DWORD extra = 0) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      if (!vx::ui::ClickTab(tabs, tab)) return;
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      if (page) user(sheet, page);
      if (IsWindow(sheet)) vx::ui::Press(IDCANCEL)(sheet);
    })});
    std::memset(out, 0, sizeof *out);
    return DocumentPropertiesW(nullptr, printer_, name_.data(), &out->dmPublic,
                               in ? const_cast<DEVMODEW*>(&in->dmPublic) : nullptr,
                               DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0) | extra);
  }

  // Sets the device option `name` to `choice` on the Configure page of the
  // printer's sheet and presses OK, as a user does; false when the page
  // lacks either.
  bool SetDeviceOption(const std::u16string& name, const std::u16string& choice) {
    bool done = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      HWND list = GetDlgItem(page, 1078), combo = GetDlgItem(page, 1081);
      const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int row = 0; row < rows && !done; ++row) {
        WCHAR text[200] = {};
        if (SendMessageW(list, LB_GETTEXTLEN, row, 0) >= 200) continue;
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        if (std::u16string(text).rfind(name + u"\t", 0) != 0 || !vx::ui::Pick(list, row)) continue;
        const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(choice.c_str()));
        done = at >= 0 && vx::ui::Pick(combo, static_cast<int>(at));
      }
      vx::ui::Press(done ? IDOK : IDCANCEL)(sheet);
    })});
    PrinterProperties(nullptr, printer_);
    return done;
  }

  // The clip test report of the page on `tab` (PSN_HELP with the printer's
  // "ClipTest" value 2 and the left Ctrl, Shift and Alt keys held); `then`
  // runs afterwards on the open sheet.
  std::string ClipReport(Tab tab, const std::function<void(HWND sheet, HWND page)>& then = nullptr) {
    DWORD two = 2;
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"ClipTest"), REG_DWORD, reinterpret_cast<LPBYTE>(&two), sizeof two);
    setenv("VX_DEBUG_OUTPUT", "1", 1);
    auto out = std::make_unique<DocDMode>();
    std::string report;
    Run(tab, out.get(), [&](HWND sheet, HWND page) {
      for (int vk : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) vx::ui::SetKeyState(vk, true);
      testing::internal::CaptureStderr();
      NMHDR help{sheet, 0, static_cast<UINT>(PSN_HELP)};
      SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
      report = testing::internal::GetCapturedStderr();
      for (int vk : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) vx::ui::SetKeyState(vk, false);
      if (then) then(sheet, page);
    });
    unsetenv("VX_DEBUG_OUTPUT");
    return report;
  }

  // Helpers over the page's controls.
  static int FindItem(HWND page, int id, const char16_t* text) {
    return static_cast<int>(SendDlgItemMessageW(page, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text)));
  }
  static bool PickText(HWND page, int id, const char16_t* text) {
    const int i = FindItem(page, id, text);
    return i >= 0 && vx::ui::Pick(GetDlgItem(page, id), i);
  }
  static std::u16string Text(HWND page, int id) {
    WCHAR t[600] = {};
    GetDlgItemTextW(page, id, t, 600);
    return t;
  }
  static bool Enabled(HWND page, int id) { return GetDlgItem(page, id) && IsWindowEnabled(GetDlgItem(page, id)); }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  // Asks the sheet to leave the page: false when the page refused.
  static bool Leave(HWND page) {
    NMHDR n{GetParent(page), 0, static_cast<UINT>(PSN_KILLACTIVE)};
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    return GetWindowLongPtrW(page, DWLP_MSGRESULT) == 0;
  }
  // The working settings of the sheet that shows `page`, byte for byte.
  static std::vector<uint8_t> WorkingSettings(HWND page) {
    const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
    const auto* s = psp ? reinterpret_cast<const SheetState*>(psp->lParam) : nullptr;
    if (!s || s->pSelf != s || !s->pWorkDevMode) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(s->pWorkDevMode);
    return {p, p + sizeof(WorkDevMode)};
  }

 private:
  std::unique_ptr<SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  std::u16string name_ = u"Office";
};

}  // namespace vx::test
