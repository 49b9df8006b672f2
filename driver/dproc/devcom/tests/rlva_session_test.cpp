// Sessions and logins against the scripted web-service device, on a printer
// of the sample series: what the device received, what the communication
// object keeps and what the middle-server refresh leaves in the store.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devcom/caches/control_info.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "devcom/session/rlva_login.h"
#include "devcom/session/rlva_session.h"
#include "middle_server/interim_record.h"
#include "middle_server/middle_server.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "vx/bdc_records.h"
#include "vx/ui_script.h"

namespace {

using vx::test::RelvaneDevice;
using vx::test::RelvaneScript;

// Drives sessions, the middle-server refresh and logins on a sample printer and checks both what
// the device received and what was kept. The Session fixture selects the model, binds the client
// and creates a communication object, in that order, since the later steps read the selected
// model's context. That object caches the configuration and capability, so tests of caching reuse
// it, while Refresh and Run create a fresh one to make the device answer again. A session takes
// its capability before a login, which chooses what to send from it, from the user's record and
// from the selected options.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// Builds a capability answer from a zeroed record. Copying at most one byte less than each text
// field leaves its last byte zero, so a long kind is cut but still terminated.
RlvaAuthCapability Capability(const char* kind, uint8_t publicUser = 0, uint32_t number = 0,
                              const char* track = "None") {
  RlvaAuthCapability c{};
  std::strncpy(c.authKind, kind, sizeof c.authKind - 1);
  std::strncpy(c.accountTrackKind, track, sizeof c.accountTrackKind - 1);
  c.publicUser = publicUser;
  c.middleServerNumber = number;
  return c;
}

// Fixture for one printer, one device and one communication object. It takes its client hold in
// SetUp and gives it back in TearDown.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: the default options and the capability record below are read from the
    // context of the selected model.
    ASSERT_TRUE(sample_.Select(u"VX-C5040", u"Office", u"192.0.2.10:9100"));
    device_ = std::make_unique<RelvaneDevice>();
    ASSERT_NE(RLVA_LoadClient(), nullptr);
    printer_ = sample_.printer;
    // A copy, so the options a test selects do not alter the model's defaults.
    options_ = Ctx_Current()->defaultDevOption;
    com_ = RLVACom_Create_Impl();
    ASSERT_NE(com_, nullptr);
    RlvaConfiguration config{};
    config.port = 8443;
    config.connectionFlag = 1;
    std::strcpy(config.ssoService, "HTTP");
    std::strcpy(config.ssoHost, "kdc.example");
    // This answer serves every session a test opens until the test scripts another.
    device_->Script("ConfigurationCheck", {0, "", Bytes(&config, sizeof config), 0});
  }
  void TearDown() override {
    // The communication object goes before the client hold, the reverse of the order in SetUp.
    RLVACom_Delete_Impl(com_);
    RLVA_FreeClient();
  }
  // Returns the live record of the current model, not a copy: a value set through it is seen by
  // the code under test.
  CmnDevCap& cap() { return *Ctx_Current()->devCap; }
  bool Select(const char* feature, const char* value) { return vx::test::SelectOption(options_, feature, value); }
  // Lists the operation names in the order the device received them, so a test can check the
  // sequence and not just the counts.
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const auto& r : device_->Requests()) ops.push_back(r.op);
    return ops;
  }
  // Opens a session through the fixture's own object, so whatever an earlier session cached there
  // is used again. The result is null when the configuration is refused.
  RlvaSession* Open() { return RLVA_OpenSession(3.3, com_, "192.0.2.10", &options_); }

  vx::test::SampleModel sample_;
  std::unique_ptr<RelvaneDevice> device_;
  HANDLE printer_ = nullptr;
  DevOption options_{};
  RlvaComObject* com_ = nullptr;
};

// The object's head as the interface module's print services read it.
TEST_F(Session, ObjectKeepsConfigurationAndCapabilityForTheNextSession) {
  // The object is read as raw bytes because its readers go by offsets: the pointer at byte 24 must
  // lead to byte 392 of the same object. Moving a field or changing the size of 2984 breaks them.
  const auto* raw = reinterpret_cast<const uint8_t*>(com_);
  void* capArea = nullptr;
  std::memcpy(&capArea, raw + 24, sizeof capArea);
  EXPECT_EQ(capArea, raw + 392);
  EXPECT_EQ(com_->size, 2984u);

  const RlvaAuthCapability answer = Capability("Device", 1);
  device_->Script("GetAuthCapability", {0, "", Bytes(&answer, sizeof answer), 0});
  RlvaSession* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->port, 8443);
  ASSERT_EQ(RLVA_LoadAuthCapability(com_, s), 1);
  RLVA_CloseSession(s);
  // The configuration has to be asked first, because the access needs the port it returns.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"ConfigurationCheck", "AccessInit", "GetAuthCapability", "AccessEnd"}));

  // The second session takes both from the object: no device call at all.
  s = Open();
  ASSERT_NE(s, nullptr);
  // The port now comes from the cached configuration, without a new check.
  EXPECT_EQ(s->port, 8443);
  EXPECT_EQ(s->connectionFlag, 1);
  EXPECT_STREQ(s->ssoHost, "kdc.example");
  EXPECT_STREQ(s->ssoService, "HTTP");
  ASSERT_EQ(RLVA_LoadAuthCapability(com_, s), 1);
  EXPECT_EQ(s->capability.publicUser, 1);
  RLVA_CloseSession(s);
  // Still the four requests of the first session. The second did not even open an access, so an
  // access waits for a call that needs the device.
  EXPECT_EQ(device_->Requests().size(), 4u);
}

TEST_F(Session, RefusedOrFailedConfigurationClosesTheSessionAndCachesNothing) {
  RlvaConfiguration refused{};
  // The device can refuse inside an answer whose return code is 0, so the code alone does not
  // decide whether a session opens.
  refused.refusalFlag = 1;
  struct Case {
    const char* name;
    RelvaneScript script;
  } cases[] = {{"refusal flag with code 0", {0, "", Bytes(&refused, sizeof refused), 0}},
               {"code 4", {4, "Busy", "", 0}},
               {"code 1", {1, "", "", 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->Script("ConfigurationCheck", c.script);
    EXPECT_EQ(Open(), nullptr);
    // With the cached mark still 0, the next session asks the device again and does not inherit
    // the failure.
    EXPECT_EQ(com_->configCached, 0u);
  }
}

TEST_F(Session, RequestFailuresKeepTheCodeAndOnlyCode4ItsDetail) {
  RlvaSession* s = Open();
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> answer(kRlvaHeaderFooterSize);
  device_->Script("GetDevicePermanentSettingForDriver", {4, "GeneralPasswordMismatch", "", 0});
  EXPECT_EQ(RLVA_QueryHeaderFooterForDriver(s, "secret", answer.data()), 0);
  EXPECT_EQ(s->lastCode, 4);
  EXPECT_STREQ(s->detail, "GeneralPasswordMismatch");
  // The script carries a detail that must not be fetched for code 1. The session's text also has
  // to be emptied, or the detail of the code 4 failure would seem to belong to this one.
  device_->Script("GetDevicePermanentSettingForDriver", {1, "ignored", "", 0});
  EXPECT_EQ(RLVA_QueryHeaderFooterForDriver(s, "secret", answer.data()), 0);
  EXPECT_EQ(s->lastCode, 1);
  EXPECT_STREQ(s->detail, "");
  RLVA_CloseSession(s);
  const auto sent = device_->Requests("GetDevicePermanentSettingForDriver");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Text("password"), "secret");
}

// ---- The middle-server refresh.
class MiddleServer : public Session {
 protected:
  // Extends the session set-up with a settings answer holding one item, and with a hook that
  // counts form rebuilds. The base SetUp runs first because cap() needs the selected model.
  void SetUp() override {
    Session::SetUp();
    cap().bCapInterimAuthenticSetting = 1;
    settings_.assign(kMiddleServerSettingsSize, 0);
    const int16_t count = 1;
    // The number of items is a 16-bit value at byte 32.
    std::memcpy(&settings_[32], &count, sizeof count);
    // Seven letters go in without a terminator; the zeroed buffer ends the name.
    std::memcpy(&settings_[kMiddleServerItemsOffset + 321], "UsrName", 7);
    // This byte of the first item comes back as its kind in the stored record.
    settings_[kMiddleServerItemsOffset + 364] = 1;
    // The counter is static and outlives a test, so it starts from zero here.
    stored_ = 0;
    // The hook counts the call and, through the comma, returns 1. It replaces the real building of
    // the form, so tests that need the stored record remove it.
    MidSrv_SetStoreInterimUIHook([](HANDLE, const uint8_t*) { return ++stored_, 1; });
  }
  void TearDown() override {
    // The hook would stay in place for later tests, which would then count and store nothing.
    MidSrv_SetStoreInterimUIHook(nullptr);
    Session::TearDown();
  }
  const WCHAR* vendor() { return Ctx_Current()->vendorKeyName; }
  // Runs one whole refresh with the given kind and number as the device's capability. A fresh
  // object has nothing cached, so the new capability is really asked for. The result is that of
  // the refresh, or -1 when no session opened, and the session is closed before the object it was
  // opened with is deleted.
  int Refresh(const char* kind, uint32_t number, int engineOverride = 0) {
    const RlvaAuthCapability answer = Capability(kind, 0, number);
    device_->Script("GetAuthCapability", {0, "", Bytes(&answer, sizeof answer), 0});
    device_->Script("GetMiddleServerSetting", {0, "", Bytes(settings_.data(), settings_.size()), 0});
    RlvaComObject* fresh = RLVACom_Create_Impl();
    RlvaSession* s = RLVA_OpenSession(3.3, fresh, "192.0.2.10", &options_);
    const int r = s ? RLVA_RefreshMiddleServer(s, fresh, printer_, 1, engineOverride, 1) : -1;
    RLVA_CloseSession(s);
    RLVACom_Delete_Impl(fresh);
    return r;
  }
  // Counts over the whole test, so a caller with several rounds has to compare with an earlier
  // value.
  size_t Asked() { return device_->Requests("GetMiddleServerSetting").size(); }

  std::vector<uint8_t> settings_;
  // Static because the hook is a lambda without captures and could not reach a member of the
  // fixture object.
  static inline int stored_ = 0;
};

TEST_F(MiddleServer, UpdateFlag3WithAnIdenticalAnswerRewritesTheCacheOnly) {
  // The cache holds the same bytes the device will send, filed under number 5.
  CtrlInfo_Write(printer_, 5, settings_.data());
  CtrlInfo_WriteRenewalFlag(printer_, 5);
  MidSrv_WriteUpdateFlag(printer_, vendor(), 3);
  MidSrv_WriteUpdateCount(printer_, vendor(), 9);
  // Messages are compared with this starting count, so earlier ones do not disturb the check.
  const size_t boxes = vx::ui::MessageBoxes().size();
  // The device reports 7 and the cache is marked 5, so the settings are fetched. They turn out
  // identical, and what changes is the renewal number, from 5 to 7, and the update count, from 9
  // to 10.
  ASSERT_EQ(Refresh("MiddleServer", 7), 1);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), boxes) << "no change, no message";
  EXPECT_EQ(Asked(), 1u);
  int32_t renewal = 0;
  ASSERT_TRUE(CtrlInfo_ReadRenewalFlag(printer_, &renewal));
  EXPECT_EQ(renewal, 7);
  EXPECT_EQ(stored_, 0) << "nothing changed: the interim form is kept";
  DWORD flag = 0, count = 0;
  ASSERT_TRUE(MidSrv_ReadUpdateFlag(printer_, vendor(), &flag));
  EXPECT_EQ(flag, 3u) << "the stored flag is left as it was";
  ASSERT_TRUE(MidSrv_ReadUpdateCount(printer_, vendor(), &count));
  EXPECT_EQ(count, 10u);

  // Current now: a second refresh asks nothing.
  ASSERT_EQ(Refresh("MiddleServer", 7), 1);
  // The number 7 now matches the stored one, so the total stays at one request.
  EXPECT_EQ(Asked(), 1u);

  // A changed label is a change: the form is rebuilt.
  std::memcpy(&settings_[kMiddleServerItemsOffset + 321], "Badge", 6);
  // Number 8 differs from the stored 7 and forces a fetch. The six bytes copied above include the
  // terminator, so the rest of the longer old label is cut off.
  ASSERT_EQ(Refresh("MiddleServer", 8), 1);
  EXPECT_EQ(stored_, 1);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), boxes + 1) << "the user is told of the change";
  int32_t reset = 0;
  ASSERT_TRUE(CtrlInfo_ReadResetFlag(printer_, &reset));
  // A changed form also leaves the reset flag set in the store.
  EXPECT_EQ(reset, 1);
}

// Without a test hook a changed form is built into the stored record the
// sign-in dialog and the job header read.
TEST_F(MiddleServer, AChangedFormIsStoredAsTheInterimRecord) {
  // Removes the counting hook from SetUp, so the form is really built.
  MidSrv_SetStoreInterimUIHook(nullptr);
  CtrlInfo_Write(printer_, 5, settings_.data());
  CtrlInfo_WriteRenewalFlag(printer_, 5);
  MidSrv_WriteUpdateFlag(printer_, vendor(), 3);
  // The settings equal the cached ones here, so a new number alone must not build a record.
  ASSERT_EQ(Refresh("MiddleServer", 7), 1);
  BYTE none[kInterimUISize] = {};
  EXPECT_FALSE(MidSrv_ReadInterimUI(printer_, vendor(), none)) << "nothing changed, nothing built";
  std::memcpy(&settings_[kMiddleServerItemsOffset + 321], "Badge", 6);
  ASSERT_EQ(Refresh("MiddleServer", 8), 1);
  BYTE record[kInterimUISize] = {};
  ASSERT_TRUE(MidSrv_ReadInterimUI(printer_, vendor(), record));
  // The stored bytes have the layout of the authentication record, so they can be read through
  // that type.
  const auto* r = reinterpret_cast<const MiddleServerAuthRecord*>(record);
  EXPECT_EQ(r->count, 1);
  EXPECT_STREQ(r->items[0].szName, "Badge");
  // The kind is the byte 1 that SetUp put into the item, carried through the build.
  EXPECT_EQ(r->items[0].kind, 1);
}

// Each row gives the device's kind, the engine override and the update flag, then whether the
// settings are asked for and whether the cached ones remain. With flag 1, DeviceAndExtServer asks
// without the override and does not ask with it. Flag 0 stops even the MiddleServer kind.
TEST_F(MiddleServer, WhichKindsAskAndWhatIsLeftBehind) {
  struct Case {
    const char* kind;
    int engineOverride;
    DWORD updateFlag;
    bool asks;
    bool controlInfoKept;
  } cases[] = {
      {"MiddleServer", 0, 1, true, true},
      {"DeviceAndExtServer", 0, 1, true, true},
      {"DeviceAndExtServer", 1, 1, false, true},
      {"Device", 0, 1, false, true},
      {"Device", 0, 2, false, false},  // flag 2 and nothing current: the cache goes
      {"MiddleServer", 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " override " + std::to_string(c.engineOverride) + " flag " +
                 std::to_string(c.updateFlag));
    // Every round starts with settings cached under number 1 while the device reports 2. The
    // number is thus out of date in each row, and the other values decide.
    CtrlInfo_Write(printer_, 1, settings_.data());
    CtrlInfo_WriteRenewalFlag(printer_, 1);
    MidSrv_WriteUpdateFlag(printer_, vendor(), c.updateFlag);
    const size_t before = Asked();
    ASSERT_EQ(Refresh(c.kind, 2, c.engineOverride), 1);
    // The device's record grows over the rounds, so the difference counts this round alone.
    EXPECT_EQ(Asked() - before, c.asks ? 1u : 0u);
    std::vector<uint8_t> read(kMiddleServerSettingsSize);
    // The read gives 1 while cached settings exist. In the row with flag 2 and kind Device it must
    // give something else.
    EXPECT_EQ(CtrlInfo_Read(printer_, read.data()) == 1, c.controlInfoKept);
  }
}

TEST_F(MiddleServer, UpdateCountWrapsToOne) {
  MidSrv_WriteUpdateFlag(printer_, vendor(), 1);
  // 0x7FFFFFFE is the value from which the next count goes back to 1; it does not go on to
  // 0x7FFFFFFF.
  MidSrv_WriteUpdateCount(printer_, vendor(), 0x7FFFFFFE);
  ASSERT_EQ(Refresh("MiddleServer", 3), 1);
  DWORD count = 0;
  ASSERT_TRUE(MidSrv_ReadUpdateCount(printer_, vendor(), &count));
  EXPECT_EQ(count, 1u);
}

// ---- Logins.
class Login : public Session {
 protected:
  // Logs in with the capability `answer`; the device's Login request.
  vx::test::RelvaneRequest Run(const RlvaAuthCapability& answer, OEMDEV& dev, int forced, int external = 0,
                               int* result = nullptr) {
    device_->Script("GetAuthCapability", {0, "", Bytes(&answer, sizeof answer), 0});
    // A fresh object makes each run take the capability scripted just above, not one cached by an
    // earlier run.
    RlvaComObject* fresh = RLVACom_Create_Impl();
    RlvaSession* s = RLVA_OpenSession(3.3, fresh, "192.0.2.10", &options_);
    EXPECT_NE(s, nullptr);
    // Has to come before the login, which reads the capability from the session.
    RLVA_LoadAuthCapability(fresh, s);
    const int r = DevCom_LoginByAuthMode(forced, s, printer_, &dev, &options_, external, 0, nullptr);
    // The login's own result goes out through the pointer, since the return value is the request
    // the device saw.
    if (result) *result = r;
    RLVA_CloseSession(s);
    RLVACom_Delete_Impl(fresh);
    auto logins = device_->Requests("Login");
    // Requests pile up over a test, so the last one belongs to this run. If none was sent, an
    // empty request comes back, whose fields are all absent.
    return logins.empty() ? vx::test::RelvaneRequest{} : logins.back();
  }
  // Fills the record as if a user had typed a name and password in the department Sales, with the
  // password enciphered. Tests that need a user who made no choice clear bUserAuthOn afterwards.
  void Identity(OEMDEV& dev, const char16_t* user, const char16_t* password) {
    // The texts below are copied without terminators, so the zero fill is what ends them.
    std::memset(&dev, 0, sizeof dev);
    std::char_traits<char16_t>::copy(dev.szUserNameW, user, std::char_traits<char16_t>::length(user));
    std::char_traits<char16_t>::copy(dev.szDepartmentNameW, u"Sales", 5);
    BYTE buffer[162] = {};
    std::memcpy(buffer, password, std::char_traits<char16_t>::length(password) * 2);
    // Enciphers in place. The length passed is in bytes, two per UTF-16 unit, so "pw" counts as 4,
    // and the result is the enciphered length, which the record must carry along with the bytes.
    const int32_t n = Cipher_EncryptPasswordBinary(printer_, buffer, sizeof buffer,
                                                   std::char_traits<char16_t>::length(password) * 2);
    ASSERT_GT(n, 0);
    std::memcpy(dev.byUserPass, buffer, sizeof dev.byUserPass);
    dev.wUserPassLen = WORD(n);
    dev.bUserAuthOn = 1;
  }
};

TEST_F(Login, PublicUsersLogInWithoutARecord) {
  OEMDEV dev;
  Identity(dev, u"alice", u"pw");
  // With public access and no forcing, the identity stays unsent even though the record holds one.
  const auto r = Run(Capability("Device", 1), dev, 0);
  EXPECT_EQ(r.op, "Login");
  EXPECT_FALSE(r.Has("mode")) << "no record, no form, no list";
  EXPECT_FALSE(r.Has("form"));
  EXPECT_FALSE(r.Has("attributes"));
}

TEST_F(Login, UserLoginSendsTheDecipheredPasswordAndTheResolvedServer) {
  ASSERT_TRUE(Select("DevUserAuthentication", "DevUserAuthentic_Engin"));
  OEMDEV dev;
  // The accented letter tests the change of encoding: U+00E9 leaves as the two UTF-8 bytes C3 A9.
  Identity(dev, u"alice", u"s3cr\u00e9t");
  int ok = 0;
  auto r = Run(Capability("Device"), dev, 0, 0, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(r.Number<uint32_t>("mode"), 0u);
  EXPECT_EQ(r.Text("user"), "alice");
  EXPECT_EQ(r.Text("password"), "s3cr\xC3\xA9t");

  // Server 21 resolves by the authentication option.
  cap().bCapAuthenticationServerSetting = 1;
  struct Case {
    const char* option;
    uint16_t sent;
  } cases[] = {{"DevUserAuthentic_GeneralSV", 1}, {"DevUserAuthentic_EngineandGSV", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // A skip returns from the test at once, so rows after a missing option are not run either.
    if (!Select("DevUserAuthentication", c.option)) GTEST_SKIP() << "the sample has no " << c.option;
    // The stored 21 is not sent as it stands: the selected option turns it into 1 for the general
    // server and into 0 for engine and general server together.
    dev.nUserServerSetting = 21;
    r = Run(Capability("Server"), dev, 0);
    EXPECT_EQ(r.Number<uint16_t>("server"), c.sent);
  }
}

TEST_F(Login, WithoutAUserChoiceOrPublicAccessNothingIsSent) {
  OEMDEV dev;
  Identity(dev, u"alice", u"pw");
  dev.bUserAuthOn = 0;
  // Starts at 1, so the 0 below shows that the result was written.
  int ok = 1;
  // Not forced, no user choice and no public access: no identity is left to send, so the login
  // fails without a request.
  Run(Capability("Device"), dev, 0, 0, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(device_->Requests("Login").empty());
}

// With user authentication off and account tracking on, a forced login must leave out the typed
// name and password although the record holds them. The department alone goes, as the account.
TEST_F(Login, ForcedLoginWithAccountTrackOnlySendsTheAccount) {
  ASSERT_TRUE(Select("DevUserAuthentication", "DevUserAuthentic_Dis"));
  cap().bCapAccountTrackSetting = 1;
  ASSERT_TRUE(Select("DevAccountTrack", "DevAccountTrack_Ena"));
  OEMDEV dev;
  Identity(dev, u"alice", u"pw");
  dev.bUserAuthOn = 0;
  // The last argument forces the login; without a user choice it would not be sent otherwise.
  const auto r = Run(Capability("None", 0, 0, "AccountPassword"), dev, 1);
  EXPECT_EQ(r.Number<uint32_t>("mode"), 0u) << "kind 1";
  EXPECT_EQ(r.Text("user"), "");
  EXPECT_EQ(r.Text("password"), "");
  EXPECT_EQ(r.Text("account"), "Sales");
}

// The job's login is forced: the typed identity goes even where the device
// admits public users, and a refused login keeps the device's code.
TEST_F(Login, JobLoginIsForcedAndKeepsARefusal) {
  ASSERT_TRUE(Select("DevUserAuthentication", "DevUserAuthentic_Engin"));
  OEMDEV dev;
  Identity(dev, u"alice", u"pw");
  // The lambda is called on the spot to give the record an address its bytes can be copied from.
  device_->Script("GetAuthCapability", {0, "", [] {
                                          auto c = Capability("Device", 1);
                                          return Bytes(&c, sizeof c);
                                        }(), 0});
  RlvaSession* s = Open();
  ASSERT_NE(s, nullptr);
  RLVA_LoadAuthCapability(com_, s);
  // The leading 1 forces the login, so the public-user flag in the capability does not drop the
  // identity.
  EXPECT_EQ(DevCom_LoginByAuthModeForJob(1, s, printer_, &dev, &options_, 0, -1, 0, 0, 0), 1);
  auto r = device_->Requests("Login").back();
  EXPECT_EQ(r.Text("user"), "alice");
  EXPECT_EQ(r.Text("password"), "pw");
  EXPECT_EQ(r.Number<uint8_t>("simpleLogin"), 0) << "version 3.3 sends no simple-login value";

  device_->Script("Login", {4, "GeneralPasswordMismatch", "", 0});
  // The same session logs in a second time, so the code and detail checked below replace those of
  // the success before.
  EXPECT_EQ(DevCom_LoginByAuthModeForJob(1, s, printer_, &dev, &options_, 0, -1, 0, 0, 0), 0);
  EXPECT_EQ(s->lastCode, 4);
  EXPECT_STREQ(s->detail, "GeneralPasswordMismatch");
  RLVA_CloseSession(s);
  // Without a session the job's login reports 0 and does not touch the device.
  EXPECT_EQ(DevCom_LoginByAuthModeForJob(1, nullptr, printer_, &dev, &options_, 0, -1, 0, 0, 0), 0);
}

// The sign-on login: who logs in by what is active and whether a ticket
// goes; the password only with a simple-login value of 1.
TEST_F(Login, TicketLoginByWhatIsActive) {
  cap().bCapAccountTrackSetting = 1;
  // Six bytes of head come before the four bytes of the ticket itself.
  const uint8_t ticket[6 + 4] = {1, 0, 0, 0, 4, 0, 't', 'i', 'c', 'k'};
  // Each row sets what is active and gives the fields the device must see. With the user flag at
  // 1, a simple value of 0 sends alice alone and a value of 1 adds the password. With the flag at
  // 0, a ticket still sends alice, in mode 2, while without one the user is empty and the account
  // goes in the same mode.
  struct Case {
    const char* auth;
    const char* track;
    uint8_t userFlag;
    bool withTicket;
    uint32_t simple;
    const char* user;
    const char* password;
    const char* account;
    uint32_t mode;
    // The login may change the caller's record: with account tracking alone the flag goes in as 0
    // and comes out as 1.
    uint8_t flagAfter;
  } cases[] = {
      {"DevUserAuthentic_Engin", "DevAccountTrack_Dis", 1, false, 0, "alice", "", "", 0, 1},
      {"DevUserAuthentic_Engin", "DevAccountTrack_Dis", 1, false, 1, "alice", "pw", "", 0, 1},
      {"DevUserAuthentic_Engin", "DevAccountTrack_Dis", 0, true, 0, "alice", "", "", 2, 0},
      {"DevUserAuthentic_Engin", "DevAccountTrack_Dis", 0, false, 0, "", "", "Sales", 2, 0},  // public
      {"DevUserAuthentic_Dis", "DevAccountTrack_Ena", 0, false, 0, "", "", "Sales", 0, 1},
      {"DevUserAuthentic_Dis", "DevAccountTrack_Dis", 1, false, 0, "", "", "Sales", 2, 1},  // public
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.auth) + " " + c.track + " flag " + std::to_string(c.userFlag));
    ASSERT_TRUE(Select("DevUserAuthentication", c.auth));
    ASSERT_TRUE(Select("DevAccountTrack", c.track));
    // Rebuilt in each round because the login can change the flag in it.
    OEMDEV dev;
    Identity(dev, u"alice", u"pw");
    dev.bUserAuthOn = c.userFlag;
    device_->Script("GetAuthCapability", {0, "", [] {
                                            auto a = Capability("Device", 0, 0, "AccountPassword");
                                            return Bytes(&a, sizeof a);
                                          }(), 0});
    RlvaComObject* fresh = RLVACom_Create_Impl();
    RlvaSession* s = RLVA_OpenSession(3.3, fresh, "192.0.2.10", &options_);
    ASSERT_NE(s, nullptr);
    RLVA_LoadAuthCapability(fresh, s);
    // The login takes the value by address, and the table is constant, so it gets a copy.
    uint32_t simple = c.simple;
    EXPECT_EQ(DevCom_LoginByAuthModeWithTicket(0, s, printer_, &dev, &options_, 0, 0, &simple,
                                               c.withTicket ? ticket : nullptr),
              1);
    RLVA_CloseSession(s);
    RLVACom_Delete_Impl(fresh);
    const auto r = device_->Requests("Login").back();
    EXPECT_EQ(r.Text("user"), c.user);
    EXPECT_EQ(r.Text("password"), c.password);
    EXPECT_EQ(r.Text("account"), c.account);
    EXPECT_EQ(r.Number<uint32_t>("mode"), c.mode);
    // The ticket field must be absent without a ticket, not sent empty.
    EXPECT_EQ(r.Has("ticket"), c.withTicket);
    EXPECT_EQ(dev.bUserAuthOn, c.flagAfter);
  }
}

// The middle server's form: stored items become the login's answer list.
TEST_F(Login, MiddleServerFormBecomesTheAnswerList) {
  MiddleServerAuthRecord form{};
  std::strcpy(form.szSettingName, "Gate");
  std::strcpy(form.szClosing, "Done");
  form.count = 11;  // more than the ten the form holds
  // Writes one item by the offsets of its field: name, kind, value and length. An enciphered value
  // is worked in place over the field's capacity and its new length stored, while a plain one
  // keeps the length 0.
  auto text = [&](int i, const char* name, uint8_t kind, const InterimField& f, const char* value, bool encipher) {
    MiddleServerAuthItem& item = form.items[i];
    std::strcpy(item.szName, name);
    item.kind = kind;
    auto* base = reinterpret_cast<uint8_t*>(&item);
    std::memcpy(base + f.at, value, std::strlen(value));
    uint16_t length = 0;
    if (encipher) length = uint16_t(Cipher_EncryptData(printer_, base + f.at, f.capacity));
    std::memcpy(base + f.lengthAt, &length, sizeof length);
  };
  text(0, "UsrName", 1, kInterimText, "bob", true);
  // A number loses its leading zeros on the way out: 0042 is sent as 42.
  text(1, "Count", 2, kInterimNumber, "0042", false);
  // Kind 3 is sent as a word, so the stored 0 becomes false.
  text(2, "Agree", 3, kInterimNumber, "0", false);
  text(3, "Room", 6, kInterimSelection, "B2", true);
  auto* date = reinterpret_cast<uint8_t*>(&form.items[4]);
  std::strcpy(form.items[4].szName, "When");
  form.items[4].kind = 4;
  // Form 2 uses the date alone: the first three of seven slots are filled, and the commas of the
  // other four remain.
  date[kInterimDateKind] = 2;
  const char* parts[7] = {"2026", "5", "30", "", "", "", ""};
  for (int i = 0; i < 7; ++i) std::memcpy(date + kInterimDate[i].at, parts[i], std::strlen(parts[i]));
  // These five items have a name and no value. They are still listed, so attribute9 exists while
  // attribute9.0 does not.
  for (int i = 5; i < 10; ++i) {
    std::snprintf(form.items[i].szName, sizeof form.items[i].szName, "Note%d", i);
    form.items[i].kind = 7;
  }
  // The login reads the form from this temporary store, so it has to be written before Run.
  ASSERT_TRUE(MidSrv_WriteInterimUITmp(printer_, Ctx_Current()->vendorKeyName, reinterpret_cast<BYTE*>(&form)));

  OEMDEV dev;
  Identity(dev, u"alice", u"pw");
  dev.nMidSrvUserType = 1;
  // Forced and external both set, together with the user type above, lead to the form being sent.
  const auto r = Run(Capability("MiddleServer"), dev, 1, 1);
  EXPECT_EQ(r.Text("form"), "Gate");
  EXPECT_FALSE(r.Has("mode")) << "the list goes instead of the record";
  // The stored count of 11 is cut to the ten items the form has room for.
  EXPECT_EQ(r.Number<uint16_t>("attributes"), 10);
  EXPECT_EQ(r.Text("attribute0.0"), "bob");
  EXPECT_EQ(r.Text("attribute1.0"), "42");
  EXPECT_EQ(r.Text("attribute2.0"), "false");
  EXPECT_EQ(r.Text("attribute3.0"), "B2");
  EXPECT_EQ(r.Text("attribute4.0"), "2026,05,30,,,,");
  EXPECT_EQ(r.Text("attribute9"), "Note9");
  EXPECT_FALSE(r.Has("attribute9.0"));
}

// On a simple-login device the form's logon-name items carry the Windows
// user's name and its password items the empty text, by the model's rule.
TEST_F(Login, SimpleLoginFillsTheLogonNameAndEmptiesThePassword) {
  WCHAR wide[261] = {};
  // Counts characters, not bytes, and has to match the array; GetUserNameW fails when the name
  // does not fit.
  DWORD size = 261;
  ASSERT_TRUE(GetUserNameW(wide, &size));
  char user[300] = {};
  // A length of -1 converts the terminator too, so the result is a complete C string.
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, user, sizeof user, nullptr, nullptr);
  MiddleServerAuthRecord form{};
  form.count = 5;
  // Stores a value in the field its kind uses, numbers for kind 2 and text for the others. Role
  // and name are set apart because the rules under test look at one or the other.
  auto item = [&](int i, const char* name, uint8_t kind, uint8_t role, const char* value) {
    MiddleServerAuthItem& it = form.items[i];
    std::strcpy(it.szName, name);
    it.kind = kind;
    it.role = role;
    MidSrv_PutValue(printer_, &it, kind == 2 ? kInterimNumber : kInterimText, value, false);
  };
  // The five items separate the rules: two match by role, two by name, and the last by both. The
  // last is of the number kind and keeps its 7 in every row.
  item(0, "Who", 1, 2, "stored");
  item(1, "Secret", 9, 3, "stored");
  item(2, "UsrName", 10, 0, "stored");
  item(3, "UsrPass", 1, 0, "stored");
  item(4, "UsrName", 2, 2, "7");
  CmnDevCap* cap = Ctx_Current()->devCap;
  // The rows below write to the context's shared record, so it is copied here and put back at the
  // end.
  const CmnDevCap saved = *cap;
  struct Case {
    // With simple authentication on, the first two items change, by role. With no-password type 2
    // alone, the next two change, by name. With both, all four do. Turning the device option off
    // leaves everything as stored, whatever the model says.
    const char* what;
    int32_t simple, noPassword, noPasswordType;
    bool enabled;
    std::vector<std::string> values;
  } cases[] = {
      {"simple authentication: by role", 1, 0, 0, true, {user, "", "stored", "stored", "7"}},
      {"no-password type 2: by name", 0, 1, 2, true, {"stored", "stored", user, "", "7"}},
      {"both: role first, then name", 1, 1, 1, true, {user, "", user, "", "7"}},
      {"device option off", 1, 1, 2, false, {"stored", "stored", "stored", "stored", "7"}},
      {"no-password type 3 is no simple-login model", 0, 1, 3, true, {"stored", "stored", "stored", "stored", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap->bCapSimpleAuthentication = c.simple;
    cap->bCapUserAuthentic_NoPassWord = c.noPassword;
    cap->nCapUserAuthentic_NoPassWordType = c.noPasswordType;
    ASSERT_TRUE(vx::test::SelectOption(options_, "OpSimpleAuth", c.enabled ? "EnaOpSimpleAuth" : "DisOpSimpleAuth"));
    // Calls the list builder directly, so these rows need neither a session nor a login.
    RlvaAttributeList* list = RLVA_BuildAttributeList(printer_, &form, &options_);
    ASSERT_NE(list, nullptr);
    const RlvaAttributeEntry* entries = RlvaAttributeEntries(list);
    for (int i = 0; i < 5; ++i) {
      // An emptied password still counts as one value, the empty text, and not as no value.
      ASSERT_EQ(entries[i].valueCount, 1) << i;
      EXPECT_EQ(std::string(entries[i].values[0]), c.values[size_t(i)]) << i;
    }
    // The entries belong to the list, so they are compared before it is freed.
    RLVA_FreeAttributeList(list);
  }
  *cap = saved;
}

// The result has seven slots with six commas, and the form decides which are filled: 1 the first
// five, 2 the date, 3 the time, 4 all. Single digits get a leading zero, behind the sign if there
// is one, so -9 becomes -09, and -0 becomes a plain 00. An empty part leaves its slot empty, and
// form 5 gives an empty text.
TEST(DateTimeList, EachFormFillsItsSlots) {
  struct Case {
    uint8_t form;
    const char* parts[7];
    const char* expected;
  } cases[] = {
      {1, {"2026", "5", "30", "9", "7", "", ""}, "2026,05,30,09,07,,"},
      {2, {"2026", "5", "30", "9", "7", "", ""}, "2026,05,30,,,,"},
      {3, {"2026", "5", "30", "9", "7", "", ""}, ",,,09,07,,"},
      {4, {"2026", "5", "30", "9", "7", "-9", "-30"}, "2026,05,30,09,07,-09,-30"},
      {4, {"2026", "5", "30", "9", "7", "-9", "0"}, "2026,05,30,09,07,-09,00"},
      {4, {"2026", "5", "30", "9", "7", "-0", "30"}, "2026,05,30,09,07,00,-30"},
      {4, {"2026", "5", "30", "9", "7", "9", "30"}, "2026,05,30,09,07,09,30"},
      {2, {"", "5", "30", "", "", "", ""}, ",05,30,,,,"},
      {5, {"2026", "5", "30", "", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    MiddleServerAuthItem item{};
    auto* base = reinterpret_cast<uint8_t*>(&item);
    base[kInterimDateKind] = c.form;
    // The parts are copied without terminators into a zeroed item, so an empty part leaves its
    // field at zero.
    for (int i = 0; i < 7; ++i) std::memcpy(base + kInterimDate[i].at, c.parts[i], std::strlen(c.parts[i]));
    // The longest text in the table, with both offsets negative, has 24 characters and fits
    // easily.
    char out[64];
    DevCom_FormatDateTimeList(item, out, sizeof out);
    EXPECT_STREQ(out, c.expected);
  }
}

// The cached capability as the bidirectional library lays it out, read
// back with its bounds.
TEST(CachedCapability, ExpandsBitsServersAndNumbers) {
  vx::bdc::CachedAuthCapability cached{};
  // Each kind is a bit in the cached record and a text in the expanded one: 16 becomes
  // DeviceAndServer, and track bit 4 becomes Password.
  cached.kindBit = 16;
  cached.trackBit = 4;
  cached.publicUser = 1;
  cached.middleServerNumber = 77;
  cached.servers[0].count = 0xFFFF;  // beyond the 20 entries
  for (int i = 0; i < 20; ++i) {
    cached.servers[i].number = uint16_t(i + 1);
    std::memset(cached.servers[i].name, 'a' + i, sizeof cached.servers[i].name);  // never terminated
  }
  RlvaAuthCapability cap{};
  // An old text stands in the field to show that a known bit overwrites it.
  std::strcpy(cap.authKind, "Old");
  RLVA_ExpandAuthCapability(&cap, &cached);
  EXPECT_STREQ(cap.authKind, "DeviceAndServer");
  EXPECT_STREQ(cap.accountTrackKind, "Password");
  EXPECT_EQ(cap.publicUser, 1);
  EXPECT_EQ(cap.middleServerNumber, 77u);
  // The count from the cache is not believed: 0xFFFF is cut to the 20 entries that exist.
  EXPECT_EQ(cap.serverCount, 20);
  EXPECT_EQ(cap.servers[19].number, 20);
  // The cached name fills its field with no terminator, so its copy must stop at 32 characters
  // instead of running into the next entry.
  EXPECT_EQ(strnlen(cap.servers[19].name, sizeof cap.servers[19].name), 32u);

  // The value 3 sets two bits at once and so names no kind.
  cached.kindBit = 3;  // no single bit: the text stays
  // A flag of 2 must not pass as true: the expanded flag becomes 0.
  cached.publicUser = 2;
  // Expands into the same record as before, so the kind that remains is the one from the first
  // call.
  RLVA_ExpandAuthCapability(&cap, &cached);
  EXPECT_STREQ(cap.authKind, "DeviceAndServer");
  EXPECT_EQ(cap.publicUser, 0);
}

}  // namespace
