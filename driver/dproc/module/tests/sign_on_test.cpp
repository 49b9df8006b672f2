// Single sign-on in the User Authentication dialog of a real document sheet:
// VORDEX_U, loaded by the sheet, tells the dialog's sign-on hint which
// service and host the sheet's device names and asks the realm for a ticket
// for that service.  Signed in to the realm, the sign-on box is usable and
// the icon says single sign-on is ready; signed out, the box is off and the
// icon says why.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "commctrl.h"
#include "devcom/rlva_client.h"
#include "kdc.h"
#include "prsht.h"
#include "records/devmode.h"
#include "records/prndev.h"
#include "relvane_answers.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "test_device_facts.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace ui = vx::ui;

constexpr int kBasicsTab = 1;         // My Tab comes first
constexpr int kAuthentication = 2170;  // the Basics page's button
constexpr int kSignOn = 3430, kSignOnIcon = 3431;

// The text every tooltip window the dialog owns gives `control`.
std::u16string TipOf(HWND dialog, int control) {
  HWND item = GetDlgItem(dialog, control);
  std::u16string text;
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    if (GetWindow(w, GW_OWNER) != dialog) continue;
    ui::TooltipState state;
    if (!ui::TooltipInfo(w, &state)) continue;
    for (const ui::TooltipTool& t : state.tools)
      if (t.id == reinterpret_cast<UINT_PTR>(item) || t.id == static_cast<UINT_PTR>(control)) text += t.text;
  }
  return text;
}

TEST(SheetSignOn, TheSheetsDeviceNamesTheServiceTheRealmIsAskedFor) {
  VX_START_KDC(kdc, {"service/192.0.2.10"});
  const std::u16string name = u"Sign-On Printer";
  vx::test::SampleModel model;
  ASSERT_TRUE(model.Select(u"VX-C5040", name));
  HANDLE printer = model.printer;

  // The test device: its two-way answers, and a web service that signs
  // users in through a server and names its sign-on service and host.
  vx::test::DescribeTestDevice(model.env->root().path(), vx::test::kTestDeviceFacts);
  vx::test::RelvaneDevice device;
  vx::test::ScriptAuthCapability(device, "Server", 1);
  RlvaConfiguration config{};
  std::strcpy(config.ssoService, "service");
  std::strcpy(config.ssoHost, "192.0.2.10");
  device.Script("ConfigurationCheck", {0, "", std::string(reinterpret_cast<const char*>(&config), sizeof config), 0});
  ASSERT_TRUE(vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName));

  // The administrator has the device sign users in through a server with
  // single sign-on, and the driver ask the device at its fixed address.
  auto opt = std::make_unique<DevOption>();
  ASSERT_EQ(PrnDev_GetDevOption(printer, opt.get(), nullptr), kPrnDevOk);
  ASSERT_TRUE(vx::test::SelectOption(*opt, "DevUserAuthentication", "DevUserAuthentic_GeneralSV"));
  ASSERT_TRUE(vx::test::SelectOption(*opt, "DevSingleSignOn", "DevSSO_Ena"));
  ASSERT_TRUE(vx::test::SelectOption(*opt, "OpMachine", "OpMachine1"));
  opt->nAutoAcquisition = 1;
  opt->byAcquisitionTarget = 2;
  std::memset(opt->szAcquisitionAddress, 0, sizeof opt->szAcquisitionAddress);
  std::memcpy(opt->szAcquisitionAddress, u"192.0.2.10", 20);
  ASSERT_EQ(PrnDev_SetDevOption(printer, opt.get()), kPrnDevOk);

  const std::u16string ready = u"Single sign-on is ready: your Windows sign-in is used.";
  const std::u16string notReady = u"Single sign-on is not ready: sign in with your user name and password.";
  struct Case {
    const char* what;
    bool signedIn;
    bool usable;
    std::u16string tip;
  } cases[] = {{"signed in", true, true, ready}, {"signed out", false, false, notReady}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.signedIn) kdc->SignOut();
    const int asked = kdc->TicketRequestsFor("service/192.0.2.10@VX.TEST");
    ui::ResetScript();
    bool opened = false, usable = !c.usable;
    std::u16string tip;
    ui::AnswerDialog({ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      ASSERT_TRUE(ui::ClickTab(tabs, kBasicsTab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_NE(page, nullptr);
      EXPECT_TRUE(ui::Click(GetDlgItem(page, kAuthentication)));
      ui::Press(IDCANCEL)(sheet);
    })});
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        opened = true;
                        usable = IsWindowEnabled(GetDlgItem(dialog, kSignOn)) != 0;
                        tip = TipOf(dialog, kSignOnIcon);
                      }),
                      ui::Press(IDCANCEL)});
    auto out = std::make_unique<DocDMode>();
    DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(name.c_str()), &out->dmPublic, nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    std::string trail;
    for (const auto& r : device.Requests()) trail += r.op + " ";
    ASSERT_TRUE(opened) << trail;
    EXPECT_EQ(usable, c.usable) << trail << kdc->Log();
    EXPECT_EQ(tip, c.tip) << trail << kdc->Log();
    // Signed out there is no ticket to ask with: the realm hears nothing.
    EXPECT_EQ(kdc->TicketRequestsFor("service/192.0.2.10@VX.TEST") > asked, c.signedIn) << kdc->Log();
  }
  ui::ResetScript();
}

}  // namespace
