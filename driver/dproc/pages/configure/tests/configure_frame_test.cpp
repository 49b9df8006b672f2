// The Configure page of a sample printer in a test frame, with a constraint
// engine whose answers the test sets and a device that answers from
// fixtures through the page's acquisition service.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configure/configure_page.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "middle_server/middle_server.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "prsht.h"
#include "records/prndev.h"
#include "records/sheet_state.h"
#include "sample_printer.h"
#include "sample_sheet.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

enum : int { kOptionList = 1078, kChoices = 1081, kRefresh = 1062, kKeyCheck = 2187, kKeyEdit = 2188 };
// Positions of the sample's device options.
enum : int { kUserAuth = 5, kTray1 = 14, kTray2, kTray3, kTray4 };

std::map<WORD, unsigned> g_answers;
int g_changed = 0;
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  auto it = g_answers.find(control);
  return it == g_answers.end() ? kCstCompleted : it->second;
}
INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == PSM_CHANGED) ++g_changed;
  return message == WM_INITDIALOG;
}

// What the fixture device answers, and how often it was asked.
struct Device {
  int ok = 1;
  int asked = 0;
  std::function<void(CfgAnswers &, int flags[3])> answer;
};
Device g_device;
int g_cancel = 0;
int Acquire(CfgAcquisition, HWND, const PageContext *, CfgAnswers *answers, int flags[3]) {
  ++g_device.asked;
  if (g_device.answer) g_device.answer(*answers, flags);
  return g_device.ok;
}

class ConfigureFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    g_answers.clear();
    g_changed = 0;
    g_device = Device{};
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
    vx::SetExecutableWindowsPath(env_->DriverDir() + u"\\VORDEX_U.EXE");
    Module_SetInstance(nullptr);
    ModelLoad_Install();
    ASSERT_EQ(Inst_CreateTable(), 1);
    ASSERT_EQ(Inst_SelectByPrinterHandle(printer_), 1);
    templates_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    ASSERT_TRUE(sheet_.Init(printer_, false));
    sheet_.state->wMarker = kSheetMarkerPrinter;
    ASSERT_EQ(PrnDev_GetDevOption(printer_, options(), nullptr), kPrnDevOk);
    frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    ASSERT_NE(frame_, nullptr);
    Page_SetConstraintRunner(Engine);
    CfgPageServices services{};
    services.acquire = Acquire;
    CfgPage_SetServices(services);
  }
  void TearDown() override {
    if (frame_) DestroyWindow(frame_);
    Page_SetConstraintRunner(nullptr);
    CfgPage_SetServices({});
    if (templates_) FreeLibrary(templates_);
    Inst_DestroyTable();
    Ctx_SetCurrent(nullptr);
    vx::SetExecutableWindowsPath(u"");
    vx::ui::ResetScript();
  }
  HWND Open() {
    HWND page = CreateDialogParamW(templates_, MAKEINTRESOURCEW(156), frame_, Prc_PrnDeviceOptionProc_Impl,
                                   reinterpret_cast<LPARAM>(&sheet_.context));
    if (page) ShowWindow(page, SW_SHOW);
    return page;
  }
  static LRESULT Notify(HWND page, UINT code) {
    NMHDR header{GetParent(page), 0, code};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    return GetWindowLongPtrW(page, DWLP_MSGRESULT);
  }
  static void Pick(HWND page, int id, int index) { ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, id), index)); }
  // Selects the row of option `entry`.
  static void SelectOption(HWND page, int entry) {
    HWND list = GetDlgItem(page, kOptionList);
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendMessageW(list, LB_GETITEMDATA, i, 0) == entry) return Pick(page, kOptionList, i);
    FAIL() << "no row of option " << entry;
  }
  DevOption *options() const { return Sheet_GetDeviceOptions(&sheet_.context); }
  PageWorkArea &work() const { return *Sheet_GetWorkArea(&sheet_.context); }
  std::vector<LONG> Trays() const { return {options()->nOptionChoice + kTray1, options()->nOptionChoice + kTray4 + 1}; }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE templates_ = nullptr;
  vx::test::SampleSheet sheet_;
  HWND frame_ = nullptr;
};

// A refused choice puts back every option the input-tray rule changed with
// it and selects the saved choice again; an accepted one keeps them.
TEST_F(ConfigureFrame, RefusedChoiceRestoresTheWholeTable) {
  HWND page = Open();
  ASSERT_NE(page, nullptr);
  Notify(page, PSN_SETACTIVE);
  const std::vector<LONG> before = Trays();
  ASSERT_EQ(before, (std::vector<LONG>{1, 1, 1, 1}));
  for (unsigned answer : {unsigned(kCstDeclined), unsigned(kCstRefused)}) {
    g_answers[kChoices] = answer;
    SelectOption(page, kTray2);
    g_changed = 0;
    Pick(page, kChoices, 0);  // "Not Installed"
    EXPECT_EQ(Trays(), before) << answer;
    EXPECT_EQ(SendDlgItemMessageW(page, kChoices, CB_GETCURSEL, 0, 0), 1) << answer;
    EXPECT_EQ(g_changed, 1) << "sent all the same";
  }
  g_answers.clear();
  SelectOption(page, kTray2);
  Pick(page, kChoices, 0);
  EXPECT_EQ(Trays(), (std::vector<LONG>{1, 0, 0, 0}));
  DestroyWindow(page);
}

MibOptionItem Answer(const char *name, const char *value) {
  MibOptionItem a{};
  std::strcpy(a.name, name);
  std::strcpy(a.value, value);
  return a;
}

// With automatic acquisition the activation asks the device: options
// (case ignored), the encryption answer; a failing device leaves the record;
// the activation right after an apply does not ask.
TEST_F(ConfigureFrame, AcquisitionAtActivation) {
  options()->nAutoAcquisition = 1;
  g_device.answer = [](CfgAnswers &a, int flags[3]) {
    a.options[kUserAuth] = Answer("DevUserAuthentication", "devuserauthentic_engin");
    a.options[kTray2] = Answer("OpInTray2", "DISOPINTRAY2");
    a.options[kTray3] = Answer("OpInTray3", "NoSuchChoice");
    a.optionCount = kTray4 + 1;
    a.keyAnswered = 1;
    std::strcpy(a.keyMode, "UserDefined");
    std::strcpy(a.keyText, "devkey");
    flags[1] = 0;
  };
  // Answers left empty match no choice and change nothing.
  HWND page = Open();
  ASSERT_NE(page, nullptr);
  g_device.ok = 0;
  const DevOption before = *options();
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(g_device.asked, 1);
  EXPECT_EQ(std::memcmp(&before, options(), sizeof before), 0) << "a failing device leaves the record";

  g_device.ok = 1;
  g_changed = 0;
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(g_device.asked, 2);
  EXPECT_EQ(options()->nOptionChoice[kUserAuth], 1);
  EXPECT_EQ(options()->nOptionChoice[kTray2], 0);
  EXPECT_EQ(options()->nOptionChoice[kTray3], 1) << "an unknown answer changes nothing";
  EXPECT_EQ(options()->nUseEncryptionKey, 1);
  EXPECT_EQ(work().nEncryptionMode, 2);
  EXPECT_GE(g_changed, 1);
  WCHAR key[32] = {};
  GetDlgItemTextW(page, kKeyEdit, key, 32);
  EXPECT_EQ(std::u16string(key), u"devkey");
  // The device answered with automatic acquisition on: the key is the
  // device's, not edited here.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kKeyCheck)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kKeyEdit)));

  Notify(page, PSN_APPLY);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(g_device.asked, 2) << "one activation after apply is skipped";
  EXPECT_EQ(+work().bJustApplied, 0);  // packed: by value
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(g_device.asked, 3);
  DestroyWindow(page);
}

// Refresh asks first; No asks nothing, a cancelled acquisition maps
// nothing, an answered one maps the options.
TEST_F(ConfigureFrame, RefreshAsksFirst) {
  options()->nAutoAcquisition = 0;
  HWND page = Open();
  ASSERT_NE(page, nullptr);
  Notify(page, PSN_SETACTIVE);
  g_device.answer = [](CfgAnswers &a, int flags[3]) {
    a.options[kTray2] = Answer("OpInTray2", "DisOpInTray2");
    a.optionCount = kTray2 + 1;
    flags[0] = g_cancel;
  };
  struct Case {
    int answer;
    int cancelled;
    int asked;
    LONG tray2;
  } cases[] = {{IDNO, 0, 0, 1}, {IDYES, 1, 1, 1}, {IDYES, 0, 2, 0}};
  for (const Case &c : cases) {
    g_cancel = c.cancelled;
    vx::ui::AnswerMessageBox(c.answer);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kRefresh)));
    EXPECT_EQ(g_device.asked, c.asked) << c.answer << c.cancelled;
    EXPECT_EQ(options()->nOptionChoice[kTray2], c.tray2) << c.answer << c.cancelled;
  }
  ASSERT_FALSE(vx::ui::MessageBoxes().empty());
  EXPECT_EQ(vx::ui::MessageBoxes().front().text, u"The installed options will be read from the printer. Continue?");
  DestroyWindow(page);
}

// Two pages of one model keep their own window state: closing one leaves
// the other's list working with its own procedure.
TEST_F(ConfigureFrame, WindowStateIsPerPage) {
  HWND a = Open();
  HWND b = Open();
  ASSERT_TRUE(a && b);
  const LONG_PTR procB = GetWindowLongPtrW(GetDlgItem(b, kOptionList), GWLP_WNDPROC);
  DestroyWindow(a);
  EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(b, kOptionList), GWLP_WNDPROC), procB);
  Notify(b, PSN_SETACTIVE);
  SelectOption(b, kTray4);
  Pick(b, kChoices, 0);
  EXPECT_EQ(options()->nOptionChoice[kTray4], 0);
  SendMessageW(GetDlgItem(b, kOptionList), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  DestroyWindow(b);
}

// Resetting the stored sign-in state deletes the four values and writes
// the three flags.
TEST_F(ConfigureFrame, InterimStateReset) {
  const WCHAR *vendor = Ctx_Current()->vendorKeyName;
  BYTE form[kInterimUISize] = {1, 2, 3};
  ASSERT_TRUE(MidSrv_WriteInterimUI(printer_, vendor, form));
  ASSERT_TRUE(MidSrv_WriteInterimUITmp(printer_, vendor, form));
  ASSERT_TRUE(MidSrv_WriteRenewalFlag(printer_, vendor, 1));
  ASSERT_TRUE(MidSrv_WriteUserType(printer_, vendor, 3));
  EXPECT_EQ(CfgAuth_ResetInterimState(printer_, vendor), 1);
  EXPECT_FALSE(MidSrv_ReadInterimUI(printer_, vendor, form));
  EXPECT_FALSE(MidSrv_ReadInterimUITmp(printer_, vendor, form));
  int32_t renewal = 0;
  EXPECT_FALSE(MidSrv_ReadRenewalFlag(printer_, vendor, &renewal));
  DWORD update = 0, type = 9;
  int32_t reset = 9;
  EXPECT_TRUE(MidSrv_ReadUpdateFlag(printer_, vendor, &update));
  EXPECT_TRUE(MidSrv_ReadResetFlag(printer_, vendor, &reset));
  EXPECT_TRUE(MidSrv_ReadUserType(printer_, vendor, &type));
  EXPECT_EQ(update, 1u);
  EXPECT_EQ(reset, 0);
  EXPECT_EQ(type, 0u);
  // Run again over nothing stored: nothing to delete is no failure.
  EXPECT_EQ(CfgAuth_ResetInterimState(printer_, vendor), 1);
}

}  // namespace
