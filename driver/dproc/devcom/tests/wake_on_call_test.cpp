// Device wake-up: the 3-second throttle on the window manager's clock and
// the answers of the device module's export for the sample printers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/bidi/wake_on_call.h"
#include "devcom/link/device_link.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "timeapi.h"
#include "vx/ui_script.h"

namespace {

TEST(WakeOnCall, ThrottleCountsUnsignedMillisecondsAcrossTheWrap) {
  EXPECT_EQ(Bidi_IsWakeOnCallDue(u"P"), 1) << "the first call";
  vx::ui::AdvanceClock(2999);
  EXPECT_EQ(Bidi_IsWakeOnCallDue(u"P"), 0);
  EXPECT_EQ(Bidi_IsWakeOnCallDue(u"Q"), 1) << "kept per printer";
  vx::ui::AdvanceClock(3000);
  EXPECT_EQ(Bidi_IsWakeOnCallDue(u"P"), 1);

  // Just before the counter wraps, and across it.
  vx::ui::AdvanceClock(0xFFFFFFFFu - timeGetTime() - 1000);
  EXPECT_EQ(Bidi_IsWakeOnCallDue(u"P"), 1);
  vx::ui::AdvanceClock(2999);
  EXPECT_LT(timeGetTime(), 3000u) << "wrapped";
  EXPECT_EQ(Bidi_IsWakeOnCallDue(u"P"), 0);
  vx::ui::AdvanceClock(3000);
  EXPECT_EQ(Bidi_IsWakeOnCallDue(u"P"), 1);
}

TEST(WakeOnCall, NetWakeupIsAskedOnlyForItsOutputMethods) {
  struct Case {
    int method, expected;
  } cases[] = {{0, 1}, {8, 1}, {10, 1}, {0x108, 1}, {3, 0}, {1, 0}, {9, 0}};
  for (const Case& c : cases) EXPECT_EQ(DevCom_IsNetWakeupOutputMethod(c.method), c.expected) << c.method;
}

using WakeFn = int(WINAPI*)(HANDLE, const WCHAR*, DevOption*);

class WakeExport : public ::testing::Test {
 protected:
  bool Open(const std::u16string& port) {
    if (!sample_.Select(u"VX-C4030", u"Office", port)) return false;
    device_ = std::make_unique<vx::test::RelvaneDevice>();
    const std::string devices = sample_.env->root().path() + "/devices";
    std::filesystem::create_directories(devices);
    std::ofstream(devices + "/192.0.2.10.bdc") << "communication 7\n"
                                                  "net 00005E0053AF 1 3 0\n";
    options_ = Ctx_Current()->defaultDevOption;
    options_.ChkWakeUpDevice = 1;
    dd_ = Get_DDProcModule();
    return dd_ != nullptr;
  }
  int Wake() {
    vx::ui::AdvanceClock(3000);
    auto fn = reinterpret_cast<WakeFn>(reinterpret_cast<void*>(GetProcAddress(dd_, "Bidi_WakeOnCall")));
    return fn ? fn(sample_.printer, u"Office", &options_) : -1;
  }
  vx::test::SampleModel sample_;
  std::unique_ptr<vx::test::RelvaneDevice> device_;
  DevOption options_{};
  HMODULE dd_ = nullptr;
};

TEST_F(WakeExport, AnswersByPortAndInterfaceVersion) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  Ctx_Current()->devCap->nCapWakeOnCall = 2;
  // The high-speed machine speaks a wake-up version; without wireless-LAN
  // options that match a row nothing is sent, and that is no failure.
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpMachine", "Fast"));
  EXPECT_EQ(Wake(), 0);
  EXPECT_TRUE(device_->Requests().empty());
  // A machine whose interface has no wake-up cannot be woken.
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpMachine", "Standard"));
  EXPECT_EQ(Wake(), 16);
  // Asked again at once: nothing is done.
  auto fn = reinterpret_cast<WakeFn>(reinterpret_cast<void*>(GetProcAddress(dd_, "Bidi_WakeOnCall")));
  EXPECT_EQ(fn(sample_.printer, u"Office", &options_), 0);
}

TEST_F(WakeExport, UsbPrinterIsNotWoken) {
  ASSERT_TRUE(Open(u"USB001"));
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpMachine", "Fast"));
  EXPECT_EQ(Wake(), 0);
  EXPECT_TRUE(device_->Requests().empty());
}

}  // namespace
