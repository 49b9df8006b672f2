// The print-start conversations through the device module's exports, in the
// order the spooler interface calls them, on a printer of the sample series
// against the test device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/device_values.h"
#include "devcom/bidi/print_start.h"
#include "devcom/auth/user_login.h"
#include "devcom/link/device_link.h"
#include "devcom/rlva_client.h"
#include "devcom/session/rlva_session.h"
#include "qmdc/qmdc.h"
#include "relvane_answers.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "test_device_facts.h"
#include "select_option.h"
#include "user_helpers/user_helpers.h"
#include "vx/paths.h"
#include "vx/security.h"
#include "vx/text.h"
#include "winreg.h"

namespace {

using vx::test::RelvaneDevice;

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

using CreateFn = void*(WINAPI*)();
using DeleteFn = int(WINAPI*)(void*);
using CapabilityFn = int(WINAPI*)(HANDLE, const WCHAR*, void*, DevOption*, void*, int, OEMDEV*);
using CommunicateFn = int(WINAPI*)(HANDLE, DevOption*, void*, const char*, int*);
using VerifyFn = int(WINAPI*)(HANDLE, const char*, void*, OEMDEV*, DevOption*, void*, int, int, int, int, int, int,
                              int);
using KeyFn = int(WINAPI*)(HANDLE, const char*, void*, OEMDEV*, DevOption*, int);

class PrintStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_.Select(model_, u"Office", u"192.0.2.10:9100", beforeInstall_));
    device_ = std::make_unique<RelvaneDevice>();
    printer_ = sample_.printer;
    // A high-speed machine, the one the printer is set up for below.
    vx::test::DescribeTestDevice(sample_.env->root().path(),
                                 vx::test::TestDeviceFactsOfClass(vx::test::kHighSpeedClassOid) + facts_);
    ASSERT_TRUE(vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName));
    dd_ = Get_DDProcModule();
    ASSERT_NE(dd_, nullptr);
    CmnDevCap& cap = *Ctx_Current()->devCap;
    cap.bCapUserAuthentication = 1;
    cap.bCapEncryptionKey = 1;
    options_ = Ctx_Current()->defaultDevOption;
    ASSERT_TRUE(vx::test::SelectOfferedOption(options_, "OpMachine", {"Fast", "OpMachine2"}));
    ASSERT_TRUE(vx::test::SelectOption(options_, "DevUserAuthentication", "DevUserAuthentic_Engin"));
    options_.nAutoAcquisition = 0;
    options_.VerifyAuthentic = 1;
    options_.PopupAuthenticDlg = 0;
    Identity(u"alice", u"pw");

    vx::test::ScriptAuthCapability(*device_, "Device", 0);
    vx::test::ScriptEncryptionKey(*device_, "UserDefined", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    com_ = Proc<CreateFn>("RLVACom_Create")();
    ASSERT_NE(com_, nullptr);
  }
  void TearDown() override {
    if (com_) Proc<DeleteFn>("RLVACom_Delete")(com_);
  }
  void Identity(const char16_t* user, const char16_t* password) {
    std::memset(&dev_, 0, sizeof dev_);
    std::char_traits<char16_t>::copy(dev_.szUserNameW, user, std::char_traits<char16_t>::length(user));
    BYTE buffer[162] = {};
    const size_t bytes = std::char_traits<char16_t>::length(password) * 2;
    std::memcpy(buffer, password, bytes);
    const int32_t n = Cipher_EncryptPasswordBinary(printer_, buffer, sizeof buffer, DWORD(bytes));
    ASSERT_GT(n, 0);
    std::memcpy(dev_.byUserPass, buffer, sizeof dev_.byUserPass);
    dev_.wUserPassLen = WORD(n);
    dev_.bUserAuthOn = 1;
  }
  template <class F>
  F Proc(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dd_, name)));
  }
  int Capability() {
    std::memset(address_, 'x', sizeof address_);
    return Proc<CapabilityFn>("Bidi_PrintStart_GetAuthCapability")(printer_, u"Office", com_, &options_, address_,
                                                                    sizeof address_, &dev_);
  }
  int Verify(int capability, int detailSize = sizeof detail_) {
    std::memset(detail_, 'x', sizeof detail_);
    return Proc<VerifyFn>("Bidi_PrintStart_VerifyAndEncryptKey")(printer_, "192.0.2.10", com_, &dev_, &options_,
                                                                 detail_, detailSize, 0, 0, -1, 0, 0, capability);
  }
  int Key(int capability) {
    return Proc<KeyFn>("Bidi_PrintStart_GetEncryptionKey")(printer_, "192.0.2.10", com_, &dev_, &options_,
                                                           capability);
  }
  const RlvaComObject& Com() const { return *static_cast<const RlvaComObject*>(com_); }
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const auto& r : device_->Requests()) ops.push_back(r.op);
    return ops;
  }
  std::string CallLog() const {
    std::ifstream in(sample_.env->root().path() + "/bdc-calls.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t Count(const std::string& op) const { return device_->Requests(op).size(); }
  // Every web-service access is ended.
  void ExpectNothingOpen() const {
    EXPECT_EQ(Count("AccessInit"), Count("AccessEnd"));
    EXPECT_EQ(Count("Login"), Count("Logout") + LoginsRefused());
  }
  size_t LoginsRefused() const { return refused_; }

  std::u16string model_ = u"VX-C4030";
  std::function<void(const std::u16string&)> beforeInstall_;  // may put a variant of the model in place
  std::string facts_;
  vx::test::SampleModel sample_;
  std::unique_ptr<RelvaneDevice> device_;
  HANDLE printer_ = nullptr;
  HMODULE dd_ = nullptr;
  DevOption options_{};
  OEMDEV dev_{};
  void* com_ = nullptr;
  char address_[64];
  char detail_[260];
  size_t refused_ = 0;
};

// Capability, login and key in one session that the capability call opened.
TEST_F(PrintStart, CapabilityLoginAndKeyShareOneHeldSession) {
  options_.nAutoAcquisition = 1;
  ASSERT_EQ(Capability(), 1) << CallLog();
  EXPECT_STREQ(address_, "192.0.2.10");
  EXPECT_EQ(Com().liveSession, 1u) << "the session is held for the later calls";
  EXPECT_EQ(Count("AccessInit"), 1u);
  EXPECT_EQ(Count("AccessEnd"), 0u);

  ASSERT_EQ(Verify(1), 0) << detail_;
  EXPECT_EQ(detail_[0], 0);
  EXPECT_EQ(Com().liveSession, 0u);
  EXPECT_EQ(Com().sessionSlot, &Com().sessionArea);
  EXPECT_EQ(Count("AccessInit"), 1u) << "no second session";
  const auto logins = device_->Requests("Login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].Text("user"), "alice");
  EXPECT_EQ(logins[0].Text("password"), "pw");
  std::set<uint64_t> sessions;
  std::string trail;
  for (const auto& r : device_->Requests()) {
    trail += r.op + ":" + std::to_string(r.session) + " ";
    if (r.session) sessions.insert(r.session);  // 0: before an access was opened
  }
  EXPECT_EQ(sessions.size(), 1u) << "every request in the held session: " << trail;
  EXPECT_EQ(Count("GetPrinterEncryptionSetting"), 1u);
  EXPECT_EQ(options_.nUseEncryptionKey, 1);
  DevOption expected{};
  Cipher_EncryptToJobAuth(printer_, "ABCDEFGHIJKLMNOPQRST", 20, 2, &expected);
  EXPECT_EQ(options_.nEncryptionKeyLen, expected.nEncryptionKeyLen);
  EXPECT_EQ(std::memcmp(options_.szEncryptionKey, expected.szEncryptionKey, sizeof expected.szEncryptionKey), 0);
  ExpectNothingOpen();
}

// A refused password: the device's code and detail go back, no key is
// fetched, the session ends.
TEST_F(PrintStart, RefusedLoginKeepsCodeAndDetailAndFetchesNoKey) {
  options_.nAutoAcquisition = 1;
  device_->Script("Login", {4, "GeneralPasswordMismatch", "", 0});
  ASSERT_EQ(Capability(), 1);
  EXPECT_EQ(Verify(1), 4);
  EXPECT_STREQ(detail_, "GeneralPasswordMismatch");
  EXPECT_EQ(Count("GetPrinterEncryptionSetting"), 0u);
  EXPECT_EQ(options_.nEncryptionKeyLen, Ctx_Current()->defaultDevOption.nEncryptionKeyLen);
  EXPECT_EQ(Com().liveSession, 0u);
  refused_ = 1;
  ExpectNothingOpen();

  // A detail longer than the caller's buffer is cut within it.
  EXPECT_EQ(Verify(1, 8), 4);
  EXPECT_STREQ(detail_, "General");
}

// Which calls reach the device, by the capability result and the options.
TEST_F(PrintStart, WhatEachCallAsksAndWhichSessionItUses) {
  // A failed capability: neither the verification nor the key asks anything.
  EXPECT_EQ(Verify(0), 1);
  EXPECT_EQ(Key(0), 0);
  EXPECT_TRUE(device_->Requests().empty());

  // Without automatic acquisition the caller's options stay as they are.
  const DevOption before = options_;
  ASSERT_EQ(Capability(), 1);
  EXPECT_EQ(std::memcmp(&before, &options_, sizeof before), 0);
  EXPECT_EQ(Com().liveSession, 1u);
  EXPECT_EQ(Verify(1), 0);
  EXPECT_EQ(Count("AccessInit"), 1u);
  EXPECT_EQ(Count("GetPrinterEncryptionSetting"), 0u) << "no key without automatic acquisition";

  // With the authentication popup no session is held: each call has its own.
  options_.PopupAuthenticDlg = 1;
  ASSERT_EQ(Capability(), 1);
  EXPECT_EQ(Com().liveSession, 0u);
  const size_t sessions = Count("AccessInit");
  EXPECT_EQ(Verify(1), 0);
  EXPECT_EQ(Count("AccessInit"), sessions + 1);
  ExpectNothingOpen();

  // An unknown address: 0 and an empty address buffer.
  options_.PopupAuthenticDlg = 0;
  options_.nAutoAcquisition = 1;
  options_.byAcquisitionTarget = 2;
  std::char_traits<char16_t>::copy(options_.szAcquisitionAddress, u"", 1);
  EXPECT_EQ(Capability(), 0);
  EXPECT_EQ(address_[0], 0);
}

// A document that ends after the capability call leaves no session open.
TEST_F(PrintStart, DeletingTheObjectClosesAHeldSession) {
  ASSERT_EQ(Capability(), 1);
  ASSERT_EQ(Com().liveSession, 1u);
  Proc<DeleteFn>("RLVACom_Delete")(com_);
  com_ = nullptr;
  ExpectNothingOpen();
  EXPECT_EQ(Ops().back(), "AccessEnd");
}

// The key call without a verification: it logs in itself and ends the held
// session whatever it asked.
TEST_F(PrintStart, KeyCallLogsInAndEndsTheHeldSession) {
  options_.nAutoAcquisition = 1;
  ASSERT_EQ(Capability(), 1);
  EXPECT_EQ(Key(1), 1);
  EXPECT_EQ(Count("GetPrinterEncryptionSetting"), 1u);
  EXPECT_EQ(Com().liveSession, 0u);
  ExpectNothingOpen();

  ASSERT_EQ(Capability(), 1);
  dev_.nOutputMethod = 0;
  ASSERT_TRUE(vx::test::SelectOption(options_, "DevUserAuthentication", "DevUserAuthentic_Dis"));
  options_.nAutoAcquisition = 0;
  EXPECT_EQ(Key(1), 0) << "no key wanted";
  EXPECT_EQ(Com().liveSession, 0u);
  ExpectNothingOpen();
}

// The sample model with the switch that lets the driver log in with its
// own password.
class PrintStartDriverLogin : public PrintStart {
 protected:
  PrintStartDriverLogin() {
    beforeInstall_ = [](const std::u16string& dir) {
      std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
      std::stringstream text;
      text << in.rdbuf();
      std::string source = text.str();
      const std::string group = "group switches\n  node \"FeatureSetting\"\n    pairtable\n";
      const size_t at = source.find(group);
      ASSERT_NE(at, std::string::npos);
      source.insert(at + group.size(), "      - pair key=\"RLVADriverUserPassword\" value=\"Enable\"\n");
      const qmdc::Bytes qmd = qmdc::CompileText(source);
      ASSERT_FALSE(qmd.empty());
      const std::string folder = vx::LinuxPath(dir);
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
          .write(reinterpret_cast<const char*>(qmd.data()), std::streamsize(qmd.size()));
    };
  }
};

// The sign-on host the capability call's session names cannot be kept (the
// printer's per-user key cannot be reached): the call ends without the
// refresh and without holding the session, and answers as one that asked
// nothing, so the verification goes on with a conversation of its own.  The
// call as the settings module's export makes it, in this process.
class PrintStartSignOn : public PrintStart {
 protected:
  PrintStartSignOn() { model_ = u"VX-C5040"; }
};

TEST_F(PrintStartSignOn, AHostThatCannotBeKeptEndsTheCapabilityCallWithoutAFailure) {
  ASSERT_NE(RLVA_LoadClient(), nullptr);
  ASSERT_TRUE(vx::test::SelectOption(options_, "OpMachine", "OpMachine1"));  // asked without the device cache
  ASSERT_TRUE(vx::test::SelectOption(options_, "DevSingleSignOn", "DevSSO_Ena"));
  options_.nAutoAcquisition = 0;  // verification on: the capability is refreshed
  const DevOption before = options_;
  Ctx_Current()->vendorKeyName[0] = 0;
  RlvaComObject* com = RLVACom_Create_Impl();
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(Bidi_PrintStart_GetAuthCapability_Impl(printer_, u"Office", com, &options_, address_, sizeof address_,
                                                   &dev_),
            1)
      << CallLog();
  EXPECT_EQ(Count("ConfigurationCheck"), 1u) << "the session was opened: " << ::testing::PrintToString(Ops());
  EXPECT_EQ(Count("GetAuthCapability"), 0u) << "and not refreshed";
  EXPECT_EQ(com->liveSession, 0u);
  EXPECT_EQ(std::memcmp(&before, &options_, sizeof before), 0);
  RLVACom_Delete_Impl(com);
  ExpectNothingOpen();
  RLVA_FreeClient();
}

// A device that takes the driver's own password: the print-start check
// deciphers the stored driver login with the cipher choice it is given, not
// with the model's own, and the key request goes with that password.
TEST_F(PrintStartDriverLogin, DriverLoginIsDecipheredWithTheGivenCipherChoice) {
  ASSERT_TRUE(Ctx_Current()->devCap->bCapRLVADriverUserPassword);
  RlvaConfiguration config{};
  config.driverLoginFlag = 1;
  device_->Script("ConfigurationCheck", {0, "", Bytes(&config, sizeof config), 0});
  RlvaEncryptionSetting key{};
  std::strcpy(key.kind, "UserDefined");
  std::strcpy(key.key, "ABCDEFGHIJKLMNOPQRST");
  device_->Script("GetPrinterEncryptionSettingForDriver", {0, "", Bytes(&key, sizeof key), 0});
  // Stored under another cipher choice than this model's own.
  const int32_t kType = CipherType_Aes, kKeyId = 2, kModelId = 0;
  ASSERT_FALSE(Ctx_Current()->encryptionType == kType && Ctx_Current()->encKeyId == kKeyId);
  RelvaneDrvUserPass stored{};
  std::memcpy(stored.cipher, "drv-secret", 10);
  const int32_t n = Cipher_EncryptPasswordAs(printer_, stored.cipher, sizeof stored.cipher, kType, kKeyId, kModelId);
  ASSERT_GT(n, 0);
  stored.length = int16_t(n);
  ASSERT_TRUE(DevCom_SetRelvaneDrvUserPass(printer_, &stored));

  struct Case {
    const char* what;
    int32_t type, keyId;
    const char* sent;  // the password of the driver's key request, or none
  } cases[] = {{"the given choice", kType, kKeyId, "drv-secret"}, {"the model's own", -1, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options_.nAutoAcquisition = 1;
    ASSERT_EQ(Capability(), 1);
    const size_t before = Count("GetPrinterEncryptionSettingForDriver");
    std::memset(detail_, 0, sizeof detail_);
    EXPECT_EQ(Proc<VerifyFn>("Bidi_PrintStart_VerifyAndEncryptKey")(printer_, "192.0.2.10", com_, &dev_, &options_,
                                                                    detail_, sizeof detail_, 0, 0, c.type, c.keyId,
                                                                    kModelId, 1),
              0);
    const auto asked = device_->Requests("GetPrinterEncryptionSettingForDriver");
    ASSERT_EQ(asked.size(), before + (c.sent ? 1 : 0)) << ::testing::PrintToString(Ops()) << CallLog();
    if (c.sent) {
      EXPECT_EQ(asked.back().Text("password"), c.sent);
    }
  }
  ExpectNothingOpen();
}

// The job's passwords were enciphered by the job's settings module: the
// verification deciphers them with the cipher choice it is given (a type of
// -1 standing for the model's own), not always with the model's own.
TEST_F(PrintStart, JobPasswordsAreDecipheredWithTheGivenCipherChoice) {
  const int32_t kType = CipherType_Aes, kKeyId = 2, kModelId = 0;
  ModelContext* ctx = Ctx_Current();
  ASSERT_FALSE(ctx->encryptionType == kType && ctx->encKeyId == kKeyId);
  const int32_t own[3] = {ctx->encryptionType, ctx->encKeyId, ctx->encModelId};
  struct Case {
    const char* what;
    bool otherChoice;
    int32_t type, keyId;
  } cases[] = {{"another choice, given", true, kType, kKeyId}, {"the model's own", false, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherChoice) ctx->encryptionType = kType, ctx->encKeyId = kKeyId, ctx->encModelId = kModelId;
    Identity(u"alice", u"pw");
    ctx->encryptionType = own[0], ctx->encKeyId = own[1], ctx->encModelId = own[2];
    options_.nAutoAcquisition = 1;
    ASSERT_EQ(Capability(), 1);
    const size_t before = Count("Login");
    EXPECT_EQ(Proc<VerifyFn>("Bidi_PrintStart_VerifyAndEncryptKey")(printer_, "192.0.2.10", com_, &dev_, &options_,
                                                                    detail_, sizeof detail_, 0, 0, c.type, c.keyId,
                                                                    kModelId, 1),
              0);
    const auto logins = device_->Requests("Login");
    ASSERT_EQ(logins.size(), before + 1);
    EXPECT_EQ(logins.back().Text("user"), "alice");
    EXPECT_EQ(logins.back().Text("password"), "pw");
  }
  ExpectNothingOpen();
}

// The web service's authentication server kind.
TEST_F(PrintStart, CommunicateReportsTheServerKind) {
  int kind = -1;
  EXPECT_EQ(Proc<CommunicateFn>("Bidi_PrintStart_IsCommunicate")(printer_, &options_, com_, "192.0.2.10", &kind), 1);
  EXPECT_EQ(kind, 3) << "Device";
  // A device whose web service refuses (a new document: nothing known yet).
  device_->Script("ConfigurationCheck", {1, "", "", 0});
  void* fresh = Proc<CreateFn>("RLVACom_Create")();
  kind = -1;
  EXPECT_EQ(Proc<CommunicateFn>("Bidi_PrintStart_IsCommunicate")(printer_, &options_, fresh, "192.0.2.10", &kind), 0);
  EXPECT_EQ(kind, -1);
  Proc<DeleteFn>("RLVACom_Delete")(fresh);
  ExpectNothingOpen();
}

}  // namespace

// The sign-in dialogs' Verify: 0 only when the device accepted the login; a
// refusal brings the device's own code and detail (and so its own message);
// a check that never reached the device has a code of its own.
TEST_F(PrintStart, VerifyUserLoginAnswersByWhatTheDeviceSaid) {
  // The dialogs call it inside the driver's module; here it runs in the
  // test with its own binding to the client.
  ASSERT_NE(RLVA_LoadClient(), nullptr);
  RlvaComObject* com = static_cast<RlvaComObject*>(com_);
  auto verify = [&](const OEMDEV* dev) {
    std::memset(detail_, 'x', sizeof detail_);
    return DevCom_VerifyUserLogin(nullptr, printer_, com, &options_, dev, detail_, sizeof detail_, 0, 0);
  };
  struct Case {
    const char* name;
    vx::test::RelvaneScript login;  // the device's answer to the login
    bool checkFails;      // the device's web service refuses before any login
    int code;
    const char* detail;  // what the caller's buffer starts with afterwards
  } cases[] = {
      {"accepted", {0, "", "", 0}, false, kVerifyOk, ""},
      {"wrong password", {4, "AuthIllegalPassword", "", 0}, false, 4, "AuthIllegalPassword"},
      {"refused, no detail", {5, "", "", 0}, false, 5, ""},
      {"no session", {0, "", "", 0}, true, kVerifyNoSession, "xxx"},
  };
  size_t refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->Script("Login", c.login);
    if (c.checkFails) device_->Script("ConfigurationCheck", {1, "", "", 0});
    const size_t loginsBefore = Count("Login");
    EXPECT_EQ(verify(&dev_), c.code) << CallLog();
    EXPECT_EQ(std::string(detail_, std::strlen(c.detail)), c.detail);
    if (!c.checkFails) {
      ASSERT_EQ(Count("Login"), loginsBefore + 1);
      // The typed identity is the one that went.
      EXPECT_EQ(device_->Requests("Login").back().Text("user"), "alice");
      EXPECT_EQ(device_->Requests("Login").back().Text("password"), "pw");
    }
    if (c.code != kVerifyOk && !c.checkFails) ++refused;
  }
  refused_ = refused;
  ExpectNothingOpen();
  EXPECT_EQ(Com().liveSession, 0u);

  // Nothing asked at all: neither acceptance nor the device's refusal.
  EXPECT_EQ(DevCom_VerifyUserLogin(nullptr, printer_, nullptr, &options_, &dev_, detail_, sizeof detail_, 0, 0),
            kVerifyNotChecked);
  RLVA_FreeClient();
}

namespace {

// The group-cached series: the device's answers come through the device
// module's cache, and the capability call keeps the refreshed device options
// per user for the renderer.
class PrintStartCached : public PrintStart {
 protected:
  PrintStartCached() {
    model_ = u"VX-C5040";
    facts_ =
        "renewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\nrenewal AuthSetting 4\n"
        "relvane-conf 1 443\nauth-capability 4 1 1 0\nsimple-login 1\nencryption 1 1\n";
  }
  // The copy kept under the printer's per-user key, or empty.
  std::string KeptCopy() {
    WCHAR path[kPrinterUserKeyChars];
    if (!Cmn_BuildPrinterUserKey(printer_, Ctx_Current()->vendorKeyName, path, kPrinterUserKeyChars)) return "";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    std::string bytes(sizeof(DevOption), '\0');
    DWORD type = 0, size = DWORD(bytes.size());
    const LONG r =
        RegQueryValueExW(key, u"QA521149_HKCU", nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? bytes.substr(0, size) : "";
  }
};

TEST_F(PrintStartCached, CapabilityKeepsTheOptionsOnlyWhenTheDeviceTalksBack) {
  // Without automatic acquisition nothing is kept.
  ASSERT_EQ(Capability(), 1) << CallLog();
  EXPECT_EQ(KeptCopy(), "");

  options_.nAutoAcquisition = 1;
  ASSERT_EQ(Capability(), 1) << CallLog();
  EXPECT_STREQ(address_, "192.0.2.10");
  const std::string kept = KeptCopy();
  ASSERT_EQ(kept.size(), sizeof(DevOption));
  EXPECT_EQ(kept, Bytes(&options_, sizeof options_)) << "the whole record as the device refreshed it";
  EXPECT_TRUE(device_->Requests("ConfigurationCheck").empty()) << "the configuration came with the cached query";

  // Also when the device cannot be asked.
  options_.nOptionChoice[7] = 1;
  std::filesystem::remove(sample_.env->root().path() + "/devices/192.0.2.10.bdc");
  EXPECT_EQ(Capability(), 0);
  EXPECT_EQ(KeptCopy(), Bytes(&options_, sizeof options_));
}

// The login and the key go through the session the capability call held;
// a refused login fetches no key.
TEST_F(PrintStartCached, VerificationUsesTheHeldSessionAndARefusalGetsNoKey) {
  options_.nAutoAcquisition = 1;
  ASSERT_EQ(Capability(), 1) << CallLog();
  EXPECT_EQ(Com().liveSession, 1u);
  ASSERT_EQ(Verify(1), 0) << detail_;
  EXPECT_EQ(Com().liveSession, 0u);
  EXPECT_EQ(Count("AccessInit"), 1u) << "no second session";
  EXPECT_EQ(Count("GetPrinterEncryptionSetting"), 1u);
  EXPECT_EQ(options_.nUseEncryptionKey, 1);
  EXPECT_GT(options_.nEncryptionKeyLen, 0);

  const DevOption before = options_;
  device_->Script("Login", {4, "AuthIllegalPassword", "", 0});
  ASSERT_EQ(Capability(), 1);
  EXPECT_EQ(Verify(1), 4);
  EXPECT_STREQ(detail_, "AuthIllegalPassword");
  EXPECT_EQ(Count("GetPrinterEncryptionSetting"), 1u) << "no key after a refused login";
  EXPECT_EQ(std::memcmp(options_.szEncryptionKey, before.szEncryptionKey, sizeof before.szEncryptionKey), 0);
  refused_ = 1;
  ExpectNothingOpen();
}

// A thread printing for another user (impersonating its token) keeps the
// copy in that user's hive, where the renderer of its job reads it, not in
// the hive of the process's own user.
TEST_F(PrintStartCached, TheKeptCopyGoesToThePrintingUsersHive) {
  std::u16string sid;
  ASSERT_EQ(Sec_CurrentUserSidText(&sid), DWORD(ERROR_SUCCESS));
  ASSERT_FALSE(sid.empty());
  WCHAR name[64] = {};
  DWORD length = 64;
  ASSERT_TRUE(GetUserNameW(name, &length));
  HANDLE printing = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &printing));
  ASSERT_TRUE(vx::SetCurrentUser("Frank", "S-1-5-21-70-80-90-1006"));
  ASSERT_TRUE(ImpersonateLoggedOnUser(printing));
  options_.nAutoAcquisition = 1;
  const int answer = Capability();
  RevertToSelf();
  const std::string processUsers = KeptCopy();
  ASSERT_TRUE(vx::SetCurrentUser(vx::ToUtf8(name), vx::ToUtf8(sid)));
  CloseHandle(printing);
  EXPECT_EQ(answer, 1) << CallLog();
  EXPECT_EQ(processUsers, "") << "nothing in the hive of the process's user";
  EXPECT_EQ(KeptCopy(), Bytes(&options_, sizeof options_)) << "the printing user's copy";
}

}  // namespace
