// The Configure page's acquisitions and the user-authentication acquisition
// against the test device: over USB (a status job answered by the device's
// status file) and over the network (its bidirectional answers and its web
// service).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcom/acquire/configure_acquisitions.h"
#include "devcom/acquire/user_auth_acquisition.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_session.h"
#include "test_device_facts.h"
#include "dialog_helpers/dialog_helpers.h"
#include "middle_server/middle_server.h"
#include "records/sheet_state.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "user_store/user_store.h"
#include "vx/ui_script.h"
#include "winspool.h"

namespace {

using vx::test::RelvaneDevice;

// Runs the acquisition functions against a test device and checks what they leave in the sheet's
// work area, the answer buffer and the device options, which messages they show, and which
// web-service requests they make. Open selects model and port, writes the device's facts and
// creates the communication object; the script helpers then set the web service's answers before
// Refresh or AtActivation runs a conversation. The port decides the path: a USB port stays away
// from the web service, a network port uses it. Messages accumulate, so tests note the count
// before a call and compare from there.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

class ConfigureAcquisition : public ::testing::Test {
 protected:
  // Select has to come first, because the default options and the vendor key name are read from
  // the context of the selected model. A false result means that the fixture is only partly set
  // up, so callers assert on it.
  bool Open(const std::u16string& port, const std::u16string& model = u"VX-C4030") {
    if (!sample_.Select(model, u"Office", port)) return false;
    device_ = std::make_unique<RelvaneDevice>();
    if (!RLVA_LoadClient()) return false;
    printer_ = sample_.printer;
    devices_ = sample_.env->root().path() + "/devices";
    std::filesystem::create_directories(devices_);
    // Gives the device its basic facts, so that a test which adds none still finds a device that
    // answers.
    WriteDevice("");
    options_ = Ctx_Current()->defaultDevOption;
    if (!vx::test::SetInstallationCommunity(Ctx_Current()->vendorKeyName)) return false;
    // The high-speed machine talks to the web service (interface 5.0).
    vx::test::SelectOfferedOption(options_, "OpMachine", {"Fast", "OpMachine2"});
    com_ = RLVACom_Create_Impl();
    work_ = std::make_unique<PageWorkArea>();
    DevCom_InitOptionInfo(&info_);
    vx::ui::ResetScript();
    // TearDown looks up an export of this module, so Open does not succeed without it.
    return Get_DDProcModule() != nullptr;
  }
  // Also runs after an Open that stopped early, hence the tests of work_ and com_ before they are
  // used.
  void TearDown() override {
    DevCom_FreeOptionInfo(&info_);
    if (work_ && work_->pUsbStatus) {
      using DeleteFn = void*(WINAPI*)(void*);
      // The status block belongs to the device module, so it is released through that module's own
      // export. This has to happen while work_ still exists, since work_ holds the pointer.
      reinterpret_cast<DeleteFn>(reinterpret_cast<void*>(
          GetProcAddress(Get_DDProcModule(), "DDProc_DeletePrinterStatus_USB")))(work_->pUsbStatus);
    }
    if (com_) RLVACom_Delete_Impl(com_);
    RLVA_FreeClient();
  }
  void WriteDevice(const std::string& extra) {
    // Opening the stream replaces the file, so each call sets the complete facts: the basic ones
    // followed by the extra lines. Facts from an earlier call do not remain.
    std::ofstream(devices_ + "/192.0.2.10.bdc") << vx::test::kTestDeviceFacts << extra;
  }
  // The answer's payload is the raw bytes of the record. Account track is fixed at "None" and
  // public user at 1, so only the authentication kind varies between tests.
  void ScriptCapability(const char* kind) {
    RlvaAuthCapability cap{};
    std::strcpy(cap.authKind, kind);
    std::strcpy(cap.accountTrackKind, "None");
    cap.publicUser = 1;
    device_->Script("GetAuthCapability", {0, "", Bytes(&cap, sizeof cap), 0});
  }
  // Sends the setting as raw bytes too. The record starts zeroed, which keeps both copied texts
  // followed by zeros.
  void ScriptKey(const char* kind, const char* key) {
    RlvaEncryptionSetting setting{};
    std::strcpy(setting.kind, kind);
    std::strcpy(setting.key, key);
    device_->Script("GetPrinterEncryptionSetting", {0, "", Bytes(&setting, sizeof setting), 0});
  }
  // Returns copies of the texts shown from the given count on. A count taken just before a call
  // therefore yields that call's messages, or an empty list if it stayed silent.
  std::vector<std::u16string> MessagesSince(size_t from) const {
    std::vector<std::u16string> texts;
    const auto& boxes = vx::ui::MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
  }
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const auto& r : device_->Requests()) ops.push_back(r.op);
    return ops;
  }
  // Reads the whole log to explain a failed assertion. A log that does not exist gives an empty
  // string.
  std::string CallLog() const {
    std::ifstream in(sample_.env->root().path() + "/bdc-calls.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Answer(const char* name) const {
    for (int i = 0; i < info_.optionCount; ++i)
      if (std::strcmp(info_.options[i].name, name) == 0) return info_.options[i].value;
    return "<none>";
  }
  // The telling form: it reports problems and asks the machine question, and passes back whether
  // the user declined, whether the options were reset and whether the authentication changed.
  int Refresh(int* declined, int* reset, int* authChanged) {
    return DevCom_AcquireEncryptionInfo(nullptr, printer_, com_, &options_, &dev_, work_.get(), &info_, declined,
                                        reset, authChanged, nullptr, nullptr, nullptr);
  }
  // The plain form, which also checks on every call that the reserved output is set to 0. The
  // status and paper outputs are optional and matter to the group-cached test.
  int AtActivation(int* authChanged, int32_t* statuses = nullptr, void* papers = nullptr, int* paperCount = nullptr) {
    int reserved = -1;
    const int r = DevCom_AcquireEncryptionAndMachine(nullptr, printer_, com_, &options_, &dev_, work_.get(),
                                                     &reserved, authChanged, &info_, statuses, papers, paperCount);
    EXPECT_EQ(reserved, 0);
    return r;
  }

  vx::test::SampleModel sample_;
  std::unique_ptr<RelvaneDevice> device_;
  HANDLE printer_ = nullptr;
  std::string devices_;
  DevOption options_{};
  OEMDEV dev_{};
  RlvaComObject* com_ = nullptr;
  std::unique_ptr<PageWorkArea> work_;
  OptionInfoBuffer info_{};
};

// A USB printer the device module cannot ask yet: the telling operation
// names the reason before any wait window, the others stay silent.
TEST_F(ConfigureAcquisition, UsbPrinterStatesAreToldByTheirOwnMessage) {
  ASSERT_TRUE(Open(u"USB001"));
  // Each row puts the printer into one state that prevents asking. The later rows keep two-way
  // communication enabled, so that the first row's message cannot hide theirs.
  struct Case {
    const char* name;
    DWORD attributes;
    bool pause, queueJob;
    const char16_t* message;
  } cases[] = {
      {"no two-way communication", 0, false, false, u"The USB printer does not support two-way communication."},
      {"offline", PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_WORK_OFFLINE, false, false,
       u"The USB printer is offline."},
      {"paused", PRINTER_ATTRIBUTE_ENABLE_BIDI, true, false, u"The USB printer is paused."},
      {"jobs waiting", PRINTER_ATTRIBUTE_ENABLE_BIDI, false, true, u"The USB printer has jobs waiting."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD need = 0;
    // The first call has no buffer and only obtains the needed size; the second fills a buffer of
    // that size.
    GetPrinterW(printer_, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), need, &need));
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    pi->Attributes = c.attributes;
    // With no descriptor passed, the call changes the attributes and leaves the printer's security
    // alone.
    pi->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(printer_, 2, buf.data(), 0));
    // The other rows resume explicitly, because the pause set by the "paused" row would otherwise
    // still be in force for "jobs waiting".
    SetPrinterW(printer_, 0, nullptr, c.pause ? PRINTER_CONTROL_PAUSE : PRINTER_CONTROL_RESUME);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
    // The document is started but not ended, so its job stays in the queue during the checks. It
    // is ended and deleted at the bottom of the loop.
    DWORD job = c.queueJob ? StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)) : 0;

    const size_t before = vx::ui::MessageBoxes().size();
    int declined = -1, reset = -1, changed = -1;
    EXPECT_EQ(Refresh(&declined, &reset, &changed), 0);
    const auto shown = MessagesSince(before);
    ASSERT_EQ(shown.size(), 1u);
    // Finding the text at position 0 is a prefix test, so the message may go on after the reason.
    EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << std::string(shown[0].begin(), shown[0].end());
    // Both outputs started at -1, so 0 shows that they are written even though the operation ends
    // early.
    EXPECT_EQ(declined, 0);
    EXPECT_EQ(reset, 0);
    EXPECT_EQ(+work_->bDeviceLocated, 0u);

    // The same printer state makes the two other operations return 0 as well, and the unchanged
    // message count below shows that they do so silently.
    EXPECT_EQ(AtActivation(&changed), 0);
    EXPECT_EQ(DevCom_AcquireDeviceOptions(nullptr, printer_, com_, &options_, &dev_, work_.get(), &info_), 0);
    EXPECT_EQ(vx::ui::MessageBoxes().size(), before + 1) << "only the telling operation shows a message";
    if (job) {
      EndDocPrinter(printer_);
      SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_DELETE);
    }
  }
  EXPECT_TRUE(device_->Requests().empty());
}

// A USB printer answers through its status job: the answers stay in the
// buffer, the web service is not asked.  A device of another machine type
// asks first: No leaves the device options, Yes sets them to the model's
// defaults.
TEST_F(ConfigureAcquisition, UsbAnswersAndTheMachineQuestion) {
  ASSERT_TRUE(Open(u"USB001"));
  // The status file stands for the device's answer to the status job.
  std::ofstream(devices_ + "/USB001.status") << "[PrinterStatus]\nMODEL=VX-C4030\nFWVERSION=FW3\nHDD=ENABLE\n"
                                                "TRAY1PAPERSIZE=A4\nTRAY1PAPERTYPE=PAPER\n";
  DWORD need = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), need, &need));
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  // Adds the two-way flag to the existing attributes; without it the acquisition would end with
  // the message tested above.
  pi->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  pi->pSecurityDescriptor = nullptr;
  ASSERT_TRUE(SetPrinterW(printer_, 2, buf.data(), 0));

  // With automatic acquisition the answers are taken without a question.
  options_.nAutoAcquisition = 1;
  int changed = -1;
  ASSERT_EQ(AtActivation(&changed), 1);
  EXPECT_EQ(Answer("OpMachine"), "OpMachine2");
  EXPECT_EQ(+work_->bUsbPort, 1u);
  EXPECT_EQ(+work_->bDeviceAnswered, 1u);
  // The encryption setting comes from the web service, which is not asked over USB, so the extra
  // part of the buffer is not valid.
  EXPECT_EQ(+info_.extraValid, 0);
  EXPECT_NE(work_->pUsbStatus, nullptr) << "the status block stays with the sheet";
  EXPECT_TRUE(device_->Requests().empty()) << "no web service over USB";

  // Without it the other machine type is asked about.
  options_.nAutoAcquisition = 0;
  // These two values make the options differ from the model's defaults. Without a difference,
  // keeping them after No and resetting them after Yes would look the same.
  options_.TrayMedia[0].nMediaSize = 77;
  options_.nOptionChoice[5] = 3;
  // A copy taken after the edits, for comparison after No. The defaults are only referred to, not
  // copied.
  const DevOption before = options_;
  const DevOption& defaults = Ctx_Current()->defaultDevOption;
  ASSERT_NE(std::memcmp(&before, &defaults, sizeof before), 0);
  size_t shown = vx::ui::MessageBoxes().size();
  // The answer has to be set before the call, because the message box opens and closes inside
  // Refresh.
  vx::ui::AnswerMessageBox(IDNO);
  int declined = -1, reset = -1;
  ASSERT_EQ(Refresh(&declined, &reset, &changed), 1);
  // Declining is not a failure: the call still returns 1 for the acquired answers, with declined 1
  // and reset 0.
  EXPECT_EQ(declined, 1);
  EXPECT_EQ(reset, 0);
  EXPECT_EQ(std::memcmp(&options_, &before, sizeof before), 0) << "No changes nothing";
  ASSERT_EQ(MessagesSince(shown).size(), 1u);
  EXPECT_EQ(MessagesSince(shown)[0].rfind(u"The printer reports another machine type", 0), 0u);

  shown = vx::ui::MessageBoxes().size();
  vx::ui::AnswerMessageBox(IDYES);
  ASSERT_EQ(Refresh(&declined, &reset, &changed), 1);
  EXPECT_EQ(declined, 0);
  EXPECT_EQ(reset, 1);
  EXPECT_EQ(MessagesSince(shown).size(), 1u);
  // After Yes the tray media, option choices, option count and key length are compared one by one,
  // not the whole record as after No.
  EXPECT_EQ(std::memcmp(options_.TrayMedia, defaults.TrayMedia, sizeof defaults.TrayMedia), 0);
  EXPECT_EQ(std::memcmp(options_.nOptionChoice, defaults.nOptionChoice, sizeof defaults.nOptionChoice), 0);
  EXPECT_EQ(+options_.OptionCount, +defaults.OptionCount);
  EXPECT_EQ(+options_.nEncryptionKeyLen, +defaults.nEncryptionKeyLen);

  // A device of the set machine type asks nothing.
  vx::test::SelectOption(options_, "OpMachine", "OpMachine2");
  // No answer is prepared because no question is expected: the selected machine is now the
  // OpMachine2 that the device reported above.
  shown = vx::ui::MessageBoxes().size();
  ASSERT_EQ(Refresh(&declined, &reset, &changed), 1);
  EXPECT_EQ(declined, 0);
  EXPECT_EQ(reset, 0);
  EXPECT_EQ(MessagesSince(shown).size(), 0u);
}

// Over the network: the device part, then the authentication mapping and
// the encryption setting in one session; the user's identity is loaded into
// the sheet once only.
TEST_F(ConfigureAcquisition, NetworkAnswersAuthenticationAndKey) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  ScriptCapability("Device");
  ScriptKey("UserDefined", "KEY-12345");
  options_.nAutoAcquisition = 1;
  int changed = -1;
  // The call log is added to the failure text because the device part runs before the web service
  // is asked.
  ASSERT_EQ(AtActivation(&changed), 1) << CallLog();
  EXPECT_STREQ(work_->szDeviceAddress, "192.0.2.10");
  EXPECT_EQ(+work_->bDeviceLocated, 1u);
  EXPECT_EQ(+work_->bDeviceAnswered, 1u);
  EXPECT_EQ(+info_.settingsApplied, 1);
  EXPECT_EQ(changed, 1) << "the device's authentication selected another choice";
  // The extra bytes hold an encryption setting only while this flag is 1, so it is asserted before
  // they are read as one.
  ASSERT_EQ(+info_.extraValid, 1);
  const auto* key = reinterpret_cast<const RlvaEncryptionSetting*>(info_.extra);
  EXPECT_STREQ(key->kind, "UserDefined");
  EXPECT_STREQ(key->key, "KEY-12345");
  // The exact order matters: the capability is read before the login, the key between login and
  // logout, and a single AccessInit and AccessEnd enclose it all.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"ConfigurationCheck", "AccessInit", "GetAuthCapability", "Login",
                                             "GetPrinterEncryptionSetting", "Logout", "AccessEnd"}));
  EXPECT_EQ(+work_->bUserStoreLoaded, 1u);

  // What the user typed since stays: the store is not loaded again.
  std::memcpy(dev_.szUserNameW, u"typed", 12);
  // The 12 bytes copied above are five letters and the terminator at two bytes each. The name
  // survives this second run because the user store is already marked as loaded.
  ASSERT_EQ(AtActivation(&changed), 1);
  EXPECT_EQ(std::u16string(dev_.szUserNameW), u"typed");
}

// A refused login ends without the key and tells 441 in both telling and
// plain operations; the device part's answer still counts.
TEST_F(ConfigureAcquisition, RefusedLoginIsToldAndTheDeviceStillAnswered) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  ScriptCapability("Device");
  // Makes the web service refuse the login, while the device's own answers stay available.
  device_->Script("Login", {7, "LoginFailed", "", 0});
  options_.nAutoAcquisition = 1;
  const size_t before = vx::ui::MessageBoxes().size();
  int changed = -1;
  // The result is 1 because the device part succeeded; the missing key shows in extraValid being
  // 0.
  EXPECT_EQ(AtActivation(&changed), 1);
  EXPECT_EQ(+info_.extraValid, 0);
  ASSERT_EQ(MessagesSince(before).size(), 1u);
  EXPECT_EQ(MessagesSince(before)[0].rfind(u"The printer did not accept the login.", 0), 0u);
  EXPECT_TRUE(device_->Requests("GetPrinterEncryptionSetting").empty());

  // A device that is not there: 0, and the telling form says why.
  std::filesystem::remove(devices_ + "/192.0.2.10.bdc");
  const size_t second = vx::ui::MessageBoxes().size();
  int declined = -1, reset = -1;
  EXPECT_EQ(Refresh(&declined, &reset, &changed), 0);
  // Located and answered are separate states: the address is known from the port, so the first is
  // 1 while the second is 0.
  EXPECT_EQ(+work_->bDeviceLocated, 1u);
  EXPECT_EQ(+work_->bDeviceAnswered, 0u);
  ASSERT_EQ(MessagesSince(second).size(), 1u);
  EXPECT_EQ(MessagesSince(second)[0], u"The information could not be acquired from the printer.");
}

// Group-cached: the statuses and at most 20 registered custom papers go back
// to the caller; an encryption state of 0 needs no request.
TEST_F(ConfigureAcquisition, GroupCachedHandsOnStatusesAndAtMostTwentyPapers) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100", u"VX-C5040"));
  // These facts carry the configuration, the capability and the group stamps along with the
  // device's answers.
  std::string facts =
      "renewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\nrenewal AuthSetting 4\n"
      "relvane-conf 1 443\nauth-capability 4 1 1 0\nsimple-login 1\nencryption 1 0\n";
  // Registers 25 papers, five more than are handed on, so that the limit is really reached.
  for (int i = 1; i <= 25; ++i) facts += "entry-paper " + std::to_string(i) + " 1 Paper " + std::to_string(i) + "\n";
  WriteDevice(facts);
  ScriptCapability("Device");
  options_.nAutoAcquisition = 1;
  // The value -7 marks entries that were not written, so a changed first entry shows that statuses
  // were passed back.
  std::vector<int32_t> statuses(64, -7);
  // Room for the permitted entries plus 16 guard bytes. The guard starts right after the last
  // entry, so its first byte would change if a 21st were written.
  std::vector<uint8_t> papers(kCustomPaperAnswers * kCustomPaperAnswerSize + 16, 0xEE);
  int count = -1, changed = -1;
  ASSERT_EQ(AtActivation(&changed, statuses.data(), papers.data(), &count), 1);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(papers[kCustomPaperAnswers * kCustomPaperAnswerSize], 0xEE) << "nothing beyond 20 entries";
  EXPECT_NE(statuses[0], -7);
  // The part is valid although no key was requested: its first 64 bytes are zero. This differs
  // from the refused login, where the flag itself is 0.
  ASSERT_EQ(+info_.extraValid, 1);
  EXPECT_EQ(std::string(info_.extra, 64), std::string(64, '\0'));
  EXPECT_TRUE(device_->Requests("GetPrinterEncryptionSetting").empty());
}

// The user-state alignment: the stored authentication type and user type
// against the external-server choice and the middle server's update count.
TEST_F(ConfigureAcquisition, UserStateAlignment) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  const WCHAR* vendor = Ctx_Current()->vendorKeyName;
  // A user type of 0 is the public user. In the third row, stored type 0 under an external server
  // becomes 4 and the user goes from 1 to 0. In the fourth, the type is acceptable, but the last
  // count 1 is behind 2, so the user becomes 0 as well. The fifth row has the same counts without
  // an external server and keeps user 1.
  struct Case {
    const char* name;
    BYTE storedType;
    int engine;
    int external;
    DWORD updateCount, lastCount;
    BYTE recordUser, typeAfter;
  } cases[] = {
      {"type 6 with engine 0 under an external server is consistent", 6, 0, 1, 0, 0, 1, 6},
      {"type 4 without an external server makes the public user", 4, 0, 0, 0, 0, 0, 4},
      {"no type under an external server becomes 4", 0, 0, 1, 0, 0, 0, 4},
      {"a count behind makes the public user under an external server", 4, 0, 1, 2, 1, 0, 4},
      {"a count behind without an external server keeps the user", 0, 0, 0, 2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The type and both counts are stored for the printer and outlast a row, so each row writes
    // all three again.
    ASSERT_TRUE(UserStore_WriteAuthType(printer_, vendor, c.storedType));
    ASSERT_TRUE(MidSrv_WriteUpdateCount(printer_, vendor, c.updateCount));
    ASSERT_TRUE(MidSrv_WriteLastUpdateCount(printer_, vendor, c.lastCount));
    work_->nAuthUseEngine = c.engine;
    work_->dwInterimUpdateCount = c.updateCount;
    // Starting from 1 makes a change to the public user visible as 0.
    dev_.nUserType = 1;
    DevCom_AlignUserState(printer_, work_.get(), &dev_, c.external, 0);
    EXPECT_EQ(+dev_.nUserType, +c.recordUser);
    // No row uses 0xFF as a type, so a value left unread would not pass for an expected one.
    BYTE type = 0xFF;
    ASSERT_TRUE(UserStore_ReadAuthType(printer_, vendor, &type));
    EXPECT_EQ(+type, +c.typeAfter);
    DWORD last = 0;
    ASSERT_TRUE(MidSrv_ReadLastUpdateCount(printer_, vendor, &last));
    // The last count catches up with the update count in every row, including those where the user
    // is kept, so a difference is acted on once.
    EXPECT_EQ(last, c.updateCount);
  }
}

// The acquisition before the user-setting dialogs: "UpdateFlag" runs 3 -> 1
// around the conversation and the device's authentication lands in the
// device options; an unknown address touches nothing.
TEST_F(ConfigureAcquisition, UserAuthSettingsRefreshTheOptions) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  const WCHAR* vendor = Ctx_Current()->vendorKeyName;
  ScriptCapability("Device");
  options_.nAutoAcquisition = 1;
  // The starting 7 is neither of the two values written during the conversation, so the final 1
  // must come from this call.
  ASSERT_TRUE(MidSrv_WriteUpdateFlag(printer_, vendor, 7));
  DevCom_AcquireUserAuthSettings(nullptr, printer_, com_, &options_, work_.get(), &dev_);
  DWORD flag = 0;
  ASSERT_TRUE(MidSrv_ReadUpdateFlag(printer_, vendor, &flag));
  EXPECT_EQ(flag, 1u);
  EXPECT_STREQ(work_->szDeviceAddress, "192.0.2.10");
  // The scripted kind "Device" has to arrive as the Engin choice in the device options.
  EXPECT_EQ(Opt_IsSelected(&options_, static_cast<const DeviceOptionEntry*>(Ctx_Current()->deviceOptionTable),
                           "DevUserAuthentication", "DevUserAuthentic_Engin"),
            1);
  EXPECT_EQ(device_->Requests("GetAuthCapability").size(), 1u);

  // A printer the device module knows no address of.
  sample_.env->Add(u"Nowhere");
  HANDLE nowhere = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Nowhere"), &nowhere, nullptr));
  // The flag is kept per printer, so the second printer needs its own starting value.
  ASSERT_TRUE(MidSrv_WriteUpdateFlag(nowhere, vendor, 7));
  const size_t asked = device_->Requests().size();
  DevCom_AcquireUserAuthSettings(nullptr, nowhere, com_, &options_, work_.get(), &dev_);
  ASSERT_TRUE(MidSrv_ReadUpdateFlag(nowhere, vendor, &flag));
  // A remaining 7 shows that the call ended before the flag was first written, not merely before
  // the web service was asked.
  EXPECT_EQ(flag, 7u);
  EXPECT_EQ(device_->Requests().size(), asked);
  // The test opened this handle itself, so it closes it here; the fixture knows only the sample
  // printer.
  ClosePrinter(nowhere);
}

}  // namespace
