// The Settings page in the printer sheet of a sample printer, opened as the
// printer's properties are opened and answered by a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "icon_tips.h"
#include "printer_reach.h"
#include "records/prndev.h"
#include "records/sheet_state.h"
#include "settings/settings_page.h"
#include "sheet/sheet.h"
#include "stored_device_options.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

namespace {

using S = vx::test::DocSheetSession;

enum : int {
  kEmf = 2266, kConstMsg = 1106, kServerForm = 1238, kPreserve = 3360, kPreserveFrame = 3359, kShared = 3287, kSharedFolder = 3288,
  kWakeOnLan = 3500, kSecurePrint = 3308, kEmfIcon = 2503, kOptionList = 1078, kChoices = 1081,
  kPopupIcon = 2586,
};

class SettingsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
  // Opens the printer sheet on the Settings page and runs `user`; the sheet
  // is cancelled afterwards unless `user` closed it.
  void Run(const std::function<void(HWND sheet, HWND page, PageContext *context)> &user) { RunOn(printer_, user); }
  void RunOn(HANDLE printer, const std::function<void(HWND sheet, HWND page, PageContext *context)> &user) {
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      if (!vx::ui::ClickTab(tabs, 1)) return;
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      auto *context = reinterpret_cast<PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
      if (page && context) user(sheet, page, context);
      if (IsWindow(sheet)) vx::ui::Press(IDCANCEL)(sheet);
    })});
    PrinterProperties(nullptr, printer);
  }
  DevOption Stored() {
    DevOption dev{};
    EXPECT_EQ(PrnDev_GetDevOption(printer_, &dev, nullptr), kPrnDevOk);
    return dev;
  }
  std::vector<BYTE> PrinterData(const char16_t *name) {
    DWORD type = 0, need = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, nullptr, 0, &need);
    std::vector<BYTE> bytes(need);
    if (need && GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, bytes.data(), need, &need) != ERROR_SUCCESS)
      bytes.clear();
    return bytes;
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
};

TEST(WakeOnLanOffer, ModelValuesTable) {
  struct Case {
    int wake, ui, offered;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 1}, {3, 0, 1}, {3, 1, 1}, {4, 1, 0}};
  for (const Case &c : cases) EXPECT_EQ(Settings_IsWakeOnLanOffered(c.wake, c.ui), c.offered) << c.wake << c.ui;
}

// The switches are stored with the device part when the sheet is applied;
// a cancelled sheet stores nothing.
TEST_F(SettingsPage, SwitchesAreStoredAtOk) {
  const DevOption before = Stored();
  Run([&](HWND, HWND page, PageContext *) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kConstMsg)));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kServerForm)));
  });
  EXPECT_EQ(Stored().DisplayConstMsg, before.DisplayConstMsg);
  EXPECT_EQ(Stored().UseServerForm, before.UseServerForm);
  bool applyLit = false;
  Run([&](HWND sheet, HWND page, PageContext *) {
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kConstMsg)));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kServerForm)));
    applyLit = S::Enabled(sheet, ID_APPLY_NOW);
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_TRUE(applyLit);
  EXPECT_EQ(Stored().DisplayConstMsg, before.DisplayConstMsg ? 0 : 1);
  EXPECT_EQ(Stored().UseServerForm, before.UseServerForm ? 0 : 1);
}

// EMF spooling with the blank-page check asks first; a declined change puts
// the whole record back, an accepted one keeps it.
TEST_F(SettingsPage, DeclinedEmfChangeRestoresTheWholeRecord) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    vx::ui::ResetScript();
    DevOption shown{}, after{};
    bool checked = true;
    Run([&](HWND sheet, HWND page, PageContext *context) {
      if (!S::Checked(page, kConstMsg)) {
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kConstMsg)));
      }
      std::memcpy(&shown, Sheet_GetDeviceOptions(context), sizeof shown);
      ASSERT_EQ(shown.EMFSpool, 0);
      vx::ui::AnswerMessageBox(answer);
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kEmf)));
      std::memcpy(&after, Sheet_GetDeviceOptions(context), sizeof after);
      checked = S::Checked(page, kEmf);
      vx::ui::Press(IDCANCEL)(sheet);
    });
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"cannot be used with EMF spooling"), std::u16string::npos);
    if (answer == IDNO) {
      EXPECT_FALSE(checked);
      EXPECT_EQ(std::memcmp(&shown, &after, sizeof shown), 0);
    } else {
      EXPECT_TRUE(checked);
      EXPECT_EQ(after.EMFSpool, 1);
    }
  }
}

// Keeping the output method: switched on, the sheet's method goes into the
// user store; switched off, the stored one comes back into the settings.
TEST_F(SettingsPage, OutputMethodPreservationRoundTrip) {
  auto storedMethod = [&]() -> int {
    HKEY user = vx::test::OpenPrinterUserKey(u"Office", KEY_READ);
    HKEY key = nullptr;
    BYTE v = 0xFF;
    DWORD size = 1;
    if (user && RegOpenKeyExW(user, u"OutputMethod", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, u"OutputMethodValue", nullptr, nullptr, &v, &size);
      RegCloseKey(key);
    }
    if (user) RegCloseKey(user);
    return v;
  };
  // Start with preservation off.
  Run([&](HWND sheet, HWND page, PageContext *) {
    // The switch shows in its frame.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, kPreserve)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, kPreserveFrame)));
    if (S::Checked(page, kPreserve)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kPreserve)));
    }
    vx::ui::Press(IDOK)(sheet);
  });
  ASSERT_EQ(Stored().OutputMethodPreserve, 0);
  int method = -1;
  Run([&](HWND sheet, HWND page, PageContext *context) {
    method = Sheet_GetPrivateDevMode(context)->nOutputMethod;
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kPreserve)));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(storedMethod(), method);
  EXPECT_EQ(Stored().OutputMethodPreserve, 1);

  // The user's store now holds another method; switching off takes it back.
  {
    HKEY user = vx::test::OpenPrinterUserKey(u"Office", KEY_ALL_ACCESS);
    ASSERT_NE(user, nullptr);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(user, u"OutputMethod", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE seven = 7;
    RegSetValueExW(key, u"OutputMethodValue", 0, REG_BINARY, &seven, 1);
    RegCloseKey(key);
    RegCloseKey(user);
  }
  // The page's apply, as the sheet sends it, reads the stored method into
  // the sheet's settings.
  int after = -1;
  Run([&](HWND sheet, HWND page, PageContext *context) {
    ASSERT_TRUE(S::Checked(page, kPreserve));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kPreserve)));
    ASSERT_TRUE(S::Leave(page));
    PSHNOTIFY apply{{sheet, 0, static_cast<UINT>(PSN_APPLY)}, 0};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply));
    after = Sheet_GetPrivateDevMode(context)->nOutputMethod;
  });
  EXPECT_EQ(after, 7);
}

// Each printer sheet remembers the preservation it found: a second sheet
// opened meanwhile on a printer that keeps the output method does not hide
// the first sheet's change from its OK.
TEST_F(SettingsPage, EachSheetRemembersThePreservationItFound) {
  HANDLE desk = env_->Add(u"Desk");
  ASSERT_NE(desk, nullptr);
  RunOn(desk, [&](HWND sheet, HWND page, PageContext *) {
    if (!S::Checked(page, kPreserve)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kPreserve)));
    }
    vx::ui::Press(IDOK)(sheet);
  });
  Run([&](HWND sheet, HWND page, PageContext *) {
    if (S::Checked(page, kPreserve)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kPreserve)));
    }
    vx::ui::Press(IDOK)(sheet);
  });
  ASSERT_EQ(Stored().OutputMethodPreserve, 0);
  int method = -1;
  bool deskKeeps = false;
  Run([&](HWND sheet, HWND page, PageContext *context) {
    method = Sheet_GetPrivateDevMode(context)->nOutputMethod;
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kPreserve)));
    RunOn(desk, [&](HWND, HWND other, PageContext *) { deskKeeps = S::Checked(other, kPreserve); });
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_TRUE(deskKeeps);
  HKEY user = vx::test::OpenPrinterUserKey(u"Office", KEY_READ);
  ASSERT_NE(user, nullptr);
  HKEY key = nullptr;
  BYTE stored = 0xFF;
  DWORD size = 1;
  if (RegOpenKeyExW(user, u"OutputMethod", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegQueryValueExW(key, u"OutputMethodValue", nullptr, nullptr, &stored, &size);
    RegCloseKey(key);
  }
  RegCloseKey(user);
  EXPECT_EQ(stored, method) << "the first sheet's OK keeps its method";
}

// The Wake On LAN button is offered by the sample; a changed MAC address is
// stored enciphered only, an unchanged one is not stored again.
TEST_F(SettingsPage, ChangedMacAddressIsStoredEnciphered) {
  bool offered = false;
  Run([&](HWND sheet, HWND page, PageContext *context) {
    offered = IsWindowVisible(GetDlgItem(page, kWakeOnLan)) != 0;
    PageWorkArea *work = Sheet_GetWorkArea(context);
    ASSERT_NE(work, nullptr);
    const std::u16string mac = u"00-1B-2C-3D-4E-5F";
    std::memset(work->szMacAddress, 0, sizeof work->szMacAddress);
    std::memcpy(work->szMacAddress, mac.c_str(), mac.size() * 2);
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_TRUE(offered);
  const std::vector<BYTE> stored = PrinterData(u"MacAddress");
  ASSERT_FALSE(stored.empty());
  const std::string bytes(stored.begin(), stored.end());
  EXPECT_EQ(bytes.find("00-1B"), std::string::npos);
  EXPECT_EQ(bytes.find("<UI_>"), std::string::npos);
  EXPECT_EQ(stored.size() % 16, 0u);

  // The next opening shows the stored address again, as typed.
  std::u16string shown;
  Run([&](HWND, HWND, PageContext *context) {
    if (PageWorkArea *work = Sheet_GetWorkArea(context)) shown = work->szMacAddress;
  });
  EXPECT_EQ(shown, u"00-1B-2C-3D-4E-5F");

  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"MacAddress")), static_cast<DWORD>(ERROR_SUCCESS));
  Run([&](HWND sheet, HWND, PageContext *) { vx::ui::Press(IDOK)(sheet); });
  EXPECT_TRUE(PrinterData(u"MacAddress").empty());
}

// With automatic acquisition each activation of the page asks the device
// for its installed options: here a USB printer answering through its
// status file.
TEST_F(SettingsPage, AutomaticAcquisitionAsksTheDeviceOnActivation) {
  printer_ = env_->Add(u"Usb", u"USB001");
  ASSERT_NE(printer_, nullptr);
  DWORD need = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &need);
  std::vector<BYTE> buffer(need);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), need, &need));
  auto *info = reinterpret_cast<PRINTER_INFO_2W *>(buffer.data());
  info->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  info->pSecurityDescriptor = nullptr;
  ASSERT_TRUE(SetPrinterW(printer_, 2, buffer.data(), 0));
  const std::string devices = env_->root().path() + "/devices";
  std::filesystem::create_directories(devices);
  std::ofstream(devices + "/USB001.status") << "[PrinterStatus]\nMODEL=VX-C4030\nFWVERSION=FW3\nHDD=ENABLE\n";
  int before = -1, after = -1;
  Run([&](HWND sheet, HWND, PageContext *context) {
    PageWorkArea *work = Sheet_GetWorkArea(context);
    DevOption *options = Sheet_GetDeviceOptions(context);
    ASSERT_TRUE(work && options);
    options->AutoAcquisition = 1;
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    ASSERT_TRUE(vx::ui::ClickTab(tabs, 0));
    // What the other page found is forgotten; only this page's activation
    // can find it again.
    work->bDeviceAnswered = 0;
    before = static_cast<int>(work->bDeviceAnswered);
    ASSERT_TRUE(vx::ui::ClickTab(tabs, 1));
    after = static_cast<int>(work->bDeviceAnswered);
  });
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1) << "the page asked the device behind the USB port";
}

// The VX-C5040 wakes its device by wake-on-LAN too: its Wake On LAN button
// opens the dialog with both the wake-up check box and the MAC address field.
TEST_F(SettingsPage, WakeOnLanDialogOfTheModelWithWakeOnLanPackets) {
  env_.reset();
  env_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C5040");
  ASSERT_TRUE(env_->installed());
  printer_ = env_->Add(u"Office");
  ASSERT_NE(printer_, nullptr);
  bool opened = false;
  Run([&](HWND, HWND page, PageContext *) {
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(page, kWakeOnLan)));
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                            opened = true;
                            for (int id : {3502, 3503, 3504}) {
                              EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
                              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
                            }
                            const char *dir = std::getenv("VX_SHOT_DIR");
                            HBITMAP shot = vx::ui::PaintWindow(dialog);
                            EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir ? dir : ".") +
                                                                            "/wake_on_lan_c5040.png"));
                          }),
                          vx::ui::Press(IDCANCEL)});
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kWakeOnLan)));
  });
  EXPECT_TRUE(opened);
}

// A cancelled folder popup leaves the shared form switch off; every control
// of the page shows the model's texts.
TEST_F(SettingsPage, SharedFormNeedsItsFolder) {
  bool checked = true, folderEnabled = true;
  std::u16string emf, preserve;
  Run([&](HWND sheet, HWND page, PageContext *context) {
    emf = S::Text(page, kEmf);
    preserve = S::Text(page, kPreserve);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kShared)));
    checked = S::Checked(page, kShared);
    folderEnabled = S::Enabled(page, kSharedFolder);
    EXPECT_EQ(Sheet_GetDeviceOptions(context)->Overlay_Shared, 0);
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/settings.png"));
    }
  });
  EXPECT_FALSE(checked);
  EXPECT_FALSE(folderEnabled);
  EXPECT_EQ(emf, u"Use EMF Spooling");
  EXPECT_EQ(preserve, u"Keep My Output Method");
}

// A sheet that may not change settings disables the page's switches (those
// the model shows).
TEST_F(SettingsPage, ReadOnlySheetDisablesTheSwitches) {
  bool ran = false;
  Run([&](HWND, HWND page, PageContext *context) {
    auto *state = reinterpret_cast<SheetState *>(context->lParam);
    ASSERT_EQ(+state->wMarker, kSheetMarkerPrinter);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, kEmf)));
    const auto permission = state->bPermission;
    state->bPermission = 0;
    Settings_UpdateControlStates(page, context);
    // 1864 and 1863: Apply the First Sheet's Settings to All Sheets and
    // Hardened Security Mode, whose change only an administrator keeps.
    for (int id : {int(kEmf), int(kConstMsg), int(kServerForm), 1864, 1863, 860, 1232, int(kSecurePrint), int(kShared),
                   int(kSharedFolder), 3314, int(kPreserve), 3421, int(kWakeOnLan)}) {
      if (HWND item = GetDlgItem(page, id)) {
        EXPECT_FALSE(IsWindowEnabled(item)) << id;
      }
    }
    state->bPermission = permission;
    ran = true;
  });
  EXPECT_TRUE(ran);
}

// On every sample model the page shows Keep My Output Method in its frame
// whenever it shows the switch (the VX-C4030 offers it), and Secure Print
// Setting... only on a model whose document sheet offers Secure Print (the
// VX-C3020 keeps no jobs).
TEST(SettingsPageModels, TheOutputMethodSwitchShowsInItsFrame) {
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    const std::string name = vx::ToUtf8(model);
    SCOPED_TRACE(name);
    vx::ui::ResetScript();
    vx::test::SamplePrinters env(model);
    ASSERT_TRUE(env.installed());
    HANDLE printer = env.Add(u"Office");
    ASSERT_NE(printer, nullptr);
    bool seen = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      if (!vx::ui::ClickTab(tabs, 1)) return;
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      seen = page != nullptr;
      const bool offered = IsWindowVisible(GetDlgItem(page, kPreserve)) != 0;
      EXPECT_EQ(IsWindowVisible(GetDlgItem(page, kPreserveFrame)) != 0, offered);
      if (name == "VX-C4030") {
        EXPECT_TRUE(offered);
      }
      EXPECT_EQ(IsWindowVisible(GetDlgItem(page, kSecurePrint)) != 0, name != "VX-C3020");
      std::filesystem::create_directories("pictures");
      EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(sheet), "pictures/settings_157_" + name + ".png"));
      vx::ui::Press(IDCANCEL)(sheet);
    })});
    PrinterProperties(nullptr, printer);
    EXPECT_TRUE(seen);
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  }
}

// Secure printing made the rule keeps EMF spooling off on a printer
// connection before Vista: the EMF check box is locked and its icon says who
// made the rule, the administrator on the VX-C7060 (Always Print as Secure
// Print, stored with the printer) or the printer on the VX-C5040 (its Secure
// Print Only option, chosen on the Configure page before the Settings page
// opens).  On a newer system, or on a printer of this computer, the box
// stays free and the icon names no rule.  Both models show the user-setting
// popup's icon in their Secure Print Setting dialog before Vista: with EMF
// spooling its sign-in details are asked for when the job is spooled.
TEST(SettingsPageModels, SecurePrintRuleLocksEmfSpoolingOnAnOldConnection) {
  const std::u16string byAdmin = u"The administrator has made Secure Print the output method of every job.";
  const std::u16string byPrinter = u"The printer makes Secure Print the output method of every job.";
  const std::u16string spooled = u"With EMF spooling the sign-in details are asked for when the job is spooled.";
  const struct Case {
    const char16_t *model;
    bool oldSystem, connection;
    bool locked;
  } cases[] = {
      {u"VX-C7060", true, true, true},
      {u"VX-C7060", false, true, false},
      {u"VX-C5040", true, true, true},
      {u"VX-C5040", false, true, false},
      {u"VX-C5040", true, false, false},
  };
  for (const Case &c : cases) {
    const std::string name = vx::ToUtf8(c.model);
    const bool printerRule = name == "VX-C5040";
    SCOPED_TRACE(name + (c.oldSystem ? " before Vista" : " on a newer system") +
                 (c.connection ? " through a connection" : " on this computer"));
    vx::ui::ResetScript();
    vx::test::SamplePrinters env(c.model);
    ASSERT_TRUE(env.installed());
    HANDLE printer = env.Add(u"Office");
    ASSERT_NE(printer, nullptr);
    if (!printerRule) vx::test::SetDeviceOptions(u"Office", [](DevOption &o) { o.FixSecurePrint = 1; });
    vx::test::PrinterReach reach;
    ASSERT_TRUE(reach.Set(u"Office", c.oldSystem, c.connection));
    bool seen = false, shown = false, enabled = true, popupShown = false;
    std::u16string tip, popupTip;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      if (printerRule) {
        HWND configure = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND list = GetDlgItem(configure, kOptionList), combo = GetDlgItem(configure, kChoices);
        int row = -1;
        for (int i = 0, n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); i < n && row < 0; ++i) {
          WCHAR text[200] = {};
          if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 200) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
          if (std::u16string(text).rfind(u"Secure Print Only\t", 0) == 0) row = i;
        }
        ASSERT_GE(row, 0) << "the Configure page lists no Secure Print Only";
        ASSERT_TRUE(vx::ui::Pick(list, row));
        const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Enable"));
        ASSERT_GE(at, 0);
        ASSERT_TRUE(vx::ui::Pick(combo, static_cast<int>(at)));
      }
      if (!vx::ui::ClickTab(tabs, 1)) return;
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      seen = page != nullptr;
      shown = vx::test::IconShown(page, kEmfIcon);
      enabled = IsWindowEnabled(GetDlgItem(page, kEmf)) != 0;
      tip = vx::test::IconTip(page, kEmfIcon);
      // The icon's tip as hovering shows it, every line of it.
      std::filesystem::create_directories("pictures");
      if (HBITMAP picture = vx::test::IconTipPicture(page, kEmfIcon)) {
        EXPECT_TRUE(vx::gdi::WritePng(picture, "pictures/settings_emf_tip_" + name + (c.oldSystem ? "_before_vista" : "") +
                                                   (c.connection ? "_connection" : "") + ".png"));
      }
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
        popupShown = vx::test::IconShown(dialog, kPopupIcon);
        popupTip = vx::test::IconTip(dialog, kPopupIcon);
        vx::ui::Press(IDCANCEL)(dialog);
      })});
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kSecurePrint)));
      EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(sheet), "pictures/settings_emf_" + name +
                                                                    (c.locked ? "_secure_print_rule" : "") + ".png"));
      vx::ui::Press(IDCANCEL)(sheet);
    })});
    PrinterProperties(nullptr, printer);
    ASSERT_TRUE(seen);
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    EXPECT_TRUE(shown) << "a model that spools EMF shows the icon";
    EXPECT_EQ(enabled, !c.locked);
    const std::u16string &rule = printerRule ? byPrinter : byAdmin;
    EXPECT_EQ(tip.find(rule) != std::u16string::npos, c.locked) << vx::ToUtf8(tip);
    EXPECT_EQ(tip.find(printerRule ? byAdmin : byPrinter), std::u16string::npos) << vx::ToUtf8(tip);
    // The user-setting popup of the Secure Print Setting dialog is asked for
    // when a job is spooled, before Vista.
    EXPECT_EQ(popupShown, c.oldSystem);
    EXPECT_EQ(popupTip.find(spooled) != std::u16string::npos, c.oldSystem) << vx::ToUtf8(popupTip);
  }
}

// Before Vista the Use EMF Spooling icon lists what is asked for when a job
// is spooled, on a printer connection and on a printer of this computer, in
// every model that spools EMF.  The single-sign-on icon's reason is not among
// it, also on the models that offer single sign-on.
TEST(SettingsPageModels, EmfIconListsWhatIsAskedWhenTheJobIsSpooled) {
  const std::u16string asked[] = {u"User authentication details are asked for when the job is spooled.",
                                  u"Secure print IDs are asked for when the job is spooled.",
                                  u"Department codes are asked for when the job is spooled."};
  const std::u16string signOn = u"Single sign-on needs the printer to sign users in through a server.";
  for (const char16_t *model : {u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
    for (const bool connection : {true, false}) {
      SCOPED_TRACE(vx::ToUtf8(model) + (connection ? " through a connection" : " on this computer"));
      vx::ui::ResetScript();
      vx::test::SamplePrinters env(model);
      ASSERT_TRUE(env.installed());
      HANDLE printer = env.Add(u"Office");
      ASSERT_NE(printer, nullptr);
      vx::test::PrinterReach reach;
      ASSERT_TRUE(reach.Set(u"Office", true, connection));
      bool shown = false;
      std::u16string tip;
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
        HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        if (!vx::ui::ClickTab(tabs, 1)) return;
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        shown = vx::test::IconShown(page, kEmfIcon);
        tip = vx::test::IconTip(page, kEmfIcon);
        vx::ui::Press(IDCANCEL)(sheet);
      })});
      PrinterProperties(nullptr, printer);
      EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
      EXPECT_TRUE(shown);
      for (const std::u16string &text : asked) EXPECT_NE(tip.find(text), std::u16string::npos) << vx::ToUtf8(tip);
      EXPECT_EQ(tip.find(signOn), std::u16string::npos) << vx::ToUtf8(tip);
    }
}

}  // namespace
