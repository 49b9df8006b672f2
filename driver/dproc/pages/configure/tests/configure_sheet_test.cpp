// The Configure page in the printer sheet of a sample printer, opened as the
// printer's properties are opened and answered by a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/device_items.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "machine_types/machine_types.h"
#include "model_load/model_load.h"
#include "qmdc/qmdc.h"
#include "test_device_facts.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "doc_sheet_session.h"
#include "dialog_helpers/dialog_helpers.h"
#include "model_defaults/model_defaults.h"
#include "model_variant.h"
#include "relvane_answers.h"
#include "sample_model.h"
#include "records/prndev.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "vx/shell.h"
#include "vx/text.h"

namespace {

using S = vx::test::DocSheetSession;

enum : int {
  kOptionList = 1078, kChoices = 1081, kRefresh = 1062, kMediaSetting = 1847, kCustomMedia = 3361,
  kAcquisition = 1858, kKeyCheck = 2187, kKeyEdit = 2188, kWebUtility = 1841, kStartUp = 1842,
};

std::u16string RowText(HWND list, int row) {
  WCHAR text[200] = {};
  if (SendMessageW(list, LB_GETTEXTLEN, row, 0) < 200) SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
  return text;
}

// The row of the option named `name` (-1 when none).
int RowOf(HWND list, const std::u16string &name) {
  const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (RowText(list, i).rfind(name + u"\t", 0) == 0) return i;
  return -1;
}

// Opens the printer sheet of `printer` on the Configure page and runs
// `user`; the sheet is cancelled afterwards unless `user` closed it.
void RunConfigure(HANDLE printer, const std::function<void(HWND sheet, HWND page, PageContext *context)> &user) {
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    auto *context = reinterpret_cast<PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
    if (page && context) user(sheet, page, context);
    if (IsWindow(sheet)) vx::ui::Press(IDCANCEL)(sheet);
  })});
  PrinterProperties(nullptr, printer);
}

class ConfigurePage : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    vx::SetShellExecuteHandler(nullptr);
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
  // Opens the printer sheet on the Configure page and runs `user`; the sheet
  // is cancelled afterwards unless `user` closed it.
  void Run(const std::function<void(HWND sheet, HWND page, PageContext *context)> &user) {
    RunConfigure(printer_, user);
  }
  DevOption Stored() {
    DevOption dev{};
    EXPECT_EQ(PrnDev_GetDevOption(printer_, &dev, nullptr), kPrnDevOk);
    return dev;
  }
  // Picks the choice `text` of the option row `name`.
  static void Choose(HWND page, const std::u16string &name, const std::u16string &text) {
    HWND list = GetDlgItem(page, kOptionList);
    const int row = RowOf(list, name);
    ASSERT_GE(row, 0) << vx::ToUtf8(name);
    ASSERT_TRUE(vx::ui::Pick(list, row));
    HWND combo = GetDlgItem(page, kChoices);
    const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(at, 0) << vx::ToUtf8(text);
    ASSERT_TRUE(vx::ui::Pick(combo, static_cast<int>(at)));
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
};

// Options of two or more choices are listed in table order as name and
// choice; the combo offers the selected option's choices.
TEST_F(ConfigurePage, ListsOptionsAsNameAndChoice) {
  std::vector<std::u16string> rows;
  std::u16string caption, group;
  int choices = -1;
  Run([&](HWND, HWND page, PageContext *) {
    HWND list = GetDlgItem(page, kOptionList);
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) rows.push_back(RowText(list, i));
    ASSERT_TRUE(vx::ui::Pick(list, RowOf(list, u"Tray 5")));
    choices = static_cast<int>(SendDlgItemMessageW(page, kChoices, CB_GETCOUNT, 0, 0));
    group = S::Text(page, 1329);
  });
  const std::vector<std::u16string> expected = {
      u"Finisher\tNot Installed",         u"Hard Disk\tNot Installed",
      u"Tray 5\tNot Installed",           u"Output Tray Unit\tInstalled",
      u"Machine Type\tStandard",          u"User Authentication\tDisable",
      u"Account Track\tDisable",          u"Public User Access\tAllow",
      u"Large Capacity Unit\tNot Installed", u"Post Inserter\tNot Installed",
      u"Z-Fold Unit\tNot Installed",
      u"Printer Hard Disk\tNot Installed", u"Saddle Kit\tNot Installed",
      u"Tray 1\tInstalled",               u"Tray 2\tInstalled",
      u"Tray 3\tInstalled",               u"Tray 4\tInstalled",
      u"Wireless LAN\tNot Installed",     u"Wireless LAN Mode\tNot Used",
      u"Wake from Energy Saver\tNot Used",
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(choices, 2);
  EXPECT_EQ(group, u"Device Option");
}

// Removing tray 2 removes trays 3 and 4; installing tray 3 installs trays
// 1 and 2 again and leaves tray 4.  OK stores the device part.
TEST_F(ConfigurePage, InputTrayRuleBothWaysAndOkStores) {
  const DevOption before = Stored();
  std::u16string tray4Row;
  bool applyLit = false;
  Run([&](HWND sheet, HWND page, PageContext *context) {
    Choose(page, u"Tray 2", u"Not Installed");
    const DevOption *dev = Sheet_GetDeviceOptions(context);
    EXPECT_EQ(dev->nOptionChoice[14], 1) << "tray 1 stays installed";
    EXPECT_EQ(dev->nOptionChoice[15], 0);
    EXPECT_EQ(dev->nOptionChoice[16], 0);
    EXPECT_EQ(dev->nOptionChoice[17], 0);
    tray4Row = RowText(GetDlgItem(page, kOptionList), RowOf(GetDlgItem(page, kOptionList), u"Tray 4"));
    Choose(page, u"Tray 3", u"Installed");
    EXPECT_EQ(dev->nOptionChoice[15], 1);
    applyLit = S::Enabled(sheet, ID_APPLY_NOW);
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(tray4Row, u"Tray 4\tNot Installed");
  EXPECT_TRUE(applyLit);
  const DevOption after = Stored();
  EXPECT_EQ(before.nOptionChoice[17], 1);
  EXPECT_EQ(after.nOptionChoice[14], 1);
  EXPECT_EQ(after.nOptionChoice[15], 1);
  EXPECT_EQ(after.nOptionChoice[16], 1);
  EXPECT_EQ(after.nOptionChoice[17], 0);
}

// An administrator installs every option the page lists as not installed,
// each with its last choice (a unit by its model), and presses OK: opened
// again, the page lists each as chosen and the trays as they were.
TEST_F(ConfigurePage, EveryOptionInstalledStaysInstalledAfterOk) {
  std::vector<std::u16string> chosen, shown;
  Run([&](HWND sheet, HWND page, PageContext *) {
    HWND list = GetDlgItem(page, kOptionList), combo = GetDlgItem(page, kChoices);
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < n; ++row) {
      const std::u16string text = RowText(list, row);
      const size_t tab = text.find(u'\t');
      if (text.substr(tab + 1) != u"Not Installed") continue;
      ASSERT_TRUE(vx::ui::Pick(list, row));
      const int last = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)) - 1;
      ASSERT_TRUE(vx::ui::Pick(combo, last));
      WCHAR choice[100] = {};
      SendMessageW(combo, CB_GETLBTEXT, last, reinterpret_cast<LPARAM>(choice));
      chosen.push_back(text.substr(0, tab + 1) + choice);
    }
    vx::ui::Press(IDOK)(sheet);
  });
  Run([&](HWND, HWND page, PageContext *) {
    HWND list = GetDlgItem(page, kOptionList);
    for (const std::u16string &row : chosen) shown.push_back(RowText(list, RowOf(list, row.substr(0, row.find(u'\t')))));
    for (const char16_t *tray : {u"Tray 1", u"Tray 2", u"Tray 3", u"Tray 4"})
      shown.push_back(RowText(list, RowOf(list, tray)));
  });
  std::vector<std::u16string> expected = chosen;
  for (const char16_t *tray : {u"Tray 1\tInstalled", u"Tray 2\tInstalled", u"Tray 3\tInstalled", u"Tray 4\tInstalled"})
    expected.push_back(tray);
  EXPECT_EQ(chosen.size(), 9u);
  EXPECT_EQ(shown, expected);
}

// Removing a large capacity unit (installed first by its model) leaves
// Tray 1 to 4: they are the printer's own.
TEST_F(ConfigurePage, RemovingAUnitLeavesThePrintersTrays) {
  for (const char16_t *unit : {u"Large Capacity Unit"}) {
    SCOPED_TRACE(vx::ToUtf8(unit));
    Run([&](HWND sheet, HWND page, PageContext *) {
      HWND list = GetDlgItem(page, kOptionList), combo = GetDlgItem(page, kChoices);
      ASSERT_TRUE(vx::ui::Pick(list, RowOf(list, unit)));
      ASSERT_TRUE(vx::ui::Pick(combo, static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)) - 1));
      Choose(page, unit, u"Not Installed");
      vx::ui::Press(IDOK)(sheet);
    });
    std::vector<std::u16string> shown;
    Run([&](HWND, HWND page, PageContext *) {
      HWND list = GetDlgItem(page, kOptionList);
      for (const char16_t *row : {unit, u"Tray 1", u"Tray 2", u"Tray 3", u"Tray 4"})
        shown.push_back(RowText(list, RowOf(list, row)));
    });
    EXPECT_EQ(shown, (std::vector<std::u16string>{std::u16string(unit) + u"\tNot Installed", u"Tray 1\tInstalled",
                                                  u"Tray 2\tInstalled", u"Tray 3\tInstalled", u"Tray 4\tInstalled"}));
  }
}

// The VX-C3020 has no Tray 5, and no hard disk, as nothing on it saves in a
// user box: its page lists no such rows, and the rows after them keep their
// places in the stored choices.
TEST(ConfigurePageModels, AModelWithoutTray5OrDiskListsNeither) {
  vx::ui::ResetScript();
  vx::test::SamplePrinters env(u"VX-C3020");
  ASSERT_TRUE(env.installed());
  HANDLE printer = env.Add(u"Office");
  ASSERT_NE(printer, nullptr);
  int tray5 = 0, disk = 0;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, kOptionList);
    tray5 = RowOf(list, u"Tray 5");
    disk = RowOf(list, u"Hard Disk");
    const int tray2 = RowOf(list, u"Tray 2");
    ASSERT_GE(tray2, 0);
    ASSERT_TRUE(vx::ui::Pick(list, tray2));
    HWND combo = GetDlgItem(page, kChoices);
    const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(u"Not Installed"));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(vx::ui::Pick(combo, static_cast<int>(at)));
    vx::ui::Press(IDOK)(sheet);
  })});
  PrinterProperties(nullptr, printer);
  EXPECT_LT(tray5, 0);
  EXPECT_LT(disk, 0);
  DevOption dev{};
  ASSERT_EQ(PrnDev_GetDevOption(printer, &dev, nullptr), kPrnDevOk);
  EXPECT_EQ(dev.nOptionChoice[14], 1) << "Tray 1";
  EXPECT_EQ(dev.nOptionChoice[15], 0) << "Tray 2";
  EXPECT_EQ(dev.nOptionChoice[2], 0) << "Tray 5";
  EXPECT_EQ(dev.nOptionChoice[1], 0) << "Hard Disk";
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
}

// Without the right to change the printer's settings the page's controls
// are disabled; with it the choice combo is enabled.
TEST_F(ConfigurePage, ControlsDisabledWithoutChangeRights) {
  const int ids[] = {kChoices, kRefresh, kMediaSetting, kCustomMedia, kAcquisition, kWebUtility, kStartUp, kKeyCheck,
                     kKeyEdit};
  std::vector<int> enabledLocked;
  bool choicesOpen = false;
  Run([&](HWND sheet, HWND page, PageContext *context) {
    choicesOpen = S::Enabled(page, kChoices);
    static_cast<SheetState *>(Sheet_Object(context))->bPermission = 0;
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    ASSERT_TRUE(vx::ui::ClickTab(tabs, 1));
    ASSERT_TRUE(vx::ui::ClickTab(tabs, 0));
    for (int id : ids)
      if (S::Enabled(page, id)) enabledLocked.push_back(id);
    static_cast<SheetState *>(Sheet_Object(context))->bPermission = 1;
  });
  EXPECT_TRUE(choicesOpen);
  EXPECT_TRUE(enabledLocked.empty()) << enabledLocked.front();
}

// The key is shown deciphered and stored only enciphered; the driver's
// device password stored at OK deciphers back.
TEST_F(ConfigurePage, KeyAndDeviceLoginStoredEnciphered) {
  Run([&](HWND sheet, HWND page, PageContext *context) {
    if (!S::Checked(page, kKeyCheck)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kKeyCheck)));
    }
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kKeyEdit), u"Secret-Key-42"));
    const char16_t login[] = u"drv-pass";
    std::memcpy(Sheet_GetWorkArea(context)->szDrvPassword, login, sizeof login);
    vx::ui::Press(IDOK)(sheet);
  });
  const DevOption stored = Stored();
  EXPECT_EQ(stored.nUseEncryptionKey, 1);
  ASSERT_GT(stored.nEncryptionKeyLen, 0);
  const std::string raw(reinterpret_cast<const char *>(stored.szEncryptionKey), 73);
  EXPECT_EQ(raw.find("Secret"), std::string::npos) << "the key is not stored in clear";
  std::u16string shown;
  Run([&](HWND, HWND page, PageContext *) { shown = S::Text(page, kKeyEdit); });
  EXPECT_EQ(shown, u"Secret-Key-42");

  // "RelvaneDrvUserPass": 76 bytes, length at 74, deciphering to the login.
  BYTE value[76] = {};
  DWORD type = 0, need = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"RelvaneDrvUserPass"), &type, value, sizeof value, &need),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(need, 76u);
  int16_t length = 0;
  std::memcpy(&length, value + 74, 2);
  ASSERT_GT(length, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(value), 73).find("drv-pass"), std::string::npos);
  // Deciphered as the driver's modules do, with the printer's model selected.
  vx::SetExecutableWindowsPath(env_->DriverDir() + u"\\VORDEX_U.EXE");
  Module_SetInstance(nullptr);
  ModelLoad_Install();
  ASSERT_EQ(Inst_CreateTable(), 1);
  ASSERT_EQ(Inst_SelectByPrinterHandle(printer_), 1);
  EXPECT_GT(Cipher_DecryptPassword(printer_, value, static_cast<DWORD>(length), 73), 0);
  EXPECT_STREQ(reinterpret_cast<const char *>(value), "drv-pass");
  Inst_DestroyTable();
  Ctx_SetCurrent(nullptr);
  vx::SetExecutableWindowsPath(u"");
}

// The Consumables button opens the Consumables dialog over the page; its
// Order On-line hands the shell the shop page the sample model names, to
// open in the web browser; Close ends it and changes nothing of the sheet.
TEST_F(ConfigurePage, ConsumablesButtonOpensTheConsumablesDialog) {
  std::u16string caption;
  bool rows = false, changed = true;
  std::vector<std::u16string> opened;
  vx::SetShellExecuteHandler([&](const vx::ShellRequest &r) -> INT_PTR {
    opened.push_back(r.verb + u" " + r.file);
    return 42;
  });
  Run([&](HWND sheet, HWND page, PageContext *) {
    HWND button = GetDlgItem(page, 1843);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_TRUE(IsWindowEnabled(button));
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                            WCHAR text[64] = {};
                            GetWindowTextW(dialog, text, 64);
                            caption = text;
                            rows = GetDlgItem(dialog, 1784) && GetDlgItem(dialog, 1831) && GetDlgItem(dialog, 1782);
                          }),
                          vx::ui::Press(1783), vx::ui::Press(IDCANCEL)});
    ASSERT_TRUE(vx::ui::Click(button));
    changed = S::Enabled(sheet, ID_APPLY_NOW);
  });
  EXPECT_EQ(caption, u"Consumables");
  EXPECT_TRUE(rows);
  EXPECT_EQ(opened, std::vector<std::u16string>{u"open https://supplies.example/vx-c"});
  EXPECT_FALSE(changed);
}

// The model of the sample printer selected in this process, as the driver's
// modules select it, while `use` runs.
void WithPrinterModel(vx::test::SamplePrinters &env, HANDLE printer, const std::function<void()> &use) {
  vx::SetExecutableWindowsPath(env.DriverDir() + u"\\VORDEX_U.EXE");
  Module_SetInstance(nullptr);
  ModelLoad_Install();
  ASSERT_EQ(Inst_CreateTable(), 1);
  if (Inst_SelectByPrinterHandle(printer) == 1) use();
  else ADD_FAILURE() << "the printer's model";
  Inst_DestroyTable();
  Ctx_SetCurrent(nullptr);
  vx::SetExecutableWindowsPath(u"");
}

// A device login stored by an earlier session is shown deciphered when the
// printer sheet opens, is left as stored by OK, is shown again by the next
// sheet, and the login the driver sends at print start is still that one.
TEST_F(ConfigurePage, AStoredDeviceLoginSurvivesOpenOkAndReopen) {
  WithPrinterModel(*env_, printer_, [&] { ASSERT_EQ(DevCom_StoreDriverLogin(printer_, "drv-pass"), 1); });
  auto record = [&] {
    std::vector<BYTE> value(76);
    DWORD type = 0, need = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(u"RelvaneDrvUserPass"), &type, value.data(), 76, &need);
    return value;
  };
  const std::vector<BYTE> before = record();
  std::u16string shown, again;
  Run([&](HWND sheet, HWND, PageContext *context) {
    shown = Sheet_GetWorkArea(context)->szDrvPassword;
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(shown, u"drv-pass");
  EXPECT_EQ(record(), before) << "OK without a change stores nothing";
  Run([&](HWND sheet, HWND, PageContext *context) {
    again = Sheet_GetWorkArea(context)->szDrvPassword;
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(again, u"drv-pass");
  // What the print-start login check sends, on a model that lets the driver
  // log in with its own login.
  char sent[74] = {};
  WithPrinterModel(*env_, printer_, [&] {
    Ctx_Current()->devCap->bCapRLVADriverUserPassword = 1;
    EXPECT_EQ(Bidi_GetRelvaneDrvLogin(printer_, sent, sizeof sent, -1, 0, 0), 1);
  });
  EXPECT_STREQ(sent, "drv-pass");
}

// A key with characters outside the printer's code page is refused with a
// message: the page stays and the stored key is unchanged.
TEST_F(ConfigurePage, KeyOutsideCodePageRefused) {
  const DevOption before = Stored();
  Run([&](HWND sheet, HWND page, PageContext *) {
    if (!S::Checked(page, kKeyCheck)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kKeyCheck)));
    }
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kKeyEdit), u"Ключ"));
    vx::ui::AnswerMessageBox(IDOK);
    vx::ui::Press(IDOK)(sheet);
    EXPECT_TRUE(IsWindow(sheet)) << "the page stays";
  });
  ASSERT_FALSE(vx::ui::MessageBoxes().empty());
  EXPECT_NE(vx::ui::MessageBoxes().back().text.find(u"Western European"), std::u16string::npos);
  EXPECT_EQ(Stored().nEncryptionKeyLen, before.nEncryptionKeyLen);
}

// Start Up opens the device's web page only for a host name or an IP
// literal; an IPv6 address goes in brackets without its zone.
TEST_F(ConfigurePage, StartUpOpensOnlyAValidatedHost) {
  std::vector<std::u16string> opened;
  vx::SetShellExecuteHandler([&](const vx::ShellRequest &r) -> INT_PTR {
    opened.push_back(r.verb + u" " + r.file);
    return 42;
  });
  Run([&](HWND, HWND page, PageContext *context) {
    for (const char *address : {"printer-7.example", "fe80::1%3", "a@b/c"}) {
      PageWorkArea *work = Sheet_GetWorkArea(context);
      std::memset(work->szDeviceAddress, 0, sizeof work->szDeviceAddress);
      std::strcpy(work->szDeviceAddress, address);
      EnableWindow(GetDlgItem(page, kStartUp), TRUE);
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kStartUp)));
    }
  });
  const std::vector<std::u16string> expected = {u"open http://printer-7.example/", u"open http://[fe80::1]/"};
  EXPECT_EQ(opened, expected);
}

// A picture of the page (looked at).
TEST_F(ConfigurePage, Picture) {
  Run([&](HWND sheet, HWND page, PageContext *) {
    HWND list = GetDlgItem(page, kOptionList);
    ASSERT_TRUE(vx::ui::Pick(list, RowOf(list, u"User Authentication")));
    const char *dir = std::getenv("VX_SHOT_DIR");
    HBITMAP shot = vx::ui::PaintWindow(sheet);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir ? dir : ".") + "/configure.png"));
  });
}

// The page on a printer that takes its configuration from the test device
// (its two-way answers and its web service): what the device answers at the
// page's activation is what the page shows, and OK stores it.
class ConfigurePageOnDevice : public ConfigurePage {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select(u"VX-C5040", u"Office", u"192.0.2.10:9100"));
    printer_ = sample_.printer;
    ASSERT_TRUE(vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName));
    vx::test::DescribeTestDevice(sample_.env->root().path(),
                                 std::string(vx::test::kTestDeviceFacts) + "net 00005E0053B0 2 4 2\nsimple-login 1\n");
    device_ = std::make_unique<vx::test::RelvaneDevice>();
    vx::test::ScriptAuthCapability(*device_, "Device", 1);
    vx::test::ScriptEncryptionKey(*device_, "UserDefined", "KEY-12345");
    DevOption options = Stored();
    options.nAutoAcquisition = 1;
    ASSERT_EQ(PrnDev_SetDevOption(printer_, &options), kPrnDevOk);
  }
  std::vector<std::u16string> Rows(HWND page) {
    std::vector<std::u16string> rows;
    HWND list = GetDlgItem(page, kOptionList);
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) rows.push_back(RowText(list, i));
    return rows;
  }

  vx::test::SampleModel sample_;
  std::unique_ptr<vx::test::RelvaneDevice> device_;
};

// Against the model's defaults the device has no output tray unit, has
// simple login on and a wireless interface that wakes on a magic packet, and
// its web service authenticates users itself and gives a user-defined key.
TEST_F(ConfigurePageOnDevice, ShowsAndStoresWhatTheDeviceAnswered) {
  std::vector<std::u16string> rows;
  std::u16string key;
  bool keyChecked = false;
  Run([&](HWND sheet, HWND page, PageContext *) {
    rows = Rows(page);
    key = S::Text(page, kKeyEdit);
    keyChecked = S::Checked(page, kKeyCheck);
    // A picture of the page with every option of the model (looked at).
    HWND list = GetDlgItem(page, kOptionList);
    ASSERT_TRUE(vx::ui::Pick(list, RowOf(list, u"Wake from Energy Saver")));
    SendMessageW(list, LB_SETTOPINDEX, RowOf(list, u"Account Track"), 0);
    const char *dir = std::getenv("VX_SHOT_DIR");
    HBITMAP shot = vx::ui::PaintWindow(sheet);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir ? dir : ".") + "/configure_device.png"));
    vx::ui::Press(IDOK)(sheet);
  });
  const std::vector<std::u16string> expected = {
      u"Finisher\tNot Installed",         u"Hard Disk\tNot Installed",     u"Tray 5\tNot Installed",
      u"Output Tray Unit\tNot Installed", u"Machine Type\tStandard",       u"User Authentication\tDevice",
      u"Account Track\tDisable",          u"Public User Access\tAllow",    u"Machine Phase\tPhase 1",
      u"Single Sign-On\tDisable",         u"Simple Authentication\tEnable", u"Wireless LAN\tInstalled",
      u"Wireless LAN Mode\tEnergy Saver Only", u"Wake from Energy Saver\tMagic Packet", u"Post Inserter\tNot Installed",
      u"Secure Print Only\tDisable",     u"Paper Feed Unit\tDB-5 (2 Trays)",
  };
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(keyChecked);
  EXPECT_EQ(key, u"KEY-12345");
  std::vector<std::string> ops;
  for (const auto &r : device_->Requests()) ops.push_back(r.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"ConfigurationCheck", "AccessInit", "GetAuthCapability", "Login",
                                            "GetPrinterEncryptionSetting", "Logout", "AccessEnd"}));

  // OK stored what the page showed, the key enciphered.
  const DevOption stored = Stored();
  const auto *table = static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable);
  EXPECT_EQ(Opt_IsSelected(&stored, table, "DevUserAuthentication", "DevUserAuthentic_Engin"), 1);
  EXPECT_EQ(Opt_IsSelected(&stored, table, "OpOutTrayUnit", "DisOpOutTrayUnit"), 1);
  EXPECT_EQ(Opt_IsSelected(&stored, table, "OpSimpleAuth", "EnaOpSimpleAuth"), 1);
  EXPECT_EQ(Opt_IsSelected(&stored, table, "OpWLAN_ErpRet", "OpWLAN_ErpRet_MP"), 1);
  EXPECT_EQ(+stored.nUseEncryptionKey, 1);
  const int length = stored.nEncryptionKeyLen;
  ASSERT_GT(length, 0);
  ASSERT_LE(length, 73);
  BYTE cipher[74] = {};
  std::memcpy(cipher, stored.szEncryptionKey, 73);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(cipher), 73).find("KEY-"), std::string::npos);
  ASSERT_GT(Cipher_DecryptPassword(printer_, cipher, static_cast<DWORD>(length), 73), 0);
  EXPECT_STREQ(reinterpret_cast<const char *>(cipher), "KEY-12345");
}

// Refresh asks first: No leaves the device alone; Yes asks it again and
// the page shows its new key.
TEST_F(ConfigurePageOnDevice, RefreshAsksTheDeviceAgain) {
  std::u16string afterNo, afterYes;
  size_t askedAtOpen = 0, askedAfterNo = 0;
  Run([&](HWND, HWND page, PageContext *) {
    askedAtOpen = device_->Requests().size();
    vx::test::ScriptEncryptionKey(*device_, "UserDefined", "KEY-67890");
    vx::ui::AnswerMessageBox(IDNO);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kRefresh)));
    afterNo = S::Text(page, kKeyEdit);
    askedAfterNo = device_->Requests().size();
    vx::ui::AnswerMessageBox(IDYES);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kRefresh)));
    afterYes = S::Text(page, kKeyEdit);
  });
  EXPECT_GT(askedAtOpen, 0u);
  EXPECT_EQ(askedAfterNo, askedAtOpen);
  EXPECT_EQ(afterNo, u"KEY-12345");
  EXPECT_EQ(afterYes, u"KEY-67890");
  EXPECT_EQ(device_->Requests("GetPrinterEncryptionSetting").size(), 2u);
}

// The machine type a device of identifier `oid` at the test address
// answers as, asked through the device module of the sample printer's
// driver as the Configure page asks it; empty when the driver does not
// serve the device.
std::string AnsweredMachine(const vx::test::SampleModel &sample, const std::string &oid) {
  vx::test::DescribeTestDevice(sample.env->root().path(), "communication 7\noid " + oid + "\n");
  HMODULE dd = LoadLibraryW((sample.env->DriverDir() + u"\\VORDEX_D.DLL").c_str());
  if (!dd) return "<no module>";
  using Mib2Fn = BOOL(WINAPI *)(int, int, const char *, int *, int, MibOptionItem *, int, TrayStatusItem *,
                                const char *, int *, HANDLE, int *, int, int, void *, void *, void *, void *,
                                unsigned *);
  auto query = reinterpret_cast<Mib2Fn>(reinterpret_cast<void *>(GetProcAddress(dd, "DDProc_GetPrinterInfo_MIB2")));
  MibOptionItem item{};
  std::strcpy(item.name, "OpMachine");
  int found = 0, error = 0;
  const BOOL ok = query && query(0x1 | 0x2 | 0x4 | 0x10, 0, "192.0.2.10", &found, 1, &item, 0, nullptr, "public",
                                 &error, sample.printer, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  FreeLibrary(dd);
  return ok && found ? std::string(item.value, strnlen(item.value, sizeof item.value)) : std::string();
}

// Every model of the database has a device of its own on the network: one
// of the product line's machine classes that the model's tables serve
// answers as a machine type the model offers, whichever tables the model
// uses (the sample's own choice, and the merged tables switched on for every
// model).  The page that takes the printer's configuration from that device
// when it opens (the printer's automatic acquisition) stores that machine
// type; asked again by hand, the device is the machine the printer is set up
// for, and nothing is asked about it.
TEST(ConfigureOnEveryModel, ItsOwnDeviceIsTheMachineItIsSetUpFor) {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  const qmdc::Source source = qmdc::Parse(text.str(), "VORDEX_D.qmds");
  ASSERT_FALSE(source.models.empty());
  std::string merged = text.str();
  vx::test::EnableSwitchOnEveryModel(merged, "DDPROC_MIBMerge");
  const qmdc::Bytes mergedModels = qmdc::CompileText(merged);
  ASSERT_FALSE(mergedModels.empty());
  // The first identifier of each class of the product line's devices: the
  // classes of the plain tables, then those of the merged ones.
  std::vector<std::string> devices;
  for (int n = 1; n <= 15; ++n) devices.push_back(".1.3.6.1.4.1.52709.1.1.1.2.1.1." + std::to_string(n) + ".1");
  for (int n = 1; n <= 25; ++n) devices.push_back(".1.3.6.1.4.1.52709.1.1.1.2.1.2." + std::to_string(n) + ".1");
  for (const qmdc::Block &model : source.models) {
    for (const bool mergedTables : {false, true}) {
      SCOPED_TRACE(model.model + (mergedTables ? ", merged tables" : ""));
      vx::ui::ResetScript();
      vx::test::SampleModel sample;
      const std::u16string name(model.model.begin(), model.model.end());
      ASSERT_TRUE(mergedTables ? sample.SelectVariant(mergedModels, name, u"Office", u"192.0.2.10:9100")
                               : sample.Select(name, u"Office", u"192.0.2.10:9100"));
      ASSERT_TRUE(vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName));
      const auto *table = static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable);
      const int machine = Opt_FindFeature(nullptr, table, "OpMachine");
      ASSERT_GE(machine, 0);
      std::string own;
      for (const std::string &oid : devices) {
        const std::string answer = AnsweredMachine(sample, oid);
        for (int i = 0; !answer.empty() && own.empty() && i < DevCom_GetMachineTypeCount(table); ++i)
          if (answer == DevCom_GetMachineTypeName(table, i)) own = oid;
        if (!own.empty()) break;
      }
      if (own.empty()) {
        ADD_FAILURE() << "no device of the product line answers as a machine type the model offers";
        continue;
      }
      const std::string facts = vx::test::TestDeviceFactsOfClass(own);  // the test device, of that class

      vx::test::DescribeTestDevice(sample.env->root().path(), facts);
      vx::test::RelvaneDevice device;
      vx::test::ScriptAuthCapability(device, "Device", 1);
      vx::test::ScriptEncryptionKey(device, "UserDefined", "KEY-12345");
      DevOption options{};
      ASSERT_EQ(PrnDev_GetDevOption(sample.printer, &options, nullptr), kPrnDevOk);
      options.nAutoAcquisition = 1;
      ASSERT_EQ(PrnDev_SetDevOption(sample.printer, &options), kPrnDevOk);
      RunConfigure(sample.printer, [](HWND sheet, HWND, PageContext *) { vx::ui::Press(IDOK)(sheet); });
      ASSERT_EQ(PrnDev_GetDevOption(sample.printer, &options, nullptr), kPrnDevOk);
      EXPECT_EQ(std::string(DevCom_GetInstalledMachineType(&options, table)), AnsweredMachine(sample, own));
      vx::test::DescribeTestDevice(sample.env->root().path(), facts);
      options.nAutoAcquisition = 0;
      ASSERT_EQ(PrnDev_SetDevOption(sample.printer, &options), kPrnDevOk);

      std::vector<std::u16string> told;
      RunConfigure(sample.printer, [&](HWND, HWND page, PageContext *) {
        const size_t before = vx::ui::MessageBoxes().size();
        vx::ui::AnswerMessageBox(IDYES);  // ask the device again
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kRefresh)));
        for (size_t i = before; i < vx::ui::MessageBoxes().size(); ++i) told.push_back(vx::ui::MessageBoxes()[i].text);
      });
      ASSERT_FALSE(told.empty());
      for (const std::u16string &t : told)
        EXPECT_NE(t.rfind(u"The printer reports another machine type", 0), 0u) << vx::ToUtf8(t);
      EXPECT_EQ(device.Requests("GetPrinterEncryptionSetting").size(), 2u);
      vx::ui::ResetScript();
    }
  }
}

}  // namespace

namespace {

// Single sign-on needs a device that signs users in through a server: on
// the VX-C5040, whose users are not authenticated, choosing it on the
// Configure page is refused with a box that says why.
TEST(ConfigureRefusals, SingleSignOnWithoutAuthenticationSaysWhy) {
  vx::ui::ResetScript();
  vx::test::DocSheetSession session(u"VX-C5040");
  ASSERT_TRUE(session.ready());
  vx::ui::AnswerMessageBox(IDOK);
  session.SetDeviceOption(u"Single Sign-On", u"Enable");
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text,
            u"This setting cannot be used:\n\r\nSingle sign-on needs user authentication by an external server on the "
            u"Configure page.");
  vx::ui::ResetScript();
}

}  // namespace
