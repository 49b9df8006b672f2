// Single sign-on against a private realm on the loopback: the ticket for the
// device's sign-on service, the device's reply and wrapped message, the
// integrity token the device checks, and the hosts a device may name; the
// base64 form the device uses; the user-box list read page by page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/acquire/user_box_list.h"
#include "devcom/auth/single_sign_on.h"
#include "devcom/auth/user_login.h"
#include "devcom/link/device_link.h"
#include "devcom/rlva_client.h"
#include "devcom/session/rlva_session.h"
#include "relvane_answers.h"
#include "test_device_facts.h"
#include "kdc.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "secext.h"
#include "select_option.h"
#include "sso_device.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "vx/module.h"
#include "vx/sysroot.h"
#include "winreg.h"
#include "winspool.h"

namespace {

using vx::test::RelvaneDevice;
using vx::test::SsoDevice;

// Takes an explicit length, so zero bytes inside a token or a structure are kept; a plain C string
// constructor would stop at the first one.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

using CreateFn = void*(WINAPI*)();
using DeleteFn = int(WINAPI*)(void*);
using SsoFn = int(WINAPI*)(HANDLE, DevOption*, void*, const char*, int*, int*);

// ---- Base64 in the device's form.

TEST(SsoBase64, TokensTravelWithoutLineBreaksAndOversizeFails) {
  // 75 bytes are 25 groups of three, so the text is 25 * 4 = 100 characters without padding. That
  // is longer than the 64 or 76 characters after which base64 writers commonly break a line, so an
  // inserted CR LF would show in the length and in the comparison.
  std::string token(75, '\0');  // 100 characters of text
  // The values wrap at 256 and so cover bytes with the high bit set; at i = 59 the sum is 768,
  // which gives a zero byte. An encoder that treated the token as a C string would stop there.
  for (size_t i = 0; i < token.size(); ++i) token[i] = char(i * 13 + 1);
  char text[200];
  // The length goes both ways: the capacity of the area on entry, the number of characters without
  // the terminator on return. It has to be set again before each call that reuses it.
  uint16_t length = sizeof text;
  ASSERT_EQ(Sso_Base64Encode(reinterpret_cast<const BYTE*>(token.data()), DWORD(token.size()), text, &length), 1);
  EXPECT_EQ(length, 100);
  EXPECT_EQ(std::string(text), vx::test::Base64(token)) << "one line, no CR LF";

  // A reply of 100 characters reads back whole.
  BYTE back[80];
  uint16_t got = sizeof back;
  // The capacity passed is that of the whole array, 200, not the 100 characters in use. The
  // decoder has to stop at the terminator, since the test never set what lies behind it.
  ASSERT_EQ(Sso_Base64Decode(text, sizeof text, back, &got), 1);
  EXPECT_EQ(Bytes(back, got), token);

  // The token decodes to 75 bytes, so an area of 75 is just enough and one of 74 must fail. In the
  // row with "!!!!" the bad characters start at index 100, right where the text capacity ends, so
  // the decoder succeeds only if it neither reads them nor insists on finding a terminator.
  struct Case {
    const char* what;
    std::string text;
    uint16_t textCapacity, capacity;
    int ok;
  } cases[] = {
      {"fits exactly", vx::test::Base64(token), 200, 75, 1},
      {"one byte more than the area", vx::test::Base64(token), 200, 74, 0},
      {"no base64", "TWFu*TWFu", 200, 80, 0},
      {"read no further than its capacity", vx::test::Base64(token) + "!!!!", 100, 80, 1},
      {"empty", "", 200, 80, 1},
  };
  for (const Case& c : cases) {
    uint16_t n = c.capacity;
    // One byte more than the decoder is told about. It keeps 0xEE unless the decoder writes past
    // its capacity, and it is checked for the failing rows as well as the good ones.
    std::vector<BYTE> out(c.capacity + 1, 0xEE);
    EXPECT_EQ(Sso_Base64Decode(c.text.c_str(), c.textCapacity, out.data(), &n), c.ok) << c.what;
    EXPECT_EQ(out[c.capacity], 0xEE) << c.what << ": nothing past the area";
    // A failed call must report a length of 0, so that a caller who looks only at the length finds
    // no partial data.
    if (!c.ok) {
      EXPECT_EQ(n, 0) << c.what;
    }
  }

  // Text that would not fit its area is refused, not cut.
  length = 100;  // 100 characters need 101 with the terminator
  // The area still holds the text of the first call, so the zero in text[0] below can only come
  // from this call clearing it.
  EXPECT_EQ(Sso_Base64Encode(reinterpret_cast<const BYTE*>(token.data()), DWORD(token.size()), text, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(text[0], 0);

  // Without the text library both report failure.
  vx::MarkModuleAbsent(u"CRYPT32.DLL");
  length = sizeof text;
  // Three bytes need only four characters and 200 are free, so the absent library is the one
  // reason left for this call to fail.
  EXPECT_EQ(Sso_Base64Encode(reinterpret_cast<const BYTE*>(token.data()), 3, text, &length), 0);
  got = sizeof back;
  EXPECT_EQ(Sso_Base64Decode("TWFu", 5, back, &got), 0);
  // The mark is set by a plain call with no object to undo it, so it has to be withdrawn by hand
  // before other code needs the library again.
  vx::MarkModuleAbsent(u"CRYPT32.DLL", false);
}

// ---- The principal name.

TEST(SsoPrincipal, NamedWithTheUsersDomainOrWithoutOne) {
  vx::test::TempSysRoot root;
  SsoWorkAreaHolder work;
  // The pointer is tested first because the loader and the lines below use the work area. The
  // principal name is built from this same work area, so loading comes first.
  ASSERT_TRUE(work.work && Sso_LoadSecurityInterface(work.work));
  EXPECT_EQ(work.work->micLength, 37u);
  WCHAR spn[kSsoPrincipalChars];
  ASSERT_TRUE(vx::SetSysSetting("user.dnsdomain", "Corp.Example"));
  ASSERT_EQ(Sso_MakeServicePrincipalName(work.work, "service", "host", spn), 1);
  EXPECT_EQ(std::u16string(spn), u"service/host@Corp.Example") << "the domain as the system tells it";
  ASSERT_TRUE(vx::SetSysSetting("user.dnsdomain", ""));
  // When the environment names a Kerberos credential cache, the domain can come from the signed-in
  // user's realm even though the setting is empty. The bare name is therefore expected only
  // without that variable.
  if (std::getenv("KRB5CCNAME") == nullptr) {
    ASSERT_EQ(Sso_MakeServicePrincipalName(work.work, "service", "host", spn), 1);
    EXPECT_EQ(std::u16string(spn), u"service/host");
  }
  char text[] = "REALM\\user\\more";
  Sso_CutAtBackslash(text, sizeof text);
  EXPECT_STREQ(text, "REALM");
}

// ---- The exchange with the device.

class SingleSignOn : public ::testing::Test {
 protected:
  // The order matters: the printer and the current context come from the selected sample model, so
  // the capabilities and the default options can be changed only after it. The communication
  // object is made last, once the device has its answers scripted.
  void SetUp() override {
    ASSERT_TRUE(sample_.Select(u"VX-C5040", u"Office", u"192.0.2.10:9100"));
    device_ = std::make_unique<RelvaneDevice>();
    ASSERT_NE(RLVA_LoadClient(), nullptr);  // for the calls made here, not through the device module
    printer_ = sample_.printer;
    vx::test::DescribeTestDevice(sample_.env->root().path(), vx::test::kTestDeviceFacts);
    ASSERT_TRUE(vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName));
    dd_ = Get_DDProcModule();
    ASSERT_NE(dd_, nullptr);
    CmnDevCap& cap = *Ctx_Current()->devCap;
    cap.bCapUserAuthentication = 1;
    cap.bCapSingleSignOn = 1;
    // A copy, so the options a test selects do not change the context's defaults.
    options_ = Ctx_Current()->defaultDevOption;
    // The standard machine (first phase) talks to the web service directly.
    ASSERT_TRUE(vx::test::SelectOption(options_, "OpMachine", "OpMachine1"));
    ASSERT_TRUE(vx::test::SelectOption(options_, "DevUserAuthentication", "DevUserAuthentic_GeneralSV"));
    ASSERT_TRUE(vx::test::SelectOption(options_, "DevSingleSignOn", "DevSSO_Ena"));
    options_.nAutoAcquisition = 1;
    options_.PopupAuthenticDlg = 0;
    dev_.nSingleSignOn = 1;
    dev_.bUserAuthOn = 1;
    vx::test::ScriptAuthCapability(*device_, "Server", 0);
    // The host equals the address that SignOn passes as the device's own, which is accepted
    // without an administrator's list. Tests that need another host call SignOnTexts again.
    SignOnTexts("service", "192.0.2.10");
    com_ = Proc<CreateFn>("RLVACom_Create")();
    ASSERT_NE(com_, nullptr);
  }
  // Google Test runs this even when SetUp stopped at a failed assertion, so com_ may still be
  // null. The object is deleted through the module that created it, before the client is released.
  void TearDown() override {
    if (com_) Proc<DeleteFn>("RLVACom_Delete")(com_);
    RLVA_FreeClient();
  }
  // Replaces what the device answers from now on. It does not reach a configuration that com_ or
  // the device module's cache already holds; a test that reuses com_ has to clear configCached as
  // well.
  void SignOnTexts(const char* service, const char* host) {
    RlvaConfiguration config{};
    std::strcpy(config.ssoService, service);
    std::strcpy(config.ssoHost, host);
    device_->Script("ConfigurationCheck", {0, "", Bytes(&config, sizeof config), 0});
  }
  // The cast cannot check F against the export, so the function aliases must match the module's
  // signatures exactly, calling convention included.
  template <class F>
  F Proc(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dd_, name)));
  }
  // mode goes both ways. On entry 0 asks for the whole exchange and 3 only checks that a ticket
  // can be had. On return 0 means done, 1 that it failed before the device was asked, and 2 that
  // it failed once the token had gone to the device.
  int SignOn(int* mode, int* kind = nullptr) {
    int k = -1;
    return Proc<SsoFn>("Bidi_PrintStart_SSO")(printer_, &options_, com_, "192.0.2.10", kind ? kind : &k, mode);
  }
  size_t Count(const std::string& op) const { return device_->Requests(op).size(); }
  std::string Trail() const {
    std::string t;
    for (const auto& r : device_->Requests()) t += r.op + " ";
    return t;
  }
  // Also false when the key path cannot be built or the key does not exist, so a false result
  // means only that the value could not be found. The names passed in must keep the spelling used
  // in the registry, "SecurityContexId" included.
  bool Stored(const char16_t* value) {
    WCHAR path[kPrinterUserKeyChars];
    if (!Cmn_BuildPrinterUserKey(printer_, Ctx_Current()->vendorKeyName, path, kPrinterUserKeyChars)) return false;
    const std::u16string key = std::u16string(path) + u"\\Authentication";
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    const bool found = RegQueryValueExW(k, value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(k);
    return found;
  }
  // A reply that does not prove the device: the exchange fails after the
  // device took the token, and nothing is stored.
  void ExpectForgedReplyRefused(SsoDevice& sso) {
    // The device goes on forging after this returns; a test that continues with a good device has
    // to switch it off again.
    sso.AnswerForgedReply(true);
    // Counted before the call so that the rise by one shows the device took the token. The failure
    // then comes from the driver's check of the reply, not from a refusal by the device.
    const int accepted = sso.TokensAccepted();
    int mode = 0;
    EXPECT_EQ(SignOn(&mode), 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(sso.TokensAccepted(), accepted + 1);
    EXPECT_FALSE(Stored(u"MICToken"));
    EXPECT_FALSE(Stored(u"SecurityContexId"));
  }
  void AllowHosts(const std::u16string& list) {
    // The size is in bytes and includes the terminator: "host" gives (4 + 1) * 2 = 10. An empty
    // list still writes its terminator and so replaces the list of an earlier case.
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<WCHAR*>(u"SignOnHosts"), REG_SZ,
                              reinterpret_cast<BYTE*>(const_cast<char16_t*>(list.c_str())),
                              DWORD((list.size() + 1) * 2)),
              DWORD(ERROR_SUCCESS));
  }

  vx::test::SampleModel sample_;
  std::unique_ptr<RelvaneDevice> device_;
  HANDLE printer_ = nullptr;
  HMODULE dd_ = nullptr;
  DevOption options_{};
  OEMDEV dev_{};
  // Owned by the fixture and created and deleted through the module's exports; NextDocument swaps
  // it for a fresh one.
  void* com_ = nullptr;
};

// The services the test realm can issue tickets for, written without the realm; VX.TEST is added
// in the checks. "elsewhere.example" is included on purpose, so that a missing ticket for it is
// the driver's decision and not the realm's.
const std::vector<std::string> kServices = {"service/192.0.2.10", "service/host", "service/elsewhere.example"};

TEST_F(SingleSignOn, TicketReplyAndIntegrityTokenAcceptedByTheDevice) {
  VX_START_KDC(kdc, kServices);
  SsoDevice sso(*device_, kdc->ServiceKeytab());

  // Check only: a ticket can be had, nothing goes to the device.
  int mode = 3;
  ASSERT_EQ(SignOn(&mode), 1) << Trail() << kdc->Log();
  EXPECT_EQ(Count("GetSingleSignOnInfo"), 0u);
  EXPECT_FALSE(Stored(u"MICToken"));
  EXPECT_EQ(kdc->TicketRequestsFor("service/192.0.2.10@VX.TEST"), 1) << kdc->Log();

  mode = 0;
  int kind = -1;
  ASSERT_EQ(SignOn(&mode, &kind), 1) << kdc->Log();
  EXPECT_EQ(sso.TokensAccepted(), 1);
  EXPECT_EQ(sso.LastClient(), "alice@VX.TEST");
  EXPECT_EQ(sso.LastService(), "service");
  EXPECT_NE(kind, -1) << "the device's authentication server kind";
  EXPECT_EQ(static_cast<const RlvaComObject*>(com_)->liveSession, 0u);

  // The id and the integrity token wait for the job, enciphered, and the
  // device takes the token as made over its own message.
  DWORD id = 0;
  BYTE mic[kSsoMicBytes] = {};
  ASSERT_EQ(MidSrv_ReadSecurityContextId(printer_, Ctx_Current()->vendorKeyName, &id), 1);
  ASSERT_EQ(MidSrv_ReadMICToken(printer_, Ctx_Current()->vendorKeyName, mic, sizeof mic), 1);
  EXPECT_GE(id, 7001u);
  EXPECT_TRUE(sso.VerifyMic(int32_t(id), mic, sizeof mic));
  WCHAR path[kPrinterUserKeyChars];
  ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer_, Ctx_Current()->vendorKeyName, path, kPrinterUserKeyChars));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(path) + u"\\Authentication").c_str(), 0, KEY_READ, &k),
            ERROR_SUCCESS);
  BYTE raw[128];
  DWORD type = 0, size = sizeof raw;
  ASSERT_EQ(RegQueryValueExW(k, u"MICToken", nullptr, &type, raw, &size), ERROR_SUCCESS);
  // std::search returns the end of the range when nothing matches, so equality means the first
  // eight bytes of the token appear nowhere in the stored value.
  EXPECT_EQ(std::search(raw, raw + size, mic, mic + 8), raw + size) << "not kept in the clear";
  // The query before this one overwrote size with the length of the stored token. Without the
  // reset the second value would be read against that smaller limit and not the whole buffer.
  size = sizeof raw;
  ASSERT_EQ(RegQueryValueExW(k, u"SecurityContexId", nullptr, &type, raw, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(std::search(raw, raw + size, reinterpret_cast<BYTE*>(&id), reinterpret_cast<BYTE*>(&id) + 4),
            raw + size);
  RegCloseKey(k);

  // Once the job took them, nothing is left.
  ASSERT_EQ(MidSrv_DeleteSignOnTokens(printer_, Ctx_Current()->vendorKeyName), 1);
  EXPECT_FALSE(Stored(u"MICToken"));
  EXPECT_FALSE(Stored(u"SecurityContexId"));
}

TEST_F(SingleSignOn, NoTicketForAHostTheDeviceMayNotSpeakFor) {
  VX_START_KDC(kdc, kServices);
  SsoDevice sso(*device_, kdc->ServiceKeytab());
  // The third row finds "host" in "printer.example; HOST ,x", so both semicolon and comma separate
  // entries, blanks around them do not count and neither does case. The last row passes with an
  // empty list because the host is the address the call was made for.
  struct Case {
    const char* what;
    const char* host;
    std::u16string allowed;  // the administrator's list
    int result, mode;
    const char* principal;
  } cases[] = {
      {"another host", "elsewhere.example", u"", 0, 1, "service/elsewhere.example@VX.TEST"},
      {"not on the list", "elsewhere.example", u"host", 0, 1, "service/elsewhere.example@VX.TEST"},
      {"on the administrator's list", "host", u"printer.example; HOST ,x", 1, 0, "service/host@VX.TEST"},
      {"the device's own address", "192.0.2.10", u"", 1, 0, "service/192.0.2.10@VX.TEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllowHosts(c.allowed);
    SignOnTexts("service", c.host);
    // All cases share one communication object. Without this it would keep the configuration it
    // read first, and the host scripted for this case would never be seen.
    static_cast<RlvaComObject*>(com_)->configCached = 0;
    const size_t asked = Count("GetSingleSignOnInfo");
    const int before = kdc->TicketRequestsFor(c.principal);
    int mode = 0;
    EXPECT_EQ(SignOn(&mode), c.result);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(Count("GetSingleSignOnInfo"), asked + (c.result ? 1 : 0));
    // The realm knows the other host's service too: only the check keeps
    // the ticket from being issued.
    EXPECT_EQ(kdc->TicketRequestsFor(c.principal) - before, c.result ? 1 : 0) << kdc->Log();
  }
}

TEST_F(SingleSignOn, TheDeviceMustProveItselfAndTheUserMustHaveCredentials) {
  VX_START_KDC(kdc, kServices);
  SsoDevice sso(*device_, kdc->ServiceKeytab());
  ExpectForgedReplyRefused(sso);
  sso.AnswerForgedReply(false);

  // The device refusing the token.
  device_->Respond("GetSingleSignOnInfo", [](const vx::test::RelvaneRequest&) {
    return vx::test::RelvaneScript{5, "refused", "", 0};
  });
  int mode = 0;
  EXPECT_EQ(SignOn(&mode), 0);
  EXPECT_EQ(mode, 2);

  // Without the user's credentials there is no ticket, and nothing is asked.
  kdc->SignOut();
  // The count is taken after the two failed exchanges above, so it isolates the last attempt. Mode
  // 1 in place of 2 shows the same thing from the driver's side.
  const size_t asked = Count("GetSingleSignOnInfo");
  mode = 0;
  EXPECT_EQ(SignOn(&mode), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(Count("GetSingleSignOnInfo"), asked);
  EXPECT_EQ(Sso_GetKerberosTicket(nullptr, "service", "host"), 0);
}

TEST_F(SingleSignOn, ATicketCanBeHadForAKnownServiceOnly) {
  VX_START_KDC(kdc, kServices);
  EXPECT_EQ(Sso_GetKerberosTicket(nullptr, "service", "host"), 1) << kdc->Log();
  EXPECT_EQ(kdc->TicketRequestsFor("service/host@VX.TEST"), 1);
  // This host is missing from kServices, so here it is the realm that refuses.
  EXPECT_EQ(Sso_GetKerberosTicket(nullptr, "service", "unknown.example"), 0);
  // The user's domain comes from the realm of the signed-in user.
  WCHAR name[260];
  ULONG size = 260;
  ASSERT_TRUE(GetUserNameExW(NameDnsDomain, name, &size));
  // The form is domain, backslash, user, the shape that Sso_CutAtBackslash reduces to the domain.
  EXPECT_EQ(std::u16string(name), u"VX.TEST\\alice");
}

// ---- The group-cached conversation (the fast machine): the sign-on texts
// come with the configuration the device module's cache keeps.

using CapabilityFn = int(WINAPI*)(HANDLE, const WCHAR*, void*, DevOption*, void*, int, OEMDEV*);

// The sign-on tests again, for the way that reads through the module's cache. Each document must
// call Capability before SignOn, because that call fills the cache and leaves the session that
// SignOn then uses and ends.
class SingleSignOnCached : public SingleSignOn {
 protected:
  void SetUp() override {
    SingleSignOn::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this line the
    // setup would go on with a half-made fixture.
    if (HasFatalFailure()) return;
    // A high-speed machine, the one the printer is set up for.
    vx::test::DescribeTestDevice(sample_.env->root().path(),
                                 vx::test::TestDeviceFactsOfClass(vx::test::kHighSpeedClassOid) +
                                     "renewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\nrenewal AuthSetting 4\n"
                                     "relvane-conf 1 443\nauth-capability 2 1 1 0\nsimple-login 1\nencryption 1 1\n");
    ASSERT_TRUE(vx::test::SelectOption(options_, "OpMachine", "OpMachine2"));
  }
  // The document's first call, which fills the cache and holds the session.
  int Capability() {
    char address[64] = {};
    return Proc<CapabilityFn>("Bidi_PrintStart_GetAuthCapability")(printer_, u"Office", com_, &options_, address,
                                                                    sizeof address, &dev_);
  }
  // A new document: a fresh communication object.
  void NextDocument() {
    // Only the communication object goes; dd_ stays loaded, and with it the module's cache, which
    // is what a second document is meant to find.
    Proc<DeleteFn>("RLVACom_Delete")(com_);
    com_ = Proc<CreateFn>("RLVACom_Create")();
    ASSERT_NE(com_, nullptr);
  }
};

TEST_F(SingleSignOnCached, TheCachedTextsLeadToATicketTheDeviceAccepts) {
  VX_START_KDC(kdc, kServices);
  SsoDevice sso(*device_, kdc->ServiceKeytab());
  ASSERT_EQ(Capability(), 1) << Trail();
  int mode = 0, kind = -1;
  ASSERT_EQ(SignOn(&mode, &kind), 1) << Trail() << kdc->Log();
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(kind, 2) << "the cached capability's server";
  EXPECT_EQ(sso.TokensAccepted(), 1);
  EXPECT_EQ(sso.LastClient(), "alice@VX.TEST");
  EXPECT_EQ(kdc->TicketRequestsFor("service/192.0.2.10@VX.TEST"), 1) << kdc->Log();
  EXPECT_EQ(static_cast<const RlvaComObject*>(com_)->liveSession, 0u) << "the held session ends with the call";
  DWORD id = 0;
  BYTE mic[kSsoMicBytes] = {};
  ASSERT_EQ(MidSrv_ReadSecurityContextId(printer_, Ctx_Current()->vendorKeyName, &id), 1);
  ASSERT_EQ(MidSrv_ReadMICToken(printer_, Ctx_Current()->vendorKeyName, mic, sizeof mic), 1);
  EXPECT_TRUE(sso.VerifyMic(int32_t(id), mic, sizeof mic));
  ASSERT_EQ(MidSrv_DeleteSignOnTokens(printer_, Ctx_Current()->vendorKeyName), 1);
  EXPECT_FALSE(Stored(u"MICToken"));
  EXPECT_FALSE(Stored(u"SecurityContexId"));

  // The next document takes the texts from the cache: the device is not
  // asked for its configuration again, even once it names nothing.
  const size_t checks = Count("ConfigurationCheck");
  // With empty texts a fresh read of the configuration would leave no service or host to ask a
  // ticket for, so a successful sign-on proves the cached ones were used.
  SignOnTexts("", "");
  // An ASSERT inside a helper does not end the test that called it; this wrapper does, before a
  // null com_ could be used.
  ASSERT_NO_FATAL_FAILURE(NextDocument());
  ASSERT_EQ(Capability(), 1);
  mode = 0;
  ASSERT_EQ(SignOn(&mode), 1) << Trail() << kdc->Log();
  EXPECT_EQ(Count("ConfigurationCheck"), checks);
  EXPECT_EQ(sso.TokensAccepted(), 2);
}

TEST_F(SingleSignOnCached, ADeviceThatDoesNotProveItselfGetsNothingStored) {
  VX_START_KDC(kdc, kServices);
  SsoDevice sso(*device_, kdc->ServiceKeytab());
  ASSERT_EQ(Capability(), 1) << Trail();
  ExpectForgedReplyRefused(sso);
  // The held session has to end on the failing way out too, not only after a good exchange.
  EXPECT_EQ(static_cast<const RlvaComObject*>(com_)->liveSession, 0u);
}

// ---- The user-box list.

struct BoxPages {
  int total = 0;          // boxes the device holds
  // Since -1 stands for the true count, a test that wants a negative claim has to use another
  // value, such as -7.
  int claimed = -1;       // the count every answer claims (-1: the true one)
};

void ServeBoxes(RelvaneDevice& device, const BoxPages& pages) {
  // pages is captured by value because the handler is called long after ServeBoxes has returned.
  device.Respond("GetUserBoxList", [pages](const vx::test::RelvaneRequest& r) {
    const std::string request = r.Text("request");
    uint32_t start = 0;
    // The start index is read only from a request long enough to hold it; a shorter one is served
    // from the first box.
    if (request.size() >= 28) std::memcpy(&start, request.data() + kUserBoxRequestStartAt, 4);
    // The boxes left from the start index, held between 0 and 100. With 100 boxes, start 0 gives
    // 100 and start 100 gives 0; with 42, start 0 gives 42.
    const int real = std::max(0, std::min(100, pages.total - int(start)));
    const int16_t count = int16_t(pages.claimed >= 0 || pages.claimed < -1 ? pages.claimed : real);
    std::string answer(kRlvaUserBoxListSize, '\0');
    std::memcpy(answer.data(), &count, 2);
    // All hundred records are filled whatever the count says, so the count alone tells the client
    // how many are real. Numbers run on across pages: start 900 with i = 99 gives box 1000.
    for (int i = 0; i < 100; ++i) {
      UserBoxRecord box{};
      box.number = int32_t(start) + i + 1;
      std::snprintf(box.name, sizeof box.name, "box %d", box.number);
      std::memcpy(answer.data() + 4 + i * sizeof box, &box, sizeof box);
    }
    return vx::test::RelvaneScript{0, "", answer, 0};
  });
}

TEST_F(SingleSignOn, UserBoxesAreReadInPagesOfAHundredUpToAThousand) {
  struct Case {
    const char* what;
    BoxPages pages;
    // A full page does not show that the list has ended, so exactly 100 boxes take a second
    // request that returns none. At 1000 the list is full and no eleventh request follows. A
    // claimed 30000 counts as one page of 100, hence again ten requests, and a negative count ends
    // the reading like an empty page.
    size_t requests;
    LONG count;
  } cases[] = {
      {"none", {0}, 1, 0},
      {"fewer than a page", {42}, 1, 42},
      {"exactly a page", {100}, 2, 100},
      {"a thousand", {1000}, 10, 1000},
      {"more than a thousand", {1500}, 10, 1000},
      {"a count above a page", {1500, 30000}, 10, 1000},
      {"a negative count", {1500, -7}, 1, 0},
  };
  // Switches off the ticket login that SetUp turned on, so this test needs no realm and counts
  // list requests alone.
  dev_.nSingleSignOn = 0;
  // One record more than the capacity, filled with 0xCD for each case, to catch a write behind the
  // last allowed record.
  std::unique_ptr<UserBoxRecord[]> list(new UserBoxRecord[kUserBoxCapacity + 1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServeBoxes(*device_, c.pages);
    std::memset(list.get(), 0xCD, sizeof(UserBoxRecord) * (kUserBoxCapacity + 1));
    const size_t before = Count("GetUserBoxList");
    LONG count = 0;
    EXPECT_EQ(DevCom_AcquireUserBoxList(nullptr, printer_, static_cast<RlvaComObject*>(com_), &options_, &dev_,
                                        nullptr, nullptr, list.get(), &count),
              1)
        << Trail();
    EXPECT_EQ(Count("GetUserBoxList") - before, c.requests);
    EXPECT_EQ(count, c.count);
    if (count > 0) {
      const int32_t first = list[0].number, last = list[count - 1].number;
      // First number 1 and last number equal to the count mean the pages were placed one after the
      // other: a page stored twice or skipped would shift the last number.
      EXPECT_EQ(first, 1);
      EXPECT_EQ(last, count);
    }
    const uint8_t* past = reinterpret_cast<const uint8_t*>(&list[kUserBoxCapacity]);
    EXPECT_EQ(past[0], 0xCD) << "nothing written past the list";
  }
}

TEST_F(SingleSignOn, UserBoxListLogsInWithTheSignOnTicket) {
  VX_START_KDC(kdc, kServices);
  SsoDevice sso(*device_, kdc->ServiceKeytab());
  ServeBoxes(*device_, {3});
  std::unique_ptr<UserBoxRecord[]> list(new UserBoxRecord[kUserBoxCapacity]());
  LONG count = 0;
  ASSERT_EQ(DevCom_AcquireUserBoxList(nullptr, printer_, static_cast<RlvaComObject*>(com_), &options_, &dev_, nullptr,
                                      nullptr, list.get(), &count),
            1)
      << kdc->Log();
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sso.TokensAccepted(), 1);
  EXPECT_EQ(sso.MicsAccepted(), 1) << "the device checked the token at the login";
  EXPECT_EQ(sso.MicsRefused(), 0);
  const auto logins = device_->Requests("Login");
  ASSERT_FALSE(logins.empty());
  // Shows that the login carried a ticket field, so the list was not fetched under some other kind
  // of login.
  EXPECT_TRUE(logins.back().Has("ticket"));

  // A device whose reply proves nothing gets no login and no list.
  sso.AnswerForgedReply(true);
  const size_t asked = Count("GetUserBoxList");
  // Cleared because the good call left 3 here; the check below then shows that the failed call
  // does not report any boxes.
  count = 0;
  EXPECT_EQ(DevCom_AcquireUserBoxList(nullptr, printer_, static_cast<RlvaComObject*>(com_), &options_, &dev_, nullptr,
                                      nullptr, list.get(), &count),
            0);
  EXPECT_EQ(Count("GetUserBoxList"), asked);
  EXPECT_EQ(count, 0);
}

}  // namespace
