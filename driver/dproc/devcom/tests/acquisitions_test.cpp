// The page acquisitions against the test device: where the answer goes,
// what the device was asked and which message the user sees.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/acquire/acquisitions.h"
#include "records/sheet_state.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "vx/ui_script.h"

namespace {

using vx::test::RelvaneDevice;
using vx::test::RelvaneScript;

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

class Acquisition : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_.Select(u"VX-C4030", u"Office", u"192.0.2.10:9100"));
    device_ = std::make_unique<RelvaneDevice>();
    ASSERT_NE(RLVA_LoadClient(), nullptr);
    printer_ = sample_.printer;
    options_ = Ctx_Current()->defaultDevOption;
    // The high-speed machine talks to the web service (interface 5.0).
    devcom_test::SelectOption(options_, "OpMachine", "Fast");
    com_ = RLVACom_Create_Impl();
    work_ = std::make_unique<PageWorkArea>();
    hf_.assign(kRlvaHeaderFooterSize, 0xEE);
    ovl_.assign(kRlvaOverlayListSize, 0xEE);
    work_->pHeaderFooterBuffer = hf_.data();
    work_->pOverlayListBuffer = ovl_.data();
    RlvaAuthCapability cap{};
    std::strcpy(cap.authKind, "Device");
    cap.publicUser = 1;
    device_->Script("GetAuthCapability", {0, "", Bytes(&cap, sizeof cap), 0});
  }
  void TearDown() override {
    RLVACom_Delete_Impl(com_);
    RLVA_FreeClient();
  }
  // The texts of the message boxes shown since `from`.
  std::vector<std::u16string> Messages(size_t from) {
    std::vector<std::u16string> texts;
    const auto& boxes = vx::ui::MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
  }

  vx::test::SampleModel sample_;
  std::unique_ptr<RelvaneDevice> device_;
  HANDLE printer_ = nullptr;
  DevOption options_{};
  OEMDEV dev_{};
  RlvaComObject* com_ = nullptr;
  std::unique_ptr<PageWorkArea> work_;
  std::vector<uint8_t> hf_, ovl_;
};

TEST_F(Acquisition, HeaderFooterLandsInTheWorkArea) {
  std::string answer(kRlvaHeaderFooterSize, '\0');
  std::memcpy(&answer[4], "Footer", 6);
  device_->Script("GetDevicePermanentSetting", {0, "", answer, 0});
  const int r = DevCom_AcquireHeaderFooter(nullptr, printer_, com_, &options_, &dev_, work_.get());
  std::string seen;
  for (const auto& q : device_->Requests()) seen += q.op + " ";
  ASSERT_EQ(r, 1) << seen << work_->szDeviceAddress;
  EXPECT_STREQ(work_->szDeviceAddress, "192.0.2.10");
  EXPECT_EQ(work_->bHeaderFooterAcquired, 1);
  EXPECT_EQ(std::memcmp(hf_.data() + 4, "Footer", 6), 0);
  std::vector<std::string> ops;
  for (const auto& r : device_->Requests()) ops.push_back(r.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"ConfigurationCheck", "AccessInit", "GetAuthCapability", "Login",
                                           "GetDevicePermanentSetting", "Logout", "AccessEnd"}));
}

TEST_F(Acquisition, FailuresAndTheirMessages) {
  const std::u16string general = u"The information could not be acquired from the printer.";
  const std::u16string login = u"The printer did not accept the login. Check the user information.";
  struct Case {
    const char* name;
    bool ex;
    const char* failingOp;
    std::vector<std::u16string> shown;
  } cases[] = {
      {"plain, request fails", false, "GetDevicePermanentSetting", {}},
      {"Ex, request fails", true, "GetDevicePermanentSetting", {general}},
      {"plain, login refused", false, "Login", {login}},
      {"Ex, login refused", true, "Login", {login}},
      {"Ex, no session", true, "ConfigurationCheck", {general}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RlvaComObject* com = RLVACom_Create_Impl();
    device_->Script("GetDevicePermanentSetting", {0, "", std::string(kRlvaHeaderFooterSize, '\0'), 0});
    device_->Script("Login", {0, "", "", 0});
    device_->Script("ConfigurationCheck", {0, "", "", 0});
    device_->Script(c.failingOp, {1, "", "", 0});
    std::fill(hf_.begin(), hf_.end(), 0xEE);
    work_->bHeaderFooterAcquired = 7;
    const size_t from = vx::ui::MessageBoxes().size();
    const int r = c.ex ? DevCom_AcquireHeaderFooterEx(nullptr, printer_, com, &options_, &dev_, work_.get())
                       : DevCom_AcquireHeaderFooter(nullptr, printer_, com, &options_, &dev_, work_.get());
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Messages(from), c.shown);
    EXPECT_EQ(work_->bHeaderFooterAcquired, 7) << "a failure leaves the flag";
    if (std::string(c.failingOp) != "ConfigurationCheck") {
      EXPECT_EQ(hf_[0], 0) << "the target was cleared";
    }
    RLVACom_Delete_Impl(com);
  }
}

TEST_F(Acquisition, DriverPasswordMismatchIsToldInAnyCase) {
  Ctx_Current()->devCap->bCapRLVADriverUserPassword = 1;
  RlvaConfiguration config{};
  config.driverLoginFlag = 1;
  device_->Script("ConfigurationCheck", {0, "", Bytes(&config, sizeof config), 0});
  device_->Script("GetFileInfoForDriver", {4, "generalpasswordMISMATCH", "", 0});
  std::char_traits<char16_t>::copy(work_->szDrvPassword, u"drv-pass", 8);
  const size_t from = vx::ui::MessageBoxes().size();
  EXPECT_EQ(DevCom_AcquireOverlayList(nullptr, printer_, com_, &options_, &dev_, work_.get()), 0);
  EXPECT_EQ(Messages(from), (std::vector<std::u16string>{
                                u"The printer did not accept the driver's password. Check the acquisition settings."}));
  const auto sent = device_->Requests("GetFileInfoForDriver");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Text("password"), "drv-pass");
  EXPECT_TRUE(device_->Requests("Login").empty()) << "the driver's own request needs no login";
}

// Without a stored driver password the driver's requests are not sent with
// an empty one: the user logs in instead.
TEST_F(Acquisition, NoEmptyDriverPassword) {
  Ctx_Current()->devCap->bCapRLVADriverUserPassword = 1;
  RlvaConfiguration config{};
  config.driverLoginFlag = 1;
  device_->Script("ConfigurationCheck", {0, "", Bytes(&config, sizeof config), 0});
  device_->Script("GetFileInfo", {0, "", std::string(kRlvaOverlayListSize, '\0'), 0});
  EXPECT_EQ(DevCom_AcquireOverlayList(nullptr, printer_, com_, &options_, &dev_, work_.get()), 1);
  EXPECT_TRUE(device_->Requests("GetFileInfoForDriver").empty());
  EXPECT_EQ(device_->Requests("Login").size(), 1u);
  EXPECT_EQ(work_->bOverlaysAcquired, 1);
}

TEST_F(Acquisition, HeaderFooterAndOverlaysAskOnlyWhatTheSettingsWant) {
  // Neither wanted: the address only, no session.
  ASSERT_EQ(DevCom_AcquireHeaderFooterAndOverlays(nullptr, printer_, u"Office", com_, &options_, &dev_, work_.get()),
            1);
  EXPECT_STREQ(work_->szDeviceAddress, "192.0.2.10");
  EXPECT_TRUE(device_->Requests().empty());
  // A refused login: both flags 0, still 1, nothing shown.
  dev_.bHeadFooter = 1;
  device_->Script("Login", {1, "", "", 0});
  const size_t from = vx::ui::MessageBoxes().size();
  ASSERT_EQ(DevCom_AcquireHeaderFooterAndOverlays(nullptr, printer_, u"Office", com_, &options_, &dev_, work_.get()),
            1);
  EXPECT_EQ(work_->bHeaderFooterAcquired, 0);
  EXPECT_TRUE(Messages(from).empty());
  EXPECT_TRUE(device_->Requests("GetDevicePermanentSetting").empty());
}

}  // namespace
