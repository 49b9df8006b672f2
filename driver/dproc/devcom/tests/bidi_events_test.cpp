// The printer-event and sheet-opening conversations through the device
// module's exports, on a printer of the sample series against the test
// device (its bidirectional answers and its web service).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_session.h"
#include "records/sheet_state.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "test_device_facts.h"
#include "select_option.h"
#include "devcom/auth/device_values.h"

namespace {

using vx::test::RelvaneDevice;

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

using CreateFn = void*(WINAPI*)();
using DeleteFn = int(WINAPI*)(void*);
using EventFn = int(WINAPI*)(HANDLE, const WCHAR*, void*, OEMDEV*, DevOption*);
using SheetFn = int(WINAPI*)(HANDLE, const WCHAR*, void*, DevOption*, void*, OEMDEV*);

class BidiEvents : public ::testing::Test {
 protected:
  bool Open(const std::u16string& port, const std::u16string& model = u"VX-C4030", bool community = true) {
    if (!sample_.Select(model, u"Office", port)) return false;
    device_ = std::make_unique<RelvaneDevice>();
    printer_ = sample_.printer;
    devices_ = sample_.env->root().path() + "/devices";
    std::filesystem::create_directories(devices_);
    WriteDevice("");
    options_ = Ctx_Current()->defaultDevOption;
    options_.nAutoAcquisition = 1;
    if (community && !vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName)) return false;
    // The high-speed machine talks to the web service (interface 5.0).
    vx::test::SelectOfferedOption(options_, "OpMachine", {"Fast", "OpMachine2"});
    dd_ = Get_DDProcModule();
    return dd_ != nullptr;
  }
  // The test device's bidirectional answers, as a high-speed machine, with
  // `extra` facts.
  void WriteDevice(const std::string& extra) {
    std::ofstream(devices_ + "/192.0.2.10.bdc") << vx::test::TestDeviceFactsOfClass(vx::test::kHighSpeedClassOid)
                                                << "optional-function 1\n"
                                                   "entry-paper 1 1 Plain\n"
                                                << extra;
  }
  template <class F>
  F Proc(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dd_, name)));
  }
  int PrinterEvent() {
    void* com = Proc<CreateFn>("RLVACom_Create")();
    const int r = Proc<EventFn>("Bidi_PrnterEvent_Initialize")(printer_, u"Office", com, &dev_, &options_);
    Proc<DeleteFn>("RLVACom_Delete")(com);
    return r;
  }
  // The bidirectional library's calls, for a failure's message.
  std::string CallLog() const {
    std::ifstream in(sample_.env->root().path() + "/bdc-calls.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const auto& r : device_->Requests()) ops.push_back(r.op);
    return ops;
  }
  void ScriptDevice(uint8_t publicUser) {
    RlvaAuthCapability cap{};
    std::strcpy(cap.authKind, "Device");
    std::strcpy(cap.accountTrackKind, "None");
    cap.publicUser = publicUser;
    device_->Script("GetAuthCapability", {0, "", Bytes(&cap, sizeof cap), 0});
  }

  vx::test::SampleModel sample_;
  std::unique_ptr<RelvaneDevice> device_;
  HANDLE printer_ = nullptr;
  HMODULE dd_ = nullptr;
  std::string devices_;
  DevOption options_{};
  OEMDEV dev_{};
};

TEST_F(BidiEvents, PrinterEventRefreshesOptionsAndStoresTheEncipheredKey) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  ScriptDevice(1);
  RlvaEncryptionSetting key{};
  std::strcpy(key.kind, "UserDefined");
  std::strcpy(key.key, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // 26 characters: 20 are kept
  device_->Script("GetPrinterEncryptionSetting", {0, "", Bytes(&key, sizeof key), 0});
  ASSERT_EQ(PrinterEvent(), 0) << CallLog();
  EXPECT_EQ(Ops(), (std::vector<std::string>{"ConfigurationCheck", "AccessInit", "GetAuthCapability", "Login",
                                             "GetPrinterEncryptionSetting", "Logout", "AccessEnd"}));
  EXPECT_EQ(options_.nUseEncryptionKey, 1);
  ASSERT_GT(options_.nEncryptionKeyLen, 0);
  // The same 20 characters enciphered here give the same record.
  DevOption expected{};
  Cipher_EncryptToJobAuth(printer_, "ABCDEFGHIJKLMNOPQRST", 20, 2, &expected);
  EXPECT_EQ(options_.nEncryptionKeyLen, expected.nEncryptionKeyLen);
  EXPECT_EQ(std::memcmp(options_.szEncryptionKey, expected.szEncryptionKey, sizeof expected.szEncryptionKey), 0);
  const std::string stored(reinterpret_cast<const char*>(options_.szEncryptionKey), sizeof options_.szEncryptionKey);
  EXPECT_EQ(stored.find("ABCDEF"), std::string::npos) << "never in clear";
}

TEST_F(BidiEvents, PrinterEventAnswers) {
  struct Case {
    const char* name;
    std::u16string port;
    int autoAcquisition;
    uint32_t configCode;
    int expected;
    bool asksWebService;
  } cases[] = {
      {"web service refuses the configuration", u"192.0.2.10:9100", 1, 1, 16, true},
      {"automatic acquisition off", u"192.0.2.10:9100", 0, 0, 0, false},
  };
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  ScriptDevice(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->Script("ConfigurationCheck", {c.configCode, "", "", 0});
    options_.nAutoAcquisition = SHORT(c.autoAcquisition);
    const size_t before = device_->Requests().size();
    EXPECT_EQ(PrinterEvent(), c.expected);
    EXPECT_EQ(device_->Requests().size() > before, c.asksWebService);
  }
}

// No read community is built in: with neither the printer's nor the
// installation's, no conversation sends the device one that is empty.
TEST_F(BidiEvents, WithoutACommunityTheDeviceIsNotAsked) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", u"VX-C4030", false));
  ScriptDevice(1);
  auto work = std::make_unique<PageWorkArea>();
  std::vector<uint8_t> hfBuffer(kRlvaHeaderFooterSize), ovlBuffer(kRlvaOverlayListSize);
  work->pHeaderFooterBuffer = hfBuffer.data();
  work->pOverlayListBuffer = ovlBuffer.data();
  options_.VerifyAuthentic = 1;
  const struct {
    const char* name;
    std::function<void()> run;
  } callers[] = {
      {"printer event", [&] { PrinterEvent(); }},
      {"sheet opening",
       [&] {
         void* com = Proc<CreateFn>("RLVACom_Create")();
         Proc<SheetFn>("Bidi_DocumentPropertySheets_Init")(printer_, u"Office", com, &options_, work.get(), &dev_);
         Proc<DeleteFn>("RLVACom_Delete")(com);
       }},
      {"print start", [&] { Bidi_DocumentEvent_CreateDC_Impl(printer_, u"Office", &options_); }},
  };
  for (const auto& c : callers) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_EQ(CallLog(), "") << "the device library was asked";
  }
}

TEST_F(BidiEvents, UsbPrinterEndsAfterTheAddress) {
  ASSERT_TRUE(Open(u"USB001"));
  EXPECT_EQ(PrinterEvent(), 0);
  EXPECT_TRUE(device_->Requests().empty());
}

TEST_F(BidiEvents, SheetOpeningFillsTheWorkArea) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  ScriptDevice(1);
  std::string hf(kRlvaHeaderFooterSize, '\0');
  std::memcpy(&hf[4], "Device header", 13);
  device_->Script("GetDevicePermanentSetting", {0, "", hf, 0});
  auto work = std::make_unique<PageWorkArea>();
  std::vector<uint8_t> hfBuffer(kRlvaHeaderFooterSize), ovlBuffer(kRlvaOverlayListSize);
  work->pHeaderFooterBuffer = hfBuffer.data();
  work->pOverlayListBuffer = ovlBuffer.data();
  dev_.bHeadFooter = 1;
  void* com = Proc<CreateFn>("RLVACom_Create")();
  ASSERT_EQ(Proc<SheetFn>("Bidi_DocumentPropertySheets_Init")(printer_, u"Office", com, &options_, work.get(), &dev_),
            0);
  EXPECT_STREQ(work->szDeviceAddress, "192.0.2.10");
  EXPECT_EQ(work->bHeaderFooterAcquired, 1);
  EXPECT_EQ(work->bOverlaysAcquired, 0);
  EXPECT_EQ(std::memcmp(hfBuffer.data() + 4, "Device header", 13), 0);
  EXPECT_EQ(+work->bUserStoreLoaded, 1u);
  EXPECT_EQ(device_->Requests("GetDevicePermanentSetting").size(), 1u);
  EXPECT_TRUE(device_->Requests("GetFileInfo").empty()) << "no device overlays asked for";

  // The second opening of the same sheet: the configuration comes from the
  // object, the user store is not loaded again.
  const size_t checks = device_->Requests("ConfigurationCheck").size();
  ASSERT_EQ(Proc<SheetFn>("Bidi_DocumentPropertySheets_Init")(printer_, u"Office", com, &options_, work.get(), &dev_),
            0);
  EXPECT_EQ(device_->Requests("ConfigurationCheck").size(), checks);
  Proc<DeleteFn>("RLVACom_Delete")(com);
}

// The group-cached sheet step: the device's lists come from the cache while
// their group's stamp is unchanged, and are asked again when the device
// gives no stamp for it.
TEST_F(BidiEvents, GroupCachedSheetAsksOnlyWhatIsNotCurrent) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", u"VX-C5040"));
  const std::string stamped =
      "renewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\nrenewal AuthSetting 4\n"
      "renewal Abbreviation 6\nrelvane-conf 1 443\nauth-capability 4 1 1 0\nsimple-login 1\n";
  WriteDevice(stamped + "renewal Overlay 5\n");
  ScriptDevice(1);
  std::string hf(kRlvaHeaderFooterSize, '\0');
  std::memcpy(&hf[4], "Cached header", 13);
  device_->Script("GetDevicePermanentSetting", {0, "", hf, 0});
  auto work = std::make_unique<PageWorkArea>();
  std::vector<uint8_t> hfBuffer(kRlvaHeaderFooterSize), ovlBuffer(kRlvaOverlayListSize);
  work->pHeaderFooterBuffer = hfBuffer.data();
  work->pOverlayListBuffer = ovlBuffer.data();
  dev_.bHeadFooter = 1;
  auto open = [&] {
    void* com = Proc<CreateFn>("RLVACom_Create")();
    std::fill(hfBuffer.begin(), hfBuffer.end(), 0);
    const int r =
        Proc<SheetFn>("Bidi_DocumentPropertySheets_Init")(printer_, u"Office", com, &options_, work.get(), &dev_);
    Proc<DeleteFn>("RLVACom_Delete")(com);
    return r;
  };
  ASSERT_EQ(open(), 0) << CallLog();
  EXPECT_EQ(work->bHeaderFooterAcquired, 1);
  EXPECT_EQ(device_->Requests("GetDevicePermanentSetting").size(), 1u);
  EXPECT_TRUE(device_->Requests("ConfigurationCheck").empty()) << "the configuration came with the query";

  // Unchanged stamps: the answer comes from the cache.
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(work->bHeaderFooterAcquired, 1);
  EXPECT_EQ(std::memcmp(hfBuffer.data() + 4, "Cached header", 13), 0);
  EXPECT_EQ(device_->Requests("GetDevicePermanentSetting").size(), 1u);

  // No stamp for the group (status 2): asked again.
  WriteDevice(stamped);
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(device_->Requests("GetDevicePermanentSetting").size(), 2u);
  EXPECT_EQ(work->bHeaderFooterAcquired, 1);
}

// The group-cached printer event: the configuration and the capability come
// with the device query, so the web service is not asked for them; without
// a stored driver password the key is not asked for (never with an empty
// password).
TEST_F(BidiEvents, GroupCachedPrinterEventTakesTheQuerysAnswers) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", u"VX-C5040"));
  WriteDevice(
      "renewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\nrenewal AuthSetting 4\n"
      "relvane-conf 1 443\nauth-capability 4 1 1 0\nencryption 0 1\n");
  ScriptDevice(1);
  ASSERT_EQ(PrinterEvent(), 0) << CallLog();
  const auto ops = Ops();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "AccessInit"), 1) << CallLog();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "ConfigurationCheck"), 0) << "the configuration came with the query";
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "GetAuthCapability"), 0) << "so did the capability";
  for (const auto& r : device_->Requests())
    if (r.Has("password")) {
      EXPECT_FALSE(r.Text("password").empty()) << r.op;
    }
  EXPECT_TRUE(device_->Requests("GetPrinterEncryptionSetting").empty());
  EXPECT_FALSE(CallLog().empty()) << "the device query ran";
}

// Device-context creation (this module's own export): 1 when nothing is
// needed or the device answered, 0 when no session could be had; a sign-on
// host that cannot be kept ends it after the query, with 1 and no refresh.
TEST_F(BidiEvents, CreateDCAnswers) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", u"VX-C5040"));
  ASSERT_NE(RLVA_LoadClient(), nullptr);
  ScriptDevice(0);
  struct Case {
    const char* name;
    int autoAcquisition;
    uint32_t configCode;
    bool hostNotKept;
    int expected;
  } cases[] = {
      {"nothing to do", 0, 0, false, 1},
      {"the device answers", 1, 0, false, 1},
      {"no session", 1, 1, false, 0},
      {"the sign-on host cannot be kept", 1, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options_.nAutoAcquisition = SHORT(c.autoAcquisition);
    device_->Script("ConfigurationCheck", {c.configCode, "", "", 0});
    if (c.hostNotKept) {
      ASSERT_TRUE(vx::test::SelectOption(options_, "DevSingleSignOn", "DevSSO_Ena"));
      // The printer's per-user key cannot be reached (no vendor folder to
      // put it in); the device is still asked with the printer's community.
      ASSERT_TRUE(DevCom_StoreSNMPCommunity(printer_, "public"));
      Ctx_Current()->vendorKeyName[0] = 0;
    }
    const size_t refreshes = device_->Requests("GetAuthCapability").size();
    EXPECT_EQ(Bidi_DocumentEvent_CreateDC_Impl(printer_, u"Office", &options_), c.expected);
    if (c.hostNotKept) {
      EXPECT_EQ(device_->Requests("GetAuthCapability").size(), refreshes);
    }
  }
  RLVA_FreeClient();
}

}  // namespace
