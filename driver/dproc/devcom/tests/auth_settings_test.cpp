// Device authentication and account-track decisions on printers of the
// sample series: the VX-C5040 offers the middle server, single sign-on,
// simple login and a machine phased by interface version; the VX-C4030
// offers none of these.
#include "devcom/auth/auth_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "machine_types/machine_types.h"
#include "model_load/model_load.h"
#include "sample_model.h"
#include "vx/module.h"
#include "winspool.h"

namespace {

// Checks how a device's authentication and account-track texts become codes, option choices and
// yes/no decisions. The fixture copies the selected model's default device options into options_,
// so its tests edit their own copy. They work in two directions: a capability record is applied to
// options_ and the result read back by keyword, or an option is set by keyword and the decision
// functions are asked about it. The table and device capabilities come from the current context,
// so Open has to run before Set, Selected, cap or table.
class AuthSettings : public ::testing::Test {
 protected:
  void Open(const std::u16string& model) {
    ASSERT_TRUE(sample_.Select(model));
    printer_ = sample_.printer;
    options_ = Ctx_Current()->defaultDevOption;
  }
  const CmnDevCap* cap() { return Ctx_Current()->devCap; }
  const DeviceOptionEntry* table() { return static_cast<const DeviceOptionEntry*>(Ctx_Current()->deviceOptionTable); }
  // Selects `option` of `feature` in the device options.
  void Set(const char* feature, const char* option) {
    // An empty keyword ends the table. The position of a feature in the table is also its index in
    // nOptionChoice, so both are walked with the same i.
    for (int i = 0; table()[i].head.keyword[0]; ++i) {
      if (std::strcmp(table()[i].head.keyword, feature) != 0) continue;
      LONG j = 0;
      // Option records vary in length and carry their own size in bytes, hence the step over a
      // byte pointer instead of v + 1. The list ends at an empty keyword.
      for (const OptionRecord* v = table()[i].list; v->keyword[0];
           v = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(v) + v->size), ++j)
        if (std::strcmp(v->keyword, option) == 0) {
          // The stored choice is the option's position in its list, counted from 0: the third
          // record is stored as 2.
          options_.nOptionChoice[i] = j;
          return;
        }
    }
    // Reached when the model offers no such feature or option. The test is marked failed and
    // options_ stays unchanged.
    FAIL() << feature << " " << option;
  }
  std::string Selected(const char* feature) {
    for (int i = 0; table()[i].head.keyword[0]; ++i) {
      if (std::strcmp(table()[i].head.keyword, feature) != 0) continue;
      LONG j = 0;
      for (const OptionRecord* v = table()[i].list; v->keyword[0];
           v = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(v) + v->size), ++j)
        if (j == options_.nOptionChoice[i]) return v->keyword;
    }
    return "<none>";
  }
  // Builds a zeroed record and copies at most 31 characters of each text, so a shorter text stays
  // terminated. An empty text stands for a kind the device does not state.
  static RlvaAuthCapability Capability(const char* auth, const char* track, uint8_t publicUser) {
    RlvaAuthCapability c{};
    std::strncpy(c.authKind, auth, 31);
    std::strncpy(c.accountTrackKind, track, 31);
    c.publicUser = publicUser;
    return c;
  }

  vx::test::SampleModel sample_;
  HANDLE printer_ = nullptr;
  DevOption options_{};
};

TEST(AuthKinds, CodesOfTheDevicesTexts) {
  // The two texts of a row are decoded independently. The last row shows that case matters here,
  // since "middleserver" gives 0 and "MiddleServer" gives 4. An empty account-track text gives 0,
  // which differs from the 1 of "None".
  struct Case {
    const char* auth;
    int authCode;
    const char* track;
    int trackCode;
  } cases[] = {{"None", 1, "None", 1},
               {"Server", 2, "AccountPassword", 2},
               {"Device", 3, "Password", 3},
               {"MiddleServer", 4, "OnWithUserAuthentication", 4},
               {"DeviceAndServer", 5, "UserSelection", 5},
               {"DeviceAndExtServer", 6, "", 0},
               {"middleserver", 0, "password", 0}};
  for (const Case& c : cases) {
    RlvaAuthCapability cap{};
    std::strcpy(cap.authKind, c.auth);
    std::strcpy(cap.accountTrackKind, c.track);
    EXPECT_EQ(RLVA_GetAuthServerKind(&cap), c.authCode) << c.auth;
    EXPECT_EQ(RLVA_GetAccountTrackKind(&cap), c.trackCode) << c.track;
  }
  // Unlike the kinds above, these texts are accepted in lower, mixed and upper case. An unknown
  // text and a null pointer both give 0.
  EXPECT_EQ(RLVA_GetEncryptionKeyKind("factorydefault"), 1);
  EXPECT_EQ(RLVA_GetEncryptionKeyKind("UserDefined"), 2);
  EXPECT_EQ(RLVA_GetEncryptionKeyKind("UNIDENTIFIED"), 3);
  EXPECT_EQ(RLVA_GetEncryptionKeyKind("Other"), 0);
  EXPECT_EQ(RLVA_GetEncryptionKeyKind(nullptr), 0);
}

TEST(AuthKinds, LanguageCodesAndVersions) {
  // The input's case does not matter and a hyphen becomes an underscore, so "ZH-TW" and "zh-cn"
  // give "Zh_Tw" and "Zh_Cn". "HE" is the exception that stays in lower case throughout, and
  // "0409" passes unchanged.
  struct Case {
    const char* ui;
    const char* sent;
  } cases[] = {{"ZH-TW", "Zh_Tw"}, {"zh-cn", "Zh_Cn"}, {"JA", "Ja"}, {"FI", "Fi"},
               {"HE", "he"},       {"0409", "0409"},  {"OTHER", "Other"}};
  for (const Case& c : cases) {
    char out[32];
    // Filling the buffer first means the comparison holds only if the function writes the
    // terminator itself.
    std::memset(out, 'x', sizeof out);
    RLVA_LanguageCodeFor(c.ui, out, sizeof out);
    EXPECT_STREQ(out, c.sent) << c.ui;
  }
  // Three bytes hold two characters and the terminator, so "Zh_Tw" is cut to "Zh" instead of
  // running past the buffer.
  char small[3];
  RLVA_LanguageCodeFor("ZH-TW", small, sizeof small);
  EXPECT_STREQ(small, "Zh");

  // The version code needs an exact listed version, while the wake-up answer is wider: 5.211 still
  // gives wake-up 1 but code 0. 4.2 has a code without wake-up, and 51.1 has neither.
  struct Version {
    double v;
    int wakeUp, code;
  } versions[] = {{0, 0, 0},    {4.0, 0, 0},   {4.2, 0, 1},   {5.0, 1, 2},  {5.21, 1, 3},
                  {5.211, 1, 0}, {6.0, 1, 4},   {6.2, 1, 5},   {6.3, 1, 6},  {51.1, 0, 0}};
  for (const Version& v : versions) {
    EXPECT_EQ(DevCom_IsWakeUpVersion(v.v), v.wakeUp) << v.v;
    EXPECT_EQ(DevCom_GetVersionCode(v.v), v.code) << v.v;
    EXPECT_EQ(DevCom_IsVersion63(v.v), v.v == 6.3 ? 1 : 0) << v.v;
  }
}

TEST_F(AuthSettings, DeviceCapabilitySelectsTheOptions) {
  Open(u"VX-C5040");
  // Neither an authentication nor an account-track kind: nothing is touched.
  DevOption before = options_;
  // A starting value of -1 tells an output that was not written from a written 0.
  int changed = -1;
  // The lower-case text is not a known kind, so together with the empty account track the record
  // holds nothing to apply.
  RlvaAuthCapability none = Capability("middleserver", "", 1);
  EXPECT_EQ(DevCom_ApplyAuthCapabilityToOptions(&none, "svc", &options_, &changed), 0);
  EXPECT_EQ(changed, -1);
  EXPECT_EQ(std::memcmp(&before, &options_, sizeof before), 0);

  RlvaAuthCapability both = Capability("DeviceAndExtServer", "Password", 0);
  EXPECT_EQ(DevCom_ApplyAuthCapabilityToOptions(&both, "HTTP", &options_, &changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Selected("DevUserAuthentication"), "DevUserAuthentic_EngineandISV");
  EXPECT_EQ(Selected("DevAccountTrack"), "DevAccountTrack_Ena");
  EXPECT_EQ(Selected("DevPublicUser"), "DevPublicUserAccess_NG");
  EXPECT_EQ(Selected("DevSingleSignOn"), "DevSSO_Ena");
  // Applying the same record again still returns 1, because the record was usable, but the changed
  // flag goes from 1 to 0 since no choice moved.
  EXPECT_EQ(DevCom_ApplyAuthCapabilityToOptions(&both, "HTTP", &options_, &changed), 1);
  EXPECT_EQ(changed, 0);

  // Account track alone leaves public user and sign-on as they are.
  RlvaAuthCapability track = Capability("", "None", 1);
  // The record states public user 1, yet the choice stays at NG from the previous record: without
  // an authentication kind that field is not applied. The null pointer shows that the changed flag
  // is optional.
  EXPECT_EQ(DevCom_ApplyAuthCapabilityToOptions(&track, "", &options_, nullptr), 1);
  EXPECT_EQ(Selected("DevAccountTrack"), "DevAccountTrack_Dis");
  EXPECT_EQ(Selected("DevPublicUser"), "DevPublicUserAccess_NG");
  EXPECT_EQ(Selected("DevSingleSignOn"), "DevSSO_Ena");
  EXPECT_EQ(Selected("DevUserAuthentication"), "DevUserAuthentic_EngineandISV");
}

TEST_F(AuthSettings, WithoutTheMiddleServerTheDeviceAuthenticates) {
  Open(u"VX-C4030");
  // On this model the combined kind keeps its device half and selects Engin. "MiddleServer" has no
  // device half to fall back on, so it selects Dis below.
  RlvaAuthCapability ext = Capability("DeviceAndExtServer", "", 1);
  EXPECT_EQ(DevCom_ApplyAuthCapabilityToOptions(&ext, "", &options_, nullptr), 1);
  EXPECT_EQ(Selected("DevUserAuthentication"), "DevUserAuthentic_Engin");
  RlvaAuthCapability middle = Capability("MiddleServer", "", 1);
  EXPECT_EQ(DevCom_ApplyAuthCapabilityToOptions(&middle, "", &options_, nullptr), 1);
  EXPECT_EQ(Selected("DevUserAuthentication"), "DevUserAuthentic_Dis");
  // The previous step left authentication disabled, so it is turned on again before the decisions
  // are asked.
  Set("DevUserAuthentication", "DevUserAuthentic_Engin");
  EXPECT_EQ(DevCom_UsesExternalServerAuth(cap(), &options_, table(), 0), 0);
  EXPECT_EQ(DevCom_IsUserAuthActive(cap(), &options_, table(), 0), 1);
  EXPECT_EQ(DevCom_IsSsoEnabled(&options_), 0);
  EXPECT_EQ(DevCom_IsDeviceInfoCacheEnabled(&options_, printer_), 0) << "no machine information for the type";
}

TEST_F(AuthSettings, OptionTestsFollowTheOptionsAndTheOverride) {
  Open(u"VX-C5040");
  // The override makes a difference for the combined choice alone: EngineandISV goes from external
  // 1 to 0 and stays active. InterSV remains external with the override set, and GeneralSV is
  // active without counting as external.
  struct Case {
    const char* auth;
    int override;
    int active, external;
  } cases[] = {{"DevUserAuthentic_Dis", 0, 0, 0},          {"DevUserAuthentic_Engin", 0, 1, 0},
               {"DevUserAuthentic_InterSV", 0, 1, 1},       {"DevUserAuthentic_InterSV", 1, 1, 1},
               {"DevUserAuthentic_EngineandISV", 0, 1, 1},  {"DevUserAuthentic_EngineandISV", 1, 1, 0},
               {"DevUserAuthentic_GeneralSV", 0, 1, 0}};
  for (const Case& c : cases) {
    Set("DevUserAuthentication", c.auth);
    EXPECT_EQ(DevCom_IsUserAuthActive(cap(), &options_, table(), c.override), c.active) << c.auth;
    EXPECT_EQ(DevCom_UsesExternalServerAuth(cap(), &options_, table(), c.override), c.external) << c.auth;
  }
  Set("DevAccountTrack", "DevAccountTrack_Ena");
  EXPECT_EQ(DevCom_IsAccountTrackActive(cap(), &options_, table()), 1);
  Set("DevAccountTrack", "DevAccountTrack_Dis");
  EXPECT_EQ(DevCom_IsAccountTrackActive(cap(), &options_, table()), 0);
  Set("DevSingleSignOn", "DevSSO_Ena");
  EXPECT_EQ(DevCom_IsSsoEnabled(&options_), 1);
  Set("DevSingleSignOn", "DevSSO_Dis");
  EXPECT_EQ(DevCom_IsSsoEnabled(&options_), 0);
  // This setting is a plain field of the record, not an entry of the option table, so Set is not
  // used for it.
  options_.PopupAuthenticDlg = 1;
  EXPECT_EQ(DevOpt_GetPopupAuthAtPrint(&options_), 1);
}

TEST_F(AuthSettings, PhasedMachineVersionsCacheAndSimpleLogin) {
  Open(u"VX-C5040");
  // The version follows machine and phase together: OpMachine1 moves from 6.2 to 6.3 with its
  // phase, OpMachine2 is 6.3 in both. The cache is on at 6.3 and off at 6.2.
  struct Case {
    const char* machine;
    const char* phase;
    double version;
    int cached;
    int simpleLogin;  // with simple login on at the device
  } cases[] = {{"OpMachine1", "OpMPhase1", 6.2, 0, 1},
               {"OpMachine1", "OpMPhase2", 6.3, 1, 0},
               {"OpMachine2", "OpMPhase1", 6.3, 1, 0},
               {"OpMachine2", "OpMPhase2", 6.3, 1, 0}};
  for (const Case& c : cases) {
    Set("OpMachine", c.machine);
    Set("OpMachinePhase", c.phase);
    const double v = DevCom_GetRelvaneVersion(cap(), &options_, table());
    EXPECT_EQ(v, c.version) << c.machine << " " << c.phase;
    EXPECT_EQ(DevCom_IsDeviceInfoCacheEnabled(&options_, printer_), c.cached) << c.machine << " " << c.phase;
    // With the option disabled the flag is 1 in every row. It becomes 0 only when the option is
    // enabled and the version is 6.3.
    Set("OpSimpleAuth", "DisOpSimpleAuth");
    EXPECT_EQ(DevCom_GetSimpleLoginFlag(v, &options_), 1);
    Set("OpSimpleAuth", "EnaOpSimpleAuth");
    EXPECT_EQ(DevCom_GetSimpleLoginFlag(v, &options_), c.simpleLogin) << c.machine << " " << c.phase;
  }
  EXPECT_EQ(DevCom_GetSimpleLoginFlag(6.3, nullptr), 1);

  WCHAR* driver = nullptr;
  WCHAR* printer = nullptr;
  // The loop left OpMachine2 with OpMPhase2 selected, which is version 6.3, so the cache can be
  // prepared here.
  ASSERT_EQ(DevCom_PrepareDeviceInfoCache(&options_, &driver, &printer, printer_), 1);
  EXPECT_EQ(std::u16string(driver), u"VX-C Series");
  EXPECT_EQ(std::u16string(printer), u"Office");
  // Both names are handed over to the caller, who releases them with LocalFree.
  LocalFree(driver);
  LocalFree(printer);
  Set("OpMachine", "OpMachine1");
  Set("OpMachinePhase", "OpMPhase1");
  EXPECT_EQ(DevCom_PrepareDeviceInfoCache(&options_, &driver, &printer, printer_), 0);
  // The variable still held the released pointer before this call, so null shows that the function
  // clears its output when it returns 0.
  EXPECT_EQ(driver, nullptr);
}

TEST_F(AuthSettings, ResultMessagesOfTheModel) {
  Open(u"VX-C5040");
  // Turns a null text into a visible marker, because a string must not be built from a null
  // pointer.
  auto text = [](const WCHAR* t) { return t ? std::u16string(t) : std::u16string(u"<null>"); };
  const std::u16string m422 = text(RLVA_GetMessageById(422));
  const std::u16string m424 = text(RLVA_GetMessageById(424));
  EXPECT_EQ(m422, u"The user information could not be checked. The printer reported an error.");
  // The detail text counts for code 4: "AuthServerBusy" gives 433 there, but 424 under code 6. Its
  // case is ignored, as "authillegalpassword" shows, and an empty detail falls back to 422.
  struct Case {
    int code;
    const char* detail;
    int message;
  } cases[] = {{0, nullptr, 420},        {1, nullptr, 424},         {6, "AuthServerBusy", 424},
               {4, "authillegalpassword", 427}, {4, "AuthServerBusy", 433}, {4, "AuthServerError", 431},
               {4, "AuthIllegalPasswordTrack", 437}, {5, nullptr, 422}, {4, "", 422},
               {4, "AuthServerErrorTrack", 424}};
  for (const Case& c : cases)
    EXPECT_EQ(text(RLVA_GetErrorMessage(c.code, c.detail)), text(RLVA_GetMessageById(c.message)))
        << c.code << " " << (c.detail ? c.detail : "-");
  EXPECT_EQ(text(RLVA_GetMessageById(8)), u"VX-C Series");
  EXPECT_EQ(RLVA_GetMessageById(999), nullptr);
  // Two missing texts would compare equal above as "<null>", so this makes sure that 424 really
  // has one.
  EXPECT_NE(m424, u"<null>");
}

}  // namespace
