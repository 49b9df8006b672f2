// Device wake-up: the 3-second throttle on the window manager's clock, the
// wireless-LAN table over the sample's device options, the answers of the
// device module's export for the sample printers and what it sends, and the
// network wake-up question at print start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "devcom/bidi/wake_on_call.h"
#include "devcom/link/device_link.h"
#include "qmdc/qmdc.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "test_device_facts.h"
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

// Every row of the wireless-LAN table for both answers, and combinations no
// row holds, over the device options of the sample model that has them.
TEST(WakeOnCall, WirelessLanTableDecidesBothWakeUps) {
  vx::test::SampleModel sample;
  ASSERT_TRUE(sample.Select(u"VX-C5040"));
  constexpr const char* Dis = "DisOpWLAN";
  constexpr const char* Ena = "EnaOpWLAN";
  constexpr const char* ModeNo = "OpWLAN_Mode_NotUse";
  constexpr const char* ErP = "OpWLAN_Mode_ErPOnly";
  constexpr const char* RetNo = "OpWLAN_ErpRet_NotUse";
  constexpr const char* Mp = "OpWLAN_ErpRet_MP";
  constexpr const char* Uni = "OpWLAN_ErpRet_Uni";
  const struct Case {
    const char *wlan, *mode, *ret;
    int check, mac, wol, wake;
  } cases[] = {
      {Dis, ModeNo, RetNo, 0, 0, 0, 0}, {Dis, ModeNo, RetNo, 0, 1, 0, 0}, {Dis, ModeNo, RetNo, 1, 0, 0, 1},
      {Dis, ModeNo, RetNo, 1, 1, 0, 1}, {Ena, ModeNo, RetNo, 1, 0, 0, 1}, {Ena, ModeNo, RetNo, 1, 1, 0, 1},
      {Ena, ErP, RetNo, 0, 0, 0, 0},    {Ena, ErP, RetNo, 0, 1, 0, 0},    {Ena, ErP, RetNo, 1, 0, 0, 1},
      {Ena, ErP, RetNo, 1, 1, 0, 1},    {Ena, ErP, Mp, 0, 0, 0, 0},       {Ena, ErP, Mp, 0, 1, 0, 0},
      {Ena, ErP, Mp, 1, 0, 0, 1},       {Ena, ErP, Mp, 1, 1, 1, 1},       {Ena, ErP, Uni, 0, 0, 0, 0},
      {Ena, ErP, Uni, 0, 1, 0, 0},      {Ena, ErP, Uni, 1, 0, 0, 1},      {Ena, ErP, Uni, 1, 1, 0, 1},
      // No row: each of these differs from a row that answers 1 in one entry.
      {Ena, ModeNo, Mp, 1, 1, 0, 0},    {Ena, ModeNo, Uni, 1, 0, 0, 0},   {Dis, ErP, Mp, 1, 1, 0, 0},
      {Dis, ErP, RetNo, 1, 0, 0, 0},    {Dis, ModeNo, Mp, 1, 1, 0, 0},    {Ena, ModeNo, RetNo, 0, 1, 0, 0},
      {Ena, ErP, Mp, 2, 1, 0, 0},
  };
  for (const Case& c : cases) {
    DevOption options = Ctx_Current()->defaultDevOption;
    ASSERT_TRUE(vx::test::SelectOption(options, "OpWLAN", c.wlan));
    ASSERT_TRUE(vx::test::SelectOption(options, "OpWLAN_Mode", c.mode));
    ASSERT_TRUE(vx::test::SelectOption(options, "OpWLAN_ErpRet", c.ret));
    options.ChkWakeUpDevice = int16_t(c.check);
    const std::string what = std::string(c.wlan) + " " + c.mode + " " + c.ret + " check " + std::to_string(c.check) +
                             " mac " + std::to_string(c.mac);
    EXPECT_EQ(DevCom_WlanWantsWakeOnLan(&options, c.mac), c.wol) << what;
    EXPECT_EQ(DevCom_WlanWantsWakeUp(&options, c.mac), c.wake) << what;
  }
  // Only the two answers are named.
  DevOption options = Ctx_Current()->defaultDevOption;
  options.ChkWakeUpDevice = 1;
  EXPECT_EQ(DevCom_GetWlanDecision(&options, "ChkWakeUpDevice", 0), 1);
  EXPECT_EQ(DevCom_GetWlanDecision(&options, "OpWLAN", 0), 0);
  EXPECT_EQ(DevCom_GetWlanDecision(&options, nullptr, 0), 0);
}

using WakeFn = int(WINAPI*)(HANDLE, const WCHAR*, DevOption*);

// The sample model source with the VX-C5040's wake-up switch changed,
// compiled.
qmdc::Bytes C5040WakingBy(const std::string& wakeOnCall) {
  std::ifstream in(VX_SOURCE_DIR "/models/series-c/VORDEX_D.qmds");
  std::string source((std::istreambuf_iterator<char>(in)), {});
  const std::string from = "pair key=\"WakeOnCall\" value=\"SLEEP2&ERP\"";
  const size_t at = source.find(from, source.find("group switches-c5040"));
  if (at == std::string::npos) return {};
  source.replace(at, from.size(), "pair key=\"WakeOnCall\" value=\"" + wakeOnCall + "\"");
  return qmdc::CompileText(source);
}

class WakeExport : public ::testing::Test {
 protected:
  // The sample printer of `model` on `port`, of the sample model or of the
  // compiled `variant` of it.
  bool Open(const std::u16string& port, const std::u16string& model = u"VX-C4030", const qmdc::Bytes& variant = {}) {
    auto place = [&](const std::u16string& dir) {
      const std::string folder = vx::LinuxPath(dir);
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
          .write(reinterpret_cast<const char*>(variant.data()), std::streamsize(variant.size()));
    };
    if (!sample_.Select(model, u"Office", port, variant.empty() ? nullptr : std::function(place))) return false;
    device_ = std::make_unique<vx::test::RelvaneDevice>();
    vx::test::DescribeTestDevice(sample_.env->root().path(), "communication 7\nnet 00005E0053AF 1 3 0\n");
    // The read community the installer gives the driver.
    if (!vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName)) return false;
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
  // The calls of the bidirectional library so far, one a line.
  std::string BdcCalls() const {
    std::ifstream in(sample_.env->root().path() + "/bdc-calls.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static size_t Lines(const std::string& log, const std::string& line) {
    size_t n = 0;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
  }
  vx::test::SampleModel sample_;
  std::unique_ptr<vx::test::RelvaneDevice> device_;
  DevOption options_{};
  HMODULE dd_ = nullptr;
};

TEST_F(WakeExport, AnswersByPortAndInterfaceVersion) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  EXPECT_EQ(Ctx_Current()->devCap->nCapWakeOnCall, 2);
  // The high-speed machine speaks a wake-up version: with the wake-up ticked
  // and no wireless LAN, the web service is asked to wake the device.
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpMachine", "Fast"));
  EXPECT_EQ(Wake(), 0);
  EXPECT_EQ(device_->Requests("WakeUpDevice").size(), 1u);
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

// Wake-on-LAN goes out only for a model whose wake-up switch is
// "SLEEP2&ERP", on the table's row that wants it and with a MAC address
// stored; the web-service wake-up follows the table for any wake-up model.
struct WolCase {
  const char* what;
  const char16_t* model;
  const char* wakeOnCall;  // a variant of the VX-C5040's switch; null: the sample's
  int capability;          // the switch as the model reads it
  const char* storedMac;
  bool wol;
  size_t wakeUps;
};
void PrintTo(const WolCase& c, std::ostream* os) { *os << c.what; }

class WakeOnLanGate : public WakeExport, public ::testing::WithParamInterface<WolCase> {};

TEST_P(WakeOnLanGate, SendsWhatTheModelAndTheTableAllow) {
  const WolCase& c = GetParam();
  ASSERT_TRUE(Open(u"192.0.2.10:9100", c.model, c.wakeOnCall ? C5040WakingBy(c.wakeOnCall) : qmdc::Bytes{}));
  EXPECT_EQ(Ctx_Current()->devCap->nCapWakeOnCall, c.capability);
  if (c.storedMac) {
    ASSERT_TRUE(DevCom_StoreMacAddress(sample_.printer, c.storedMac));
  }
  ASSERT_TRUE(vx::test::SelectOfferedOption(options_, "OpMachine", {"Fast", "OpMachine2"}));
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpWLAN", "EnaOpWLAN"));
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpWLAN_Mode", "OpWLAN_Mode_ErPOnly"));
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpWLAN_ErpRet", "OpWLAN_ErpRet_MP"));
  EXPECT_EQ(Wake(), 0);
  EXPECT_EQ(Lines(BdcCalls(), "BdcSendWOL\t00005E0053AF"), c.wol ? 1u : 0u) << BdcCalls();
  EXPECT_EQ(BdcCalls().find("BdcSendWOL") != std::string::npos, c.wol) << BdcCalls();
  EXPECT_EQ(device_->Requests("WakeUpDevice").size(), c.wakeUps);
}

INSTANTIATE_TEST_SUITE_P(
    Models, WakeOnLanGate,
    ::testing::Values(WolCase{"SleepAndErp", u"VX-C5040", nullptr, 3, "<BDC>00005E0053AF", true, 1},
                      WolCase{"SleepAndErpTypedMac", u"VX-C5040", nullptr, 3, "<UI_>00-00-5E-00-53-AF", true, 1},
                      WolCase{"SleepAndErpNoMac", u"VX-C5040", nullptr, 3, nullptr, false, 1},
                      WolCase{"SleepOnly", u"VX-C5040", "SLEEP2", 2, "<BDC>00005E0053AF", false, 1},
                      WolCase{"SleepOnlyModel", u"VX-C4030", nullptr, 2, "<BDC>00005E0053AF", false, 1}),
    [](const ::testing::TestParamInfo<WolCase>& info) { return std::string(info.param.what); });

// Every sample model that offers the wake-up carries the wireless-LAN options
// the wake-up decides on: with the wake-up ticked, a device without wireless
// LAN is woken through its web service.  (The VX-C3020's machines speak an
// interface without the wake-up, and it does not offer it.)
class WakeOnEveryModel : public WakeExport, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(WakeOnEveryModel, TickedWakeUpWakesTheDevice) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", GetParam()));
  ASSERT_NE(Ctx_Current()->devCap->nCapWakeOnCall, 0);
  ASSERT_TRUE(vx::test::SelectOfferedOption(options_, "OpMachine", {"Fast", "OpMachine2"}));
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpWLAN", "DisOpWLAN"));
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpWLAN_Mode", "OpWLAN_Mode_NotUse"));
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpWLAN_ErpRet", "OpWLAN_ErpRet_NotUse"));
  EXPECT_EQ(Wake(), 0);
  EXPECT_EQ(device_->Requests("WakeUpDevice").size(), 1u);
  // Not ticked: nothing is asked.
  options_.ChkWakeUpDevice = 0;
  EXPECT_EQ(Wake(), 0);
  EXPECT_EQ(device_->Requests("WakeUpDevice").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Models, WakeOnEveryModel,
                         ::testing::Values(u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060",
                                           u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"),
                         [](const ::testing::TestParamInfo<const char16_t*>& info) {
                           std::string name;
                           for (const char16_t* c = info.param; *c; ++c)
                             if (*c != u'-') name += static_cast<char>(*c);
                           return name;
                         });

// Before printing, the network wake-up state is asked of a model with the
// MIB switch for output methods 0, 8 and 10 only, through the print-start
// capability operation on a network port.
class PrintStartNetWakeup : public WakeExport {
 protected:
  // Whether the capability operation asked the network wake-up state for a
  // job of `method`.
  bool Asked(int method) {
    using CapabilityFn = int(WINAPI*)(HANDLE, const WCHAR*, void*, DevOption*, void*, int, OEMDEV*);
    auto capability = reinterpret_cast<CapabilityFn>(
        reinterpret_cast<void*>(GetProcAddress(dd_, "Bidi_PrintStart_GetAuthCapability")));
    if (!capability) return false;
    options_.nAutoAcquisition = 0;
    options_.VerifyAuthentic = 0;
    OEMDEV dev{};
    dev.nOutputMethod = method;
    char address[64] = {};
    const size_t before = Lines(BdcCalls(), kAsked);
    capability(sample_.printer, u"Office", nullptr, &options_, address, sizeof address, &dev);
    EXPECT_STREQ(address, "192.0.2.10");
    return Lines(BdcCalls(), kAsked) > before;
  }
  static constexpr const char* kAsked = "BdcGetDevNetWakeup\t192.0.2.10";
};

TEST_F(PrintStartNetWakeup, AskedOnlyForItsOutputMethods) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", u"VX-C5040"));
  EXPECT_EQ(Ctx_Current()->devCap->bCapWakeOnCall_MIB, 1);
  const struct {
    int method;
    bool asked;
  } cases[] = {{0, true}, {8, true}, {10, true}, {0x108, true}, {3, false}, {1, false}, {9, false}};
  for (const auto& c : cases) EXPECT_EQ(Asked(c.method), c.asked) << c.method;
}

TEST_F(PrintStartNetWakeup, NeverAskedWithoutTheModelSwitch) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", u"VX-C4030"));
  EXPECT_EQ(Ctx_Current()->devCap->bCapWakeOnCall_MIB, 0);
  for (int method : {0, 8, 10}) EXPECT_FALSE(Asked(method)) << method;
}

}  // namespace
